// The "Temperature" and "Thermistor" forms with real widgets on Qt's offscreen platform, on a
// simulated drive over UDP: the levels and their adjustment on older drives, the temperature
// input's pane, the sensor type's enabling, and applies that the drive keeps.

#include "DriveConfigTestSupport.h"

#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/thermal/TemperatureViews.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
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

constexpr int kTemperatureSlot = 2;
const model::control::ControlSource kInterfaceInput0{6, 0};

template <class View>
class ThermalFormFixture : public testing::FormViewFixture<View> {};

class TemperatureForm : public ThermalFormFixture<TV>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        settings.protocolIndex = GetParam();
        ThermalFormFixture::SetUp();
    }
    // The motor temperature measured on interface input 0.
    void UseInterfaceInput()
    {
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        Working().GetControl().driveConfiguration.SetControlSource(kTemperatureSlot, kInterfaceInput0);
    }
};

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
    guitest::Choose(Find<QComboBox>(TV::IdSourceType), QStringLiteral("Interface Input"));
    auto* inputs = static_cast<CCSInterfaceInputDialog*>(view->SourcePane());
    ASSERT_NE(inputs, nullptr);
    ASSERT_GT(inputs->List()->count(), 0);
    inputs->List()->item(0)->setCheckState(Qt::Checked);
    // The pane takes the input after the list's signal, then tells the form.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    ASSERT_EQ(Working().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot), kInterfaceInput0);
    // Newer drives keep the user's levels when the regulation runs on the external input.
    if (GetParam() >= TLE::kFirstRegulatorVersion) {
        ASSERT_TRUE(view->Editor()->setEnumParam(TLE::Option, TLE::External));
    }
    ASSERT_TRUE(Find<QLineEdit>(TV::IdActive)->isEnabled());
    guitest::Type(Find<QLineEdit>(TV::IdActive), QStringLiteral("45"));
    guitest::Type(Find<QLineEdit>(TV::IdInactive), QStringLiteral("30"));
    EXPECT_TRUE(view->Controls().LastBalloon().text.isEmpty()) << view->Controls().LastBalloon().text.toStdString();
    EXPECT_DOUBLE_EQ(Shown(TV::IdActive), 45.0);
    EXPECT_DOUBLE_EQ(Shown(TV::IdInactive), 30.0);
    Apply();
    EXPECT_EQ(Reference().GetControl().driveConfiguration.GetControlSource(kTemperatureSlot), kInterfaceInput0);

    // The drive names the temperature input by a code in its control object.
    unsigned short code = 0;
    served->Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<unsigned short>(47, 3, code); });
    EXPECT_NE(code, 0);
    FreshSession fresh(*this);
    TemperatureLimitsEditor readBack(fresh.forms, GetParam());
    ASSERT_TRUE(readBack.initialize());
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Active), 45.0, 0.05);
    EXPECT_NEAR(testing::DoubleOf(readBack, TLE::Inactive), 30.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, TemperatureForm, ::testing::Values(22, 42));

class OldTemperatureForm : public TemperatureForm {};

TEST_P(OldTemperatureForm, ActiveCloseAboveInactiveLowersInactiveWithANotice)
{
    UseInterfaceInput();
    Open();
    const double active = Shown(TV::IdActive);
    guitest::Type(Find<QLineEdit>(TV::IdInactive), QString::number(active - 30.0));
    ASSERT_DOUBLE_EQ(Shown(TV::IdInactive), active - 30.0);
    guitest::Type(Find<QLineEdit>(TV::IdActive), QString::number(active - 28.0));
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Shown(TV::IdActive), active - 28.0);
    EXPECT_DOUBLE_EQ(Shown(TV::IdInactive), active - 33.0);
    EXPECT_EQ(view->Controls().LastBalloon().text.toStdString(), "Inactive Temperature was adjusted.");
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, OldTemperatureForm, ::testing::Values(22));

// A drive whose control board has the thermistor input.
class ThermistorForm : public ThermalFormFixture<RV> {
protected:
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
        EXPECT_TRUE(readBack.initialize());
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
    EXPECT_EQ(driveHolds(), (std::array<int, 4>{TE::Thermistor, 4200, 1300, 2}));

    guitest::Choose(Find<QComboBox>(RV::IdSensorType), QStringLiteral("Switch"));
    guitest::Choose(Find<QComboBox>(RV::IdActiveWhen), QStringLiteral("Closed"));
    Apply();
    EXPECT_EQ(driveHolds(), (std::array<int, 4>{TE::Switch, 4200, 1300, 1}));
}

// The simulated drive's board has no thermistor input unless a test fits one.
class BoardWithoutThermistor : public ThermalFormFixture<RV> {};

TEST_F(BoardWithoutThermistor, ASensorIsRefusedAndNothingChanges)
{
    Open();
    guitest::Choose(Find<QComboBox>(RV::IdSensorType), QStringLiteral("Thermistor"));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("This drive has no thermistor input.")});
    EXPECT_EQ(Find<QComboBox>(RV::IdSensorType)->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(Working().GetControl().driveConfiguration.IsOptionActive(model::DriveOption::ThermistorInputOption));
}

}  // namespace
}  // namespace jov::setup::qor
