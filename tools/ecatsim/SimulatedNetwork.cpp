/*
 * Carries frames along a line of simulated slaves and brings them back changed in place. A link
 * from CreateLink hands a copy of each sent frame to ProcessFrame, which takes it through the
 * slaves from first to last, then runs the return pass from last to first; the link queues the
 * result for Receive. The network's lock covers slaves, cable state and frame count, while each
 * link has another for its replies. A link shares ownership of the network and so keeps it alive.
 */
#include "ecatsim/SimulatedNetwork.h"

#include "plugins/ecatlink/master/DatagramFrame.h"

#include <condition_variable>
#include <deque>

namespace jov::motion::ecatsim {

namespace {

using fieldbus::ecatlink::DatagramFrame;

// A link whose frames go round the network at once and queue for Receive.
class InProcessLink : public fieldbus::ecatlink::IFrameLink {
public:
    explicit InProcessLink(std::shared_ptr<SimulatedNetwork> network) : network_(std::move(network)) {}

    bool Send(const std::uint8_t* frame, std::size_t length) override
    {
        std::vector<std::uint8_t> bytes(frame, frame + length);
        // The network's lock is released before lock_ is taken, so the two are never held together
        // here. A lost frame is still a successful Send and shows only as a Receive that times
        // out.
        if (network_->ProcessFrame(bytes)) {
            std::lock_guard<std::mutex> guard(lock_);
            replies_.push_back(std::move(bytes));
            arrived_.notify_one();
        }
        return true;
    }

    std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout) override
    {
        std::unique_lock<std::mutex> lock(lock_);
        if (!arrived_.wait_for(lock, timeout, [&] { return !replies_.empty(); }))
            return 0;
        const std::vector<std::uint8_t> reply = std::move(replies_.front());
        replies_.pop_front();
        const std::size_t length = std::min(reply.size(), capacity);
        std::copy_n(reply.begin(), length, buffer);
        return length;
    }

private:
    std::shared_ptr<SimulatedNetwork> network_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::vector<std::uint8_t>> replies_;
};

}  // namespace

std::shared_ptr<SimulatedNetwork> SimulatedNetwork::Create()
{
    return std::shared_ptr<SimulatedNetwork>(new SimulatedNetwork());
}

void SimulatedNetwork::AddSlave(SimulatedSlaveConfig config, std::shared_ptr<ICoeDictionary> dictionary)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The slave's constructor throws on a bad mailbox layout, before the line has changed.
    slaves_.push_back(std::make_unique<SimulatedSlave>(config, std::move(dictionary)));
}

int SimulatedNetwork::SlaveCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(slaves_.size());
}

bool SimulatedNetwork::ProcessFrame(std::vector<std::uint8_t>& frame)
{
    std::vector<DatagramFrame::Datagram> datagrams;
    if (!DatagramFrame::Parse(frame.data(), frame.size(), datagrams))
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    if (!connected_)
        return false;
    ++frames_;
    for (const auto& slave : slaves_) {
        for (const DatagramFrame::Datagram& datagram : datagrams) {
            // Address and counter are read afresh for each slave, since the one before may have
            // changed them: position 0xFFFF becomes 0 at the first slave and so addresses the
            // second.
            std::uint32_t address = DatagramFrame::AddressOf(frame.data(), datagram);
            std::uint16_t counter = DatagramFrame::WorkingCounterOf(frame.data(), datagram);
            slave->Process(DatagramFrame::CommandOf(frame.data(), datagram), address,
                           frame.data() + datagram.DataOffset(), datagram.length, counter);
            DatagramFrame::SetAddress(frame.data(), datagram, address);
            DatagramFrame::SetWorkingCounter(frame.data(), datagram, counter);
        }
    }
    // With three slaves hasSlaveBehind is false for the last and true for the two before it.
    for (std::size_t i = slaves_.size(); i-- > 0;)
        slaves_[i]->ReturnPass(i + 1 < slaves_.size());
    // The first slave marks the source address as passed through a slave.
    if (!slaves_.empty())
        frame[6] |= 0x02;
    return true;
}

std::unique_ptr<fieldbus::ecatlink::IFrameLink> SimulatedNetwork::CreateLink()
{
    return std::make_unique<InProcessLink>(shared_from_this());
}

void SimulatedNetwork::SetConnected(bool connected)
{
    std::lock_guard<std::mutex> guard(lock_);
    connected_ = connected;
}

std::uint64_t SimulatedNetwork::FrameCount() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return frames_;
}

}  // namespace jov::motion::ecatsim
