// The search of "Check for FW Update": packages in the firmware folders judged against what the
// connected drive runs.

#include "firmware/DrivePackages.h"

#include "config/version/VersionDecoding.h"
#include "firmware/FirmwareUpdateSearch.h"
#include "firmware/IffEnumerations.h"

#include <gtest/gtest.h>

namespace jov::motion::host::FWDownload {
namespace {

namespace fwt = testing;

constexpr int kInstalledIndex = 12;  // "Main 1.1.7.0"

// The drive: it runs the firmware of protocol index 12 from the package "Axis.fcf" on board
// "CB-100" and speaks CANopen.
InstalledFirmware InstalledDrive()
{
    InstalledFirmware drive;
    drive.packageName = "Axis.fcf";
    drive.network = static_cast<int>(E_IFF_COMM_INFO::COC);
    drive.boardHardwareId = "CB-100";
    std::uint16_t type = 0;
    std::uint16_t word = 0;
    EXPECT_TRUE(drive::config::EncodeProtocolVersion(kInstalledIndex, type, word));
    drive.boardFirmwareVersion = std::array<std::int32_t, 4>{type >> 8, type & 0xFF, word >> 8, word & 0xFF};
    return drive;
}

std::string BoardImage(int protocolIndex, const std::string& network = "COC", const std::string& board = "CB-100")
{
    return fwt::Image("7", network, "I", board, fwt::VersionText(protocolIndex));
}

std::string NetworkImage(int protocolIndex, const std::string& network)
{
    return fwt::Image("8", network, "I", "CB-100", fwt::VersionText(protocolIndex));
}

std::string Named(const std::vector<std::string>& images, const std::string& name = "Axis.fcf")
{
    return fwt::Package(images, fwt::PackageFields().Set("NAME", name));
}

struct SearchCase {
    const char* what;
    std::string file;
    std::string content;
    bool newer;
};

TEST(FirmwareUpdateSearchTest, FindsOnlyAPackageForThisDriveThatIsNewer)
{
    const SearchCase cases[] = {
        {"a newer image for the board and network", "Axis.fcf", Named({BoardImage(13)}), true},
        {"the name differs only in blanks and case", "Axis.fcf", Named({BoardImage(13)}, " AXIS .FCF"), true},
        {"the version the drive runs", "Axis.fcf", Named({BoardImage(kInstalledIndex)}), false},
        {"an older version", "Axis.fcf", Named({BoardImage(11)}), false},
        {"another drive's package", "Axis.fcf", Named({BoardImage(13)}, "Spindle.fcf"), false},
        {"images only", "Axis.iff", BoardImage(13), false},
        {"a newer image for another network", "Axis.fcf", Named({BoardImage(13, "ECAT")}), false},
        {"an image for the drive's network built for another board", "Axis.fcf",
         Named({BoardImage(13, "COC", "CB-200")}), false},
        {"a board image for another network is no obstacle", "Axis.fcf",
         Named({BoardImage(11, "ECAT", "CB-200"), BoardImage(13)}), true},
        {"a version no protocol stands for", "Axis.fcf", Named({fwt::Image("7", "COC", "I", "CB-100", "Main 9.9.9.9")}),
         false},
        {"two cores, both newer", "Axis.fcf", Named({BoardImage(13), NetworkImage(13, "COC")}), true},
        {"two cores, the network core for another network", "Axis.fcf",
         Named({BoardImage(13), NetworkImage(13, "ECAT")}), false},
        {"two cores, the board core not newer", "Axis.fcf",
         Named({BoardImage(kInstalledIndex), NetworkImage(13, "COC")}), false},
        {"two cores, a board image for another board", "Axis.fcf",
         Named({BoardImage(13), BoardImage(13, "ECAT", "CB-200"), NetworkImage(13, "COC")}), false},
        {"a damaged package", "Axis.fcf", "[HEADER_BEGIN]\nNAME = Axis.fcf\n", false},
    };
    for (const SearchCase& c : cases) {
        fwt::TemporaryFolder folder;
        folder.Write(std::filesystem::path("sub") / c.file, c.content);
        FirmwareUpdateSearch search;
        EXPECT_EQ(search.SearchFolder(InstalledDrive(), folder.Path()), c.newer) << c.what;
        EXPECT_EQ(search.Candidates().size(), 1u) << c.what;
    }
}

TEST(FirmwareUpdateSearchTest, ADriveWithoutBoardOrFirmwareVersionFindsNothing)
{
    fwt::TemporaryFolder folder;
    folder.Write("Axis.fcf", Named({BoardImage(13)}));
    InstalledFirmware noBoard = InstalledDrive();
    noBoard.boardHardwareId.reset();
    EXPECT_FALSE(FirmwareUpdateSearch().SearchFolder(noBoard, folder.Path()));
    InstalledFirmware noVersion = InstalledDrive();
    noVersion.boardFirmwareVersion.reset();
    EXPECT_FALSE(FirmwareUpdateSearch().SearchFolder(noVersion, folder.Path()));
}

TEST(FirmwareUpdateSearchTest, TheDefaultFolderIsSearchedWhenTheProgramsFindsNothing)
{
    fwt::TemporaryFolder program;
    fwt::TemporaryFolder fallback;
    program.Write("Axis.fcf", Named({BoardImage(11)}));
    FirmwareUpdateSearch search;
    EXPECT_FALSE(search.FindNewerFirmware(InstalledDrive(), program.Path(), fallback.Path()));
    EXPECT_TRUE(search.Candidates().empty());

    fallback.Write("Axis.fcf", Named({BoardImage(13)}));
    EXPECT_TRUE(search.FindNewerFirmware(InstalledDrive(), program.Path(), fallback.Path()));
    ASSERT_EQ(search.Candidates().size(), 1u);
    EXPECT_EQ(search.Candidates().front(), fallback.Path() / "Axis.fcf");

    // A missing program folder is no error.
    EXPECT_TRUE(search.FindNewerFirmware(InstalledDrive(), program.Path() / "missing", fallback.Path()));
    EXPECT_FALSE(search.FindNewerFirmware(InstalledDrive(), program.Path(), program.Path() / "."));
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
