#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::drive::config {

// A measurement unit: its size in the base units of its dimensions (scale) and the product of
// base units raised to exponents, grouped by dimension. Units only scale, they carry no offset,
// so temperature units convert differences.
//
// Dimensions: 0 kind (dimensionless units that must not mix: value, ratio, count), 1 angle,
// 2 length, 3 time, 4 electric current, 5 mass, 6 temperature. Base units are the unit ids of the
// unit catalogue; one dimension may hold several base units at once (metre per foot stays as it
// is), which is why compatibility only counts exponent sums.
class UnitExpression {
public:
    struct Factor {
        std::int32_t baseUnitId = 0;
        float exponent = 0.0f;
    };

    struct Term {
        std::int32_t dimension = 0;
        std::vector<Factor> factors;  // ascending base-unit id, one factor per base unit
    };

    // Exponents closer to zero than this count as zero; single precision on purpose, as the
    // exponents themselves are single precision.
    static constexpr float kExponentTolerance = 1e-5f;

    // No terms and scale 0.0: not a unit yet, it must be built or assigned before use.
    UnitExpression() = default;

    static UnitExpression FromBaseUnit(std::int32_t dimension, std::int32_t baseUnitId, double scale = 1.0);

    // Identity: exactly the same scale and the same base units with the same exponents.
    bool operator==(const UnitExpression& other) const;

    // Same physical dimensions, so that a value converts by the ratio of the scales.
    bool IsCompatible(const UnitExpression& other) const;

    UnitExpression Multiply(const UnitExpression& other) const;
    UnitExpression Divide(const UnitExpression& other) const;
    void MultiplyBy(const UnitExpression& other);
    void DivideBy(const UnitExpression& other);

    double ToBase(double value) const { return value * scale_; }
    double FromBase(double value) const { return value / scale_; }

    double GetScale() const { return scale_; }
    const std::vector<Term>& GetTerms() const { return terms_; }

private:
    void Merge(const UnitExpression& source);
    void NegateExponents();

    std::vector<Term> terms_;  // ascending dimension, one term per dimension
    double scale_ = 0.0;
};

}  // namespace jov::motion::drive::config
