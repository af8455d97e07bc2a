#pragma once

#include "firmware/FileIFF.h"
#include "firmware/FirmwareVersion.h"
#include "firmware/IFirmwareFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Judging firmware packages against the connected drive before a download: whether the drive's
// boot loader suits the package (or the package can update it), and whether its images fit the
// drive's control board, network and protocol versions.
namespace jov::motion::host::FWDownload {

// Receives the lines meant for the user.
using MessageLog = std::function<void(const std::string&)>;

// What the judgement needs to know of the drive and of the download.
struct EvaluationContext {
    int communicationInterfaceCode = 0;  // as the drive's configuration version reports it
    std::string bootloaderVersionName;   // the name the drive reported for its boot-loader version
    std::string controlBoardHardwareId;  // the drive's control board, as images name it in HARDWARE_INFO
    bool hiddenDiagnostics = false;      // images are then offered too, and nothing is checked
    // The drive runs its boot loader, which reports no network: its main firmware is gone (an
    // interrupted download), and the network is the package's to name.
    bool inBootLoader = false;
    MessageLog logMessage;
};

struct PackageEvaluation {
    std::vector<std::shared_ptr<const IFirmwareFile>> compatiblePackages;  // in the order judged
    std::string folder;  // the folder of the first path judged; empty when there was none
};

// The E_IFF_COMM_INFO value of the network that a drive's communication interface code stands
// for, or -1 when no image can serve it.
int ToCommInfoType(int communicationInterfaceCode);

// Whether the firmware version names a protocol version this program knows.
bool CanTranslateVersion(const FirmwareVersion& version);
// The same, telling the user why not.
bool CheckFirmwareVersion(const FirmwareVersion& version, const MessageLog& logMessage);

// Every image but a Main 1 image passes; a Main 1 image must be built for the drive's board.
bool CheckHardwareId(const FileIFF& image, const std::string& controlBoardHardwareId, const MessageLog& logMessage);

// Reads a package (kPackageFile) or image (kImageFile) file, telling the user how it went; only a
// valid one is returned.
std::shared_ptr<const IFirmwareFile> ParseFirmwareFile(const std::filesystem::path& path, int kind,
                                                       const MessageLog& logMessage);

// Reads and judges the files found by a search, in their order. Files that cannot be read or do
// not suit the drive are reported and left out; no file stops the judgement.
PackageEvaluation EvaluatePackages(const std::vector<std::filesystem::path>& paths, const EvaluationContext& context);

}  // namespace jov::motion::host::FWDownload
