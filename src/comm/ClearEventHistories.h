#pragma once

#include "comm/IMessageExecutor.h"

#include <functional>
#include <string>

namespace jov::motion::host {

// Where a firmware-download step reports: lines the user always sees, and
// verbose lines shown only with verbose logging.
class IDownloadLog {
public:
    virtual void LogMessage(const std::string& text) = 0;
    virtual void LogVerbose(const std::string& text) = 0;

protected:
    ~IDownloadLog() = default;
};

// Gives the request handle of the drive's link; throws std::runtime_error when
// the drive has no link.
using RequesterSource = std::function<comm::IMessageExecutor&()>;

// Clears the drive's six event histories after a firmware was stored, in the
// order action status, drive protection, drive status 1, 2, 3, system
// protection; stops at the first failure. True when all six were cleared.
bool ClearEventHistories(const RequesterSource& requester, IDownloadLog& log);

}  // namespace jov::motion::host
