// The waveform generator pane of the high-resolution scope end to end on the simulated drive: the
// pane's wave commands the velocity loop while the scope records the measured velocity.

#include "gui/scope/HiResScopeView.h"

#include "ScopeDriveFixture.h"
#include "RpmUnits.h"
#include "ScopeFileFixture.h"
#include "SquareWave.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
using mfcext::mvc::FindControl;
using View = HiResScopeView;

using guitest::kVelocityMeasured;
using guitest::kVelocityTarget;
constexpr std::int32_t kPositionMeasured = 9;  // the scope's channel number

// A comma-separated file as a spreadsheet reads it: the header's fields, and each row's fields as
// numbers (NaN where a field is none).
struct CsvTable {
    QStringList header;
    std::vector<std::vector<double>> rows;
    int column(const QString& name) const { return static_cast<int>(header.indexOf(name)); }
};

CsvTable ReadCsv(const QString& path)
{
    CsvTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    QTextStream in(&file);
    const auto fields = [](const QString& line) {
        QStringList split = line.split(QLatin1Char(','));
        for (QString& field : split)
            field = field.trimmed();
        return split;
    };
    table.header = fields(in.readLine());
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        std::vector<double> row;
        for (const QString& field : fields(line)) {
            bool ok = false;
            const double value = field.toDouble(&ok);
            row.push_back(ok ? value : std::nan(""));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// The scope on the newest protocol version, its configuration 0 in the velocity loop.
class HiResScopeWaveformTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        engine.reset();  // the view makes its own
        guitest::RunTheVelocityLoop(*session);
        commander = std::make_unique<motion::host::control::WaveformCommander>(session->GetDriveController());
        view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        view->resize(1300, 750);
        view->show();
        ASSERT_NE(view->engine(), nullptr);
        ASSERT_NE(view->waveformPane(), nullptr);
    }
    void TearDown() override
    {
        view.reset();
        commander->StopTestMode(commander->CanCommand());
        commander.reset();
        ScopeDriveFixture::TearDown();
    }
    bool DriveInTestMode()
    {
        commander->GetModeController()->RefreshSupervisor();
        return commander->IsSupervisorInMode1Or6();
    }
    ScopeChart& Chart() { return *FindControl<ScopeChart>(view.get(), View::IdChart); }
    // The keys and values of a channel (the measured velocity unless told) as the chart draws it now.
    std::pair<std::vector<double>, std::vector<double>> Drawn(std::int32_t channel = kVelocityMeasured)
    {
        std::pair<std::vector<double>, std::vector<double>> drawn;
        int index = -1;
        if (QCPGraph* series = Chart().findSeries(daq::ToHiResSignalId(channel), index))
            for (auto point = series->data()->constBegin(); point != series->data()->constEnd(); ++point) {
                drawn.first.push_back(point->key);
                drawn.second.push_back(point->value);
            }
        return drawn;
    }

    // A channel as drawn, its values in the channel's own units: the chart draws them in its grid
    // (by the channel's scale and offset).
    std::pair<std::vector<double>, std::vector<double>> DrawnInUnits(std::int32_t channel)
    {
        auto drawn = Drawn(channel);
        const std::int32_t id = daq::ToHiResSignalId(channel);
        const double zero = ChartY(id, 0.0);
        const double perUnit = ChartY(id, 1.0) - zero;
        for (double& value : drawn.second)
            value = (value - zero) / perUnit;
        return drawn;
    }

    std::unique_ptr<motion::host::control::WaveformCommander> commander;
    std::unique_ptr<View> view;
};

// A 20 Hz velocity square wave seen at 20 msec a division: each capture holds periods of 50 ms,
// whose rising edges the drawn measured velocity shows within a sample.
TEST_F(HiResScopeWaveformTest, TheMeasuredVelocityOfTheGeneratorsSquareWaveShowsItsPeriod)
{
    view->channelList()->AddChannel(kVelocityMeasured);
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdTimeDivision), "20 msec");
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, 20.0, 20000.0));
    std::vector<double> edges;
    double sample = 0.0;
    // The first captures may still show the motor before the wave reached it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto [keys, values] = Drawn();
            edges = guitest::RisingEdges(keys, values);
            sample = keys.size() > 1 ? keys[1] - keys[0] : 0.0;
            return edges.size() >= 3;
        },
        20000));
    // The chart's time runs in milliseconds, a sample period a point.
    EXPECT_DOUBLE_EQ(sample, ScopeSettings::Instance().rateFactor());
    for (std::size_t i = 1; i < edges.size(); ++i)
        EXPECT_NEAR(edges[i] - edges[i - 1], 1000.0 / 20.0, sample) << "edge " << i;
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A 2 A, 50 Hz current sine on the shipped motor (0.1 Nm/A, 1e-4 kg m2) swings its speed by
// 2 A x 0.1 Nm/A / 1e-4 kg m2 / (2 pi 50 Hz) = 6.4 rad/s, about 1 rev a second either way: the
// drawn velocity reads so in rps and the position in rev, as their rows say (not in counts).
TEST_F(HiResScopeWaveformTest, ACurrentSineOfTheShippedMotorReadsAboutOneRevASecondEitherWay)
{
    view->channelList()->AddChannel(kVelocityMeasured);
    view->channelList()->AddChannel(kPositionMeasured);
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdTimeDivision), "10 msec");
    CWaveFormGeneratorPane& pane = *view->waveformPane();
    pane.OnDriveConfigurationStored();
    guitest::Choose(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdTarget), "Current Loop");
    guitest::Choose(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdType), "Sinusoidal");
    ASSERT_TRUE(pane.editor()->setDoubleParam(WaveFormGeneratorEditor::Frequency, 50.0));
    ASSERT_TRUE(pane.editor()->setDoubleParam(WaveFormGeneratorEditor::Amplitude, 2.0));  // A
    ASSERT_TRUE(commander->GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(QTest::qWaitFor([&pane] { return pane.ticks() >= 2; }, 5000));
    FindControl<QCheckBox>(&pane, CWaveFormGeneratorPane::IdOnOff)->click();
    ASSERT_TRUE(pane.isOn());
    const auto swing = [](const std::vector<double>& values) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return values.empty() ? 0.0 : *high - *low;
    };
    // The amplitude of the drawn wave's 50 Hz part, over whole periods (the chart's time in ms):
    // the measured velocity steps by a count a cycle (0.3 rps) and ripples by as much.
    const auto amplitudeAt50Hz = [](const std::pair<std::vector<double>, std::vector<double>>& drawn) {
        const auto& [keys, values] = drawn;
        std::complex<double> sum;
        std::size_t used = 0;
        for (std::size_t i = 0;
             i < keys.size() && keys[i] - keys.front() < 20.0 * std::floor((keys.back() - keys.front()) / 20.0); ++i) {
            sum += values[i] * std::polar(1.0, -2.0 * std::numbers::pi * 50.0 * keys[i] / 1000.0);
            ++used;
        }
        return used > 0 ? 2.0 * std::abs(sum) / static_cast<double>(used) : 0.0;
    };
    constexpr double kVelocityAmplitude = 2.0 * 0.1 / 1e-4 / (2.0 * std::numbers::pi * 50.0) / (2.0 * std::numbers::pi);
    double amplitude = 0.0;
    std::pair<std::vector<double>, std::vector<double>> velocity;
    std::pair<std::vector<double>, std::vector<double>> position;
    // Whole captures of the steady sine, each of five periods: the first may hold its start.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            velocity = DrawnInUnits(kVelocityMeasured);
            position = DrawnInUnits(kPositionMeasured);
            amplitude = amplitudeAt50Hz(velocity);
            return velocity.second.size() > 100 && position.first == velocity.first &&
                   std::abs(amplitude - kVelocityAmplitude) < 0.2 * kVelocityAmplitude;
        },
        20000))
        << "the measured velocity swings by " << amplitude << " where about " << kVelocityAmplitude
        << " rps were due (drawn from " << *std::min_element(velocity.second.begin(), velocity.second.end()) << " to "
        << *std::max_element(velocity.second.begin(), velocity.second.end()) << ")";
    // The position moves by what the velocity adds up to over the capture (the chart's time in ms):
    // revolutions, not counts.
    double travelled = 0.0;
    for (std::size_t i = 1; i < velocity.first.size(); ++i)
        travelled +=
            (velocity.first[i] - velocity.first[i - 1]) / 1000.0 * (velocity.second[i] + velocity.second[i - 1]) / 2.0;
    ASSERT_FALSE(position.second.empty());
    EXPECT_NEAR(position.second.back() - position.second.front(), travelled, 0.002 + 0.1 * std::abs(travelled));
    // The rotor drifts by the sine's start (about 1 rps of mean velocity over the capture): a
    // fraction of a revolution, where counts would be tens of thousands.
    EXPECT_LT(swing(position.second), 1.0) << "rev";
    // The channel's row, by its name.
    const auto rowText = [this](const QString& name) {
        const QTableWidget* list = view->channelList()->list();
        for (int row = 0; row < list->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column)
                if (const QTableWidgetItem* item = list->item(row, column))
                    cells << item->text();
            if (cells.contains(name))
                return cells.join(QLatin1Char('|'));
        }
        return QString();
    };
    EXPECT_TRUE(rowText(QStringLiteral("Velocity Measured")).contains(QStringLiteral("rps")))
        << qPrintable(rowText(QStringLiteral("Velocity Measured")));
    EXPECT_TRUE(rowText(QStringLiteral("Position Measured")).contains(QStringLiteral("rev")))
        << qPrintable(rowText(QStringLiteral("Position Measured")));
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

class HiResScopeWaveformFilesTest : public HiResScopeWaveformTest, public guitest::ScopeFileFolder {};

// The generator's 20 Hz velocity square wave recorded by Data Capture in Roll and exported from the
// chart's drawing of an Auto capture, each file read back as a spreadsheet reads it: its columns
// name their units, its time runs at the sample period set, the target is the wave the drive ran
// (a sign change every 25 ms) and the measured velocity follows it.
TEST_F(HiResScopeWaveformFilesTest, ARecordedAndAnExportedCaptureReadBackInUnitsAtTheSamplePeriod)
{
    view->channelList()->AddChannel(kVelocityTarget);
    view->channelList()->AddChannel(kVelocityMeasured);
    const auto choose = [this](int id, const QString& text) {
        guitest::Choose(FindControl<QComboBox>(view->setupPane(), id), text);
    };
    choose(HiResScopeSetupPane::IdMode, "Roll");
    // About 1.2 rps: the measured velocity steps by a count a cycle, some 0.15 rps.
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, 20.0, 80000.0));
    // The wave's amplitude in the velocity's display units, as the pane shows it.
    const double amplitude =
        view->waveformPane()->editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 80000.0);
    const QString recorded = QString::fromStdString(Path("recorded.csv"));
    view->setFileChooser([&recorded](bool) { return recorded; });
    auto* capture = FindControl<QPushButton>(view.get(), View::IdDataCapture);
    capture->click();
    ASSERT_TRUE(view->capturing());
    const double rollPeriod = ScopeSettings::Instance().rateFactor() / 1000.0;
    QTest::qWait(1000);
    capture->click();
    ASSERT_FALSE(view->capturing());

    choose(HiResScopeSetupPane::IdMode, "Auto");
    choose(HiResScopeSetupPane::IdTimeDivision, "20 msec");
    const double autoPeriod = ScopeSettings::Instance().rateFactor() / 1000.0;
    // An Auto capture drawn with the wave in it: until the first arrives the chart may still hold
    // the Roll trace, at Roll's sample period (a last Roll batch may come in after the chart was
    // cleared), so the capture is the one drawn at Auto's period (the chart's time is in ms).
    const auto spacing = [](const std::vector<double>& keys) { return keys.size() > 1 ? keys[1] - keys[0] : 0.0; };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto [keys, values] = Drawn(kVelocityTarget);
            return keys.size() > 100 && std::abs(spacing(keys) - autoPeriod * 1000.0) < 1e-9 &&
                   std::ranges::any_of(values, [](double v) { return v > 0.0; }) &&
                   std::ranges::any_of(values, [](double v) { return v < 0.0; });
        },
        20000));
    QString error;
    const QString exported = QString::fromStdString(Path("exported.csv"));
    ASSERT_TRUE(Chart().exportCsv(exported, error)) << qPrintable(error);

    struct File {
        QString path;
        QString time;
        double secondsPerUnit;
        double period;
    };
    for (const File& file :
         {File{recorded, "TIME (s)", 1.0, rollPeriod}, File{exported, "TIME (s)", 1.0, autoPeriod}}) {
        SCOPED_TRACE(file.path.toStdString());
        const CsvTable table = ReadCsv(file.path);
        const int time = table.column(file.time);
        const int target = table.column("Velocity Target (rps)");
        const int measured = table.column("Velocity Measured (rps)");
        ASSERT_TRUE(time >= 0 && target >= 0 && measured >= 0) << qPrintable(table.header.join(QLatin1Char('|')));
        ASSERT_GT(table.rows.size(), 100u);
        std::vector<double> changes;
        double error = 0.0;
        std::size_t compared = 0;
        for (std::size_t i = 1; i < table.rows.size(); ++i) {
            const std::vector<double>& row = table.rows[i];
            const std::vector<double>& before = table.rows[i - 1];
            ASSERT_EQ(row.size(), static_cast<std::size_t>(table.header.size())) << "row " << i;
            ASSERT_NEAR((row[time] - before[time]) * file.secondsPerUnit, file.period, 1e-9) << "row " << i;
            // Once the wave runs, the target is the wave's either level.
            if (before[target] != 0.0) {
                ASSERT_NEAR(std::abs(row[target]), amplitude, 1e-6 * amplitude) << "row " << i;
            }
            if (before[target] * row[target] < 0.0)
                changes.push_back(row[time] * file.secondsPerUnit);
            // The measured velocity 15 ms or more after a change of the target.
            if (!changes.empty() && row[time] * file.secondsPerUnit - changes.back() >= 0.015) {
                error += std::abs(row[measured] - row[target]);
                ++compared;
            }
        }
        ASSERT_GE(changes.size(), 3u);
        for (std::size_t i = 1; i < changes.size(); ++i)
            EXPECT_NEAR(changes[i] - changes[i - 1], 0.025, file.period + 1e-9) << "sign change " << i;
        ASSERT_GT(compared, 10u);
        EXPECT_LT(error / static_cast<double>(compared), 0.1 * amplitude) << "the measured velocity's mean error";
    }
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// The velocity units changed on the units form while the scope runs: the scope records on in the
// new units, and its channel row, its exported column and its values say so.
TEST_F(HiResScopeWaveformFilesTest, AChangeOfUnitsWhileTheScopeRunsIsTakenUp)
{
    view->channelList()->AddChannel(kVelocityTarget);
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdTimeDivision), "20 msec");
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, 20.0, 80000.0));
    const double rps = view->waveformPane()->editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, 80000.0);
    guitest::RpmVelocityUnits units(*formSession);
    ASSERT_NO_FATAL_FAILURE(units.Apply());

    const QString exported = QString::fromStdString(Path("exported.csv"));
    CsvTable table;
    int target = -1;
    double largest = 0.0;
    const bool taken = QTest::qWaitFor(
        [&] {
            QString error;
            if (!Chart().exportCsv(exported, error))
                return false;
            table = ReadCsv(exported);
            target = table.column("Velocity Target (rpm)");
            largest = 0.0;
            for (const std::vector<double>& row : table.rows)
                if (target >= 0 && static_cast<std::size_t>(target) < row.size())
                    largest = std::max(largest, std::abs(row[static_cast<std::size_t>(target)]));
            return target >= 0 && std::abs(largest - 60.0 * rps) < 1e-6 * 60.0 * rps;
        },
        20000);
    EXPECT_TRUE(taken) << qPrintable(table.header.join(QLatin1Char('|'))) << ": " << largest << " where " << 60.0 * rps
                       << " rpm were due";
    const QTableWidget* list = view->channelList()->list();
    QString row;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 1) != nullptr && list->item(r, 1)->text() == "Velocity Target")
            row = list->item(r, 2)->text();
    EXPECT_TRUE(row.endsWith(QStringLiteral("rpm"))) << qPrintable(row);
    EXPECT_TRUE(view->engine()->IsCollecting());
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

bool LampLit(CWaveFormGeneratorPane& pane)
{
    const QImage lamp = FindControl<QLabel>(&pane, CWaveFormGeneratorPane::IdIcon)->pixmap().toImage();
    return lamp.pixelColor(lamp.width() / 2, lamp.height() / 2).green() > 150;
}

// Switched off with the bridge on, the generator says the bridge was disabled: the lamp is out
// while that box waits, as the drive's wave is.
TEST_F(HiResScopeWaveformTest, SwitchedOffTheLampIsOutWhileTheBridgeBoxWaits)
{
    CWaveFormGeneratorPane& pane = *view->waveformPane();
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(pane, *commander, 10.0, 20000.0));
    ASSERT_TRUE(LampLit(pane));
    ASSERT_TRUE(QTest::qWaitFor([&pane] { return pane.ticks() >= 2; }, 5000));
    app.boxes.clear();
    std::vector<bool> litBehind;
    app.whileShown = [&](const mfcext::mvc::MessageBoxRequest&) { litBehind.push_back(LampLit(pane)); };
    FindControl<QCheckBox>(&pane, CWaveFormGeneratorPane::IdOnOff)->click();
    app.whileShown = nullptr;
    EXPECT_EQ(BoxTexts(), QStringList{"The bridge has been disabled to prevent unexpected motion."});
    EXPECT_EQ(litBehind, std::vector<bool>{false}) << "the lamp still lit behind the box";
    EXPECT_FALSE(LampLit(pane));
    EXPECT_FALSE(DriveInTestMode());
}

TEST_F(HiResScopeWaveformTest, ClosingTheViewStopsTheGenerator)
{
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, 10.0, 20000.0));
    view->close();
    view.reset();
    EXPECT_FALSE(DriveInTestMode());
}

// A suite of its own: its drive restarts.
class HiResScopeWaveformDriveRestartTest : public HiResScopeWaveformTest {};

// The drive restarts under a running wave and comes back running none, while the program still
// takes its wave for running: the generator does not go on showing On with a lit lamp, it goes off
// and says why.
TEST_F(HiResScopeWaveformDriveRestartTest, ADriveRestartedUnderTheWaveLeavesTheGeneratorOffAndSaysSo)
{
    CWaveFormGeneratorPane& pane = *view->waveformPane();
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(pane, *commander, 10.0, 20000.0));
    const auto lampLit = [&pane] { return LampLit(pane); };
    ASSERT_TRUE(pane.isOn());
    ASSERT_TRUE(lampLit());
    app.boxes.clear();
    drive->PowerCycle();
    EXPECT_TRUE(QTest::qWaitFor([&pane] { return !pane.isOn(); }, 20000)) << "the drive runs no wave";
    EXPECT_FALSE(lampLit());
    EXPECT_EQ(BoxTexts(), QStringList{"The waveform generator is off: the drive runs no wave any more (it restarted, "
                                      "or left its test mode)."});
}

}  // namespace
}  // namespace jov::setup::qor
