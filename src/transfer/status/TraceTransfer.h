#pragma once

#include "transfer/ClassTransfer.h"
#include "transfer/status/TraceInterfaces.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::model::status {
class Trace;
}

namespace jov::motion::drive::transfer::status {

// The legacy trace's set-up: turns the trace the user edits (model copy 1) into the drive's
// set-up object (object 6) and writes it, then takes it as the applied trace (copy 0). The
// drive's set-up is never read back. The mode word reaches the drive with the next set-up write,
// the scope acquisition's arming step.
class TraceTransfer : public ClassTransfer {
public:
    // Set-up parameters of object 6.
    static constexpr int kModeWord = 0;
    static constexpr int kTriggerSignal = 1;
    static constexpr int kTriggerLevel = 2;
    static constexpr int kTriggerPosition = 4;
    static constexpr int kDelayTicks = 5;
    static constexpr int kSampleDivider = 6;
    static constexpr int kCaptureWords = 7;
    static constexpr int kFirstSignalCode = 8;
    static constexpr int kSignalCodeCount = 8;

    TraceTransfer(DriveController* drive, ITransferHost* host);

    // The signals group that scales trace values; without one values stay raw.
    void SetSignalConverter(ISignalConverter* converter) { converter_ = converter; }

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

    // The drive's mode word for a trace mode and trigger: 3, 2, 1 for modes 2, 3, 4; otherwise
    // the slope plus 4, plus 2 for a signed and 4 more for a 32-bit trigger signal.
    static std::uint16_t ModeWord(std::int32_t mode, std::int32_t slope, const config::FixedPointFormat* format);

    // The trigger level in the drive's counts for a level in the user's units and the user's units
    // of one count, rounded as the drive's set-up always was. A signal without a usable scale
    // (none yet, or 0) takes the level as counts, and a level beyond the set-up's 32 bits is
    // clamped to them.
    static std::int32_t RawTriggerLevel(double level, double unitsPerCount);

private:
    model::status::Trace& Trace(int copy) const;

    ISignalConverter* converter_ = nullptr;
};

}  // namespace jov::motion::drive::transfer::status
