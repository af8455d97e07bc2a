#pragma once

#include "app/session/SessionEnvironment.h"
#include "comm/ISDOErrorPolicy.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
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
// While refusals are answered (a form's apply that puts the cache back in step when it fails), a
// write the drive refused with an answer of its own is no lost link: it is logged and kept for
// the caller, and the connection stays.
class DWSDOErrorPolicy : public motion::host::comm::ISDOErrorPolicy {
public:
    DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment);

    std::unique_ptr<motion::host::comm::ISDOErrorPolicy> Clone() const override;
    void HandleError(const motion::fieldbus::SDORequestList& failed) override;
    void Ignore(std::int32_t status) override;
    void ClearIgnored() override;

    // A shared switch: every clone of the policy follows it.
    void SetEnabled(bool enabled) { shared_->enabled = enabled; }
    bool IsEnabled() const { return shared_->enabled; }

    // Shared by every clone as well: while answered (nested calls count), a refused write keeps
    // the connection; each one is kept as a text ("object 31, parameter 3 (Application Error)")
    // until taken.
    void AnswerRefusals(bool answer);
    std::vector<std::string> TakeRefusals() { return std::exchange(shared_->refusals, {}); }

    // Whether a failed request is the drive's refusal of a written value: it answered, so the
    // link is sound (a line failure, a garbled or missing reply is not).
    static bool IsRefusedWrite(const motion::fieldbus::SDORequest& request);

private:
    struct Shared {
        // Switched on the user-interface thread while the requests of the link's threads fail.
        std::atomic<bool> enabled{true};
        int answering = 0;
        std::vector<std::string> refusals;
    };
    DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment,
                     std::shared_ptr<Shared> shared, std::vector<std::int32_t> ignored);

    DriveControllerLookup controller_;
    const SessionEnvironment& environment_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::int32_t> ignored_;
};

}  // namespace jov::setup::qor::drive
