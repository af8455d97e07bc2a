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
struct State_DownloadError;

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
};

// Checks the chosen images before anything touches the drive: an image that cannot be written
// whole ends the download here, while the drive still runs its firmware.
struct State_InitializeDownload : sc::state<State_InitializeDownload, State_Downloading> {
    using reactions = sc::custom_reaction<Event_RunPreCheck>;
    explicit State_InitializeDownload(my_context context);
    sc::result react(const Event_RunPreCheck& event);
    StateLines lines;
};

// Waits for the user: give up, or choose again.
struct State_DownloadError : sc::state<State_DownloadError, State_Downloading> {
    explicit State_DownloadError(my_context context);
    StateLines lines;
};

}  // namespace jov::motion::host::FWDownload
