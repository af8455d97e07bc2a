/*
 * Turns values that arrive channel by channel into timed rows and appends them to a text file from
 * a worker thread. addSample gathers values per channel, moves complete rows to a queue and wakes
 * Run, which drains the queue through writeRows. The mutex covers the gathering and the queue but
 * not the file or the channel count, so open and writeHeader belong before start.
 */
#include "gui/scope/TraceLogger.h"

#include "daq/data/CsvDataWriter.h"

#include <algorithm>

namespace jov::setup::qor {

namespace {
// Row times in ms, to the nanosecond: every sample period is a multiple of 50 us.
constexpr int kTimeDecimals = 6;
}  // namespace

TraceLogger::~TraceLogger()
{
    // Must run here, while the overrides and the members the writer uses still exist.
    StopForDestruction();
}

bool TraceLogger::open(const std::string& path)
{
    if (!file_.is_open())
        file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
}

void TraceLogger::writeHeader(const std::vector<std::string>& names, const std::vector<std::string>& units)
{
    // A zero count means no header yet; addSample drops values until the count is set.
    if (!file_.is_open() || channelCount_ != 0)
        return;
    channelCount_ = static_cast<std::int32_t>(names.size());
    file_ << "Time (ms)";
    for (std::size_t i = 0; i < names.size(); ++i)
        file_ << ", " << names[i] << " (" << (i < units.size() ? units[i] : std::string()) << ")";
    file_ << std::endl;
}

void TraceLogger::setTimeStep(double ms)
{
    std::lock_guard lock(dataMutex_);
    timeStep_ = ms;
    time_ = 0.0;
}

void TraceLogger::start()
{
    Start();
}

void TraceLogger::addSample(double value, std::int32_t channel)
{
    if (!file_.is_open() || channel < 0 || channel >= channelCount_)
        return;
    std::lock_guard lock(dataMutex_);
    channels_.resize(static_cast<std::size_t>(channelCount_));
    channels_[static_cast<std::size_t>(channel)].push_back(value);
    const std::size_t length = channels_.front().size();
    // With two channels and a step of 0.5, values 1 and 2 for channel 0 and then 3 and 4 for
    // channel 1 complete nothing until the 4, which forms the rows {0, 1, 3} and {0.5, 2, 4}.
    if (length == 0 || std::any_of(channels_.begin(), channels_.end(),
                                   [length](const std::vector<double>& queue) { return queue.size() != length; }))
        return;
    for (std::size_t r = 0; r < length; ++r) {
        Row row{time_};
        time_ += timeStep_;
        for (const std::vector<double>& queue : channels_)
            row.push_back(queue[r]);
        rows_.push_back(std::move(row));
    }
    for (std::vector<double>& queue : channels_)
        queue.clear();
    rowsQueued_.notify_one();
}

void TraceLogger::restart()
{
    // Rows already queued stay and are still written with their old times.
    std::lock_guard lock(dataMutex_);
    time_ = 0.0;
    for (std::vector<double>& queue : channels_)
        queue.clear();
}

void TraceLogger::Run()
{
    while (IsRunning()) {
        {
            std::unique_lock lock(dataMutex_);
            rowsQueued_.wait(lock, [this] { return !rows_.empty() || !IsRunning(); });
        }
        writeRows();
    }
    // Rows queued right before the stop still reach the file.
    writeRows();
}

void TraceLogger::OnStopRequested()
{
    // Holding the mutex keeps the notification from falling between the writer's check of its
    // condition and its sleep, where it would be lost.
    std::lock_guard lock(dataMutex_);
    rowsQueued_.notify_all();
}

void TraceLogger::writeRows()
{
    for (;;) {
        Row row;
        {
            std::lock_guard lock(dataMutex_);
            if (rows_.empty())
                return;
            row = std::move(rows_.front());
            rows_.pop_front();
        }
        // The time is written exactly, whatever the length of the capture; the values with the
        // stream's six significant digits.
        file_ << motion::host::DataAcquisition::CsvNumberText(row.front(), kTimeDecimals);
        for (std::size_t i = 1; i < row.size(); ++i)
            file_ << ", " << row[i];
        file_ << std::endl;
    }
}

}  // namespace jov::setup::qor
