#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

// How the simulated drive changes between its main firmware and its boot
// loader: the command words a host writes to the mode-change record, how long
// the drive is away while it restarts, and the daemon version it reports. A
// real drive's firmware fixes these; the simulated drive chooses its own.
namespace jov::motion::drivesim::firmware_mode {

// The operation-mode object: 1 the mode, 2 the mode change (a 32-bit command
// word, write-only), 3 and 5 the boot loader's records, 4 the daemon version.
constexpr std::uint16_t kOperationModeIndex = 0x2088;
constexpr std::uint8_t kModeChangeSubIndex = 2;
constexpr std::uint8_t kDaemonVersionSubIndex = 4;

// The command words: "BOOT", "UPDT" and "MAIN" in ASCII. The updater runs in
// boot-loader mode, as the boot loader does.
constexpr std::uint32_t kEnterBootLoader = 0x424F4F54;
constexpr std::uint32_t kEnterUpdater = 0x55504454;
constexpr std::uint32_t kEnterMain = 0x4D41494E;

// The drive answers nothing for this long after a mode change or a reset; a
// host waits 4 s before it reconnects.
constexpr std::chrono::milliseconds kRestartTime{1500};

// The daemon version record: a 16-bit version number (byte 0 minor, byte 1
// major), a 16-bit build number, then the text, zero-padded to 34 bytes.
constexpr int kDaemonRecordSize = 34;
constexpr std::uint8_t kDaemonMajor = 2;
constexpr std::uint8_t kDaemonMinor = 1;
constexpr std::uint16_t kDaemonBuild = 0;
constexpr std::string_view kDaemonText = "DSIM DAEMON 2.1";

// A main-firmware image for the simulated drive starts with a header of its
// own: these eight bytes, then the protocol type and the protocol version
// word the firmware speaks (16 bits each, little-endian). A drive that
// restarts into such an image reports that protocol version.
constexpr std::string_view kImageMagic = "DSIM-FW1";
constexpr std::size_t kImageHeaderSize = 12;

// The session sub-indexes: boot-loader updaters, main firmware of core 1 and of core 2.
constexpr std::uint8_t kUpdaterSubIndex = 5;
constexpr std::uint8_t kMainCore1SubIndex = 6;
constexpr std::uint8_t kMainCore2SubIndex = 7;

}  // namespace jov::motion::drivesim::firmware_mode
