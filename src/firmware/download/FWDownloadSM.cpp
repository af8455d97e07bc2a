#include "firmware/download/FWDownloadSM.h"

#include "firmware/download/FWDownloadStates.h"

namespace jov::motion::host::FWDownload {

FWDownloadSM::FWDownloadSM(IFWCallbacks& callbacks, DriveFacts drive, std::string firmwareFolder,
                           bool hiddenDiagnostics)
    : hiddenDiagnostics(hiddenDiagnostics), callbacks_(callbacks), drive_(std::move(drive)),
      firmwareFolder_(std::move(firmwareFolder))
{}

FWDownloadSM::~FWDownloadSM()
{
    terminate();
}

void FWDownloadSM::Start()
{
    initiate();
}

}  // namespace jov::motion::host::FWDownload
