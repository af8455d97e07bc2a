/*
 * Keeps running sums as samples arrive and derives slope, RMS and spread from them on request;
 * only the buffer stores the values themselves. The regression works on differences between
 * neighbouring samples, so constant offsets in x and y drop out.
 */
#include "analysis/drive/Statistics.h"

#include <cmath>

namespace jov::motion::analysis::drive {

void DeltaRegression::Add(double x, double y)
{
    if (!restart_) {
        double dx = x - previousX_;
        // Takes the short way round the seam: with a period of 360, a step from 350 to 10 gives
        // -340 and becomes +20.
        if (dx > period_ * 0.5) {
            dx -= period_;
        }
        if (dx < -period_ * 0.5) {
            dx += period_;
        }
        const double dy = y - previousY_;
        sumDy2_ += dy * dy;
        sumDxDy_ += dy * dx;
        sumDx2_ += dx * dx;
    }
    ++sampleCount_;
    restart_ = false;
    previousX_ = x;
    previousY_ = y;
}

void DeltaRegression::Break()
{
    ++breakCount_;
    restart_ = true;
}

std::uint32_t DeltaRegression::GetDifferenceCount() const
{
    if (sampleCount_ == 0 || sampleCount_ <= breakCount_) {
        return 0;
    }
    // The first sample of a chain yields no difference: 10 samples in three chains, split by 2
    // breaks, give 7.
    return sampleCount_ - breakCount_ - 1;
}

double DeltaRegression::GetSlope() const
{
    return sumDx2_ == 0.0 ? 0.0 : sumDxDy_ / sumDx2_;
}

double DeltaRegression::GetRmsX() const
{
    const std::uint32_t m = GetDifferenceCount();
    return m == 0 ? 0.0 : std::sqrt(sumDx2_ / m);
}

double DeltaRegression::GetRmsY() const
{
    const std::uint32_t m = GetDifferenceCount();
    return m == 0 ? 0.0 : std::sqrt(sumDy2_ / m);
}

double DeltaRegression::GetResidualRatio() const
{
    const double slope = GetSlope();
    const std::uint32_t m = GetDifferenceCount();
    if (m == 0) {
        return 0.0;
    }
    const double meanSquare = sumDy2_ / m;
    if (meanSquare == 0.0) {
        return 0.0;
    }
    // The squared residual is expanded into the three sums, so no second pass over samples is
    // needed.
    return (sumDy2_ - 2.0 * slope * sumDxDy_ + slope * slope * sumDx2_) / meanSquare;
}

void RunningStatistics::Add(double x)
{
    sum_ += x;
    sumOfSquares_ += x * x;
    if (count_ == 0) {
        minimum_ = x;
        maximum_ = x;
        count_ = 1;
        return;
    }
    if (minimum_ > x) {
        minimum_ = x;
    }
    if (x > maximum_) {
        maximum_ = x;
    }
    ++count_;
}

double RunningStatistics::GetMean() const
{
    return count_ == 0 ? 0.0 : sum_ / count_;
}

double RunningStatistics::GetStdDev() const
{
    if (count_ == 0) {
        return 0.0;
    }
    // For the values 1 and 3 this is sqrt(2 * 10 - 4 * 4) / 2 = 1.
    return std::sqrt(count_ * sumOfSquares_ - sum_ * sum_) / count_;
}

void SampleBuffer::Push(double x)
{
    ++count_;
    // Growing as soon as the count reaches the size keeps one slot spare: the 1000th value already
    // enlarges the buffer to 2000.
    if (count_ == values_.size()) {
        values_.resize(values_.size() + kGrowth);
    }
    values_[count_ - 1] = x;
}

}  // namespace jov::motion::analysis::drive
