#pragma once

#include "framework/CallQueue.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <thread>

namespace jov::mfcext::mvc {

class IFormSession;

// The periodic read of a drive's live values (states, measurements) for a form or pane: each tick
// prepares a read on the user-interface thread, runs it on a worker thread, which waits for the
// drive, and lands its outcome back on the user-interface thread through a call queue, so that a
// drive that stops answering never freezes the window. A tick while a read is out is dropped, as
// is a tick while a long drive operation has the drive. Destroying the poll waits for a read still
// out.
class LivePoll : public QObject {
    Q_OBJECT
public:
    // On the user-interface thread: what this tick reads, to run on the worker (it answers whether
    // the drive answered); an empty one reads nothing this tick.
    using Prepare = std::function<std::function<bool()>()>;
    // On the user-interface thread, after the read: whether it succeeded.
    using Land = std::function<void(bool succeeded)>;

    LivePoll(int periodMs, Prepare prepare, Land land, QObject* parent = nullptr);
    ~LivePoll() override;

    // A failed read is told with "Failed to read the drive's live values." (a warning box) while
    // `connected` says the drive is still there: once it is gone, the session has said why. One box
    // serves every poll of the program until a read succeeds again; no read starts while it is open.
    void TellFailures(std::function<bool()> connected) { connected_ = std::move(connected); }
    // A tick's read of the group's live values on the session's drive (`TransferSet::TakeLiveValues`
    // takes them in after it); none while the drive is not connected.
    static std::function<bool()> GroupRead(IFormSession* session, int group);

    void Start();
    // Stops the ticks; what a read still out brings is dropped. It does not wait for that read (the
    // read holds nothing of its owner's), and no new read starts before it has ended.
    void Stop();
    bool IsRunning() const { return timer_.isActive(); }
    // Whether a read runs on the worker (also one whose outcome will be dropped).
    bool InFlight() const { return inFlight_; }
    // One tick now, as the timer makes it.
    void Tick();
    // How many reads have landed (tests wait on it).
    unsigned Landed() const { return landed_; }

private:
    void Finish(unsigned read, bool succeeded);
    void Join();

    Prepare prepare_;
    Land land_;
    std::function<bool()> connected_;
    QTimer timer_;
    std::thread worker_;
    // The number of the read whose outcome lands; a stop moves it on.
    unsigned readCount_ = 0;
    unsigned landed_ = 0;
    bool inFlight_ = false;
    bool telling_ = false;
    // Carries the worker's outcome to this thread; outlives the worker.
    CallQueue landings_;
};

}  // namespace jov::mfcext::mvc
