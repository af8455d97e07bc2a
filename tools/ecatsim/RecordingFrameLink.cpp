/*
 * Passes frames to the simulated network and appends each outcome to a script, in the byte layout
 * ScriptedFrameLink reads. Send runs the frame through ProcessFrame, records the result and queues
 * the answer; Receive hands queued answers out, oldest first. Script and queue change together
 * under one lock, so both hold the answers in the same order. The script belongs to the caller and
 * must outlive the link.
 */
#include "ecatsim/RecordingFrameLink.h"

#include "ecatsim/ScriptedFrameLink.h"
#include "plugins/ecatlink/master/DatagramFrame.h"

#include <algorithm>

namespace jov::motion::ecatsim {

using fieldbus::ecatlink::DatagramFrame;

RecordingFrameLink::RecordingFrameLink(std::shared_ptr<SimulatedNetwork> network, std::vector<std::uint8_t>& script)
    : network_(std::move(network)), script_(script)
{}

bool RecordingFrameLink::Send(const std::uint8_t* frame, std::size_t length)
{
    std::vector<std::uint8_t> answer(frame, frame + length);
    std::vector<DatagramFrame::Datagram> datagrams;
    // Parsed before the network changes the copy; the offsets stay valid because ProcessFrame
    // works in place.
    const bool isFrame = DatagramFrame::Parse(answer.data(), answer.size(), datagrams);
    const bool answered = network_->ProcessFrame(answer);

    std::lock_guard<std::mutex> guard(lock_);
    // A frame that is none is not looked at by the script either.
    if (!isFrame)
        return true;
    if (!answered) {
        script_.push_back(ScriptedFrameLink::Lose);
        return true;
    }
    script_.push_back(ScriptedFrameLink::Answer);
    for (const DatagramFrame::Datagram& datagram : datagrams) {
        const std::uint16_t counter = DatagramFrame::WorkingCounterOf(answer.data(), datagram);
        // Low byte first, as Next16 reads it: a counter of 0x0103 is written as 03 01.
        script_.push_back(static_cast<std::uint8_t>(counter));
        script_.push_back(static_cast<std::uint8_t>(counter >> 8));
        if (ScriptedFrameLink::ReadsData(DatagramFrame::CommandOf(answer.data(), datagram)))
            script_.insert(script_.end(), answer.begin() + static_cast<std::ptrdiff_t>(datagram.DataOffset()),
                           answer.begin() + static_cast<std::ptrdiff_t>(datagram.DataOffset() + datagram.length));
    }
    answers_.push_back(std::move(answer));
    return true;
}

std::size_t RecordingFrameLink::Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds)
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
