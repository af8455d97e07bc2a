/*
 * Per-sample arithmetic for control loops: two controllers that clamp their output to a symmetric
 * limit, and a second-order filter section with a function that designs its coefficients. The
 * gains or coefficients come first; after that each Update or Filter call advances the stored
 * state by one sample, so the caller must run them at the rate the values were computed for.
 */
#include "drivesim/motion/LoopElements.h"

#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

void PiController::SetGains(double kp, double cutoff)
{
    kp_ = kp;
    integralGain_ = kp * 2 * std::numbers::pi * cutoff;
}

double PiController::Update(double error, double limit)
{
    // The new sum stays local until the output proves to be within the limit. With kp 1, integral
    // gain 0.1, error 5 and limit 4, the output 5.5 comes back as 4 and integral_ keeps its old
    // value.
    const double integral = integral_ + integralGain_ * error;
    const double output = kp_ * error + integral;
    if (output > limit)
        return limit;
    if (output < -limit)
        return -limit;
    integral_ = integral;
    return output;
}

void PidController::SetGains(double kp, double cutoff, double derivativeCorner)
{
    kp_ = kp;
    integralGain_ = kp * 2 * std::numbers::pi * cutoff;
    derivativeGain_ = derivativeCorner > 0 ? kp / derivativeCorner : 0.0;
}

double PidController::Update(double error, double limit)
{
    const double integral = integral_ + integralGain_ * error;
    const double output = kp_ * error + integral + derivativeGain_ * (error - lastError_);
    // Stored ahead of the limit checks, so a clamped cycle still gives the next one the right
    // difference.
    lastError_ = error;
    if (output > limit)
        return limit;
    if (output < -limit)
        return -limit;
    integral_ = integral;
    return output;
}

Biquad::Coefficients Biquad::LowPass(double frequency, double q, double rate)
{
    // The negated comparisons also catch NaN. The default coefficients returned here have b0 at 1
    // and the rest at 0, so the input passes unchanged.
    if (!(frequency > 0) || !(q > 0) || frequency >= rate / 2)
        return {};
    const double k = std::tan(std::numbers::pi * frequency / rate);
    const double norm = 1 / (1 + k / q + k * k);
    Coefficients c;
    c.b0 = k * k * norm;
    c.b1 = 2 * c.b0;
    c.b2 = c.b0;
    c.a1 = 2 * (k * k - 1) * norm;
    c.a2 = (1 - k / q + k * k) * norm;
    return c;
}

double Biquad::Filter(double input)
{
    const double output = c_.b0 * input + s1_;
    // Needs s2_ from the previous sample, so it must come before the line that overwrites s2_.
    s1_ = c_.b1 * input - c_.a1 * output + s2_;
    s2_ = c_.b2 * input - c_.a2 * output;
    return output;
}

}  // namespace jov::motion::drivesim
