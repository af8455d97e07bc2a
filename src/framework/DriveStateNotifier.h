#pragma once

#include "framework/PendingRead.h"

#include <functional>
#include <vector>

namespace jov::mfcext::mvc {

class DriveSession;
class IDriveMonitor;

// The process-wide list of drive monitors. It decides per session whether that session's monitors
// may poll, and tells them. Monitors subscribe themselves and unsubscribe before they are
// destroyed; the list does not own them. User-interface thread only.
class DriveStateNotifier {
public:
    // Reads from the session's drive whether it is in a state that may be polled. The drive
    // session layer installs it; without one only "no session" (false) can be answered.
    using StateProbe = std::function<bool(DriveSession& session)>;

    static DriveStateNotifier& Instance();
    // Deletes the instance (at exit); the next Instance makes a new one.
    static void Release();

    void SetStateProbe(StateProbe probe) { probe_ = std::move(probe); }

    // Adds the monitor once and tells it its state at once (also when it was subscribed before).
    void Subscribe(IDriveMonitor* monitor);
    void Unsubscribe(IDriveMonitor* monitor);
    // Tells every monitor of the session to stop polling, in subscription order.
    void NotifyDetached(DriveSession* session);
    // Tells them the same, leaving the reads still running to the caller, which waits for them
    // before it uses the drive (off the user-interface thread, where a long operation runs).
    std::vector<PendingRead> ReleaseDrive(DriveSession* session);
    // Computes the session's state once and tells every monitor of that session.
    void Refresh(DriveSession* session);
    // An operation that has the drive for longer than one call (the firmware download, behind its
    // dialog) holds it: its monitors stop now and stay stopped until the hold ends, whatever asks
    // them to poll meanwhile (a refresh an earlier operation left queued, a monitor subscribing).
    // Holds nest. Ending one tells no monitor anything: the operation refreshes the session when
    // it is done with it (the session may have ended meanwhile).
    void Hold(DriveSession* session);
    void EndHold(DriveSession* session);
    bool IsHeld(DriveSession* session) const;

    bool MonitoringState(DriveSession* session) const;
    std::size_t Count() const { return monitors_.size(); }

private:
    std::vector<IDriveMonitor*> monitors_;
    StateProbe probe_;
    // One entry per hold, so that holds of one session nest.
    std::vector<DriveSession*> held_;
};

// Holds the session's drive for the lifetime of the object (DriveStateNotifier::Hold).
class DriveHold {
public:
    explicit DriveHold(DriveSession* session) : session_(session) { DriveStateNotifier::Instance().Hold(session_); }
    ~DriveHold() { DriveStateNotifier::Instance().EndHold(session_); }
    DriveHold(const DriveHold&) = delete;
    DriveHold& operator=(const DriveHold&) = delete;

private:
    DriveSession* session_;
};

}  // namespace jov::mfcext::mvc
