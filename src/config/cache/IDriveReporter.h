#pragma once

#include <string>

namespace jov::motion::drive {

/// Where a drive's components report what happened: the session's reporter writes one log line
/// per report and, from level 2 on, also tells the user.
class IDriveReporter {
public:
    static constexpr int kTrace = 0;
    static constexpr int kInfo = 1;
    static constexpr int kWarn = 2;
    static constexpr int kFail = 3;

    virtual ~IDriveReporter() = default;
    virtual void Report(const std::string& source, const std::string& text, int level) = 0;
};

}  // namespace jov::motion::drive
