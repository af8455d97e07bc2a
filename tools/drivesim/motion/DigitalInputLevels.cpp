/*
 * Keeps the digital input levels behind a lock and looks at an optional control file each time
 * they are asked for. Set and the file write the same value, so whichever was taken in last holds.
 */
#include "drivesim/motion/DigitalInputLevels.h"

#include "drivesim/NumberText.h"

#include <fstream>
#include <limits>

namespace jov::motion::drivesim {

DigitalInputLevels::DigitalInputLevels(std::uint32_t levels, std::filesystem::path file)
    : levels_(levels), file_(std::move(file))
{
    std::lock_guard lock(lock_);
    ReadFile();
}

void DigitalInputLevels::Set(std::uint32_t levels)
{
    std::lock_guard lock(lock_);
    levels_ = levels;
}

std::uint32_t DigitalInputLevels::Levels()
{
    std::lock_guard lock(lock_);
    ReadFile();
    return levels_;
}

std::optional<std::string> DigitalInputLevels::Problem() const
{
    std::lock_guard lock(lock_);
    return problem_;
}

void DigitalInputLevels::ReadFile()
{
    if (file_.empty())
        return;
    std::error_code error;
    const auto changed = std::filesystem::last_write_time(file_, error);
    if (error) {
        // No file (yet): the levels stay as they are until one is written.
        readAt_.reset();
        return;
    }
    // An unchanged write time skips the parse, so levels given through Set hold until the file is
    // written again.
    if (readAt_ == changed)
        return;
    // Noted before the parse: text that does not parse is tried once, and its problem and the
    // former levels stand until the file changes.
    readAt_ = changed;
    std::ifstream input(file_);
    std::string text;
    unsigned long long levels = 0;
    if (!(input >> text) || !ParseUnsigned(text, std::numeric_limits<std::uint32_t>::max(), levels)) {
        problem_ = file_.string() + ": holds no input levels (one number, e.g. 0x05 for inputs 1 and 3 high)";
        return;
    }
    problem_.reset();
    levels_ = static_cast<std::uint32_t>(levels);
}

}  // namespace jov::motion::drivesim
