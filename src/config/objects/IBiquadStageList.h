#pragma once

#include "config/objects/BiquadCoefficients.h"

namespace jov::motion::drive::config::config {

/// What the biquad reader needs of the drive model's list of filter stages; the drive model
/// implements it. Stages are addressed by position, the first stage 0.
class IBiquadStageList {
public:
    virtual ~IBiquadStageList() = default;

    /// How many stage records the list holds.
    virtual int GetStageCount() const = 0;
    /// The stage's filter type; 0 when the stage filters nothing.
    virtual int GetFilterType(int stage) const = 0;
    /// Stores new coefficients in the stage record (which may also reset its type, frequency and Q
    /// when the coefficients pass everything unchanged).
    virtual void SetCoefficients(int stage, const BiquadCoefficients& coefficients) = 0;
};

}  // namespace jov::motion::drive::config::config
