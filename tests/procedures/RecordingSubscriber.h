#pragma once

#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::host::AutoTune::testing {

// Keeps what a tuning run reports, in order, as "progress N", "log TEXT",
// "error CODE TEXT" and "results"; the last results are kept too.
class RecordingSubscriber : public IAutoTuneSubscriber {
public:
    void OnProgress(std::int32_t percent) override { Add("progress " + std::to_string(percent)); }
    void OnLog(const std::string& line) override { Add("log " + line); }
    void OnError(std::int32_t code, const std::string& message) override
    {
        Add("error " + std::to_string(code) + " " + message);
    }
    void OnResults(const AutoTuneResults& results) override
    {
        std::lock_guard guard(lock_);
        results_ = results;
        events_.push_back("results");
    }
    std::vector<std::string> Events()
    {
        std::lock_guard guard(lock_);
        return events_;
    }
    AutoTuneResults Results()
    {
        std::lock_guard guard(lock_);
        return results_;
    }

private:
    void Add(std::string event)
    {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
    }
    std::mutex lock_;
    std::vector<std::string> events_;
    AutoTuneResults results_;
};

}  // namespace jov::motion::host::AutoTune::testing
