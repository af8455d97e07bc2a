#include "model/control/Biquad.h"

#include <cmath>

namespace jov::motion::drive::model {
namespace {

bool Close(double a, double b)
{
    return std::fabs(a - b) < BiquadStage::kTolerance;
}

bool IsZero(const BiquadCoefficients& c)
{
    return c.gain == 0.0 && c.a1 == 0.0 && c.a2 == 0.0 && c.b0 == 0.0 && c.b1 == 0.0 && c.b2 == 0.0;
}

bool IsIdentity(const BiquadCoefficients& c)
{
    return c == BiquadCoefficients{};
}

}  // namespace

bool BiquadStage::operator==(const BiquadStage& other) const
{
    const BiquadCoefficients& a = coefficients_;
    const BiquadCoefficients& b = other.coefficients_;
    return type_ == other.type_ && Close(a.gain, b.gain) && Close(a.a1, b.a1) && Close(a.a2, b.a2) &&
           Close(a.b0, b.b0) && Close(a.b1, b.b1) && Close(a.b2, b.b2) && Close(frequency_, other.frequency_) &&
           Close(q_, other.q_);
}

void BiquadStage::SetCoefficients(const BiquadCoefficients& coefficients)
{
    coefficients_ = coefficients;
    if (IsZero(coefficients) || IsIdentity(coefficients)) {
        type_ = 0;
        frequency_ = 1000.0;
        q_ = kDefaultQ;
    }
}

void BiquadStage::SetDesign(double q, double frequency, std::uint32_t type)
{
    q_ = q;
    frequency_ = frequency;
    type_ = type;
}

bool BiquadStage::IsFiltering() const
{
    return !IsZero(coefficients_) && !IsIdentity(coefficients_);
}

bool BiquadStage::HasValidDenominator() const
{
    return std::fabs(1.0 - std::fabs(coefficients_.a1 + coefficients_.a2)) > kValidityLimit;
}

bool BiquadStage::HasValidNumerator() const
{
    return std::fabs(coefficients_.b0 + coefficients_.b1 + coefficients_.b2) > kValidityLimit;
}

void BiquadFilters::SetStage(const BiquadStage& stage, int position)
{
    if (position >= 0 && position < GetStageCount()) {
        stages_[static_cast<std::size_t>(position)] = stage;
    }
}

int BiquadFilters::GetFilterType(int stage) const
{
    if (stage < 0 || stage >= GetStageCount()) {
        return 0;
    }
    return static_cast<int>(stages_[static_cast<std::size_t>(stage)].GetType());
}

void BiquadFilters::SetCoefficients(int stage, const BiquadCoefficients& coefficients)
{
    if (stage >= 0 && stage < GetStageCount()) {
        stages_[static_cast<std::size_t>(stage)].SetCoefficients(coefficients);
    }
}

}  // namespace jov::motion::drive::model
