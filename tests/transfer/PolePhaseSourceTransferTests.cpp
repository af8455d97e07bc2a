#include "transfer/CatalogueTransferHost.h"

#include "config/cache/ObjectIds.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/PolePhaseSourceTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace jov::motion::drive::transfer {
namespace {

namespace me = model::electrical;
namespace SourceKind = model::control::SourceKind;
using testing::CatalogueTransferHost;

using config::kIncrEncoderMotorFdbkConfig1;

class PolePhaseSourceTransferTest : public ::testing::Test {
protected:
    PolePhaseSourceTransferTest()
    {
        auto& signals = Model(0).GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<model::digital::CommutationInput>(0));
        signals.AddSignal(std::make_unique<model::digital::CommutationTiming>());
        Model(1).GetDigital().GetSignalSet() = signals;
        for (int copy : {0, 1}) {
            Model(copy).GetControl().driveConfiguration.SetControlSource(6, {SourceKind::Encoder, 0});
            Model(copy).GetDigital().GetFunctionality().SetFeedbackDefaults(0, 1, 0);
        }
        UseCommutation(me::CommutationType::IncrementalSinusoidal);
        config::SineIncCommutationConfig word(kIncrEncoderMotorFdbkConfig1);
        EXPECT_TRUE(host.editor.setValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word.Encode()));
    }
    ~PolePhaseSourceTransferTest() override
    {
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    void UseCommutation(std::int32_t type)
    {
        auto commutation = me::CreateCommutation(type);
        Model(1).GetElectrical().SetCommutation(commutation.get());
    }
    unsigned short Angle(int state)
    {
        unsigned short value = 0;
        EXPECT_TRUE(host.editor.getValue<unsigned short>(kIncrEncoderMotorFdbkConfig1, 9, value, state));
        return value;
    }
    std::unique_ptr<model::Device_Simple_CommutationSensor> Load(int slot)
    {
        transfer.SelectModel(1);
        auto device = transfer.LoadSourceDevice(halls, slot, 2);
        return std::unique_ptr<model::Device_Simple_CommutationSensor>(
            dynamic_cast<model::Device_Simple_CommutationSensor*>(device.release()));
    }

    CatalogueTransferHost host{42};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5450);
    digital::PolePhaseSourceTransfer transfer{drive, &host};
    const model::control::ControlSource halls{SourceKind::CommutationSensor, 0};
};

// A Hall angle of 90 degrees is 16384 counts of the 16-bit angle, and reads back as pi / 2; the
// mask goes into the commutation word.
TEST_F(PolePhaseSourceTransferTest, HallAnglesRoundTrip)
{
    auto sensor = Load(7);
    ASSERT_NE(sensor, nullptr);
    sensor->SetHallAngle(1, std::numbers::pi / 2);
    sensor->SetHallAngle(2, 3 * std::numbers::pi / 2);
    ASSERT_TRUE(transfer.StoreSourceDevice(*sensor, 7, halls, 2));
    EXPECT_EQ(Angle(1), 16384);
    EXPECT_EQ(Angle(2), 49152);
    unsigned int word = 0;
    ASSERT_TRUE(host.editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word));
    EXPECT_EQ(word >> 24, sensor->GetHallMask());

    auto loaded = Load(4);
    ASSERT_NE(loaded, nullptr);
    EXPECT_DOUBLE_EQ(loaded->GetHallAngle(1), std::numbers::pi / 2);
    EXPECT_EQ(loaded->GetHallMask(), sensor->GetHallMask());
    EXPECT_EQ(Load(5), nullptr);
}

// The sinusoidal word's Hall-velocity bit (21) says the Halls feed the velocity loop: storing the
// Halls sets it only when they do, and an encoder's velocity stays the encoder's.
TEST_F(PolePhaseSourceTransferTest, HallVelocityFollowsTheVelocityFeedback)
{
    struct Case {
        const char* name;
        model::control::ControlSource velocity;
        int slot;
        bool hallVelocity;
    };
    const Case cases[] = {
        {"encoder velocity", {SourceKind::Encoder, 0}, 7, false},
        {"Hall velocity", {SourceKind::CommutationSensor, 0}, 7, true},
        {"stored as the velocity feedback", {SourceKind::Encoder, 0}, 4, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(host.editor.setValue<unsigned int>(
            kIncrEncoderMotorFdbkConfig1, 0, config::SineIncCommutationConfig(kIncrEncoderMotorFdbkConfig1).Encode()));
        Model(1).GetControl().driveConfiguration.SetControlSource(4, row.velocity);
        auto sensor = Load(7);
        ASSERT_NE(sensor, nullptr);
        ASSERT_TRUE(transfer.StoreSourceDevice(*sensor, row.slot, halls, 2));
        unsigned int word = 0;
        ASSERT_TRUE(host.editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word));
        EXPECT_EQ((word & (1u << 21)) != 0, row.hallVelocity);
    }
}

// Loading finds the Hall sequence the drive's angles follow: 60-degree Halls whose angles are
// those of sequence 4 moved by 20 degrees load as sequence 4 with its mask; moved by 70 degrees
// they follow no sequence and load as sequence 0.
TEST_F(PolePhaseSourceTransferTest, LoadDetectsTheHallSequence)
{
    constexpr std::uint8_t kSequence4Mask = 231;
    config::SineIncCommutationConfig word(kIncrEncoderMotorFdbkConfig1);
    word.SetHallStateMask(kSequence4Mask);
    ASSERT_TRUE(host.editor.setValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word.Encode()));
    for (const auto& [offset, sequence] : {std::pair{20.0, 4}, std::pair{70.0, 0}}) {
        SCOPED_TRACE(offset);
        for (int state = 0; state < 8; ++state) {
            const double degrees = std::fmod(me::PolePhaseCommutation::TableAngle(0, 4, state) + offset, 360.0);
            const bool valid = (kSequence4Mask >> state) & 1;
            ASSERT_TRUE(host.editor.setValue<unsigned short>(
                kIncrEncoderMotorFdbkConfig1, 9,
                valid ? static_cast<unsigned short>(degrees * 65536.0 / 360.0 + 0.5) : 0, state));
        }
        auto sensor = Load(7);
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->GetMethod(), me::PolePhaseCommutation::kHalls60);
        EXPECT_EQ(sensor->GetSequence(), sequence);
    }
}

// The Hall sensors serve only the velocity and the commutation slots.
TEST_F(PolePhaseSourceTransferTest, OtherSlotsStoreNothing)
{
    auto sensor = Load(7);
    ASSERT_NE(sensor, nullptr);
    sensor->SetHallAngle(1, 1.0);
    EXPECT_FALSE(transfer.StoreSourceDevice(*sensor, 5, halls, 2));
    EXPECT_EQ(Angle(1), 0);
}

// With a serial encoder behind the commutation source the Hall data has no place.
TEST_F(PolePhaseSourceTransferTest, SerialEncoderCarriesNoHallData)
{
    for (int copy : {0, 1})
        Model(copy).GetDigital().GetFunctionality().SetFeedbackDefaults(0, 2, 1);
    auto sensor = Load(7);
    ASSERT_NE(sensor, nullptr);
    sensor->SetHallAngle(1, 1.0);
    EXPECT_TRUE(transfer.StoreSourceDevice(*sensor, 7, halls, 2));
    EXPECT_EQ(Angle(1), 0);
}

// Trapezoidal commutation needs its Hall data: clearing refuses and leaves the angles.
TEST_F(PolePhaseSourceTransferTest, ClearingFollowsTheCommutation)
{
    auto sensor = Load(7);
    sensor->SetHallAngle(1, std::numbers::pi / 2);
    ASSERT_TRUE(transfer.StoreSourceDevice(*sensor, 7, halls, 2));
    UseCommutation(me::CommutationType::Trapezoidal);
    EXPECT_FALSE(transfer.ClearSourceDevice(halls, 2));
    EXPECT_EQ(Angle(1), 16384);

    UseCommutation(me::CommutationType::IncrementalSinusoidal);
    EXPECT_TRUE(transfer.ClearSourceDevice(halls, 2));
    EXPECT_EQ(Angle(1), 0);
    unsigned int word = 0;
    ASSERT_TRUE(host.editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word));
    EXPECT_EQ(word >> 21, 0u);

    host.logger.SetVerbose(true);
    EXPECT_TRUE(transfer.Exchange(true));
    EXPECT_EQ(host.SentBlocks(), 0u);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
