#pragma once

#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"

#include <cstdint>
#include <string>

namespace jov::motion::fieldbus {
class Channel;
class ICommInterface;
}  // namespace jov::motion::fieldbus

namespace jov::motion::host::comm {

// What a drive reported about itself on connecting, as the drive's host
// resources build its configuration version from it.
struct DriveVersionRecord {
    // The first byte of the operation mode; below 2 the drive runs its boot loader.
    int operationMode = 0;
    bool bootLoaderMode = false;
    // The id read from the version text (application mode) or the boot
    // loader's record, and that text (at most 32 characters, printable ASCII).
    std::uint16_t commandSetId = 0;
    std::string versionText;
    // Index -1 when the drive names no command set this program knows (a
    // drive in application mode need not); its name is the version text.
    drive::config::VersionDescriptor commandSet;
    drive::config::ProtocolVersionDescriptor protocol;
    std::uint16_t interfaceId = 0;
    // Interface, run mode and hardware variants of the drive.
    drive::config::TargetVariantList variants;
    std::uint16_t hardwareType = 0;
    std::uint32_t hardwareValue = 0;
    std::uint64_t capabilities = 0;
};

// What a drive connector needs of its link's resources, which the drive
// control layer owns: the channel description, the loaded channel object with
// its plug-in, the request worker and the link's log.
class IConnectorLink {
public:
    virtual ~IConnectorLink() = default;

    // The link's channel object, loading the plug-in of the link's description
    // from folder (empty: beside the program, then QOR_PLUGIN_PATH) when none
    // is loaded; null without a description or when the plug-in cannot be loaded.
    virtual fieldbus::ICommInterface* GetChannelObject(const std::string& folder) = 0;
    // Stores the description; a description of another channel type unbinds
    // the plug-in loaded for the old one.
    virtual void SetChannel(fieldbus::Channel* channel) = 0;
    // Starts the link's request worker on its channel object, when that is open.
    virtual void StartRequestQueue() = 0;
    // Opens the link afresh for node: the channel object is reloaded, opened
    // and given the link's log; true when it opened.
    virtual bool Open(int node) = 0;
    // The link has a channel object and it is open.
    virtual bool IsOpen() = 0;
};

// What a drive connector needs of the drive's host resources.
class IConnectorHost {
public:
    virtual ~IConnectorHost() = default;

    // Link 0 or 1 of the drive; null for any other index.
    virtual IConnectorLink* GetLink(int linkIndex) = 0;
    // Appends the hardware variants the hardware type and value stand for.
    virtual void AddTargetVariants(std::uint16_t hardwareType, std::uint32_t hardwareValue, int protocolIndex,
                                   drive::config::TargetVariantList& variants) = 0;
    // Builds the drive's configuration version, value cache and cache editor;
    // std::runtime_error for a version this program does not support.
    virtual void SetDriveVersion(const DriveVersionRecord& version) = 0;
};

}  // namespace jov::motion::host::comm
