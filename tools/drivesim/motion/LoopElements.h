#pragma once

namespace jov::motion::drivesim {

// A PI controller in the form a drive runs it: output = kp (e + w sum(e)),
// where w is the integrator's corner as a fraction of the loop's rate times
// 2 pi. While the output is limited the integrator holds (no wind-up).
class PiController {
public:
    // cutoff: the integral corner frequency divided by the loop rate.
    void SetGains(double kp, double cutoff);
    double Update(double error, double limit);
    void Reset() { integral_ = 0; }
    double Integral() const { return integral_; }

private:
    double kp_ = 0;
    double integralGain_ = 0;
    double integral_ = 0;
};

// The position loop's controller: a PI controller with a derivative on the
// error, output = kp (e + w sum(e) + (e - e_prev) / d), where d is the
// derivative's corner in radians a cycle of the loop (0: no derivative).
// While the output is limited the integrator holds.
class PidController {
public:
    // cutoff: the integral corner over the loop rate; derivativeCorner: radians a cycle.
    void SetGains(double kp, double cutoff, double derivativeCorner);
    double Update(double error, double limit);
    void Reset()
    {
        integral_ = 0;
        lastError_ = 0;
    }

private:
    double kp_ = 0;
    double integralGain_ = 0;
    double derivativeGain_ = 0;
    double integral_ = 0;
    double lastError_ = 0;
};

// A second-order section, direct form II transposed:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
class Biquad {
public:
    struct Coefficients {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    Biquad() = default;
    explicit Biquad(const Coefficients& coefficients) : c_(coefficients) {}

    // A low-pass section (bilinear transform with pre-warping) of corner
    // frequency f and quality q at the sample rate; f at or above half the
    // rate passes everything.
    static Coefficients LowPass(double frequency, double q, double rate);

    double Filter(double input);
    void Reset() { s1_ = s2_ = 0; }

private:
    Coefficients c_;
    double s1_ = 0;
    double s2_ = 0;
};

}  // namespace jov::motion::drivesim
