#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jov::motion::drivesim {

class MemoryObjectStore;

// What a drive tells a host about itself when the link opens and connects:
// its operation mode and firmware configuration, or in boot-loader mode the
// boot loader's command set, and its control board's hardware information.
struct DriveIdentity {
    // A control board like a real drive's; its major is not 2, which would be another hardware kind.
    static constexpr std::uint16_t kBoardHardwareType = (3 << 6) | 1;

    bool bootLoader = false;
    // Reported in application mode (4, the main firmware).
    std::uint8_t applicationMode = 4;
    // "<name> <a>.<b>.<c>.<d>", four parts as drives report them: the protocol type's two bytes,
    // then the version word's, as firmware packages name the version. The host reads major and
    // minor behind the first space.
    std::string firmwareText = "DRIVESIM 3.8.5.0";
    // The boot loader's version text, whose major and minor are its command set.
    std::string bootLoaderText = "DRIVESIM-BOOT 3.0.0";
    std::uint16_t protocolType = 0x0308;
    std::uint16_t protocolVersionWord = 0x0500;
    std::uint16_t interfaceId = 0;
    std::uint64_t capabilities = 0;
    // The control board: its hardware id (major in bits 6 to 15, minor in 0 to 5: "3.1"), which
    // main firmware images name, and its name.
    std::uint16_t hardwareType = kBoardHardwareType;
    std::uint32_t hardwareValue = 0;
    std::string boardName = "DRIVESIM-CB";
    // What a drive's factory writes on its boards and the drive itself, as About Drive shows it:
    // the control board's version and serial number (0x208C sub-indexes 2 and 3), the drive's part
    // number and serial number (13 and 15), and the power board's name, version and serial number
    // (0x20D8); each written where the drive's settings hold no text of their own.
    std::string boardVersion = "B";
    std::string boardSerialNumber = "CB-000101";
    std::string partNumber = "DRIVESIM-10A-48V";
    std::string serialNumber = "DS-000101";
    std::string powerBoardName = "DRIVESIM-PB 10A 48V";
    std::string powerBoardVersion = "C";
    std::string powerBoardSerialNumber = "PB-000101";
    std::uint16_t bootLoaderCommandSet = 0x0300;
    // The control board's inputs and outputs (0x208C) and the firmware's supported-algorithm word
    // (0x208E), by which a host offers the I/O forms and the features. Left alone when not given:
    // a drive in a test has what its factory settings or image hold (none unless told); the
    // drivesim program gives a typical drive's.
    std::optional<std::uint16_t> analogInputs;
    std::optional<std::uint16_t> analogOutputs;
    std::optional<std::uint16_t> digitalInputs;
    std::optional<std::uint16_t> digitalOutputs;
    std::optional<std::uint32_t> supportedAlgorithms;
    // The motion engine's version (0x2090/11, 0x208D/19): the index table's version in the low
    // byte, the sequence program's in the high byte (0: the engine runs indexes only).
    std::optional<std::uint16_t> motionEngineVersion;
    // The motion-script storage area's size in bytes (0x208C parameter 19).
    std::optional<std::uint32_t> scriptAreaBytes;

    // The mode the mode-control object (0x2081) reports: 1 in boot-loader
    // mode (below 2, what a host tells the boot loader by), else the
    // application mode.
    std::uint8_t Mode() const;
    // The mode the operation-mode object (0x2088/1) reports. Boot loaders of
    // the older command sets (up to 0x0200) report 1 ("Bootloader"); those of
    // 0x0201 and 0x0300 report the combined code 2 ("C1 Bootloader").
    std::uint8_t OperationMode() const;
};

// The identity the drivesim program serves unless told otherwise: a typical drive's control board
// (two analog inputs, one analog output, eight digital inputs, four digital outputs, a 4096-byte
// motion-script area) and firmware (the velocity and position loops, the command profiler and
// S-curve, the programmable limit switch, the motor thermistor's input and the features every drive
// has; the motion engine running indexes and sequences, not offered).
DriveIdentity TypicalDriveIdentity();

// Adds the read-only records that a host reads but that are no configuration
// objects: the mode words the packet interface probes when a link opens
// (sub-index 0 of the mode control and operation mode objects, 0x2081 and
// 0x2088) and, in boot-loader mode, the boot loader's version records (0x2088
// sub-indexes 3 and 5). Throws std::invalid_argument for a version text
// longer than its 32 bytes.
void AddProtocolRecords(MemoryObjectStore& store, const DriveIdentity& identity);

// Adds the protocol records and, as plain read-only objects, what a host
// reads on connecting: the operation mode (0x2081, 0x2088 sub-index 1) and
// either the firmware configuration (0x2090) and control board information
// (0x208C) or the boot loader's records. For a drive of plain objects; a
// drive built from the catalogue keeps these in its configuration objects
// (WriteIdentity). Throws std::invalid_argument for a text longer than its 32
// bytes.
void AddIdentityObjects(MemoryObjectStore& store, const DriveIdentity& identity);

}  // namespace jov::motion::drivesim
