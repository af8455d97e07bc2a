#pragma once

#include <stdexcept>
#include <string>

namespace jov::persist::motordb::motordbio {

/// Why a motor database file could not be read. The message names the file and, for a damaged
/// file, the line where reading stopped.
class MotorDbFileError : public std::runtime_error {
public:
    enum class Reason {
        NotFound,    ///< no file at the path
        Unreadable,  ///< the file exists but cannot be opened or read
        Damaged,     ///< not a motor database: malformed XML or a wrong structure or value
    };

    MotorDbFileError(Reason reason, long long line, const std::string& message)
        : std::runtime_error(message), reason_(reason), line_(line)
    {}

    Reason GetReason() const noexcept { return reason_; }
    /// The line of the file where the damage was found; 0 when the reason is not damage.
    long long GetLine() const noexcept { return line_; }

private:
    Reason reason_;
    long long line_;
};

}  // namespace jov::persist::motordb::motordbio
