#include "gui/motion/PageHoming.h"

#include "app/frame/DriveStatusTexts.h"
#include "app/session/DriveSession.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionCommanders.h"

namespace jov::setup::qor::indexing {

using Outcome = MotionCommandQueue::Outcome;

PageHoming::PageHoming(QObject* owner, std::function<void(bool ended)> landed)
    : owner_(owner), landed_(std::move(landed))
{}

void PageHoming::SetCommanders(MotionCommanders* commanders)
{
    commanders_ = commanders;
    starting_ = false;
    stopRequested_ = true;
    stopOut_ = false;
    warned_ = false;
}

void PageHoming::Start()
{
    if (commanders_ == nullptr)
        return;
    starting_ = true;
    stopRequested_ = false;
    warned_ = false;
    MotionCommanders* by = commanders_;
    by->PostHomingStart([this, by](Outcome outcome) {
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
    stopOut_ = true;
    MotionCommanders* by = commanders_;
    by->PostHomingStop(stopRequested_, [this, by](bool stopRequested, bool ended) {
        if (commanders_ != by)
            return;
        stopOut_ = false;
        stopRequested_ = stopRequested;
        if (!ended && !commanders_->Session().IsConnected()) {
            Unreached(false);
            ended = true;
        }
        landed_(ended);
    });
}

void PageHoming::Unreached(bool start)
{
    if (warned_)
        return;
    warned_ = true;
    namespace texts = status_texts;
    WarnLater(owner_, start ? texts::CommandNotReached(QStringLiteral("Home"), texts::Unreached::MayStart)
                            : texts::CommandNotReached(QStringLiteral("Halt"), texts::Unreached::StillMoving));
}

}  // namespace jov::setup::qor::indexing
