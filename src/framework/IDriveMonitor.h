#pragma once

#include "framework/PendingRead.h"

namespace jov::mfcext::mvc {

class DriveSession;

// A window that polls a connected drive on a timer of its own (the main frame, status panes,
// multimeters). The drive-state notifier tells it when it may poll.
class IDriveMonitor {
public:
    virtual ~IDriveMonitor() = default;
    // The session whose drive the monitor watches, or null.
    virtual DriveSession* GetSession() const = 0;
    // Stop polling now: the drive is about to be taken away from normal use.
    virtual void StopMonitoring() = 0;
    // Stops polling like StopMonitoring, but hands over a read still running instead of waiting
    // for it here: the work that takes the drive waits for it first.
    virtual PendingRead ReleaseDrive()
    {
        StopMonitoring();
        return {};
    }
    // True starts polling; false stops it and shows the not-connected state.
    virtual void Monitor(bool on) = 0;
};

}  // namespace jov::mfcext::mvc
