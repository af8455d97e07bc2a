#include "config/version/Version.h"

#include <algorithm>

namespace jov::motion::drive::config {

namespace {
void RemoveTarget(TargetVariantList& list, int target)
{
    std::erase_if(list, [target](const TargetVariant& p) { return p.target == target; });
}

bool HasTarget(const TargetVariantList& list, int target)
{
    return std::any_of(list.begin(), list.end(), [target](const TargetVariant& p) { return p.target == target; });
}
}  // namespace

void Version::AddTargetVariant(int target, int variant)
{
    rules_.emplace_back(target, variant);
}

bool Version::isSupported(int versionIndex, const TargetVariantList& driveVariants) const
{
    if (versionIndex < from_ || versionIndex >= to_) {
        return false;
    }
    // Most items carry no rules: every drive property is then unconstrained, and only a property that
    // is never allowed unmatched (boot-loader mode) excludes the item. Saves two list copies a call.
    if (rules_.empty()) {
        return std::all_of(driveVariants.begin(), driveVariants.end(),
                           [](const TargetVariant& d) { return d.allowed; });
    }
    // Every drive property must be matched by a rule or left unconstrained, and every rule must be
    // matched by a drive property (or be a wildcard): what remains in either copy decides.
    TargetVariantList unmatchedDrive = driveVariants;
    TargetVariantList unmatchedRules = rules_;
    for (const TargetVariant& d : driveVariants) {
        const bool matched = std::any_of(rules_.begin(), rules_.end(), [&d](const TargetVariant& r) {
            return r.target == d.target && (r.variant == kAnyVariant || r.variant == d.variant);
        });
        if (matched) {
            RemoveTarget(unmatchedDrive, d.target);
            RemoveTarget(unmatchedRules, d.target);
        } else if (!d.allowed) {
            return false;
        } else if (!HasTarget(rules_, d.target)) {
            RemoveTarget(unmatchedDrive, d.target);
        }
    }
    for (const TargetVariant& r : rules_) {
        if (r.variant == kAnyVariant) {
            RemoveTarget(unmatchedRules, r.target);
        }
    }
    return unmatchedDrive.empty() && unmatchedRules.empty();
}

}  // namespace jov::motion::drive::config
