#pragma once

#include "firmware/download/FWDownloadEvents.h"
#include "firmware/download/IFWCallbacks.h"

#include <boost/statechart/state_machine.hpp>

#include <chrono>
#include <string>

// The firmware-download machine, as its dialog sees it. The states live in
// firmware/download/FWDownloadStates.h, which only the machine's own sources (and its tests)
// include.
namespace jov::motion::drive {
class IDriveConnector;
}
namespace jov::motion::drive::config {
class CacheEditor;
}
namespace jov::motion::host {
class ChannelResources;
class DriveController;
class HostResources;
}  // namespace jov::motion::host
namespace jov::motion::host::comm {
class ObjectRequester;
}

namespace jov::motion::host::FWDownload {

struct State_Preparing;

// What the machine knows of the connected drive, taken when the dialog creates it.
struct DriveFacts {
    int communicationInterfaceCode = 0;  // from the drive's configuration version
    std::string bootloaderVersionName;   // the boot-loader version the drive reported
    std::string controlBoardHardwareId;  // the drive's control board, as images name it
    // The drive runs its boot loader (a download was interrupted): it reports no network and
    // holds no firmware to compare with, and its configuration was never read into the host.
    bool inBootLoader = false;
};

// The modes the machine switches the drive into.
enum class DriveMode : int { Bootloader = 0, UpdaterExecuter = 1, Main = 2 };

// The pre-download check's findings.
enum PreCheckResult : std::int32_t {
    kPreCheckPassed = 0,
    kPreCheckUnknownVersion = 1,  // the Main 1 image names no protocol version this program knows
    kPreCheckMotionComments = 2,  // crossing to protocol 17 or later with 2048 bytes or more in storage area 0
    kPreCheckDowngrade = 3,       // the new protocol version is older than the drive's
};

// The questions the download-error state asks the user (RequestUserDecision).
enum UserDecision : std::uint32_t {
    kDecisionGiveUp = 0,            // nothing to go on with
    kDecisionResumeBootloader = 1,  // the switch into the boot loader failed
    kDecisionResumeMain = 2,        // the switch into the updater or the main firmware failed
    kDecisionRebootKind2 = 3,
    kDecisionRestart = 4,  // a request failed: power-cycle the drive and write everything again
};

// Where a download stands once the machine has returned from the event that started it.
enum class DownloadOutcome {
    Selecting,          // back at the choice of a package (the download was cancelled)
    NotStarted,         // stopped before the drive was told to restart: the drive is unchanged
    Failed,             // stopped after the drive restarted for the download
    NotRunning,         // the firmware is written, but the drive did not come back running it
    Complete,           // the firmware is written and the project restored
    CompleteWithError,  // the firmware is written and runs, restoring the project failed
};

// One firmware download on one drive. The dialog creates it, calls Start, feeds it events with
// process_event, one at a time (the download's on a thread of its own), and calls terminate
// before deleting it. Every drive access goes through the drive's host resources on link 1;
// without them the accessors throw.
class FWDownloadSM : public sc::state_machine<FWDownloadSM, State_Preparing> {
public:
    static constexpr int kLink = 1;
    // The drive's full write access, written to the access-control word after the reboot.
    static constexpr std::uint16_t kFullWriteAccessMode = 0x000F;
    // The command words of the mode change (0x2088/2), which the drive's firmware checks:
    // "BOOT", "UPDT" and "MAIN" in ASCII.
    static constexpr std::uint32_t kBootloaderCommand = 0x424F4F54;
    static constexpr std::uint32_t kUpdaterCommand = 0x55504454;
    static constexpr std::uint32_t kMainCommand = 0x4D41494E;

    FWDownloadSM(IFWCallbacks& callbacks, HostResources* hostResources, DriveFacts drive, std::string firmwareFolder,
                 bool hiddenDiagnostics);
    ~FWDownloadSM();

    // Enters the preparing branch, which searches the firmware folder and judges what it finds
    // before returning.
    void Start();

    IFWCallbacks& Callbacks() const { return callbacks_; }
    const DriveFacts& Drive() const { return drive_; }
    const std::string& FirmwareFolder() const { return firmwareFolder_; }

    // Each logs its failure text verbosely and throws std::runtime_error with it.
    HostResources& GetHostResources();
    DriveController& GetDriveController();
    drive::IDriveConnector& GetDriveConnector();
    ChannelResources& GetChannelResources();
    comm::ObjectRequester GetObjectRequester();
    drive::config::CacheEditor& GetCacheEditor();

    // Re-opens link 1; true when it opened.
    bool RestartCommInterface();
    // The drive's operation mode: byte 0 of 0x2088/1, read as a plain operation mode or, with
    // `combined`, as a combined one. False after logging.
    bool ReadOperationMode(int& mode, bool combined);
    // Switches the drive into the mode and waits for it to come back; true when it runs there.
    bool TransitionToMode(DriveMode target);
    // The value the drive reports in the mode, by its boot-loader command set.
    int ExpectedOperationMode(DriveMode target);
    // Writes the firmware name into the cache where the protocol version keeps it and sends it.
    // False when the name does not fit or cannot be written or sent.
    bool UpdateFirmwareName(const std::string& name, int protocolIndex);

    // Queues an event behind the one being processed: how the dialog answers a question the
    // machine asks from inside a reaction (process_event must not be called then).
    void PostEvent(const sc::event_base& event) { post_event(event); }
    // The transition action of a state that passes the event it leaves on to the state it enters.
    template <class Event>
    void PassOn(const Event& event)
    {
        post_event(event);
    }

    DownloadOutcome Outcome() const;
    // Whether the drive answered in its main firmware after the download's last restart, running
    // the version just written.
    void NoteRunsNewFirmware(bool runs) { runsNewFirmware_ = runs; }
    bool RunsNewFirmware() const { return runsNewFirmware_; }

    // How long a mode switch waits before each of its two reconnection attempts.
    void SetReconnectWait(std::chrono::milliseconds wait) { reconnectWait_ = wait; }

    // The dialog sets this again before every new search.
    bool hiddenDiagnostics;

private:
    [[noreturn]] void Fail(const std::string& text);

    IFWCallbacks& callbacks_;
    HostResources* hostResources_;
    DriveFacts drive_;
    std::string firmwareFolder_;
    std::chrono::milliseconds reconnectWait_{4000};
    // The drive acknowledged a mode change: it restarted for this download.
    bool driveRestarted_ = false;
    bool runsNewFirmware_ = false;
};

}  // namespace jov::motion::host::FWDownload
