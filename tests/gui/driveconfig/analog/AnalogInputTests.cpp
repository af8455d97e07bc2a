// The analog-input editors, panes, dialogs and the "Analog Inputs" form on a simulated drive: the selectors the editors
// pass, the conversions and refusals, the feedback settings checked at apply, the choice of the
// input, and the measured voltage of a connected drive shown as it changes.

#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/analog/AnalogInputEditors.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/analog/CIOConfAnalogInputsView.h"
#include "app/controls/CJOVResourceInputs.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Sensor.h"
#include "transfer/TransferGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using mfcext::mvc::FindControl;

// Connects to a drive with a chosen number of analog inputs and follows settings and measurements
// in both directions. Edits go into the working copy, Model(1), and are checked there; the
// reference copy, Model(0), takes an applied value when it comes back from the drive. Measurements
// run the other way: SetInputVoltage writes the simulated drive's dictionary, and the tests wait
// until a label or cell shows the value. The number of inputs is set before connecting, so
// ConnectWithInputs comes before any editor, pane or form is made. Refusals are read from the
// editor's message, from the boxes recorded in app.boxes, from a balloon or from the view's last
// cell error.
QString Message(mfcext::mvc::JOVDataEditor& editor)
{
    QString text;
    editor.takeMessage(text);
    return text;
}

// The inputs span 20 V, from -10 V to 10 V, so the result is 2 to the power of the bits divided by
// 20 and rounded: 4096 / 20 = 204.8 gives 205, 16384 / 20 = 819.2 gives 819 and 65536 / 20 =
// 3276.8 gives 3277.
TEST(AnalogInputCounts, CountsPerVoltOfTheAdcBits)
{
    for (const auto& [bits, counts] : {std::pair{12, 205}, std::pair{14, 819}, std::pair{16, 3277}})
        EXPECT_EQ(CountsPerVolt(bits), counts) << bits;
}

class AnalogInputs : public guitest::DriveFixture {
protected:
    // A drive with that many analog inputs (the control board's count).
    void ConnectWithInputs(int count, int protocolIndex = 42)
    {
        // The hook is stored in the settings before Connect and runs later on the drive's
        // dictionary, so it captures the count by value and not by reference to this call's
        // parameter.
        settings.factorySettings = [count](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([count](motion::drive::config::CacheEditor& editor) {
                return editor.setValue<unsigned short>(kControlBoardConfigObject, kAnalogInputCount,
                                                       static_cast<unsigned short>(count));
            });
        };
        Connect(protocolIndex);
        // The control board group brings the number of inputs into the session, where the editors
        // and dialogs look for it.
        formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kControlBoardGroup);
    }
    static constexpr int kControlBoardConfigObject = 35;
    static constexpr int kAnalogInputCount = 8;

    // Makes an editor and initializes it. A use the factory does not support is reported as a
    // failure and returned as null, so the tests that expect null call the factory themselves.
    std::unique_ptr<AISigCnvEditor> Editor(int input, int use, int configuration)
    {
        auto editor = AISigCnvEditor::Factory(*formSession, input, use, configuration);
        // This is an EXPECT because the ASSERT macros return without a value and cannot stand in a
        // function that returns one; the check for null below does their work.
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr) {
            EXPECT_TRUE(editor->initialize());
        }
        return editor;
    }
    // Sets what the drive measures at an analog input (it keeps a fraction of its 10 V range).
    void SetInputVoltage(int input, double volts)
    {
        served->Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            // The drive keeps the fraction of 10 V, so 2.5 V is written as 0.25 and -1.25 V as
            // -0.125.
            return editor.setValue<double>(12, AISigCnvEditor::StatusFieldByInput(input), volts / 10.0);
        });
    }
};

TEST_F(AnalogInputs, EditorsAddressTheirValuesBySelector)
{
    ConnectWithInputs(4);
    // The numbers expected below belong to this combination of input 2, velocity command and
    // configuration 1.
    auto velocity = Editor(2, AISignalUse::VelocityCommand, 1);
    EXPECT_EQ(velocity->GetParamFieldId(AISigCnvEditor::kOffset), 0x9041);
    EXPECT_EQ(velocity->GetParamFieldId(AISigCnvEditor::kInput), 10);
    EXPECT_EQ(velocity->GetTransferIndex(AISigCnvEditor::kScaled), 2);
    EXPECT_EQ(velocity->GetParamClassId(AISigCnvEditor::kDeadband), 21);
    // The factory has no editor for a tachometer, which has a settings pane of its own, nor for
    // the unknown use 9; it answers both with null.
    EXPECT_EQ(AISigCnvEditor::Factory(*formSession, 0, AISignalUse::Tachometer, 2), nullptr);
    EXPECT_EQ(AISigCnvEditor::Factory(*formSession, 0, 9, 2), nullptr);
    // The protocol index is fixed when connecting, so the session is closed before the drive is
    // connected with another one.
    Close();

    ConnectWithInputs(4, 9);
    // On protocol index 9 the deadband is addressed through class 82, where the velocity editor
    // above, on index 42, gave 21.
    EXPECT_EQ(Editor(0, AISignalUse::PositionCommand, 0)->GetParamClassId(AISigCnvEditor::kDeadband), 82);
}

TEST_F(AnalogInputs, ScaleZeroIsRefusedAndTheDeadbandSwitchesItsFeatureBit)
{
    ConnectWithInputs(2);
    // The current limit is edited at drive level, not within one of the drive's configurations.
    auto limit = Editor(0, AISignalUse::CurrentLimit, AISigCnvEditor::kDriveLevel);
    EXPECT_FALSE(limit->setDoubleParam(AISigCnvEditor::kScale, 0.0));
    EXPECT_EQ(Message(*limit), QStringLiteral("Scaling cannot be zero."));
    // A negative scale is allowed and reverses the input; zero alone is refused here.
    ASSERT_TRUE(limit->setDoubleParam(AISigCnvEditor::kScale, -50.0)) << Message(*limit).toStdString();
    double shown = 0.0;
    ASSERT_TRUE(limit->getDoubleParam(AISigCnvEditor::kScale, shown));
    EXPECT_NEAR(shown, -50.0, 1e-3) << "a current limit is shown in percent";
    QString units;
    limit->getUnits(AISigCnvEditor::kScale, units);
    EXPECT_EQ(units, QStringLiteral("% / V"));

    // The deadband belongs to a command, so a second editor is opened for the same input with
    // another use, this time in configuration 0.
    auto command = Editor(0, AISignalUse::CurrentCommand, 0);
    auto& configuration = Model(1).GetControl().driveConfiguration.GetConfiguration(0);
    ASSERT_TRUE(command->setDoubleParam(AISigCnvEditor::kDeadband, 50.0)) << Message(*command).toStdString();
    // A deadband other than zero switches feature bit 0 of the configuration on, and setting it
    // back to zero further down switches it off.
    EXPECT_TRUE(configuration.HasFeatureBit(0));
    // The editor keeps its calibration in the device found under the control source of kind 1, an
    // analog input, with number 0, in configuration 0.
    model::Device* generator =
        Model(1).GetElectrical().GetDeviceSet().GetDevice(model::control::ControlSource(1, 0), 0);
    ASSERT_NE(generator, nullptr);
    // The cast succeeds only for a calibration that has a deadband, so it also checks that the
    // editor made the right kind.
    auto* calibration =
        dynamic_cast<model::electrical::Calibration_LinearDeadband*>(generator->GetSensor(0)->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_NEAR(calibration->GetDeadband(), 0.05, 1e-9) << "millivolts in, volts kept";
    // Zero is a valid deadband, unlike a zero scale, and means that the feature is off.
    ASSERT_TRUE(command->setDoubleParam(AISigCnvEditor::kDeadband, 0.0));
    EXPECT_FALSE(configuration.HasFeatureBit(0));

    // Plain volts show no scale, offset or scaled value.
    auto voltage = Editor(1, AISignalUse::Voltage, 0);
    EXPECT_FALSE(voltage->requiresParameter(AISigCnvEditor::kScale));
    EXPECT_FALSE(voltage->requiresParameter(AISigCnvEditor::kScaled));
    EXPECT_TRUE(voltage->requiresParameter(AISigCnvEditor::kInput));
}

TEST_F(AnalogInputs, TachometerSettingsAreCheckedWhenApplied)
{
    ConnectWithInputs(1);
    QWidget frame;
    auto* pane = new AI_ConfigPane_Feedback_Settings_Tachometer(*formSession, AI_Dialog::kVelocityFeedback, 0, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    auto* resolution = FindControl<QLineEdit>(pane, AI_ConfigPane_Feedback_Settings::IdResolution);
    auto* polarity = FindControl<QComboBox>(pane, AI_ConfigPane_Feedback_Settings::IdPolarity);
    auto* offset = FindControl<QLineEdit>(pane, AI_ConfigPane_Feedback_Settings::IdOffset);
    ASSERT_NE(resolution, nullptr);

    // StoreSettings reads the fields when it is called, so setting their text is enough here.
    resolution->setText(QStringLiteral("2"));
    guitest::Choose(polarity, QStringLiteral("Inverted"));
    offset->setText(QStringLiteral("10"));
    EXPECT_TRUE(pane->StoreSettings()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    // The variable holds the device entry; the calibration itself is fetched from it for each
    // check.
    auto* calibration = dynamic_cast<model::Device_AnalogFeedback*>(model::FindDeviceEntry(Model(1), 103, 0));
    ASSERT_NE(calibration, nullptr);
    // The gain is one over the resolution, negated by the Inverted polarity: 1 / 2 gives -0.5.
    EXPECT_NEAR(calibration->GetSensorCalibration(0)->GetGain(), -0.5, 1e-9);
    // The offset is kept in volts as typed, without a conversion.
    EXPECT_NEAR(calibration->GetSensorCalibration(0)->GetOffset(), 10.0, 1e-9);

    struct Case {
        const char* resolution;
        const char* offset;
        const char* message;
    };
    // The offsets lie just outside the limits on either side. A negative resolution is refused
    // like zero, because the sign is set through the polarity, and text gets a message of its own.
    const Case refused[] = {
        {"2", "10.001", "Offset value must be between -10 V and 10 V."},
        {"2", "-10.001", "Offset value must be between -10 V and 10 V."},
        {"0", "0",
         "Resolution must be positive value greater than 0. Select Polarity = 'Inverted' for negative scaling."},
        {"-1", "0",
         "Resolution must be positive value greater than 0. Select Polarity = 'Inverted' for negative scaling."},
        {"two", "0", "Resolution value is invalid."},
    };
    for (const Case& c : refused) {
        // The boxes are emptied for each case, so that the size of 1 below counts the message of
        // this case alone.
        app.boxes.clear();
        resolution->setText(QString::fromLatin1(c.resolution));
        offset->setText(QString::fromLatin1(c.offset));
        EXPECT_FALSE(pane->Apply()) << c.offset;
        // The gain of -0.5 comes from the settings stored before the loop; a refused Apply must
        // not touch it.
        EXPECT_NEAR(calibration->GetSensorCalibration(0)->GetGain(), -0.5, 1e-9) << "nothing refused is kept";
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].text, QString::fromLatin1(c.message));
    }
    // The limits themselves are allowed: -10 is accepted where -10.001 was refused.
    offset->setText(QStringLiteral("-10"));
    resolution->setText(QStringLiteral("4"));
    guitest::Choose(polarity, QStringLiteral("Standard"));
    EXPECT_TRUE(pane->StoreSettings());
    // With Standard polarity the gain is positive, 1 / 4 = 0.25.
    EXPECT_NEAR(calibration->GetSensorCalibration(0)->GetGain(), 0.25, 1e-9);
    EXPECT_NEAR(calibration->GetSensorCalibration(0)->GetOffset(), -10.0, 1e-9);
}

TEST_F(AnalogInputs, PotentiometerSettingsAreCheckedAndKeptInTheModelsEntry)
{
    ConnectWithInputs(1);
    using Settings = AI_ConfigPane_Feedback_Settings_Potentiometer;
    // Both kinds run through the same checks, since their panes share a base class and its
    // controls.
    for (const int type : {model::AnalogFeedbackType::LinearPot, model::AnalogFeedbackType::RotaryPot}) {
        SCOPED_TRACE(type);
        // The frame lives for one round of the loop and takes its pane with it, so the two panes
        // never exist together.
        QWidget frame;
        Settings* pane = nullptr;
        if (type == model::AnalogFeedbackType::LinearPot)
            pane = new AI_ConfigPane_Feedback_Settings_Potentiometer_Lin(*formSession, AI_Dialog::kPositionFeedback, 0,
                                                                         &frame);
        else
            pane = new AI_ConfigPane_Feedback_Settings_Potentiometer_Rot(*formSession, AI_Dialog::kPositionFeedback, 0,
                                                                         &frame);
        (new QVBoxLayout(&frame))->addWidget(pane);
        pane->InitializePane();
        qortest::ShowActive(frame);
        // The entry is looked up after InitializePane, because the pane is what creates it.
        auto* pot = dynamic_cast<model::Device_AnalogFeedback_Pot*>(model::FindDeviceEntry(Model(1), type, 0));
        ASSERT_NE(pot, nullptr) << "the pane makes the potentiometer's entry";
        auto* adc = FindControl<QLineEdit>(pane, Settings::IdAdc);
        auto* counts = FindControl<QLabel>(pane, Settings::IdCountsPerVolt);
        EXPECT_EQ(adc->text(), QStringLiteral("14"));
        EXPECT_EQ(counts->text(), QStringLiteral("(819 cts/V)"));
        // The count beside the field follows what is typed: 14 bits gave 819 counts per volt and
        // 12 bits give 205.
        guitest::Type(adc, QStringLiteral("12"));
        EXPECT_EQ(counts->text(), QStringLiteral("(205 cts/V)"));

        // Resolution, polarity and offset follow the tachometer's rules: 2 V per unit, inverted,
        // is stored as a gain of -0.5.
        FindControl<QLineEdit>(pane, Settings::IdResolution)->setText(QStringLiteral("2"));
        guitest::Choose(FindControl<QComboBox>(pane, Settings::IdPolarity), QStringLiteral("Inverted"));
        FindControl<QLineEdit>(pane, Settings::IdOffset)->setText(QStringLiteral("1.5"));
        EXPECT_TRUE(pane->StoreSettings()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
        EXPECT_NEAR(pot->GetSensorCalibration(0)->GetGain(), -0.5, 1e-12);
        EXPECT_NEAR(pot->GetSensorCalibration(0)->GetOffset(), 1.5, 1e-12);
        // The first of the device's settings holds the ADC bits.
        EXPECT_EQ(pot->GetSettings()[0], 12.0);
        // 205 counts per volt at 2 V per unit: 410 counts per unit of position and of velocity.
        for (int sensor : {1, 2})
            EXPECT_NEAR(pot->GetSensorCalibration(sensor)->GetGain(), 1.0 / 410.0, 1e-15) << sensor;

        // A negative number of bits is reported as invalid, the same as text, while zero gets a
        // separate message.
        struct Case {
            const char* bits;
            const char* message;
        };
        for (const Case& c :
             {Case{"twelve", "ADC Resolution value is invalid."}, Case{"-3", "ADC Resolution value is invalid."},
              Case{"0", "ADC Resolution must be positive value greater than 0."}}) {
            app.boxes.clear();
            adc->setText(QString::fromLatin1(c.bits));
            // The resolution and the offset still hold the accepted values from above, so the ADC
            // field is the one thing that can cause the refusal.
            EXPECT_FALSE(pane->StoreSettings()) << c.bits;
            ASSERT_EQ(app.boxes.size(), 1u) << c.bits;
            EXPECT_EQ(app.boxes[0].text, QString::fromLatin1(c.message));
            EXPECT_EQ(pot->GetSettings()[0], 12.0) << "nothing refused is kept";
        }
    }
}

TEST_F(AnalogInputs, ARotaryPotentiometersVoltageLimitsStayASpanApart)
{
    ConnectWithInputs(1);
    using Rotary = AI_ConfigPane_Feedback_Settings_Potentiometer_Rot;
    QWidget frame;
    auto* pane = new Rotary(*formSession, AI_Dialog::kVelocityFeedback, 0, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    auto* minimum = FindControl<QLineEdit>(pane, Rotary::IdMin);
    auto* maximum = FindControl<QLineEdit>(pane, Rotary::IdMax);
    // The limits start at the full range of the input, 20 V apart, and are shown with three
    // decimals.
    EXPECT_EQ(minimum->text(), QStringLiteral("-10.000"));
    EXPECT_EQ(maximum->text(), QStringLiteral("10.000"));

    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* minimumShown;
        const char* maximumShown;
        const char* balloon;  // null: none
    };
    // The cases run in order, each starting from the text the one before left. A limit typed past
    // the other moves the other a full 20 V away, cut off at the ends of the range: a maximum of
    // -6 below the minimum of -5 sends the minimum to -26, shown as -10, and a minimum of 9 above
    // the maximum of 5 sends the maximum to 29, shown as 10.
    const Case cases[] = {
        {minimum, "-5", "-5.000", "10.000", nullptr},
        {maximum, "-6", "-10.000", "-6.000", nullptr},  // -26 V, kept within the range
        {maximum, "5", "-10.000", "5.000", nullptr},
        {minimum, "9", "9.000", "10.000", nullptr},  // 29 V, kept within the range
        {minimum, "x", "x", "10.000", "Please enter a valid number."},
        // A German keyboard's decimal comma: the message says how to type it.
        {minimum, "-2,5", "-2,5", "10.000",
         "Please enter a valid number: the decimal separator is a point, as in -2.5."},
        {minimum, "-10.5", "-10.5", "10.000", "Voltage value must be between -10 V and 10 V."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        guitest::Type(c.edit, QString::fromLatin1(c.typed));
        // Both fields are compared each time, because typing one may move the other. Refused text
        // stays in its field as typed and leaves the other field alone.
        EXPECT_EQ(minimum->text(), QString::fromLatin1(c.minimumShown));
        EXPECT_EQ(maximum->text(), QString::fromLatin1(c.maximumShown));
        if (c.balloon != nullptr) {
            EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Invalid parameter value"));
            EXPECT_EQ(pane->Controls().LastBalloon().text, QString::fromLatin1(c.balloon));
        }
    }

    // The last case left the refused -10.5 in the field, so a valid minimum has to replace it
    // before the settings are stored.
    guitest::Type(minimum, QStringLiteral("-2"));
    FindControl<QCheckBox>(pane, Rotary::IdRollover)->click();
    FindControl<QLineEdit>(pane, Rotary::IdResolution)->setText(QStringLiteral("4"));
    ASSERT_TRUE(pane->StoreSettings()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    const auto* pot = dynamic_cast<model::Device_AnalogFeedback_Pot*>(
        model::FindDeviceEntry(Model(1), model::AnalogFeedbackType::RotaryPot, 0));
    ASSERT_NE(pot, nullptr);
    // Setting 1 is the rollover, 1.0 when on, and settings 2 and 3 are the lower and upper voltage
    // limits.
    EXPECT_EQ(pot->GetSettings()[1], 1.0) << "rollover";
    EXPECT_EQ(pot->GetSettings()[2], -2.0);
    EXPECT_EQ(pot->GetSettings()[3], 10.0);
}

TEST_F(AnalogInputs, TheInputChoiceShowsTheDrivesInputsAndItsMeasuredVoltage)
{
    ConnectWithInputs(1);
    // The test asks the same kind of resource list for the number of inputs, so its expectations
    // follow what the drive reports.
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, *formSession);
    ASSERT_EQ(inputs.GetCount(), 1);
    QWidget frame;
    auto* dialog = new AI_Dialog_Sensor(*formSession, AI_Dialog::kCurrentLimit, &frame);
    (new QVBoxLayout(&frame))->addWidget(dialog);
    dialog->InitializePane();
    qortest::ShowActive(frame);
    // A single free input is chosen by itself; with more, the user chooses.
    EXPECT_EQ(dialog->SelectedInput(), inputs.GetCount() == 1 ? 0 : -1);
    // There are four buttons whatever the drive has; those for inputs it lacks must be off.
    for (int i = inputs.GetCount(); i < 4; ++i)
        EXPECT_FALSE(dialog->InputButton(i)->isEnabled()) << i;
    // This part is skipped when the single input was chosen by itself. Otherwise it checks that
    // Validate refuses a missing choice, and then makes the choice.
    if (dialog->SelectedInput() < 0) {
        app.boxes.clear();
        EXPECT_FALSE(dialog->Validate());
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].title, QStringLiteral("Invalid configuration"));
        dialog->InputButton(0)->click();
    }
    ASSERT_EQ(dialog->SelectedInput(), 0);
    // Choosing the input has already written it to the working copy as control source 1, the one
    // for the current limit, before anything is applied.
    EXPECT_TRUE(Model(1).GetControl().driveConfiguration.GetControlSource(1) == model::control::ControlSource(1, 0));
    ASSERT_NE(dialog->ConfigPane(), nullptr);

    // The voltage is changed in the drive, not in the pane, so the label can show it only by
    // reading the drive.
    SetInputVoltage(0, 2.5);
    auto* measured = FindControl<QLabel>(dialog->ConfigPane(), AIConfigPane::IdMeasured);
    ASSERT_NE(measured, nullptr);
    // qWaitFor runs the event loop while it waits, which lets the pane refresh; it returns as soon
    // as the text matches, or fails after ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return measured->text() == QStringLiteral("2.5"); }, 10000))
        << measured->text().toStdString();
    EXPECT_FALSE(measured->isHidden());
    // A second value, with the other sign, shows that the label goes on following the drive and
    // was not filled just once.
    SetInputVoltage(0, -1.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return measured->text() == QStringLiteral("-1.25"); }, 10000))
        << measured->text().toStdString();
}

TEST_F(AnalogInputs, WithTwoFreeInputsTheUserChooses)
{
    ConnectWithInputs(2);
    QWidget frame;
    auto* dialog = new AI_Dialog_Sensor(*formSession, AI_Dialog::kMotorTemperature, &frame);
    (new QVBoxLayout(&frame))->addWidget(dialog);
    dialog->InitializePane();
    // With two inputs free the dialog picks neither, so -1 stands for no choice.
    EXPECT_EQ(dialog->SelectedInput(), -1);
    // The buttons count from 0: the second input can be chosen, the third does not exist on this
    // drive.
    EXPECT_TRUE(dialog->InputButton(1)->isEnabled());
    EXPECT_FALSE(dialog->InputButton(2)->isEnabled());
    // Without an input the dialog cannot be accepted, and the user gets one box that says so.
    EXPECT_FALSE(dialog->Validate());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("This configuration requires an analog input assigned.\nSelect Analog "
                                                "Input, or discard the changes."));
    dialog->InputButton(1)->click();
    EXPECT_EQ(dialog->SelectedInput(), 1);
    EXPECT_EQ(dialog->GetSelectedSourceCode(), 21);
    // The motor temperature keeps its input as control source 2, beside the current limit's source
    // 1, and the chosen input is number 1.
    EXPECT_TRUE(Model(1).GetControl().driveConfiguration.GetControlSource(2) == model::control::ControlSource(1, 1));
}

TEST_F(AnalogInputs, AnInputHeldByAMissingSecondConfigurationIsReleased)
{
    ConnectWithInputs(2);
    // The group is loaded before the loop writes into the working copy, so the values set there go
    // on top of the loaded ones.
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
    const model::control::ControlSource secondInput(model::control::SourceKind::AnalogInput, 1);
    for (const bool hasSecond : {true, false}) {
        auto& drive = Model(1).GetControl().driveConfiguration;
        // Flag 0 tells whether the drive has a second configuration.
        drive.SetFlag(0, hasSecond ? 1 : 0);
        // Both rounds start alike, with configuration 1 holding the second input and its feature
        // bit set, so the outcome depends on the flag alone.
        drive.GetConfiguration(1).SetSource(0, secondInput);
        drive.GetConfiguration(1).SetFeatureBit(0, true);
        QWidget frame;
        auto* dialog = new AI_Dialog_Sensor(*formSession, AI_Dialog::kCurrentLimit, &frame);
        (new QVBoxLayout(&frame))->addWidget(dialog);
        dialog->InitializePane();
        const char* what = hasSecond ? "with a second configuration" : "without one";
        // Opening the dialog clears the source and the feature bit when the second configuration
        // is missing, and keeps both when it exists.
        EXPECT_EQ(drive.GetConfiguration(1).GetSource(0) == secondInput, hasSecond) << what;
        EXPECT_EQ(drive.GetConfiguration(1).HasFeatureBit(0), hasSecond) << what;
        // The input is on offer exactly when it was released: while an existing configuration
        // holds it, its button is off.
        EXPECT_EQ(dialog->InputButton(1)->isEnabled(), !hasSecond) << what << ": free for this use";
    }
}

TEST_F(AnalogInputs, AVelocityTachometerOnThePositionFeedbacksInputIsTheSameDevice)
{
    ConnectWithInputs(1);
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, *formSession);
    ASSERT_GE(inputs.GetCount(), 1);
    QWidget frame;
    // The 0 and the tachometer type passed here describe the position feedback, which is what
    // SetOtherFeedback changes further down.
    auto* dialog =
        new AI_Dialog_Feedback(*formSession, AI_Dialog::kVelocityFeedback, 0, AI_Dialog_Feedback::kTachometer, &frame);
    (new QVBoxLayout(&frame))->addWidget(dialog);
    dialog->InitializePane();
    qortest::ShowActive(frame);
    if (dialog->SelectedInput() < 0)
        dialog->InputButton(0)->click();
    ASSERT_EQ(dialog->SelectedType(), AI_Dialog_Feedback::kTachometer) << "the only type is chosen by itself";
    auto* sameAs = FindControl<QLabel>(dialog, AI_Dialog_Feedback::IdSameAs);
    EXPECT_FALSE(sameAs->isHidden());
    EXPECT_EQ(sameAs->text(), QStringLiteral("Same as position feedback device."));
    // One device has one set of settings, so no second pane is offered while both feedbacks share
    // it.
    EXPECT_EQ(dialog->SettingsPane(), nullptr);

    // The position feedback moves away: the velocity feedback gets its own settings.
    dialog->SetOtherFeedback(3, AI_Dialog_Feedback::kTachometer);
    // The position feedback is now on input 3 and the velocity feedback still on input 0, so they
    // are two devices and the settings pane appears.
    EXPECT_TRUE(sameAs->isHidden());
    ASSERT_NE(dialog->SettingsPane(), nullptr);
    EXPECT_TRUE(dialog->Validate());
    // The velocity feedback keeps its input as control source 4.
    EXPECT_TRUE(Model(1).GetControl().driveConfiguration.GetControlSource(4) == model::control::ControlSource(1, 0));
}

// The "Analog Inputs" form on a drive with two inputs: the first is the command input of
// configuration 0 and the current limiter's input, the second serves nothing.
class AnalogInputsForm : public AnalogInputs {
protected:
    using V = CIOConfAnalogInputsView;
    void SetUp() override
    {
        ConnectWithInputs(2);
        auto& configuration = Model(1).GetControl().driveConfiguration;
        // The group is loaded before the sources are set, so that these assignments are made on
        // the loaded configuration.
        formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
        // The same input gets two uses on purpose: the form has to show one row for each of them.
        configuration.GetConfiguration(0).SetSource(0, model::control::ControlSource(1, 0));
        configuration.SetControlSource(1, model::control::ControlSource(1, 0));
    }
    void TearDown() override
    {
        // The frame goes before the base closes the session, because the view inside it works on
        // that session. Deleting a null frame is harmless when a test never opened the form.
        delete frame;
        AnalogInputs::TearDown();
    }
    // Builds the form as the tests need it, filled, visible and active. The view is made without a
    // parent; adding it to the layout makes it a child of the frame, which then deletes it.
    V* Open()
    {
        frame = new QWidget;
        view = new V(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    // A cell without an item reads as an empty string, the same as a cell with empty text.
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = view->Grid()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // Types into a cell as a user does: the cell's editor opened, the text typed, Return.
    void TypeInCell(int row, int column, const QString& text)
    {
        QTableWidget* grid = view->Grid();
        grid->setCurrentCell(row, column);
        // Opening the editor moves the focus into it, which is how the next line finds it; the
        // window therefore has to be the active one.
        grid->editItem(grid->item(row, column));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // A cell that cannot be edited ends this helper here, but the ASSERT returns from the
        // helper alone and the calling test goes on, marked as failed.
        ASSERT_NE(edit, nullptr) << "cell " << row << "," << column << " does not edit";
        // The old text is selected so that the typed text replaces it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Lets the events that follow the closing of the editor arrive before the caller looks at
        // the cell.
        QApplication::processEvents();
    }

    QWidget* frame = nullptr;
    V* view = nullptr;
};

TEST_F(AnalogInputsForm, EachUseOfAnInputHasItsRow)
{
    Open();
    // Two inputs make three rows, since the first has two uses and the second keeps a row although
    // it serves nothing.
    ASSERT_EQ(view->RowCount(), 3);
    // The input's name stands only in the first of its rows; the second use of AI 1 has an empty
    // name cell.
    const std::vector<std::pair<QString, QString>> rows{{QStringLiteral("AI 1"), QStringLiteral("Current Loop 0")},
                                                        {QString(), QStringLiteral("Current Limiter")},
                                                        {QStringLiteral("AI 2"), QStringLiteral("Unassigned")}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, V::ColInput), rows[static_cast<std::size_t>(row)].first) << row;
        EXPECT_EQ(Cell(row, V::ColFunction), rows[static_cast<std::size_t>(row)].second) << row;
    }
    // A command has a deadband, the limiter none; plain volts are only measured.
    const auto editable = [this](int row, int column) {
        return (view->Grid()->item(row, column)->flags() & Qt::ItemIsEditable) != 0;
    };
    EXPECT_TRUE(editable(0, V::ColScale));
    EXPECT_TRUE(editable(0, V::ColDeadband));
    EXPECT_TRUE(editable(1, V::ColOffset));
    EXPECT_FALSE(editable(1, V::ColDeadband));
    EXPECT_FALSE(editable(2, V::ColScale));
    EXPECT_EQ(view->Grid()->horizontalHeaderItem(V::ColOffset)->text(), QStringLiteral("Offset [V]"));
    EXPECT_TRUE(view->IsTimerRunning());

    // Input 1 is the one in row 2. The cell shows the unit with the value, unlike the label in the
    // dialog.
    SetInputVoltage(1, 2.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(2, V::ColMeasured) == QStringLiteral("2.5 V"); }, 10000))
        << Cell(2, V::ColMeasured).toStdString();
}

TEST_F(AnalogInputsForm, TextInANumberCellIsRefusedAndAScaleIsKeptByTheDrive)
{
    Open();
    // The text is refused but stays in the cell for the user to correct, with the reason kept as
    // the last cell error.
    TypeInCell(1, V::ColScale, QStringLiteral("abc"));
    EXPECT_EQ(view->LastCellError(), QStringLiteral("Please enter a number."));
    EXPECT_EQ(Cell(1, V::ColScale), QStringLiteral("abc"));

    // A valid offset goes into the same row; the refused scale beside it does not keep the form
    // from being applied.
    TypeInCell(1, V::ColOffset, QStringLiteral("0.25"));
    EXPECT_EQ(Cell(1, V::ColOffset), QStringLiteral("0.25"));
    EXPECT_TRUE(view->IsMarkedModified());
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    // The message is evaluated only when the check fails, and then there is a box, so front() is
    // not called on an empty list.
    EXPECT_TRUE(app.boxes.empty()) << app.boxes.front().text.toStdString();

    // The applied group comes back from the drive into the reference copy.
    model::Device* limiter = Model(0).GetElectrical().GetDeviceSet().GetDevice(model::control::ControlSource(1, 0),
                                                                               AISigCnvEditor::kDriveLevel);
    ASSERT_NE(limiter, nullptr);
    const auto* calibration =
        dynamic_cast<const model::electrical::Calibration_Linear*>(limiter->GetSensor(0)->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    // The tolerance leaves room for the value's trip to the drive and back.
    EXPECT_NEAR(calibration->GetOffset(), 0.25, 1e-3);
}

TEST_F(AnalogInputsForm, AReadOnlySessionGreysEveryCell)
{
    // The access mode is set before the form is opened, so the cells are built read-only from the
    // start.
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    Open();
    for (int row = 0; row < view->RowCount(); ++row)
        for (int column = 0; column < V::ColumnCount; ++column) {
            // The item is used without a check for null, so the form has to put an item into each
            // cell, the empty ones included.
            const QTableWidgetItem* item = view->Grid()->item(row, column);
            EXPECT_FALSE(item->flags() & Qt::ItemIsEditable) << row << "," << column;
            EXPECT_EQ(item->background().color(), QColor(0xF0, 0xF0, 0xF0)) << row << "," << column;
        }
}

}  // namespace
}  // namespace jov::setup::qor
