#pragma once

#include "comm/IConnectorHost.h"
#include "comm/IRequesterResources.h"
#include "config/cache/IDriveConnection.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/SupervisorState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace jov::motion::drive::config {
class CacheEditor;
class ConfigVersion;
class SAMVersion;
class ValueCache;
}  // namespace jov::motion::drive::config

namespace jov::motion::host {

class ChannelResources;
class DriveController;
class IStorageRecordTransfer;

// What the drive reported about its versions and hardware, as a drive
// version is installed from it.
struct DriveVersionInfo {
    // Index -1 for a version from a project file, 0..5 for a known boot-loader command set.
    drive::config::VersionDescriptor bootloader;
    drive::config::ProtocolVersionDescriptor protocol;
    std::uint16_t hardwareVersion = 0;
    std::uint32_t hardwareOptions = 0;
    drive::config::TargetVariantList targetVariants;
    std::uint64_t capabilityWord = 0;
};

// The hub through which every part of the program reaches one drive: the
// drive's installed configuration (version, value cache, cache editor, SAM
// version), its supervisor state and its two links. One per drive
// controller, which is its key: created when the controller is built and
// released when it is destroyed.
//
// The registry is guarded by one process-wide mutex. The links are created
// under the object's own mutex, so that they may be asked for from any
// thread; installing a version (SetDriveVersion) is done by the thread that
// connects or loads a project.
//
// An installed configuration (the version, its value cache and the cache
// editor over both) is shared by whatever works with it: every request holds
// the configuration it was bound to, and every transfer the one it was made
// on, so that a read started on one configuration ends on it though a
// reconnection installed another meanwhile (a firmware download does). The
// plain getters name the configuration installed now, for the thread that
// installs it and for callers that use it within one call.
class HostResources : public comm::IConnectorHost, public drive::config::IDriveConnection {
public:
    static constexpr int kNoLink = 2;

    static HostResources& Create(DriveController* controller);
    static HostResources* Find(const DriveController* controller);
    // Throws std::runtime_error when the controller has no resources.
    static void Release(DriveController* controller);
    // What the request handles of every drive bind their links through.
    static comm::IRequesterResources& Requesters();

    HostResources(const HostResources&) = delete;
    HostResources& operator=(const HostResources&) = delete;

    // Link 0 or 1, created on first use; null for any other index.
    ChannelResources* GetLink(int linkIndex) override;
    // The link through which the drive is reached now: link 1 when the drive's
    // access control asks for it, else the preferred link (any non-zero value
    // means link 1) when open, else the other when open; kNoLink when neither is.
    int SelectLink(int preferred);
    SupervisorState& GetSupervisorState() { return supervisorState_; }

    // Installs the drive's protocol version, migrating the values already in
    // the cache where it replaces one of the same target variants. True;
    // std::runtime_error for a version this program does not support.
    bool SetDriveVersion(const DriveVersionInfo& info);
    void SetDriveVersion(const comm::DriveVersionRecord& record) override;
    // True when installing the version a project file names (`info`) would
    // build what is installed already: the installed version came from a
    // project file while no drive was connected, no drive is connected now,
    // and the protocol, target variants and capability word are the same.
    // Loading a project again then keeps the installed version and its cache.
    bool HoldsOfflineProjectVersion(const DriveVersionInfo& info);
    void AddTargetVariants(std::uint16_t hardwareVersion, std::uint32_t hardwareOptions, int protocolIndex,
                           drive::config::TargetVariantList& variants) override;

    DriveController* GetController() const { return controller_; }
    drive::config::ConfigVersion* GetConfigVersion() const;
    drive::config::ValueCache* GetValueCache() const;
    drive::config::CacheEditor* GetCacheEditor() const;
    // The cache editor installed now, holding its configuration for as long as the handle is kept;
    // empty when none is installed.
    std::shared_ptr<drive::config::CacheEditor> ShareCacheEditor() const;
    drive::config::SAMVersion* GetSAMVersion() const { return samVersion_.get(); }
    // The protocol-version index installed; -1 when none is.
    int GetProtocolIndex() const;

    // Where transfers of the drive-storage records (object 147) go; the
    // drive-storage code installs it. Without one they fail.
    void SetStorageRecordTransfer(std::unique_ptr<IStorageRecordTransfer> transfer);
    IStorageRecordTransfer* GetStorageRecordTransfer() const { return storageRecords_.get(); }

    // IDriveConnection: the drive as its configuration version reads it.
    bool IsConnected() const override;
    bool ReadParameter(drive::config::CacheEditor& target, int objectId, int parameterId) override;

private:
    explicit HostResources(DriveController* controller);
    ~HostResources() override;

    // The configuration objects of one installed version.
    struct VersionSet;
    std::shared_ptr<VersionSet> BuildVersionSet(const DriveVersionInfo& info);
    std::shared_ptr<VersionSet> Installed() const;
    void Install(std::shared_ptr<VersionSet> set);
    // Copies the stored objects' words that both caches hold, then runs the
    // migration between the two protocol versions.
    void MigrateCache(VersionSet& from, VersionSet& to);
    void ReleaseEverything();

    DriveController* controller_;
    std::mutex linkLock_;
    std::array<std::unique_ptr<ChannelResources>, 2> links_;
    // Guards the pointer to the installed configuration, which other threads copy.
    mutable std::mutex versionLock_;
    std::shared_ptr<VersionSet> installed_;
    std::unique_ptr<drive::config::SAMVersion> samVersion_;
    // What the installed version was built from, when a project file
    // installed it while no drive was connected.
    std::optional<DriveVersionInfo> offlineProjectVersion_;
    SupervisorState supervisorState_;
    std::unique_ptr<IStorageRecordTransfer> storageRecords_;
};

// Moves the drive-storage records (object 147) between the drive and the
// cache. The drive-storage code implements it; the request handles of the
// drive hand their transfers of object 147 to it.
class IStorageRecordTransfer {
public:
    virtual ~IStorageRecordTransfer() = default;
    // From the drive into the cache, starting at record firstRecord.
    virtual bool Read(int firstRecord) = 0;
    // From the cache to the drive.
    virtual bool Write() = 0;
};

}  // namespace jov::motion::host
