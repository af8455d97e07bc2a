/*
 * Checks the EtherCAT device description that EsiExporter builds from an XML template, a drive
 * version, the list of mappable objects and a set of PDOs. The fixture holds these parts and a
 * folder for the test; Map fills a PDO, and the export then runs either between files or between
 * streams. The result is parsed again and its entries are compared with what the mapping list says
 * about the same ids. Failures must arrive as std::runtime_error with a known beginning and leave
 * the earlier file alone, and a golden file pins the complete text.
 */
#include "files/esi/EsiExporter.h"

#include "config/cache/ConfigVersion.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/MappableObjectList.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "model/protocol/Protocol.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace cfg = jov::motion::drive::config;
namespace model = jov::motion::drive::model;
namespace pt = boost::property_tree;
using jov::motion::files::esi::EsiExporter;
using jov::motion::files::esi::EsiExportSettings;

// This is a path, which the file form of Export takes as it is. The stream form needs the
// contents, so its caller goes through ReadFile.
const std::string kTemplate = QOR_ESI_TEMPLATE;

// Binary mode keeps line ends as they are, which the golden comparison needs. A file that cannot
// be opened gives an empty text instead of an error.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A drive of protocol version 42 on CAN, as the catalogue makes it.
struct EsiExport : ::testing::Test {
    EsiExport()
        : version(nullptr, cfg::VersionDescriptor{}, Protocol(), CANVariants(), 0,
                  cfg::ConfigObjectCatalogue::Get().GetPrototypes())
    {
        pdos.SetNetworkType(model::NetworkType::EtherCAT);
        // The name of the running test is part of the folder name, so tests that run side by side
        // do not share files.
        folder = std::filesystem::temp_directory_path() /
                 ("qor-esi-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left when it was broken off, since a test counts the
        // files in the folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    ~EsiExport() override { std::filesystem::remove_all(folder); }

    // Builds the variant list while the version member is being initialised, hence static. The
    // interface entries are decoded first and the run mode is added after them.
    static cfg::TargetVariantList CANVariants()
    {
        cfg::TargetVariantList variants;
        std::string error;
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(cfg::DecodeInterfaceId(2, variants, error)) << error;
        variants.emplace_back(cfg::kTargetRunMode, cfg::kRunModeApplication);
        return variants;
    }

    static cfg::ProtocolVersionDescriptor Protocol()
    {
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = 42;
        protocol.name = std::string(cfg::GetProtocolVersionName(42));
        return protocol;
    }

    // Direction 0 ends up under RxPdo and 1 under TxPdo. The ids replace what the PDO held before,
    // and the same id may occur more than once.
    void Map(int direction, int number, std::vector<std::int32_t> ids)
    {
        pdos.GetPdo(direction, number)->GetMappedObjects() = std::move(ids);
    }

    EsiExporter Exporter() const
    {
        EsiExportSettings settings;
        settings.vendorId = 2645;
        // Names object 56 alone, with an ampersand and quotes that have to survive XML escaping.
        // For other ids it returns an empty text, and the exporter then makes up a name from index
        // and sub-index.
        settings.objectName = [](int id) { return id == 56 ? std::string("Status Word & \"Flags\"") : std::string(); };
        return EsiExporter(version, list, settings);
    }

    // Takes the template's contents, not its path, so a test can hand in a small document written
    // in place.
    std::string ExportFrom(const std::string& templ)
    {
        std::istringstream in(templ);
        std::ostringstream out;
        Exporter().Export(in, out, &pdos);
        return out.str();
    }

    cfg::ConfigVersion version;
    cfg::protocol::MappableObjectList list;
    model::ProcessDataSet pdos;
    std::filesystem::path folder;
};

// The fields stay text, so the spelling of numbers is compared too: #x1600 and #x01600 would
// differ.
struct PdoEntry {
    std::string index, subIndex, bitLen, name, dataType;
    bool operator==(const PdoEntry&) const = default;
};

std::vector<PdoEntry> Entries(const pt::ptree& pdo)
{
    std::vector<PdoEntry> entries;
    // Index, Name and the attributes are children of the PDO as well, so children with another key
    // are skipped.
    for (const auto& [key, entry] : pdo)
        if (key == "Entry")
            entries.push_back({entry.get<std::string>("Index"), entry.get<std::string>("SubIndex"),
                               entry.get<std::string>("BitLen"), entry.get<std::string>("Name"),
                               entry.get<std::string>("DataType")});
    return entries;
}

// What the mapping list says the ids are, in the order given.
std::vector<PdoEntry> Expected(const cfg::protocol::MappableObjectList& list, const cfg::ConfigVersion& version,
                               const std::vector<int>& ids)
{
    std::vector<PdoEntry> entries;
    for (int id : ids) {
        std::uint16_t index = 0, bits = 0;
        std::uint8_t sub = 0;
        std::string type;
        // A failed lookup is reported with its id but does not end the function, which must still
        // return a list.
        EXPECT_TRUE(list.GetEntry(id, version, index, sub, bits) && list.GetDataTypeName(id, version, type)) << id;
        std::ostringstream hex;
        hex << std::hex << index;
        // Follows the exporter's naming rule: 56 has a given name, while index 0x6040 with
        // sub-index 0 would become "Object #x6040:0". The sub-index goes through to_string because
        // a stream would print a std::uint8_t as a character.
        const std::string name =
            id == 56 ? "Status Word & \"Flags\"" : "Object #x" + hex.str() + ":" + std::to_string(sub);
        entries.push_back({"#x" + hex.str(), std::to_string(sub), std::to_string(bits), name, type});
    }
    return entries;
}

// The written file is well-formed to a parser of its own, has the structure a master needs, and
// reads back to the mapped objects: receive PDOs under RxPdo, transmit PDOs under TxPdo, each
// direction in PDO number order.
TEST_F(EsiExport, WritesWellFormedDescriptionThatReadsBackToTheMapping)
{
    Map(0, 1, {2});
    Map(0, 2, {2, 3});
    // PDO 4 is filled before PDO 3, so the check on the order would notice entries written in the
    // order of the calls.
    Map(1, 4, {56, 60});
    Map(1, 3, {58});
    const auto path = folder / "drive.xml";
    Exporter().Export(kTemplate, path.string(), &pdos);

    const std::string text = ReadFile(path);
    QXmlStreamReader reader(QByteArray::fromStdString(text));
    // atEnd also becomes true on an error, so the loop stops at malformed text and the check after
    // it tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber();

    pt::ptree tree;
    std::istringstream in(text);
    // Without trimming, the indentation between elements would enter the tree as text.
    pt::read_xml(in, tree, pt::xml_parser::trim_whitespace);
    EXPECT_EQ(tree.get<std::string>("EtherCATInfo.Vendor.Id"), "2645");
    const pt::ptree& device = tree.get_child("EtherCATInfo.Descriptions.Devices.Device");
    EXPECT_FALSE(device.get<std::string>("Type").empty());
    EXPECT_FALSE(device.get<std::string>("Name").empty());
    EXPECT_EQ(device.count("Sm"), 4u);
    const pt::ptree& rx = device.get_child("RxPdo");
    const pt::ptree& tx = device.get_child("TxPdo");
    EXPECT_EQ(rx.get<std::string>("Index"), "#x1600");
    EXPECT_EQ(tx.get<std::string>("Index"), "#x1A00");
    EXPECT_EQ(rx.get<int>("<xmlattr>.Sm"), 2);
    EXPECT_EQ(tx.get<int>("<xmlattr>.Sm"), 3);
    // The PDOs of a direction are joined into one list: {2} from PDO 1 and {2, 3} from PDO 2 give
    // 2, 2, 3, with the repeated object kept.
    EXPECT_EQ(Entries(rx), Expected(list, version, {2, 2, 3}));
    EXPECT_EQ(Entries(tx), Expected(list, version, {58, 56, 60}));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    // The folder was empty at the start, so a count of one means that just the description is
    // there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left";
    EXPECT_EQ(text.find("<!--"), std::string::npos) << "the template's notes stay in the template";
}

// The vendor and the device are named as the program and the drive name them.
TEST_F(EsiExport, NamesTheVendorAndTheDriveAsTheProgramAndTheDriveDo)
{
    EsiExportSettings settings;
    settings.vendorName = "Jovtek";
    settings.deviceName = "Dravix Servo Drive";
    std::istringstream in(ReadFile(kTemplate));
    std::ostringstream out;
    EsiExporter(version, list, settings).Export(in, out, &pdos);
    pt::ptree tree;
    std::istringstream written(out.str());
    pt::read_xml(written, tree, pt::xml_parser::trim_whitespace);
    EXPECT_EQ(tree.get<std::string>("EtherCATInfo.Vendor.Name"), "Jovtek");
    const pt::ptree& device = tree.get_child("EtherCATInfo.Descriptions.Devices.Device");
    EXPECT_EQ(device.get<std::string>("Type"), "Dravix Servo Drive");
    // Name is the drive's name with " (CoE)" added, while Type carries it unchanged.
    EXPECT_EQ(device.get<std::string>("Name"), "Dravix Servo Drive (CoE)");
    EXPECT_FALSE(device.get<std::string>("Type.<xmlattr>.ProductCode").empty()) << "the attributes stay";
}

// A device without mapped objects keeps just the lists' heads; a template device with more than
// one list of a kind has only the first replaced.
TEST_F(EsiExport, EmptyMappingAndRepeatedListsInTheTemplate)
{
    // The first RxPdo has an entry that must disappear, the second must stay as it is, and there
    // is no TxPdo, so the exporter has to add one.
    const std::string templ = "<EtherCATInfo><Descriptions><Devices><Device><Type>T</Type>"
                              "<RxPdo><Index>#x1601</Index><Entry/></RxPdo><RxPdo><Index>#x1602</Index></RxPdo>"
                              "</Device></Devices></Descriptions></EtherCATInfo>";
    pt::ptree tree;
    std::istringstream in(ExportFrom(templ));
    pt::read_xml(in, tree, pt::xml_parser::trim_whitespace);
    const pt::ptree& device = tree.get_child("EtherCATInfo.Descriptions.Devices.Device");
    ASSERT_EQ(device.count("RxPdo"), 2u);
    // find returns an iterator that goes by key, where equal keys stand next to each other.
    // std::next therefore reaches the second RxPdo.
    const auto first = device.find("RxPdo");
    EXPECT_EQ(first->second.get<std::string>("Index"), "#x1600");
    EXPECT_EQ(first->second.count("Entry"), 0u);
    EXPECT_EQ(std::next(first)->second.get<std::string>("Index"), "#x1602");
    EXPECT_EQ(device.get_child("TxPdo").size(), 3u);  // Index, Name and the attributes
}

// Every failure says what went wrong and leaves an earlier file at the target as it was.
TEST_F(EsiExport, FailuresExplainAndKeepTheEarlierFile)
{
    // Leaves out the root element so that the cases can put the same device under a right, a wrong
    // or a doubled root.
    const std::string device = "<Descriptions><Devices><Device/></Devices></Descriptions>";
    struct Case {
        const char* what;
        std::string templ;  // written as the template file; empty: no template file
        std::vector<std::int32_t> transmitIds;
        bool noPdoSet;
        std::string message;
    };
    // The expected messages carry a fixed template name, although the file read here is
    // template.xml. They are compared as beginnings, so a case may give just the first part.
    const std::vector<Case> cases = {
        {"missing template", "", {}, false, "Failed to read generic XML File at JOV_EtherCAT_Template.xml\n"},
        {"truncated template",
         "<EtherCATInfo><Descriptions><Devices>",
         {},
         false,
         "Failed to read generic XML File at JOV_EtherCAT_Template.xml\nException Details: \n"},
        {"other root", "<Other>" + device + "</Other>", {}, false, "Failed to read generic XML File at"},
        {"two roots",
         "<EtherCATInfo>" + device + "</EtherCATInfo><EtherCATInfo/>",
         {},
         false,
         "Failed to read generic XML File at"},
        {"no device", "<EtherCATInfo><Descriptions/></EtherCATInfo>", {}, false, "The path to a value was invalid.\n"},
        {"no PDO set", "<EtherCATInfo>" + device + "</EtherCATInfo>", {}, true, "Process Library Data is NULL"},
        {"unknown object",
         "<EtherCATInfo>" + device + "</EtherCATInfo>",
         {56, 9999},
         false,
         "Unable to determine mapping for object: 9999\n"},
    };
    const auto out = folder / "drive.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto templ = folder / "template.xml";
        // Removes the template of the preceding case, so that a case with an empty templ really
        // finds no file.
        std::filesystem::remove(templ);
        if (!c.templ.empty())
            std::ofstream(templ) << c.templ;
        std::ofstream(out) << "earlier";
        // Drops the ids mapped by the preceding case, so that a case fails for its own reason.
        pdos.Clear();
        if (!c.transmitIds.empty())
            Map(1, 1, c.transmitIds);
        try {
            Exporter().Export(templ.string(), out.string(), c.noPdoSet ? nullptr : &pdos);
            // Reached when Export returns normally. Without this line a case that raises no error
            // would pass.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_EQ(ReadFile(out), "earlier");
    }

    // A folder that does not exist cannot take the file.
    pdos.Clear();
    try {
        Exporter().Export(kTemplate, (folder / "no-folder" / "drive.xml").string(), &pdos);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message must begin with the target path. What follows it is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Failed to write XML File at " + (folder / "no-folder").string(), 0), 0u)
            << e.what();
    }
}

// The whole document for the shipped template and one mapping, byte for byte. Set
// QOR_WRITE_GOLDEN=1 to rewrite the golden file after a deliberate change.
TEST_F(EsiExport, MatchesGoldenFileForProtocol42)
{
    Map(0, 1, {2, 3});
    Map(1, 1, {56});
    // A high PDO number next to PDO 1 puts a gap in the numbering into the golden text.
    Map(1, 21, {58});
    const auto path = folder / "drive.xml";
    Exporter().Export(kTemplate, path.string(), &pdos);
    const std::filesystem::path golden = std::filesystem::path(QOR_FILES_GOLDEN_DIR) / "esi_v42.xml";
    // In such a run the golden file has just been copied from the output, so the comparison below
    // cannot fail; a run without the variable is what checks it.
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr)
        std::filesystem::copy_file(path, golden, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ReadFile(path), ReadFile(golden));
}

}  // namespace
