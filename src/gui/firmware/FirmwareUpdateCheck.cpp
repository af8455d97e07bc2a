/*
 * Gathers what a session's drive tells of its installed firmware and hands it, with two folders,
 * to the search for a newer package. A source that is missing leaves its part of the record at its
 * default, and the search runs even on a record that was never filled. Check passes on only the
 * search's yes or no; the file list and the folder found are read from the same search object
 * afterwards.
 */
#include "gui/firmware/FirmwareUpdateCheck.h"

#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "firmware/PackageEvaluation.h"
#include "framework/IFormSession.h"
#include "gui/firmware/FirmwareDownload.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

namespace {
// The control board's identity and its firmware's version.
using jov::motion::drive::transfer::kControlBoardFirmwareGroup;
using jov::motion::drive::transfer::kControlBoardGroup;
}  // namespace

motion::host::FWDownload::InstalledFirmware ReadInstalledFirmware(mfcext::mvc::IFormSession& session)
{
    motion::host::FWDownload::InstalledFirmware drive;
    motion::host::DriveController* controller = session.GetDriveController();
    if (controller == nullptr)
        return drive;
    motion::host::HostResources& resources = controller->GetHostResources();
    // The drive's network as the download judges packages by it.
    if (const motion::drive::config::ConfigVersion* version = resources.GetConfigVersion())
        drive.network = motion::host::FWDownload::ToCommInfoType(version->GetCommunicationType());
    drive.packageName = ReadStoredFirmwareName(resources);

    // Both groups are brought in before the model is read, because the board's hardware id and
    // firmware version below come from that model.
    if (auto* transfers = session.GetTransferSet()) {
        transfers->EnsureTransfer(kControlBoardFirmwareGroup);
        transfers->EnsureTransfer(kControlBoardGroup);
    }
    const auto model = session.GetDriveModel0();
    if (model == nullptr)
        return drive;
    const auto& digital = model->GetDigital();
    if (const std::string& board = digital.GetSignalSet().GetControlBoardHardwareId(); !board.empty())
        drive.boardHardwareId = board;
    // The version numbers are taken only when the version text is not empty, so a drive that
    // reported none keeps the default instead of numbers made from an empty text.
    if (const auto& firmware = digital.GetFunctionality(); !firmware.GetFirmwareVersion().empty())
        drive.boardFirmwareVersion = firmware.GetVersionNumbers();
    return drive;
}

CheckForFWUpdate::CheckForFWUpdate(std::filesystem::path programFolder, std::filesystem::path defaultFolder)
    : programFolder_(std::move(programFolder)), defaultFolder_(std::move(defaultFolder))
{}

bool CheckForFWUpdate::Check(mfcext::mvc::IFormSession& session)
{
    return search_.FindNewerFirmware(ReadInstalledFirmware(session), programFolder_, defaultFolder_);
}

}  // namespace jov::setup::qor
