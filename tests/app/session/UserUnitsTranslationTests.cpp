// The user-units translation of a session on the simulated drive over UDP: conversions between
// the drive's units and the user's, the unit labels, and the registry of one translation per
// session.

#include "app/session/SessionTestSupport.h"

#include "app/session/CUserUnitsTranslation.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "control/resources/DriveTransferHost.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace jov::setup::qor::drive {
namespace {

using testing::RecordedEnvironment;
using testing::TemporaryFolder;
namespace config = motion::drive::config;
namespace model = motion::drive::model;
namespace U = config::UnitIds;
using model::WorkingUnits;

// Connects a host session to a drive served over UDP, uploads its configuration and checks the
// session's unit translation against settings changed directly in the drive model. Tests reach
// those settings through Selection(), while Rotary() builds a full encoder setup. The translation
// follows the model at each call, so a unit changed later counts without fetching the translation
// again. The translation registry, the signal lookup and the transfer environment live outside the
// fixture, so TearDown clears them after each test. Unit ids must exist in the catalogue, since
// the lookup result is dereferenced unchecked.
const config::UnitExpression& CatalogueUnit(std::int32_t id)
{
    return *config::UnitCatalogue::Instance().GetUnit(id);
}

class UserUnitsTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The transfer set gets pointers to two fixture members, which is why TearDown replaces
        // them with null before those members are destroyed.
        motion::drive::transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        session.InitPresence();
        std::string error;
        // A fatal failure here ends SetUp and skips the test body, but GoogleTest still runs
        // TearDown.
        ASSERT_TRUE(session.ConnectDrive(served.Channel(), 1, error)) << error;
        ASSERT_TRUE(session.SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session.UploadFromDrive());
        for (int group : {motion::drive::transfer::kDriveConfigurationGroup, motion::drive::transfer::kFeedbackGroup,
                          motion::drive::transfer::kWorkingUnitsGroup})
            session.GetTransferSet()->EnsureTransfer(group);
        // Registration comes before the first lookup, because a lookup after the translations are
        // released returns null.
        RegisterUserUnitsTranslations();
        translation = GetUserUnitsTranslation(&session);
        ASSERT_NE(translation, nullptr);
    }

    void TearDown() override
    {
        ReleaseUserUnitsTranslations();
        // One test installs its own lookup; without this reset it would carry over into later
        // tests in the same process.
        SetSignalKindLookup(nullptr);
        motion::drive::transfer::TransferSet::Remove(session.GetDriveController());
        motion::drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    model::WorkingUnitsSelection& Selection() { return session.GetDriveModel0()->GetApplication().workingUnits; }
    // Rotary units "rev" and "rpm" with the drive's feedback calibrations.
    WorkingUnits& Rotary()
    {
        auto reference = session.GetDriveModel0();
        // Positions and velocities measured by encoder 0, 1000 lines (4000 counts) a revolution.
        auto& signals = reference->GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<model::digital::EncoderInput>(0));
        reference->GetElectrical().GetDeviceSet().AddDevice(
            model::CreateDevice(model::DeviceType::Feedback, 1, 0, &signals, nullptr), model::DeviceSet::kDriveLevel);
        auto& configuration = reference->GetControl().driveConfiguration;
        // Sources 3 and 4 are the ones whose calibrations are read below, for quantity 0
        // (position) and quantity 1 (velocity).
        configuration.SetControlSource(3, {model::control::SourceKind::Encoder, 0});
        configuration.SetControlSource(4, {model::control::SourceKind::Encoder, 0});
        if (auto* encoder =
                dynamic_cast<model::Device_Feedback*>(reference->GetDevice(4, model::DriveModel::kDriveLevel))) {
            encoder->SetUnitId(U::Revolution);
            encoder->SetResolution(1000.0);
        }
        WorkingUnits& units = Selection().CreateWorkingUnits(0);
        units.SetCalibration(0, reference->GetSourceCalibration(3, model::DriveModel::kDriveLevel));
        units.SetCalibration(1, reference->GetSourceCalibration(4, model::DriveModel::kDriveLevel));
        // Both slots get the same units, so that converted values and their labels agree.
        for (int slot : {WorkingUnits::kConversionSlot, WorkingUnits::kDisplaySlot}) {
            units.RebuildUnits(slot, 0, &CatalogueUnit(U::Revolution));
            units.RebuildUnits(slot, 1, &CatalogueUnit(U::RevolutionsPerMinute));
        }
        return units;
    }

    motion::host::DriveTransferHost transferHost;
    motion::drive::transfer::DriveTransferFactory transferFactory;
    // The order carries lifetimes: the translation goes first, then the session, then the served
    // drive, and the recorded environment and folder outlast them all.
    TemporaryFolder folder{"qor-user-units"};
    RecordedEnvironment recorded{folder.Path()};
    motion::host::testing::ServedDrive served{motion::host::testing::Line::Udp, {}};
    HostDriveSession session{recorded.environment};
    std::shared_ptr<CUserUnitsTranslation> translation;
};

TEST_F(UserUnitsTranslationTest, TemperaturesFollowTheChosenUnitBothWays)
{
    struct Case {
        std::int32_t unit;
        double celsius;
        double shown;
        const char* label;
    };
    // Fahrenheit is 1.8 times Celsius plus 32, so 100 gives 212, and -40 is the point where both
    // scales agree. Kelvin at 0 shows the offset alone.
    const Case cases[] = {
        {U::DegreeFahrenheit, 100.0, 212.0, "°F"},
        {U::DegreeFahrenheit, -40.0, -40.0, "°F"},
        {U::Kelvin, 0.0, 273.15, "K"},
        {U::DegreeCelsius, 37.5, 37.5, "°C"},
    };
    for (const Case& c : cases) {
        Selection().SetTemperatureUnit(CatalogueUnit(c.unit));
        EXPECT_NEAR(translation->temperatureToUser(c.celsius), c.shown, 1e-9) << c.label;
        EXPECT_NEAR(translation->temperatureFromUser(c.shown), c.celsius, 1e-9) << c.label;
        EXPECT_EQ(translation->getTemperatureUnits(), c.label);
    }
}

TEST_F(UserUnitsTranslationTest, WithoutWorkingUnitsValuesPassAndLabelsAreEmpty)
{
    // An empty selection leaves nothing to convert with, so values come back as given. The
    // acceleration label is the velocity label plus "/s", hence the bare suffix.
    Selection() = model::WorkingUnitsSelection();
    ASSERT_EQ(Selection().GetWorkingUnits(), nullptr);
    EXPECT_EQ(translation->positionFromUser(5.0), 5.0);
    EXPECT_EQ(translation->accelerationToUser(7.0), 7.0);
    EXPECT_EQ(translation->accelerationFromUser(7.0), 7.0);
    EXPECT_EQ(translation->getPositionUnits(), "");
    EXPECT_EQ(translation->getVelocityUnits(), "");
    EXPECT_EQ(translation->getAccelerationUnits(), "/s");
}

TEST_F(UserUnitsTranslationTest, RotaryUnitsConvertBackAndForthAndNameTheAcceleration)
{
    WorkingUnits& units = Rotary();
    EXPECT_EQ(translation->getPositionUnits(), "rev");
    EXPECT_EQ(translation->getVelocityUnits(), "rpm");
    EXPECT_EQ(translation->getAccelerationUnits(), "rpm/s");
    ASSERT_NE(units.GetCalibration(0), nullptr) << "the drive's encoder counts positions";
    // One revolution of the encoder reads one "rev", 60 of them a second one "rpm".
    const double countsPerRev = translation->positionFromUser(1.0);
    EXPECT_NEAR(countsPerRev, 4000.0, 1e-6);
    // 4000 counts a second is one revolution a second, or 60 rpm. Acceleration uses the same
    // factor, its unit being rpm gained per second.
    EXPECT_NEAR(translation->velocityToUser(countsPerRev), 60.0, 1e-6);
    EXPECT_NEAR(translation->accelerationToUser(countsPerRev), 60.0, 1e-6) << "rpm/s";

    // The values cover zero, a single count, a fractional turn (4096 counts are 1.024 rev) and a
    // negative position.
    for (double counts : {0.0, 1.0, 4096.0, -123456.0}) {
        EXPECT_NEAR(translation->positionFromUser(translation->positionToUser(counts)), counts, 1e-6) << counts;
        EXPECT_NEAR(translation->velocityFromUser(translation->velocityToUser(counts)), counts, 1e-6) << counts;
        EXPECT_NEAR(translation->accelerationFromUser(translation->accelerationToUser(counts)), counts, 1e-6) << counts;
    }
    // Custom units of 1 rev = 360 "deg": the custom ratio is left out only when asked.
    units.SetUserScalingOn(true);
    units.SetUserRatio(0, "deg", 1.0, 360.0);
    EXPECT_EQ(translation->getPositionUnits(), "deg");
    // 1000 counts are 0.25 rev, which the custom ratio shows as 90 deg; passing true skips that
    // ratio and gives 0.25.
    EXPECT_NEAR(translation->positionToUser(1000.0), 360.0 * translation->positionToUser(1000.0, true), 1e-9);
    EXPECT_NEAR(translation->positionFromUser(translation->positionToUser(1000.0)), 1000.0, 1e-6);
}

TEST_F(UserUnitsTranslationTest, ANotANumberConvertsToZero)
{
    // Rotary units are set so that there is a conversion to run, instead of the pass-through used
    // without working units.
    Rotary();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(translation->positionToUser(nan), 0.0);
    EXPECT_EQ(translation->velocityFromUser(nan), 0.0);
}

TEST_F(UserUnitsTranslationTest, ASignalValueShownAndTypedBackIsUnchangedWithCustomUnits)
{
    WorkingUnits& units = Rotary();
    units.SetUserScalingOn(true);
    units.SetUserRatio(0, "tooth", 3.0, 7.0);
    units.SetUserRatio(1, "tooth/min", 2.0, 5.0);
    Selection().SetTemperatureUnit(CatalogueUnit(U::DegreeFahrenheit));
    // Signals 9, 20 and 71 are a position, a velocity and a temperature; 44 is a voltage.
    SetSignalKindLookup([](std::int32_t signal) -> std::int32_t {
        switch (signal) {
            case 9: return CUserUnitsTranslation::kPositionSignal;
            case 20: return CUserUnitsTranslation::kVelocitySignal;
            case 71: return CUserUnitsTranslation::kTemperatureSignal;
            default: return 0;
        }
    });
    for (std::int32_t signal : {9, 20, 71, 44}) {
        const double level = 1234.5;
        const double shown = translation->signalToUser(signal, level);
        EXPECT_NEAR(translation->signalFromUser(signal, shown), level, 1e-9) << signal;
    }
    EXPECT_EQ(translation->signalToUser(44, 12.0), 12.0);
    EXPECT_NEAR(translation->signalToUser(71, 100.0), 212.0, 1e-9);
}

TEST_F(UserUnitsTranslationTest, RefreshReloadsTheUnitsFromTheCacheIntoBothCopies)
{
    // The ratio 1 to 9 goes into the reference model only, so reading 1 as the load afterwards
    // proves that the refresh overwrote it.
    Rotary().SetUnitRatio(0, 1.0, 9.0);
    translation->refreshUnitsTransfers();
    const auto* reference = Selection().GetWorkingUnits();
    const auto* working = session.GetDriveModel1()->GetApplication().workingUnits.GetWorkingUnits();
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(working, nullptr);
    double feedback = 0.0;
    double load = 0.0;
    reference->GetUnitRatio(0, feedback, load);
    EXPECT_EQ(load, 1.0) << "the cache's ratio, not the one set in the model only";
    // Model 0 is the reference and model 1 the working copy; a refresh that reached just one of
    // them would fail here.
    EXPECT_TRUE(*reference == *working);
}

TEST_F(UserUnitsTranslationTest, OneTranslationPerSessionAndANewOneAfterRemoval)
{
    EXPECT_EQ(GetUserUnitsTranslation(&session), translation);
    RemoveUserUnitsTranslation(&session);
    const auto renewed = GetUserUnitsTranslation(&session);
    ASSERT_NE(renewed, nullptr);
    // The fixture still holds the old translation, so its address cannot be reused and differing
    // pointers really mean a new object.
    EXPECT_NE(renewed, translation);

    // The removed one, still held by a worker, converts nothing any more.
    Selection().SetTemperatureUnit(CatalogueUnit(U::Kelvin));
    // The model now says Kelvin, yet the removed translation returns its input, while the renewed
    // one adds 273.15.
    EXPECT_EQ(translation->temperatureToUser(10.0), 10.0);
    EXPECT_EQ(translation->getVelocityUnits(), "");
    EXPECT_NEAR(renewed->temperatureToUser(10.0), 283.15, 1e-9);

    ReleaseUserUnitsTranslations();
    // Unlike removal for one session, after which a lookup makes a new translation, releasing them
    // all makes lookups return null.
    EXPECT_EQ(GetUserUnitsTranslation(&session), nullptr);
    EXPECT_EQ(renewed->temperatureToUser(10.0), 10.0);
}

TEST_F(UserUnitsTranslationTest, ConversionsOnAWorkerRunWhileTheSessionRemovesItsTranslation)
{
    Rotary();
    std::atomic<bool> stop{false};
    // The worker captures its own shared pointer, so the object outlives both the removal and the
    // reset below. The stop flag is captured by reference, so the thread must be joined before
    // this scope ends.
    std::thread worker([held = translation, &stop] {
        while (!stop)
            held->positionToUser(1000.0);
    });
    // Removal may land before, during or between conversions, so no converted value is checked;
    // the test is that the thread runs through and ends.
    RemoveUserUnitsTranslation(&session);
    translation.reset();
    stop = true;
    worker.join();
    EXPECT_NE(GetUserUnitsTranslation(&session), nullptr);
}

}  // namespace
}  // namespace jov::setup::qor::drive
