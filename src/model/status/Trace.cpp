/*
 * Keeps the settings of a signal recording and the values collected for it, and derives the
 * sampling divider and sample count from clock, period and buffer size. Setters change the
 * settings under settingsMutex_, while the value blocks are handled under samplesMutex_. With
 * fixed sampling, setting the period fits count and divider to the clock, capacity and slots of
 * that moment, so those must be set first. Copying and comparing cover the settings, not the
 * collected values.
 */
#include "model/status/Trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace jov::motion::drive::model::status {
namespace {

// x + 0.5 truncated to an unsigned 32-bit count; 0 for what is not a finite non-negative number.
std::uint32_t RoundedCount(double x)
{
    const double rounded = x + 0.5;
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(rounded >= 0.0)) {
        return 0;
    }
    // Converting a double beyond the target range is undefined, so large values saturate at the
    // maximum.
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(rounded);
}

std::uint32_t TruncatedCount(double x)
{
    // Taking off one half cancels the half that RoundedCount adds: 7.9 becomes 7.4, then 7.9
    // again, and is cut to 7.
    return RoundedCount(x - 0.5);
}

}  // namespace

Trace::Trace(const Trace& other)
{
    *this = other;
}

Trace& Trace::operator=(const Trace& other)
{
    // Without this test the lock below would take the same mutex twice.
    if (this == &other) {
        return *this;
    }
    // Locking both mutexes in one step avoids a deadlock when two threads assign a pair of traces
    // in opposite directions.
    std::scoped_lock lock(settingsMutex_, other.settingsMutex_);
    sampleClock_ = other.sampleClock_;
    capacity_ = other.capacity_;
    channelSlots_ = other.channelSlots_;
    triggerPosition_ = other.triggerPosition_;
    mode_ = other.mode_;
    samplePeriod_ = other.samplePeriod_;
    triggerSignal_ = other.triggerSignal_;
    delayTime_ = other.delayTime_;
    triggerLevel_ = other.triggerLevel_;
    triggerEdge_ = other.triggerEdge_;
    auxValue_ = other.auxValue_;
    fixedSampling_ = other.fixedSampling_;
    fixedSampleCount_ = other.fixedSampleCount_;
    fixedDivider_ = other.fixedDivider_;
    signals_ = other.signals_;
    return *this;
}

Trace::~Trace()
{
    ClearSamples();
}

bool Trace::operator==(const Trace& other) const
{
    if (this == &other) {
        return true;
    }
    std::scoped_lock lock(settingsMutex_, other.settingsMutex_);
    return signals_ == other.signals_ && triggerSignal_ == other.triggerSignal_ && sampleClock_ == other.sampleClock_ &&
           capacity_ == other.capacity_ && channelSlots_ == other.channelSlots_ && mode_ == other.mode_ &&
           fixedSampling_ == other.fixedSampling_ && samplePeriod_ == other.samplePeriod_ &&
           delayTime_ == other.delayTime_ && triggerLevel_ == other.triggerLevel_ &&
           triggerEdge_ == other.triggerEdge_ && auxValue_ == other.auxValue_ &&
           fixedSampleCount_ == other.fixedSampleCount_ && triggerPosition_ == other.triggerPosition_ &&
           fixedDivider_ == other.fixedDivider_;
}

void Trace::AppendSamples(const double* values, std::uint32_t count)
{
    std::lock_guard lock(samplesMutex_);
    // With fixed sampling the passed count is ignored, so the array must hold at least
    // fixedSampleCount_ values.
    if (fixedSampling_) {
        count = static_cast<std::uint32_t>(std::max(fixedSampleCount_, 0));
    }
    if (count == 0 || values == nullptr) {
        return;
    }
    sampleBlocks_.emplace_back(values, values + count);
}

void Trace::ClearSamples()
{
    std::lock_guard lock(samplesMutex_);
    sampleBlocks_.clear();
}

std::uint32_t Trace::GetCollectedSampleCount() const
{
    std::lock_guard lock(samplesMutex_);
    // Counts single values over all signals, not samples per signal; the 64-bit sum is capped when
    // it is returned.
    std::uint64_t total = 0;
    for (const auto& block : sampleBlocks_) {
        total += block.size();
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

std::vector<double> Trace::CopySamples() const
{
    std::lock_guard lock(samplesMutex_);
    std::vector<double> values;
    values.reserve(GetCollectedSampleCount());
    for (const auto& block : sampleBlocks_) {
        values.insert(values.end(), block.begin(), block.end());
    }
    return values;
}

bool Trace::CopySampleRange(std::uint32_t first, std::uint32_t count, std::vector<double>& values) const
{
    std::uint64_t signals = 0;
    {
        std::lock_guard settings(settingsMutex_);
        signals = signals_.size();
    }
    std::lock_guard lock(samplesMutex_);
    // Values are interleaved, one per traced signal for each sample. With 2 signals, first 3 and
    // count 4, the range is values 6 up to but not including 14.
    const std::uint64_t begin = std::uint64_t{first} * signals;
    const std::uint64_t end = (std::uint64_t{first} + count) * signals;
    // An empty range or one reaching past the collected values is refused before the output vector
    // is touched.
    if (end == begin || end > GetCollectedSampleCount()) {
        return false;
    }
    values.clear();
    values.reserve(static_cast<std::size_t>(end - begin));
    std::uint64_t position = 0;
    for (const auto& block : sampleBlocks_) {
        const std::uint64_t blockEnd = position + block.size();
        // Copies only the part of the block that overlaps the range. For range 6 to 14 and blocks
        // of 10 values, the first block gives its values 6 to 9 and the second its values 0 to 3.
        if (blockEnd > begin && position < end) {
            const auto from = static_cast<std::ptrdiff_t>(std::max(begin, position) - position);
            const auto to = static_cast<std::ptrdiff_t>(std::min(end, blockEnd) - position);
            values.insert(values.end(), block.begin() + from, block.begin() + to);
        }
        position = blockEnd;
    }
    return true;
}

bool Trace::AddSignal(const SignalsSettings& entry)
{
    std::lock_guard lock(settingsMutex_);
    const auto width = static_cast<std::uint32_t>(std::max(entry.GetSizeCode(), 0));
    // Signals share channelSlots_ by width: with 4 slots and 3 in use, a signal of width 2 is
    // refused. Both helpers take no lock themselves and run here under the one already held.
    if (HasSignal(entry.GetSignalNumber()) || GetTotalSignalWidth() + width > channelSlots_) {
        return false;
    }
    signals_.push_back({entry.GetSignalNumber(), width});
    return true;
}

void Trace::RemoveSignal(std::int32_t number)
{
    std::lock_guard lock(settingsMutex_);
    std::erase_if(signals_, [number](const TracedSignal& signal) { return signal.number == number; });
}

bool Trace::HasSignal(std::int32_t number) const
{
    return std::any_of(signals_.begin(), signals_.end(),
                       [number](const TracedSignal& signal) { return signal.number == number; });
}

std::uint32_t Trace::GetTotalSignalWidth() const
{
    return std::accumulate(signals_.begin(), signals_.end(), 0u,
                           [](std::uint32_t sum, const TracedSignal& signal) { return sum + signal.width; });
}

std::uint32_t Trace::SlotCapacity() const
{
    return channelSlots_ == 0 ? 0 : capacity_ / channelSlots_;
}

std::uint32_t Trace::PeriodTicks() const
{
    return RoundedCount(static_cast<double>(sampleClock_) * samplePeriod_);
}

std::int32_t Trace::GetSampleDivider() const
{
    if (fixedSampling_) {
        return fixedDivider_;
    }
    if (signals_.empty() || GetTotalSignalWidth() == 0) {
        return 0;
    }
    // The divider is the number of clock ticks per sample minus one. With 10000 ticks and 250
    // samples per slot it is 10000 / 250 - 1 = 39, so one sample is taken every 40 ticks.
    const std::uint32_t ticks = PeriodTicks();
    if (mode_ == kRoll) {
        // Widening to 64 bits first makes 0 ticks give -1 instead of wrapping round.
        return static_cast<std::int32_t>(static_cast<std::int64_t>(ticks) - 1);
    }
    const std::uint32_t perSlot = SlotCapacity();
    if (capacity_ == 0 || perSlot == 0 || ticks < perSlot) {
        return 0;
    }
    return static_cast<std::int32_t>(ticks / perSlot - 1);
}

std::int32_t Trace::GetSampleCount() const
{
    if (fixedSampling_) {
        return fixedSampleCount_;
    }
    if (signals_.empty() || GetTotalSignalWidth() == 0) {
        return 0;
    }
    if (mode_ == kRoll) {
        return static_cast<std::int32_t>(GetCollectedSampleCount() / signals_.size());
    }
    const std::int64_t step = std::int64_t{GetSampleDivider()} + 1;
    if (step <= 0) {
        return 0;
    }
    const std::uint32_t samples =
        TruncatedCount(static_cast<double>(sampleClock_) * samplePeriod_ / static_cast<double>(step));
    // The division in the divider drops the remainder, so the period can ask for more than fits:
    // 10100 ticks at step 40 give 252 samples, cut to a slot capacity of 250.
    return static_cast<std::int32_t>(std::min(SlotCapacity(), samples));
}

std::int32_t Trace::GetTotalSamples() const
{
    // A signal of width 2 counts twice here: widths 1 and 2 with 250 samples make 750.
    return static_cast<std::int32_t>(GetTotalSignalWidth()) * GetSampleCount();
}

std::int32_t Trace::GetTriggerSamples() const
{
    if (mode_ == kRoll) {
        return 0;
    }
    if (mode_ == kAuto) {
        return GetSampleCount();
    }
    return triggerPosition_;
}

std::int64_t Trace::GetDelayTicks() const
{
    const double ticks = static_cast<double>(sampleClock_) * delayTime_ + 0.5;
    return std::isfinite(ticks) ? static_cast<std::int64_t>(ticks) : 0;
}

void Trace::ClearSignals()
{
    std::lock_guard lock(settingsMutex_);
    signals_.clear();
}

void Trace::SetTriggerMode(std::int32_t mode)
{
    std::lock_guard lock(settingsMutex_);
    mode_ = mode;
}

void Trace::SetCapacity(std::uint32_t samples)
{
    std::lock_guard lock(settingsMutex_);
    capacity_ = samples;
}

void Trace::SetTriggerPosition(std::int32_t samples)
{
    std::lock_guard lock(settingsMutex_);
    triggerPosition_ = samples;
}

void Trace::SetTriggerSignal(const SignalsSettings* entry)
{
    std::lock_guard lock(settingsMutex_);
    // Only the number is kept, so the entry need not outlive the call; null means no trigger
    // signal.
    triggerSignal_ = entry ? entry->GetSignalNumber() : kNoTriggerSignal;
}

void Trace::SetTriggerLevel(double level)
{
    std::lock_guard lock(settingsMutex_);
    triggerLevel_ = level;
}

void Trace::SetTriggerEdge(std::int32_t edge)
{
    std::lock_guard lock(settingsMutex_);
    triggerEdge_ = edge;
}

void Trace::SetFixedSampling(bool on)
{
    std::lock_guard lock(settingsMutex_);
    // Only the flag changes; the fixed count and divider keep their values until the period is set
    // again.
    fixedSampling_ = on;
}

bool Trace::SetSamplePeriod(double seconds)
{
    std::lock_guard lock(settingsMutex_);
    return SetSamplePeriodLocked(seconds);
}

bool Trace::SetSamplePeriodLocked(double seconds)
{
    // The caller must hold settingsMutex_. A refused period leaves the old one in place, but
    // SetModeAndPeriod has already stored the new mode by then.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        return false;
    }
    if (fixedSampling_) {
        FitFixedSampling(seconds);
    } else {
        samplePeriod_ = seconds;
    }
    return true;
}

bool Trace::SetModeAndPeriod(std::int32_t mode, double seconds)
{
    std::lock_guard lock(settingsMutex_);
    mode_ = mode;
    return SetSamplePeriodLocked(seconds);
}

void Trace::FitFixedSampling(double seconds)
{
    const double x = static_cast<double>(sampleClock_) * seconds;
    const std::uint32_t c = RoundedCount(x);
    const std::uint32_t perSlot = SlotCapacity();
    std::uint32_t count = 0;
    std::uint32_t divider = 0;
    // If the whole period fits at one sample per tick, the divider stays 0.
    if (c <= perSlot) {
        count = c;
    } else {
        double bestError = x;
        // Tries sample counts from a full slot down to just over half and keeps the closest
        // product of count and step; on a tie the larger count wins. For 1002 ticks and 250 per
        // slot, it stops at 167 * 6 = 1002, giving count 167 and divider 5.
        for (std::uint32_t d = perSlot; d >= perSlot / 2 + 1 && d > 0; --d) {
            const std::uint32_t h = RoundedCount(static_cast<double>(c) / d);
            const double error = std::fabs(x - static_cast<double>(d) * h);
            if (error < bestError) {
                bestError = error;
                count = d;
                divider = h - 1;
                if (std::uint64_t{d} * h == c) {
                    break;
                }
            }
        }
    }
    fixedDivider_ = static_cast<std::int32_t>(divider);
    fixedSampleCount_ = static_cast<std::int32_t>(count);
    // The stored period is the one actually reached, which can differ from the one requested.
    samplePeriod_ = sampleClock_ == 0 ? 0.0 : count * (divider + 1.0) / sampleClock_;
}

}  // namespace jov::motion::drive::model::status
