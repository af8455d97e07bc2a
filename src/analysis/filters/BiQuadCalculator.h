#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::analysis::drive {

// One point of a filter's frequency response.
struct FrequencyResponsePoint {
    double frequency = 0.0;  // Hz
    double magnitude = 0.0;  // dB
    double phase = 0.0;      // radians, in (-pi, pi]
};

// Turns a filter frequency and Q into the six coefficients of one of the drive's biquad stages,
// for the sample frequency at which the drive runs the filter, and computes the stage's frequency
// response. The drive's convention is
//   H(z) = (B0 + B1 z^-1 + B2 z^-2) / (1 - A1 z^-1 - A2 z^-2),
// so A1 and A2 carry the opposite sign of the textbook denominator. K is a gain the drive applies
// separately; it is validated but plays no part in the response.
//
// A value that is refused (by its own check or because the coefficients it leads to are out of the
// drive's range) changes nothing: frequency, Q and the coefficients keep their previous values.
class BiQuadCalculatorBase {
public:
    static constexpr int kResponsePoints = 501;
    using Response = std::array<FrequencyResponsePoint, kResponsePoints>;

    struct Coefficients {
        double K = 1.0;
        double A1 = 0.0;
        double A2 = 0.0;
        double B0 = 1.0;
        double B1 = 0.0;
        double B2 = 0.0;
    };

    // Starts with the pass-through coefficients; the frequency is a quarter of the sample
    // frequency and Q is 1/sqrt(2) until they are set.
    explicit BiQuadCalculatorBase(double sampleFrequency);
    virtual ~BiQuadCalculatorBase() = default;

    BiQuadCalculatorBase(const BiQuadCalculatorBase&) = delete;
    BiQuadCalculatorBase& operator=(const BiQuadCalculatorBase&) = delete;

    // Throws std::invalid_argument for a frequency at or below 0, above the Nyquist frequency, or
    // not a number.
    void SetFrequency(double frequency);
    // Throws std::invalid_argument for a Q at or below 0 or not a number.
    void SetQ(double q);

    // Checks every coefficient against the drive's range (the first failure throws
    // std::invalid_argument and nothing is stored), then stores all six.
    virtual void SetCoefficients(double K, double A1, double A2, double B0, double B1, double B2);

    // 0 is a linear grid from 0 Hz to the Nyquist frequency, anything else a logarithmic one from
    // 1 Hz. A change rebuilds the grid and clears the response.
    void SetFrequencyScale(std::int32_t scale);
    std::int32_t GetFrequencyScale() const { return frequencyScale_; }

    // Computes the response of the present coefficients on the grid and returns it.
    Response GetResponse();

    double GetSampleFrequency() const { return sampleFrequency_; }
    double GetNyquistFrequency() const { return nyquistFrequency_; }
    double GetFrequency() const { return frequency_; }
    double GetQ() const { return q_; }
    const Coefficients& GetCoefficients() const { return coefficients_; }

protected:
    // The coefficients for a frequency and Q at this calculator's sample frequency.
    virtual Coefficients ComputeCoefficients(double frequency, double q) const = 0;

private:
    // Computes the coefficients for (frequency, q), stores them through SetCoefficients and only
    // then commits frequency and Q.
    void Recompute(double frequency, double q);
    void BuildFrequencyGrid();
    void ComputeResponse();

    double sampleFrequency_;
    double nyquistFrequency_;
    double q_;
    double frequency_;
    Coefficients coefficients_;
    std::int32_t frequencyScale_ = 0;
    Response response_{};
};

// Second-order low-pass by the bilinear transform with pre-warping at the corner frequency.
class LowPassBiQuadCalculator : public BiQuadCalculatorBase {
public:
    explicit LowPassBiQuadCalculator(double sampleFrequency) : BiQuadCalculatorBase(sampleFrequency) {}

protected:
    Coefficients ComputeCoefficients(double frequency, double q) const override;
};

// Second-order notch (band-stop) centred on the frequency, with its width set by Q.
class NotchBiQuadCalculator : public BiQuadCalculatorBase {
public:
    explicit NotchBiQuadCalculator(double sampleFrequency) : BiQuadCalculatorBase(sampleFrequency) {}

protected:
    Coefficients ComputeCoefficients(double frequency, double q) const override;
};

}  // namespace jov::motion::analysis::drive
