/*
 * Carries out what session operations ask of the user interface, mostly by passing calls on to the
 * application object or the drive notifier. Message boxes may be asked for from any thread and are
 * moved to the thread calls_ lives in. A long drive operation goes through RunBehindWait(), which
 * stops the drive's polling, runs the work behind the wait dialog and has RefreshWhenIdle() start
 * the polling again. The wait dialog and the count of wait cursors are the state kept between
 * calls, and the destructor cleans up both.
 */
#include "app/ProgramSessionShell.h"

#include "app/CWaitDialog.h"
#include "app/session/DriveSession.h"
#include "framework/CJOVApp.h"
#include "framework/BackgroundWork.h"
#include "framework/DriveStateNotifier.h"
#include "framework/PendingRead.h"
#include "framework/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QThread>
#include <QTimer>

#include <vector>

namespace jov::setup::qor {

namespace {

QString Text(const std::string& text)
{
    // Strings cross this class as UTF-8: fromStdString reads it and toStdString writes it.
    return QString::fromStdString(text);
}

}  // namespace

ProgramSessionShell::ProgramSessionShell(jov::mfcext::mvc::CJOVApp& app, CurrentSession currentSession,
                                         SettingsGroup settingsGroup)
    : app_(app), currentSession_(std::move(currentSession)), settingsGroup_(std::move(settingsGroup))
{}

ProgramSessionShell::~ProgramSessionShell()
{
    // The QPointer is already null if the main frame, the dialog's parent, was destroyed first, so
    // the dialog is not deleted twice.
    delete waitDialog_;
    // Qt keeps override cursors on a stack for the whole application; those still counted here
    // would otherwise outlive this object.
    while (waitCursors_ > 0)
        EndWaitCursor();
}

int ProgramSessionShell::MessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title)
{
    // Already on the right thread, so the box is shown directly and the queue is not involved.
    if (QThread::currentThread() == calls_.thread())
        return ShowMessageBox(text, buttons, icon, title);
    if (buttons == Buttons::Ok) {
        // The text and title are captured by value because this function returns before the box is
        // shown.
        calls_.Post([this, text, icon, title] { ShowMessageBox(text, Buttons::Ok, icon, title); });
        return kOk;
    }
    int answer = kCancel;
    // Capturing answer by reference relies on Call() returning only after the lambda has run;
    // Post() would leave it pointing at a dead local.
    calls_.Call([this, &answer, text, buttons, icon, title] { answer = ShowMessageBox(text, buttons, icon, title); });
    return answer;
}

int ProgramSessionShell::ShowMessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title)
{
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::Ok: shown = QMessageBox::Ok; break;
        case Buttons::OkCancel: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
        case Buttons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
    }
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None: shownIcon = QMessageBox::NoIcon; break;
        case Icon::Information: shownIcon = QMessageBox::Information; break;
        case Icon::Warning: shownIcon = QMessageBox::Warning; break;
        case Icon::Error: shownIcon = QMessageBox::Critical; break;
        case Icon::Question: shownIcon = QMessageBox::Question; break;
    }
    // Maps Qt's button back to the shell's own codes; any result other than Ok, Yes or No counts
    // as kCancel.
    switch (app_.DoMessageBox(Text(text), shown, shownIcon, Text(title))) {
        case QMessageBox::Ok: return kOk;
        case QMessageBox::Yes: return kYes;
        case QMessageBox::No: return kNo;
        default: return kCancel;
    }
}

void ProgramSessionShell::ShowWaitDialog(const std::string& what)
{
    const QString message = QObject::tr("Please wait: %1...").arg(Text(what));
    // The pointer is null before the first call and again after the dialog is deleted. A second
    // call while it exists reuses the window and changes only its message.
    if (waitDialog_ == nullptr) {
        waitDialog_ = new CWaitDialog(app_.GetAppConfig().Product(), message, app_.MainFrame());
        // The operation it waits for runs behind it: the rest of the program is inert meanwhile.
        waitDialog_->setWindowModality(Qt::ApplicationModal);
    }
    waitDialog_->show();
    waitDialog_->SetMessage(message);
}

void ProgramSessionShell::CloseWaitDialog()
{
    // Deleting a null pointer does nothing, so closing without an open dialog is allowed;
    // afterwards the QPointer is null and the next ShowWaitDialog() builds a new one.
    delete waitDialog_;
}

bool ProgramSessionShell::RunBehindWait(jov::mfcext::mvc::DriveSession* session, const std::function<bool()>& work)
{
    // Nothing polls the drive while the work has it: a read still out over a slow link is waited
    // for by the work, not here, so that the window keeps painting meanwhile. The monitors look
    // again once the operation has ended and its window is gone, whatever it did; a session that
    // ended meanwhile has none.
    std::vector<jov::mfcext::mvc::PendingRead> reads =
        jov::mfcext::mvc::DriveStateNotifier::Instance().ReleaseDrive(session);
    // A destructor does the resuming so that it happens on every way out, including an exception.
    // It runs after Run() has returned, because the return expression is evaluated before locals
    // are destroyed.
    struct Resume {
        ProgramSessionShell& shell;
        jov::mfcext::mvc::DriveSession* session;
        ~Resume() { shell.RefreshWhenIdle(session); }
    } resume{*this, session};
    return jov::mfcext::mvc::BackgroundWork::Run(waitDialog_, [&reads, &work] {
        // These reads were under way when the drive was released; they are waited for before
        // work() starts, so the two do not use the drive at once.
        for (jov::mfcext::mvc::PendingRead& read : reads)
            read.Wait();
        return work();
    });
}

void ProgramSessionShell::RefreshWhenIdle(jov::mfcext::mvc::DriveSession* session)
{
    constexpr int kIdleRetryMs = 20;
    // With no work running the delay is 0, which still waits for the event loop and so lets the
    // caller finish first. While work runs, it looks again every 20 ms.
    QTimer::singleShot(jov::mfcext::mvc::BackgroundWork::IsRunning() ? kIdleRetryMs : 0, &app_, [this, session] {
        // Work may have begun between setting the timer and its firing, hence the second check.
        // The session pointer is only compared with the current one before use, so a session that
        // has been replaced is not refreshed.
        if (jov::mfcext::mvc::BackgroundWork::IsRunning())
            RefreshWhenIdle(session);
        else if (session == currentSession_())
            RefreshSubscribers(session);
    });
}

void ProgramSessionShell::BeginWaitCursor()
{
    // Calls may nest: after two begins, the first end still leaves one wait cursor in place.
    ++waitCursors_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void ProgramSessionShell::EndWaitCursor()
{
    // An end without a begin is ignored; restoring anyway could remove an override cursor that
    // other code had set.
    if (waitCursors_ == 0)
        return;
    --waitCursors_;
    QApplication::restoreOverrideCursor();
}

namespace {

// Climbs one level at a time until a folder exists: with only "/data" present,
// "/data/projects/new" becomes "/data/projects" and then "/data". An empty path is returned as it
// is.
QString NearestExistingFolder(const QString& folder)
{
    QString path = folder;
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        // A root is its own parent, so without this check a missing drive such as "X:/" would loop
        // forever.
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

}  // namespace

QString ProgramSessionShell::SaveDialogStart(const QString& proposal)
{
    const QFileInfo proposed(proposal);
    // Only the suffix, in upper or lower case, tells a file from a folder. With only "/data"
    // present, "/data/new/a.qxf" gives "/data/a.qxf", while "/data/new" gives "/data".
    if (proposed.suffix().compare(QStringLiteral("qxf"), Qt::CaseInsensitive) == 0)
        return QDir(NearestExistingFolder(proposed.path())).filePath(proposed.fileName());
    return NearestExistingFolder(proposal);
}

std::string ProgramSessionShell::AskSaveProjectFile(const std::string& folder)
{
    QString path;
    // With a hook set no dialog opens; the hook gets the folder as passed in, not the nearest
    // existing one.
    if (saveFileHook_) {
        path = saveFileHook_(Text(folder));
    } else {
        QFileDialog dialog(
            app_.MainFrame(), QObject::tr("Save Project"), SaveDialogStart(Text(folder)),
            QObject::tr("%1 Project Files (*.qxf);;All Files (*)").arg(app_.GetAppConfig().Abbreviation()));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Completes a name typed without a suffix: "plant" becomes "plant.qxf".
        dialog.setDefaultSuffix(QStringLiteral("qxf"));
        dialog.setFileMode(QFileDialog::AnyFile);
        // On cancel the path stays empty, so callers must take an empty result as no file chosen.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    return path.toStdString();
}

void ProgramSessionShell::AddRecentFile(const std::string& path)
{
    app_.AddRecentFile(Text(path));
}

void ProgramSessionShell::SetMainTitle(const std::string& documentTitle)
{
    app_.SetMainTitle(Text(documentTitle));
}

void ProgramSessionShell::StoreLastProjectFolder(const std::string& folder)
{
    // The user's own settings keep it: the machine-wide ones are every user's and only read. When
    // the profile cannot be written the folder is kept for this run only.
    auto profile = jov::mfcext::mvc::UserProfile(app_.GetAppConfig().Company(), app_.GetAppConfig().Product());
    // The group is asked for at each call, so the value goes under the one that applies now.
    profile->beginGroup(settingsGroup_());
    profile->setValue(QStringLiteral("LastProjectPath"), Text(folder));
    profile->endGroup();
    jov::mfcext::mvc::Flush(*profile);
}

void ProgramSessionShell::NotifyDetached(jov::mfcext::mvc::DriveSession* session)
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().NotifyDetached(session);
}

void ProgramSessionShell::HoldDrive(jov::mfcext::mvc::DriveSession* session)
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().Hold(session);
}

void ProgramSessionShell::EndHoldDrive(jov::mfcext::mvc::DriveSession* session)
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().EndHold(session);
}

void ProgramSessionShell::RefreshSubscribers(jov::mfcext::mvc::DriveSession* session)
{
    jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(session);
}

bool ProgramSessionShell::SaveModifiedDocuments(bool ending, bool& anyModified)
{
    // Records the state before any saving, so after a true result the caller can still tell
    // nothing to save from changes that were dealt with.
    anyModified = app_.AnyDocumentModified();
    return !anyModified || app_.SaveAllModified(ending);
}

std::vector<std::string> ProgramSessionShell::ModifiedFormTitles() const
{
    std::vector<std::string> titles;
    for (const QString& title : app_.ChangedFormTitles())
        titles.push_back(title.toStdString());
    return titles;
}

void ProgramSessionShell::CloseAllDocuments()
{
    app_.CloseAllDocuments();
}

ProgramSessionShell::SaveAnswer ProgramSessionShell::AskSessionSave(const SaveQuestion& question,
                                                                    const std::vector<std::string>&)
{
    // The application builds the one session-save dialog of the program, with the titles of the
    // changed forms, for the session as for a form.
    const jov::mfcext::mvc::SaveAnswer chosen = app_.AskSessionSave(question);
    // The shell's answer and the application's are separate types copied field by field; a field
    // added to both must be copied here too, or it is lost.
    SaveAnswer answer;
    answer.result = chosen.result;
    answer.saveToFile = chosen.saveToFile;
    answer.storeToDrive = chosen.storeToDrive;
    return answer;
}

}  // namespace jov::setup::qor
