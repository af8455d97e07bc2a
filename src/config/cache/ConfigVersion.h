#pragma once

#include "config/capability/CapabilityInventory.h"
#include "config/cache/ObjectVersion.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigObject;
class ICommandSourceModel;
class IDriveConnection;

/// The prototypes of the configuration-object catalogue, in catalogue order.
using ObjectCatalogue = std::span<const ConfigObject* const>;

/// One drive's configuration as its protocol version and target variants allow: the supported
/// objects of the catalogue, in catalogue order, each with its supported parameters and layout,
/// and the drive's devices decoded from its capability word.
///
/// It refers to the catalogue's prototypes and must not outlive them. It takes no lock; its
/// callers choose the thread.
class ConfigVersion {
public:
    ConfigVersion(IDriveConnection* owner, VersionDescriptor bootloader, ProtocolVersionDescriptor protocol,
                  TargetVariantList driveVariants, std::uint64_t capabilityWord, ObjectCatalogue catalogue);
    virtual ~ConfigVersion();

    ConfigVersion(const ConfigVersion&) = delete;
    ConfigVersion& operator=(const ConfigVersion&) = delete;

    /// The drive this version describes; null for a version built from a project file alone.
    IDriveConnection* GetOwner() const noexcept { return owner_; }
    const VersionDescriptor& GetBootloader() const noexcept { return bootloader_; }
    const ProtocolVersionDescriptor& GetProtocol() const noexcept { return protocol_; }
    int GetProtocolIndex() const noexcept { return protocol_.index; }
    const TargetVariantList& GetTargetVariants() const noexcept { return targetVariants_; }
    /// The drive's firmware communication type and its second half; 255 until read.
    int GetCommunicationType() const noexcept { return communicationType_; }
    int GetCommunicationSubtype() const noexcept { return communicationSubtype_; }
    const std::vector<std::unique_ptr<ObjectVersion>>& GetObjects() const noexcept { return objects_; }

    /// The first object version with that id, or null.
    const ObjectVersion* FindObjectVersion(int objectId) const;
    /// True when the object is here and has the parameter.
    bool FindParameter(int objectId, int parameterId) const;
    /// The variant of the drive's first pair of that target.
    bool GetTargetVariant(int target, int& variant) const;
    bool GetInterfaceVariant(int& variant) const;
    /// True when the drive runs its boot-loader (it reports the run-mode pair (2, 0)).
    bool IsBootloaderMode() const;

    /// Reads the firmware configuration's communication type into this version: from the drive
    /// into the cache first when the drive is connected, then from the cache through `editor`, which
    /// must edit this version's cache. A drive in boot-loader mode has no communication type: only
    /// the parameters its version has are read, and the type stays 255.
    /// Throws std::runtime_error when a read from the drive or from the cache fails.
    void ReadFirmwareConfig(CacheEditor& editor);

    // The drive's devices (see CapabilityInventory).
    const CapabilityInventory& GetCapabilities() const noexcept { return *capabilities_; }
    const CapabilityDescriptor* FindCapability(int descriptorId) const;
    const CapabilityDescriptor* FindCapabilityForSource(const ICommandSourceModel& model, int slot) const;
    int GetDeviceCount(int kind) const;
    /// The serial protocol code of the drive's serial feedback (1 BiSS, 2 EnDat 2.2,
    /// 3 Tamagawa/Nikon, 4 SSI), 0 when it has none.
    int GetPrimaryCapability() const;
    /// True when the drive has an analog-input device.
    bool GetCapabilityFlag() const;
    const CapabilityInventory::DescriptorList& GetFeedbackDevices() const;
    const CapabilityInventory::DescriptorList& GetAllDevices() const;
    const CapabilityInventory::DescriptorList& GetDevicesWithoutHallsAndAnalogInput() const;

private:
    IDriveConnection* owner_;
    VersionDescriptor bootloader_;
    ProtocolVersionDescriptor protocol_;
    TargetVariantList targetVariants_;
    std::unique_ptr<CapabilityInventory> capabilities_;
    int communicationType_ = 255;
    int communicationSubtype_ = 255;
    std::vector<std::unique_ptr<ObjectVersion>> objects_;
    /// The first object version of each id, indexed by id (a project load looks objects up per key).
    std::vector<const ObjectVersion*> objectsById_;
};

}  // namespace jov::motion::drive::config
