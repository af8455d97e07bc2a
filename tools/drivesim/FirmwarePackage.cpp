#include "drivesim/FirmwarePackage.h"

#include "config/version/VersionDecoding.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/FirmwareModes.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kImageSize = 2 * kBlockSize + 500;

// A header block of "KEY = value" lines.
std::string HeaderBlock(std::initializer_list<std::pair<const char*, std::string>> fields)
{
    std::string text = "[HEADER_BEGIN]\n";
    for (const auto& [key, value] : fields)
        text += std::string(key) + " = " + value + "\n";
    return text + "[HEADER_END]\n";
}

// The network a Main image is built for, as packages name it, by the interface id the drive
// reports: serial, CANopen, EtherCAT, EtherNet/IP. No package is built for a drive whose only
// network is USB; its image names USB, which no host takes as the drive's network.
const char* PackageNetworkOf(std::uint16_t interfaceId)
{
    switch (interfaceId) {
        case 1: return "AOR";
        case 2: return "COC";
        case 3: return "ECAT";
        case 6: return "ENIP";
        default: return "USB";
    }
}

}  // namespace

std::string BoardHardwareIdText(std::uint16_t hardwareType)
{
    return std::to_string(hardwareType >> 6) + "." + std::to_string(hardwareType & 0x3F);
}

std::string MainImageData(int protocolIndex)
{
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    if (!drive::config::EncodeProtocolVersion(protocolIndex, type, word))
        throw std::invalid_argument("protocol-version index " + std::to_string(protocolIndex) +
                                    " names no protocol version (1 to 42, not 14)");
    std::string data(kImageSize, 'F');
    std::copy(firmware_mode::kImageMagic.begin(), firmware_mode::kImageMagic.end(), data.begin());
    const std::size_t at = firmware_mode::kImageMagic.size();
    data[at] = static_cast<char>(type & 0xFF);
    data[at + 1] = static_cast<char>(type >> 8);
    data[at + 2] = static_cast<char>(word & 0xFF);
    data[at + 3] = static_cast<char>(word >> 8);
    return data;
}

std::string MainImageVersionText(int protocolIndex)
{
    return "Main " + FirmwareVersionText(protocolIndex);
}

std::string MainImageSection(int protocolIndex, const DriveIdentity& identity)
{
    const std::string data = MainImageData(protocolIndex);
    std::string text = HeaderBlock({{"BOOTLOADER_REQUIREMENTS", "N/A"},
                                    {"VERSION_INFO", MainImageVersionText(protocolIndex)},
                                    {"FILE_TYPE", "7"},
                                    {"HARDWARE_INFO", BoardHardwareIdText(identity.hardwareType)},
                                    {"COMM_INFO", PackageNetworkOf(identity.interfaceId)},
                                    {"FEEDBACK_INFO", "IB"},
                                    {"LENGTH_BYTES", std::to_string(data.size())},
                                    {"TRANSMISSION_SIZE_BYTES", std::to_string(kBlockSize)},
                                    {"START_SESSION_ID", "0x10"},
                                    {"INTER_SESSION_ID", "20"},
                                    {"END_SESSION_ID", "0xFFFFFFFF"}});
    text += "[FILE_BEGIN]";
    text += '\0';
    return text + data + "[FILE END]\n";
}

std::string FirmwarePackageText(int protocolIndex, const std::string& name, const DriveIdentity& identity,
                                const std::vector<std::string>& moreSections)
{
    const DriveIdentity drive = IdentityForProtocol(protocolIndex, identity);
    std::string text = HeaderBlock(
        {{"BOOTLOADER_REQUIREMENTS", drive.bootLoaderText}, {"NAME", name}, {"BUILD_TIME_INFO", "2026-01-01 12:00"}});
    for (const std::string& section : moreSections)
        text += section;
    return text + MainImageSection(protocolIndex, drive) + "[FILE END]\n";
}

}  // namespace jov::motion::drivesim
