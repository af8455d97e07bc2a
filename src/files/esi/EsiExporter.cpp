/*
 * Turns a generic EtherCAT description template into one for a particular drive. The stream form
 * of Export does the work: it parses and checks the template, sets the vendor, collects the mapped
 * objects into an output and an input list, and puts both lists into the device element. The
 * finished document is parsed once more before any of it reaches the caller's stream. The path
 * form wraps this with opening the template and replacing the target, which it touches only after
 * the whole document exists in memory. Failures along the way surface as std::runtime_error.
 */
#include "files/esi/EsiExporter.h"

#include "config/objects/MappableObjectList.h"
#include "files/DurableFile.h"
#include "model/protocol/Protocol.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace jov::motion::files::esi {

namespace pt = boost::property_tree;
using drive::config::protocol::MappableObjectList;
using drive::model::ProcessDataSet;

namespace {

// Dots separate the tree levels. Export reads the device element and puts it back under this same
// path.
constexpr const char* kDevicePath = "EtherCATInfo.Descriptions.Devices.Device";
// PDOs are numbered from 1 to 32; number 0 is looked at too in case a set holds one.
constexpr int kLastPdoNumber = 32;

std::string Details(const std::string& what, const std::string& details)
{
    return what + "\nException Details: \n" + details;
}

[[noreturn]] void FailToRead(const std::string& details)
{
    throw std::runtime_error(
        Details(std::string("Failed to read generic XML File at ") + kEsiTemplateFileName, details));
}

/// A description has exactly one root element, EtherCATInfo; anything else would give a document
/// with two roots or one no EtherCAT master reads.
void CheckRoot(const pt::ptree& tree)
{
    // Top-level comments are skipped, so a template may open with notes. A file holding only
    // comments ends with a count of 0, and one with two EtherCATInfo elements with 2; both are
    // refused.
    int elements = 0;
    for (const auto& [name, child] : tree) {
        if (name == "<xmlcomment>")
            continue;
        if (name != "EtherCATInfo")
            FailToRead("the root element is <" + name + ">, not <EtherCATInfo>");
        ++elements;
    }
    if (elements != 1)
        FailToRead(elements == 0 ? "the file has no <EtherCATInfo> element"
                                 : "the file has more than one root element");
}

pt::ptree ReadTemplate(std::istream& in)
{
    pt::ptree tree;
    try {
        // Without trimming, the template's indentation would be kept as text and written out again
        // beside the writer's own.
        pt::read_xml(in, tree, pt::xml_parser::trim_whitespace);
    } catch (const pt::xml_parser_error& e) {
        FailToRead(e.what());
    }
    CheckRoot(tree);
    return tree;
}

std::string LowerHex(unsigned value)
{
    // Neither prefix nor padding is added: 0x1A00 gives "1a00" and 6 gives "6". Callers put the
    // "#x" in front themselves.
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

/// ESI data types of the objects whose record names none (the user-definable ones), by size.
std::string UnsignedTypeForBits(std::uint16_t bits)
{
    // Any other size, such as 64, gives an empty string, which MakePdoEntry turns into a failure
    // instead of writing an entry without a type.
    switch (bits) {
        case 8: return "USINT";
        case 16: return "UINT";
        case 32: return "UDINT";
        default: return {};
    }
}

/// Replaces the file at `path` durably, so a reader never sees half a document and a failed
/// export leaves an earlier file as it was.
void ReplaceFile(const std::string& path, const std::string& text)
{
    std::string reason;
    if (!persist::ReplaceFileDurably(path, text, reason))
        throw std::runtime_error(Details("Failed to write XML File at " + path, reason));
}

}  // namespace

// The version and the object list are kept as references, so both must outlive the exporter; the
// settings are owned.
EsiExporter::EsiExporter(const drive::config::ConfigVersion& version, const MappableObjectList& objects,
                         EsiExportSettings settings)
    : version_(version), objects_(objects), settings_(std::move(settings))
{}

namespace {

/// One "Entry" of a PDO list: the object's address, size, name and type.
pt::ptree MakePdoEntry(int id, const drive::config::ConfigVersion& version, const MappableObjectList& objects,
                       const EsiExportSettings& settings)
{
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t bitLength = 0;
    if (!objects.GetEntry(id, version, index, subIndex, bitLength))
        throw std::runtime_error("Unable to determine mapping for object: " + std::to_string(id) + "\n");
    std::string dataType;
    if (!objects.GetDataTypeName(id, version, dataType))
        throw std::runtime_error("Unable to determine data type for object: " + std::to_string(id) + "\n");
    // An empty type name is not yet a failure, unlike a false return above: the size decides next,
    // so an untyped 16-bit object becomes "UINT".
    if (dataType.empty())
        dataType = UnsignedTypeForBits(bitLength);
    if (dataType.empty())
        throw std::runtime_error("Unable to determine data type for object: " + std::to_string(id) + "\n");

    // The callback is tested first because calling an empty std::function throws.
    std::string name = settings.objectName ? settings.objectName(id) : std::string();
    // The index is hexadecimal but the sub-index decimal: index 0x2000 with sub-index 10 gives
    // "Object #x2000:10".
    if (name.empty())
        name = "Object #x" + LowerHex(index) + ":" + std::to_string(subIndex);

    pt::ptree entry;
    entry.put("Index", "#x" + LowerHex(index));
    entry.put("SubIndex", std::to_string(subIndex));
    entry.put("BitLen", std::to_string(bitLength));
    entry.put("Name", name);
    entry.put("DataType", dataType);
    return entry;
}

void PutPdoList(pt::ptree& device, const char* key, const pt::ptree& list, int syncManager)
{
    // put_child returns the node inside the device, so the attributes set below land in the device
    // and not in the caller's list.
    pt::ptree& pdo = device.put_child(key, list);
    pdo.put("<xmlattr>.Mandatory", 0);
    pdo.put("<xmlattr>.Fixed", 1);
    pdo.put("<xmlattr>.Virtual", 0);
    pdo.put("<xmlattr>.Sm", syncManager);
}

}  // namespace

void EsiExporter::Export(std::istream& templ, std::ostream& out, const ProcessDataSet* pdos) const
{
    pt::ptree tree = ReadTemplate(templ);
    try {
        // The template's notes to its maintainer are no part of the user's file.
        for (auto child = tree.begin(); child != tree.end();)
            child = child->first == "<xmlcomment>" ? tree.erase(child) : std::next(child);
        // put overwrites an existing value and creates the missing levels of the path, so a
        // template without a Vendor element still gets one.
        tree.put("EtherCATInfo.Vendor.Id", std::to_string(settings_.vendorId));
        if (!settings_.vendorName.empty())
            tree.put("EtherCATInfo.Vendor.Name", settings_.vendorName);
        pt::ptree inputs;
        inputs.put("Index", "#x1A00");
        inputs.put("Name", "Inputs");
        pt::ptree outputs;
        outputs.put("Index", "#x1600");
        outputs.put("Name", "Outputs");
        if (pdos == nullptr)
            throw std::runtime_error("Process Library Data is NULL\n");

        // All valid PDOs of a direction are merged into one list, in ascending number: objects of
        // PDO 1 and PDO 3 both end up under #x1600 when direction is 0, or under #x1A00 when it is
        // 1.
        for (int number = 0; number <= kLastPdoNumber; ++number) {
            for (const auto& [direction, list] :
                 {std::pair<int, pt::ptree*>{0, &outputs}, std::pair<int, pt::ptree*>{1, &inputs}}) {
                // FindPdo's result is dereferenced below without a check of its own, so this test
                // has to come first.
                if (!pdos->IsPdoValid(direction, number))
                    continue;
                // add_child appends an entry for each object; put_child would replace the one
                // before. The order of the entries is the order of the mapping.
                for (const std::int32_t id : pdos->FindPdo(direction, number)->GetMappedObjects())
                    list->add_child("Entry", MakePdoEntry(id, version_, objects_, settings_));
            }
        }

        // This is a working copy, so the changes count only once put_child stores it back below. A
        // template without a device element throws ptree_bad_path here.
        pt::ptree device = tree.get_child(kDevicePath);
        if (!settings_.deviceName.empty()) {
            device.put("Type", settings_.deviceName);
            device.put("Name", settings_.deviceName + " (CoE)");
        }
        // The names take the drive's view: it receives the master's outputs and transmits the
        // inputs. By EtherCAT convention sync manager 2 carries the outputs and 3 the inputs.
        PutPdoList(device, "RxPdo", outputs, 2);
        PutPdoList(device, "TxPdo", inputs, 3);
        tree.put_child(kDevicePath, device);
    } catch (const pt::ptree_bad_data& e) {
        // Only the property tree's own exceptions are reworded here. The plain std::runtime_error
        // thrown for a missing PDO set or an unmappable object passes both handlers with its text
        // unchanged.
        throw std::runtime_error(Details("Tried to add bad data to XML.", e.what()));
    } catch (const pt::ptree_bad_path& e) {
        throw std::runtime_error(Details("The path to a value was invalid.", e.what()));
    }
    std::ostringstream document;
    pt::write_xml(document, tree, pt::xml_writer_make_settings<std::string>('\t', 1, "UTF-8"));
    // The parser is lenient with names and bytes that its writer then copies out verbatim, so a
    // damaged template could come out as a document no reader takes; such a template is refused.
    std::istringstream written(document.str());
    // Only whether parsing succeeds matters; the resulting tree is dropped.
    pt::ptree check;
    try {
        pt::read_xml(written, check);
    } catch (const pt::xml_parser_error& e) {
        FailToRead(std::string("its names or text cannot be written back as XML: ") + e.what());
    }
    // This is the first write to the caller's stream, so a failure above leaves it untouched.
    out << document.str();
}

void EsiExporter::Export(const std::string& templatePath, const std::string& path, const ProcessDataSet* pdos) const
{
    std::ifstream templ(templatePath, std::ios::binary);
    if (!templ)
        FailToRead(templatePath + ": cannot open file");
    // The document is built in memory first, so an exception from the call below leaves before the
    // target file is involved.
    std::ostringstream document;
    Export(templ, document, pdos);
    if (!document)
        throw std::runtime_error(Details("Failed to write XML File at " + path, "the document could not be formatted"));
    ReplaceFile(path, document.str());
}

std::string EsiExporter::TemplateBesideProgram()
{
    std::error_code error;
    // On Linux this link points to the running executable, so the result does not depend on the
    // working directory. If it cannot be read, the bare file name is returned, which is then
    // looked up in the working directory.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return kEsiTemplateFileName;
    return (program.parent_path() / kEsiTemplateFileName).string();
}

}  // namespace jov::motion::files::esi
