#pragma once

#include <array>

namespace jov::motion::drive::config::config {

/// The six coefficients of one biquad (second-order) filter stage, in the order in which the
/// drive model's stage records hold them, which is also the word order of a stage in the drive's
/// objects. The default is a stage that passes its input unchanged.
struct BiquadCoefficients {
    double gain = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;

    bool operator==(const BiquadCoefficients&) const = default;
};

/// A stage's coefficients by their place j among the stage's parameter ids (first id + j):
/// gain, B0, B1, B2, A1, A2.
inline constexpr std::array<double BiquadCoefficients::*, 6> kBiquadCoefficientsById{
    &BiquadCoefficients::gain, &BiquadCoefficients::b0, &BiquadCoefficients::b1,
    &BiquadCoefficients::b2,   &BiquadCoefficients::a1, &BiquadCoefficients::a2};

/// The places j of the coefficients in record order (gain, A1, A2, B0, B1, B2).
inline constexpr std::array<int, 6> kBiquadCoefficientPlacesInRecordOrder{0, 4, 5, 1, 2, 3};

}  // namespace jov::motion::drive::config::config
