// The session manager: who is asked, who performs and who is told, in which order, with refusals
// by trackers and by the owner, and with a session replaced while an operation runs.

#include "app/session/SessionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace jov::mfcext::mvc {
namespace {

using Log = std::vector<std::string>;

SessionId SessionNumber(std::uintptr_t n)
{
    return reinterpret_cast<SessionId>(n * 64);
}

// A member that writes every call into a shared log and answers as told.
class Member : public ISessionController {
public:
    Member(std::string name, Log& log, SessionId session) : name_(std::move(name)), log_(log), session_(session) {}

    SessionId GetSessionId() override { return session_; }
    void SetSession(SessionId session) { session_ = session; }

    bool agree = true;
    bool succeed = true;
    std::function<void()> duringDo;

    bool CanLoad() override { return Can("CanLoad"); }
    void OnLoad(bool r) override { On("OnLoad", r); }
    void OnLoadTemplate(bool r) override { On("OnLoadTemplate", r); }
    bool CanConnect() override { return Can("CanConnect"); }
    void OnConnect(bool r) override { On("OnConnect", r); }
    bool CanRestore() override { return Can("CanRestore"); }
    void OnRestore(bool r) override { On("OnRestore", r); }
    bool CanStore(bool ask) override { return Can(ask ? "CanStore(ask)" : "CanStore"); }
    void OnStore(bool r) override { On("OnStore", r); }
    bool CanSave() override { return Can("CanSave"); }
    void OnSave(bool r) override { On("OnSave", r); }
    bool CanDisconnect() override { return Can("CanDisconnect"); }
    void OnDisconnect(bool r) override { On("OnDisconnect", r); }
    bool CanTerminate() override { return Can("CanTerminate"); }
    void OnTerminate(bool r) override { On("OnTerminate", r); }
    bool DoLoad() override { return Do("DoLoad"); }
    bool DoLoadTemplate() override { return Do("DoLoadTemplate"); }
    bool DoConnect() override { return Do("DoConnect"); }
    bool DoRestore() override { return Do("DoRestore"); }
    bool DoStore() override { return Do("DoStore"); }
    bool DoSave() override { return Do("DoSave"); }
    bool DoDisconnect() override { return Do("DoDisconnect"); }
    bool DoTerminate() override { return Do("DoTerminate"); }

private:
    bool Can(const std::string& what)
    {
        log_.push_back(name_ + "." + what);
        return agree;
    }
    void On(const std::string& what, bool result)
    {
        log_.push_back(name_ + "." + what + (result ? "(true)" : "(false)"));
    }
    bool Do(const std::string& what)
    {
        log_.push_back(name_ + "." + what);
        if (duringDo)
            duringDo();
        return succeed;
    }

    std::string name_;
    Log& log_;
    SessionId session_;
};

class SessionManagerTest : public ::testing::Test {
protected:
    void TearDown() override { SessionManager::Release(); }

    SessionManager& manager = SessionManager::Instance();
    Log log;
    const SessionId session = SessionNumber(1);
};

TEST_F(SessionManagerTest, WithoutAControllerNothingIsAskedOrTold)
{
    Member tracker("frame", log, session);
    manager.RegisterTracker(&tracker);
    EXPECT_FALSE(manager.Save(session));
    EXPECT_TRUE(log.empty());
}

// Each operation: what the trackers and the owner are asked, what the owner does, what all are told.
TEST_F(SessionManagerTest, EveryOperationAsksPerformsAndTellsInOrder)
{
    Member app("app", log, session);
    Member frame("frame", log, session);
    Member other("other", log, SessionNumber(2));
    manager.RegisterOwner(&app);
    manager.RegisterTracker(&frame);
    manager.RegisterTracker(&other);

    struct Case {
        std::function<bool()> run;
        std::string can, doing, on;
    };
    const std::vector<Case> cases = {
        {[&] { return manager.Load(session); }, "CanLoad", "DoLoad", "OnLoad"},
        {[&] { return manager.LoadTemplate(session); }, "CanLoad", "DoLoadTemplate", "OnLoadTemplate"},
        {[&] { return manager.Connect(session); }, "CanConnect", "DoConnect", "OnConnect"},
        {[&] { return manager.Restore(session); }, "CanRestore", "DoRestore", "OnRestore"},
        {[&] { return manager.Store(session); }, "CanStore", "DoStore", "OnStore"},
        {[&] { return manager.Apply(SessionManager::StoreVisitor(true), session); }, "CanStore(ask)", "DoStore",
         "OnStore"},
        {[&] { return manager.Save(session); }, "CanSave", "DoSave", "OnSave"},
        {[&] { return manager.Disconnect(session); }, "CanDisconnect", "DoDisconnect", "OnDisconnect"},
        {[&] {
             manager.Terminate(session);
             return true;
         },
         "CanTerminate", "DoTerminate", "OnTerminate"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_TRUE(c.run());
        EXPECT_EQ(log, (Log{"frame." + c.can, "app." + c.can, "app." + c.doing, "app." + c.on + "(true)",
                            "frame." + c.on + "(true)"}))
            << c.doing;
    }
    log.clear();
    app.succeed = false;
    EXPECT_FALSE(manager.Save(session));
    EXPECT_EQ(log, (Log{"frame.CanSave", "app.CanSave", "app.DoSave", "app.OnSave(false)", "frame.OnSave(false)"}));
}

TEST_F(SessionManagerTest, ATrackerRefusingStopsTheOwnerButEveryoneIsAskedAndTold)
{
    Member app("app", log, session);
    Member first("first", log, session);
    Member second("second", log, session);
    first.agree = false;
    manager.RegisterOwner(&app);
    manager.RegisterTracker(&first);
    manager.RegisterTracker(&second);

    EXPECT_FALSE(manager.Restore(session));
    EXPECT_EQ(log, (Log{"first.CanRestore", "second.CanRestore", "first.OnRestore(false)", "second.OnRestore(false)"}));
}

TEST_F(SessionManagerTest, TheOwnerRefusingMeansNothingIsDoneAndAllAreToldFalse)
{
    Member app("app", log, session);
    Member frame("frame", log, session);
    app.agree = false;
    manager.RegisterOwner(&app);
    manager.RegisterTracker(&frame);

    EXPECT_FALSE(manager.Store(session));
    EXPECT_EQ(log, (Log{"frame.CanStore", "app.CanStore", "app.OnStore(false)", "frame.OnStore(false)"}));
}

TEST_F(SessionManagerTest, RegisteringTwiceKeepsOneEntryAndOneOwnerPerSession)
{
    Member app("app", log, session);
    Member rival("rival", log, session);
    Member frame("frame", log, session);
    manager.RegisterOwner(&app);
    manager.RegisterOwner(&app);
    manager.RegisterOwner(&rival);
    manager.RegisterTracker(&frame);
    manager.RegisterTracker(&frame);

    EXPECT_TRUE(manager.Save(session));
    EXPECT_EQ(log, (Log{"frame.CanSave", "app.CanSave", "app.DoSave", "app.OnSave(true)", "frame.OnSave(true)"}));

    log.clear();
    manager.UnregisterTracker(&frame);
    EXPECT_TRUE(manager.Save(session));
    EXPECT_EQ(log, (Log{"app.CanSave", "app.DoSave", "app.OnSave(true)"}));
}

// A connect without a session creates one while it runs: the trackers told are those that follow
// the new session when the owner has finished, including one that registered during the
// operation, and not those still without a session.
TEST_F(SessionManagerTest, ASessionReplacedDuringAnOperationTellsTheNewSessionsTrackers)
{
    Member app("app", log, nullptr);
    Member frame("frame", log, nullptr);
    Member idle("idle", log, nullptr);
    Member pane("pane", log, nullptr);
    manager.RegisterOwner(&app);
    manager.RegisterTracker(&frame);
    manager.RegisterTracker(&idle);
    app.duringDo = [&] {
        app.SetSession(session);
        frame.SetSession(session);
        pane.SetSession(session);
        manager.RegisterTracker(&pane);
        manager.UnregisterTracker(&idle);
        manager.RegisterTracker(&idle);
    };

    EXPECT_TRUE(manager.Connect(nullptr));
    EXPECT_EQ(log, (Log{"frame.CanConnect", "idle.CanConnect", "app.CanConnect", "app.DoConnect", "app.OnConnect(true)",
                        "frame.OnConnect(true)", "pane.OnConnect(true)"}));

    // A terminate that ends the session: the trackers of the ended session are not told.
    log.clear();
    app.duringDo = [&] { app.SetSession(nullptr); };
    manager.Terminate(session);
    EXPECT_EQ(log, (Log{"frame.CanTerminate", "pane.CanTerminate", "app.CanTerminate", "app.DoTerminate",
                        "app.OnTerminate(true)", "idle.OnTerminate(true)"}));
}

// An operation started from inside another runs to completion inside it.
TEST_F(SessionManagerTest, ANestedOperationRunsInsideTheOuterOne)
{
    Member app("app", log, session);
    manager.RegisterOwner(&app);
    bool nested = false;
    app.duringDo = [&] {
        if (!nested) {
            nested = true;
            manager.Store(session);
        }
    };
    EXPECT_TRUE(manager.Connect(session));
    EXPECT_EQ(log, (Log{"app.CanConnect", "app.DoConnect", "app.CanStore", "app.DoStore", "app.OnStore(true)",
                        "app.OnConnect(true)"}));
}

}  // namespace
}  // namespace jov::mfcext::mvc
