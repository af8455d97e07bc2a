#include "ecatsim/NetworkServer.h"

#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/RawSocketLink.h"

#include <pthread.h>
#include <sched.h>

#include <array>
#include <vector>

namespace jov::motion::ecatsim {

NetworkServer::NetworkServer(std::shared_ptr<SimulatedNetwork> network, const std::string& adapter)
    : network_(std::move(network))
{
    std::unique_ptr<fieldbus::ecatlink::RawSocketLink> link = fieldbus::ecatlink::RawSocketLink::Open(adapter, error_);
    if (link)
        thread_ = std::thread(&NetworkServer::Serve, this, std::move(link));
}

NetworkServer::~NetworkServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void NetworkServer::Serve(std::unique_ptr<fieldbus::ecatlink::IFrameLink> link)
{
    // A line of slaves sends a frame back within microseconds, and the master
    // sends it again after a few milliseconds. On a loaded machine a thread of
    // ordinary priority may wait longer than that to be woken, so the server
    // runs at real-time priority where the process may have it (else as it is).
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    std::array<std::uint8_t, fieldbus::ecatlink::kMaxFrameSize + 32> buffer{};
    while (!stop_) {
        const std::size_t length = link->Receive(buffer.data(), buffer.size(), std::chrono::milliseconds(20));
        if (length == 0)
            continue;
        std::vector<std::uint8_t> frame(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
        if (network_->ProcessFrame(frame))
            link->Send(frame.data(), frame.size());
    }
}

}  // namespace jov::motion::ecatsim
