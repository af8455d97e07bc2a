#pragma once

#include "ecatsim/SimulatedNetwork.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace jov::motion::ecatsim {

// Serves a simulated network on a real network adapter: every EtherCAT frame
// that arrives there goes round the simulated line and is sent back, as a line
// of slaves on that cable would. Runs a thread of its own.
class NetworkServer {
public:
    // Starts serving on the adapter; Error() says why when it could not.
    NetworkServer(std::shared_ptr<SimulatedNetwork> network, const std::string& adapter);
    ~NetworkServer();

    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    bool IsServing() const { return thread_.joinable(); }
    const std::string& Error() const { return error_; }

private:
    void Serve(std::unique_ptr<fieldbus::ecatlink::IFrameLink> link);

    std::shared_ptr<SimulatedNetwork> network_;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace jov::motion::ecatsim
