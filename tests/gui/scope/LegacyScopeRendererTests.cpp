/*
 * Tests the live and file-page scope renderers against a real plot, without the classic view. A
 * stub host supplies the plot, location base, value factor and capture logger, and the fixture
 * registers it with the ScopePlotAccess singleton, through which the plot's channels are added and
 * removed. Tests set up channels, build a renderer on the host, feed it traces or pages and read
 * points back from the plot's graphs. The registration must outlast the drawing, since without it
 * nothing is drawn.
 */
#include "ScopeFileFixture.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/LegacyPlot.h"
#include "gui/scope/LegacyScopeRenderers.h"
#include "gui/scope/ScopePlotAccess.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/TraceLogger.h"

#include <gtest/gtest.h>

#include <fstream>

namespace jov::setup::qor {
namespace {

using ImportScopeData::IDataFileReader;
using LegacyScope::LegacyScopeRenderer;
using LegacyScope::OfflineLegacyScopeRenderer;
using LegacyScope::TraceCopy;

// The classic view's part for the renderers: its plot, location base, conversion and capture.
class ClassicHost : public ILegacyScopeHost {
public:
    LegacyPlot* legacyPlot() override { return &plot; }
    std::int32_t locationBase() const override { return base; }
    // One factor serves every signal, so an expected value is simply the sample times the factor.
    double signalValueForPlot(std::int32_t /*signal*/, double value) override { return factor * value; }
    std::mutex& captureMutex() override { return capture; }
    // Null until a test creates a logger, and null again once it resets it, which stands for no
    // capture running.
    TraceLogger* captureLogger() override { return logger.get(); }

    // Members are initialised in declaration order, so this has to stay above the plot.
    QApplication& app = qortest::EnsureApplication();  // before any widget
    LegacyPlot plot;
    std::int32_t base = 100;
    double factor = 1.0;
    std::mutex capture;
    std::unique_ptr<TraceLogger> logger;
};

// Both singletons outlive a test, so the settings are reset before and after each one.
class LegacyScopeRendererTest : public ::testing::Test, public guitest::ScopeFileFolder {
protected:
    LegacyScopeRendererTest()
    {
        ScopeSettings::Instance().reset();
        ScopePlotAccess::Instance().setView(&host);
    }
    ~LegacyScopeRendererTest() override
    {
        // Runs before the host member is destroyed, so the singleton keeps no pointer to a dead
        // host.
        ScopePlotAccess::Instance().clearView(&host);
        ScopeSettings::Instance().reset();
    }
    void Channels(int count)
    {
        // Clearing first makes the count exact whatever channels the plot already held.
        ScopePlotAccess::Instance().removeAllChannels();
        for (int i = 0; i < count; ++i)
            ScopePlotAccess::Instance().addChannel();
    }
    // A trace of the signals with `perSignal` samples each; sample j of signal i is 10 j + i.
    static TraceCopy Trace(std::int32_t mode, std::vector<std::int32_t> signals, std::size_t perSignal)
    {
        // The signals are moved from here, so the loops below must read trace.signals and not the
        // parameter.
        TraceCopy trace{mode, std::move(signals), {}};
        // Samples are interleaved, one of each signal per instant: two signals with three samples
        // each give 0, 1, 10, 11, 20, 21.
        for (std::size_t j = 0; j < perSignal; ++j)
            for (std::size_t i = 0; i < trace.signals.size(); ++i)
                trace.samples.push_back(static_cast<double>(10 * j + i));
        return trace;
    }
    QCPGraph* Channel(int index) { return host.plot.plot()->graph(index); }

    ClassicHost host;
};

TEST_F(LegacyScopeRendererTest, DrawsEachTraceFromTheStartOrRollsOn)
{
    Channels(3);
    LegacyScopeRenderer renderer(&host);
    EXPECT_TRUE(renderer.isValid());
    const TraceCopy trace = Trace(0, {30, 20, 9}, 100);
    renderer.draw(&trace);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.plot.channelPointCount(i), 100) << i;
    // A location base of 100 gives an x step of 1, so the hundredth point lies at 99.
    EXPECT_DOUBLE_EQ(Channel(0)->data()->at(99)->key, 99.0);
    // 1 /Div: value 990 of signal 30 at 2 v / 1 on the plot.
    EXPECT_DOUBLE_EQ(Channel(0)->data()->at(99)->value, 2.0 * 990.0);
    renderer.draw(&trace);
    EXPECT_EQ(host.plot.channelPointCount(0), 100) << "a new trace replaces the last";

    // Roll: the points stay and x runs on; the step follows the location base.
    host.base = 50;
    const TraceCopy roll = Trace(3, {30, 20, 9}, 100);
    renderer.draw(&roll);
    renderer.draw(&roll);
    EXPECT_EQ(host.plot.channelPointCount(1), 300);
    // A base of 50 doubles the step to 2, and the 200 rolled points end at 199 x 2 = 398; the 100
    // points drawn before them remain, which makes 300.
    EXPECT_DOUBLE_EQ(Channel(1)->data()->at(299)->key, 398.0);

    // A drive without a rate gives a location base of 0: one step per 100 units, no division by 0.
    host.base = 0;
    renderer.draw(&trace);
    // 99 steps of 100 units.
    EXPECT_DOUBLE_EQ(Channel(2)->data()->at(99)->key, 9900.0);

    // A null trace is accepted but leaves the renderer invalid.
    renderer.draw(nullptr);
    EXPECT_FALSE(renderer.isValid());
}

TEST_F(LegacyScopeRendererTest, FeedsTheCaptureAndRestartsItsTimeWithEveryTraceOutsideRoll)
{
    Channels(2);
    const std::string path = Path("trace.csv");
    host.logger = std::make_unique<TraceLogger>();
    ASSERT_TRUE(host.logger->open(path));
    host.logger->writeHeader({"Current Measured", "Velocity Measured"}, {"A", "rpm"});
    host.logger->setTimeStep(0.05);
    host.logger->start();
    host.factor = 2.0;
    LegacyScopeRenderer renderer(&host);
    const TraceCopy trace = Trace(0, {30, 20}, 3);
    renderer.draw(&trace);
    renderer.draw(&trace);
    {
        // The guard's block ends before the next draw, so the mutex the host hands to the renderer
        // is free again by then.
        std::lock_guard lock(host.capture);
        host.logger.reset();
    }
    renderer.draw(&trace);  // no capture any more: nothing is fed
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The logged values are converted ones: sample 1 of the second signal is 11, written as 22
    // with the factor of 2. The time returns to 0 with the second trace, and the third adds no
    // lines.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Time (ms), Current Measured (A), Velocity Measured (rpm)", "0, 0, 2",
                                        "0.05, 20, 22", "0.1, 40, 42", "0, 0, 2", "0.05, 20, 22", "0.1, 40, 42"}));
}

TEST_F(LegacyScopeRendererTest, DrawsFilePagesByRecordId)
{
    Channels(5);  // the live channels give way to the file's
    const std::vector<ImportScopeData::SignalInfo> signals{{"Current Measured", 30, "A"}};
    OfflineLegacyScopeRenderer renderer(&host, signals, 0.0, false);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(host.plot.channelCount(), 1);
    EXPECT_EQ(renderer.playbackPeriod(), 600);
    auto page = std::make_unique<IDataFileReader::Page>();
    for (std::int32_t id = 1; id <= 100; ++id)
        page->push_back({id, id * 0.05, {1.0}});
    // The ids start again: the rest follows on.
    page->push_back({1, 0.0, {1.0}});
    page->push_back({2, 0.05, {1.0, 2.0}});  // malformed: the page ends here
    renderer.render(std::move(page));
    // Fatal on a mismatch, because the checks below index up to point 100. The 100 records and the
    // restarted id 1 make 101 points, the last at x 101; the record with two values for one signal
    // is dropped.
    ASSERT_EQ(host.plot.channelPointCount(0), 101);
    EXPECT_DOUBLE_EQ(Channel(0)->data()->at(0)->key, 1.0);
    EXPECT_DOUBLE_EQ(Channel(0)->data()->at(100)->key, 101.0);

    // Slow traces: samples per division from the time per division.
    struct Case {
        double spacing;
        double lastX;
    };
    for (const Case& c : {Case{2.0, 9.0 * 100.0 / 100.0}, Case{3.0, 9.0 * 100.0 / 70.0}}) {
        // A new renderer on the same host starts with an empty channel, hence 10 points and not
        // 111.
        OfflineLegacyScopeRenderer slow(&host, signals, 20.0, true);
        auto ten = std::make_unique<IDataFileReader::Page>();
        for (std::int32_t id = 1; id <= 10; ++id)
            ten->push_back({id, id * c.spacing, {1.0}});
        slow.render(std::move(ten));
        ASSERT_EQ(host.plot.channelPointCount(0), 10);
        // Ten records span nine steps: 9 x 100 / 100 = 9 at a spacing of 2.0, and 9 x 100 / 70,
        // about 12.86, at 3.0.
        EXPECT_NEAR(Channel(0)->data()->at(9)->key, c.lastX, 1e-9) << c.spacing;
    }

    // With no signals there is nothing to draw, so the renderer reports itself invalid.
    OfflineLegacyScopeRenderer empty(&host, {}, 0.0, false);
    EXPECT_FALSE(empty.isValid());
}

TEST_F(LegacyScopeRendererTest, WithoutARegisteredViewNothingIsDrawnOrHandedOut)
{
    ClassicHost other;
    ScopePlotAccess& access = ScopePlotAccess::Instance();
    access.clearView(&other);
    EXPECT_EQ(access.plot(), &host.plot) << "only the registered view forgets itself";
    // The fixture's destructor clears the same host once more, so a repeated clear has to be
    // harmless.
    access.clearView(&host);
    EXPECT_EQ(access.plot(), nullptr);
    EXPECT_EQ(access.addChannel(), -1);
    access.removeAllChannels();
    // The host still offers its plot through legacyPlot(), yet the missing registration alone
    // keeps both renderers from creating channels.
    LegacyScopeRenderer renderer(&host);
    const TraceCopy trace = Trace(0, {30}, 10);
    renderer.draw(&trace);
    OfflineLegacyScopeRenderer offline(&host, {{"Current Measured", 30, "A"}}, 0.0, false);
    EXPECT_FALSE(offline.isValid());
    EXPECT_EQ(host.plot.channelCount(), 0);
}

}  // namespace
}  // namespace jov::setup::qor
