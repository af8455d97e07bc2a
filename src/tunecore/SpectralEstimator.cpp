#include "tunecore/SpectralEstimator.h"

#include <fftw3.h>

#include <cmath>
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

// A real-to-complex transform plan of one length. Plans are made with aligned
// scratch arrays and executed on any arrays of the same alignment, which FFTW
// allows from several threads at once.
class RealFftPlan {
public:
    explicit RealFftPlan(std::size_t length) : length_(length)
    {
        double* input = fftw_alloc_real(length);
        fftw_complex* output = fftw_alloc_complex(length / 2 + 1);
        if (input != nullptr && output != nullptr) {
            const std::lock_guard guard(plannerLock());
            plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(length), input, output, FFTW_ESTIMATE);
        }
        fftw_free(input);
        fftw_free(output);
    }
    RealFftPlan(const RealFftPlan&) = delete;
    RealFftPlan& operator=(const RealFftPlan&) = delete;
    ~RealFftPlan()
    {
        if (plan_ != nullptr) {
            const std::lock_guard guard(plannerLock());
            fftw_destroy_plan(plan_);
        }
    }

    bool planned() const { return plan_ != nullptr; }
    std::size_t length() const { return length_; }
    void execute(double* input, fftw_complex* output) const { fftw_execute_dft_r2c(plan_, input, output); }

private:
    std::size_t length_;
    fftw_plan plan_ = nullptr;
};

// The estimator's own segment length is planned once, on the first estimate:
// the first plan of a process also sets up FFTW's planner, which costs several
// times a whole estimate of a long record, and a program that loads the library
// without estimating anything (the commissioning program at its start) must not
// pay for it.
const RealFftPlan& segmentPlan()
{
    static const RealFftPlan plan(welchSegmentLength);
    return plan;
}

// A transform of one length with its own aligned buffers, executed for every
// segment of both signals; it uses the shared plan for the usual length.
class RealFft {
public:
    explicit RealFft(std::size_t length) : input_(fftw_alloc_real(length)), output_(fftw_alloc_complex(length / 2 + 1))
    {
        if (input_ == nullptr || output_ == nullptr) {
            release();
            throw std::bad_alloc();
        }
        if (length != welchSegmentLength || !segmentPlan().planned())
            ownPlan_ = std::make_unique<RealFftPlan>(length);
        plan_ = ownPlan_ ? ownPlan_.get() : &segmentPlan();
        if (!plan_->planned()) {
            release();
            throw std::runtime_error("The FFT of the spectral estimate could not be planned.");
        }
    }
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    ~RealFft() { release(); }

    double* input() { return input_; }

    // Transforms the input buffer; the spectrum (length / 2 + 1 bins) stays in the transform's
    // output until the next call.
    const fftw_complex* transform()
    {
        plan_->execute(input_, output_);
        return output_;
    }

private:
    void release()
    {
        fftw_free(input_);
        fftw_free(output_);
        input_ = nullptr;
        output_ = nullptr;
    }

    double* input_;
    fftw_complex* output_;
    std::unique_ptr<RealFftPlan> ownPlan_;
    const RealFftPlan* plan_ = nullptr;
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

// Copies one segment into the transform's input, removes its mean and applies the window.
void loadSegment(SequenceView signal, std::size_t start, const Sequence& window, double* target)
{
    const std::size_t length = window.size();
    // Four partial sums, so that each addition need not wait for the one before it.
    double partial[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        for (std::size_t lane = 0; lane < 4; ++lane)
            partial[lane] += signal[start + i + lane];
    }
    for (; i < length; ++i)
        partial[0] += signal[start + i];
    const double segmentSum = (partial[0] + partial[1]) + (partial[2] + partial[3]);
    const double segmentMean = segmentSum / static_cast<double>(length);
    for (i = 0; i < length; ++i)
        target[i] = (signal[start + i] - segmentMean) * window[i];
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
    // The sums are kept apart as real numbers: the auto-spectra are real, and complex
    // multiplication with its checks for infinities cost more than the transforms themselves.
    std::vector<double> xxSum(bins, 0.0);
    std::vector<double> yySum(bins, 0.0);
    std::vector<double> xyReal(bins, 0.0);
    std::vector<double> xyImaginary(bins, 0.0);
    RealFft xFft(segmentLength);
    RealFft yFft(segmentLength);
    for (std::size_t segment = 0; segment < segments; ++segment) {
        const std::size_t start = segment * step;
        loadSegment(x, start, window, xFft.input());
        loadSegment(y, start, window, yFft.input());
        const fftw_complex* X = xFft.transform();
        const fftw_complex* Y = yFft.transform();
        for (std::size_t k = 0; k < bins; ++k) {
            const double xr = X[k][0];
            const double xi = X[k][1];
            const double yr = Y[k][0];
            const double yi = Y[k][1];
            xxSum[k] += xr * xr + xi * xi;
            yySum[k] += yr * yr + yi * yi;
            // conj(X) Y
            xyReal[k] += xr * yr + xi * yi;
            xyImaginary[k] += xr * yi - xi * yr;
        }
    }
    SpectralDensities result{ComplexSequence(bins), ComplexSequence(bins), ComplexSequence(bins)};
    for (std::size_t k = 0; k < bins; ++k) {
        result.xx[k] = Complex(xxSum[k], 0.0);
        result.yy[k] = Complex(yySum[k], 0.0);
        result.xy[k] = Complex(xyReal[k], xyImaginary[k]);
    }

    const double scale = static_cast<double>(sampleTimeNs) / 1e9 / (static_cast<double>(segments) * windowPower);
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
