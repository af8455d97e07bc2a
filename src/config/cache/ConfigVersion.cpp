#include "config/cache/ConfigVersion.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/IDriveConnection.h"

#include <stdexcept>

namespace jov::motion::drive::config {

namespace {

/// Where a generation of drives keeps its firmware configuration.
struct FirmwareConfigObject {
    int objectId;
    int communicationParameter;
    const char* readFailure;
    const char* cacheFailure;
};

constexpr int kVersionTextParameter = 1;
// The firmware configuration moved to a new object (CANopen 0x2090) with protocol index 6.
constexpr int kFirstIndexWith2090 = 6;
constexpr FirmwareConfigObject kFirmwareConfig2090{
    135, 8, "0x2090 failed", "Cannot read FirmwareConfig2090::PID_CommunicationTypeID from cache"};
constexpr FirmwareConfigObject kFirmwareConfig208D{44, 9, "0x208D failed",
                                                   "Cannot read FirmwareConfig208D::PID_CommIfc from cache"};
constexpr int kLargestCommIfcCode = 6;

}  // namespace

ConfigVersion::ConfigVersion(IDriveConnection* owner, VersionDescriptor bootloader, ProtocolVersionDescriptor protocol,
                             TargetVariantList driveVariants, std::uint64_t capabilityWord, ObjectCatalogue catalogue)
    : owner_(owner), bootloader_(std::move(bootloader)), protocol_(std::move(protocol)),
      targetVariants_(std::move(driveVariants)), capabilities_(std::make_unique<CapabilityInventory>(capabilityWord))
{
    for (const ConfigObject* prototype : catalogue) {
        if (prototype != nullptr && prototype->isSupported(protocol_.index, targetVariants_)) {
            objects_.push_back(std::make_unique<ObjectVersion>(*prototype, protocol_.index, targetVariants_));
        }
    }
    for (const auto& object : objects_) {
        const int objectId = object->GetObject().GetObjectId();
        if (objectId < 0) {
            continue;
        }
        const auto index = static_cast<std::size_t>(objectId);
        if (index >= objectsById_.size()) {
            objectsById_.resize(index + 1, nullptr);
        }
        if (objectsById_[index] == nullptr) {
            objectsById_[index] = object.get();
        }
    }
}

ConfigVersion::~ConfigVersion() = default;

const ObjectVersion* ConfigVersion::FindObjectVersion(int objectId) const
{
    const auto index = static_cast<std::size_t>(objectId);
    return objectId >= 0 && index < objectsById_.size() ? objectsById_[index] : nullptr;
}

bool ConfigVersion::FindParameter(int objectId, int parameterId) const
{
    const ObjectVersion* object = FindObjectVersion(objectId);
    return object != nullptr && object->FindParameter(parameterId) != nullptr;
}

bool ConfigVersion::GetTargetVariant(int target, int& variant) const
{
    return FindTargetVariant(targetVariants_, target, variant);
}

bool ConfigVersion::GetInterfaceVariant(int& variant) const
{
    return GetTargetVariant(kTargetInterface, variant);
}

bool ConfigVersion::IsBootloaderMode() const
{
    for (const TargetVariant& pair : targetVariants_) {
        if (pair == TargetVariant(kTargetRunMode, kRunModeBootloader)) {
            return true;
        }
    }
    return false;
}

void ConfigVersion::ReadFirmwareConfig(CacheEditor& editor)
{
    if (&editor.GetConfigVersion() != this) {
        throw std::invalid_argument("ReadFirmwareConfig needs an editor of its own configuration version");
    }
    const bool modern = protocol_.index >= kFirstIndexWith2090;
    const FirmwareConfigObject& firmware = modern ? kFirmwareConfig2090 : kFirmwareConfig208D;
    // In boot-loader mode the firmware configuration has only its identification texts and words;
    // what this version lacks cannot be read and is not asked for.
    const bool bootloader = IsBootloaderMode();
    const auto available = [&](int parameterId) {
        return !bootloader || FindParameter(firmware.objectId, parameterId);
    };

    if (owner_ != nullptr && owner_->IsConnected()) {
        for (const int parameterId : {firmware.communicationParameter, kVersionTextParameter}) {
            if (available(parameterId) && !owner_->ReadParameter(editor, firmware.objectId, parameterId)) {
                throw std::runtime_error(firmware.readFailure);
            }
        }
    }
    if (!available(firmware.communicationParameter)) {
        return;
    }

    if (modern) {
        unsigned int typeId = 0;
        if (!editor.getValue(firmware.objectId, firmware.communicationParameter, typeId)) {
            throw std::runtime_error(firmware.cacheFailure);
        }
        communicationType_ = static_cast<int>(typeId >> 16);
        communicationSubtype_ = static_cast<int>(typeId & 0xFFFF);
    } else {
        unsigned short commIfc = 0;
        if (!editor.getValue(firmware.objectId, firmware.communicationParameter, commIfc)) {
            throw std::runtime_error(firmware.cacheFailure);
        }
        if (commIfc <= kLargestCommIfcCode) {
            communicationType_ = commIfc;
        }
        communicationSubtype_ = 0;
    }
}

const CapabilityDescriptor* ConfigVersion::FindCapability(int descriptorId) const
{
    return capabilities_->FindDescriptor(descriptorId);
}

const CapabilityDescriptor* ConfigVersion::FindCapabilityForSource(const ICommandSourceModel& model, int slot) const
{
    return capabilities_->FindForSource(model, slot);
}

int ConfigVersion::GetDeviceCount(int kind) const
{
    return capabilities_->GetDeviceCount(kind);
}

int ConfigVersion::GetPrimaryCapability() const
{
    return capabilities_->GetSerialProtocolCode();
}

bool ConfigVersion::GetCapabilityFlag() const
{
    return capabilities_->HasAnalogInput();
}

const CapabilityInventory::DescriptorList& ConfigVersion::GetFeedbackDevices() const
{
    return capabilities_->GetFeedbackDevices();
}

const CapabilityInventory::DescriptorList& ConfigVersion::GetAllDevices() const
{
    return capabilities_->GetAllDevices();
}

const CapabilityInventory::DescriptorList& ConfigVersion::GetDevicesWithoutHallsAndAnalogInput() const
{
    return capabilities_->GetDevicesWithoutHallsAndAnalogInput();
}

}  // namespace jov::motion::drive::config
