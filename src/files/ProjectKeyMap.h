#pragma once

#include "files/ValueForm.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::persist {

/// The project file's key map: for every drive object the file carries, its section, and for each
/// of its parameters (indexed by parameter id) the key and the value form. It is the only place
/// where a configuration parameter has a file name.
///
/// Within a section the keys of different objects are distinct, except where objects replace one
/// another across protocol versions and so never meet in one drive (176 and 181, 190 and 188,
/// 44 and 135, 27 and 185, and the two coefficient sets of object 93).
class ProjectKeyMap {
public:
    using SectionMap = std::map<int, std::string>;
    using KeyLists = std::map<int, std::vector<KeyEntry>>;

    /// The complete map, whatever drive it will serve.
    ProjectKeyMap();
    /// The complete map built once for the process and shared: building it takes longer than
    /// copying a whole project's values. Never changed; a file that needs a change copies it.
    static std::shared_ptr<const ProjectKeyMap> Shared();

    const SectionMap& GetSections() const noexcept { return sections_; }
    const KeyLists& GetKeyLists() const noexcept { return keys_; }

    /// The object's section; empty for an object the map lacks.
    const std::string& SectionOf(int objectId) const;
    /// The section a parameter's key lives in: the object's, except that the transmission-type
    /// keys of object 73 (parameters 64 to 121) live in the section of object 1057.
    const std::string& SectionOf(int objectId, int parameterId) const;
    /// Whether the parameter's key lives outside its object's section (see above).
    static bool LivesInOtherSection(int objectId, int parameterId) noexcept;
    /// The object's entries by parameter id; empty for an object the map lacks.
    const std::vector<KeyEntry>& EntriesOf(int objectId) const;

    /// Moves an object to another section (object 139 in files of schema below 3).
    void SetSection(int objectId, const std::string& section) { sections_[objectId] = section; }

private:
    void AddObject(int objectId, const std::string& section, std::vector<KeyEntry> entries);

    SectionMap sections_;
    KeyLists keys_;
};

}  // namespace jov::motion::persist
