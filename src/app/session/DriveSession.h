#pragma once

#include "app/session/ISessionGroups.h"
#include "app/session/SessionTracker.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
class DriveController;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::control {
class MotionEngineCommander;
}

namespace jov::motion::drive::config {
class CacheEditor;
}

// Made and read by the tuning procedures above this layer; the session only keeps them.
namespace jov::motion::host::AutoTune {
struct AutoTuneResults;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::motion::drive::programs {
class MotionCache;
}

namespace jov::mfcext::mvc {

class DriveSession;

// Keeps objects of a session's drive (its transfer set, drive models, motion programs, or what is
// made on them, such as commanders) beyond the call that found them. The session tells it before
// it lets them go; it lets go of them then, and a thread of its that uses them ends first.
class IDriveObjectsHolder {
public:
    virtual ~IDriveObjectsHolder() = default;
    virtual void LetGoOfDriveObjects(DriveSession& session) = 0;
};

// Who holds the drive objects of which session. A holder registers with the session whose objects
// it takes and removes itself before it goes; removing names no session, since the one it held may
// have ended first. User-interface thread only.
class DriveObjectsHolders {
public:
    static void Add(DriveSession& session, IDriveObjectsHolder& holder);
    static void Remove(IDriveObjectsHolder& holder);
    // Tells every holder of the session, in the order they registered; each is removed first (it
    // registers again when it takes the session's new objects).
    static void TellRelease(DriveSession& session);
    // The session ends: its holders are forgotten, none is told anything.
    static void Forget(DriveSession& session);

private:
    static std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>>& Entries();
};

// The GUI's handle on one drive and its project: the project's name, the access the user chose
// when connecting, which copies of the configuration are current (the group-status table), and
// the per-drive objects forms need, all found through the drive controller the derived class
// provides. The session's address is its session id. User-interface thread only.
class DriveAccessClaim;

class DriveSession : public ISessionGroups {
public:
    static constexpr int kGroupCount = 12;

    // The copies of the configuration (columns of the status table, indexes of presence).
    enum Group : int {
        kSessionGroup = 0,
        kProjectFile = 1,
        kParameterCache = 2,
        kStorageArea = 3,
        kMotionStorage = 4,
        kDriveWorking = 6,
        kDriveNonVolatile = 8,
        kMotorMark = 9,  // marked by the motor form, never present
        kNonVolatileStorageArea = 10,
        kNonVolatileMotionStorage = 11,
    };

    // The kinds of form edits (RefreshGroupState).
    enum EditKind : int { kDriveParameters = 0, kMotorParameters = 1, kDataBlocks = 2, kMotionPrograms = 3 };

    // The access the user chose when connecting.
    enum AccessState : int { kReadWrite = 0, kReadOnly = 1, kRestrictedReadWrite = 2, kNoAccess = 3 };

    DriveSession();
    virtual ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // Whether groups 1 to 4 (project file, cache, storage areas) exist for this kind of session.
    virtual bool HasProjectGroups() const = 0;
    // Closes the drive's active link; true when the drive may be released.
    virtual bool Disconnect() = 0;
    // True when a project is saved without asking which file version to write.
    virtual bool SavesCurrentVersion() const = 0;
    // The drive controller, created on first use: the key of every per-drive registry.
    virtual motion::host::DriveController* GetDriveController() = 0;
    virtual void ReleaseDriveController() = 0;
    // While held, the warnings and failures the drive controller reports are kept rather than
    // shown (a project load gathers them into one message); releasing shows them or drops them and
    // hands back their texts. A session that shows no reports keeps none.
    virtual void HoldReports() {}
    virtual std::vector<std::string> ReleaseReports(bool /*show*/) { return {}; }

    // --- group status
    // The group now holds the current data; the groups it feeds become stale where present.
    void MarkGroupChanged(int group) override;
    // A form made an edit of the kind: the groups it touches become stale in row 0 where present.
    void RefreshGroupState(int kind) override;
    bool IsGroupCurrent(int group) const;
    bool IsGroupPresent(int group) const;
    bool GetGroupCell(int row, int group) const;
    // Marks the session and, as HasProjectGroups answers, groups 1 to 4 present; that answer.
    bool InitPresence();
    // Project and drive were brought into line: by an upload (true) or a download (false).
    void MarkSynchronized(bool uploaded);
    // After a connect that found the drive holding the project's configuration already: the drive's
    // groups are present and current as after an upload, and the project file stays as current as
    // it was (it still holds what the cache holds when it did before).
    void MarkDriveHoldsProject();
    // Writes what was done with the drive into the application log (through the controller's
    // reporter), under the source "Session".
    void LogActivity(const std::string& text);
    // The drive left: access state 0, its groups absent and current.
    void ResetDriveState();
    // Marks the drive's non-volatile groups current (after a successful store).
    void MarkStored();
    // Marks the project file current for every source (after a successful save).
    void MarkProjectSaved();
    // The user was asked about the project and drive parameters not saved or stored, and let them
    // go as they are: until the next change the question is not asked again.
    void LetUnsavedGo() { letGoAt_ = changes_; }
    bool IsUnsavedLetGo() const { return letGoAt_ == changes_; }

    // --- name and access
    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int GetAccessMode() const { return accessState_; }
    // Keeps the state and, on a connected drive reached by the native protocol, writes it to the
    // drive's access-control object; false when that write failed. Read/write access to a
    // connected drive is held by one program on this computer at a time: false, the state kept as
    // it was and AccessRefusal() saying why, when another holds it.
    bool SetAccessMode(int state);
    const std::string& AccessRefusal() const { return accessRefusal_; }
    // The drive's link closed: another program may take read/write access to it.
    void ReleaseAccessClaim();
    // The connected drive's link and address, as the access claim names it; empty without a link.
    std::string DriveKey();
    bool IsConnected();
    // Connected and running its application firmware.
    bool IsDriveReady();
    // Ready and read/write: enables the store, restore and reset commands.
    bool IsDriveEditable();

    // --- per-drive objects (keyed by the drive controller)
    motion::host::HostResources* GetHostResources();
    // Null before a drive version is installed.
    motion::drive::config::CacheEditor* GetCacheEditor();
    // The link the drive is reached through with that preference; null without a cache editor.
    motion::host::ChannelResources* GetLink(int preferred);
    motion::drive::transfer::TransferSet* GetTransferSet() override;
    // How many transfer sets the session has handed out: a subscriber registered under another
    // count is registered with a set the session no longer uses (an upload replaces the set).
    unsigned GetTransferSetCount() const { return transferSetCount_; }
    std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel0();
    std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel1();
    // The drive's motion-engine commander, made on first use; made again once the drive objects
    // it was made on are replaced (an upload) or released. Null without a drive controller.
    motion::host::control::MotionEngineCommander* GetMotionEngineCommander();
    // The drive's motion programs: the drive's program packer is made first, which reads them
    // from the drive on its first use, and the cache keeps the drive's stored texts. Null without
    // a drive controller.
    motion::drive::programs::MotionCache* GetMotionCache();

    // --- auto-tune results of this drive, by loop key (0 current, 1 velocity, ...)
    using AutoTuneResultsPtr = std::shared_ptr<motion::host::AutoTune::AutoTuneResults>;
    // The results stored under the key; null when none are (the caller makes an empty record).
    AutoTuneResultsPtr FindAutoTuneResults(int key) const;
    void StoreAutoTuneResults(int key, AutoTuneResultsPtr results);
    // Forgets every loop's results: a new motor, or a new connection (perhaps to another drive),
    // makes them describe another plant.
    void ClearAutoTuneResults() { autoTuneResults_.clear(); }

    // --- whole-drive operations with the group bookkeeping
    // Reads the drive's whole configuration into the cache and marks the session synchronised by
    // an upload; false (nothing marked) when the upload failed.
    bool UploadFromDrive();
    // Writes the cache into the drive and marks the session synchronised by a download.
    bool DownloadToDrive();
    // The controller's project save under the session's name; column 1 current on success.
    bool SaveProject();
    // Reboots the drive, reconnects through the same connector and reads its configuration
    // again; the upload's result, false on a refused reboot or failed reconnect.
    bool RebootDrive();
    // The drive's part of RebootDrive, which leaves the drive objects the user interface shares
    // alone: it may run off the user-interface thread while nothing else uses the session.
    // `reconnected` tells whether the drive came back, and then AdoptRereadDrive must follow.
    // False when the drive refused the reset or came back and could not be read; true when it
    // took the reset, also when it was not reached again (`reconnected` false).
    // `addressAfterRestart`: where the drive answers once it restarts (AddressAfterRestart),
    // tried before the link's own address.
    struct RestartAddress {
        std::optional<int> node;          // its serial address, on its serial line
        std::optional<std::uint32_t> ip;  // its IPv4 address, over Ethernet
    };
    bool RebootAndReread(bool& reconnected, const RestartAddress& addressAfterRestart = {});
    // Where a drive answers after a restart when it is not where the link reaches it now, as its
    // non-volatile memory holds it: the address of its serial link, for a drive reached over that
    // serial line (USB and Ethernet reach a single drive at one node address whatever it stores);
    // the IP address of a drive on an Ethernet network, for a drive reached over Ethernet. Nothing
    // when the memory is behind the session. Builds the network group's transfer: on the thread of
    // the forms.
    RestartAddress AddressAfterRestart();
    // After the drive was read again: its groups present and current, the project file behind,
    // the drive objects rebuilt from the cache.
    void AdoptRereadDrive();
    // How long RebootDrive waits for the drive to come back (8 s; tests shorten it).
    void SetRebootWait(int milliseconds) { rebootWaitMs_ = milliseconds; }
    // Takes the drive up again after its firmware may have changed under the session (the
    // firmware download): opens link 1 again when it was closed, writes the session's access
    // mode and reads the drive's whole configuration into the cache. False with the reason in
    // `error` when the drive cannot be reached or read. Like RebootAndReread it leaves the drive
    // objects alone and may run off the user-interface thread; AdoptRereadDrive follows a success.
    bool ReconnectDrive(std::string& error);

    // The drive's motion storage (storage area 2) read again, after a change the drive may have
    // answered in it; blocks the host changed and has not written yet are kept. False when a block
    // could not be read; true, reading nothing, while no drive is connected.
    bool ReloadMotionStorage();
    // The drive's data storage read again likewise: its storage records (object 147), or storage
    // area 0 on drives that keep no records.
    bool ReloadStorageArea();

    // Forgets the drive's transfer set and drive models so that forms rebuild them from the cache;
    // what holds them (DriveObjectsHolders) is told first and lets go of them.
    void ReleaseDriveObjects();
    // When Disconnect agrees: releases the drive objects and the controller; groups 2-4 absent.
    void ReleaseDrive();

private:
    void SetColumn(int group, bool current);
    void MarkDriveGroupsCurrent();
    // Writes the state's words into the access-control object and sends it.
    bool WriteAccessControl(int state);

    std::array<bool, kGroupCount> presence_{};
    std::array<std::array<bool, kGroupCount>, kGroupCount> status_{};
    std::string name_;
    // Counts the changes that put a copy of the configuration behind; the count at which the user
    // let the unsaved work go.
    unsigned changes_ = 0;
    std::optional<unsigned> letGoAt_;
    // Asked by the motion pages' poll workers while the user-interface thread changes it.
    std::atomic<int> accessState_{kNoAccess};
    std::shared_ptr<DriveAccessClaim> accessClaim_;
    std::string accessRefusal_;
    motion::drive::transfer::TransferSet* transferSet_ = nullptr;
    unsigned transferSetCount_ = 0;
    int rebootWaitMs_ = 8000;
    std::map<int, AutoTuneResultsPtr> autoTuneResults_;
    std::unique_ptr<motion::host::control::MotionEngineCommander> motionEngine_;
};

}  // namespace jov::mfcext::mvc
