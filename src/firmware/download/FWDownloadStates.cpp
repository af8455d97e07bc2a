#include "firmware/download/FWDownloadStates.h"

#include "firmware/FirmwareSearch.h"
#include "firmware/PackageEvaluation.h"
#include "firmware/download/ImageTransfer.h"

#include "comm/FirmwareMessages.h"
#include "comm/ObjectRequester.h"
#include "config/version/VersionDecoding.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"

#include <functional>
#include <stdexcept>

namespace jov::motion::host::FWDownload {

StateLines::StateLines(IFWCallbacks& callbacks, std::string words) : callbacks_(callbacks), words_(std::move(words))
{
    callbacks_.LogVerbose("Entering " + words_ + " State.");
}

StateLines::~StateLines()
{
    callbacks_.LogVerbose("Exiting " + words_ + " State.");
}

// --- Preparing ---

State_Preparing::State_Preparing(my_context context) : Base(context, "Preparing")
{
    outermost_context().Callbacks().ReportProgress(10);
}

State_InitializingPrep::State_InitializingPrep(my_context context) : Base(context, "Initializing Preparation")
{
    post_event(Event_SearchUpdated(std::filesystem::path(outermost_context().FirmwareFolder())));
}

sc::result State_SearchingForFirmware::react(const Event_SearchUpdated& event)
{
    IFWCallbacks& callbacks = outermost_context().Callbacks();
    folder = event.folder;
    callbacks.LogMessage("Searching Directory " + folder.string());
    try {
        FindFirmwareFiles(folder, paths);
        callbacks.LogMessage("Found " + std::to_string(paths.size()) + " Firmware Files.");
    } catch (const std::filesystem::filesystem_error& error) {
        callbacks.LogMessage(std::string("Caught exception while searching for file. Error: ") + error.what());
        paths.clear();
    }
    if (paths.empty()) {
        post_event(Event_NoFirmwareFound());
        return discard_event();
    }
    post_event(Event_FirmwareFound(paths));
    return transit<State_EvaluatingFirmware>();
}

sc::result State_EvaluatingFirmware::react(const Event_FirmwareFound& event)
{
    FWDownloadSM& machine = outermost_context();
    const DriveFacts& drive = machine.Drive();
    EvaluationContext context;
    context.communicationInterfaceCode = drive.communicationInterfaceCode;
    context.bootloaderVersionName = drive.bootloaderVersionName;
    context.controlBoardHardwareId = drive.controlBoardHardwareId;
    context.inBootLoader = drive.inBootLoader;
    context.hiddenDiagnostics = machine.hiddenDiagnostics;
    context.logMessage = [&machine](const std::string& line) { machine.Callbacks().LogMessage(line); };

    PackageEvaluation evaluation = EvaluatePackages(event.paths, context);
    compatiblePackages = std::move(evaluation.compatiblePackages);
    if (compatiblePackages.empty()) {
        post_event(Event_NoFirmwareFound());
        return discard_event();
    }
    post_event(Event_ValidFirmwareFound(compatiblePackages, evaluation.folder));
    return transit<State_SelectingFirmware>();
}

State_NoValidFirmware::State_NoValidFirmware(my_context context) : Base(context, "No Valid Firmware")
{
    IFWCallbacks& callbacks = outermost_context().Callbacks();
    callbacks.LogMessage("No Valid Firmware Found Provide an Alternative File Path.");
    callbacks.ClearFirmwareList();
}

sc::result State_SelectingFirmware::react(const Event_ValidFirmwareFound& event)
{
    packages = event.packages;
    folder = event.folder;
    outermost_context().Callbacks().ShowFirmwareFiles(packages, folder);
    return discard_event();
}

// --- Downloading ---

namespace {

// The drive's link for the image transfer and the restore steps.
TransferLog LogOf(IFWCallbacks& callbacks)
{
    return {[&callbacks](const std::string& line) { callbacks.LogMessage(line); },
            [&callbacks](const std::string& line) { callbacks.LogVerbose(line); }};
}

// Runs one step of the image transfer on the drive's link: false when it failed or threw (logged).
bool RunTransferStep(FWDownloadSM& machine, const std::function<bool(comm::ObjectRequester&, const TransferLog&)>& step)
{
    try {
        comm::ObjectRequester requester = machine.GetObjectRequester();
        return step(requester, LogOf(machine.Callbacks()));
    } catch (const std::runtime_error& error) {
        LogCaught(machine.Callbacks(), error);
        return false;
    }
}

// The protocol-version index a firmware version names; -1 when it names none.
int ProtocolIndexOf(const FirmwareVersion& version, std::string* error = nullptr)
{
    drive::config::ProtocolVersionDescriptor protocol;
    std::string text;
    if (!drive::config::DecodeProtocolVersion(version.Packed(), protocol, text) || protocol.index < 0) {
        if (error != nullptr)
            *error = text;
        return -1;
    }
    return protocol.index;
}

// The first protocol index whose drives keep motion-engine comments outside storage area 0.
constexpr int kFirstSeparateCommentsIndex = 17;
constexpr int kCommentsAreaLimit = 2048;

}  // namespace

State_Downloading::State_Downloading(my_context context) : Base(context, "Downloading")
{
    outermost_context().Callbacks().ReportProgress(33);
}

sc::result State_Downloading::react(const Event_FirmwareSelected& event)
{
    package = event.package;
    main1Image = event.main1Image;
    main2Image = event.main2Image;
    bootloaderImage = event.bootloaderImage;
    core2BootloaderImage.reset();
    return discard_event();
}

State_InitializeDownload::State_InitializeDownload(my_context context) : Base(context, "Initialize Download")
{
    post_event(Event_RunPreCheck());
}

sc::result State_InitializeDownload::react(const Event_RunPreCheck& event)
{
    IFWCallbacks& callbacks = outermost_context().Callbacks();
    const State_Downloading& downloading = context<State_Downloading>();
    const std::shared_ptr<const FileIFF> images[] = {downloading.bootloaderImage, downloading.main1Image,
                                                     downloading.main2Image};
    bool anyImage = false;
    std::string refusal;
    for (const auto& image : images) {
        if (image) {
            anyImage = true;
            if (refusal.empty()) {
                refusal = CheckImageForTransfer(*image);
            }
        }
    }
    if (!anyImage) {
        refusal = "No firmware image was chosen.";
    }
    if (!refusal.empty()) {
        callbacks.LogMessage(refusal);
        callbacks.LogMessage("The firmware was not downloaded; the drive keeps its present firmware.");
        post_event(Event_DownloadFailed());
        return discard_event();
    }
    post_event(event);
    return transit<State_PreDownloadCheck>();
}

sc::result State_PreDownloadCheck::react(const Event_RunPreCheck&)
{
    FWDownloadSM& machine = outermost_context();
    machine.Callbacks().LogMessage("Running Pre-Download Check.");
    const State_Downloading& downloading = context<State_Downloading>();
    const int present = machine.GetHostResources().GetProtocolIndex();
    int next = present;
    std::int32_t result = kPreCheckPassed;
    if (downloading.main1Image) {
        next = ProtocolIndexOf(downloading.main1Image->GetHeader().firmwareVersion);
        if (next < 0)
            result = kPreCheckUnknownVersion;
    }
    // A boot loader runs no firmware to downgrade and holds no motion-engine comments to lose.
    if (result == kPreCheckPassed && !machine.Drive().inBootLoader) {
        if (next < present) {
            result = kPreCheckDowngrade;
        } else if (present < kFirstSeparateCommentsIndex && next >= kFirstSeparateCommentsIndex &&
                   machine.GetDriveController().GetStorageTransfer()->GetStorageAreaDataSize(0) >= kCommentsAreaLimit) {
            result = kPreCheckMotionComments;
        }
    }
    if (result == kPreCheckPassed)
        post_event(Event_PreCheckSucceeded());
    else
        post_event(Event_PreCheckFailed(result));
    return discard_event();
}

sc::result State_PreDownloadCheckFailed::react(const Event_PreCheckFailed& event)
{
    outermost_context().Callbacks().ReportPreCheckResult(event.code);
    return discard_event();
}

State_ChangeToBootloaderMode::State_ChangeToBootloaderMode(my_context context)
    : Base(context, "Change To Bootloader Mode")
{
    Enter();
}

void State_ChangeToBootloaderMode::Enter()
{
    FWDownloadSM& machine = outermost_context();
    IFWCallbacks& callbacks = machine.Callbacks();
    callbacks.LogMessage("Transitioning to Bootloader Mode.");
    if (!machine.TransitionToMode(DriveMode::Bootloader)) {
        post_event(Event_RebootFailed(1));
        return;
    }

    // The daemon version: from the legacy boot-loader record, else from the daemon's own.
    int major = 0;
    int minor = 0;
    {
        comm::ObjectRequester requester = machine.GetObjectRequester();
        Messages::RO_BLVersionString_Legacy legacy;
        if (!requester.Execute(&legacy)) {
            major = legacy.GetFirstRecord().versionHigh;
            minor = legacy.GetFirstRecord().versionLow;
        } else {
            Messages::RO_VersionDaemonCore1 daemon;
            if (auto error = requester.Execute(&daemon)) {
                callbacks.LogVerbose("Failed reading BLVersionString");
                callbacks.LogVerbose("Error: " + error->GetText());
                post_event(Event_CommunicationFailure());
                return;
            }
            major = daemon.GetVersionHigh();
            minor = daemon.GetVersionLow();
        }
    }
    if (!CheckDaemon(major, minor)) {
        post_event(Event_InvalidUpdater());
        return;
    }

    const State_Downloading& downloading = context<State_Downloading>();
    for (const auto& image : {downloading.bootloaderImage, downloading.main1Image, downloading.main2Image}) {
        if (image) {
            post_event(Event_LoadSessionID(image));
            return;
        }
    }
    post_event(Event_NoFirmwareFiles());
}

bool State_ChangeToBootloaderMode::CheckDaemon(int major, int minor)
{
    State_Downloading& downloading = context<State_Downloading>();
    if (!downloading.package || !downloading.package->GetDaemonUpdater())
        return true;
    const FirmwareVersion& needed =
        downloading.bootloaderImage ? downloading.bootloaderImage->GetHeader().daemonVersion : FirmwareVersion{};
    if (!downloading.bootloaderImage || (needed.slots[3] == major && needed.slots[2] == minor))
        return true;
    downloading.bootloaderImage = downloading.package->GetDaemonUpdater();
    if (!downloading.main2Image)
        return true;
    downloading.core2BootloaderImage = downloading.package->GetCore2BootloaderUpdater();
    if (downloading.core2BootloaderImage)
        return true;
    IFWCallbacks& callbacks = outermost_context().Callbacks();
    callbacks.LogMessage("Updater is not capable of updating this drive.");
    callbacks.LogMessage("Daemon Version does not match, but FCF does not contain a valid core 2 daemon updater.");
    return false;
}

sc::result State_ChangeToBootloaderMode::react(const Event_NoFirmwareFiles& event)
{
    // Nothing to write: the user is told and asked, rather than left waiting.
    outermost_context().Callbacks().LogMessage("No firmware image is left to write.");
    post_event(event);
    return transit<State_DownloadError>();
}

sc::result State_ChangeToBootloaderMode::react(const Event_RestartDownload&)
{
    // Passed on from the error state, whose restart this state is.
    return discard_event();
}

sc::result State_DownloadError::react(const Event_CommunicationFailure&)
{
    outermost_context().Callbacks().RequestUserDecision(kDecisionRestart);
    return discard_event();
}

sc::result State_DownloadError::react(const Event_RebootFailed& event)
{
    std::uint32_t decision = kDecisionGiveUp;
    if (event.kind == 0)
        decision = kDecisionResumeMain;
    else if (event.kind == 1)
        decision = kDecisionResumeBootloader;
    else if (event.kind == 2)
        decision = kDecisionRebootKind2;
    outermost_context().Callbacks().RequestUserDecision(decision);
    return discard_event();
}

sc::result State_DownloadError::react(const Event_InvalidUpdater&)
{
    outermost_context().Callbacks().RequestUserDecision(kDecisionGiveUp);
    return discard_event();
}

sc::result State_DownloadError::react(const Event_NoFirmwareFiles&)
{
    outermost_context().Callbacks().RequestUserDecision(kDecisionGiveUp);
    return discard_event();
}

sc::result State_DownloadError::react(const Event_RestartDownload& event)
{
    FWDownloadSM& machine = outermost_context();
    // Without a link there is nothing to restart with: the user can only give up.
    if (!machine.RestartCommInterface()) {
        machine.Callbacks().RequestUserDecision(kDecisionGiveUp);
        return discard_event();
    }
    post_event(event);
    return transit<State_ChangeToBootloaderMode>();
}

sc::result State_DownloadError::react(const Event_ResumeDownload& event)
{
    FWDownloadSM& machine = outermost_context();
    if (!machine.RestartCommInterface()) {
        machine.Callbacks().RequestUserDecision(kDecisionGiveUp);
        return discard_event();
    }
    int mode = -1;
    if (!machine.ReadOperationMode(mode, false) || mode != 1)
        return transit<State_ChangeToBootloaderMode>();
    const State_Downloading& downloading = context<State_Downloading>();
    std::shared_ptr<const FileIFF> image;
    if (event.code == 0)
        image = downloading.main1Image ? downloading.main1Image : downloading.main2Image;
    else if (event.code == 1)
        image = downloading.bootloaderImage ? downloading.bootloaderImage
                : downloading.main1Image    ? downloading.main1Image
                                            : downloading.main2Image;
    if (image)
        post_event(Event_LoadSessionID(image));
    return transit<State_LoadSessionID>();
}

// --- Image transfer ---

sc::result State_LoadSessionID::react(const Event_LoadSessionID& event)
{
    const bool started =
        RunTransferStep(outermost_context(), [&](comm::ObjectRequester& requester, const TransferLog& log) {
            return event.image && WriteSessionStart(requester, *event.image, log);
        });
    if (!started) {
        post_event(Event_CommunicationFailure());
        return transit<State_DownloadError>();
    }
    post_event(Event_WriteFirmware(event.image));
    return transit<State_WriteFirmware>();
}

sc::result State_WriteFirmware::react(const Event_WriteFirmware& event)
{
    const bool written =
        RunTransferStep(outermost_context(), [&](comm::ObjectRequester& requester, const TransferLog& log) {
            return WriteImageBlocks(requester, *event.image, log);
        });
    if (!written) {
        post_event(Event_CommunicationFailure());
        return transit<State_DownloadError>();
    }
    post_event(Event_EndSessionID(event.image));
    return transit<State_EndSessionID>();
}

sc::result State_EndSessionID::react(const Event_EndSessionID& event)
{
    FWDownloadSM& machine = outermost_context();
    const bool ended = RunTransferStep(machine, [&](comm::ObjectRequester& requester, const TransferLog& log) {
        return WriteSessionEnd(requester, *event.image, log);
    });
    if (!ended) {
        post_event(Event_CommunicationFailure());
        return transit<State_DownloadError>();
    }

    const State_Downloading& downloading = context<State_Downloading>();
    const IFFFileHeader& header = event.image->GetHeader();
    switch (static_cast<E_IFF_FILE_TYPE>(header.fileType.Get())) {
        case DAEMONBOOTLOADER:
            if (downloading.main2Image) {
                post_event(Event_LoadSessionID(downloading.core2BootloaderImage));
                return transit<State_LoadSessionID>();
            }
            return transit<State_ExecUpdater>();
        case UPDATER_D:
        case MAIN2BOOTLOADER: return transit<State_ExecUpdater>();
        case MAIN1:
            if (downloading.main2Image) {
                machine.Callbacks().ReportProgress(50);
                post_event(Event_LoadSessionID(downloading.main2Image));
                return transit<State_LoadSessionID>();
            }
            break;
        default: break;
    }
    const std::shared_ptr<const FileFCF> package =
        downloading.package ? downloading.package : event.image->GetContainer();
    post_event(Event_DownloadComplete(package ? package->GetHeader().name : std::string(), header.firmwareVersion));
    return transit<State_Restoring>();
}

State_ExecUpdater::State_ExecUpdater(my_context entered) : Base(entered, "Execute Updater")
{
    FWDownloadSM& machine = outermost_context();
    machine.Callbacks().ReportProgress(70);
    // The drive starts the updater only from an image it received whole; the machine gets here
    // only after the updater's session was closed.
    if (!machine.TransitionToMode(DriveMode::UpdaterExecuter)) {
        post_event(Event_RebootFailed(0));
        return;
    }
    const State_Downloading& downloading = context<State_Downloading>();
    if (downloading.main1Image)
        post_event(Event_LoadSessionID(downloading.main1Image));
    else if (downloading.main2Image)
        post_event(Event_LoadSessionID(downloading.main2Image));
    else
        post_event(Event_NoFirmwareFiles());
}

sc::result State_ExecUpdater::react(const Event_NoFirmwareFiles& event)
{
    outermost_context().Callbacks().LogMessage("No firmware image is left to write.");
    post_event(event);
    return transit<State_DownloadError>();
}

}  // namespace jov::motion::host::FWDownload
