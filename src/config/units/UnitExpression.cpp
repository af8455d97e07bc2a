#include "config/units/UnitExpression.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::config {
namespace {

bool IsNegligible(float exponent)
{
    return std::fabs(exponent) < UnitExpression::kExponentTolerance;
}

float ExponentSum(const UnitExpression::Term& term)
{
    float sum = 0.0f;
    for (const auto& factor : term.factors) {
        sum += factor.exponent;
    }
    return sum;
}

// Kind terms (dimension 0) keep counts, ratios and values apart, so they must match factor by
// factor rather than by exponent sum.
bool SameFactors(const UnitExpression::Term& a, const UnitExpression::Term& b)
{
    if (a.factors.size() != b.factors.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.factors.size(); ++i) {
        if (a.factors[i].baseUnitId != b.factors[i].baseUnitId ||
            std::fabs(a.factors[i].exponent - b.factors[i].exponent) > UnitExpression::kExponentTolerance) {
            return false;
        }
    }
    return true;
}

void MergeFactors(std::vector<UnitExpression::Factor>& destination, const std::vector<UnitExpression::Factor>& source)
{
    auto cursor = destination.begin();
    for (const auto& factor : source) {
        while (cursor != destination.end() && cursor->baseUnitId < factor.baseUnitId) {
            ++cursor;
        }
        if (cursor != destination.end() && cursor->baseUnitId == factor.baseUnitId) {
            cursor->exponent += factor.exponent;
            if (IsNegligible(cursor->exponent)) {
                cursor = destination.erase(cursor);
            }
        } else {
            cursor = std::next(destination.insert(cursor, factor));
        }
    }
}

}  // namespace

UnitExpression UnitExpression::FromBaseUnit(std::int32_t dimension, std::int32_t baseUnitId, double scale)
{
    UnitExpression expression;
    expression.terms_.push_back(Term{dimension, {Factor{baseUnitId, 1.0f}}});
    expression.scale_ = scale;
    return expression;
}

bool UnitExpression::operator==(const UnitExpression& other) const
{
    if (scale_ != other.scale_ || terms_.size() != other.terms_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (terms_[i].dimension != other.terms_[i].dimension || !SameFactors(terms_[i], other.terms_[i])) {
            return false;
        }
    }
    return true;
}

bool UnitExpression::IsCompatible(const UnitExpression& other) const
{
    auto mine = terms_.begin();
    auto theirs = other.terms_.begin();
    while (mine != terms_.end() && theirs != other.terms_.end()) {
        if (mine->dimension == theirs->dimension) {
            if (mine->dimension == 0) {
                if (!SameFactors(*mine, *theirs)) {
                    return false;
                }
            } else if (std::fabs(ExponentSum(*mine) - ExponentSum(*theirs)) > kExponentTolerance) {
                return false;
            }
            ++mine;
            ++theirs;
            continue;
        }
        // A kind term facing another dimension: a count never converts into anything else.
        if (mine->dimension == 0 || theirs->dimension == 0) {
            return false;
        }
        auto& lower = mine->dimension < theirs->dimension ? mine : theirs;
        if (!IsNegligible(ExponentSum(*lower))) {
            return false;
        }
        ++lower;
    }
    const auto restIsNegligible = [](auto from, auto to) {
        return std::all_of(from, to, [](const Term& term) { return IsNegligible(ExponentSum(term)); });
    };
    return restIsNegligible(mine, terms_.end()) && restIsNegligible(theirs, other.terms_.end());
}

UnitExpression UnitExpression::Multiply(const UnitExpression& other) const
{
    UnitExpression product = *this;
    product.MultiplyBy(other);
    return product;
}

UnitExpression UnitExpression::Divide(const UnitExpression& other) const
{
    UnitExpression quotient = *this;
    quotient.DivideBy(other);
    return quotient;
}

void UnitExpression::MultiplyBy(const UnitExpression& other)
{
    scale_ *= other.scale_;
    Merge(other);
}

void UnitExpression::DivideBy(const UnitExpression& other)
{
    scale_ /= other.scale_;
    // Subtracting the divisor's exponents is adding them to the negated dividend.
    NegateExponents();
    Merge(other);
    NegateExponents();
}

void UnitExpression::Merge(const UnitExpression& source)
{
    auto cursor = terms_.begin();
    for (const auto& term : source.terms_) {
        while (cursor != terms_.end() && cursor->dimension < term.dimension) {
            ++cursor;
        }
        if (cursor != terms_.end() && cursor->dimension == term.dimension) {
            MergeFactors(cursor->factors, term.factors);
        } else {
            cursor = terms_.insert(cursor, term);
        }
    }
    std::erase_if(terms_, [](const Term& term) { return term.factors.empty(); });
}

void UnitExpression::NegateExponents()
{
    for (auto& term : terms_) {
        for (auto& factor : term.factors) {
            factor.exponent = -factor.exponent;
        }
    }
}

}  // namespace jov::motion::drive::config
