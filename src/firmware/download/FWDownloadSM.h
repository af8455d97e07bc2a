#pragma once

#include "firmware/download/FWDownloadEvents.h"
#include "firmware/download/IFWCallbacks.h"

#include <boost/statechart/state_machine.hpp>

#include <string>

// The firmware-download machine, as its dialog sees it. The states live in
// firmware/download/FWDownloadStates.h, which only the machine's own sources (and its tests)
// include.
namespace jov::motion::host::FWDownload {

struct State_Preparing;

// What the machine knows of the connected drive, taken when the dialog creates it.
struct DriveFacts {
    int communicationInterfaceCode = 0;  // from the drive's configuration version
    std::string bootloaderVersionName;   // the boot-loader version the drive reported
    std::string controlBoardHardwareId;  // the drive's control board, as images name it
};

// One firmware download on one drive. The dialog creates it, calls Start, feeds it events with
// process_event on its user-interface thread and calls terminate before deleting it.
class FWDownloadSM : public sc::state_machine<FWDownloadSM, State_Preparing> {
public:
    FWDownloadSM(IFWCallbacks& callbacks, DriveFacts drive, std::string firmwareFolder, bool hiddenDiagnostics);
    ~FWDownloadSM();

    // Enters the preparing branch, which searches the firmware folder and judges what it finds
    // before returning.
    void Start();

    IFWCallbacks& Callbacks() const { return callbacks_; }
    const DriveFacts& Drive() const { return drive_; }
    const std::string& FirmwareFolder() const { return firmwareFolder_; }

    // The dialog sets this again before every new search.
    bool hiddenDiagnostics;

private:
    IFWCallbacks& callbacks_;
    DriveFacts drive_;
    std::string firmwareFolder_;
};

}  // namespace jov::motion::host::FWDownload
