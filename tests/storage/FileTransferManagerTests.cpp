// The storage records moved between the parameter cache and a simulated drive's file storage,
// through the packet protocol, a request worker and the file-transfer messages.

#include "storage/FileTransferManager.h"

#include "channel/EthernetChannel.h"
#include "channel/StatusClass.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"
#include "drivesim/FileTransferStore.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"
#include "storage/StorageCacheForms.h"
#include "storage/StorageRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::host::FileTransfer {
namespace {

using drive::config::test::CataloguePrototypes;
using drive::config::testing_support::RecordingReporter;
using drive::config::testing_support::TestDrive;
using Bytes = std::vector<std::uint8_t>;

class SilentPolicy : public comm::ISDOErrorPolicy {
public:
    std::unique_ptr<ISDOErrorPolicy> Clone() const override { return std::make_unique<SilentPolicy>(); }
    void HandleError(const fieldbus::SDORequestList&) override {}
    void Ignore(std::int32_t) override {}
    void ClearIgnored() override {}
};

// A drive simulated in this process with its file-transfer service, reached through link 0.
class SimulatedStorageDrive : public comm::IRequesterResources {
public:
    SimulatedStorageDrive()
    {
        base.Add({0x2081, 0}, 2, drivesim::ObjectAccess::ReadOnly, {2, 0});
        link = std::make_unique<fieldbus::JOVPacketInterface_Serial>(
            std::make_unique<drivesim::InProcessTransport>(drive));
        link->SetNodeAddress(1);
        channel.SetAddress(0x7F000001);
        opened = link->Open(&channel) == fieldbus::open_result::Opened;
        worker = std::make_shared<fieldbus::RequestWorker>(link.get());
        worker->Start();
    }
    ~SimulatedStorageDrive() override
    {
        worker->Stop();
        link->Close();
    }

    LinkBindings BindLink(DriveController*, int) override { return {.worker = worker, .holds = {}}; }
    bool ReadStorageRecords(DriveController*, int) override { return false; }
    bool WriteStorageRecords(DriveController*) override { return false; }

    drivesim::MemoryObjectStore base;
    drivesim::FileTransferStore files{base};
    drivesim::SimulatorLog log;
    drivesim::SimulatedDrive drive{files, log};
    fieldbus::EthernetChannel channel;
    std::unique_ptr<fieldbus::JOVPacketInterface_Serial> link;
    std::shared_ptr<fieldbus::RequestWorker> worker;
    bool opened = false;
};

// The drive-control layer as the manager sees it: a drive of one protocol version with its cache.
class StorageHost : public IStorageTransferHost {
public:
    StorageHost(SimulatedStorageDrive& sim, int protocolIndex)
        : sim_(sim), protocolIndex_(protocolIndex), cache(CataloguePrototypes(), protocolIndex, {}, &reporter)
    {}

    std::unique_ptr<comm::IMessageExecutor> MakeRequester() override
    {
        if (!linked) {
            throw std::runtime_error("Channel Resources is nullptr.");
        }
        return std::make_unique<comm::ObjectRequester>(&sim_, nullptr, 0, std::make_unique<SilentPolicy>());
    }
    drive::config::CacheEditor* GetCacheEditor() override { return &cache.editor; }
    int GetProtocolIndex() const override { return protocolIndex_; }
    drive::IDriveReporter* GetReporter() override { return &reporter; }
    bool IsRestoreMerging() const override { return restoring; }

    bool HasReport(const std::string& start, int level) const
    {
        return std::any_of(reporter.reports.begin(), reporter.reports.end(), [&](const auto& report) {
            return report.source == "File_Transfer_Manager" && report.text.rfind(start, 0) == 0 &&
                   report.level == level;
        });
    }

private:
    SimulatedStorageDrive& sim_;
    int protocolIndex_;

public:
    RecordingReporter reporter;
    TestDrive cache;
    bool linked = true;
    bool restoring = false;
};

constexpr FileTransferManager::Timing kFast{.pollPause = std::chrono::milliseconds(5),
                                            .polls = 5,
                                            .resetLimit = std::chrono::milliseconds(300),
                                            .resetPause = std::chrono::milliseconds(5)};

TEST(FileTransferManager, PrivateAndSharedRecordsStoreAndLoadThroughTheDrive)
{
    SimulatedStorageDrive sim;
    ASSERT_TRUE(sim.opened);
    sim.files.SetBusyPolls(2);
    StorageHost writer(sim, 26);
    QORPrivateStorage_DataStruct privateData;
    privateData.BiquadFilters[5] = {3, 321.0, 0.3};
    privateData.MemBlock[2000] = 0x99;
    QORSharedStorage_DataStruct sharedData;
    sharedData.DriveName.SetUtf8("Gantry X");
    sharedData.Motor.MotorPowerRating = StoredUnitValue(3, 44, 0.75F);
    ASSERT_TRUE(SetPrivateStorage(writer.cache.editor, privateData));
    ASSERT_TRUE(SetSharedStorage(writer.cache.editor, sharedData));
    EXPECT_TRUE(FileTransferManager(writer, kFast).StoreStorage());
    EXPECT_EQ(sim.files.File(3), WritePrivateRecordFile(privateData));
    EXPECT_EQ(sim.files.File(5), WriteSharedRecordFile(sharedData));

    StorageHost reader(sim, 26);
    ASSERT_TRUE(FileTransferManager(reader, kFast).LoadStorage(0));
    QORPrivateStorage_DataStruct loadedPrivate;
    QORSharedStorage_DataStruct loadedShared;
    ASSERT_TRUE(GetPrivateStorage(reader.cache.editor, loadedPrivate));
    ASSERT_TRUE(GetSharedStorage(reader.cache.editor, loadedShared));
    EXPECT_EQ(loadedPrivate, privateData);
    EXPECT_EQ(loadedShared, sharedData);
    EXPECT_TRUE(reader.reporter.reports.empty());
}

TEST(FileTransferManager, UserRecordStoresAndLoadsThroughTheDrive)
{
    SimulatedStorageDrive sim;
    StorageHost writer(sim, 20);
    QORDataStorage_User_DataStruct data;
    SetText32(data.MotorModel, "LM-7");
    data.IsBrakeStopEnabled = true;
    ASSERT_TRUE(SetUserStorage(writer.cache.editor, data));
    ASSERT_TRUE(FileTransferManager(writer, kFast).StoreStorage());

    // Read twice in a row, as an upload and the download after it do: the drive is idle after the
    // file's last block and starts it again.
    for (int load = 0; load < 2; ++load) {
        StorageHost reader(sim, 20);
        ASSERT_TRUE(FileTransferManager(reader, kFast).LoadStorage(0)) << load;
        QORDataStorage_User_DataStruct loaded;
        ASSERT_TRUE(GetUserStorage(reader.cache.editor, loaded));
        EXPECT_EQ(loaded, data);
    }
}

TEST(FileTransferManager, DamagedOrBlankRecordsLoadAsDefaultsWithAReport)
{
    SimulatedStorageDrive sim;
    QORSharedStorage_DataStruct sharedData;
    sharedData.MotorModel.SetUtf8("kept");
    sim.files.SetFile(5, WriteSharedRecordFile(sharedData));
    QORPrivateStorage_DataStruct privateData;
    privateData.UseCustom = 1;
    Bytes privateFile = WritePrivateRecordFile(privateData);
    privateFile[64 + 126] ^= 0x01;  // data CRC no longer fits
    sim.files.SetFile(3, privateFile);

    StorageHost host(sim, 26);
    QORPrivateStorage_DataStruct before;
    before.UseCustom = 7;
    ASSERT_TRUE(SetPrivateStorage(host.cache.editor, before));
    ASSERT_TRUE(FileTransferManager(host, kFast).LoadStorage(0));
    QORPrivateStorage_DataStruct loadedPrivate;
    QORSharedStorage_DataStruct loadedShared;
    ASSERT_TRUE(GetPrivateStorage(host.cache.editor, loadedPrivate));
    ASSERT_TRUE(GetSharedStorage(host.cache.editor, loadedShared));
    EXPECT_EQ(loadedPrivate, QORPrivateStorage_DataStruct());
    EXPECT_EQ(loadedShared, sharedData);
    EXPECT_TRUE(host.HasReport("Parse Exception: Data CRC mismatch data most likely corrupted.", 3));

    // Parameter 2 writes only the shared record into the cache.
    ASSERT_TRUE(SetPrivateStorage(host.cache.editor, before));
    ASSERT_TRUE(FileTransferManager(host, kFast).LoadStorage(2));
    ASSERT_TRUE(GetPrivateStorage(host.cache.editor, loadedPrivate));
    EXPECT_EQ(loadedPrivate, before);

    // A drive whose storage was never written, during a restore: information only.
    SimulatedStorageDrive blank;
    StorageHost restoring(blank, 20);
    restoring.restoring = true;
    ASSERT_TRUE(FileTransferManager(restoring, kFast).LoadStorage(0));
    EXPECT_TRUE(restoring.HasReport("Parse Exception: Invalid File Key", 1));
    QORDataStorage_User_DataStruct user;
    ASSERT_TRUE(GetUserStorage(restoring.cache.editor, user));
    EXPECT_EQ(user, QORDataStorage_User_DataStruct());
}

TEST(FileTransferManager, ADriveThatNeverBecomesIdleFailsInBoundedTime)
{
    SimulatedStorageDrive sim;
    sim.files.SetStuckStatus(1);
    StorageHost host(sim, 26);
    QORPrivateStorage_DataStruct before;
    before.TempUnit = 3;
    ASSERT_TRUE(SetPrivateStorage(host.cache.editor, before));
    EXPECT_FALSE(FileTransferManager(host, kFast).LoadStorage(0));
    EXPECT_GT(sim.files.ResetCount(), 1);
    EXPECT_TRUE(host.HasReport("ERROR CODE: 3, MESSAGE: File transfer system did not become idle", 4));
    EXPECT_TRUE(
        host.HasReport("ERROR CODE: 1, MESSAGE: Failed to read data: Failed to reset file transfer system.", 4));
    QORPrivateStorage_DataStruct after;
    ASSERT_TRUE(GetPrivateStorage(host.cache.editor, after));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(FileTransferManager(host, kFast).StoreStorage());
}

TEST(FileTransferManager, TransferFailuresAreReportedAndAnswerFalse)
{
    SimulatedStorageDrive sim;
    // Reads never complete: the status stays at "read in progress".
    sim.files.SetBusyPolls(100);
    StorageHost host(sim, 20);
    EXPECT_FALSE(FileTransferManager(host, kFast).LoadStorage(0));
    EXPECT_TRUE(host.HasReport("ERROR CODE: 1, MESSAGE: Failed to read data: Failed to load QOR Data file.", 4));

    StorageHost unlinked(sim, 20);
    unlinked.linked = false;
    EXPECT_FALSE(FileTransferManager(unlinked, kFast).LoadStorage(0));
    EXPECT_TRUE(unlinked.HasReport("ERROR CODE: 1, MESSAGE: Failed to read data: Channel Resources is nullptr.", 4));
    EXPECT_FALSE(FileTransferManager(unlinked, kFast).StoreStorage());
    EXPECT_TRUE(unlinked.HasReport("ERROR CODE: 3, MESSAGE: Runtime Error: Channel Resources is nullptr.", 4));
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
