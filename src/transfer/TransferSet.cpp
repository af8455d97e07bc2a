/*
 * Owns the parameter-group transfers of one drive, makes them on demand and runs their cache,
 * drive and notification traffic. A process-wide registry maps each drive to its set. GetTransfer
 * creates a missing transfer with its dependencies, loads copy 0 from the cache and syncs the
 * working copy; storing and loading then go through that transfer and end in Notify, which tells
 * the subscribers. The set's lock covers these operations, while already made transfers and the
 * published event and engine states can be read without waiting for it. The registry's lock is
 * separate and is never held while a set's lock is taken.
 */
#include "transfer/TransferSet.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/control/Control.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/status/SignalsTransfer.h"
#include "transfer/status/ScopeAcquisition.h"
#include "transfer/status/ScopeTransfer.h"
#include "transfer/status/TraceTransfer.h"

#include <algorithm>

namespace jov::motion::drive::transfer {

// The published copies of what workers write into the model (see CopyEvents).
struct TransferSet::Parts {
    // Index 0 holds the state of the reference copy, index 1 that of the working copy.
    std::array<model::Events, 2> events{};
    std::array<model::SequenceStatus, 2> engine{};
};

namespace {

// The transfer serving a control source, by source kind.
constexpr std::array<int, 17> kSourceKindTransfers{
    kNoTransfer,    kNoTransfer,     kPolePhaseSourceGroup, kNoTransfer,
    kFeedbackGroup, kPWMSourceGroup, kNoTransfer,           kStepAndDirSourceGroup,
    kNoTransfer,    kNoTransfer,     kNoTransfer,           kNoTransfer,
    kNoTransfer,    kNoTransfer,     kHostControllerGroup,  kNoTransfer,
    kNoTransfer};
// The transfer an active drive option needs. Option 10 names index 19, which has no class.
constexpr std::array<int, 11> kDriveOptionTransfers{
    kCaptureGroup, kCaptureGroup,    kCaptureGroup,      kNoTransfer,        kNoTransfer, kNoTransfer,
    kNoTransfer,   kThermistorGroup, kAnalogOutputGroup, kAnalogOutputGroup, 19};
// Drive-level source slots whose transfers are reloaded with the drive configuration.
constexpr std::array<int, 2> kReloadedSourceSlots{3, 4};
// Transfers every drive configuration brings, and those stored with the command settings.
constexpr std::array<int, 6> kConfigurationTransfers{kPositionIndicationGroup,
                                                     kVelocityIndicationGroup,
                                                     kCommandLimiterGroup,
                                                     kJerkLimiterVelocityGroup,
                                                     kHomingGroup,
                                                     kJoggingGroup};
// Stored by CommandTransfersToCache, which does not create them: one that is missing makes its
// result false, but the others are still stored.
constexpr std::array<int, 5> kCommandTransfers{kPositionIndicationGroup, kVelocityIndicationGroup, kCommandLimiterGroup,
                                               kHomingGroup, kJoggingGroup};

// What a new set is given to work with. While the factory is null, Create makes no transfer and
// GetTransfer returns null for groups not made yet.
struct Environment {
    ITransferHost* host = nullptr;
    const ITransferFactory* factory = nullptr;
};

// The lock guards both the environment and the map. It is a plain mutex, so code running under it
// must not call back into a function that takes it.
struct Registry {
    std::mutex lock;
    Environment environment;
    // Shared so that a caller can ask a set outside the registry lock while the set is removed.
    std::map<DriveController*, std::shared_ptr<TransferSet>> sets;
};

// A local static is built on first use, by one thread even when several arrive together, so no
// order of static initialisation matters.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Accepts 0 to 63. kNoTransfer is 64 and falls outside, so GetTransfer answers null for it without
// touching an array.
bool IsIndex(int index)
{
    return index >= 0 && index < kTransferCount;
}

}  // namespace

void TransferSet::SetEnvironment(ITransferHost* host, const ITransferFactory* factory)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Reaches only sets made from now on: a set takes over host and factory in its constructor, so
    // this belongs before the first Get.
    registry.environment = {host, factory};
}

TransferSet* TransferSet::Get(DriveController* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // operator[] leaves an empty entry for an unknown drive, which the next step fills. The set is
    // constructed under the registry lock, so two threads asking for the same drive get the same
    // set.
    auto& set = registry.sets[drive];
    if (set == nullptr)
        set.reset(new TransferSet(drive, registry.environment.host, registry.environment.factory));
    // The registry keeps the ownership; the caller's pointer does not keep the set alive once
    // Remove has dropped it.
    return set.get();
}

// Unlike Get, neither creates a set nor leaves an entry in the map.
TransferSet* TransferSet::Find(DriveController* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.sets.find(drive);
    return found != registry.sets.end() ? found->second.get() : nullptr;
}

void TransferSet::Remove(DriveController* drive)
{
    Registry& registry = TheRegistry();
    std::map<DriveController*, std::shared_ptr<TransferSet>> removed;
    {
        std::lock_guard guard(registry.lock);
        // A null drive stands for all drives. Both ways move the entries over whole, so no set
        // loses its last owner while the lock is held.
        if (drive == nullptr) {
            removed.swap(registry.sets);
        } else if (auto found = registry.sets.find(drive); found != registry.sets.end()) {
            removed.insert(registry.sets.extract(found));
        }
    }
    // Destroyed outside the registry lock: a set's teardown may run subscriber and transfer code.
}

TransferSet::TransferSet(DriveController* drive, ITransferHost* host, const ITransferFactory* factory)
    : drive_(drive), host_(host), factory_(factory), model_(model::GetDriveModel(drive, model::kReferenceModel))
{}

TransferSet::~TransferSet()
{
    {
        std::lock_guard guard(lock_);
        // With the count at zero, the ReleaseScopeAcquisition below lets the acquisition go
        // however many holders were left.
        scopeAcquisitionHolds_ = 0;
    }
    // Comes before the transfers are destroyed, because the acquisition was given a pointer to the
    // signals transfer among them.
    ReleaseScopeAcquisition();
    std::lock_guard guard(lock_);
    // The subscribers belong to forms and monitors: they are let go, never deleted.
    subscribers_.clear();
    // The lock-free pointers are cleared first, so that none of them outlives the transfer it
    // points to.
    for (auto& made : made_)
        made.store(nullptr, std::memory_order_release);
    for (auto& transfer : transfers_)
        transfer.reset();
}

void TransferSet::PublishParts(int index)
{
    // Only these three groups touch the events or the sequence status that Parts copies; for other
    // groups there is nothing new to publish.
    if (index == kEventsGroup || index == kEventCountersGroup || index == kMotionEngineGroup)
        PublishParts();
}

void TransferSet::RefreshParts() const
{
    // Only when no operation holds the set (the one that does publishes as it ends): a reader never
    // waits for an operation that waits for the drive.
    std::unique_lock set(lock_, std::try_to_lock);
    // When the lock is taken elsewhere, the reader makes do with the parts published last.
    if (set.owns_lock())
        const_cast<TransferSet*>(this)->PublishParts();
}

void TransferSet::PublishParts()
{
    // The copies are made before partsLock_ is taken, so readers wait only for the exchange of a
    // pointer. The models themselves are read under the set's lock, which the callers here hold.
    auto published = std::make_unique<Parts>();
    for (int copy = 0; copy < 2; ++copy) {
        if (const std::shared_ptr<model::DriveModel> model = model::GetDriveModel(drive_, copy)) {
            published->events[static_cast<std::size_t>(copy)] = model->GetStatus().events;
            published->engine[static_cast<std::size_t>(copy)] = model->GetMotion().sequenceStatus;
        }
    }
    std::lock_guard guard(partsLock_);
    parts_ = std::move(published);
}

model::Events TransferSet::CopyEvents(int model) const
{
    RefreshParts();
    std::lock_guard guard(partsLock_);
    // Any index but 1 means copy 0. Before the first publication the answer is a
    // default-constructed value.
    return parts_ != nullptr ? parts_->events[model == 1 ? 1 : 0] : model::Events{};
}

model::SequenceStatus TransferSet::CopyEngineState(int model) const
{
    RefreshParts();
    std::lock_guard guard(partsLock_);
    return parts_ != nullptr ? parts_->engine[model == 1 ? 1 : 0] : model::SequenceStatus{};
}

// Made on first request and kept until ReleaseScopeAcquisition. A caller that relies on it for
// longer uses HoldScopeAcquisition, since this function does not count its users.
status::ScopeAcquisition* TransferSet::GetScopeAcquisition()
{
    std::lock_guard guard(lock_);
    if (scopeAcquisition_ == nullptr) {
        // The cast gives null when the signals transfer is missing or is no converter. The scope
        // acquisition and the trace transfer receive the same converter.
        auto* converter = dynamic_cast<ISignalConverter*>(GetTransfer(kSignalsGroup));
        scopeAcquisition_ = std::make_unique<status::ScopeAcquisition>(
            drive_, std::make_unique<status::ScopeTransfer>(drive_, host_), host_);
        scopeAcquisition_->SetSignalConverter(converter);
        if (auto* trace = dynamic_cast<status::TraceTransfer*>(GetTransfer(kTraceGroup)))
            trace->SetSignalConverter(converter);
    }
    return scopeAcquisition_.get();
}

status::ScopeAcquisition* TransferSet::HoldScopeAcquisition()
{
    // The calls inside take lock_ again on the same thread, as many methods here do, so lock_ has
    // to be a recursive mutex. Taking it out here keeps a release on another thread from slipping
    // in between finding the acquisition and counting the hold.
    std::lock_guard guard(lock_);
    status::ScopeAcquisition* acquisition = GetScopeAcquisition();
    if (acquisition != nullptr)
        ++scopeAcquisitionHolds_;
    return acquisition;
}

// Returns false while other holders remain. With two holds, the first call drops the count to 1
// and returns false; the second drops it to 0, stops the acquisition and returns true. With a
// count of 0 it also goes ahead, which covers an acquisition nobody held.
bool TransferSet::ReleaseScopeAcquisition()
{
    std::unique_ptr<status::ScopeAcquisition> released;
    {
        std::lock_guard guard(lock_);
        if (scopeAcquisitionHolds_ > 0 && --scopeAcquisitionHolds_ > 0)
            return false;
        released.swap(scopeAcquisition_);
    }
    // Stopped and destroyed after the lock is given back, so a thread that needs the set meanwhile
    // is not kept waiting by the stop.
    if (released != nullptr)
        released->Stop();
    return true;
}

bool TransferSet::HasTransfer(int index) const
{
    return Existing(index) != nullptr;
}

// Looks without creating and returns null for an index out of range. It takes the set's lock, so
// unlike the quick path of GetTransfer it may wait for a running operation.
ClassTransfer* TransferSet::Existing(int index) const
{
    std::lock_guard guard(lock_);
    return IsIndex(index) ? transfers_[static_cast<std::size_t>(index)].get() : nullptr;
}

ClassTransfer* TransferSet::GetTransfer(int index)
{
    if (!IsIndex(index))
        return nullptr;
    const auto slot = static_cast<std::size_t>(index);
    // A transfer made before is found without the set's lock, which an exchange on a worker holds
    // while it waits for the drive: asking for it never waits for a drive that answers slowly.
    if (ClassTransfer* made = made_[slot].load(std::memory_order_acquire))
        return made;
    std::lock_guard guard(lock_);
    // Another thread may have made the transfer while this one waited for the lock, and a call
    // nested in Create finds the transfer being built here.
    if (ClassTransfer* existing = transfers_[slot].get()) {
        made_[slot].store(existing, std::memory_order_release);
        return existing;
    }
    ClassTransfer* created = Create(index);
    // Runs after Create has loaded the drive configuration, because the follow-up reads the
    // sources and options from the model to decide which transfers are needed.
    if (created != nullptr && created->GetGroupId() == kDriveConfigurationGroup)
        RunDriveConfigurationFollowUp();
    // The release store pairs with the acquire load above, so a thread that gets the pointer
    // without the lock also sees the writes made before it. After a failed creation the slot holds
    // null and the next request tries again.
    made_[slot].store(transfers_[slot].get(), std::memory_order_release);
    return created;
}

ClassTransfer* TransferSet::Create(int index)
{
    if (factory_ == nullptr)
        return nullptr;
    std::unique_ptr<ClassTransfer> made = factory_->Create(index, drive_, host_);
    // The transfer's own group id is checked as well, since it indexes the array below and need
    // not equal the requested index.
    if (made == nullptr || !IsIndex(made->GetGroupId()))
        return nullptr;
    // Stored under its own group id at once, so that a dependency needing it back finds it.
    const int groupId = made->GetGroupId();
    ClassTransfer* transfer = made.get();
    transfers_[static_cast<std::size_t>(groupId)] = std::move(made);
    if (auto* signals = dynamic_cast<status::SignalsTransfer*>(transfer))
        signals->SetTransferSet(this);
    // Dependencies are made, and so loaded, before this transfer loads itself. In a cycle, the one
    // that asks back receives a transfer that is not loaded yet.
    for (int dependency : transfer->GetDependencies())
        GetTransfer(dependency);
    // Transfers that convert signal samples get the drive's signals transfer.
    if (auto* converter = dynamic_cast<status::SignalsTransfer::SignalConverter*>(transfer))
        converter->SetSignalsTransfer(dynamic_cast<status::SignalsTransfer*>(GetTransfer(kSignalsGroup)));
    if (auto* user = dynamic_cast<ISignalUnitsUser*>(transfer))
        user->SetSignalUnits(dynamic_cast<status::SignalsTransfer*>(GetTransfer(kSignalsGroup)));
    // Copy 0 is loaded from the cache and then copied to the working copy, so a new transfer
    // starts without pending edits.
    transfer->FromCache(0);
    transfer->Sync();
    PublishParts(groupId);
    FollowCountSizes();
    return transfer;
}

void TransferSet::FollowCountSizes()
{
    // Reads the slots directly instead of calling GetTransfer: transfers that do not exist yet are
    // passed over, not created. The caller holds the set's lock.
    for (int index : {kWorkingUnitsGroup, kPositionIndicationGroup, kVelocityIndicationGroup})
        if (ClassTransfer* kept = transfers_[static_cast<std::size_t>(index)].get())
            kept->FollowCountSize();
}

void TransferSet::RunDriveConfigurationFollowUp()
{
    EnsureTransfer(kControlBoardGroup);
    // The firmware transfer is synced only if something has already made it; it is not created for
    // this.
    if (ClassTransfer* firmware = Existing(kControlBoardFirmwareGroup))
        firmware->Sync();
    CreateSourceTransfers();
    const auto& configuration = Model().GetControl().driveConfiguration;
    for (int option = 0; option < static_cast<int>(kDriveOptionTransfers.size()); ++option) {
        const int needed = kDriveOptionTransfers[static_cast<std::size_t>(option)];
        // For example, active option 7 brings the thermistor group 49, options 0 to 2 share the
        // capture group 8, and options 3 to 6 bring nothing.
        if (configuration.IsOptionActive(option) && needed != kNoTransfer)
            EnsureTransfer(needed);
    }
    EnsureTransfer(kPDIODeviceGroup);
}

int TransferSet::TransferForSourceKind(int kind)
{
    // The kind indexes the table directly, so one outside 0 to 16 is answered with kNoTransfer.
    // Kind 5, for instance, gives the PWM source group 42.
    if (kind < 0 || kind >= static_cast<int>(kSourceKindTransfers.size()))
        return kNoTransfer;
    return kSourceKindTransfers[static_cast<std::size_t>(kind)];
}

int TransferSet::TransferForDriveOption(int option)
{
    if (option < 0 || option >= static_cast<int>(kDriveOptionTransfers.size()))
        return kNoTransfer;
    return kDriveOptionTransfers[static_cast<std::size_t>(option)];
}

// Goes through the drive-level sources first and then through those of both command
// configurations, making the transfer each kind needs. The groups that do not depend on a source
// come last.
void TransferSet::CreateSourceTransfers()
{
    std::lock_guard guard(lock_);
    const auto& configuration = Model().GetControl().driveConfiguration;
    for (int slot = 0; slot < model::DriveConfiguration::kSourceCount; ++slot) {
        const int kind = configuration.GetControlSource(slot).GetKind();
        if (kind == model::control::SourceKind::None)
            continue;
        if (kind == model::control::SourceKind::AnalogInput) {
            // Only the analog input of slot 4 has a transfer of its own.
            if (slot == 4)
                EnsureTransfer(kAnalogSourceGroup);
            continue;
        }
        if (const int index = TransferForSourceKind(kind); index != kNoTransfer)
            EnsureTransfer(index);
    }
    for (int command = 0; command < 2; ++command) {
        const auto& commandConfiguration = configuration.GetConfiguration(command);
        for (int slot = 0; slot < model::DriveConfiguration::kSourceCount; ++slot) {
            const int kind = commandConfiguration.GetSource(slot).GetKind();
            if (kind == model::control::SourceKind::None)
                continue;
            const int index = TransferForSourceKind(kind);
            if (index == kNoTransfer)
                continue;
            // A transfer that already exists is reloaded only for slot 0, the slot whose source
            // CommandTransfersToCache stores; for other slots it is left alone.
            if (Existing(index) == nullptr)
                EnsureTransfer(index);
            else if (slot == 0)
                Refresh(index);
        }
    }
    for (int index : kConfigurationTransfers)
        EnsureTransfer(index);
}

void TransferSet::Refresh(int index)
{
    ClassTransfer* transfer = GetTransfer(index);
    if (transfer == nullptr)
        return;
    // The answer has to be taken before Sync, which makes the copies agree and removes the
    // difference. Subscribers are told afterwards, when both copies hold the loaded values.
    const bool changed = transfer->FromCache(0);
    transfer->Sync();
    PublishParts(index);
    if (changed)
        Notify(index, kEventFromCache);
}

// False can mean a missing transfer, a failed store or a subscriber that ended the notification.
// Subscribers hear nothing of a failed store.
bool TransferSet::StoreExisting(int index)
{
    ClassTransfer* transfer = Existing(index);
    if (transfer == nullptr)
        return false;
    const bool stored = transfer->ToCache(false, true);
    PublishParts(index);
    return stored && Notify(index, kEventToCache);
}

bool TransferSet::TransferToCache(int index, bool writeEachParameter, bool wait)
{
    std::lock_guard guard(lock_);
    // Storing does not create a transfer: a group nobody has opened has no edits to write, and the
    // call returns false.
    ClassTransfer* transfer = Existing(index);
    if (transfer == nullptr)
        return false;
    // The working copy's edits of the events (a latch cleared) are published even when the write
    // failed: they are what the model holds.
    const bool stored = transfer->ToCache(writeEachParameter, wait);
    PublishParts(index);
    return stored && Notify(index, kEventToCache);
}

bool TransferSet::TransferFromCache(int index, int model)
{
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    if (transfer == nullptr)
        return false;
    // Without a Sync here, unlike in Refresh: the working copy may go on differing, and
    // subscribers hear of it when it does.
    const bool changed = transfer->FromCache(model);
    PublishParts(index);
    if (changed)
        Notify(index, kEventFromCache);  // a refusal does not undo the load
    return changed;
}

bool TransferSet::ExchangeTransfer(int index, bool wait)
{
    // Held for the whole exchange, including any wait for the drive. That is why GetTransfer and
    // RefreshParts have ways around this lock.
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    return transfer != nullptr && transfer->Exchange(wait);
}

// The lock covers only the preparation. The returned read is run later without the set, and
// TakeLiveValues then brings the values into the model. Without a transfer the read is empty, and
// running it succeeds at once.
LiveRead TransferSet::PrepareLiveRead(int index)
{
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    return transfer != nullptr ? transfer->PrepareLiveRead() : LiveRead();
}

void TransferSet::TakeLiveValues(int index)
{
    std::lock_guard guard(lock_);
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->TakeLiveValues();
}

void TransferSet::SyncTransfer(int index)
{
    std::lock_guard guard(lock_);
    if (ClassTransfer* transfer = GetTransfer(index)) {
        transfer->Sync();
        PublishParts(index);
    }
}

// The flag is the index of the model copy the transfer is to work on. Operations such as ToCache
// choose a copy themselves and may change it again.
void TransferSet::SetTransferFlag(int index, int flag)
{
    std::lock_guard guard(lock_);
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->SelectModel(flag);
}

bool TransferSet::Notify(int index, int event)
{
    std::lock_guard guard(lock_);
    // Done before the handlers run, so they find the count sizes already followed. A mere change
    // in the working model does not call for it.
    if (event == kEventToCache || event == kEventFromCache)
        FollowCountSizes();
    // A copy: a handler may subscribe or unsubscribe while the event goes round.
    const auto subscribers = subscribers_;
    for (const auto& [subscriber, indexes] : subscribers) {
        if (std::find(indexes.begin(), indexes.end(), index) == indexes.end())
            continue;
        // Checks only that the subscriber is still registered, which keeps a handler that was
        // removed, and perhaps destroyed, from being called. The list of indexes is the one from
        // the start of the event.
        if (!subscribers_.contains(subscriber))
            continue;  // left during this event
        // An unknown event reaches no handler and ends at the first interested subscriber with
        // false. Without an interested subscriber the result is true.
        bool goOn = false;
        switch (event) {
            case kEventChanged: goOn = subscriber->OnTransferChanged(index); break;
            case kEventToCache: goOn = subscriber->OnTransferredToCache(index); break;
            case kEventFromCache: goOn = subscriber->OnTransferredFromCache(index); break;
            default: break;
        }
        if (!goOn)
            return false;
    }
    return true;
}

void TransferSet::Subscribe(ITransferSubscriber* subscriber, std::span<const int> indexes)
{
    if (indexes.empty())
        return;
    std::lock_guard guard(lock_);
    auto& list = subscribers_[subscriber];
    // Subscriptions are not counted: asking twice for a group leaves one entry, and a single
    // Unsubscribe ends it.
    for (int index : indexes)
        if (std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
}

void TransferSet::Unsubscribe(ITransferSubscriber* subscriber, std::span<const int> indexes)
{
    std::lock_guard guard(lock_);
    auto found = subscribers_.find(subscriber);
    if (found == subscribers_.end())
        return;
    auto& list = found->second;
    for (int index : indexes)
        std::erase(list, index);
    // An entry without indexes is dropped, so Notify's check for a registered subscriber also sees
    // that it has left.
    if (list.empty())
        subscribers_.erase(found);
}

void TransferSet::Unsubscribe(ITransferSubscriber* subscriber)
{
    std::lock_guard guard(lock_);
    subscribers_.erase(subscriber);
}

void TransferSet::UnsubscribeEverywhere(ITransferSubscriber* subscriber)
{
    Registry& registry = TheRegistry();
    // The shared pointers keep each set alive until it has been asked, even if Remove drops it
    // from the registry meanwhile.
    std::vector<std::shared_ptr<TransferSet>> sets;
    {
        std::lock_guard guard(registry.lock);
        for (const auto& [drive, set] : registry.sets)
            if (set != nullptr)
                sets.push_back(set);
    }
    // Asked outside the registry lock: a set that makes a transfer takes its own lock first and
    // the registry's after it, so the two are never taken the other way round.
    for (const std::shared_ptr<TransferSet>& set : sets)
        set->Unsubscribe(subscriber);
}

bool TransferSet::CommandTransfersToCache()
{
    std::lock_guard guard(lock_);
    bool ok = true;
    const auto& configuration = Model().GetControl().driveConfiguration;
    for (int command = 0; command < 2; ++command) {
        const int index = TransferForSourceKind(configuration.GetConfiguration(command).GetSource(0).GetKind());
        if (index == kNoTransfer || index == kFeedbackGroup)
            continue;
        // StoreExisting stands left of the &&, so each group is stored even after an earlier one
        // failed; the result is true only if all succeeded.
        ok = StoreExisting(index) && ok;
    }
    for (int index : kCommandTransfers)
        ok = StoreExisting(index) && ok;
    return ok;
}

// A null source, or a kind without a transfer, has nothing to store and counts as success. No
// parts are published, since none of the groups in kSourceKindTransfers is one that PublishParts
// serves.
bool TransferSet::SourceTransferToCache(const model::control::ControlSource* source)
{
    if (source == nullptr)
        return true;
    const int index = TransferForSourceKind(source->GetKind());
    if (index == kNoTransfer)
        return true;
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    if (transfer == nullptr || !transfer->ToCache(false, true))
        return false;
    return Notify(index, kEventToCache);
}

void TransferSet::ReloadSourceTransfers()
{
    std::lock_guard guard(lock_);
    // The drive configuration is reloaded first because the slots below are read from it;
    // otherwise the transfers of the previous sources would be refreshed.
    Refresh(kDriveConfigurationGroup);
    Refresh(kPolePhaseSourceGroup);
    const auto& configuration = Model().GetControl().driveConfiguration;
    for (int slot : kReloadedSourceSlots) {
        const int kind = configuration.GetControlSource(slot).GetKind();
        if (kind == model::control::SourceKind::None)
            continue;
        if (const int index = TransferForSourceKind(kind); index != kNoTransfer)
            Refresh(index);
    }
}

void TransferSet::GetModelWordPair(int index, int valueId, int field, std::uint32_t& low, std::uint32_t& high)
{
    std::lock_guard guard(lock_);
    short min = 0;
    short max = 0;
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->GetIntRange(valueId, field, min, max);
    // The cast to 16 bits stops the sign from spreading into the upper half: a minimum of -5
    // becomes 65531 (0xFFFB), not 0xFFFFFFFB. The caller has to turn it back into a signed value.
    low = static_cast<std::uint16_t>(min);
    high = static_cast<std::uint16_t>(max);
}

void TransferSet::GetModelValueInfo(int index, int valueId, int parameter, double& step, double& min, double& max)
{
    std::lock_guard guard(lock_);
    // Zeroed first, so the caller gets defined values even when the group has no transfer.
    step = min = max = 0.0;
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->GetRange(valueId, parameter, step, min, max);
}

void TransferSet::GetFieldWordPair(int index, int objectId, int parameter, int field, std::uint32_t& low,
                                   std::uint32_t& high)
{
    std::lock_guard guard(lock_);
    // These limits are unsigned already and widen without a cast, unlike the signed ones in
    // GetModelWordPair.
    unsigned short min = 0;
    unsigned short max = 0;
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->GetFieldRange(objectId, parameter, field, min, max);
    low = min;
    high = max;
}

void TransferSet::GetWordPair(int index, int objectId, int parameter, std::uint32_t& low, std::uint32_t& high)
{
    std::lock_guard guard(lock_);
    unsigned short min = 0;
    unsigned short max = 0;
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->GetParameterRange(objectId, parameter, min, max);
    low = min;
    high = max;
}

void TransferSet::GetValueInfo(int index, int objectId, int parameter, double& step, double& min, double& max)
{
    std::lock_guard guard(lock_);
    step = min = max = 0.0;
    if (ClassTransfer* transfer = GetTransfer(index))
        transfer->GetScaledLimits(objectId, parameter, step, min, max);
}

double TransferSet::ConvertValue(int index, int objectId, int parameter, double value)
{
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    // Without a transfer the result is 0.0, not the value passed in, so it cannot be told from a
    // converted zero.
    return transfer != nullptr ? transfer->GetDisplayValue(objectId, parameter, value) : 0.0;
}

double TransferSet::GetScale(int index, int objectId, int parameter)
{
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    // 0.0 means that there is no transfer; a caller that divides by the scale has to check for it.
    return transfer != nullptr ? transfer->GetScale(objectId, parameter) : 0.0;
}

const config::FixedPointFormat* TransferSet::GetFormat(int index, int objectId, int parameter)
{
    std::lock_guard guard(lock_);
    ClassTransfer* transfer = GetTransfer(index);
    return transfer != nullptr ? transfer->GetFormat(objectId, parameter) : nullptr;
}

}  // namespace jov::motion::drive::transfer
