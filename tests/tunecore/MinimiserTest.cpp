#include "tunecore/Minimiser.h"

#include <gtest/gtest.h>

#include <stdexcept>

using jov::Simulation::Sequence;
using jov::Simulation::SystemID::Minimiser;

namespace {

// Without a stopping tolerance the derivative-free optimiser runs until round-off
// stops it: at the minimum of a bowl, wherever that minimum lies.
Sequence minimiseBowl(double floor)
{
    Minimiser minimiser(Minimiser::Algorithm::COBYLA, 2);
    minimiser.setBounds({-10, -10}, {10, 10});
    minimiser.setObjective(
        [floor](const Sequence& x) { return (x[0] - 3) * (x[0] - 3) + 100 * (x[1] + 2) * (x[1] + 2) + floor; });
    minimiser.acceptRoundoffLimitedEnd(1e-9);
    return minimiser.minimise({1, 1});
}

TEST(Minimiser, RoundoffLimitedEndIsSuccessOnlyAtAFit)
{
    const Sequence optimum = minimiseBowl(0.0);
    EXPECT_NEAR(optimum[0], 3.0, 1e-6);
    EXPECT_NEAR(optimum[1], -2.0, 1e-6);

    try {
        minimiseBowl(1.0);
        FAIL() << "a round-off-limited end far above the limit was taken for a fit";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "nlopt roundoff-limited");
    }
}

}  // namespace
