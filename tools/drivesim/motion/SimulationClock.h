#pragma once

#include <atomic>
#include <chrono>

namespace jov::motion::drivesim {

// The time a simulated drive runs to: on a real line the wall clock, so the
// motor moves in real time; in a test a clock the test moves, so the
// simulation runs as fast as the processor allows and a run repeats exactly.
class ISimulationClock {
public:
    virtual ~ISimulationClock() = default;
    // Time since the drive started.
    virtual std::chrono::nanoseconds Now() const = 0;
    // Whether the clock moves by itself, in real time.
    virtual bool IsRealTime() const { return false; }
};

class WallClock : public ISimulationClock {
public:
    std::chrono::nanoseconds Now() const override { return std::chrono::steady_clock::now() - start_; }
    bool IsRealTime() const override { return true; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class ManualClock : public ISimulationClock {
public:
    std::chrono::nanoseconds Now() const override { return std::chrono::nanoseconds(now_.load()); }
    void Advance(std::chrono::nanoseconds step) { now_ += step.count(); }

private:
    std::atomic<std::chrono::nanoseconds::rep> now_{0};
};

}  // namespace jov::motion::drivesim
