/*
 * Checks two kinds of scope data file reader, HiRes (kind 0) and legacy (kind 1), and the
 * TraceLogger whose files the legacy reader takes back. A reader is created, opened and then asked
 * for signals, periods and pages; bad content already fails by the time Opened returns. Pages are
 * handed out through a position inside the reader, so the order of first, next, previous and
 * current calls matters. Some tests read stored fixtures, others write their own files first.
 * ScopeSettings is shared by the whole process and affects how a HiRes capture is cut, so the
 * tests that depend on it reset it.
 */
#include "ScopeFileFixture.h"
#include "gui/scope/DataFileReaders.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/TraceLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace jov::setup::qor {
namespace {

using ImportScopeData::CreateDataFileReader;
using ImportScopeData::DataFileReaderException;
using ImportScopeData::IDataFileReader;
using ImportScopeData::SignalInfo;

std::string Fixture(const char* name)
{
    return std::string(QOR_SCOPE_FIXTURES) + "/" + name;
}

// Tests that write files use this class and those on stored fixtures use plain TEST. The suite
// names differ because GoogleTest does not allow TEST and TEST_F to be mixed in one suite.
class ScopeFileTest : public ::testing::Test, public guitest::ScopeFileFolder {};

// Either step may throw DataFileReaderException: code 1 for an unknown kind, 2 for a file that
// cannot be opened, 3 for content that cannot be read.
std::unique_ptr<IDataFileReader> Opened(const std::string& path, std::int32_t kind)
{
    std::unique_ptr<IDataFileReader> reader = CreateDataFileReader(path, kind);
    reader->open();
    return reader;
}

std::vector<std::size_t> PageSizes(IDataFileReader& reader)
{
    std::vector<std::size_t> sizes;
    bool more = false;
    bool previous = false;
    // An empty page pointer ends the loop; the flags are not looked at. Starting with firstPage
    // rewinds the reader, so the count holds wherever it stood, but it is left at the last page.
    for (auto page = reader.firstPage(more); page; page = reader.nextPage(more, previous))
        sizes.push_back(page->size());
    return sizes;
}

TEST(ScopeDataFileReaders, RefuseBadFilesWithTheirMessageAndCode)
{
    struct Case {
        const char* file;
        std::int32_t kind;
        const char* message;
    };
    for (const Case& c : {Case{"hires-unit-missing.csv", 0, "Failed reading signals info."},
                          Case{"hires-unknown-signal.csv", 0, "Parsing signal failed."},
                          Case{"hires-letters.csv", 0, "Failed in assembling collected data."},
                          Case{"legacy-unit-missing.csv", 1, "Failed reading signals info."},
                          Case{"legacy-unknown-signal.csv", 1, "Parsing signal failed."},
                          Case{"legacy-letters.csv", 1, "Failed in assembling collected data."}}) {
        try {
            Opened(Fixture(c.file), c.kind);
            // A recorded failure does not leave the loop, so the remaining files are still tried.
            ADD_FAILURE() << c.file << " was read";
        } catch (const DataFileReaderException& failure) {
            EXPECT_EQ(failure.code, 3) << c.file;
            // The fixed text first, then where the file went wrong.
            EXPECT_TRUE(std::string(failure.what()).starts_with(std::string(c.message) + "\n")) << failure.what();
        }
    }
    for (std::int32_t kind : {0, 1}) {
        try {
            Opened("/nonexistent/scope.csv", kind);
            ADD_FAILURE() << "a missing file was read";
        } catch (const DataFileReaderException& failure) {
            EXPECT_EQ(failure.code, 2);
            EXPECT_STREQ(failure.what(), "/nonexistent/scope.csv could not be opened");
        }
    }
    try {
        // The kind is refused on creation, before any open, so a.csv need not exist.
        CreateDataFileReader("a.csv", 2);
        ADD_FAILURE() << "kind 2 made a reader";
    } catch (const DataFileReaderException& failure) {
        EXPECT_EQ(failure.code, 1);
        EXPECT_STREQ(failure.what(), "File-format is not supported for: a.csv");
    }
}

TEST(ScopeDataFileReaders, AHeaderOfTheTimeColumnAloneGivesNoSignals)
{
    for (auto [file, kind] : {std::pair{"hires-time-only.csv", 0}, std::pair{"legacy-time-only.csv", 1}}) {
        auto reader = Opened(Fixture(file), kind);
        // The list starts with an entry in it, so the test passes only if getSignals removes what
        // it was handed.
        std::vector<SignalInfo> signals{{"x", 1, "y"}};
        reader->getSignals(signals);
        EXPECT_TRUE(signals.empty()) << file;
    }
}

TEST(ScopeDataFileReaders, HiResCapturesOfOneFileArePagesAndFieldsMayStartWithABlank)
{
    auto reader = Opened(Fixture("hires-two-captures.csv"), 0);
    std::vector<SignalInfo> signals;
    reader->getSignals(signals);
    // A digital input the engine's name table lacks is known by its number.
    EXPECT_EQ(signals, (std::vector<SignalInfo>{{"Current Measured", 38, "A"}, {"Digital Input 3", 1027, ""}}));
    bool more = false;
    bool previous = true;
    auto first = reader->firstPage(more);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 3u);
    EXPECT_TRUE(more);
    EXPECT_EQ((*first)[0].values, (std::vector<double>{12.5, 1.0}));
    // HiRes times are in seconds while getSamplePeriod is in milliseconds: the third sample lies 2
    // x 100 ms after the first, at 0.2.
    EXPECT_DOUBLE_EQ((*first)[2].time, 0.2);
    auto second = reader->nextPage(more, previous);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->size(), 2u);
    EXPECT_FALSE(more);
    EXPECT_TRUE(previous);
    // The second record of the second page has id 2, so ids start again with the new capture.
    EXPECT_EQ((*second)[1].recordId, 2);
    EXPECT_DOUBLE_EQ(reader->getSamplePeriod(), 100.0);
    // Zero stands for no time base; the pages here come from the two captures, not from divisions.
    EXPECT_DOUBLE_EQ(reader->getTimePerDivision(), 0.0);
}

TEST_F(ScopeFileTest, ALongHiResCaptureGetsARoundTimeBaseAndPagesOfItsDivisions)
{
    struct Case {
        std::size_t count;
        double period;  // s
        double timePerDivision;
        std::vector<std::size_t> pages;
    };
    // A page spans 24 divisions. 5000 samples at 1 ms last 5000 ms, and 5000 / 24 = 208 is rounded
    // down to 200 ms; 24 x 200 ms hold 4800 samples and leave 200. With 2400 samples at 0.25 ms,
    // 600 / 24 = 25 becomes 20 ms, so 480 ms or 1920 samples fill the first page. The 400-sample
    // capture gets no time base and stays in one page.
    for (const Case& c : {Case{5000, 0.001, 200.0, {4800, 200}}, Case{6000, 0.0005, 100.0, {4800, 1200}},
                          Case{4800, 0.0005, 100.0, {4800}}, Case{600, 0.000001, 0.025, {600}},
                          Case{2400, 0.00025, 20.0, {1920, 480}}, Case{400, 0.001, 0.0, {400}}}) {
        // The settings outlive a case and a test, and a trigger mode left at Roll would replace
        // the computed time base.
        ScopeSettings::Instance().reset();
        auto reader = Opened(WriteCapture(c.count, c.period), 0);
        EXPECT_NEAR(reader->getTimePerDivision(), c.timePerDivision, 1e-9) << c.count;
        EXPECT_NEAR(reader->getSamplePeriod(), c.period * 1000.0, 1e-9) << c.count;
        EXPECT_EQ(PageSizes(*reader), c.pages) << c.count;
    }
    // In roll mode the set-up's own time division cuts the capture.
    ScopeSettings::Instance().trigger.triggerMode = ScopeSettings::Roll;
    ScopeSettings::Instance().timeDivision = {0.001, 50};
    auto roll = Opened(WriteCapture(6000, 0.0005), 0);
    EXPECT_DOUBLE_EQ(roll->getTimePerDivision(), 50.0);
    // 24 x 50 ms = 1200 ms, which is 2400 samples at 0.5 ms; the last page takes the remaining
    // 1200.
    EXPECT_EQ(PageSizes(*roll), (std::vector<std::size_t>{2400, 2400, 1200}));
    ScopeSettings::Instance().reset();
    // Another time per division cuts all samples again; one too short for a sample still pages.
    roll->setTimePerDivision(500.0);
    // 24 x 500 ms would hold 24000 samples, more than there are, so one page takes them all.
    EXPECT_EQ(PageSizes(*roll), (std::vector<std::size_t>{6000}));
    roll->setTimePerDivision(0.0001);
    // 6000 samples in 250 pages is 24 each, so a division is given at least one sample. Without
    // that floor a page would hold none.
    EXPECT_EQ(PageSizes(*roll).size(), 250u);
}

TEST_F(ScopeFileTest, PagesAreHandedOutOneAtATimeInBothDirections)
{
    // This capture splits into pages of 4800 and 200 samples, so a page's size tells which one was
    // returned.
    auto reader = Opened(WriteCapture(5000, 0.001), 0);
    bool more = false;
    bool previous = false;
    EXPECT_FALSE(reader->hasPreviousPage());
    EXPECT_FALSE(reader->previousPage(more, previous)) << "nothing before the first page";
    ASSERT_TRUE(reader->firstPage(more));
    EXPECT_TRUE(more);
    ASSERT_TRUE(reader->nextPage(more, previous));
    EXPECT_FALSE(more);
    EXPECT_TRUE(reader->hasPreviousPage());
    // Asking past the end must not move the position: the previousPage call that follows has to
    // return the 4800-sample page, not the 200-sample one.
    EXPECT_FALSE(reader->nextPage(more, previous));
    auto back = reader->previousPage(more, previous);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 4800u);
    EXPECT_TRUE(more);
    EXPECT_FALSE(previous);
    // currentPage hands out the page again without moving, here the first one, whose ids begin at
    // 1.
    auto current = reader->currentPage(more, previous);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->front().recordId, 1);

    auto single = Opened(WriteCapture(10, 0.001), 0);
    ASSERT_TRUE(single->firstPage(more));
    EXPECT_FALSE(more);
    EXPECT_FALSE(single->nextPage(more, previous));
    EXPECT_FALSE(more);
    EXPECT_TRUE(single->currentPage(more, previous)) << "still on page 1";
}

TEST(ScopeDataFileReaders, LegacyPagesHoldAHundredLinesAndTheLastPartialOne)
{
    auto reader = Opened(Fixture("legacy-250-lines.csv"), 1);
    std::vector<SignalInfo> signals;
    reader->getSignals(signals);
    // The same name has another number here: "Current Measured" is 30 in a legacy file and 38 in a
    // HiRes one.
    EXPECT_EQ(signals, (std::vector<SignalInfo>{{"Current Measured", 30, "A"}, {"Velocity Measured", 20, "rpm"}}));
    EXPECT_TRUE(reader->usesMillisecondTimes());
    EXPECT_DOUBLE_EQ(reader->getSamplePeriod(), 2.0);
    EXPECT_DOUBLE_EQ(reader->getTimePerDivision(), 20.0);
    // Legacy pages are cut by line count, whatever the time base: 24 divisions of 20 ms at 2 ms a
    // line would have given 240 lines.
    EXPECT_EQ(PageSizes(*reader), (std::vector<std::size_t>{100, 100, 50}));
    // Every page counts ids from 1 and its times from the previous page's last line.
    bool more = false;
    bool previous = false;
    // PageSizes has left the reader on its last page, so it is taken back to the start before
    // stepping on.
    reader->firstPage(more);
    auto second = reader->nextPage(more, previous);
    auto third = reader->nextPage(more, previous);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(third->front().recordId, 1);
    EXPECT_EQ(third->back().recordId, 50);
    EXPECT_DOUBLE_EQ(second->front().time, 2.0);
    EXPECT_DOUBLE_EQ(third->front().time, 2.0);
    EXPECT_DOUBLE_EQ(third->front().values[0], 200.0);
}

TEST_F(ScopeFileTest, LegacyTimesOfTheFastestTraceKeepNoTimeBase)
{
    const std::string path = Path("fast.csv");
    // The temporary stream is destroyed at the end of this statement, so the file is complete
    // before the reader opens it.
    std::ofstream(path) << "Time, Current Measured (A)\n0, 1\n0.05, 2\n0.1, 3\n";
    auto reader = Opened(path, 1);
    EXPECT_FALSE(reader->usesMillisecondTimes());
    EXPECT_DOUBLE_EQ(reader->getTimePerDivision(), 0.0);
    EXPECT_DOUBLE_EQ(reader->getSamplePeriod(), 0.05);
    // A missing time base does not stop paging: the three lines still form a page.
    EXPECT_EQ(PageSizes(*reader), (std::vector<std::size_t>{3}));
}

// --- The classic scope's capture file

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    // getline drops the line end, and a final one adds no empty entry, so the size is the header
    // plus the rows. A file that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ScopeFileTest, TraceLoggerRowsReadBackThroughTheLegacyReader)
{
    const std::string path = Path("trace.csv");
    {
        TraceLogger logger;
        ASSERT_TRUE(logger.open(path));
        logger.writeHeader({"Current Measured", "Velocity Measured", "Position Measured"}, {"A", "rpm", "cnt"});
        // A second header must be ignored: the first line read back is still the one with three
        // channels.
        logger.writeHeader({"Twice"}, {"x"});
        logger.setTimeStep(0.05);
        logger.start();
        for (int row = 0; row < 100; ++row)
            for (std::int32_t channel = 0; channel < 3; ++channel)
                logger.addSample(row * 10.0 + channel, channel);
        // Channels run from 0 to 2 here, so a sample for channel 3 is dropped; the file stays at
        // 101 lines, the header and 100 rows.
        logger.addSample(1.0, 3);
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], "Time (ms), Current Measured (A), Velocity Measured (rpm), Position Measured (cnt)");
    EXPECT_EQ(lines[2], "0.05, 10, 11, 12");

    auto reader = Opened(path, 1);
    std::vector<SignalInfo> signals;
    reader->getSignals(signals);
    ASSERT_EQ(signals.size(), 3u);
    EXPECT_EQ(signals[2].unit, "cnt");
    // Starting at true shows that firstPage itself sets the flag to false. Exactly 100 lines make
    // one full page, with no empty page after it.
    bool more = true;
    auto page = reader->firstPage(more);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 100u);
    EXPECT_FALSE(more);
    EXPECT_NEAR(page->back().time, 99 * 0.05, 1e-9);
    EXPECT_EQ(page->back().values, (std::vector<double>{990.0, 991.0, 992.0}));
}

TEST_F(ScopeFileTest, TraceLoggerFormsRowsOnlyFromWholeSetsOfChannelValues)
{
    const std::string path = Path("rows.csv");
    {
        TraceLogger logger;
        ASSERT_TRUE(logger.open(path));
        logger.writeHeader({"Current Measured", "Velocity Measured"}, {"A", "rpm"});
        logger.setTimeStep(2.0);
        logger.start();
        // Values wait per channel until all channels have one. The 3.0 pairs with the older 1.0
        // and the 4.0 with 2.0, giving "0, 1, 3" and "2, 2, 4".
        logger.addSample(1.0, 0);
        logger.addSample(2.0, 0);
        logger.addSample(3.0, 1);
        logger.addSample(4.0, 1);  // two rows: 0 and 2 ms
        logger.addSample(5.0, 0);
        logger.restart();  // the half-filled value goes, the time starts again
        logger.addSample(6.0, 0);
        logger.addSample(7.0, 1);
    }
    EXPECT_EQ(Lines(path), (std::vector<std::string>{"Time (ms), Current Measured (A), Velocity Measured (rpm)",
                                                     "0, 1, 3", "2, 2, 4", "0, 6, 7"}));

    // After a failed open the logger takes further calls without effect: the header adds no
    // channels, the sample is dropped and the missing folder is not created.
    TraceLogger nowhere;
    EXPECT_FALSE(nowhere.open(Path("missing/folder/trace.csv")));
    nowhere.writeHeader({"Current Measured"}, {"A"});
    EXPECT_EQ(nowhere.channelCount(), 0);
    nowhere.addSample(1.0, 0);
    EXPECT_FALSE(std::filesystem::exists(Path("missing")));
}

TEST_F(ScopeFileTest, TraceLoggerTimesStayExactInASlowTrace)
{
    // A sample every 1638.45 ms, (32768 + 1) x 0.05 ms: by the eighth row six significant digits
    // would read 11469.2, and the summed time carries binary noise.
    const std::string path = Path("slow.csv");
    {
        TraceLogger logger;
        ASSERT_TRUE(logger.open(path));
        logger.writeHeader({"Current Measured"}, {"A"});
        logger.setTimeStep(1638.45);
        logger.start();
        for (int row = 0; row < 8; ++row)
            logger.addSample(row * 0.25, 0);
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "1638.45, 0.25");
    EXPECT_EQ(lines[3], "3276.9, 0.5");
    EXPECT_EQ(lines[8], "11469.15, 1.75");
}

TEST_F(ScopeFileTest, DeletingTheTraceLoggerRightAfterTheLastSampleWritesEveryRow)
{
    const std::string path = Path("burst.csv");
    {
        TraceLogger logger;
        ASSERT_TRUE(logger.open(path));
        logger.writeHeader({"Current Measured", "Velocity Measured", "Position Measured"}, {"A", "rpm", "cnt"});
        logger.setTimeStep(0.05);
        logger.start();
        // Nothing waits between the last sample and the closing brace, so the destructor has to
        // write out whatever is still pending before it returns.
        for (int row = 0; row < 20000; ++row)
            for (std::int32_t channel = 0; channel < 3; ++channel)
                logger.addSample(row, channel);
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 20001u);
    // The text is cut at the first comma to leave out the time. The last row's values then show
    // that the end of the burst arrived, not just the right number of lines.
    EXPECT_EQ(lines.back().substr(lines.back().find(',')), ", 19999, 19999, 19999");
}

}  // namespace
}  // namespace jov::setup::qor
