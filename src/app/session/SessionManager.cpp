#include "app/session/SessionManager.h"

#include <algorithm>
#include <memory>

namespace jov::mfcext::mvc {

namespace {

std::unique_ptr<SessionManager>& TheManager()
{
    static std::unique_ptr<SessionManager> manager;
    return manager;
}

}  // namespace

SessionManager& SessionManager::Instance()
{
    auto& manager = TheManager();
    if (manager == nullptr)
        manager = std::make_unique<SessionManager>();
    return *manager;
}

void SessionManager::Release()
{
    TheManager().reset();
}

void SessionManager::RegisterOwner(ISessionController* controller)
{
    if (controller == nullptr)
        return;
    const SessionId session = controller->GetSessionId();
    for (ISessionController* registered : controllers_) {
        if (registered == controller || registered->GetSessionId() == session)
            return;
    }
    controllers_.push_back(controller);
}

void SessionManager::RegisterTracker(ISessionTracker* tracker)
{
    if (tracker != nullptr && std::find(trackers_.begin(), trackers_.end(), tracker) == trackers_.end())
        trackers_.push_back(tracker);
}

void SessionManager::UnregisterTracker(ISessionTracker* tracker)
{
    std::erase(trackers_, tracker);
}

bool SessionManager::Apply(const SessionVisitor& visitor, SessionId session)
{
    if (controllers_.empty())
        return false;
    ISessionController* owner = nullptr;
    for (ISessionController* controller : controllers_) {
        if (controller->GetSessionId() == session) {
            owner = controller;
            break;
        }
    }

    // Members may register or unregister while they are asked: walk a copy.
    bool agreed = true;
    const std::vector<ISessionTracker*> askedTrackers = trackers_;
    for (ISessionTracker* tracker : askedTrackers) {
        if (tracker->GetSessionId() == session && !visitor.Prepare(*tracker))
            agreed = false;
    }

    bool result = false;
    if (agreed && owner != nullptr) {
        if (visitor.Prepare(*owner))
            result = visitor.Execute(*owner);
        visitor.Finish(*owner, result);
        // The operation may have replaced the owner's session (a connect creates one, a
        // terminate ends it): the trackers told are those of the session that is now current.
        session = owner->GetSessionId();
    }

    const std::vector<ISessionTracker*> toldTrackers = trackers_;
    for (ISessionTracker* tracker : toldTrackers) {
        if (tracker->GetSessionId() == session)
            visitor.Finish(*tracker, result);
    }
    return result;
}

bool SessionManager::Load(SessionId session)
{
    return Apply(LoadVisitor(), session);
}

bool SessionManager::LoadTemplate(SessionId session)
{
    return Apply(LoadTemplateVisitor(), session);
}

bool SessionManager::Connect(SessionId session)
{
    return Apply(ConnectVisitor(), session);
}

bool SessionManager::Restore(SessionId session)
{
    return Apply(RestoreVisitor(), session);
}

bool SessionManager::Store(SessionId session)
{
    return Apply(StoreVisitor(false), session);
}

bool SessionManager::Save(SessionId session)
{
    return Apply(SaveVisitor(), session);
}

bool SessionManager::Disconnect(SessionId session)
{
    return Apply(DisconnectVisitor(), session);
}

void SessionManager::Terminate(SessionId session)
{
    Apply(TerminateVisitor(), session);
}

}  // namespace jov::mfcext::mvc
