#include "config/sam/StructVersion.h"

#include "config/sam/SAMStruct.h"

#include <algorithm>

namespace jov::motion::drive::config {

StructVersion::StructVersion(const SAMStruct& prototype, int versionIndex, const TargetVariantList& driveVariants)
    : versionIndex_(versionIndex), targetVariants_(driveVariants), prototype_(&prototype)
{
    if (!prototype.isSupported(versionIndex, driveVariants)) {
        return;
    }
    for (const auto& parameter : prototype.GetParameters()) {
        if (parameter->isSupported(versionIndex, driveVariants)) {
            parameters_.push_back(parameter.get());
        }
    }
    for (const auto& editor : prototype.GetFieldEditors()) {
        if (editor->isSupported(versionIndex, driveVariants)) {
            fieldEditors_.push_back(editor.get());
        }
    }
}

const StructParameter* StructVersion::FindParameter(int parameterId) const
{
    const auto found = std::find_if(parameters_.begin(), parameters_.end(), [parameterId](const StructParameter* p) {
        return p->GetParameterId() == parameterId;
    });
    return found == parameters_.end() ? nullptr : *found;
}

const FieldEditor* StructVersion::FindFieldEditor(int parameterId) const
{
    const auto found = std::find_if(fieldEditors_.begin(), fieldEditors_.end(),
                                    [parameterId](const FieldEditor* e) { return e->EditsParameter(parameterId); });
    return found == fieldEditors_.end() ? nullptr : *found;
}

void StructVersion::ListParameterIds(std::vector<int>& ids) const
{
    ids.clear();
    for (const StructParameter* parameter : parameters_) {
        ids.push_back(parameter->GetParameterId());
    }
}

bool StructVersion::GetTargetVariant(int target, int& variant) const
{
    return FindTargetVariant(targetVariants_, target, variant);
}

}  // namespace jov::motion::drive::config
