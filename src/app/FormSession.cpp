/*
 * Passes the form framework's calls on to the program's drive session, which it refers to but does
 * not own, so the session must outlive it. The two calls that alter the group table also notify
 * the listener afterwards.
 */
#include "app/FormSession.h"

#include "app/session/DriveSession.h"

namespace jov::setup::qor {

int FormSession::GetAccessState() const
{
    return session_.GetAccessMode();
}

bool FormSession::IsConnected() const
{
    return session_.IsConnected();
}

bool FormSession::IsDriveReady() const
{
    return session_.IsDriveReady();
}

motion::host::DriveController* FormSession::GetDriveController() const
{
    return session_.GetDriveController();
}

motion::drive::transfer::TransferSet* FormSession::GetTransferSet()
{
    return session_.GetTransferSet();
}

std::shared_ptr<motion::drive::model::DriveModel> FormSession::GetDriveModel0()
{
    return session_.GetDriveModel0();
}

std::shared_ptr<motion::drive::model::DriveModel> FormSession::GetDriveModel1()
{
    return session_.GetDriveModel1();
}

void FormSession::MarkGroupChanged(int group)
{
    session_.MarkGroupChanged(group);
    // Comes after the session's update, so a listener that queries the table sees the new state.
    TellGroupsChanged();
}

void FormSession::RefreshGroupState(int group)
{
    session_.RefreshGroupState(group);
    TellGroupsChanged();
}

void FormSession::AnswerRefusedWrites(bool answer)
{
    session_.AnswerRefusedWrites(answer);
}

std::vector<std::string> FormSession::TakeRefusedWrites()
{
    return session_.TakeRefusedWrites();
}

void FormSession::ClearAutoTuneResults()
{
    session_.ClearAutoTuneResults();
}

bool FormSession::ReloadStorage()
{
    // Both are read whatever the first answers.
    const bool motion = session_.ReloadMotionStorage();
    const bool data = session_.ReloadStorageArea();
    // Joining the two calls directly with && would skip the second after a failed first.
    return motion && data;
}

void FormSession::TellGroupsChanged() const
{
    // The listener is optional, and calling an empty std::function would throw.
    if (groupsChanged_)
        groupsChanged_();
}

}  // namespace jov::setup::qor
