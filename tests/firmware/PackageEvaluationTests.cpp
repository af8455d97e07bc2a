#include "firmware/PackageEvaluation.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace jov::motion::host::FWDownload {
namespace {

namespace fs = std::filesystem;
using testing::Image;
using testing::Package;
using testing::PackageFields;
using testing::TemporaryFolder;
using Lines = std::vector<std::string>;

// A CANopen drive with boot loader "Boot 2.1" on control board CB-100.
struct Drive {
    Lines log;
    EvaluationContext context{2,     "Boot 2.1", "CB-100",
                              false, false,      [this](const std::string& line) { log.push_back(line); }};
};

std::string PackageFor(const std::string& bootloader, const std::vector<std::string>& images)
{
    return Package(images, PackageFields().Set("BOOTLOADER_REQUIREMENTS", bootloader));
}

// The lines of judging the one package "p.fcf", and its verdict.
void ExpectJudgement(const Drive& drive, const PackageEvaluation& evaluation, bool compatible, const Lines& messages)
{
    Lines expected{"Parsing p.fcf", "p.fcf is valid."};
    expected.insert(expected.end(), messages.begin(), messages.end());
    expected.push_back(compatible ? "p.fcf is compatible with this drive." : "p.fcf is incompatible with this drive.");
    EXPECT_EQ(drive.log, expected);
    EXPECT_EQ(evaluation.compatiblePackages.size(), compatible ? 1u : 0u);
}

TEST(PackageEvaluationTest, JudgesOnePackage)
{
    const std::string wantsUpdater = "FCF requires bootloader Boot 3.0. Current bootloader is Boot 2.1.\n";
    const std::string otherNetwork = "File is for a drive with a different supported network.";
    const std::string otherBoard = "ControlBoardHWID CB-100 does not match iff HWID CB-200.";
    const std::string unknownVersion = "Unknown Command Set ID (Main): 0x09090000";
    const std::string bootUpdater = Image("4", "N/A", "N/A", "CB-999");
    const std::string daemonUpdater = Image("5", "N/A", "N/A", "CB-999");
    const std::string core2Updater = Image("6", "N/A", "N/A", "CB-999");
    const std::string main1 = Image("7", "COC", "I");
    const std::string main1Ipc = Image("7", "IPC", "I");
    const std::string main2Ecat = Image("8", "ECAT", "N/A");
    const std::string main2Coc = Image("8", "COC", "N/A");

    const struct {
        const char* what;
        std::string package;
        int interfaceCode;
        std::string bootloaderName;
        bool compatible;
        Lines messages;
    } cases[] = {
        {"single core for the drive's network", PackageFor("Boot 2.1", {main1}), 2, "Boot 2.1", true, {}},
        {"boot loaders differing in blanks and case", PackageFor("boot  2.1", {main1}), 2, "Boot 2.1", true, {}},
        {"N/A is a boot-loader name like any other",
         PackageFor("N/A", {main1}),
         2,
         "Boot 2.1",
         false,
         {"FCF requires bootloader N/A. Current bootloader is Boot 2.1.\n"
          "Bootloader changes require a Bootloader Updater to be included in the package."}},
        {"N/A on a drive that reports N/A", PackageFor("N/A", {main1}), 2, "N/A", true, {}},
        {"boot-loader updater only",
         PackageFor("Boot 3.0", {bootUpdater, main1}),
         2,
         "Boot 2.1",
         false,
         {wantsUpdater + "Bootloader changes require a Daemon Bootloader Updater to be included in the package."}},
        {"two updaters serve a single core",
         PackageFor("Boot 3.0", {bootUpdater, daemonUpdater, main1}),
         2,
         "Boot 2.1",
         true,
         {}},
        {"two updaters do not serve two cores",
         PackageFor("Boot 3.0", {bootUpdater, daemonUpdater, main1Ipc, main2Coc}),
         2,
         "Boot 2.1",
         false,
         {wantsUpdater + "Bootloader changes for multicore firmware projects require a Main 2 Bootloader Updater "
                         "to be included in the package."}},
        {"three updaters serve two cores",
         PackageFor("Boot 3.0", {bootUpdater, daemonUpdater, core2Updater, main1Ipc, main2Coc}),
         2,
         "Boot 2.1",
         true,
         {}},
        {"second core for CANopen after one for EtherCAT",
         PackageFor("Boot 2.1", {main1Ipc, main2Ecat, main2Coc}),
         2,
         "Boot 2.1",
         true,
         {}},
        {"second core for another network",
         PackageFor("Boot 2.1", {main1Ipc, main2Ecat, main2Coc}),
         1,
         "Boot 2.1",
         false,
         {otherNetwork}},
        {"single core for another network", PackageFor("Boot 2.1", {main1}), 3, "Boot 2.1", false, {otherNetwork}},
        {"interface code 0", PackageFor("Boot 2.1", {main1}), 0, "Boot 2.1", false, {otherNetwork}},
        {"interface code 4", PackageFor("Boot 2.1", {main1}), 4, "Boot 2.1", false, {otherNetwork}},
        {"interface code 5", PackageFor("Boot 2.1", {main1}), 5, "Boot 2.1", false, {otherNetwork}},
        {"no main image", PackageFor("Boot 2.1", {}), 2, "Boot 2.1", false, {otherNetwork}},
        {"another control board",
         PackageFor("Boot 2.1", {Image("7", "COC", "I", "CB-200")}),
         2,
         "Boot 2.1",
         false,
         {otherBoard}},
        {"hardware ids compare exactly",
         PackageFor("Boot 2.1", {Image("7", "COC", "I", "cb-100")}),
         2,
         "Boot 2.1",
         false,
         {"ControlBoardHWID CB-100 does not match iff HWID cb-100."}},
        {"images for other networks are passed over",
         PackageFor("Boot 2.1", {Image("7", "ECAT", "I", "CB-200", "Main 9.9.0.0"), main1}),
         2,
         "Boot 2.1",
         true,
         {}},
        {"unknown protocol version",
         PackageFor("Boot 2.1", {Image("7", "COC", "I", "CB-100", "Main 9.9.0.0")}),
         2,
         "Boot 2.1",
         false,
         {unknownVersion}},
        {"the first failing image ends the walk",
         PackageFor("Boot 2.1", {Image("7", "COC", "I", "CB-200"), Image("7", "COC", "I", "CB-100", "Main 9.9.0.0")}),
         2,
         "Boot 2.1",
         false,
         {otherBoard}},
        {"with two cores every first-core image is checked",
         PackageFor("Boot 2.1",
                    {Image("7", "IPC", "I", "CB-200"), Image("7", "ECAT", "I", "CB-100", "Main 9.9.0.0"), main2Coc}),
         2,
         "Boot 2.1",
         false,
         {otherBoard, unknownVersion}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TemporaryFolder folder;
        const fs::path path = folder.Write("p.fcf", test.package);
        Drive drive;
        drive.context.communicationInterfaceCode = test.interfaceCode;
        drive.context.bootloaderVersionName = test.bootloaderName;

        const PackageEvaluation evaluation = EvaluatePackages({path}, drive.context);

        ExpectJudgement(drive, evaluation, test.compatible, test.messages);
        EXPECT_EQ(evaluation.folder, folder.Path().string());
    }
}

// A drive in its boot loader (an interrupted download) reports no network: a package is judged by
// the boot loader it needs and by its first-core images, which must all suit the drive's board.
TEST(PackageEvaluationTest, JudgesAPackageForADriveInItsBootLoaderByItsBoard)
{
    const struct {
        const char* what;
        std::string package;
        bool compatible;
        Lines messages;
    } cases[] = {
        {"an image for the board, whatever its network", PackageFor("Boot 2.1", {Image("7", "ECAT", "I")}), true, {}},
        {"two cores for the board",
         PackageFor("Boot 2.1", {Image("7", "IPC", "I"), Image("8", "ECAT", "N/A")}),
         true,
         {}},
        {"an image for another board",
         PackageFor("Boot 2.1", {Image("7", "ECAT", "I"), Image("7", "COC", "I", "CB-200")}),
         false,
         {"ControlBoardHWID CB-100 does not match iff HWID CB-200."}},
        {"no first-core image",
         PackageFor("Boot 2.1", {}),
         false,
         {"The package holds no Main 1 image for the drive's boot loader to start."}},
        {"another boot loader without its updaters",
         PackageFor("Boot 3.0", {Image("7", "COC", "I")}),
         false,
         {"FCF requires bootloader Boot 3.0. Current bootloader is Boot 2.1.\nBootloader changes require a "
          "Bootloader Updater to be included in the package."}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TemporaryFolder folder;
        const fs::path path = folder.Write("p.fcf", test.package);
        Drive drive;
        drive.context.communicationInterfaceCode = 0;
        drive.context.inBootLoader = true;

        ExpectJudgement(drive, EvaluatePackages({path}, drive.context), test.compatible, test.messages);
    }
}

TEST(PackageEvaluationTest, JudgesTheFilesOfASearch)
{
    TemporaryFolder folder;
    const std::vector<fs::path> paths{
        folder.Write("a/other-network.fcf", PackageFor("Boot 2.1", {Image("7", "ECAT", "I")})),
        folder.Write("b/good.fcf", PackageFor("Boot 2.1", {Image("7", "COC", "I")})),
        folder.Write("b/image.iff", testing::ImageSection(testing::ImageFields(), "DATA")),
        folder.Write("b/notes.txt", "x"),
        folder.Write("b/broken.fcf", PackageFor("Boot 2.1", {Image("7", "COC", "I")}).substr(0, 200)),
        folder.Path() / "b/gone.fcf",
    };

    Drive drive;
    const PackageEvaluation evaluation = EvaluatePackages(paths, drive.context);
    // The folder is the first path's, though that package did not suit the drive.
    EXPECT_EQ(evaluation.folder, (folder.Path() / "a").string());
    ASSERT_EQ(evaluation.compatiblePackages.size(), 1u);
    EXPECT_EQ(evaluation.compatiblePackages[0]->GetDescription(), "Axis.fcf");
    EXPECT_EQ(drive.log, (Lines{
                             "Parsing other-network.fcf",
                             "other-network.fcf is valid.",
                             "File is for a drive with a different supported network.",
                             "other-network.fcf is incompatible with this drive.",
                             "Parsing good.fcf",
                             "good.fcf is valid.",
                             "good.fcf is compatible with this drive.",
                             "Parsing broken.fcf",
                             "broken.fcf is invalid.",
                             "Validation Error: Found end of file while searching for end of header.\n",
                             "Parsing gone.fcf",
                             "Failed to open gone.fcf.",
                         }));

    // With the hidden diagnostics on, images are read too, and nothing is checked.
    Drive diagnostics;
    diagnostics.context.hiddenDiagnostics = true;
    const PackageEvaluation all = EvaluatePackages(paths, diagnostics.context);
    ASSERT_EQ(all.compatiblePackages.size(), 3u);
    EXPECT_EQ(all.compatiblePackages[2]->GetKind(), kImageFile);
    const Lines& lines = diagnostics.log;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "image.iff is compatible with this drive."), 1);

    Drive none;
    const PackageEvaluation nothing = EvaluatePackages({}, none.context);
    EXPECT_TRUE(nothing.compatiblePackages.empty());
    EXPECT_TRUE(nothing.folder.empty());
    EXPECT_TRUE(none.log.empty());
}

TEST(PackageEvaluationTest, Conversions)
{
    const std::pair<int, int> networks[] = {{1, 5}, {2, 3}, {3, 4}, {6, 2}, {0, -1}, {4, -1}, {5, -1}, {7, -1}};
    for (const auto& [code, network] : networks) {
        EXPECT_EQ(ToCommInfoType(code), network) << code;
    }

    const struct {
        std::array<std::int32_t, 4> slots;
        bool known;
    } versions[] = {
        {{0, 0, 2, 3}, true},    // 3.2.0.0
        {{0, 1, 0, 2}, true},    // 2.0.1.0
        {{0, 9, 0, 2}, false},   // 2.0.9.0: no such release
        {{0, 0, 9, 9}, false},   // 9.9.0.0
        {{0, 0, 256, 1}, true},  // 1.256.0.0 packs as 2.0.0.0
    };
    for (const auto& test : versions) {
        EXPECT_EQ(CanTranslateVersion(FirmwareVersion{test.slots}), test.known) << FirmwareVersion{test.slots}.Packed();
    }
    Lines log;
    const MessageLog logMessage = [&](const std::string& line) { log.push_back(line); };
    EXPECT_FALSE(CheckFirmwareVersion(FirmwareVersion{{0, 9, 0, 2}}, logMessage));
    EXPECT_EQ(log, Lines{"Unknown Command Set ID (Main): 0x02000900"});
}

TEST(PackageEvaluationTest, OnlyMainOneImagesNeedTheDrivesBoard)
{
    Lines log;
    const MessageLog logMessage = [&](const std::string& line) { log.push_back(line); };
    std::istringstream updaterText(Image("4", "N/A", "N/A", "CB-999"));
    EXPECT_TRUE(CheckHardwareId(FileIFF(updaterText), "CB-100", logMessage));
    std::istringstream main2Text(Image("8", "COC", "N/A", "CB-999"));
    EXPECT_TRUE(CheckHardwareId(FileIFF(main2Text), "CB-100", logMessage));
    std::istringstream main1Text(Image("7", "COC", "I", "CB-100 "));
    EXPECT_FALSE(CheckHardwareId(FileIFF(main1Text), "CB-100", logMessage));
    EXPECT_EQ(log, Lines{"ControlBoardHWID CB-100 does not match iff HWID CB-100 ."});
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
