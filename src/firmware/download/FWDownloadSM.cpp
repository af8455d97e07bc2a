#include "firmware/download/FWDownloadSM.h"

#include "config/cache/ObjectIds.h"
#include "firmware/download/FWDownloadStates.h"

#include "comm/FirmwareMessages.h"
#include "comm/IDriveConnector.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "storage/StorageCacheForms.h"

#include <stdexcept>
#include <thread>

namespace jov::motion::host::FWDownload {

namespace {

// Object 37 (user data) parameter 1 holds the firmware name up to protocol index 14.
using jov::motion::drive::config::kUserData;
constexpr int kUserDataNameParameter = 1;
constexpr int kLastUserDataNameIndex = 14;
constexpr int kReconnectAttempts = 2;
// Boot loaders of the command sets with these indexes (0x0201, 0x0300) report the combined
// operation mode.
constexpr int kFirstCombinedModeCommandSet = 4;
constexpr int kMainMode = 4;

const char* NameOf(DriveMode target)
{
    switch (target) {
        case DriveMode::Bootloader: return "Bootloader";
        case DriveMode::UpdaterExecuter: return "Updater Executer";
        case DriveMode::Main: return "Main";
    }
    return "";
}

std::uint32_t CommandOf(DriveMode target)
{
    switch (target) {
        case DriveMode::Bootloader: return FWDownloadSM::kBootloaderCommand;
        case DriveMode::UpdaterExecuter: return FWDownloadSM::kUpdaterCommand;
        case DriveMode::Main: return FWDownloadSM::kMainCommand;
    }
    return 0;
}

}  // namespace

FWDownloadSM::FWDownloadSM(IFWCallbacks& callbacks, HostResources* hostResources, DriveFacts drive,
                           std::string firmwareFolder, bool hiddenDiagnostics)
    : hiddenDiagnostics(hiddenDiagnostics), callbacks_(callbacks), hostResources_(hostResources),
      drive_(std::move(drive)), firmwareFolder_(std::move(firmwareFolder))
{}

FWDownloadSM::~FWDownloadSM()
{
    terminate();
}

void FWDownloadSM::Start()
{
    driveRestarted_ = false;
    runsNewFirmware_ = false;
    initiate();
}

DownloadOutcome FWDownloadSM::Outcome() const
{
    if (state_cast<const State_Complete*>() != nullptr)
        return DownloadOutcome::Complete;
    // A drive that did not answer in its new firmware is no download done, whatever was written.
    if (state_cast<const State_CompleteWithError*>() != nullptr)
        return runsNewFirmware_ ? DownloadOutcome::CompleteWithError : DownloadOutcome::NotRunning;
    if (state_cast<const State_Preparing*>() != nullptr)
        return DownloadOutcome::Selecting;
    return driveRestarted_ ? DownloadOutcome::Failed : DownloadOutcome::NotStarted;
}

void FWDownloadSM::Fail(const std::string& text)
{
    callbacks_.LogVerbose(text);
    throw std::runtime_error(text);
}

void LogCaught(const std::function<void(const std::string&)>& verbose, const std::exception& error)
{
    verbose("Caught std::runtime_error");
    verbose(std::string("Error Message: ") + error.what());
}

HostResources& FWDownloadSM::GetHostResources()
{
    if (hostResources_ == nullptr)
        Fail("HostResources is nullptr.");
    return *hostResources_;
}

DriveController& FWDownloadSM::GetDriveController()
{
    DriveController* controller = GetHostResources().GetController();
    if (controller == nullptr)
        Fail("IDataRequestor is nullptr.");
    return *controller;
}

drive::IDriveConnector& FWDownloadSM::GetDriveConnector()
{
    drive::IDriveConnector* connector = GetDriveController().GetConnector(kLink);
    if (connector == nullptr)
        Fail("IDriveConnector is nullptr.");
    return *connector;
}

ChannelResources& FWDownloadSM::GetChannelResources()
{
    ChannelResources* link = GetHostResources().GetLink(kLink);
    if (link == nullptr)
        Fail("ChannelResources is nullptr.");
    return *link;
}

comm::ObjectRequester FWDownloadSM::GetObjectRequester()
{
    return GetChannelResources().CreateRequester();
}

drive::config::CacheEditor& FWDownloadSM::GetCacheEditor()
{
    drive::config::CacheEditor* editor = GetHostResources().GetCacheEditor();
    if (editor == nullptr)
        Fail("CacheEditor is nullptr.");
    return *editor;
}

bool FWDownloadSM::RestartCommInterface()
{
    const bool reopened = GetDriveConnector().Reopen();
    callbacks_.LogMessage(reopened ? "Successfully Restarted Comm Interface." : "Failed Restart Interface.");
    return reopened;
}

bool FWDownloadSM::ReadOperationMode(int& mode, bool combined)
{
    try {
        GetHostResources();
        comm::ObjectRequester requester = GetObjectRequester();
        Messages::RO_OperationMode message;
        if (auto error = requester.Execute(&message)) {
            callbacks_.LogMessage("Failed Reading Operational Mode.");
            callbacks_.LogVerbose("Error: " + error->GetText());
            return false;
        }
        mode = combined ? message.GetCombinedOperationMode() : message.GetOperationMode();
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(callbacks_, error);
        return false;
    }
}

int FWDownloadSM::ExpectedOperationMode(DriveMode target)
{
    if (target == DriveMode::Main)
        return kMainMode;
    const drive::config::ConfigVersion* version = GetHostResources().GetConfigVersion();
    const int commandSet = version != nullptr ? version->GetBootloader().index : -1;
    return commandSet >= kFirstCombinedModeCommandSet ? 2 : 1;
}

bool FWDownloadSM::TransitionToMode(DriveMode target)
{
    const std::string name = NameOf(target);
    const std::string succeeded = "Successfully Transitioned to " + name + " Mode.";
    const std::string failed = "Failed Transition to " + name + " Mode.";
    const int expected = ExpectedOperationMode(target);
    const drive::config::ConfigVersion* version = GetHostResources().GetConfigVersion();
    const bool combined = version != nullptr && version->GetBootloader().index >= kFirstCombinedModeCommandSet;
    try {
        int mode = -1;
        // The updater is always started afresh: it runs the image just written.
        if (target != DriveMode::UpdaterExecuter && ReadOperationMode(mode, combined) && mode == expected) {
            callbacks_.LogMessage(succeeded);
            return true;
        }
        {
            comm::ObjectRequester requester = GetObjectRequester();
            Messages::WO_EnterExitBLMode message(CommandOf(target));
            if (auto error = requester.Execute(&message)) {
                callbacks_.LogMessage(failed);
                callbacks_.LogVerbose("Error: " + error->GetText());
                return false;
            }
        }
        driveRestarted_ = true;
        // The drive restarts into the mode and drops the link meanwhile.
        bool back = false;
        for (int attempt = 1; attempt <= kReconnectAttempts && !back; ++attempt) {
            std::this_thread::sleep_for(reconnectWait_);
            callbacks_.LogMessage("Reconnect Attempt: " + std::to_string(attempt));
            back = RestartCommInterface() && ReadOperationMode(mode, combined);
        }
        if (!back) {
            callbacks_.LogMessage(failed);
            return false;
        }
        if (mode != expected) {
            callbacks_.LogVerbose("Expected to be in " + name +
                                  " Mode, but instead read Operation Mode: " + std::to_string(mode) + ".");
            return false;
        }
        callbacks_.LogMessage(succeeded);
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(callbacks_, error);
        callbacks_.LogMessage(failed);
        return false;
    }
}

bool FWDownloadSM::UpdateFirmwareName(const std::string& name, int protocolIndex)
{
    namespace ft = FileTransfer;
    try {
        drive::config::CacheEditor& editor = GetCacheEditor();
        comm::ObjectRequester requester = GetObjectRequester();
        const bool inRecord = protocolIndex > kLastUserDataNameIndex;
        const int objectId = inRecord ? ft::kFileTransferStructsObjectId : kUserData;
        const int parameterId = !inRecord                                     ? kUserDataNameParameter
                                : protocolIndex < ft::kFirstVer2ProtocolIndex ? ft::kUserStorageParameter
                                                                              : ft::kSharedStorageParameter;
        // The name is one field of a record the drive keeps. After a boot loader the host holds
        // nothing of the drive's: the record is read from it first, so that only its name changes.
        if (inRecord && drive_.inBootLoader && !requester.TransferParameter(objectId, parameterId, true, true))
            return false;
        bool written = false;
        if (!inRecord) {
            written = editor.setValue<std::string>(kUserData, kUserDataNameParameter, name);
        } else if (parameterId == ft::kUserStorageParameter) {
            written = ft::ModifyUserStorage(editor, [&name](ft::QORDataStorage_User_DataStruct& record) {
                return ft::SetText32(record.FirmwareName, name);
            });
        } else {
            written = ft::ModifySharedStorage(
                editor, [&name](ft::QORSharedStorage_DataStruct& record) { return record.FirmwareName.SetUtf8(name); });
        }
        if (!written)
            return false;
        return requester.TransferParameter(objectId, parameterId, false, true);
    } catch (const std::runtime_error& error) {
        // A name that was not written is no success.
        LogCaught(callbacks_, error);
        return false;
    }
}

}  // namespace jov::motion::host::FWDownload
