#include "plugins/ecatlink/CycleStatistics.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <ostream>

namespace jov::motion::fieldbus::ecatlink {

CycleStatistics::CycleStatistics(CycleStatisticsConfig config) : config_(config)
{
    bins_.assign(static_cast<std::size_t>(config_.span * config_.binsPerDeviation * 2 + 2), 0);
    ResetPhase();
}

void CycleStatistics::ResetPhase()
{
    count_ = 0;
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    minimum_ = std::numeric_limits<std::uint32_t>::max();
    maximum_ = 0;
    std::fill(bins_.begin(), bins_.end(), 0);
}

void CycleStatistics::Record(std::uint64_t startTicks, std::uint64_t endTicks)
{
    const std::uint64_t ticks = endTicks >= startTicks ? endTicks - startTicks : startTicks - endTicks;
    RecordSample(static_cast<std::uint32_t>(ticks / config_.tickDivisor));
}

void CycleStatistics::RecordSample(std::uint32_t sample)
{
    const double value = sample;
    if (calibrating_ && count_ > 0 && std::fabs(value - sum_ / static_cast<double>(count_)) > config_.outlierLimit) {
        // A slow first sample (page faults at start, a busy machine) would
        // make every normal one an outlier and the calibration never end:
        // once more samples in a row are dropped than the calibration needs,
        // it starts again from this one.
        if (++droppedInARow_ < static_cast<std::uint64_t>(config_.calibrationSamples))
            return;
        ResetPhase();
    }
    droppedInARow_ = 0;

    ++count_;
    sum_ += value;
    sumOfSquares_ += value * value;

    if (calibrating_) {
        if (count_ == static_cast<std::uint64_t>(config_.calibrationSamples)) {
            const double samples = static_cast<double>(count_);
            mean_ = sum_ / samples;
            const double variance = sumOfSquares_ / samples - mean_ * mean_;
            deviation_ = variance > 0.0 ? std::sqrt(variance) : 0.0;
            calibrating_ = false;
            ResetPhase();
        }
        return;
    }
    if (count_ >= config_.sampleLimit)
        return;
    minimum_ = std::min(minimum_, sample);
    maximum_ = std::max(maximum_, sample);
    // Without spread every sample goes into the first bin; no division by a zero deviation.
    std::size_t bin = 0;
    if (deviation_ > 0.0) {
        const double position =
            (value - mean_) / deviation_ * config_.binsPerDeviation + static_cast<double>(CentreBin());
        const double last = static_cast<double>(bins_.size() - 1);
        bin = position <= 0.0 ? 0 : position >= last ? bins_.size() - 1 : static_cast<std::size_t>(position);
    }
    ++bins_[bin];
}

void CycleStatistics::Write(std::ostream& out) const
{
    for (std::size_t i = 0; i < bins_.size(); ++i) {
        const double centre =
            (static_cast<double>(i) - CentreBin()) * (deviation_ * config_.scale) / config_.binsPerDeviation +
            mean_ * config_.scale;
        out << centre << ", " << bins_[i] << "\n";
    }
}

bool CycleStatistics::WriteFile(const std::filesystem::path& path) const
{
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return false;
    Write(file);
    return static_cast<bool>(file.flush());
}

}  // namespace jov::motion::fieldbus::ecatlink
