#include "app/FormViews.h"

#include "app/CQORApp.h"
#include "app/FormTable.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/CDriveInfoDialog.h"
#include "gui/connect/ProgramConnect.h"
#include "gui/driveconfig/CDriveSettingsView.h"

namespace jov::setup::qor {

void RegisterFormViews(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry)
{
    // Each form adds its row here as it is built. A form without a row opens as "not available"
    // (CJOVApp::OpenView).
    registry.Add(CDriveSettingsView::kTemplateId, FormDocName(CDriveSettingsView::kTemplateId),
                 [] { return new CDriveSettingsView; });
}

void RegisterFormDialogs(CQORApp& app)
{
    app.SetDriveInfoRunner([&app](jov::mfcext::mvc::IFormSession& session) {
        CDriveInfoDialog dialog(session, !app.ProjectPath().isEmpty(), app.MainFrame());
        dialog.exec();
    });
    InstallConnectDialog(app);
}

}  // namespace jov::setup::qor
