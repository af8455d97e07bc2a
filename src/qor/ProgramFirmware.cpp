/*
 * Gives the application two callbacks, one that opens the firmware dialog for a session and one
 * that looks for a newer package. Both lambdas hold the same shared path, so the folder found by
 * the latest check decides where the next dialog looks. While that path is empty, the dialog falls
 * back to a choice between the program's folder and the default one.
 */
#include "qor/ProgramFirmware.h"

#include "app/CQORApp.h"
#include "firmware/FirmwareSearch.h"
#include "framework/IFormSession.h"
#include "gui/firmware/FirmwareUpdateCheck.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"

#include <memory>
#include <system_error>

namespace jov::setup::qor {

std::filesystem::path FirmwareDialogFolder(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& defaultFolder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    try {
        // The error_code overload turns a missing folder into false, but the search inside it can
        // still throw, hence the catch.
        if (std::filesystem::is_directory(programFolder, error) &&
            motion::host::FWDownload::FindFirmwareFiles(programFolder, files) && !files.empty())
            return programFolder;
    } catch (const std::filesystem::filesystem_error&) {
        // An unreadable program folder offers nothing.
    }
    // With no default folder to offer, the program folder is returned even though no firmware
    // files were found in it.
    return defaultFolder.empty() ? programFolder : defaultFolder;
}

void InstallFirmwareDownload(CQORApp& app, FirmwareDownload::Questions questions)
{
    // The folder of the newer package the last update check offered; empty when it found none.
    auto offeredFolder = std::make_shared<std::filesystem::path>();
    // The lambda keeps a reference to the application, which must therefore outlive it; the path
    // is co-owned, so it survives the end of this function.
    app.SetFirmwareDownloadRunner([&app, questions, offeredFolder](mfcext::mvc::IFormSession& session) {
        // The control board's hardware id, which main images must name, comes from its group.
        // The feedback defaults come from the drive's feedback devices (groups 18, 10 and 23).
        if (auto* transfers = session.GetTransferSet()) {
            // These groups are requested before the board id and the drive's data are read below.
            for (int group : {11, 12, 18, 10, 23})
                transfers->EnsureTransfer(group);
        }
        std::string board;
        const auto model = session.GetDriveModel0();
        if (model)
            board = model->GetDigital().GetSignalSet().GetControlBoardHardwareId();
        if (session.GetDriveController() == nullptr)
            return;
        const std::filesystem::path folder = !offeredFolder->empty()
                                                 ? *offeredFolder
                                                 : FirmwareDialogFolder(CQORApp::GetFirmwareFolder().toStdString(),
                                                                        app.GetDefaultFirmwareFolder().toStdString());
        // The second model takes precedence; without it the first is passed on, which may be null.
        const auto working = session.GetDriveModel1();
        FirmwareDownload dialog(
            ReadFirmwareDialogDrive(*session.GetDriveController(), folder.string(), board,
                                    working ? working.get() : model.get()),
            [&app] { return app.HiddenFeatures() != 0; }, app.MainFrame(), questions);
        dialog.SetHiddenDiagnosticsSwitch([&app] { app.SetHiddenFeatures(1); });
        dialog.Start();
        dialog.exec();
    });
    app.SetFirmwareUpdateCheck([&app, offeredFolder](mfcext::mvc::IFormSession& session) {
        CheckForFWUpdate check(CQORApp::GetFirmwareFolder().toStdString(),
                               app.GetDefaultFirmwareFolder().toStdString());
        // A check that finds nothing clears the path, so an earlier offer does not decide the next
        // dialog's folder.
        const bool found = check.Check(session);
        *offeredFolder = found ? check.FoundFolder() : std::filesystem::path();
        return found;
    });
}

}  // namespace jov::setup::qor
