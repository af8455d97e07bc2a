#include "app/CQORApp.h"

#include "transfer/TransferSet.h"

#include "app/AppIcons.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CSplashWindow.h"
#include "app/FormTable.h"
#include "app/frame/CDynamicHelpViewBar.h"
#include "app/OpeningScreen.h"
#include "app/ProgramSessionShell.h"
#include "app/ProgramVersion.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionManager.h"
#include "app/session/SessionOperations.h"
#include "app/session/TransferEnvironment.h"
#include "config/units/UnitCatalogue.h"
#include "framework/CommandIds.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace jov::setup::qor {

namespace cmd = jov::mfcext::mvc::cmd;

namespace {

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

    // The connect dialog is not part of this build: no connection is made.
    bool DoConnect() override { return false; }

    void OnLoad(bool result) override
    {
        SessionOperations::OnLoad(result);
        if (!result) {
            app_.DoMessageBox(
                QObject::tr("Project file is invalid. See for details:\n%1").arg(app_.GetAppConfig().LogFilePath()),
                QMessageBox::Ok, QMessageBox::Critical);
        }
    }

protected:
    std::unique_ptr<jov::mfcext::mvc::DriveSession> CreateSession() override
    {
        return std::make_unique<drive::HostDriveSession>(app_.MakeSessionEnvironment());
    }

private:
    CQORApp& app_;
};

}  // namespace

CQORApp::CQORApp()
    : sessionShell_(std::make_unique<ProgramSessionShell>(*this)),
      sessions_(std::make_unique<ProgramSessionOperations>(*this, *sessionShell_))
{
    theQorApp = this;
    InitAppResources();
}

CQORApp::~CQORApp()
{
    sessions_->SetSession(nullptr);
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
    drive::SessionEnvironment environment;
    environment.productName = config.Product().toStdString();
    environment.applicationLogPath = config.LogFilePath().toStdString();
    environment.commLogFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
    // Reports may come from a drive's worker threads: the box is shown on the user-interface thread.
    environment.notify = [this](const drive::SessionNotice& notice) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (notice.icon) {
            case drive::SessionNotice::Icon::None: icon = QMessageBox::NoIcon; break;
            case drive::SessionNotice::Icon::Information: icon = QMessageBox::Information; break;
            case drive::SessionNotice::Icon::Warning: icon = QMessageBox::Warning; break;
            case drive::SessionNotice::Icon::Error: icon = QMessageBox::Critical; break;
        }
        const QString text = QString::fromStdString(notice.text);
        if (QThread::currentThread() == thread()) {
            DoMessageBox(text, QMessageBox::Ok, icon);
        } else {
            QMetaObject::invokeMethod(
                this, [this, text, icon] { DoMessageBox(text, QMessageBox::Ok, icon); }, Qt::QueuedConnection);
        }
    };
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
    return new CMainFrame(*this);
}

void CQORApp::OnMainFrameShown()
{
    jov::mfcext::mvc::SessionManager::Instance().RegisterOwner(sessions_.get());
    MainFrame()->showMaximized();
    if (GetAppConfig().IsDefaultCompany()) {
        CSplashWindow::HideSplash();
    }
}

void CQORApp::AfterStartup()
{
    SetCaptionMessage(tr("Open an existing project file or connect to a drive."));
    // The start screen runs from the event loop, so that start-up ends first.
    QTimer::singleShot(0, this, &CQORApp::RunStartScreen);
}

void CQORApp::RunStartScreen()
{
    if (Frame() == nullptr) {
        return;
    }
    OpeningScreen screen(Frame(), GetAppConfig().Product(), ProgramIcon(GetAppConfig().MainIconFile()));
    const int result = startScreenRunner_ ? startScreenRunner_(screen) : screen.exec();
    if (result != QDialog::Accepted) {
        return;
    }
    switch (screen.GetChoice()) {
        case OpeningScreen::Open: Frame()->PostCommand(cmd::FileOpen); break;
        case OpeningScreen::Connect: Frame()->PostCommand(cmd::Connect); break;
        case OpeningScreen::New: Frame()->PostCommand(cmd::FileNew); break;
        default: break;
    }
}

void CQORApp::ReleaseApplicationGlobals()
{
    sessions_->SetSession(nullptr);
    jov::mfcext::mvc::SessionManager::Release();
    jov::motion::drive::transfer::TransferSet::Remove(nullptr);
    jov::motion::drive::config::UnitCatalogue::Unregister();
}

void CQORApp::SetCaptionMessage(const QString& text)
{
    if (Frame() != nullptr) {
        Frame()->SetCaptionMessage(text);
    }
}

void CQORApp::NotAvailable(const QString& what)
{
    DoMessageBox(tr("%1 is not available in this version of %2.").arg(what, GetAppConfig().Product()), QMessageBox::Ok,
                 QMessageBox::Information);
}

void CQORApp::OnFileNew()
{
    NotAvailable(tr("Starting a new project from a template"));
}

void CQORApp::OnConnectCommand()
{
    NotAvailable(tr("Connecting to a drive"));
}

void CQORApp::LoadProject()
{
    sessions_->SetProjectPath(ProjectPath().toStdString());
    jov::mfcext::mvc::SessionManager::Instance().Load(sessions_->GetSession());
}

void CQORApp::OnFileOpen()
{
    QString folder = Folders().project;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QFileInfo(ExecutablePath()).absolutePath();
    }
    const QString filter = tr("%1 Project Files (*.qxf);;All Files (*)").arg(GetAppConfig().Abbreviation());
    const QString path = QFileDialog::getOpenFileName(Frame(), tr("Open Project"), folder, filter);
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

}  // namespace jov::setup::qor
