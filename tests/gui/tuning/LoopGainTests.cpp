#include "app/controls/CJOVNumEdit.h"
#include "app/controls/CJOVSlider.h"
#include "config/version/ProtocolVersions.h"
#include "control/controller/DriveController.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "framework/CJOVChildFrame.h"
#include "gui/tuning/TunedDriveFixture.h"
#include "gui/tuning/CurrentLoopView.h"
#include "gui/tuning/GainSetView.h"
#include "gui/tuning/GainsSync.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/LoopGainPages.h"
#include "model/control/Control.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/StepResponseCommander.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace jov::setup::qor::guitest {
namespace {

namespace model = motion::drive::model;

constexpr int kInductionMotor = 5;

class LoopGains : public TunedDriveFixture {
protected:
    std::unique_ptr<CurrentLoopView> OpenCurrentLoop()
    {
        auto view = std::make_unique<CurrentLoopView>(formSession.get());
        view->OnInitialUpdate();
        view->resize(800, 600);
        view->show();
        return view;
    }
    // Moves the slider as a user types into its edit and commits with Return.
    static void TypeGain(CJOVGainsSlider* slider, double value)
    {
        Type(slider->Edit(), QString::number(value, 'g', 10));
        QApplication::processEvents();
    }
};

TEST_F(LoopGains, CurrentLoopFormOfAPermanentMagnetMotorOnACutoffDrive)
{
    Connect(kCutoffLoops);
    ASSERT_NE(Motor().GetMotorType(), 5);
    const auto view = OpenCurrentLoop();
    ASSERT_NE(view->currentPage(), nullptr);
    EXPECT_EQ(view->fluxPage(), nullptr);
    EXPECT_FALSE(mfcext::mvc::FindControl<QGroupBox>(view.get(), CurrentLoopView::IdFluxGroup)->isVisible());
    CJOVGainsSlider* kp = view->currentPage()->slider(CurrentLoopEditor::Kp);
    CJOVGainsSlider* ki = view->currentPage()->slider(CurrentLoopEditor::Ki);
    EXPECT_EQ(mfcext::mvc::FindControl<QLabel>(kp, CJOVSlider::IdTitle)->text(), "Gain:");
    EXPECT_EQ(mfcext::mvc::FindControl<QLabel>(ki, CJOVSlider::IdTitle)->text(), "Cutoff:");
    EXPECT_EQ(mfcext::mvc::FindControl<QLabel>(ki, CJOVSlider::IdUnits)->text(), "Hz");
    EXPECT_FALSE(view->currentPage()->calculateButton()->isVisible());
    EXPECT_TRUE(kp->IsSliderEnabled());
    EXPECT_TRUE(view->sync()->IsRunning());
}

TEST_F(LoopGains, GainMovedOnCurrentLoopReachesTheDrive)
{
    Connect(kDampeningLoops);
    const auto view = OpenCurrentLoop();
    LoopGainEditor& editor = view->currentPage()->editor();
    const double resolution = editor.resolution(CurrentLoopEditor::Kp);
    ASSERT_GT(resolution, 0);
    // A gain the motor can run: four fifths of the tuned one, on the resolution's grid.
    const double wanted = std::round(0.8 * editor.value(CurrentLoopEditor::Kp) / resolution) * resolution;
    // Not on a multiple of the resolution: the slider shows what the editor kept.
    TypeGain(view->currentPage()->slider(CurrentLoopEditor::Kp), wanted - 0.3 * resolution);
    EXPECT_NEAR(view->currentPage()->slider(CurrentLoopEditor::Kp)->GetGain(), wanted, 1e-9);
    EXPECT_TRUE(view->IsMarkedModified());
    // The sync sends it within a period; a fresh upload reads it from the drive.
    ASSERT_TRUE(WaitForSync(*view->sync()));
    EXPECT_TRUE(app.boxes.empty());
    // The drive's current loop runs it: the gain per full-scale current, in 16.9 fixed point.
    const double running = tunedDrive->With([](motion::drivesim::CatalogueDrive&,
                                               motion::drivesim::MovingDrive* moving) {
        return moving->Motion().With([](motion::drivesim::MotionSimulation& drive) { return drive.Gains().currentKp; });
    });
    EXPECT_NEAR(running, wanted * Model(0).GetElectrical().GetPowerBoard().ratedPeakCurrent, 1.0 / 512);
    view->close();
    Reconnect();
    EXPECT_NEAR(CreateCurrentLoopEditor(*formSession)->value(CurrentLoopEditor::Kp), wanted, resolution / 2);
}

// A gain set on the form shapes the current the drive's acquisition records: with the integrator's
// corner on the winding's pole the closed loop is first order, its time constant the inductance over
// the gain in volts per ampere. The rotor is held so that only the winding answers.
TEST_F(LoopGains, CurrentStepRecordedOnTheDriveRisesAsTheWindingPredictsWithTheFormsGain)
{
    namespace autotune = motion::host::AutoTune;
    namespace daq = motion::host::DataAcquisition;
    simulation.motor.rotorLocked = true;
    Connect(kDampeningLoops);
    const auto view = OpenCurrentLoop();
    LoopGainEditor& editor = view->currentPage()->editor();
    const double resolution = editor.resolution(CurrentLoopEditor::Kp);
    // Well below the tuned gain, so that the rise spans many samples and differs from the tuned one.
    const double wanted = std::round(0.4 * editor.value(CurrentLoopEditor::Kp) / resolution) * resolution;
    TypeGain(view->currentPage()->slider(CurrentLoopEditor::Kp), wanted);
    ASSERT_TRUE(WaitForSync(*view->sync()));
    ASSERT_TRUE(app.boxes.empty());
    view->sync()->Stop();
    view->sync()->Finish();

    motion::host::HostResources& drive = session->GetDriveController()->GetHostResources();
    std::unique_ptr<daq::IDataAcquisition> acquisition;
    daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &drive);
    const motion::drivesim::DriveHardware& hardware = simulation.hardware;
    autotune::AutoTuneTestSettings test;
    test.busVoltage = hardware.busVoltage;
    test.maxAmplitude = 2.0;
    test.peakCurrentLimit = 0.75 * hardware.currentScale;
    autotune::ClosedLoopCurrent_StepResponseCommander step(test, {[](const std::string&) {}, [](int) {}, {}},
                                                           test.maxAmplitude, acquisition.get(), &drive,
                                                           session->GetLink(drive::HostDriveSession::kSessionLink));
    step.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !step.IsBusy(); }, 120000));
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorMessage();
    const std::vector<autotune::StepPoint>& points = step.GetData();
    ASSERT_GT(points.size(), 100u);
    EXPECT_NEAR(points.back().output, test.maxAmplitude, 0.01 * test.maxAmplitude);

    // The form's gain is a share of the bus voltage per ampere of the drive's rated peak current.
    const double voltsPerAmpere = wanted * Model(0).GetElectrical().GetPowerBoard().ratedPeakCurrent *
                                  hardware.busVoltage / hardware.currentScale;
    const double predicted = std::log(9.0) * simulation.motor.inductanceQ / voltsPerAmpere;
    const double sample = points[1].time - points[0].time;
    EXPECT_NEAR(autotune::StepRiseTime(points), predicted, 2 * sample) << "a sample is " << sample << " s";
}

TEST_F(LoopGains, ApplyWritesTheGainsAndDiscardTakesThemBack)
{
    Connect(kCutoffLoops);
    const auto view = OpenCurrentLoop();
    view->sync()->Stop();
    LoopGainEditor& editor = view->currentPage()->editor();
    CJOVGainsSlider* ki = view->currentPage()->slider(CurrentLoopEditor::Ki);
    const double kept = editor.value(CurrentLoopEditor::Ki);
    const double step = editor.resolution(CurrentLoopEditor::Ki);
    // Moved and thrown away: the snapshot comes back, in the model and on the slider.
    TypeGain(ki, kept / 2);
    ASSERT_NEAR(editor.value(CurrentLoopEditor::Ki), kept / 2, step);
    view->DiscardChanges();
    EXPECT_DOUBLE_EQ(editor.value(CurrentLoopEditor::Ki), kept);
    EXPECT_DOUBLE_EQ(ki->GetGain(), kept);
    // Moved and applied: the drive has it, and the snapshot is the new value.
    TypeGain(ki, kept / 2);
    const double applied = editor.value(CurrentLoopEditor::Ki);
    view->ApplyPanes();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(editor.isModified());
    EXPECT_TRUE(app.boxes.empty());
    view->close();
    Reconnect();
    EXPECT_NEAR(CreateCurrentLoopEditor(*formSession)->value(CurrentLoopEditor::Ki), applied, step / 2);
}

TEST_F(LoopGains, SettersRoundToTheResolutionAndRefuseOutOfRange)
{
    Connect(kLastLegacy);
    const std::unique_ptr<CurrentLoopEditor> editor = CreateCurrentLoopEditor(*formSession);
    ASSERT_NE(dynamic_cast<CurrentLoopEditor_Legacy*>(editor.get()), nullptr);
    EXPECT_EQ(editor->title(CurrentLoopEditor::Ki), "Ki:");
    EXPECT_EQ(editor->units(CurrentLoopEditor::Kp), "(%Vbus)/A ");
    for (const int gain : {CurrentLoopEditor::Kp, CurrentLoopEditor::Ki}) {
        const double step = editor->resolution(gain);
        const double top = editor->maximum(gain);
        ASSERT_GT(step, 0);
        ASSERT_TRUE(editor->setValue(gain, 14.6 * step));
        EXPECT_NEAR(editor->value(gain), 15 * step, step * 1e-9);
        EXPECT_FALSE(editor->setValue(gain, top + step * 0.4));
        EXPECT_FALSE(editor->setValue(gain, -step));
        EXPECT_NEAR(editor->value(gain), 15 * step, step * 1e-9);
    }
    EXPECT_TRUE(editor->isModified());
    editor->discard();
    EXPECT_FALSE(editor->isModified());
}

// On an older drive whose position loop commands the velocity loop, each position gain has its own
// units: the integral and derivative gains are not in the proportional gain's.
TEST_F(LoopGains, LegacyPositionGainsAroundTheVelocityLoopHaveTheirOwnUnits)
{
    Connect(kLastLegacy);
    const auto editor = CreatePositionLoopEditor(*formSession, 0);
    EXPECT_EQ(editor->title(PositionLoopEditor::Gain2), "Ki:");
    EXPECT_EQ(editor->units(PositionLoopEditor::Gain1), "(ct/s)/ct");
    EXPECT_EQ(editor->units(PositionLoopEditor::Gain2), "((ct/s)/ct)/s");
    EXPECT_EQ(editor->units(PositionLoopEditor::Gain3), "((ct/s)/ct)*s");
}

TEST_F(LoopGains, FluxGainsAreNotRoundedAndTheFieldWeakeningSpeedIsScaled)
{
    Connect(kCutoffLoops);
    const std::unique_ptr<FluxLoopEditor> editor = CreateFluxLoopEditor(*formSession);
    const double step = editor->resolution(FluxLoopEditor::Kp);
    const double offGrid = step > 0 ? 3.3 * step : 0.0123;
    ASSERT_TRUE(editor->setValue(FluxLoopEditor::Kp, offGrid));
    EXPECT_DOUBLE_EQ(editor->value(FluxLoopEditor::Kp), offGrid);
    EXPECT_EQ(editor->units(FluxLoopEditor::FieldWeakening), "rpm");
    const double speed = std::min(3000.0, editor->maximum(FluxLoopEditor::FieldWeakening));
    ASSERT_TRUE(editor->setValue(FluxLoopEditor::FieldWeakening, speed));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().currentLoop.fifthValue, speed * editor->fieldWeakeningScale());
    EXPECT_DOUBLE_EQ(editor->value(FluxLoopEditor::FieldWeakening), speed);
    EXPECT_FALSE(editor->setValue(FluxLoopEditor::FieldWeakening, editor->maximum(FluxLoopEditor::FieldWeakening) + 1));

    // A drive that counts two per rpm: 3000 rpm are 6000 in the model, shown as 3000 again.
    FluxLoopEditor doubled(*formSession, 2.0);
    const double top = doubled.maximum(FluxLoopEditor::FieldWeakening);
    EXPECT_DOUBLE_EQ(top, editor->maximum(FluxLoopEditor::FieldWeakening) / 2);
    ASSERT_GE(top, 3000);
    ASSERT_TRUE(doubled.setValue(FluxLoopEditor::FieldWeakening, 3000));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().currentLoop.fifthValue, 6000);
    EXPECT_DOUBLE_EQ(doubled.value(FluxLoopEditor::FieldWeakening), 3000);
}

TEST_F(LoopGains, InductionMotorFormShowsTheFluxLoop)
{
    Connect(kCutoffLoops);
    Motor(1).SetMotorType(kInductionMotor);
    const auto view = OpenCurrentLoop();
    ASSERT_NE(view->fluxPage(), nullptr);
    EXPECT_TRUE(mfcext::mvc::FindControl<QGroupBox>(view.get(), CurrentLoopView::IdFluxGroup)->isVisible());
    EXPECT_EQ(
        mfcext::mvc::FindControl<QLabel>(view->fluxPage()->slider(FluxLoopEditor::Kp), CJOVSlider::IdUnits)->text(),
        "%V/A");
    EXPECT_NE(mfcext::mvc::FindControl<QLabel>(view->fluxPage(), FluxLoopPage::IdFieldWeakeningLabel), nullptr);
}

TEST_F(LoopGains, ReadOnlySessionDisablesTheCurrentSliders)
{
    Connect(kCutoffLoops);
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    const auto view = OpenCurrentLoop();
    EXPECT_FALSE(view->currentPage()->slider(CurrentLoopEditor::Kp)->IsSliderEnabled());
    EXPECT_FALSE(view->currentPage()->slider(CurrentLoopEditor::Ki)->IsSliderEnabled());
    EXPECT_FALSE(view->sync()->IsRunning());
}

TEST_F(LoopGains, OldestDrivesCalculateTheTorqueGains)
{
    Connect(kOldestCalculating);
    const auto view = OpenCurrentLoop();
    EXPECT_TRUE(view->currentPage()->calculateButton()->isVisible());
    // Without an inductance the proportional part is 0: the calculation fails and says why.
    Motor(1).GetDynamics().electricalValue2 = 0;
    const double kept = Model(1).GetControl().currentLoop.torqueProportionalGain;
    view->sync()->Stop();
    view->currentPage()->calculateButton()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith("The torque gain calculation failed."));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().currentLoop.torqueProportionalGain, kept);
}

// The boxes shown, for a failure's message.
std::string ShownBoxes(const std::vector<mfcext::mvc::MessageBoxRequest>& boxes)
{
    QStringList shown;
    for (const auto& box : boxes)
        shown << box.title + QStringLiteral(": ") + box.text;
    return shown.join(QStringLiteral(" | ")).toStdString();
}

// A drive that stops answering while a gain is typed: the user is told once, by the session that
// breaks the connection (no second box of the form's own), the typed gain stays on its slider, and
// the form takes no more edits and offers no Apply.
TEST_F(LoopGains, DroppedConnectionSaysSoOnceAndKeepsTheTypedGain)
{
    Connect(kCutoffLoops);
    const auto view = OpenCurrentLoop();
    Faults().SetSilent(true);
    LoopGainEditor& editor = view->currentPage()->editor();
    CJOVGainsSlider* ki = view->currentPage()->slider(CurrentLoopEditor::Ki);
    const double before = editor.value(CurrentLoopEditor::Ki);
    TypeGain(ki, editor.maximum(CurrentLoopEditor::Ki) / 2);
    const double typed = ki->GetGain();
    ASSERT_NE(typed, before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sync()->IsLost(); }, 120000)) << ShownBoxes(app.boxes);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    std::vector<std::string> told = recorded.Texts();
    for (const auto& box : app.boxes)
        told.push_back(box.text.toStdString());
    ASSERT_EQ(told.size(), 1u) << ShownBoxes(app.boxes);
    EXPECT_NE(told[0].find("Disconnecting"), std::string::npos) << told[0];
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(ki->GetGain(), typed) << "the typed gain is not silently undone";
    EXPECT_EQ(editor.value(CurrentLoopEditor::Ki), typed);
    EXPECT_FALSE(ki->IsSliderEnabled());
    EXPECT_FALSE(view->CanApplyChanges());
    Faults().SetSilent(false);
    view->close();
}

// The sync's outcomes in turn, as a form's work reports them: a silent drive is told once, a sync
// with nothing to send tells nothing of the drive, and only one that reached it lets the next
// failure say so again.
TEST(GainsSyncMessage, SaysItAgainOnlyAfterASyncReachedTheDrive)
{
    qortest::EnsureApplication();
    qortest::RecordingApp app;
    struct Step {
        SyncOutcome outcome;
        std::size_t boxes;  // shown after the sync landed
    };
    const Step steps[] = {{SyncOutcome::Failed, 1}, {SyncOutcome::NothingSent, 1}, {SyncOutcome::Failed, 1},
                          {SyncOutcome::Failed, 1}, {SyncOutcome::Reached, 1},     {SyncOutcome::NothingSent, 1},
                          {SyncOutcome::Failed, 2}};
    // The work runs on the sync's worker, one sync after the other; later syncs send nothing.
    std::atomic<std::size_t> runs{0};
    // The boxes shown before each landing's own: those of the landings before it.
    std::vector<std::size_t> before;
    GainsSync sync(
        [&] {
            const std::size_t run = runs++;
            return run < std::size(steps) ? steps[run].outcome : SyncOutcome::NothingSent;
        },
        [&](bool) { before.push_back(app.boxes.size()); });
    sync.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync.Completed() >= static_cast<int>(std::size(steps)); }, 30000));
    sync.Halt();
    before.push_back(app.boxes.size());
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(before[i + 1], steps[i].boxes) << "after sync " << i;
    for (const auto& box : app.boxes)
        EXPECT_EQ(box.text, "Failed to Sync gains.");
}

TEST_F(LoopGains, FormOfADriveThatWentAwayStopsKeepingInStep)
{
    Connect(kCutoffLoops);
    const auto view = OpenCurrentLoop();
    view->sync()->Stop();
    view->sync()->Finish();
    transfer::TransferSet::Remove(session->GetDriveController());
    session->Disconnect();
    view->sync()->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sync()->IsLost(); }, 20000));
    // The disconnect was the user's own: nothing failed that the form need tell.
    EXPECT_TRUE(app.boxes.empty()) << ShownBoxes(app.boxes);
    EXPECT_FALSE(view->sync()->IsRunning());
    // The sliders stay as they were and take no edit.
    CJOVGainsSlider* kp = view->currentPage()->slider(CurrentLoopEditor::Kp);
    EXPECT_FALSE(kp->IsSliderEnabled());
    TypeGain(kp, 0.1);
    view->close();
}

template <class View>
mfcext::mvc::CJOVSetupView* MakeGainForm(mfcext::mvc::IFormSession* session)
{
    return new View(session);
}

template <class View>
GainsSync* SyncOfGainForm(QWidget* form)
{
    return static_cast<View*>(form)->sync();
}

// The program closes a form's frame, which is deleted later, and ends the form's session at once
// (a disconnect, a closed project): the form's sync must have ended with the close, a sync in
// flight included, or its worker goes on with the session's drive after the session is gone.
TEST_F(LoopGains, ClosedGainFormsSyncNoMoreOnceTheirSessionGoes)
{
    struct Case {
        const char* form;
        mfcext::mvc::CJOVSetupView* (*make)(mfcext::mvc::IFormSession*);
        GainsSync* (*sync)(QWidget*);
    };
    const Case cases[] = {
        {"Current Loop", MakeGainForm<CurrentLoopView>, SyncOfGainForm<CurrentLoopView>},
        {"Gain Set 0", MakeGainForm<GainSet0View>, SyncOfGainForm<GainSetView>},
        {"Gain Set 1", MakeGainForm<GainSet1View>, SyncOfGainForm<GainSetView>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        Connect(kDampeningLoops);
        mfcext::mvc::CJOVSetupView* view = c.make(formSession.get());
        auto* frame = new mfcext::mvc::CJOVChildFrame(view);
        view->OnInitialUpdate();
        frame->resize(900, 700);
        // Active, as the engineer's window is: a slider's edit has the focus and commits as the
        // close takes it away.
        qortest::ShowActive(*frame);
        GainsSync* sync = c.sync(view);
        ASSERT_NE(sync, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sync->InFlight(); }, 60000));
        const QPointer<QWidget> alive(frame);
        frame->CloseWithoutAsking();
        ASSERT_FALSE(alive.isNull()) << "a closed frame is deleted later";
        EXPECT_FALSE(sync->IsRunning());
        EXPECT_FALSE(sync->InFlight());
        Close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000));
        EXPECT_TRUE(app.boxes.empty());
    }
}

// A discard that waits for a running sync is no change after the close: the close that follows it
// at once (the save question's No) runs it, while the session is still there.
TEST_F(LoopGains, DiscardWaitingForASyncRunsAsTheFormCloses)
{
    Connect(kCutoffLoops);
    const auto view = OpenCurrentLoop();
    LoopGainEditor& editor = view->currentPage()->editor();
    const double kept = editor.value(CurrentLoopEditor::Ki);
    const double step = editor.resolution(CurrentLoopEditor::Ki);
    TypeGain(view->currentPage()->slider(CurrentLoopEditor::Ki), kept / 2);
    // A sync writes the gains on its worker: the test reads them only while none is in flight, as the
    // form does.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !view->sync()->InFlight() && std::abs(editor.value(CurrentLoopEditor::Ki) - kept / 2) <= step; },
        60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sync()->InFlight(); }, 60000));
    view->DiscardChanges();
    ASSERT_TRUE(view->sync()->InFlight()) << "the discard waits for the sync";
    view->close();
    EXPECT_DOUBLE_EQ(editor.value(CurrentLoopEditor::Ki), kept);
    EXPECT_TRUE(app.boxes.empty());
}

struct OffTopCase {
    double value;
    bool accepted;
    double stored;
};

TEST(OffTopGain, TopOfTheRangeMeansOff)
{
    const OffTopGain dampening{100, 1};
    EXPECT_DOUBLE_EQ(dampening.Maximum(), 101);
    const OffTopCase cases[] = {{100.5, true, 0}, {101, true, 0},    {99.6, true, 100},
                                {0.5, false, 0},  {101.5, false, 0}, {1, true, 1}};
    for (const OffTopCase& c : cases) {
        double stored = -1;
        EXPECT_EQ(dampening.ToStored(c.value, stored), c.accepted) << c.value;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(stored, c.stored) << c.value;
        }
    }
    EXPECT_DOUBLE_EQ(dampening.FromStored(0), 101);
    EXPECT_DOUBLE_EQ(dampening.FromStored(0.5), 101);
    EXPECT_DOUBLE_EQ(dampening.FromStored(50), 50);
}

}  // namespace
}  // namespace jov::setup::qor::guitest
