#include "gui/scope/TraceLogger.h"

#include <algorithm>

namespace jov::setup::qor {

TraceLogger::~TraceLogger()
{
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
    if (!file_.is_open() || channelCount_ != 0)
        return;
    channelCount_ = static_cast<std::int32_t>(names.size());
    file_ << "Time";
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
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i != 0)
                file_ << ", ";
            file_ << row[i];
        }
        file_ << std::endl;
    }
}

}  // namespace jov::setup::qor
