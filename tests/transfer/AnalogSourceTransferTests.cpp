#include "transfer/TransferDriveFixture.h"

#include "model/devices/SimpleDevices.h"
#include "storage/StorageCacheForms.h"
#include "transfer/electrical/AnalogSourceTransfer.h"

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using electrical::AnalogSourceTransfer;
namespace SourceKind = model::control::SourceKind;
using testing::TransferDriveFixture;

constexpr int kInput = 21;
constexpr int kSensorClass = 2;
constexpr int kRatioRole = 1;
// The block of input 0 in configuration 0 starts at parameter 16, in configuration 1 at 27.
constexpr int kBlock0 = 16;
constexpr int kBlock1 = 27;

class AnalogSourceTransferTest : public TransferDriveFixture<AnalogSourceTransfer> {
protected:
    // Analog input 0 serves drive-level source 6, the commutation source, in both copies.
    void UseInputForCommutation()
    {
        for (int copy : {0, 1}) {
            model::DriveModel& model = Model(copy);
            model.GetDigital().GetSignalSet().SetSignalCount(model::SignalSet::AnalogInputs, 1);
            model.GetDigital().GetSignalSet().AddSignal(
                std::make_unique<model::digital::ControlSignal>(model::digital::SignalKind::AnalogInput, 0));
            model.GetControl().driveConfiguration.SetControlSource(6, {SourceKind::AnalogInput, 0});
        }
    }
    model::electrical::Calibration_Linear* Calibration(int copy)
    {
        model::Device* device = Model(copy).GetElectrical().GetDeviceSet().GetDevice({SourceKind::AnalogInput, 0}, 2);
        return device != nullptr
                   ? dynamic_cast<model::electrical::Calibration_Linear*>(device->GetSensor(0)->GetCalibration())
                   : nullptr;
    }
};

// From index 15 the storage record names the analog feedback of the position slot: a
// potentiometer (101) is not this group's to build, no stored kind (0) builds the tachometer, and
// a store names the tachometer there, sending the records only when that changed them.
TEST_F(AnalogSourceTransferTest, StoredFeedbackKindOfThePositionSlot)
{
    namespace storage = host::FileTransfer;
    for (const int version : {20, 30}) {
        SCOPED_TRACE(version);
        StartWithRecords(version);
        for (int copy : {0, 1}) {
            model::DriveModel& model = Model(copy);
            model.GetDigital().GetSignalSet().SetSignalCount(model::SignalSet::AnalogInputs, 1);
            model.GetDigital().GetSignalSet().AddSignal(
                std::make_unique<model::digital::ControlSignal>(model::digital::SignalKind::AnalogInput, 0));
            model.GetControl().driveConfiguration.SetControlSource(3, {SourceKind::AnalogInput, 0});
        }
        const auto device = [&](int copy) {
            return dynamic_cast<model::Device_AnalogFeedback*>(
                Model(copy).GetElectrical().GetDeviceSet().GetDevice({SourceKind::AnalogInput, 0}, 2));
        };
        const model::control::ControlSource input{SourceKind::AnalogInput, 0};
        ASSERT_TRUE(storage::SetStoredSourceEntry(host->editor, true, {101, 0.0}, version));
        EXPECT_EQ(transfer->LoadSourceDevice(input, 3, model::DeviceSet::kDriveLevel), nullptr);
        EXPECT_NE(transfer->LoadSourceDevice(input, 4, model::DeviceSet::kDriveLevel), nullptr);  // the velocity's own

        ASSERT_TRUE(storage::SetStoredSourceEntry(host->editor, true, {0, 0.0}, version));
        transfer->FromCache(0);
        transfer->Sync();
        ASSERT_NE(device(1), nullptr);
        EXPECT_EQ(device(1)->GetSubtype(), 103);

        device(1)->SetCalibration(2.0, 0.5, 0.0, 0);
        ASSERT_TRUE(transfer->ToCache(false, true));
        storage::StoredSourceEntry entry;
        ASSERT_TRUE(storage::GetStoredSourceEntry(host->editor, true, entry, version));
        EXPECT_EQ(entry.kind, 103);
        EXPECT_EQ(records->recordWrites, 1);

        device(1)->SetCalibration(3.0, 0.5, 0.0, 0);
        ASSERT_TRUE(transfer->ToCache(false, true));
        EXPECT_EQ(records->recordWrites, 1);
        EXPECT_EQ(*host->failures, 0);
    }
}

// The output limits are the outputs at ±10 V in 16 fraction bits; the word's bit 0 tells a
// negative gain and bit 2 a deadband; input limits and filter are always the same.
TEST_F(AnalogSourceTransferTest, BlockHoldsTheOutputsAtFullScale)
{
    Start(42);
    const auto stored = transfer->StoreInputScaling(0, 0, kSensorClass, kRatioRole, -2.0, 0.5, 0.0);
    ASSERT_TRUE(stored.ok);
    EXPECT_DOUBLE_EQ(stored.gain, -2.0);
    EXPECT_DOUBLE_EQ(stored.offset, 0.5);
    EXPECT_EQ(InCache<int>(kInput, kBlock0 + 5), 21 * 65536);
    EXPECT_EQ(InCache<int>(kInput, kBlock0 + 6), -19 * 65536);
    EXPECT_EQ(InCache<unsigned short>(kInput, kBlock0) & 0x5, 0x1);
    EXPECT_DOUBLE_EQ(InCache<double>(kInput, kBlock0 + 9), 0.0);
    EXPECT_DOUBLE_EQ(InCache<double>(kInput, kBlock0 + 1), 1.0);
    EXPECT_DOUBLE_EQ(InCache<double>(kInput, kBlock0 + 4), -1.0);
    EXPECT_DOUBLE_EQ(InCache<double>(kInput, kBlock0 + 7), 1.0);

    const auto withDeadband = transfer->StoreInputScaling(0, 0, kSensorClass, kRatioRole, 2.0, 0.5, 0.2);
    ASSERT_TRUE(withDeadband.ok);
    EXPECT_EQ(InCache<unsigned short>(kInput, kBlock0) & 0x5, 0x4);
    EXPECT_NEAR(InCache<double>(kInput, kBlock0 + 9), 0.02, 1e-4);
    EXPECT_DOUBLE_EQ(withDeadband.gain, 2.0);

    // No such input: the block fails instead of touching another's.
    EXPECT_FALSE(transfer->StoreInputScaling(4, 0, kSensorClass, kRatioRole, 1.0, 0.0, 0.0).ok);
    EXPECT_FALSE(transfer->ReadInputScaling(0, 2, kSensorClass, kRatioRole).ok);
}

// Below version 10 the offset is a 14-bit fraction of 10 V: 0.3 V is stored as the nearest step.
TEST_F(AnalogSourceTransferTest, LegacyOffsetIsQuantised)
{
    Start(8);
    const auto stored = transfer->StoreLegacyScaling(0, 0, kSensorClass, kRatioRole, 0.5, 0.3, 0.0);
    ASSERT_TRUE(stored.ok);
    EXPECT_DOUBLE_EQ(InCache<double>(kInput, 0), 0.030029296875);
    EXPECT_DOUBLE_EQ(stored.offset, 0.30029296875);
    const auto read = transfer->ReadLegacyScaling(0, 0, kSensorClass, kRatioRole);
    ASSERT_TRUE(read.ok);
    EXPECT_DOUBLE_EQ(read.offset, 0.30029296875);
    EXPECT_NEAR(read.gain, 0.5, 0.1 * std::ldexp(1.0, -18));
}

// A drive-level use is written into the blocks of both configurations, read back from
// configuration 0's, and a refresh reads the drive instead of writing it.
TEST_F(AnalogSourceTransferTest, DriveLevelSensorGoesIntoBothConfigurations)
{
    Start(42);
    UseInputForCommutation();
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    transfer->Sync();
    ASSERT_NE(Calibration(1), nullptr);
    Calibration(1)->SetGain(0.5);
    Calibration(1)->SetOffset(1.0);

    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_EQ(OnDrive<int>(kInput, kBlock0 + 5), std::lround(5.5 * 65536));
    EXPECT_EQ(OnDrive<int>(kInput, kBlock1 + 5), std::lround(5.5 * 65536));
    EXPECT_EQ(OnDrive<int>(kInput, kBlock1 + 6), std::lround(-4.5 * 65536));
    ASSERT_NE(Calibration(0), nullptr);
    EXPECT_DOUBLE_EQ(Calibration(0)->GetGain(), 0.5);
    EXPECT_DOUBLE_EQ(Calibration(0)->GetOffset(), 1.0);

    SetOnDrive<int>(kInput, kBlock0 + 5, 10 * 65536);
    SetOnDrive<int>(kInput, kBlock0 + 6, -10 * 65536);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_EQ(OnDrive<int>(kInput, kBlock0 + 5), 10 * 65536);
    transfer->FromCache(0);
    EXPECT_DOUBLE_EQ(Calibration(0)->GetGain(), 1.0);
    EXPECT_DOUBLE_EQ(Calibration(0)->GetOffset(), 0.0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
