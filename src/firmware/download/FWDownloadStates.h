#pragma once

#include "firmware/download/FWDownloadSM.h"

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/transition.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The states of the firmware-download machine. Every state logs its entry and exit lines, does
// its work on entry or in a reaction, and reports the outcome by posting one event.
namespace jov::motion::host::FWDownload {

struct State_InitializingPrep;
struct State_SearchingForFirmware;
struct State_EvaluatingFirmware;
struct State_NoValidFirmware;
struct State_SelectingFirmware;
struct State_Downloading;
struct State_InitializeDownload;
struct State_PreDownloadCheck;
struct State_PreDownloadCheckFailed;
struct State_ChangeToBootloaderMode;
struct State_DownloadError;
struct State_LoadSessionID;
struct State_WriteFirmware;
struct State_EndSessionID;
struct State_ExecUpdater;
struct State_Restoring;
struct State_RebootDrive;
struct State_RebootDriveFailed;
struct State_DownloadProject;
struct State_DownloadProjectFailed;
struct State_StoreToNVM;
struct State_StoreToNVMFailed;
struct State_ClearAllEvents;
struct State_ClearAllEventsFailed;
struct State_Complete;
struct State_CompleteWithError;

// Logs "Entering <words> State." when built and "Exiting <words> State." when destroyed, also
// when the machine terminates.
class StateLines {
public:
    StateLines(IFWCallbacks& callbacks, std::string words);
    ~StateLines();
    StateLines(const StateLines&) = delete;
    StateLines& operator=(const StateLines&) = delete;

private:
    IFWCallbacks& callbacks_;
    std::string words_;
};

// Finding the packages, judging them, and waiting for the user's choice.
struct State_Preparing : sc::state<State_Preparing, FWDownloadSM, State_InitializingPrep> {
    explicit State_Preparing(my_context context);
    StateLines lines;
};

struct State_InitializingPrep : sc::state<State_InitializingPrep, State_Preparing> {
    using reactions = sc::custom_reaction<Event_SearchUpdated>;
    explicit State_InitializingPrep(my_context context);
    sc::result react(const Event_SearchUpdated& event);
    StateLines lines;
};

struct State_SearchingForFirmware : sc::state<State_SearchingForFirmware, State_Preparing> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_SearchUpdated>,
                                       sc::transition<Event_NoFirmwareFound, State_NoValidFirmware>>;
    explicit State_SearchingForFirmware(my_context context);
    sc::result react(const Event_SearchUpdated& event);
    StateLines lines;
    std::filesystem::path folder;
    std::vector<std::filesystem::path> paths;
};

struct State_EvaluatingFirmware : sc::state<State_EvaluatingFirmware, State_Preparing> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_FirmwareFound>,
                                       sc::transition<Event_NoFirmwareFound, State_NoValidFirmware>>;
    explicit State_EvaluatingFirmware(my_context context);
    sc::result react(const Event_FirmwareFound& event);
    StateLines lines;
    std::vector<std::shared_ptr<const IFirmwareFile>> compatiblePackages;
};

struct State_NoValidFirmware : sc::state<State_NoValidFirmware, State_Preparing> {
    using reactions = sc::custom_reaction<Event_SearchUpdated>;
    explicit State_NoValidFirmware(my_context context);
    sc::result react(const Event_SearchUpdated& event);
    StateLines lines;
};

struct State_SelectingFirmware : sc::state<State_SelectingFirmware, State_Preparing> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_ValidFirmwareFound>, sc::custom_reaction<Event_SearchUpdated>,
                         sc::custom_reaction<Event_FirmwareSelected>>;
    explicit State_SelectingFirmware(my_context context);
    sc::result react(const Event_ValidFirmwareFound& event);
    sc::result react(const Event_SearchUpdated& event);
    sc::result react(const Event_FirmwareSelected& event);
    StateLines lines;
    std::vector<std::shared_ptr<const IFirmwareFile>> packages;
    std::string folder;
};

// Holds the chosen images while they are checked and written; leaving it releases them.
struct State_Downloading : sc::state<State_Downloading, FWDownloadSM, State_InitializeDownload> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_FirmwareSelected>,
                                       sc::transition<Event_DownloadFailed, State_DownloadError>>;
    explicit State_Downloading(my_context context);
    sc::result react(const Event_FirmwareSelected& event);
    StateLines lines;
    std::shared_ptr<const FileFCF> package;
    std::shared_ptr<const FileIFF> main1Image;
    std::shared_ptr<const FileIFF> main2Image;
    std::shared_ptr<const FileIFF> bootloaderImage;
    std::shared_ptr<const FileIFF> core2BootloaderImage;
};

// Checks the chosen images before anything touches the drive: an image that cannot be written
// whole ends the download here, while the drive still runs its firmware.
struct State_InitializeDownload : sc::state<State_InitializeDownload, State_Downloading> {
    using reactions = sc::custom_reaction<Event_RunPreCheck>;
    explicit State_InitializeDownload(my_context context);
    sc::result react(const Event_RunPreCheck& event);
    StateLines lines;
};

// Compares the new firmware's protocol version with the drive's.
struct State_PreDownloadCheck : sc::state<State_PreDownloadCheck, State_Downloading> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_RunPreCheck>,
                                       sc::transition<Event_PreCheckSucceeded, State_ChangeToBootloaderMode>,
                                       sc::custom_reaction<Event_PreCheckFailed>>;
    explicit State_PreDownloadCheck(my_context context);
    sc::result react(const Event_RunPreCheck& event);
    sc::result react(const Event_PreCheckFailed& event);
    StateLines lines;
};

// Waits for the user to accept the check's warning or give up.
struct State_PreDownloadCheckFailed : sc::state<State_PreDownloadCheckFailed, State_Downloading> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_PreCheckFailed>,
                                       sc::transition<Event_PreCheckSucceeded, State_ChangeToBootloaderMode>>;
    explicit State_PreDownloadCheckFailed(my_context context);
    sc::result react(const Event_PreCheckFailed& event);
    StateLines lines;
};

// Switches the drive into its boot loader, checks the package's daemon updater and hands the
// first image on.
struct State_ChangeToBootloaderMode : sc::state<State_ChangeToBootloaderMode, State_Downloading> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_LoadSessionID>, sc::custom_reaction<Event_RebootFailed>,
                         sc::custom_reaction<Event_InvalidUpdater>, sc::custom_reaction<Event_CommunicationFailure>,
                         sc::custom_reaction<Event_NoFirmwareFiles>, sc::custom_reaction<Event_RestartDownload>>;
    explicit State_ChangeToBootloaderMode(my_context context);
    sc::result react(const Event_LoadSessionID& event);
    sc::result react(const Event_RebootFailed& event);
    sc::result react(const Event_InvalidUpdater& event);
    sc::result react(const Event_CommunicationFailure& event);
    sc::result react(const Event_NoFirmwareFiles& event);
    sc::result react(const Event_RestartDownload& event);
    StateLines lines;

private:
    // Posts what comes next.
    void Enter();
    // False when the package cannot update the drive's daemon.
    bool CheckDaemon(int major, int minor);
};

// Asks the user how to go on, and restarts or resumes the download.
struct State_DownloadError : sc::state<State_DownloadError, State_Downloading> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_CommunicationFailure>, sc::custom_reaction<Event_RebootFailed>,
                         sc::custom_reaction<Event_InvalidUpdater>, sc::custom_reaction<Event_NoFirmwareFiles>,
                         sc::custom_reaction<Event_RestartDownload>, sc::custom_reaction<Event_ResumeDownload>>;
    explicit State_DownloadError(my_context context);
    sc::result react(const Event_CommunicationFailure& event);
    sc::result react(const Event_RebootFailed& event);
    sc::result react(const Event_InvalidUpdater& event);
    sc::result react(const Event_NoFirmwareFiles& event);
    sc::result react(const Event_RestartDownload& event);
    sc::result react(const Event_ResumeDownload& event);
    StateLines lines;
};

// The image transfer: one session per image.
struct State_LoadSessionID : sc::state<State_LoadSessionID, State_Downloading> {
    using reactions = sc::custom_reaction<Event_LoadSessionID>;
    explicit State_LoadSessionID(my_context context);
    sc::result react(const Event_LoadSessionID& event);
    StateLines lines;
};

struct State_WriteFirmware : sc::state<State_WriteFirmware, State_Downloading> {
    using reactions = sc::custom_reaction<Event_WriteFirmware>;
    explicit State_WriteFirmware(my_context context);
    sc::result react(const Event_WriteFirmware& event);
    StateLines lines;
};

struct State_EndSessionID : sc::state<State_EndSessionID, State_Downloading> {
    using reactions = sc::custom_reaction<Event_EndSessionID>;
    explicit State_EndSessionID(my_context context);
    sc::result react(const Event_EndSessionID& event);
    StateLines lines;
};

// After an updater image: restarts the drive into the updater, which takes the main images.
struct State_ExecUpdater : sc::state<State_ExecUpdater, State_Downloading> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_NoFirmwareFiles>, sc::custom_reaction<Event_LoadSessionID>,
                         sc::custom_reaction<Event_RebootFailed>>;
    explicit State_ExecUpdater(my_context context);
    sc::result react(const Event_NoFirmwareFiles& event);
    sc::result react(const Event_LoadSessionID& event);
    sc::result react(const Event_RebootFailed& event);
    StateLines lines;
};

// Brings the drive back with its project after the last image: holds the new firmware's name
// and version.
struct State_Restoring : sc::state<State_Restoring, FWDownloadSM, State_RebootDrive> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_DownloadComplete>,
                                       sc::transition<Event_ProcessSuccess, State_Complete>,
                                       sc::transition<Event_RestorationFailed, State_CompleteWithError>>;
    explicit State_Restoring(my_context context);
    sc::result react(const Event_DownloadComplete& event);
    StateLines lines;
    std::string firmwareName;
    FirmwareVersion firmwareVersion;
    bool downloadComplete = false;
};

struct State_RebootDrive : sc::state<State_RebootDrive, State_Restoring> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_RebootSucceeded>,
                                       sc::transition<Event_RebootFailed, State_RebootDriveFailed>>;
    explicit State_RebootDrive(my_context context);
    // Also checks that the drive runs the version just written.
    sc::result react(const Event_RebootSucceeded& event);
    StateLines lines;
};

struct State_DownloadProject : sc::state<State_DownloadProject, State_Restoring> {
    using reactions = boost::mpl::list<sc::transition<Event_DownloadProjectSucceeded, State_StoreToNVM>,
                                       sc::transition<Event_DownloadProjectFailed, State_DownloadProjectFailed>>;
    explicit State_DownloadProject(my_context context);
    StateLines lines;
};

struct State_StoreToNVM : sc::state<State_StoreToNVM, State_Restoring> {
    using reactions = boost::mpl::list<sc::transition<Event_StoreToNVMSucceeded, State_ClearAllEvents>,
                                       sc::transition<Event_StoreToNVMFailed, State_StoreToNVMFailed>>;
    explicit State_StoreToNVM(my_context context);
    StateLines lines;
};

struct State_ClearAllEvents : sc::state<State_ClearAllEvents, State_Restoring> {
    using reactions = sc::transition<Event_ResetEventsFailed, State_ClearAllEventsFailed>;
    explicit State_ClearAllEvents(my_context context);
    StateLines lines;
};

// The failure states post Event_RestorationFailed on entry.
struct State_RebootDriveFailed : sc::state<State_RebootDriveFailed, State_Restoring> {
    explicit State_RebootDriveFailed(my_context context);
    StateLines lines;
};
struct State_DownloadProjectFailed : sc::state<State_DownloadProjectFailed, State_Restoring> {
    explicit State_DownloadProjectFailed(my_context context);
    StateLines lines;
};
struct State_StoreToNVMFailed : sc::state<State_StoreToNVMFailed, State_Restoring> {
    explicit State_StoreToNVMFailed(my_context context);
    StateLines lines;
};
struct State_ClearAllEventsFailed : sc::state<State_ClearAllEventsFailed, State_Restoring> {
    explicit State_ClearAllEventsFailed(my_context context);
    StateLines lines;
};

struct State_Complete : sc::state<State_Complete, FWDownloadSM> {
    explicit State_Complete(my_context context);
    StateLines lines;
};

struct State_CompleteWithError : sc::state<State_CompleteWithError, FWDownloadSM> {
    explicit State_CompleteWithError(my_context context);
    StateLines lines;
};

}  // namespace jov::motion::host::FWDownload
