#pragma once

#include "transfer/ClassTransfer.h"
#include "transfer/ITransferFactory.h"
#include "transfer/ITransferHost.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace jov::motion::drive::model {
class DriveModel;
class Events;
struct SequenceStatus;
namespace control {
class ControlSource;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {

class ITransferSubscriber;
namespace status {
class ScopeAcquisition;
}

// Subscriber events.
inline constexpr int kEventChanged = 0;
inline constexpr int kEventToCache = 1;
inline constexpr int kEventFromCache = 2;

// The parameter-group transfers of one drive, created on first use and kept until the set goes,
// and the subscribers that want to hear about a group. Forms, procedures and the connection code
// never hold a transfer: they name a group by its index (0-63) and ask the set.
//
// A process-wide registry keyed by the drive's controller owns the sets. The registry and every
// set are guarded by locks, so that the scope acquisition thread may look its drive's set up and
// store its trace group while the user-interface thread works with the set. Handlers run on the
// thread that notifies, with the set's lock held: a handler may call back into the set, but must
// not wait for another thread that uses it.
class TransferSet {
public:
    // What the sets of the process are built with: the drive-control layer's host resources and
    // the factory of the transfer classes. Install before the first Get.
    static void SetEnvironment(ITransferHost* host, const ITransferFactory* factory);

    // The drive's set, built on first request (with the drive's model copy 0).
    static TransferSet* Get(DriveController* drive);
    // The drive's set when it has one; never builds one (for a holder that must tell whether the
    // set it subscribed to is still there).
    static TransferSet* Find(DriveController* drive);
    // Deletes the drive's set; with null, every set and the registry. Called when the drive's
    // connection and host resources go, after its scope acquisition has stopped: a set must not
    // be in use on another thread when it is removed.
    static void Remove(DriveController* drive);

    ~TransferSet();
    TransferSet(const TransferSet&) = delete;
    TransferSet& operator=(const TransferSet&) = delete;

    // The transfer of the index, created with everything it needs on first use; null for an
    // index without a transfer class or outside 0-63.
    ClassTransfer* GetTransfer(int index);
    void EnsureTransfer(int index) { GetTransfer(index); }
    // Only for a transfer that exists already: ToCache, then event 1 when it succeeded.
    bool TransferToCache(int index, bool writeEachParameter, bool wait);
    // FromCache of the copy, event 2 when it reported a change; the result is FromCache's.
    bool TransferFromCache(int index, int model);
    bool ExchangeTransfer(int index, bool wait);
    void SyncTransfer(int index);
    // The live values of the group, read on a thread of their own (`LiveRead`) and then taken into
    // the model here; an empty read for a group without a transfer or live values.
    LiveRead PrepareLiveRead(int index);
    void TakeLiveValues(int index);
    void SetTransferFlag(int index, int flag);
    bool NotifyChanged(int index) { return Notify(index, kEventChanged); }
    // Tells the subscribers of the index in their order; false at the first refusal.
    bool Notify(int index, int event);

    void Subscribe(ITransferSubscriber* subscriber, std::span<const int> indexes);
    void Unsubscribe(ITransferSubscriber* subscriber, std::span<const int> indexes);
    void Unsubscribe(ITransferSubscriber* subscriber);
    // Withdraws the subscriber from every set that still exists: for a subscriber that outlives
    // the set it registered with (a released set lets its subscribers go), so it never names a
    // deleted set.
    static void UnsubscribeEverywhere(ITransferSubscriber* subscriber);

    // The group operations over the transfers that serve the drive's control sources.
    void CreateSourceTransfers();
    bool CommandTransfersToCache();
    bool SourceTransferToCache(const model::control::ControlSource* source);
    void ReloadSourceTransfers();

    // Value queries forwarded to the transfer of the index; zeros (null) without one.
    void GetModelWordPair(int index, int valueId, int field, std::uint32_t& low, std::uint32_t& high);
    void GetModelValueInfo(int index, int valueId, int parameter, double& step, double& min, double& max);
    void GetFieldWordPair(int index, int objectId, int parameter, int field, std::uint32_t& low, std::uint32_t& high);
    void GetWordPair(int index, int objectId, int parameter, std::uint32_t& low, std::uint32_t& high);
    void GetValueInfo(int index, int objectId, int parameter, double& step, double& min, double& max);
    double ConvertValue(int index, int objectId, int parameter, double value);
    double GetScale(int index, int objectId, int parameter);
    const config::FixedPointFormat* GetFormat(int index, int objectId, int parameter);

    // The transfer index that serves a control source of the kind; kNoTransfer for none.
    static int TransferForSourceKind(int kind);
    // The transfer index that an active drive option needs; kNoTransfer for none.
    static int TransferForDriveOption(int option);

    // Whether the slot holds a transfer, without creating one.
    bool HasTransfer(int index) const;

    // Holds the set's lock, for another thread (the scope acquisition) that works with several
    // of its transfers in one go, and around every write of the parts below.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(lock_); }
    // The status events and the motion engine's state of a model copy (0 or 1): the parts a
    // motion page's poll takes the drive's answers into on its worker. Any thread reads them only
    // through these copies (docs/architecture.md, "the drive model"): the model's own when no
    // other thread holds the set, else what the set's last operation on their groups left,
    // published when it ended, so a reader never waits for an operation that waits for the drive.
    model::Events CopyEvents(int model) const;
    model::SequenceStatus CopyEngineState(int model) const;
    // The drive's scope acquisition, made on first request with its scope transfer and the
    // signals group's conversion; it starts paused and its thread only with Start.
    status::ScopeAcquisition* GetScopeAcquisition();
    // The acquisition for a form that keeps it until it closes (the scopes, the commutation
    // forms): each hold is given back with ReleaseScopeAcquisition, and the acquisition lives
    // while one is held, so one form closing never deletes it under another.
    status::ScopeAcquisition* HoldScopeAcquisition();
    // Gives back one hold; once none is held, stops the acquisition and deletes it (its thread is
    // joined outside the set's lock, since it may be storing the trace group). True when the
    // acquisition went, false while another form still holds it.
    bool ReleaseScopeAcquisition();

private:
    TransferSet(DriveController* drive, ITransferHost* host, const ITransferFactory* factory);

    ClassTransfer* Create(int index);
    ClassTransfer* Existing(int index) const;
    void RunDriveConfigurationFollowUp();
    // The user's units and the groups kept in feedback counts follow the feedback's counts after a
    // transfer was made or moved between the cache and the model (it may have given the feedback
    // its calibration).
    void FollowCountSizes();
    // FromCache (copy 0), event 2 when it succeeded, then Sync.
    void Refresh(int index);
    // ToCache (0, 1) of an existing transfer and event 1; false when any part fails.
    bool StoreExisting(int index);
    model::DriveModel& Model() const { return *model_; }
    // After an operation of the group, under the set's lock: the events and the engine's state of
    // both copies as readers get them, when the group writes them.
    void PublishParts(int index);
    void PublishParts();
    // Publishes them now when no other thread holds the set.
    void RefreshParts() const;

    DriveController* drive_;
    ITransferHost* host_;
    const ITransferFactory* factory_;
    std::shared_ptr<model::DriveModel> model_;
    std::array<std::unique_ptr<ClassTransfer>, kTransferCount> transfers_;
    // The transfers made so far, published once complete: GetTransfer finds them without lock_.
    std::array<std::atomic<ClassTransfer*>, kTransferCount> made_{};
    std::map<ITransferSubscriber*, std::vector<int>> subscribers_;
    mutable std::recursive_mutex lock_;
    struct Parts;
    mutable std::mutex partsLock_;
    std::unique_ptr<Parts> parts_;  // under partsLock_
    std::unique_ptr<status::ScopeAcquisition> scopeAcquisition_;
    int scopeAcquisitionHolds_ = 0;
};

}  // namespace jov::motion::drive::transfer
