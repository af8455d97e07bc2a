#include "config/sam/SAMVersion.h"

#include <utility>

namespace jov::motion::drive::config {

namespace {
bool HasSlot(int structId) noexcept
{
    return structId >= 0 && structId < SAMVersion::kStructSlots;
}
}  // namespace

SAMVersion::SAMVersion(int versionIndex, TargetVariantList driveVariants)
    : versionIndex_(versionIndex), targetVariants_(std::move(driveVariants))
{}

SAMVersion::~SAMVersion() = default;

bool SAMVersion::Add(std::unique_ptr<StructVersion> structure)
{
    if (!structure) {
        return false;
    }
    const int structId = structure->GetPrototype().GetStructId();
    if (!HasSlot(structId)) {
        return false;
    }
    auto& slot = slots_[static_cast<std::size_t>(structId)];
    if (slot) {
        structIds_.remove(structId);
    }
    slot = std::move(structure);
    structIds_.push_back(structId);
    return true;
}

const StructVersion* SAMVersion::GetStructVersion(int structId) const noexcept
{
    return HasSlot(structId) ? slots_[static_cast<std::size_t>(structId)].get() : nullptr;
}

bool SAMVersion::HasParameter(int structId, int parameterId) const
{
    const StructVersion* structure = GetStructVersion(structId);
    return structure != nullptr && structure->FindParameter(parameterId) != nullptr;
}

bool SAMVersion::GetTargetVariant(int target, int& variant) const
{
    return FindTargetVariant(targetVariants_, target, variant);
}

}  // namespace jov::motion::drive::config
