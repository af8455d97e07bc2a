/*
 * Checks the export of a drive's objects as a device configuration file, from the formatting of
 * single numbers up to the bytes on disk. CatalogueDrive builds a drive from the object catalogue
 * without hardware, and a DcfExporter works on its version and cache editor. Render returns the
 * text, which Parse reads back as INI so that sections and keys can be compared. FixedSettings and
 * the UTC zone set by the fixture pin the time stamps, and the comparison with the golden file
 * depends on both.
 */
#include "files/dcf/DcfExporter.h"
#include "files/dcf/DcfTables.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ValueCache.h"
#include "config/commands/CANOpenCommandSet.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace cfg = jov::motion::drive::config;
using jov::motion::files::dcf::DcfDriveIdentity;
using jov::motion::files::dcf::DcfExporter;
using jov::motion::files::dcf::DcfExportSettings;
using jov::motion::files::dcf::DcfObjectName;
using jov::motion::files::dcf::DcfSubIndexName;

// The cache editor's reports (its failed reads and writes), one line each.
struct ReportLines : jov::motion::drive::IDriveReporter {
    // Keeps the reports instead of printing them, so that a test can demand that an export caused
    // none. The number in the last argument is dropped.
    void Report(const std::string& source, const std::string& text, int) override
    {
        lines.push_back(source + ": " + text);
    }
    std::vector<std::string> lines;
};

// A drive of a protocol version as the catalogue makes it, with its fresh value cache.
struct CatalogueDrive {
    // Members are initialised in the order they are declared: reports, version, cache, editor. The
    // editor receives the other three, so they must stay declared ahead of it.
    explicit CatalogueDrive(int protocolIndex)
        : version(nullptr, cfg::VersionDescriptor{}, Protocol(protocolIndex),
                  {{cfg::kTargetInterface, 2}, {cfg::kTargetRunMode, cfg::kRunModeApplication}}, 0,
                  cfg::ConfigObjectCatalogue::Get().GetPrototypes()),
          cache(version), editor(version, cache, &reports)
    {}

    // Static because it runs while the version member is still being built, when the object has no
    // usable state yet.
    static cfg::ProtocolVersionDescriptor Protocol(int index)
    {
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = index;
        protocol.name = std::string(cfg::GetProtocolVersionName(index));
        return protocol;
    }

    ReportLines reports;
    cfg::ConfigVersion version;
    cfg::ValueCache cache;
    cfg::CacheEditor editor;
};

DcfExportSettings FixedSettings()
{
    DcfExportSettings settings;
    settings.vendorName = "JOV Motion";
    settings.productName = "QOR";
    settings.time = 1765893909;  // 2025-12-16 14:05:09 UTC
    return settings;
}

class DcfExporterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // tzset makes the C library take up the new TZ value. In another zone the fixed time would
        // print a different hour than the expected 02:05:09 PM.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// The file parsed back as INI, with the order of its sections.
struct ParsedFile {
    boost::property_tree::ptree tree;
    std::vector<std::string> sections;
};

// Carriage returns are dropped first, so that keys and values are compared free of line ends. The
// tests look at those on the raw text instead.
ParsedFile Parse(const std::string& text)
{
    std::string lf;
    for (const char c : text)
        if (c != '\r')
            lf.push_back(c);
    ParsedFile parsed;
    std::istringstream in(lf);
    // read_ini throws on a section or key that occurs twice, so a parse that succeeds also shows
    // that the names are unique.
    boost::property_tree::ini_parser::read_ini(in, parsed.tree);
    // A property tree keeps its children in the order they were inserted, so this is the order of
    // the file.
    for (const auto& [name, section] : parsed.tree)
        parsed.sections.push_back(name);
    return parsed;
}

TEST_F(DcfExporterTest, Formatting)
{
    // Digits come out in lower case, and width 0 means no padding. The width counts digits without
    // the prefix, so 7 at width 4 gives 0x0007.
    EXPECT_EQ(DcfExporter::FormatHex(0x1A00, false, 0), "1a00");
    EXPECT_EQ(DcfExporter::FormatHex(7, true, 4), "0x0007");
    EXPECT_EQ(DcfExporter::FormatHex(9, true, 0), "0x9");
    const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00};
    // Bytes keep their order, take two digits each and have a blank between them but none at the
    // end. No bytes give an empty text.
    EXPECT_EQ(DcfExporter::FormatBytes(bytes), "0a ff 00");
    EXPECT_EQ(DcfExporter::FormatBytes({}), "");

    std::tm afternoon{};
    afternoon.tm_hour = 14;
    afternoon.tm_min = 5;
    afternoon.tm_sec = 9;
    // std::tm counts years from 1900 and months from 0, so 125 and 11 stand for December 2025.
    afternoon.tm_year = 125;
    afternoon.tm_mon = 11;
    afternoon.tm_mday = 16;
    EXPECT_EQ(DcfExporter::FormatTime(afternoon), "02:05:09 PM");
    EXPECT_EQ(DcfExporter::FormatDate(afternoon), "2025-12-16");
}

TEST_F(DcfExporterTest, NameTables)
{
    EXPECT_EQ(DcfObjectName(0x1000), "Device Type");
    EXPECT_EQ(DcfObjectName(0x60C1), "Interpolation Data Record");
    EXPECT_EQ(DcfObjectName(0x1001), "Unknown Object");
    EXPECT_EQ(DcfObjectName(0x2123), DcfObjectName(0x2124));
    EXPECT_EQ(DcfSubIndexName(0x1018, 1), "Vendor ID");
    // A named object can still have sub-indices without a name: 0x1018 has one for 1 but not for
    // 2.
    EXPECT_EQ(DcfSubIndexName(0x1018, 2), "Unknown");
    EXPECT_EQ(DcfSubIndexName(0x1010, 2), "Unknown");
    EXPECT_EQ(DcfSubIndexName(0x20E6, 6), "CAN options");
    EXPECT_EQ(DcfSubIndexName(0x200D, 1), "Time Statmp");
    // The table holds the curly quotes and the dash as Unicode text. TextsAreStoredInWindows1252
    // checks the single bytes they become in the file.
    EXPECT_EQ(DcfSubIndexName(0x2043, 3), "Capture \u2018A\u2019 Source \u2013 Low Value");
}

// The file follows the device configuration layout: CRLF lines, the fixed sections in order, every
// listed object once with its sections, every value section with a data type.
TEST_F(DcfExporterTest, TheFileIsACompleteDeviceConfigurationOfEveryVersion)
{
    for (const int protocolIndex : {1, 13, 22, 42}) {
        SCOPED_TRACE("protocol " + std::to_string(protocolIndex));
        CatalogueDrive drive(protocolIndex);
        DcfDriveIdentity identity;
        // Given in bit/s but written in kbit/s, so the file is expected to say 500. The node id is
        // left unset, and the 127 expected below is its default.
        identity.bitRate = 500000;
        DcfExporter exporter(drive.version, drive.editor, identity);
        const std::string text = exporter.Render("drive.dcf", FixedSettings());

        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                // The test for i > 0 keeps text[i - 1] in range when the first byte is already a
                // line feed.
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line without CR at byte " << i;
            }
        }
        // Two line ends in a row would be an empty line, and the file has none.
        EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);

        const ParsedFile file = Parse(text);
        const std::vector<std::string> fixed = {"FileInfo",           "Comments",        "DummyUsage", "DeviceInfo",
                                                "DeviceComissioning", "TypeDefinitions", "40",         "41",
                                                "MandatoryObjects"};
        // Stops the test if there are fewer than nine sections, because begin() + fixed.size()
        // below would then point past the end.
        ASSERT_GE(file.sections.size(), fixed.size());
        EXPECT_EQ(std::vector(file.sections.begin(), file.sections.begin() + fixed.size()), fixed);
        EXPECT_EQ(file.tree.get<std::string>("FileInfo.CreationTime"), "02:05:09 PM");
        EXPECT_EQ(file.tree.get<std::string>("FileInfo.ModificationTime"), "02:05:09 PM");
        EXPECT_EQ(file.tree.get<std::string>("FileInfo.CreatedBy"), "QOR 8.0.0");
        EXPECT_EQ(file.tree.get<std::string>("Comments.Lines"), "0") << "the key as CiA 306 spells it";
        EXPECT_EQ(file.tree.get<std::string>("FileInfo.FileName"), "drive.dcf");
        EXPECT_EQ(file.tree.get<int>("DeviceComissioning.NodeID"), 127);
        EXPECT_EQ(file.tree.get<int>("DeviceComissioning.Baudrate"), 500);
        EXPECT_EQ(file.tree.get<std::string>("1018sub1.DefaultValue"), "0");
        EXPECT_EQ(file.tree.get<std::string>("40.DefaultValue"), "512");
        EXPECT_EQ(file.tree.get<std::string>("41.AccessType"), "const");

        // Shared by both lists, so an object that stands in each of them is caught as well as one
        // repeated within a list.
        std::set<std::string> listed;
        for (const char* list : {"OptionalObjects", "ManufacturerObjects"}) {
            const auto& section = file.tree.get_child(list);
            const int count = section.get<int>("SupportedObjects");
            // The extra key is SupportedObjects itself: a count of 3 means four keys, the count
            // and the entries 1 to 3.
            EXPECT_EQ(static_cast<int>(section.size()), count + 1) << list;
            for (int i = 1; i <= count; ++i) {
                const std::string index = section.get<std::string>(std::to_string(i));
                // Base 16 accepts the index with or without a 0x prefix. The section name is then
                // rebuilt from the number without one, as in 1a00.
                const unsigned value = std::stoul(index, nullptr, 16);
                // Comparing the two conditions checks both directions: an index from 0x2000 to
                // 0x6000 must be in ManufacturerObjects, and one outside that range must not be.
                EXPECT_EQ(std::string(list) == "ManufacturerObjects", value >= 0x2000 && value <= 0x6000) << index;
                EXPECT_TRUE(listed.insert(index).second) << index << " listed twice";
                const std::string name = DcfExporter::FormatHex(value, false, 0);
                ASSERT_TRUE(file.tree.get_child_optional(name)) << index << " has no section";
                const auto subNumber = file.tree.get_optional<std::string>(name + ".SubNumber");
                // An object with SubNumber must have exactly that many sub sections. One without
                // it must be a plain variable, object type 0x7.
                if (subNumber) {
                    const int subs = std::stoi(*subNumber, nullptr, 16);
                    int found = 0;
                    // rfind with position 0 matches just at the start of the name, so for 1018 it
                    // counts 1018sub0, 1018sub1 and so on.
                    for (const auto& sectionName : file.sections)
                        if (sectionName.rfind(name + "sub", 0) == 0)
                            ++found;
                    EXPECT_EQ(found, subs) << name;
                    // Sub-indices may have gaps, so this is a lower bound. With sub0, sub1 and
                    // sub3 there are three sections, and a value of 3 in sub0 passes because it is
                    // at least 2.
                    EXPECT_GE(file.tree.get<int>(name + "sub0.ParameterValue"), subs - 1) << name;
                } else {
                    EXPECT_EQ(file.tree.get<std::string>(name + ".ObjectType"), "0x7") << name;
                }
            }
        }
        // With two empty lists the loop above would have checked nothing and still passed.
        EXPECT_FALSE(listed.empty());
        for (const auto& [name, section] : file.tree) {
            // AccessType marks a section that describes a value, which the list and header
            // sections do not do.
            if (section.get_optional<std::string>("AccessType")) {
                EXPECT_TRUE(section.get_optional<std::string>("DataType")) << name << " has no DataType";
            }
        }
        // A parameter without a format that holds no text is written without a value: reading
        // it as a text is no failure to log.
        EXPECT_TRUE(drive.reports.lines.empty()) << ::testing::PrintToString(drive.reports.lines);
    }
}

// A value changed in the cache is the value the file carries.
TEST_F(DcfExporterTest, ParameterValuesComeFromTheCache)
{
    CatalogueDrive drive(42);
    DcfExporter exporter(drive.version, drive.editor, {});
    const ParsedFile before = Parse(exporter.Render("drive.dcf", FixedSettings()));

    // Any 16-bit unsigned value of the file: find its parameter and change its word in the cache.
    cfg::CANOpenCommandSet commandSet(&drive.version);
    commandSet.SetCacheEditor(&drive.editor);
    std::string section;
    int objectId = 0;
    int parameterId = 0;
    for (const auto& [name, keys] : before.tree) {
        const auto split = name.find("sub");
        // 0x0006 is the type of an unsigned 16-bit value, which fills one word of the cache. The
        // value must also read as a number, since a new one is computed from it below.
        if (split == std::string::npos || keys.get("DataType", "") != "0x0006" ||
            !keys.get_optional<int>("ParameterValue"))
            continue;
        auto select = std::make_shared<cfg::CommandSet::Select>();
        // The section name carries the address in hexadecimal: 2043sub3 splits into index 0x2043
        // and sub-index 3. The 3 added to split skips the letters "sub".
        select->index = std::stoi(name.substr(0, split), nullptr, 16);
        select->subIndex = std::stoi(name.substr(split + 3), nullptr, 16);
        select->bySubIndex = true;
        select->size = 2;
        // A section that leads to no parameter is passed over, and the first one that does ends
        // the search.
        if (commandSet.GetSelectParameter(select, objectId, parameterId)) {
            section = name;
            break;
        }
    }
    ASSERT_FALSE(section.empty());
    std::span<std::uint16_t> words;
    // The span refers to the cache's own storage, so assigning to words[0] changes the value the
    // next export reads.
    ASSERT_TRUE(drive.cache.locateValue(objectId, parameterId, words));
    // The cast wraps at 65536, so 65000 becomes 69321 - 65536 = 3785. The result still differs
    // from the old value, because 4321 is no multiple of 65536.
    words[0] = static_cast<std::uint16_t>(before.tree.get<int>(section + ".ParameterValue") + 4321);

    DcfExporter again(drive.version, drive.editor, {});
    const ParsedFile after = Parse(again.Render("drive.dcf", FixedSettings()));
    EXPECT_EQ(after.tree.get<int>(section + ".ParameterValue"), words[0]) << section;
}

// Every integer size has its CANopen type; a signed value is sign-extended from its own width.
TEST_F(DcfExporterTest, IntegersOfEverySizeGetTheirCanopenType)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool isSigned;
        int dataType;
        const char* value;
    };
    // The bytes stand least significant first: 00 00 80 is 0x800000, which is -8388608 as a signed
    // 24-bit number.
    const Case cases[] = {
        {{0xFF}, true, 0x0002, "-1"},
        {{0xFF, 0xFF}, false, 0x0006, "65535"},
        {{0x00, 0x00, 0x80}, true, 0x0010, "-8388608"},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, false, 0x0019, "6618611909121"},
        {{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, 0x0013, "-2"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, 0x001A, "72057594037927935"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, true, 0x0015, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        const auto sub = DcfExporter::IntegerEntry(c.bytes, c.isSigned);
        // Must end the test on an empty result, because the next lines read through sub.
        ASSERT_TRUE(sub.has_value()) << c.value;
        EXPECT_EQ(sub->dataType, c.dataType) << c.value;
        EXPECT_EQ(sub->parameterValue, c.value);
    }
    // Nine bytes exceed the largest integer type, so there is no entry instead of a shortened one.
    EXPECT_FALSE(DcfExporter::IntegerEntry(std::vector<std::uint8_t>(9), false).has_value());
}

TEST_F(DcfExporterTest, TextsAreStoredInWindows1252)
{
    CatalogueDrive drive(42);
    DcfDriveIdentity identity;
    identity.productName = "Servoregler f\u00fcr Achse 1";
    DcfExporter exporter(drive.version, drive.editor, identity);
    const std::string text = exporter.Render("drive.dcf", FixedSettings());
    // The umlaut takes two bytes in UTF-8 but the single byte FC in Windows-1252.
    EXPECT_NE(text.find("ProductName=Servoregler f\xfcr Achse 1\r\n"), std::string::npos);
    if (text.find("[2043sub3]") != std::string::npos) {
        // The literal is split because a hex escape takes in as many hex digits as follow, so the
        // A would become part of \x91.
        EXPECT_NE(text.find("Capture \x91"
                            "A\x92 Source \x96 Low Value"),
                  std::string::npos);
    }
}

TEST_F(DcfExporterTest, ExportWritesTheGoldenFileAndReportsAFolderThatIsMissing)
{
    CatalogueDrive drive(42);
    DcfExporter exporter(drive.version, drive.editor, {});
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qor-dcf-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "catalogue-42.dcf";
    std::string error;
    ASSERT_TRUE(exporter.Export(path, FixedSettings(), &error)) << error;

    // Binary mode keeps the carriage returns, so the comparison covers the line ends too.
    const auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(path), read(std::filesystem::path(QOR_FILES_FIXTURES) / "catalogue-42.dcf"))
        << "regenerate with: TZ=UTC build/bin/dcfexport 42 tests/files/fixtures/catalogue-42.dcf --time 1765893909";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path(), path) << "a temporary file was left behind";
    }

    // Export does not create the missing folder. It returns false, and the error text must contain
    // the path, here recognised by the word "missing".
    EXPECT_FALSE(exporter.Export(folder / "missing" / "drive.dcf", FixedSettings(), &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
