/*
 * Tracks what a drive session knows about its copies of the configuration, which access it has to
 * the drive, and the objects made on the drive's controller. In status_, a false cell means that
 * the column's group lags behind the row's; changes clear cells, while uploads, downloads, storing
 * and saving set them again. Whole-drive operations run on the controller first and touch the
 * table after they succeed. After a restart the drive is read again and the drive objects are
 * released, so that the getters fetch new ones on the next call. ReleaseDrive disconnects, then
 * drops those objects, then the controller.
 */
#include "app/session/DriveSession.h"

#include "app/session/DriveAccessClaim.h"

#include "config/cache/ObjectIds.h"
#include "channel/Channel.h"
#include "channel/ChannelFactory.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferGroups.h"
#include "programs/MotionCache.h"
#include "programs/ProgramPacker.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace jov::mfcext::mvc {

namespace {

using jov::motion::drive::config::kAccessControl;
constexpr int kAccessLevelParameter = 1;

// The access level the drive is told for each access state (parameter 1 of the access-control
// object). Parameter 0 holds the drive's link routing, which the session never changes.
constexpr std::array<std::uint16_t, 4> kAccessLevels = {0, 1, 2, 3};

// The drive's storage areas: data storage and the packed motion programs.
constexpr int kDataStorageArea = 0;
constexpr int kMotionStorageArea = 2;
// From this protocol index on the data storage is kept as storage records.
constexpr int kFirstStorageRecordIndex = 15;

}  // namespace

// --- holders of the drive objects

std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>>& DriveObjectsHolders::Entries()
{
    static std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>> entries;
    return entries;
}

void DriveObjectsHolders::Add(DriveSession& session, IDriveObjectsHolder& holder)
{
    auto& entries = Entries();
    const std::pair<DriveSession*, IDriveObjectsHolder*> entry{&session, &holder};
    // Registering the same pair twice has no effect, so a holder may call this whenever it takes
    // objects.
    if (std::find(entries.begin(), entries.end(), entry) == entries.end())
        entries.push_back(entry);
}

void DriveObjectsHolders::Remove(IDriveObjectsHolder& holder)
{
    // A holder may be listed under several sessions; all its pairs go at once.
    std::erase_if(Entries(), [&holder](const auto& entry) { return entry.second == &holder; });
}

void DriveObjectsHolders::TellRelease(DriveSession& session)
{
    // Taken out first: a holder told may register again, or remove others.
    std::vector<IDriveObjectsHolder*> told;
    std::erase_if(Entries(), [&](const auto& entry) {
        if (entry.first != &session)
            return false;
        told.push_back(entry.second);
        return true;
    });
    for (IDriveObjectsHolder* holder : told)
        holder->LetGoOfDriveObjects(session);
}

void DriveObjectsHolders::Forget(DriveSession& session)
{
    // Pairs are matched by the session's address, so one left behind would also match a later
    // session created at the same address.
    std::erase_if(Entries(), [&session](const auto& entry) { return entry.first == &session; });
}

DriveSession::DriveSession()
{
    // Nothing lags at the start: a cell turns false only when a change is reported.
    for (auto& row : status_)
        row.fill(true);
}

DriveSession::~DriveSession()
{
    DriveObjectsHolders::Forget(*this);
}

// --- group status

void DriveSession::SetColumn(int group, bool current)
{
    // Writes the group's cell in every row, so passing true makes IsGroupCurrent true whichever
    // row had marked the group as lagging.
    for (auto& row : status_)
        row[static_cast<std::size_t>(group)] = current;
}

void DriveSession::MarkGroupChanged(int group)
{
    // An index outside the table is ignored and does not count as a change.
    if (group < 0 || group >= kGroupCount)
        return;
    ++changes_;
    // The changed group now has the newest content, so whatever marked it as lagging no longer
    // applies. Only the groups it feeds are marked below.
    SetColumn(group, true);
    // What travels on from the changed group: group -> groups it feeds.
    const auto stale = [this](int row, int fed) {
        // The cell is assigned, not just cleared: a fed group that is not present gets true, so it
        // does not show as waiting for data it cannot take.
        status_[static_cast<std::size_t>(row)][static_cast<std::size_t>(fed)] = !IsGroupPresent(fed);
    };
    switch (group) {
        // Example: with a drive connected and synchronized, a change in the parameter cache sets
        // that column to true, then clears the cells of kDriveWorking and kDriveNonVolatile in the
        // kParameterCache row. IsGroupCurrent then answers false for both until they are written
        // or stored.
        case kParameterCache:
            stale(kParameterCache, kDriveWorking);
            stale(kParameterCache, kDriveNonVolatile);
            break;
        case kStorageArea: stale(kStorageArea, kNonVolatileStorageArea); break;
        case kMotionStorage: stale(kMotionStorage, kNonVolatileMotionStorage); break;
        case kDriveWorking: stale(kDriveWorking, kDriveNonVolatile); break;
        default: break;
    }
}

// Reports an edit by the kind of data it touched. The marks go into row 0, where MarkSynchronized
// also settles the cache groups after an upload.
void DriveSession::RefreshGroupState(int kind)
{
    ++changes_;
    const auto stale = [this](int group) { status_[0][static_cast<std::size_t>(group)] = !IsGroupPresent(group); };
    switch (kind) {
        case kDriveParameters:
            stale(kParameterCache);
            stale(kDriveWorking);
            stale(kDriveNonVolatile);
            break;
        case kMotorParameters:
            stale(kParameterCache);
            stale(kMotorMark);
            break;
        case kDataBlocks: stale(kStorageArea); break;
        case kMotionPrograms: stale(kMotionStorage); break;
        default: break;
    }
    // Runs for every kind, also one the switch does not know: the project file lags behind the
    // edit if there is a project file.
    stale(kProjectFile);
}

bool DriveSession::IsGroupCurrent(int group) const
{
    // An unknown group counts as current, so a caller asking what is still to be written gets
    // nothing for it.
    if (group < 0 || group >= kGroupCount)
        return true;
    // One false cell is enough: a group is current only when no row is ahead of it.
    for (const auto& row : status_) {
        if (!row[static_cast<std::size_t>(group)])
            return false;
    }
    return true;
}

bool DriveSession::IsGroupPresent(int group) const
{
    return group >= 0 && group < kGroupCount && presence_[static_cast<std::size_t>(group)];
}

bool DriveSession::GetGroupCell(int row, int group) const
{
    // The at() calls throw std::out_of_range for a bad index, unlike IsGroupCurrent and
    // IsGroupPresent, which answer for one.
    return status_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(group));
}

bool DriveSession::InitPresence()
{
    const bool projectGroups = HasProjectGroups();
    presence_[kSessionGroup] = true;
    for (int group : {kProjectFile, kParameterCache, kStorageArea, kMotionStorage})
        presence_[static_cast<std::size_t>(group)] = projectGroups;
    return projectGroups;
}

void DriveSession::MarkDriveGroupsCurrent()
{
    // Relies on the drive's groups standing next to each other in the enumeration: a group added
    // between these two is marked current here as well.
    for (int group = kDriveWorking; group <= kNonVolatileMotionStorage; ++group)
        SetColumn(group, true);
}

void DriveSession::MarkSynchronized(bool uploaded)
{
    ++changes_;
    for (int group : {kDriveWorking, kDriveNonVolatile, kNonVolatileStorageArea, kNonVolatileMotionStorage})
        presence_[static_cast<std::size_t>(group)] = true;
    // Must come before the single cells below: it sets whole columns to true and would wipe out
    // the mark on kDriveNonVolatile that a download leaves.
    MarkDriveGroupsCurrent();
    if (uploaded) {
        // After an upload the cache groups hold what the drive holds.
        for (int group : {kParameterCache, kStorageArea, kMotionStorage})
            status_[0][static_cast<std::size_t>(group)] = true;
        // The project file was not part of the upload, so it now lags until MarkProjectSaved sets
        // its column.
        status_[0][kProjectFile] = false;
    } else {
        // Downloaded parameters still have to be stored.
        status_[kParameterCache][kDriveNonVolatile] = false;
    }
}

void DriveSession::LogActivity(const std::string& text)
{
    if (motion::host::DriveController* controller = GetDriveController())
        controller->LogActivity("Session", text);
}

void DriveSession::MarkDriveHoldsProject()
{
    // Read before MarkSynchronized, which marks the project file as lagging and would hide that it
    // was saved.
    const bool saved = IsGroupCurrent(kProjectFile);
    // Nothing in the cache changed: what the user let go unsaved stays let go.
    const auto changes = changes_;
    MarkSynchronized(true);
    changes_ = changes;
    if (saved)
        MarkProjectSaved();
}

void DriveSession::ResetDriveState()
{
    accessState_ = kReadWrite;
    // The groups are made absent and then marked current, so a drive that is gone leaves none of
    // them waiting for data.
    for (int group : {kDriveWorking, kDriveNonVolatile, kNonVolatileStorageArea, kNonVolatileMotionStorage})
        presence_[static_cast<std::size_t>(group)] = false;
    MarkDriveGroupsCurrent();
}

void DriveSession::MarkStored()
{
    for (int group : {kDriveNonVolatile, kNonVolatileStorageArea, kNonVolatileMotionStorage})
        SetColumn(group, true);
}

void DriveSession::MarkProjectSaved()
{
    SetColumn(kProjectFile, true);
}

// --- access

bool DriveSession::SetAccessMode(int state)
{
    accessRefusal_.clear();
    // The claim is needed only to edit a ready drive. Any other state, or a drive that is not
    // ready, gives it up so that another program can take it.
    if (state != kReadWrite || !IsDriveReady()) {
        accessClaim_.reset();
    } else if (accessClaim_ == nullptr) {
        long holder = 0;
        // Null means only that another program holds the lock. Where the lock file cannot be used,
        // Take still hands out a claim without a lock, and access goes on.
        accessClaim_ = DriveAccessClaim::Take(DriveKey(), holder);
        if (accessClaim_ == nullptr) {
            accessRefusal_ = "Another program on this computer" +
                             (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                             " holds Read/Write access to this drive: two programs editing one drive each show "
                             "values the other has changed.\nConnect Read-Only, or disconnect the drive there "
                             "first.";
            LogActivity(accessRefusal_);
            // Returns before accessState_ is touched, so a refused request leaves the session in
            // the state it had.
            return false;
        }
    }
    // Kept also when the drive is not ready: nothing is written then, and ReconnectDrive passes
    // this state in again once the drive runs.
    accessState_ = state;
    if (!IsDriveReady())
        return true;
    return WriteAccessControl(state);
}

void DriveSession::ReleaseAccessClaim()
{
    // The claim is shared within the program, so the lock goes only when the last session holding
    // it lets go.
    accessClaim_.reset();
}

std::string DriveSession::DriveKey()
{
    motion::host::DriveController* controller = GetDriveController();
    motion::drive::IDriveConnector* connector = controller != nullptr ? controller->GetActiveConnector(0) : nullptr;
    const motion::fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    if (channel == nullptr)
        return {};
    std::string address;
    channel->GetAddressText(address);
    // One computer may reach several drives at one IP address, each on a port of its own.
    if (const auto* ethernet = dynamic_cast<const motion::fieldbus::EthernetChannel*>(channel))
        address += ":" + std::to_string(ethernet->GetPort());
    // Example: channel type 2, address text "A", port 5000 and node 1 give "2 A:5000 node 1".
    // Programs compare drives by this text, so changing its form makes programs with the old and
    // the new form miss each other's claims.
    return std::to_string(channel->GetType()) + " " + address + " node " + std::to_string(connector->GetNodeAddress());
}

bool DriveSession::WriteAccessControl(int state)
{
    motion::host::HostResources* resources = GetHostResources();
    motion::drive::config::CacheEditor* editor = GetCacheEditor();
    // Nothing to write counts as success: no resources, no editor, or a state without an access
    // level. False is kept for a write that was tried and failed.
    if (resources == nullptr || editor == nullptr || state < 0 || state >= static_cast<int>(kAccessLevels.size()))
        return true;
    // The controller cannot be null here, since GetHostResources returns resources only when there
    // is one.
    motion::drive::IDriveConnector* connector = GetDriveController()->GetActiveConnector(0);
    // The access-control object is not written over a fieldbus.
    if (connector == nullptr || connector->UsesCANopen() != 0)
        return true;
    if (!resources->GetConfigVersion()->FindParameter(kAccessControl, kAccessLevelParameter))
        return true;
    // The level goes into the cache first, because the transfer below is given only the object and
    // parameter, not a value.
    if (!editor->setValue<std::uint16_t>(kAccessControl, kAccessLevelParameter,
                                         kAccessLevels[static_cast<std::size_t>(state)]))
        return false;
    motion::host::ChannelResources* link = resources->GetLink(resources->SelectLink(0));
    if (link == nullptr)
        return false;
    // Only the access level travels: the link routing of parameter 0 stays the drive's.
    motion::host::comm::ObjectRequester requester = link->CreateRequester();
    return requester.TransferParameter(kAccessControl, kAccessLevelParameter, false, true);
}

bool DriveSession::IsConnected()
{
    motion::host::DriveController* controller = GetDriveController();
    return controller != nullptr && controller->IsConnected();
}

bool DriveSession::IsDriveReady()
{
    // A drive in its boot loader is connected, but holds no configuration to read, edit or store.
    constexpr int kApplicationRunMode = 1;
    // IsConnected has to be asked first: it also covers a missing controller, which the second
    // call would dereference.
    return IsConnected() && GetDriveController()->GetRunMode() == kApplicationRunMode;
}

bool DriveSession::IsDriveEditable()
{
    return IsDriveReady() && accessState_ == kReadWrite;
}

// --- per-drive objects

motion::host::HostResources* DriveSession::GetHostResources()
{
    motion::host::DriveController* controller = GetDriveController();
    return controller != nullptr ? motion::host::HostResources::Find(controller) : nullptr;
}

motion::drive::config::CacheEditor* DriveSession::GetCacheEditor()
{
    motion::host::HostResources* resources = GetHostResources();
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

motion::host::ChannelResources* DriveSession::GetLink(int preferred)
{
    motion::host::HostResources* resources = GetHostResources();
    // Resources without a cache editor count as no link, so a caller that gets a link can rely on
    // both.
    if (resources == nullptr || resources->GetCacheEditor() == nullptr)
        return nullptr;
    return resources->GetLink(resources->SelectLink(preferred));
}

bool DriveSession::ReloadMotionStorage()
{
    // A drive not connected, or whose motion storage was never read, has nothing to read again.
    if (!IsConnected())
        return true;
    motion::host::comm::BlockStoreExchange* area = GetDriveController()->GetStoreExchange(kMotionStorageArea);
    return area == nullptr || (area->Initialize() && area->Refresh());
}

bool DriveSession::ReloadStorageArea()
{
    if (!IsConnected())
        return true;
    motion::host::HostResources* resources = GetHostResources();
    // The data storage is read in one of two ways: at protocol index 14 it is a block store,
    // refreshed through its exchange; at 15 it is an object, transferred over a link.
    if (resources->GetProtocolIndex() < kFirstStorageRecordIndex) {
        motion::host::comm::BlockStoreExchange* area = GetDriveController()->GetStoreExchange(kDataStorageArea);
        return area == nullptr || (area->Initialize() && area->Refresh());
    }
    motion::host::ChannelResources* link = GetLink(0);
    if (link == nullptr)
        return false;
    motion::host::comm::ObjectRequester requester = link->CreateRequester();
    return requester.TransferObject(motion::drive::config::kFileTransferStructs, true, true);
}

motion::drive::transfer::TransferSet* DriveSession::GetTransferSet()
{
    // The set is fetched on first use and kept until ReleaseDriveObjects clears the pointer. The
    // count rises with each fetch, so it tells a replaced set apart even if the new one has the
    // same address.
    if (transferSet_ == nullptr && GetDriveController() != nullptr) {
        transferSet_ = motion::drive::transfer::TransferSet::Get(GetDriveController());
        ++transferSetCount_;
    }
    return transferSet_;
}

std::shared_ptr<motion::drive::model::DriveModel> DriveSession::GetDriveModel0()
{
    return motion::drive::model::GetDriveModel(GetDriveController(), motion::drive::model::kReferenceModel);
}

std::shared_ptr<motion::drive::model::DriveModel> DriveSession::GetDriveModel1()
{
    return motion::drive::model::GetDriveModel(GetDriveController(), motion::drive::model::kWorkingModel);
}

motion::host::control::MotionEngineCommander* DriveSession::GetMotionEngineCommander()
{
    motion::host::DriveController* controller = GetDriveController();
    if (controller == nullptr)
        return nullptr;
    // The commander keeps the set and the model it was made with: a replaced one makes a new one.
    if (motionEngine_ != nullptr &&
        (motionEngine_->GetController() != controller || motionEngine_->GetTransferSet() != GetTransferSet() ||
         motionEngine_->GetDriveModel() != GetDriveModel1().get()))
        motionEngine_.reset();
    if (motionEngine_ == nullptr)
        motionEngine_ = std::make_unique<motion::host::control::MotionEngineCommander>(controller);
    return motionEngine_.get();
}

motion::drive::programs::MotionCache* DriveSession::GetMotionCache()
{
    motion::host::DriveController* controller = GetDriveController();
    if (controller == nullptr)
        return nullptr;
    motion::drive::programs::ProgramPacker::ForDrive(controller);
    auto& cache = motion::drive::programs::MotionCache::ForDrive(controller);
    // Undone in ReleaseDriveObjects, which takes the cache off the area's consumers before
    // releasing it.
    jov::persist::storagearea::StorageAreaRegistry::GetArea(controller).AddConsumer(&cache);
    return &cache;
}

DriveSession::AutoTuneResultsPtr DriveSession::FindAutoTuneResults(int key) const
{
    // Null when no results were stored under the key; storing again under a key replaces the
    // earlier results.
    const auto found = autoTuneResults_.find(key);
    return found != autoTuneResults_.end() ? found->second : nullptr;
}

void DriveSession::StoreAutoTuneResults(int key, AutoTuneResultsPtr results)
{
    autoTuneResults_[key] = std::move(results);
}

// --- whole-drive operations

bool DriveSession::UploadFromDrive()
{
    motion::host::DriveController* controller = GetDriveController();
    // Only the answer 1 counts as a full upload. On any other the table keeps its marks, so groups
    // that lag are not shown as current.
    if (controller == nullptr || !controller->IsConnected() || controller->UploadAll() != 1)
        return false;
    MarkSynchronized(true);
    return true;
}

bool DriveSession::DownloadToDrive()
{
    motion::host::DriveController* controller = GetDriveController();
    if (controller == nullptr || !controller->IsConnected() || controller->Restore(false) == 0)
        return false;
    MarkSynchronized(false);
    return true;
}

bool DriveSession::SaveProject()
{
    motion::host::DriveController* controller = GetDriveController();
    // A project without a name is not saved. RebootAndReread clears the name, so saving needs a
    // new one after a restart.
    if (controller == nullptr || name_.empty() || !controller->SaveProject(name_))
        return false;
    MarkProjectSaved();
    return true;
}

bool DriveSession::RebootDrive()
{
    bool reconnected = false;
    // The new address is worked out while the arguments are evaluated, that is before the reset,
    // when the link and the transfer set can still be used.
    const bool uploaded = RebootAndReread(reconnected, AddressAfterRestart());
    if (reconnected)
        AdoptRereadDrive();
    // Both are needed: RebootAndReread also returns true when the reset was accepted but the drive
    // did not answer again.
    return uploaded && reconnected;
}

// There are three outcomes. False with reconnected false: the drive was not reset. True with
// reconnected false: it was reset but not reached again. Reconnected true: the return value tells
// whether the configuration was read.
bool DriveSession::RebootAndReread(bool& reconnected, const RestartAddress& addressAfterRestart)
{
    reconnected = false;
    name_.clear();
    motion::host::DriveController* controller = GetDriveController();
    if (controller == nullptr)
        return false;
    motion::drive::IDriveConnector* connector = controller->GetActiveConnector(1);
    if (connector == nullptr || !controller->ResetDrive())
        return false;
    // Blocks the calling thread, giving the drive time to restart before the first attempt to
    // connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(rebootWaitMs_));
    // An exception counts as a failed attempt, so that the old address still gets its turn.
    const auto connect = [connector] {
        try {
            return connector->Connect();
        } catch (const std::exception&) {
            return false;
        }
    };
    // A drive that took up a new address answers only that one; one that did not (its address
    // does not reach this link) still answers the old one.
    const int linkAddress = connector->GetNodeAddress();
    auto* ethernet = dynamic_cast<motion::fieldbus::EthernetChannel*>(connector->GetChannel());
    const std::uint32_t linkIp = ethernet != nullptr ? ethernet->GetAddress() : 0;
    // Example: the link uses node 1 and the stored settings say 5. Node 5 is tried first; if it
    // does not answer, the link goes back to node 1 and connects once more. With equal addresses
    // only the second step runs.
    const bool newNode = addressAfterRestart.node && *addressAfterRestart.node != linkAddress;
    const bool newIp = ethernet != nullptr && addressAfterRestart.ip && *addressAfterRestart.ip != linkIp;
    bool connected = false;
    if (newNode || newIp) {
        if (newNode)
            connector->SetNodeAddress(*addressAfterRestart.node);
        if (newIp)
            ethernet->SetAddress(*addressAfterRestart.ip);
        connected = connect();
        if (!connected) {
            // The link needs its old address back before the next attempt, and keeps it if that
            // fails too.
            connector->SetNodeAddress(linkAddress);
            if (newIp)
                ethernet->SetAddress(linkIp);
        }
    }
    // The drive took the reset: one that is not reached again was reset all the same.
    if (!connected && !connect())
        return true;
    reconnected = true;
    SetAccessMode(kReadWrite);
    return controller->UploadAll() == 1;
}

DriveSession::RestartAddress DriveSession::AddressAfterRestart()
{
    namespace channel_type = motion::fieldbus::channel_type;
    motion::host::DriveController* controller = GetDriveController();
    motion::drive::IDriveConnector* connector = controller != nullptr ? controller->GetActiveConnector(1) : nullptr;
    const motion::fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    // The prediction reads the cache, which stands for the drive's memory only while
    // kDriveNonVolatile is current. With settings not yet stored, the drive would restart with
    // others than the cache shows.
    if (channel == nullptr || !IsGroupCurrent(kDriveNonVolatile))
        return {};
    const int type = channel->GetType();
    // Serial links are told apart by node and Ethernet by IP address, so at most one of the two
    // fields is filled. For other channels the result is empty and the link keeps its address.
    const bool serialLine = type == channel_type::RS232 || type == channel_type::RS485;
    if (!serialLine && type != channel_type::Ethernet)
        return {};
    motion::drive::transfer::TransferSet* transfers = GetTransferSet();
    if (transfers == nullptr)
        return {};
    // The memory holds what the cache holds: the reference copy takes the network settings from it
    // (the answer tells whether the copies now differ, which does not matter here).
    transfers->TransferFromCache(motion::drive::transfer::kNetworkGroup, motion::drive::model::kReferenceModel);
    const std::shared_ptr<motion::drive::model::DriveModel> stored = GetDriveModel0();
    if (stored == nullptr)
        return {};
    const motion::drive::model::Network& network = stored->GetProtocol().network;
    RestartAddress address;
    // Node 0 is no address a link can open with, nor is IP address 0.
    if (serialLine && network.CarriesSerialLink() && network.address > 0)
        address.node = network.address;
    if (!serialLine && network.UsesCommunicationTwo() &&
        network.GetType() != motion::drive::model::NetworkType::EtherCAT && network.ipAddress != 0)
        address.ip = network.ipAddress;
    return address;
}

// Opens the session's link, restores the access mode and uploads. Each failure sets the error
// text. Marking the groups and releasing the old drive objects is not done here but in
// AdoptRereadDrive.
bool DriveSession::ReconnectDrive(std::string& error)
{
    error.clear();
    motion::host::DriveController* controller = GetDriveController();
    constexpr int kSessionLink = 1;
    motion::drive::IDriveConnector* connector =
        controller != nullptr ? controller->GetConnector(kSessionLink) : nullptr;
    if (connector == nullptr || connector->GetChannel() == nullptr) {
        error = "The session has no link to the drive.";
        return false;
    }
    try {
        // An open link is kept as it is: whoever changed the firmware connected it again.
        if (!connector->Connect()) {
            error = "Could not open the connection to the drive.";
            return false;
        }
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    // A drive still in its boot loader has nothing to read but what connecting identified.
    if (controller->GetRunMode() != 1)
        return true;
    // Sends the mode the session had before. It also fails when another program has taken the
    // claim; accessRefusal_ then tells which.
    if (!SetAccessMode(accessState_)) {
        error = "Could not write the access mode to the drive.";
        return false;
    }
    if (controller->UploadAll() != 1) {
        error = "Could not read the drive's configuration.";
        return false;
    }
    return true;
}

// Marks the same cells as MarkSynchronized(true) but leaves changes_ alone, and drops the drive
// objects, which were made from the configuration before the restart.
void DriveSession::AdoptRereadDrive()
{
    for (int group : {kDriveWorking, kDriveNonVolatile, kNonVolatileStorageArea, kNonVolatileMotionStorage})
        presence_[static_cast<std::size_t>(group)] = true;
    MarkDriveGroupsCurrent();
    for (int group : {kParameterCache, kStorageArea, kMotionStorage})
        status_[0][static_cast<std::size_t>(group)] = true;
    status_[0][kProjectFile] = false;
    ReleaseDriveObjects();
}

void DriveSession::ReleaseDriveObjects()
{
    motion::host::DriveController* controller = GetDriveController();
    if (controller == nullptr)
        return;
    // Whatever still holds them (a window's commanders, a poll's worker) lets go first.
    DriveObjectsHolders::TellRelease(*this);
    motion::drive::transfer::TransferSet::Remove(controller);
    motion::drive::model::ReleaseDriveModels(controller);
    // The motion programs were read with the drive objects' scales: they are read again too, and a
    // later controller at the same address never finds another drive's programs.
    motion::drive::programs::ProgramPacker::ReleaseDrive(controller);
    // The storage area was given the cache's address, so the cache is taken off its consumers
    // before it is released on the next step.
    if (auto* cache = motion::drive::programs::MotionCache::FindForDrive(controller))
        jov::persist::storagearea::StorageAreaRegistry::GetArea(controller).RemoveConsumer(cache);
    motion::drive::programs::MotionCache::ReleaseDrive(controller);
    motionEngine_.reset();
    // Makes GetTransferSet fetch a new set and raise its count.
    transferSet_ = nullptr;
}

void DriveSession::ReleaseDrive()
{
    // If the drive does not disconnect, everything stays as it is, since the controller is still
    // in use.
    if (!Disconnect())
        return;
    // Has to come before the controller goes: the per-drive objects are looked up by the
    // controller's address.
    ReleaseDriveObjects();
    ReleaseDriveController();
    for (int group : {kParameterCache, kStorageArea, kMotionStorage})
        presence_[static_cast<std::size_t>(group)] = false;
}

}  // namespace jov::mfcext::mvc
