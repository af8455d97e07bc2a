#pragma once

#include "linkbench/BareLoop.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace jov::motion::linkbench {

// The bare loop over a pseudo-terminal paced at a baud rate exactly as the
// simulated drive's (PacedPtyLine), the responder on a thread of its own. The
// host keeps the silence of 3.5 characters after each reply that the line
// asks of every sender, as the COM-port link does: it is the line's, not the
// link's.
class BarePtyLoop : public BareLoop {
public:
    // Throws std::runtime_error when the terminal cannot be made.
    explicit BarePtyLoop(int baudRate);
    ~BarePtyLoop() override;

    double Run(std::span<const ExchangeSize> exchanges) override;

private:
    void Respond();
    void Write(const std::vector<std::uint8_t>& bytes);
    void Read(int count);

    int baudRate_;
    int master_ = -1;
    int host_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace jov::motion::linkbench
