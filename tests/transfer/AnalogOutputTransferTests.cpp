/*
 * Checks how an analog output's signal source, offset and gain travel between the drive's
 * parameters and the device model. The tests put values into the host's cache, load them into
 * model copy 0 with FromCache, carry them to copy 1 with Sync, then change copy 1 and store it
 * with ToCache to see what reaches the drive. The protocol index given at the start decides where
 * the signal id is kept and whether the outputs are transferred at all.
 */
#include "transfer/TransferDriveFixture.h"

#include "config/cache/ObjectIds.h"
#include "config/units/UnitIds.h"
#include "model/devices/SimpleDevices.h"
#include "storage/StorageCacheForms.h"
#include "transfer/ISignalUnits.h"
#include "transfer/electrical/AnalogOutputTransfer.h"

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using electrical::AnalogOutputTransfer;
using testing::TransferDriveFixture;

using config::kAnalogOutputConfig;
// Used both as the index into the model's signal table and as the id stored for the output, so the
// entry that StartWithOutput makes available is the one the loaded source names.
constexpr int kSignal = 5;

using testing::TwoUnitsPerCount;

TEST(AnalogOutputGain, ShiftBringsTheMultiplierToOneOrAbove)
{
    struct Case {
        double raw;
        int shift;
        double stored;
    };
    // The shift is the number of doublings that bring the magnitude to at least 1: 0.3 becomes
    // 0.6, then 1.2, so 2. It stops at 15, which leaves 2^-20 at 2^-5, still below 1. The sign
    // plays no part, and zero, which no doubling can raise, gets shift 0.
    for (const Case& c : {Case{0.3, 2, 1.2}, Case{1.5, 0, 1.5}, Case{std::ldexp(1.0, -20), 15, std::ldexp(1.0, -5)},
                          Case{-0.3, 2, -1.2}, Case{0.0, 0, 0.0}}) {
        SCOPED_TRACE(c.raw);
        const int shift = AnalogOutputTransfer::GainShiftOf(c.raw);
        EXPECT_EQ(shift, c.shift);
        EXPECT_DOUBLE_EQ(std::ldexp(c.raw, shift), c.stored);
    }
}

class AnalogOutputTransferTest : public TransferDriveFixture<AnalogOutputTransfer> {
protected:
    // Must run before anything else in a test, since it starts the drive and prepares both model
    // copies alike. Pass true for storageRecords when the test uses records, as only
    // StartWithRecords is meant for that.
    void StartWithOutput(int protocolIndex, bool storageRecords = false)
    {
        if (storageRecords)
            StartWithRecords(protocolIndex);
        else
            Start(protocolIndex);
        transfer->SetSignalUnits(&units);
        for (int copy : {0, 1}) {
            model::DriveModel& model = Model(copy);
            model.GetDigital().GetSignalSet().AddSignal(
                std::make_unique<model::digital::ControlSignal>(model::digital::SignalKind::AnalogOutput, 0));
            model.GetControl().driveConfiguration.activateOption(model::FirstAnalogOutputOption, 1);
            model.GetStatus().signalTable[kSignal].SetAvailable(1);
            model.GetStatus().signalTable[kSignal].SetDefinitionWord(config::QuantityIds::Ratio);
        }
    }
    // Null when the copy has no such device or it is of another class, so callers check the result
    // before using it.
    model::Device_Simple_AnalogOutput* Output(int copy)
    {
        return dynamic_cast<model::Device_Simple_AnalogOutput*>(
            Model(copy).GetElectrical().GetDeviceSet().FindDeviceByType(model::FirstAnalogOutputOption));
    }
    // The cast is to a reference, so a calibration of another class throws std::bad_cast and fails
    // the test instead of yielding null.
    static model::electrical::Calibration_Linear& Calibration(model::Device_Simple_AnalogOutput& output)
    {
        return dynamic_cast<model::electrical::Calibration_Linear&>(*output.GetCalibration());
    }

    // A member because the transfer is given its address and goes on working after StartWithOutput
    // has returned.
    TwoUnitsPerCount units;
};

// Output 0 takes its signal from field 1 of the setup word; the gain is the inverse of the
// multiplier, raw gain × 2^-shift, in volts per user unit.
TEST_F(AnalogOutputTransferTest, LoadsAndStoresTheMultiplier)
{
    StartWithOutput(8);
    ASSERT_TRUE(host->editor.setField<unsigned short>(36, 4, 1, kSignal));
    host->editor.setValue<double>(kAnalogOutputConfig, 2, 0.25);
    host->editor.setValue<double>(kAnalogOutputConfig, 3, 1.2);
    host->editor.setValue<unsigned short>(kAnalogOutputConfig, 4, 2);
    transfer->FromCache(0);
    transfer->Sync();

    model::Device_Simple_AnalogOutput* output = Output(1);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->GetSource().has_value());
    EXPECT_EQ(output->GetSource()->signalNumber, kSignal);
    // The factor 20 also scales the offset: 0.25 in the cache loads as 5.0. With a raw gain of
    // about 0.3, the expected calibration gain is 1 / (10 × 2^-17 × 0.3), roughly 43690.
    const double gainScale = 20.0 / 2.0 * std::ldexp(1.0, -17);
    const double rawGain = 19661.0 / 16384.0 / 4.0;  // 1.2 as the cache holds it, shifted right twice
    EXPECT_DOUBLE_EQ(Calibration(*output).GetOffset(), 5.0);
    EXPECT_NEAR(Calibration(*output).GetGain(), 1.0 / (gainScale * rawGain), 1e-6);
    EXPECT_NEAR(transfer->GetRawGain(model::FirstAnalogOutputOption), rawGain, 1e-12);
    EXPECT_EQ(transfer->GetGainShift(model::FirstAnalogOutputOption), 2);

    // Only the offset changes: 2.0 / 20 gives 0.1 on the drive. The multiplier and shift have to
    // come back from the inverted gain as 1.2 and 2.
    Calibration(*output).SetOffset(2.0);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_NEAR(OnDrive<double>(kAnalogOutputConfig, 2), 0.1, 1e-4);
    EXPECT_NEAR(OnDrive<double>(kAnalogOutputConfig, 3), 1.2, 1e-4);
    EXPECT_EQ(OnDrive<unsigned short>(kAnalogOutputConfig, 4), 2);
    unsigned short signal = 0;
    EXPECT_TRUE(host->editor.getField<unsigned short>(36, 4, 1, signal));
    EXPECT_EQ(signal, kSignal);

    // Switched off, the output gets the codes of no signal and no multiplier.
    Model(1).GetControl().driveConfiguration.activateOption(model::FirstAnalogOutputOption, 0);
    // The option was cleared in copy 1 alone, so this store takes the on/off state from there.
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kAnalogOutputConfig, 0), 0);
    EXPECT_EQ(OnDrive<unsigned short>(kAnalogOutputConfig, 1), 79);
    EXPECT_DOUBLE_EQ(OnDrive<double>(kAnalogOutputConfig, 3), 0.0);
}

// At index 15 and 16 the signal ids live in the user storage record, which goes to the drive with
// the outputs; switching an output off empties its stored record.
TEST_F(AnalogOutputTransferTest, SignalIdsInTheUserRecord)
{
    namespace storage = host::FileTransfer;
    StartWithOutput(16, true);
    ASSERT_TRUE(storage::ModifyUserStorage(host->editor, [](storage::QORDataStorage_User_DataStruct& record) {
        record.AnalogOutput1SignalAssignment = kSignal;
        return true;
    }));
    host->editor.setValue<double>(kAnalogOutputConfig, 3, 1.2);
    transfer->FromCache(0);
    transfer->Sync();
    model::Device_Simple_AnalogOutput* output = Output(1);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->GetSource().has_value());
    EXPECT_EQ(output->GetSource()->signalNumber, kSignal);

    Calibration(*output).SetOffset(2.0);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(records->recordWrites, 1);
    storage::QORDataStorage_User_DataStruct onDrive;
    // Decodes the image held by the drive rather than the host's cache, which had the id from the
    // start.
    storage::FromImage(records->driveUser, onDrive);
    EXPECT_EQ(onDrive.AnalogOutput1SignalAssignment, kSignal);
    EXPECT_NEAR(OnDrive<double>(kAnalogOutputConfig, 2), 0.1, 1e-4);

    const std::pair<std::uint16_t, std::uint32_t> outputRecord{1064, 0};
    // Puts bytes into the output's record first, so that finding it empty later shows that
    // switching off cleared it.
    records->stored.records[outputRecord] = {1, {{1, 2, 3}}};
    Model(1).GetControl().driveConfiguration.activateOption(model::FirstAnalogOutputOption, 0);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_TRUE(records->stored.records[outputRecord].second.empty());
    EXPECT_EQ(OnDrive<unsigned short>(kAnalogOutputConfig, 1), 79);
}

// From version 17 on the outputs are neither read nor written.
TEST_F(AnalogOutputTransferTest, NothingFromVersion17On)
{
    StartWithOutput(17);
    EXPECT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->WriteOptions(true));
    // A device is still built, but without a source, even though the signal is marked available in
    // both copies.
    auto device = transfer->LoadOptionDevice({model::FirstAnalogOutputOption});
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(dynamic_cast<model::Device_Simple_AnalogOutput&>(*device).GetSource().has_value());
}

}  // namespace
}  // namespace jov::motion::drive::transfer
