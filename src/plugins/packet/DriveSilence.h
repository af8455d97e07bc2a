#pragma once

#include <chrono>

namespace jov::motion::fieldbus {

// Whether the drive on a link has stopped answering, counted in attempts: a frame sent and its
// wait for an answer. An attempt in which anything at all came back (a late or a damaged reply
// too) shows the drive is there, however slowly it answers, and ends the silence. Once as many
// attempts in a row as a write is given have gone unanswered, the drive is taken for silent:
// the link retries a read no more (a write keeps its attempts: it may be a stop), and reads
// that follow at once are not sent, so that a poll of many requests fails in the time of one
// command instead of waiting out every request. So is it once at least two attempts in a row
// have waited as long as those attempts take on a fast link: on a serial line each attempt waits
// seconds for its reply (the line's margin), and five of them would keep a lost drive connected
// many times longer than on the other links. A read sent after a pause of one attempt's wait
// still asks the drive, which ends the silence when it is answered. Not thread-safe: the link
// uses it under its transfer lock.
class DriveSilence {
public:
    using Clock = std::chrono::steady_clock;

    // silentSpan: how long attempts in a row may go unanswered before the drive is silent
    // (two of them at least), besides their number.
    DriveSilence(int silentAfter, Clock::duration silentSpan) : silentAfter_(silentAfter), silentSpan_(silentSpan) {}

    void SetSilentSpan(Clock::duration span) { silentSpan_ = span; }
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
        if (unanswered_ == 0)
            firstUnanswered_ = now;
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
    // The drive left so many attempts unanswered, or for so long, the one in progress included,
    // that the exchange in progress is sent no more.
    bool IsSilent() const
    {
        const bool inProgress = open_ && !heard_;
        return IsSilentAfter(unanswered_ + (inProgress ? 1 : 0), inProgress ? Clock::now() : lastUnanswered_);
    }
    // A read that comes now is failed without being sent: the drive is silent and its last
    // unanswered attempt ended less than one attempt's wait ago.
    bool HoldsBackRead(Clock::time_point now, Clock::duration attemptWait) const
    {
        return IsSilentAfter(unanswered_, lastUnanswered_) && now - lastUnanswered_ < attemptWait;
    }

private:
    static constexpr int kFewestForSpan = 2;
    bool IsSilentAfter(int unanswered, Clock::time_point until) const
    {
        return unanswered >= silentAfter_ || (unanswered >= kFewestForSpan && until - firstUnanswered_ >= silentSpan_);
    }

    int silentAfter_;
    Clock::duration silentSpan_;
    int unanswered_ = 0;
    bool open_ = false;
    bool heard_ = false;
    Clock::time_point firstUnanswered_{};
    Clock::time_point lastUnanswered_{};
};

}  // namespace jov::motion::fieldbus
