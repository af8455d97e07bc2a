#pragma once

#include "config/cache/CacheEditor.h"
#include "files/IniDocument.h"
#include "files/LegacyScale.h"
#include "files/ProjectKeyMap.h"
#include "files/TemplateSelection.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jov::motion::drive {
class IDriveReporter;
}
namespace jov::motion::drive::config {
class ConfigParameter;
class ConfigVersion;
class FixedPointFormat;
}  // namespace jov::motion::drive::config

namespace jov::motion::persist {

class IStorageAreaAccess;
class IStorageRecordSections;

/// What a project file needs of the drive: its configuration version and cache (through the cache
/// editor), where to report, and the storage areas and records when the drive has them. Nothing
/// of it is owned.
struct ProjectDrive {
    drive::config::CacheEditor* editor = nullptr;
    drive::IDriveReporter* reporter = nullptr;
    IStorageAreaAccess* storageAreas = nullptr;
    IStorageRecordSections* storageRecords = nullptr;
};

/// The drive description a project file gives when it is opened.
struct ProjectDriveDescription {
    int schema = 1;
    std::int16_t hardwareId = 0;
    std::int32_t featureKeyOne = 0;
    bool described = false;  ///< both description keys were read
};

/// Translates between a project file (INI text, one key per drive parameter, ProjectKeyMap) and
/// one drive's parameter cache. Built for one load or save: open, describe, copy to the cache; or
/// save.
class ProjectFile {
public:
    explicit ProjectFile(const ProjectDrive& drive);

    /// The drive to copy into, once the version the file records has been installed (which
    /// replaces the drive's cache editor).
    void SetDrive(const ProjectDrive& drive) noexcept { drive_ = drive; }

    /// Reads an INI project file into the translator's document. A file that cannot be read or is not
    /// INI text fails with "Invalid project file format." and the file, line and error.
    bool OpenProject(const std::string& path, std::string& error);
    /// As OpenProject, from a stream; `name` stands for the file in the error text.
    bool ReadProject(std::istream& stream, const std::string& name, std::string& error);

    /// Reads the JSON template list at `path` and translates the selected family, model and
    /// feedback kind into the translator's document, in the shape of an opened project file. A file
    /// that is not JSON fails with "Invalid project template format."; a selection the file does
    /// not hold fails with "Invalid project template selection."; either leaves the document empty.
    bool OpenTemplate(const std::string& path, std::string& error, const TemplateSelection& selection);
    /// As OpenTemplate, from a stream; `name` stands for the file in the error text.
    bool ReadTemplate(std::istream& stream, const std::string& name, std::string& error,
                      const TemplateSelection& selection);
    /// The family translators: the generic one and those of the "QZ" and "WKX" families. Each
    /// empties the translator's document and fills it from the template tree. A family, model or
    /// pair object the template lacks raises the tree's bad-path error.
    bool ApplyTemplate(const boost::property_tree::ptree& templates, std::string& error,
                       const TemplateSelection& selection);
    bool ApplyTemplateQZ(const boost::property_tree::ptree& templates, std::string& error,
                         const TemplateSelection& selection);
    bool ApplyTemplateWKX(const boost::property_tree::ptree& templates, std::string& error,
                          const TemplateSelection& selection);

    /// The schema number and the drive description of the opened file. Sets the translator's schema.
    ProjectDriveDescription ApplyDriveVersion();

    /// Copies the opened file into the cache. A key that cannot be read is reported as "Invalid
    /// value for <section>.<key>" and makes the answer false; the other keys are still read, and
    /// the storage-area texts are applied only when every key was read.
    bool CopyToCache();

    /// Writes the cache as a project file of schema 10. The file is replaced only when every key
    /// and storage area was written and the new content is on the disk; otherwise the previous
    /// file stays as it was.
    bool Save(const std::string& path);
    /// Why the last Save failed, as a user reads it (the folder's refusal, say); empty after one
    /// that succeeded.
    const std::string& SaveFailure() const noexcept { return saveFailure_; }

    bool ShouldProcessObject(int objectId, bool saving);

    /// The value to store for an f64-scaled key: the format's full-scale value becomes its
    /// maximum, and in schema-1 files the value is divided by the legacy factor.
    double GetScaledValue(int objectId, int parameterId, double value) const;
    double GetLegacyScale(int objectId, int parameterId) const;
    void ReadLegacyScaleInputs();

    bool WriteConfigVersion();
    bool ReadConfigVersion();
    bool ReadStorageArea(const std::string& section, const std::string& key, int area);
    bool WriteStorageArea(const std::string& section, const std::string& key, int area);

    int GetSchema() const noexcept { return schema_; }
    void SetSchema(int schema) noexcept { schema_ = schema; }
    const ProjectKeyMap& GetKeyMap() const noexcept { return *keyMap_; }
    /// The opened file's sections and keys (what the drive version, the storage records and a
    /// load's checks read).
    IniDocument& GetDocument() noexcept { return document_; }
    const std::string& GetPath() const noexcept { return path_; }
    const LegacyScaleInputs& GetLegacyScaleInputs() const noexcept { return legacy_; }

private:
    /// A section of the written document by name, and its index once a key was put in it.
    struct SectionSlot {
        const std::string& name;
        std::size_t index = IniDocument::kNoSection;
    };

    bool ReadText(std::string text, const std::string& name, std::string& error);
    /// Reads a parameter's key (or its elements' keys) from the document section `section`
    /// (`sectionName` for messages).
    bool ReadKey(const drive::config::CacheEditor::ResolvedElements& parameter, std::size_t section,
                 const std::string& sectionName, const KeyEntry& entry);
    bool WriteKey(const drive::config::CacheEditor::ResolvedElements& parameter, SectionSlot& section,
                  const KeyEntry& entry);
    /// Calls `visit(parameterId, entry, parameter)` for each key the map gives the object whose
    /// parameter the drive declares.
    template <class Visit>
    void ForEachDeclaredKey(int objectId, const drive::config::CacheEditor::ResolvedObject& object, Visit visit);
    /// Takes the texts of a parameter's `elements` keys out of the document into texts_.
    void TakeTexts(std::size_t section, const std::string& key, int elements);
    template <class Parsed, class Stored, class Convert>
    bool ReadElements(const drive::config::CacheEditor::ResolvedElements& parameter, Convert convert);
    template <class Stored, class Convert>
    bool WriteElements(const drive::config::CacheEditor::ResolvedElements& parameter, SectionSlot& section,
                       const std::string& key, Convert convert);
    std::size_t SectionIndex(SectionSlot& slot)
    {
        if (slot.index == IniDocument::kNoSection) {
            slot.index = document_.FindOrAddSection(slot.name);
        }
        return slot.index;
    }
    double ScaledValue(const drive::config::FixedPointFormat* format, int objectId, int parameterId,
                       double value) const;
    /// The key of element `element` of a parameter of `elements` elements ("Key[3]", or "Key"
    /// for a single value), in a buffer reused from key to key.
    const std::string& ElementKey(const std::string& key, int element, int elements)
    {
        return elements < 2 ? key : ArrayElementKey(key, element);
    }
    const std::string& ArrayElementKey(const std::string& key, int element);

    const drive::config::ConfigVersion& Version() const;
    const drive::config::FixedPointFormat* FormatOf(int objectId, int parameterId) const;
    static const drive::config::FixedPointFormat*
    FormatOf(const drive::config::CacheEditor::ResolvedElements& parameter);
    /// The resolution of the parameter's fixed-point format; false when it has no format.
    static bool ResolutionOf(const drive::config::CacheEditor::ResolvedElements& parameter, double& resolution);
    bool IsOptional(int objectId, int parameterId) const;
    bool Supports(int objectId, int parameterId) const;
    void Report(const std::string& text, int level) const;
    void RecountTpdo26Objects();
    void PresetPassThroughFilter();
    void MarkFiltersValid();
    bool IsVelocityGainTemplate() const;
    bool ResetVelocityGains();
    void ApplyCommonSections(const boost::property_tree::ptree& templates, const TemplateSelection& selection);

    int schema_ = 0;
    std::shared_ptr<const ProjectKeyMap> keyMap_ = ProjectKeyMap::Shared();
    ProjectDrive drive_;
    std::string path_;
    std::string saveFailure_;
    IniDocument document_;
    std::string elementKey_;
    std::vector<std::optional<std::string_view>> texts_;
    LegacyScaleInputs legacy_;
};

}  // namespace jov::motion::persist
