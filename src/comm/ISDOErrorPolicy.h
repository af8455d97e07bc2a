#pragma once

#include "comm/SDORequest.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host::comm {

// How the failed requests of an operation are reported. Each link owns one
// policy, each request handle a clone of it; a procedure that expects some
// refusals marks their statuses with Ignore on a clone of its own.
class ISDOErrorPolicy {
public:
    // A new, independent policy of the same kind with the same tolerated statuses.
    virtual std::unique_ptr<ISDOErrorPolicy> Clone() const = 0;
    // Reports the failed requests of one operation; never fails.
    virtual void HandleError(const fieldbus::SDORequestList& failed) = 0;
    // Requests that failed with this status go unreported.
    virtual void Ignore(std::int32_t status) = 0;
    virtual void ClearIgnored() = 0;
    virtual ~ISDOErrorPolicy() = default;
};

}  // namespace jov::motion::host::comm
