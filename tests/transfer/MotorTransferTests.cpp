#include "transfer/StorageRecordHost.h"

#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/electrical/Commutation.h"
#include "storage/StorageCacheForms.h"
#include "transfer/UnitCodes.h"
#include "transfer/electrical/MotorTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

namespace U = config::UnitIds;
namespace storage = host::FileTransfer;
using model::electrical::Motor;
using model::electrical::MotorMagnetDynamics;
using testing::StorageRecordHost;
using units::CatalogueUnit;

class MotorTransferTest : public ::testing::TestWithParam<int> {
protected:
    MotorTransferTest()
    {
        const auto commutation = model::electrical::CreateCommutation(model::electrical::CommutationType::Trapezoidal);
        for (int copy : {0, 1})
            model::GetDriveModel(drive, copy)->GetElectrical().SetCommutation(commutation.get());
    }
    ~MotorTransferTest() override { model::ReleaseAllDriveModels(); }

    Motor& MotorOf(int copy) { return model::GetDriveModel(drive, copy)->GetElectrical().GetMotor(); }
    // What an upload brings: the motor group's objects and, before index 15, the motor objects.
    void Upload()
    {
        ASSERT_TRUE(transfer.Exchange(true));
        if (GetParam() < 15) {
            for (int object : {30, 45, 29, 36})
                ASSERT_TRUE(transfer.TransferObject(object, kDirectionRead, true)) << object;
        }
    }
    void ScrambleCache()
    {
        if (GetParam() < 15) {
            host.editor.setValue<float>(30, 7, 0.0F);
            host.editor.setValue<std::string>(30, 0, "");
        } else if (GetParam() < 26) {
            storage::SetUserStorage(host.editor, storage::QORDataStorage_User_DataStruct{});
        } else {
            storage::SetSharedStorage(host.editor, storage::QORSharedStorage_DataStruct{});
        }
        host.editor.setValue<double>(124, 2, 2.0);
    }
    void ExpectSameMotors()
    {
        EXPECT_TRUE(MotorOf(0) == MotorOf(1));
        EXPECT_TRUE(MotorOf(0).GetDynamics().EqualsDynamics(MotorOf(1).GetDynamics()));
    }

    StorageRecordHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5900);
    electrical::MotorTransfer transfer{drive, &host};
};

// A rotary magnet motor goes where the version keeps it, reaches the drive and loads back equal.
TEST_P(MotorTransferTest, RotaryMotorRoundTripsThroughTheDrive)
{
    ASSERT_TRUE(host.opened);
    Upload();
    transfer.FromCache(0);
    transfer.Sync();
    EXPECT_TRUE(transfer.ToCache(false, true));  // equal copies: nothing to do

    Motor& motor = MotorOf(1);
    motor.SetMotorType(model::electrical::MotorType::Brushless);
    motor.commutated = 1;  // as the motor form sets it with the type
    motor.manufacturer = "Acme";
    motor.model = "M1";
    motor.peakCurrent = 10.0;
    motor.continuousCurrent = 5.0;
    motor.maxSpeed = 3000.0;
    motor.fourthValue = 120.0;
    const auto rpm = CatalogueUnit(U::Revolution).Divide(CatalogueUnit(U::Minute));
    motor.SetConstantUnit1(&rpm);
    motor.SetConstantUnit2(&CatalogueUnit(U::DegreeFahrenheit));
    motor.poles = 4.0;
    motor.GetDynamics().electricalValue1 = 1.5;
    motor.GetDynamics().electricalValue2 = 0.5;
    auto& magnet = dynamic_cast<MotorMagnetDynamics&>(motor.GetDynamics());
    magnet.backEmfConstant = 12.5;
    magnet.backEmfUnit = "V/rad/sec";
    magnet.torqueConstant = 0.25;
    magnet.torqueUnit = "lb-in/A";
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);
    ExpectSameMotors();

    ScrambleCache();
    Upload();
    EXPECT_FALSE(transfer.FromCache(0));
    ExpectSameMotors();
    EXPECT_EQ(MotorOf(0).manufacturer, "Acme");
    EXPECT_EQ(MotorOf(0).poles, 4.0);
    ASSERT_NE(MotorOf(0).GetConstantUnit1(), nullptr);
    EXPECT_TRUE(*MotorOf(0).GetConstantUnit1() == rpm);
    EXPECT_EQ(dynamic_cast<MotorMagnetDynamics&>(MotorOf(0).GetDynamics()).torqueUnit, "lb-in/A");
}

// A linear motor keeps its pitch (the reciprocal of the cycles per unit) and pitch unit.
TEST_P(MotorTransferTest, LinearMotorRoundTripsThroughTheDrive)
{
    Upload();
    transfer.FromCache(0);
    transfer.Sync();
    Motor& motor = MotorOf(1);
    motor.SetMotorType(model::electrical::MotorType::Brushless);
    motor.linear = 1;
    motor.poles = 32.0;  // a pitch of 1/32 in
    motor.speedUnit = U::Inch;
    const auto inchesPerSecond = CatalogueUnit(U::Inch).Divide(CatalogueUnit(U::Second));
    motor.SetConstantUnit1(&inchesPerSecond);
    motor.SetConstantUnit2(&CatalogueUnit(U::DegreeCelsius));
    ASSERT_TRUE(transfer.ToCache(false, true));

    ScrambleCache();
    Upload();
    transfer.FromCache(0);
    EXPECT_EQ(MotorOf(0).linear, 1);
    EXPECT_EQ(MotorOf(0).poles, 32.0);
    EXPECT_EQ(MotorOf(0).speedUnit, U::Inch);
    ASSERT_NE(MotorOf(0).GetConstantUnit1(), nullptr);
    EXPECT_TRUE(*MotorOf(0).GetConstantUnit1() == inchesPerSecond);
}

// An induction motor's rated line current and frequency, rated speed and no-load current live in
// the induction object at every version: they reach the drive and load back as they were given.
TEST_P(MotorTransferTest, InductionRatingsRoundTripThroughTheDrive)
{
    Upload();
    for (int copy : {0, 1})
        model::GetDriveModel(drive, copy)->GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
    transfer.FromCache(0);
    transfer.Sync();
    Motor& motor = MotorOf(1);
    motor.SetMotorType(model::electrical::MotorType::ACInduction);
    motor.poles = 2.0;
    auto& induction = dynamic_cast<model::electrical::MotorInductionDynamics&>(motor.GetDynamics());
    induction.ratedLineCurrent = 7.0;  // rated line current, peak amperes
    induction.noLoadCurrent = 2.5;     // no-load current
    induction.ratedLineFrequency = 50.0;
    induction.ratedNoLoadSpeed = 2900.0;  // 1450 rpm on two pole pairs
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);

    ScrambleCache();
    host.editor.setValue<double>(131, 0, 0.0);
    host.editor.setValue<unsigned short>(131, 3, 0);
    Upload();
    transfer.FromCache(0);
    const auto& loaded = dynamic_cast<const model::electrical::MotorInductionDynamics&>(MotorOf(0).GetDynamics());
    // The currents are fractions of the drive's rated peak current in 2^-14 steps.
    EXPECT_NEAR(loaded.ratedLineCurrent, 7.0, 20.0 / 16384);
    EXPECT_NEAR(loaded.noLoadCurrent, 2.5, 20.0 / 16384);
    EXPECT_DOUBLE_EQ(loaded.ratedLineFrequency, 50.0);
    EXPECT_DOUBLE_EQ(loaded.ratedNoLoadSpeed, 2900.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, MotorTransferTest, ::testing::Values(13, 20, 26));

class LegacyMotorTransferTest : public MotorTransferTest {};

// Before index 15 a commutation type of 7 is a stepper, and a power-unit code outside the table
// loads "W".
TEST_P(LegacyMotorTransferTest, TypeSevenIsAStepperAndUnknownPowerCodesLoadWatts)
{
    host.editor.setValue<unsigned short>(45, 4, 7);
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(MotorOf(0).GetMotorType(), model::electrical::MotorType::Stepper);

    host.editor.setValue<unsigned short>(45, 4, 5);
    host.editor.setValue<short>(30, 24, 1);
    transfer.FromCache(0);
    auto* induction = dynamic_cast<model::electrical::MotorInductionDynamics*>(&MotorOf(0).GetDynamics());
    ASSERT_NE(induction, nullptr);
    EXPECT_EQ(induction->powerUnit, "hp");
}

// An induction motor's no-load speed caps the current loop's field-weakening speed at 90 %.
TEST_P(LegacyMotorTransferTest, NoLoadSpeedLowersTheFieldWeakeningSpeed)
{
    Upload();
    transfer.FromCache(0);
    transfer.Sync();
    model::GetDriveModel(drive, 0)->GetControl().currentLoop.fifthValue = 1000.0;
    model::GetDriveModel(drive, 0)->GetElectrical().GetPowerBoard().ratedPeakCurrent = 10.0;
    Motor& motor = MotorOf(1);
    motor.SetMotorType(model::electrical::MotorType::ACInduction);
    dynamic_cast<model::electrical::MotorInductionDynamics&>(motor.GetDynamics()).ratedNoLoadSpeed = 800.0;
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_DOUBLE_EQ(model::GetDriveModel(drive, 0)->GetControl().currentLoop.fifthValue, 720.0);
    unsigned short cached = 0;
    ASSERT_TRUE(host.editor.getValue<unsigned short>(131, 4, cached));
    EXPECT_EQ(cached, 720);
    ASSERT_TRUE(host.editor.getValue<unsigned short>(131, 3, cached));
    EXPECT_EQ(cached, 800);
}

// A velocity code whose rotary position byte is outside the table loads revolutions; a motor type
// the model does not know fails the load instead of throwing.
TEST_P(LegacyMotorTransferTest, CodesOutsideTheTables)
{
    host.editor.setValue<unsigned short>(45, 4, 2);
    host.editor.setValue<float>(30, 12, 2.0F);
    host.editor.setValue<unsigned short>(29, 35, 0x0902);
    transfer.FromCache(0);
    ASSERT_NE(MotorOf(0).GetConstantUnit1(), nullptr);
    EXPECT_TRUE(*MotorOf(0).GetConstantUnit1() == CatalogueUnit(U::Revolution).Divide(CatalogueUnit(U::Second)));

    host.editor.setValue<unsigned short>(45, 4, 3);
    EXPECT_NO_THROW(EXPECT_FALSE(transfer.FromCache(0)));
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, LegacyMotorTransferTest, ::testing::Values(13));

class SharedRecordMotorTransferTest : public MotorTransferTest {};

// Codes of the shared record: a millimetre prefix on metres per second, and unit types outside the
// tables, which fail the load rather than throw.
TEST_P(SharedRecordMotorTransferTest, StoredUnitTypes)
{
    const auto edit = [&](auto change) {
        ASSERT_TRUE(storage::ModifySharedStorage(host.editor, [&](storage::QORSharedStorage_DataStruct& record) {
            change(record.Motor);
            return true;
        }));
    };
    edit([](storage::SerializableBlock_Motor& block) {
        block.MotorType = 4;  // brushless, linear
        block.MotorMaxSpeed = storage::StoredUnitValue(-3, 22, 250.0F);
        block.MotorKe = storage::StoredUnitValue(0, 47, 1.0F);
        block.MotorKt = storage::StoredUnitValue(0, 53, 1.0F);
    });
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(MotorOf(0).linear, 1);
    ASSERT_NE(MotorOf(0).GetConstantUnit1(), nullptr);
    EXPECT_TRUE(*MotorOf(0).GetConstantUnit1() == CatalogueUnit(U::Millimetre).Divide(CatalogueUnit(U::Second)));
    EXPECT_EQ(dynamic_cast<MotorMagnetDynamics&>(MotorOf(0).GetDynamics()).backEmfUnit, "V/rad/sec");
    EXPECT_EQ(dynamic_cast<MotorMagnetDynamics&>(MotorOf(0).GetDynamics()).torqueUnit, "lb-in/A");

    edit([](storage::SerializableBlock_Motor& block) { block.MotorKe = storage::StoredUnitValue(0, 50, 1.0F); });
    EXPECT_FALSE(transfer.FromCache(0));
}

// A user-record motor type the model does not know fails the load rather than throwing.
TEST(UserRecordMotorTransferTest, UnknownMotorTypeFailsTheLoad)
{
    StorageRecordHost host{20};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5A00);
    electrical::MotorTransfer transfer{drive, &host};
    ASSERT_TRUE(storage::ModifyUserStorage(host.editor, [](storage::QORDataStorage_User_DataStruct& record) {
        record.MotorDisplayedCommutationType = 9;
        return true;
    }));
    EXPECT_NO_THROW(EXPECT_FALSE(transfer.FromCache(0)));
    model::ReleaseAllDriveModels();
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, SharedRecordMotorTransferTest, ::testing::Values(26));

}  // namespace
}  // namespace jov::motion::drive::transfer
