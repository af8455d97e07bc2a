/*
 * Starts and halts homing for a page and decides from successive status reads when homing is over.
 * Commands are posted through the commanders, and their callbacks report to the page whether it
 * may go idle. A start in progress, a requested stop and a count of reads without home together
 * keep a stale status from being taken for the end. A failure is put into words once and shown
 * through a deferred warning.
 */
#include "gui/motion/PageHoming.h"

#include "app/frame/DriveStatusTexts.h"
#include "app/session/DriveSession.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionCommanders.h"
#include "model/DriveModel.h"
#include "model/control/CommandConfiguration.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor::indexing {

using Outcome = MotionCommandQueue::Outcome;

// The landed callback is invoked without a test, so it must hold a callable; it gets true when
// homing is over for the page and false while it may still run.
PageHoming::PageHoming(QObject* owner, std::function<void(bool ended)> landed)
    : owner_(owner), landed_(std::move(landed))
{}

// Gives an empty text both when nothing blocks homing and when the status has not been read, so an
// empty result alone does not mean that homing is possible.
QString PageHoming::BlockedText(const motion::host::control::HomeCheck& check)
{
    using motion::host::control::HomeBlock;
    switch (check.block) {
        case HomeBlock::kNotCommandable: return QStringLiteral("The drive is disabled: enable it to home.");
        case HomeBlock::kStopActive:
            return QStringLiteral("A stop is active on the drive: release it (Motion Ready) to home.");
        case HomeBlock::kHoming: return QStringLiteral("The drive is homing already: wait for it or halt it.");
        case HomeBlock::kOtherRoutine:
            return QStringLiteral("Another routine runs on the drive (jog, PVT, test or commutation): end it to home.");
        case HomeBlock::kEngineBusy:
            return QStringLiteral("The Motion Engine is executing a program: halt it or wait for its end to home.");
        case HomeBlock::kNotPositionLoop: {
            namespace mode = motion::drive::model::OperatingMode;
            const QString loop = check.operatingMode == mode::Current    ? QStringLiteral("a current loop")
                                 : check.operatingMode == mode::Velocity ? QStringLiteral("a velocity loop")
                                                                         : QStringLiteral("no position loop");
            // Only 0 and 1 are named by number. Configuration 1 in velocity mode gives
            // "Configuration 1 runs a velocity loop"; a value of 2 gives "the active configuration
            // runs" and the loop.
            const QString configuration = check.configuration == 0 || check.configuration == 1
                                              ? QStringLiteral("Configuration %1").arg(check.configuration)
                                              : QStringLiteral("the active configuration");
            return QStringLiteral("Homing needs a position loop configuration: %1 runs %2.").arg(configuration, loop);
        }
        case HomeBlock::kNone:
        case HomeBlock::kStatusUnread: break;
    }
    return {};
}

void PageHoming::SetCommanders(MotionCommanders* commanders)
{
    commanders_ = commanders;
    starting_ = false;
    // With no start made through these commanders, homing counts as stopped, so Ends answers true
    // until Start clears this.
    stopRequested_ = true;
    stopOut_ = false;
    warned_ = false;
    unhomedReads_ = 0;
}

void PageHoming::Start()
{
    if (commanders_ == nullptr)
        return;
    // Set before posting, so that status reads arriving before the drive has taken the command
    // cannot end the homing.
    starting_ = true;
    stopRequested_ = false;
    warned_ = false;
    unhomedReads_ = 0;
    MotionCommanders* by = commanders_;
    by->PostHomingStart([this, by](Outcome outcome) {
        // An answer from commanders that have since been replaced must not touch the state of the
        // new ones.
        if (commanders_ != by)
            return;
        starting_ = false;
        if (outcome != Outcome::Failed) {
            landed_(false);  // started, or dropped for the halt that ends it
            return;
        }
        // A start the drive refused leaves the page idle, unsaid; one that found no link is said.
        if (!commanders_->Session().IsConnected())
            Unreached(true);
        landed_(true);
    });
}

void PageHoming::Stop()
{
    if (commanders_ == nullptr || stopOut_)
        return;
    // Lets one halt be under way at a time; further calls are ignored until its callback clears
    // the flag.
    stopOut_ = true;
    MotionCommanders* by = commanders_;
    by->PostHomingStop(stopRequested_, [this, by](bool stopRequested, bool ended) {
        if (commanders_ != by)
            return;
        stopOut_ = false;
        // The callback's value replaces the flag, so the outcome of the halt decides whether Ends
        // treats homing as stopped.
        stopRequested_ = stopRequested;
        if (!ended && !commanders_->Session().IsConnected()) {
            Unreached(false);
            // Without a link no status can confirm the end, so the page is released although the
            // axis may still be moving.
            ended = true;
        }
        landed_(ended);
    });
}

// Meant to be called once per status read, as it counts reads. Home found or a requested stop ends
// homing quietly; done without home must be seen twice in a row. For example, done, not done,
// done, done counts 1, 0, 1, 2 and ends on the fourth read with a warning.
bool PageHoming::Ends(bool done, bool homed)
{
    if (starting_)
        return false;
    if (homed || stopRequested_ || !done) {
        unhomedReads_ = 0;
        return homed || stopRequested_;
    }
    if (++unhomedReads_ < 2)
        return false;
    unhomedReads_ = 0;
    EndedWithoutHome();
    return true;
}

// Looks for the most specific reason first: events whose action is acting, then a disabled bridge
// with the active events, and otherwise the plain sentence. Without a transfer set or an applied
// model the plain sentence is used.
void PageHoming::EndedWithoutHome()
{
    constexpr std::size_t kBridgeActive = 80;
    QString why;
    mfcext::mvc::DriveSession& session = commanders_->Session();
    const auto applied = session.GetDriveModel0();
    if (motion::drive::transfer::TransferSet* transfers = session.GetTransferSet(); transfers != nullptr && applied) {
        // The actions as the cache holds them now (an events form may have applied others).
        constexpr int kActions = motion::drive::transfer::kEventActionsGroup;
        transfers->EnsureTransfer(kActions);
        // The copy below is taken from the transfer set, so it has to be refreshed from the cache
        // first.
        transfers->TransferFromCache(kActions, 0);
        const motion::drive::model::Events events = transfers->CopyEvents(1);
        why = status_texts::ActingEvents(events, applied->GetStatus().eventActions);
        if (why.isEmpty() && !events.At(kBridgeActive).active) {
            const QString active = status_texts::ActiveBasicEvents(events);
            why = active.isEmpty() ? QStringLiteral("the drive disabled its bridge")
                                   : QStringLiteral("the drive disabled its bridge (%1)").arg(active);
        }
    }
    WarnLater(owner_, why.isEmpty() ? QStringLiteral("Homing ended without finding home.")
                                    : QStringLiteral("Homing ended without finding home: %1.").arg(why));
}

void PageHoming::Unreached(bool start)
{
    // Start and halt share this flag, so a halt that also fails after an unreached start adds no
    // second warning; the next Start or change of commanders clears it.
    if (warned_)
        return;
    warned_ = true;
    namespace texts = status_texts;
    WarnLater(owner_, start ? texts::CommandNotReached(QStringLiteral("Home"), texts::Unreached::MayStart)
                            : texts::CommandNotReached(QStringLiteral("Halt"), texts::Unreached::StillMoving));
}

}  // namespace jov::setup::qor::indexing
