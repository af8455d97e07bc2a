#pragma once

#include "linkbench/BareLoop.h"

#include <atomic>
#include <thread>

namespace jov::motion::linkbench {

// The bare loop over UDP on the loopback: a pair of connected sockets, the
// responder on a thread of its own. Each side makes one blocking receive and
// one send an exchange, as the UDP link and the simulated drive do.
class BareUdpLoop : public BareLoop {
public:
    // Throws std::runtime_error when the sockets cannot be made.
    BareUdpLoop();
    ~BareUdpLoop() override;

    double Run(const std::vector<ExchangeSize>& exchanges) override;

private:
    void Respond();

    int host_ = -1;
    int responder_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace jov::motion::linkbench
