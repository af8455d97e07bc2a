#include "drivesim/SimulatorLog.h"

namespace jov::motion::drivesim {

SimulatorLog::SimulatorLog(Sink sink) : sink_(std::move(sink))
{}

void SimulatorLog::Write(const std::string& line)
{
    std::lock_guard lock(lock_);
    if (sink_)
        sink_(line);
}

void SimulatorLog::Detail(const std::string& line)
{
    std::lock_guard lock(lock_);
    if (verbose_ && sink_)
        sink_(line);
}

void SimulatorLog::SetVerbose(bool verbose)
{
    std::lock_guard lock(lock_);
    verbose_ = verbose;
}

}  // namespace jov::motion::drivesim
