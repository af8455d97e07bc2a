#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

class SimulatorLog;

// Which frames faults may strike.
enum class FaultTarget { AllFrames, RequestsOnly, RepliesOnly };

// Which faults the line between host and drive suffers. Each frame of the
// target meets at most one fault: it is dropped with the drop fraction,
// garbled with the garble fraction, and a reply is held back by delayTime with
// the delay fraction. The faults follow from the seed, so a run can be repeated.
struct FaultSettings {
    double dropFraction = 0.0;
    double garbleFraction = 0.0;
    double delayFraction = 0.0;
    std::chrono::milliseconds delayTime{0};
    // How long every reply takes on its way back besides (a loaded host, a
    // slow line); not a fault, so not logged.
    std::chrono::milliseconds replyLatency{0};
    std::uint32_t seed = 1;
    FaultTarget target = FaultTarget::AllFrames;
    // After this many requests the drive stops answering; negative: never.
    long stopAnsweringAfter = -1;
};

struct FaultCounters {
    int dropped = 0;
    int garbled = 0;
    int delayed = 0;
    int unanswered = 0;
};

// Applies the faults of its settings to the frames a simulated drive receives
// and sends, and logs each one.
class FaultInjector {
public:
    // Throws std::invalid_argument when a fraction lies outside 0 to 1 or
    // they add up to more than 1.
    FaultInjector(const FaultSettings& settings, SimulatorLog& log);

    // Replaces the settings and restarts the random sequence from their seed;
    // throws like the constructor.
    void SetSettings(const FaultSettings& settings);

    // false: the request never reaches the drive. May garble it.
    bool PassRequest(std::span<std::uint8_t> frame);
    // false: the reply never reaches the host. May garble it or add to its delay.
    bool PassReply(std::vector<std::uint8_t>& frame, std::chrono::milliseconds& delay);

    // A drive that stops answering ignores every request until told otherwise.
    void SetSilent(bool silent);
    FaultCounters Counters() const;

private:
    enum class Fault { None, Drop, Garble, Delay };

    static void Validate(const FaultSettings& settings);

    Fault Draw(bool replies);
    void Garble(std::span<std::uint8_t> frame, const char* what, long number);
    // Called under the lock whenever the settings or the silence change.
    void NoteWhetherClear();

    FaultSettings settings_;
    SimulatorLog& log_;
    mutable std::mutex lock_;
    std::mt19937 random_;
    // Counted without the lock too: a frame no fault can meet passes without it.
    std::atomic<long> requests_{0};
    std::atomic<long> replies_{0};
    bool silent_ = false;
    // Whether no fault, latency or silence can meet any frame now (the usual case).
    std::atomic<bool> clear_{false};
    FaultCounters counters_;
};

}  // namespace jov::motion::drivesim
