#pragma once

#include "config/cache/ObjectIds.h"

#include <array>
#include <cstdint>

// The command words with which the host stores the drive's configuration in
// its non-volatile memory, restores it from there and resets the drive. The
// drive acts on these words only: any other word written to the same
// parameters starts nothing. The host and the simulated drive both take them
// from here.
namespace jov::motion::drive::config::nonvolatile {

// Objects and parameters that carry the commands.
inline constexpr int kConfigStoreObject = kConfigStore;          // parameter 0: an area code
inline constexpr int kConfigRestoreObject = kConfigRestore;      // parameter 0: an area code
inline constexpr int kSignatureObject = kParamSigConfig;         // parameters 1 to 4: area signatures
inline constexpr int kOperationModeObject = kOperationMode;      // parameter 1: the reset word
inline constexpr int kFileTransferObject = kFileTransferConfig;  // parameter 1: the command word
inline constexpr int kResetParameter = 1;
inline constexpr int kFileTransferCommandParameter = 1;

// The guard words are file-transfer command words (action in bits 0..3, file
// type in 4..7, transfer type in 8..15): "store internal file" and "load
// internal file" of the configuration file (type 3) for all parameter files
// (transfer type 9). The drive takes its time over them and reports its
// progress in the file-transfer status word, which the host polls.
inline constexpr std::uint32_t kStoreGuardWord = 0x00000934;
inline constexpr std::uint32_t kRestoreGuardWord = 0x00000933;
// Written to the operation mode's parameter 1, it restarts the drive.
inline constexpr std::uint32_t kResetGuardWord = 0x5A5AA5A5;

// One storage area of the store and restore sequences of older drives: the
// code written to ConfigStore or ConfigRestore and the ParamSigConfig
// parameter that holds the area's signature after a store.
struct StorageAreaCommand {
    std::uint16_t areaCode;
    int signatureParameter;
};

// The four areas in the order the sequences walk them.
inline constexpr std::array<StorageAreaCommand, 4> kStorageAreas{{
    {0x5301, 1},
    {0x5302, 2},
    {0x5303, 3},
    {0x5304, 4},
}};

constexpr bool IsStorageAreaCode(std::uint32_t word)
{
    for (const StorageAreaCommand& area : kStorageAreas) {
        if (area.areaCode == word)
            return true;
    }
    return false;
}

}  // namespace jov::motion::drive::config::nonvolatile
