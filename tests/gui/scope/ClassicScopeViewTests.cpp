#include "ScaleEditChecks.h"
#include "ScopeDriveFixture.h"
#include "RpmUnits.h"
#include "ScopeFileFixture.h"
#include "SquareWave.h"
#include "control/commanders/DriveCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CScopeSetupPane.h"
#include "gui/scope/CScopeView.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/LegacyPlot.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/ScopeSetupEditor.h"
#include "gui/scope/SpinButtons.h"
#include "gui/scope/WaveFormGeneratorEditor.h"
#include "model/DriveModel.h"
#include "model/status/Trace.h"
#include "transfer/status/ScopeTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numbers>
#include <sstream>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using ClassicView = CScopeView;
constexpr std::int32_t kTraceMeasuredVelocity = 20;
constexpr std::int32_t kTraceCurrentTarget = 25;
constexpr std::int32_t kTraceCurrentMeasured = 30;

// Records what the plot tells the set-up pane while the trigger level is dragged.
struct LevelRecorder : ILegacyPlotUpdateSubscriber {
    void OnLevelDragged(double level) override { dragged.push_back(level); }
    void OnLevelDropped(double level) override { dropped.push_back(level); }
    std::vector<double> dragged;
    std::vector<double> dropped;
};

// The classic scope on a drive of protocol index 17, its configuration 0 in the velocity loop.
class ClassicScopeViewTest : public guitest::ScopeDriveFixture, public guitest::ScopeFileFolder {
protected:
    static void SetUpTestSuite() { StartDrive({}, 17); }
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        guitest::RunTheVelocityLoop(*session);
        commander = std::make_unique<motion::host::control::WaveformCommander>(session->GetDriveController());
        view = std::make_unique<ClassicView>(formSession.get());
        view->OnInitialUpdate();
        view->resize(1300, 750);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        commander->StopTestMode(commander->CanCommand());
        commander.reset();
        ScopeDriveFixture::TearDown();
    }
    LegacyPlot& Plot() { return *view->legacyPlot(); }
    // The settings the acquisition wrote last: a copy, since its thread changes them.
    motion::drive::model::status::Trace Applied() { return session->GetDriveModel0()->GetStatus().trace; }
    int ChannelOf(std::int32_t signal)
    {
        const std::vector<std::int32_t> channels = view->channelList()->channels();
        const auto at = std::find(channels.begin(), channels.end(), signal);
        return at == channels.end() ? -1 : static_cast<int>(at - channels.begin());
    }
    void Choose(QWidget* pane, int id, const QString& text)
    {
        auto* combo = FindControl<QComboBox>(pane, id);
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << qPrintable(text);
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }
    bool TracesArrive(int count)
    {
        const int start = view->tracesDrawn();
        return QTest::qWaitFor([&] { return view->tracesDrawn() >= start + count; }, 20000);
    }
    // Drags the second line of the trigger level to the position (percent of the plot's height).
    void DragTriggerLevel(double to)
    {
        QCustomPlot* plot = Plot().plot();
        const QRect area = plot->axisRect()->rect();
        const double from = Plot().limitPosition(ClassicView::TriggerLimit, 1);
        const int x = area.center().x();
        const auto yOf = [&](double position) {
            return static_cast<int>(area.bottom() - position * area.height() / 100.0);
        };
        QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(x, yOf(from)));
        QMouseEvent move(QEvent::MouseMove, QPointF(x, yOf(to)), plot->mapToGlobal(QPointF(x, yOf(to))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(x, yOf(to)));
    }
    // The status code of the drive's trace as the acquisition read it last (0: capture complete).
    unsigned TraceStatusRead()
    {
        unsigned int status = 0;
        if (motion::drive::config::CacheEditor* editor =
                shared_->transferHost.GetCacheEditor(session->GetDriveController()))
            editor->getValue<unsigned int>(motion::drive::transfer::status::kScopeTraceObject, 0, status);
        return status & 0xFFFFu;
    }
    // The x of the channel's rising edges as the plot drew them.
    std::vector<double> RisingEdges(int channel)
    {
        QCPGraph* graph = Plot().plot()->graph(channel);
        std::vector<double> xs;
        std::vector<double> ys;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            xs.push_back(it->key);
            ys.push_back(it->value);
        }
        return guitest::RisingEdges(xs, ys);
    }
    // The channel's samples back in the user's units from the plot's half divisions, with their x.
    std::vector<std::pair<double, double>> UserValues(int channel, std::int32_t signal)
    {
        const ScopeSettings::ChannelRecord& record = ScopeSettings::Instance().channelRecord(signal);
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(record.scaleStep);
        std::vector<std::pair<double, double>> values;
        QCPGraph* graph = Plot().plot()->graph(channel);
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            values.emplace_back(it->key, it->value * scale.factor * scale.number / 2.0 - scale.factor * record.offset);
        return values;
    }
    int ChannelAdded(std::int32_t signal)
    {
        if (ChannelOf(signal) < 0)
            view->channelList()->AddChannel(signal);
        return ChannelOf(signal);
    }
    void StartSquareWave(double hertz, double amplitude)
    {
        guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, hertz, amplitude);
    }

    std::unique_ptr<motion::host::control::WaveformCommander> commander;
    std::unique_ptr<ClassicView> view;
};

// A 20 Hz velocity square wave seen at 20 msec a division: the 200 ms trace holds four periods,
// and the measured velocity rises a period apart within a sample. The time base is chosen just
// before the wave starts, while the acquisition still writes the set-up before it: the drive
// samples at the new rate all the same.
TEST_F(ClassicScopeViewTest, TheMeasuredVelocityOfASquareWaveShowsItsPeriod)
{
    ASSERT_FALSE(view->isOffline());
    ASSERT_NE(view->acquisition(), nullptr);
    if (ChannelOf(kTraceMeasuredVelocity) < 0)
        view->channelList()->AddChannel(kTraceMeasuredVelocity);
    const int channel = ChannelOf(kTraceMeasuredVelocity);
    ASSERT_GE(channel, 0);
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "20 msec");
    ASSERT_NO_FATAL_FAILURE(StartSquareWave(20.0, 20000.0));
    ASSERT_TRUE(TracesArrive(3));
    // The first traces may still show the motor before the wave reached it.
    std::vector<double> edges;
    for (int trace = 0; trace < 10 && edges.size() < 3; ++trace) {
        ASSERT_TRUE(TracesArrive(1));
        edges = RisingEdges(channel);
    }
    ASSERT_GE(edges.size(), 2u) << "a 200 ms trace holds four periods";
    // x runs 100 / location base a sample; a sample is (divider + 1) ticks of the sample clock.
    const double step = 100.0 / view->locationBase();
    const double sampleSeconds = (Applied().GetSampleDivider() + 1) / static_cast<double>(Applied().GetSampleClock());
    const double periodSamples = (1.0 / 20.0) / sampleSeconds;
    for (std::size_t i = 1; i < edges.size(); ++i)
        EXPECT_NEAR((edges[i] - edges[i - 1]) / step, periodSamples, 1.0) << "edge " << i;

    // The upper half of the wave, back in the user's units from the plot's half divisions: most
    // samples at the amplitude (the measured velocity steps by a count a velocity-loop cycle).
    std::vector<double> high;
    for (const auto& [x, value] : UserValues(channel, kTraceMeasuredVelocity)) {
        if (value > 0.0)
            high.push_back(value);
    }
    ASSERT_FALSE(high.empty());
    std::nth_element(high.begin(), high.begin() + static_cast<std::ptrdiff_t>(high.size() / 2), high.end());
    const double amplitude =
        view->waveformPane()->editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 20000.0);
    EXPECT_NEAR(high[high.size() / 2], amplitude, amplitude / 4) << "the measured velocity in the user's units";
}

// A 1 A current sine: the current target and the measured current both swing about 1 A either
// way, in amperes (the drive's trace codes of the two signals are its q-axis current target and
// measured current).
TEST_F(ClassicScopeViewTest, ACurrentSineReadsInAmperesAsTargetAndMeasured)
{
    const int target = ChannelAdded(kTraceCurrentTarget);
    const int measured = ChannelAdded(kTraceCurrentMeasured);
    ASSERT_GE(target, 0);
    ASSERT_GE(measured, 0);
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "20 msec");
    ASSERT_NO_FATAL_FAILURE(
        guitest::StartWave(*view->waveformPane(), *commander, "Current Loop", "Sinusoidal", 10.0, 1.0));
    ASSERT_TRUE(TracesArrive(3));
    const auto swing = [&](int channel, std::int32_t signal) {
        const auto values = UserValues(channel, signal);
        double low = 0.0;
        double high = 0.0;
        for (const auto& [x, value] : values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
        return std::pair{low, high};
    };
    const auto [targetLow, targetHigh] = swing(target, kTraceCurrentTarget);
    EXPECT_NEAR(targetHigh, 1.0, 0.1);
    EXPECT_NEAR(targetLow, -1.0, 0.1);
    const auto [measuredLow, measuredHigh] = swing(measured, kTraceCurrentMeasured);
    EXPECT_NEAR(measuredHigh, 1.0, 0.3);
    EXPECT_NEAR(measuredLow, -1.0, 0.3);

    // The plot exported from its menu and read back as a spreadsheet reads it: the time in ms at
    // the trace's sample period, each channel in amperes under its name.
    const std::string exported = Path("plot.csv");
    QString error;
    ASSERT_TRUE(Plot().exportCsv(QString::fromStdString(exported), error)) << qPrintable(error);
    std::ifstream in(exported);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "Time (ms), Current Target (A), Current Measured (A)");
    const double period = (Applied().GetSampleDivider() + 1) * 1000.0 / Applied().GetSampleClock();
    const std::vector<std::vector<double>> rows = guitest::ReadCsvRows(in);
    ASSERT_GT(rows.size(), 50u);
    double highest = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << "row " << i;
        if (i > 0) {
            ASSERT_NEAR(rows[i][0] - rows[i - 1][0], period, 1e-6) << "row " << i;
        }
        highest = std::max(highest, rows[i][1]);
    }
    EXPECT_NEAR(highest, targetHigh, 1e-6) << "the target's values as the plot drew them, in A";
}

// A 2 A, 50 Hz current sine on the shipped motor (0.1 Nm/A, 1e-4 kg m2): the torque swings the
// motor at 0.2 / (1e-4 x 2 pi 50) rad/s, about a turn a second either way, and it moves a
// thousandth of that in revolutions. The plot's export reads so in rps and rev, and so does the
// velocity's channel cursor.
TEST_F(ClassicScopeViewTest, ATwoAmpereSineAtFiftyHertzSwingsTheShippedMotorAboutATurnASecond)
{
    constexpr std::int32_t kTracePositionMeasured = 9;
    const int velocity = ChannelAdded(kTraceMeasuredVelocity);
    ASSERT_GE(velocity, 0);
    ASSERT_GE(ChannelAdded(kTracePositionMeasured), 0);
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "5 msec");
    ASSERT_NO_FATAL_FAILURE(
        guitest::StartWave(*view->waveformPane(), *commander, "Current Loop", "Sinusoidal", 50.0, 2.0));
    // The motor's speed swings about its mean once the wave's first periods have passed.
    ASSERT_TRUE(TracesArrive(4));
    const std::string exported = Path("swing.csv");
    QString error;
    ASSERT_TRUE(Plot().exportCsv(QString::fromStdString(exported), error)) << qPrintable(error);
    std::ifstream in(exported);
    std::string header;
    std::getline(in, header);
    std::vector<std::string> names;
    {
        std::stringstream fields(header);
        for (std::string field; std::getline(fields, field, ',');)
            names.push_back(field.substr(field.find_first_not_of(' ')));
    }
    const std::vector<std::vector<double>> rows = guitest::ReadCsvRows(in);
    ASSERT_GT(rows.size(), 50u);
    const auto column = [&](const std::string& name) {
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? std::size_t{0} : static_cast<std::size_t>(at - names.begin());
    };
    const std::size_t turns = column("Velocity Measured (rps)");
    const std::size_t revolutions = column("Position Measured (rev)");
    ASSERT_GT(turns, 0u) << header;
    ASSERT_GT(revolutions, 0u) << header;
    double low = rows.front()[turns];
    double high = low;
    // The turns the measured velocity adds up to over the trace (time in ms).
    double travelled = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        low = std::min(low, rows[i][turns]);
        high = std::max(high, rows[i][turns]);
        if (i > 0)
            travelled += (rows[i][turns] + rows[i - 1][turns]) / 2.0 * (rows[i][0] - rows[i - 1][0]) / 1000.0;
    }
    const double turnsPerSecond = 0.1 * 2.0 / (1e-4 * 2.0 * std::numbers::pi * 50.0) / (2.0 * std::numbers::pi);
    // The measured velocity steps by a count a velocity-loop cycle, some 0.15 rps.
    EXPECT_NEAR(high - low, 2.0 * turnsPerSecond, 0.3) << "rps, peak to peak";
    // The motor still drifts by the speed it had as the wave began: the position read in rev
    // moves as far as the velocity read in rps says.
    const double moved = rows.back()[revolutions] - rows.front()[revolutions];
    EXPECT_NEAR(moved, travelled, 0.002 + 0.1 * std::abs(travelled)) << "rev";
    Choose(view.get(), ClassicView::IdCursor1Signal, QStringLiteral("Channel%1: Velocity Measured").arg(velocity + 1));
    EXPECT_TRUE(FindControl<QLineEdit>(view.get(), ClassicView::IdCursor1Value)->text().endsWith(" rps"))
        << qPrintable(FindControl<QLineEdit>(view.get(), ClassicView::IdCursor1Value)->text());
}

// The velocity units changed on the units form while the scope runs: the plot draws on in the new
// units, and its channel row and its exported column say so.
TEST_F(ClassicScopeViewTest, AChangeOfUnitsWhileTheScopeRunsIsTakenUp)
{
    const int channel = ChannelAdded(kTraceMeasuredVelocity);
    ASSERT_GE(channel, 0);
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "20 msec");
    ASSERT_NO_FATAL_FAILURE(StartSquareWave(20.0, 60000.0));
    const double rps = view->waveformPane()->editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 60000.0);
    guitest::RpmVelocityUnits units(*formSession);
    ASSERT_NO_FATAL_FAILURE(units.Apply());

    const QString exported = QString::fromStdString(Path("units.csv"));
    std::string header;
    double highest = 0.0;
    const bool taken = QTest::qWaitFor(
        [&] {
            if (!TracesArrive(1))
                return false;
            QString error;
            if (!Plot().exportCsv(exported, error))
                return false;
            std::ifstream in(exported.toStdString());
            std::getline(in, header);
            std::size_t column = 0;
            {
                std::stringstream fields(header);
                std::size_t at = 0;
                for (std::string field; std::getline(fields, field, ','); ++at)
                    if (field.find("Velocity Measured") != std::string::npos)
                        column = at;
            }
            if (column == 0)
                return false;
            // The upper half of the wave, most samples at the amplitude.
            std::vector<double> high;
            for (std::string line; std::getline(in, line);) {
                std::vector<double> row;
                std::stringstream fields(line);
                for (std::string field; std::getline(fields, field, ',');)
                    row.push_back(std::stod(field));
                if (row.size() > column && row[column] > 0.0)
                    high.push_back(row[column]);
            }
            if (high.empty())
                return false;
            std::nth_element(high.begin(), high.begin() + static_cast<std::ptrdiff_t>(high.size() / 2), high.end());
            highest = high[high.size() / 2];
            return header.find("(rpm)") != std::string::npos && std::abs(highest - 60.0 * rps) < 15.0 * rps;
        },
        20000);
    EXPECT_TRUE(taken) << header << ": " << highest << " where " << 60.0 * rps << " rpm were due";
    const QTableWidget* list = view->channelList()->list();
    QString row;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 1) != nullptr && list->item(r, 1)->text() == "Velocity Measured")
            row = list->item(r, 2)->text();
    EXPECT_TRUE(row.endsWith(QStringLiteral("rpm"))) << qPrintable(row);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A trigger on the measured velocity (a 32-bit signal) in Normal: a 5 Hz square wave crosses the
// level five times a second, every trace comes and shows the rising crossing at the trigger's
// horizontal location.
TEST_F(ClassicScopeViewTest, ANormalTriggerOnTheMeasuredVelocityFiresAtTheLocation)
{
    const int channel = ChannelAdded(kTraceMeasuredVelocity);
    ASSERT_GE(channel, 0);
    CScopeSetupPane& pane = *view->setupPane();
    Choose(&pane, CScopeSetupPane::IdTimeDivision, "20 msec");
    // 6 counts a velocity-loop cycle; the level between 3 and 4, away from the measured velocity's
    // steps of a count a cycle.
    ASSERT_NO_FATAL_FAILURE(StartSquareWave(5.0, 60000.0));
    const double level = view->waveformPane()->editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 35000.0);
    pane.ChooseSource(kTraceMeasuredVelocity);
    const double factor =
        ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(kTraceMeasuredVelocity).scaleStep).factor;
    auto* levelEdit = FindControl<QLineEdit>(&pane, CScopeSetupPane::IdLevel);
    guitest::Type(levelEdit, QString::number(level / factor, 'g', 6));
    Choose(&pane, CScopeSetupPane::IdMode, "Normal");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Applied().GetMode() == motion::drive::model::status::Trace::kNormal; }, 5000));
    ASSERT_TRUE(TracesArrive(2)) << "the trigger never fired";

    const double step = 100.0 / view->locationBase();
    const double location = Applied().GetTriggerPosition() * step;
    const auto values = UserValues(channel, kTraceMeasuredVelocity);
    std::vector<double> crossings;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i - 1].second < level && values[i].second >= level)
            crossings.push_back(values[i].first);
    ASSERT_FALSE(crossings.empty());
    const auto nearest = std::min_element(crossings.begin(), crossings.end(), [&](double a, double b) {
        return std::abs(a - location) < std::abs(b - location);
    });
    EXPECT_NEAR(*nearest, location, 1.5 * step) << "the crossing is not at the trigger location";
}

// A 5 Hz velocity sine triggered on the measured velocity at 0 in Normal: with Slope Up every
// capture shows the velocity rising through the trigger location, with Down falling. The slope
// is judged on the samples captured over a tenth of a period on each side of the location, so
// that the measured velocity's steps of a count a cycle do not decide it.
TEST_F(ClassicScopeViewTest, TheSlopeChosenDecidesTheCrossingEveryNormalCaptureShows)
{
    const int channel = ChannelAdded(kTraceMeasuredVelocity);
    ASSERT_GE(channel, 0);
    CScopeSetupPane& pane = *view->setupPane();
    Choose(&pane, CScopeSetupPane::IdTimeDivision, "20 msec");
    CWaveFormGeneratorPane& generator = *view->waveformPane();
    generator.OnDriveConfigurationStored();
    guitest::Choose(FindControl<QComboBox>(&generator, CWaveFormGeneratorPane::IdTarget), "Velocity Loop");
    const double amplitude = generator.editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 60000.0);
    ASSERT_NO_FATAL_FAILURE(
        guitest::StartWave(*view->waveformPane(), *commander, "Velocity Loop", "Sinusoidal", 5.0, amplitude));
    pane.ChooseSource(kTraceMeasuredVelocity);
    guitest::Type(FindControl<QLineEdit>(&pane, CScopeSetupPane::IdLevel), QStringLiteral("0"));
    Choose(&pane, CScopeSetupPane::IdMode, "Normal");
    const double step = 100.0 / view->locationBase();
    for (const char* slope : {"Up", "Down", "Up"}) {
        SCOPED_TRACE(slope);
        Choose(&pane, CScopeSetupPane::IdSlope, slope);
        const bool up = std::string_view(slope) == "Up";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto applied = Applied();
                return applied.GetMode() == motion::drive::model::status::Trace::kNormal &&
                       applied.GetTriggerEdge() == (up ? 0 : 1);
            },
            5000));
        // The capture under way may have been armed with the slope before.
        ASSERT_TRUE(TracesArrive(1));
        for (int trace = 0; trace < 5; ++trace) {
            ASSERT_TRUE(TracesArrive(1)) << "trace " << trace;
            const double location = Applied().GetTriggerPosition() * step;
            const auto values = UserValues(channel, kTraceMeasuredVelocity);
            ASSERT_GT(values.size(), 20U);
            const double sampleSpan = values[1].first - values[0].first;
            // 20 msec a division: a tenth of the 200 ms period is 20 ms, a division.
            const auto around = static_cast<std::ptrdiff_t>(std::lround(10.0 / sampleSpan));
            const auto at = static_cast<std::ptrdiff_t>(std::lround((location - values[0].first) / sampleSpan));
            ASSERT_GE(at - around, 0) << "trace " << trace;
            ASSERT_LT(at + around, static_cast<std::ptrdiff_t>(values.size())) << "trace " << trace;
            double before = 0.0;
            double after = 0.0;
            for (std::ptrdiff_t i = 1; i <= around; ++i) {
                before += values[static_cast<std::size_t>(at - i)].second;
                after += values[static_cast<std::size_t>(at + i)].second;
            }
            if (up)
                EXPECT_LT(before, after) << "trace " << trace << " falls at its trigger";
            else
                EXPECT_GT(before, after) << "trace " << trace << " rises at its trigger";
        }
    }
}

// At 20 msec a division the trace holds 100 ms before its trigger, as long as the 10 Hz sine
// takes to cross the level again: every trace of Normal shows the rising crossing of the
// default trigger (Current Target at 0 A) at the horizontal location all the same.
TEST_F(ClassicScopeViewTest, EveryNormalTraceAtALongTimeBaseHasItsCrossingAtTheLocation)
{
    const int channel = ChannelAdded(kTraceCurrentTarget);
    ASSERT_GE(channel, 0);
    CScopeSetupPane& pane = *view->setupPane();
    pane.ChooseSource(kTraceCurrentTarget);
    guitest::Type(FindControl<QLineEdit>(&pane, CScopeSetupPane::IdLevel), QStringLiteral("0"));
    Choose(&pane, CScopeSetupPane::IdTimeDivision, "20 msec");
    Choose(&pane, CScopeSetupPane::IdMode, "Normal");
    // Until the drive has the set-up, it goes on with the untriggered captures of Auto, the
    // scope's mode before: one of those, of the motor at rest, is no trace of this trigger.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Applied().GetMode() == motion::drive::model::status::Trace::kNormal; }, 5000));
    ASSERT_NO_FATAL_FAILURE(
        guitest::StartWave(*view->waveformPane(), *commander, "Current Loop", "Sinusoidal", 10.0, 1.0));
    const double step = 100.0 / view->locationBase();
    for (int trace = 0; trace < 4; ++trace) {
        ASSERT_TRUE(TracesArrive(1)) << "trace " << trace;
        const double location = Applied().GetTriggerPosition() * step;
        const auto values = UserValues(channel, kTraceCurrentTarget);
        std::vector<double> crossings;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (values[i - 1].second < 0.0 && values[i].second >= 0.0)
                crossings.push_back(values[i].first);
        ASSERT_FALSE(crossings.empty()) << "trace " << trace;
        const auto nearest = std::min_element(crossings.begin(), crossings.end(), [&](double a, double b) {
            return std::abs(a - location) < std::abs(b - location);
        });
        EXPECT_NEAR(*nearest, location, 1.5 * step) << "trace " << trace;
    }
}

// The time cursors read the time between them as soon as they show, not only once dragged.
TEST_F(ClassicScopeViewTest, TheTimeCursorsReadTheirSpanAsTheyShow)
{
    auto* check = FindControl<QCheckBox>(view.get(), ClassicView::IdTimeCheck);
    check->click();
    ASSERT_TRUE(Plot().limitShown(ClassicView::TimeLimit));
    const double divisions =
        std::abs(Plot().limitPosition(ClassicView::TimeLimit, 0) - Plot().limitPosition(ClassicView::TimeLimit, 1)) /
        10.0;
    ASSERT_GT(divisions, 0.0);
    const double perDivision = ScopeSettings::Instance().timeDivision.count;
    EXPECT_EQ(FindControl<QLineEdit>(view.get(), ClassicView::IdTimeValue)->text(),
              QString::asprintf("%.3f msec", divisions * perDivision));
    EXPECT_EQ(FindControl<QLineEdit>(view.get(), ClassicView::IdFrequencyValue)->text(),
              QString::asprintf("%.3f Hz", 1000.0 / (divisions * perDivision)));
}

// A preset the high-resolution scope stored with a bit trigger (the settings are shared): the
// classic scope, which has no bit signals, asks before it loads the preset's default trigger.
TEST_F(ClassicScopeViewTest, APresetWithABitTriggerIsLoadedWithItsDefaultTriggerOnlyIfTheUserAgrees)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    const std::vector<std::int32_t> before = view->channelList()->channels();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        const std::int32_t source = settings.trigger.triggerSource1;
        settings.trigger.triggerSource1 = 1090;  // "Zero Velocity"
        settings.storePreset(1, "Bits");
        settings.trigger.triggerSource1 = source;
        app.boxes.clear();
        app.boxAnswer = answer;
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CCustomPresetOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        view->channelList()->presetsMenu()->actions().at(1)->trigger();
        EXPECT_EQ(BoxTexts(), QStringList{"The Custom Preset is not supported by the Scope.\n Would you like to load "
                                          "the default preset's Trigger?"});
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(settings.hasPreset(1));
            EXPECT_EQ(view->channelList()->channels(), before) << "nothing loaded";
        } else {
            EXPECT_FALSE(settings.hasPreset(1));
            EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{15, 20}));
            EXPECT_EQ(settings.trigger.triggerSource1, 15) << "the preset's default trigger";
            EXPECT_NE(view->channelList()->presetsMenu()->actions().at(1)->text(), "Bits");
        }
    }
}

TEST_F(ClassicScopeViewTest, TheScaleIsShownOnlyAndItsSpinStepsTheSelectedChannel)
{
    guitest::ExpectScaleShownAndStepped(*view->setupPane(), *view->channelList(), CScopeSetupPane::IdScale,
                                        CScopeSetupPane::IdScaleSpin);
}

TEST_F(ClassicScopeViewTest, DraggingTheTriggerLevelMovesBothLinesAndRestartsAtTheNewLevel)
{
    LevelRecorder recorder;
    view->AddSubscriber(&recorder);
    ASSERT_TRUE(Plot().limitShown(ClassicView::TriggerLimit)) << "the first preset traces signals";
    ASSERT_TRUE(TracesArrive(1));
    DragTriggerLevel(70.0);
    EXPECT_NEAR(Plot().limitPosition(ClassicView::TriggerLimit, 0), 70.0, 0.5);
    EXPECT_EQ(Plot().limitPosition(ClassicView::TriggerLimit, 0), Plot().limitPosition(ClassicView::TriggerLimit, 1));
    ASSERT_FALSE(recorder.dragged.empty());
    ASSERT_EQ(recorder.dropped.size(), 1u);
    // Two divisions above the centre, in the trigger signal's units per division.
    const double level = recorder.dropped.front();
    EXPECT_GT(level, 0.0);
    const double stored = view->setupPane()->setupEditor()->trace()->GetTriggerLevel();
    EXPECT_NE(stored, 0.0);
    // The acquisition writes the new level to the drive and runs again with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Applied().GetTriggerLevel() == stored; }, 20000));
    EXPECT_TRUE(TracesArrive(1));
    view->RemoveSubscriber(&recorder);
}

// A level dropped while the drive is still capturing (a second a trace): the drive is armed again
// with it, the trace keeps coming and a capture holds samples.
TEST_F(ClassicScopeViewTest, ALevelDroppedDuringACaptureKeepsTheTraceComing)
{
    const std::string path = Path("after-drag.csv");
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "100 msec");
    ASSERT_TRUE(TracesArrive(1));
    ASSERT_TRUE(QTest::qWaitFor([this] { return TraceStatusRead() != 0; }, 20000))
        << "the acquisition reads the capture in progress";
    DragTriggerLevel(60.0);
    ASSERT_NE(view->setupPane()->setupEditor()->trace()->GetTriggerLevel(), 0.0);
    EXPECT_TRUE(TracesArrive(2)) << "the trace stopped after the level was dropped";

    view->toggleDataCapture();
    ASSERT_TRUE(view->capturing());
    EXPECT_TRUE(TracesArrive(1));
    view->toggleDataCapture();
    std::ifstream written(path);
    std::string header;
    std::getline(written, header);
    int rows = 0;
    for (std::string line; std::getline(written, line);)
        rows += line.empty() ? 0 : 1;
    EXPECT_GT(rows, 0) << "the capture holds no samples";
}

TEST_F(ClassicScopeViewTest, ACaptureImportedAgainShowsTheSamplesRecorded)
{
    const std::string path = Path("classic-capture.csv");
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    ASSERT_TRUE(TracesArrive(1));
    view->toggleDataCapture();
    ASSERT_TRUE(view->capturing());
    ASSERT_TRUE(TracesArrive(2));
    view->toggleDataCapture();
    EXPECT_FALSE(view->capturing());
    EXPECT_EQ(FindControl<QPushButton>(view.get(), ClassicView::IdDataCapture)->text(), "Data Capture");
    std::ifstream written(path);
    std::string header;
    std::getline(written, header);
    EXPECT_EQ(header.rfind("Time", 0), 0u) << header;
    int rows = 0;
    for (std::string line; std::getline(written, line);)
        rows += line.empty() ? 0 : 1;
    ASSERT_GT(rows, 0);

    view->importData();
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    ASSERT_TRUE(view->showsImportedFile());
    EXPECT_EQ(view->liveRenderer(), nullptr);
    EXPECT_FALSE(view->setupPane()->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(view.get(), ClassicView::IdLiveData)->isVisible());
    ASSERT_GE(Plot().channelCount(), 1);
    EXPECT_EQ(Plot().channelPointCount(0), std::min(rows, 100)) << "the first page of the file";

    FindControl<QPushButton>(view.get(), ClassicView::IdLiveData)->click();
    EXPECT_FALSE(view->showsImportedFile());
    ASSERT_NE(view->liveRenderer(), nullptr);
    EXPECT_TRUE(TracesArrive(1)) << "live again";
}

// A capture recorded at 50 msec a division is shown again at 50 msec a division, as its
// Time/Div says, not under another time the list happened to show.
TEST_F(ClassicScopeViewTest, ACaptureImportedAgainShowsTheTimeDivisionItWasRecordedAt)
{
    const std::string path = Path("classic-50ms.csv");
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "50 msec");
    ASSERT_TRUE(TracesArrive(1));
    auto* capture = FindControl<QPushButton>(view.get(), ClassicView::IdDataCapture);
    ASSERT_TRUE(capture->isVisible() && capture->isEnabled()) << "offered without a command-line switch";
    capture->click();
    ASSERT_TRUE(TracesArrive(2));
    capture->click();
    FindControl<QPushButton>(view.get(), ClassicView::IdImport)->click();
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    ASSERT_TRUE(view->showsImportedFile());
    auto* times =
        FindControl<QComboBox>(view->offlinePane(), ImportScopeData::ScopeOfflineDisplayPane::IdTimePerDivision);
    EXPECT_TRUE(times->isVisibleTo(view->offlinePane()));
    EXPECT_EQ(times->currentText(), "50 msec");
}

// A file recorded at 50 msec a division, shown while the live scope runs at 2 msec: the plot shows
// no trigger level of the drive's over it, and the time cursors read the file's time; back to live
// both are the live trace's again.
TEST_F(ClassicScopeViewTest, AFileShownHasNoLiveTriggerLineAndItsCursorsReadTheFilesTime)
{
    const std::string path = Path("classic-50ms-cursors.csv");
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "50 msec");
    ASSERT_TRUE(TracesArrive(1));
    auto* capture = FindControl<QPushButton>(view.get(), ClassicView::IdDataCapture);
    capture->click();
    ASSERT_TRUE(TracesArrive(2));
    capture->click();
    Choose(view->setupPane(), CScopeSetupPane::IdTimeDivision, "2 msec");
    FindControl<QCheckBox>(view.get(), ClassicView::IdTimeCheck)->click();
    ASSERT_TRUE(Plot().limitShown(ClassicView::TimeLimit));
    ASSERT_TRUE(Plot().limitShown(ClassicView::TriggerLimit));
    const double divisions =
        std::abs(Plot().limitPosition(ClassicView::TimeLimit, 0) - Plot().limitPosition(ClassicView::TimeLimit, 1)) /
        10.0;
    auto* readOut = FindControl<QLineEdit>(view.get(), ClassicView::IdTimeValue);
    ASSERT_EQ(readOut->text(), QString::asprintf("%.3f msec", divisions * 2.0));

    FindControl<QPushButton>(view.get(), ClassicView::IdImport)->click();
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    ASSERT_TRUE(view->showsImportedFile());
    EXPECT_FALSE(Plot().limitShown(ClassicView::TriggerLimit));
    EXPECT_EQ(readOut->text(), QString::asprintf("%.3f msec", divisions * 50.0));
    // The file shown at another time per division: the cursors, which stay put, read its time.
    guitest::Choose(
        FindControl<QComboBox>(view->offlinePane(), ImportScopeData::ScopeOfflineDisplayPane::IdTimePerDivision),
        "200 msec");
    EXPECT_EQ(readOut->text(), QString::asprintf("%.3f msec", divisions * 200.0));

    FindControl<QPushButton>(view.get(), ClassicView::IdLiveData)->click();
    ASSERT_FALSE(view->showsImportedFile());
    EXPECT_TRUE(Plot().limitShown(ClassicView::TriggerLimit));
    EXPECT_EQ(readOut->text(), QString::asprintf("%.3f msec", divisions * 2.0));
}

// Off line nothing that needs the drive is offered; a file can still be shown. Back on line it
// all is again.
TEST_F(ClassicScopeViewTest, OffLineOffersOnlyTheImport)
{
    const auto live = [this] {
        std::vector<QWidget*> controls{view->setupPane(), view->channelList(), view->waveformPane()};
        for (int id : {ClassicView::IdTimeCheck, ClassicView::IdDataCapture, ClassicView::IdCursor1Signal,
                       ClassicView::IdCursor2Signal})
            controls.push_back(FindControl<QWidget>(view.get(), id));
        return controls;
    };
    view->goOffline();
    for (QWidget* control : live())
        EXPECT_FALSE(control->isEnabled())
            << qPrintable(control->objectName()) << " " << control->metaObject()->className();
    EXPECT_TRUE(FindControl<QWidget>(view.get(), ClassicView::IdImport)->isEnabled());
    view->goOnline();
    for (QWidget* control : live())
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
}

TEST_F(ClassicScopeViewTest, AFileWithoutSamplesIsRefusedAndTheScopeStaysLive)
{
    const std::string path = Path("empty.csv");
    std::ofstream(path) << "Time, Current Target (A)\n";
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    view->importData();
    EXPECT_EQ(BoxTexts(), QStringList{"DataFile does not have data-samples"});
    EXPECT_FALSE(view->showsImportedFile());
    EXPECT_TRUE(TracesArrive(1));
}

// On a 1366 x 768 screen a form has about 960 x 600 pixels beside the docks the program opens
// with: the scope fits there whole, its channel list's columns within it, and choosing a
// generator target leaves the plot where it is.
TEST_F(ClassicScopeViewTest, TheWholeScopeFitsTheRoomOfASmallScreenAndThePlotStaysPut)
{
    const QSize room(960, 600);
    EXPECT_LE(view->minimumSizeHint().height(), room.height());
    EXPECT_LE(view->minimumSizeHint().width(), room.width());
    view->resize(room);
    QApplication::processEvents();
    const QTableWidget* list = view->channelList()->list();
    const QHeaderView* header = list->horizontalHeader();
    const int lastColumn = list->columnCount() - 1;
    EXPECT_LE(list->mapTo(view.get(),
                          QPoint(header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn), 0))
                  .x(),
              room.width())
        << "the Offset column ends inside the view";
    const QPoint plotAt = Plot().mapTo(view.get(), QPoint(0, 0));
    view->waveformPane()->OnDriveConfigurationStored();
    Choose(view->waveformPane(), CWaveFormGeneratorPane::IdTarget, "Current Loop");
    QApplication::processEvents();
    EXPECT_EQ(Plot().mapTo(view.get(), QPoint(0, 0)), plotAt);

    // A file on show, its pane in the set-up's place.
    const std::string path = Path("fits.csv");
    {
        std::ofstream file(path);
        file << "Time (ms), Current Target (A)\n";
        for (int sample = 0; sample < 200; ++sample)
            file << sample * 2 << ", " << (sample % 10) * 0.1 << "\n";
    }
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    FindControl<QPushButton>(view.get(), ClassicView::IdImport)->click();
    ASSERT_TRUE(view->showsImportedFile()) << qPrintable(BoxTexts().join("|"));
    EXPECT_LE(view->minimumSizeHint().height(), room.height()) << "with a file on show";
    FindControl<QPushButton>(view.get(), ClassicView::IdLiveData)->click();
    EXPECT_TRUE(view->setupPane()->isVisible());
}

// The set-up a scope leaves is its session's: a scope of another session opens on the first preset,
// in the window and in the trace the drive is given, whatever the shared settings were left with.
TEST_F(ClassicScopeViewTest, AScopeOfAnotherSessionStartsOnTheFirstPreset)
{
    using Pane = CScopeSetupPane;
    const auto shown = [this] {
        Pane& pane = *view->setupPane();
        QStringList texts;
        for (int id : {Pane::IdMode, Pane::IdTimeDivision, Pane::IdSlope})
            texts << FindControl<QComboBox>(&pane, id)->currentText();
        for (int id : {Pane::IdLevel, Pane::IdLocation})
            texts << FindControl<QLineEdit>(&pane, id)->text();
        texts << FindControl<QPushButton>(&pane, Pane::IdSource)->text();
        return texts.join('|').toStdString();
    };
    const std::string first = shown();
    ASSERT_EQ(first, "Auto|1 msec|Up|0|50%|Current Target");
    const motion::drive::model::status::Trace fresh = session->GetDriveModel1()->GetStatus().trace;
    Pane& pane = *view->setupPane();
    Choose(&pane, Pane::IdMode, "Normal");
    Choose(&pane, Pane::IdTimeDivision, "50 msec");
    Choose(&pane, Pane::IdSlope, "Down");
    pane.ChooseSource(kTraceMeasuredVelocity);
    guitest::Type(FindControl<QLineEdit>(&pane, Pane::IdLevel), QStringLiteral("0.5"));
    FindControl<SpinButtons>(&pane, Pane::IdLocationSpin)->upButton()->click();
    ASSERT_EQ(shown(), "Normal|50 msec|Down|0.5|60%|Velocity Measured");
    view.reset();

    formSession = std::make_unique<FormSession>(*session);
    app.SetCurrentFormSession(formSession.get());
    view = std::make_unique<ClassicView>(formSession.get());
    view->OnInitialUpdate();
    view->show();
    EXPECT_EQ(shown(), first);
    const motion::drive::model::status::Trace& trace = session->GetDriveModel1()->GetStatus().trace;
    EXPECT_EQ(trace.GetMode(), fresh.GetMode());
    EXPECT_EQ(trace.GetTriggerEdge(), fresh.GetTriggerEdge());
    EXPECT_EQ(trace.GetTriggerPosition(), fresh.GetTriggerPosition());
    EXPECT_EQ(trace.GetTriggerSignal(), fresh.GetTriggerSignal());
    EXPECT_EQ(trace.GetTriggerLevel(), fresh.GetTriggerLevel());
    EXPECT_EQ(trace.GetSamplePeriod(), fresh.GetSamplePeriod());
}

TEST_F(ClassicScopeViewTest, ClosingTheViewStopsTheGeneratorAndForgetsThePlot)
{
    ASSERT_NO_FATAL_FAILURE(StartSquareWave(10.0, 100.0));
    view->close();
    view.reset();
    commander->GetModeController()->RefreshSupervisor();
    EXPECT_FALSE(commander->IsSupervisorInMode1Or6());
    EXPECT_EQ(ScopePlotAccess::Instance().plot(), nullptr);
}

}  // namespace
}  // namespace jov::setup::qor
