#pragma once

#include "app/CommandLineOptions.h"
#include "app/frame/IMainFrameHost.h"
#include "files/TemplateSelection.h"
#include "framework/CJOVApp.h"
#include "framework/CallQueue.h"

#include <QPointer>

#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jov::mfcext::mvc {
class DriveSession;
class SessionOperations;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor::drive {
class SessionConnect;
struct SessionEnvironment;
}  // namespace jov::setup::qor::drive

namespace jov::setup::qor {

class CMainFrame;
class CheckForQORUpdate;
class FormSession;
class QORUpgradeMessageBox;
class OpeningScreen;
class ProgramSessionShell;
class SessionMonitors;

// The program's application: its forms, its command line, its main window, the start screen after
// start-up and the release of the process-wide registries at exit.
class CQORApp : public jov::mfcext::mvc::CJOVApp, public IMainFrameHost {
    Q_OBJECT
public:
    // Adds the view of every form that this build has to the template registry.
    using FormRegistration = std::function<void(jov::mfcext::mvc::CJOVDocTemplateRegistry&)>;
    // Runs the start screen and returns its dialog result (tests answer in place of the user).
    using StartScreenRunner = std::function<int(OpeningScreen&)>;
    // Shows the drive information dialog of a session (the drive configuration forms provide it).
    using DriveInfoRunner = std::function<void(jov::mfcext::mvc::IFormSession&)>;
    // Asks which project template a new project starts from: false when the user chose none
    // (the project-template dialog provides it).
    using NewProjectRunner = std::function<bool(std::string& listPath, jov::motion::persist::TemplateSelection&)>;

    CQORApp();
    ~CQORApp() override;

    static CQORApp* GetApplication();

    void SetFormRegistration(FormRegistration registration) { formRegistration_ = std::move(registration); }
    void SetStartScreenRunner(StartScreenRunner runner) { startScreenRunner_ = std::move(runner); }
    void SetDriveInfoRunner(DriveInfoRunner runner) { driveInfoRunner_ = std::move(runner); }
    // Runs the firmware download dialog of a session (the firmware dialog provides it).
    void SetFirmwareDownloadRunner(DriveInfoRunner runner) { firmwareDownloadRunner_ = std::move(runner); }
    void SetNewProjectRunner(NewProjectRunner runner) { newProjectRunner_ = std::move(runner); }
    // Runs the motor database management (the motor forms provide it).
    using MotorDatabaseRunner = std::function<void()>;
    void SetManageMotorDbRunner(MotorDatabaseRunner runner) { manageMotorDbRunner_ = std::move(runner); }
    // Refreshes a drive-dependent catalogue of the forms for a session that becomes current and
    // subscribes it to the session's transfers (the process-data forms provide the mappable objects).
    using DriveCatalogue = std::function<void(jov::mfcext::mvc::IFormSession&)>;
    void SetMappableObjectCatalogue(DriveCatalogue catalogue) { mappableObjectCatalogue_ = std::move(catalogue); }
    // Opens one more multimeter panel (the drive-configuration forms provide it); windows that
    // follow the current session (the multimeter panels) are told each new one.
    using MultimeterRunner = std::function<void()>;
    void SetMultimeterRunner(MultimeterRunner runner) { multimeterRunner_ = std::move(runner); }
    // A follower is told each session made current (null: none), and null before the current
    // session goes, so that it lets go of that session while it can still be read.
    using SessionFollower = std::function<void(jov::mfcext::mvc::DriveSession*)>;
    void AddSessionFollower(SessionFollower follower) { sessionFollowers_.push_back(std::move(follower)); }
    void TellSessionEnding();
    void OnMultimeter() override;
    // Shows or hides the motion panel (the motion forms provide it).
    using MotionPanelRunner = std::function<void()>;
    void SetMotionPanelRunner(MotionPanelRunner runner) { motionPanelRunner_ = std::move(runner); }
    void OnMotionPanel() override;
    // Releases the motion programs' registries at exit (the motion forms make them at start).
    void SetMotionProgramsRelease(std::function<void()> release) { motionProgramsRelease_ = std::move(release); }
    // The drive-configuration monitors of the current session; null without one.
    SessionMonitors* Monitors() const { return monitors_.get(); }
    // "My Firmware Files" beside the executable: where the firmware dialog looks first.
    static QString GetFirmwareFolder();
    // "My Firmware Files" in the common folder: where the firmware update check looks when the
    // program's own folder holds nothing newer.
    QString GetDefaultFirmwareFolder() const;
    // Whether a firmware folder holds a package newer than the session's drive runs (the firmware
    // dialog provides it).
    using FirmwareUpdateCheck = std::function<bool(jov::mfcext::mvc::IFormSession&)>;
    void SetFirmwareUpdateCheck(FirmwareUpdateCheck check) { firmwareUpdateCheck_ = std::move(check); }
    // After a connect for which the user asked "Check for FW Update": offers the firmware
    // download when a newer package is found.
    void OfferNewerFirmware();
    // The start-up update check: tests trust their own authority and answer the upgrade box.
    void SetUpdateCheckPreparer(std::function<void(CheckForQORUpdate&)> prepare)
    {
        updateCheckPreparer_ = std::move(prepare);
    }
    void SetUpgradeBoxRunner(std::function<int(QORUpgradeMessageBox&)> run) { upgradeBoxRunner_ = std::move(run); }
    CheckForQORUpdate* UpdateCheck() const { return updateCheck_.get(); }
    // The connect operation: the program gives it the connect dialog, tests their answers.
    drive::SessionConnect& Connector() { return *connector_; }

    CMainFrame* Frame() const;

    // What a form starts (the store after its apply, the reset its changes need) runs as the
    // session operations do, with their prompts, wait window and reconnect.
    bool CanStore(bool ask) override;
    bool DoStore() override;
    bool ResetDrive() override;

    bool IsStandaloneName(const QString& docName) const override;
    bool IsStandaloneView(int templateId) const override;

    int HiddenFeatures() const override { return hiddenFeatures_; }
    // Forms open while the flag changes follow it through HiddenFeaturesChanged.
    void SetHiddenFeatures(int flag) override
    {
        if (std::exchange(hiddenFeatures_, flag) != flag)
            Q_EMIT HiddenFeaturesChanged(flag);
    }
    bool IsVoltageMode() const { return voltageMode_; }
    void SetCaptionMessage(const QString& text);

    // The application's session operations (the session manager's controller) and the session
    // they hold, null when there is none.
    jov::mfcext::mvc::SessionOperations& Sessions() { return *sessions_; }
    jov::mfcext::mvc::DriveSession* CurrentSession() const;
    ProgramSessionShell& SessionShell() { return *sessionShell_; }
    // What a new drive session gets: the product name, the application log, the folder of the
    // communication logs and the message boxes.
    jov::setup::qor::drive::SessionEnvironment MakeSessionEnvironment();
    // The group of this program version in the machine-wide settings.
    QString ProgramSettingsGroup() const { return GetRegistryKeyPath(); }

    // Commands the application handles.
    void OnFileNew() override;
    void OnFileOpen() override;
    // Answers File > Open's file dialog in place of the user (tests); given the starting folder,
    // returns the chosen file or nothing.
    using OpenFileHook = std::function<QString(const QString& folder)>;
    void SetOpenFileHook(OpenFileHook hook) { openFileHook_ = std::move(hook); }
    // Save Project (Ctrl+S) writes the project to its file; Save Project As asks for the file.
    void OnFileSave() override;
    void OnFileSaveAs() override;
    // Whether a project command (New, Open, Save, Save As) may run now.
    bool IsFileCommandEnabled(int commandId) override;
    bool IsSaveAs() const override;
    void SetSaveAs(bool on) override;
    // Saves the project and stores the drive's parameters as the session-save dialog chose.
    bool SaveAndStore(bool saveToFile, bool storeToDrive) override;
    // Runs the session's terminate operation (which asks about unsaved work); false when the
    // user cancelled.
    bool EndSessionForExit() override;
    void OnConnectCommand() override;
    // The drive commands of the main menu (disconnect, store, restore, reset, firmware download)
    // and whether each may run now.
    void OnSessionCommand(int commandId) override;
    bool IsSessionCommandEnabled(int commandId) override;
    // Hands the current session (or none) to the main window and the forms.
    bool AttachSession(std::string& error);
    // Forgets the drive objects of the current session so that the forms rebuild them.
    bool RebindSession(std::string& error);
    void OnAppAbout() override;
    // The drive information dialog of the current session.
    void OnAboutDrive() override;
    void OnManageMotorDatabase() override;
    // The firmware download dialog of the current session; the session reconnects afterwards.
    // Started by the update check after a connect, it asks nothing about unsaved changes (the
    // connect has just synchronised them).
    void OnFirmwareDownload(bool fromUpdateCheck = false);
    // Shows the start screen, which posts the command of the user's choice to the main window.
    // It stays beside the main window without blocking it: a command given there closes it.
    void RunStartScreen();
    void CloseStartScreen() override;

Q_SIGNALS:
    void HiddenFeaturesChanged(int flag);

protected:
    void RegisterDocTemplates() override;
    void RegisterShellAndCommandLine(const QStringList& arguments) override;
    jov::mfcext::mvc::CJOVMainFrame* CreateMainFrame() override;
    void OnMainFrameShown() override;
    void AfterStartup() override;
    void ReleaseApplicationGlobals() override;
    QString TemplateDocName(int templateId) const override;
    void LoadProject() override;
    QString ProgramVersion() const override;
    QString ProjectFileArgument(const QStringList& arguments) const override;
    std::unique_ptr<jov::mfcext::mvc::CJOVSaveDlg>
    BuildSessionSaveDialog(const jov::mfcext::mvc::SaveQuestion& question) override;

private:
    void StartUpdateCheck();
    void OnDisconnectCommand();
    void OnStoreToDrive();
    void OnRestoreFromDrive();
    void OnResetDrive();
    void RefreshDriveCatalogues();
    void OnStartScreenChoice(int result, int choice);
    // Where the current session reaches its drive, as the connect dialog's setting that names it
    // ("Drive Address" on a serial line, "Network" over Ethernet) and its value; none over others.
    std::optional<std::pair<QString, std::int32_t>> SessionLinkAddress() const;

    // What the drives' threads hand to the user-interface thread; declared first, so that it
    // outlives the sessions whose threads post to it.
    jov::mfcext::mvc::CallQueue calls_;
    std::unique_ptr<ProgramSessionShell> sessionShell_;
    std::unique_ptr<jov::mfcext::mvc::SessionOperations> sessions_;
    std::unique_ptr<drive::SessionConnect> connector_;
    std::unique_ptr<FormSession> formSession_;
    std::unique_ptr<SessionMonitors> monitors_;
    std::unique_ptr<CheckForQORUpdate> updateCheck_;
    std::function<void(CheckForQORUpdate&)> updateCheckPreparer_;
    std::function<int(QORUpgradeMessageBox&)> upgradeBoxRunner_;
    FormRegistration formRegistration_;
    StartScreenRunner startScreenRunner_;
    QPointer<OpeningScreen> startScreen_;
    DriveInfoRunner driveInfoRunner_;
    DriveInfoRunner firmwareDownloadRunner_;
    MotorDatabaseRunner manageMotorDbRunner_;
    FirmwareUpdateCheck firmwareUpdateCheck_;
    NewProjectRunner newProjectRunner_;
    OpenFileHook openFileHook_;
    DriveCatalogue mappableObjectCatalogue_;
    MultimeterRunner multimeterRunner_;
    MotionPanelRunner motionPanelRunner_;
    std::vector<SessionFollower> sessionFollowers_;
    std::function<void()> motionProgramsRelease_;
    int hiddenFeatures_ = 0;
    bool voltageMode_ = false;
};

}  // namespace jov::setup::qor
