#pragma once

namespace jov::mfcext::mvc {

class DriveSession;

// The identity of a session: the address of its drive session; null for "no session".
using SessionId = DriveSession*;

// A member that follows a session (the main frame): asked before every session operation and
// told its result. Can operations answer true to agree; On operations take the result.
class ISessionTracker {
public:
    virtual ~ISessionTracker() = default;

    virtual SessionId GetSessionId() = 0;
    // Asked by the load and the template load.
    virtual bool CanLoad() = 0;
    virtual void OnLoad(bool result) = 0;
    virtual void OnLoadTemplate(bool result) = 0;
    virtual bool CanConnect() = 0;
    virtual void OnConnect(bool result) = 0;
    virtual bool CanRestore() = 0;
    virtual void OnRestore(bool result) = 0;
    // `ask`: whether the user is to confirm the store.
    virtual bool CanStore(bool ask) = 0;
    virtual void OnStore(bool result) = 0;
    virtual bool CanSave() = 0;
    virtual void OnSave(bool result) = 0;
    virtual bool CanDisconnect() = 0;
    virtual void OnDisconnect(bool result) = 0;
    virtual bool CanTerminate() = 0;
    virtual void OnTerminate(bool result) = 0;
};

// The member that owns a session and performs its operations (the application). Each Do
// operation answers true on success.
class ISessionController : public ISessionTracker {
public:
    virtual bool DoLoad() = 0;
    virtual bool DoLoadTemplate() = 0;
    virtual bool DoConnect() = 0;
    virtual bool DoRestore() = 0;
    virtual bool DoStore() = 0;
    virtual bool DoSave() = 0;
    virtual bool DoDisconnect() = 0;
    virtual bool DoTerminate() = 0;
};

// A tracker that agrees to everything and ignores every result; members override what they
// care about.
class SessionTrackerBase : public ISessionTracker {
public:
    bool CanLoad() override { return true; }
    void OnLoad(bool) override {}
    void OnLoadTemplate(bool) override {}
    bool CanConnect() override { return true; }
    void OnConnect(bool) override {}
    bool CanRestore() override { return true; }
    void OnRestore(bool) override {}
    bool CanStore(bool) override { return true; }
    void OnStore(bool) override {}
    bool CanSave() override { return true; }
    void OnSave(bool) override {}
    bool CanDisconnect() override { return true; }
    void OnDisconnect(bool) override {}
    bool CanTerminate() override { return true; }
    void OnTerminate(bool) override {}
};

}  // namespace jov::mfcext::mvc
