#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace jov::motion::drive::config {
class ConfigVersion;
namespace protocol {
class MappableObjectList;
}
}  // namespace jov::motion::drive::config

namespace jov::motion::drive::model {
class ProcessDataSet;
}

namespace jov::motion::files::esi {

/// The description template that ships beside the program.
inline constexpr const char* kEsiTemplateFileName = "JOV_EtherCAT_Template.xml";

struct EsiExportSettings {
    /// The maker's EtherCAT vendor id, written as decimal text.
    std::uint32_t vendorId = 0;
    /// The vendor's name (the program's company name) and the drive's product name, as the
    /// program and the drive name them; the template's own stay where these are empty.
    std::string vendorName;
    std::string deviceName;
    /// The display name of a mappable object; when absent or empty, the object is named by its address.
    std::function<std::string(int id)> objectName;
};

/// Writes an EtherCAT slave information (ESI) file that describes a drive's current process data.
/// It does not build the whole description: it reads a template, writes the vendor id, replaces
/// the device's receive and transmit PDO lists by the objects the drive maps, and saves the result.
///
/// Every failure is a std::runtime_error whose text says what went wrong; the file at the target
/// path is then left as it was, since the document is written to a temporary file and renamed.
class EsiExporter {
public:
    EsiExporter(const drive::config::ConfigVersion& version, const drive::config::protocol::MappableObjectList& objects,
                EsiExportSettings settings);

    /// Reads the template file and writes the ESI to `path`. A missing PDO set fails.
    void Export(const std::string& templatePath, const std::string& path,
                const drive::model::ProcessDataSet* pdos) const;
    /// The same between streams: the template is read from `templ`, the document written to `out`.
    void Export(std::istream& templ, std::ostream& out, const drive::model::ProcessDataSet* pdos) const;

    /// The template's path in the folder of the running program.
    static std::string TemplateBesideProgram();

private:
    const drive::config::ConfigVersion& version_;
    const drive::config::protocol::MappableObjectList& objects_;
    EsiExportSettings settings_;
};

}  // namespace jov::motion::files::esi
