#pragma once

#include "config/version/TargetVariant.h"

#include <vector>

namespace jov::motion::drive::config {

class FieldEditor;
class SAMStruct;
class StructParameter;

/// One SAM structure as one drive's protocol version and target variants have it: the supported
/// parameters and field editors in declaration order. Nothing of a structure the drive does not
/// support at all. It refers to the prototype and must not outlive it.
class StructVersion {
public:
    StructVersion(const SAMStruct& prototype, int versionIndex, const TargetVariantList& driveVariants);
    virtual ~StructVersion() = default;

    StructVersion(const StructVersion&) = delete;
    StructVersion& operator=(const StructVersion&) = delete;

    const SAMStruct& GetPrototype() const noexcept { return *prototype_; }
    int GetVersionIndex() const noexcept { return versionIndex_; }
    const TargetVariantList& GetTargetVariants() const noexcept { return targetVariants_; }
    unsigned GetParameterCount() const noexcept { return static_cast<unsigned>(parameters_.size()); }

    /// The first supported parameter with the id, or null.
    const StructParameter* FindParameter(int parameterId) const;
    /// The first supported field editor that edits the parameter, or null.
    const FieldEditor* FindFieldEditor(int parameterId) const;
    /// The ids of the supported parameters, in order.
    void ListParameterIds(std::vector<int>& ids) const;
    /// The variant of the drive's first pair of the target.
    bool GetTargetVariant(int target, int& variant) const;

private:
    int versionIndex_;
    TargetVariantList targetVariants_;
    const SAMStruct* prototype_;
    std::vector<const StructParameter*> parameters_;
    std::vector<const FieldEditor*> fieldEditors_;
};

}  // namespace jov::motion::drive::config
