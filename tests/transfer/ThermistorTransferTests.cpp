#include "transfer/TransferDriveFixture.h"

#include "model/devices/SimpleDevices.h"
#include "transfer/electrical/ThermistorTransfer.h"

namespace jov::motion::drive::transfer {
namespace {

using electrical::ThermistorTransfer;
using testing::TransferDriveFixture;

class ThermistorTransferTest : public TransferDriveFixture<ThermistorTransfer>,
                               public ::testing::WithParamInterface<int> {
protected:
    void StartWithOption(bool active)
    {
        Start(GetParam());
        // The group never reads its object: the cache holds what an upload brought.
        ASSERT_TRUE(host->CreateRequester(drive)->TransferObject(NewLayout() ? 185 : 27, true, true));
        for (int copy : {0, 1}) {
            Model(copy).GetDigital().GetSignalSet().AddSignal(std::make_unique<model::digital::ThermistorInput>());
            Model(copy).GetControl().driveConfiguration.activateOption(model::ThermistorInputOption, active ? 1 : 0);
        }
    }
    bool NewLayout() const { return GetParam() >= 23; }
    void SetOption(unsigned short value)
    {
        if (NewLayout())
            ASSERT_TRUE(host->editor.setField<unsigned short>(185, 0, 0, value));
        else
            ASSERT_TRUE(host->editor.setValue<unsigned short>(27, 4, value));
    }
    unsigned short OptionOnDrive()
    {
        unsigned short value = 0;
        EXPECT_TRUE(host->drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return NewLayout() ? editor.getField<unsigned short>(185, 0, 0, value)
                               : editor.getValue<unsigned short>(27, 4, value);
        }));
        return value;
    }
    model::Device_Thermistor* Device(int copy)
    {
        return dynamic_cast<model::Device_Thermistor*>(
            Model(copy).GetElectrical().GetDeviceSet().FindDeviceByType(model::ThermistorInputOption));
    }
};

// The option value names the sensor: 1 a thermistor, 2 a switch active when closed, 3 one active
// when open; 0 and values above 3 none.
TEST_P(ThermistorTransferTest, OptionValueGivesTheSensor)
{
    StartWithOption(true);
    struct Case {
        unsigned short value;
        bool device;
        std::int32_t sensorType;
        std::int32_t activeWhen;
    };
    for (const Case& c : {Case{1, true, 0, 0}, Case{2, true, 1, 1}, Case{3, true, 1, 0}}) {
        SCOPED_TRACE(c.value);
        SetOption(c.value);
        transfer->FromCache(0);
        ASSERT_NE(Device(0), nullptr);
        EXPECT_EQ(Device(0)->GetSensorType(), c.sensorType);
        EXPECT_EQ(Device(0)->GetActiveWhen(), c.activeWhen);
    }
    // No sensor described: the device the model has stays.
    SetOption(4);
    transfer->FromCache(0);
    ASSERT_NE(Device(0), nullptr);
    EXPECT_EQ(Device(0)->GetSensorType(), 1);
    EXPECT_FALSE(transfer->Exchange(true));
}

// A stored switch active when open becomes 3 and reaches the drive in the object of its version;
// with the option off the value is cleared to 0.
TEST_P(ThermistorTransferTest, StoredSensorReachesTheDrive)
{
    StartWithOption(true);
    SetOption(1);
    transfer->FromCache(0);
    transfer->Sync();
    ASSERT_NE(Device(1), nullptr);
    Device(1)->SetSensorType(1);
    Device(1)->SetActiveWhen(0);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_EQ(OptionOnDrive(), 3);

    Model(1).GetControl().driveConfiguration.activateOption(model::ThermistorInputOption, 0);
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OptionOnDrive(), 0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, ThermistorTransferTest, ::testing::Values(22, 23));

}  // namespace
}  // namespace jov::motion::drive::transfer
