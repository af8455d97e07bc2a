#include "gui/scope/ScopeFiles.h"

#include "framework/AppConfig.h"
#include "framework/CJOVApp.h"

#include <QFileDialog>

namespace jov::setup::qor {

QString ChooseScopeFile(QWidget* parent, bool save)
{
    mfcext::mvc::CJOVApp* app = mfcext::mvc::CJOVApp::Instance();
    const QString company =
        app ? app->GetAppConfig().Company() : QString::fromLatin1(mfcext::mvc::AppConfig::kDefaultCompany);
    const QString plots = QStringLiteral("%1 Plots (*.csv)").arg(company);
    if (!save)
        return QFileDialog::getOpenFileName(parent, QObject::tr("Import"), QString(), plots + QStringLiteral(";;*.*"));
    QFileDialog dialog(parent, QObject::tr("Data Capture"), QString(), plots + QStringLiteral(";;All Files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

}  // namespace jov::setup::qor
