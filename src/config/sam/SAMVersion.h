#pragma once

#include "config/sam/SAMStruct.h"
#include "config/sam/StructVersion.h"
#include "config/version/TargetVariant.h"

#include <array>
#include <list>
#include <memory>

namespace jov::motion::drive::config {

/// Every registered SAM structure for one drive, one StructVersion per structure id. The host
/// builds a new one (through SAMStructRegistry::BuildVersion) whenever it installs a drive
/// version. It refers to the registry's prototypes and must not outlive them.
class SAMVersion {
public:
    static constexpr int kStructSlots = kSAMStructIdCount;

    SAMVersion(int versionIndex, TargetVariantList driveVariants);
    virtual ~SAMVersion();

    SAMVersion(const SAMVersion&) = delete;
    SAMVersion& operator=(const SAMVersion&) = delete;

    /// Takes the structure version into the slot of its structure id, replacing (and deleting) the
    /// one there. False, and the structure version is deleted, when the id has no slot.
    bool Add(std::unique_ptr<StructVersion> structure);

    /// The structure version of the id; null when there is none or the id has no slot.
    const StructVersion* GetStructVersion(int structId) const noexcept;
    bool HasParameter(int structId, int parameterId) const;

    /// The ids of the structures added, in the order they were first added.
    const std::list<int>& GetStructIds() const noexcept { return structIds_; }
    const TargetVariantList& GetTargetVariants() const noexcept { return targetVariants_; }
    int GetVersionIndex() const noexcept { return versionIndex_; }
    bool GetTargetVariant(int target, int& variant) const;

private:
    int versionIndex_;
    TargetVariantList targetVariants_;
    std::list<int> structIds_;
    std::array<std::unique_ptr<StructVersion>, kStructSlots> slots_;
};

}  // namespace jov::motion::drive::config
