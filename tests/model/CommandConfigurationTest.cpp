/*
 * Checks the rules that tie a command configuration's parts together: the mode decides which
 * limiter a limiter type stands for, a change of mode discards what belonged to the old one, and a
 * feature bit governs the gearing. Copying and comparison are tested against the same rules. The
 * last test moves up to the drive configuration, which holds the command configurations along with
 * its own sources, options and flags, and checks its range handling.
 */
#include "config/support/DebugLog.h"
#include "model/control/DriveConfiguration.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {
namespace {

using control::CommandLimiter;
using control::ControlSource;
namespace SourceKind = control::SourceKind;

// The limiter kind a configuration holds, -1 for none.
std::int32_t LimiterKind(const CommandConfiguration& configuration)
{
    return configuration.GetLimiter() ? configuration.GetLimiter()->GetKind() : -1;
}

TEST(CommandConfigurationTest, LimiterFollowsTypeAndMode)
{
    struct Case {
        std::int32_t mode;
        std::int32_t type;
        std::int32_t expectedType;
        std::int32_t expectedKind;
    };
    // Type 2 gives a current limiter in mode 1 and a velocity limiter in mode 2, but position
    // modes 3 and 4 do not take it and the type falls back to 1. Type 4 is the reverse: it holds
    // in modes 3 and 4 only. Types 5 and 9 are stored as given, without a limiter object, so a
    // stored type does not imply that a limiter exists.
    const Case cases[] = {
        {1, 2, 2, CommandLimiter::kCurrentFD},
        {2, 2, 2, CommandLimiter::kVelocityFD},
        {3, 2, 1, -1},
        {4, 2, 1, -1},
        {3, 4, 4, CommandLimiter::kPositionSC},
        {4, 4, 4, CommandLimiter::kPositionSC},
        {1, 4, 1, -1},
        {2, 4, 1, -1},
        {1, 5, 5, -1},
        {1, 9, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
        CommandConfiguration configuration(0);
        // The mode comes first: the type is judged against it, and a later change of mode would
        // reset the type.
        configuration.SetMode(c.mode);
        configuration.SetLimiterType(c.type);
        EXPECT_EQ(configuration.GetLimiterType(), c.expectedType);
        EXPECT_EQ(LimiterKind(configuration), c.expectedKind);
    }
}

TEST(CommandConfigurationTest, SetModeResetsCommandAndLimiter)
{
    CommandConfiguration configuration(1);
    configuration.SetMode(OperatingMode::PositionOverVelocity);
    configuration.SetLimiterType(LimiterType::SCurve);
    configuration.SetSource(0, {SourceKind::AnalogInput, 1});

    configuration.SetMode(OperatingMode::PositionOverVelocity);  // the same mode: nothing changes
    EXPECT_EQ(configuration.GetSource(0), ControlSource(SourceKind::AnalogInput, 1));
    EXPECT_EQ(LimiterKind(configuration), CommandLimiter::kPositionSC);
    EXPECT_EQ(configuration.GetSourceQuantity(0)->quantity, control::SourceQuantityCode::Position);

    // A real change of mode drops the limiter type, the limiter and the source in slot 0. The
    // quantity that slot 0 stands for follows the mode, from position to velocity.
    configuration.SetMode(OperatingMode::Velocity);
    EXPECT_EQ(configuration.GetLimiterType(), LimiterType::None);
    EXPECT_EQ(configuration.GetLimiter(), nullptr);
    EXPECT_EQ(configuration.GetSource(0), ControlSource::NoSource());
    EXPECT_EQ(configuration.GetSourceQuantity(0)->quantity, control::SourceQuantityCode::Velocity);
    EXPECT_TRUE(configuration.IsVelocityMode());
    EXPECT_FALSE(configuration.IsPositionMode());
    EXPECT_EQ(configuration.GetSourceQuantity(1), nullptr);
}

TEST(CommandConfigurationTest, ProfilerIsCreatedOncePerTypeChange)
{
    CommandConfiguration configuration(0);
    configuration.SetLimiterType(LimiterType::JerkLimitedVelocity);
    ASSERT_NE(configuration.FindJerkProfiler(), nullptr);
    configuration.GetJerkProfiler().SetJerkTime(7);
    // Setting the type it already has must keep the existing profiler; a new one would lose the
    // jerk time of 7.
    configuration.SetLimiterType(LimiterType::JerkLimitedVelocity);
    EXPECT_EQ(configuration.FindJerkProfiler()->GetJerkTime(), 7);
}

TEST(CommandConfigurationTest, ClearingFollowingRemovesTheGearing)
{
    CommandConfiguration configuration(0);
    electrical::Calibration_Gearing gearing;
    gearing.SetNumerator(3.0);
    configuration.SetGearing(&gearing);
    configuration.SetFeatureBit(1, true);
    // Clearing bit 0 leaves the gearing in place; only clearing bit 1 removes it.
    configuration.SetFeatureBit(0, false);
    ASSERT_NE(configuration.GetGearing(), nullptr);
    EXPECT_EQ(configuration.GetGearing()->GetNumerator(), 3.0);
    configuration.SetFeatureBit(1, false);
    EXPECT_EQ(configuration.GetGearing(), nullptr);
    EXPECT_FALSE(configuration.HasFeatureBit(1));
}

TEST(CommandConfigurationTest, CopyEqualsItsSource)
{
    CommandConfiguration source(1);
    source.SetMode(OperatingMode::PositionOverVelocity);
    source.SetLimiterType(LimiterType::SCurve);
    // The downcast relies on a position mode with SCurve giving a PositionSCLimiter, as the table
    // of modes and types above shows.
    static_cast<control::PositionSCLimiter*>(source.GetLimiter())->SetMaxVelocity(250.0);
    source.SetSource(9, {SourceKind::Encoder, 1});
    source.SetFilterLocation(3, 2);
    source.SetFeatureBit(0, true);
    source.GetJerkProfiler().SetMaxVelocity(3.0);

    // It starts with another index than the source, which does not keep the two from comparing
    // equal after the assignment.
    CommandConfiguration copy(0);
    copy = source;
    EXPECT_EQ(copy.GetMode(), OperatingMode::PositionOverVelocity);
    EXPECT_EQ(copy.GetLimiterType(), LimiterType::SCurve);
    // Stops the test on a wrong kind, because the next line casts on the strength of it.
    ASSERT_EQ(LimiterKind(copy), CommandLimiter::kPositionSC);
    EXPECT_EQ(static_cast<const control::PositionSCLimiter*>(copy.GetLimiter())->GetMaxVelocity(), 250.0);
    EXPECT_TRUE(copy == source);

    // The same limiter type stands for another limiter in another mode.
    CommandConfiguration velocity(0);
    velocity.SetMode(OperatingMode::Velocity);
    velocity.SetLimiterType(LimiterType::RateLimit);
    CommandConfiguration current(0);
    current.SetLimiterType(LimiterType::RateLimit);
    // Both sides already hold the type RateLimit, so copying the type alone would leave the
    // current limiter in place; the limiter object has to be replaced as well.
    current = velocity;
    EXPECT_EQ(LimiterKind(current), CommandLimiter::kVelocityFD);
    EXPECT_TRUE(current == velocity);

    // The current-loop stage locations are not part of the copy or the comparison.
    current.SetCurrentFilterLocation(2, 3);
    EXPECT_TRUE(current == velocity);
    // Even assigning a fresh configuration leaves the stage location at 3.
    current = CommandConfiguration(0);
    EXPECT_EQ(current.GetCurrentFilterLocation(2), 3);
    EXPECT_EQ(current.FindJerkProfiler(), nullptr);
}

TEST(DriveConfigurationTest, ConfigurationsSourcesAndOptions)
{
    DriveConfiguration drive;
    EXPECT_EQ(drive.GetConfiguration(1).GetConfigIndex(), 1);
    // Only indexes 0 and 1 exist; anything else throws instead of returning a null or a default.
    EXPECT_THROW(drive.GetConfiguration(2), std::invalid_argument);
    try {
        drive.GetConfiguration(-1);
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Parameter eConfig is out of range");
    }

    EXPECT_EQ(drive.GetSourceQuantity(2)->quantity, control::SourceQuantityCode::DriveSlot2);
    EXPECT_EQ(drive.GetSourceQuantity(6), nullptr);
    drive.SetControlSource(5, ControlSource::CurrentSenseSource());
    drive.GetConfiguration(0).SetSource(4, {SourceKind::Encoder, 0});
    // The second argument says where to look: -1 searches the drive's own sources, 0 or 1 that
    // configuration's. The encoder was set in slot 4 of configuration 0, so asking configuration 1
    // does not give 4.
    EXPECT_EQ(drive.FindSource(ControlSource::CurrentSenseSource(), -1), 5);
    EXPECT_EQ(drive.FindSource({SourceKind::Encoder, 0}, 0), 4);
    EXPECT_EQ(drive.FindSource({SourceKind::Encoder, 0}, 1), 12);

    std::string logged;
    // The sink appends, so a message may arrive in pieces. It refers to a local string, so the
    // previous sink is put back before the test ends.
    const config::DebugSink previous = config::SetDebugSink([&](std::string_view text) { logged += text; });
    drive.activateOption(DriveOption::ThermistorInputOption, 1);
    // An option out of range is logged and ignored; it neither throws nor becomes active.
    drive.activateOption(11, 1);
    config::SetDebugSink(previous);
    EXPECT_TRUE(drive.IsOptionActive(DriveOption::ThermistorInputOption));
    EXPECT_FALSE(drive.IsOptionActive(11));
    EXPECT_EQ(logged, "DriveConfiguration::activateOption failed on eOption >= DriveOption::LAST. eOption is 11.\n");

    DriveConfiguration copy;
    EXPECT_FALSE(copy == drive);
    copy = drive;
    EXPECT_TRUE(copy == drive);
    // A single differing flag is enough to break equality.
    copy.SetFlag(2, 1);
    EXPECT_FALSE(copy == drive);
}

}  // namespace
}  // namespace jov::motion::drive::model
