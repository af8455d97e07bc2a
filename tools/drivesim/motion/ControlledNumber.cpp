#include "drivesim/motion/ControlledNumber.h"

#include "drivesim/NumberText.h"

#include <fstream>
#include <limits>

namespace jov::motion::drivesim {

ControlledNumber::ControlledNumber(std::uint32_t value, std::filesystem::path file, std::string what)
    : value_(value), file_(std::move(file)), what_(std::move(what))
{
    std::lock_guard lock(lock_);
    ReadFile();
}

void ControlledNumber::Set(std::uint32_t value)
{
    std::lock_guard lock(lock_);
    value_ = value;
}

std::uint32_t ControlledNumber::Value()
{
    std::lock_guard lock(lock_);
    ReadFile();
    return value_;
}

std::optional<std::string> ControlledNumber::Problem() const
{
    std::lock_guard lock(lock_);
    return problem_;
}

void ControlledNumber::ReadFile()
{
    if (file_.empty())
        return;
    std::error_code error;
    const auto changed = std::filesystem::last_write_time(file_, error);
    if (error) {
        // No file (yet): the value stays as it is until one is written.
        readAt_.reset();
        return;
    }
    if (readAt_ == changed)
        return;
    readAt_ = changed;
    std::ifstream input(file_);
    std::string text;
    unsigned long long value = 0;
    if (!(input >> text) || !ParseUnsigned(text, std::numeric_limits<std::uint32_t>::max(), value)) {
        problem_ = file_.string() + ": holds no " + what_;
        return;
    }
    problem_.reset();
    value_ = static_cast<std::uint32_t>(value);
}

}  // namespace jov::motion::drivesim
