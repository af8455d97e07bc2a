#pragma once

#include <vector>

namespace jov::setup::qor {

// Tables of values that a trackbar walks through: position i stands for entry i.

// n entries from a to b, evenly spaced.
std::vector<double> LinearFill(double a, double b, int n);
// n entries from a to b, evenly spaced on a logarithmic axis (a and b positive).
std::vector<double> LogFill(double a, double b, int n);
// Every entry rounded to a multiple of the step (kept between the multiples of the first and the
// last entry); an entry equal to the one kept before it is dropped.
std::vector<double> QuantizeScale(const std::vector<double>& entries, double step);

// The scale of a linear slider: 500 entries from minimum to maximum, quantised to the step.
std::vector<double> LinearSliderScale(double minimum, double maximum, double step);
// The scale of a gains slider: logarithmic over 500 entries; with a minimum of 0, entry 0 is 0
// and the other 499 run from the step to the maximum. Quantised to the step.
std::vector<double> GainsSliderScale(double minimum, double maximum, double step);

// A scale for a trackbar of n + 1 positions: 0, then n entries from the minimum to the maximum,
// logarithmic but multiples of the minimum and at least i times the minimum, so that the low end
// advances one minimum per step.
class LinLogScale {
public:
    LinLogScale() = default;
    virtual ~LinLogScale() = default;

    void Build(double minimum, double maximum, int n);
    // Entry i; 0 for a negative i or an empty scale; the last entry beyond the end.
    virtual double ValueAt(int i) const;
    // The position whose entry is nearest to x (midpoints decide).
    virtual int IndexFor(double x) const;

    int Count() const { return n_; }
    const std::vector<double>& Values() const { return values_; }

protected:
    // The walk from a start position to the entry nearest to x, over positions 0..last.
    int Walk(double x, int start, int last) const;

    double maximum_ = 0.0;
    double minimum_ = 0.0;
    int steps_ = 0;
    std::vector<double> values_;
    int n_ = 0;
};

// The fixed scale of the jerk-smoothing trackbar: 16 values from 0 to 3277.
class JerkSmoothingScale : public LinLogScale {
public:
    void Load();
    double ValueAt(int i) const override;
    int IndexFor(double x) const override;
};

// The 16 jerk-smoothing values.
const std::vector<double>& JerkSmoothingValues();

}  // namespace jov::setup::qor
