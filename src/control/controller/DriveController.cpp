/*
 * Moves whole configurations between the host's cache and a drive, and runs the drive's own store,
 * restore and reset commands. Most operations put a value in the cache editor and have a requester
 * transfer that parameter, or read the drive's value into the cache the same way. The protocol
 * index decides which records, exchanges and command sequences apply. Upload, download and storing
 * share the block store exchanges, which EnsureStoreExchanges has to create before areas 0 and 2
 * are used.
 */
#include "control/controller/DriveController.h"

#include "config/cache/ObjectIds.h"
#include "control/storage/StorageRecordExchange.h"

#include "channel/Channel.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "comm/DriveConnector.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/objects/NonVolatileCommands.h"
#include "config/objects/SerialEncoderConfig.h"
#include "config/objects/StorageRecordImage.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/DriveTransferHost.h"
#include "control/resources/HostResources.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/status/ScopeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace jov::motion::host {

namespace cfg = drive::config;
namespace nv = cfg::nonvolatile;
using comm::BlockStoreExchange;
using comm::ObjectRequester;

namespace {

// Objects the whole-drive operations address.
using jov::motion::drive::config::kPowerBoardConfig;
using jov::motion::drive::config::kTemperatureConfig;
constexpr int kMotorDataObject = 30;
using jov::motion::drive::config::kControlBoardConfig;
using jov::motion::drive::config::kFirmwareConfig208D;
using jov::motion::drive::config::kUserData;
constexpr int kCanOpenConfigObject = 71;
constexpr int kGearRatioObject = 94;
constexpr int kDynOpCodeObject = 114;
using jov::motion::drive::config::kFileTransferStructs;
using jov::motion::drive::config::kFirmwareConfig2090;
constexpr int kAnalogInputMotorFeedbackObject = 150;
constexpr int kUserRecordParameter = 0;
constexpr int kSharedRecordParameter = 2;

// Protocol indexes at which the operations change.
constexpr int kFirstFirmwareConfig2090Index = 6;
// Up to this index storing and restoring go area by area only. Above it a guard word is written
// first, and from index 16 on the guard word does the work alone.
constexpr int kLastStoreSequenceOnlyIndex = 7;
constexpr int kFirstUserRecordIndex = 15;
// The exchange for area 0 treats this index as the last of its range, while the store and restore
// commands compare with "less than", so index 16 has the user store exchange but no area-by-area
// sequence.
constexpr int kLastUserAreaExchangeIndex = 16;
constexpr int kFirstSharedRecordIndex = 26;

// Network states a link is asked for around a download.
constexpr int kNetworkPreOperational = 1;
constexpr int kNetworkOperational = 2;

constexpr int kStoreAttempts = 3;
constexpr int kLargestEncoderBits = 20;

// Parts of the storage records a download keeps from the drive.
constexpr std::size_t kUserRecordDriveTextOffset = 292;
// The drive's text fills bytes 292 to 323 of the user record.
constexpr std::size_t kUserRecordDriveTextLength = 32;
constexpr std::size_t kSharedRecordDriveBlockOffset = 72;
// The drive's block fills bytes 72 to 135 of the shared record.
constexpr std::size_t kSharedRecordDriveBlockLength = 64;
// The words that tell whether the drive's serial encoder resolution is the host's to check.
constexpr std::size_t kUserRecordEncoderWordOffset = 170;
constexpr std::size_t kSharedRecordFeedbackFormatOffset = 278;

// The low byte comes first: 0x34, 0x12 gives 0x1234.
std::uint16_t WordAt(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::string AreaCodeText(std::uint16_t code)
{
    // Six characters and the terminator need 7 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

}  // namespace

// The resources come first because both connectors are built on them; the destructor gives them
// back with Release.
DriveController::DriveController() : resources_(&HostResources::Create(this))
{
    connectors_[0] = std::make_unique<comm::DriveConnector>(*resources_, 0);
    connectors_[1] = std::make_unique<comm::DriveConnector>(*resources_, 1);
    resources_->SetStorageRecordTransfer(std::make_unique<StorageRecordExchange>(*this));
}

DriveController::~DriveController()
{
    // Teardown runs against construction: the exchanges go first, then each connector is
    // disconnected before it is destroyed, and the resources the connectors refer to are released
    // last.
    for (auto& exchange : exchanges_)
        exchange.reset();
    for (auto& connector : connectors_) {
        connector->Disconnect();
        connector.reset();
    }
    HostResources::Release(this);
}

void DriveController::Report(const std::string& text, int level)
{
    if (reporter_ != nullptr)
        reporter_->Report(kReportSource, text, level);
}

void DriveController::LogActivity(const std::string& source, const std::string& text)
{
    if (reporter_ != nullptr)
        reporter_->Report(source, text, drive::IDriveReporter::kInfo);
}

BlockStoreExchange* DriveController::GetStoreExchange(int area) const
{
    // Area 1 yields null as well, since no exchange is kept for it; WriteStorageArea relies on
    // that to tell it apart.
    return area >= 0 && area < static_cast<int>(exchanges_.size()) ? exchanges_[static_cast<std::size_t>(area)].get()
                                                                   : nullptr;
}

// --- connectors

drive::IDriveConnector* DriveController::GetActiveConnector(int preferredLink)
{
    if (!IsConnected())
        return nullptr;
    const int link = resources_->SelectLink(preferredLink);
    return link == HostResources::kNoLink ? nullptr : connectors_[static_cast<std::size_t>(link)].get();
}

drive::IDriveConnector* DriveController::GetConnector(int linkIndex)
{
    return linkIndex == 0 || linkIndex == 1 ? connectors_[static_cast<std::size_t>(linkIndex)].get() : nullptr;
}

int DriveController::GetRunMode() const
{
    const cfg::ConfigVersion* version = resources_->GetConfigVersion();
    // Without a configuration version the mode counts as 1, the same as a drive that is not in its
    // bootloader.
    return version != nullptr && version->IsBootloaderMode() ? 0 : 1;
}

bool DriveController::IsConnected()
{
    return resources_->GetCacheEditor() != nullptr && resources_->SelectLink(1) != HostResources::kNoLink;
}

ChannelResources* DriveController::OpenLink()
{
    // Stricter than IsConnected: the selected link must also be open. Callers get null both for no
    // link and for a closed one.
    ChannelResources* link = resources_->GetLink(resources_->SelectLink(0));
    return link != nullptr && link->IsOpen() ? link : nullptr;
}

// --- upload

void DriveController::EnsureStoreExchanges()
{
    // A negative index leaves the exchanges as they are, so on a new controller they stay null.
    const int index = resources_->GetProtocolIndex();
    if (index < 0)
        return;
    auto& area0 = exchanges_[0];
    // An exchange of the right kind is kept and only one of the other kind is replaced, so
    // repeated calls on the same drive do not discard its state. Index 17 and above gets the file
    // transfer exchange, 16 and below the user store exchange.
    if (index > kLastUserAreaExchangeIndex) {
        if (area0 == nullptr || area0->GetKind() == BlockStoreExchange::kUserArea)
            area0 = std::make_unique<comm::FT_BlockStoreExchange>(this);
    } else if (area0 == nullptr || area0->GetKind() == BlockStoreExchange::kFileTransferArea) {
        area0 = std::make_unique<comm::UserStoreExchange>(this);
    }
    // Area 1 has no exchange; WriteStorageArea sends it parameter by parameter.
    exchanges_[1].reset();
    if (exchanges_[2] == nullptr)
        exchanges_[2] = std::make_unique<comm::SequenceStoreExchange>(this);
}

bool DriveController::ReadFirmwareConfig()
{
    // Only runtime errors become a report and a false result; an exception of another kind passes
    // on to the caller.
    try {
        resources_->GetConfigVersion()->ReadFirmwareConfig(*resources_->GetCacheEditor());
        return true;
    } catch (const std::runtime_error& failure) {
        Report(std::string("Reading the firmware configuration failed: ") + failure.what(),
               drive::IDriveReporter::kFail);
        return false;
    }
}

int DriveController::UploadAll()
{
    transferPhase_ = kUploading;
    // Has to run before the exchanges are used further down, where they are dereferenced without a
    // test.
    EnsureStoreExchanges();
    ChannelResources* link = OpenLink();
    cfg::ConfigVersion* version = resources_->GetConfigVersion();
    if (link == nullptr || version == nullptr)
        return 0;
    // One handle for every object: each transfer binds the link afresh, and the first failure ends the upload.
    ObjectRequester requester = link->CreateRequester();
    for (const auto& object : version->GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        // With the first flag true the object is read from the drive into the cache; the download
        // passes false to write it.
        if (!requester.TransferObject(object->GetObject().GetObjectId(), true, true))
            return 0;
    }
    if (!ReadFirmwareConfig())
        return 0;
    BlockStoreExchange* area0 = exchanges_[0].get();
    BlockStoreExchange* area2 = exchanges_[2].get();
    // Area 0 is initialized for every protocol but synced only below index 15, while area 2 is
    // always synced.
    if (!area0->Initialize() || (version->GetProtocolIndex() < kFirstUserRecordIndex && !area0->Sync()))
        return 0;
    if (!area2->Initialize() || !area2->Sync())
        return 0;
    return PostUploadFixups() ? 1 : 0;
}

// Corrects values in the cache after a read: the serial encoder's resolution and a gear ratio
// input of 0. Nothing is sent to the drive here; during a download the corrected values go out
// with the objects that follow.
bool DriveController::PostUploadFixups()
{
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    cfg::ConfigVersion* version = resources_->GetConfigVersion();
    if (editor == nullptr || version == nullptr)
        return false;
    const int index = version->GetProtocolIndex();

    // Whether the serial encoder's resolution follows from its format here:
    // not where the drive's records say the host has set it otherwise.
    bool checkEncoder = true;
    // Three generations of drives keep the hint in different places: motor data below index 15,
    // the user record from 15 to 25, the shared record from 26 on.
    if (index < kFirstUserRecordIndex) {
        float poles = 0;
        if (!editor->getValue<float>(kMotorDataObject, 12, poles))
            return false;
        // A value of exactly 1 here marks a resolution that must be left alone.
        checkEncoder = poles != 1.0f;
    } else if (index < kFirstSharedRecordIndex) {
        cfg::data::UserStorageRecordImage record;
        if (!editor->getValue(kFileTransferStructs, kUserRecordParameter, record))
            return false;
        // A word other than 0 in the user record leaves the resolution as it is.
        checkEncoder = WordAt(&record.bytes[kUserRecordEncoderWordOffset]) == 0;
    } else {
        cfg::data::SharedStorageRecordImage record;
        if (!editor->getValue(kFileTransferStructs, kSharedRecordParameter, record))
            return false;
        const std::uint16_t format = WordAt(&record.bytes[kSharedRecordFeedbackFormatOffset]);
        // Formats 4 to 7 are left alone; 3 and 8 are still checked.
        checkEncoder = format < 4 || format > 7;
    }

    if (checkEncoder && version->GetPrimaryCapability() != 0) {
        using cfg::config::SerialEncoderConfig;
        std::uint16_t bits = 0;
        std::uint32_t resolution = 0;
        if (!SerialEncoderConfig::GetFormatBits(*editor, index, bits) ||
            !editor->getValue<std::uint32_t>(SerialEncoderConfig::kObjectId, 1, resolution))
            return false;
        // The resolution is two to the number of bits, with the bits capped at 20: 17 bits give
        // 131072, and 24 bits give 1048576 like 20 do.
        const auto expected =
            static_cast<std::uint32_t>(std::lround(std::pow(2.0, std::min<int>(bits, kLargestEncoderBits))));
        // The cache is written only when the value differs, so a matching resolution leaves it
        // untouched.
        if (resolution != expected && !editor->setValue<std::uint32_t>(SerialEncoderConfig::kObjectId, 1, expected))
            return false;
    }

    std::uint16_t gearInput = 0;
    if (!editor->getValue<std::uint16_t>(kGearRatioObject, 0, gearInput))
        return false;
    // An input of 0 is replaced by 1, and any other value is kept.
    return gearInput != 0 || editor->setValue<std::uint16_t>(kGearRatioObject, 0, 1);
}

// --- download

bool DriveController::MergeStorageRecords(ObjectRequester& requester, int index)
{
    // All three branches work alike: save the project's value, read the drive's over it in the
    // cache, then put the project's back while keeping what belongs to the drive. The order
    // matters, because the read overwrites the only cached copy of the project's value.
    cfg::CacheEditor& editor = *resources_->GetCacheEditor();
    if (index < kFirstUserRecordIndex) {
        std::string userText;
        // The whole object is read but only the text is put back, so its other parameters end up
        // with the drive's values.
        return editor.getValue<std::string>(kUserData, 0, userText) &&
               requester.TransferObject(kUserData, true, true) && editor.setValue<std::string>(kUserData, 0, userText);
    }
    if (index < kFirstSharedRecordIndex) {
        using Record = cfg::data::UserStorageRecordImage;
        Record project;
        if (!editor.getValue(kFileTransferStructs, kUserRecordParameter, project) ||
            !requester.TransferParameter(kFileTransferStructs, kUserRecordParameter, true, true))
            return false;
        return editor.ModifyValue<Record>(kFileTransferStructs, kUserRecordParameter, [&](Record& drive) {
            const auto text = drive.bytes.begin() + kUserRecordDriveTextOffset;
            // The drive's 32 bytes go into the saved project record, which then replaces the
            // cached one: bytes 291 and 324 are the project's, those between are the drive's.
            std::copy_n(text, kUserRecordDriveTextLength, project.bytes.begin() + kUserRecordDriveTextOffset);
            drive = project;
            return true;
        });
    }
    using Record = cfg::data::SharedStorageRecordImage;
    Record project;
    if (!editor.getValue(kFileTransferStructs, kSharedRecordParameter, project) ||
        !requester.TransferParameter(kFileTransferStructs, kSharedRecordParameter, true, true))
        return false;
    return editor.ModifyValue<Record>(kFileTransferStructs, kSharedRecordParameter, [&](Record& drive) {
        const auto kept = drive.bytes.begin() + kSharedRecordDriveBlockOffset;
        // The same merge for the shared record: bytes 72 to 135 come from the drive, all others
        // from the project.
        std::copy_n(kept, kSharedRecordDriveBlockLength, project.bytes.begin() + kSharedRecordDriveBlockOffset);
        drive = project;
        return true;
    });
}

// Downloads the cached project. Most failures are only remembered and the work goes on, so the
// board and firmware data are still read back at the end; a missing link or version and a failed
// merge return 0 at once.
int DriveController::Restore(bool ignoreFailures)
{
    EnsureStoreExchanges();
    transferPhase_ = kIdle;
    ChannelResources* link = OpenLink();
    cfg::ConfigVersion* version = resources_->GetConfigVersion();
    if (link == nullptr || version == nullptr)
        return 0;
    const int index = version->GetProtocolIndex();
    bool result = true;
    ObjectRequester requester = link->CreateRequester();

    // The drive keeps its own CANopen settings.
    for (int parameter = 1; parameter <= 4; ++parameter) {
        // Reading these into the cache first means the download further down writes the drive's
        // own values back to it. Parameters unknown to this configuration version are passed over
        // without a failure.
        if (version->FindParameter(kCanOpenConfigObject, parameter) &&
            !requester.TransferParameter(kCanOpenConfigObject, parameter, true, true))
            result = false;
    }

    transferPhase_ = kMergingStorageRecords;
    if (!MergeStorageRecords(requester, index)) {
        transferPhase_ = kIdle;
        return 0;
    }
    transferPhase_ = kIdle;
    // Runs before the objects are sent, so the download carries the corrected values, and after
    // the merge, whose records decide whether the encoder is checked.
    if (!PostUploadFixups())
        result = false;

    if (fieldbus::ICommInterface* channel = link->GetChannel())
        channel->RequestState(kNetworkOperational);
    if (!DownloadObjects(*link, requester, ignoreFailures))
        result = false;

    // Area 0 goes before area 2, and neither is touched once anything above has failed.
    for (const int area : {0, 2}) {
        if (!result)
            break;
        BlockStoreExchange* exchange = exchanges_[static_cast<std::size_t>(area)].get();
        if (!exchange->Initialize() || !exchange->ExchangeKnown())
            result = false;
    }

    // Index 5 still uses the 208D object; index 6 is the first to use 2090.
    const int firmwareConfig = index < kFirstFirmwareConfig2090Index ? kFirmwareConfig208D : kFirmwareConfig2090;
    // These objects describe the connected drive, so its values replace the project's in the
    // cache, even after an earlier failure.
    for (const int object : {kControlBoardConfig, kPowerBoardConfig, firmwareConfig}) {
        if (!requester.TransferObject(object, true, true))
            result = false;
    }
    if (!ReadFirmwareConfig())
        result = false;
    return result ? 1 : 0;
}

// Sends the stored objects in the version's order. A false result means either an early stop or a
// temperature value that could not be zeroed, and the latter does not end the loop.
bool DriveController::DownloadObjects(ChannelResources& link, ObjectRequester& requester, bool ignoreFailures)
{
    cfg::ConfigVersion* version = resources_->GetConfigVersion();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (version == nullptr || editor == nullptr)
        return false;
    const bool canLink = link.GetChannelDescription() != nullptr &&
                         link.GetChannelDescription()->GetType() == fieldbus::channel_type::CAN;
    fieldbus::ICommInterface* channel = link.GetChannel();
    bool result = true;
    for (const auto& object : version->GetObjects()) {
        const cfg::ConfigObject& prototype = object->GetObject();
        if (!prototype.IsStored())
            continue;
        const int objectId = prototype.GetObjectId();
        // What the drive only reports (its state and its board) is read back, never written.
        if (prototype.GetAccess() == cfg::ObjectAccess::ReadOnly) {
            // A failed read-back ends the download even when failures are to be ignored.
            if (!requester.TransferObject(objectId, true, true))
                return false;
            continue;
        }
        const bool dataOnCan = canLink && prototype.IsDataObject();
        // On CAN a data object is written with the network in the pre-operational state, which is
        // left again after the object.
        if (dataOnCan && channel != nullptr)
            channel->RequestState(kNetworkPreOperational);
        if (objectId == kTemperatureConfig && version->FindParameter(kTemperatureConfig, 1)) {
            double cached = 0;
            // The value is first written as 0 on its own; the cached value is then put back and
            // goes out with the whole object below.
            const bool zeroed = editor->getValue<double>(kTemperatureConfig, 1, cached) &&
                                editor->setValue<double>(kTemperatureConfig, 1, 0.0) &&
                                requester.TransferParameter(kTemperatureConfig, 1, false, true);
            editor->setValue<double>(kTemperatureConfig, 1, cached);
            if (!zeroed)
                result = false;
        }
        // This object is never written, although it counts as stored.
        if (objectId != kAnalogInputMotorFeedbackObject) {
            std::unique_ptr<comm::ISDOErrorPolicy> policy;
            if (ignoreFailures) {
                // A new clone is needed for each object, since the transfer takes ownership of the
                // policy.
                policy = link.ClonePolicy();
                for (const std::int32_t status :
                     {fieldbus::status_class::DataWrongSize, fieldbus::status_class::ApplicationError,
                      fieldbus::status_class::LineFailure, fieldbus::status_class::CommandError,
                      fieldbus::status_class::DataInvalid})
                    policy->Ignore(status);
            }
            // When failures are ignored the loop goes on after any failure, not just after the
            // five statuses listed above. Without that option the policy is null and the first
            // failure stops the download.
            if (!requester.TransferObject(objectId, false, true, std::move(policy)) && !ignoreFailures)
                return false;
        }
        if (dataOnCan && channel != nullptr)
            channel->RequestState(kNetworkOperational);
    }
    return result;
}

// --- non-volatile memory

bool DriveController::WriteGuardWord(std::uint32_t word)
{
    // Puts a command word in the cache and sends it as one parameter; the caller chooses between
    // the store and the restore word.
    ChannelResources* link = OpenLink();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (link == nullptr || editor == nullptr ||
        !editor->setValue<std::uint32_t>(nv::kFileTransferObject, nv::kFileTransferCommandParameter, word))
        return false;
    ObjectRequester requester = link->CreateRequester();
    return requester.TransferParameter(nv::kFileTransferObject, nv::kFileTransferCommandParameter, false, true);
}

// Stores the configuration one area at a time, with up to three attempts for each. An area that
// fails for good ends the sequence, so later areas are not stored.
bool DriveController::RunStoreSequence()
{
    ChannelResources* link = OpenLink();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (link == nullptr || editor == nullptr)
        return false;
    ObjectRequester requester = link->CreateRequester();
    for (const nv::StorageAreaCommand& area : nv::kStorageAreas) {
        for (int attempt = 1;; ++attempt) {
            if (!editor->setValue<std::uint16_t>(nv::kConfigStoreObject, 0, area.areaCode))
                return false;
            // The drive may still be busy with the previous area: the first
            // refusal is expected and tried again.
            std::unique_ptr<comm::ISDOErrorPolicy> policy;
            // Only the first attempt tolerates these statuses; the second and third go out without
            // a special policy.
            if (attempt == 1) {
                policy = link->ClonePolicy();
                policy->Ignore(fieldbus::status_class::DriveNotReady);
                policy->Ignore(fieldbus::status_class::LineFailure);
            }
            if (requester.TransferParameter(nv::kConfigStoreObject, 0, false, true, std::move(policy)))
                break;
            // A lost connection ends the attempts at once, since waiting would not help.
            if (!IsConnected() || attempt == kStoreAttempts) {
                Report("Storing area " + AreaCodeText(area.areaCode) + " of the configuration failed.",
                       drive::IDriveReporter::kFail);
                return false;
            }
            std::this_thread::sleep_for(kStoreStepWait);
        }
        std::this_thread::sleep_for(kStoreStepWait);
        // The area's signature is read back after the store. A failed read does not fail the store
        // while the drive is still connected; it only adds one more wait before the next area.
        std::unique_ptr<comm::ISDOErrorPolicy> policy = link->ClonePolicy();
        policy->Ignore(fieldbus::status_class::DriveNotReady);
        policy->Ignore(fieldbus::status_class::LineFailure);
        if (!requester.TransferParameter(nv::kSignatureObject, area.signatureParameter, true, true,
                                         std::move(policy))) {
            if (!IsConnected())
                return false;
            std::this_thread::sleep_for(kStoreStepWait);
        }
        std::this_thread::sleep_for(kStoreStepWait);
    }
    return true;
}

// Restores area by area without retries. A failed area is reported and spoils the result but does
// not stop the others, whereas a lost connection does.
bool DriveController::RunRestoreSequence()
{
    ChannelResources* link = OpenLink();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (link == nullptr || editor == nullptr)
        return false;
    ObjectRequester requester = link->CreateRequester();
    bool all = true;
    bool first = true;
    for (const nv::StorageAreaCommand& area : nv::kStorageAreas) {
        std::unique_ptr<comm::ISDOErrorPolicy> policy;
        // Only the first area may meet a drive that is not ready without the status being
        // reported.
        if (first) {
            policy = link->ClonePolicy();
            policy->Ignore(fieldbus::status_class::DriveNotReady);
            first = false;
        }
        if (!editor->setValue<std::uint16_t>(nv::kConfigRestoreObject, 0, area.areaCode) ||
            !requester.TransferParameter(nv::kConfigRestoreObject, 0, false, true, std::move(policy))) {
            // The other areas are still restored, but the restore has failed.
            Report("Restoring area " + AreaCodeText(area.areaCode) + " of the configuration failed.",
                   drive::IDriveReporter::kFail);
            all = false;
            continue;
        }
        if (!IsConnected())
            return false;
        std::this_thread::sleep_for(kRestoreStepWait);
    }
    return all;
}

bool DriveController::StoreConfiguration()
{
    const int index = resources_->GetProtocolIndex();
    if (index < 0)
        return false;
    bool stored = false;
    // Index 7 runs the sequence alone, 8 to 15 write the guard word and then run it, and 16 and
    // above write only the guard word.
    if (index <= kLastStoreSequenceOnlyIndex)
        stored = RunStoreSequence();
    else if (index < kLastUserAreaExchangeIndex)
        stored = WriteGuardWord(nv::kStoreGuardWord) && RunStoreSequence();
    else
        stored = WriteGuardWord(nv::kStoreGuardWord);
    if (!stored)
        return false;
    EnsureStoreExchanges();
    const bool records = WriteStorageRecords();
    // Area 0 is exchanged even if the records could not be written, but area 2 only after area 0
    // succeeded. The result needs all three.
    const bool area0 = exchanges_[0]->Initialize() && exchanges_[0]->ExchangeModified();
    const bool area2 = area0 && exchanges_[2]->Initialize() && exchanges_[2]->ExchangeModified();
    return records && area0 && area2;
}

bool DriveController::WriteStorageRecords()
{
    using jov::persist::storagearea::StorageAreaReader;
    // True also stands for "nothing to write": neither a missing reader nor a drive without area 0
    // counts as a failed store.
    StorageAreaReader* reader = jov::persist::storagearea::StorageAreaRegistry::FindReader(this);
    if (reader == nullptr)
        return true;  // nobody has kept records of this drive
    // Drives of the older protocol versions have no storage area 0: their configuration is stored
    // all the same, and the records stay with the host and the project.
    if (GetStorageAreaSize(0) <= 0) {
        Report("The drive has no storage area 0: the records kept there (such as the motor's name) are kept in the "
               "project only.",
               drive::IDriveReporter::kInfo);
        return true;
    }
    // The reader refuses to write over records it never read, and records that do not fit.
    if (!reader->Write()) {
        Report("The records of storage area 0 could not be written to the drive.", drive::IDriveReporter::kFail);
        return false;
    }
    return true;
}

bool DriveController::RestoreConfiguration()
{
    const int index = resources_->GetProtocolIndex();
    if (index < 0)
        return false;
    // The same split by index as in StoreConfiguration, with the restore word in place of the
    // store word.
    if (index <= kLastStoreSequenceOnlyIndex)
        return RunRestoreSequence();
    if (index < kLastUserAreaExchangeIndex)
        return WriteGuardWord(nv::kRestoreGuardWord) && RunRestoreSequence();
    return WriteGuardWord(nv::kRestoreGuardWord);
}

bool DriveController::ResetDrive()
{
    ChannelResources* link = OpenLink();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (link == nullptr || editor == nullptr ||
        !editor->setValue<std::uint32_t>(nv::kOperationModeObject, nv::kResetParameter, nv::kResetGuardWord))
        return false;
    ObjectRequester requester = link->CreateRequester();
    if (!requester.TransferParameter(nv::kOperationModeObject, nv::kResetParameter, false, true))
        return false;
    // The link is dropped once the reset command has gone through, so the caller has to connect
    // again before using the drive. A failed reset leaves the connection alone.
    if (drive::IDriveConnector* connector = GetActiveConnector(0))
        connector->Disconnect();
    return true;
}

std::unique_ptr<drive::transfer::status::ScopeTransfer> DriveController::CreateScopeTransfer()
{
    // The host is made on first use and shared by later scope transfers. They receive plain
    // pointers to it and to this controller, so they must not be used after the controller is
    // gone.
    if (transferHost_ == nullptr)
        transferHost_ = std::make_unique<DriveTransferHost>();
    return std::make_unique<drive::transfer::status::ScopeTransfer>(this, transferHost_.get());
}

// --- storage areas

int DriveController::GetStorageAreaSize(int area)
{
    switch (area) {
        // Areas 0 and 2 report 0 until EnsureStoreExchanges has created their exchanges.
        case 0: return exchanges_[0] != nullptr ? exchanges_[0]->GetAreaSize(resources_->GetCacheEditor()) : 0;
        case 1: return kImmediateAreaSize;
        case 2: return exchanges_[2] != nullptr ? exchanges_[2]->GetAreaSize(resources_->GetCacheEditor()) : 0;
        default: return 0;
    }
}

// Area 0 begins with a four-byte length, so its data size has to be read from the drive; the other
// areas count as full. A failed read and an impossible length both give 0.
int DriveController::GetStorageAreaDataSize(int area)
{
    const int size = GetStorageAreaSize(area);
    if (size == 0)
        return 0;
    if (area != 0)
        return size;
    std::uint8_t length[4] = {};
    if (size < 4 || !ReadStorageArea(0, length, sizeof length))
        return 0;
    // The low byte comes first: 0x10, 0x02, 0, 0 means 528. The top byte is widened before its
    // shift so that a value of 0x80 or more does not run into the sign of an int.
    const std::uint32_t stored = length[0] | (length[1] << 8) | (length[2] << 16) | (std::uint32_t{length[3]} << 24);
    // The length excludes its own four bytes: in an area of 1024 bytes, 1020 is accepted and 1021
    // gives 0.
    return stored <= static_cast<std::uint32_t>(size - 4) ? static_cast<int>(stored) : 0;
}

bool DriveController::ReadStorageArea(int area, void* buffer, std::size_t length)
{
    // Area 1 has no exchange, so reading it gives false.
    BlockStoreExchange* exchange = GetStoreExchange(area);
    return exchange != nullptr && exchange->Initialize() && exchange->Read(0, length, buffer);
}

bool DriveController::WriteStorageArea(int area, const void* data, std::size_t length)
{
    if (BlockStoreExchange* exchange = GetStoreExchange(area))
        return exchange->Initialize() && exchange->Write(0, length, data);
    // Areas 0 and 2 were handled above if their exchanges exist, so only area 1 may go on from
    // here.
    if (area != 1 || data == nullptr || !IsConnected())
        return false;
    ChannelResources* link = OpenLink();
    cfg::CacheEditor* editor = resources_->GetCacheEditor();
    if (link == nullptr || editor == nullptr)
        return false;
    std::uint8_t bytes[kImmediateAreaSize] = {};
    // Shorter data is padded with zeros and longer data is cut to the size of the area.
    std::memcpy(bytes, data, std::min<std::size_t>(length, sizeof bytes));
    comm::FilteredRequester& writer = link->GetWriter();
    for (int parameter = 0; parameter < kImmediateAreaSize / 2 - 1; ++parameter) {
        // Parameter n takes bytes 2n and 2n + 1 as one word. A failure part way leaves the earlier
        // words already sent.
        if (!editor->setValue<std::uint16_t>(kDynOpCodeObject, parameter, WordAt(&bytes[2 * parameter])) ||
            !writer.WriteParameter(kDynOpCodeObject, parameter))
            return false;
    }
    return true;
}

}  // namespace jov::motion::host
