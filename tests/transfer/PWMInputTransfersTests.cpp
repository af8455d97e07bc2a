#include "transfer/TransferDriveFixture.h"

#include "config/cache/ObjectIds.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/electrical/PWMInputTransfers.h"

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using electrical::PWMSourceTransfer;
using electrical::PWMStatusTransfer;
using testing::TransferDriveFixture;
namespace SourceKind = model::control::SourceKind;

using config::kPWMAndDirConfig;

// Configuration 0 commands the current loop from the PWM input; the current feedback is an
// interface input, whose calibration is the model's own (gain 1 in counts).
template <class Transfer>
class PWMFixture : public TransferDriveFixture<Transfer> {
protected:
    void StartWithPWMCommand(int protocolIndex)
    {
        this->Start(protocolIndex);
        for (int copy : {0, 1}) {
            model::DriveModel& model = this->Model(copy);
            model.GetDigital().GetSignalSet().AddSignal(std::make_unique<model::digital::PWMInput>());
            model.GetDigital().GetSignalSet().AddSignal(std::make_unique<model::digital::PWMDirInput>());
            auto& configuration = model.GetControl().driveConfiguration;
            configuration.SetControlSource(5, {SourceKind::InterfaceInput, 0});
            configuration.GetConfiguration(0).SetMode(model::OperatingMode::Current);
            configuration.GetConfiguration(0).SetSource(0, {SourceKind::PWMAndDirection, 0});
        }
    }
    model::Device_Simple_PWMSensor* Device(int copy)
    {
        return dynamic_cast<model::Device_Simple_PWMSensor*>(
            this->Model(copy).GetElectrical().GetDeviceSet().GetDevice({SourceKind::PWMAndDirection, 0}, 0));
    }
    static model::electrical::Calibration_Linear& Calibration(model::Device& device)
    {
        return dynamic_cast<model::electrical::Calibration_Linear&>(*device.GetSensor(0)->GetCalibration());
    }
};

class PWMSourceTransferTest : public PWMFixture<PWMSourceTransfer> {};

// Scale factor with 18 fraction bits at half the command loop's gain, offset in units of 2.
TEST_F(PWMSourceTransferTest, LoadsTheDeviceOfTheCommandConfiguration)
{
    StartWithPWMCommand(16);
    host->editor.setValue<unsigned short>(kPWMAndDirConfig, 0, 2);
    host->editor.setValue<int>(kPWMAndDirConfig, 2, 1 << 18);
    host->editor.setValue<double>(kPWMAndDirConfig, 1, 0.25);
    transfer->FromCache(0);

    model::Device_Simple_PWMSensor* device = Device(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetFlag(0), 0);
    EXPECT_EQ(device->GetFlag(1), 1);
    EXPECT_DOUBLE_EQ(Calibration(*device).GetGain(), 0.5);
    EXPECT_DOUBLE_EQ(Calibration(*device).GetOffset(), 0.5);
    EXPECT_FALSE(device->IsCandidateUsed(model::digital::SignalKind::PWMDirInput, 0));
}

// The stored gain is a whole number of steps, and both copies keep what the drive will hold.
TEST_F(PWMSourceTransferTest, StoresQuantisedValuesThroughTheDrive)
{
    StartWithPWMCommand(16);
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    transfer->Sync();
    model::Device_Simple_PWMSensor* device = Device(1);
    ASSERT_NE(device, nullptr);
    device->SetFlag(0, 1);
    Calibration(*device).SetGain(0.3);
    Calibration(*device).SetOffset(0.5);

    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    const double step = std::ldexp(0.5, -18);
    EXPECT_EQ(OnDrive<int>(kPWMAndDirConfig, 2), 157286);  // 0.3 / step = 157286.4
    EXPECT_DOUBLE_EQ(OnDrive<double>(kPWMAndDirConfig, 1), 0.25);
    EXPECT_EQ(OnDrive<unsigned short>(kPWMAndDirConfig, 0), 1);
    ASSERT_NE(Device(0), nullptr);
    EXPECT_DOUBLE_EQ(Calibration(*Device(0)).GetGain(), 157286 * step);
    EXPECT_DOUBLE_EQ(Calibration(*Device(0)).GetOffset(), 0.5);

    // An offset beyond the parameter's range is refused and the cache keeps the last one.
    Calibration(*Device(1)).SetOffset(5.0);
    EXPECT_FALSE(transfer->ToCache(false, true));
    EXPECT_DOUBLE_EQ(InCache<double>(kPWMAndDirConfig, 1), 0.25);
}

// From version 17 on the drive has no PWM object: nothing is read, loaded or stored.
TEST_F(PWMSourceTransferTest, NothingFromVersion17On)
{
    StartWithPWMCommand(17);
    EXPECT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->WriteSources(true));
    EXPECT_EQ(transfer->LoadSourceDevice({SourceKind::PWMAndDirection, 0}, 0, 0), nullptr);
    model::Device_Simple_PWMSensor device;
    EXPECT_FALSE(transfer->StoreSourceDevice(device, 0, {SourceKind::PWMAndDirection, 0}, 0));
}

class PWMStatusTransferTest : public PWMFixture<PWMSourceTransfer> {};

TEST_F(PWMStatusTransferTest, ReadingsReachThePWMDevice)
{
    StartWithPWMCommand(16);
    transfer->FromCache(0);
    transfer->Sync();
    PWMStatusTransfer status(drive, host.get());
    host->editor.setValue<double>(87, 0, 0.25);
    host->editor.setValue<double>(87, 1, -0.5);
    EXPECT_TRUE(status.FromCache(1));
    ASSERT_NE(Device(1), nullptr);
    EXPECT_DOUBLE_EQ(Device(1)->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(Device(1)->GetSecondaryValue(), -1.0);
    EXPECT_DOUBLE_EQ(status.GetDisplayValue(87, 0, 1.0), 0.5);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
