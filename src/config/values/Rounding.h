#pragma once

namespace jov::motion::drive::config {

/// The multiple of `step` nearest to `value` (halves away from zero), kept between the step
/// multiples of `lower` and `upper` (each limit truncated toward zero to a multiple of `step`).
double RoundToStep(double value, double step, double lower, double upper);

/// `x` rounded to `digits` significant decimal digits (halves away from zero); 0 stays 0.
double RoundToSignificantDigits(double x, unsigned digits);

/// `base` raised to `exponent`.
double Power(int base, unsigned exponent);
double Power(int base, double exponent);

}  // namespace jov::motion::drive::config
