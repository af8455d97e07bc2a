#include "tunecore/SpectralEstimator.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace jov::Simulation {

namespace {

// FFTW's planner is not thread-safe; only fftw_execute is. Every plan of the
// process is created and destroyed under this lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

// Two doubles the processor works on at once (SSE2, which every x86-64 has; elsewhere the compiler
// splits them): a complex number's two parts, or a value of each signal.
using Pair = double __attribute__((vector_size(16)));

Pair loadPair(const double* values)
{
    Pair pair;
    std::memcpy(&pair, values, sizeof pair);
    return pair;
}

void storePair(double* values, Pair pair)
{
    std::memcpy(values, &pair, sizeof pair);
}

// (b, a) of (a, b).
Pair swapped(Pair pair)
{
    return Pair{pair[1], pair[0]};
}

// A complex transform plan of one length. Plans are made with aligned scratch
// arrays and executed on any arrays of the same alignment, which FFTW allows
// from several threads at once.
class ComplexFftPlan {
public:
    explicit ComplexFftPlan(std::size_t length)
    {
        fftw_complex* input = fftw_alloc_complex(length);
        fftw_complex* output = fftw_alloc_complex(length);
        if (input != nullptr && output != nullptr) {
            const std::lock_guard guard(plannerLock());
            plan_ = fftw_plan_dft_1d(static_cast<int>(length), input, output, FFTW_FORWARD, FFTW_ESTIMATE);
        }
        fftw_free(input);
        fftw_free(output);
    }
    ComplexFftPlan(const ComplexFftPlan&) = delete;
    ComplexFftPlan& operator=(const ComplexFftPlan&) = delete;
    ~ComplexFftPlan()
    {
        if (plan_ != nullptr) {
            const std::lock_guard guard(plannerLock());
            fftw_destroy_plan(plan_);
        }
    }

    bool planned() const { return plan_ != nullptr; }
    void execute(fftw_complex* input, fftw_complex* output) const { fftw_execute_dft(plan_, input, output); }

private:
    fftw_plan plan_ = nullptr;
};

// The estimator's own segment length is planned once, on the first estimate:
// the first plan of a process also sets up FFTW's planner, which costs more
// than a whole estimate of a long record, and a program that loads the library
// without estimating anything (the commissioning program at its start) must not
// pay for it.
const ComplexFftPlan& segmentPlan()
{
    static const ComplexFftPlan plan(welchSegmentLength);
    return plan;
}

// What SegmentPairFft::transform loaded: the power of two y's segment was scaled by, and whether
// either segment is all zero (its spectrum is then zero, not the other's rounding).
struct LoadedSegment {
    double yScale = 1.0;
    bool xSilent = false;
    bool ySilent = false;
};

// The transforms of both signals' segments at once: one complex transform
// of x + i y gives X and Y, as both are real. It costs half of two real
// transforms. The segment of y is scaled by a power of two to the size of x's
// (exactly, and taken out again exactly), so that the smaller spectrum is not
// lost in the rounding of the larger one.
class SegmentPairFft {
public:
    explicit SegmentPairFft(std::size_t length)
        : length_(length), input_(fftw_alloc_complex(length)), output_(fftw_alloc_complex(length))
    {
        if (input_ == nullptr || output_ == nullptr) {
            release();
            throw std::bad_alloc();
        }
        if (length != welchSegmentLength || !segmentPlan().planned())
            ownPlan_ = std::make_unique<ComplexFftPlan>(length);
        plan_ = ownPlan_ ? ownPlan_.get() : &segmentPlan();
        if (!plan_->planned()) {
            release();
            throw std::runtime_error("The FFT of the spectral estimate could not be planned.");
        }
    }
    SegmentPairFft(const SegmentPairFft&) = delete;
    SegmentPairFft& operator=(const SegmentPairFft&) = delete;
    ~SegmentPairFft() { release(); }

    // Loads the segments of x and y starting at `start`, each less its mean and windowed, and
    // transforms them.
    LoadedSegment transform(SequenceView x, SequenceView y, std::size_t start, const Sequence& window)
    {
        const double xMean = segmentMean(x.data() + start);
        const double yMean = segmentMean(y.data() + start);
        const Pair means{xMean, yMean};
        const double* xs = x.data() + start;
        const double* ys = y.data() + start;
        const double* w = window.data();
        double* target = input_[0];
        // Both signals' values side by side, as the transform's input holds them; the powers in two
        // partial sums, so that each addition need not wait for the one before it.
        Pair evenPower{0.0, 0.0};
        Pair oddPower{0.0, 0.0};
        std::size_t i = 0;
        for (; i + 2 <= length_; i += 2) {
            // (x[i], x[i + 1]) and (y[i], y[i + 1]), then as (x[i], y[i]) and (x[i + 1], y[i + 1]).
            const Pair weights = loadPair(w + i);
            const Pair xValues = (loadPair(xs + i) - xMean) * weights;
            const Pair yValues = (loadPair(ys + i) - yMean) * weights;
            const Pair even{xValues[0], yValues[0]};
            const Pair odd{xValues[1], yValues[1]};
            storePair(target + 2 * i, even);
            storePair(target + 2 * i + 2, odd);
            evenPower += even * even;
            oddPower += odd * odd;
        }
        if (i < length_) {
            const Pair value = (Pair{xs[i], ys[i]} - means) * w[i];
            storePair(target + 2 * i, value);
            evenPower += value * value;
        }
        LoadedSegment loaded;
        const Pair powers = evenPower + oddPower;
        const double xSum = powers[0];
        const double ySum = powers[1];
        loaded.xSilent = xSum == 0.0;
        loaded.ySilent = ySum == 0.0;
        if (xSum > 0.0 && ySum > 0.0 && std::isfinite(xSum) && std::isfinite(ySum)) {
            int xExponent = 0;
            int yExponent = 0;
            std::frexp(xSum, &xExponent);
            std::frexp(ySum, &yExponent);
            // The powers are squares: half their exponents' difference scales the amplitudes.
            // Within a factor of 16 nothing needs doing.
            const int shift = std::clamp((xExponent - yExponent) / 2, -1000, 1000);
            if (shift > 4 || shift < -4) {
                loaded.yScale = std::ldexp(1.0, shift);
                for (i = 0; i < length_; ++i)
                    target[2 * i + 1] *= loaded.yScale;
            }
        }
        plan_->execute(input_, output_);
        return loaded;
    }

    // The transform of x + i y from the last call, length() bins.
    const fftw_complex* spectrum() const { return output_; }

private:
    // The mean of one segment in four partial sums, so that each addition need not wait for the
    // one before it.
    double segmentMean(const double* values) const
    {
        Pair partial01{0.0, 0.0};
        Pair partial23{0.0, 0.0};
        std::size_t i = 0;
        for (; i + 4 <= length_; i += 4) {
            partial01 += loadPair(values + i);
            partial23 += loadPair(values + i + 2);
        }
        for (; i < length_; ++i)
            partial01[0] += values[i];
        return ((partial01[0] + partial01[1]) + (partial23[0] + partial23[1])) / static_cast<double>(length_);
    }

    void release()
    {
        fftw_free(input_);
        fftw_free(output_);
        input_ = nullptr;
        output_ = nullptr;
    }

    std::size_t length_;
    fftw_complex* input_;
    fftw_complex* output_;
    std::unique_ptr<ComplexFftPlan> ownPlan_;
    const ComplexFftPlan* plan_ = nullptr;
};

// The symmetric Hann window: zero at both ends.
Sequence hannWindow(std::size_t length)
{
    Sequence window(length, 0.0);
    for (std::size_t i = 1; i + 1 < length; ++i) {
        const double s = std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(length - 1));
        window[i] = s * s;
    }
    return window;
}

// Adds one segment's spectra to the sums of each bin (see welchDensities), from the transform Z
// of x + i y: X[k] = (Z[k] + conj(Z[L - k])) / 2 and Y[k] = (Z[k] - conj(Z[L - k])) / 2i, each
// left twice as large here. y's scale, when it has one, is taken out once at a time, as its
// square may be no number.
template <bool Scaled>
void accumulate(const fftw_complex* Z, std::size_t length, double unscale, double* powerSums, double* crossSums)
{
    const Pair powerUnscale{1.0, unscale};
    for (std::size_t k = 0; k <= length / 2; ++k) {
        const Pair a = loadPair(Z[k]);
        const Pair b = loadPair(Z[k == 0 ? 0 : length - k]);
        // sum = (Re X, Re Y), difference = (-Im Y, Im X).
        const Pair sum = a + b;
        const Pair difference = a - b;
        Pair powers = sum * sum + swapped(difference * difference);
        // conj(X) Y = (Re X Re Y + Im X Im Y, Re X Im Y - Im X Re Y)
        const Pair left = Pair{sum[0], sum[0]} * Pair{sum[1], -difference[0]};
        const Pair right = Pair{difference[1], difference[1]} * Pair{difference[0], sum[1]};
        Pair cross = left - right;
        if constexpr (Scaled) {
            powers = powers * powerUnscale * powerUnscale;
            cross = cross * unscale;
        }
        storePair(powerSums + 2 * k, loadPair(powerSums + 2 * k) + powers);
        storePair(crossSums + 2 * k, loadPair(crossSums + 2 * k) + cross);
    }
}

// Adds one segment's spectrum to the sums when the other signal's segment is all zero: Z is then X
// (lane 0), or i Y (lane 1), and the cross-spectrum stays zero. As above, twice as large.
void accumulateAlone(const fftw_complex* Z, std::size_t length, std::size_t lane, double* powerSums)
{
    for (std::size_t k = 0; k <= length / 2; ++k)
        powerSums[2 * k + lane] += 4.0 * (Z[k][0] * Z[k][0] + Z[k][1] * Z[k][1]);
}

// One-sided density: the first and last bins once, every other bin twice.
void scaleOneSided(ComplexSequence& density, double scale)
{
    for (std::size_t k = 0; k < density.size(); ++k)
        density[k] *= (k == 0 || k + 1 == density.size()) ? scale : 2.0 * scale;
}

}  // namespace

std::string shortRecordMessage(std::size_t samples, std::size_t segmentLength)
{
    return "A spectral estimate needs more than " + std::to_string(segmentLength) + " samples; the record holds " +
           std::to_string(samples) + ".";
}

SpectralDensities welchDensities(SequenceView x, SequenceView y, std::int64_t sampleTimeNs, std::size_t segmentLength,
                                 double overlap)
{
    if (x.size() != y.size())
        throw std::invalid_argument("size of data1 and data2 must match.");
    if (segmentLength < 2 || x.size() <= segmentLength)
        throw std::invalid_argument(shortRecordMessage(x.size(), segmentLength));
    const auto overlapCount = static_cast<std::size_t>(std::round(static_cast<double>(segmentLength) * overlap));
    if (overlapCount >= segmentLength)
        throw std::invalid_argument("The segment overlap must be less than one segment.");
    const std::size_t step = segmentLength - overlapCount;
    const std::size_t segments = (x.size() - segmentLength + step - 1) / step;

    const Sequence window = hannWindow(segmentLength);
    double windowPower = 0.0;
    for (double w : window)
        windowPower += w * w;

    const std::size_t bins = segmentLength / 2 + 1;
    // The sums of each bin as pairs: the auto-spectra (xx, yy), both real, and the cross-spectrum
    // (real, imaginary); complex multiplication with its checks for infinities would cost more
    // than the transforms themselves.
    std::vector<double> powerSums(2 * bins, 0.0);
    std::vector<double> crossSums(2 * bins, 0.0);
    SegmentPairFft fft(segmentLength);
    for (std::size_t segment = 0; segment < segments; ++segment) {
        const LoadedSegment loaded = fft.transform(x, y, segment * step, window);
        const fftw_complex* Z = fft.spectrum();
        if (loaded.xSilent)
            accumulateAlone(Z, segmentLength, 1, powerSums.data());
        else if (loaded.ySilent)
            accumulateAlone(Z, segmentLength, 0, powerSums.data());
        else if (loaded.yScale == 1.0)
            accumulate<false>(Z, segmentLength, 1.0, powerSums.data(), crossSums.data());
        else
            accumulate<true>(Z, segmentLength, 1.0 / loaded.yScale, powerSums.data(), crossSums.data());
    }
    SpectralDensities result{ComplexSequence(bins), ComplexSequence(bins), ComplexSequence(bins)};
    for (std::size_t k = 0; k < bins; ++k) {
        result.xx[k] = Complex(powerSums[2 * k], 0.0);
        result.yy[k] = Complex(powerSums[2 * k + 1], 0.0);
        result.xy[k] = Complex(crossSums[2 * k], crossSums[2 * k + 1]);
    }

    // A quarter for X and Y left twice as large.
    const double scale = 0.25 * static_cast<double>(sampleTimeNs) / 1e9 / (static_cast<double>(segments) * windowPower);
    scaleOneSided(result.xx, scale);
    scaleOneSided(result.yy, scale);
    scaleOneSided(result.xy, scale);
    return result;
}

ComplexSequence csd(SequenceView x, SequenceView y, std::int64_t sampleTimeNs, std::size_t segmentLength,
                    double overlap)
{
    return welchDensities(x, y, sampleTimeNs, segmentLength, overlap).xy;
}

Sequence coherence(SequenceView x, SequenceView y, std::int64_t sampleTimeNs)
{
    const SpectralDensities densities = welchDensities(x, y, sampleTimeNs);
    const Sequence xy = magnitudes(densities.xy);
    return quotient(product(xy, xy), product(magnitudes(densities.xx), magnitudes(densities.yy)));
}

}  // namespace jov::Simulation
