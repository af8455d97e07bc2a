#pragma once

#include "app/session/ISessionGroups.h"

#include <any>
#include <memory>

namespace jov::motion::host {
class DriveController;
}
namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::mfcext::mvc {

// What forms, panes and data editors need of the drive session whose data they edit. The drive
// session of the program implements it; the framework never sees more of a session than this.
// Its transfers and group-status table are what a form's drive transactions run on
// (FormTransaction, in the session layer).
class IFormSession : public ISessionGroups {
public:
    // Access states of a session: forms edit in state 0, or in a state their view lists.
    enum AccessState : int { ReadWrite = 0, ReadOnly = 1, RestrictedReadWrite = 2, NoAccess = 3 };

    virtual ~IFormSession() = default;

    virtual int GetAccessState() const = 0;
    // The session's drive is connected.
    virtual bool IsConnected() const = 0;
    // Connected and running its application firmware (not its boot loader).
    virtual bool IsDriveReady() const = 0;
    virtual motion::host::DriveController* GetDriveController() const = 0;
    // The drive-model copies of the session's drive: 0 the reference, 1 the working copy.
    virtual std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel0() = 0;
    virtual std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel1() = 0;
    // Forgets the auto-tune results of the session's drive (its motor changed).
    virtual void ClearAutoTuneResults() = 0;
    // Reads the drive's motion storage and data storage again (a new feedback may change what the
    // drive keeps there); false when either could not be read.
    virtual bool ReloadStorage() = 0;
    // What a form leaves here for its next opening on this session (the scope its set-up), by
    // the form's template id: empty until the form leaves something. It lasts as long as the
    // session, so a reconnect, which closes the session's forms, does not lose it.
    virtual std::any& KeptFormState(int templateId) = 0;
};

}  // namespace jov::mfcext::mvc
