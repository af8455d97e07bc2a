// The waveform generator pane of the high-resolution scope end to end on the simulated drive: the
// pane's wave commands the velocity loop while the scope records the measured velocity.

#include "gui/scope/HiResScopeView.h"

#include "ScopeDriveFixture.h"
#include "SquareWave.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeSettings.h"

#include <QComboBox>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
using mfcext::mvc::FindControl;
using View = HiResScopeView;

constexpr std::int32_t kVelocityMeasured = 20;  // the scope's channel number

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
    // The keys and values of the measured velocity as the chart draws it now.
    std::pair<std::vector<double>, std::vector<double>> Drawn()
    {
        std::pair<std::vector<double>, std::vector<double>> drawn;
        int index = -1;
        if (QCPGraph* series = Chart().findSeries(daq::ToHiResSignalId(kVelocityMeasured), index))
            for (auto point = series->data()->constBegin(); point != series->data()->constEnd(); ++point) {
                drawn.first.push_back(point->key);
                drawn.second.push_back(point->value);
            }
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

TEST_F(HiResScopeWaveformTest, ClosingTheViewStopsTheGenerator)
{
    ASSERT_NO_FATAL_FAILURE(guitest::StartVelocitySquareWave(*view->waveformPane(), *commander, 10.0, 20000.0));
    view->close();
    view.reset();
    EXPECT_FALSE(DriveInTestMode());
}

}  // namespace
}  // namespace jov::setup::qor
