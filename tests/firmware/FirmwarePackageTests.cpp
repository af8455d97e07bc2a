#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"
#include "firmware/FirmwareFiles.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace jov::motion::host::FWDownload {
namespace {

using testing::Image;
using testing::ImageFields;
using testing::ImageSection;
using testing::Package;
using testing::PackageFields;

const std::filesystem::path kData = QOR_FIRMWARE_TEST_DATA;

// Image data that holds zero bytes, line feeds and a look-alike of the end line: it is taken by
// its length alone.
const std::string kTrickyData("\x00\x01\xff\n[FILE END]\n\r\n\x7f", 18);

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

template <typename File>
std::shared_ptr<const File> LoadFixture(const char* name)
{
    return std::dynamic_pointer_cast<const File>(
        LoadFirmwareFile(std::is_same_v<File, FileFCF> ? kPackageFile : kImageFile, kData / name));
}

std::shared_ptr<const FileFCF> ReadPackage(const std::string& text)
{
    std::istringstream stream(text);
    return FileFCF::Read(stream);
}

TEST(FirmwareFixturesTest, ImageFiles)
{
    const auto main1 = LoadFixture<FileIFF>("main1.iff");
    ASSERT_TRUE(main1);
    EXPECT_EQ(main1->GetKind(), kImageFile);
    EXPECT_EQ(main1->GetDescription(), "Main_Core1 3.2.0.0");
    EXPECT_EQ(main1->GetHeader().fileType.Get(), MAIN1);
    EXPECT_EQ(main1->GetHeader().feedbackInfo,
              (std::vector{E_IFF_FEEDBACK_INFO::I, E_IFF_FEEDBACK_INFO::I, E_IFF_FEEDBACK_INFO::A}));
    EXPECT_EQ(main1->GetHeader().startSessionId, 6699u);
    EXPECT_EQ(main1->GetImage(), Bytes(kTrickyData));
    EXPECT_FALSE(main1->GetContainer());

    const auto updater = LoadFixture<FileIFF>("updater.iff2");
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->GetHeader().fileType.Get(), UPDATER_D);
    EXPECT_EQ(updater->GetImage(), Bytes("UPDT"));
}

TEST(FirmwareFixturesTest, PackageFiles)
{
    const auto package = LoadFixture<FileFCF>("dual_core.fcf");
    ASSERT_TRUE(package);
    EXPECT_EQ(package->GetKind(), kPackageFile);
    EXPECT_EQ(package->GetDescription(), "Dual Core Drive.fcf");
    EXPECT_EQ(package->GetHeader().buildTimeInfo, "2024-03-01 12:00");
    const auto images = package->GetImages();
    ASSERT_EQ(images.size(), 7u);
    EXPECT_EQ(package->GetBootloaderUpdater()->GetImage(), Bytes("BOOT"));
    EXPECT_EQ(package->GetDaemonUpdater()->GetImage(), Bytes("DAEM"));
    EXPECT_EQ(package->GetCore2BootloaderUpdater()->GetImage(), Bytes("COR2"));
    ASSERT_EQ(package->GetMain1Images().size(), 2u);
    EXPECT_EQ(package->GetMain1Images()[1]->GetImage(), Bytes("M1-B"));
    ASSERT_EQ(package->GetMain2Images().size(), 2u);
    EXPECT_EQ(package->GetMain2Images()[1]->GetImage(), Bytes(kTrickyData));
    EXPECT_EQ(package->GetCommTypes(),
              (std::vector{E_IFF_COMM_INFO::NA, E_IFF_COMM_INFO::IPC, E_IFF_COMM_INFO::ECAT, E_IFF_COMM_INFO::COC}));
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i]->GetContainer(), package);
        if (i > 0) {
            EXPECT_GT(images[i]->GetInstanceId(), images[i - 1]->GetInstanceId());
        }
    }

    const auto single = LoadFixture<FileFCF>("single_core.fcf");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->GetDescription(), "Single Core Drive");
    EXPECT_EQ(single->GetMain1Images().size(), 2u);

    const auto empty = LoadFixture<FileFCF>("empty.fcf");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->GetImages().empty());
    const SelectedImages none = empty->SelectImages(0, -1, false, 4, 0);
    EXPECT_FALSE(none.main1 || none.main2 || none.updater);
}

TEST(FirmwareFixturesTest, LoadingRefusesWhatItCannotRead)
{
    EXPECT_FALSE(LoadFirmwareFile(kPackageFile, kData / "no such file.fcf"));
    // A package read as an image has no image header.
    EXPECT_FALSE(LoadFirmwareFile(kImageFile, kData / "dual_core.fcf"));
    EXPECT_FALSE(LoadFirmwareFile(2, kData / "dual_core.fcf"));

    std::istringstream stream(Package({}));
    EXPECT_FALSE(MakeFirmwareFile(2, stream));
    // Made from a stream, an invalid file still comes back, with its reason.
    std::istringstream broken("[HEADER_BEGIN]\n");
    const auto invalid = MakeFirmwareFile(kPackageFile, broken);
    ASSERT_TRUE(invalid);
    EXPECT_FALSE(invalid->IsValid());
    EXPECT_EQ(invalid->GetErrorText(), "Reached end of file while search for [HEADER_BEGIN].\n");
}

TEST(FileIFFTest, ImageSections)
{
    const std::string block = ImageFields().Block();
    std::string crlfBlock;
    for (const char c : block) {
        crlfBlock += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::string marker("[FILE_BEGIN]\0", 13);
    const struct {
        const char* what;
        std::string text;
        std::string error;  // empty: the image reads
    } cases[] = {
        {"header with CRLF", crlfBlock + marker + "DATA[FILE END]\r\n", ""},
        {"no line feed after the end line", block + marker + "DATA[FILE END]", ""},
        {"empty image", ImageFields("0").Block() + marker + "[FILE END]\n", ""},
        {"blank line before the marker", block + "\n" + marker + "DATA[FILE END]\n",
         "Did not find expected [FILE_BEGIN]"},
        {"marker without zero byte", block + "[FILE_BEGIN]DATA[FILE END]\n", "Did not find expected [FILE_BEGIN]"},
        {"other marker", block + std::string("[FILE_START]\0", 13) + "DATA[FILE END]\n",
         "Did not find expected [FILE_BEGIN]"},
        {"short data", block + marker + "DA", "Encountered End Of File when expected binary data."},
        {"length far beyond the file", ImageFields("4294967295").Block() + marker + "DATA[FILE END]\n",
         "Encountered End Of File when expected binary data."},
        {"end line with underscore", block + marker + "DATA[FILE_END]\n", "Did not find expected [FILE END]"},
        {"data longer than its length", block + marker + "DATA+[FILE END]\n", "Did not find expected [FILE END]"},
        {"nothing after the data", block + marker + "DATA", "Did not find expected [FILE END]"},
        {"header error", ImageFields().Remove("VERSION_INFO").Block() + marker + "DATA[FILE END]\n",
         "Missing required field VERSION_INFO\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        std::istringstream stream(test.text);
        const FileIFF image(stream);
        EXPECT_EQ(image.IsValid(), test.error.empty());
        EXPECT_EQ(image.GetErrorText(), test.error);
        EXPECT_EQ(stream.fail(), !test.error.empty());
        if (test.error.empty()) {
            EXPECT_EQ(image.GetImage(), image.GetHeader().lengthBytes ? Bytes("DATA") : std::vector<std::uint8_t>{});
        }
    }
}

TEST(FileFCFTest, PackageStructure)
{
    const std::string main1 = Image("7", "ECAT", "I");
    const struct {
        const char* what;
        std::string text;
        std::size_t images;
        std::string error;
    } cases[] = {
        {"end line right after the header", Package({}), 0, ""},
        {"lines between sections", PackageFields().Block() + "notes\n" + main1 + "\n" + main1 + "[FILE END]\n", 2, ""},
        {"end line with more text and no line feed", PackageFields().Block() + main1 + "-- FILE END --", 1, ""},
        {"no end line", PackageFields().Block() + main1, 0, "Reached end of file while search for [HEADER_BEGIN].\n"},
        {"a broken image", Package({main1, ImageSection(ImageFields("8"), "DATA")}), 0,
         "Did not find expected [FILE END]"},
        {"two boot-loader updaters", Package({Image("4", "N/A", "N/A"), main1, Image("4", "N/A", "N/A")}), 3,
         "Cannot have multiple instances of IFF type Bootloader"},
        {"two daemon updaters", Package({Image("5", "N/A", "N/A"), Image("5", "N/A", "N/A")}), 2,
         "Cannot have multiple instances of IFF type Daemon Bootloader"},
        {"package header error", Package({main1}, PackageFields().Remove("BUILD_TIME_INFO")), 0,
         "Missing required field BUILD_TIME_INFO\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto package = ReadPackage(test.text);
        EXPECT_EQ(package->IsValid(), test.error.empty());
        EXPECT_EQ(package->GetErrorText(), test.error);
        if (test.error.empty() || test.images > 0) {
            EXPECT_EQ(package->GetImages().size(), test.images);
        }
    }
}

TEST(FileFCFTest, ImagesOutliveTheirPackage)
{
    ImageHandle image;
    {
        const auto package = ReadPackage(Package({Image("7", "ECAT", "I")}));
        ASSERT_TRUE(package->IsValid());
        image = package->GetMain1Images().at(0);
        EXPECT_EQ(image->GetContainer(), package);
    }
    EXPECT_EQ(image->GetImage(), Bytes("DATA"));
    EXPECT_FALSE(image->GetContainer());
}

TEST(FileFCFTest, NetworksAndFeedbackKinds)
{
    const auto package = ReadPackage(Package({Image("7", "ECAT,USB", "2I"), Image("8", "ECAT,COC", "BI")}));
    ASSERT_TRUE(package->IsValid());
    EXPECT_EQ(package->GetCommTypes(),
              (std::vector{E_IFF_COMM_INFO::ECAT, E_IFF_COMM_INFO::USB, E_IFF_COMM_INFO::COC}));
    EXPECT_EQ(package->GetFeedbackTypes(), (std::vector{E_IFF_FEEDBACK_INFO::I, E_IFF_FEEDBACK_INFO::I,
                                                        E_IFF_FEEDBACK_INFO::B, E_IFF_FEEDBACK_INFO::I}));
}

TEST(FileFCFTest, SelectImages)
{
    // Main 1 images, told apart by their versions.
    const auto package = ReadPackage(Package({
        Image("7", "ECAT", "I", "CB-100", "M1_I 1.0"),
        Image("7", "ECAT", "2I", "CB-100", "M1_II 1.0"),
        Image("7", "ECAT", "IE", "CB-100", "M1_IE 1.0"),
        Image("7", "ECAT", "BIA", "CB-100", "M1_BIA 1.0"),
        Image("8", "ECAT", "N/A", "CB-100", "M2_ECAT 1.0"),
        Image("8", "COC", "N/A", "CB-100", "M2_COC 1.0"),
        Image("5", "N/A", "N/A", "CB-100", "Daemon 1.0"),
    }));
    ASSERT_TRUE(package->IsValid()) << package->GetErrorText();

    const struct {
        const char* what;
        int primary, secondary;
        bool analog;
        int network, encoder;
        const char* main1;  // its version, or "" for none
        const char* main2;
    } cases[] = {
        {"incremental only", 0, -1, false, 4, 0, "M1_I 1.0", "M2_ECAT 1.0"},
        {"two incremental encoders need two entries", 0, 0, false, 4, 0, "M1_II 1.0", "M2_ECAT 1.0"},
        {"CANopen image even when it comes second", 0, -1, false, 3, 0, "M1_I 1.0", "M2_COC 1.0"},
        {"no image for the network", 0, -1, false, 5, 0, "M1_I 1.0", ""},
        {"the drive's EnDat encoder with incremental", 0, -1, false, 4, 2, "M1_IE 1.0", "M2_ECAT 1.0"},
        {"the drive's BiSS encoder with incremental", 0, -1, false, 4, 1, "M1_BIA 1.0", "M2_ECAT 1.0"},
        {"an encoder no image pairs with incremental", 0, -1, false, 4, 4, "M1_I 1.0", "M2_ECAT 1.0"},
        {"unknown encoder code", 0, -1, false, 4, 7, "M1_I 1.0", "M2_ECAT 1.0"},
        {"analog input wanted", 0, -1, true, 4, 0, "M1_BIA 1.0", "M2_ECAT 1.0"},
        {"BiSS with incremental", 1, 0, false, 4, 0, "M1_BIA 1.0", "M2_ECAT 1.0"},
        {"nothing fits", 7, -1, false, 4, 0, "", "M2_ECAT 1.0"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const SelectedImages selected =
            package->SelectImages(test.primary, test.secondary, test.analog, test.network, test.encoder);
        EXPECT_EQ(selected.main1 ? selected.main1->GetDescription() : "", test.main1);
        EXPECT_EQ(selected.main2 ? selected.main2->GetDescription() : "", test.main2);
        ASSERT_TRUE(selected.updater);
        EXPECT_EQ(selected.updater->GetDescription(), "Daemon 1.0");
    }

    // The boot-loader updater goes before the daemon updater.
    const auto withBoth = ReadPackage(
        Package({Image("5", "N/A", "N/A", "CB", "Daemon 1.0"), Image("4", "N/A", "N/A", "CB", "Boot 1.0")}));
    EXPECT_EQ(withBoth->SelectImages(0, -1, false, 4, 0).updater->GetDescription(), "Boot 1.0");
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
