#pragma once

#include "config/version/TargetVariant.h"

#include <vector>

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigObject;
class ConfigParameter;
class FieldEditor;

/// Where a parameter, or the first parameter of a sub-index group, lies in an object's image.
struct ParameterSlot {
    int parameterId = -1;
    int group = -1;       ///< the sub-index group number, from 0
    int wordOffset = -1;  ///< from the object's first word
    int index = -1;       ///< position among the object version's parameters
};

/// One configuration object as one drive's protocol version and target variants have it: the
/// supported parameters in declaration order, their word offsets in the object's cache image and
/// their sub-index groups (neighbouring parameters that share a non-zero group key form one group;
/// every other parameter is a group of its own).
///
/// It refers to the catalogue's prototype without owning it. Word counts are taken when the
/// version is built, so a run-time format change later cannot move or grow the layout.
class ObjectVersion {
public:
    ObjectVersion(const ConfigObject& prototype, int versionIndex, const TargetVariantList& driveVariants);
    virtual ~ObjectVersion() = default;

    ObjectVersion(const ObjectVersion&) = delete;
    ObjectVersion& operator=(const ObjectVersion&) = delete;

    const ConfigObject& GetObject() const noexcept { return *object_; }
    int GetVersionIndex() const noexcept { return versionIndex_; }
    int GetWordCount() const noexcept { return wordCount_; }
    const std::vector<const ConfigParameter*>& GetParameters() const noexcept { return parameters_; }
    const std::vector<const FieldEditor*>& GetFieldEditors() const noexcept { return fieldEditors_; }

    const ConfigParameter* FindParameter(int parameterId) const;
    bool GetParameterOffset(int parameterId, int& wordOffset) const;
    bool GetParameterGroup(int parameterId, int& group) const;
    /// The words the parameter occupies in this layout; 0 when it is not here.
    int GetParameterWordCount(int parameterId) const;
    /// The parameter's first word and word count in this layout, found at once; false when it is
    /// not here.
    bool GetParameterWords(int parameterId, int& wordOffset, int& wordCount) const;
    /// A parameter and its words in this layout, found by one look-up.
    struct ParameterPlace {
        const ConfigParameter* parameter = nullptr;  ///< null when the parameter is not here
        int wordOffset = -1;
        int wordCount = 0;
        int group = -1;          ///< its sub-index group, as GetParameterGroup
        int groupWordCount = 0;  ///< as GetGroupWordCount
    };
    ParameterPlace Locate(int parameterId) const;
    /// False when `group` is not below the number of parameters; otherwise the group's first
    /// parameter id, -1 past the last group.
    bool GetGroupFirstParameter(int group, int& parameterId) const;
    /// The group that starts at `wordOffset`.
    bool FindGroupAtOffset(int wordOffset, ParameterSlot& slot) const;
    /// The words of every parameter sharing `parameter`'s group key (its own words for key 0);
    /// 0 when the parameter is not here.
    int GetGroupWordCount(const ConfigParameter& parameter) const;
    /// The first supported field editor that edits the parameter, or null.
    const FieldEditor* FindFieldEditor(int parameterId) const;

    /// The ids that must be exchanged first (objects with a variable parameter set only).
    void GetLeadingParameters(std::vector<int>& ids) const;
    /// The ids to exchange now: every supported id, or for an object with a variable parameter set
    /// those its values in the cache make active.
    void GetActiveParameters(std::vector<int>& ids, const CacheEditor& editor) const;

private:
    /// The parameter table entry for the id, or null.
    const ParameterSlot* FindSlot(int parameterId) const;

    const ConfigObject* object_;
    int versionIndex_;
    std::vector<const ConfigParameter*> parameters_;
    std::vector<int> wordCounts_;  ///< per parameter, as laid out
    /// Per parameter, the words of every parameter sharing its group key (its own for key 0):
    /// asked for each parameter of every object transfer, so summed once here.
    std::vector<int> keyWordCounts_;
    std::vector<const FieldEditor*> fieldEditors_;
    int wordCount_ = 0;
    int groupCount_ = 0;
    std::vector<ParameterSlot> groups_;          ///< one entry per parameter; unused entries hold -1
    std::vector<ParameterSlot> parameterTable_;  ///< sorted by id
    /// Ids below this are found through `slotById_`; an object with a larger id searches its table.
    static constexpr unsigned kMaxIndexedParameterId = 4096;
    std::vector<int> slotById_;  ///< the first table entry of each id, -1 for none; empty when not used
};

}  // namespace jov::motion::drive::config
