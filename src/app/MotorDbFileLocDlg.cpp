/*
 * Lets the user pick an existing motor database file, starting from the configured path or, when
 * that is empty, from the common one. It writes no setting itself: the result is whatever
 * Selected() holds at the end.
 */
#include "app/MotorDbFileLocDlg.h"

#include "framework/CJOVApp.h"

#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>

namespace jov::setup::qor {

MotorDbFileLocDlg::MotorDbFileLocDlg(const jov::mfcext::mvc::CJOVApp& app, QWidget* parent)
    : LocationDialog(parent, tr("Select Motor DB file Location"),
                     tr("A motor DB file (JovMotorDb.xml) is a motor database file of %1.\n"
                        "This file is written to the shared data folder by default.")
                         .arg(app.GetAppConfig().Product()))
{
    const QString configured = app.GetAppConfig().MotorDbPath();
    SetSelected(configured.isEmpty() ? app.GetCommonMotorDbPath() : configured);
    DefaultButton()->hide();
}

void MotorDbFileLocDlg::OnChoose()
{
    QString start = Selected();
    if (start.isEmpty()) {
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    const QString path = QFileDialog::getOpenFileName(this, tr("Select the Motor DB"), start,
                                                      tr("Motor DB Files (*.xml);;All Files (*)"));
    // Cancelling returns an empty string, so the earlier selection survives.
    if (!path.isEmpty()) {
        SetSelected(path);
    }
}

void MotorDbFileLocDlg::OnDefault()
{
    // Selects the current path again, so nothing changes; the constructor hides the button for
    // this action.
    SetSelected(Selected());
}

}  // namespace jov::setup::qor
