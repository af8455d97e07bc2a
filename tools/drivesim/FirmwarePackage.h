#pragma once

#include "drivesim/DriveIdentity.h"

#include <string>
#include <vector>

// Firmware packages (".fcf") the simulated drive takes: a package header naming the boot loader
// it needs, and one "Main 1" image for the drive's control board whose data starts with the
// header the drive reads its new protocol version from (firmware_mode::kImageMagic).
namespace jov::motion::drivesim {

// The control board's hardware id as firmware images name it: the major part (bits 6 to 15) and
// the minor part (bits 0 to 5) in decimal, joined by "." ("3.1").
std::string BoardHardwareIdText(std::uint16_t hardwareType);

// The data of a main image that makes the simulated drive speak the protocol version: its
// header, then filler, in two whole blocks and a part of a third. Throws std::invalid_argument
// for an index no protocol type decodes to.
std::string MainImageData(int protocolIndex);

// "Main <a>.<b>.<c>.<d>": the image's version, as drives report it (FirmwareVersionText).
std::string MainImageVersionText(int protocolIndex);

// The section of a Main 1 image of the protocol version for the control board and the network
// (the interface id) of `identity`, with incremental and BiSS feedback: its header, its data and
// its end line.
std::string MainImageSection(int protocolIndex, const DriveIdentity& identity);

// A whole package named `name` for the boot loader of `identity`: the sections given, then the
// Main 1 image of the protocol version.
std::string FirmwarePackageText(int protocolIndex, const std::string& name, const DriveIdentity& identity,
                                const std::vector<std::string>& moreSections = {});

}  // namespace jov::motion::drivesim
