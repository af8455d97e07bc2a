#include "config/version/TargetVariant.h"

#include <algorithm>
#include <array>
#include <utility>

namespace jov::motion::drive::config {

namespace {
// Pairs a drive may report but that no item without a matching rule may see.
constexpr std::array<std::pair<int, int>, 1> kExcludedPairs{{{kTargetRunMode, kRunModeBootloader}}};
}  // namespace

TargetVariant::TargetVariant(int target_, int variant_)
    : target(target_), variant(variant_), allowed(std::find(kExcludedPairs.begin(), kExcludedPairs.end(),
                                                            std::pair{target_, variant_}) == kExcludedPairs.end())
{}

bool FindTargetVariant(const TargetVariantList& variants, int target, int& variant)
{
    const auto found =
        std::find_if(variants.begin(), variants.end(), [target](const TargetVariant& p) { return p.target == target; });
    if (found == variants.end()) {
        return false;
    }
    variant = found->variant;
    return true;
}

bool SameTargetVariants(TargetVariantList a, TargetVariantList b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

void AddHardwareVariants(std::uint16_t hardwareVersion, std::uint32_t hardwareOptions, int protocolIndex,
                         TargetVariantList& variants)
{
    const int major = hardwareVersion >> 6;
    variants.emplace_back(kTargetHardware, major == 2 ? 1 : 0);
    const int firstWithFeature = major == 2 ? 3 : 29;
    if ((hardwareOptions & 1u) != 0 && protocolIndex >= firstWithFeature)
        variants.emplace_back(kTargetFeature, 0);
}

}  // namespace jov::motion::drive::config
