#pragma once

#include "app/session/SessionEnvironment.h"
#include "comm/ISDOErrorPolicy.h"

#include <memory>
#include <vector>

namespace jov::motion::drive {
class IDriveReporter;
}

namespace jov::setup::qor::drive {

// The error policy a host session installs on its drive's link: a failed data exchange leaves
// host and drive out of step, so the user is told and the connection is closed, once, however
// many requests of the operation failed. Statuses the caller expects are tolerated silently.
// A process-wide guard keeps a failure that arrives while the message of an earlier one is open
// from being handled again.
class DWSDOErrorPolicy : public motion::host::comm::ISDOErrorPolicy {
public:
    DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment);

    std::unique_ptr<motion::host::comm::ISDOErrorPolicy> Clone() const override;
    void HandleError(const motion::fieldbus::SDORequestList& failed) override;
    void Ignore(std::int32_t status) override;
    void ClearIgnored() override;

    // A shared switch: every clone of the policy follows it.
    void SetEnabled(bool enabled) { *enabled_ = enabled; }
    bool IsEnabled() const { return *enabled_; }

private:
    DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment,
                     std::shared_ptr<bool> enabled, std::vector<std::int32_t> ignored);

    DriveControllerLookup controller_;
    const SessionEnvironment& environment_;
    std::shared_ptr<bool> enabled_;
    std::vector<std::int32_t> ignored_;
};

}  // namespace jov::setup::qor::drive
