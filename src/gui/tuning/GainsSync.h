#pragma once

#include "framework/CallQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace jov::setup::qor {

// What one sync did with the drive.
enum class SyncOutcome {
    Failed,       // a write did not reach the drive
    Reached,      // the changed gains reached the drive
    NothingSent,  // no gain had changed: the drive was not asked and may be as silent as before
};

// Two parts of one sync together: failed when either failed, else reached when either reached.
SyncOutcome Combined(SyncOutcome first, SyncOutcome second);

// The periodic sync of a gains form with its drive: every period a worker thread runs the form's
// sync work (store the gains, read them back, read the status), and its result lands on the
// user-interface thread through a call queue, so that a drive that stops answering never freezes the
// window. While a sync runs, the form's own changes to the drive model wait (Defer) until it has
// landed: the worker and the widgets never touch the model at once.
//
// A failed sync says "Failed to Sync gains." once; it says so again only after a sync reached the
// drive in between (a sync with nothing to send tells nothing of the drive). No sync starts while
// that message is open.
class GainsSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerId = 70;
    static constexpr int kPeriodMs = 500;

    // `work` runs on the worker and answers what the sync did; `landed` runs on the
    // user-interface thread after it, with whether it did not fail.
    GainsSync(std::function<SyncOutcome()> work, std::function<void(bool)> landed, QObject* parent = nullptr);
    ~GainsSync() override;

    void Start();
    void Stop();
    bool IsRunning() const { return timer_.isActive(); }
    bool InFlight() const { return inFlight_; }
    // Runs the action now when no sync is in flight, else once the running one has landed; drops
    // it once halted.
    void Defer(std::function<void()> action);
    // Waits for a running sync and lands it now: for an apply, which must not meet the worker.
    void Finish();
    // The form closes: no sync starts again, a running one is waited for and its result dropped;
    // the changes that waited for it run now, later ones are dropped (a slider's edit commits as it
    // loses the focus on the close). What the form accepted since the last sync (`pending` says
    // so) is sent by one last sync, off the user-interface thread; a failure is said. The form's
    // session may go right after, before the form is deleted.
    void Halt();
    // Whether the form holds accepted changes the drive has not been sent.
    void SetPendingCheck(std::function<bool()> pending) { pending_ = std::move(pending); }
    // How the sync learns that its drive went away: a sync after which `connected` answers false
    // ends the syncs for good and runs `lost` instead of a message of its own (the session said why
    // it broke the connection).
    void SetConnection(std::function<bool()> connected, std::function<void()> lost);
    // The drive went away while the form was open.
    bool IsLost() const { return lost_; }
    // Completed syncs since the start (for the forms' tests and status).
    int Completed() const { return completed_; }

private:
    void Tick();
    void Land(SyncOutcome outcome);
    void RunDeferred();
    void Join();
    void SendPending();

    std::function<SyncOutcome()> work_;
    std::function<void(bool)> landed_;
    QTimer timer_;
    // Carries the worker's result to the user-interface thread; outlives the worker.
    mfcext::mvc::CallQueue calls_;
    std::thread worker_;
    std::vector<std::function<void()>> deferred_;
    std::atomic<SyncOutcome> result_{SyncOutcome::Failed};
    bool inFlight_ = false;
    bool halted_ = false;
    bool failureShown_ = false;
    bool messageOpen_ = false;
    bool lost_ = false;
    std::function<bool()> connected_;
    std::function<void()> lostAction_;
    std::function<bool()> pending_;
    int completed_ = 0;
};

}  // namespace jov::setup::qor
