/*
 * Drives the waveform generator pane against a simulated drive, from the choice of target and type
 * through the value checks to starting and stopping a wave. Input goes through the pane's combo
 * boxes and On/Off box or straight to its editor, and a separate commander reports whether the
 * drive is really in its test mode. The order matters throughout: the drive's mode is set, the
 * pane is told of the stored configuration, a target is chosen, and only then are values accepted.
 * The drive reacts with a delay to a start, so tests poll for it, while a stop is checked at once.
 */
#include "ScopeDriveFixture.h"
#include "control/commanders/DriveCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/WaveFormGeneratorEditor.h"
#include "model/DriveModel.h"
#include "model/status/Waveform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <numbers>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using WavePane = CWaveFormGeneratorPane;
using WaveEditor = WaveFormGeneratorEditor;
using motion::drive::model::status::Waveform;

// The pane on a drive of protocol index 17 whose configuration 0 runs the velocity loop.
class WaveformGeneratorPaneTest : public guitest::ScopeDriveFixture {
protected:
    // Googletest calls this once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { StartDrive({}, 17); }
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        SetMode(2);
        commander = std::make_unique<motion::host::control::WaveformCommander>(session->GetDriveController());
        pane = std::make_unique<WavePane>(nullptr, *formSession);
        pane->InitializePane();
        pane->show();
    }
    // Runs even when SetUp failed, hence the check for a commander. The pane goes first because
    // closing it stops its generator; the commander then ends a test mode that a failed test may
    // have left, while the session it was made from still exists.
    void TearDown() override
    {
        pane.reset();
        if (commander)
            commander->StopTestMode(commander->CanCommand());
        commander.reset();
        ScopeDriveFixture::TearDown();
    }
    // The drive runs the mode, with the factory's over-speed limit.
    void SetMode(std::int32_t mode)
    {
        // Tells the pane nothing: a test that changes the mode while a pane is open calls
        // OnDriveConfigurationStored() afterwards, so that the pane offers the loops of the new
        // mode.
        session->GetDriveModel0()->GetControl().driveConfiguration.GetConfiguration(0).SetMode(mode);
    }
    QStringList Items(int id)
    {
        QStringList items;
        auto* combo = FindControl<QComboBox>(pane.get(), id);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // Selects an entry as a user would. setCurrentIndex() alone does not emit activated(), which
    // Qt reserves for user interaction, so the signal is emitted by hand. A missing text fails the
    // assertion, but that leaves only this helper, not the calling test.
    void Choose(int id, const QString& text)
    {
        auto* combo = FindControl<QComboBox>(pane.get(), id);
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << qPrintable(text);
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
    }
    std::string Message()
    {
        QString text;
        pane->editor()->takeMessage(text);
        return text.toStdString();
    }
    void ClickOnOff() { FindControl<QCheckBox>(pane.get(), WavePane::IdOnOff)->click(); }
    // Meant to be polled: the supervisor state is refreshed on every call before it is read, so a
    // wait sees the drive's progress and not an earlier reading.
    bool DriveInTestMode()
    {
        if (auto* modes = commander->GetModeController())
            modes->RefreshSupervisor();
        return commander->IsSupervisorInMode1Or6();
    }
    // A velocity square wave of 5 Hz ready to start.
    void SquareWave()
    {
        // The target must come before the values, since the editor refuses every value without
        // one. The values go to the editor directly, past the input fields, which is why the
        // controls are refreshed at the end.
        pane->OnDriveConfigurationStored();
        Choose(WavePane::IdTarget, "Velocity Loop");
        Choose(WavePane::IdType, "Square");
        ASSERT_TRUE(pane->editor()->setDoubleParam(WaveEditor::Frequency, 5.0)) << Message();
        ASSERT_TRUE(pane->editor()->setDoubleParam(WaveEditor::Amplitude, 1.0)) << Message();  // rev a second
        pane->RefreshControls();
    }

    std::unique_ptr<motion::host::control::WaveformCommander> commander;
    std::unique_ptr<WavePane> pane;
};

TEST_F(WaveformGeneratorPaneTest, RefusesEveryValueUntilATargetIsChosenThenChecksItsRanges)
{
    WaveEditor& editor = *pane->editor();
    // 10 Hz lies well inside the range accepted below, so the missing target is the only reason
    // for the refusal.
    EXPECT_FALSE(editor.setDoubleParam(WaveEditor::Frequency, 10.0));
    QString message;
    editor.takeMessage(message);
    EXPECT_EQ(message, "WaveForm Generator is not activated: select Target!");
    EXPECT_FALSE(FindControl<QWidget>(pane.get(), WavePane::IdFrequency)->isEnabled());

    Choose(WavePane::IdTarget, "Current Loop");
    Choose(WavePane::IdType, "Triangle");
    struct Case {
        double hertz;
        bool accepted;
    };
    // The pairs close in on both ends of the range: 0.05 is refused and 0.061 taken, 1000 is
    // refused and 999.3935 taken. The accepted cases follow the refused ones, so the message
    // string must also come back empty after it held a text.
    for (const Case& c : {Case{0.05, false}, Case{1000.0, false}, Case{0.061, true}, Case{999.3935, true}}) {
        EXPECT_EQ(editor.setDoubleParam(WaveEditor::Frequency, c.hertz), c.accepted) << c.hertz;
        editor.takeMessage(message);
        EXPECT_EQ(message.isEmpty(), c.accepted) << c.hertz << " " << qPrintable(message);
    }
    // The last accepted frequency is still set, so the order of the cases above matters: 1 /
    // 999.3935 Hz is a period of about 1.0006 ms.
    EXPECT_DOUBLE_EQ(editor.waveform()->GetPeriod(), 1.0 / 999.3935);
    ASSERT_TRUE(editor.setDoubleParam(WaveEditor::DutyCycle, 25.0));
    EXPECT_DOUBLE_EQ(editor.waveform()->GetSymmetry(), 0.25);
    ASSERT_TRUE(editor.apply()) << Message();
    // The shape parameters are the reciprocals of the two parts of the period: a duty cycle of 25
    // % gives 1 / 0.25 = 4 and 1 / 0.75 = 4/3.
    EXPECT_DOUBLE_EQ(editor.waveform()->GetShapeParameter1(), 4.0);
    EXPECT_DOUBLE_EQ(editor.waveform()->GetShapeParameter2(), 4.0 / 3.0);

    // DC keeps the target, drops the amplitude and leaves only the offset to edit.
    ASSERT_TRUE(editor.setDoubleParam(WaveEditor::Amplitude, 1.0));
    // The amplitude was set to 1 just before, so the 0 read below proves that choosing DC resets
    // it.
    Choose(WavePane::IdType, "DC");
    EXPECT_EQ(editor.waveform()->GetType(), Waveform::kDC);
    EXPECT_EQ(editor.waveform()->GetTarget(), Waveform::kCurrent);
    EXPECT_EQ(editor.waveform()->GetAmplitude(), 0.0);
    for (int id : {WavePane::IdFrequency, WavePane::IdAmplitude, WavePane::IdZeroAmplitude, WavePane::IdDutyCycle})
        EXPECT_FALSE(FindControl<QWidget>(pane.get(), id)->isEnabled()) << id;
    EXPECT_TRUE(FindControl<QWidget>(pane.get(), WavePane::IdOffset)->isEnabled());

    Choose(WavePane::IdTarget, "Not Connected");
    // Without a target there is no waveform at all, so code that reads waveform() needs a target
    // chosen first.
    EXPECT_EQ(editor.waveform(), nullptr);
}

// A velocity wave swings at most at the motor's over speed, in the units the Limits form shows
// it in: the amplitude's range says so, and a wave at the limit is taken.
TEST_F(WaveformGeneratorPaneTest, AVelocityWaveIsBoundByTheOverSpeedTheLimitsFormShows)
{
    VelocityLimitsEditor limits(*formSession);
    ASSERT_TRUE(limits.initialize());
    double overSpeed = 0.0;
    ASSERT_TRUE(limits.getDoubleParam(VelocityLimitsEditor::OverSpeed, overSpeed));
    // Keeps the fixed case of 1.0 below inside the limit.
    ASSERT_GT(overSpeed, 1.0) << "rps";
    pane->OnDriveConfigurationStored();
    Choose(WavePane::IdTarget, "Velocity Loop");
    Choose(WavePane::IdType, "Square");
    WaveEditor& editor = *pane->editor();
    struct Case {
        double amplitude;
        bool taken;
    };
    // The bound holds for the magnitude, so both signs are tried. With an over speed of 50, for
    // example, 49.95 and -49.95 are taken, 50.5 and -50.5 refused.
    for (const Case& c : {Case{overSpeed * 0.999, true}, Case{1.0, true}, Case{-overSpeed * 0.999, true},
                          Case{overSpeed * 1.01, false}, Case{-overSpeed * 1.01, false}}) {
        EXPECT_EQ(editor.setDoubleParam(WaveEditor::Amplitude, c.amplitude), c.taken) << c.amplitude;
        const std::string message = Message();
        if (c.taken)
            continue;
        // "Allowed range is -b <= Amplitude <= b ."
        const std::size_t at = message.rfind("<= ");
        ASSERT_NE(at, std::string::npos) << message;
        // Skips the three characters of the last "<= " and reads the number after it, the upper
        // bound. The tolerance of 0.01 % leaves room for the rounding of the printed value.
        EXPECT_NEAR(std::stod(message.substr(at + 3)), overSpeed, overSpeed * 1e-4) << message;
    }
}

TEST_F(WaveformGeneratorPaneTest, OffersTheLoopsOfTheOperatingMode)
{
    struct Case {
        std::int32_t mode;
        QStringList loops;
    };
    // The lists are compared whole, so the order of the entries counts too. The current loop is
    // offered in each of these modes, the velocity loop only in 2 and 4, the position loop only in
    // 3 and 4.
    for (const Case& c : {Case{2, {"Not Connected", "Current Loop", "Velocity Loop"}},
                          Case{3, {"Not Connected", "Current Loop", "Position Loop"}},
                          Case{4, {"Not Connected", "Current Loop", "Velocity Loop", "Position Loop"}}}) {
        SetMode(c.mode);
        pane->OnDriveConfigurationStored();
        EXPECT_EQ(Items(WavePane::IdTarget), c.loops) << c.mode;
    }
    // A position wave swings around where the motor stands now, as the drive reads it when the
    // target is chosen (a lopsided velocity square wave moved the motor away first); a current
    // wave swings around 0.
    SetMode(2);
    ASSERT_NO_FATAL_FAILURE(SquareWave());
    // At 90 % duty a wave of 1 rev/s around zero averages 0.9 - 0.1 = 0.8 rev/s. Over the 400 ms
    // below that is about 0.32 of a revolution, or 21000 counts, far more than the 3277 the check
    // on the distance asks for.
    ASSERT_TRUE(pane->editor()->setDoubleParam(WaveEditor::DutyCycle, 90.0)) << Message();
    ASSERT_TRUE(commander->GetBridgeController()->SetEnable(true));
    ClickOnOff();
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveInTestMode(); }, 20000));
    QTest::qWait(400);
    ClickOnOff();
    // Reads the motor's state from the simulation itself, not through the pane or the session. The
    // inner lambda returns by value, so the caller compares copies and no reference into the
    // running simulation.
    const auto signals = [this] {
        return drive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With([](motion::drivesim::MotionSimulation& motion) { return motion.Signals(); });
        });
    };
    SetMode(4);
    pane->OnDriveConfigurationStored();
    // The motor still turns (nothing holds it once the wave is off): the offset lies between where
    // it stood just before and just after the choice, in the encoder's counts (65536 a revolution).
    const double before = static_cast<double>(signals().position);
    ASSERT_GT(std::abs(before), 0.05 * 65536) << "the motor moved";
    Choose(WavePane::IdTarget, "Position Loop");
    const double after = static_cast<double>(signals().position);
    EXPECT_EQ(Message(), "");
    const double offset = pane->editor()->waveform()->GetOffset();
    // The motor may turn either way, so the smaller and the larger reading are sorted out first;
    // 50 counts of slack are less than a thousandth of a revolution.
    EXPECT_GE(offset, std::min(before, after) - 50.0) << before << " to " << after;
    EXPECT_LE(offset, std::max(before, after) + 50.0) << before << " to " << after;
    // Dropping the target discards the waveform, so the current wave starts from a new one and the
    // position offset must not carry over.
    Choose(WavePane::IdTarget, "Not Connected");
    Choose(WavePane::IdTarget, "Current Loop");
    EXPECT_EQ(pane->editor()->waveform()->GetOffset(), 0.0);
}

TEST_F(WaveformGeneratorPaneTest, ASecondOnWithinASecondOfAStopSwitchesNothingOn)
{
    SquareWave();
    ClickOnOff();
    ASSERT_TRUE(pane->isOn());
    EXPECT_TRUE(QTest::qWaitFor([this] { return DriveInTestMode(); }, 20000));
    ClickOnOff();
    // No wait here: the drive has to be out of its test mode by the time the click returns.
    EXPECT_FALSE(DriveInTestMode());
    ClickOnOff();
    EXPECT_FALSE(pane->isOn()) << "within a second of the stop";
    EXPECT_FALSE(DriveInTestMode());
    // A second later it starts again.
    EXPECT_TRUE(QTest::qWaitFor([this] { return pane->ticks() >= 2; }, 5000));
    ClickOnOff();
    EXPECT_TRUE(pane->isOn());
    EXPECT_TRUE(QTest::qWaitFor([this] { return DriveInTestMode(); }, 20000));
}

// The type shown is the wave that runs: while the generator is on its type cannot be changed
// (as its target cannot), whatever refreshes the pane; off again, it can.
TEST_F(WaveformGeneratorPaneTest, TheTypeOfARunningWaveCannotBeChangedUntilItIsOff)
{
    SquareWave();
    EXPECT_TRUE(QTest::qWaitFor([this] { return pane->ticks() >= 2; }, 5000));
    auto* type = FindControl<QComboBox>(pane.get(), WavePane::IdType);
    ASSERT_TRUE(type->isEnabled());
    ClickOnOff();
    ASSERT_TRUE(QTest::qWaitFor([this] { return DriveInTestMode(); }, 20000));
    // An explicit refresh while the wave runs, since a refresh must not enable the type again.
    // After the stop below no refresh is called: switching off has to enable it by itself.
    pane->RefreshControls();
    EXPECT_FALSE(type->isEnabled());
    EXPECT_FALSE(FindControl<QComboBox>(pane.get(), WavePane::IdTarget)->isEnabled());
    ClickOnOff();
    ASSERT_FALSE(DriveInTestMode());
    EXPECT_TRUE(type->isEnabled());
}

TEST_F(WaveformGeneratorPaneTest, ClosingThePaneStopsTheGeneratorInEveryAccessState)
{
    // The access mode is changed only once the wave runs, so the second pass closes the pane with
    // a session that has become read-only, and the drive must still leave its test mode.
    for (int access : {mfcext::mvc::DriveSession::kReadWrite, mfcext::mvc::DriveSession::kReadOnly}) {
        SCOPED_TRACE(access);
        // Each pass needs a pane of its own because closing it is what is tested. In the first
        // pass this replaces the pane from SetUp.
        pane = std::make_unique<WavePane>(nullptr, *formSession);
        pane->InitializePane();
        SquareWave();
        EXPECT_TRUE(QTest::qWaitFor([this] { return pane->ticks() >= 2; }, 5000));
        ClickOnOff();
        ASSERT_TRUE(QTest::qWaitFor([this] { return DriveInTestMode(); }, 20000));
        session->SetAccessMode(access);
        pane.reset();
        EXPECT_FALSE(DriveInTestMode());
        // Write access has to be back before the next pass, which starts a wave again.
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    }
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
}

}  // namespace
}  // namespace jov::setup::qor
