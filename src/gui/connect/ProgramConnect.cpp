/*
 * Hands the application's connector a callback that fills the empty members of its setup, runs the
 * connect dialog on the session and returns the user's choices as a DialogAnswer.
 */
#include "gui/connect/ProgramConnect.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionConnect.h"
#include "framework/Settings.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/ChannelEditorSet.h"
#include "gui/connect/ChannelEditors.h"

namespace jov::setup::qor {

void InstallConnectDialog(CQORApp& app, ConnectDialogSetup setup)
{
    // The setup holds unique_ptrs and cannot be copied; sharing it keeps the lambda copyable, and
    // all copies use the same profile and editors.
    auto state = std::make_shared<ConnectDialogSetup>(std::move(setup));
    app.Connector().SetConnectDialog([&app, state](drive::HostDriveSession& session) {
        if (state->profile == nullptr)
            state->profile = mfcext::mvc::UserProfile(app.GetAppConfig().Company(), app.GetAppConfig().Product());
        // Must follow the profile, which the editors are built over.
        if (state->editors == nullptr)
            state->editors = std::make_unique<ChannelEditorSet>(*state->profile);
        CConnectDialog dialog(session, *state->editors, *state->profile, app.Frame());
        const int result = state->run ? state->run(dialog) : dialog.exec();
        mfcext::mvc::Flush(*state->profile);
        drive::SessionConnect::DialogAnswer answer;
        answer.accepted = result == QDialog::Accepted;
        answer.checkFirmware = dialog.checkForFirmwareUpdate();
        answer.usbDeviceText = CurrentUsbDeviceText().toStdString();
        return answer;
    });
}

}  // namespace jov::setup::qor
