// The values automatic commutation works with: the pole-pair ratio of a measured motor section.

#include "procedures/commutation/CommutationSettings.h"

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using motion::host::AutoComm::CommutationSettings;
using motion::host::AutoComm::MeasuredRatio;

struct RatioCase {
    const char* name;
    // Filled in the order range, its deviation, cycle, its deviation, and a flag that keeps the
    // fraction for linear motors.
    MeasuredRatio ratio;
    double value;
    double relativeDeviation;
};

TEST(MeasuredRatio, EvaluatesPolePairsWithTheirRelativeDeviation)
{
    // The relative deviations of range and cycle add in quadrature: 41/4100 and 10/1000 are both
    // 0.01, giving sqrt(0.0001 + 0.0001) = 0.0141421, unchanged by rounding 4.1 to 4. A zero range
    // or cycle yields 0 for both results, even with nonzero input deviations.
    const RatioCase cases[] = {
        {"exact", {4000, 0, 1000, 0, false}, 4, 0},
        {"rounded", {4100, 41, 1000, 10, false}, 4, 0.0141421},
        {"linear motors keep the fraction", {4100, 41, 1000, 10, true}, 4.1, 0.0141421},
        {"a half rounds up", {2500, 0, 1000, 0, false}, 3, 0},
        {"a negative half rounds down", {-2500, 0, 1000, 0, false}, -3, 0},
        {"no cycle", {4000, 5, 0, 3, false}, 0, 0},
        {"no range", {0, 5, 1000, 3, false}, 0, 0},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto evaluated = c.ratio.evaluate();
        EXPECT_DOUBLE_EQ(evaluated.value, c.value);
        // The expected deviations are written to seven decimals, so they need a tolerance where
        // the value does not.
        EXPECT_NEAR(evaluated.deviation, c.relativeDeviation, 1e-6);
    }
}

TEST(CommutationSettings, DefaultsToHallsAt120DegreesWithNothingFound)
{
    const CommutationSettings settings;
    EXPECT_TRUE(settings.hallMethod1);
    EXPECT_TRUE(settings.keepEncoderCommutation);
    // Fails if even one of the three flags starts out set, without telling which.
    EXPECT_FALSE(settings.hallsPresent || settings.encoderCommutation || settings.absoluteEncoder);
    EXPECT_TRUE(settings.hallAngles.empty());
    EXPECT_EQ(settings.hallAlignment.sector, 0);
}

}  // namespace
}  // namespace jov::setup::qor
