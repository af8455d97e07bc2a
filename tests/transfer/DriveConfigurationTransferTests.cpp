#include "transfer/CatalogueTransferHost.h"

#include "control/storage/StorageRecordSwitches.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/DriveConfigurationTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jov::motion::drive::transfer {
namespace {

using control::DriveConfigurationTransfer;
using model::control::ControlSource;
namespace kind = model::control::SourceKind;

constexpr int kControl = 47;
constexpr int kPort0Feedback = 124;
constexpr int kPort1Feedback = 125;

// A sinusoidal commutation word of an incremental port: encoder present (the rotor-feedback
// flag), the Hall mask in the top byte and, when asked, the Hall-velocity bit.
constexpr unsigned int SineWord(unsigned int hallMask, bool hallVelocity)
{
    return 2u | (1u << 4) | (hallMask << 24) | (hallVelocity ? 1u << 21 : 0u);
}

using testing::RecordingReporter;

// The catalogue host with the control layer's storage-record switches and a reporter.
class SwitchingHost : public testing::CatalogueTransferHost {
public:
    using CatalogueTransferHost::CatalogueTransferHost;
    IStorageRecordSwitches* GetStorageRecordSwitches() override { return &switches; }
    config::CacheEditor* GetCacheEditor(DriveController*) override { return &reportingEditor; }

    host::StorageRecordSwitches switches;
    RecordingReporter reporter;
    config::CacheEditor reportingEditor{version, cache, &reporter};
};

using testing::DriveKey;

class DriveConfigurationTransferTest : public ::testing::TestWithParam<int> {
protected:
    ~DriveConfigurationTransferTest() override { model::ReleaseAllDriveModels(); }

    void SetUp() override
    {
        ASSERT_TRUE(host.opened);
        ASSERT_TRUE(transfer.Exchange(true));
        ReadObject(kPort0Feedback);
        ReadObject(kPort1Feedback);
        ASSERT_EQ(*host.failures, 0);
    }
    void ReadObject(int object)
    {
        auto requester = host.CreateRequester(drive);
        ASSERT_TRUE(requester->TransferObject(object, true, true)) << object;
    }
    template <class T>
    void SetCached(int object, int parameter, T value)
    {
        ASSERT_TRUE(host.editor.setValue<T>(object, parameter, value)) << object << "/" << parameter;
    }
    template <class T>
    T Cached(int object, int parameter)
    {
        T value{};
        EXPECT_TRUE(host.editor.getValue<T>(object, parameter, value)) << object << "/" << parameter;
        return value;
    }
    template <class T>
    T OnDrive(int object, int parameter)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(object, parameter, value); }));
        return value;
    }
    model::DriveConfiguration& Configuration(DriveController* key, int copy)
    {
        return model::GetDriveModel(key, copy)->GetControl().driveConfiguration;
    }

    SwitchingHost host{GetParam()};
    DriveController* drive = DriveKey(0x1800);
    DriveConfigurationTransfer transfer{drive, &host};
};

// Sources, modes, gain sets and filter locations go into the control object, reach the drive and
// load back into another drive's model unchanged.
TEST_P(DriveConfigurationTransferTest, StoredConfigurationLoadsBackUnchanged)
{
    // The feature bits are kept as the number of a bank of the configuration word.
    ASSERT_TRUE(host.editor.setField<unsigned short>(kControl, 1, 2, 1));
    transfer.FromCache(0);
    transfer.Sync();
    model::DriveConfiguration& working = Configuration(drive, 1);
    working.SetControlSource(3, {kind::Encoder, 1});
    working.SetControlSource(4, {kind::AnalogInput, 2});
    working.SetControlSource(6, {kind::Encoder, 1});
    working.SetControlSource(2, {kind::AnalogInput, 0});
    working.SetControlSource(1, {kind::InterfaceInput, 2});
    model::CommandConfiguration& first = working.GetConfiguration(0);
    first.SetMode(3);
    first.SetSource(0, {kind::StepAndDirection, 0});
    first.SetSource(8, {kind::AnalogInput, 1});
    first.SetFeatureBit(0, true);
    first.SetGainSetSelect(1);
    first.ClearFilterLocations();
    first.SetFilterLocation(0, 1);
    first.SetFilterLocation(2, 3);
    first.SetFilterLocation(5, 3);
    model::CommandConfiguration& second = working.GetConfiguration(1);
    second.SetMode(2);
    second.SetSource(0, {kind::InterfaceInput, 1});

    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);
    // Both configuration columns of the feedback codes carry the same code.
    EXPECT_EQ(Cached<unsigned short>(kControl, 7), 14);
    EXPECT_EQ(Cached<unsigned short>(kControl, 8), 14);
    EXPECT_EQ(Cached<unsigned short>(kControl, 5), 22);
    EXPECT_EQ(Cached<unsigned short>(kControl, 6), 22);
    EXPECT_EQ(Cached<unsigned short>(kControl, 32), 9);
    EXPECT_EQ(Cached<unsigned short>(kControl, 9), 18);
    EXPECT_EQ(Cached<unsigned short>(kControl, 15), 0x24);  // location 3 of configuration 0
    EXPECT_EQ(OnDrive<unsigned short>(kControl, 15), 0x24);
    EXPECT_EQ(OnDrive<unsigned short>(kControl, 1), Cached<unsigned short>(kControl, 1));
    EXPECT_TRUE(Configuration(drive, 0) == Configuration(drive, 1));

    DriveController* other = DriveKey(0x1801);
    DriveConfigurationTransfer reload{other, &host};
    reload.FromCache(0);
    const model::DriveConfiguration& loaded = Configuration(other, 0);
    for (int slot : {1, 2, 3, 4, 6})
        EXPECT_TRUE(loaded.GetControlSource(slot) == working.GetControlSource(slot)) << slot;
    EXPECT_EQ(loaded.GetConfiguration(0).GetMode(), 3);
    EXPECT_EQ(loaded.GetConfiguration(1).GetMode(), 2);
    EXPECT_TRUE(loaded.GetConfiguration(0).GetSource(0) == ControlSource(kind::StepAndDirection, 0));
    EXPECT_TRUE(loaded.GetConfiguration(0).GetSource(8) == ControlSource(kind::AnalogInput, 1));
    EXPECT_TRUE(loaded.GetConfiguration(1).GetSource(0) == ControlSource(kind::InterfaceInput, 1));
    EXPECT_TRUE(loaded.GetConfiguration(0).HasFeatureBit(0));
    EXPECT_EQ(loaded.GetConfiguration(0).GetGainSetSelect(), 1);
    EXPECT_EQ(model::GetDriveModel(other, 0)->GetControl().gainSet1.configurationInUse, 0);
    for (int stage = 0; stage < 8; ++stage)
        EXPECT_EQ(loaded.GetConfiguration(0).GetFilterLocation(stage), first.GetFilterLocation(stage)) << stage;

    // Nothing changed since: a second load reports no change.
    reload.Sync();
    EXPECT_FALSE(reload.FromCache(0));
}

// A port whose commutation word routes the Hall sensors to the velocity loop loads as Hall
// sensors of the commutation port; six enabled Hall states make the Hall sensors the commutation
// sensor of that port, five do not.
TEST_P(DriveConfigurationTransferTest, HallSensorsFollowTheCommutationWords)
{
    SetCached<unsigned int>(kPort0Feedback, 0, SineWord(0x7E, true));
    SetCached<unsigned short>(kControl, 5, 4);
    SetCached<unsigned short>(kControl, 32, 8);
    transfer.FromCache(0);
    const model::DriveConfiguration& loaded = Configuration(drive, 0);
    EXPECT_TRUE(loaded.GetControlSource(4) == ControlSource(kind::CommutationSensor, 0));
    EXPECT_TRUE(loaded.GetControlSource(7) == ControlSource(kind::CommutationSensor, 0));
    EXPECT_TRUE(loaded.GetControlSource(6) == ControlSource(kind::Encoder, 0));

    DriveController* other = DriveKey(0x1802);
    DriveConfigurationTransfer fiveStates{other, &host};
    SetCached<unsigned int>(kPort0Feedback, 0, SineWord(0x3E, false));
    fiveStates.FromCache(0);
    EXPECT_TRUE(Configuration(other, 0).GetControlSource(4) == ControlSource(kind::Encoder, 0));
    EXPECT_TRUE(Configuration(other, 0).GetControlSource(7) == ControlSource());
}

// A commutation word the drive cannot mean is reported and ends the load.
TEST_P(DriveConfigurationTransferTest, AnInvalidCommutationWordIsReported)
{
    SetCached<unsigned int>(kPort0Feedback, 0, 7u);
    SetCached<unsigned short>(kControl, 32, 8);
    EXPECT_FALSE(transfer.FromCache(0));
    ASSERT_FALSE(host.reporter.reports.empty());
    EXPECT_EQ(host.reporter.reports.back(), "DriveConfigurationTransfer: Failed to check and assign hall sensor: "
                                            "Invalid Enum Value - 7 - for CommutationType.");
}

// Every velocity code a drive takes loads the whole configuration, none (code 0, a drive not set up
// yet) among them: the sources after it are the drive's all the same. A code that names no source
// known here is kept as it stands and stored back unchanged.
TEST_P(DriveConfigurationTransferTest, EveryVelocityCodeLoadsTheWholeConfiguration)
{
    struct Case {
        int code;
        ControlSource source;
    };
    const Case cases[] = {
        {0, ControlSource()},
        {18, ControlSource(kind::StepAndDirection, 0)},
        {24, ControlSource(kind::InterfaceInput, 0)},
        {25, ControlSource(kind::InterfaceInput, 1)},
        {26, ControlSource(kind::InterfaceInput, 2)},
        {27, ControlSource(kind::InterfaceInput, 3)},
        {28, ControlSource(kind::Network, 0)},
        {34, ControlSource(kind::UnknownCode, 34)},
    };
    std::uintptr_t key = 0x1900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetCached<unsigned short>(kControl, 5, static_cast<unsigned short>(c.code));
        SetCached<unsigned short>(kControl, 3, 20);
        SetCached<unsigned short>(kControl, 7, 14);
        SetCached<unsigned short>(kControl, 9, 21);
        DriveController* fresh = DriveKey(++key);
        DriveConfigurationTransfer load{fresh, &host};
        load.FromCache(0);
        const model::DriveConfiguration& loaded = Configuration(fresh, 0);
        EXPECT_TRUE(loaded.GetControlSource(3) == ControlSource(kind::Encoder, 1));
        EXPECT_TRUE(loaded.GetControlSource(4) == c.source);
        EXPECT_TRUE(loaded.GetControlSource(2) == ControlSource(kind::AnalogInput, 0));
        EXPECT_TRUE(loaded.GetConfiguration(0).GetSource(0) == ControlSource(kind::AnalogInput, 1));

        // Stored back, the drive keeps its codes.
        load.Sync();
        EXPECT_TRUE(load.ToCache(false, true));
        EXPECT_EQ(Cached<unsigned short>(kControl, 5), c.code);
        EXPECT_EQ(Cached<unsigned short>(kControl, 6), c.code);
        EXPECT_EQ(Cached<unsigned short>(kControl, 3), 20);
    }
}

// Storing Hall sensors as velocity feedback gives the Hall-velocity bit to their port and takes
// it from the other port, in the cache and on the drive.
TEST_P(DriveConfigurationTransferTest, HallVelocityBitMovesToTheVelocityPort)
{
    SetCached<unsigned int>(kPort0Feedback, 0, SineWord(0x7E, false));
    SetCached<unsigned int>(kPort1Feedback, 0, SineWord(0x7E, true));
    SetCached<unsigned short>(kControl, 5, 22);
    transfer.FromCache(0);
    transfer.Sync();
    Configuration(drive, 1).SetControlSource(4, {kind::CommutationSensor, 0});

    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);
    EXPECT_EQ(Cached<unsigned short>(kControl, 5), 4);
    EXPECT_EQ(Cached<unsigned int>(kPort0Feedback, 0), SineWord(0x7E, true));
    EXPECT_EQ(Cached<unsigned int>(kPort1Feedback, 0), SineWord(0x7E, false));
    EXPECT_EQ(OnDrive<unsigned int>(kPort0Feedback, 0), SineWord(0x7E, true));
    EXPECT_EQ(OnDrive<unsigned int>(kPort1Feedback, 0), SineWord(0x7E, false));
}

// The second-configuration and second-gain-set switches live in the setup object on older drives
// and in a storage record on newer ones; either way they load back as stored.
TEST_P(DriveConfigurationTransferTest, SecondSetSwitchesRoundTrip)
{
    host.connected = false;  // the storage records travel as files: the cache is what counts here
    transfer.FromCache(0);
    transfer.Sync();
    model::DriveConfiguration& working = Configuration(drive, 1);
    const std::uint8_t secondConfiguration = working.GetFlag(0) != 0 ? 0 : 1;
    working.SetFlag(0, secondConfiguration);
    EXPECT_TRUE(transfer.ToCache(false, true));

    DriveController* other = DriveKey(0x1803);
    DriveConfigurationTransfer reload{other, &host};
    reload.FromCache(0);
    EXPECT_EQ(Configuration(other, 0).GetFlag(0), secondConfiguration);
    EXPECT_EQ(Configuration(other, 0).GetFlag(1), working.GetFlag(1));
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, DriveConfigurationTransferTest, ::testing::Values(9, 16, 42));

}  // namespace
}  // namespace jov::motion::drive::transfer
