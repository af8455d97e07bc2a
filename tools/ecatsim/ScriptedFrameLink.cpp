/*
 * Answers frames from a fixed byte script instead of from slaves. Send takes the next step, fills
 * a copy of the frame with counters and data from the script, damages or doubles it if the step
 * says so, and queues it for Receive. The read position only moves forward, so the same frames
 * sent in the same order get the same answers from the same script. One lock guards position and
 * queue.
 */
#include "ecatsim/ScriptedFrameLink.h"

#include "plugins/ecatlink/master/DatagramFrame.h"

#include <algorithm>

namespace jov::motion::ecatsim {

namespace {

using fieldbus::ecatlink::Command;
using fieldbus::ecatlink::DatagramFrame;

constexpr std::uint8_t kStepMask = 0x03;
constexpr std::uint8_t kPatchCountMask = 0x07;
// Garbled frames may come back a little longer than any frame may be.
constexpr std::size_t kLongestGarbledFrame = fieldbus::ecatlink::kMaxFrameSize + 33;

}  // namespace

ScriptedFrameLink::ScriptedFrameLink(const std::uint8_t* script, std::size_t length) : script_(script, script + length)
{}

// RecordingFrameLink asks this too, so both sides agree on which datagrams have data bytes in the
// script; if they differed, everything read after such a datagram would be shifted.
bool ScriptedFrameLink::ReadsData(Command command)
{
    switch (command) {
        case Command::NOP:
        case Command::APWR:
        case Command::FPWR:
        case Command::BWR:
        case Command::LWR: return false;
        default: return true;
    }
}

std::uint8_t ScriptedFrameLink::Next()
{
    return at_ < script_.size() ? script_[at_++] : 0;
}

std::uint16_t ScriptedFrameLink::Next16()
{
    // Read in a statement of its own, since the operands of | may be evaluated in either order.
    const std::uint8_t low = Next();
    return static_cast<std::uint16_t>(low | (Next() << 8));
}

bool ScriptedFrameLink::Send(const std::uint8_t* frame, std::size_t length)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<DatagramFrame::Datagram> datagrams;
    if (at_ >= script_.size() || !DatagramFrame::Parse(frame, length, datagrams))
        return true;
    const auto step = static_cast<Step>(Next() & kStepMask);
    if (step == Lose)
        return true;

    std::vector<std::uint8_t> answer(frame, frame + length);
    for (const DatagramFrame::Datagram& datagram : datagrams) {
        DatagramFrame::SetWorkingCounter(answer.data(), datagram, Next16());
        if (ReadsData(DatagramFrame::CommandOf(answer.data(), datagram)))
            for (std::size_t i = 0; i < datagram.length; ++i)
                answer[datagram.DataOffset() + i] = Next();
    }
    if (step == Garble) {
        for (int patches = Next() & kPatchCountMask; patches > 0; --patches) {
            const std::size_t at = Next16() % answer.size();
            answer[at] ^= Next();
        }
        // A drawn value of 1600 gives 1600 % 1547 = 53 bytes; growing the frame pads it with
        // zeros.
        if (const std::size_t newLength = Next16() % kLongestGarbledFrame; newLength != 0)
            answer.resize(newLength, 0);
    }
    // The copy comes first, as the move below empties answer.
    if (step == AnswerTwice)
        answers_.push_back(answer);
    answers_.push_back(std::move(answer));
    return true;
}

std::size_t ScriptedFrameLink::Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (answers_.empty())
        return 0;
    const std::vector<std::uint8_t> answer = std::move(answers_.front());
    answers_.pop_front();
    const std::size_t length = std::min(answer.size(), capacity);
    std::copy_n(answer.begin(), length, buffer);
    return length;
}

}  // namespace jov::motion::ecatsim
