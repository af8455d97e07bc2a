#pragma once

#include "config/workers/WorkerBase.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jov::setup::qor {

// Writes the classic scope's capture file: "Time (ms), name (unit), ..." and then one row per sample,
// the time in ms and one value per channel, each line flushed. The live renderer hands it every
// plotted value (addSample, restart) on the acquisition's thread; whole rows are queued and a
// writer thread of its own appends them, so a slow disk never holds up the trace. Deleting the
// logger writes every queued row before the file is closed.
class TraceLogger : private JOV_SHARED::PUB_SUB::WorkerBase {
public:
    TraceLogger() = default;
    ~TraceLogger() override;

    // Opens (truncates) the file unless one is open; false when it cannot be opened, and then
    // every later write is skipped.
    bool open(const std::string& path);
    bool isOpen() const { return file_.is_open(); }
    // Only the first header is written; it fixes the channel count.
    void writeHeader(const std::vector<std::string>& names, const std::vector<std::string>& units);
    // The time between rows in ms; the next row's time is 0.
    void setTimeStep(double ms);
    // Starts the writer thread (std::system_error when it cannot be started).
    void start();
    // A plotted value of a channel; rows form when every channel holds as many values.
    void addSample(double value, std::int32_t channel);
    // A new trace: the next row's time is 0 and half-filled channel values are dropped.
    void restart();
    std::int32_t channelCount() const { return channelCount_; }

private:
    using Row = std::vector<double>;

    void Run() override;
    void OnStopRequested() override;
    void writeRows();

    std::ofstream file_;
    std::int32_t channelCount_ = 0;
    // Guards everything below; the writer thread writes outside it.
    std::mutex dataMutex_;
    std::condition_variable rowsQueued_;
    std::vector<std::vector<double>> channels_;
    std::deque<Row> rows_;
    double timeStep_ = 0.0;
    double time_ = 0.0;
};

}  // namespace jov::setup::qor
