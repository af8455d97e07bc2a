#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/OptionTransfer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace jov::motion::drive::transfer {
namespace {

using model::Device_HighSpeedCapture;
namespace SignalKind = model::digital::SignalKind;

// The three capture units as an option group: options 0-2, each unit's trigger kept in a small
// stand-in for the cache. An option the cache has no entry for describes no device.
class CaptureOptions : public OptionTransfer {
public:
    explicit CaptureOptions(DriveController* drive) : OptionTransfer(drive, 20, nullptr) {}

    bool NextOption(OptionCursor& options) override
    {
        const int next = options.front() == kBeforeFirstOption ? 0 : options.front() + 1;
        if (next > 2)
            return false;
        options = {next};
        return true;
    }
    std::unique_ptr<model::Device> LoadOptionDevice(const OptionCursor& options) override
    {
        const auto found = triggers.find(options.front());
        if (found == triggers.end())
            return nullptr;
        return Capture(options.front(), found->second);
    }
    bool StoreOptionDevice(model::Device& device, const OptionCursor& options) override
    {
        calls.push_back("store " + std::to_string(options.front()));
        triggers[options.front()] = dynamic_cast<Device_HighSpeedCapture&>(device).GetTrigger();
        return options.front() != failingStore;
    }
    bool ClearOption(const OptionCursor& options) override
    {
        calls.push_back("clear " + std::to_string(options.front()));
        return true;
    }
    bool ClearAllOptions() override
    {
        calls.push_back("clear all");
        return true;
    }
    bool WriteOptions(bool) override
    {
        calls.push_back("write");
        return true;
    }
    void AfterSync() override { calls.push_back("after sync"); }
    bool Exchange(bool) override { return true; }

    static std::unique_ptr<Device_HighSpeedCapture> Capture(int unit, int trigger)
    {
        auto device = std::make_unique<Device_HighSpeedCapture>();
        device->SetPrimarySignal(std::make_shared<model::digital::ControlSignal>(SignalKind::CaptureInput, unit));
        device->SetTrigger(trigger);
        return device;
    }

    std::map<int, int> triggers;
    std::vector<std::string> calls;
    int failingStore = -1;
};

class OptionTransferTest : public ::testing::Test {
protected:
    ~OptionTransferTest() override { model::ReleaseAllDriveModels(); }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::DeviceSet& Devices(int copy) { return Model(copy).GetElectrical().GetDeviceSet(); }
    Device_HighSpeedCapture* Unit(int copy, int unit)
    {
        return dynamic_cast<Device_HighSpeedCapture*>(Devices(copy).FindDeviceByType(unit));
    }
    void Activate(int copy, int option, bool on)
    {
        Model(copy).GetControl().driveConfiguration.activateOption(option, on ? 1 : 0);
    }
    void Add(int copy, int unit, int trigger)
    {
        Devices(copy).AddDevice(CaptureOptions::Capture(unit, trigger), model::DeviceSet::kDriveLevel);
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6100);
    CaptureOptions transfer{drive};
};

// Active options get the device the cache describes, an equal one stays as it is, a different one
// is replaced; inactive options lose theirs; an option the cache cannot describe keeps its device.
TEST_F(OptionTransferTest, LoadReconcilesTheDevicesWithTheOptions)
{
    for (int unit : {0, 1, 2})
        Activate(0, unit, true);
    Add(0, 0, 5);
    Add(0, 1, 6);
    Add(0, 2, 7);
    const model::Device* kept = Unit(0, 0);
    transfer.triggers = {{0, 5}, {1, 9}};

    transfer.FromCache(0);
    EXPECT_EQ(Unit(0, 0), kept);
    EXPECT_EQ(Unit(0, 1)->GetTrigger(), 9);
    EXPECT_EQ(Unit(0, 2)->GetTrigger(), 7);

    Activate(0, 1, false);
    transfer.FromCache(0);
    EXPECT_EQ(Unit(0, 1), nullptr);
    EXPECT_EQ(Devices(0).GetList(model::DeviceSet::kDriveLevel).size(), 2u);
    EXPECT_EQ(transfer.GetSelectedModelIndex(), 0);
}

// A load reports a change exactly when the option devices of the two copies then differ.
TEST_F(OptionTransferTest, LoadReportsChangeByValue)
{
    Activate(0, 0, true);
    Activate(1, 0, true);
    transfer.triggers = {{0, 3}};
    EXPECT_TRUE(transfer.FromCache(0));
    transfer.Sync();
    EXPECT_NE(Unit(1, 0), Unit(0, 0));
    EXPECT_FALSE(transfer.FromCache(0));
    transfer.triggers[0] = 4;
    EXPECT_TRUE(transfer.FromCache(0));
}

// Only devices that differ from copy 0 are stored; the objects go to the drive once, and copy 0
// follows the working copy.
TEST_F(OptionTransferTest, StoreWritesOnlyChangedDevices)
{
    for (int copy : {0, 1}) {
        Activate(copy, 0, true);
        Activate(copy, 2, true);
        Add(copy, 0, 1);
        Add(copy, 2, 2);
    }
    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(transfer.calls.empty());

    Unit(1, 2)->SetTrigger(8);
    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"store 2", "write"}));
    EXPECT_EQ(transfer.triggers[2], 8);
    EXPECT_EQ(Unit(0, 2)->GetTrigger(), 8);
    EXPECT_NE(Unit(0, 2), Unit(1, 2));
}

// A failing store makes the result false, but the other stores and the write still run.
TEST_F(OptionTransferTest, FailedStoreStillWritesTheGroup)
{
    for (int unit : {0, 1}) {
        Activate(1, unit, true);
        Add(1, unit, unit + 10);
    }
    transfer.failingStore = 0;
    EXPECT_FALSE(transfer.ToCache(false, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"store 0", "store 1", "write"}));
    EXPECT_NE(Unit(0, 1), nullptr);
}

// With no option active only the group-wide clear is stored; the objects are written only when a
// working device had to go, and copy 0 loses it too.
TEST_F(OptionTransferTest, NoActiveOptionClearsTheGroup)
{
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"clear all"}));

    transfer.calls.clear();
    Add(0, 1, 4);
    Add(1, 1, 4);
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"clear 1", "clear all", "write"}));
    EXPECT_EQ(Unit(1, 1), nullptr);
    EXPECT_EQ(Unit(0, 1), nullptr);
}

// Sync makes the working copy's option devices equal copy 0's, as copies, and leaves copy 0
// selected.
TEST_F(OptionTransferTest, SyncCopiesTheOptionDevices)
{
    Add(0, 0, 1);
    Add(1, 0, 2);
    Add(1, 1, 3);
    transfer.SelectModel(1);
    transfer.Sync();
    ASSERT_NE(Unit(1, 0), nullptr);
    EXPECT_EQ(Unit(1, 0)->GetTrigger(), 1);
    EXPECT_NE(Unit(1, 0), Unit(0, 0));
    EXPECT_EQ(Unit(1, 1), nullptr);
    EXPECT_EQ(transfer.GetSelectedModelIndex(), 0);
    EXPECT_EQ(transfer.calls, (std::vector<std::string>{"after sync"}));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
