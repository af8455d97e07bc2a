/*
 * Samples chosen drive signals into rows of 16-bit words and hands them out in blocks. Arm sets
 * the state from the mode; Cycle, given one cycle's signals at a time, moves it from waiting
 * through capturing to complete, or keeps streaming. Rows seen before a trigger gather in before_
 * and become the head of data_ when it fires, and Take removes from data_ what it returns. Buffers
 * fill and empty in whole rows, which lets a reader match each word to its code.
 */
#include "drivesim/motion/LegacyTraceRecorder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

namespace {

std::int16_t Saturate16(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

// The field's electrical angle as a fraction of a turn in 16 bits.
std::int64_t CommutationAngleWord(double radians)
{
    const double turn = 2 * std::numbers::pi;
    // fmod keeps the sign, so a turn is added and the remainder taken again: -90 degrees becomes
    // 0.75 of a turn, a word of about 49152.
    const double fraction = std::fmod(std::fmod(radians, turn) + turn, turn) / turn;
    return static_cast<std::int64_t>(fraction * 65536) & 0xFFFF;
}

}  // namespace

void LegacyTraceRecorder::Arm(const Setup& setup)
{
    setup_ = setup;
    slots_.clear();
    for (std::uint16_t code : setup.codes) {
        if (code != 0)
            slots_.push_back(code);
    }
    // The row length is known only now that the slots are filled. The capture is rounded down to
    // whole rows: 100 words in rows of 3 become 99.
    const unsigned row = RowWords();
    captureWords_ = row == 0 ? 0 : std::min<unsigned>(setup.captureWords, kBufferWords) / row * row;
    cycle_ = 0;
    before_.clear();
    data_.clear();
    haveLast_ = false;
    // Modes 1 and 3 capture without a trigger, 2 streams, and other nonzero modes wait for one. A
    // capture with no room for a row is complete from the start.
    if (setup.mode == 0 || row == 0)
        state_ = State::Off;
    else if (setup.mode == 2)
        state_ = State::Streaming;
    else if (setup.mode == 1 || setup.mode == 3)
        state_ = captureWords_ == 0 ? State::Complete : State::Capturing;
    else
        state_ = captureWords_ == 0 ? State::Complete : State::WaitingForTrigger;
}

// Both codes of a 32-bit signal give the whole value here, and Word picks the half. An unknown
// code gives 0, so the row keeps its width.
std::int64_t LegacyTraceRecorder::SignalValue(std::uint16_t code, const DriveSignals& signals) const
{
    switch (code) {
        case kCurrentTargetLowCode:
        case kCurrentTargetHighCode: return CurrentTargetWord(signals.iqTarget);
        case kCurrentDemandCode: return CurrentWord(signals.iqTarget);
        case kCurrentMeasuredCode: return CurrentWord(signals.iq);
        case kPhaseACurrentCode: return CurrentWord(signals.phases.a);
        case kPhaseBCurrentCode: return CurrentWord(signals.phases.b);
        case 6:
        // Only the low 32 bits are kept, so a target of 2147483648 counts reads as -2147483648.
        case 7: return static_cast<std::int32_t>(std::llround(signals.positionTarget));
        case kCommutationAngleCode: return CommutationAngleWord(signals.commandedAngle);
        case kHallStateCode: return signals.hall;
        case kFeedbackLowCode:
        case kFeedbackHighCode: return static_cast<std::int32_t>(signals.encoderPosition);
        case kVelocityLowCode:
        case kVelocityHighCode: return VelocityWord(signals.velocity);
        case kVelocityTargetLowCode:
        case kVelocityTargetHighCode: return VelocityWord(signals.velocityTarget);
        case kPositionLowCode:
        case kPositionHighCode: return static_cast<std::int32_t>(signals.position);
        case kPositionTargetLowCode:
        case kPositionTargetHighCode: return static_cast<std::int32_t>(std::llround(signals.positionTarget));
        case kIndexCaptureLowCode:
        case kIndexCaptureHighCode: return static_cast<std::int32_t>(signals.capturedPosition);
        default: return 0;
    }
}

std::int64_t LegacyTraceRecorder::CurrentWord(double amperes) const
{
    return Saturate16(amperes / currentScale_ * 16384.0);
}

std::int64_t LegacyTraceRecorder::CurrentTargetWord(double amperes) const
{
    const double raw = amperes / currentScale_ * 65536.0;
    if (!std::isfinite(raw))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::llround(raw), -2147483648LL, 2147483647LL));
}

std::int64_t LegacyTraceRecorder::VelocityWord(double countsPerSecond) const
{
    // Counts per velocity-loop cycle with 16 fraction bits: 10000 counts/s at 4000 Hz is 2.5,
    // stored as 163840, whose high word is 2 and low word 32768.
    const double raw = countsPerSecond / velocityRate_ * 65536.0;
    if (!std::isfinite(raw))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::llround(raw), -2147483648LL, 2147483647LL));
}

std::uint16_t LegacyTraceRecorder::Word(std::uint16_t code, const DriveSignals& signals) const
{
    const auto value = static_cast<std::uint32_t>(SignalValue(code, signals));
    const bool high = code == kCurrentTargetHighCode || code == 7 || code == kFeedbackHighCode ||
                      code == kIndexCaptureHighCode || code == kVelocityHighCode || code == kVelocityTargetHighCode ||
                      code == kPositionHighCode || code == kPositionTargetHighCode;
    return static_cast<std::uint16_t>(high ? value >> 16 : value & 0xFFFFu);
}

void LegacyTraceRecorder::Record(const DriveSignals& signals, std::deque<std::uint16_t>& into) const
{
    for (std::uint16_t code : slots_)
        into.push_back(Word(code, signals));
}

bool LegacyTraceRecorder::Triggered(const DriveSignals& signals)
{
    if (setup_.triggerCode == 0)
        return true;
    // A 32-bit trigger signal is compared whole, a 16-bit one as its word.
    std::int64_t value = 0;
    if ((setup_.mode & kTrigger32Bit) != 0) {
        const auto whole = static_cast<std::uint32_t>(SignalValue(setup_.triggerCode, signals));
        value = (setup_.mode & kTriggerSigned) != 0 ? std::int64_t{static_cast<std::int32_t>(whole)} : whole;
    } else {
        value = Word(setup_.triggerCode, signals);
        // The word 0xFFFF compares as -1 when signed and as 65535 otherwise.
        if ((setup_.mode & kTriggerSigned) != 0)
            value = static_cast<std::int16_t>(value);
    }
    const bool falling = (setup_.mode & 1) != 0;
    // An edge needs an earlier sample, so the first one after arming can't fire. Rising at level
    // 100, 99 then 100 fires, 100 then 101 does not.
    const bool crossed = haveLast_ && (falling ? last_ > setup_.triggerLevel && value <= setup_.triggerLevel
                                               : last_ < setup_.triggerLevel && value >= setup_.triggerLevel);
    last_ = value;
    haveLast_ = true;
    return crossed;
}

void LegacyTraceRecorder::Cycle(const DriveSignals& signals)
{
    if (!Sampling())
        return;
    // The first cycle after arming is sampled; a divider of 0 takes every cycle, 3 every fourth.
    if (cycle_++ % (std::uint32_t{setup_.divider} + 1) != 0)
        return;
    const unsigned row = RowWords();
    switch (state_) {
        case State::Streaming:
            // A full buffer drops the new row whole until Take makes room.
            if (data_.size() + row <= kBufferWords)
                Record(signals, data_);
            return;
        case State::WaitingForTrigger: {
            // The trace is armed once it holds the rows from before the trigger position: a
            // crossing before that is no trigger, so that every capture shows its trigger at
            // the position set.
            const std::size_t keep = std::min<std::size_t>(std::size_t{setup_.triggerPosition} * row, captureWords_);
            const bool armed = before_.size() >= keep;
            // Triggered comes first because it also stores the sample for the next comparison;
            // behind the armed test it would be skipped while the earlier rows are still
            // gathering.
            if (!Triggered(signals) || !armed) {
                Record(signals, before_);
                while (before_.size() > keep)
                    before_.erase(before_.begin(), before_.begin() + row);
                return;
            }
            // A trigger position of 2 in rows of 3 puts 6 earlier words at the head; the
            // fall-through then handles the trigger's own row in the same cycle.
            data_ = std::move(before_);
            before_.clear();
            state_ = State::Capturing;
            [[fallthrough]];
        }
        case State::Capturing:
            if (data_.size() + row <= captureWords_)
                Record(signals, data_);
            // Tested after storing, so the capture completes in the same cycle as its last row.
            if (data_.size() + row > captureWords_)
                state_ = State::Complete;
            return;
        default: return;
    }
}

std::uint32_t LegacyTraceRecorder::StatusWord() const
{
    switch (state_) {
        case State::Complete: return kComplete;
        case State::Streaming:
            return kStreaming | static_cast<std::uint32_t>(std::min<std::size_t>(data_.size(), 0xFFFF)) << 16;
        default: return kInProgress;
    }
}

std::vector<std::uint16_t> LegacyTraceRecorder::Take(unsigned maxWords)
{
    const unsigned row = RowWords();
    if (row == 0 || (state_ != State::Complete && state_ != State::Streaming))
        return {};
    // With 10 words asked for and rows of 4, 8 are taken. An emptied capture stays Complete, and
    // further calls return nothing.
    const std::size_t words = std::min<std::size_t>(data_.size(), maxWords) / row * row;
    std::vector<std::uint16_t> taken(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(words));
    data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(words));
    return taken;
}

}  // namespace jov::motion::drivesim
