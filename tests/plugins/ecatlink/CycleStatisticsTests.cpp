#include "plugins/ecatlink/CycleStatistics.h"
#include "plugins/ecatlink/LocalDataFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace jov::motion::fieldbus::ecatlink {
namespace {

namespace fs = std::filesystem;

// Calibrates with samples alternating mean - spread and mean + spread: mean and deviation are exact.
CycleStatistics Calibrated(std::uint32_t mean, std::uint32_t spread)
{
    CycleStatistics statistics;
    for (int i = 0; i < 100; ++i)
        statistics.RecordSample(i % 2 == 0 ? mean - spread : mean + spread);
    return statistics;
}

TEST(CycleStatisticsTest, CalibratesOnTheFirstSamplesAndDropsOutliersMeanwhile)
{
    CycleStatistics statistics;
    statistics.RecordSample(50);
    statistics.RecordSample(151);  // more than 100 from the running mean: dropped
    statistics.RecordSample(150);
    EXPECT_TRUE(statistics.IsCalibrating());
    EXPECT_EQ(statistics.Count(), 2u);
    for (int i = 0; i < 98; ++i)
        statistics.RecordSample(100);
    EXPECT_FALSE(statistics.IsCalibrating());
    EXPECT_DOUBLE_EQ(statistics.Mean(), 100.0);
    EXPECT_DOUBLE_EQ(statistics.Deviation(), std::sqrt((50.0 * 50 + 50.0 * 50) / 100));
    EXPECT_EQ(statistics.Count(), 0u);

    // After calibration nothing is dropped.
    statistics.RecordSample(5000);
    EXPECT_EQ(statistics.Count(), 1u);
    EXPECT_EQ(statistics.Maximum(), 5000u);
}

TEST(CycleStatisticsTest, ASlowFirstSampleOnlyDelaysTheCalibration)
{
    // Page faults or a busy machine make the first exchange slow; every normal
    // one after it is an outlier to that mean. Once more samples in a row are
    // dropped than the calibration needs, it starts again from the current one.
    CycleStatistics statistics;
    statistics.RecordSample(5000);
    for (int i = 0; i < 100; ++i)
        statistics.RecordSample(i % 2 == 0 ? 40 : 60);
    EXPECT_TRUE(statistics.IsCalibrating());
    EXPECT_EQ(statistics.Count(), 1u) << "the calibration restarted from the 100th dropped sample";
    for (int i = 0; i < 99; ++i)
        statistics.RecordSample(i % 2 == 0 ? 40 : 60);
    ASSERT_FALSE(statistics.IsCalibrating());
    EXPECT_DOUBLE_EQ(statistics.Mean(), 50.0);
    EXPECT_DOUBLE_EQ(statistics.Deviation(), 10.0);
    statistics.RecordSample(50);
    EXPECT_EQ(statistics.Count(), 1u);
    EXPECT_EQ(statistics.Bins()[161], 1u);

    // Outliers that are not in a row keep the rule as it was: each is dropped.
    CycleStatistics scattered;
    for (int i = 0; i < 300; ++i)
        scattered.RecordSample(i % 3 == 2 ? 900 : 50);
    EXPECT_FALSE(scattered.IsCalibrating());
    EXPECT_DOUBLE_EQ(scattered.Mean(), 50.0);
}

TEST(CycleStatisticsTest, SamplesGoIntoQuarterDeviationBinsAroundTheMean)
{
    CycleStatistics statistics = Calibrated(100, 8);  // deviation 8: a bin is 2 wide
    EXPECT_DOUBLE_EQ(statistics.Deviation(), 8.0);
    const struct {
        std::uint32_t sample;
        std::size_t bin;
    } cases[] = {{100, 161}, {101, 161}, {102, 162}, {99, 160}, {97, 159}, {0, 111}, {420, 321}, {100000, 321}};
    for (const auto& entry : cases) {
        const std::uint32_t before = statistics.Bins()[entry.bin];
        statistics.RecordSample(entry.sample);
        EXPECT_EQ(statistics.Bins()[entry.bin], before + 1) << entry.sample;
    }
    EXPECT_EQ(statistics.Bins().size(), 322u);
    EXPECT_EQ(statistics.Minimum(), 0u);
}

TEST(CycleStatisticsTest, WithoutSpreadEverySampleGoesIntoTheFirstBin)
{
    CycleStatistics statistics = Calibrated(30, 0);
    EXPECT_EQ(statistics.Deviation(), 0.0);
    for (const std::uint32_t sample : {30u, 31u, 0u, 4000000000u})
        statistics.RecordSample(sample);
    EXPECT_EQ(statistics.Bins()[0], 4u);
}

TEST(CycleStatisticsTest, StopsBinningAtTheSampleLimit)
{
    CycleStatisticsConfig config;
    config.sampleLimit = 5;
    CycleStatistics statistics(config);
    for (int i = 0; i < 100; ++i)
        statistics.RecordSample(10);
    for (int i = 0; i < 10; ++i)
        statistics.RecordSample(10);
    EXPECT_EQ(statistics.Bins()[0], 4u);
}

TEST(CycleStatisticsTest, TicksAreNanosecondsAndSamplesMicroseconds)
{
    CycleStatistics statistics;
    statistics.Record(1'000'000, 1'012'999);
    statistics.Record(2'000'000, 1'988'000);  // the order of the readings does not matter
    EXPECT_EQ(statistics.Count(), 2u);
    EXPECT_EQ(statistics.Mean(), 0.0);
    for (int i = 0; i < 98; ++i)
        statistics.Record(0, 12'000);
    EXPECT_DOUBLE_EQ(statistics.Mean(), 12.0);
}

TEST(CycleStatisticsTest, FileHasOneLinePerBinWithCentreAndCount)
{
    CycleStatistics statistics = Calibrated(1000, 20);
    statistics.RecordSample(1000);
    statistics.RecordSample(1000);
    statistics.RecordSample(1006);
    std::ostringstream out;
    statistics.Write(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 322u);
    EXPECT_EQ(lines[0], "195, 0");  // (0 - 161) * 20 / 4 + 1000
    EXPECT_EQ(lines[161], "1000, 2");
    EXPECT_EQ(lines[162], "1005, 1");
    EXPECT_EQ(lines[321], "1800, 0");
}

TEST(LocalDataFolderTest, FollowsTheDataHomeThenCompanyAndProgram)
{
    setenv("XDG_DATA_HOME", "/data/home", 1);
    const fs::path folder = ProgramLocalDataFolder("JOV");
    EXPECT_EQ(folder.parent_path(), fs::path("/data/home/JOV"));
    EXPECT_EQ(folder.filename(), fs::path("qor_ecatlink_tests"));

    // A relative data home is no data home; the home folder's default stands in.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ProgramLocalDataFolder("JOV").parent_path(), fs::path("/home/someone/.local/share/JOV"));
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(ProgramLocalDataFolder("JOV"), fs::path());
}

TEST(LocalDataFolderTest, FileGoesToTheCurrentFolderWhenTheFolderCannotBeMade)
{
    const fs::path base = fs::path(::testing::TempDir()) / "LocalDataFolderTest";
    fs::remove_all(base);
    EXPECT_EQ(LocalDataFile(base / "JOV" / "QOR", "ProcDataStat.txt"), base / "JOV" / "QOR" / "ProcDataStat.txt");
    EXPECT_TRUE(fs::is_directory(base / "JOV" / "QOR"));

    std::ofstream(base / "plain-file") << "x";
    EXPECT_EQ(LocalDataFile(base / "plain-file" / "JOV", "ProcDataStat.txt"), fs::path("ProcDataStat.txt"));
    EXPECT_EQ(LocalDataFile(fs::path(), "ProcDataStat.txt"), fs::path("ProcDataStat.txt"));
}

}  // namespace
}  // namespace jov::motion::fieldbus::ecatlink
