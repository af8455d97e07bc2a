#pragma once

#include "linkbench/BareLoop.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace jov::motion::linkbench {

// The bare loop over UDP on the loopback: a pair of sockets, the responder on
// a thread of its own. The host's socket is connected to the responder's, as
// the UDP link's is to the drive's; the responder answers whoever asked, as
// the simulated drive's server does. Each side makes one blocking receive and
// one send an exchange.
class BareUdpLoop : public BareLoop {
public:
    // Throws std::runtime_error when the sockets cannot be made.
    BareUdpLoop();
    ~BareUdpLoop() override;

    double Run(std::span<const ExchangeSize> exchanges) override;

private:
    void Respond();

    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> reply_;
    int host_ = -1;
    int responder_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace jov::motion::linkbench
