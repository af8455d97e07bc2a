#pragma once

#include "drivesim/motion/MotionSimulation.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace jov::motion::drivesim {

// The drive's legacy trace: up to eight 16-bit slots of drive signal codes sampled every
// divider + 1 cycles into an 800-word buffer, as its set-up object (0x20B1) says. A host polls
// the status and reads the data in whole rows (one word per slot).
//
// Mode word: 0 off; 1 and 3 capture at once; 2 stream (rows go on into the buffer, a full buffer
// drops new rows, the host takes what is ready); from 4 on wait for the trigger signal to cross
// the level, rising with bit 0 clear and falling with it set (bit 1: the trigger signal is signed;
// bit 3: it is 32 bits wide and compared whole, else its one word is), keeping the trigger position's rows from before the trigger (a trigger on code 0, no signal,
// fires at once). A capture holds the set-up's
// capture words in whole rows.
//
// Signal codes the drive knows (others record 0): 1 and 2 the q-axis current target's low and high
// word (a fraction of the current scale with 16 fraction bits), 3 the q-axis current demand, 4 the
// measured q-axis current, 13 and 14 the phase A and B currents (fractions of the current scale
// with 14 fraction bits, saturated to 16 bits), 6 and 7 the position target's low and high word
// (counts); for commutation, 15 the commanded electrical angle (a
// turn in 16 bits), 40 the Hall state (0 to 7), 47 and 48 the feedback position's low and high
// word and 43 and 44 those of the position captured at the last index (counts). Slots that hold the unused code (that of slot 0 of a
// fresh set-up, 0) are not recorded.
class LegacyTraceRecorder {
public:
    static constexpr unsigned kBufferWords = 800;
    static constexpr std::size_t kSlotCount = 8;
    // Status codes: the low 16 bits of the status word.
    static constexpr std::uint16_t kComplete = 0;
    static constexpr std::uint16_t kInProgress = 1;
    static constexpr std::uint16_t kStreaming = 2;
    // Bits of the mode word of a triggered capture.
    static constexpr std::uint16_t kTriggerSigned = 2;
    static constexpr std::uint16_t kTrigger32Bit = 8;
    // The current signals.
    static constexpr std::uint16_t kCurrentTargetLowCode = 1;
    static constexpr std::uint16_t kCurrentTargetHighCode = 2;
    static constexpr std::uint16_t kCurrentDemandCode = 3;
    static constexpr std::uint16_t kCurrentMeasuredCode = 4;
    static constexpr std::uint16_t kPhaseACurrentCode = 13;
    static constexpr std::uint16_t kPhaseBCurrentCode = 14;
    // The codes of the commutation signals.
    static constexpr std::uint16_t kCommutationAngleCode = 15;
    static constexpr std::uint16_t kHallStateCode = 40;
    static constexpr std::uint16_t kIndexCaptureLowCode = 43;
    static constexpr std::uint16_t kIndexCaptureHighCode = 44;
    static constexpr std::uint16_t kFeedbackLowCode = 47;
    static constexpr std::uint16_t kFeedbackHighCode = 48;
    // The 32-bit signals of the classic scope, low and high word: the measured velocity and its
    // target (counts per velocity-loop cycle with 16 fraction bits, as the drive's velocity-loop
    // state holds them), the measured position and its target (counts).
    static constexpr std::uint16_t kVelocityLowCode = 18;
    static constexpr std::uint16_t kVelocityHighCode = 19;
    static constexpr std::uint16_t kVelocityTargetLowCode = 20;
    static constexpr std::uint16_t kVelocityTargetHighCode = 21;
    static constexpr std::uint16_t kPositionLowCode = 26;
    static constexpr std::uint16_t kPositionHighCode = 27;
    static constexpr std::uint16_t kPositionTargetLowCode = 28;
    static constexpr std::uint16_t kPositionTargetHighCode = 29;

    struct Setup {
        std::uint16_t mode = 0;
        std::uint16_t triggerCode = 0;
        std::int32_t triggerLevel = 0;
        std::uint16_t triggerPosition = 0;  // rows kept from before the trigger
        std::uint16_t divider = 0;
        std::uint16_t captureWords = 0;
        std::array<std::uint16_t, kSlotCount> codes{};
    };

    // velocityRate: the velocity loop's rate (Hz), 10 kHz on the default drive.
    explicit LegacyTraceRecorder(double currentScale, double velocityRate = 10000.0)
        : currentScale_(currentScale), velocityRate_(velocityRate)
    {}

    // Takes the set-up and starts over; the data of an earlier capture is dropped.
    void Arm(const Setup& setup);
    void Cycle(const DriveSignals& signals);
    // Whether cycles still change anything.
    bool Sampling() const
    {
        return state_ == State::WaitingForTrigger || state_ == State::Capturing || state_ == State::Streaming;
    }

    // Status code in the low, the words ready while streaming in the high 16 bits.
    std::uint32_t StatusWord() const;
    unsigned RowWords() const { return static_cast<unsigned>(slots_.size()); }
    // The oldest whole rows ready, at most maxWords words; taken off the buffer. Nothing before
    // a capture completes.
    std::vector<std::uint16_t> Take(unsigned maxWords);

    // The value of a drive signal code in a cycle's signals: either word's code of a 32-bit signal
    // gives the whole value; a code the drive does not know, 0.
    std::int64_t SignalValue(std::uint16_t code, const DriveSignals& signals) const;

private:
    enum class State { Off, WaitingForTrigger, Capturing, Complete, Streaming };

    // A current as the current-loop state holds it: 14 and (the target) 16 fraction bits.
    std::int64_t CurrentWord(double amperes) const;
    std::int64_t CurrentTargetWord(double amperes) const;
    // A velocity as the velocity-loop state holds it.
    std::int64_t VelocityWord(double countsPerSecond) const;
    std::uint16_t Word(std::uint16_t code, const DriveSignals& signals) const;
    void Record(const DriveSignals& signals, std::deque<std::uint16_t>& into) const;
    bool Triggered(const DriveSignals& signals);

    double currentScale_;
    double velocityRate_;
    Setup setup_;
    State state_ = State::Off;
    std::vector<std::uint16_t> slots_;
    unsigned captureWords_ = 0;
    std::uint32_t cycle_ = 0;
    std::deque<std::uint16_t> before_;
    std::deque<std::uint16_t> data_;
    bool haveLast_ = false;
    std::int64_t last_ = 0;
};

}  // namespace jov::motion::drivesim
