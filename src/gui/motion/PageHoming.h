#pragma once

#include "control/commanders/HomeCommander.h"

#include <QString>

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

    // Why Home is greyed, as the page says it ("Homing needs a position loop configuration: ...");
    // empty when homing may start or the reason is not known.
    static QString BlockedText(const motion::host::control::HomeCheck& check);

    // The page's commanders (null: none); what is out on the old ones lands no more.
    void SetCommanders(MotionCommanders* commanders);
    void Start();
    // One try to end homing, unless one is out.
    void Stop();
    // What a landed poll read tells of the homing the page runs: true when the page is to end it
    // now (the drive has homed, the drive's homing is over, or a stop was asked for). A homing the
    // drive ended without "Home Done", that nobody stopped, is said with the events acting on the
    // drive, once a second read finds it so (the first may have read the events just before
    // "Home Done" came).
    bool Ends(bool done, bool homed);
    // The start is out: what a poll read meanwhile may predate it.
    bool Starting() const { return starting_; }
    bool StopRequested() const { return stopRequested_; }
    bool StopOut() const { return stopOut_; }

private:
    void Unreached(bool start);
    void EndedWithoutHome();

    QObject* owner_;
    std::function<void(bool)> landed_;
    MotionCommanders* commanders_ = nullptr;
    bool starting_ = false;
    bool stopRequested_ = true;
    bool stopOut_ = false;
    bool warned_ = false;
    int unhomedReads_ = 0;  // reads in a row that found homing over without "Home Done"
};

}  // namespace jov::setup::qor::indexing
