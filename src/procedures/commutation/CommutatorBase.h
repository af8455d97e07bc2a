#pragma once

#include "comm/AutoCommException.h"
#include "config/workers/WorkerBase.h"
#include "procedures/commutation/CommutationSettings.h"

#include <memory>
#include <string>

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::host::AutoComm {

// Whether a commutation procedure may move the motor; when not, the reason as
// the user reads it.
struct CheckResult {
    bool ok = true;
    std::string message;
};

// An acquisition failure as the commutation procedures report it: codes 0 to
// 6 carry over, any other becomes 101.
int FromAcquisitionCode(int code);

// What the automatic and the manual commutation share: the drive's expected
// commutation settings, the checks before the motor may move, saving the
// drive's configuration before a run changes it and restoring it afterwards,
// and applying a settings record the user accepted. The derived class
// supplies Run; the readiness checks, ConfigureDrive, RestoreDrive and
// ApplyResults run on the user-interface thread.
class CommutatorBase : public JOV_SHARED::PUB_SUB::WorkerBase {
public:
    // Builds the settings from the drive's working model. Throws
    // AutoCommException (100 for a feedback device of no known kind).
    explicit CommutatorBase(HostResources* drive);
    ~CommutatorBase() override;

    const CommutationSettings& GetSettings() const { return settings_; }
    // The feedback is an absolute digital encoder (else an incremental one).
    bool IsAbsolute() const { return absolute_; }
    bool IsRestored() const { return restored_; }

    CheckResult CheckReadyToStart();
    // Events are set (the drive is disabled).
    bool HasActiveEvents();

    // Makes sure an incremental encoder's index is used for the run, after
    // saving the working model. Throws "Failed configuring drive for
    // Auto-Comm." (5).
    virtual void ConfigureDrive();
    // Puts the saved model back and stores what a run may have changed.
    // Throws "Failed to Reestablish initial state." (5); a later call tries again.
    virtual void RestoreDrive();
    // Restores the drive, then writes the settings into it.
    void ApplyResults(const CommutationSettings& settings);

protected:
    HostResources* Drive() const { return drive_; }

    CommutationSettings settings_;

private:
    bool absolute_ = false;
    HostResources* drive_;
    bool restored_ = true;
    std::unique_ptr<drive::model::DriveModel> savedModel_;
};

}  // namespace jov::motion::host::AutoComm
