/*
 * Lets the user pick the folder the log is written to. The constructor works out the default
 * folder and the one in use, the two handlers only change the selection, and accept() saves it if
 * it changed.
 */
#include "app/LogFileLocDlg.h"

#include "framework/CJOVApp.h"

#include <QFileDialog>
#include <QFileInfo>

namespace jov::setup::qor {

LogFileLocDlg::LogFileLocDlg(jov::mfcext::mvc::CJOVApp& app, QWidget* parent)
    : LocationDialog(parent, tr("Select Log file Location"),
                     tr("A log file (%1.log) is written when %1 encounters an error.\n"
                        "This file is written to the program's data folder by default.")
                         .arg(app.GetAppConfig().Product())),
      app_(app), defaultFolder_(jov::mfcext::mvc::AppConfig::DefaultLogFolder(app.GetAppConfig().Company(),
                                                                              app.GetAppConfig().Product()))
{
    initialFolder_ = defaultFolder_;
    const QString logFile = app.GetAppConfig().LogFilePath();
    // A configured path without a slash names no folder, so the default stays; "C:/logs/a.log"
    // gives "C:/logs".
    if (logFile.contains(QLatin1Char('/'))) {
        initialFolder_ = QFileInfo(logFile).absolutePath();
    }
    SetSelected(initialFolder_);
}

void LogFileLocDlg::OnChoose()
{
    const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), Selected());
    // A cancelled dialog returns an empty string, which keeps the selection.
    if (!folder.isEmpty()) {
        SetSelected(folder);
    }
}

void LogFileLocDlg::OnDefault()
{
    SetSelected(defaultFolder_);
}

void LogFileLocDlg::accept()
{
    // SetLogFolder runs only for a changed folder; if it fails, the user is warned and the dialog
    // still closes as accepted.
    if (Selected().compare(initialFolder_, Qt::CaseInsensitive) != 0 && !app_.GetAppConfig().SetLogFolder(Selected())) {
        app_.DoMessageBox(tr("Could not save LogFile path."), QMessageBox::Ok, QMessageBox::Warning);
    }
    LocationDialog::accept();
}

}  // namespace jov::setup::qor
