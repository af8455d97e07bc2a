/*
 * Keeps the monitors' view of each drive session current by working out whether a session may be
 * polled and passing the answer on. Subscribe and Refresh take it from MonitoringState and check
 * for a hold first, while Hold and NotifyDetached simply stop the session's monitors. All of them
 * match monitors to a session by comparing pointers.
 */
#include "framework/DriveStateNotifier.h"

#include "framework/IDriveMonitor.h"

#include <algorithm>
#include <memory>

namespace jov::mfcext::mvc {

namespace {
std::unique_ptr<DriveStateNotifier>& Slot()
{
    static std::unique_ptr<DriveStateNotifier> instance;
    return instance;
}
}  // namespace

DriveStateNotifier& DriveStateNotifier::Instance()
{
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<DriveStateNotifier>();
    }
    return *slot;
}

void DriveStateNotifier::Release()
{
    Slot().reset();
}

bool DriveStateNotifier::MonitoringState(DriveSession* session) const
{
    // The hold is tested before the probe runs, so a held drive is not asked for its state.
    if (session == nullptr || !probe_ || IsHeld(session)) {
        return false;
    }
    return probe_(*session);
}

void DriveStateNotifier::Subscribe(IDriveMonitor* monitor)
{
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end()) {
        monitors_.push_back(monitor);
    }
    // A held drive is away for a while, not gone: its monitors wait, they do not show it lost.
    if (IsHeld(monitor->GetSession()))
        monitor->StopMonitoring();
    else
        monitor->Monitor(MonitoringState(monitor->GetSession()));
}

void DriveStateNotifier::Unsubscribe(IDriveMonitor* monitor)
{
    monitors_.erase(std::remove(monitors_.begin(), monitors_.end(), monitor), monitors_.end());
}

void DriveStateNotifier::NotifyDetached(DriveSession* session)
{
    // A monitor may unsubscribe while it is told: walk a copy.
    const auto monitors = monitors_;
    for (IDriveMonitor* monitor : monitors) {
        if (monitor->GetSession() == session) {
            monitor->StopMonitoring();
        }
    }
}

std::vector<PendingRead> DriveStateNotifier::ReleaseDrive(DriveSession* session)
{
    // Dropping this vector waits for every read still in it, because PendingRead joins its thread
    // when destroyed.
    std::vector<PendingRead> reads;
    const auto monitors = monitors_;
    for (IDriveMonitor* monitor : monitors) {
        if (monitor->GetSession() == session)
            reads.push_back(monitor->ReleaseDrive());
    }
    return reads;
}

void DriveStateNotifier::Refresh(DriveSession* session)
{
    // A held session gets no call at all, since Monitor(false) would show its drive as not
    // connected.
    if (IsHeld(session))
        return;
    const bool state = MonitoringState(session);
    const auto monitors = monitors_;
    for (IDriveMonitor* monitor : monitors) {
        if (monitor->GetSession() == session) {
            monitor->Monitor(state);
        }
    }
}

void DriveStateNotifier::Hold(DriveSession* session)
{
    // The entry goes in before the monitors are told, so one that subscribes or refreshes during
    // the call already finds the session held.
    held_.push_back(session);
    NotifyDetached(session);
}

void DriveStateNotifier::EndHold(DriveSession* session)
{
    const auto hold = std::find(held_.begin(), held_.end(), session);
    if (hold == held_.end())
        return;
    // Only one entry goes: after two holds of a session, the first EndHold leaves it held.
    held_.erase(hold);
}

bool DriveStateNotifier::IsHeld(DriveSession* session) const
{
    return std::find(held_.begin(), held_.end(), session) != held_.end();
}

}  // namespace jov::mfcext::mvc
