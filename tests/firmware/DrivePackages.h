#pragma once

#include "FirmwareTestSupport.h"

#include "drivesim/CatalogueDrive.h"
#include "drivesim/FirmwareModes.h"
#include "drivesim/FirmwarePackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Packages for the simulated drive: its main images begin with the header it reads its new
// protocol version from.
namespace jov::motion::host::FWDownload::testing {

// The boot loader the simulated drive reports with its default command set.
inline constexpr const char* kBootLoaderName = "DRIVESIM-BOOT 3.0.0";

// The network the simulated drive of these tests reports (its interface id): CANopen, which its
// packages' main images are built for.
inline constexpr std::uint16_t kDriveInterface = 2;

// The simulated drive's identity as these tests start it: its network.
inline drivesim::DriveIdentity DriveOnItsNetwork()
{
    drivesim::DriveIdentity identity;
    identity.interfaceId = kDriveInterface;
    return identity;
}

// The simulated drive as these tests download into it: of the protocol version, on its network,
// storing quickly.
inline drivesim::CatalogueDriveSettings DriveSettings(int protocolIndex)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.identity = DriveOnItsNetwork();
    settings.memory.storeTime = std::chrono::milliseconds(20);
    return settings;
}

// The simulated drive's control board, as its images name it.
inline const std::string kDriveBoard = drivesim::BoardHardwareIdText(drivesim::DriveIdentity::kBoardHardwareType);

// The data of a main image for the simulated drive of the protocol version: its header, then
// filler, in two whole blocks and a part of a third.
inline std::string ImageData(int protocolIndex)
{
    return drivesim::MainImageData(protocolIndex);
}

// "Main a.b.c.d": the protocol type's bytes, then the version word's.
inline std::string VersionText(int protocolIndex)
{
    return drivesim::MainImageVersionText(protocolIndex);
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
    return drivesim::FirmwarePackageText(protocolIndex, name, DriveOnItsNetwork(), moreImages);
}

}  // namespace jov::motion::host::FWDownload::testing
