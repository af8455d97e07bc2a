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
struct State_DownloadProject;
struct State_StoreToNVM;
struct State_ClearAllEvents;
struct State_Complete;
struct State_CompleteWithError;

// The restoring steps that can fail, each with the words of its failure state.
enum class RestoringStep { RebootDrive, DownloadProject, StoreToNVM, ClearAllEvents };
inline constexpr const char* kRestoringStepFailedWords[] = {"Reboot Drive Failed", "Download Project Failed",
                                                            "Store To NVM Failed", "Clear All Events Failed"};
template <RestoringStep step>
struct State_RestoringStepFailed;
using State_RebootDriveFailed = State_RestoringStepFailed<RestoringStep::RebootDrive>;
using State_DownloadProjectFailed = State_RestoringStepFailed<RestoringStep::DownloadProject>;
using State_StoreToNVMFailed = State_RestoringStepFailed<RestoringStep::StoreToNVM>;
using State_ClearAllEventsFailed = State_RestoringStepFailed<RestoringStep::ClearAllEvents>;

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

// A state of the machine that logs its entry and exit under its words.
template <class MostDerived, class Context, class InnerInitial = boost::mpl::list<>>
struct LoggedState : sc::state<MostDerived, Context, InnerInitial> {
    using Base = LoggedState;
    using typename sc::state<MostDerived, Context, InnerInitial>::my_context;
    LoggedState(my_context context, std::string words)
        : sc::state<MostDerived, Context, InnerInitial>(context),
          lines(this->outermost_context().Callbacks(), std::move(words))
    {}
    StateLines lines;
};

// A reaction that leaves for Target and hands it the event that took the machine there.
template <class Event, class Target>
using PassTo = sc::transition<Event, Target, FWDownloadSM, &FWDownloadSM::PassOn<Event>>;

// Finding the packages, judging them, and waiting for the user's choice.
struct State_Preparing : LoggedState<State_Preparing, FWDownloadSM, State_InitializingPrep> {
    explicit State_Preparing(my_context context);
};

struct State_InitializingPrep : LoggedState<State_InitializingPrep, State_Preparing> {
    using reactions = PassTo<Event_SearchUpdated, State_SearchingForFirmware>;
    explicit State_InitializingPrep(my_context context);
};

struct State_SearchingForFirmware : LoggedState<State_SearchingForFirmware, State_Preparing> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_SearchUpdated>,
                                       sc::transition<Event_NoFirmwareFound, State_NoValidFirmware>>;
    explicit State_SearchingForFirmware(my_context context) : Base(context, "Searching For Firmware") {}
    sc::result react(const Event_SearchUpdated& event);
    std::filesystem::path folder;
    std::vector<std::filesystem::path> paths;
};

struct State_EvaluatingFirmware : LoggedState<State_EvaluatingFirmware, State_Preparing> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_FirmwareFound>,
                                       sc::transition<Event_NoFirmwareFound, State_NoValidFirmware>>;
    explicit State_EvaluatingFirmware(my_context context) : Base(context, "Evaluating Firmware") {}
    sc::result react(const Event_FirmwareFound& event);
    std::vector<std::shared_ptr<const IFirmwareFile>> compatiblePackages;
};

struct State_NoValidFirmware : LoggedState<State_NoValidFirmware, State_Preparing> {
    using reactions = PassTo<Event_SearchUpdated, State_SearchingForFirmware>;
    explicit State_NoValidFirmware(my_context context);
};

struct State_SelectingFirmware : LoggedState<State_SelectingFirmware, State_Preparing> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_ValidFirmwareFound>,
                                       PassTo<Event_SearchUpdated, State_SearchingForFirmware>,
                                       PassTo<Event_FirmwareSelected, State_Downloading>>;
    explicit State_SelectingFirmware(my_context context) : Base(context, "Selecting Firmware") {}
    sc::result react(const Event_ValidFirmwareFound& event);
    std::vector<std::shared_ptr<const IFirmwareFile>> packages;
    std::string folder;
};

// Holds the chosen images while they are checked and written; leaving it releases them.
struct State_Downloading : LoggedState<State_Downloading, FWDownloadSM, State_InitializeDownload> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_FirmwareSelected>,
                                       sc::transition<Event_DownloadFailed, State_DownloadError>>;
    explicit State_Downloading(my_context context);
    sc::result react(const Event_FirmwareSelected& event);
    std::shared_ptr<const FileFCF> package;
    std::shared_ptr<const FileIFF> main1Image;
    std::shared_ptr<const FileIFF> main2Image;
    std::shared_ptr<const FileIFF> bootloaderImage;
    std::shared_ptr<const FileIFF> core2BootloaderImage;
};

// Checks the chosen images before anything touches the drive: an image that cannot be written
// whole ends the download here, while the drive still runs its firmware.
struct State_InitializeDownload : LoggedState<State_InitializeDownload, State_Downloading> {
    using reactions = sc::custom_reaction<Event_RunPreCheck>;
    explicit State_InitializeDownload(my_context context);
    sc::result react(const Event_RunPreCheck& event);
};

// Compares the new firmware's protocol version with the drive's.
struct State_PreDownloadCheck : LoggedState<State_PreDownloadCheck, State_Downloading> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_RunPreCheck>,
                                       sc::transition<Event_PreCheckSucceeded, State_ChangeToBootloaderMode>,
                                       PassTo<Event_PreCheckFailed, State_PreDownloadCheckFailed>>;
    explicit State_PreDownloadCheck(my_context context) : Base(context, "Pre-Download Check") {}
    sc::result react(const Event_RunPreCheck& event);
};

// Waits for the user to accept the check's warning or give up.
struct State_PreDownloadCheckFailed : LoggedState<State_PreDownloadCheckFailed, State_Downloading> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_PreCheckFailed>,
                                       sc::transition<Event_PreCheckSucceeded, State_ChangeToBootloaderMode>>;
    explicit State_PreDownloadCheckFailed(my_context context) : Base(context, "Pre-Download Check Failed") {}
    sc::result react(const Event_PreCheckFailed& event);
};

// Switches the drive into its boot loader, checks the package's daemon updater and hands the
// first image on.
struct State_ChangeToBootloaderMode : LoggedState<State_ChangeToBootloaderMode, State_Downloading> {
    using reactions = boost::mpl::list<
        PassTo<Event_LoadSessionID, State_LoadSessionID>, PassTo<Event_RebootFailed, State_DownloadError>,
        PassTo<Event_InvalidUpdater, State_DownloadError>, PassTo<Event_CommunicationFailure, State_DownloadError>,
        sc::custom_reaction<Event_NoFirmwareFiles>, sc::custom_reaction<Event_RestartDownload>>;
    explicit State_ChangeToBootloaderMode(my_context context);
    sc::result react(const Event_NoFirmwareFiles& event);
    sc::result react(const Event_RestartDownload& event);

private:
    // Posts what comes next.
    void Enter();
    // False when the package cannot update the drive's daemon.
    bool CheckDaemon(int major, int minor);
};

// Asks the user how to go on, and restarts or resumes the download.
struct State_DownloadError : LoggedState<State_DownloadError, State_Downloading> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_CommunicationFailure>, sc::custom_reaction<Event_RebootFailed>,
                         sc::custom_reaction<Event_InvalidUpdater>, sc::custom_reaction<Event_NoFirmwareFiles>,
                         sc::custom_reaction<Event_RestartDownload>, sc::custom_reaction<Event_ResumeDownload>>;
    explicit State_DownloadError(my_context context) : Base(context, "Download Error") {}
    sc::result react(const Event_CommunicationFailure& event);
    sc::result react(const Event_RebootFailed& event);
    sc::result react(const Event_InvalidUpdater& event);
    sc::result react(const Event_NoFirmwareFiles& event);
    sc::result react(const Event_RestartDownload& event);
    sc::result react(const Event_ResumeDownload& event);
};

// The image transfer: one session per image.
struct State_LoadSessionID : LoggedState<State_LoadSessionID, State_Downloading> {
    using reactions = sc::custom_reaction<Event_LoadSessionID>;
    explicit State_LoadSessionID(my_context context) : Base(context, "Load Session ID") {}
    sc::result react(const Event_LoadSessionID& event);
};

struct State_WriteFirmware : LoggedState<State_WriteFirmware, State_Downloading> {
    using reactions = sc::custom_reaction<Event_WriteFirmware>;
    explicit State_WriteFirmware(my_context context) : Base(context, "Write Firmware") {}
    sc::result react(const Event_WriteFirmware& event);
};

struct State_EndSessionID : LoggedState<State_EndSessionID, State_Downloading> {
    using reactions = sc::custom_reaction<Event_EndSessionID>;
    explicit State_EndSessionID(my_context context) : Base(context, "End Session ID") {}
    sc::result react(const Event_EndSessionID& event);
};

// After an updater image: restarts the drive into the updater, which takes the main images.
struct State_ExecUpdater : LoggedState<State_ExecUpdater, State_Downloading> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_NoFirmwareFiles>, PassTo<Event_LoadSessionID, State_LoadSessionID>,
                         PassTo<Event_RebootFailed, State_DownloadError>>;
    explicit State_ExecUpdater(my_context context);
    sc::result react(const Event_NoFirmwareFiles& event);
};

// Brings the drive back with its project after the last image: holds the new firmware's name
// and version.
struct State_Restoring : LoggedState<State_Restoring, FWDownloadSM, State_RebootDrive> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_DownloadComplete>,
                                       sc::transition<Event_ProcessSuccess, State_Complete>,
                                       sc::transition<Event_RestorationFailed, State_CompleteWithError>>;
    explicit State_Restoring(my_context context);
    sc::result react(const Event_DownloadComplete& event);
    std::string firmwareName;
    FirmwareVersion firmwareVersion;
    bool downloadComplete = false;
};

// The restoring steps, one after the other; a step that fails leaves for its failure state.
struct State_RebootDrive : LoggedState<State_RebootDrive, State_Restoring> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_RebootSucceeded>,
                                       sc::transition<Event_RebootFailed, State_RebootDriveFailed>>;
    explicit State_RebootDrive(my_context context);
    // Also checks that the drive runs the version just written.
    sc::result react(const Event_RebootSucceeded& event);
};

struct State_DownloadProject : LoggedState<State_DownloadProject, State_Restoring> {
    using reactions = boost::mpl::list<sc::transition<Event_DownloadProjectSucceeded, State_StoreToNVM>,
                                       sc::transition<Event_DownloadProjectFailed, State_DownloadProjectFailed>>;
    explicit State_DownloadProject(my_context context);
};

struct State_StoreToNVM : LoggedState<State_StoreToNVM, State_Restoring> {
    using reactions = boost::mpl::list<sc::transition<Event_StoreToNVMSucceeded, State_ClearAllEvents>,
                                       sc::transition<Event_StoreToNVMFailed, State_StoreToNVMFailed>>;
    explicit State_StoreToNVM(my_context context);
};

struct State_ClearAllEvents : LoggedState<State_ClearAllEvents, State_Restoring> {
    using reactions = sc::transition<Event_ResetEventsFailed, State_ClearAllEventsFailed>;
    explicit State_ClearAllEvents(my_context context);
};

// The failure state of a restoring step: posts Event_RestorationFailed on entry.
template <RestoringStep step>
struct State_RestoringStepFailed : LoggedState<State_RestoringStepFailed<step>, State_Restoring> {
    using typename LoggedState<State_RestoringStepFailed<step>, State_Restoring>::my_context;
    explicit State_RestoringStepFailed(my_context context)
        : LoggedState<State_RestoringStepFailed<step>, State_Restoring>(
              context, kRestoringStepFailedWords[static_cast<int>(step)])
    {
        this->post_event(Event_RestorationFailed());
    }
};

struct State_Complete : LoggedState<State_Complete, FWDownloadSM> {
    explicit State_Complete(my_context context);
};

struct State_CompleteWithError : LoggedState<State_CompleteWithError, FWDownloadSM> {
    explicit State_CompleteWithError(my_context context);
};

}  // namespace jov::motion::host::FWDownload
