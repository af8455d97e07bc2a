#include "drivesim/FaultInjector.h"

#include "drivesim/SimulatorLog.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drivesim {

namespace {

bool IsFraction(double value)
{
    return value >= 0.0 && value <= 1.0;
}

}  // namespace

FaultInjector::FaultInjector(const FaultSettings& settings, SimulatorLog& log)
    : settings_(settings), log_(log), random_(settings.seed)
{
    Validate(settings);
    NoteWhetherClear();
}

void FaultInjector::NoteWhetherClear()
{
    clear_ = !silent_ && settings_.stopAnsweringAfter < 0 && settings_.replyLatency.count() == 0 &&
             settings_.dropFraction <= 0.0 && settings_.garbleFraction <= 0.0 && settings_.delayFraction <= 0.0;
}

void FaultInjector::SetSettings(const FaultSettings& settings)
{
    Validate(settings);
    std::lock_guard lock(lock_);
    settings_ = settings;
    random_.seed(settings.seed);
    NoteWhetherClear();
}

void FaultInjector::Validate(const FaultSettings& settings)
{
    if (!IsFraction(settings.dropFraction) || !IsFraction(settings.garbleFraction) ||
        !IsFraction(settings.delayFraction) ||
        settings.dropFraction + settings.garbleFraction + settings.delayFraction > 1.0)
        throw std::invalid_argument("fault fractions must each lie between 0 and 1 and add up to at most 1");
    if (settings.delayTime.count() < 0)
        throw std::invalid_argument("the fault delay must not be negative");
    if (settings.replyLatency.count() < 0)
        throw std::invalid_argument("the reply latency must not be negative");
}

void FaultInjector::SetSilent(bool silent)
{
    std::lock_guard lock(lock_);
    silent_ = silent;
    NoteWhetherClear();
    log_.Write(silent ? "fault: the drive stops answering" : "fault: the drive answers again");
}

FaultCounters FaultInjector::Counters() const
{
    std::lock_guard lock(lock_);
    return counters_;
}

FaultInjector::Fault FaultInjector::Draw(bool replies)
{
    // One draw per frame of the target, whatever the fractions, so that a
    // seed gives the same faults to the same frames. Settings that give no
    // fault at all draw nothing: no frame could meet one, and new settings
    // start the sequence again from their seed.
    if (settings_.dropFraction <= 0.0 && settings_.garbleFraction <= 0.0 && settings_.delayFraction <= 0.0)
        return Fault::None;
    const double draw = std::generate_canonical<double, 32>(random_);
    double bound = settings_.dropFraction;
    if (draw < bound)
        return Fault::Drop;
    bound += settings_.garbleFraction;
    if (draw < bound)
        return Fault::Garble;
    bound += settings_.delayFraction;
    if (replies && draw < bound)
        return Fault::Delay;
    return Fault::None;
}

void FaultInjector::Garble(std::span<std::uint8_t> frame, const char* what, long number)
{
    if (frame.empty())
        return;
    const auto position = std::uniform_int_distribution<std::size_t>(0, frame.size() - 1)(random_);
    const auto flip = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
    frame[position] ^= flip;
    ++counters_.garbled;
    log_.Write("fault: garbled " + std::string(what) + " " + std::to_string(number) + " at byte " +
               std::to_string(position) + " (xor " + std::to_string(flip) + ")");
}

bool FaultInjector::PassRequest(std::span<std::uint8_t> frame)
{
    if (clear_.load()) {
        ++requests_;
        return true;
    }
    std::lock_guard lock(lock_);
    const long number = ++requests_;
    if (settings_.stopAnsweringAfter >= 0 && number > settings_.stopAnsweringAfter && !silent_) {
        silent_ = true;
        NoteWhetherClear();
        log_.Write("fault: the drive stops answering after " + std::to_string(settings_.stopAnsweringAfter) +
                   " requests");
    }
    if (silent_) {
        ++counters_.unanswered;
        return false;
    }
    if (settings_.target == FaultTarget::RepliesOnly)
        return true;
    switch (Draw(false)) {
        case Fault::Drop:
            ++counters_.dropped;
            log_.Write("fault: dropped request " + std::to_string(number) + " (" + std::to_string(frame.size()) +
                       " bytes)");
            return false;
        case Fault::Garble: Garble(frame, "request", number); return true;
        case Fault::Delay:
        case Fault::None: break;
    }
    return true;
}

bool FaultInjector::PassReply(std::vector<std::uint8_t>& frame, std::chrono::milliseconds& delay)
{
    if (clear_.load()) {
        ++replies_;
        return true;
    }
    std::lock_guard lock(lock_);
    const long number = ++replies_;
    delay += settings_.replyLatency;
    if (settings_.target == FaultTarget::RequestsOnly)
        return true;
    switch (Draw(true)) {
        case Fault::Drop:
            ++counters_.dropped;
            log_.Write("fault: dropped reply " + std::to_string(number) + " (" + std::to_string(frame.size()) +
                       " bytes)");
            return false;
        case Fault::Garble: Garble(frame, "reply", number); return true;
        case Fault::Delay:
            ++counters_.delayed;
            delay += settings_.delayTime;
            log_.Write("fault: delayed reply " + std::to_string(number) + " by " +
                       std::to_string(settings_.delayTime.count()) + " ms");
            return true;
        case Fault::None: break;
    }
    return true;
}

}  // namespace jov::motion::drivesim
