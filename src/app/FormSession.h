#pragma once

#include "framework/IFormSession.h"

#include <functional>
#include <map>
#include <utility>

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// A drive session as the forms see it: the face the form framework asks of a session, answered
// by the program's drive session.
class FormSession : public mfcext::mvc::IFormSession {
public:
    explicit FormSession(mfcext::mvc::DriveSession& session) : session_(session) {}

    // Told after a form changed the session's group table (the project or the drive fell behind),
    // so that the commands that depend on it follow.
    void SetGroupsChanged(std::function<void()> changed) { groupsChanged_ = std::move(changed); }

    mfcext::mvc::DriveSession& Session() const { return session_; }

    int GetAccessState() const override;
    bool IsConnected() const override;
    bool IsDriveReady() const override;
    motion::host::DriveController* GetDriveController() const override;
    motion::drive::transfer::TransferSet* GetTransferSet() override;
    std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel0() override;
    std::shared_ptr<motion::drive::model::DriveModel> GetDriveModel1() override;
    void MarkGroupChanged(int group) override;
    void RefreshGroupState(int group) override;
    void AnswerRefusedWrites(bool answer) override;
    std::vector<std::string> TakeRefusedWrites() override;
    void ClearAutoTuneResults() override;
    bool ReloadStorage() override;
    std::any& KeptFormState(int templateId) override { return keptStates_[templateId]; }

private:
    void TellGroupsChanged() const;

    mfcext::mvc::DriveSession& session_;
    std::function<void()> groupsChanged_;
    std::map<int, std::any> keptStates_;
};

}  // namespace jov::setup::qor
