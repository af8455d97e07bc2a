/*
 * Starts the drive's phase detection through the commander and polls until the commander reports
 * the end or the time-out passes. Run wraps RunHere in background work, with a progress window if
 * there is a parent, and hands back its outcome; ShowOutcome turns that into a message.
 */
#include "gui/commutation/PhaseDetectionRerun.h"

#include "app/controls/GenericProgressDialog.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "framework/BackgroundWork.h"
#include "framework/views/FormMessageBox.h"

#include <algorithm>
#include <thread>

namespace jov::setup::qor {

PhaseDetectionRerun::Outcome PhaseDetectionRerun::RunHere(const std::function<void(int)>& progress)
{
    commander_.Release();
    if (!commander_.StartDetection())
        return Outcome::NotStarted;
    const auto start = std::chrono::steady_clock::now();
    // Stands unless the poll sees the routine finish, so leaving at the time-out needs no
    // assignment.
    Outcome outcome = Outcome::TimedOut;
    for (;;) {
        // Release reads the drive's events again.
        commander_.Release();
        // Tested before the clock, so a routine found finished on the last poll still counts as
        // Done or Failed.
        if (commander_.IsFinished()) {
            outcome = commander_.HasFailed() ? Outcome::Failed : Outcome::Done;
            break;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (elapsed >= timeout_)
            break;
        // With a 15000 ms time-out, 3000 ms gone gives 20; the check above keeps the share below
        // 100.
        if (progress)
            progress(static_cast<int>(
                std::min<long long>(99, elapsed.count() * 100 / std::max<long long>(1, timeout_.count()))));
        std::this_thread::sleep_for(kPollInterval);
    }
    // Reached after a finish and after a time-out alike; a refused start returned earlier.
    commander_.EndRequest();
    return outcome;
}

PhaseDetectionRerun::Outcome PhaseDetectionRerun::Run(QWidget* parent)
{
    // The work writes this by reference, so the result does not depend on the lambda's return
    // value.
    Outcome outcome = Outcome::NotStarted;
    if (parent == nullptr) {
        mfcext::mvc::BackgroundWork::Run(nullptr, [&] {
            outcome = RunHere({});
            return true;
        });
        return outcome;
    }
    GenericProgressDialog window(QStringLiteral("Phase Detect"), QStringLiteral("Phase Detect In Progress"), parent);
    mfcext::mvc::BackgroundWork::Run(
        &window,
        [&](const mfcext::mvc::BackgroundWork::Progress& report) {
            outcome = RunHere([&report](int percent) { report(percent, {}); });
            return true;
        },
        [&window](int percent, const QString&) {
            if (percent >= 0 && percent < 100)
                window.SetProgress(percent);
        });
    return outcome;
}

void PhaseDetectionRerun::ShowOutcome(Outcome outcome)
{
    // NotStarted and TimedOut get the same message as Failed.
    if (outcome == Outcome::Done)
        return;
    mfcext::mvc::FormMessageBox(QStringLiteral("Phase Detect did not complete successfully. It is recommended to "
                                               "clear faults  and rerun Phase Detect from the Phase Detect Window"),
                                QMessageBox::Ok, QMessageBox::Critical);
}

}  // namespace jov::setup::qor
