#pragma once

#include <functional>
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

private:
    std::mutex lock_;
    Sink sink_;
    bool verbose_ = false;
};

}  // namespace jov::motion::drivesim
