#include "config/values/Rounding.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::config {

double RoundToStep(double value, double step, double lower, double upper)
{
    const double rounded = std::round(value / step) * step;
    const double lo = std::trunc(lower / step) * step;
    const double hi = std::trunc(upper / step) * step;
    if (lo > rounded) {
        return lo;
    }
    return std::min(hi, rounded);
}

double RoundToSignificantDigits(double x, unsigned digits)
{
    if (x == 0.0) {
        return 0.0;
    }
    const double a = Power(10, digits);
    const double b = Power(10, std::floor(std::log10(std::fabs(x))) + 1.0);
    return std::round(a * x / b) * b / a;
}

double Power(int base, unsigned exponent)
{
    return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

double Power(int base, double exponent)
{
    return std::pow(static_cast<double>(base), exponent);
}

}  // namespace jov::motion::drive::config
