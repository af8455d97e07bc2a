/*
 * Checks mean, RMS, standard deviation and box plot over pointer ranges whose values pass through
 * a map before they count. The expected numbers come from small samples that can be worked out by
 * hand. An empty range gives NaN, while an unset map throws std::bad_function_call. A box plot
 * holds seven numbers in rising order: outer and inner lower fence, first quartile, median, third
 * quartile, inner and outer upper fence.
 */
#include "comm/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace jov::motion::analysis {
namespace {

const ValueMap kSame = [](double x) { return x; };

TEST(StatisticsTest, MeanRmsAndStandardDeviationOfMappedValues)
{
    const std::vector<double> values = {1, 2, 3, 4};
    const double* first = values.data();
    const double* last = first + values.size();
    const ValueMap doubled = [](double x) { return 2 * x; };
    // Doubled, the values are 2, 4, 6 and 8, so the mean is 20 / 4 = 5.
    EXPECT_DOUBLE_EQ(MeanOf(first, last, doubled), 5.0);
    // The third argument is the point the squares are taken about: 0.0 gives the plain RMS, the
    // mean gives the standard deviation.
    EXPECT_DOUBLE_EQ(RmsOf(first, last, 0.0, doubled), std::sqrt((4.0 + 16 + 36 + 64) / 4));
    // Population form: the squares about the mean divided by n.
    EXPECT_DOUBLE_EQ(StdDevOf(first, last, doubled), std::sqrt((9.0 + 1 + 1 + 9) / 4));
    EXPECT_DOUBLE_EQ(RmsOf(first, last, MeanOf(first, last, doubled), doubled), StdDevOf(first, last, doubled));
    // The range stays as it was.
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4}));
}

TEST(StatisticsTest, EmptyRangesAndMissingMaps)
{
    const double value = 1.0;
    // Equal first and last pointers make the range empty; the value behind them must not count.
    EXPECT_TRUE(std::isnan(MeanOf(&value, &value, kSame)));
    EXPECT_TRUE(std::isnan(RmsOf(&value, &value, 0.0, kSame)));
    EXPECT_TRUE(std::isnan(StdDevOf(&value, &value, kSame)));
    for (const double fence : BoxPlotOf(&value, &value, kSame))
        EXPECT_TRUE(std::isnan(fence));

    const ValueMap none;
    // The map is missed even on an empty range, where there is no value to pass through it.
    EXPECT_THROW(MeanOf(&value, &value, none), std::bad_function_call);
    EXPECT_THROW(RmsOf(&value, &value + 1, 0.0, none), std::bad_function_call);
    EXPECT_THROW(StdDevOf(&value, &value, none), std::bad_function_call);
    EXPECT_THROW(BoxPlotOf(&value, &value, none), std::bad_function_call);
}

// Quartiles and median by count; the values are given unsorted.
TEST(StatisticsTest, BoxPlotQuartiles)
{
    // Where the count divides by four, a quartile lies midway between two values, as 1.5 for four
    // of them; otherwise it is one of the values. It is not always the median of a half: nine
    // values give 2, not 2.5.
    const struct {
        std::vector<double> values;
        double q1;
        double median;
        double q3;
    } cases[] = {
        {{5}, 5, 5, 5},
        {{9, 1}, 1, 5, 9},
        {{3, 1, 2}, 1, 2, 3},
        {{4, 1, 3, 2}, 1.5, 2.5, 3.5},
        {{5, 4, 3, 2, 1}, 1, 3, 5},
        {{6, 5, 4, 3, 2, 1}, 2, 3.5, 5},
        {{7, 6, 5, 4, 3, 2, 1}, 2, 4, 6},
        {{8, 7, 6, 5, 4, 3, 2, 1}, 2.5, 4.5, 6.5},
        {{9, 8, 7, 6, 5, 4, 3, 2, 1}, 2, 5, 8},
    };
    for (const auto& c : cases) {
        const BoxPlot box = BoxPlotOf(c.values.data(), c.values.data() + c.values.size(), kSame);
        const double iqr = c.q3 - c.q1;
        const BoxPlot expected = {c.q1 - 3 * iqr, c.q1 - 1.5 * iqr, c.q1,          c.median,
                                  c.q3,           c.q3 + 1.5 * iqr, c.q3 + 3 * iqr};
        // The exact comparison of doubles holds because the numbers in these cases are multiples
        // of one half.
        EXPECT_EQ(box, expected) << "n = " << c.values.size();
    }
}

TEST(StatisticsTest, BoxPlotOfMappedValuesFencesOutliers)
{
    // Mapped through |x| the values are 1..7 and 30, with quartiles 2.5 and
    // 6.5: 30 lies beyond the outer fence 6.5 + 3 * 4.
    const std::vector<double> values = {-1, 2, -3, 4, -5, 6, -7, 30};
    const BoxPlot box = BoxPlotOf(values.data(), values.data() + values.size(), [](double x) { return std::abs(x); });
    EXPECT_DOUBLE_EQ(box[2], 2.5);
    EXPECT_DOUBLE_EQ(box[4], 6.5);
    EXPECT_DOUBLE_EQ(box[6], 18.5);
    EXPECT_DOUBLE_EQ(box[0], 2.5 - 12);
}

}  // namespace
}  // namespace jov::motion::analysis
