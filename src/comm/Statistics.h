#pragma once

#include <array>
#include <functional>

// Summaries of a range of measured values for the commutation analysers. Each
// maps every value through f before counting it, so one pass over the raw
// samples gives the statistic of the mapped values. Ranges are half-open over
// contiguous doubles. An empty f raises std::bad_function_call before anything
// is computed; an empty range gives NaN.

namespace jov::motion::analysis {

using ValueMap = std::function<double(double)>;

// Σ f(x) / n.
double MeanOf(const double* first, const double* last, const ValueMap& f);

// √(Σ (f(x) − centre)² / n).
double RmsOf(const double* first, const double* last, double centre, const ValueMap& f);

// The population standard deviation (divisor n) of the mapped values.
double StdDevOf(const double* first, const double* last, const ValueMap& f);

// In this order: Q1 − 3·IQR, Q1 − 1.5·IQR, Q1, median, Q3, Q3 + 1.5·IQR,
// Q3 + 3·IQR, with IQR = |Q1 − Q3|. Outliers lie outside the outer fences.
using BoxPlot = std::array<double, 7>;
BoxPlot BoxPlotOf(const double* first, const double* last, const ValueMap& f);

}  // namespace jov::motion::analysis
