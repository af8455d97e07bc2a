#pragma once

#include "app/session/DriveSession.h"
#include "app/session/ISessionShell.h"
#include "app/session/SessionTracker.h"
#include "files/TemplateSelection.h"
#include "transfer/TransferGroups.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jov::mfcext::mvc {

// The operations of the application as owner of its session: the project load, save, store,
// restore, disconnect and terminate with their prompts and the session's group bookkeeping, the
// save-modified check, the save-and-store step and the drive reset. The program's application
// holds one, registered as the session manager's controller, and supplies the connect (and with
// it the session) in a derived class. User-interface thread only.
class SessionOperations : public ISessionController {
public:
    // The transfer group told before a restore.
    static constexpr int kRestoreNotice = jov::motion::drive::transfer::kDriveConfigurationGroup;

    explicit SessionOperations(ISessionShell& shell);
    ~SessionOperations() override;

    // ISessionTracker
    SessionId GetSessionId() override { return session_.get(); }
    bool CanLoad() override;
    void OnLoad(bool result) override;
    void OnLoadTemplate(bool result) override;
    bool CanConnect() override { return true; }
    void OnConnect(bool result) override;
    bool CanRestore() override;
    void OnRestore(bool) override {}
    bool CanStore(bool ask) override;
    void OnStore(bool) override {}
    bool CanSave() override { return true; }
    void OnSave(bool result) override;
    bool CanDisconnect() override { return true; }
    void OnDisconnect(bool result) override;
    bool CanTerminate() override;
    void OnTerminate(bool result) override;

    // ISessionController (DoConnect is the program's)
    bool DoLoad() override;
    bool DoLoadTemplate() override;
    bool DoRestore() override;
    bool DoStore() override;
    bool DoSave() override;
    bool DoDisconnect() override;
    bool DoTerminate() override;

    // Asks every modified document to save and, with a session whose project or drive is behind,
    // what to do with it; false when the user cancelled. With `ending` every document is closed
    // when it answers true.
    bool SaveModifiedCheck(bool ending);
    // The save-modified check before a connect (`ending`: the connect replaces the session, so
    // the project is asked about and the forms close). When the forms or the project stay as they
    // were, the connect goes no further and the user is told so and why.
    bool LetGoBeforeConnect(bool ending);
    // Saves the project (when it is behind its file) and stores the drive's parameters, as asked;
    // false when a save or store asked for did not happen.
    bool SaveAndStore(bool save, bool store);
    // Reboots the drive and takes it up again (only the power-cycle warning on old drives); true
    // when the drive came back and was read again.
    bool ResetDrive();

    DriveSession* GetSession() const { return session_.get(); }
    // Makes the session current (the old one is deleted); null ends it.
    void SetSession(std::unique_ptr<DriveSession> session);
    const std::string& GetProjectPath() const { return projectPath_; }
    void SetProjectPath(std::string path) { projectPath_ = std::move(path); }
    const std::string& GetProjectFolder() const { return projectFolder_; }
    void SetProjectFolder(std::string folder) { projectFolder_ = std::move(folder); }
    const std::string& GetProjectFileName() const { return projectFileName_; }
    // The project is no longer a file's (an upload replaced it): no path, no file name.
    void ForgetProjectFile();
    void SetSaveAs(bool saveAs) { saveAs_ = saveAs; }
    bool IsSaveAs() const { return saveAs_; }
    // The last load (or template load) was refused before it ran (a drive is connected): the
    // session and its project stay as they were.
    bool LastLoadRefused() const { return lastLoadRefused_; }
    // The last load (or template load) failed and left the project that was open as it was.
    bool LastLoadKeptOpenProject() const { return keptOpenProject_; }
    // What the last load (or template load) reported, in report order: why a failed one failed.
    const std::vector<std::string>& LastLoadReports() const { return loadReports_; }
    // The project template the next template load starts from: the template list and the path
    // chosen in it (File New).
    void SetSelectedTemplate(std::string listPath, motion::persist::TemplateSelection selection)
    {
        templateListPath_ = std::move(listPath);
        templateSelection_ = std::move(selection);
    }
    void SetLastProjectPath(const std::string& folder);
    const std::string& TemplateListPath() const { return templateListPath_; }

    // Whether a boot loader of this text takes a programmatic reboot (newer than 1.3.0 by
    // version, not by text).
    static bool BootLoaderRebootsOnRequest(const std::string& bootLoaderText);

protected:
    ISessionShell& Shell() { return shell_; }
    // A new session for a load without one (the program's kind of session); null: none.
    virtual std::unique_ptr<DriveSession> CreateSession() { return nullptr; }
    // The drive restarted and was read again (or could not be): whoever holds its objects takes
    // them afresh, before the subscribers are refreshed.
    virtual void RebindAfterReset() {}
    // The current session is about to go (ended, or replaced by another): whoever holds it lets go
    // now, while it can still be read (and a motion it commands still be stopped).
    virtual void BeforeSessionEnds(DriveSession& /*session*/) {}

private:
    // The file part of the project path becomes the file name, the folder the last project folder.
    void AdoptProjectPath(const std::string& path);
    // A load of `path` into the session (made when there is none) by `load`, with the load's
    // reports held and the session's access and changed groups set from its result.
    bool LoadInto(const std::string& path,
                  const std::function<bool(motion::host::DriveController&, const std::string&)>& load);
    // The end of a load on the user-interface thread: false when it was refused or failed (a
    // failed one ends the session), true when the caller takes up the loaded project.
    bool EndLoad(bool result);

    ISessionShell& shell_;
    std::unique_ptr<DriveSession> session_;
    std::string projectPath_;
    std::string projectFolder_;
    std::string projectFileName_;
    std::string templateListPath_;
    motion::persist::TemplateSelection templateSelection_;
    bool saveAs_ = false;
    // Set while a load runs, so that a load refused before it ran does not end the session.
    bool loadRan_ = false;
    bool lastLoadRefused_ = false;
    bool keptOpenProject_ = false;
    std::vector<std::string> loadReports_;
};

}  // namespace jov::mfcext::mvc
