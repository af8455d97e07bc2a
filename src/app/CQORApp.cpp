#include "app/CQORApp.h"
#include "framework/FormTemplateIds.h"

#include "transfer/TransferSet.h"

#include "app/AppIcons.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CSessionSaveDlg.h"
#include "app/CSplashWindow.h"
#include "app/CSynchronizeDataDialog.h"
#include "app/ChannelPluginSettings.h"
#include "app/FormSession.h"
#include "app/FormTable.h"
#include "app/frame/CDynamicHelpViewBar.h"
#include "app/frame/EventCategories.h"
#include "app/OpeningScreen.h"
#include "app/ProgramSessionShell.h"
#include "app/ProgramVersion.h"
#include "app/OnDemandPixmapIcons.h"
#include "app/UpdateCheck.h"
#include "app/session/CommandConfigMonitor.h"
#include "app/session/DWReporter.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionConnect.h"
#include "app/session/SessionManager.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/SessionMonitors.h"
#include "app/session/SessionOperations.h"
#include "app/session/TransferEnvironment.h"
#include "config/units/UnitCatalogue.h"
#include "control/controller/DriveController.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "daq/categories/SignalCategories.h"
#include "framework/BackgroundWork.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "framework/IFormSession.h"
#include "framework/Settings.h"
#include "model/DriveModelRegistry.h"
#include "procedures/commutation/AutoCommutation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <ctime>
#include <optional>

namespace jov::setup::qor {

namespace cmd = jov::mfcext::mvc::cmd;

namespace {

// The transfer whose subscribers are asked before the drive leaves its configuration (reset,
// firmware download).
using jov::motion::drive::transfer::kDriveConfigurationGroup;

// The document names of the views that stay open beside the other forms; a modified one carries
// a "*".
bool IsStandaloneDocName(const QString& name)
{
    static const QStringList names = {QStringLiteral("Scope"), QStringLiteral("Help"), QStringLiteral("HiResScope"),
                                      QStringLiteral("Scope*"), QStringLiteral("HiResScope*")};
    return names.contains(name);
}

CQORApp* theQorApp = nullptr;

// The program's session operations: its sessions are host sessions, and a failed project load
// names the log that says why.
class ProgramSessionOperations : public jov::mfcext::mvc::SessionOperations {
public:
    ProgramSessionOperations(CQORApp& app, jov::mfcext::mvc::ISessionShell& shell) : SessionOperations(shell), app_(app)
    {}

    bool DoConnect() override { return app_.Connector().Connect(); }

    void OnConnect(bool result) override
    {
        if (result) {
            // The synchronisation rebuilt the drive's objects: the main window takes the session
            // afresh, as after any rebind, so that its catalogues and monitors follow the drive.
            if (app_.Frame() != nullptr)
                app_.Frame()->SetSession(nullptr);
            Attach();
        }
        if (auto* session = GetSession())
            drive::SessionConnect::StopRunningTestMode(*session);
        SessionOperations::OnConnect(result);
        if (!result) {
            Attach();  // a refused connect may have ended the session it made
            // One still connected (a boot loader not identified whole) is watched from now on: its
            // monitors, attached only now, learn its state.
            if (auto* session = GetSession(); session != nullptr && session->IsConnected())
                app_.SessionShell().RefreshSubscribers(session);
        } else {
            app_.OfferNewerFirmware();
        }
    }

    void OnLoad(bool result) override
    {
        SessionOperations::OnLoad(result);
        Attach();
        // A load refused while the drive is connected has said why; the file was never read.
        if (!result && !LastLoadRefused())
            ReportInvalid(QObject::tr("Project file is invalid:"), QString::fromStdString(GetProjectPath()));
    }

    void OnLoadTemplate(bool result) override
    {
        SessionOperations::OnLoadTemplate(result);
        Attach();
        if (!result && !LastLoadRefused())
            ReportInvalid(QObject::tr("Project template is invalid:"), QString::fromStdString(TemplateListPath()));
    }

    bool CanStore(bool ask) override
    {
        // The store asks the drive configuration's veto first, without its bridge question. The
        // flag is spent here whatever the veto did, so that a later change is asked again.
        CommandConfigMonitor::SuppressBridgeQuestion(true);
        auto* transfers = GetSession() != nullptr ? GetSession()->GetTransferSet() : nullptr;
        const bool allowed = transfers == nullptr || transfers->NotifyChanged(kDriveConfigurationGroup);
        CommandConfigMonitor::SuppressBridgeQuestion(false);
        return allowed && SessionOperations::CanStore(ask);
    }

    bool CanDisconnect() override { return SaveModifiedCheck(true); }

    void RebindAfterReset() override
    {
        std::string ignored;  // a failed reboot has been reported already
        app_.RebindSession(ignored);
    }

    bool DoDisconnect() override
    {
        // What the windows command of the drive (a motion they run) is stopped while the link is up.
        if (GetSession() != nullptr && GetSession()->IsConnected())
            app_.TellSessionEnding();
        SessionOperations::DoDisconnect();
        if (auto* session = dynamic_cast<drive::HostDriveSession*>(GetSession())) {
            session->CloseCommLog();
            session->ReleaseErrorPolicy();
        }
        return true;
    }

    void OnDisconnect(bool result) override
    {
        SessionOperations::OnDisconnect(result);
        Attach();
    }

    void OnTerminate(bool result) override
    {
        SessionOperations::OnTerminate(result);
        Attach();
    }

protected:
    void BeforeSessionEnds(jov::mfcext::mvc::DriveSession& /*session*/) override { app_.TellSessionEnding(); }

    std::unique_ptr<jov::mfcext::mvc::DriveSession> CreateSession() override
    {
        return std::make_unique<drive::HostDriveSession>(app_.MakeSessionEnvironment());
    }

private:
    // A failed load: one message naming the file, with what the loader found wrong in it (the
    // file's line where it could not be read) and the log that has the details.
    void ReportInvalid(const QString& heading, const QString& file)
    {
        QString text = heading + QLatin1Char('\n') + QDir::toNativeSeparators(file);
        QStringList reasons;
        for (const std::string& report : LastLoadReports())
            reasons << QString::fromStdString(report).replace(QLatin1Char('\t'), QStringLiteral("    "));
        if (!reasons.isEmpty())
            text += QStringLiteral("\n\n") + reasons.join(QLatin1Char('\n'));
        text += QStringLiteral("\n\n") + QObject::tr("The application log has the details:") + QLatin1Char('\n') +
                app_.GetAppConfig().LogFilePath();
        app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
    }

    void Attach()
    {
        std::string ignored;
        app_.AttachSession(ignored);
    }

    CQORApp& app_;
};

// Runs an upload or a download off the user-interface thread while a window says what is going
// on (the connect has stopped the session's monitors).
bool RunWithProgressWindow(QWidget* parent, const QString& what, const std::function<bool()>& work)
{
    CSynchronizeProgress progress(what, parent);
    return jov::mfcext::mvc::BackgroundWork::Run(&progress, work);
}

}  // namespace

CQORApp::CQORApp()
    : sessionShell_(std::make_unique<ProgramSessionShell>(
          *this, [this] { return CurrentSession(); }, [this] { return ProgramSettingsGroup(); })),
      sessions_(std::make_unique<ProgramSessionOperations>(*this, *sessionShell_)),
      connector_(std::make_unique<drive::SessionConnect>(*sessions_, *sessionShell_,
                                                         [this] { return MakeSessionEnvironment(); }))
{
    theQorApp = this;
    InitAppResources();
    InstallOnDemandPixmapIcons();
    SignalCategories::Instance().setHiddenFeaturesQuery([this] { return hiddenFeatures_ != 0; });
    connector_->SetDirectionChooser([this](bool compatible) {
        CSynchronizeDataDialog dialog(compatible, Frame());
        if (dialog.exec() != QDialog::Accepted)
            return drive::SessionConnect::kCancel;
        return dialog.GetChoice() == CSynchronizeDataDialog::kDownload ? drive::SessionConnect::kDownload
                                                                       : drive::SessionConnect::kUpload;
    });
    connector_->SetBackupFolder([this] { return Folders().backup.toStdString(); });
    connector_->SetProgressRunner([this](const std::string& what, const std::function<bool()>& work) {
        return RunWithProgressWindow(Frame(), QString::fromStdString(what), work);
    });
}

CQORApp::~CQORApp()
{
    monitors_.reset();
    SetCurrentFormSession(nullptr);
    formSession_.reset();
    sessions_->SetSession(nullptr);
    SignalCategories::Instance().setHiddenFeaturesQuery({});
    if (theQorApp == this) {
        theQorApp = nullptr;
    }
}

jov::mfcext::mvc::DriveSession* CQORApp::CurrentSession() const
{
    return sessions_->GetSession();
}

drive::SessionEnvironment CQORApp::MakeSessionEnvironment()
{
    const auto& config = GetAppConfig();
    QDir().mkpath(QFileInfo(config.LogFilePath()).absolutePath());
    // The commutation procedures write their trace and report beside the program's log.
    jov::motion::host::AutoComm::SetCommutationLogFolder(QFileInfo(config.LogFilePath()).absolutePath().toStdString());
    drive::SessionEnvironment environment;
    environment.productName = config.Product().toStdString();
    environment.applicationLogPath = config.LogFilePath().toStdString();
    environment.commLogFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
    // Reports may come from a drive's worker threads: the box is shown on the user-interface thread.
    environment.notify = [this](const drive::SessionNotice& notice) { ShowSessionNotice(notice); };
    return environment;
}

CQORApp* CQORApp::GetApplication()
{
    return theQorApp;
}

CMainFrame* CQORApp::Frame() const
{
    return static_cast<CMainFrame*>(MainFrame());
}

bool CQORApp::IsStandaloneName(const QString& docName) const
{
    return IsStandaloneDocName(docName);
}

bool CQORApp::IsStandaloneView(int templateId) const
{
    return templateId == form::Scope || templateId == form::Help || templateId == form::HiResScope;
}

QString CQORApp::TemplateDocName(int templateId) const
{
    if (templateId == jov::mfcext::mvc::form::kCurrentLoopTestPage)
        return QString::fromLatin1(kCurrentLoopTestDocName);
    return FormDocName(templateId);
}

QString CQORApp::ProgramVersion() const
{
    return QString::fromLatin1(kProgramVersion);
}

QString CQORApp::ProjectFileArgument(const QStringList& arguments) const
{
    return CommandLine::Parse(arguments).projectFile;
}

void CQORApp::RegisterDocTemplates()
{
    // The help view is the shell's own.
    DocTemplates().Add(form::Help, FormDocName(form::Help), [] { return new CHtmlHelpView; });
    if (formRegistration_) {
        formRegistration_(DocTemplates());
    }
}

void CQORApp::RegisterShellAndCommandLine(const QStringList& arguments)
{
    jov::motion::drive::config::UnitCatalogue::Register();
    drive::InstallTransferEnvironment();
    // Text meant for developers goes to the application log, never to the program's streams.
    const QString logPath = GetAppConfig().LogFilePath();
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    jov::motion::drive::config::SetDebugSink(
        drive::DWReporter::LogSink(logPath.toStdString(), [] { return std::time(nullptr); }));
    RegisterUserUnitsTranslations();
    // Asked by workers (scope acquisition, procedures) while this thread refreshes the catalogue.
    SetSignalKindLookup(
        [](std::int32_t signal) -> std::int32_t { return SignalCategories::Instance().quantityKindOf(signal); });
    // Every channel plug-in loaded from now on works with the program's channel settings.
    ApplyChannelPluginSettings(*mfcext::mvc::UserProfile(GetAppConfig().Company(), GetAppConfig().Product()));

    CommandLineOptions& options = CommandLineOptions::Instance();
    options.Clear();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        options.AddOption(arguments[i].toStdString());
    }
    const CommandLine line = CommandLine::Parse(arguments);
    hiddenFeatures_ = line.hiddenFeatures ? 1 : 0;
    options.SetHidden(hiddenFeatures_);
    voltageMode_ = line.voltageMode;
}

jov::mfcext::mvc::CJOVMainFrame* CQORApp::CreateMainFrame()
{
    const auto& config = GetAppConfig();
    QApplication::setWindowIcon(ProgramIcon(config.MainIconFile()));
    if (config.IsDefaultCompany()) {
        CSplashWindow::ShowSplash(nullptr, config.Company(), config.Product(), ProgramVersion());
    }
    return new CMainFrame(*this, *this);
}

void CQORApp::OnMainFrameShown()
{
    jov::mfcext::mvc::SessionManager::Instance().RegisterOwner(sessions_.get());
    // Save As starts in the project folder the settings name, and follows the last saved project.
    sessions_->SetProjectFolder(Folders().project.toStdString());
    // A window the user placed last time opens there; a first start, and a window left maximised,
    // fill the screen (the stored normal place of a maximised window is the screen's own area,
    // which restoring would push down below a title bar the window may not have).
    if (MainFrame()->WindowLayoutRestored() && !MainFrame()->isMaximized()) {
        MainFrame()->show();
    } else {
        MainFrame()->ShowFillingScreen();
    }
    // A pane left floating comes back in front of the window, once the window manager has placed it.
    QTimer::singleShot(0, MainFrame(), [this] {
        if (MainFrame() != nullptr)
            MainFrame()->RaiseFloatingPanes();
    });
    if (GetAppConfig().IsDefaultCompany()) {
        CSplashWindow::HideSplash();
    }
}

void CQORApp::AfterStartup()
{
    SetCaptionMessage(tr("Open an existing project file or connect to a drive."));
    StartUpdateCheck();
    // The start screen runs from the event loop, so that start-up ends first.
    QTimer::singleShot(0, this, &CQORApp::RunStartScreen);
}

void CQORApp::StartUpdateCheck()
{
    if (GetAppConfig().UpdateCheckSetting() != 1)
        return;
    // No host is set unless the installation names one: then nothing is asked of the network.
    const QString host = mfcext::mvc::UserProfile(GetAppConfig().Company(), GetAppConfig().Product())
                             ->value(QStringLiteral("Settings/UpdateCheckHost"))
                             .toString();
    updateCheck_ = std::make_unique<CheckForQORUpdate>(ProgramVersion());
    if (updateCheckPreparer_)
        updateCheckPreparer_(*updateCheck_);
    connect(updateCheck_.get(), &CheckForQORUpdate::finished, this, [this](bool newer) {
        if (!newer || Frame() == nullptr)
            return;
        QORUpgradeMessageBox box(GetAppConfig().Product(), updateCheck_->latest(), Frame());
        if (upgradeBoxRunner_ ? upgradeBoxRunner_(box) : box.exec(); box.doNotShowAgain())
            GetAppConfig().DisableUpdateCheck();
    });
    updateCheck_->start(host);
}

void CQORApp::RunStartScreen()
{
    if (Frame() == nullptr) {
        return;
    }
    if (startScreenRunner_) {
        OpeningScreen screen(Frame(), GetAppConfig().Product(), ProgramIcon(GetAppConfig().MainIconFile()));
        const int result = startScreenRunner_(screen);
        OnStartScreenChoice(result, screen.GetChoice());
        return;
    }
    // Not modal: a main window that looks usable behind it takes its commands (the toolbar's
    // Connect opens the connect dialog as the screen's own button does).
    auto* screen = new OpeningScreen(Frame(), GetAppConfig().Product(), ProgramIcon(GetAppConfig().MainIconFile()));
    screen->setAttribute(Qt::WA_DeleteOnClose);
    connect(screen, &QDialog::finished, this,
            [this, screen](int result) { OnStartScreenChoice(result, screen->GetChoice()); });
    startScreen_ = screen;
    screen->show();
}

void CQORApp::CloseStartScreen()
{
    if (startScreen_ != nullptr && startScreen_->isVisible())
        startScreen_->reject();
}

void CQORApp::OnStartScreenChoice(int result, int choice)
{
    if (result != QDialog::Accepted || Frame() == nullptr) {
        return;
    }
    switch (choice) {
        case OpeningScreen::Open: Frame()->PostCommand(cmd::FileOpen); break;
        case OpeningScreen::Connect: Frame()->PostCommand(cmd::Connect); break;
        case OpeningScreen::New: Frame()->PostCommand(cmd::FileNew); break;
        default: break;
    }
}

void CQORApp::ReleaseApplicationGlobals()
{
    if (Frame() != nullptr)
        Frame()->SetSession(nullptr);
    SetCurrentFormSession(nullptr);
    formSession_.reset();
    sessions_->SetSession(nullptr);
    jov::mfcext::mvc::SessionManager::Release();
    SetSignalKindLookup(nullptr);
    if (motionProgramsRelease_)
        motionProgramsRelease_();
    ReleaseUserUnitsTranslations();
    EventCategories::unsubscribe();
    SignalCategories::Instance().unsubscribe();
    jov::motion::drive::transfer::TransferSet::Remove(nullptr);
    // The drive models go with the units their values are expressed in: a model requested after
    // this makes the registry anew, and it registers the units again.
    jov::motion::drive::model::ReleaseAllDriveModels();
    jov::motion::drive::config::UnitCatalogue::Unregister();
    jov::motion::drive::config::SetDebugSink({});
}

void CQORApp::SetCaptionMessage(const QString& text)
{
    if (Frame() != nullptr) {
        Frame()->SetCaptionMessage(text);
    }
}

void CQORApp::OnFileNew()
{
    if (!newProjectRunner_) {
        NotAvailable(tr("Starting a new project from a template"));
        return;
    }
    std::string listPath;
    jov::motion::persist::TemplateSelection selection;
    if (!newProjectRunner_(listPath, selection))
        return;
    if (!QFileInfo(QString::fromStdString(listPath)).isFile()) {
        DoMessageBox(tr("%1.\nCannot find this file.\nPlease verify that the correct path and file name are given.")
                         .arg(QString::fromStdString(listPath)),
                     QMessageBox::Ok, QMessageBox::NoIcon, tr("Invalid Project File"));
        return;
    }
    sessions_->SetSelectedTemplate(std::move(listPath), std::move(selection));
    jov::mfcext::mvc::SessionManager::Instance().LoadTemplate(CurrentSession());
    SetProjectPath(QString());
}

void CQORApp::OnConnectCommand()
{
    using jov::mfcext::mvc::SessionManager;
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    if (session == nullptr || !session->IsConnected()) {
        SessionManager::Instance().Connect(session);
        return;
    }
    // Connected: the dialog shows the connection's settings; no session operation runs.
    if (!sessions_->LetGoBeforeConnect(false))
        return;
    CloseAllDocuments();
    sessionShell_->NotifyDetached(session);
    const drive::SessionConnect::DialogAnswer answer =
        connector_->RunDialog(static_cast<drive::HostDriveSession&>(*session));
    sessionShell_->RefreshSubscribers(session);
    if (answer.accepted)
        connector_->KeepFirmwareCheck(answer.checkFirmware);
    if (Frame() != nullptr)
        Frame()->UpdateCommandStates();
}

void CQORApp::OnSessionCommand(int commandId)
{
    switch (commandId) {
        case cmd::Disconnect: OnDisconnectCommand(); break;
        case cmd::StoreToDrive: OnStoreToDrive(); break;
        case cmd::RestoreFromDrive: OnRestoreFromDrive(); break;
        case cmd::ResetDrive: OnResetDrive(); break;
        case cmd::FirmwareDownload: OnFirmwareDownload(); break;
        default: break;
    }
}

bool CQORApp::IsSessionCommandEnabled(int commandId)
{
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    switch (commandId) {
        case cmd::Connect: return true;
        case cmd::Disconnect: return session != nullptr && session->IsConnected();
        case cmd::FirmwareDownload:
            return session != nullptr && session->IsConnected() &&
                   session->GetAccessMode() == jov::mfcext::mvc::DriveSession::kReadWrite;
        case cmd::StoreToDrive:
        case cmd::RestoreFromDrive:
        case cmd::ResetDrive: return session != nullptr && session->IsDriveEditable();
        default: return false;
    }
}

void CQORApp::OnDisconnectCommand()
{
    if (Frame() != nullptr)
        Frame()->LetGoOfSilentDrive();
    jov::mfcext::mvc::SessionManager::Instance().Disconnect(CurrentSession());
}

void CQORApp::OnStoreToDrive()
{
    // The store asks its own question, writes with the wait window and says when it failed; the
    // command also says when it is done.
    if (jov::mfcext::mvc::SessionManager::Instance().Store(CurrentSession()))
        DoMessageBox(tr("The drive's settings are stored in its non-volatile memory."), QMessageBox::Ok,
                     QMessageBox::Information);
}

void CQORApp::OnRestoreFromDrive()
{
    const bool restored = jov::mfcext::mvc::SessionManager::Instance().Restore(CurrentSession());
    std::string reason;
    if (!RebindSession(reason)) {
        QString text = tr("Failed Restore Communication.");
        if (!reason.empty())
            text += QStringLiteral("\n\n") + tr("Error:") + QStringLiteral("\n") + QString::fromStdString(reason);
        DoMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
    } else if (restored) {
        // A failed restore has said so and ended the session.
        DoMessageBox(tr("The drive's settings were restored from its non-volatile memory."), QMessageBox::Ok,
                     QMessageBox::Information);
    }
}

void CQORApp::OnResetDrive()
{
    using jov::mfcext::mvc::DriveSession;
    if (DoMessageBox(tr("Press OK to reset the drive"), QMessageBox::Ok | QMessageBox::Cancel,
                     QMessageBox::Information) != QMessageBox::Ok)
        return;
    DriveSession* session = CurrentSession();
    if (session == nullptr)
        return;
    if (auto* transfers = session->GetTransferSet();
        transfers != nullptr && !transfers->NotifyChanged(kDriveConfigurationGroup))
        return;
    if (!sessions_->SaveModifiedCheck(true))
        return;
    if (!session->IsGroupCurrent(DriveSession::kDriveNonVolatile) && session->IsConnected() &&
        DoMessageBox(tr("Do you want to store settings on the drive before resetting it?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes)
        sessions_->DoStore();
    ResetDrive();
}

bool CQORApp::CanStore(bool ask)
{
    return sessions_->CanStore(ask);
}

bool CQORApp::DoStore()
{
    return sessions_->DoStore();
}

std::optional<std::pair<QString, std::int32_t>> CQORApp::SessionLinkAddress() const
{
    namespace channel_type = jov::motion::fieldbus::channel_type;
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    jov::motion::host::DriveController* controller = session != nullptr ? session->GetDriveController() : nullptr;
    jov::motion::drive::IDriveConnector* connector =
        controller != nullptr ? controller->GetActiveConnector(1) : nullptr;
    const jov::motion::fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    if (channel == nullptr)
        return std::nullopt;
    if (channel->GetType() == channel_type::RS232 || channel->GetType() == channel_type::RS485)
        return std::pair(QStringLiteral("Connect To Drive/Drive Address"), std::int32_t{connector->GetNodeAddress()});
    if (const auto* ethernet = dynamic_cast<const jov::motion::fieldbus::EthernetChannel*>(channel))
        return std::pair(QStringLiteral("Connect To Drive/Network"), static_cast<std::int32_t>(ethernet->GetAddress()));
    return std::nullopt;
}

bool CQORApp::ResetDrive()
{
    const auto before = SessionLinkAddress();
    // The drive restarts and may not come back: a request that fails meanwhile is the reset's to
    // judge, and the reset says how it ended, so the session does not break the connection and
    // say "Failed data exchange" in the middle of it.
    auto* host = dynamic_cast<drive::HostDriveSession*>(CurrentSession());
    if (host != nullptr)
        host->enableSDOErrorPolicy(false);
    const bool reset = sessions_->ResetDrive();
    if (host != nullptr && CurrentSession() == host)
        host->enableSDOErrorPolicy(true);
    // A drive that took up the address it stored is connected there next time as well.
    if (const auto after = SessionLinkAddress(); after && before && after->first == before->first && *after != *before)
        mfcext::mvc::UserProfile(GetAppConfig().Company(), GetAppConfig().Product())
            ->setValue(after->first, after->second);
    return reset;
}

bool CQORApp::AttachSession(std::string& error)
{
    error.clear();
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    const bool changed = formSession_ == nullptr ? session != nullptr : &formSession_->Session() != session;
    if (changed) {
        // The forms hold the old session's objects: they close before it goes.
        if (formSession_ != nullptr)
            CloseAllDocuments();
        SetCurrentFormSession(nullptr);
        formSession_ = session != nullptr ? std::make_unique<FormSession>(*session) : nullptr;
        if (formSession_ != nullptr) {
            // A form's edit puts the project or the drive behind: Save and the drive commands
            // follow once the edit is done.
            formSession_->SetGroupsChanged([this] {
                calls_.Post([this] {
                    if (Frame() != nullptr)
                        Frame()->UpdateCommandStates();
                });
            });
        }
        SetCurrentFormSession(formSession_.get());
    }
    // A session the main window does not watch yet gets the drive's catalogues and monitors; one it
    // watches keeps them (its monitors follow a transfer set that replaced its own).
    jov::mfcext::mvc::DriveSession* monitored = Frame() != nullptr     ? Frame()->GetSession()
                                                : monitors_ != nullptr ? &monitors_->Session()
                                                                       : nullptr;
    if (monitored != session) {
        monitors_.reset();
        if (session != nullptr) {
            RefreshDriveCatalogues();
            monitors_ = std::make_unique<SessionMonitors>(*session, *sessionShell_);
        }
    } else if (monitors_ != nullptr) {
        monitors_->Follow();
    }
    if (Frame() != nullptr) {
        Frame()->SetSession(session);
        Frame()->UpdateCommandStates();
    }
    for (const auto& follow : sessionFollowers_)
        follow(session);
    return true;
}

void CQORApp::TellSessionEnding()
{
    for (const auto& follow : sessionFollowers_)
        follow(nullptr);
}

void CQORApp::RefreshDriveCatalogues()
{
    // In this order: the event catalogue, the mappable objects, the signal catalogue.
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    if (session == nullptr)
        return;
    EventCategories::refresh(session->GetDriveController());
    EventCategories::subscribe(session->GetDriveController());
    if (mappableObjectCatalogue_ && formSession_ != nullptr)
        mappableObjectCatalogue_(*formSession_);
    SignalCategories::Instance().refresh(session->GetDriveController());
    SignalCategories::Instance().subscribeToProject(session->GetDriveController());
}

bool CQORApp::RebindSession(std::string& error)
{
    if (jov::mfcext::mvc::DriveSession* session = CurrentSession())
        session->ReleaseDriveObjects();
    if (Frame() != nullptr)
        Frame()->SetSession(nullptr);
    return AttachSession(error);
}

void CQORApp::LoadProject()
{
    const std::string previous = sessions_->GetProjectPath();
    sessions_->SetProjectPath(ProjectPath().toStdString());
    jov::mfcext::mvc::SessionManager::Instance().Load(sessions_->GetSession());
    if (sessions_->LastLoadRefused() || sessions_->LastLoadKeptOpenProject()) {
        // The open project stays the one its file name and a later save refer to.
        sessions_->SetProjectPath(previous);
        SetProjectPath(QString::fromStdString(previous));
    }
}

void CQORApp::OnFileSave()
{
    SetSaveAs(false);
    jov::mfcext::mvc::SessionManager::Instance().Save(CurrentSession());
}

void CQORApp::OnFileSaveAs()
{
    SetSaveAs(true);
    // A form with unapplied changes is asked first; its question forces the save, which then
    // asks for the file.
    if (AnyDocumentModified())
        CanCloseForms();
    else
        jov::mfcext::mvc::SessionManager::Instance().Save(CurrentSession());
    SetSaveAs(false);
}

bool CQORApp::IsFileCommandEnabled(int commandId)
{
    using jov::mfcext::mvc::DriveSession;
    DriveSession* session = CurrentSession();
    switch (commandId) {
        case cmd::FileNew:
        case cmd::FileOpen: return session == nullptr || !session->IsConnected();
        // A project with changes no file holds can be saved; without a file yet, Save asks for one
        // as Save As does.
        case cmd::FileSave: return session != nullptr && !session->IsGroupCurrent(DriveSession::kProjectFile);
        case cmd::FileSaveAs: return session != nullptr;
        default: return false;
    }
}

bool CQORApp::IsSaveAs() const
{
    return sessions_->IsSaveAs();
}

void CQORApp::SetSaveAs(bool on)
{
    sessions_->SetSaveAs(on);
}

bool CQORApp::SaveAndStore(bool saveToFile, bool storeToDrive)
{
    const bool done = sessions_->SaveAndStore(saveToFile, storeToDrive);
    if (Frame() != nullptr)
        Frame()->UpdateCommandStates();
    return done;
}

bool CQORApp::EndSessionForExit()
{
    using jov::mfcext::mvc::SessionManager;
    if (Frame() != nullptr)
        Frame()->LetGoOfSilentDrive();
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    if (session == nullptr)
        return CJOVApp::EndSessionForExit();
    // The terminate asks the modified forms and the session's unsaved project or unstored drive
    // parameters; Cancel refuses it and the program keeps running.
    return SessionManager::Instance().Apply(SessionManager::TerminateVisitor(), session);
}

std::unique_ptr<jov::mfcext::mvc::CJOVSaveDlg>
CQORApp::BuildSessionSaveDialog(const jov::mfcext::mvc::SaveQuestion& question)
{
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    const bool connected = session != nullptr && session->IsConnected();
    // The store is offered only where the Store command could run: a drive connected read-only or
    // restricted takes no store.
    const bool storable = connected && session->IsDriveEditable();
    auto dialog = std::make_unique<CSessionSaveDlg>(Frame(), storable);
    dialog->SetHideList(question.hideList);
    for (const QString& title : ChangedFormTitles())
        dialog->AddChangedView(title);
    dialog->SetProject(question.project);
    dialog->SetChangesMade(question.changesMade);
    dialog->SetStoreFollowsKeep(question.storeFollowsKeep);
    // A connected drive's session is not left with its changes merely kept.
    dialog->SetKeepBlocked(question.hideList && connected);
    dialog->SetSaveForced(question.saveForced);
    dialog->SetStoreSuggested(question.storeSuggested);
    dialog->SetConnectionProbe([this] {
        jov::mfcext::mvc::DriveSession* current = CurrentSession();
        return current != nullptr && current->IsConnected() && current->IsDriveEditable();
    });
    return dialog;
}

void CQORApp::OnFileOpen()
{
    // The dialog starts where Save As does: the last project folder, or the nearest folder above
    // it that exists (nothing makes the project folder before the first save).
    const QString folder = ProgramSessionShell::SaveDialogStart(QString::fromStdString(sessions_->GetProjectFolder()));
    QString path;
    if (openFileHook_) {
        path = openFileHook_(folder);
    } else {
        const QString filter = tr("%1 Project Files (*.qxf);;All Files (*)").arg(GetAppConfig().Abbreviation());
        path = QFileDialog::getOpenFileName(Frame(), tr("Open Project"), folder, filter);
    }
    if (!path.isEmpty()) {
        OpenProject(path);
    }
}

void CQORApp::OnAppAbout()
{
    CAboutDlg about(GetAppConfig(), ProgramIcon(GetAppConfig().MainIconFile()), Frame());
    about.exec();
}

void CQORApp::OnAboutDrive()
{
    if (!driveInfoRunner_ || CurrentFormSession() == nullptr) {
        NotAvailable(tr("Drive Information without a drive session"));
        return;
    }
    driveInfoRunner_(*CurrentFormSession());
}

void CQORApp::OnMultimeter()
{
    // The command is enabled only with a session.
    if (!multimeterRunner_ || CurrentSession() == nullptr) {
        NotAvailable(tr("\"Multimeter\""));
        return;
    }
    multimeterRunner_();
}

void CQORApp::OnMotionPanel()
{
    // The command is enabled only with a session.
    if (!motionPanelRunner_ || CurrentSession() == nullptr) {
        NotAvailable(tr("\"Motion Panel\""));
        return;
    }
    motionPanelRunner_();
}

void CQORApp::OnManageMotorDatabase()
{
    if (!manageMotorDbRunner_) {
        NotAvailable(tr("\"%1\"").arg(tr("Manage Database")));
        return;
    }
    manageMotorDbRunner_();
}

QString CQORApp::GetFirmwareFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("My Firmware Files"));
}

QString CQORApp::GetDefaultFirmwareFolder() const
{
    return Folders().common.isEmpty() ? QString()
                                      : QDir(Folders().common).filePath(QStringLiteral("My Firmware Files"));
}

void CQORApp::OfferNewerFirmware()
{
    const bool requested = connector_->FirmwareCheckRequested();
    connector_->ClearFirmwareCheck();
    jov::mfcext::mvc::IFormSession* session = CurrentFormSession();
    // A drive in its boot loader runs no firmware to compare.
    if (!requested || !firmwareUpdateCheck_ || session == nullptr || !session->IsConnected() ||
        session->GetDriveController() == nullptr || session->GetDriveController()->GetRunMode() == 0 ||
        !firmwareUpdateCheck_(*session))
        return;
    if (DoMessageBox(tr("A more recent Firmware is available.\n\nWould you like to download it now?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) == QMessageBox::Yes)
        OnFirmwareDownload(true);
}

void CQORApp::OnFirmwareDownload(bool fromUpdateCheck)
{
    if (!firmwareDownloadRunner_ || CurrentFormSession() == nullptr || !CurrentFormSession()->IsConnected()) {
        NotAvailable(tr("Firmware Download without a connected drive"));
        return;
    }
    if (!fromUpdateCheck && !sessions_->SaveModifiedCheck(true))
        return;
    // A ready drive's configuration is checked first, as before every change of it.
    jov::mfcext::mvc::DriveSession* session = CurrentSession();
    if (session != nullptr && session->IsDriveReady()) {
        if (auto* transfers = session->GetTransferSet();
            transfers != nullptr && !transfers->NotifyChanged(kDriveConfigurationGroup))
            return;
    }
    // The drive leaves its firmware for a while: the drive-state subscribers let go of it and
    // look again once the session has read the drive anew. Until then nothing may start them again
    // (a save just made leaves its refresh queued): a read of theirs would meet the download
    // replacing the drive's configuration.
    std::optional<jov::mfcext::mvc::DriveHold> hold;
    if (session != nullptr)
        hold.emplace(session);
    // The download restarts the drive into its boot loader and back: a request that fails meanwhile
    // is the download's to judge, and the dialog says how it ended, so the session does not break the
    // connection and say "Failed data exchange" in the middle of it.
    auto* host = dynamic_cast<drive::HostDriveSession*>(session);
    if (host != nullptr)
        host->enableSDOErrorPolicy(false);
    firmwareDownloadRunner_(*CurrentFormSession());
    if (host != nullptr)
        host->enableSDOErrorPolicy(true);
    std::string reason;
    bool reconnected = true;
    if (session != nullptr) {
        // The whole configuration is read again behind the wait window, which keeps painting; the
        // forms' drive objects are rebuilt here, where the forms live.
        sessionShell_->ShowWaitDialog("Reading the drive's configuration after the firmware download");
        reconnected =
            sessionShell_->RunBehindWait(session, [session, &reason] { return session->ReconnectDrive(reason); });
        // A drive still in its boot loader (no firmware was written) keeps only its identification.
        if (reconnected && session->IsDriveReady())
            session->AdoptRereadDrive();
        else if (reconnected)
            session->ReleaseDriveObjects();
        sessionShell_->CloseWaitDialog();
    }
    std::string rebindReason;
    if (!RebindSession(rebindReason) && reconnected) {
        reconnected = false;
        reason = rebindReason;
    }
    QString failure;
    if (!reconnected) {
        // A drive that does not answer in its firmware is not shown connected: its link is closed.
        if (session != nullptr) {
            if (session->IsConnected())
                session->Disconnect();
            session->ResetDriveState();
            session->LogActivity("The drive did not answer after the firmware download: it is no longer connected.");
        }
        failure = tr("Failed Communication to firmware.");
        if (!reason.empty())
            failure += QStringLiteral("\n\n") + tr("Error:") + QStringLiteral("\n") + QString::fromStdString(reason);
        if (session != nullptr)
            failure += QStringLiteral("\n\n") + tr("The drive is no longer connected.");
    }
    // The window shows the drive as it is before it says what went wrong.
    hold.reset();
    if (session != nullptr)
        sessionShell_->RefreshSubscribers(session);
    if (!failure.isEmpty())
        DoMessageBox(failure, QMessageBox::Ok, QMessageBox::Critical);
}

}  // namespace jov::setup::qor
