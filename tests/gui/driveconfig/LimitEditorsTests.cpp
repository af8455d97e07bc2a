// The limit, current, shunt and quick-stop editors on the simulated drive over UDP: their rules
// against the working model and what they write into the drive.

#include "DriveConfigTestSupport.h"

#include "gui/driveconfig/limits/LimitEditors.h"
#include "model/electrical/PowerBoard.h"

#include <cmath>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using testing::DoubleOf;
using testing::MessageOf;
using testing::NoticeOf;

// Runs the limit editors against the session's two model copies, `Reference()` and `Working()`. A
// test prepares the models, builds an editor on `formSession`, initialises it and then sets
// parameters through it. A refused value returns false and leaves a message, while an accepted
// change that also moved another value leaves a notice. Tests that check the drive itself apply
// the editor and read the result through a second session, so the working model cannot vouch for
// itself.
class LimitEditors : public testing::ServedFormSession {
protected:
    // The groups' transfers load the working model when they are made: made before a test
    // writes into it.
    void SetUp() override
    {
        // The base set-up comes first, because the transfers below belong to the session it makes.
        ServedFormSession::SetUp();
        for (int group : {53, 56, 35, 14, 30, 38, 17, 36, 54})
            Transfers().EnsureTransfer(group);
    }
};

TEST_F(LimitEditors, MotorOverSpeedBelowALimitLowersItWithANotice)
{
    // A motor fast enough for every limit here (its speed bounds the over speed).
    Reference().GetElectrical().GetMotor().maxSpeed = 120000.0;
    // This is written in the drive's units. The test goes on with the value the editor shows, so
    // its fractions hold whatever the display units are.
    Working().GetStatus().velocityIndication.overSpeedLimit = 1000.0;
    VelocityLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Discards any notice left by loading, so the one checked below comes from the over speed
    // change alone.
    editor.takeNotice();
    const double overSpeed = DoubleOf(editor, VelocityLimitsEditor::OverSpeed);
    ASSERT_GT(overSpeed, 0.0);
    // The limits go to a half and a quarter, and the over speed then drops to a third, between
    // them. With 1200 shown that is 600 and 300 against 400: the positive limit comes down to 400
    // and the negative one stays at 300.
    ASSERT_TRUE(editor.setDoubleParam(VelocityLimitsEditor::Positive, overSpeed / 2)) << MessageOf(editor);
    ASSERT_TRUE(editor.setDoubleParam(VelocityLimitsEditor::Negative, overSpeed / 4)) << MessageOf(editor);

    ASSERT_TRUE(editor.setDoubleParam(VelocityLimitsEditor::OverSpeed, overSpeed / 3));
    EXPECT_EQ(NoticeOf(editor), "Directional Limit(s) were lowered to comply\nwith Motor Over Speed.");
    // Shown as the drive keeps them: in whole counts per second.
    EXPECT_NEAR(DoubleOf(editor, VelocityLimitsEditor::Positive), overSpeed / 3, 1.0);
    EXPECT_NEAR(DoubleOf(editor, VelocityLimitsEditor::Negative), overSpeed / 4, 1.0) << "not above";

    // The half that was accepted at first now lies above the lowered over speed, so the same entry
    // is refused.
    EXPECT_FALSE(editor.setDoubleParam(VelocityLimitsEditor::Positive, overSpeed / 2));
    EXPECT_EQ(MessageOf(editor), "Positive Velocity Limit must be less than Motor Over Speed.");
}

TEST_F(LimitEditors, ALimitFoundAboveTheOverSpeedIsReducedOnLoading)
{
    struct Case {
        bool positiveAbove;
        bool negativeAbove;
        const char* notice;
    };
    // The four combinations show that the notice names exactly the limit that was too high, and
    // that nothing is said when both fit.
    const Case cases[] = {
        {true, false, "Positive Limit was reduced to Motor Over Speed"},
        {false, true, "Negative Limit was reduced to Motor Over Speed"},
        {true, true, "Velocity Limits were reduced to Motor Over Speed"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        // A reference into the working model, so the reductions made by `initialize()` are visible
        // through it afterwards.
        auto& limits = Working().GetStatus().velocityIndication;
        limits.overSpeedLimit = 100.0;
        limits.positiveVelocityLimit = c.positiveAbove ? 150.0 : 50.0;
        limits.negativeVelocityLimit = c.negativeAbove ? 150.0 : 50.0;
        // The check under test runs while loading, so each case needs a new editor, made after the
        // values are written.
        VelocityLimitsEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        EXPECT_EQ(NoticeOf(editor), c.notice);
        EXPECT_LE(limits.positiveVelocityLimit, 100.0);
        EXPECT_LE(limits.negativeVelocityLimit, 100.0);
        // A reduction made on loading counts as a change still to be applied. Limits that already
        // fit leave the editor unmodified.
        EXPECT_EQ(editor.isModified(), c.positiveAbove || c.negativeAbove);
    }
}

TEST_F(LimitEditors, AVelocityLimitAppliedIsWhatTheDriveHolds)
{
    Working().GetStatus().velocityIndication.overSpeedLimit = 1000.0;
    VelocityLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    const double overSpeed = DoubleOf(editor, VelocityLimitsEditor::OverSpeed);
    ASSERT_TRUE(editor.setDoubleParam(VelocityLimitsEditor::Positive, overSpeed / 2));
    // Taken after the entry, since the value kept may be rounded to the drive's counts. The drive
    // is later compared with this figure and not with the one typed.
    const double shown = DoubleOf(editor, VelocityLimitsEditor::Positive);
    ASSERT_TRUE(editor.apply());

    // A second session reads the drive afresh.
    drive::HostDriveSession fresh(recorded.environment);
    fresh.InitPresence();
    std::string error;
    ASSERT_TRUE(fresh.ConnectDrive(served->Channel(), 1, error)) << error;
    FormSession freshForms(fresh);
    ASSERT_TRUE(fresh.UploadFromDrive());
    VelocityLimitsEditor reread(freshForms);
    ASSERT_TRUE(reread.initialize());
    // The tolerance is relative, one part in ten thousand of the value shown, so it holds for
    // large and small units alike.
    EXPECT_NEAR(DoubleOf(reread, VelocityLimitsEditor::Positive), shown, std::abs(shown) * 1e-4);
    // The transfer set is looked up by the controller, so it is removed while `fresh` still
    // exists.
    motion::drive::transfer::TransferSet::Remove(fresh.GetDriveController());
}

TEST_F(LimitEditors, VoltageLimitsKeepUnderBelowNominalBelowOver)
{
    VoltageLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    auto& limits = Working().GetStatus().voltageIndication;
    struct Case {
        double nominal, over, under;
        const char* message;
    };
    // The first row breaks two rules, since 48 V is also below the lower limit of 70 V. Its
    // message shows that the two limits are compared before the nominal voltage is looked at.
    const Case cases[] = {
        {48, 60, 70, "Over Voltage Limit must be greater than Under Voltage Limit."},
        {10, 60, 20, "Nominal Bus Voltage must be greater or equal to Under Voltage Limit."},
        {70, 60, 20, "Nominal Bus Voltage must be less or equal to Over Voltage Limit."},
        {48, 60, 20, ""},
    };
    for (const Case& c : cases) {
        // The values go straight into the model without initialising again: `isValid()` judges
        // what the model holds at that moment.
        limits.nominalBusVoltage = c.nominal;
        limits.overVoltageLimit = c.over;
        limits.underVoltageLimit = c.under;
        // An empty message in the table stands for a valid set, and the editor must then have no
        // message either.
        EXPECT_EQ(editor.isValid(), c.message[0] == '\0') << c.message;
        EXPECT_EQ(MessageOf(editor), c.message);
    }
}

TEST_F(LimitEditors, PositionLimitsKeepEachMaximumAboveItsMinimum)
{
    PositionLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    auto& limits = Working().GetStatus().positionIndication;
    limits.upperTargetPositionLimit = 1000.0;
    limits.lowerTargetPositionLimit = -1000.0;
    // Parameter 7 is the maximum and 8 the minimum. The limit of 1000 is converted first, because
    // parameters are set in display units.
    const double shownMax = editor.toDisplayUnits(7, 1000.0);
    EXPECT_FALSE(editor.setDoubleParam(8, shownMax + 1.0));
    EXPECT_EQ(MessageOf(editor), "Min Target Position Limit must be less than Max Target Position Limit.");
    EXPECT_TRUE(editor.setDoubleParam(8, shownMax / 2)) << MessageOf(editor);
    int disabled = -1;
    // Parameter 9 is the disable switch, so its sense is opposite to the model's: 1 here clears
    // `limitsControl` to 0.
    ASSERT_TRUE(editor.setEnumParam(9, 1));
    ASSERT_TRUE(editor.getEnumParam(9, disabled));
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(limits.limitsControl, 0) << "the drive no longer enforces them";
}

// A power board of 20 A peak and 10 A continuous, in both model copies.
void RateBoard(model::DriveModel& model)
{
    auto& board = model.GetElectrical().GetPowerBoard();
    board.ratedPeakCurrent = 20.0;
    board.ratedContinuousCurrent = 10.0;
}

TEST_F(LimitEditors, CurrentLimitsKeepTheContinuousCurrentBelowThePeak)
{
    RateBoard(Reference());
    RateBoard(Working());
    auto& motor = Working().GetElectrical().GetMotor();
    // Far above the board's 20 A, so the motor's own currents do not refuse any value used in this
    // test.
    motor.peakCurrent = 1000.0;
    motor.continuousCurrent = 1000.0;
    CurrentLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(editor.getParamRange(1, low, high));
    ASSERT_GT(high, 0.0);
    // The values are fractions of the range the editor reports. If it ended at 20 A, the peak
    // would be 6 A and the continuous current 3 A, 9 A would be refused, and lowering the peak to
    // 1.5 A would pull the 3 A down with it.
    const double peak = high * 0.3;
    ASSERT_TRUE(editor.setDoubleParam(1, peak)) << MessageOf(editor);
    ASSERT_TRUE(editor.setDoubleParam(3, peak / 2)) << MessageOf(editor);

    EXPECT_FALSE(editor.setDoubleParam(3, peak * 1.5));
    EXPECT_EQ(MessageOf(editor), "Continuous Current must be less than Peak Current");

    editor.takeNotice();
    ASSERT_TRUE(editor.setDoubleParam(1, peak / 4));
    EXPECT_EQ(NoticeOf(editor), "Continuous Current was reduced.");
    // The reduced continuous current lands on the new peak itself. The margin is a thousandth of
    // the range.
    EXPECT_NEAR(DoubleOf(editor, 3), DoubleOf(editor, 1), high * 1e-3);

    bool phaseDetect = true;
    // The lambda captures the flag by reference and is asked again at each check, so flipping the
    // flag below changes the verdict without setting the query anew.
    editor.SetPhaseDetectQuery([&] { return phaseDetect; });
    EXPECT_FALSE(editor.isValid());
    EXPECT_EQ(MessageOf(editor), "Cannot store current limits during Phase Detect.");
    phaseDetect = false;
    EXPECT_TRUE(editor.isValid());
}

TEST_F(LimitEditors, ALimitAboveTheMotorsPeakCurrentIsRefused)
{
    RateBoard(Reference());
    RateBoard(Working());
    auto& motor = Working().GetElectrical().GetMotor();
    // The motor is now the tighter bound: 5 A is within the board's 20 A but above the motor's 0.5
    // A.
    motor.peakCurrent = 0.5;
    CurrentLimitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    EXPECT_FALSE(editor.setDoubleParam(1, 5.0));
    EXPECT_EQ(MessageOf(editor), "Peak Current must be less than motor's Peak Current (0.50 A).");
}

TEST_F(LimitEditors, ShuntChecksTheParallelResistanceAndStoresHenry)
{
    auto& board = Working().GetElectrical().GetPowerBoard();
    // The type is set before the two pointers are followed, so that the board has both shunts.
    board.SetShuntType(model::electrical::ShuntType::Both);
    board.GetInternalShunt()->resistance = 10.0;
    board.GetExternalShunt()->resistance = 10.0;
    ShuntEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Parameters 1 and 2 switch the internal and the external shunt on. Two of 10 Ohm in parallel
    // give 10 x 10 / 20 = 5 Ohm.
    ASSERT_TRUE(editor.setEnumParam(1, 1));
    ASSERT_TRUE(editor.setEnumParam(2, 1));
    EXPECT_DOUBLE_EQ(editor.EffectiveResistance(), 5.0);

    // 1.5 x 5 Ohm x 4 A = 30 V: a board of 29 V passes, one of 31 V draws too much.
    board.continuousShuntCurrent = 4.0;
    board.hardwareOverVoltage = 29.0;
    EXPECT_TRUE(editor.isValid()) << MessageOf(editor);
    board.hardwareOverVoltage = 31.0;
    EXPECT_FALSE(editor.isValid());
    EXPECT_EQ(MessageOf(editor), "Shunt(s) will draw too much current at max power board voltage.");
    // The board is still at 31 V, which gave the current message just before. The zero resistance
    // is reported in its place.
    board.GetExternalShunt()->resistance = 0.0;
    EXPECT_FALSE(editor.isValid());
    EXPECT_EQ(MessageOf(editor), "Cannot use external shunt with zero resistance.");

    // Parameter 5 is the external inductance, a whole number of microhenry to the user: 250 is
    // stored as 0.00025 H and must read back as 250.
    editor.acceptIntParam(5, 250);
    EXPECT_NEAR(board.GetExternalShunt()->inductance, 0.00025, 1e-12);
    int shown = 0;
    ASSERT_TRUE(editor.getIntParam(5, shown));
    EXPECT_EQ(shown, 250);
}

TEST_F(LimitEditors, ABoardWithoutAnInternalShuntHasNoInternalParameters)
{
    Working().GetElectrical().GetPowerBoard().SetShuntType(model::electrical::ShuntType::External);
    ShuntEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    for (int id : {1, 6, 7})
        EXPECT_FALSE(editor.requiresParameter(id)) << id;
    for (int id : {2, 3, 4, 5})
        EXPECT_TRUE(editor.requiresParameter(id)) << id;
    int value = -1;
    // A parameter the board does not have is still answered, with 0. Starting from -1 proves that
    // the editor wrote the value.
    EXPECT_TRUE(editor.getIntParam(6, value));
    EXPECT_EQ(value, 0);
}

TEST_F(LimitEditors, QuickStopKnowsOnlyItsTwoDecelerations)
{
    QuickStopEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    QString label;
    double value = 0.0;
    // These ids lie on both sides of the valid pair 2 and 3, so both ends are tested.
    for (int id : {0, 1, 4}) {
        EXPECT_FALSE(editor.getLabel(id, label)) << id;
        EXPECT_FALSE(editor.getDoubleParam(id, value)) << id;
        EXPECT_FALSE(editor.acceptDoubleParam(id, 1.0)) << id;
    }
    ASSERT_TRUE(editor.getLabel(2, label));
    EXPECT_EQ(label, QStringLiteral("Position Mode Deceleration Limit"));
    QString units;
    ASSERT_TRUE(editor.getUnits(3, units));
    EXPECT_TRUE(units.endsWith(QStringLiteral("/s"))) << units.toStdString();
}

TEST_F(LimitEditors, QuickStopDecelerationsAppliedAreWhatTheDriveHoldsAfterAFreshUpload)
{
    QuickStopEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    const std::pair<int, double> typed[] = {{2, 1500.0}, {3, 2500.0}};
    for (const auto& [id, value] : typed) {
        double min = 0.0;
        double max = 0.0;
        ASSERT_TRUE(editor.getParamRange(id, min, max)) << id;
        // Checked before typing: the range must be finite and hold the value strictly inside, or
        // the later comparison would prove little.
        EXPECT_TRUE(std::isfinite(min) && std::isfinite(max) && min < value && value < max)
            << id << ": " << min << " to " << max;
        ASSERT_TRUE(editor.setDoubleParam(id, value)) << MessageOf(editor);
    }
    ASSERT_TRUE(editor.apply()) << MessageOf(editor);

    FreshSession fresh(*this);
    QuickStopEditor reread(fresh.forms);
    ASSERT_TRUE(reread.initialize());
    for (const auto& [id, value] : typed) {
        double min = 0.0;
        double max = 0.0;
        ASSERT_TRUE(reread.getParamRange(id, min, max));
        double held = 0.0;
        ASSERT_TRUE(reread.getDoubleParam(id, held)) << id;
        // The low end of the range is one step of the drive, so it serves as the tolerance for
        // rounding.
        EXPECT_NEAR(held, value, min) << id << ": within the drive's step";
    }
}

}  // namespace
}  // namespace jov::setup::qor
