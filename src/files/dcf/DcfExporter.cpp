/*
 * Builds the text of a CANopen device configuration file from a cached drive configuration and
 * writes it to disk. Export calls Render, which appends the fixed sections, then has
 * CollectDriveObjects fill objects_ and writes those objects out as lists and sections. The
 * sections gather in a property tree in the order they are appended, and that is their order in
 * the file. objects_ is rebuilt by each Render, so one exporter must not render on two threads at
 * once.
 */
#include "files/dcf/DcfExporter.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/values/CachedParameter.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/cache/ValueCache.h"
#include "config/commands/CANOpenCommandSet.h"
#include "config/support/StringHelpers.h"
#include "config/values/ArrayParameter.h"
#include "config/values/FixedPointFormat.h"
#include "files/DurableFile.h"
#include "files/dcf/DcfTables.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace jov::motion::files::dcf {

namespace cfg = drive::config;
using boost::property_tree::ptree;

namespace {

// Objects the export leaves out: process data and drive-internal records.
constexpr int kSkippedObjects[] = {6, 32, 46, 57, 58, 65, 76, 81, 88, 94, 100, 102, 103, 104, 106, 107, 111, 117, 120};
constexpr int kControlBoardObjectId = 35;  // exported as one block of bytes
constexpr int kControlLoopObjectId = 47;   // exported as its type, without a value
using jov::motion::drive::config::kCOBIDConfig;

// Indexes from here to kLastManufacturerIndex go to the manufacturer list.
constexpr std::uint32_t kFirstManufacturerIndex = 0x2000;
constexpr std::uint32_t kLastManufacturerIndex = 0x6000;

// CANopen's 1018h sub-index 1 and the COB-ID defaults of the PDO parameters.
std::optional<std::string> CobIdDefault(int parameterId)
{
    // These are expressions, not numbers: the reader of the file adds its node id, so for node 5
    // "$NODEID+0x80000200" means 0x80000205. Bit 31 marks the PDO as not valid in CANopen. For
    // other ids the result is empty and no DefaultValue key is written.
    switch (parameterId) {
        case 0: return "$NODEID+0x80000200";
        case 1: return "$NODEID+0x80000300";
        case 2: return "$NODEID+0x80000400";
        case 3: return "$NODEID+0x80000500";
        case 32: return "$NODEID+0x80000180";
        case 34: return "$NODEID+0x80000380";
        case 35: return "$NODEID+0x80000480";
        default: return std::nullopt;
    }
}

// The little-endian bytes of cache words.
std::vector<std::uint8_t> BytesOf(std::span<const std::uint16_t> words)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (const std::uint16_t word : words) {
        // Low byte first, whatever the host's byte order: the word 0x1234 gives 34 12.
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    // Runs from the last byte to the first, so {0x34, 0x12} gives 0x1234 and an empty span gives
    // 0. Only eight bytes fit; with more, the highest would be shifted out, which is why
    // IntegerEntry checks the size first.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

void AddKey(ptree& section, const std::string& key, const std::string& value)
{
    // push_back takes the key literally, where ptree's put would split it at dots, and it keeps
    // the order of the calls. It does not merge duplicates either: a name used twice in one
    // section makes write_ini throw.
    section.push_back({key, ptree(value)});
}

void AddSection(ptree& root, const std::string& name, ptree section)
{
    root.push_back({name, std::move(section)});
}

void AddSubObjectKeys(ptree& section, const DcfSubObject& sub)
{
    // A missing data type is written as 0x0000, while the missing optional values below leave
    // their key out altogether.
    AddKey(section, "DataType", DcfExporter::FormatHex(static_cast<std::uint32_t>(sub.dataType.value_or(0)), true, 4));
    // The enum value is the index into the name table, so both must keep the same order; at()
    // throws for a value beyond the table.
    AddKey(section, "AccessType", std::string(DcfAccessTypeNames.at(static_cast<std::size_t>(sub.access))));
    if (sub.parameterValue)
        AddKey(section, "ParameterValue", *sub.parameterValue);
    if (sub.defaultValue)
        AddKey(section, "DefaultValue", *sub.defaultValue);
    if (sub.lowLimit)
        AddKey(section, "LowLimit", std::to_string(*sub.lowLimit));
    if (sub.highLimit)
        AddKey(section, "HighLimit", std::to_string(*sub.highLimit));
    AddKey(section, "PDOMapping", std::to_string(sub.pdoMapping));
    if (sub.objectFlags)
        AddKey(section, "ObjFlags", DcfExporter::FormatHex(static_cast<std::uint32_t>(*sub.objectFlags), true, 0));
}

void AddVarObject(ptree& root, const DcfObject& object)
{
    ptree section;
    AddKey(section, "ParameterName", object.name);
    AddKey(section, "ObjectType", DcfExporter::FormatHex(static_cast<std::uint32_t>(object.objectType), true, 0));
    // Needs at least one sub-object, since front() on an empty vector is undefined. The
    // sub-object's own name is not written; the object's name stands for both.
    AddSubObjectKeys(section, object.subObjects.front());
    AddSection(root, DcfExporter::FormatHex(object.index, false, 0), std::move(section));
}

// Writes a head section, then sub-index 0 with the largest sub-index, then one section per entry.
// The identity object with its four entries gets SubNumber 0x5, and its section 1018sub0 holds the
// value 4.
void AddRecordObject(ptree& root, const DcfObject& object)
{
    const std::string name = DcfExporter::FormatHex(object.index, false, 0);
    ptree head;
    AddKey(head, "ParameterName", object.name);
    AddKey(head, "ObjectType", DcfExporter::FormatHex(static_cast<std::uint32_t>(object.objectType), true, 0));
    // One more than the stored entries, because sub-index 0 is made here and is not among them.
    AddKey(head, "SubNumber",
           DcfExporter::FormatHex(static_cast<std::uint32_t>(object.subObjects.size() + 1), true, 0));
    AddSection(root, name, std::move(head));

    int largest = 0;
    bool entriesWritable = true;
    for (const DcfSubObject& sub : object.subObjects) {
        // The highest sub-index, not the number of entries: with sub-indexes 1 and 5, sub-index 0
        // reads 5 while SubNumber is 0x3.
        largest = std::max(largest, sub.subIndex);
        entriesWritable = entriesWritable && sub.access == DcfAccess::ReadWrite;
    }
    DcfSubObject count;
    count.name = "Largest Sub-Index";
    count.dataType = data_type::kUnsigned8;
    // A PDO mapping is changed by writing its count (0, the entries, then their number): a
    // mapping whose entries the drive fixes takes no new count either.
    const std::uint32_t family = object.index >> 8;
    // Shifting out the low byte leaves the PDO mapping ranges: 0x1A03 gives 0x1A. One read-only
    // entry is enough to make the count read-only.
    count.access = (family == 0x16 || family == 0x1A) && entriesWritable ? DcfAccess::ReadWrite : DcfAccess::ReadOnly;
    count.parameterValue = std::to_string(largest);
    count.defaultValue = std::to_string(largest);

    const auto addSub = [&](const DcfSubObject& sub) {
        ptree section;
        AddKey(section, "ParameterName", sub.name);
        AddKey(section, "ObjectType", std::to_string(sub.objectType));
        AddSubObjectKeys(section, sub);
        // The sub-index is hexadecimal in the section name too, so sub-index 10 of 0x1600 becomes
        // "1600suba".
        AddSection(root, name + "sub" + DcfExporter::FormatHex(static_cast<std::uint32_t>(sub.subIndex), false, 0),
                   std::move(section));
    };
    addSub(count);
    for (const DcfSubObject& sub : object.subObjects)
        addSub(sub);
}

// Takes a copy because the object type may be changed before writing; the object in objects_ stays
// as collected.
void AddObject(ptree& root, DcfObject object)
{
    if (object.IsVar()) {
        object.objectType = object_code::kVar;
        AddVarObject(root, object);
    } else {
        AddRecordObject(root, object);
    }
}

void AddObjectList(ptree& root, DcfObjectList list, const std::vector<std::uint32_t>& indexes)
{
    ptree section;
    AddKey(section, "SupportedObjects", std::to_string(indexes.size()));
    // Entries are numbered from 1 without gaps, up to the count given in SupportedObjects.
    for (std::size_t i = 0; i < indexes.size(); ++i)
        AddKey(section, std::to_string(i + 1), DcfExporter::FormatHex(indexes[i], true, 0));
    AddSection(root, std::string(DcfObjectListNames.at(static_cast<std::size_t>(list))), std::move(section));
}

// The mandatory objects a drive's configuration does not hold: device type, error register and the
// identity with the maker's vendor id.
std::vector<DcfObject> MandatoryObjects(std::uint32_t vendorId)
{
    // Sets no value, so of the mandatory entries only the vendor id, filled in below, carries a
    // ParameterValue and a DefaultValue.
    const auto plain = [](int subIndex, std::string name, int dataType) {
        DcfSubObject sub;
        sub.subIndex = subIndex;
        sub.name = std::move(name);
        sub.dataType = dataType;
        return sub;
    };
    DcfObject deviceType{0x1000, "Device Type", object_code::kVar, {plain(0, "", data_type::kUnsigned32)}};
    DcfObject errorRegister{0x1001, "Error Register", object_code::kVar, {plain(0, "", data_type::kUnsigned8)}};
    DcfSubObject vendor = plain(1, "Vendor Id", data_type::kUnsigned32);
    vendor.parameterValue = std::to_string(vendorId);
    vendor.defaultValue = std::to_string(vendorId);
    DcfObject identity{0x1018,
                       "Identity Object",
                       object_code::kRecord,
                       {vendor, plain(2, "Product Code", data_type::kUnsigned32),
                        plain(3, "Revision number", data_type::kUnsigned32),
                        plain(4, "Serial number", data_type::kUnsigned32)}};
    return {deviceType, errorRegister, identity};
}

// LF line ends become CRLF; the text goes into Windows-1252, as the file format stores it.
std::string ToFileText(const std::string& text)
{
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // Expects bare LF line ends, as write_ini produces them, since each LF gets a CR. Working
        // on single bytes is sound in UTF-8: an LF byte cannot be part of a longer character.
        if (c == '\n')
            crlf.push_back('\r');
        crlf.push_back(c);
    }
    return cfg::Utf8ToWindows1252(crlf);
}

}  // namespace

DcfExporter::DcfExporter(const cfg::ConfigVersion& version, const cfg::CacheEditor& editor, DcfDriveIdentity identity)
    : version_(version), editor_(editor), identity_(std::move(identity))
{}

// Lower-case digits, zero-padded to `width`; a width of 0 means no padding. The value 7 with
// prefix and width 4 gives "0x0007", and 0x1018 without prefix at width 0 gives "1018", the form
// used for section names.
std::string DcfExporter::FormatHex(std::uint32_t value, bool prefix, int width)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*x", width, value);
    return (prefix ? "0x" : "") + std::string(digits);
}

std::string DcfExporter::FormatBytes(std::span<const std::uint8_t> data)
{
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text += FormatHex(data[i], false, 2);
    }
    return text;
}

// Reads 1 to 8 little-endian bytes as one integer and picks the CANopen type code by size and
// sign. Any other size, including no bytes at all, gives nullopt, which CollectObject turns into
// an octet string without a value.
std::optional<DcfSubObject> DcfExporter::IntegerEntry(std::span<const std::uint8_t> bytes, bool isSigned)
{
    //                                   size: 1       2       3       4       5       6       7       8
    static constexpr int kSigned[9] = {0, 0x0002, 0x0003, 0x0010, 0x0004, 0x0012, 0x0013, 0x0014, 0x0015};
    static constexpr int kUnsigned[9] = {0, 0x0005, 0x0006, 0x0016, 0x0007, 0x0018, 0x0019, 0x001A, 0x001B};
    const std::size_t size = bytes.size();
    if (size < 1 || size > 8)
        return std::nullopt;
    const std::uint64_t raw = LittleEndian(bytes);
    DcfSubObject entry;
    entry.dataType = isSigned ? kSigned[size] : kUnsigned[size];
    if (isSigned) {
        // Sign extension: the value's top bit is moved to bit 63 and shifted back arithmetically.
        // The bytes FE FF give 0xFFFE, which goes up by 48 bits and comes back as -2.
        const int unused = 64 - static_cast<int>(size) * 8;
        entry.parameterValue = std::to_string(static_cast<std::int64_t>(raw << unused) >> unused);
    } else {
        entry.parameterValue = std::to_string(raw);
    }
    return entry;
}

std::string DcfExporter::FormatTime(const std::tm& local)
{
    char text[32];
    // Twelve-hour clock with a marker: in the C locale 15:05:09 becomes "03:05:09 PM".
    std::strftime(text, sizeof text, "%I:%M:%S %p", &local);
    return text;
}

std::string DcfExporter::FormatDate(const std::tm& local)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Returns the stored object itself, so sub-objects that callers append land in objects_. Several
// selects, even from different drive objects, can add to the same index this way.
DcfObject& DcfExporter::FindOrCreate(std::uint32_t index)
{
    const auto found = objects_.find(index);
    if (found != objects_.end())
        return found->second;
    DcfObject object;
    object.index = index;
    object.name = std::string(DcfObjectName(index));
    return objects_.emplace(index, std::move(object)).first->second;
}

void DcfExporter::CollectDriveObjects()
{
    // CollectObject only appends, so without this a second Render would list every sub-object
    // twice and fail on the duplicate sections.
    objects_.clear();
    // One command set for the whole collection.
    cfg::CANOpenCommandSet commandSet(&version_);
    commandSet.SetCacheEditor(&editor_);
    for (const auto& objectVersion : version_.GetObjects()) {
        const cfg::ConfigObject& object = objectVersion->GetObject();
        const int id = object.GetObjectId();
        // Only the configuration: read-write objects outside the skipped records, and every PDO
        // mapping, also one the drive fixes (read-only for the host), which a master reads here.
        const bool mapping = cfg::command_set_rules::IsProcessDataObject(id);
        // The last condition drops the cached mappings when the identity brings its own list,
        // which CollectMappings adds after the loop. The two sources are not mixed.
        if (std::find(std::begin(kSkippedObjects), std::end(kSkippedObjects), id) != std::end(kSkippedObjects) ||
            (object.GetAccess() != cfg::ObjectAccess::ReadWrite && !mapping) ||
            (mapping && identity_.pdoMappings.has_value()))
            continue;
        CollectObject(commandSet, id,
                      object.GetAccess() == cfg::ObjectAccess::ReadWrite ? DcfAccess::ReadWrite : DcfAccess::ReadOnly);
    }
    if (identity_.pdoMappings)
        CollectMappings(*identity_.pdoMappings);
}

void DcfExporter::CollectMappings(const std::vector<DcfPdoMapping>& mappings)
{
    for (const DcfPdoMapping& mapping : mappings) {
        DcfObject& object = FindOrCreate(mapping.index);
        // The index may already have an object, for instance when the list names it twice;
        // clearing lets the later mapping replace the earlier one instead of extending it.
        object.subObjects.clear();
        int subIndex = 0;
        for (const std::uint32_t entry : mapping.entries) {
            DcfSubObject sub;
            sub.subIndex = ++subIndex;
            sub.name = std::string(DcfSubIndexName(static_cast<int>(mapping.index), subIndex));
            sub.access = mapping.writable ? DcfAccess::ReadWrite : DcfAccess::ReadOnly;
            sub.dataType = data_type::kUnsigned32;
            // Written in decimal, like other integer values: a mapping of object 0x6040, sub-index
            // 0, 16 bits is 0x60400010 and appears as 1614807056.
            sub.parameterValue = std::to_string(entry);
            object.subObjects.push_back(std::move(sub));
        }
    }
}

// Adds one sub-object for each select of a drive object. The value's bytes are copied from the
// cache first; then the parameter's format and the object's id decide the data type and whether a
// value is written. An object without selects adds nothing.
void DcfExporter::CollectObject(const cfg::CANOpenCommandSet& commandSet, int id, DcfAccess access)
{
    cfg::CommandSet::SelectList selects;
    if (!commandSet.GetObjectSelects(id, false, selects))
        return;
    const cfg::ValueCache& cache = editor_.GetValueCache();

    for (const auto& select : selects) {
        int objectId = 0;
        int parameterId = 0;
        // Checked before FindOrCreate, so a select that leads to no parameter does not leave an
        // empty object behind.
        if (!commandSet.GetSelectParameter(select, objectId, parameterId))
            continue;
        DcfObject& dcfObject = FindOrCreate(static_cast<std::uint32_t>(select->index));
        DcfSubObject sub;
        sub.subIndex = select->subIndex;
        sub.name = std::string(DcfSubIndexName(select->index, select->subIndex));
        sub.access = access;

        const cfg::ObjectVersion* objectVersion = version_.FindObjectVersion(objectId);
        // May stay null when the version does not know the object. The format is then null as
        // well, and the entry falls through to the branches chosen by object id.
        const cfg::ConfigParameter* parameter =
            objectVersion != nullptr ? objectVersion->FindParameter(parameterId) : nullptr;
        // All elements of an array share one element parameter, so its format serves every select
        // of the array.
        if (const auto* array = dynamic_cast<const cfg::IArrayParameter*>(parameter))
            parameter = &array->GetElementParameter();
        const cfg::FixedPointFormat* format = parameter != nullptr ? parameter->GetFormat() : nullptr;

        // The select's bytes, from the parameter's first word on, within the object.
        std::span<const std::uint16_t> objectWords;
        int parameterOffset = 0;
        std::vector<std::uint8_t> bytes;
        if (cache.locateObject(objectId, objectWords) && objectVersion != nullptr &&
            objectVersion->GetParameterOffset(parameterId, parameterOffset)) {
            // Held only while the words are copied; the branches below work on the copy.
            const auto lock = cache.LockWords();
            // The offset counts 16-bit words, whereas the select's size counts bytes, hence the
            // conversion before cutting. A one-byte select keeps the low byte of its first word.
            bytes = BytesOf(objectWords.subspan(static_cast<std::size_t>(parameterOffset)));
            if (bytes.size() >= static_cast<std::size_t>(select->size))
                bytes.resize(static_cast<std::size_t>(select->size));
            else
                bytes.clear();
        }

        // Block objects are kept out even if their parameter has a format, because they are
        // exported as a whole and not as a number.
        if (format != nullptr && !cfg::command_set_rules::IsBlockObject(objectId)) {
            // A value longer than any CANopen integer is an octet string without a value.
            if (const auto number = IntegerEntry(bytes, format->IsSigned())) {
                sub.dataType = number->dataType;
                sub.parameterValue = number->parameterValue;
            } else {
                sub.dataType = data_type::kOctetString;
            }
            if (objectId == kCOBIDConfig)
                sub.defaultValue = CobIdDefault(parameterId);
        } else if (objectId == kControlBoardObjectId) {
            sub.dataType = data_type::kControlBoardParameters;
            sub.parameterValue = FormatBytes(bytes);
        } else if (objectId == kControlLoopObjectId) {
            sub.dataType = data_type::kControlLoopParameters;
        } else {
            // The type is set before any text is read, so a parameter that yields no text still
            // appears, with its type alone.
            sub.dataType = data_type::kVisibleString;
            // Only a text parameter has a text to give; a record of words without a format gets no
            // value, and leaves no failed read of it in the log.
            std::string text;
            if (cfg::AsCachedParameter<std::string>(parameter) != nullptr &&
                editor_.getValue<std::string>(objectId, parameterId, text, 0))
                sub.parameterValue = text;
        }
        dcfObject.subObjects.push_back(std::move(sub));
    }
}

// Returns the finished file as CRLF text in Windows-1252. `fileName` only fills the FileName key;
// nothing is written to disk here. Throws when the tree cannot be written as INI text.
std::string DcfExporter::Render(const std::string& fileName, const DcfExportSettings& settings)
{
    ptree root;

    // A time given in the settings makes the output repeatable. It is read once, so the creation
    // and modification stamps agree.
    const std::time_t now = settings.time.value_or(std::time(nullptr));
    std::tm local{};
    localtime_r(&now, &local);
    const std::string time = FormatTime(local);
    const std::string date = FormatDate(local);
    ptree fileInfo;
    AddKey(fileInfo, "CreationTime", time);
    AddKey(fileInfo, "CreationDate", date);
    AddKey(fileInfo, "CreatedBy", settings.productName + " " + settings.creatorVersion);
    AddKey(fileInfo, "EDSVersion", "4.0");
    AddKey(fileInfo, "FileName", fileName);
    AddKey(fileInfo, "FileVersion", "1");
    AddKey(fileInfo, "FileRevision", "1");
    AddKey(fileInfo, "Description", "Device Configuration File");
    AddKey(fileInfo, "ModificationTime", time);
    AddKey(fileInfo, "ModificationDate", date);
    AddKey(fileInfo, "ModifiedBy", settings.productName);
    AddSection(root, "FileInfo", std::move(fileInfo));

    // Every key as CiA 306 spells it: readers that take the keys' case as written refuse the file
    // over a key they do not know.
    ptree comments;
    AddKey(comments, "Lines", "0");
    AddSection(root, "Comments", std::move(comments));

    ptree dummy;
    for (int i = 1; i <= 7; ++i)
        AddKey(dummy, "Dummy000" + std::to_string(i), "0");
    AddSection(root, "DummyUsage", std::move(dummy));

    ptree deviceInfo;
    AddKey(deviceInfo, "VendorName", settings.vendorName);
    AddKey(deviceInfo, "VendorNumber", std::to_string(settings.vendorId));
    AddKey(deviceInfo, "ProductName", identity_.productName);
    // Pairs of a rate in kbit/s and a flag: {50, 1} becomes BaudRate_50=1 and {10, 0} becomes
    // BaudRate_10=0.
    for (const auto& [rate, supported] :
         {std::pair{10, 0}, {20, 0}, {50, 1}, {125, 1}, {250, 1}, {500, 1}, {800, 1}, {1000, 1}})
        AddKey(deviceInfo, "BaudRate_" + std::to_string(rate), std::to_string(supported));
    AddKey(deviceInfo, "SimpleBootUpMaster", "0");
    AddKey(deviceInfo, "SimpleBootUpSlave", "0");
    AddKey(deviceInfo, "Granularity", "9");
    AddKey(deviceInfo, "DynamicChannelsSupported", "0");
    AddKey(deviceInfo, "CompactPDO", "0");
    AddKey(deviceInfo, "GroupMessaging", "0");
    AddKey(deviceInfo, "NrOfRXPDO", std::to_string(identity_.receivePdoCount));
    AddKey(deviceInfo, "NrOfTXPDO", std::to_string(identity_.transmitPdoCount));
    AddKey(deviceInfo, "LSS_Supported", "0");
    AddSection(root, "DeviceInfo", std::move(deviceInfo));

    // CiA 306 spells this section with one "m"; CANopen tools look for it under that name.
    ptree commissioning;
    AddKey(commissioning, "NodeID", std::to_string(identity_.nodeId));
    AddKey(commissioning, "NodeName", identity_.boardName);
    // The identity holds bit/s and the file wants kbit/s: 125000 becomes 125.
    AddKey(commissioning, "Baudrate", std::to_string(identity_.bitRate / 1000));
    AddKey(commissioning, "NetNumber", "0");
    AddSection(root, "DeviceComissioning", std::move(commissioning));

    ptree types;
    AddKey(types, "SupportedObjects", std::to_string(DcfTypeDefinitions.size()));
    for (std::size_t i = 0; i < DcfTypeDefinitions.size(); ++i)
        AddKey(types, std::to_string(i + 1), FormatHex(DcfTypeDefinitions[i].index, true, 0));
    AddSection(root, "TypeDefinitions", std::move(types));
    for (const DcfTypeDefinition& type : DcfTypeDefinitions) {
        DcfSubObject value;
        value.dataType = data_type::kUnsigned32;
        value.access = DcfAccess::Const;
        value.defaultValue = std::to_string(type.size);
        value.objectFlags = 2;
        // Goes straight to AddVarObject, since AddObject would replace the type-definition code
        // with the plain variable code for an object it takes as a variable.
        AddVarObject(root, DcfObject{type.index, std::string(type.name), object_code::kDefType, {value}});
    }

    const std::vector<DcfObject> mandatory = MandatoryObjects(settings.vendorId);
    std::vector<std::uint32_t> mandatoryIndexes;
    for (const DcfObject& object : mandatory)
        mandatoryIndexes.push_back(object.index);
    AddObjectList(root, DcfObjectList::Mandatory, mandatoryIndexes);
    for (const DcfObject& object : mandatory)
        AddObject(root, object);

    // Has to run before the two lists below: each list states its count and indexes ahead of the
    // object sections, and both come from objects_.
    CollectDriveObjects();
    std::vector<std::uint32_t> optional;
    std::vector<std::uint32_t> manufacturer;
    // Both bounds belong to the manufacturer list; indexes on either side are optional. So 0x1600
    // and 0x6040 go to the optional list and 0x2000 to the manufacturer list.
    for (const auto& [index, object] : objects_)
        (index >= kFirstManufacturerIndex && index <= kLastManufacturerIndex ? manufacturer : optional)
            .push_back(index);
    AddObjectList(root, DcfObjectList::Optional, optional);
    for (const std::uint32_t index : optional)
        AddObject(root, objects_.at(index));
    AddObjectList(root, DcfObjectList::Manufacturer, manufacturer);
    for (const std::uint32_t index : manufacturer)
        AddObject(root, objects_.at(index));

    std::ostringstream text;
    try {
        boost::property_tree::ini_parser::write_ini(text, root);
    } catch (const boost::property_tree::ini_parser_error& e) {
        // Passes on the bare message without the file and line that what() would add; the text
        // goes to a memory stream, and Export puts the real path in front.
        throw std::runtime_error(e.message());
    }
    // Comes last because write_ini ends its lines with a bare LF.
    return ToFileText(text.str());
}

// Reports failures by its result, with the path and reason in `error` when the caller passed one;
// on success `error` is left alone.
bool DcfExporter::Export(const std::filesystem::path& path, const DcfExportSettings& settings, std::string* error)
{
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr)
            *error = path.string() + ": " + reason;
        return false;
    };
    std::string text;
    try {
        // The whole text is built in memory first, so a failure in Render ends the export before
        // the target is touched.
        text = Render(path.filename().string(), settings);
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    // Into a file beside the target, flushed, then over it: a failed export leaves the old file whole.
    std::string reason;
    if (!persist::ReplaceFileDurably(path, text, reason))
        return fail(reason);
    return true;
}

}  // namespace jov::motion::files::dcf
