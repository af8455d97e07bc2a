#pragma once

#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"

namespace jov::motion::drive::config {

/// Half-open range [from, to) of protocol-version indexes.
struct VersionRange {
    int from = 0;
    int to = kOpenUpperBound;
};

/// Base of every configuration object, parameter and field editor: the protocol versions that
/// have the item and the target-variant rules a drive must meet to have it.
class Version {
public:
    explicit Version(VersionRange range) noexcept : from_(range.from), to_(range.to) {}
    virtual ~Version() = default;

    Version(const Version&) = delete;
    Version& operator=(const Version&) = delete;

    /// Appends the rule (target, variant) to the item's rules.
    void AddTargetVariant(int target, int variant);

    /// True when the drive's protocol version is in the item's range and the drive's target
    /// variants satisfy the item's rules.
    virtual bool isSupported(int versionIndex, const TargetVariantList& driveVariants) const;

    int GetFrom() const noexcept { return from_; }
    int GetTo() const noexcept { return to_; }
    const TargetVariantList& GetRules() const noexcept { return rules_; }

private:
    TargetVariantList rules_;
    int from_;
    int to_;
};

}  // namespace jov::motion::drive::config
