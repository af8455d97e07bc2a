#pragma once

#include "firmware/IFirmwareFile.h"

#include <cstdint>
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

}  // namespace jov::motion::host::FWDownload
