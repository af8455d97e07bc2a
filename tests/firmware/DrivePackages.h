#pragma once

#include "FirmwareTestSupport.h"

#include "config/version/VersionDecoding.h"
#include "drivesim/FirmwareModes.h"

#include <gtest/gtest.h>

#include <string>

// Packages for the simulated drive: its main images begin with the header it reads its new
// protocol version from.
namespace jov::motion::host::FWDownload::testing {

// The boot loader the simulated drive reports with its default command set.
inline constexpr const char* kBootLoaderName = "DRIVESIM-BOOT 3.0.0";

// The data of a main image for the simulated drive of the protocol version: its header, then
// filler, in two whole blocks and a part of a third.
inline std::string ImageData(int protocolIndex)
{
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    EXPECT_TRUE(drive::config::EncodeProtocolVersion(protocolIndex, type, word));
    std::string data(2 * 4096 + 500, 'F');
    std::copy(drivesim::firmware_mode::kImageMagic.begin(), drivesim::firmware_mode::kImageMagic.end(), data.begin());
    data[8] = static_cast<char>(type & 0xFF);
    data[9] = static_cast<char>(type >> 8);
    data[10] = static_cast<char>(word & 0xFF);
    data[11] = static_cast<char>(word >> 8);
    return data;
}

// "Main a.b.c.d": the protocol type's bytes, then the version word's.
inline std::string VersionText(int protocolIndex)
{
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    EXPECT_TRUE(drive::config::EncodeProtocolVersion(protocolIndex, type, word));
    return "Main " + std::to_string(type >> 8) + "." + std::to_string(type & 0xFF) + "." + std::to_string(word >> 8) +
           "." + std::to_string(word & 0xFF);
}

// The "Main 1" image section for the simulated drive of the protocol version.
inline std::string MainImageSection(int protocolIndex)
{
    const std::string data = ImageData(protocolIndex);
    return ImageSection(ImageFields(std::to_string(data.size()))
                            .Set("COMM_INFO", "COC")
                            .Set("VERSION_INFO", VersionText(protocolIndex)),
                        data);
}

// An image section of another type (updaters, "Main 2") holding the data as it stands.
inline std::string OtherImageSection(const std::string& fileType, const std::string& data,
                                     const std::string& daemonRequirement = "")
{
    HeaderFields fields = ImageFields(std::to_string(data.size()))
                              .Set("FILE_TYPE", fileType)
                              .Set("COMM_INFO", "COC")
                              .Set("VERSION_INFO", "Updater 1.0.0.0");
    if (!daemonRequirement.empty())
        fields.Set("DAEMON_REQUIREMENTS", daemonRequirement);
    return ImageSection(fields, data);
}

inline std::string DrivePackage(int protocolIndex, const std::string& name = "Axis.fcf",
                                const std::vector<std::string>& moreImages = {})
{
    std::vector<std::string> images = moreImages;
    images.push_back(MainImageSection(protocolIndex));
    return Package(images, PackageFields().Set("BOOTLOADER_REQUIREMENTS", kBootLoaderName).Set("NAME", name));
}

}  // namespace jov::motion::host::FWDownload::testing
