#pragma once

#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"
#include "firmware/FirmwareVersion.h"
#include "firmware/IFirmwareFile.h"

#include <boost/statechart/event.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The events of the firmware-download machine. Events are values: posting one queues a copy.
namespace jov::motion::host::FWDownload {

namespace sc = boost::statechart;

// Search this folder (the dialog's choice, or the machine's firmware folder at the start).
struct Event_SearchUpdated : sc::event<Event_SearchUpdated> {
    explicit Event_SearchUpdated(std::filesystem::path folderToSearch) : folder(std::move(folderToSearch)) {}
    std::filesystem::path folder;
};

struct Event_FirmwareFound : sc::event<Event_FirmwareFound> {
    explicit Event_FirmwareFound(std::vector<std::filesystem::path> found) : paths(std::move(found)) {}
    std::vector<std::filesystem::path> paths;
};

struct Event_NoFirmwareFound : sc::event<Event_NoFirmwareFound> {};

struct Event_ValidFirmwareFound : sc::event<Event_ValidFirmwareFound> {
    Event_ValidFirmwareFound(std::vector<std::shared_ptr<const IFirmwareFile>> compatible, std::string inFolder)
        : packages(std::move(compatible)), folder(std::move(inFolder))
    {}
    std::vector<std::shared_ptr<const IFirmwareFile>> packages;
    std::string folder;  // the folder of the first file judged
};

// The user's choice: a package and the images chosen from it, or a single image file (no
// package). Any of the four may be empty.
struct Event_FirmwareSelected : sc::event<Event_FirmwareSelected> {
    Event_FirmwareSelected(std::shared_ptr<const FileFCF> chosenPackage, std::shared_ptr<const FileIFF> main1,
                           std::shared_ptr<const FileIFF> main2, std::shared_ptr<const FileIFF> bootloader)
        : package(std::move(chosenPackage)), main1Image(std::move(main1)), main2Image(std::move(main2)),
          bootloaderImage(std::move(bootloader))
    {}
    std::shared_ptr<const FileFCF> package;
    std::shared_ptr<const FileIFF> main1Image;
    std::shared_ptr<const FileIFF> main2Image;
    std::shared_ptr<const FileIFF> bootloaderImage;
};

struct Event_RunPreCheck : sc::event<Event_RunPreCheck> {};

// The check passed, or the user accepted its warning.
struct Event_PreCheckSucceeded : sc::event<Event_PreCheckSucceeded> {};

// What the check found (PreCheckResult codes, FWDownloadSM.h).
struct Event_PreCheckFailed : sc::event<Event_PreCheckFailed> {
    explicit Event_PreCheckFailed(std::int32_t failureCode) : code(failureCode) {}
    std::int32_t code;
};

// The user gave up.
struct Event_DownloadFailed : sc::event<Event_DownloadFailed> {};

struct Event_CommunicationFailure : sc::event<Event_CommunicationFailure> {};

// The package cannot update the drive's daemon.
struct Event_InvalidUpdater : sc::event<Event_InvalidUpdater> {};

// A mode switch failed: kind 1 the switch into the boot loader, 0 into the updater or the main
// firmware.
struct Event_RebootFailed : sc::event<Event_RebootFailed> {
    explicit Event_RebootFailed(std::int32_t failureKind) : kind(failureKind) {}
    std::int32_t kind;
};

// There is no image left to write.
struct Event_NoFirmwareFiles : sc::event<Event_NoFirmwareFiles> {};

// The image-transfer steps; each carries the image, one of those the downloading state holds.
struct Event_LoadSessionID : sc::event<Event_LoadSessionID> {
    explicit Event_LoadSessionID(std::shared_ptr<const FileIFF> next) : image(std::move(next)) {}
    std::shared_ptr<const FileIFF> image;
};

struct Event_WriteFirmware : sc::event<Event_WriteFirmware> {
    explicit Event_WriteFirmware(std::shared_ptr<const FileIFF> next) : image(std::move(next)) {}
    std::shared_ptr<const FileIFF> image;
};

struct Event_EndSessionID : sc::event<Event_EndSessionID> {
    explicit Event_EndSessionID(std::shared_ptr<const FileIFF> next) : image(std::move(next)) {}
    std::shared_ptr<const FileIFF> image;
};

// The last image is written: the name of its package and its version.
struct Event_DownloadComplete : sc::event<Event_DownloadComplete> {
    Event_DownloadComplete(std::string name, FirmwareVersion version)
        : firmwareName(std::move(name)), firmwareVersion(version)
    {}
    std::string firmwareName;
    FirmwareVersion firmwareVersion;
};

// The user's answers in the download-error state: write every image again, or go on with the
// boot loader's image (code 1) or the main images (code 0).
struct Event_RestartDownload : sc::event<Event_RestartDownload> {};
struct Event_ResumeDownload : sc::event<Event_ResumeDownload> {
    explicit Event_ResumeDownload(std::int32_t resumeCode) : code(resumeCode) {}
    std::int32_t code;
};

// The outcomes of the restore steps.
struct Event_RebootSucceeded : sc::event<Event_RebootSucceeded> {};
struct Event_DownloadProjectSucceeded : sc::event<Event_DownloadProjectSucceeded> {};
struct Event_DownloadProjectFailed : sc::event<Event_DownloadProjectFailed> {};
struct Event_StoreToNVMSucceeded : sc::event<Event_StoreToNVMSucceeded> {};
struct Event_StoreToNVMFailed : sc::event<Event_StoreToNVMFailed> {};
struct Event_ResetEventsFailed : sc::event<Event_ResetEventsFailed> {};
struct Event_RestorationFailed : sc::event<Event_RestorationFailed> {};
struct Event_ProcessSuccess : sc::event<Event_ProcessSuccess> {};

}  // namespace jov::motion::host::FWDownload
