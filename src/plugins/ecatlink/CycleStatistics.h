#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// How the latency histogram of the cyclic exchange is built.
struct CycleStatisticsConfig {
    // File values per sample unit: samples are microseconds, and so are the file's values.
    double scale = 1.0;
    // Clock ticks (nanoseconds of the steady clock) per sample unit.
    std::uint64_t tickDivisor = 1000;
    // Standard deviations each side of the mean that the bins cover, and bins per deviation.
    int span = 40;
    int binsPerDeviation = 4;
    // While calibrating, a sample further than this from the running mean is
    // dropped; when calibrationSamples are dropped in a row, the calibration
    // starts again from the last of them.
    std::uint32_t outlierLimit = 100;
    int calibrationSamples = 100;
    // Samples binned after calibration, at most (the count reaching this stops binning).
    std::uint32_t sampleLimit = 100000;
};

// Latency statistics of the process-data send-and-receive: the first samples
// calibrate mean and standard deviation, the following ones go into a
// histogram of bins a quarter deviation wide around the mean.
class CycleStatistics {
public:
    explicit CycleStatistics(CycleStatisticsConfig config = {});

    // Records the time between two clock readings, in ticks.
    void Record(std::uint64_t startTicks, std::uint64_t endTicks);
    void RecordSample(std::uint32_t sample);

    bool IsCalibrating() const { return calibrating_; }
    double Mean() const { return mean_; }
    double Deviation() const { return deviation_; }
    // Samples of the current phase (calibration or histogram).
    std::uint64_t Count() const { return count_; }
    std::uint32_t Minimum() const { return minimum_; }
    std::uint32_t Maximum() const { return maximum_; }
    const std::vector<std::uint32_t>& Bins() const { return bins_; }

    // One line per bin: its centre value, ", " and its count.
    void Write(std::ostream& out) const;
    // Writes the lines to a file, replacing it; false when it cannot be written.
    bool WriteFile(const std::filesystem::path& path) const;

private:
    int CentreBin() const { return config_.span * config_.binsPerDeviation + 1; }
    void ResetPhase();

    CycleStatisticsConfig config_;
    bool calibrating_ = true;
    std::uint64_t droppedInARow_ = 0;
    std::uint64_t count_ = 0;
    double sum_ = 0.0;
    double sumOfSquares_ = 0.0;
    std::uint32_t minimum_ = 0;
    std::uint32_t maximum_ = 0;
    double mean_ = 0.0;
    double deviation_ = 0.0;
    std::vector<std::uint32_t> bins_;
};

}  // namespace jov::motion::fieldbus::ecatlink
