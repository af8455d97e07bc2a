/*
 * Does polynomial arithmetic on ascending coefficients and finds roots through an eigenvalue
 * problem. The constructor brings the coefficients into a normal form, and products and sums are
 * built through it, so the other methods can rely on at least one coefficient and a non-zero
 * leading one.
 */
#include "tunecore/Polynomial.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace jov::Simulation {

Polynomial::Polynomial(Sequence coefficients, char variable)
    : coefficients_(std::move(coefficients)), variable_(variable)
{
    // Drops exact zeros only; a tiny leading coefficient stays and counts towards the degree. {1,
    // 2, 0, 0} becomes {1, 2}.
    while (coefficients_.size() > 1 && coefficients_.back() == 0.0)
        coefficients_.pop_back();
    // Covers empty input and a lone zero, where a negative zero also becomes plain 0.
    if (coefficients_.empty() || coefficients_.back() == 0.0)
        coefficients_.assign(1, 0.0);
}

bool Polynomial::isZero() const
{
    return coefficients_.size() == 1 && coefficients_[0] == 0.0;
}

Polynomial Polynomial::operator*(const Polynomial& other) const
{
    // Both sizes are at least 1, so the unsigned length cannot wrap. {1, 2} times {3, 1} gives {3,
    // 7, 2}.
    Sequence result(size() + other.size() - 1, 0.0);
    for (std::size_t i = 0; i < size(); ++i)
        for (std::size_t j = 0; j < other.size(); ++j)
            result[i + j] += coefficients_[i] * other.coefficients_[j];
    return Polynomial(std::move(result), 'x');
}

Polynomial Polynomial::operator+(const Polynomial& other) const
{
    Sequence result(std::max(size(), other.size()), 0.0);
    for (std::size_t i = 0; i < size(); ++i)
        result[i] += coefficients_[i];
    for (std::size_t i = 0; i < other.size(); ++i)
        result[i] += other.coefficients_[i];
    // High coefficients may cancel, and the constructor then lowers the degree: {1, 1} + {2, -1}
    // gives {3}. The variable is taken from the left operand.
    return Polynomial(std::move(result), variable_);
}

ComplexSequence Polynomial::roots() const
{
    if (size() == 1)
        return {Complex(0.0, 0.0)};
    const std::size_t degree = size() - 1;
    const double lead = leading();
    Eigen::MatrixXd companion =
        Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(degree), static_cast<Eigen::Index>(degree));
    // Ones above the diagonal and the negated monic coefficients in the last row form the
    // companion matrix. For {6, -5, 1} the last row is {-6, 5} and the eigenvalues are 2 and 3.
    for (std::size_t i = 0; i + 1 < degree; ++i)
        companion(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i + 1)) = 1.0;
    for (std::size_t k = 0; k < degree; ++k)
        companion(static_cast<Eigen::Index>(degree - 1), static_cast<Eigen::Index>(k)) =
            -(lead == 1.0 ? coefficients_[k] : coefficients_[k] / lead);

    // The flag false skips the eigenvectors, which are not needed here.
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(companion, false);
    // Non-finite coefficients keep the solver from converging; report roots
    // that nobody can mistake for real ones.
    if (solver.info() != Eigen::Success)
        return ComplexSequence(degree, Complex(std::nan(""), std::nan("")));
    const Eigen::VectorXcd eigenvalues = solver.eigenvalues();
    return ComplexSequence(eigenvalues.data(), eigenvalues.data() + eigenvalues.size());
}

void sortByRealPart(ComplexSequence& values)
{
    std::sort(values.begin(), values.end(), [](Complex a, Complex b) {
        // Two NaN values compare as equivalent in both directions; a plain < would break the
        // ordering std::sort requires.
        if (std::isnan(a.real()))
            return !std::isnan(b.real());
        return !std::isnan(b.real()) && a.real() < b.real();
    });
}

}  // namespace jov::Simulation
