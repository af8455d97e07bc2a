#pragma once

#include <functional>

class QObject;

namespace jov::setup::qor::indexing {

class MotionCommanders;

// The homing a motion page runs, its commands on the commanders' queue: the start, then, once the
// page asks it to end (Halt, or its end seen by a poll), the tries to end it, one out at a time.
// A homing whose commands can no longer reach the drive (its link is gone) is said so, once, and
// ends: nothing more can be done from here.
class PageHoming {
public:
    // `owner` shows the warnings; `landed(ended)` runs on every landing: `ended` when the page's
    // homing operation is over (homing ended, never started, or can no longer be reached).
    PageHoming(QObject* owner, std::function<void(bool ended)> landed);

    // The page's commanders (null: none); what is out on the old ones lands no more.
    void SetCommanders(MotionCommanders* commanders);
    void Start();
    // One try to end homing, unless one is out.
    void Stop();
    // The start is out: what a poll read meanwhile may predate it.
    bool Starting() const { return starting_; }
    bool StopRequested() const { return stopRequested_; }
    bool StopOut() const { return stopOut_; }

private:
    void Unreached(bool start);

    QObject* owner_;
    std::function<void(bool)> landed_;
    MotionCommanders* commanders_ = nullptr;
    bool starting_ = false;
    bool stopRequested_ = true;
    bool stopOut_ = false;
    bool warned_ = false;
};

}  // namespace jov::setup::qor::indexing
