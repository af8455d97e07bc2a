#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::analysis::drive {

// Statistics of successive differences of a two-valued series (x, y), where x wraps with a period
// (an electrical angle): the RMS of the increments and the least-squares slope of the y increments
// on the x increments. Break starts a new chain, so that the next sample makes no difference.
class DeltaRegression {
public:
    DeltaRegression() = default;
    DeltaRegression(const DeltaRegression&) = delete;
    DeltaRegression& operator=(const DeltaRegression&) = delete;

    // The wrap period of x; 0 means no wrap.
    void SetPeriod(double period) { period_ = period; }
    void Add(double x, double y);
    void Break();

    bool IsEmpty() const { return sampleCount_ == 0; }
    std::uint32_t GetSampleCount() const { return sampleCount_; }
    std::uint32_t GetBreakCount() const { return breakCount_; }
    // The number of differences taken.
    std::uint32_t GetDifferenceCount() const;
    // Σdx·dy / Σdx²; 0 without x increments.
    double GetSlope() const;
    double GetRmsX() const;
    double GetRmsY() const;
    // The residual sum of squares of dy = slope × dx over the mean square of dy; 0 without
    // differences or without y increments.
    double GetResidualRatio() const;

private:
    double period_ = 0.0;
    bool restart_ = true;
    std::uint32_t breakCount_ = 0;
    std::uint32_t sampleCount_ = 0;
    double previousX_ = 0.0;
    double previousY_ = 0.0;
    double sumDy2_ = 0.0;
    double sumDxDy_ = 0.0;
    double sumDx2_ = 0.0;
};

// Count, sum, sum of squares, minimum and maximum of a series.
class RunningStatistics {
public:
    RunningStatistics() = default;
    RunningStatistics(const RunningStatistics&) = delete;
    RunningStatistics& operator=(const RunningStatistics&) = delete;

    void Add(double x);

    bool IsEmpty() const { return count_ == 0; }
    std::uint32_t GetCount() const { return count_; }
    double GetSum() const { return sum_; }
    double GetSumOfSquares() const { return sumOfSquares_; }
    // 0 for an empty series.
    double GetMean() const;
    // The population standard deviation; 0 for an empty series.
    double GetStdDev() const;
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    double GetRange() const { return maximum_ - minimum_; }

private:
    std::uint32_t count_ = 0;
    double sumOfSquares_ = 0.0;
    double sum_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};

// A growable array of doubles that grows in steps of 1000.
class SampleBuffer {
public:
    static constexpr std::uint32_t kGrowth = 1000;

    SampleBuffer() : values_(kGrowth) {}
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    void Push(double x);
    std::uint32_t GetCount() const { return count_; }
    std::uint32_t GetCapacity() const { return static_cast<std::uint32_t>(values_.size()); }
    // Index below the count.
    double operator[](std::uint32_t index) const { return values_[index]; }
    const double* GetValues() const { return values_.data(); }

private:
    std::uint32_t count_ = 0;
    std::vector<double> values_;
};

}  // namespace jov::motion::analysis::drive
