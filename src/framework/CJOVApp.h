#pragma once

#include "app/session/ISessionShell.h"
#include "app/session/SessionEnvironment.h"
#include "framework/AppConfig.h"
#include "framework/AppFolders.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/CallQueue.h"
#include "framework/CJOVMainFrame.h"
#include "framework/MessageBoxRequest.h"
#include "framework/RecentFileList.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace jov::mfcext::mvc {

class CJOVDoc;
class CJOVSaveDlg;
class IFormSession;

// What a form or the session asks before it closes with unapplied changes (the session-save
// dialog's flags).
using SaveQuestion = ISessionShell::SaveQuestion;

// The answer: the dialog's result (1 OK, 2 Cancel, 7 No) and, for OK, the three choices.
struct SaveAnswer {
    int result = 2;
    bool keepChanges = false;
    bool storeToDrive = false;
    bool saveToFile = false;
};
using SaveQuestionHook = std::function<SaveAnswer(const SaveQuestion&)>;

// The framework's application: start-up and shut-down, the configuration, the document templates
// and the opening of forms by template id, the project-file commands and every message box of the
// program. The program's application derives from it and fills in the pure operations. It lives
// on the user-interface thread, beside the QApplication (which it does not own).
class CJOVApp : public QObject {
    Q_OBJECT
public:
    CJOVApp();
    ~CJOVApp() override;

    // The one application object, or null before it exists.
    static CJOVApp* Instance();

    // Runs the start-up sequence with the program's arguments (the program first). False ends the
    // program before its event loop.
    bool InitInstance(const QStringList& arguments);
    // Releases what InitInstance set up; returns the exit code.
    int ExitInstance();

    AppConfig& GetAppConfig() { return *config_; }
    const AppConfig& GetAppConfig() const { return *config_; }
    // The configuration, or null before start-up made it.
    const AppConfig* FindAppConfig() const { return config_.get(); }
    const AppFolders& Folders() const { return folders_; }
    CJOVDocTemplateRegistry& DocTemplates() { return templates_; }
    const CJOVDocTemplateRegistry& DocTemplates() const { return templates_; }
    CJOVMainFrame* MainFrame() const { return mainFrame_; }
    const RecentFileList& RecentFiles() const { return recentFiles_; }
    // Puts the project first in the recent-file list, or takes an entry out, and writes the list
    // to the user's profile at once: a program that does not end cleanly keeps it too.
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(int index);
    const QString& ProjectPath() const { return projectPath_; }

    // Every message box of the program: owner the main window, caption the product name (or
    // `title`). Without an icon, OK boxes warn and Yes/No boxes ask.
    QMessageBox::StandardButton DoMessageBox(const QString& text,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                             QMessageBox::Icon icon = QMessageBox::NoIcon,
                                             const QString& title = QString());
    void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook_ = std::move(hook); }
    // A drive session's notice, from any thread: shown on the user-interface thread in a box of its
    // own, unless the form that runs a procedure on the drive takes it into its own report of the run
    // (one box that tells all of a failed run), or the Save Changes question open says it. While
    // another box is open it waits for that box to close.
    void ShowSessionNotice(const jov::setup::qor::drive::SessionNotice& notice);
    // The form that is offered the session's notices: `take` answers whether it took one. Once the
    // form is gone (or another one is set) notices get their own boxes again.
    using SessionNoticeTaker = std::function<bool(const QString& text)>;
    void SetSessionNoticeTaker(QObject* owner, SessionNoticeTaker take);
    // Whether message boxes are answered by a hook (a box of the form's own making asks it too).
    bool HasMessageBoxHook() const { return static_cast<bool>(messageBoxHook_); }
    // The one answer of a command whose form, pane or dialog this version does not have, so that
    // the user can tell it from a click that went nowhere. `what` names it ("The form "Scope"").
    void NotAvailable(const QString& what);

    // The drive session that forms edit (the session layer sets it); null while there is none.
    IFormSession* CurrentFormSession() const { return formSession_; }
    void SetCurrentFormSession(IFormSession* session) { formSession_ = session; }
    // "Auto Apply": a modified form closes by applying its changes without a question, unless
    // they need a store to non-volatile memory.
    bool IsAutoApply() const { return autoApply_; }
    void SetAutoApply(bool on) { autoApply_ = on; }
    // "Auto Apply" is offered only while the drive is connected with read/write access; leaving
    // that state switches it off.
    bool CanAutoApply() const;
    // The command: toggles the setting where it is offered, clears it elsewhere.
    void OnAutoApply();
    // The command's state: whether it is offered; clears the setting where it is not.
    bool UpdateAutoApply();
    // Set by "Save Project As...": the next save asks for a file name (the program keeps the
    // flag where its save operation reads it).
    virtual bool IsSaveAs() const { return saveAs_; }
    virtual void SetSaveAs(bool on) { saveAs_ = on; }

    // Asks what to do with a form's unapplied changes (the session-save dialog).
    SaveAnswer AskSessionSave(const SaveQuestion& question);
    void SetSaveQuestionHook(SaveQuestionHook hook) { saveQuestionHook_ = std::move(hook); }
    // The session operations that forms start. The base runs them on the current session's drive
    // controller; the program's application runs them as session operations with their prompts.
    virtual bool CanStore(bool ask);
    virtual bool DoStore();
    virtual bool ResetDrive();
    virtual bool SaveAndStore(bool saveToFile, bool storeToDrive);

    // Opens a project file: a missing file is reported ("Invalid Project File") and gives false.
    bool OpenProject(const QString& path);
    // Opens the form of a template id, or activates it when it is open; null when it cannot be
    // opened (another form refused to close, the id is unknown, or the form is not built).
    QWidget* OpenView(int templateId);
    QWidget* FindViewByDocName(const QString& docName) const;
    // Asks every open form that is not standalone whether it may close; true when all may.
    bool CanCloseForms();
    bool AnyDocumentModified() const;
    // Asks every modified document to save; false when one refuses. With `ending` each is told
    // that the session ends, so that its question offers to save the project as well.
    bool SaveAllModified(bool ending = false);
    // Before the main window closes: asks what to do with unsaved work and ends the session;
    // false keeps the program running with everything as it was.
    virtual bool EndSessionForExit();
    // Closes every open form except those named `keep` (empty: close all).
    void CloseAllDocuments(const QString& keep = QString());
    void SetMainTitle(const QString& documentTitle);
    void OpenRecentFile(int index);

    // The motor database in the shared data folder, and the one delivered with the program.
    QString GetCommonMotorDbPath() const;
    QString GetDefaultMotorDbPath() const;

    // The executable whose name is the default product name and beside which the branding file
    // lies; the running program's unless set (before InitInstance).
    void SetExecutablePath(const QString& path) { executablePath_ = path; }
    QString ExecutablePath() const;

    // The names of views that stay open beside other forms (the help and scope views).
    virtual bool IsStandaloneName(const QString& docName) const = 0;
    virtual bool IsStandaloneView(int templateId) const;
    // The titles of the open forms that hold unapplied changes, without their "*".
    QStringList ChangedFormTitles() const;

protected:
    virtual void RegisterDocTemplates() = 0;
    virtual void RegisterShellAndCommandLine(const QStringList& arguments) = 0;
    virtual CJOVMainFrame* CreateMainFrame() = 0;
    virtual void OnMainFrameShown() = 0;
    virtual void AfterStartup() = 0;
    virtual void ReleaseApplicationGlobals() = 0;
    // The document name of a template id (its string resource); empty for an unknown id.
    virtual QString TemplateDocName(int templateId) const = 0;
    // The load operation of the session layer for the stored project path.
    virtual void LoadProject() = 0;
    virtual QString ProgramVersion() const = 0;
    // The project file named on the command line, or empty.
    virtual QString ProjectFileArgument(const QStringList& arguments) const = 0;
    virtual void OnViewOpened(QWidget* view);
    // The program's session-save dialog, prepared with the question's flags; null for none.
    virtual std::unique_ptr<CJOVSaveDlg> BuildSessionSaveDialog(const SaveQuestion& question);
    // The settings group of this program version in the machine-wide settings.
    QString GetRegistryKeyPath() const;
    void SetProjectPath(const QString& path) { projectPath_ = path; }

private:
    void LoadConfiguration(const QStringList& arguments);
    void ReadProfileValues();
    QWidget* ShowDocument(CJOVDocTemplate& docTemplate, bool standalone);
    void SaveRecentFiles() const;
    // The session notices held while a box was open, once none is.
    void ShowHeldNotices();

    std::unique_ptr<AppConfig> config_;
    AppFolders folders_;
    CJOVDocTemplateRegistry templates_;
    RecentFileList recentFiles_;
    QPointer<CJOVMainFrame> mainFrame_;
    QString projectPath_;
    QString executablePath_;
    MessageBoxHook messageBoxHook_;
    // The boxes and questions open (nested), and the session notices waiting for them to close.
    struct HeldNotice {
        QString text;
        QMessageBox::Icon icon;
    };
    int openBoxes_ = 0;
    QList<HeldNotice> heldNotices_;
    QPointer<QObject> noticeOwner_;
    SessionNoticeTaker noticeTaker_;
    CallQueue noticeCalls_;
    SaveQuestionHook saveQuestionHook_;
    IFormSession* formSession_ = nullptr;
    bool autoApply_ = false;
    bool saveAs_ = false;
};

}  // namespace jov::mfcext::mvc
