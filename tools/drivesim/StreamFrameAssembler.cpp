#include "drivesim/StreamFrameAssembler.h"

#include "drivesim/SimulatorLog.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/PacketFrame.h"

#include <algorithm>

namespace jov::motion::drivesim {

using namespace fieldbus::packet_frame;

StreamFrameAssembler::StreamFrameAssembler(WriteDataLength writeDataLength, SimulatorLog& log,
                                           std::chrono::milliseconds idleTimeout)
    : writeDataLength_(std::move(writeDataLength)), log_(log), idleTimeout_(idleTimeout)
{}

void StreamFrameAssembler::Drop(std::size_t count, const char* why)
{
    log_.Write("line: dropped " + std::to_string(count) + " bytes " + why);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

void StreamFrameAssembler::Feed(std::span<const std::uint8_t> bytes, Clock::time_point now)
{
    if (now - lastByte_ > idleTimeout_) {
        discardBurst_ = false;
        if (!pending_.empty())
            Drop(pending_.size(), "of a frame left unfinished");
    }
    if (bytes.empty())
        return;
    lastByte_ = now;
    if (discardBurst_) {
        log_.Write("line: dropped " + std::to_string(bytes.size()) + " bytes behind a damaged header");
        return;
    }
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> StreamFrameAssembler::Next()
{
    const auto start = std::find(pending_.begin(), pending_.end(), kStartByte);
    if (start != pending_.begin())
        Drop(static_cast<std::size_t>(start - pending_.begin()), "before a start byte");
    if (pending_.size() < static_cast<std::size_t>(kSerialHeaderSize))
        return std::nullopt;

    std::size_t frameLength = kSerialHeaderSize;
    if (fieldbus::Crc16Xmodem(pending_.data(), kSerialHeaderSize) != 0) {
        discardBurst_ = true;
    } else {
        const std::uint16_t control = GetU16(pending_.data() + kControlOffset);
        if ((control & kDataFollowsFlag) != 0) {
            const ObjectAddress address{GetU16(pending_.data() + kIndexOffset), pending_[kSubIndexOffset]};
            frameLength += static_cast<std::size_t>(writeDataLength_(address, LengthWords(control)) + kCrcSize);
        }
        if (pending_.size() < frameLength)
            return std::nullopt;
    }
    std::vector<std::uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(frameLength));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(frameLength));
    if (discardBurst_ && !pending_.empty())
        Drop(pending_.size(), "behind a damaged header");
    return frame;
}

}  // namespace jov::motion::drivesim
