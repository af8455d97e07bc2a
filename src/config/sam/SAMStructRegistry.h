#pragma once

#include "config/sam/SAMStruct.h"

#include <array>
#include <memory>

namespace jov::motion::drive::config {

class SAMVersion;

/// The process-wide prototypes of the SAM structures, one per structure id. Created on first
/// use; Release deletes it, and the next Instance creates a new one. SAM versions refer to the
/// prototypes, so none may be in use when the registry is released.
class SAMStructRegistry {
public:
    static SAMStructRegistry& Instance();
    static void Release();

    ~SAMStructRegistry();
    SAMStructRegistry(const SAMStructRegistry&) = delete;
    SAMStructRegistry& operator=(const SAMStructRegistry&) = delete;

    /// The prototype of the structure id, or null.
    const SAMStruct* GetPrototype(int structId) const noexcept;

    /// Adds to the SAM version a structure version of every prototype, in ascending id order, for
    /// the SAM version's protocol version and target variants.
    bool BuildVersion(SAMVersion& version) const;

private:
    SAMStructRegistry();

    std::array<std::unique_ptr<SAMStruct>, kSAMStructIdCount> prototypes_;
};

}  // namespace jov::motion::drive::config
