#include "tunecore/SteppedSine.h"

#include "tunecore/SpectralEstimator.h"

#include <cmath>
#include <stdexcept>

namespace jov::Simulation::SystemID {

std::int64_t sampleTimeNs(SequenceView time, NanosecondRule rule)
{
    if (time.size() < 2)
        throw std::invalid_argument("A record needs two time stamps for its sample time.");
    const double nanoseconds = (time[1] - time[0]) * 1e9;
    // Below 2^63, so that the conversion to a 64-bit integer is defined.
    if (!(std::abs(nanoseconds) < 9.2e18))
        throw std::invalid_argument("The time stamps of a record give no usable sample time.");
    return rule == NanosecondRule::Rounded ? std::llround(nanoseconds) : static_cast<std::int64_t>(nanoseconds);
}

FreqData steppedSineResponse(const RecordConversion::SteppedSineTable& table)
{
    FreqData response;
    for (const auto& [frequency, series] : table) {
        const std::int64_t ts = sampleTimeNs(series.time, NanosecondRule::Rounded);
        const Sequence input = minus(Sequence(series.input.begin(), series.input.end()), mean(series.input));
        const Sequence output = minus(Sequence(series.output.begin(), series.output.end()), mean(series.output));
        const SpectralDensities densities = welchDensities(input, output, ts);
        const Sequence inputPower = magnitudes(densities.xx);
        const Sequence crossPower = magnitudes(densities.xy);
        const std::size_t q = indexOfLargest(inputPower);
        const std::size_t r = indexOfLargest(crossPower);
        response.frequencies.push_back(frequency);
        response.magnitudes.push_back(crossPower[r] / inputPower[q]);
        response.phases.push_back(phase(densities.xy[r]) - phase(densities.xx[q]));
    }
    return response;
}

double largestCoherence(const RecordConversion::OpenLoopSeries& series)
{
    const Sequence values =
        coherence(series.input, series.output, sampleTimeNs(series.time, NanosecondRule::Truncated));
    if (values.size() == 1)
        return values[0];
    return largest(SequenceView(values).first(values.size() / 2));
}

}  // namespace jov::Simulation::SystemID
