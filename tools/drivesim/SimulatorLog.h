#pragma once

#include <functional>
#include <atomic>
#include <mutex>
#include <string>

namespace jov::motion::drivesim {

// Where the simulated drive says what it did: refusals, injected faults and,
// when verbose, every request. Lines may come from several threads.
class SimulatorLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Without a sink lines go nowhere.
    explicit SimulatorLog(Sink sink = {});

    void Write(const std::string& line);
    // A line written only when verbose.
    void Detail(const std::string& line);
    void SetVerbose(bool verbose);
    // Whether Detail writes anything, so a caller can skip building its line.
    bool IsVerbose() const { return verbose_.load(std::memory_order_relaxed); }

private:
    std::mutex lock_;
    Sink sink_;
    std::atomic<bool> verbose_ = false;
};

}  // namespace jov::motion::drivesim
