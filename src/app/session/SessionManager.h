#pragma once

#include "app/session/SessionTracker.h"

#include <vector>

namespace jov::mfcext::mvc {

// The process-wide broker through which every session operation runs: it asks every member of
// the session whether the operation may run (the trackers first, then the owner), lets the owner
// perform it, and tells every member the result. It knows nothing of what an operation does: each
// operation is a visitor. Operations may nest (a connect runs a store); members may register or
// unregister from inside an operation. User-interface thread only; it owns none of its members.
class SessionManager {
public:
    // One session operation: what it asks, performs and tells.
    class SessionVisitor {
    public:
        virtual ~SessionVisitor() = default;
        virtual bool Prepare(ISessionTracker& member) const = 0;
        virtual bool Execute(ISessionController& controller) const = 0;
        virtual void Finish(ISessionTracker& member, bool result) const = 0;
    };
    class LoadVisitor;
    class LoadTemplateVisitor;
    class ConnectVisitor;
    class RestoreVisitor;
    class StoreVisitor;
    class SaveVisitor;
    class DisconnectVisitor;
    class TerminateVisitor;

    static SessionManager& Instance();
    // Deletes the manager with its lists (not the members); nothing when there is none.
    static void Release();

    // Appends the controller unless it, or a controller of the same session, is registered.
    void RegisterOwner(ISessionController* controller);
    // Appends the tracker unless it is registered.
    void RegisterTracker(ISessionTracker* tracker);
    void UnregisterTracker(ISessionTracker* tracker);

    // Runs one operation for the session and answers its result; false when no controller is
    // registered (nobody is asked or told then).
    bool Apply(const SessionVisitor& visitor, SessionId session);

    bool Load(SessionId session);
    bool LoadTemplate(SessionId session);
    bool Connect(SessionId session);
    bool Restore(SessionId session);
    // The store without the user's confirmation.
    bool Store(SessionId session);
    bool Save(SessionId session);
    bool Disconnect(SessionId session);
    void Terminate(SessionId session);

private:
    std::vector<ISessionTracker*> trackers_;
    std::vector<ISessionController*> controllers_;
};

// The eight operations.
class SessionManager::LoadVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanLoad(); }
    bool Execute(ISessionController& controller) const override { return controller.DoLoad(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnLoad(result); }
};

class SessionManager::LoadTemplateVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanLoad(); }
    bool Execute(ISessionController& controller) const override { return controller.DoLoadTemplate(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnLoadTemplate(result); }
};

class SessionManager::ConnectVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanConnect(); }
    bool Execute(ISessionController& controller) const override { return controller.DoConnect(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnConnect(result); }
};

class SessionManager::RestoreVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanRestore(); }
    bool Execute(ISessionController& controller) const override { return controller.DoRestore(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnRestore(result); }
};

class SessionManager::StoreVisitor : public SessionManager::SessionVisitor {
public:
    // `ask`: the members ask the user to confirm the store.
    explicit StoreVisitor(bool ask = false) : ask_(ask) {}
    bool Prepare(ISessionTracker& member) const override { return member.CanStore(ask_); }
    bool Execute(ISessionController& controller) const override { return controller.DoStore(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnStore(result); }

private:
    bool ask_;
};

class SessionManager::SaveVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanSave(); }
    bool Execute(ISessionController& controller) const override { return controller.DoSave(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnSave(result); }
};

class SessionManager::DisconnectVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanDisconnect(); }
    bool Execute(ISessionController& controller) const override { return controller.DoDisconnect(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnDisconnect(result); }
};

class SessionManager::TerminateVisitor : public SessionManager::SessionVisitor {
public:
    bool Prepare(ISessionTracker& member) const override { return member.CanTerminate(); }
    bool Execute(ISessionController& controller) const override { return controller.DoTerminate(); }
    void Finish(ISessionTracker& member, bool result) const override { member.OnTerminate(result); }
};

}  // namespace jov::mfcext::mvc
