// The "Temperature", "Thermistor" and "Thermal Regulation" forms with real widgets on Qt's offscreen platform, on a
// simulated drive over UDP: the levels and their adjustment on older drives, the temperature
// input's pane, the sensor type's enabling, and applies that the drive keeps.

#include "DriveConfigTestSupport.h"

#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/thermal/TemperatureViews.h"
#include "gui/driveconfig/thermal/ThermalPlot.h"
#include "gui/driveconfig/thermal/ThermalRegulationView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using mfcext::mvc::FindControl;
using TV = CConfTemperatureView;
using RV = CConfThermistorView;
using TLE = TemperatureLimitsEditor;
using TE = ThermistorEditor;
using GV = ConfThermalView;

// Slot 2 is where these tests find the motor's temperature input among the control sources of the
// drive configuration. GetKind() on that source gives 0 with "None" chosen and 1 once an analog
// input is ticked.
constexpr int kTemperatureSlot = 2;
const model::control::ControlSource kInterfaceInput0{6, 0};

// The base class depends on the View parameter, so inherited names need the Base:: prefix and Find
// needs the template keyword. The members of a class template are compiled when they are used, so
// the thermistor tests can share this fixture without calling AssignInterfaceInput, which relies
// on a view with a source pane.
template <class View>
class ThermalFormFixture : public testing::FormViewFixture<View> {
protected:
    using Base = testing::FormViewFixture<View>;
    // The motor temperature measured on interface input 0, chosen as a user does.
    void AssignInterfaceInput()
    {
        // Choosing the type creates the pane that SourcePane() returns below; with "None" it is
        // null. The form must therefore be open and its source type box enabled before this helper
        // is called.
        guitest::Choose(Base::template Find<QComboBox>(TemperatureInputView::IdSourceType),
                        QStringLiteral("Interface Input"));
        // The static_cast relies on the choice just made: "Interface Input" brings up this type of
        // pane. The check that follows catches a missing pane, not one of another type.
        auto* inputs = static_cast<CCSInterfaceInputDialog*>(Base::view->SourcePane());
        // A failing ASSERT returns from this helper, not from the test that called it. The macro
        // also requires the helper to return void.
        ASSERT_NE(inputs, nullptr);
        ASSERT_GT(inputs->List()->count(), 0);
        inputs->List()->item(0)->setCheckState(Qt::Checked);
        // The pane takes the input after the list's signal, then tells the form.
        QApplication::processEvents();
        // The tick reaches the working model in more than one step, so events posted while the
        // first round was handled are delivered too. Without both calls the slot could be compared
        // before the pane and the form have taken the input.
        QApplication::sendPostedEvents();
        ASSERT_EQ(Base::Working().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot), kInterfaceInput0);
    }
    // The drive names the temperature input by a code in its control object.
    unsigned short DriveTemperatureInputCode()
    {
        // Starts at 0, the value the callers compare against, so a code that is not read cannot
        // pass for an assigned input.
        unsigned short code = 0;
        Base::served->Catalogue().Dictionary().WithEditor(
            [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<unsigned short>(47, 3, code); });
        return code;
    }
};

// Two namespaces called testing are in play: ::testing with leading colons is GoogleTest, while
// plain testing:: is the support code with FormViewFixture and DoubleOf. Dropping the colons here
// would look up the wrong one.
class TemperatureForm : public ThermalFormFixture<TV>, public ::testing::WithParamInterface<int> {
protected:
    // The protocol index is set before the base SetUp so that the simulated drive and the session
    // are prepared with it. Set afterwards, both parameter values would start from the same
    // default.
    void SetUp() override
    {
        settings.protocolIndex = GetParam();
        ThermalFormFixture::SetUp();
    }
    // The motor temperature measured on interface input 0.
    void UseInterfaceInput()
    {
        // The group is transferred before the slot is written, so that the input lands on top of
        // the drive's values instead of being replaced by a later read. Tests call this before
        // Open(), so the form finds the input already assigned.
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        Working().GetControl().driveConfiguration.SetControlSource(kTemperatureSlot, kInterfaceInput0);
    }
};

// Choosing a source type already marks the form modified, before an input is ticked in the pane.
// The board maximum is read-only and not tied to the input, unlike the two levels, which are
// disabled without one.
TEST_P(TemperatureForm, LevelsAreEditableOnlyWithATemperatureInput)
{
    Open();
    EXPECT_EQ(Find<QComboBox>(TV::IdSourceType)->currentText(), QStringLiteral("None"));
    EXPECT_EQ(view->SourcePane(), nullptr);
    EXPECT_FALSE(Find<QLineEdit>(TV::IdActive)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(TV::IdInactive)->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(TV::IdMaxFault)->isReadOnly());

    guitest::Choose(Find<QComboBox>(TV::IdSourceType), QStringLiteral("Interface Input"));
    ASSERT_NE(view->SourcePane(), nullptr);
    EXPECT_EQ(view->SourcePane()->GetTemplateId(), CCSInterfaceInputDialog::kTemplateId);
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST_P(TemperatureForm, NoneReleasesTheInterfaceInput)
{
    UseInterfaceInput();
    Open();
    EXPECT_EQ(Find<QComboBox>(TV::IdSourceType)->currentText(), QStringLiteral("Interface Input"));
    ASSERT_NE(view->SourcePane(), nullptr);
    EXPECT_TRUE(Find<QLineEdit>(TV::IdActive)->isEnabled());

    // The choice acts on the working model at once: the slot's kind drops to 0 without an Apply,
    // and the levels are disabled again along with the pane's removal.
    guitest::Choose(Find<QComboBox>(TV::IdSourceType), QStringLiteral("None"));
    EXPECT_EQ(view->SourcePane(), nullptr);
    EXPECT_EQ(Working().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind(), 0);
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_FALSE(Find<QLineEdit>(TV::IdActive)->isEnabled());
}

TEST_P(TemperatureForm, UnitLabelsNameTheUsersTemperatureUnit)
{
    Open();
    QString unit;
    ASSERT_TRUE(view->Editor()->getUnits(TLE::Active, unit));
    EXPECT_FALSE(unit.isEmpty());
    for (int label : {TV::IdActiveUnits, TV::IdMaxFaultUnits, TV::IdInactiveUnits, TV::IdMaxResetUnits})
        EXPECT_EQ(view->Controls().GetControlText(label), unit) << label;
}

TEST_P(TemperatureForm, AppliedLevelsAndInputAreKeptByTheDrive)
{
    Open();
    AssignInterfaceInput();
    // Newer drives keep the user's levels when the regulation runs on the external input.
    if (GetParam() >= TLE::kFirstRegulatorVersion) {
        ASSERT_TRUE(view->Editor()->setEnumParam(TLE::Option, TLE::External));
    }
    ASSERT_TRUE(Find<QLineEdit>(TV::IdActive)->isEnabled());
    // 45 over 30 leaves a gap of 15 degrees, wide enough that an older drive does not adjust the
    // lower level. That is why both protocol indexes can expect an empty balloon and unchanged
    // numbers.
    guitest::Type(Find<QLineEdit>(TV::IdActive), QStringLiteral("45"));
    guitest::Type(Find<QLineEdit>(TV::IdInactive), QStringLiteral("30"));
    EXPECT_TRUE(view->Controls().LastBalloon().text.isEmpty()) << view->Controls().LastBalloon().text.toStdString();
    EXPECT_DOUBLE_EQ(Shown(TV::IdActive), 45.0);
    EXPECT_DOUBLE_EQ(Shown(TV::IdInactive), 30.0);
    Apply();
    EXPECT_EQ(Reference().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot), kInterfaceInput0);

    EXPECT_NE(DriveTemperatureInputCode(), 0);
    // A second session reads the drive from the start, so the checks below see what the drive
    // holds and not what the form or its models still remember. The tolerance of 0.05 leaves room
    // for rounding in the drive's own representation.
    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kDriveConfigurationGroup);
    EXPECT_EQ(fresh.forms.GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot),
              kInterfaceInput0)
        << "a drive without velocity feedback keeps its temperature input";
    TemperatureLimitsEditor readBack(fresh.forms, GetParam());
    ASSERT_TRUE(readBack.initialize());
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Active), 45.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Inactive), 30.0, 0.05);
}

// The save question's No: the input and the levels the drive has come back.
TEST_P(TemperatureForm, DiscardingPutsTheDrivesInputAndLevelsBack)
{
    Open();
    const double active = Shown(TV::IdActive);
    AssignInterfaceInput();
    if (GetParam() >= TLE::kFirstRegulatorVersion) {
        ASSERT_TRUE(view->Editor()->setEnumParam(TLE::Option, TLE::External));
    }
    // Five degrees below the loaded level gives a value that differs whatever the drive started
    // with, so the discard has something to undo.
    guitest::Type(Find<QLineEdit>(TV::IdActive), QString::number(active - 5));
    ASSERT_TRUE(view->IsMarkedModified());

    // Discarding has to restore several places at once: the slot in the working model, the combo
    // box and its pane, the level shown and the level in the editor. The editor is checked apart
    // from the widget because either could keep the typed value alone.
    view->DiscardChanges();
    EXPECT_EQ(Working().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind(), 0);
    EXPECT_EQ(Find<QComboBox>(TV::IdSourceType)->currentText(), QStringLiteral("None"));
    EXPECT_EQ(view->SourcePane(), nullptr);
    EXPECT_DOUBLE_EQ(Shown(TV::IdActive), active);
    EXPECT_DOUBLE_EQ(testing::DoubleOf(*view->Editor(), TLE::Active), active);
    EXPECT_FALSE(view->IsMarkedModified());
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, TemperatureForm, ::testing::Values(22, 42));

// A fixture of its own lets the adjustment test run with index 22 alone. GoogleTest ties TEST_P
// cases to the fixture name, so the tests of TemperatureForm are not repeated here.
class OldTemperatureForm : public TemperatureForm {};

TEST_P(OldTemperatureForm, ActiveCloseAboveInactiveLowersInactiveWithANotice)
{
    UseInterfaceInput();
    Open();
    const double active = Shown(TV::IdActive);
    // The lower level is typed first, while the upper one is still 30 degrees above it. With a
    // loaded level of 100, Inactive becomes 70 and is accepted as typed; Active then goes to 72,
    // only 2 above it.
    guitest::Type(Find<QLineEdit>(TV::IdInactive), QString::number(active - 30.0));
    ASSERT_DOUBLE_EQ(Shown(TV::IdInactive), active - 30.0);
    guitest::Type(Find<QLineEdit>(TV::IdActive), QString::number(active - 28.0));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Shown(TV::IdActive), active - 28.0);
    // The adjusted level is five degrees under the new Active, not under the old one: with 100
    // loaded, 72 - 5 = 67, which is active - 33. The typed Active itself stays as entered.
    EXPECT_DOUBLE_EQ(Shown(TV::IdInactive), active - 33.0);
    EXPECT_EQ(view->Controls().LastBalloon().text.toStdString(), "Inactive Temperature was adjusted.");
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, OldTemperatureForm, ::testing::Values(22));

// A drive whose control board has the thermistor input.
class ThermistorForm : public ThermalFormFixture<RV> {
protected:
    // These entries must be in place before the form opens. Without them a sensor choice is
    // answered with the message that BoardWithoutThermistor expects, and the combo box falls back
    // to "None".
    void PrepareDrive() override
    {
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            editor.setField<unsigned int>(motion::drive::config::kSignalConfig, 192, 30, 1);
            editor.setValue<unsigned short>(motion::drive::config::kSignalConfig, 51, 1);
            return true;
        });
    }
};

TEST_F(ThermistorForm, SensorTypeDecidesWhichSettingsApply)
{
    struct Case {
        const char* sensor;
        bool levels;
        bool activeWhen;
    };
    Open();
    // The order makes each choice undo the one before: "Thermistor" has to enable the levels and
    // disable the active-when box that "Switch" enabled, and "None" has to disable the levels
    // again. The offset stays hidden for all three.
    for (const Case& c : {Case{"Switch", false, true}, Case{"Thermistor", true, false}, Case{"None", false, false}}) {
        guitest::Choose(Find<QComboBox>(RV::IdSensorType), QString::fromLatin1(c.sensor));
        EXPECT_EQ(Find<QLineEdit>(RV::IdActiveLevel)->isEnabled(), c.levels) << c.sensor;
        EXPECT_EQ(Find<QLineEdit>(RV::IdInactiveLevel)->isEnabled(), c.levels) << c.sensor;
        EXPECT_EQ(Find<QComboBox>(RV::IdActiveWhen)->isEnabled(), c.activeWhen) << c.sensor;
        EXPECT_TRUE(Find<QLineEdit>(RV::IdOffset)->isHidden()) << c.sensor;
    }
}

TEST_F(ThermistorForm, AppliedThermistorAndSwitchAreKeptByTheDrive)
{
    // What a session that reads the drive afresh finds: sensor, levels, active-when.
    const auto driveHolds = [this] {
        FreshSession fresh(*this);
        ThermistorEditor readBack(fresh.forms, settings.protocolIndex);
        // EXPECT is used here because ASSERT returns without a value and would not compile in a
        // lambda that returns an array.
        EXPECT_TRUE(readBack.initialize());
        // None of the expected results contains -1, so a setting that could not be read shows up
        // as a mismatch in the comparison.
        std::array<int, 4> values{-1, -1, -1, -1};
        readBack.getEnumParam(TE::SensorType, values[0]);
        readBack.getIntParam(TE::ActiveLevel, values[1]);
        readBack.getIntParam(TE::InactiveLevel, values[2]);
        readBack.getEnumParam(TE::ActiveWhen, values[3]);
        return values;
    };
    Open();
    guitest::Choose(Find<QComboBox>(RV::IdSensorType), QStringLiteral("Thermistor"));
    guitest::Type(Find<QLineEdit>(RV::IdActiveLevel), QStringLiteral("4200"));
    guitest::Type(Find<QLineEdit>(RV::IdInactiveLevel), QStringLiteral("1300"));
    Apply();
    // The last element is the active-when setting, which was not touched and is disabled for a
    // thermistor. It reads 2 here and becomes 1 after "Closed" is chosen below.
    EXPECT_EQ(driveHolds(), (std::array<int, 4>{TE::Thermistor, 4200, 1300, 2}));

    guitest::Choose(Find<QComboBox>(RV::IdSensorType), QStringLiteral("Switch"));
    guitest::Choose(Find<QComboBox>(RV::IdActiveWhen), QStringLiteral("Closed"));
    Apply();
    // The levels 4200 and 1300 come back although a switch does not use them: changing the sensor
    // type must not clear the settings of the other type.
    EXPECT_EQ(driveHolds(), (std::array<int, 4>{TE::Switch, 4200, 1300, 1}));
}

// The simulated drive's board has no thermistor input unless a test fits one.
class BoardWithoutThermistor : public ThermalFormFixture<RV> {};

// The whole list of message boxes is compared, so a second box would fail the test as well. The
// refusal must leave both sides as they were: the combo box at "None" and the option inactive in
// the working model.
TEST_F(BoardWithoutThermistor, ASensorIsRefusedAndNothingChanges)
{
    Open();
    guitest::Choose(Find<QComboBox>(RV::IdSensorType), QStringLiteral("Thermistor"));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("This drive has no thermistor input.")});
    EXPECT_EQ(Find<QComboBox>(RV::IdSensorType)->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(Working().GetControl().driveConfiguration.IsOptionActive(model::DriveOption::ThermistorInputOption));
}

class ThermalRegulationForm : public ThermalFormFixture<GV>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        settings.protocolIndex = GetParam();
        ThermalFormFixture::SetUp();
    }
    // A power board that regulates on its own: it starts limiting the current at 85 degrees, cuts
    // it off at 100 and re-enables it at 80 (hundredths of a degree), with no time constant.
    void PrepareDrive() override
    {
        // Entry 86 is written for protocol indexes that have the regulator and skipped for older
        // ones. The writes are chained with &&, so the first that fails stops the rest and the
        // lambda returns false.
        const bool regulator = settings.protocolIndex >= TLE::kFirstRegulatorVersion;
        served->Catalogue().Dictionary().WithEditor([regulator](motion::drive::config::CacheEditor& editor) {
            using motion::drive::config::kPowerBoardConfig;
            return editor.setValue<unsigned short>(kPowerBoardConfig, 83, 10000) &&
                   editor.setValue<unsigned short>(kPowerBoardConfig, 84, 8000) &&
                   editor.setValue<unsigned short>(kPowerBoardConfig, 85, 8500) &&
                   (!regulator || editor.setValue<unsigned short>(kPowerBoardConfig, 86, 0));
        });
    }
    void ChooseOption(const char* text) { guitest::Choose(Find<QComboBox>(GV::IdOption), QString::fromLatin1(text)); }
    // Expects the value to be accepted without a balloon. Where a notice is part of the test, as
    // with an older drive's adjusted level, guitest::Type is called directly instead.
    void TypeTemperature(int control, double value)
    {
        guitest::Type(Find<QLineEdit>(control), QString::number(value));
        EXPECT_TRUE(view->Controls().LastBalloon().text.isEmpty())
            << control << ": " << view->Controls().LastBalloon().text.toStdString();
    }
    // isHidden() reports the widget's own state. isVisible() would also be false whenever a parent
    // is not shown, for reasons that have nothing to do with the chosen option.
    bool Shows(int control) { return !view->Control(control)->isHidden(); }
};

class NewThermalRegulationForm : public ThermalRegulationForm {};

TEST_P(NewThermalRegulationForm, OptionDecidesWhatTheUserSets)
{
    struct Case {
        const char* option;
        bool levels;  // without a temperature input
        bool sourceType;
        bool maxima;
        bool warnings;
        bool chart;
    };
    Open();
    // The table below needs all five options in the list. The board's three limits are printed on
    // failure because PrepareDrive supplies them and they are the first thing to check when an
    // option is missing.
    ASSERT_EQ(Find<QComboBox>(GV::IdOption)->count(), 5)
        << "board start limiting " << view->Editor()->BoardStartLimiting() << ", re-enable "
        << view->Editor()->BoardReEnable() << ", cutoff " << view->Editor()->BoardCutoff();
    // No temperature input is assigned in any row. That is why the two options with external
    // regulation leave the levels disabled and the chart hidden, while the "Lesser" option, which
    // compares the user's levels with the board's, enables both.
    for (const Case& c : {Case{"None", false, false, true, true, false},
                          Case{"External Thermal Reg. User Params", false, true, false, false, false},
                          Case{"Drive Thermal Reg. Board Params.", false, false, true, true, false},
                          Case{"Drive Thermal Reg. Lesser User/Board Params", true, false, true, true, true},
                          Case{"Both External and Drive Thermal Reg.", false, true, true, false, false}}) {
        ChooseOption(c.option);
        EXPECT_TRUE(Find<QComboBox>(GV::IdOption)->isEnabled()) << c.option;
        for (int edit : std::initializer_list<int>{GV::IdActive, GV::IdInactive, GV::IdStartLimit, GV::IdTimeConstant})
            EXPECT_EQ(Find<QLineEdit>(edit)->isEnabled(), c.levels) << c.option << " " << edit;
        EXPECT_EQ(Find<QComboBox>(GV::IdSourceType)->isEnabled(), c.sourceType) << c.option;
        EXPECT_EQ(Shows(GV::IdMaxFault), c.maxima) << c.option;
        EXPECT_EQ(Shows(GV::IdMaxResetUnits), c.maxima) << c.option;
        EXPECT_EQ(Shows(GV::IdActiveWarning), c.warnings) << c.option;
        EXPECT_EQ(Shows(GV::IdInactiveWarning), c.warnings) << c.option;
        EXPECT_EQ(!view->Chart()->isHidden(), c.chart) << c.option;
        // The position in the combo box doubles as the option's value in the editor, so reordering
        // the entries would change what is sent to the drive.
        EXPECT_EQ(view->Editor()->RegulationOptionValue(), Find<QComboBox>(GV::IdOption)->currentIndex());
    }
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST_P(NewThermalRegulationForm, BoardWithoutTimeConstantShowsDisabled)
{
    Open();
    ChooseOption("Drive Thermal Reg. Board Params.");
    // The 0 comes from entry 86 as written in PrepareDrive. A time constant of 0 turns the unit
    // label into "Disabled"; a value such as 12.5 turns it into "Sec", as the apply test shows.
    EXPECT_EQ(Find<QLineEdit>(GV::IdTimeConstant)->text(), QStringLiteral("0"));
    EXPECT_EQ(view->Controls().GetControlText(GV::IdTimeConstantUnits), QStringLiteral("Disabled"));
}

TEST_P(NewThermalRegulationForm, ExternalRegulationWithoutAnInputIsRefused)
{
    Open();
    ChooseOption("External Thermal Reg. User Params");
    // Choosing the option alone raises no objection. The missing input is reported when the form
    // is validated, which must fail and show one box.
    EXPECT_FALSE(view->ValidateAll());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("The selected Thermal Regulation Config. option "
                                                              "requires an external Temperature Input assignment.")});
}

TEST_P(NewThermalRegulationForm, AppliedRegulationIsKeptByTheDrive)
{
    Open();
    // The option comes before the input, because the source type box is enabled just for the
    // options with external regulation. The chart and the levels follow once the input is
    // assigned.
    ChooseOption("Both External and Drive Thermal Reg.");
    AssignInterfaceInput();
    ASSERT_FALSE(view->Chart()->isHidden());
    ASSERT_TRUE(Find<QLineEdit>(GV::IdActive)->isEnabled());
    // The cutoff is typed first, so that the two lower temperatures are entered under a limit that
    // already leaves room for them.
    TypeTemperature(GV::IdActive, 100.0);
    TypeTemperature(GV::IdStartLimit, 60.0);
    TypeTemperature(GV::IdInactive, 60.5);
    // Limiting and re-enable half a degree apart share a label.
    std::vector<QString> labels;
    for (const ThermalPlot::Label& label : view->Chart()->labels())
        labels.push_back(label.text);
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Tl Tr"), QStringLiteral("Tc")}));
    EXPECT_DOUBLE_EQ(view->Chart()->cutoff(), 100.0);

    TypeTemperature(GV::IdTimeConstant, 12.5);
    EXPECT_EQ(view->Controls().GetControlText(GV::IdTimeConstantUnits), QStringLiteral("Sec"));

    // Dragged up to the cutoff, the re-enable marker stops at nine tenths of it.
    EXPECT_FALSE(view->Chart()->DragMarker(ThermalPlot::ReEnable, 99.0));
    // Nine tenths of the cutoff of 100 is 90, so the drop at 99 ends there and DragMarker returns
    // false. The edit follows the marker, which is why the drive is expected to hold 90 after the
    // apply and not the 60.5 typed earlier.
    EXPECT_DOUBLE_EQ(view->Chart()->reEnable(), 90.0);
    EXPECT_DOUBLE_EQ(Shown(GV::IdInactive), 90.0);
    Apply();

    FreshSession fresh(*this);
    TemperatureLimitsEditor readBack(fresh.forms, GetParam());
    ASSERT_TRUE(readBack.initialize());
    EXPECT_EQ(readBack.RegulationOptionValue(), TLE::Both);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Active), 100.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::StartLimit), 60.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Inactive), 90.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::TimeConstant), 12.5, 0.005);
    EXPECT_EQ(Reference().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot), kInterfaceInput0);
    EXPECT_NE(DriveTemperatureInputCode(), 0);
}

// A control board with the two analog inputs a typical drive has.
class ThermalRegulationOnAnalogInput : public ThermalRegulationForm {
protected:
    void PrepareDrive() override
    {
        // The base version runs first to keep the power board's limits; this override adds the
        // analog inputs to them.
        ThermalRegulationForm::PrepareDrive();
        constexpr int kControlBoardConfig = 35;
        constexpr int kAnalogInputCount = 8;
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(kControlBoardConfig, kAnalogInputCount, 2);
        });
    }
};

TEST_P(ThermalRegulationOnAnalogInput, ATickedInputAsksForTheLevelsAndDrawsTheChart)
{
    Open();
    ChooseOption("External Thermal Reg. User Params");
    guitest::Choose(Find<QComboBox>(GV::IdSourceType), QStringLiteral("Analog Input"));
    auto* inputs = dynamic_cast<AI_Dialog*>(view->SourcePane());
    ASSERT_NE(inputs, nullptr);
    // With two free inputs the user ticks one.
    ASSERT_FALSE(inputs->HasSource());
    ASSERT_TRUE(inputs->InputButton(0)->isEnabled());
    inputs->InputButton(0)->click();
    // The click changes the pane at once or through queued events; they are run here so that the
    // form has enabled the levels before they are checked.
    QApplication::processEvents();
    ASSERT_TRUE(inputs->HasSource());
    for (int edit : std::initializer_list<int>{GV::IdActive, GV::IdInactive, GV::IdStartLimit, GV::IdTimeConstant})
        EXPECT_TRUE(Find<QLineEdit>(edit)->isEnabled()) << edit;
    EXPECT_FALSE(view->Chart()->isHidden());

    // A cutoff over the re-enable temperature of 0 the drive starts with (a hysteresis of 1,
    // which the drive's word cannot hold) is applied.
    ASSERT_DOUBLE_EQ(Shown(GV::IdInactive), 0.0);
    // With a re-enable temperature of 0 the distance to the cutoff is the whole cutoff: (90 - 0) /
    // 90 = 1, whatever cutoff is typed.
    TypeTemperature(GV::IdActive, 90.0);
    TypeTemperature(GV::IdStartLimit, 70.0);
    TypeTemperature(GV::IdTimeConstant, 65.0);
    // Typed as 0 again, to the same effect.
    TypeTemperature(GV::IdInactive, 10.0);
    // Going through 10 makes the second 0 a real edit; typing 0 over 0 would change nothing and
    // leave this path untested.
    TypeTemperature(GV::IdInactive, 0.0);
    EXPECT_DOUBLE_EQ(view->Chart()->cutoff(), 90.0);
    Apply();
    FreshSession fresh(*this);
    TemperatureLimitsEditor readBack(fresh.forms, GetParam());
    ASSERT_TRUE(readBack.initialize());
    EXPECT_EQ(readBack.RegulationOptionValue(), TLE::External);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Active), 90.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Inactive), 0.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::TimeConstant), 65.0, 0.005);
    EXPECT_EQ(Reference().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind(), 1);
}

TEST_P(NewThermalRegulationForm, LimitsBeyondTheBoardsAreReplacedOnYes)
{
    Open();
    ChooseOption("Drive Thermal Reg. Lesser User/Board Params");
    const double boardStart = view->Editor()->BoardStartLimiting();
    // The user's cutoff and start are put on the board's own values, 100 and 85 from PrepareDrive.
    // The drawn limiting temperature is then 85 whichever of the two is taken as the lesser.
    TypeTemperature(GV::IdActive, view->Editor()->BoardCutoff());
    TypeTemperature(GV::IdStartLimit, boardStart);
    ASSERT_DOUBLE_EQ(view->Chart()->limiting(), boardStart);
    // The answer has to be set before the drag, because the box is answered as it appears.
    app.boxAnswer = QMessageBox::Yes;
    // The drawn limiting temperature is at the board's already: a drag offers the board's limits.
    EXPECT_FALSE(view->Chart()->DragMarker(ThermalPlot::Limiting, boardStart - 1.0));
    QApplication::processEvents();
    ASSERT_EQ(app.boxes.size(), 1U);
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Temperature Limits"));
    // After Yes the three levels equal the board's: start 85, re-enable 80, cutoff 100. The
    // re-enable level was not typed in this test, so its 80 shows that the replacement covers more
    // than the marker that was dragged.
    EXPECT_NEAR(Shown(GV::IdStartLimit), boardStart, 0.05);
    EXPECT_NEAR(Shown(GV::IdInactive), view->Editor()->BoardReEnable(), 0.05);
    EXPECT_NEAR(Shown(GV::IdActive), view->Editor()->BoardCutoff(), 0.05);
    EXPECT_FALSE(view->IsHighlighted(GV::IdActive));
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, NewThermalRegulationForm, ::testing::Values(42));
INSTANTIATE_TEST_SUITE_P(ProtocolIndex, ThermalRegulationOnAnalogInput, ::testing::Values(42));

// The drive as it leaves the factory: its power board reports no thermal limits of its own.
class FactoryThermalRegulationForm : public ThermalFormFixture<GV> {};

// No board maximum is offered beside the levels ("<= 0 degC" was), and the start of the current
// limiting reads as the temperature it is.
TEST_F(FactoryThermalRegulationForm, ABoardWithoutLimitsShowsNoMaximaAndTheLevelsReadAsTemperatures)
{
    Open();
    // The test means something just on a board that reports no cutoff, so it stops here if the
    // simulated drive's defaults ever supply one.
    ASSERT_EQ(view->Editor()->BoardCutoff(), 0.0);
    for (const int option : {0, 1}) {
        guitest::Choose(Find<QComboBox>(GV::IdOption), Find<QComboBox>(GV::IdOption)->itemText(option));
        for (const int control : std::initializer_list<int>{GV::IdMaxFault, GV::IdMaxReset, GV::IdMaxFaultUnits,
                                                            GV::IdActiveWarning, GV::IdInactiveWarning})
            EXPECT_TRUE(view->Control(control)->isHidden()) << "option " << option << ", control " << control;
    }
    QStringList labels;
    // findChildren searches the whole widget tree, so a caption is found by its text wherever the
    // layout places it.
    for (const QLabel* label : view->findChildren<QLabel*>())
        labels << label->text();
    for (const char* title : {"Start Limiting Current At:", "Action Active At:", "Action Inactive At:"})
        EXPECT_TRUE(labels.contains(QLatin1String(title))) << title;
}

class OldThermalRegulationForm : public ThermalRegulationForm {};

TEST_P(OldThermalRegulationForm, ActiveCloseAboveInactiveLowersInactiveWithANotice)
{
    // No regulation option is chosen: on an older drive the assigned input is enough to show the
    // chart and accept the levels.
    Open();
    AssignInterfaceInput();
    ASSERT_FALSE(view->Chart()->isHidden());
    TypeTemperature(GV::IdActive, 40.0);
    TypeTemperature(GV::IdInactive, 20.0);
    guitest::Type(Find<QLineEdit>(GV::IdActive), QStringLiteral("22"));
    QApplication::processEvents();
    // Active at 22 is 2 above the Inactive of 20, less than the five degrees required, so Inactive
    // moves to 22 - 5 = 17.
    EXPECT_DOUBLE_EQ(Shown(GV::IdInactive), 17.0);
    EXPECT_EQ(view->Controls().LastBalloon().text.toStdString(), "Inactive Temperature was adjusted.");

    // Older drives keep the re-enable temperature five degrees below the cutoff: a marker dragged
    // closer goes back.
    view->Chart()->DragMarker(ThermalPlot::ReEnable, 22.0);
    // The drop at 22 would meet the cutoff itself. The limit named in the notice is again 22 - 5 =
    // 17.0, and both the marker and the edit must return to it so that chart and form agree.
    EXPECT_EQ(view->Controls().LastBalloon().text.toStdString(), "Inactive Temperature must be less than 17.0");
    EXPECT_DOUBLE_EQ(view->Chart()->reEnable(), 17.0);
    EXPECT_DOUBLE_EQ(Shown(GV::IdInactive), 17.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, OldThermalRegulationForm, ::testing::Values(22));

}  // namespace
}  // namespace jov::setup::qor
