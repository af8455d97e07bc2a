#include "firmware/download/FWDownloadStates.h"

#include "firmware/FirmwareSearch.h"
#include "firmware/PackageEvaluation.h"
#include "firmware/download/ImageTransfer.h"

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

State_Preparing::State_Preparing(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Preparing")
{
    outermost_context().Callbacks().ReportProgress(10);
}

State_InitializingPrep::State_InitializingPrep(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Initializing Preparation")
{
    post_event(Event_SearchUpdated(std::filesystem::path(outermost_context().FirmwareFolder())));
}

sc::result State_InitializingPrep::react(const Event_SearchUpdated& event)
{
    post_event(event);
    return transit<State_SearchingForFirmware>();
}

State_SearchingForFirmware::State_SearchingForFirmware(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Searching For Firmware")
{}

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

State_EvaluatingFirmware::State_EvaluatingFirmware(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Evaluating Firmware")
{}

sc::result State_EvaluatingFirmware::react(const Event_FirmwareFound& event)
{
    FWDownloadSM& machine = outermost_context();
    const DriveFacts& drive = machine.Drive();
    EvaluationContext context;
    context.communicationInterfaceCode = drive.communicationInterfaceCode;
    context.bootloaderVersionName = drive.bootloaderVersionName;
    context.controlBoardHardwareId = drive.controlBoardHardwareId;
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

State_NoValidFirmware::State_NoValidFirmware(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "No Valid Firmware")
{
    IFWCallbacks& callbacks = outermost_context().Callbacks();
    callbacks.LogMessage("No Valid Firmware Found Provide an Alternative File Path.");
    callbacks.ClearFirmwareList();
}

sc::result State_NoValidFirmware::react(const Event_SearchUpdated& event)
{
    post_event(event);
    return transit<State_SearchingForFirmware>();
}

State_SelectingFirmware::State_SelectingFirmware(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Selecting Firmware")
{}

sc::result State_SelectingFirmware::react(const Event_ValidFirmwareFound& event)
{
    packages = event.packages;
    folder = event.folder;
    outermost_context().Callbacks().ShowFirmwareFiles(packages, folder);
    return discard_event();
}

sc::result State_SelectingFirmware::react(const Event_SearchUpdated& event)
{
    post_event(event);
    return transit<State_SearchingForFirmware>();
}

sc::result State_SelectingFirmware::react(const Event_FirmwareSelected& event)
{
    post_event(event);
    return transit<State_Downloading>();
}

// --- Downloading ---

State_Downloading::State_Downloading(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Downloading")
{
    outermost_context().Callbacks().ReportProgress(33);
}

sc::result State_Downloading::react(const Event_FirmwareSelected& event)
{
    package = event.package;
    main1Image = event.main1Image;
    main2Image = event.main2Image;
    bootloaderImage = event.bootloaderImage;
    return discard_event();
}

State_InitializeDownload::State_InitializeDownload(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Initialize Download")
{
    post_event(Event_RunPreCheck());
}

sc::result State_InitializeDownload::react(const Event_RunPreCheck&)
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
    // Nothing to refuse: the event goes on to the outer states.
    return forward_event();
}

State_DownloadError::State_DownloadError(my_context context)
    : my_base(context), lines(outermost_context().Callbacks(), "Download Error")
{}

}  // namespace jov::motion::host::FWDownload
