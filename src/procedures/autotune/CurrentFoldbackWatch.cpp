/*
 * Keeps a step test from being taken while the drive's current is folded back. Before a step it
 * waits for the foldback to end and then rests the drive for a time computed from its current
 * limits; around a step it compares foldback counts to tell whether one occurred. The event
 * monitor answers from its last Refresh, so the methods refresh it before asking for the present
 * state. Each wait runs in short slices that consult keepWaiting_.
 */
#include "procedures/autotune/CurrentFoldbackWatch.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneException.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <tuple>
#include <utility>

namespace jov::motion::host::AutoTune {

namespace {
// Used only to name the event in messages; detection goes through the monitor.
constexpr std::int32_t kFoldbackEvent = 6;
constexpr int kSliceMilliseconds = 100;
}  // namespace

CurrentFoldbackWatch::CurrentFoldbackWatch(HostResources* drive, const CommanderCallbacks& callbacks,
                                           std::function<bool()> keepWaiting)
    : drive_(drive), callbacks_(callbacks), keepWaiting_(std::move(keepWaiting)), events_(drive)
{}

std::string CurrentFoldbackWatch::EventName() const
{
    return "\"" + EventNames(callbacks_, {kFoldbackEvent}) + "\"";
}

// Returns false once keepWaiting_ says stop. Slices are slept whole, so 0.25 s takes about 0.3 s.
bool CurrentFoldbackWatch::Wait(double seconds) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!keepWaiting_())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMilliseconds));
    }
    // Catches a stop during the last slice, and is the only check when the time is 0.
    return keepWaiting_();
}

void CurrentFoldbackWatch::AwaitPeakCurrent()
{
    events_.Refresh();
    if (events_.IsCurrentFoldedBack())
        RestAfterFoldback();
}

// Rests the drive even if the foldback is already over on entry, as the loop is then simply
// skipped.
void CurrentFoldbackWatch::RestAfterFoldback()
{
    events_.Refresh();
    callbacks_.log("The step waits for the drive's " + EventName() + " to end and its peak current to return.");
    // The deadline bounds only the wait for the foldback to end; the rest that follows has its own
    // cap.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kLongestWaitSeconds);
    while (events_.IsCurrentFoldedBack()) {
        if (std::chrono::steady_clock::now() >= end)
            throw AutoTuneException("The drive reports " + EventName() + " for longer than " +
                                        std::to_string(kLongestWaitSeconds) +
                                        " s: its current stays limited to the continuous current, and a step "
                                        "would show that limit rather than the loop. The step was not taken.",
                                    kLimitOrFault);
        if (!Wait(0.25))
            throw AutoTuneException("Stopped while waiting for the drive's " + EventName() + " to end.", kLimitOrFault);
        events_.Refresh();
    }
    const double rest = RestSeconds();
    char line[160];
    std::snprintf(line, sizeof line, "%s ended: the drive rests %.1f s so that it has its peak current again.",
                  EventName().c_str(), rest);
    callbacks_.log(line);
    if (!Wait(rest))
        throw AutoTuneException("Stopped while waiting for the drive's " + EventName() + " to end.", kLimitOrFault);
}

void CurrentFoldbackWatch::StartStep()
{
    // The baseline for FoldedBackDuringStep, so it must be taken before each step.
    countBefore_ = events_.CountCurrentFoldbacks();
}

bool CurrentFoldbackWatch::FoldedBackDuringStep()
{
    events_.Refresh();
    // The count reveals a foldback that began and ended within the step, which the present state
    // alone would miss.
    return events_.IsCurrentFoldedBack() || events_.CountCurrentFoldbacks() != countBefore_;
}

double CurrentFoldbackWatch::RestSeconds()
{
    const auto [model, transfers] = WorkingModelAndTransfers(drive_);
    constexpr int kLimits = drive::transfer::kCurrentIndicationGroup;
    transfers->EnsureTransfer(kLimits);
    // With no answer from the drive the limits are unknown, so the longest rest is assumed.
    if (!transfers->ExchangeTransfer(kLimits, true))
        return kLongestRestSeconds;
    transfers->TransferFromCache(kLimits, drive::model::kWorkingModel);
    drive::model::CurrentLimits limits;
    {
        // The limits are copied together under the lock, which is released before the calculation.
        const std::unique_lock<std::recursive_mutex> lock = transfers->Lock();
        limits = model->GetStatus().currentIndication;
    }
    const double peak = limits.peakLimit;
    const double continuous = limits.continuousLimit;
    // The negated comparisons also catch values that are not numbers. Without a peak above the
    // continuous limit there is nothing to regain.
    if (!(continuous > 0) || !(peak > continuous) || !(limits.peakHoldTime > 0))
        return 0.0;
    // Heating goes with the square of the current: peak 10, continuous 5 and a hold time of 2 s
    // give 2 * (100 - 25) / 25 = 6 s, before the cap.
    const double rest = limits.peakHoldTime * (peak * peak - continuous * continuous) / (continuous * continuous);
    return std::min(rest, kLongestRestSeconds);
}

}  // namespace jov::motion::host::AutoTune
