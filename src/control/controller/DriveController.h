#pragma once

#include "comm/IDataRequester.h"
#include "comm/IStorageTransfer.h"
#include "files/TemplateSelection.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace jov::motion::drive {
class IDriveReporter;
}

namespace jov::motion::drive::transfer::status {
class ScopeTransfer;
}

namespace jov::motion::persist {
class ProjectFile;
}

namespace jov::motion::host {

class ChannelResources;
class DriveTransferHost;
class HostResources;
class ProjectStorageAreas;

namespace comm {
class BlockStoreExchange;
class DriveConnector;
class ObjectRequester;
}  // namespace comm

// The host-side controller of one drive. It owns the drive's host resources
// (created with it, released with it) and the connectors of its two links,
// and runs the whole-drive operations: uploading the drive's whole
// configuration into the value cache, downloading the cache into the drive,
// storing the configuration into the drive's non-volatile memory and
// restoring it, resetting the drive, and moving its storage areas.
//
// The operations answer success or failure; the failures of single requests
// are reported by the link's error policy, the controller's own by its
// reporter. It holds no lock: one whole-drive operation runs at a time.
class DriveController : public drive::IDataRequester, public drive::IStorageTransfer {
public:
    // What the store and restore sequences of older drives wait between their steps.
    static constexpr std::chrono::milliseconds kStoreStepWait{750};
    static constexpr std::chrono::milliseconds kRestoreStepWait{50};
    // Storage area 1 holds one motion record.
    static constexpr int kImmediateAreaSize = 56;
    static constexpr const char* kReportSource = "Drive Controller";

    enum TransferPhase : int { kIdle = 0, kUploading = 1, kMergingStorageRecords = 2 };

    DriveController();
    ~DriveController() override;

    DriveController(const DriveController&) = delete;
    DriveController& operator=(const DriveController&) = delete;

    void SetReporter(drive::IDriveReporter* reporter) { reporter_ = reporter; }
    // Writes what the user did with the drive, and how it ended, into the reporter's log (level
    // info: logged, never shown).
    void LogActivity(const std::string& source, const std::string& text);
    HostResources& GetHostResources() const { return *resources_; }
    int GetTransferPhase() const { return transferPhase_; }
    // The exchange of storage area 0 or 2; null before the first upload, download or project load.
    comm::BlockStoreExchange* GetStoreExchange(int area) const;

    // IDataRequester
    drive::IDriveConnector* GetActiveConnector(int preferredLink) override;
    drive::IDriveConnector* GetConnector(int linkIndex) override;
    drive::IDriveConnector* GetDefaultConnector() override { return GetActiveConnector(0); }
    drive::IDriveReporter* GetReporter() override { return reporter_; }
    drive::IStorageTransfer* GetStorageTransfer() override { return this; }
    // A new transfer of the drive's scope trace (status, data windows, set-up) over the link the
    // drive uses now; the caller owns it and ends it before the controller.
    std::unique_ptr<drive::transfer::status::ScopeTransfer> CreateScopeTransfer();
    bool IsConnected() override;
    // 1 while the drive runs its application firmware, 0 while it runs its boot loader (it
    // reported the boot-loader run mode on connecting).
    int GetRunMode() const;
    int UploadAll() override;
    int Restore(bool ignoreFailures) override;
    bool StoreConfiguration() override;
    bool RestoreConfiguration() override;
    bool ResetDrive() override;

    // IStorageTransfer
    int GetStorageAreaSize(int area) override;
    int GetStorageAreaDataSize(int area) override;
    bool ReadStorageArea(int area, void* buffer, std::size_t length) override;
    bool WriteStorageArea(int area, const void* data, std::size_t length) override;

    // A project file into the cache of the protocol version it records (the
    // values already in the cache are migrated when the drive's version
    // differs); false, reported, when the file cannot be read, its version is
    // not supported or a key cannot be copied.
    bool LoadProject(const std::string& path);
    // A template of the JSON template list, chosen by family, model and feedback kind, loaded as
    // a project file is; false, reported, when the list cannot be read or lacks the choice.
    bool LoadProjectTemplate(const std::string& path, const persist::TemplateSelection& selection);
    // The cache as a project file; the old file stays intact when saving fails.
    bool SaveProject(const std::string& path);

    // Puts the storage exchanges the installed protocol version needs in place.
    void EnsureStoreExchanges();
    // Corrections of the cache after an upload (nothing is sent to the drive).
    bool PostUploadFixups();
    // Writes every stored object from the cache to the drive, reading back the read-only ones.
    bool DownloadObjects(ChannelResources& link, comm::ObjectRequester& requester, bool ignoreFailures);

private:
    // The link SelectLink(0) picks when it is open; null otherwise.
    ChannelResources* OpenLink();
    bool MergeStorageRecords(comm::ObjectRequester& requester, int protocolIndex);
    bool WriteGuardWord(std::uint32_t word);
    bool RunStoreSequence();
    bool RunRestoreSequence();
    // The records the host keeps of storage area 0 (program texts, the groups' stored data) into
    // the area, so that the store sends them with it; reported when they cannot go.
    bool WriteStorageRecords();
    bool ReadFirmwareConfig();
    void Report(const std::string& text, int level);
    // The rest of a project or template load once its file is open: the file's version, then the copy.
    bool CopyOpenedProject(persist::ProjectFile& project, ProjectStorageAreas& areas);

    drive::IDriveReporter* reporter_ = nullptr;
    std::array<std::unique_ptr<comm::BlockStoreExchange>, 3> exchanges_;
    std::atomic<int> transferPhase_{kIdle};
    HostResources* resources_;
    std::array<std::unique_ptr<comm::DriveConnector>, 2> connectors_;
    // What the scope transfers this controller makes reach the drive through.
    std::unique_ptr<DriveTransferHost> transferHost_;
};

}  // namespace jov::motion::host
