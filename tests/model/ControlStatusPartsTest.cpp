#include "model/control/Control.h"
#include "model/status/Status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace jov::motion::drive::model {
namespace {

TEST(ControlPartTest, BiquadStages)
{
    BiquadFilters filters;
    ASSERT_EQ(filters.GetStageCount(), 8);
    for (const BiquadStage& stage : filters.GetStages()) {
        EXPECT_EQ(stage.GetCoefficients(), BiquadCoefficients{});
        EXPECT_EQ(stage.GetType(), 0u);
        EXPECT_EQ(stage.GetFrequency(), 1.0);
        EXPECT_EQ(stage.GetQ(), 0.7071067811865476);
    }

    BiquadStage stage;
    stage.SetDesign(2.0, 500.0, 2);
    stage.SetCoefficients({0.5, 0.1, 0.2, 1.0, 0.0, 0.0});
    EXPECT_EQ(stage.GetType(), 2u);
    EXPECT_TRUE(stage.IsFiltering());
    stage.SetCoefficients(BiquadCoefficients{});
    EXPECT_EQ(stage.GetType(), 0u);
    EXPECT_EQ(stage.GetFrequency(), 1000.0);
    EXPECT_DOUBLE_EQ(stage.GetQ(), 1.0 / std::sqrt(2.0));

    BiquadStage a;
    BiquadStage b;
    b.SetCoefficients({1.0 + 1e-10, 0.0, 0.0, 1.0, 0.0, 0.0});
    EXPECT_TRUE(a == b);
    b.SetCoefficients({1.0 + 1e-9, 0.0, 0.0, 1.0, 0.0, 0.0});
    EXPECT_FALSE(a == b);

    BiquadFilters six;
    six.GetStages().resize(6);
    filters.Assign(six);
    EXPECT_EQ(filters.GetStageCount(), 6);

    // The stage list as the object catalogue's biquad reader sees it.
    config::config::IBiquadStageList& list = filters;
    list.SetCoefficients(2, {0.5, 0.0, 0.0, 1.0, 0.0, 0.0});
    EXPECT_EQ(filters.GetStages()[2].GetCoefficients().gain, 0.5);
    EXPECT_EQ(list.GetFilterType(9), 0);
}

TEST(ControlPartTest, RecordTolerances)
{
    CurrentLoop a;
    CurrentLoop b;
    b.fluxIntegralGain = 1e-6;
    EXPECT_FALSE(a == b);
    b.fluxIntegralGain = 9e-7;
    EXPECT_TRUE(a == b);

    CurrentStatus source;
    CurrentStatus target;
    source.SetValue(CurrentStatus::kLocalValue, 5.0);
    EXPECT_TRUE(source == target);
    target.SetValue(CurrentStatus::kLocalValue, 7.0);
    source.SetValue(0, 1.0);
    target = source;
    EXPECT_EQ(target.GetValue(CurrentStatus::kLocalValue), 7.0);
    EXPECT_EQ(target.GetValue(0), 1.0);

    GainSet set(1);
    set.configurationInUse = 1;
    set.positionGain2 = 1.0;
    GainSet copy(0);
    copy = set;
    EXPECT_EQ(copy.configurationInUse, 1);
    copy.positionGain2 = 1.0 + 4e-5;
    EXPECT_TRUE(copy == set);
    copy.positionGain2 = 1.0 + 5e-5;
    EXPECT_FALSE(copy == set);
}

TEST(ControlPartTest, CopyIsExact)
{
    Control source;
    source.gainSet1.velocityGain1 = 3.0;
    source.driveConfiguration.GetConfiguration(1).SetMode(OperatingMode::Velocity);
    source.startupOptions.crashStopDetection[2] = 1;
    source.currentMonitor.configuration = 2;
    Control copy;
    EXPECT_FALSE(copy == source);
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_TRUE(copy.currentMonitor.IsEnabled());
}

TEST(StatusPartTest, EventActions)
{
    EventActions actions;
    for (std::size_t i = 0; i < EventActions::kEventCount; ++i) {
        EXPECT_EQ(actions.GetActions()[i].GetEventNumber(), static_cast<std::int32_t>(i));
        EXPECT_EQ(actions.GetActions()[i].GetAction(), 0);
        EXPECT_EQ(actions.GetActions()[i].GetAllowedActions(), 0x3FFFF);
    }

    EventAction& entry = actions.GetActions()[3];
    entry.SetAllowedActions(0x3FFFF & ~(1 << 12));
    EXPECT_FALSE(entry.SetAction(12));
    EXPECT_EQ(entry.GetAction(), 0);

    struct Case {
        std::int32_t allowed;
        std::int32_t expected;
    };
    const std::int32_t withoutBrakes = 0x3FFFF & ~((1 << 8) | (1 << 10));
    for (const Case& c : {Case{0x3FFFF, 8}, Case{0x3FFFF & ~(1 << 8), 10}, Case{withoutBrakes, 1}}) {
        EventActions table;
        EventAction& action = table.GetActions()[5];
        action.SetAllowedActions(c.allowed);
        action.SetAction(EventActionCode::DisableBridge);
        table.ResetActions(true);
        EXPECT_EQ(action.GetAction(), c.expected);
        EXPECT_TRUE(table.GetSwitchFlag());
        table.ResetActions(false);
        EXPECT_EQ(action.GetAction(), EventActionCode::DisableBridge);
    }

    entry.SetAction(EventActionCode::DynamicBrake);
    entry.SetDelayActive(true);
    EXPECT_TRUE(entry.DelayApplies());
    entry.SetAction(EventActionCode::Stop);
    EXPECT_FALSE(entry.DelayApplies());
    EXPECT_STREQ(EventActionName(12), "Phase Detect Fault AND Apply External Brake");
}

TEST(StatusPartTest, EnabledEventsAndWaveform)
{
    Status status;
    status.eventActions.GetActions()[4].SetAction(EventActionCode::Stop);
    status.eventActions.GetActions()[7].SetAction(EventActionCode::Stop);
    status.events.At(4).active = true;
    status.events.At(100).active = true;
    std::vector<std::int32_t> enabled{99};
    status.ListEnabledEvents(enabled);
    EXPECT_EQ(enabled, std::vector<std::int32_t>{4});

    const auto sine = status::CreateWaveform(status::Waveform::kSine);
    sine->SetAmplitude(2.0);
    status.SetWaveform(sine.get());
    ASSERT_NE(status.GetWaveform(), nullptr);
    EXPECT_NE(status.GetWaveform(), sine.get());
    EXPECT_TRUE(*status.GetWaveform() == *sine);
    status.SetWaveform(nullptr);
    EXPECT_EQ(status.GetWaveform(), nullptr);

    Events a;
    Events b;
    b.counterTime = 1.5;
    EXPECT_FALSE(a.Compare(b));
}

}  // namespace
}  // namespace jov::motion::drive::model
