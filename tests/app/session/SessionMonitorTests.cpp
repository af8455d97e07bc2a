// The drive-configuration monitors of a session on the simulated drive over UDP: the command
// configuration's veto and the limits pulled back after a motor change.

#include "app/session/SessionTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/CommandConfigMonitor.h"
#include "app/session/LimitsUpdateMonitor.h"
#include "config/cache/CacheEditor.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/SupervisorState.h"
#include "model/DriveModel.h"
#include "control/resources/DriveTransferHost.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/UnitCodes.h"
#include "config/units/UnitIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace jov::setup::qor::drive {
namespace {

using mfcext::mvc::DriveSession;
using mfcext::mvc::ISessionShell;
using testing::RecordedEnvironment;
using testing::RecordingShell;
using testing::TemporaryFolder;
namespace host = motion::host;
namespace supervisor = motion::host::supervisor;

constexpr int kMonitorProtocolIndex = 13;
using jov::motion::drive::transfer::kCurrentIndicationGroup;
using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kMotorGroup;
using jov::motion::drive::transfer::kPhaseDetectGroup;
using jov::motion::drive::transfer::kTemperatureIndicationGroup;
using jov::motion::drive::transfer::kVelocityIndicationGroup;
constexpr int kTemperatureGroup = kTemperatureIndicationGroup;
constexpr int kVelocityGroup = kVelocityIndicationGroup;
// Where a drive of this version keeps its peak and continuous current limits.
using jov::motion::drive::config::kCurrentLoopConfig;
constexpr int kPeakLimitParameter = 4;
constexpr int kContinuousLimitParameter = 6;
using jov::motion::drive::config::kPowerBoardConfig;
// Its rated peak and continuous currents (0.1 A a count), where a drive of this version keeps them.
constexpr std::pair<int, unsigned short> kBoardRatings[] = {{57, 200}, {58, 100}};

class SessionMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::drive::transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        // A power board of 20 A peak and 10 A continuous, by which the drive's currents are scaled.
        served.Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            for (const auto& [parameter, raw] : kBoardRatings)
                editor.setValue<unsigned short>(kPowerBoardConfig, parameter, raw);
            return true;
        });
        session.InitPresence();
        std::string error;
        ASSERT_TRUE(session.ConnectDrive(served.Channel(), 1, error)) << error;
        ASSERT_TRUE(session.SetAccessMode(DriveSession::kReadWrite));
        ASSERT_TRUE(session.UploadFromDrive());
    }

    void TearDown() override
    {
        motion::drive::transfer::TransferSet::Remove(session.GetDriveController());
        motion::drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    motion::drive::transfer::TransferSet& Transfers() { return *session.GetTransferSet(); }
    host::ChannelResources& Link() { return *session.GetLink(1); }
    // A bit of the status the drive reports.
    void SetDriveStatus(int word, unsigned field, unsigned short value)
    {
        served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            EXPECT_TRUE(editor.setField<unsigned short>(13, word, field, value));
            return true;
        });
    }
    // A parameter's word in the drive and in the session's cache.
    std::uint16_t DriveWord(int object, int parameter)
    {
        std::uint16_t value = 0;
        served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<std::uint16_t>(object, parameter, value);
        });
        return value;
    }
    std::uint16_t CacheWord(int object, int parameter)
    {
        std::uint16_t value = 0;
        session.GetCacheEditor()->getValue<std::uint16_t>(object, parameter, value);
        return value;
    }

    host::DriveTransferHost transferHost;
    motion::drive::transfer::DriveTransferFactory transferFactory;
    TemporaryFolder folder{"qor-session-monitors"};
    RecordedEnvironment recorded{folder.Path()};
    RecordingShell shell;
    motion::drivesim::CatalogueDriveSettings settings = [] {
        motion::drivesim::CatalogueDriveSettings drive;
        drive.protocolIndex = kMonitorProtocolIndex;
        return drive;
    }();
    host::testing::ServedDrive served{host::testing::Line::Udp, settings};
    HostDriveSession session{recorded.environment};
};

TEST_F(SessionMonitorTest, ConfigurationChangeLeavesAMotionModeOnlyWhenTheUserAgrees)
{
    CommandConfigMonitor monitor(session, shell);
    EXPECT_TRUE(Transfers().NotifyChanged(kDriveConfigurationGroup)) << "an idle drive";
    EXPECT_TRUE(shell.boxes.empty());

    auto& modes = Link().GetModeController();
    ASSERT_TRUE(modes.ChangeSupervisor(supervisor::kHoming));
    shell.answers = {ISessionShell::kNo};
    EXPECT_FALSE(Transfers().NotifyChanged(kDriveConfigurationGroup));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], "QOR must exit Homing to change the configuration.\nDo you wish to disable Homing?");
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kHoming) << "No leaves the drive as it was";

    shell.answers = {ISessionShell::kYes};
    EXPECT_TRUE(Transfers().NotifyChanged(kDriveConfigurationGroup));
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kNone);
    EXPECT_EQ(shell.boxes.size(), 2u);

    // Another group, or a drive no longer connected, passes unasked.
    ASSERT_TRUE(modes.ChangeSupervisor(supervisor::kHoming));
    EXPECT_TRUE(Transfers().NotifyChanged(kMotorGroup));
    EXPECT_EQ(shell.boxes.size(), 2u);
}

TEST_F(SessionMonitorTest, AnEnabledBridgeIsAskedAboutUnlessAStoreIsChecking)
{
    CommandConfigMonitor monitor(session, shell);
    SetDriveStatus(0, 0, 1);  // "Bridge Active"
    shell.answers = {ISessionShell::kCancel};
    EXPECT_FALSE(Transfers().NotifyChanged(kDriveConfigurationGroup));
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0], "The bridge will be disabled to apply changes.");

    CommandConfigMonitor::SuppressBridgeQuestion(true);
    EXPECT_TRUE(Transfers().NotifyChanged(kDriveConfigurationGroup));
    EXPECT_EQ(shell.boxes.size(), 1u) << "the store's check asks nothing";
    EXPECT_FALSE(CommandConfigMonitor::IsBridgeQuestionSuppressed()) << "spent by the check";

    shell.answers = {ISessionShell::kOk};
    EXPECT_TRUE(Transfers().NotifyChanged(kDriveConfigurationGroup));
    EXPECT_EQ(shell.boxes.size(), 2u);
}

TEST_F(SessionMonitorTest, AMotorChangePullsTheCurrentLimitsBackToItsRatings)
{
    auto working = session.GetDriveModel1();
    auto reference = session.GetDriveModel0();
    for (int group : {kMotorGroup, kCurrentIndicationGroup, kPhaseDetectGroup})
        Transfers().EnsureTransfer(group);
    double step = 0, min = 0, max = 0;
    Transfers().GetValueInfo(kCurrentIndicationGroup, kCurrentLoopConfig, kPeakLimitParameter, step, min, max);
    ASSERT_GT(step, 0.0);
    // A phase-detect current no limit reaches keeps that reaction quiet.
    working->GetMotion().phaseDetect.SetMaxCurrent(0.0);
    ASSERT_TRUE(Transfers().TransferToCache(kPhaseDetectGroup, true, true));
    LimitsUpdateMonitor monitor(session, shell);

    struct Case {
        const char* what;
        double motorPeak, motorContinuous;  // below zero: that far below the limit as stored
        double peak, continuous;            // the limits afterwards; below zero: as stored
        bool told;
        double rated = 0.0, noLoad = 0.0;  // an induction motor's line and no-load currents; 0: a magnet motor
    };
    const double quarterCount = step / 4.0;
    const Case cases[] = {
        {"a weaker motor", 3.0, 2.0, 3.0, 2.0, true},
        {"a stronger motor", 12.0, 6.0, -1, -1, false},
        {"continuous rating alone lower", 12.0, 3.0, -1, 3.0, true},
        {"continuous capped by the peak rating", 3.5, 6.0, 3.5, 3.5, true},
        {"within half a count", -quarterCount, -quarterCount, -1, -1, false},
        {"an induction motor's no-load current raises the limits", 4.0, 6.0, 5.0, 5.0, true, 6.0, 5.0},
        {"an induction motor's rated line current caps the continuous limit", 12.0, 6.0, -1, 3.0, true, 3.0, 1.0},
        {"an induction motor within its currents", 12.0, 6.0, -1, -1, false, 6.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& limits = working->GetStatus().currentIndication;
        limits.peakLimit = 8.0;
        limits.continuousLimit = 4.0;
        ASSERT_TRUE(Transfers().TransferToCache(kCurrentIndicationGroup, true, true));
        const double storedPeak = limits.peakLimit, storedContinuous = limits.continuousLimit;
        shell.boxes.clear();

        // The motor group stored: both copies hold the new motor.
        for (const auto& copy : {reference, working}) {
            auto& motor = copy->GetElectrical().GetMotor();
            motor.SetMotorType(c.noLoad > 0 ? motion::drive::model::electrical::MotorType::ACInduction
                                            : motion::drive::model::electrical::MotorType::Brushless);
            motor.peakCurrent = c.motorPeak >= 0 ? c.motorPeak : storedPeak + c.motorPeak;
            motor.continuousCurrent = c.motorContinuous >= 0 ? c.motorContinuous : storedContinuous + c.motorContinuous;
            if (auto* induction =
                    dynamic_cast<motion::drive::model::electrical::MotorInductionDynamics*>(&motor.GetDynamics())) {
                induction->ratedLineCurrent = c.rated;
                induction->noLoadCurrent = c.noLoad;
            }
        }
        EXPECT_TRUE(Transfers().Notify(kMotorGroup, motion::drive::transfer::kEventToCache));

        const double peak = c.peak >= 0 ? c.peak : storedPeak;
        const double continuous = c.continuous >= 0 ? c.continuous : storedContinuous;
        EXPECT_NEAR(limits.peakLimit, peak, step);
        EXPECT_NEAR(limits.continuousLimit, continuous, step);
        EXPECT_NEAR(reference->GetStatus().currentIndication.peakLimit, peak, step) << "the group was written";
        EXPECT_NEAR(reference->GetStatus().currentIndication.continuousLimit, continuous, step);
        if (c.told) {
            EXPECT_EQ(shell.boxes,
                      std::vector<std::string>{"Current limits were adjusted to match the motor's ratings."});
            // The drive hears of the new limits (written without waiting).
            for (int parameter : {kPeakLimitParameter, kContinuousLimitParameter}) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (DriveWord(kCurrentLoopConfig, parameter) != CacheWord(kCurrentLoopConfig, parameter) &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_EQ(DriveWord(kCurrentLoopConfig, parameter), CacheWord(kCurrentLoopConfig, parameter));
            }
        } else {
            EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front();
        }
    }
}

// An induction motor whose third rating lies below the current loop's value in object 131
// (parameter 4): that value becomes 90 % of the rating and the current loop reaches the drive.
TEST_F(SessionMonitorTest, AnInductionMotorBringsTheCurrentLoopBelowItsThirdRating)
{
    using jov::motion::drive::transfer::kCurrentLoopGroup;
    constexpr int kInductionObject = 131;
    constexpr int kLoopValueParameter = 4;
    auto working = session.GetDriveModel1();
    auto reference = session.GetDriveModel0();
    for (int group : {kMotorGroup, kCurrentIndicationGroup, kPhaseDetectGroup, kCurrentLoopGroup})
        Transfers().EnsureTransfer(group);
    working->GetMotion().phaseDetect.SetMaxCurrent(0.0);
    ASSERT_TRUE(Transfers().TransferToCache(kPhaseDetectGroup, true, true));
    LimitsUpdateMonitor monitor(session, shell);

    struct Case {
        const char* what;
        double loopValue;  // as stored before the motor changes
        double rating;     // the motor's third rating
        double expected;   // the loop's value afterwards
    };
    const Case cases[] = {
        {"above the rating: 90 % of it", 100.0, 50.0, 45.0},
        {"below the rating: kept", 40.0, 50.0, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        working->GetControl().currentLoop.fifthValue = c.loopValue;
        ASSERT_TRUE(Transfers().TransferToCache(kCurrentLoopGroup, true, true));
        const double stored = working->GetControl().currentLoop.fifthValue;
        ASSERT_NEAR(stored, c.loopValue, 1.0);
        for (const auto& copy : {reference, working}) {
            auto& motor = copy->GetElectrical().GetMotor();
            motor.SetMotorType(motion::drive::model::electrical::MotorType::ACInduction);
            motor.peakCurrent = 12.0;
            motor.continuousCurrent = 6.0;
            auto* induction =
                dynamic_cast<motion::drive::model::electrical::MotorInductionDynamics*>(&motor.GetDynamics());
            ASSERT_NE(induction, nullptr);
            induction->ratedLineCurrent = 6.0;
            induction->noLoadCurrent = 0.5;
            induction->ratedNoLoadSpeed = c.rating;
        }
        EXPECT_TRUE(Transfers().Notify(kMotorGroup, motion::drive::transfer::kEventToCache));
        const double expected = c.expected == c.loopValue ? stored : c.expected;
        EXPECT_NEAR(working->GetControl().currentLoop.fifthValue, expected, 1.0);
        EXPECT_NEAR(reference->GetControl().currentLoop.fifthValue, expected, 1.0) << "the group was written";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (DriveWord(kInductionObject, kLoopValueParameter) != CacheWord(kInductionObject, kLoopValueParameter) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(DriveWord(kInductionObject, kLoopValueParameter), CacheWord(kInductionObject, kLoopValueParameter));
    }
}

TEST_F(SessionMonitorTest, APhaseDetectCurrentIsHeldToThePeakAndTheBoardLimits)
{
    auto working = session.GetDriveModel1();
    auto reference = session.GetDriveModel0();
    for (int group : {kMotorGroup, kCurrentIndicationGroup, kPhaseDetectGroup})
        Transfers().EnsureTransfer(group);
    const double board = 10.0;
    reference->GetElectrical().GetPowerBoard().ratedContinuousCurrent = board;
    LimitsUpdateMonitor monitor(session, shell);

    struct Case {
        double peak, phaseDetect, reduced;
        const char* message;
    };
    const Case cases[] = {
        {5.0, 7.5, 5.0, "Phase Detect maximum current was reduced to motor peak current."},
        {15.0, 12.0, board, "Phase Detect maximum current was reduced to power board continuous current limit."},
        {15.0, 9.0, 9.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phaseDetect);
        shell.boxes.clear();
        working->GetStatus().currentIndication.peakLimit = c.peak;
        working->GetStatus().currentIndication.continuousLimit = 2.0;
        working->GetMotion().phaseDetect.SetMaxCurrent(c.phaseDetect);
        ASSERT_TRUE(Transfers().TransferToCache(kCurrentIndicationGroup, true, true));
        EXPECT_EQ(shell.boxes, c.message != nullptr ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_NEAR(working->GetMotion().phaseDetect.GetMaxCurrent(), c.reduced, 1e-9);
    }
}

// A motor whose ratings leave every current limit and the phase-detect current alone, so that
// only the reaction a test looks at speaks.
void QuietCurrents(motion::drive::model::DriveModel& model)
{
    auto& motor = model.GetElectrical().GetMotor();
    motor.SetMotorType(motion::drive::model::electrical::MotorType::Brushless);
    motor.peakCurrent = 1000.0;
    motor.continuousCurrent = 1000.0;
    model.GetMotion().phaseDetect.SetMaxCurrent(0.0);
}

TEST_F(SessionMonitorTest, AMotorChangeBringsTheTemperatureLimitsBelowItsMaximum)
{
    auto working = session.GetDriveModel1();
    auto reference = session.GetDriveModel0();
    for (int group : {kMotorGroup, kCurrentIndicationGroup, kPhaseDetectGroup, kTemperatureGroup})
        Transfers().EnsureTransfer(group);
    for (const auto& copy : {reference, working})
        QuietCurrents(*copy);
    ASSERT_TRUE(Transfers().TransferToCache(kPhaseDetectGroup, true, true));
    LimitsUpdateMonitor monitor(session, shell);

    struct Case {
        double motorMax;       // degrees Celsius; 0: the motor names none
        double first, second;  // the disable and the enable level
        double firstAfter, secondAfter;
    };
    const Case cases[] = {
        {85.0, 90.0, 80.0, 85.0, 75.0},
        {85.0, 80.0, 90.0, 75.0, 85.0},
        {85.0, 80.0, 70.0, 80.0, 70.0},
        {0.0, 90.0, 80.0, 90.0, 80.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second) + " below " + std::to_string(c.motorMax));
        auto& levels = working->GetStatus().temperatureIndication;
        levels.SetDisableLevel(c.first);
        levels.SetEnableLevel(c.second);
        ASSERT_TRUE(Transfers().TransferToCache(kTemperatureGroup, true, true));
        shell.boxes.clear();
        for (const auto& copy : {reference, working})
            copy->GetElectrical().GetMotor().fourthValue = c.motorMax;
        EXPECT_TRUE(Transfers().Notify(kMotorGroup, motion::drive::transfer::kEventToCache));
        const bool adjusted = c.firstAfter != c.first || c.secondAfter != c.second;
        EXPECT_EQ(shell.boxes, adjusted ? std::vector<std::string>{"Temperature limits were adjusted to match the "
                                                                   "motor's operating limit."}
                                        : std::vector<std::string>{});
        const auto& written = reference->GetStatus().temperatureIndication;
        EXPECT_NEAR(written.GetDisableLevel(), c.firstAfter, 1e-3) << "the group was written";
        EXPECT_NEAR(written.GetEnableLevel(), c.secondAfter, 1e-3);
    }
}

TEST_F(SessionMonitorTest, AMotorChangeBringsTheVelocityLimitsWithinItsMaxSpeed)
{
    RegisterUserUnitsTranslations();
    struct Release {
        ~Release() { ReleaseUserUnitsTranslations(); }
    } release;
    auto working = session.GetDriveModel1();
    auto reference = session.GetDriveModel0();
    for (int group : {kMotorGroup, kCurrentIndicationGroup, kPhaseDetectGroup, kVelocityGroup})
        Transfers().EnsureTransfer(group);
    for (const auto& copy : {reference, working}) {
        QuietCurrents(*copy);
        copy->GetElectrical().GetMotor().speedUnit = motion::drive::config::UnitIds::CountsPerSecond;
    }
    ASSERT_TRUE(Transfers().TransferToCache(kPhaseDetectGroup, true, true));
    LimitsUpdateMonitor monitor(session, shell);
    auto& limits = working->GetStatus().velocityIndication;
    limits.overSpeedLimit = 50000.0;
    limits.positiveVelocityLimit = 40000.0;
    limits.negativeVelocityLimit = -45000.0;
    ASSERT_TRUE(Transfers().TransferToCache(kVelocityGroup, true, true));
    const auto stored = reference->GetStatus().velocityIndication;
    double step = 0, min = 0, max = 0;
    Transfers().GetValueInfo(kVelocityGroup, 51, 0, step, min, max);
    const double tolerance = std::max(step, 1e-5) * 2.0;

    // A faster motor changes nothing.
    for (const auto& copy : {reference, working})
        copy->GetElectrical().GetMotor().maxSpeed = 60000.0;
    EXPECT_TRUE(Transfers().Notify(kMotorGroup, motion::drive::transfer::kEventToCache));
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front();
    EXPECT_EQ(reference->GetStatus().velocityIndication, stored);

    // A slower one brings each limit down to its speed; the negative limit keeps its sign.
    for (const auto& copy : {reference, working})
        copy->GetElectrical().GetMotor().maxSpeed = 30000.0;
    EXPECT_TRUE(Transfers().Notify(kMotorGroup, motion::drive::transfer::kEventToCache));
    EXPECT_EQ(shell.boxes, std::vector<std::string>{"Velocity limits were adjusted to match the motor's Max Speed."});
    const auto& written = reference->GetStatus().velocityIndication;
    EXPECT_NEAR(written.overSpeedLimit, 30000.0, tolerance) << "the group was written";
    EXPECT_NEAR(written.positiveVelocityLimit, 30000.0, tolerance);
    EXPECT_NEAR(written.negativeVelocityLimit, -30000.0, tolerance);
}

}  // namespace
}  // namespace jov::setup::qor::drive
