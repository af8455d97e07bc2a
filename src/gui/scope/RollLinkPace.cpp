#include "gui/scope/RollLinkPace.h"

#include "gui/scope/ScopeSettings.h"

#include <algorithm>

namespace jov::setup::qor {

namespace {

// The link also carries the status polls and whatever else the program asks of the drive, and
// its pace wavers: a buffer must take twice what a block took.
constexpr double kMargin = 2.0;

}  // namespace

void RollLinkPace::blockArrived()
{
    std::lock_guard lock(lock_);
    arrivals_.push_back(Clock::now());
    if (arrivals_.size() > kArrivalsKept)
        arrivals_.pop_front();
}

void RollLinkPace::noteRecordsPerBlock(int records)
{
    std::lock_guard lock(lock_);
    if (records > 0)
        recordsPerBlock_ = records;
}

void RollLinkPace::restart()
{
    std::lock_guard lock(lock_);
    arrivals_.clear();
}

std::int32_t RollLinkPace::rateAfter(std::int32_t failing, std::int32_t slowest) const
{
    const std::int32_t next = std::min(failing + 1, slowest);
    std::lock_guard lock(lock_);
    if (arrivals_.size() < 2 || recordsPerBlock_ <= 0)
        return next;
    // Blocks that follow one another as fast as the link brings them come one read time apart;
    // blocks of a link that keeps up, one fill time apart (and the next rate is then the answer).
    const double readMs = std::chrono::duration<double, std::milli>(arrivals_.back() - arrivals_.front()).count() /
                          static_cast<double>(arrivals_.size() - 1);
    for (std::int32_t code = next; code < slowest; ++code)
        if (ScopeSettings::rateFactorOf(code) * recordsPerBlock_ >= kMargin * readMs)
            return code;
    return slowest;
}

}  // namespace jov::setup::qor
