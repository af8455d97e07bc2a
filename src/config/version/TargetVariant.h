#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::drive::config {

/// Kinds of drive property that a target variant describes (its first number).
enum TargetKind : int {
    kTargetInterface = 0,  ///< communication interface
    kTargetHardware = 1,   ///< hardware kind reported with the firmware version
    kTargetRunMode = 2,    ///< application firmware (1) or boot-loader (0)
    kTargetFeature = 3,    ///< optional drive feature
};

constexpr int kRunModeBootloader = 0;
constexpr int kRunModeApplication = 1;

/// In a rule, a variant of -1 accepts any variant of its target.
constexpr int kAnyVariant = -1;

/// One (target kind, variant) property of a drive, or a rule on an object, parameter or field
/// editor that asks for such a property.
struct TargetVariant {
    TargetVariant(int target, int variant);

    int target;
    int variant;
    /// False only for the boot-loader run mode: in that mode a drive offers nothing that does not
    /// ask for it explicitly.
    bool allowed;

    /// Ordered by target, then variant; `allowed` follows from the pair and is not compared.
    friend bool operator<(const TargetVariant& a, const TargetVariant& b)
    {
        return a.target != b.target ? a.target < b.target : a.variant < b.variant;
    }
    friend bool operator==(const TargetVariant& a, const TargetVariant& b)
    {
        return a.target == b.target && a.variant == b.variant;
    }
};

using TargetVariantList = std::vector<TargetVariant>;

/// True when both lists hold the same pairs, in any order (each list sorted, then compared pair by
/// pair). Decides whether a drive's properties changed between two connections.
bool SameTargetVariants(TargetVariantList a, TargetVariantList b);

/// The variant of the list's first pair of the target; false when there is none.
bool FindTargetVariant(const TargetVariantList& variants, int target, int& variant);

/// Appends the pairs a drive's hardware words stand for: its hardware kind (1, 1) when the major
/// of the hardware version (bits 6 to 15) is 2, else (1, 0); and the optional feature (3, 0) when
/// bit 0 of the hardware options is set and the protocol index is at least 3 (hardware major 2) or
/// at least 29 (any other major).
void AddHardwareVariants(std::uint16_t hardwareVersion, std::uint32_t hardwareOptions, int protocolIndex,
                         TargetVariantList& variants);

}  // namespace jov::motion::drive::config
