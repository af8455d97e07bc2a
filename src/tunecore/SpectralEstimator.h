#pragma once

#include "tunecore/Sequence.h"

#include <cstdint>
#include <string>

namespace jov::Simulation {

// One-sided spectral densities of two signals by Welch's method: Hann-windowed,
// mean-removed segments, averaged. Bin k belongs to the frequency k / (L Ts).
struct SpectralDensities {
    ComplexSequence xx;  // auto-spectrum of x
    ComplexSequence yy;  // auto-spectrum of y
    ComplexSequence xy;  // cross-spectrum conj(X) Y
};

constexpr std::size_t welchSegmentLength = 256;
constexpr double welchOverlap = 0.5;

// x and y must have the same length (std::invalid_argument otherwise) and be
// longer than one segment, so that at least one segment is averaged.
SpectralDensities welchDensities(SequenceView x, SequenceView y, std::int64_t sampleTimeNs,
                                 std::size_t segmentLength = welchSegmentLength, double overlap = welchOverlap);

// Why a record of `samples` values cannot be estimated.
std::string shortRecordMessage(std::size_t samples, std::size_t segmentLength = welchSegmentLength);

// Cross-spectral density of x and y alone.
ComplexSequence csd(SequenceView x, SequenceView y, std::int64_t sampleTimeNs,
                    std::size_t segmentLength = welchSegmentLength, double overlap = welchOverlap);

// Magnitude-squared coherence |Pxy|^2 / (|Pxx| |Pyy|), one value per bin.
Sequence coherence(SequenceView x, SequenceView y, std::int64_t sampleTimeNs);

}  // namespace jov::Simulation
