/*
 * Runs datagram exchanges for several threads over one link. A transaction reserves a slot by
 * frame index, sends, waits for the slot to be filled and frees it. There is no receive thread:
 * one waiter at a time reads the link and files what arrives, while the others sleep on filed_.
 * slotLock_ guards the slots, nextIndex_ and reading_; sends have their own lock.
 */
#include "plugins/ecatlink/master/EcatPort.h"

#include <algorithm>
#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

EcatPort::EcatPort(std::unique_ptr<IFrameLink> link, std::chrono::microseconds replyTimeout)
    : link_(std::move(link)), replyTimeout_(replyTimeout)
{}

int EcatPort::Transact(Command command, std::uint32_t address, std::uint8_t* data, std::uint16_t length, int attempts)
{
    const std::optional<std::uint8_t> index = AcquireIndex();
    if (!index)
        return kNoFrame;
    DatagramFrame frame(*index);
    frame.Add(command, address, data, length);

    int result = kNoFrame;
    std::vector<std::uint8_t> reply;
    std::vector<DatagramFrame::Datagram> datagrams;
    // A failed send, a timeout and a reply of the wrong length each use up one attempt. All
    // attempts share the index, so a late reply to the first can still complete the second.
    for (int attempt = 0; attempt < attempts && result == kNoFrame; ++attempt) {
        if (!Send(frame) || !WaitReply(*index, reply, replyTimeout_))
            continue;
        if (!DatagramFrame::Parse(reply.data(), reply.size(), datagrams) || datagrams.front().length != length)
            continue;
        if (length > 0)
            std::memcpy(data, reply.data() + datagrams.front().DataOffset(), length);
        result = DatagramFrame::WorkingCounterOf(reply.data(), datagrams.front());
    }
    ReleaseIndex(*index);
    return result;
}

int EcatPort::Write(Command command, std::uint32_t address, const void* data, std::uint16_t length, int attempts)
{
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(data),
                                   static_cast<const std::uint8_t*>(data) + length);
    return Transact(command, address, copy.data(), length, attempts);
}

int EcatPort::Read(Command command, std::uint32_t address, void* out, std::uint16_t length, int attempts)
{
    std::vector<std::uint8_t> buffer(length, 0);
    const int counter = Transact(command, address, buffer.data(), length, attempts);
    // Without a reply out keeps its old contents; a working counter of 0 still copies.
    if (counter != kNoFrame && length > 0)
        std::memcpy(out, buffer.data(), length);
    return counter;
}

std::optional<std::uint8_t> EcatPort::AcquireIndex()
{
    std::lock_guard<std::mutex> guard(slotLock_);
    for (std::size_t tried = 0; tried < slots_.size(); ++tried) {
        // Wraps from 255 to 0, so 256 tries visit every slot. Moving on each time also delays the
        // reuse of an index whose late reply may still arrive.
        const std::uint8_t index = nextIndex_++;
        Slot& slot = slots_[index];
        if (!slot.inUse) {
            slot.inUse = true;
            slot.received = false;
            return index;
        }
    }
    return std::nullopt;
}

void EcatPort::ReleaseIndex(std::uint8_t index)
{
    std::lock_guard<std::mutex> guard(slotLock_);
    slots_[index] = Slot{};
}

bool EcatPort::Send(DatagramFrame& frame)
{
    const std::vector<std::uint8_t>& bytes = frame.Bytes();
    std::lock_guard<std::mutex> guard(sendLock_);
    return link_->Send(bytes.data(), bytes.size());
}

bool EcatPort::WaitReply(std::uint8_t index, std::vector<std::uint8_t>& reply, std::chrono::microseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::array<std::uint8_t, kMaxFrameSize + 32> buffer{};

    std::unique_lock<std::mutex> lock(slotLock_);
    // Even a zero timeout reads the link once: a reply may already be there.
    bool looked = false;
    for (;;) {
        Slot& slot = slots_[index];
        // Checked before the deadline, so a reply filed just as time runs out still counts.
        if (slot.received) {
            reply = std::move(slot.frame);
            slot.frame.clear();
            slot.received = false;
            return true;
        }
        const Clock::time_point now = Clock::now();
        // With a zero timeout the first pass goes on to read the link, unless another thread is
        // already reading; then it gives up at once.
        if (now >= deadline && (looked || reading_))
            return false;
        if (reading_) {
            filed_.wait_until(lock, deadline);
            continue;
        }
        // Take the reader role: read the link without the lock, then file what came.
        reading_ = true;
        // Other threads can reserve, release and check slots while Receive blocks; reading_ keeps
        // them off the link meanwhile.
        lock.unlock();
        const auto left = std::max(std::chrono::duration_cast<std::chrono::microseconds>(deadline - now),
                                   std::chrono::microseconds(0));
        const std::size_t length = link_->Receive(buffer.data(), buffer.size(), left);
        lock.lock();
        reading_ = false;
        looked = true;
        if (length > 0)
            File(buffer.data(), length);
        // Wakes the waiters even when nothing came: one of them must take over the reader role, or
        // all would sleep until their deadlines.
        filed_.notify_all();
    }
}

// Call with slotLock_ held. A second reply for the same index replaces an uncollected one.
void EcatPort::File(const std::uint8_t* frame, std::size_t length)
{
    std::vector<DatagramFrame::Datagram> datagrams;
    if (!DatagramFrame::Parse(frame, length, datagrams))
        return;
    Slot& slot = slots_[DatagramFrame::IndexOf(frame)];
    if (!slot.inUse)
        return;
    slot.frame.assign(frame, frame + length);
    slot.received = true;
}

}  // namespace jov::motion::fieldbus::ecatlink
