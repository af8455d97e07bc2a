#include "config/units/UnitCatalogue.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/CommutationRules.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::model::electrical {
namespace {

namespace SignalKind = digital::SignalKind;
namespace SourceKind = control::SourceKind;
using control::ControlSource;

// A brushless motor with hall inputs and an incremental encoder as commutation feedback.
class CommutationRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        config::UnitCatalogue::Register();
        SignalSet& signals = model_.GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<digital::EncoderInput>(0));
        signals.AddSignal(std::make_unique<digital::CommutationInput>(0));
        DriveConfiguration& configuration = model_.GetControl().driveConfiguration;
        configuration.SetControlSource(6, {SourceKind::Encoder, 0});
        auto encoder = CreateDevice(DeviceType::Feedback, Device_Feedback::kIncremental, 0, &signals, nullptr);
        encoder_ = static_cast<Device_Feedback_Encoder*>(
            model_.GetElectrical().GetDeviceSet().AddDevice(std::move(encoder), DeviceSet::kDriveLevel));
    }

    DriveModel model_;
    Device_Feedback_Encoder* encoder_ = nullptr;
};

TEST_F(CommutationRulesTest, SinusoidalWithHallsBindsASensor)
{
    model_.GetControl().driveConfiguration.SetControlSource(7, {SourceKind::CommutationSensor, 0});
    ApplyCommutationType(model_, CommutationType::IncrementalSinusoidal);

    auto* commutation = dynamic_cast<IncrementalSinusoidalCommutation*>(model_.GetElectrical().GetCommutation());
    ASSERT_NE(commutation, nullptr);
    EXPECT_TRUE(commutation->GetChannel(1)->enabled);
    EXPECT_EQ(commutation->GetRegistrationMethod(), 1);
    EXPECT_TRUE(commutation->GetRegistrationActive());
    EXPECT_TRUE(commutation->GetRegistrationFlag());
    EXPECT_EQ(commutation->GetRegistrationState(), 1);
    EXPECT_FALSE(commutation->GetIndexUsed());
    EXPECT_EQ(commutation->GetRegistrationSource(), 1);  // halls

    Device* sensor = nullptr;
    const ControlSource source = GetCommutationSource(model_, sensor);
    EXPECT_EQ(source, ControlSource(SourceKind::CommutationSensor, 0));
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(static_cast<Device_Simple_CommutationSensor*>(sensor)->GetMethod(), PolePhaseCommutation::kHalls60);

    // A second application keeps the bound sensor.
    ApplyCommutationType(model_, CommutationType::IncrementalSinusoidal);
    Device* again = nullptr;
    GetCommutationSource(model_, again);
    EXPECT_EQ(again, sensor);
}

TEST_F(CommutationRulesTest, IndexWithoutHalls)
{
    encoder_->SetUseIndex(1);
    ApplyCommutationType(model_, CommutationType::IncrementalSinusoidal);
    const auto* commutation =
        dynamic_cast<const IncrementalSinusoidalCommutation*>(model_.GetElectrical().GetCommutation());
    ASSERT_NE(commutation, nullptr);
    EXPECT_TRUE(commutation->GetIndexUsed());
    EXPECT_EQ(commutation->GetRegistrationSource(), 2);

    AdjustIncrementalCommutation(model_);
    EXPECT_FALSE(commutation->GetRegistrationActive());
    EXPECT_TRUE(commutation->GetIndexUsed());
}

TEST_F(CommutationRulesTest, NoHallsNoIndexMeansStartupRegistration)
{
    ApplyCommutationType(model_, CommutationType::IncrementalSinusoidal);
    const auto* commutation =
        dynamic_cast<const IncrementalSinusoidalCommutation*>(model_.GetElectrical().GetCommutation());
    ASSERT_NE(commutation, nullptr);
    EXPECT_EQ(commutation->GetRegistrationMethod(), 2);
    EXPECT_EQ(commutation->GetRegistrationState(), 0);
    EXPECT_EQ(commutation->GetRegistrationSource(), 0);

    ApplyCommutationType(model_, 9);
    EXPECT_EQ(model_.GetElectrical().GetCommutation(), nullptr);
}

TEST_F(CommutationRulesTest, WithoutCommutationInputsTheHallSourceIsCleared)
{
    DriveModel bare;
    bare.GetControl().driveConfiguration.SetControlSource(7, {SourceKind::CommutationSensor, 0});
    EXPECT_TRUE(IsHallCommutationSource(bare));
    EXPECT_FALSE(HasCommutationInputs(bare));
    EXPECT_FALSE(IsHallCommutationSource(bare));
    EXPECT_TRUE(HasCommutationInputs(model_));
}

}  // namespace
}  // namespace jov::motion::drive::model::electrical
