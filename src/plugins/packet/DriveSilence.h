#pragma once

#include <chrono>

namespace jov::motion::fieldbus {

// Whether the drive on a link has stopped answering, counted in attempts: a frame sent and its
// wait for an answer. An attempt in which anything at all came back (a late or a damaged reply
// too) shows the drive is there, however slowly it answers, and ends the silence. Once as many
// attempts in a row as a write is given have gone unanswered, the drive is taken for silent:
// the link retries no more, and reads that follow at once are not sent, so that a poll of many
// requests fails in the time of one command instead of waiting out every request. A read sent
// after a pause of one attempt's wait still asks the drive, which ends the silence when it is
// answered. Not thread-safe: the link uses it under its transfer lock.
class DriveSilence {
public:
    using Clock = std::chrono::steady_clock;

    explicit DriveSilence(int silentAfter) : silentAfter_(silentAfter) {}

    // A new transport or another drive: nothing is known of it.
    void Reset()
    {
        unanswered_ = 0;
        open_ = false;
        heard_ = false;
    }
    // A frame goes out: the attempt before it ends here.
    void BeginAttempt(Clock::time_point now)
    {
        EndAttempt(now);
        open_ = true;
        heard_ = false;
    }
    // Something came back in the attempt in progress.
    void Heard() { heard_ = true; }
    // The exchange is over: its last attempt ends.
    void EndAttempt(Clock::time_point now)
    {
        if (!open_)
            return;
        open_ = false;
        if (heard_) {
            unanswered_ = 0;
            return;
        }
        ++unanswered_;
        lastUnanswered_ = now;
    }
    // The drive left so many attempts unanswered, the one in progress included, that the
    // exchange in progress is sent no more.
    bool IsSilent() const { return unanswered_ + (open_ && !heard_ ? 1 : 0) >= silentAfter_; }
    // A read that comes now is failed without being sent: the drive is silent and its last
    // unanswered attempt ended less than one attempt's wait ago.
    bool HoldsBackRead(Clock::time_point now, Clock::duration attemptWait) const
    {
        return unanswered_ >= silentAfter_ && now - lastUnanswered_ < attemptWait;
    }

private:
    int silentAfter_;
    int unanswered_ = 0;
    bool open_ = false;
    bool heard_ = false;
    Clock::time_point lastUnanswered_{};
};

}  // namespace jov::motion::fieldbus
