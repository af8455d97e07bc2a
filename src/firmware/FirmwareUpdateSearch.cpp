#include "firmware/FirmwareUpdateSearch.h"

#include "config/support/StringHelpers.h"
#include "firmware/FileFCF.h"
#include "firmware/FirmwareSearch.h"
#include "firmware/PackageEvaluation.h"

#include <fstream>
#include <system_error>

namespace jov::motion::host::FWDownload {
namespace {

// Part by part from the most significant: whether the entry's version is above the drive's.
bool IsNewer(const FirmwareVersion& entry, const std::array<std::int32_t, 4>& installed)
{
    for (int part = 0; part < 4; ++part) {
        const std::int32_t offered = entry.slots[3 - part];  // slot 3 holds the first number
        if (offered != installed[part])
            return offered > installed[part];
    }
    return false;
}

class PackageJudge {
public:
    PackageJudge(const InstalledFirmware& drive) : drive_(drive) {}

    bool OffersNewer(const FileFCF& package) const
    {
        if (package.GetMain2Images().empty())
            return SingleCoreNewer(package.GetMain1Images());
        return TwoCoreNewer(package.GetMain1Images(), package.GetMain2Images());
    }

private:
    bool Lists(const ImageHandle& image) const { return image->GetHeader().ListsNetwork(drive_.network); }
    // A board image must be built for this board and name a protocol version this program knows,
    // as the download demands of it.
    bool Acceptable(const ImageHandle& image) const
    {
        const IFFFileHeader& header = image->GetHeader();
        return header.hardwareInfo == *drive_.boardHardwareId && CanTranslateVersion(header.firmwareVersion);
    }
    bool Newer(const ImageHandle& image) const
    {
        return IsNewer(image->GetHeader().firmwareVersion, *drive_.boardFirmwareVersion);
    }

    // One core: the board images for the drive's network must all suit the drive; one of them
    // newer answers.
    bool SingleCoreNewer(const std::vector<ImageHandle>& boardImages) const
    {
        for (const ImageHandle& image : boardImages) {
            if (!Lists(image))
                continue;
            if (!Acceptable(image))
                return false;
            if (Newer(image))
                return true;
        }
        return false;
    }

    // Two cores: every board image must suit the drive and one must be newer; then a newer image
    // of the network core for the drive's network answers.
    bool TwoCoreNewer(const std::vector<ImageHandle>& boardImages, const std::vector<ImageHandle>& driveImages) const
    {
        bool anyNewer = false;
        for (const ImageHandle& image : boardImages) {
            if (!Acceptable(image))
                return false;
            anyNewer = anyNewer || Newer(image);
        }
        if (!anyNewer)
            return false;
        for (const ImageHandle& image : driveImages) {
            if (Lists(image) && Newer(image))
                return true;
        }
        return false;
    }

    const InstalledFirmware& drive_;
};

std::shared_ptr<FileFCF> LoadPackage(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return nullptr;
    auto package = FileFCF::Read(file);
    return package != nullptr && package->IsValid() ? package : nullptr;
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return error ? a.lexically_normal() == b.lexically_normal() : same;
}

}  // namespace

bool FirmwareUpdateSearch::FindNewerFirmware(const InstalledFirmware& drive, const std::filesystem::path& programFolder,
                                             const std::filesystem::path& defaultFolder)
{
    foundFolder_.clear();
    if (SearchFolder(drive, programFolder)) {
        foundFolder_ = programFolder;
        return true;
    }
    candidates_.clear();
    if (defaultFolder.empty() || SamePath(programFolder, defaultFolder) || !SearchFolder(drive, defaultFolder))
        return false;
    foundFolder_ = defaultFolder;
    return true;
}

bool FirmwareUpdateSearch::SearchFolder(const InstalledFirmware& drive, const std::filesystem::path& folder)
{
    candidates_.clear();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return false;
    try {
        if (!FindFirmwareFiles(folder, candidates_))
            return false;
    } catch (const std::filesystem::filesystem_error&) {
        candidates_.clear();
        return false;
    }
    return CheckCandidates(drive);
}

bool FirmwareUpdateSearch::CheckCandidates(const InstalledFirmware& drive) const
{
    const PackageJudge judge(drive);
    for (const std::filesystem::path& path : candidates_) {
        if (path.extension() != ".fcf")
            continue;
        const auto package = LoadPackage(path);
        if (package == nullptr ||
            !drive::config::EqualsIgnoringSpaceAndCase(package->GetHeader().name, drive.packageName))
            continue;
        if (!drive.boardHardwareId || !drive.boardFirmwareVersion)
            return false;
        if (judge.OffersNewer(*package))
            return true;
    }
    return false;
}

}  // namespace jov::motion::host::FWDownload
