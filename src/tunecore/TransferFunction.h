#pragma once

#include "tunecore/Polynomial.h"

#include <cstdint>

namespace jov::Simulation::TF {

enum class RateShift { Without, With };

// A discrete-time transfer function num(z) / den(z) with its sample time.
// Every constructor brings it into normal form: a zero numerator becomes 0 / 1,
// common factors z cancel, and the denominator is monic.
class TransferFunction {
public:
    TransferFunction(Sequence numerator, Sequence denominator, std::int64_t sampleTimeNs);
    TransferFunction(const Polynomial& numerator, const Polynomial& denominator, std::int64_t sampleTimeNs);
    TransferFunction(const TransferFunction&) = default;
    TransferFunction(TransferFunction&&) = default;
    TransferFunction& operator=(const TransferFunction&) = default;
    TransferFunction& operator=(TransferFunction&&) = default;
    virtual ~TransferFunction() = default;

    const Polynomial& numerator() const { return numerator_; }
    const Polynomial& denominator() const { return denominator_; }
    std::int64_t sampleTimeNs() const { return sampleTimeNs_; }
    double sampleTimeSeconds() const { return static_cast<double>(sampleTimeNs_) / 1e9; }
    double nyquistFrequency() const { return 0.5 * 1e9 / static_cast<double>(sampleTimeNs_); }

    // The response at e^(j 2 pi f Ts); f in Hz.
    Complex evaluate(double frequencyHz) const;
    ComplexSequence evaluate(const Sequence& frequenciesHz) const;

    // The first frequency of the logarithmic grid whose gain lies more than
    // 3 dB below the gain at 1 Hz; the Nyquist frequency when none does.
    double bandwidth() const;

    // Response to a step of `amplitude` starting at the second sample, over
    // `durationSeconds` (rounded to whole samples); empty for two samples or fewer.
    Sequence stepResponse(double durationSeconds, double amplitude) const;

    // Carries the function to half its sample time: p(z) becomes p(z^2), and
    // with the shift also multiplied by z. Leaves the normal form (the shift's
    // common factor z cancels at the next operation).
    void doubleRate(RateShift shift);

private:
    void normalise();

    Polynomial numerator_;
    Polynomial denominator_;
    std::int64_t sampleTimeNs_;
};

}  // namespace jov::Simulation::TF
