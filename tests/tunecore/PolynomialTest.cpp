/*
 * Checks the arithmetic and root finding of polynomials held as coefficient lists, lowest power
 * first. Trailing zeros are dropped at construction and after sums and products, so the last
 * coefficient is the leading one, and the zero polynomial is the single coefficient 0. Root tests
 * sort before comparing where several roots are expected.
 */
#include "tunecore/Polynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace jov::Simulation {
namespace {

Sequence realParts(ComplexSequence values)
{
    // The argument is a copy, so the caller's roots keep their order.
    sortByRealPart(values);
    Sequence result;
    for (Complex value : values)
        result.push_back(value.real());
    return result;
}

TEST(Polynomial, TrailingZerosAreDropped)
{
    EXPECT_EQ(Polynomial({3, 0, 0}).coefficients(), (Sequence{3}));
    EXPECT_EQ(Polynomial({0, 0}).coefficients(), (Sequence{0}));
    // An empty list also becomes {0}, so there is always a coefficient to read.
    EXPECT_EQ(Polynomial(Sequence{}).coefficients(), (Sequence{0}));
    EXPECT_TRUE(Polynomial({0, 0}).isZero());
    EXPECT_EQ(Polynomial({1, 2}, 'z').variable(), 'z');
}

TEST(Polynomial, ProductIsTheConvolution)
{
    const Polynomial product = Polynomial({1, 1}, 'z') * Polynomial({-1, 1}, 'z');
    EXPECT_EQ(product.coefficients(), (Sequence{-1, 0, 1}));
    // The product takes the default variable even though both operands use z.
    EXPECT_EQ(product.variable(), 'x');
    EXPECT_TRUE((Polynomial({0}) * Polynomial({1, 2})).isZero());
}

TEST(Polynomial, SumPadsTheShorterOperand)
{
    EXPECT_EQ((Polynomial({1, 2, 3}) + Polynomial({4})).coefficients(), (Sequence{5, 2, 3}));
    EXPECT_EQ((Polynomial({4}) + Polynomial({1, 2, 3})).coefficients(), (Sequence{5, 2, 3}));
    // Cancelling leading terms keep the invariant.
    EXPECT_EQ((Polynomial({1, 1}) + Polynomial({0, -1})).coefficients(), (Sequence{1}));
}

TEST(Polynomial, RootsOfSmallPolynomials)
{
    // 2 - 3x + x^2 = (x - 1)(x - 2).
    const ComplexSequence quadratic = Polynomial({2, -3, 1}).roots();
    const Sequence real = realParts(quadratic);
    ASSERT_EQ(real.size(), 2u);
    EXPECT_NEAR(real[0], 1.0, 1e-14);
    EXPECT_NEAR(real[1], 2.0, 1e-14);
    EXPECT_EQ(quadratic[0].imag(), 0.0);
    EXPECT_EQ(Polynomial({6, 1}).roots(), (ComplexSequence{Complex(-6, 0)}));
    // A constant has no root, but the result still holds one entry, zero.
    EXPECT_EQ(Polynomial({5}).roots(), (ComplexSequence{Complex(0, 0)}));
}

TEST(Polynomial, RootsOfANonMonicCubic)
{
    // 2 (z - 0.5)(z^2 + 1) = 2z^3 - z^2 + 2z - 1
    ComplexSequence roots = Polynomial({-1, 2, -1, 2}).roots();
    ASSERT_EQ(roots.size(), 3u);
    // The roots -i and i share the real part 0, so round-off could swap them in a sort by real
    // part. Their imaginary parts -1, 0 and 1 give a stable order.
    std::sort(roots.begin(), roots.end(), [](Complex a, Complex b) { return a.imag() < b.imag(); });
    EXPECT_NEAR(std::abs(roots[0] - Complex(0, -1)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(roots[1] - Complex(0.5, 0)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(roots[2] - Complex(0, 1)), 0.0, 1e-12);
}

TEST(Polynomial, NonFiniteCoefficientsGiveNaNRoots)
{
    const ComplexSequence roots = Polynomial({NAN, 1, 1}).roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_TRUE(std::isnan(roots[0].real()));
}

TEST(Polynomial, SortByRealPartPutsNaNFirst)
{
    // NaN compares false with every number, so a plain less-than would not be a valid ordering for
    // a sort; NaN needs a fixed place.
    ComplexSequence values{{3, 0}, {NAN, 0}, {-1, 2}, {1, 0}};
    sortByRealPart(values);
    EXPECT_TRUE(std::isnan(values[0].real()));
    EXPECT_EQ(values[1], Complex(-1, 2));
    EXPECT_EQ(values[3], Complex(3, 0));
}

}  // namespace
}  // namespace jov::Simulation
