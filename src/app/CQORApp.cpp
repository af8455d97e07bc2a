#include "app/CQORApp.h"

#include "control/resources/DriveTransferHost.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include "app/AppIcons.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CSplashWindow.h"
#include "app/FormTable.h"
#include "app/OpeningScreen.h"
#include "app/ProgramVersion.h"
#include "config/units/UnitCatalogue.h"
#include "framework/CommandIds.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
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

}  // namespace

CQORApp::CQORApp()
{
    theQorApp = this;
    InitAppResources();
}

CQORApp::~CQORApp()
{
    if (theQorApp == this) {
        theQorApp = nullptr;
    }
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
    if (formRegistration_) {
        formRegistration_(DocTemplates());
    }
}

namespace {
// What every drive's parameter-group transfers are built with.
jov::motion::host::DriveTransferHost transferHost;
const jov::motion::drive::transfer::DriveTransferFactory transferFactory;
}  // namespace

void CQORApp::RegisterShellAndCommandLine(const QStringList& arguments)
{
    jov::motion::drive::config::UnitCatalogue::Register();
    jov::motion::drive::transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);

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
    NotAvailable(tr("Loading the project %1").arg(QFileInfo(ProjectPath()).fileName()));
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
