#include "firmware/FCFFileHeader.h"
#include "firmware/IFFFileHeader.h"

#include "FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace jov::motion::host::FWDownload {
namespace {

using testing::HeaderFields;
using testing::ImageFields;
using testing::PackageFields;

struct ReadResult {
    bool ok;
    std::string error;
};

template <typename Header>
ReadResult Read(Header& header, const std::string& text)
{
    std::istringstream stream(text);
    header.ReadHeader(stream);
    return {!stream.fail(), header.errorText};
}

ReadResult ReadImageHeader(const std::string& text)
{
    IFFFileHeader header;
    return Read(header, text);
}

TEST(IFFFileHeaderTest, ReadsEveryField)
{
    IFFFileHeader header;
    std::istringstream stream("junk before the block\n" +
                              ImageFields().Set("DAEMON_REQUIREMENTS", "Daemon 1.5").Set("EXTRA_KEY", "kept").Block() +
                              "after");
    header.ReadHeader(stream);

    ASSERT_FALSE(stream.fail()) << header.errorText;
    EXPECT_EQ(header.bootloaderRequirement, "N/A");
    EXPECT_EQ(header.bootloaderVersion, FirmwareVersion{});
    EXPECT_EQ(header.versionInfo, "Main_Core1 3.2.0.7");
    EXPECT_EQ(header.firmwareVersion.slots, (std::array<std::int32_t, 4>{7, 0, 2, 3}));
    EXPECT_EQ(header.fileType.Get(), MAIN1);
    EXPECT_EQ(header.hardwareInfo, "CB-100");
    EXPECT_EQ(header.commInfo, (std::vector{E_IFF_COMM_INFO::ECAT, E_IFF_COMM_INFO::COC}));
    EXPECT_EQ(header.feedbackInfo, (std::vector{E_IFF_FEEDBACK_INFO::I, E_IFF_FEEDBACK_INFO::B}));
    EXPECT_EQ(header.lengthBytes, 4u);
    EXPECT_EQ(header.transmissionSizeBytes, 4096u);
    EXPECT_EQ(header.startSessionId, 0x10u);
    EXPECT_EQ(header.interSessionId, 0x20u);
    EXPECT_EQ(header.endSessionId, 0xFFFFFFFFu);
    EXPECT_EQ(header.daemonRequirement, "Daemon 1.5");
    EXPECT_EQ(header.daemonVersion.slots, (std::array<std::int32_t, 4>{0, 0, 5, 1}));
    EXPECT_EQ(header.fields.at("EXTRA_KEY"), "kept");
    EXPECT_TRUE(header.errorText.empty());
    // The stream stands right after the closing line.
    std::string rest;
    std::getline(stream, rest);
    EXPECT_EQ(rest, "after");
}

TEST(IFFFileHeaderTest, BlockSyntax)
{
    const std::string valid = ImageFields().Block();
    const std::string noOpening = "Reached end of file while search for [HEADER_BEGIN].\n";
    const std::string body = valid.substr(valid.find('\n') + 1);  // the block without its opening line
    const struct {
        const char* what;
        std::string text;
        std::string error;  // empty: the header reads
    } cases[] = {
        {"opening line is the last line", "x\n[HEADER_BEGIN]", noOpening},
        {"no opening line", "BOOTLOADER_REQUIREMENTS = N/A\n", noOpening},
        {"empty stream", "", noOpening},
        {"no closing line", valid.substr(0, valid.rfind("[HEADER_END]")),
         "Found end of file while searching for end of header.\n"},
        {"markers inside longer lines", "-- [HEADER_BEGIN] --\n" + body.substr(0, body.rfind('[')) + "x[HEADER_END]x",
         ""},
        {"carriage returns",
         [&] {
             std::string crlf;
             for (const char c : valid) {
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             }
             return crlf;
         }(),
         ""},
        {"one empty line", "[HEADER_BEGIN]\n\n" + body, ""},
        {"two empty lines", "[HEADER_BEGIN]\n\n\n" + body, "While parsing header found multiple instances of key: \n"},
        {"empty line and a line without =", "[HEADER_BEGIN]\n\nno pair here\n" + body,
         "While parsing header found multiple instances of key: \n"},
        {"repeated key", "[HEADER_BEGIN]\nHARDWARE_INFO = A\n" + body,
         "While parsing header found multiple instances of key: HARDWARE_INFO\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const ReadResult result = ReadImageHeader(test.text);
        EXPECT_EQ(result.ok, test.error.empty());
        EXPECT_EQ(result.error, test.error);
    }
}

TEST(IFFFileHeaderTest, KeySplitAtTheCharacterBeforeEquals)
{
    for (const char* line : {"HARDWARE_INFO= CB-100", "HARDWARE_INFO  = CB-100"}) {
        SCOPED_TRACE(line);
        const std::string text =
            "[HEADER_BEGIN]\n" + std::string(line) + "\n" + ImageFields().Remove("HARDWARE_INFO").Block().substr(15);
        EXPECT_EQ(ReadImageHeader(text).error, "Missing required field HARDWARE_INFO\n");
    }

    IFFFileHeader header;
    // Blanks after "=" go; trailing blanks stay.
    ASSERT_TRUE(Read(header, ImageFields().Set("HARDWARE_INFO", "   CB-100  ").Block()).ok);
    EXPECT_EQ(header.hardwareInfo, "CB-100  ");
}

TEST(IFFFileHeaderTest, LinesWithoutEqualsAreNotedNotReported)
{
    const std::string block = ImageFields().Block();
    IFFFileHeader header;
    ASSERT_TRUE(Read(header, "[HEADER_BEGIN]\nstray line\n" + block.substr(15)).ok);
    EXPECT_EQ(header.diagnostics, "Invalid key-value pair. Could not find '=' when searching stray line\n");
    EXPECT_EQ(header.fields.at(""), "");
}

TEST(IFFFileHeaderTest, MissingRequiredKeys)
{
    for (const char* key :
         {"BOOTLOADER_REQUIREMENTS", "VERSION_INFO", "HARDWARE_INFO", "COMM_INFO", "FEEDBACK_INFO", "LENGTH_BYTES",
          "TRANSMISSION_SIZE_BYTES", "START_SESSION_ID", "INTER_SESSION_ID", "END_SESSION_ID"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ReadImageHeader(ImageFields().Remove(key).Block()).error,
                  "Missing required field " + std::string(key) + "\n");
    }
    // Without FILE_TYPE the older FILE_TYPE_INFO is looked for; it is the one reported.
    EXPECT_EQ(ReadImageHeader(ImageFields().Remove("FILE_TYPE").Block()).error,
              "Missing required field FILE_TYPE_INFO\n");
    // DAEMON_REQUIREMENTS is optional, and a version it cannot read does not fail the header.
    IFFFileHeader header;
    ASSERT_TRUE(Read(header, ImageFields().Set("DAEMON_REQUIREMENTS", "none").Block()).ok);
    EXPECT_EQ(header.daemonRequirement, "none");
    EXPECT_EQ(header.daemonVersion, FirmwareVersion{});
    EXPECT_TRUE(header.errorText.empty());
}

TEST(FirmwareVersionTest, VersionTexts)
{
    const struct {
        const char* text;
        std::array<std::int32_t, 4> slots;
        std::string error;
    } cases[] = {
        {"Firmware_Name 1.4.2.17", {17, 2, 4, 1}, ""},
        {"Firmware_Name 1.2", {0, 0, 2, 1}, ""},
        {"Firmware_Name 1.2.3.4.5", {4, 3, 2, 1}, ""},
        {"Firmware_Name 2147483647", {0, 0, 0, 2147483647}, ""},
        {"Firmware_Name", {}, "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\""},
        {"Firmware_Name v1.2", {}, "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\""},
        {"My 2nd Firmware 1.0", {}, "Invalid character 'n' in version"},
        {"Firmware_Name 1.2.3.4.x", {}, "Invalid character 'x' in version"},
        {"Firmware_Name 1.2 ", {}, "Invalid character ' ' in version"},
        {"Firmware_Name 1..2", {}, "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\""},
        {"Firmware_Name 1.2.", {}, "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\""},
        {"Firmware_Name 2147483648", {}, "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        FirmwareVersion version{{9, 9, 9, 9}};
        std::string error;
        EXPECT_EQ(ParseVersionText(test.text, version, error), test.error.empty());
        EXPECT_EQ(error, test.error);
        // A text that is no version leaves the old value.
        EXPECT_EQ(version.slots, (test.error.empty() ? test.slots : std::array<std::int32_t, 4>{9, 9, 9, 9}));
    }
    EXPECT_EQ((FirmwareVersion{{4, 3, 2, 1}}.Packed()), 0x01020304u);
    EXPECT_EQ((FirmwareVersion{{0, 0, 0, 255}}.Packed()), 0xFF000000u);
}

TEST(IFFFileHeaderTest, VersionKeys)
{
    EXPECT_EQ(ReadImageHeader(ImageFields().Set("VERSION_INFO", "My 2nd Firmware 1.0").Block()).error,
              "Invalid character 'n' in version");
    // "N/A" must match exactly; in lower case it is taken for a version.
    EXPECT_EQ(ReadImageHeader(ImageFields().Set("BOOTLOADER_REQUIREMENTS", "n/a").Block()).error,
              "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\"");
    IFFFileHeader header;
    ASSERT_TRUE(Read(header, ImageFields().Set("BOOTLOADER_REQUIREMENTS", "Boot 2.1").Block()).ok);
    EXPECT_EQ(header.bootloaderVersion.slots, (std::array<std::int32_t, 4>{0, 0, 1, 2}));
}

TEST(IFFFileHeaderTest, UnsignedFields)
{
    constexpr auto kLength = &IFFFileHeader::lengthBytes;
    constexpr auto kTransmission = &IFFFileHeader::transmissionSizeBytes;
    constexpr auto kStart = &IFFFileHeader::startSessionId;
    constexpr auto kEnd = &IFFFileHeader::endSessionId;
    const struct {
        const char* key;
        std::uint32_t IFFFileHeader::*field;
        const char* value;
        std::uint32_t expected;
        std::string error;
    } cases[] = {
        {"START_SESSION_ID", kStart, "0x1A2B", 6699, ""},
        {"START_SESSION_ID", kStart, "1A2B", 6699, ""},
        {"START_SESSION_ID", kStart, "0X1a2b", 6699, ""},
        {"START_SESSION_ID", kStart, "0xg", 0, ""},  // the "0" before a letter that is no digit
        {"START_SESSION_ID", kStart, "+ff", 255, ""},
        {"END_SESSION_ID", kEnd, "FFFFFFFF", 0xFFFFFFFF, ""},
        {"END_SESSION_ID", kEnd, "100000000", 0, "100000000 is out of range of a 64 bit unsigned integer.\n"},
        {"LENGTH_BYTES", kLength, "12abc", 12, ""},
        {"LENGTH_BYTES", kLength, "4294967295", 4294967295u, ""},
        {"LENGTH_BYTES", kLength, "4294967296", 0, "4294967296 is out of range of a 64 bit unsigned integer.\n"},
        {"LENGTH_BYTES", kLength, "99999999999999999999999", 0,
         "99999999999999999999999 is out of range of a 64 bit unsigned integer.\n"},
        // A negative count is refused, not wrapped around to a huge one.
        {"LENGTH_BYTES", kLength, "-1", 0, "-1 is out of range of a 64 bit unsigned integer.\n"},
        {"LENGTH_BYTES", kLength, "-0", 0, ""},
        {"LENGTH_BYTES", kLength, "abc", 0, "abc is not a valid unsigned integer.\n"},
        {"TRANSMISSION_SIZE_BYTES", kTransmission, "0x10", 0, ""},  // base 10: the "0" before "x"
        {"TRANSMISSION_SIZE_BYTES", kTransmission, "", 0, " is not a valid unsigned integer.\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.key) + " = " + test.value);
        IFFFileHeader header;
        const ReadResult result = Read(header, ImageFields().Set(test.key, test.value).Block());
        EXPECT_EQ(result.error, test.error);
        if (test.error.empty()) {
            EXPECT_EQ(header.*test.field, test.expected);
        }
    }
}

TEST(IFFFileHeaderTest, FileTypeAndItsOlderForm)
{
    const struct {
        const char* what;
        HeaderFields fields;
        unsigned short fileType;
        std::string error;
    } cases[] = {
        {"FILE_TYPE", ImageFields().Set("FILE_TYPE", " 5"), DAEMONBOOTLOADER, ""},
        {"FILE_TYPE read up to the first non-digit", ImageFields().Set("FILE_TYPE", "8x"), MAIN2, ""},
        {"FILE_TYPE_INFO not read beside a valid FILE_TYPE", ImageFields().Set("FILE_TYPE_INFO", "bad"), MAIN1, ""},
        {"FILE_TYPE 9 falls back", ImageFields().Set("FILE_TYPE", "9").Set("FILE_TYPE_INFO", "updater_d"), UPDATER_D,
         ""},
        {"FILE_TYPE 3 falls back", ImageFields().Set("FILE_TYPE", "3").Set("FILE_TYPE_INFO", "MAIN2"), MAIN2, ""},
        {"FILE_TYPE_INFO alone", ImageFields().Remove("FILE_TYPE").Set("FILE_TYPE_INFO", "Main1"), MAIN1, ""},
        {"FILE_TYPE_INFO unknown", ImageFields().Set("FILE_TYPE", "x").Set("FILE_TYPE_INFO", "MAIN3"), 0,
         "MAIN3 is not a valid enumeration.\n"},
        {"FILE_TYPE_INFO invalid character", ImageFields().Remove("FILE_TYPE").Set("FILE_TYPE_INFO", "MAIN-1"), 0,
         "Encountered invalid character - while parsing enumeration.\n"},
        // A value with nothing in it gives no reason of its own; it counts as missing.
        {"FILE_TYPE_INFO empty", ImageFields().Remove("FILE_TYPE").Set("FILE_TYPE_INFO", ""), 0,
         "Missing required field FILE_TYPE_INFO\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        IFFFileHeader header;
        const ReadResult result = Read(header, test.fields.Block());
        EXPECT_EQ(result.error, test.error);
        if (test.error.empty()) {
            EXPECT_TRUE(result.ok);
            EXPECT_EQ(header.fileType.Get(), test.fileType);
        }
    }
}

TEST(IFFFileHeaderTest, KeywordLists)
{
    using C = E_IFF_COMM_INFO;
    using F = E_IFF_FEEDBACK_INFO;
    const struct {
        const char* key;
        const char* value;
        std::vector<std::int32_t> expected;
        std::string error;
    } cases[] = {
        {"COMM_INFO", "ecat, usb", {4, 0}, ""},
        {"COMM_INFO", "ECAT;USB", {4, 0}, ""},
        {"COMM_INFO", "ECAT USB ", {4, 0}, ""},
        {"COMM_INFO", "ECAT,USB,ECAT", {4, 0, 4}, ""},
        {"COMM_INFO", "n/a", {6}, ""},
        {"COMM_INFO", "", {}, ""},
        {"COMM_INFO", " ", {}, " is not a valid enumeration.\n"},  // a value of blanks is kept
        {"COMM_INFO", "ECAT  ", {}, " is not a valid enumeration.\n"},
        {"COMM_INFO", "ECAT,CAN", {}, "CAN is not a valid enumeration.\n"},
        {"COMM_INFO", "ECAT+USB", {}, "Encountered invalid character + while parsing enumeration.\n"},
        {"FEEDBACK_INFO", "N/A", {}, ""},
        {"FEEDBACK_INFO", "3A", {3, 3, 3}, ""},
        {"FEEDBACK_INFO", "0A", {}, ""},
        {"FEEDBACK_INFO", "0AI", {0}, ""},
        {"FEEDBACK_INFO", "2I3E", {0, 0, 4, 4, 4}, ""},
        {"FEEDBACK_INFO", "ir", {0, 7}, ""},
        {"FEEDBACK_INFO", "ABTEHSRN", {3, 1, 2, 4, 5, 6, 7, 8}, ""},
        // A count at the very end has nothing to repeat.
        {"FEEDBACK_INFO", "I2", {}, "2 is not a valid enumeration.\n"},
        {"FEEDBACK_INFO", "IX", {}, "X is not a valid enumeration.\n"},
        {"FEEDBACK_INFO", "I R", {}, " is not a valid enumeration.\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.key) + " = " + test.value);
        IFFFileHeader header;
        const ReadResult result = Read(header, ImageFields().Set(test.key, test.value).Block());
        EXPECT_EQ(result.error, test.error);
        if (!test.error.empty()) {
            continue;
        }
        std::vector<std::int32_t> read;
        if (std::string(test.key) == "COMM_INFO") {
            for (const C value : header.commInfo)
                read.push_back(static_cast<std::int32_t>(value));
        } else {
            for (const F value : header.feedbackInfo)
                read.push_back(static_cast<std::int32_t>(value));
        }
        EXPECT_EQ(read, test.expected);
    }
}

TEST(FCFFileHeaderTest, NameFieldOrNameLine)
{
    FCFFileHeader header;
    ASSERT_TRUE(Read(header, PackageFields().Block()).ok) << header.errorText;
    EXPECT_EQ(header.name, "Axis.fcf");
    EXPECT_EQ(header.buildTimeInfo, "2024-03-01 12:00");
    EXPECT_EQ(header.bootloaderVersion.slots, (std::array<std::int32_t, 4>{0, 0, 1, 2}));

    FCFFileHeader byLine;
    const std::string withoutName = PackageFields().Remove("NAME").Block();
    ASSERT_TRUE(Read(byLine, "[HEADER_BEGIN]\n  Drive Axis.fcf\r\n" + withoutName.substr(15)).ok) << byLine.errorText;
    EXPECT_EQ(byLine.name, "Drive Axis.fcf");

    FCFFileHeader both;
    EXPECT_EQ(Read(both, "[HEADER_BEGIN]\nAxis.fcf\n" + PackageFields().Block().substr(15)).error,
              "While parsing header found multiple instances of key: NAME\n");

    for (const char* key : {"BOOTLOADER_REQUIREMENTS", "NAME", "BUILD_TIME_INFO"}) {
        FCFFileHeader missing;
        EXPECT_EQ(Read(missing, PackageFields().Remove(key).Block()).error,
                  "Missing required field " + std::string(key) + "\n");
    }
}

TEST(IffEnumerationsTest, TypeNames)
{
    const std::pair<E_IFF_FILE_TYPE, const char*> names[] = {
        {UPDATER_D, "Bootloader"},
        {DAEMONBOOTLOADER, "Daemon Bootloader"},
        {MAIN2BOOTLOADER, "Core 2 Bootloader"},
        {MAIN1, "Main 1"},
        {MAIN2, "Main 2"},
    };
    for (const auto& [type, name] : names) {
        EXPECT_EQ(C_IFF_FILE_TYPE(type).ToString(), name);
    }
    EXPECT_EQ(C_IFF_FILE_TYPE().Get(), UPDATER_D);
    EXPECT_EQ(C_IFF_FILE_TYPE_INFO(E_IFF_FILE_TYPE_INFO::UPDATER_D).ToString(), "UPDATER_D");
    EXPECT_THROW(C_IFF_FILE_TYPE().Set(9), std::invalid_argument);
}

}  // namespace
}  // namespace jov::motion::host::FWDownload
