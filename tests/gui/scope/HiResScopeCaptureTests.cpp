// The high-resolution scope end to end on the simulated drive's acquisition module while the motor
// moves: the view's own widgets set the capture up, the drive jogs the motor for the velocity
// steps, and what the chart draws is checked against the level and location that were set.

#include "gui/scope/HiResScopeView.h"

#include "ScopeDriveFixture.h"
#include "ScopeMenuClicks.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/commanders/JogCommander.h"
#include "control/modes/BridgeControllers.h"
#include "daq/data/CsvDataReader.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/ScopeRecorder.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/SignalMenus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>
#include <optional>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
namespace cfg = motion::drive::config;
using mfcext::mvc::FindControl;
using View = HiResScopeView;
using Pane = HiResScopeSetupPane;

using guitest::kVelocityMeasured;
using guitest::kVelocityTarget;
constexpr double kJogCountsPerSecond = 65536.0;                       // a turn a second
constexpr double kJogCountsPerCycle = kJogCountsPerSecond / 10000.0;  // at the velocity-loop rate

// One capture as the chart shows it: the measured velocity's samples in display units, their
// times and the chart's time window.
struct Capture {
    std::vector<double> times;
    std::vector<double> values;
    double windowStart = 0.0;
    double windowEnd = 0.0;
    // The first sample at or above the level after one below it; none without such a rise.
    std::optional<std::size_t> Rise(double level) const
    {
        for (std::size_t i = 1; i < values.size(); ++i)
            if (values[i - 1] < level && values[i] >= level)
                return i;
        return std::nullopt;
    }
};

class HiResScopeCaptureTest : public guitest::ScopeDriveFixture {
protected:
    // Position over the velocity loop, where the drive jogs; jog 0 at a turn a second, reached
    // from rest in about 30 ms: a velocity step whose levels are crossed a few samples apart. It
    // slows down within a sample, so that the measured velocity, whose counts jitter by one a
    // cycle, never rises through a level on the way down.
    static void SetUpTestSuite()
    {
        StartDrive([](motion::drivesim::CatalogueDrive& drive) {
            drive.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
                std::uint16_t word = 0;
                return editor.getValue<std::uint16_t>(cfg::kActiveModeState, 0, word) &&
                       editor.setValue<std::uint16_t>(cfg::kActiveModeState, 0,
                                                      static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1)) &&
                       editor.setValue<double>(cfg::kJoggingConfig, 0, 0.02) &&
                       editor.setValue<double>(cfg::kJoggingConfig, 1, 2.0) &&
                       editor.setValue<double>(cfg::kJoggingConfig, 2, kJogCountsPerCycle);
            });
        });
    }
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        engine.reset();  // the view makes its own
        jog = std::make_unique<motion::host::control::JogCommander>(session->GetDriveController());
        // The jog's speed in the scope's units, and the level half way up the step.
        velocity = daq::CreateSignal(daq::ToHiResSignalId(kVelocityMeasured), ScalingOfDrive());
        velocity->SetRawValue(std::llround(kJogCountsPerCycle * 65536.0));
        jogSpeed = velocity->GetValue();
    }
    void TearDown() override
    {
        shared_->served->drive.Faults().SetSettings({});
        StopJog();
        jog.reset();
        view.reset();
        ScopeDriveFixture::TearDown();
    }
    daq::SignalScaling ScalingOfDrive()
    {
        std::unique_ptr<daq::IDataAcquisition> probe;
        daq::CreateDataAcquisition(probe, daq::IDataAcquisition::kDrive,
                                   &session->GetDriveController()->GetHostResources());
        return probe->GetSignalScaling();
    }
    void Open(bool velocityPreset = true)
    {
        view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        view->resize(1200, 700);
        view->show();
        ASSERT_NE(view->engine(), nullptr);
        if (!velocityPreset)
            return;
        // The velocity preset's channels, from the channel list's presets.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CCustomPresetOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        view->channelList()->presetsMenu()->actions().at(1)->trigger();
        ASSERT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{kVelocityTarget, kVelocityMeasured}));
        // Triggered on the measured velocity, chosen from the source menu.
        QMenu* menu = view->setupPane()->signalMenus().menu(view->setupPane()->isAdvancedMenu());
        guitest::WhenOpen(menu, [menu] { guitest::ClickItem(*menu, kVelocityMeasured); });
        FindControl<QPushButton>(view->setupPane(), Pane::IdTrigger1Source)->click();
        ASSERT_EQ(settings.trigger.triggerSource1, kVelocityMeasured);
    }
    // Types the level in display units into trigger 1's edit, as its scale row shows it.
    void TypeLevel(double level)
    {
        const double factor = ScopeSettings::scaleRow(settings.channelRecord(kVelocityMeasured).scaleStep).factor;
        guitest::Type(Edit(Pane::IdTrigger1Level), QString::number(level / factor, 'f', 3));
        ASSERT_NEAR(settings.triggerLevel1, level, std::fabs(level) * 1e-3);
    }
    void StartJog(bool forwards = true)
    {
        ASSERT_TRUE(jog->GetBridgeController()->SetEnable(true));
        ASSERT_TRUE(jog->Start(0, forwards));
    }
    void StopJog()
    {
        if (jog && jog->IsJogging())
            jog->Stop();
        if (jog)
            jog->GetBridgeController()->SetEnable(false);
    }
    ScopeChart& Chart() { return *FindControl<ScopeChart>(view.get(), View::IdChart); }
    QComboBox* Combo(int id) { return FindControl<QComboBox>(view->setupPane(), id); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(view->setupPane(), id); }
    // The channel (the measured velocity unless given) as drawn, back in display units.
    Capture Drawn(std::int32_t channel = kVelocityMeasured)
    {
        Capture capture;
        int index = -1;
        QCPGraph* series = Chart().findSeries(daq::ToHiResSignalId(channel), index);
        if (series == nullptr || series->data()->isEmpty())
            return capture;
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(settings.channelRecord(channel).scaleStep);
        for (auto point = series->data()->constBegin(); point != series->data()->constEnd(); ++point) {
            capture.times.push_back(point->key);
            capture.values.push_back(point->value * scale.factor * scale.number / 2.0);
        }
        capture.windowStart = Chart().plot()->xAxis->range().lower;
        capture.windowEnd = Chart().plot()->xAxis->range().upper;
        return capture;
    }
    // Samples a drive buffer holds with the two velocity channels (4 bytes each).
    static std::size_t SamplesPerBuffer()
    {
        using motion::drivesim::ScopeRecorder;
        return (ScopeRecorder::kBlockSize - ScopeRecorder::kRecordsStart) / (ScopeRecorder::kRecordHeaderBytes + 8);
    }
    // The trigger threshold the drive holds for trigger 1 (0x2100/4), raw.
    std::int64_t DriveThreshold()
    {
        std::vector<std::uint8_t> value;
        drive->Read({0x2100, 4}, value);
        std::uint64_t threshold = 0;
        for (int byte = 0; byte < 8 && 8 + byte < static_cast<int>(value.size()); ++byte)
            threshold |= static_cast<std::uint64_t>(value[8 + byte]) << (8 * byte);
        return static_cast<std::int64_t>(threshold);
    }
    // The drive's acquisition has its pre-trigger samples and waits for the trigger.
    bool DriveWaitsForTrigger()
    {
        std::vector<std::uint8_t> status;
        drive->Read({0x2100, 1}, status);
        return !status.empty() &&
               status[0] == static_cast<std::uint8_t>(motion::drivesim::ScopeRecorder::RuntimeMode::WaitingForTrigger);
    }
    // The motor's velocity as the drive measures it, counts a second.
    double DriveVelocity()
    {
        return drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [](motion::drivesim::MotionSimulation& motion) { return motion.Signals().velocity; });
        });
    }
    std::int64_t RawLevel(double level) { return velocity->SetValue(level); }
    // The capture shows the step rising through the level at the location, the motor at the jog's
    // speed after it and, where the test knows it, at the speed it came from at the start.
    void ExpectTriggeredAt(const Capture& capture, double level, double location, std::optional<double> from)
    {
        ASSERT_GT(capture.values.size(), SamplesPerBuffer() / 2);
        const std::optional<std::size_t> rise = capture.Rise(level);
        ASSERT_TRUE(rise.has_value()) << "no rise through " << level;
        const double expected = location * static_cast<double>(SamplesPerBuffer());
        EXPECT_NEAR(static_cast<double>(*rise), expected, 1.0) << "level " << level;
        // The trigger stands at the location's share of the window shown.
        const double share = (capture.times[*rise] - capture.windowStart) / (capture.windowEnd - capture.windowStart);
        EXPECT_NEAR(share, location, 0.02) << "window " << capture.windowStart << " to " << capture.windowEnd;
        if (from) {
            EXPECT_NEAR(capture.values.front(), *from, jogSpeed / 10) << "before the step";
        }
        EXPECT_NEAR(capture.values.back(), jogSpeed, jogSpeed / 10) << "at speed after it";
    }

    std::unique_ptr<View> view;
    std::unique_ptr<motion::host::control::JogCommander> jog;
    daq::SignalPtr velocity;
    double jogSpeed = 0.0;
    ScopeSettings& settings = ScopeSettings::Instance();
};

// Single trigger: nothing is drawn until Run; then the one capture around the step, which
// triggered at the level and the location set, and nothing after it.
TEST_F(HiResScopeCaptureTest, ASingleCaptureOfAVelocityStepTriggersAtTheLevelAndLocationSet)
{
    Open();
    guitest::Choose(Combo(Pane::IdMode), "Single");
    TypeLevel(jogSpeed / 2);
    guitest::Type(Edit(Pane::IdLocation), "30");
    EXPECT_EQ(Edit(Pane::IdLocation)->text(), "30%");
    EXPECT_EQ(DriveThreshold(), RawLevel(settings.triggerLevel1))
        << "the level typed (three decimals), in the drive's raw units";
    auto* run = FindControl<QPushButton>(view->setupPane(), Pane::IdRunStop);
    ASSERT_EQ(run->text(), "Run");
    EXPECT_FALSE(view->engine()->IsCollecting()) << "a single capture waits for Run";
    run->click();
    ASSERT_TRUE(view->engine()->IsCollecting());
    // The pre-trigger samples fill with the motor at rest before the step comes.
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveWaitsForTrigger(); }, 5000));
    StartJog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Drawn().values.empty(); }, 20000));
    const Capture first = Drawn();
    ExpectTriggeredAt(first, jogSpeed / 2, 0.30, 0.0);
    // The capture is over: Run arms the next one, which is drawn in place of the first.
    ASSERT_TRUE(QTest::qWaitFor([run] { return run->text() == "Run"; }, 5000));
    EXPECT_FALSE(view->engine()->IsCollecting());
    // Backwards at the jog's speed, so that the next step forwards rises through the level again.
    ASSERT_TRUE(jog->Start(0, false));
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveVelocity() < -0.9 * kJogCountsPerSecond; }, 5000));
    EXPECT_EQ(Drawn().values, first.values) << "nothing more until Run";
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Drawn().values.empty() && DriveWaitsForTrigger(); }, 5000));
    ASSERT_TRUE(jog->Start(0, true));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Drawn().values.empty(); }, 20000));
    ExpectTriggeredAt(Drawn(), jogSpeed / 2, 0.30, -jogSpeed);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// Normal trigger: each step rising through the level brings a capture of its own, drawn in place of
// the one before, and no capture comes without one. The level marker dragged on the chart sets a
// new level: the acquisition restarts with it and the next step triggers there.
TEST_F(HiResScopeCaptureTest, NormalModeRedrawsOnEachTriggerAndADraggedLevelRestartsAtTheNewLevel)
{
    Open();
    ASSERT_EQ(Combo(Pane::IdMode)->currentText(), "Normal") << "the velocity preset's mode";
    TypeLevel(jogSpeed / 2);
    guitest::Type(Edit(Pane::IdLocation), "30");
    ASSERT_TRUE(view->engine()->IsCollecting());
    // Every capture that shows up on the chart, in order.
    std::vector<Capture> seen;
    const auto collect = [&] {
        Capture now = Drawn();
        if (!now.values.empty() && (seen.empty() || seen.back().values != now.values))
            seen.push_back(std::move(now));
    };
    const auto stepAndWait = [&](std::size_t captures) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return DriveWaitsForTrigger(); }, 5000));
        ASSERT_TRUE(jog->Start(0, true));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                collect();
                return seen.size() >= captures;
            },
            20000));
        // Running on at speed, and back: no rise, no new capture.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                collect();
                return DriveVelocity() > 0.9 * kJogCountsPerSecond;
            },
            5000));
        ASSERT_TRUE(jog->Start(0, false));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                collect();
                return DriveVelocity() < -0.9 * kJogCountsPerSecond;
            },
            5000));
        collect();
        EXPECT_EQ(seen.size(), captures) << "a capture without a trigger";
    };
    StartJog(false);
    stepAndWait(1);
    ExpectTriggeredAt(seen[0], jogSpeed / 2, 0.30, std::nullopt);
    stepAndWait(2);
    ExpectTriggeredAt(seen[1], jogSpeed / 2, 0.30, std::nullopt);

    // The marker dragged from half the speed down to a quarter of it.
    QCustomPlot* plot = Chart().plot();
    const int x = plot->axisRect()->center().x();
    const QPoint grab(x, static_cast<int>(plot->yAxis->coordToPixel(Chart().triggerLevel(0))));
    const QPoint drop(x, grab.y() + (static_cast<int>(plot->yAxis->coordToPixel(0.0)) - grab.y()) / 2);
    const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(settings.channelRecord(kVelocityMeasured).scaleStep);
    const double dropped = plot->yAxis->pixelToCoord(drop.y()) * 0.5 * scale.number * scale.factor;
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(plot, QPoint(x, (grab.y() + drop.y()) / 2));
    QTest::mouseMove(plot, drop);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, drop);
    EXPECT_NEAR(settings.triggerLevel1, dropped, std::fabs(dropped) * 1e-6);
    EXPECT_NEAR(dropped, jogSpeed / 4, jogSpeed / 20);
    EXPECT_EQ(DriveThreshold(), RawLevel(settings.triggerLevel1));
    EXPECT_TRUE(view->engine()->IsCollecting()) << "restarted";
    stepAndWait(3);
    ExpectTriggeredAt(seen[2], dropped, 0.30, std::nullopt);
    EXPECT_GT(seen[2].Rise(jogSpeed / 2).value_or(0), seen[2].Rise(dropped).value_or(0)) << "triggered lower";
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// Two triggers: the measured velocity rising through half the jog's speed, and the velocity
// target, which leads it, at or above a quarter of the speed. Each step forwards brings a capture
// at the first one's crossing, the target at or above its level there; the pane says how the two
// combine. The target's level is below the measured one's: the measured counts jitter by one a
// cycle (15 % of the speed), so they can first read above half the speed while the target is
// still a little below it, and a sample later stay above it for good. Which of the two comes
// first depends on where the step falls between two samples, and with both levels at half the
// speed the step can then pass without a crossing that the target qualifies.
TEST_F(HiResScopeCaptureTest, TwoTriggersCaptureTheFirstOnesCrossingWhileTheSecondHolds)
{
    Open();
    Pane& pane = *view->setupPane();
    TypeLevel(jogSpeed / 2);
    guitest::Type(Edit(Pane::IdLocation), "30");
    FindControl<QCheckBox>(&pane, Pane::IdEnableTrigger2)->click();
    QMenu* menu = pane.signalMenus().menu(pane.isAdvancedMenu());
    guitest::WhenOpen(menu, [menu] { guitest::ClickItem(*menu, kVelocityTarget); });
    FindControl<QPushButton>(&pane, Pane::IdTrigger2Source)->click();
    ASSERT_EQ(settings.trigger.triggerSource2, kVelocityTarget);
    const double factor = ScopeSettings::scaleRow(settings.channelRecord(kVelocityTarget).scaleStep).factor;
    guitest::Type(Edit(Pane::IdTrigger2Level), QString::number(jogSpeed / 4 / factor, 'f', 3));
    auto* combination = FindControl<QLabel>(&pane, Pane::IdTrigger2Combination);
    EXPECT_TRUE(combination->isVisibleTo(&pane));
    EXPECT_TRUE(combination->text().startsWith("Trigger 1 AND Trigger 2")) << qPrintable(combination->text());
    ASSERT_EQ(Combo(Pane::IdMode)->currentText(), "Normal");
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));

    StartJog(false);
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return DriveVelocity() < -0.9 * kJogCountsPerSecond; }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return DriveWaitsForTrigger(); }, 5000)) << "step " << step;
        const Capture before = Drawn();
        ASSERT_TRUE(jog->Start(0, true));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const Capture now = Drawn();
                return !now.values.empty() && now.values != before.values;
            },
            20000))
            << "step " << step << ": the two triggers never fired";
        // At the location (within a sample) the measured velocity rises through its level with
        // the target at or above its own.
        const Capture measured = Drawn();
        const Capture target = Drawn(kVelocityTarget);
        const double level = jogSpeed / 2;
        const double targetLevel = jogSpeed / 4;
        const auto location = static_cast<std::size_t>(std::lround(0.30 * static_cast<double>(SamplesPerBuffer())));
        ASSERT_EQ(measured.values.size(), target.values.size());
        ASSERT_LT(location + 1, measured.values.size());
        bool fired = false;
        for (std::size_t i = location - 1; i <= location + 1; ++i)
            fired = fired || (measured.values[i - 1] < level && measured.values[i] >= level &&
                              target.values[i] >= targetLevel * (1 - 1e-3));
        EXPECT_TRUE(fired) << "step " << step << ": no crossing at the location with the target at its level";
        EXPECT_NEAR(measured.values.back(), jogSpeed, jogSpeed / 10) << "step " << step;
        ASSERT_TRUE(jog->Start(0, false));
    }
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A bit trigger picked as a user does: the trigger menu's advanced form, "Software Disable" ticked
// and the menu left by Escape, level 1. Each software disable of the drive (its bridge
// controller's write, as the Disable button sends it) brings a capture whose bit channel rises at
// the horizontal location; an enable (the bit falling) brings none. In Normal every disable, in
// Single the one after Run.
TEST_F(HiResScopeCaptureTest, ABitTriggerCapturesEachSoftwareDisableAtTheLocation)
{
    constexpr std::int32_t kSoftwareDisable = 1082;
    Open();
    view->channelList()->AddChannel(kSoftwareDisable);
    Pane& pane = *view->setupPane();
    QMenu* advanced = pane.signalMenus().menu(true);
    QMenu* basic = pane.signalMenus().menu(false);
    guitest::WhenOpen(basic, [basic, advanced] {
        guitest::WhenOpen(advanced, [advanced] {
            guitest::ClickItem(*advanced, kSoftwareDisable);
            for (int open = 0; open < 3 && QApplication::activePopupWidget() != nullptr; ++open)
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        });
        guitest::ClickItem(*basic, SignalMenus::kAdvancedCommand);
    });
    FindControl<QPushButton>(&pane, Pane::IdTrigger1Source)->click();
    ASSERT_EQ(settings.trigger.triggerSource1, kSoftwareDisable) << "one bit ticked is the source itself";
    EXPECT_EQ(FindControl<QLabel>(&pane, Pane::IdTrigger1SlopeLabel)->text(), "TimeQual:");
    guitest::Type(Edit(Pane::IdTrigger1Level), "1");
    EXPECT_EQ(settings.triggerLevel1, 1.0);
    guitest::Type(Edit(Pane::IdLocation), "30");
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    // Velocity target and measured (4 bytes each) and the status word of the bit (2).
    using motion::drivesim::ScopeRecorder;
    const std::size_t samples =
        (ScopeRecorder::kBlockSize - ScopeRecorder::kRecordsStart) / (ScopeRecorder::kRecordHeaderBytes + 10);
    const auto bit = [this] {
        std::vector<double> values;
        int index = -1;
        if (QCPGraph* series = Chart().findSeries(kSoftwareDisable, index); series != nullptr)
            for (auto point = series->data()->constBegin(); point != series->data()->constEnd(); ++point)
                values.push_back(point->value);
        return values;
    };
    // The capture's bit channel: low, then high from the sample at the location on. A capture,
    // Single's as Normal's, is the drive's buffer around the trigger: the window shows it whole,
    // the rise at the location's share of it.
    const auto expectRiseAtTheLocation = [&](const std::vector<double>& values, const char* mode) {
        ASSERT_EQ(values.size(), samples) << mode;
        const auto rise = static_cast<std::size_t>(
            std::find_if(values.begin(), values.end(), [&](double v) { return v != values.front(); }) - values.begin());
        EXPECT_NEAR(static_cast<double>(rise), 0.30 * static_cast<double>(samples), 1.0) << mode;
        ASSERT_LT(rise, values.size()) << mode;
        int index = -1;
        const QCPGraph* series = Chart().findSeries(kSoftwareDisable, index);
        const QCPRange window = Chart().plot()->xAxis->range();
        const double riseTime = (series->data()->constBegin() + static_cast<int>(rise))->key;
        EXPECT_NEAR((riseTime - window.lower) / window.size(), 0.30, 0.02) << mode;
        EXPECT_GT(values[rise], values.front()) << mode << ": the bit rises";
        EXPECT_TRUE(std::all_of(values.begin() + static_cast<std::ptrdiff_t>(rise), values.end(), [&](double v) {
            return v == values[rise];
        })) << mode;
    };
    auto* bridge = jog->GetBridgeController();
    // Enabled for longer than a capture lasts (200 samples at 100 usec), so that the samples
    // before the trigger are all of the enabled drive.
    const auto enable = [&] {
        ASSERT_TRUE(bridge->SetEnable(true));
        QTest::qWait(100);
    };
    const auto disableAndWait = [&](const char* mode) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return DriveWaitsForTrigger(); }, 5000)) << mode;
        ASSERT_TRUE(bridge->SetEnable(false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bit().empty(); }, 20000)) << mode;
        expectRiseAtTheLocation(bit(), mode);
    };

    ASSERT_EQ(Combo(Pane::IdMode)->currentText(), "Normal");
    enable();
    disableAndWait("Normal");
    const std::vector<double> first = bit();
    // Enabled again: the bit falls, which is no trigger; the next disable is.
    enable();
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveWaitsForTrigger(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(bit(), first) << "a capture on the enable";
    disableAndWait("Normal, again");

    guitest::Choose(Combo(Pane::IdMode), "Single");
    enable();
    auto* run = FindControl<QPushButton>(&pane, Pane::IdRunStop);
    ASSERT_EQ(run->text(), "Run");
    run->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bit().empty(); }, 5000));
    disableAndWait("Single");
    ASSERT_TRUE(QTest::qWaitFor([run] { return run->text() == "Run"; }, 5000));
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// Roll mode on a link too slow for its rate: the drive's buffers overflow, the engine reports the
// lost buffer (code 100), and the view restarts at a rate the link was seen to carry, where the
// samples come in again. Two such reports of the engine have brought this Roll run to 5 msec
// already, and said so once: the run's later slowing down is shown by its rate alone.
TEST_F(HiResScopeCaptureTest, ALinkTooSlowForTheRollRateRestartsWhereTheLinkKeepsUp)
{
    Open();
    // Positions and currents beside the velocities: a buffer holds 137 samples, 0.7 s at 5 msec.
    for (std::int32_t channel : {5, 9, 25, 30})
        view->channelList()->AddChannel(channel);
    guitest::Choose(Combo(Pane::IdMode), "Roll");
    for (const char* rate : {"2 msec", "5 msec"}) {
        std::thread worker([this] { view->OnErrorCode(100); });
        worker.join();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Combo(Pane::IdSampleRate)->currentText() == rate; }, 10000));
    }
    ASSERT_EQ(BoxTexts(), QStringList{"Data Collection Failed.\nThe Network connection is too slow.\nData "
                                      "Acquisition restarted at a lower SampleRate: 2 msec a sample."});
    app.boxes.clear();
    ASSERT_TRUE(view->engine()->IsCollecting());
    // Every reply of the drive held back, though not past the link's time-out: a buffer takes
    // longer to read than the next one to fill.
    motion::drivesim::FaultSettings slow;
    slow.delayFraction = 1.0;
    slow.delayTime = std::chrono::milliseconds(250);
    shared_->served->drive.Faults().SetSettings(slow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return settings.rateCode != 6; }, 30000));
    shared_->served->drive.Faults().SetSettings({});
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_GE(settings.rateCode, 7);
    EXPECT_EQ(settings.rollRateCode, settings.rateCode);
    EXPECT_EQ(Combo(Pane::IdSampleRate)->currentIndex(), settings.rateCode - 4);
    EXPECT_TRUE(view->engine()->IsCollecting());
    std::vector<std::uint8_t> mode;
    drive->Read({0x2100, 2}, mode);
    ASSERT_EQ(mode.size(), 2u);
    EXPECT_EQ(mode[1], settings.rateCode) << "the drive samples at the rate shown";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Drawn().values.empty(); }, 10000));
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A recorded file shown in place of the live data hides the cursors; back on live data the
// channel cursors still chosen are there again to be dragged.
TEST_F(HiResScopeCaptureTest, ChannelCursorsComeBackWithTheLiveData)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view.get(), View::IdCursor1Signal), "Channel1: Velocity Target");
    ASSERT_TRUE(Chart().channelCursors(0).isShown());
    view->setFileChooser([](bool) { return QStringLiteral(QOR_SCOPE_FIXTURES "/hires-two-captures.csv"); });
    FindControl<QPushButton>(view.get(), View::IdImport)->click();
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_FALSE(Chart().channelCursors(0).isShown());
    FindControl<QPushButton>(view.get(), View::IdLiveData)->click();
    EXPECT_EQ(FindControl<QComboBox>(view.get(), View::IdCursor1Signal)->currentText(), "Channel1: Velocity Target");
    EXPECT_TRUE(Chart().channelCursors(0).isShown());
    EXPECT_FALSE(Chart().channelCursors(1).isShown());
}

// On the factory drive (its encoder's 65536 counts a turn) a turn a second is 1 rps wherever the
// scope shows the measured velocity: the trigger level and its unit, the channel cursor's
// read-out, and a Data Capture file, read back, whose velocity column is in rps and reads about 1
// while the motor jogs a turn a second, and whose position column in rev grows a turn a second.
TEST_F(HiResScopeCaptureTest, ATurnASecondReadsOneRpsInTheTriggerLevelTheCursorAndTheCapturedFile)
{
    constexpr std::int32_t kPositionMeasured = 9;
    Open();
    view->channelList()->AddChannel(kPositionMeasured);
    guitest::Choose(Combo(Pane::IdMode), "Auto");
    EXPECT_NEAR(jogSpeed, 1.0, 1e-6) << "a turn a second in the scope's units";
    EXPECT_EQ(FindControl<QLabel>(view->setupPane(), Pane::IdTrigger1Unit)->text().toStdString(), "rps");
    TypeLevel(0.5);
    EXPECT_EQ(DriveThreshold(), std::llround(0.5 * kJogCountsPerCycle * 65536.0)) << "half a turn a second, raw";
    guitest::Choose(FindControl<QComboBox>(view.get(), View::IdCursor1Signal), "Channel2: Velocity Measured");
    EXPECT_TRUE(FindControl<QLineEdit>(view.get(), View::IdCursor1Value)->text().endsWith(QStringLiteral(" rps")))
        << qPrintable(FindControl<QLineEdit>(view.get(), View::IdCursor1Value)->text());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("capture.csv"));
    view->setFileChooser([path](bool) { return path; });
    StartJog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveVelocity() > 0.95 * kJogCountsPerSecond; }, 5000));
    FindControl<QPushButton>(view.get(), View::IdDataCapture)->click();
    ASSERT_TRUE(view->capturing()) << qPrintable(BoxTexts().join("|"));
    daq::CsvCapture file;
    std::string refused;
    const auto read = [&] {
        std::ifstream in(path.toStdString());
        try {
            file = daq::ReadCsvCapture(in);
            refused.clear();
        } catch (const std::exception& error) {
            file = {};  // a line still being written
            refused = error.what();
        }
        return file.rows.size() >= SamplesPerBuffer();
    };
    ASSERT_TRUE(QTest::qWaitFor(read, 20000))
        << file.rows.size() << " rows; " << refused << "; collecting " << view->engine()->IsCollecting() << "; drawn "
        << Drawn().values.size() << "; " << qPrintable(BoxTexts().join("|"));
    FindControl<QPushButton>(view.get(), View::IdDataCapture)->click();
    ASSERT_FALSE(view->capturing());
    read();
    const auto column = [&file](const std::string& name) {
        for (std::size_t i = 0; i < file.columns.size(); ++i)
            if (file.columns[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    const int velocityColumn = column("Velocity Measured");
    const int positionColumn = column("Position Measured");
    ASSERT_GE(velocityColumn, 0);
    ASSERT_GE(positionColumn, 0);
    EXPECT_EQ(file.columns[static_cast<std::size_t>(velocityColumn)].unit, "rps");
    EXPECT_EQ(file.columns[static_cast<std::size_t>(positionColumn)].unit, "rev");
    double sum = 0.0;
    for (const auto& row : file.rows)
        sum += row.values[static_cast<std::size_t>(velocityColumn)];
    // The measured velocity jitters by a count a cycle (0.15 rps) about the jog's turn a second.
    EXPECT_NEAR(sum / static_cast<double>(file.rows.size()), 1.0, 0.05) << "rps";
    // Over the first buffer (each buffer's times start again).
    std::size_t end = 1;
    while (end < file.rows.size() && file.rows[end].time > file.rows[end - 1].time)
        ++end;
    ASSERT_GT(end, 100u);
    const auto& first = file.rows.front();
    const auto& last = file.rows[end - 1];
    const double moved =
        last.values[static_cast<std::size_t>(positionColumn)] - first.values[static_cast<std::size_t>(positionColumn)];
    EXPECT_NEAR(moved / (last.time - first.time), 1.0, 0.05) << "rev a second";
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// Opened again, the scope shows the set-up its mode allows (the sample rate only shown, Run only in
// Single) and the channel cursors still chosen.
TEST_F(HiResScopeCaptureTest, TheViewOpensWithWhatItsModeAllowsAndTheCursorsChosen)
{
    Open(false);
    guitest::Choose(FindControl<QComboBox>(view.get(), View::IdCursor1Signal), "Channel1: Current Target");
    view->close();
    view.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open(false);
    EXPECT_FALSE(Combo(Pane::IdSampleRate)->isEnabled());
    EXPECT_FALSE(FindControl<QPushButton>(view->setupPane(), Pane::IdRunStop)->isEnabled()) << "Auto";
    EXPECT_FALSE(Edit(Pane::IdLocation)->isEnabled()) << "Auto";
    EXPECT_EQ(FindControl<QComboBox>(view.get(), View::IdCursor1Signal)->currentText(), "Channel1: Current Target");
    EXPECT_TRUE(Chart().channelCursors(0).isShown());
    EXPECT_FALSE(Chart().channelCursors(1).isShown());
    guitest::Choose(Combo(Pane::IdMode), "Single");
    EXPECT_TRUE(FindControl<QPushButton>(view->setupPane(), Pane::IdRunStop)->isEnabled());
}

}  // namespace
}  // namespace jov::setup::qor
