#pragma once

#include "config/version/TargetVariant.h"

#include <cstdint>
#include <string>

namespace jov::motion::drive::config {

/// The boot-loader command set of a drive.
struct VersionDescriptor {
    int index = -1;    ///< 0 to 5, or -1 when the id was not recognised
    std::string name;  ///< set by the caller from the drive; empty when not recognised
    int major = 0;
    int minor = 0;
};

/// The main protocol of a drive.
struct ProtocolVersionDescriptor {
    int index = -1;    ///< the protocol-version index, or -1
    std::string name;  ///< the version's name, "Unknown" when not recognised
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The decoders never throw: they answer false and put the reason into `error`.

bool DecodeBootloaderCommandSet(std::uint16_t id, VersionDescriptor& descriptor, std::string& error);

/// Decodes the protocol type and version word a drive reports. Types 5 to 7 with a non-zero patch
/// byte answer true but keep the index and name the caller put in (such a drive is refused later).
bool DecodeProtocolVersion(std::uint16_t type, std::uint16_t versionWord, ProtocolVersionDescriptor& descriptor,
                           std::string& error);

/// The same for one packed word: type in bits 16-31, version word in bits 0-15.
bool DecodeProtocolVersion(std::uint32_t packed, ProtocolVersionDescriptor& descriptor, std::string& error);

/// The inverse of DecodeProtocolVersion: the protocol type and version word of the first release
/// that decodes to the index (the patch level in bits 8-15 of the word). False for an index that no
/// type and word decode to (0, 14 and anything outside 1 to 42).
bool EncodeProtocolVersion(int index, std::uint16_t& type, std::uint16_t& versionWord);

/// Appends the drive's communication-interface pair (target 0) to `driveVariants`.
bool DecodeInterfaceId(std::uint16_t id, TargetVariantList& driveVariants, std::string& error);

/// Runs the three decoders in order (the boot-loader one only when `bootloader` is not null) and
/// throws std::runtime_error with the reason of the first that fails.
void DecodeVersionIds(std::uint16_t bootloaderId, std::uint16_t protocolType, std::uint16_t protocolVersionWord,
                      std::uint16_t interfaceId, VersionDescriptor* bootloader, ProtocolVersionDescriptor& protocol,
                      TargetVariantList& driveVariants);

}  // namespace jov::motion::drive::config
