#pragma once

namespace jov::motion::drive::config {

/// How a drive stores a number as an integer: signed or not, total bits, and fraction bits below
/// the binary point. The resolution (one raw step) and range follow from them.
///
/// Formats are shared: `Get` hands out one instance per triple, from any thread, and every instance
/// lives until the process ends, so a reference taken from `Get` never dangles. A format never
/// changes after construction, so reading it needs no lock.
class FixedPointFormat {
public:
    static const FixedPointFormat& Get(bool isSigned, int totalBits, int fractionBits);

    FixedPointFormat(const FixedPointFormat&) = delete;
    FixedPointFormat& operator=(const FixedPointFormat&) = delete;

    bool IsSigned() const noexcept { return signed_; }
    int GetTotalBits() const noexcept { return totalBits_; }
    int GetFractionBits() const noexcept { return fractionBits_; }
    double GetResolution() const noexcept { return resolution_; }
    double GetMaximum() const noexcept { return maximum_; }
    double GetMinimum() const noexcept { return minimum_; }

    /// minimum <= x <= maximum; NaN is out of range. Formats too wide for a 64-bit integer scale
    /// (whole data blocks, 64 integer bits) have an all-zero range and accept only 0.
    bool IsInRange(double x) const noexcept { return x <= maximum_ && x >= minimum_; }
    bool IsInteger() const noexcept { return fractionBits_ == 0; }
    bool Matches(bool isSigned, int totalBits, int fractionBits) const noexcept
    {
        return signed_ == isSigned && totalBits_ == totalBits && fractionBits_ == fractionBits;
    }

    /// `x` snapped to the nearest step (halves away from zero); anything within half a step of an
    /// end of the range, or beyond it, becomes that end.
    double Quantize(double x) const noexcept;

    /// `value / scale`, limited to the format's range, brought into display units by `factor` and
    /// rounded to the decimal precision at which one step of the format shows.
    double RoundForDisplay(double value, double scale, double factor) const noexcept;

private:
    FixedPointFormat(bool isSigned, int totalBits, int fractionBits) noexcept;
    friend class FixedPointFormatRegistry;

    bool signed_;
    int totalBits_;
    int fractionBits_;
    double resolution_ = 0.0;
    double maximum_ = 0.0;
    double minimum_ = 0.0;
};

}  // namespace jov::motion::drive::config
