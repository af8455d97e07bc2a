/*
 * Checks analysePoles on discrete systems whose continuous poles are known beforehand. Each pole s
 * is mapped to z = e^(s Ts) and multiplied out into a denominator, from which the analysis has to
 * recover the poles, natural frequency and damping. Systems without a usable pair must report an
 * infinite natural frequency and zero damping, yet still list their poles.
 */
#include "tunecore/LoopBlocks.h"
#include "tunecore/PoleAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace jov::Simulation::TF {
namespace {

constexpr std::int64_t kPoleTs50us = 50'000;

// A second-order system whose continuous poles have natural frequency wn and
// damping zeta, mapped to z = e^(s Ts).
TransferFunction sampledSecondOrder(double wn, double zeta)
{
    const double ts = 50e-6;
    // Holds for zeta up to 1; above that the square root is NaN and the poles would be a real
    // pair.
    const Complex s(-zeta * wn, wn * std::sqrt(1 - zeta * zeta));
    const Complex z = std::exp(s * ts);
    // A conjugate pair multiplies out to x^2 - 2 Re(z) x + |z|^2, and std::norm is the squared
    // magnitude.
    return TransferFunction(Sequence{1}, Sequence{std::norm(z), -2 * z.real(), 1}, kPoleTs50us);
}

TEST(PoleAnalysis, DominantComplexPair)
{
    for (auto [wn, zeta] : {std::pair{2 * std::numbers::pi * 500, 0.5}, std::pair{3000.0, 0.1}}) {
        const PoleAnalysis analysis = analysePoles(sampledSecondOrder(wn, zeta));
        EXPECT_NEAR(analysis.naturalFrequency, wn, wn * 1e-9);
        EXPECT_NEAR(analysis.damping, zeta, 1e-9);
        ASSERT_EQ(analysis.poles.size(), 2u);
        EXPECT_NEAR(analysis.poles[0].real(), -zeta * wn, wn * 1e-9);
    }
}

TEST(PoleAnalysis, RealPairIsOverdamped)
{
    // Poles at s = -1000 and -4000: wn = 2000, damping = 5000 / 4000.
    const double ts = 50e-6;
    const double z1 = std::exp(-1000 * ts), z2 = std::exp(-4000 * ts);
    const TransferFunction tf(Sequence{1}, Sequence{z1 * z2, -(z1 + z2), 1}, kPoleTs50us);
    const PoleAnalysis analysis = analysePoles(tf);
    EXPECT_NEAR(analysis.naturalFrequency, 2000.0, 1e-6);
    EXPECT_NEAR(analysis.damping, 1.25, 1e-9);
    // Poles are expected in ascending order of real part, so the faster one comes first.
    EXPECT_NEAR(analysis.poles[0].real(), -4000.0, 1e-6);
    EXPECT_NEAR(analysis.poles[1].real(), -1000.0, 1e-6);
}

TEST(PoleAnalysis, NoDominantPair)
{
    struct Case {
        const char* name;
        TransferFunction tf;
        std::size_t poles;
    };
    // The second denominator has roots 0.5 and 1.5, the latter outside the unit circle. The third
    // has a double root at z = 1, which maps to s = 0.
    const Case cases[] = {
        {"single pole", firstOrderLowPass(100, kPoleTs50us), 1},
        {"unstable pole", TransferFunction(Sequence{1}, Sequence{0.5 * 1.5, -2.0, 1}, kPoleTs50us), 2},
        {"slow poles", TransferFunction(Sequence{1}, Sequence{1, -2.0, 1}, kPoleTs50us), 2},
        {"non-finite", TransferFunction(Sequence{1}, Sequence{NAN, 1, 1}, kPoleTs50us), 2},
    };
    for (const Case& c : cases) {
        const PoleAnalysis analysis = analysePoles(c.tf);
        EXPECT_TRUE(std::isinf(analysis.naturalFrequency)) << c.name;
        EXPECT_EQ(analysis.damping, 0.0) << c.name;
        EXPECT_EQ(analysis.poles.size(), c.poles) << c.name;
    }
}

}  // namespace
}  // namespace jov::Simulation::TF
