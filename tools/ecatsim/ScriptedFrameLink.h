#pragma once

#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/IFrameLink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace jov::motion::ecatsim {

// A network whose answers are read from a script of bytes, for fuzzing the
// master with answers no slave would give. Every frame sent takes the next
// step of the script:
//
//   one byte, the step's kind (its two low bits):
//     0  the frame comes back: for each of its datagrams in order, the
//        working counter (2 bytes, little-endian), then for a datagram whose
//        command reads, as many data bytes as it carries;
//     1  the frame is lost;
//     2  as 0, then the frame is garbled: a count (low 3 bits) of patches,
//        each a byte offset (2 bytes, taken modulo the frame's length) and a
//        byte XORed into the frame there, then a new length (2 bytes, modulo
//        1547; 0 keeps the length);
//     3  as 0, and the frame comes back twice.
//
// Where the script ends, what a step still needs reads as zeros; once it has
// ended, every frame is lost. RecordingFrameLink writes such scripts.
class ScriptedFrameLink : public fieldbus::ecatlink::IFrameLink {
public:
    enum Step : std::uint8_t { Answer = 0, Lose = 1, Garble = 2, AnswerTwice = 3 };

    ScriptedFrameLink(const std::uint8_t* script, std::size_t length);

    bool Send(const std::uint8_t* frame, std::size_t length) override;
    // Never waits: the answers of the frames sent so far, or nothing.
    std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout) override;

    // Whether the slaves put data into a datagram of this command on its way.
    static bool ReadsData(fieldbus::ecatlink::Command command);

private:
    std::uint8_t Next();
    std::uint16_t Next16();

    std::vector<std::uint8_t> script_;
    std::size_t at_ = 0;
    std::mutex lock_;
    std::deque<std::vector<std::uint8_t>> answers_;
};

}  // namespace jov::motion::ecatsim
