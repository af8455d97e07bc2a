#pragma once

#include "app/session/ISessionShell.h"
#include "framework/CallQueue.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace jov::mfcext::mvc {
class CJOVApp;
}

namespace jov::setup::qor {

class CWaitDialog;

// The session operations' view of the program: message boxes through the application, the wait
// dialog, the project file dialog, the recent-file list, the main title, the open forms, the
// session-save dialog and the drive monitors.
class ProgramSessionShell : public jov::mfcext::mvc::ISessionShell {
public:
    // Answers the save-file dialog in place of the user (tests); given the starting folder.
    using SaveFileHook = std::function<QString(const QString& folder)>;

    // The application's current session and its group in the machine-wide settings, as the
    // application gives them at the time of asking.
    using CurrentSession = std::function<jov::mfcext::mvc::DriveSession*()>;
    using SettingsGroup = std::function<QString()>;

    ProgramSessionShell(jov::mfcext::mvc::CJOVApp& app, CurrentSession currentSession, SettingsGroup settingsGroup);
    ~ProgramSessionShell() override;

    void SetSaveFileHook(SaveFileHook hook) { saveFileHook_ = std::move(hook); }
    // Where the save dialog starts for a proposed folder or project file: nothing creates the
    // project folder before the first save, so a folder that does not exist yet gives the nearest
    // one above it that does (a proposed file keeps its name), never the working folder.
    static QString SaveDialogStart(const QString& proposal);

    // Any thread: a drive's transfer may tell the user from a worker. There a box with OK alone is
    // shown on the user-interface thread later and answers OK at once; a question waits for the
    // user's answer.
    int MessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title = {}) override;
    void ShowWaitDialog(const std::string& what) override;
    void CloseWaitDialog() override;
    bool RunBehindWait(jov::mfcext::mvc::DriveSession* session, const std::function<bool()>& work) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    std::string AskSaveProjectFile(const std::string& folder) override;
    void AddRecentFile(const std::string& path) override;
    void SetMainTitle(const std::string& documentTitle) override;
    void StoreLastProjectFolder(const std::string& folder) override;
    void NotifyDetached(jov::mfcext::mvc::DriveSession* session) override;
    void HoldDrive(jov::mfcext::mvc::DriveSession* session) override;
    void EndHoldDrive(jov::mfcext::mvc::DriveSession* session) override;
    void RefreshSubscribers(jov::mfcext::mvc::DriveSession* session) override;
    bool SaveModifiedDocuments(bool ending, bool& anyModified) override;
    std::vector<std::string> ModifiedFormTitles() const override;
    void CloseAllDocuments() override;
    SaveAnswer AskSessionSave(const SaveQuestion& question, const std::vector<std::string>& changedForms) override;

private:
    // Lets the session's monitors poll again once no long drive operation runs.
    void RefreshWhenIdle(jov::mfcext::mvc::DriveSession* session);
    int ShowMessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title);

    jov::mfcext::mvc::CJOVApp& app_;
    CurrentSession currentSession_;
    SettingsGroup settingsGroup_;
    QPointer<CWaitDialog> waitDialog_;
    int waitCursors_ = 0;
    SaveFileHook saveFileHook_;
    // Hands a worker's message boxes to the user-interface thread.
    jov::mfcext::mvc::CallQueue calls_;
};

}  // namespace jov::setup::qor
