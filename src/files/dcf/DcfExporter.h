#pragma once

#include "files/dcf/DcfObject.h"
#include "files/dcf/DcfTables.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
class CacheEditor;
class CANOpenCommandSet;
class ConfigVersion;
}  // namespace jov::motion::drive::config

namespace jov::motion::files::dcf {

// The mapping of one PDO as the drive model holds it: its mapping object's index (0x1600..,
// 0x1A00..), the mapping entries (index × 65536 + sub-index × 256 + bit length) and whether the
// host may change it (a mapping the drive's firmware fixes is read-only).
struct DcfPdoMapping {
    std::uint32_t index = 0;
    std::vector<std::uint32_t> entries;
    bool writable = true;
};

// What the export takes from the drive model: the board's texts, the CANopen network settings
// and the process-data set. The defaults are those of a model never loaded from a drive.
struct DcfDriveIdentity {
    std::string productName;   // the signal set's product name
    std::string boardName;     // the signal set's board name
    int nodeId = 127;          // CANopen node id
    int bitRate = 0;           // CAN bit rate, bit/s
    int receivePdoCount = 0;   // receive PDOs of the process-data set
    int transmitPdoCount = 0;  // transmit PDOs of the process-data set
    // The PDO mappings of the process-data set. Given, they are the file's mapping objects (the
    // cache holds no entries of a mapping the firmware fixes); without them the mapping objects
    // come from the cache like every other object.
    std::optional<std::vector<DcfPdoMapping>> pdoMappings;
};

// What the export takes from the program's configuration.
struct DcfExportSettings {
    std::string vendorName;                                       // the company name
    std::string productName;                                      // the program's product name, the file's creator
    std::string creatorVersion = std::string(DcfCreatorVersion);  // the creator's version, as its about box shows it
    std::uint32_t vendorId = 0;                                   // the maker's CANopen vendor id
    std::optional<std::time_t> time;                              // the creation time; now when not given
};

// Writes a CANopen device configuration file (CiA 306, EDS version 4.0) holding a drive's present
// configuration: the fixed sections, the type definitions, the mandatory objects, and every
// read-write configuration object of the drive's version as CANopen objects with their present
// values from the value cache, named by the export's name tables. One exporter per export.
class DcfExporter {
public:
    DcfExporter(const drive::config::ConfigVersion& version, const drive::config::CacheEditor& editor,
                DcfDriveIdentity identity);

    // Writes the file: into a temporary file beside the target, then renamed over it, so a failed
    // export never leaves a damaged file. False with the reason in `error` when it fails.
    bool Export(const std::filesystem::path& path, const DcfExportSettings& settings, std::string* error = nullptr);

    // The file's text as it is written (CRLF line ends, Windows-1252). Throws std::runtime_error
    // when the file cannot be laid out (two objects or sub-indexes with one name).
    std::string Render(const std::string& fileName, const DcfExportSettings& settings);

    // Lower-case hexadecimal of the value, zero-padded to the width when it is not 0, "0x" first
    // when asked for: 0x1A00 -> "1a00", (7, prefix, 4) -> "0x0007".
    static std::string FormatHex(std::uint32_t value, bool prefix, int width);
    // The data type and decimal value of a little-endian integer of 1 to 8 bytes (every such size
    // has a CANopen integer type, INTEGER24 and UNSIGNED40 among them); none for another size.
    static std::optional<DcfSubObject> IntegerEntry(std::span<const std::uint8_t> bytes, bool isSigned);
    // Each byte as two lower-case hexadecimal digits, separated by blanks.
    static std::string FormatBytes(std::span<const std::uint8_t> data);
    // "%I:%M:%S %p" and "%Y-%m-%d" of a local time.
    static std::string FormatTime(const std::tm& local);
    static std::string FormatDate(const std::tm& local);

private:
    // Collects the drive's objects into objects_ (once per export).
    void CollectDriveObjects();
    // `access` is what the sub-objects of the object say of it (a mapping the drive fixes is read-only).
    void CollectObject(const drive::config::CANOpenCommandSet& commandSet, int objectId, DcfAccess access);
    // The mapping objects of the identity's PDO mappings.
    void CollectMappings(const std::vector<DcfPdoMapping>& mappings);
    DcfObject& FindOrCreate(std::uint32_t index);

    const drive::config::ConfigVersion& version_;
    const drive::config::CacheEditor& editor_;
    DcfDriveIdentity identity_;
    std::map<std::uint32_t, DcfObject> objects_;
};

}  // namespace jov::motion::files::dcf
