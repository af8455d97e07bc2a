#pragma once

#include "config/version/ProtocolVersions.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveIdentity.h"
#include "drivesim/FileTransferStore.h"
#include "drivesim/NonVolatileMemory.h"
#include "drivesim/ObjectOverlay.h"
#include "drivesim/StorageFlash.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <optional>
#include <string>

namespace jov::motion::drivesim {

class SimulatorLog;

struct CatalogueDriveSettings {
    int protocolIndex = drive::config::kLastProtocolVersion;
    // The mode, interface, capabilities, hardware and boot-loader command set
    // the drive reports; its protocol words and version texts follow from the
    // protocol version (IdentityForProtocol).
    DriveIdentity identity;
    // Replaces the firmware text that names the protocol version.
    std::optional<std::string> firmwareText;
    // A value image to start from instead of the catalogue's defaults.
    std::filesystem::path imageFile;
    NonVolatileMemory::Settings memory;
    // Values the drive comes with beyond the catalogue's (loop gains tuned
    // for its motor, say): written first, so that an image, the memory and a
    // reset to defaults all start from them.
    std::function<void(CatalogueDictionary&)> factorySettings;
    // The rate the drive's serial link leaves the factory with, by its code in the link settings
    // (ServeOnSerialLine): written after the factory settings, which a motor's preparation replaces.
    std::optional<std::uint16_t> serialRateCode;
    // The storage files the drive leaves the factory with beyond the catalogue's empty records (the
    // shared-data file with the data of its motor, say), for the drive's protocol index; a file a
    // host stored replaces them.
    std::function<void(FileTransferStore&, int protocolIndex)> factoryRecords;
};

// A simulated drive whose objects come from the configuration-object
// catalogue: the dictionary of its protocol version (the boot loader's
// objects in boot-loader mode), holding its identity, behind its
// non-volatile memory and the records a host reads that are no
// configuration objects, with the file-transfer service in front, whose
// files are kept in the drive's flash. Later concerns (scope data, the motor model,
// commanders, firmware download) join the chain as decorators of their own.
class CatalogueDrive {
public:
    // Throws std::invalid_argument for settings no drive has (an unknown
    // protocol version, a text too long) and std::runtime_error for ids a
    // host cannot decode and for image or memory files that cannot be used.
    CatalogueDrive(const CatalogueDriveSettings& settings, SimulatorLog& log);

    // The front of the chain: what the packet server serves.
    IObjectStore& Store() { return files_; }
    CatalogueDictionary& Dictionary() { return dictionary_; }
    NonVolatileMemory& Memory() { return memory_; }
    // Objects in front of the dictionary (the protocol records; more may be added).
    MemoryObjectStore& ExtraObjects() { return overlay_.Objects(); }
    const DriveIdentity& Identity() const { return identity_; }
    // The storage files of the file-transfer service (object 0x2200).
    FileTransferStore& Files() { return files_; }
    // Where the storage files and the motion-script area are kept: beside the memory's file
    // (StorageFlash::BesideMemory), so that they outlive the drive as its stored values do.
    StorageFlash& Flash() { return flash_; }

private:
    DriveIdentity identity_;
    CatalogueDictionary dictionary_;
    NonVolatileMemory memory_;
    StorageFlash flash_;
    ObjectOverlay overlay_;
    FileTransferStore files_{overlay_};
};

// A drive served on its own serial line: a drive of the serial interface (interface id 1; unless
// `keepInterface`, which keeps the one the settings name), whose factory link settings (object 71)
// hold the rate the line runs at, on an RS232 line. A host that reaches such a drive at 115200 baud
// reads 115200 as its stored rate, as it reads of a real drive. A rate of 0 (a line that is not
// paced) keeps the catalogue's rate. Throws std::invalid_argument for a rate no drive's serial
// link runs at.
void ServeOnSerialLine(CatalogueDriveSettings& settings, int baudRate, bool keepInterface = false);

}  // namespace jov::motion::drivesim
