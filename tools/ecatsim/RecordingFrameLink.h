#pragma once

#include "ecatsim/SimulatedNetwork.h"
#include "plugins/ecatlink/master/IFrameLink.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace jov::motion::ecatsim {

// A link to a simulated network that writes down how the network answered,
// as a script that makes a ScriptedFrameLink answer the same: the seeds of
// the master's fuzzing. Like the network's own link, it answers at once.
class RecordingFrameLink : public fieldbus::ecatlink::IFrameLink {
public:
    // Appends to script, which outlives the link (the master that uses the link owns it).
    RecordingFrameLink(std::shared_ptr<SimulatedNetwork> network, std::vector<std::uint8_t>& script);

    bool Send(const std::uint8_t* frame, std::size_t length) override;
    std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout) override;

private:
    std::shared_ptr<SimulatedNetwork> network_;
    std::mutex lock_;
    std::vector<std::uint8_t>& script_;
    std::deque<std::vector<std::uint8_t>> answers_;
};

}  // namespace jov::motion::ecatsim
