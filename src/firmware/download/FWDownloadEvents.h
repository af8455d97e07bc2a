#pragma once

#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"
#include "firmware/IFirmwareFile.h"

#include <boost/statechart/event.hpp>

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

// The user gave up.
struct Event_DownloadFailed : sc::event<Event_DownloadFailed> {};

}  // namespace jov::motion::host::FWDownload
