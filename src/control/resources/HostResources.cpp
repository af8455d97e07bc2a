/*
 * Keeps the HostResources of every drive in one process-wide registry keyed by the controller, and
 * runs the installing of configurations. Request handles come in through BindLink, which finds the
 * drive, takes the link's command set and worker and adds the configuration installed at that
 * moment. SetDriveVersion builds a complete VersionSet beside the installed one, fills it from the
 * drive and the old cache, and only then swaps the pointer. Three locks are in play: one for the
 * registry, and in each object one for the links and one for the installed pointer.
 */
#include "control/resources/HostResources.h"

#include "config/cache/ObjectIds.h"
#include "config/objects/migration/CacheMigration.h"

#include "comm/DefaultErrorPolicy.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/fields/FieldEditor_BitField.h"
#include "config/cache/ValueCache.h"
#include "config/commands/CANOpenCommandSet.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/sam/SAMStructRegistry.h"
#include "config/sam/SAMVersion.h"
#include "config/version/ProtocolVersions.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "channel/Channel.h"
#include "channel/ChannelFactory.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace jov::motion::host {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kAccessControl;
constexpr int kLastBootloaderIndex = 5;

// A local static exists from its first use, so the registry works however early a drive is
// created. The mutex is not recursive: code that holds it must not call Find.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

// Every drive's resources in creation order.
std::vector<HostResources*>& Registry()
{
    static std::vector<HostResources*> registry;
    return registry;
}

// Takes its lists by value because it sorts them. Order does not matter but repeats do: {A, B}
// equals {B, A}, while {A, A, B} does not equal {A, B}.
bool SameVariants(cfg::TargetVariantList a, cfg::TargetVariantList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Whether a drive read on connecting is the drive a version describes. A project file carries no
// run mode: it describes a drive running its application, so that run mode alone does not set the
// two apart, and a project opened with no drive keeps its values when the drive connects.
bool SameDrive(cfg::TargetVariantList a, cfg::TargetVariantList b)
{
    const auto application = [](const cfg::TargetVariant& pair) {
        return pair == cfg::TargetVariant(cfg::kTargetRunMode, cfg::kRunModeApplication);
    };
    // Only the application run mode is dropped, and from both copies. {application, X} against {X}
    // is thus the same drive, while {another run mode, X} against {X} is not, since that pair
    // stays in the list.
    std::erase_if(a, application);
    std::erase_if(b, application);
    return SameVariants(std::move(a), std::move(b));
}

// Whether a capability word names the devices an installed version was made for. Two drives of
// one model and firmware may carry other feedback hardware (an EnDat port on one, BiSS on the
// other); that shows only here.
bool SameCapabilities(const cfg::CapabilityInventory& installed, std::uint64_t capabilityWord)
{
    const cfg::CapabilityInventory reported(capabilityWord);
    if (installed.HasAnalogInput() != reported.HasAnalogInput())
        return false;
    // A negative count marks the end of the kinds. A count of zero does not stop the loop, so a
    // device that only the reported word names is still found: 0 against 1 returns false.
    for (int kind = 0; installed.GetDeviceCount(kind) >= 0; ++kind) {
        if (installed.GetDeviceCount(kind) != reported.GetDeviceCount(kind))
            return false;
    }
    return true;
}

// The request handles of every drive bind their links through the registry,
// afresh before each operation.
class RegistryRequesterResources : public comm::IRequesterResources {
public:
    LinkBindings BindLink(DriveController* driveKey, int linkIndex) override
    {
        // A drive without resources, or a link index other than 0 and 1, gives empty bindings
        // instead of an error.
        HostResources* resources = HostResources::Find(driveKey);
        ChannelResources* link = resources != nullptr ? resources->GetLink(linkIndex) : nullptr;
        if (link == nullptr)
            return {};
        // The request holds the configuration and the command set it was bound to until it ends.
        LinkBindings bindings;
        std::shared_ptr<cfg::CommandSet> commandSet = link->GetCommandSet();
        std::shared_ptr<cfg::CacheEditor> editor = resources->ShareCacheEditor();
        // Without an installed configuration the request still gets its command set and worker,
        // but no cache and no version.
        if (editor != nullptr) {
            bindings.valueCache = &editor->GetValueCache();
            bindings.configVersion = &editor->GetConfigVersion();
        }
        bindings.commandSet = commandSet.get();
        bindings.worker = link->GetRequestQueue();
        // The raw pointers set above point into these two shared objects. Moving the handles into
        // holds changes the owner and not the objects, so the pointers stay good for as long as
        // the bindings are kept.
        bindings.holds = {std::move(commandSet), std::move(editor)};
        return bindings;
    }

    bool ReadStorageRecords(DriveController* driveKey, int firstRecord) override
    {
        IStorageRecordTransfer* transfer = Transfer(driveKey);
        return transfer != nullptr && transfer->Read(firstRecord);
    }

    bool WriteStorageRecords(DriveController* driveKey) override
    {
        IStorageRecordTransfer* transfer = Transfer(driveKey);
        return transfer != nullptr && transfer->Write();
    }

private:
    // An unknown drive gives null silently. A known drive with no transfer installed also gives
    // null, but tells the user why through the drive's reporter, and does so again at each
    // attempt.
    static IStorageRecordTransfer* Transfer(DriveController* driveKey)
    {
        HostResources* resources = HostResources::Find(driveKey);
        IStorageRecordTransfer* transfer = resources != nullptr ? resources->GetStorageRecordTransfer() : nullptr;
        if (transfer == nullptr && resources != nullptr && driveKey->GetReporter() != nullptr)
            driveKey->GetReporter()->Report("Configuration Model",
                                            "The drive-storage records cannot be transferred: no storage-record "
                                            "transfer is installed.",
                                            drive::IDriveReporter::kFail);
        return transfer;
    }
};

// A link as a version still being installed sees it: the link's worker with
// a command set and cache of that version.
class PendingVersionResources : public comm::IRequesterResources {
public:
    // Keeps the target by reference, so the target must outlive this object, while the worker is
    // shared and cannot go away under it. A link without a channel description gets the JOVKalmir
    // command set.
    PendingVersionResources(cfg::CacheEditor& target, ChannelResources& link)
        : target_(target), worker_(link.GetRequestQueue())
    {
        if (link.GetChannelDescription() != nullptr && fieldbus::UsesCANopenCommands(link.GetChannelDescription()))
            commandSet_ = std::make_unique<cfg::CANOpenCommandSet>(&target.GetConfigVersion());
        else
            commandSet_ = std::make_unique<cfg::JOVKalmirCommandSet>(&target.GetConfigVersion());
        commandSet_->SetCacheEditor(&target);
    }

    LinkBindings BindLink(DriveController*, int) override
    {
        // The holds stay empty because nothing here is shared: the command set belongs to this
        // object and the cache to the version being built. This object must therefore outlive the
        // requests bound through it.
        return {commandSet_.get(), &target_.GetValueCache(), &target_.GetConfigVersion(), worker_, {}};
    }
    bool ReadStorageRecords(DriveController*, int) override { return false; }
    bool WriteStorageRecords(DriveController*) override { return false; }

private:
    cfg::CacheEditor& target_;
    std::shared_ptr<fieldbus::RequestWorker> worker_;
    std::unique_ptr<cfg::CommandSet> commandSet_;
};

}  // namespace

// One installed configuration. Its members go in reverse order: the editor refers to the cache
// and the version, the cache to the version.
struct HostResources::VersionSet {
    std::unique_ptr<cfg::ConfigVersion> version;
    std::unique_ptr<cfg::ValueCache> cache;
    std::unique_ptr<cfg::CacheEditor> editor;
};

// --- the registry

HostResources& HostResources::Create(DriveController* controller)
{
    // The constructor and destructor are private, so the registry's plain pointer is the owner
    // until Release deletes it. A second call for the same controller is not detected, and Find
    // would go on returning the older entry; call it once for each controller.
    auto* resources = new HostResources(controller);
    std::lock_guard lock(RegistryLock());
    Registry().push_back(resources);
    return *resources;
}

// The lock covers the search and not the use of the result. The pointer holds until Release is
// called for the same controller, so callers look it up again for each operation instead of
// storing it.
HostResources* HostResources::Find(const DriveController* controller)
{
    std::lock_guard lock(RegistryLock());
    for (HostResources* resources : Registry()) {
        if (resources->controller_ == controller)
            return resources;
    }
    return nullptr;
}

void HostResources::Release(DriveController* controller)
{
    std::lock_guard lock(RegistryLock());
    auto& registry = Registry();
    // A controller that was never registered, or was released before, is an error here, whereas
    // Find answers the same case with null.
    const auto found = std::find_if(registry.begin(), registry.end(),
                                    [controller](const HostResources* r) { return r->controller_ == controller; });
    if (found == registry.end())
        throw std::runtime_error("Releasing HostResources object failed. Error: Object not found.");
    HostResources* resources = *found;
    registry.erase(std::remove(registry.begin(), registry.end(), resources), registry.end());
    resources->ReleaseEverything();
    delete resources;
}

comm::IRequesterResources& HostResources::Requesters()
{
    static RegistryRequesterResources requesters;
    return requesters;
}

HostResources::HostResources(DriveController* controller) : controller_(controller)
{}

HostResources::~HostResources() = default;

void HostResources::ReleaseEverything()
{
    // The links are closed before the configuration is let go. Either slot may be empty, since a
    // link exists only once GetLink has been asked for it.
    for (auto& link : links_) {
        if (link != nullptr)
            link->Close();
        link.reset();
    }
    // The drive's transfer set and drive models are released by their own
    // layers, which key them by the same controller.
    Install(nullptr);
    samVersion_.reset();
    offlineProjectVersion_.reset();
    storageRecords_.reset();
}

// --- links

ChannelResources* HostResources::GetLink(int linkIndex)
{
    // kNoLink is 2 and so ends here, which lets callers pass the result of SelectLink straight on
    // and check only for null.
    if (linkIndex != 0 && linkIndex != 1)
        return nullptr;
    std::lock_guard lock(linkLock_);
    auto& link = links_[static_cast<std::size_t>(linkIndex)];
    // Created under the lock, so two threads asking for one index at the same time get the same
    // object. The lock is not recursive, so building a ChannelResources must not lead back to
    // GetLink or SelectLink.
    if (link == nullptr)
        link = std::make_unique<ChannelResources>(this, linkIndex, std::make_unique<comm::DefaultErrorPolicy>());
    return link.get();
}

int HostResources::SelectLink(int preferred)
{
    // Only the pointers are copied under the lock, so the links are questioned below without
    // holding it. Links not yet made stay null here; selecting does not create them.
    std::array<ChannelResources*, 2> links{};
    {
        std::lock_guard lock(linkLock_);
        links = {links_[0].get(), links_[1].get()};
    }
    ChannelResources* second = links[1];
    std::uint16_t flags = 0;
    const std::shared_ptr<VersionSet> installed = Installed();
    // The positions of the fields within the flags come from the installed version's access
    // control object. Without flags, a configuration or a bit-field editor the question is left
    // open, and the choice falls to the open links below.
    if (second != nullptr && second->ReadModeFlags(flags) && installed != nullptr) {
        const cfg::ObjectVersion* object = installed->version->FindObjectVersion(kAccessControl);
        const auto* editor = dynamic_cast<const cfg::FieldEditor_BitField<unsigned short>*>(
            object != nullptr ? object->FindFieldEditor(0) : nullptr);
        unsigned short first = 0;
        unsigned short secondField = 0;
        // Either field being non-zero is enough, and it overrides the caller's preference:
        // SelectLink(0) returns 1 when field 1 is 0 and field 2 is 1. A field the editor cannot
        // extract counts as not set.
        if (editor != nullptr && ((editor->GetField(1, flags, first) && first != 0) ||
                                  (editor->GetField(2, flags, secondField) && secondField != 0)))
            return 1;
    }
    // Turns any preference into an order of trial: 5 gives 1 and then 0, while 0 gives 0 and then
    // 1.
    const int first = preferred != 0 ? 1 : 0;
    for (const int index : {first, 1 - first}) {
        ChannelResources* link = links[static_cast<std::size_t>(index)];
        if (link != nullptr && link->IsOpen())
            return index;
    }
    return kNoLink;
}

bool HostResources::IsConnected() const
{
    // SelectLink is not const because it locks linkLock_, which is not mutable; hence the cast.
    // The preference passed makes no difference here, as either link will do.
    auto* self = const_cast<HostResources*>(this);
    return self->SelectLink(1) != kNoLink;
}

// Reads one parameter into the cache of the target, which may be a version not installed yet, so
// the installed cache is not the one written. False when no link is open, since GetLink then
// returns null.
bool HostResources::ReadParameter(cfg::CacheEditor& target, int objectId, int parameterId)
{
    const int linkIndex = SelectLink(1);
    ChannelResources* link = GetLink(linkIndex);
    if (link == nullptr)
        return false;
    // Declared before the requester, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the requester goes first.
    PendingVersionResources resources(target, *link);
    comm::ObjectRequester requester(&resources, controller_, linkIndex, link->ClonePolicy());
    return requester.TransferParameter(objectId, parameterId, true, true);
}

void HostResources::SetStorageRecordTransfer(std::unique_ptr<IStorageRecordTransfer> transfer)
{
    // Destroys the transfer installed before, so a pointer taken earlier from
    // GetStorageRecordTransfer must not be used after this.
    storageRecords_ = std::move(transfer);
}

int HostResources::GetProtocolIndex() const
{
    const std::shared_ptr<VersionSet> installed = Installed();
    return installed != nullptr ? installed->version->GetProtocolIndex() : -1;
}

// --- versions

std::shared_ptr<HostResources::VersionSet> HostResources::BuildVersionSet(const DriveVersionInfo& info)
{
    // Works on a set nobody else can see yet and leaves installed_ alone. The version is made
    // first, then the cache over it, then the editor over both, because each is handed references
    // to those before it.
    auto set = std::make_shared<VersionSet>();
    set->version =
        std::make_unique<cfg::ConfigVersion>(this, info.bootloader, info.protocol, info.targetVariants,
                                             info.capabilityWord, cfg::ConfigObjectCatalogue::Get().GetPrototypes());
    set->cache = std::make_unique<cfg::ValueCache>(*set->version);
    set->editor = std::make_unique<cfg::CacheEditor>(*set->version, *set->cache,
                                                     controller_ != nullptr ? controller_->GetReporter() : nullptr);
    // Throws when the drive cannot be read: the new set is then dropped and
    // the installed one stays.
    set->version->ReadFirmwareConfig(*set->editor);
    return set;
}

// Hands out a counted copy, so the caller can go on using the whole set after the lock is
// released, even when Install replaces it meanwhile.
std::shared_ptr<HostResources::VersionSet> HostResources::Installed() const
{
    std::lock_guard lock(versionLock_);
    return installed_;
}

void HostResources::Install(std::shared_ptr<VersionSet> set)
{
    // Declared outside the locked block so that the old set, if this is its last holder, is
    // destroyed after versionLock_ is free. Destroyed under the lock, it would hold up every
    // getter, and a getter called on the way would deadlock.
    std::shared_ptr<VersionSet> replaced;
    {
        std::lock_guard lock(versionLock_);
        replaced = std::exchange(installed_, std::move(set));
    }
    // The configuration replaced goes once the last request and transfer holding it let go, here
    // when none does.
}

cfg::ConfigVersion* HostResources::GetConfigVersion() const
{
    std::lock_guard lock(versionLock_);
    return installed_ != nullptr ? installed_->version.get() : nullptr;
}

cfg::ValueCache* HostResources::GetValueCache() const
{
    std::lock_guard lock(versionLock_);
    return installed_ != nullptr ? installed_->cache.get() : nullptr;
}

cfg::CacheEditor* HostResources::GetCacheEditor() const
{
    std::lock_guard lock(versionLock_);
    return installed_ != nullptr ? installed_->editor.get() : nullptr;
}

std::shared_ptr<cfg::CacheEditor> HostResources::ShareCacheEditor() const
{
    std::lock_guard lock(versionLock_);
    if (installed_ == nullptr)
        return nullptr;
    // This handle points at the editor but counts as a holder of the whole VersionSet, so the
    // cache and version the editor refers to live as long as it does.
    return std::shared_ptr<cfg::CacheEditor>(installed_, installed_->editor.get());
}

bool HostResources::SetDriveVersion(const DriveVersionInfo& info)
{
    // Accepts -1 and 0 to 5; -2 or 6 throws. This and the protocol check come before any change,
    // so an unsupported version leaves the installed one as it was.
    if (info.bootloader.index != -1 && (info.bootloader.index < 0 || info.bootloader.index > kLastBootloaderIndex))
        throw std::runtime_error("Bootloader Version is not supported: " + info.bootloader.name);
    if (info.protocol.index < cfg::kFirstProtocolVersion || info.protocol.index > cfg::kLastProtocolVersion)
        throw std::runtime_error("Drive Version is not supported: " + info.protocol.name);

    // Holding the old set here keeps its cache readable for the migration, whatever happens to
    // installed_.
    const std::shared_ptr<VersionSet> installed = Installed();
    if (installed != nullptr && SameDrive(installed->version->GetTargetVariants(), info.targetVariants)) {
        const cfg::ConfigVersion& version = *installed->version;
        // The version is kept only for the same feedback hardware: every connect takes the
        // drive's capabilities afresh.
        if (version.GetProtocolIndex() == info.protocol.index && version.GetBootloader().index != -1 &&
            SameCapabilities(version.GetCapabilities(), info.capabilityWord)) {
            offlineProjectVersion_.reset();
            return true;
        }
        std::shared_ptr<VersionSet> set = BuildVersionSet(info);
        // A failed migration throws before anything is replaced.
        MigrateCache(*installed, *set);
        Install(std::move(set));
    } else {
        // The first version, or one for a different drive, starts without values from the old
        // cache.
        Install(BuildVersionSet(info));
    }

    // Reached only when a new set was installed. The SAM version is rebuilt from the same protocol
    // index and variants, so that it matches that set.
    samVersion_ = std::make_unique<cfg::SAMVersion>(info.protocol.index, info.targetVariants);
    cfg::SAMStructRegistry::Instance().BuildVersion(*samVersion_);
    // Cleared first, so what was remembered of an earlier project cannot outlive its version. It
    // is filled again only for index -1 with no link open, the one state
    // HoldsOfflineProjectVersion can answer true for.
    offlineProjectVersion_.reset();
    if (info.bootloader.index == -1 && !IsConnected())
        offlineProjectVersion_ = info;
    return true;
}

bool HostResources::HoldsOfflineProjectVersion(const DriveVersionInfo& info)
{
    const std::shared_ptr<VersionSet> current = Installed();
    if (current == nullptr || !offlineProjectVersion_ || info.bootloader.index != -1 || IsConnected())
        return false;
    const DriveVersionInfo& installed = *offlineProjectVersion_;
    const auto sameProtocol = [](const cfg::ProtocolVersionDescriptor& a, const cfg::ProtocolVersionDescriptor& b) {
        return a.index == b.index && a.name == b.name && a.major == b.major && a.minor == b.minor && a.patch == b.patch;
    };
    // The last comparison asks the installed version itself, so the remembered description alone
    // is not enough. Variants are compared strictly here: unlike in SameDrive, a differing
    // application run mode counts.
    return sameProtocol(installed.protocol, info.protocol) && installed.capabilityWord == info.capabilityWord &&
           SameVariants(installed.targetVariants, info.targetVariants) &&
           SameVariants(current->version->GetTargetVariants(), info.targetVariants);
}

void HostResources::SetDriveVersion(const comm::DriveVersionRecord& record)
{
    // The record uses other names for the same things: its command set is the boot-loader version,
    // its hardware type the hardware version and its hardware value the options. The result is
    // dropped because it can only be true; failures leave as exceptions.
    DriveVersionInfo info;
    info.bootloader = record.commandSet;
    info.protocol = record.protocol;
    info.hardwareVersion = record.hardwareType;
    info.hardwareOptions = record.hardwareValue;
    info.targetVariants = record.variants;
    info.capabilityWord = record.capabilities;
    SetDriveVersion(info);
}

void HostResources::AddTargetVariants(std::uint16_t hardwareVersion, std::uint32_t hardwareOptions, int protocolIndex,
                                      cfg::TargetVariantList& variants)
{
    cfg::AddHardwareVariants(hardwareVersion, hardwareOptions, protocolIndex, variants);
}

void HostResources::MigrateCache(VersionSet& from, VersionSet& to)
{
    // Versions of one protocol index hold the same values: copying them is the whole migration.
    if (from.version->GetProtocolIndex() == to.version->GetProtocolIndex()) {
        // Taken when a version is rebuilt under the same protocol index, as when a drive replaces
        // its project file or reports other feedback hardware.
        cfg::CopyCommonValues(*from.cache, *to.version, *to.cache, *to.editor);
        return;
    }
    cfg::MigrateCache(*from.version, *from.cache, *from.editor, *to.version, *to.cache, *to.editor);
}

}  // namespace jov::motion::host
