#pragma once

#include "framework/CallQueue.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace jov::setup::qor {

// The periodic sync of a gains form with its drive: every period a worker thread runs the form's
// sync work (store the gains, read them back, read the status), and its result lands on the
// user-interface thread through a call queue, so that a drive that stops answering never freezes the
// window. While a sync runs, the form's own changes to the drive model wait (Defer) until it has
// landed: the worker and the widgets never touch the model at once.
//
// A failed sync says "Failed to Sync gains." once; it says so again only after a sync succeeded in
// between. No sync starts while that message is open.
class GainsSync : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerId = 70;
    static constexpr int kPeriodMs = 500;

    // `work` runs on the worker and answers whether the sync succeeded; `landed` runs on the
    // user-interface thread after it, with that answer.
    GainsSync(std::function<bool()> work, std::function<void(bool)> landed, QObject* parent = nullptr);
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
    // loses the focus on the close). The form's session may go right after, before the form is
    // deleted.
    void Halt();
    // Completed syncs since the start (for the forms' tests and status).
    int Completed() const { return completed_; }

private:
    void Tick();
    void Land(bool succeeded);
    void RunDeferred();
    void Join();

    std::function<bool()> work_;
    std::function<void(bool)> landed_;
    QTimer timer_;
    // Carries the worker's result to the user-interface thread; outlives the worker.
    mfcext::mvc::CallQueue calls_;
    std::thread worker_;
    std::vector<std::function<void()>> deferred_;
    std::atomic<bool> result_{false};
    bool inFlight_ = false;
    bool halted_ = false;
    bool failureShown_ = false;
    bool messageOpen_ = false;
    int completed_ = 0;
};

}  // namespace jov::setup::qor
