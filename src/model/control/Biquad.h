#pragma once

#include "config/objects/IBiquadStageList.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drive::model {

using config::config::BiquadCoefficients;

// One biquad filter stage: its six coefficients and the design they came from. Equality allows
// each number to differ by less than 2^-30 (the drive's resolution).
class BiquadStage {
public:
    static constexpr double kTolerance = 9.313225746154785e-10;      // 2^-30
    static constexpr double kValidityLimit = 4.656612873077393e-10;  // 2^-31
    static constexpr double kDefaultQ = 0.7071067811865476;          // 1 / sqrt(2)

    bool operator==(const BiquadStage& other) const;

    // Stores the coefficients; all zero or the identity also resets the design to type 0,
    // 1000 Hz and Q 1/sqrt(2).
    void SetCoefficients(const BiquadCoefficients& coefficients);
    BiquadCoefficients GetCoefficients() const { return coefficients_; }
    void SetDesign(double q, double frequency, std::uint32_t type);
    std::uint32_t GetType() const { return type_; }
    double GetFrequency() const { return frequency_; }
    double GetQ() const { return q_; }

    // A filter was designed for the stage.
    bool IsSet() const { return type_ != 0; }
    // The coefficients change the signal (neither all zero nor the identity).
    bool IsFiltering() const;
    bool HasValidDenominator() const;
    bool HasValidNumerator() const;

private:
    BiquadCoefficients coefficients_;
    std::uint32_t type_ = 0;
    double frequency_ = 1.0;
    double q_ = kDefaultQ;
};

// The drive's general biquad filter stages (eight after construction); the command
// configurations say where each sits. It is the stage list the biquad reader of the object
// catalogue fills.
class BiquadFilters : public config::config::IBiquadStageList {
public:
    static constexpr int kStageCount = 8;

    BiquadFilters() : stages_(kStageCount) {}
    // Replaces the whole list.
    void Assign(const BiquadFilters& other) { stages_ = other.stages_; }
    bool Equals(const BiquadFilters& other) const { return stages_ == other.stages_; }

    std::vector<BiquadStage>& GetStages() { return stages_; }
    const std::vector<BiquadStage>& GetStages() const { return stages_; }
    // Copies the stage into the position; a position outside the list changes nothing.
    void SetStage(const BiquadStage& stage, int position);

    int GetStageCount() const override { return static_cast<int>(stages_.size()); }
    int GetFilterType(int stage) const override;
    void SetCoefficients(int stage, const BiquadCoefficients& coefficients) override;

private:
    std::vector<BiquadStage> stages_;
};

}  // namespace jov::motion::drive::model
