#include "firmware/download/FWDownloadStates.h"

#include "comm/ClearEventHistories.h"
#include "comm/EventHistoryMessages.h"
#include "comm/IDriveConnector.h"
#include "comm/ObjectRequester.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/VersionDecoding.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"

#include <optional>
#include <stdexcept>

// The restoring branch: after the last image the drive restarts into its new firmware, gets
// its project back, stores it and has its event histories cleared.
namespace jov::motion::host::FWDownload {

namespace {

// The machine's callbacks as the event-history clearing's log.
class DownloadLog : public IDownloadLog {
public:
    explicit DownloadLog(IFWCallbacks& callbacks) : callbacks_(callbacks) {}
    void LogMessage(const std::string& text) override { callbacks_.LogMessage(text); }
    void LogVerbose(const std::string& text) override { callbacks_.LogVerbose(text); }

private:
    IFWCallbacks& callbacks_;
};

bool RebootToMainMode(FWDownloadSM& machine)
{
    IFWCallbacks& callbacks = machine.Callbacks();
    if (!machine.TransitionToMode(DriveMode::Main))
        return false;
    drive::IDriveConnector& connector = machine.GetDriveConnector();
    try {
        // Connecting reads the drive's identity again: the new firmware's version is installed.
        if (!connector.Disconnect() || !connector.Connect())
            return false;
        machine.NoteRunsNewFirmware(true);
        comm::ObjectRequester requester = machine.GetObjectRequester();
        Messages::RW_AccessControl access(FWDownloadSM::kFullWriteAccessMode);
        if (auto error = requester.Execute(&access)) {
            callbacks.LogMessage("Failed Setting Write Access Control.");
            callbacks.LogVerbose("Error: " + error->GetText());
            return false;
        }
        callbacks.LogVerbose("Successfully Set Write Access Mode to " +
                             std::to_string(FWDownloadSM::kFullWriteAccessMode));
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(callbacks, error);
        callbacks.LogMessage("Failed Reboot to Main Mode.");
        return false;
    }
}

// Whether the drive runs the firmware just written, by the protocol version it reported on
// connecting; the user is told when it does not.
bool RunsDownloadedVersion(FWDownloadSM& machine, const FirmwareVersion& written)
{
    drive::config::ProtocolVersionDescriptor expected;
    std::string error;
    const drive::config::ConfigVersion* version = machine.GetHostResources().GetConfigVersion();
    if (!drive::config::DecodeProtocolVersion(written.Packed(), expected, error) || expected.index < 0) {
        machine.Callbacks().LogVerbose(error);
        return true;  // the project step reports a version no drive speaks
    }
    if (version != nullptr && version->GetProtocol().index == expected.index)
        return true;
    machine.Callbacks().LogMessage("After the restart the drive reports protocol version " +
                                   (version != nullptr ? version->GetProtocol().name : std::string("(none)")) +
                                   ", not " + expected.name + " of the downloaded firmware.");
    return false;
}

bool DownloadProject(FWDownloadSM& machine, const std::string& firmwareName, const FirmwareVersion& firmwareVersion)
{
    IFWCallbacks& callbacks = machine.Callbacks();
    try {
        if (machine.Drive().inBootLoader) {
            // Nothing of the drive was read while it ran its boot loader: writing the host's cache
            // would overwrite the drive's own settings with what it never held.
            callbacks.LogMessage("The drive ran its boot loader: it keeps the settings it holds, no project is "
                                 "written to it.");
        } else {
            callbacks.LogMessage("Downloading Project...");
            if (machine.GetDriveController().Restore(true) == 0) {
                callbacks.LogMessage("Failed to Download project.");
                return false;
            }
        }
        drive::config::ProtocolVersionDescriptor protocol;
        std::string error;
        if (!drive::config::DecodeProtocolVersion(firmwareVersion.Packed(), protocol, error) || protocol.index < 0) {
            callbacks.LogVerbose(error);
            return false;
        }
        if (!machine.UpdateFirmwareName(firmwareName, protocol.index)) {
            callbacks.LogMessage("Failed to Update Firmware Name in Drive.");
            return false;
        }
        callbacks.LogMessage(machine.Drive().inBootLoader ? "Successfully recorded the firmware name in the drive."
                                                          : "Successfully Downloaded project.");
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(callbacks, error);
        callbacks.LogMessage("Failed to Download project.");
        return false;
    }
}

bool StoreProjectToNVM(FWDownloadSM& machine)
{
    IFWCallbacks& callbacks = machine.Callbacks();
    if (machine.Drive().inBootLoader) {
        // No project was written: what the drive stored before is what it holds, and the host
        // holds nothing of its storage areas to write with a store.
        callbacks.LogMessage("Nothing to store: the drive keeps the settings it stored.");
        return true;
    }
    try {
        callbacks.LogMessage("Storing Project to NVM...");
        if (machine.GetDriveController().StoreConfiguration()) {
            callbacks.LogMessage("Successfully Stored Project to NVM.");
            return true;
        }
        callbacks.LogMessage("Failed to Store Project to NVM.");
        return false;
    } catch (const std::runtime_error& error) {
        LogCaught(callbacks, error);
        callbacks.LogMessage("Failed to Store Project to NVM.");
        return false;
    }
}

}  // namespace

State_Restoring::State_Restoring(my_context context) : Base(context, "Restoring")
{
    outermost_context().Callbacks().ReportProgress(66);
}

sc::result State_Restoring::react(const Event_DownloadComplete& event)
{
    firmwareName = event.firmwareName;
    firmwareVersion = event.firmwareVersion;
    downloadComplete = true;
    return discard_event();
}

State_RebootDrive::State_RebootDrive(my_context context) : Base(context, "Reboot Drive")
{
    outermost_context().Callbacks().ReportProgress(70);
    if (RebootToMainMode(outermost_context()))
        post_event(Event_RebootSucceeded());
    else
        post_event(Event_RebootFailed(0));
}

sc::result State_RebootDrive::react(const Event_RebootSucceeded&)
{
    // The name and version of the firmware arrived before this event.
    const State_Restoring& restoring = context<State_Restoring>();
    if (restoring.downloadComplete && !RunsDownloadedVersion(outermost_context(), restoring.firmwareVersion)) {
        outermost_context().NoteRunsNewFirmware(false);
        return transit<State_RebootDriveFailed>();
    }
    return transit<State_DownloadProject>();
}

State_DownloadProject::State_DownloadProject(my_context entered) : Base(entered, "Download Project")
{
    outermost_context().Callbacks().ReportProgress(75);
    const State_Restoring& restoring = context<State_Restoring>();
    if (DownloadProject(outermost_context(), restoring.firmwareName, restoring.firmwareVersion))
        post_event(Event_DownloadProjectSucceeded());
    else
        post_event(Event_DownloadProjectFailed());
}

State_StoreToNVM::State_StoreToNVM(my_context context) : Base(context, "Store To NVM")
{
    outermost_context().Callbacks().ReportProgress(90);
    if (StoreProjectToNVM(outermost_context()))
        post_event(Event_StoreToNVMSucceeded());
    else
        post_event(Event_StoreToNVMFailed());
}

State_ClearAllEvents::State_ClearAllEvents(my_context context) : Base(context, "Clear All Events")
{
    FWDownloadSM& machine = outermost_context();
    IFWCallbacks& callbacks = machine.Callbacks();
    callbacks.ReportProgress(95);
    std::optional<comm::ObjectRequester> requester;
    DownloadLog log(callbacks);
    const bool cleared = ClearEventHistories(
        [&]() -> comm::IMessageExecutor& {
            requester.emplace(machine.GetObjectRequester());
            return *requester;
        },
        log);
    if (cleared) {
        callbacks.LogMessage("Successfully Reset Events.");
        post_event(Event_ProcessSuccess());
    } else {
        callbacks.LogMessage("Failed Reset Events.");
        post_event(Event_ResetEventsFailed());
    }
}

State_Complete::State_Complete(my_context context) : Base(context, "Complete")
{
    outermost_context().Callbacks().DownloadFinished();
}

State_CompleteWithError::State_CompleteWithError(my_context context) : Base(context, "Complete With Error")
{
    // Only a drive that came back running the new firmware had a successful download.
    outermost_context().Callbacks().LogMessage(
        outermost_context().RunsNewFirmware()
            ? "The firmware download succeeded, but restoring the previous project failed."
            : "The firmware download failed: the drive did not come back running the firmware written to it.");
}

}  // namespace jov::motion::host::FWDownload
