#include "ecatsim/NetworkServer.h"

#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/RawSocketLink.h"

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
