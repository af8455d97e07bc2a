/*
 * Checks that analog voltages reported by the drive reach the sensors of the matching model
 * devices. Each test adds devices to a model copy, places raw fractions on the drive, fetches them
 * with Exchange and spreads them with FromCache. Inputs are scaled by 10 V and outputs by 20 V.
 */
#include "transfer/TransferDriveFixture.h"

#include "model/devices/SimpleDevices.h"
#include "transfer/electrical/AnalogStatusTransfers.h"

namespace jov::motion::drive::transfer {
namespace {

using electrical::AnalogStatusTransfer;
using electrical::AOStatusTransfer;
using testing::TransferDriveFixture;
namespace SignalKind = model::digital::SignalKind;

// The signal is set before the device is moved into the set, which then owns it. The returned
// pointer is only for looking at the device.
template <class DeviceClass>
model::Device* AddDevice(model::DriveModel& model, int list, std::int32_t signalKind, std::int32_t number)
{
    auto device = std::make_unique<DeviceClass>();
    device->SetPrimarySignal(std::make_shared<model::digital::ControlSignal>(signalKind, number));
    return model.GetElectrical().GetDeviceSet().AddDevice(std::move(device), list);
}

double SensorValue(model::Device* device)
{
    return device->GetSensor(0)->GetValue();
}

class AnalogStatusTransferTest : public TransferDriveFixture<AnalogStatusTransfer> {};

// Input voltages come in units of 10 V; an input that commands both configurations has a device
// in both lists and both show its voltage.
TEST_F(AnalogStatusTransferTest, InputVoltagesReachEveryDeviceOfTheInput)
{
    Start(42);
    model::DriveModel& model = Model(1);
    model.GetDigital().GetSignalSet().SetSignalCount(model::SignalSet::AnalogInputs, 2);
    model::Device* command0 = AddDevice<model::Device_Simple_AnalogGenerator>(model, 0, SignalKind::AnalogInput, 0);
    model::Device* command1 = AddDevice<model::Device_Simple_AnalogGenerator>(model, 1, SignalKind::AnalogInput, 0);
    model::Device* sensor = AddDevice<model::Device_Simple_AnalogSensor>(model, 2, SignalKind::AnalogInput, 1);
    // The parameters used here lie four apart per input: 2 for input 0, 6 for input 1 and 10 for
    // input 2. So 0.25 becomes 2.5 V on both devices of input 0, and -0.5 becomes -5 V on input 1.
    SetOnDrive<double>(12, 2, 0.25);
    SetOnDrive<double>(12, 6, -0.5);
    ASSERT_TRUE(transfer->Exchange(true));

    // Loads straight into copy 1, where the devices were added, so no Sync is needed.
    EXPECT_TRUE(transfer->FromCache(1));
    EXPECT_DOUBLE_EQ(SensorValue(command0), 2.5);
    EXPECT_DOUBLE_EQ(SensorValue(command1), 2.5);
    EXPECT_DOUBLE_EQ(SensorValue(sensor), -5.0);
    EXPECT_DOUBLE_EQ(transfer->GetDisplayValue(12, 6, 1.0), -5.0);
    EXPECT_DOUBLE_EQ(transfer->GetDisplayValue(12, 10, 1.0), 0.0);  // input 2 has no device
    EXPECT_FALSE(transfer->ToCache(false, true));
}

class AOStatusTransferTest : public TransferDriveFixture<AOStatusTransfer>,
                             public ::testing::WithParamInterface<int> {};

// Output voltages come in units of 20 V, and only from drives below version 20.
TEST_P(AOStatusTransferTest, OutputVoltagesOnlyFromOlderDrives)
{
    const bool reported = GetParam() < 20;
    Start(GetParam());
    model::DriveModel& model = Model(0);
    model.GetDigital().GetSignalSet().SetSignalCount(model::SignalSet::AnalogOutputs, 2);
    model::Device* output = AddDevice<model::Device_Simple_AnalogOutput>(model, 2, SignalKind::AnalogOutput, 0);
    // A starting value the drive never supplies: from version 20 on it must survive FromCache,
    // while below that 0.25 × 20 V replaces it with 5.0.
    output->GetSensor(0)->SetValue(-1.0);
    if (reported)
        SetOnDrive<double>(5, 1, 0.25);

    EXPECT_EQ(transfer->Exchange(true), reported);
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_DOUBLE_EQ(SensorValue(output), reported ? 5.0 : -1.0);
    EXPECT_DOUBLE_EQ(transfer->GetScale(5, 2), 20.0);
    EXPECT_DOUBLE_EQ(transfer->GetScale(5, 3), 1.0);
}

// The two versions on either side of the limit: 19 still reports output voltages, 20 no longer
// does.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, AOStatusTransferTest, ::testing::Values(19, 20));

}  // namespace
}  // namespace jov::motion::drive::transfer
