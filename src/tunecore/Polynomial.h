#pragma once

#include "tunecore/Sequence.h"

namespace jov::Simulation {

// A polynomial in ascending powers of its variable (coefficient k multiplies
// the variable to the power k). It always holds at least one coefficient and
// its last coefficient is not zero, except for the zero polynomial [0].
class Polynomial {
public:
    explicit Polynomial(Sequence coefficients = {}, char variable = 'x');

    const Sequence& coefficients() const { return coefficients_; }
    char variable() const { return variable_; }
    std::size_t size() const { return coefficients_.size(); }
    double operator[](std::size_t index) const { return coefficients_[index]; }
    double leading() const { return coefficients_.back(); }
    bool isZero() const;

    // Full convolution; the product carries the variable 'x'.
    Polynomial operator*(const Polynomial& other) const;
    // Coefficient-wise sum, missing high coefficients counting as zero.
    Polynomial operator+(const Polynomial& other) const;

    // Roots as the eigenvalues of the companion matrix of the monic form, in
    // the order the eigenvalue solver gives them. A constant has the single root 0.
    ComplexSequence roots() const;

private:
    Sequence coefficients_;
    char variable_;
};

// Orders by real part, ascending; values whose real part is NaN come first, so
// the order stays a strict weak ordering.
void sortByRealPart(ComplexSequence& values);

}  // namespace jov::Simulation
