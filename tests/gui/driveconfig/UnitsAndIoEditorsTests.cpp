// The user-units, command-input, programmable-limit-switch, analog-output and capture editors and
// the digital I/O conflict dialog on the simulated drive over UDP.

#include "DriveConfigTestSupport.h"

#include "app/session/FormTransaction.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "gui/driveconfig/io/AnalogOutputs.h"
#include "gui/driveconfig/io/CaptureConfPane.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "daq/categories/SignalCategories.h"
#include "gui/driveconfig/io/CPDIOConflictDlg.h"
#include "gui/driveconfig/io/CommandDeviceEditors.h"
#include "gui/driveconfig/io/PLSEditors.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "model/digital/ProgLimitSwitch.h"
#include "transfer/TransferGroups.h"

#include <QComboBox>

#include <QPushButton>

#include <QVBoxLayout>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
namespace U = motion::drive::config::UnitIds;
using testing::DoubleOf;
using testing::MessageOf;
using UU = UserUnitsEditor;

// Puts the editors on a live form session and checks both what an editor answers and what it
// leaves in the drive model. An edit goes in by parameter id, is validated or converted by the
// editor, and lands in Working(), while Reference() stands for the state the drive holds. An
// editor is constructed on formSession and initialized before it is asked for anything, and a
// refused value leaves its reason to be fetched with MessageOf. The conflict tests add devices and
// signals to the working model by hand, and the capture tests go on to the simulated drive's own
// dictionary and to a visible pane.
class UnitsAndIoEditors : public testing::ServedFormSession {
protected:
    void SetUp() override
    {
        // The base brings up the session whose transfers the loop below uses, so it has to run
        // first.
        ServedFormSession::SetUp();
        // The groups are requested here once, so the tests can build their editors straight away
        // without loading anything themselves.
        for (int group : {groups::kWorkingUnitsGroup, groups::kDriveConfigurationGroup, groups::kProgLimitSwitchGroup,
                          groups::kStepAndDirSourceGroup, groups::kPWMSourceGroup, groups::kAnalogOutputGroup,
                          groups::kPDIODeviceGroup})
            Transfers().EnsureTransfer(group);
    }
    // The text starts empty and the result of getEnumText is not looked at, so a call that writes
    // nothing gives an empty string.
    std::string EnumText(mfcext::mvc::JOVDataEditor& editor, int id)
    {
        QString text;
        editor.getEnumText(id, text);
        return text.toStdString();
    }
};

TEST_F(UnitsAndIoEditors, CustomLabelsAreTrimmedAndAtMostSixteenCharacters)
{
    UserUnitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // The text is 17 characters long, one more than the limit allows.
    EXPECT_FALSE(editor.setStringParam(UU::CustomPositionLabel, QStringLiteral("seventeen-chars-x")));
    EXPECT_EQ(MessageOf(editor), "Label cannot exceed 16 characters.");
    // With its blanks this text is 19 characters, over the limit; it is accepted because the
    // length is taken after trimming, which leaves 15.
    EXPECT_TRUE(editor.setStringParam(UU::CustomVelocityLabel, QStringLiteral("  sixteen-chars-x  ")));
    QString label;
    ASSERT_TRUE(editor.getStringParam(UU::CustomVelocityLabel, label));
    EXPECT_EQ(label.toStdString(), "sixteen-chars-x");
}

TEST_F(UnitsAndIoEditors, RotaryToLinearResetsTheLoadUnitsAndKeepsTheFeedbackUnits)
{
    UserUnitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // The test starts from system 0 with custom units on, so that the switch to system 1 has
    // something to reset.
    ASSERT_TRUE(editor.setEnumParam(UU::UnitSystem, 0));
    ASSERT_TRUE(editor.setEnumParam(UU::CustomUnits, 1));
    // The feedback units are read before the switch, since the test compares them with themselves
    // afterwards and not with fixed names.
    const std::string feedbackPosition = EnumText(editor, UU::FeedbackPositionUnit);
    const std::string feedbackVelocity = EnumText(editor, UU::FeedbackVelocityUnit);

    ASSERT_TRUE(editor.setEnumParam(UU::UnitSystem, 1));
    EXPECT_EQ(EnumText(editor, UU::LoadPositionUnit), "m");
    EXPECT_EQ(EnumText(editor, UU::LoadVelocityUnit), "m/s");
    EXPECT_EQ(EnumText(editor, UU::FeedbackPositionUnit), feedbackPosition);
    EXPECT_EQ(EnumText(editor, UU::FeedbackVelocityUnit), feedbackVelocity);
    // The ratio goes back to 1 to 1 along with the units, on the feedback side too, although the
    // feedback units themselves stay.
    EXPECT_EQ(DoubleOf(editor, UU::FeedbackPositionAmount), 1.0);
    EXPECT_EQ(DoubleOf(editor, UU::LoadPositionAmount), 1.0);
    int custom = -1;
    // Custom units were switched on above; the change of system has to switch them off again.
    ASSERT_TRUE(editor.getEnumParam(UU::CustomUnits, custom));
    EXPECT_EQ(custom, 0);

    // The system already chosen changes nothing.
    ASSERT_TRUE(editor.setDoubleParam(UU::LoadPositionAmount, 5.0));
    // Choosing system 1 a second time must not run the reset again: that would put the amount of 5
    // back to 1.
    ASSERT_TRUE(editor.setEnumParam(UU::UnitSystem, 1));
    EXPECT_EQ(DoubleOf(editor, UU::LoadPositionAmount), 5.0);
}

TEST_F(UnitsAndIoEditors, WithoutAFeedbackCalibrationTheFeedbackUnitsAreCounts)
{
    UserUnitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Each unit is checked twice, as the one entry offered and as the current choice, because the
    // two come from different calls.
    for (const auto& [id, name] :
         {std::pair{UU::FeedbackPositionUnit, "ct"}, std::pair{UU::FeedbackVelocityUnit, "ct/s"}}) {
        mfcext::mvc::JOVDataEditor::EnumEntries entries;
        ASSERT_TRUE(editor.getEnumEntries(id, entries));
        // This has to be an ASSERT: with an empty list the access to entries[0] below would be out
        // of bounds.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text.toStdString(), name);
        EXPECT_EQ(EnumText(editor, id), name);
    }
}

TEST_F(UnitsAndIoEditors, ARatioTermOfZeroIsRefusedAndTheRatioInForceStays)
{
    UserUnitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // A ratio of 4 to 3 differs from 1 to 1 in both terms, so a refusal that reset either of them
    // would show.
    ASSERT_TRUE(editor.setDoubleParam(UU::FeedbackPositionAmount, 4.0));
    ASSERT_TRUE(editor.setDoubleParam(UU::LoadPositionAmount, 3.0));
    // The refusal must leave both terms alone, the feedback amount as well as the load amount that
    // was typed.
    EXPECT_FALSE(editor.setDoubleParam(UU::LoadPositionAmount, 0.0));
    EXPECT_EQ(MessageOf(editor), "A ratio term cannot be zero.");
    EXPECT_EQ(DoubleOf(editor, UU::FeedbackPositionAmount), 4.0);
    EXPECT_EQ(DoubleOf(editor, UU::LoadPositionAmount), 3.0);
}

TEST_F(UnitsAndIoEditors, ALinearMotorOffersForceUnits)
{
    // The motor is made linear before the editor is constructed, so the units offered are those of
    // a linear motor from the start.
    Working().GetElectrical().GetMotor().linear = 1;
    UserUnitsEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    ASSERT_TRUE(editor.getEnumEntries(UU::TorqueUnit, entries));
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.text.toStdString());
    // Comparing whole vectors fixes the order of the entries as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"Newton", "lb", "oz"}));
}

TEST_F(UnitsAndIoEditors, StepAndDirectionStepsReadWholeHalfAwayFromZero)
{
    StepAndDirDeviceEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // The halves tell the rounding rules apart: rounding to even would give 2 for 2.5, and
    // rounding up would give -2 for -2.5. The value 7.0 shows that a whole number passes
    // unchanged.
    for (const auto& [typed, read] : {std::pair{2.5, 3}, std::pair{-2.5, -3}, std::pair{7.0, 7}}) {
        ASSERT_TRUE(editor.acceptDoubleParam(0, typed)) << MessageOf(editor);
        int steps = 0;
        // The value is typed as a double but read as an integer, so the rounding is seen in the
        // number of steps the editor reports.
        ASSERT_TRUE(editor.getIntParam(0, steps));
        EXPECT_EQ(steps, read) << typed;
    }
    QString units;
    ASSERT_TRUE(editor.getUnits(0, units));
    EXPECT_EQ(units.toStdString(), "counts");
}

TEST_F(UnitsAndIoEditors, APwmOffsetIsTypedInPercentAndStoredAsAFraction)
{
    PWMDeviceEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // The session has no PWM device yet, so initialize has to create one.
    ASSERT_NE(editor.Device(), nullptr) << "made for a configuration without one";
    auto* made = editor.Device();
    PWMDeviceEditor again(*formSession);
    ASSERT_TRUE(again.initialize());
    // The same pointer means that a second editor on the session finds the device the first one
    // made and does not add another.
    EXPECT_EQ(again.Device(), made) << "reused";

    ASSERT_TRUE(editor.setDoubleParam(PWMDeviceEditor::Offset, 12.5)) << MessageOf(editor);
    // The pointer form of dynamic_cast gives null for another kind of calibration, which the
    // ASSERT below catches before the offset is read.
    const auto* calibration =
        dynamic_cast<const model::electrical::Calibration_Linear*>(made->GetSensor(0)->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    // 12.5 percent divided by 100 is 0.125, which a double holds exactly.
    EXPECT_DOUBLE_EQ(calibration->GetOffset(), 0.125);
    EXPECT_DOUBLE_EQ(DoubleOf(editor, PWMDeviceEditor::Offset), 12.5);
    EXPECT_TRUE(editor.requiresParameter(PWMDeviceEditor::Measured)) << "the drive is online";
}

TEST_F(UnitsAndIoEditors, PatternRepeatsAreZeroTo255)
{
    // The switch and its generator are both enabled, because a disabled source asks for none of
    // its parameters, as the next test shows at its end.
    Working().GetDigital().GetLimitSwitches().SetEnabled(1);
    Working().GetDigital().GetLimitSwitches().GetPulseGenerator(0).SetEnabled(true);
    PLSPatternEditor editor(*formSession, 0);
    ASSERT_TRUE(editor.initialize());
    // 256 is the first value above the range; 255, the highest allowed, is accepted below.
    EXPECT_FALSE(editor.setIntParam(PLSPatternEditor::Repeats, 256));
    EXPECT_EQ(MessageOf(editor), "Repeat Count must be between 0 and 255.");
    EXPECT_TRUE(editor.setIntParam(PLSPatternEditor::Repeats, 255));
    // An endless pattern has no count to enter, so the repeat field is no longer required.
    ASSERT_TRUE(editor.setEnumParam(PLSPatternEditor::Infinite, 1));
    EXPECT_FALSE(editor.requiresParameter(PLSPatternEditor::Repeats));
}

TEST_F(UnitsAndIoEditors, PatternEdgesMoveTogetherOrWidenTheRepeatDelta)
{
    // A position window from 100 to 200 repeated every 50, rollover off, as the drive holds it too.
    for (model::DriveModel* copy : {&Reference(), &Working()}) {
        // Both copies get the same window, so that the edits below start from a working copy that
        // agrees with the reference.
        auto& plsSwitch = copy->GetDigital().GetLimitSwitches();
        plsSwitch.SetEnabled(1);
        plsSwitch.SetConfigField2(1);
        auto& generator = plsSwitch.GetPulseGenerator(1);
        generator.SetEnabled(true);
        generator.SetWidthKind(model::PulseGenerator::kPositionWidth);
        generator.SetLowerPosition(100.0);
        generator.SetUpperPosition(200.0);
        generator.SetRepeatDelta(50.0);
    }
    // These references point into the working model, so the checks below see what the editor
    // stored without asking the editor.
    auto& plsSwitch = Working().GetDigital().GetLimitSwitches();
    auto& pattern = plsSwitch.GetPulseGenerator(1);
    PLSPatternEditor editor(*formSession, 1);
    ASSERT_TRUE(editor.initialize());
    // Widening it by 10 raises the delta by 10.
    ASSERT_TRUE(editor.setDoubleParam(PLSPatternEditor::Lower, editor.toDisplayUnits(4, 90.0))) << MessageOf(editor);
    // The tolerance allows for the conversion to display units and back. Only the lower edge was
    // typed, from 100 to 90, which makes the window 110 wide instead of 100.
    EXPECT_NEAR(pattern.GetLowerPosition(), 90.0, 1e-9);
    EXPECT_NEAR(pattern.GetRepeatDelta(), 60.0, 1e-9);

    // A forward time pulse has one edge: only the lower is offered, and typing it moves both.
    ASSERT_TRUE(editor.setEnumParam(PLSPatternEditor::Width, 1));
    // The width kind is changed to time first and the direction second; after both steps the upper
    // edge has been pulled onto the lower one.
    ASSERT_TRUE(editor.setEnumParam(PLSPatternEditor::Direction, 1));
    EXPECT_EQ(pattern.GetUpperPosition(), pattern.GetLowerPosition());
    EXPECT_TRUE(editor.requiresParameter(PLSPatternEditor::Lower));
    EXPECT_FALSE(editor.requiresParameter(PLSPatternEditor::Upper));
    // The whole generator is copied into the reference, so both copies agree again before the next
    // edge is typed, as they did at the start of the test.
    Reference().GetDigital().GetLimitSwitches().GetPulseGenerator(1) = pattern;
    ASSERT_TRUE(editor.setDoubleParam(PLSPatternEditor::Lower, editor.toDisplayUnits(4, 120.0))) << MessageOf(editor);
    // The lower edge was the one typed, and the upper has to follow it to 120 because a time pulse
    // has a single edge.
    EXPECT_NEAR(pattern.GetUpperPosition(), 120.0, 1e-9);

    // Disabling the switch overrides the generator's own settings. The loop runs through the ids
    // by number, so it covers whatever is declared between Enable and Delta.
    plsSwitch.SetEnabled(0);
    for (int id = PLSPatternEditor::Enable; id <= PLSPatternEditor::Delta; ++id)
        EXPECT_FALSE(editor.requiresParameter(id)) << "source disabled: " << id;
}

TEST_F(UnitsAndIoEditors, RolloverKeepsEdgesAndDeltaWithinTheDistance)
{
    // The test changes the model through this reference while the editor is open, so isValid has
    // to judge the model as it stands at the call.
    auto& plsSwitch = Working().GetDigital().GetLimitSwitches();
    ProgLimitSwitchEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(ProgLimitSwitchEditor::Source, 1));
    ASSERT_TRUE(editor.setEnumParam(ProgLimitSwitchEditor::Mode, 1));
    EXPECT_TRUE(editor.requiresParameter(ProgLimitSwitchEditor::Rollover));
    plsSwitch.SetRolloverPositionCount(1000.0);
    // Edges of 10 and 20 and a delta of 30 lie well within the distance of 1000 in both
    // generators.
    for (std::size_t k = 0; k < 2; ++k) {
        plsSwitch.GetPulseGenerator(k).SetLowerPosition(10.0);
        plsSwitch.GetPulseGenerator(k).SetUpperPosition(20.0);
        plsSwitch.GetPulseGenerator(k).SetRepeatDelta(30.0);
    }
    EXPECT_TRUE(editor.isValid());
    // One value just above the distance, 1001 against 1000, in one of the two generators is enough
    // to make the editor invalid.
    plsSwitch.GetPulseGenerator(1).SetUpperPosition(1001.0);
    EXPECT_FALSE(editor.isValid());
    EXPECT_EQ(MessageOf(editor),
              "In rollover mode, the edges and repeat delta\nmust be between 0 and the rollover distance.");
    // The edge of 1001 is still in the model; with the mode off the distance no longer limits it.
    ASSERT_TRUE(editor.setEnumParam(ProgLimitSwitchEditor::Mode, 0));
    EXPECT_TRUE(editor.isValid()) << "rollover off";
}

class TwoAnalogOutputs : public UnitsAndIoEditors {
protected:
    // The drive is given two outputs so that output 1, counted from 0, exists for the editor
    // below.
    void PrepareDrive() override { SetAnalogOutputs(2); }
};

TEST_F(TwoAnalogOutputs, AnOutputRefusesAZeroScale)
{
    AOSigCnvEditor editor(*formSession, 1);
    ASSERT_TRUE(editor.initialize()) << "the drive's second output";
    QString source;
    // This first read asks only that a source can be read before one is chosen; its text is not
    // compared.
    ASSERT_TRUE(editor.getStringParam(AOSigCnvEditor::Source, source));
    ASSERT_TRUE(editor.setEnumParam(AOSigCnvEditor::Source, 44)) << "DC bus voltage";
    ASSERT_TRUE(editor.getStringParam(AOSigCnvEditor::Source, source));
    EXPECT_EQ(source.toStdString(), "DC Bus Voltage");
    // The scale is refused while a source is assigned. With source 0, below, there is nothing to
    // scale and the field is not required.
    EXPECT_FALSE(editor.setDoubleParam(AOSigCnvEditor::Scale, 0.0));
    EXPECT_EQ(MessageOf(editor), "Scale cannot be zero.");
    ASSERT_TRUE(editor.setEnumParam(AOSigCnvEditor::Source, 0));
    ASSERT_TRUE(editor.getStringParam(AOSigCnvEditor::Source, source));
    EXPECT_EQ(source.toStdString(), "Unassigned");
    EXPECT_FALSE(editor.requiresParameter(AOSigCnvEditor::Scale));
}

// Digital inputs 0 and 1 with functions, and the PWM input about to use both pins: its PWM signal
// takes input 0, its direction signal inputs 0 and 1.
class ConflictDialog : public UnitsAndIoEditors {
protected:
    // Adds a digital input device whose function lists are set by the caller and returns a pointer
    // to it. The signal is added only when the set has none with that number, so a signal already
    // there is reused.
    model::Device_PDIO* Point(int number, std::vector<std::uint32_t> events, std::vector<std::uint32_t> functions)
    {
        auto& signals = Working().GetDigital().GetSignalSet();
        if (signals.FindSignal(model::digital::SignalKind::DigitalInput, number) == nullptr)
            signals.AddSignal(std::make_unique<model::digital::DigitalInput>(number));
        auto device = model::CreateDevice(model::DeviceType::DigitalInput, 0, number, &signals, nullptr);
        auto* point = static_cast<model::Device_PDIO*>(device.get());
        // Entry 0 of the functions takes the events and entry 1 the functions proper, in the order
        // of the parameters.
        point->GetFunctions(0) = std::move(events);
        point->GetFunctions(1) = std::move(functions);
        // The device set takes over ownership here. The pointer was taken before the move and
        // stays usable as long as the set keeps the device.
        Working().GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DeviceSet::kDriveLevel);
        return point;
    }
    // Makes the PWM device but leaves it outside the device set: the caller owns it and hands the
    // dialog a plain pointer, as for a device about to be added.
    std::unique_ptr<model::Device> PwmInput()
    {
        auto& signals = Working().GetDigital().GetSignalSet();
        auto pwm = std::make_unique<model::digital::PWMInput>();
        // The second argument is a bit mask of inputs: 1u is input 0, and 2u in the direction
        // signal below is input 1.
        pwm->SetElement(0, 1u, 0, 0, 0, 0);
        auto direction = std::make_unique<model::digital::PWMDirInput>();
        direction->SetElement(0, 1u, 0, 0, 0, 0);
        direction->SetElement(1, 2u, 0, 0, 0, 0);
        // The signals go into the set before the device is made, because the device is then
        // assigned its signals by kind and number from that set.
        signals.AddSignal(std::move(pwm));
        signals.AddSignal(std::move(direction));
        auto device = model::CreateDevice(model::DeviceType::PWMSensor, 0, 0, &signals, nullptr);
        device->AssignSignal(model::digital::SignalKind::PWMInput, 0, true);
        device->AssignSignal(model::digital::SignalKind::PWMDirInput, 0, true);
        return device;
    }
};

TEST_F(ConflictDialog, APointConflictingTwiceIsListedOnceWithItsFunctions)
{
    // Function 1 has a name and 9999 has none, so the row for this point has to list a name
    // followed by Unknown.
    Point(0, {}, {1, 9999});
    Point(1, {}, {19});
    auto pwm = PwmInput();
    CPDIOConflictDlg dialog;
    dialog.Update(formSession.get(), pwm.get());
    const auto rows = dialog.Rows();
    // Input 0 is claimed by both the PWM and the direction signal and input 1 by the direction
    // signal alone: three claims, but two rows.
    ASSERT_EQ(rows.size(), 2u);
    // The points are numbered from 0 in the model and from 1 in the dialog, so input 0 reads DI 1.
    EXPECT_EQ(rows[0].point.toStdString(), "DI 1");
    EXPECT_EQ(rows[1].point.toStdString(), "DI 2");
    EXPECT_TRUE(rows[0].functions.endsWith(QStringLiteral(", Unknown"))) << rows[0].functions.toStdString();
    EXPECT_FALSE(rows[1].functions.contains(QStringLiteral("Unknown")));
    EXPECT_TRUE(dialog.IsOkEnabled());

    // Accepting releases the points in the session's model, so a new dialog on the same PWM device
    // finds no conflict left.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    CPDIOConflictDlg after;
    after.Update(formSession.get(), pwm.get());
    EXPECT_TRUE(after.Rows().empty()) << "the points serve nothing now";
}

TEST_F(ConflictDialog, WithoutADeviceOnlyCancelCloses)
{
    CPDIOConflictDlg dialog;
    dialog.Update(formSession.get(), nullptr);
    // An empty list alone does not say whether the dialog can be accepted; without a device OK
    // stays off.
    EXPECT_FALSE(dialog.IsOkEnabled());
    EXPECT_TRUE(dialog.Rows().empty());
}

// A drive of protocol index 16, the last that keeps the capture units' settings, whose first
// digital input is wired to capture unit 0, switched on in the working copy as the digital inputs
// form does.
class CaptureEditing : public testing::ServedFormSession {
protected:
    void SetUp() override
    {
        // The protocol index is set before the base SetUp, which brings up the session with these
        // settings.
        settings.protocolIndex = 16;
        ServedFormSession::SetUp();
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        // The signal is wired before the capture device is created below, since the device is made
        // on the signal set that has to contain it.
        WireCapture(*formSession);
        Working().GetControl().driveConfiguration.activateOption(0, 1);
        // The device goes into the working copy alone, while WireCapture gives the signal to both
        // copies.
        Working().GetElectrical().GetDeviceSet().AddDevice(
            model::CreateDevice(model::DeviceType::HighSpeedCapture, 0, 0, &Working().GetDigital().GetSignalSet(),
                                nullptr),
            model::DriveModel::kDriveLevel);
    }
    // The simulated control board names no capture unit: the session's models are given one.
    static void WireCapture(mfcext::mvc::IFormSession& forms)
    {
        // Both models are wired alike, so the signal itself does not count as a difference between
        // them.
        for (auto* copy : {forms.GetDriveModel0().get(), forms.GetDriveModel1().get()}) {
            auto capture = std::make_unique<model::digital::CaptureInput>(0);
            // The mask 1u ties element 0 to the first digital input.
            capture->SetElement(0, 1u, 0, 0, 0, 0);
            copy->GetDigital().GetSignalSet().AddSignal(std::move(capture));
        }
    }
    static std::vector<std::string> EnumTexts(CaptureEditor& editor, int id)
    {
        mfcext::mvc::JOVDataEditor::EnumEntries entries;
        editor.getEnumEntries(id, entries);
        std::vector<std::string> texts;
        for (const auto& entry : entries)
            texts.push_back(entry.text.toStdString());
        return texts;
    }
};

TEST_F(CaptureEditing, ACaptureNeedsASignalAndAnEdge)
{
    CaptureEditor editor(*formSession, 0);
    ASSERT_TRUE(editor.initialize());
    struct Case {
        int signal, edge;
        bool valid;
    };
    // The cases leave out the signal, then the edge, then neither. Both parameters are set in each
    // round, so nothing carries over from the case before.
    for (const Case& c :
         {Case{0, CaptureEditor::Rising, false}, Case{30, 0, false}, Case{30, CaptureEditor::Both, true}}) {
        ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Signal, c.signal));
        ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Edge, c.edge));
        EXPECT_EQ(editor.isValid(), c.valid) << c.signal << " " << c.edge;
    }
    // The string starts with text in it to show that getLabel empties it even when it returns
    // false.
    QString label = QStringLiteral("left over");
    EXPECT_FALSE(editor.getLabel(CaptureEditor::ScaledValue, label));
    EXPECT_TRUE(label.isEmpty());
    EXPECT_EQ(EnumTexts(editor, CaptureEditor::Edge), (std::vector<std::string>{"Rising", "Falling", "Both"}));
    EXPECT_EQ(EnumTexts(editor, CaptureEditor::Mode), (std::vector<std::string>{"Single", "Continuous"}));
}

TEST_F(CaptureEditing, AppliedCaptureIsKeptByTheDrive)
{
    // The drive configuration, with the capture switched on in SetUp, is written first; the
    // capture unit's own settings are applied afterwards.
    ASSERT_TRUE(mfcext::mvc::FormTransaction(*formSession)
                    .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup))
                    .Succeeded());
    CaptureEditor editor(*formSession, 0);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Signal, 30));
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Edge, CaptureEditor::Falling));
    ASSERT_TRUE(editor.setEnumParam(CaptureEditor::Mode, CaptureEditor::Continuous));
    ASSERT_TRUE(editor.apply()) << MessageOf(editor);
    // The queued writes are drained before the drive's dictionary is read, so the comparison does
    // not meet the old values.
    DrainWrites();

    // The drive holds unit 0's edge and mode (the simulated board names no capture unit, so a
    // fresh session has none to read back).
    std::array<unsigned short, 2> held{};
    // Reads the simulated drive's dictionary directly, with index 0 for the edge and 1 for the
    // mode. The second read is skipped when the first one fails.
    served->Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.getValue<unsigned short>(motion::drive::config::kCaptureConfig, 0, held[0]) &&
               editor.getValue<unsigned short>(motion::drive::config::kCaptureConfig, 1, held[1]);
    });
    EXPECT_EQ(held, (std::array<unsigned short, 2>{CaptureEditor::Falling, CaptureEditor::Continuous}));
}

TEST_F(CaptureEditing, ThePaneShowsTheUnitAndPollsWhileConnected)
{
    using P = CIO_ConfCapturePane;
    auto* editor = new CaptureEditor(*formSession, 0);
    ASSERT_TRUE(editor->initialize());
    QWidget frame;
    // The pane is a child of the frame, and Qt deletes it when the frame goes out of scope at the
    // end of the test.
    auto* pane = new P(*formSession, 0, editor, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    const auto text = [pane](int id) { return pane->Controls().GetControlText(id); };
    EXPECT_EQ(qobject_cast<QPushButton*>(pane->Control(P::IdSignal))->text(), QStringLiteral("Unassigned"));
    EXPECT_EQ(text(P::IdSetReset), QStringLiteral("Unassigned"));
    EXPECT_EQ(qobject_cast<QComboBox*>(pane->Control(P::IdEdge))->count(), 3);
    EXPECT_TRUE(pane->IsRefreshing());
    EXPECT_FALSE(pane->Control(P::IdValue)->isHidden());

    // The expected button text is taken from the signal catalogue, so the test does not depend on
    // the wording of the name.
    const auto* signal = SignalCategories::Instance().findSignal(30);
    ASSERT_NE(signal, nullptr);
    pane->ChooseSignal(30);
    EXPECT_EQ(qobject_cast<QPushButton*>(pane->Control(P::IdSignal))->text(), QString::fromStdString(signal->name));
    int chosen = 0;
    ASSERT_TRUE(editor->getEnumParam(CaptureEditor::Signal, chosen));
    EXPECT_EQ(chosen, 30);
    // The values are refreshed by a direct call, so the test need not wait for the pane's next
    // poll.
    pane->ShowLiveValues();
    EXPECT_TRUE(text(P::IdValue).startsWith(QLatin1Char('x'))) << text(P::IdValue).toStdString();
    // Detaching has to stop the polling that was running above, or the pane would go on asking for
    // values after it is taken out.
    pane->OnDetached();
    EXPECT_FALSE(pane->IsRefreshing());
}

}  // namespace
}  // namespace jov::setup::qor
