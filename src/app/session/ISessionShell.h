#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jov::mfcext::mvc {

class DriveSession;

// What the session operations need of the program's user interface: message boxes, the wait
// dialog, the file dialog, the recent-file list, the main title, the open documents and the
// drive monitors. The application implements it over its windows; tests answer in place of the
// user. User-interface thread only.
class ISessionShell {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo };
    // Dialog results as the program's dialogs give them.
    enum Result : int { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

    // What the session-save dialog is asked with, and what the user chose.
    struct SaveQuestion {
        bool changesMade = false;
        bool project = false;
        bool hideList = false;
        bool storeFollowsKeep = false;
        bool saveForced = false;
        bool keepBlocked = false;
        // The drive holds changes its non-volatile memory does not: the store starts ticked.
        bool storeSuggested = false;
    };
    struct SaveAnswer {
        int result = kCancel;
        bool saveToFile = false;
        bool storeToDrive = false;
    };

    virtual ~ISessionShell() = default;

    virtual int MessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title = {}) = 0;
    virtual void ShowWaitDialog(const std::string& what) = 0;
    virtual void CloseWaitDialog() = 0;
    // Runs a long drive operation of the session while the wait dialog says what is going on, and
    // returns its result. The program runs it off the user-interface thread, so that its windows
    // keep painting, and stops the session's monitors for that time (the work owns the drive's
    // cache until it ends); `work` must show nothing itself. A shell without windows runs it in
    // place.
    virtual bool RunBehindWait(DriveSession* session, const std::function<bool()>& work)
    {
        (void)session;
        return work();
    }
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Asks for the file to save the project into, starting in the folder; empty when cancelled.
    virtual std::string AskSaveProjectFile(const std::string& folder) = 0;
    virtual void AddRecentFile(const std::string& path) = 0;
    virtual void SetMainTitle(const std::string& documentTitle) = 0;
    // Keeps the folder of the last project in the user's own settings.
    virtual void StoreLastProjectFolder(const std::string& folder) = 0;
    // Tells the session's drive monitors to stop polling, or to poll as the drive allows.
    virtual void NotifyDetached(DriveSession* session) = 0;
    virtual void RefreshSubscribers(DriveSession* session) = 0;
    // While an operation restarts the drive: its monitors stay stopped until EndHoldDrive, also
    // when a refresh queued before (a save's wait window) comes due meanwhile.
    virtual void HoldDrive(DriveSession* session) { (void)session; }
    virtual void EndHoldDrive(DriveSession* session) { (void)session; }

    // Asks every open document that reports itself modified to save its changes (each marked
    // closing when `ending`); false at the first that refuses. `anyModified` tells whether one was.
    virtual bool SaveModifiedDocuments(bool ending, bool& anyModified) = 0;
    // The titles of the open forms that still hold changes not kept.
    virtual std::vector<std::string> ModifiedFormTitles() const { return {}; }
    // Closes every document without asking.
    virtual void CloseAllDocuments() = 0;
    // Runs the session-save dialog listing the titles of the changed forms.
    virtual SaveAnswer AskSessionSave(const SaveQuestion& question, const std::vector<std::string>& changedForms) = 0;
};

}  // namespace jov::mfcext::mvc
