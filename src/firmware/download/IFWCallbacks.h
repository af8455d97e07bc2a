#pragma once

#include "firmware/IFirmwareFile.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host::FWDownload {

// What the firmware-download machine tells its dialog. The dialog outlives the machine; the
// machine never deletes it.
class IFWCallbacks {
public:
    // A line for the user.
    virtual void LogMessage(const std::string& text) = 0;
    // A line shown only with the hidden diagnostic features on.
    virtual void LogVerbose(const std::string& text) = 0;
    // The list of packages and the selection are to be forgotten.
    virtual void ClearFirmwareList() = 0;
    // Offers the compatible packages; the choice comes back as Event_FirmwareSelected.
    virtual void ShowFirmwareFiles(const std::vector<std::shared_ptr<const IFirmwareFile>>& packages,
                                   const std::string& folder) = 0;
    virtual void DownloadFinished() = 0;
    virtual void RequestUserDecision(std::uint32_t decision) = 0;
    virtual void ReportPreCheckResult(std::int32_t failure) = 0;
    virtual void ReportProgress(std::int32_t percent) = 0;

protected:
    ~IFWCallbacks() = default;
};

// Writes an exception the download caught and handled as verbose lines (shown only with the
// hidden diagnostic features on).
void LogCaught(const std::function<void(const std::string&)>& verbose, const std::exception& error);
inline void LogCaught(IFWCallbacks& callbacks, const std::exception& error)
{
    LogCaught([&callbacks](const std::string& text) { callbacks.LogVerbose(text); }, error);
}

}  // namespace jov::motion::host::FWDownload
