/*
 * Runs the scope by joining a trigger configuration and a data collection of the same kind,
 * simulated or drive. Setters change those two objects; WriteConfiguration and Start send the
 * settings to the drive, and Start also reads them back before it collects. File subscribers last
 * for one capture, since Stop deletes them, and have to be added again before the next.
 * CreateDataAcquisition allows one acquisition object at a time through a flag that the base class
 * sets and clears.
 */
#include "daq/acquisition/DataAcquisitionBase.h"

#include "comm/ObjectRequester.h"
#include "control/resources/ChannelResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/DriveSignalScaling.h"
#include "daq/acquisition/OutputFileCheck.h"
#include "daq/collect/DataCollection.h"
#include "daq/subscribers/CsvFileDataSubscriber.h"
#include "daq/trigger/MockTriggerConfig.h"
#include "daq/trigger/RealTriggerConfig.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

namespace jov::motion::host::DataAcquisition {

namespace {

// Set while an acquisition object exists; CreateDataAcquisition reads it under its mutex.
bool instanceExists = false;
// Held over both the check and the construction in CreateDataAcquisition. The IDataAcquisition
// constructor sets the flag without locking, because it runs inside that call and this mutex
// cannot be locked twice by one thread.
std::mutex creationMutex;

// Capture mode i stands for operational mode kOperationalModes[i].
constexpr std::array<unsigned short, 5> kOperationalModes = {0, 4, 3, 1, 2};
// The one format AddFileSubscriber accepts.
constexpr std::int32_t kCsvFormat = 0;

// The DataAcquisitionBase constructor refuses unknown kinds beforehand with code 2; the throw here
// covers a kind that is accepted there but has no collection yet.
std::unique_ptr<IDataCollection> CreateDataCollection(std::int32_t kind)
{
    if (kind == IDataAcquisition::kSimulated)
        return std::make_unique<MockDataCollection>();
    if (kind == IDataAcquisition::kDrive)
        return std::make_unique<RealDataCollection>();
    throw DataAcquisitionException("Data Collection Type " + std::to_string(kind) + " is not currently supported.", 1);
}

// Has to know the same kinds as CreateDataCollection, as the constructor calls both with one kind.
std::unique_ptr<ITriggerConfig> CreateTriggerConfig(std::int32_t kind)
{
    if (kind == IDataAcquisition::kSimulated)
        return std::make_unique<MockTriggerConfig>();
    if (kind == IDataAcquisition::kDrive)
        return std::make_unique<RealTriggerConfig>();
    throw DataAcquisitionException("Trigger Config Type " + std::to_string(kind) + " is not currently supported.", 1);
}

// A request handle of the link, or none without one (the simulated kind needs none;
// the drive's objects refuse a missing handle).
std::optional<comm::ObjectRequester> RequesterOf(ChannelResources* channel)
{
    if (channel == nullptr)
        return std::nullopt;
    return channel->CreateRequester();
}

// The pointer leads into the caller's optional, so it is valid only while that optional lives and
// keeps its value.
comm::IMessageExecutor* Pointer(std::optional<comm::ObjectRequester>& requester)
{
    return requester ? &*requester : nullptr;
}

}  // namespace

// Runs before the derived constructor's body. If that body throws, for example on an invalid kind,
// the base destructor clears the flag again and a failed creation does not block the next one.
IDataAcquisition::IDataAcquisition()
{
    instanceExists = true;
}

IDataAcquisition::~IDataAcquisition()
{
    instanceExists = false;
}

// Waits for a creation in progress, since that holds the same mutex.
bool IDataAcquisition::InstanceExists()
{
    std::lock_guard lock(creationMutex);
    return instanceExists;
}

// An existing object counts even when `acquisition` itself holds it, so the caller has to reset
// the pointer before creating another. If construction throws, `acquisition` is left as it was.
void CreateDataAcquisition(std::unique_ptr<IDataAcquisition>& acquisition, std::int32_t kind, HostResources* resources)
{
    std::lock_guard lock(creationMutex);
    if (instanceExists)
        throw DataAcquisitionException("Only one instance of the scope is supported at a time.", 4);
    acquisition = std::make_unique<DataAcquisitionBase>(kind, resources);
}

// The kind is checked before anything is built, and the scaling comes last because
// UpdateSignalScaling passes it on to collection_, which must exist by then.
DataAcquisitionBase::DataAcquisitionBase(std::int32_t kind, HostResources* resources) : type_(kind)
{
    if (kind != kSimulated && kind != kDrive)
        throw DataAcquisitionException("Invalid Type: " + std::to_string(kind), 2);
    collection_ = CreateDataCollection(kind);
    triggerConfig_ = CreateTriggerConfig(kind);
    UpdateSignalScaling(resources);
}

// The order matters. Collecting stops first; the file subscribers go next, because they
// unsubscribe from the collection; the collection goes before the trigger configuration, whose raw
// pointer it was given in Start. Left to the members' declaration order, the trigger configuration
// would be destroyed before the collection.
DataAcquisitionBase::~DataAcquisitionBase()
{
    if (collection_)
        collection_->Stop();
    DeleteFileSubscribers();
    collection_.reset();
    triggerConfig_.reset();
}

void DataAcquisitionBase::SetCaptureMode(std::int32_t mode)
{
    if (mode < 0 || mode >= static_cast<std::int32_t>(kOperationalModes.size()))
        throw DataAcquisitionException("Invalid Trigger Type: " + std::to_string(mode), 2);
    // Capture mode 1 picks entry 1, which is 4, "Single Trigger Mode".
    collection_->SetOperationalMode(E_DataAqOperationalMode{kOperationalModes[static_cast<std::size_t>(mode)]});
}

// Searches the table backwards: operational mode 3 is found at position 2, so capture mode 2 is
// returned.
std::int32_t DataAcquisitionBase::GetCaptureMode() const
{
    const E_DataAqOperationalMode mode = collection_->GetOperationalMode();
    const auto* found =
        std::find(kOperationalModes.begin(), kOperationalModes.end(), static_cast<unsigned short>(mode));
    if (found == kOperationalModes.end())
        throw DataAcquisitionException("Invalid Data Aq Operational Mode: " + C_DataAqOperationalMode(mode).ToString(),
                                       2);
    return static_cast<std::int32_t>(found - kOperationalModes.begin());
}

// Kept only as the decimation rate of the same index; an invalid rate throws in the conversion,
// before the collection is touched.
void DataAcquisitionBase::SetSampleRate(E_SampleRate rate)
{
    collection_->SetDecimationRate(SampleRateToDecimation(rate));
}

C_SampleRate DataAcquisitionBase::GetSampleRate() const
{
    return DecimationToSampleRate(collection_->GetDecimationRate());
}

void DataAcquisitionBase::SetTriggerCombination(E_TriggerCombination combination)
{
    triggerConfig_->SetTriggerCombination(combination);
}

C_TriggerCombination DataAcquisitionBase::GetTriggerCombination() const
{
    return C_TriggerCombination(triggerConfig_->GetTriggerCombination());
}

// The tests run in a fixed order, so a bad path is reported ahead of an unsupported format. The
// returned id is what RemoveFileSubscriber and HasFileSubscriber look for, and it matches nothing
// after Stop.
std::int32_t DataAcquisitionBase::AddFileSubscriber(const std::string& path, std::int32_t format)
{
    if (IsCollecting())
        throw DataAcquisitionException("Cannot Add File Subscriber while Acquiring Data.", 3);
    const OutputFileCheck check = CheckOutputFile(path);
    if (!check.ok)
        throw DataAcquisitionException("Invalid File Path: " + path + ", Error: " + check.message, 2);
    if (format != kCsvFormat)
        throw DataAcquisitionException("Unsupported file format.", 1);
    auto subscriber = std::make_unique<CSVFileDataSubscriber>(path, *collection_);
    const std::int32_t id = subscriber->GetId();
    fileSubscribers_.push_back(std::move(subscriber));
    return id;
}

// An unknown id is ignored. Erasing the entry destroys the subscriber, which completes its file.
void DataAcquisitionBase::RemoveFileSubscriber(std::int32_t id)
{
    const auto found = std::find_if(fileSubscribers_.begin(), fileSubscribers_.end(),
                                    [id](const auto& subscriber) { return subscriber->GetId() == id; });
    if (found != fileSubscribers_.end())
        fileSubscribers_.erase(found);
}

bool DataAcquisitionBase::HasFileSubscriber(std::int32_t id)
{
    return std::any_of(fileSubscribers_.begin(), fileSubscribers_.end(),
                       [id](const auto& subscriber) { return subscriber->GetId() == id; });
}

bool DataAcquisitionBase::IsValidFilePath(const std::string& path)
{
    return CheckOutputFile(path).ok;
}

// Returns 0 for a valid selection. A refused one gives 1 when it has 17 or more signals and 2 for
// another reason: a refused list of 16 gives 2.
std::int32_t DataAcquisitionBase::ValidateSignals(const SignalRefs& signals)
{
    if (IsValidSignalConfiguration(signals))
        return 0;
    return signals.size() >= 17 ? 1 : 2;
}

void DataAcquisitionBase::SetSelectedSignals(const SignalRefs& signals)
{
    triggerConfig_->SetSelectedSignals(signals, scaling_);
}

void DataAcquisitionBase::RemoveSubscriber(IDataCollectionSubscriber* subscriber)
{
    collection_->RemoveSubscriber(subscriber);
}

std::vector<DataFilePtr> DataAcquisitionBase::TakeDataFiles(IDataCollectionSubscriber* subscriber)
{
    return collection_->TakeDataFiles(subscriber);
}

bool DataAcquisitionBase::Start(ChannelResources* channel)
{
    // What is collected is described by what the drive holds, so the configuration is read back.
    std::optional<comm::ObjectRequester> requester = RequesterOf(channel);
    // Both writes come before both reads; a read ahead of its write would describe the previous
    // settings. A throw in any of the four steps leaves the collection unstarted.
    triggerConfig_->WriteConfig(Pointer(requester));
    collection_->WriteConfig(Pointer(requester));
    triggerConfig_->ReadConfig(Pointer(requester), scaling_);
    collection_->ReadConfig(Pointer(requester));
    // Captures the channel pointer and not the local requester, which ends with this call. Each
    // use makes a new handle, so the channel must outlive the last use of the factory. Without a
    // channel it yields null, as Pointer does.
    const RequesterFactory requesters = [channel]() -> std::unique_ptr<comm::IMessageExecutor> {
        if (channel == nullptr)
            return nullptr;
        return std::make_unique<comm::ObjectRequester>(channel->CreateRequester());
    };
    return collection_->Start(triggerConfig_.get(), requesters);
}

// Collecting ends before the subscribers are deleted, so that they write out their queues after
// the last data.
void DataAcquisitionBase::Stop()
{
    collection_->Stop();
    DeleteFileSubscribers();
}

void DataAcquisitionBase::ReadConfiguration(ChannelResources* channel)
{
    std::optional<comm::ObjectRequester> requester = RequesterOf(channel);
    triggerConfig_->ReadConfig(Pointer(requester), scaling_);
    collection_->ReadConfig(Pointer(requester));
}

// Refused while collecting, since the running capture is described by the configuration read back
// at its start.
void DataAcquisitionBase::WriteConfiguration(ChannelResources* channel)
{
    if (IsCollecting())
        throw DataAcquisitionException("Cannot Write Configuration while Collecting Data.", 3);
    std::optional<comm::ObjectRequester> requester = RequesterOf(channel);
    triggerConfig_->WriteConfig(Pointer(requester));
    collection_->WriteConfig(Pointer(requester));
}

// Starts from default scaling so that nothing of a previously connected drive remains; null
// resources leave the defaults. The collection is given the result too, so both follow a change of
// drive.
void DataAcquisitionBase::UpdateSignalScaling(HostResources* resources)
{
    scaling_ = SignalScaling{};
    if (resources != nullptr)
        ReadDriveScaling(*resources, scaling_);
    collection_->SetSignalScaling(scaling_);
}

// Must run while collection_ still exists, because the subscribers unsubscribe from it.
void DataAcquisitionBase::DeleteFileSubscribers() noexcept
{
    // Each subscriber writes what is queued for it and unsubscribes as it goes.
    fileSubscribers_.clear();
}

}  // namespace jov::motion::host::DataAcquisition
