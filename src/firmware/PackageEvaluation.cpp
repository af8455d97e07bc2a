#include "firmware/PackageEvaluation.h"

#include "config/support/StringHelpers.h"
#include "config/version/VersionDecoding.h"
#include "firmware/FileFCF.h"
#include "firmware/FirmwareFiles.h"

#include <algorithm>
#include <fstream>

namespace jov::motion::host::FWDownload {
namespace {

constexpr const char* kOtherNetwork = "File is for a drive with a different supported network.";

bool DecodeFirmwareVersion(const FirmwareVersion& version, std::string& error)
{
    drive::config::ProtocolVersionDescriptor descriptor;
    return drive::config::DecodeProtocolVersion(version.Packed(), descriptor, error);
}

// Main 1 images must pass both checks.
bool CheckMain1Image(const FileIFF& image, const EvaluationContext& context)
{
    return CheckHardwareId(image, context.controlBoardHardwareId, context.logMessage) &&
           CheckFirmwareVersion(image.GetHeader().firmwareVersion, context.logMessage);
}

// The drive's boot loader is the one the package was built for, or the package carries the
// updaters that can change it.
bool MeetsBootloaderRequirement(const FileFCF& package, const EvaluationContext& context)
{
    const std::string& requirement = package.GetHeader().bootloaderRequirement;
    if (drive::config::EqualsIgnoringSpaceAndCase(requirement, context.bootloaderVersionName)) {
        return true;
    }
    std::string message = "FCF requires bootloader " + requirement + ". " + "Current bootloader is " +
                          context.bootloaderVersionName + ".\n";
    if (!package.GetBootloaderUpdater()) {
        message += "Bootloader changes require a Bootloader Updater to be included in the package.";
    } else if (!package.GetDaemonUpdater()) {
        message += "Bootloader changes require a Daemon Bootloader Updater to be included in the package.";
    } else if (!package.GetCore2BootloaderUpdater() && !package.GetMain2Images().empty()) {
        message += "Bootloader changes for multicore firmware projects require a Main 2 Bootloader Updater to be "
                   "included in the package.";
    } else {
        return true;
    }
    context.logMessage(message);
    return false;
}

// A single-core package needs a Main 1 image for the drive's network, and those images must
// suit the drive. In a two-core package the second core speaks to the network: every Main 1
// image must suit the drive, and a Main 2 image must serve the network.
bool ImagesFitDrive(const FileFCF& package, int network, const EvaluationContext& context)
{
    const auto& main1Images = package.GetMain1Images();
    const auto& main2Images = package.GetMain2Images();
    if (main2Images.empty()) {
        bool servesNetwork = false;
        for (const ImageHandle& image : main1Images) {
            if (!image->GetHeader().ListsNetwork(network)) {
                continue;
            }
            servesNetwork = true;
            if (!CheckMain1Image(*image, context)) {
                return false;
            }
        }
        if (!servesNetwork) {
            context.logMessage(kOtherNetwork);
        }
        return servesNetwork;
    }

    bool allFit = true;
    for (const ImageHandle& image : main1Images) {
        allFit = CheckMain1Image(*image, context) && allFit;  // every image reports its own failure
    }
    if (!allFit) {
        return false;
    }
    const bool servesNetwork = std::any_of(main2Images.begin(), main2Images.end(), [network](const ImageHandle& image) {
        return image->GetHeader().ListsNetwork(network);
    });
    if (!servesNetwork) {
        context.logMessage(kOtherNetwork);
    }
    return servesNetwork;
}

// A boot loader tells no network: every Main 1 image must suit the drive's board and name a
// protocol version this program knows, and there must be one; the network comes with the images
// chosen in the dialog.
bool ImagesFitBootLoader(const FileFCF& package, const EvaluationContext& context)
{
    const auto& main1Images = package.GetMain1Images();
    if (main1Images.empty()) {
        context.logMessage("The package holds no Main 1 image for the drive's boot loader to start.");
        return false;
    }
    bool allFit = true;
    for (const ImageHandle& image : main1Images)
        allFit = CheckMain1Image(*image, context) && allFit;  // every image reports its own failure
    return allFit;
}

bool IsCompatible(const FileFCF& package, const EvaluationContext& context)
{
    if (!MeetsBootloaderRequirement(package, context))
        return false;
    if (context.inBootLoader)
        return ImagesFitBootLoader(package, context);
    return ImagesFitDrive(package, ToCommInfoType(context.communicationInterfaceCode), context);
}

}  // namespace

int ToCommInfoType(int communicationInterfaceCode)
{
    switch (communicationInterfaceCode) {
        case 1: return static_cast<int>(E_IFF_COMM_INFO::AOR);
        case 2: return static_cast<int>(E_IFF_COMM_INFO::COC);
        case 3: return static_cast<int>(E_IFF_COMM_INFO::ECAT);
        case 6: return static_cast<int>(E_IFF_COMM_INFO::ENIP);
        default: return -1;
    }
}

bool CanTranslateVersion(const FirmwareVersion& version)
{
    std::string error;
    return DecodeFirmwareVersion(version, error);
}

bool CheckFirmwareVersion(const FirmwareVersion& version, const MessageLog& logMessage)
{
    std::string error;
    if (DecodeFirmwareVersion(version, error)) {
        return true;
    }
    logMessage(error);
    return false;
}

bool CheckHardwareId(const FileIFF& image, const std::string& controlBoardHardwareId, const MessageLog& logMessage)
{
    const IFFFileHeader& header = image.GetHeader();
    if (header.fileType.Get() != MAIN1 || header.hardwareInfo == controlBoardHardwareId) {
        return true;
    }
    logMessage("ControlBoardHWID " + controlBoardHardwareId + " does not match iff HWID " + header.hardwareInfo + ".");
    return false;
}

std::shared_ptr<const IFirmwareFile> ParseFirmwareFile(const std::filesystem::path& path, int kind,
                                                       const MessageLog& logMessage)
{
    const std::string name = path.filename().string();
    logMessage("Parsing " + name);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        logMessage("Failed to open " + name + ".");
        return nullptr;
    }
    auto firmware = MakeFirmwareFile(kind, file);
    if (!firmware) {
        return nullptr;
    }
    if (firmware->IsValid()) {
        logMessage(name + " is valid.");
        return firmware;
    }
    logMessage(name + " is invalid.");
    logMessage("Validation Error: " + firmware->GetErrorText());
    return nullptr;
}

PackageEvaluation EvaluatePackages(const std::vector<std::filesystem::path>& paths, const EvaluationContext& context)
{
    PackageEvaluation evaluation;
    if (!paths.empty()) {
        evaluation.folder = paths.front().parent_path().string();
    }
    for (const std::filesystem::path& path : paths) {
        const std::filesystem::path extension = path.extension();
        int kind = 0;
        if (extension == ".fcf") {
            kind = kPackageFile;
        } else if ((extension == ".iff" || extension == ".iff2") && context.hiddenDiagnostics) {
            kind = kImageFile;  // single images only for those who know what they are doing
        } else {
            continue;
        }
        const auto firmware = ParseFirmwareFile(path, kind, context.logMessage);
        if (!firmware) {
            continue;
        }
        const auto package = std::dynamic_pointer_cast<const FileFCF>(firmware);
        const std::string name = path.filename().string();
        if (context.hiddenDiagnostics || (package && IsCompatible(*package, context))) {
            evaluation.compatiblePackages.push_back(firmware);
            context.logMessage(name + " is compatible with this drive.");
        } else {
            context.logMessage(name + " is incompatible with this drive.");
        }
    }
    return evaluation;
}

}  // namespace jov::motion::host::FWDownload
