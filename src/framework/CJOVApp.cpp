/*
 * Takes the program from start-up to exit, opens and closes forms, and passes message boxes and
 * drive notices to the user. InitInstance loads the configuration first, since the folders, the
 * profile and the window title are all built from its company and product; ExitInstance drops it
 * last. Opening a form runs from OpenView, which asks and closes the forms it replaces, to
 * ShowDocument, which builds or reactivates the view. DoMessageBox and AskSessionSave share a
 * counter of open boxes, and notices that arrive while it is above zero are held until it returns
 * to zero.
 */
#include "framework/CJOVApp.h"

#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDoc.h"
#include "framework/CJOVMainFrame.h"
#include "framework/CJOVSaveDlg.h"
#include "framework/IFormSession.h"
#include "control/controller/DriveController.h"
#include "framework/DriveStateNotifier.h"
#include "framework/Settings.h"
#include "framework/views/CJOVFormView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace jov::mfcext::mvc {

namespace {
// Set by the constructor and cleared only by the object it still points to, so destroying an
// earlier instance leaves a later one registered.
CJOVApp* theApp = nullptr;
}

CJOVApp::CJOVApp()
{
    theApp = this;
}

CJOVApp::~CJOVApp()
{
    // The QPointer is null if ExitInstance deleted the frame already, which makes this second
    // delete do nothing.
    delete mainFrame_.data();
    if (theApp == this) {
        theApp = nullptr;
    }
}

CJOVApp* CJOVApp::Instance()
{
    return theApp;
}

QString CJOVApp::ExecutablePath() const
{
    return executablePath_.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath_;
}

void CJOVApp::LoadConfiguration(const QStringList& /*arguments*/)
{
    const QFileInfo executable(ExecutablePath());
    config_ = std::make_unique<AppConfig>();
    config_->LoadRegistryValues(executable.completeBaseName());
    config_->ReadBrandingFile(executable.absolutePath());
    config_->ReadBuildDate(executable.absoluteFilePath());
}

QString CJOVApp::GetRegistryKeyPath() const
{
    return VersionKey(ProgramVersion());
}

// With a data location of /data and a company X this gives /data/X/JovMotorDb.xml. The fallback
// adds no company folder and needs folders_ to be prepared; the usual route needs config_.
QString CJOVApp::GetCommonMotorDbPath() const
{
    QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (shared.isEmpty()) {
        shared = folders_.common;
    } else {
        shared += QLatin1Char('/') + config_->Company();
    }
    return shared + QStringLiteral("/JovMotorDb.xml");
}

QString CJOVApp::GetDefaultMotorDbPath() const
{
    return folders_.common + QStringLiteral("/JOVMotorDBDefault.xml");
}

// Must run after the folders are prepared, because the shared motor database path can fall back on
// them.
void CJOVApp::ReadProfileValues()
{
    config_->ReadProfileValues();
    if (config_->MotorDbPath().isEmpty()) {
        const QString common = GetCommonMotorDbPath();
        // The shared path is adopted only if the file is there; otherwise the setting stays empty.
        // A path the user's profile supplied is not replaced.
        if (QFileInfo::exists(common)) {
            config_->SetMotorDbPath(common);
        }
    }
    config_->ReadUpdateCheckSetting();
    auto profile = UserProfile(config_->Company(), config_->Product());
    recentFiles_.Load(*profile);
}

// The order matters: the configuration names the folders, and the profile values are read once
// both exist. Only a missing main frame gives false.
bool CJOVApp::InitInstance(const QStringList& arguments)
{
    LoadConfiguration(arguments);
    folders_ = AppFolders::Prepare(config_->Company(), config_->Product(), GetRegistryKeyPath(),
                                   AppFolders::DefaultCommonFolder(config_->Product()));
    QCoreApplication::setOrganizationName(config_->Company());
    QCoreApplication::setApplicationName(config_->Product());
    ReadProfileValues();
    RegisterDocTemplates();
    RegisterShellAndCommandLine(arguments);

    mainFrame_ = CreateMainFrame();
    if (mainFrame_.isNull()) {
        return false;
    }
    mainFrame_->setWindowTitle(config_->Product());

    const QString projectFile = ProjectFileArgument(arguments);
    OnMainFrameShown();
    if (!projectFile.isEmpty()) {
        // The result is ignored: a project file that is missing is reported in a box and the
        // program still starts, but AfterStartup is not run in that case.
        OpenProject(projectFile);
    } else {
        AfterStartup();
    }
    return true;
}

// Documents close while the main frame still exists, and the recent files are written before
// config_ is reset, since SaveRecentFiles does nothing without it. After this call GetAppConfig
// has no object to refer to.
int CJOVApp::ExitInstance()
{
    DriveStateNotifier::Release();
    CloseAllDocuments();
    delete mainFrame_.data();
    ReleaseApplicationGlobals();
    SaveRecentFiles();
    config_.reset();
    return 0;
}

// Counts itself as open for as long as it waits, whether a hook or a real box gives the answer.
// Held notices are shown before the answer goes back to the caller, so a call can outlast its own
// box.
QMessageBox::StandardButton CJOVApp::DoMessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                                  QMessageBox::Icon icon, const QString& title)
{
    MessageBoxRequest request;
    request.text = text;
    // Before the configuration is loaded an empty title stays empty.
    request.title = title.isEmpty() && config_ ? config_->Product() : title;
    request.buttons = buttons;
    request.icon = icon;
    if (icon == QMessageBox::NoIcon) {
        // Yes|No without an icon becomes a question, while Ok|Cancel becomes a warning.
        const bool asks = buttons.testFlag(QMessageBox::Yes) || buttons.testFlag(QMessageBox::No);
        request.icon = asks ? QMessageBox::Question : QMessageBox::Warning;
    }
    // A session notice that comes while this box is open waits for it to close (ShowSessionNotice).
    ++openBoxes_;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (messageBoxHook_) {
        answer = messageBoxHook_(request);
    } else {
        QWidget* owner = mainFrame_.data();
        if (owner == nullptr) {
            // Without a main frame, as early in start-up, the active window owns the box; that can
            // be null too, which leaves the box without an owner.
            owner = QApplication::activeWindow();
        }
        QMessageBox box(request.icon, request.title, request.text, request.buttons, owner);
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    }
    // Only the outermost box releases the notices: with a box opened over another the count goes
    // 1, 2, 1, 0, and they appear at 0.
    if (--openBoxes_ == 0) {
        ShowHeldNotices();
    }
    return answer;
}

void CJOVApp::ShowHeldNotices()
{
    // Each shown in turn; a notice that comes meanwhile waits for the box before it.
    while (openBoxes_ == 0 && !heldNotices_.isEmpty()) {
        // Taken off the list before it is shown, because DoMessageBox calls this function again as
        // it closes. With three notices held, closing the first box shows the second from inside
        // that call, and closing the second shows the third; the outer loops then find the list
        // empty.
        const HeldNotice notice = heldNotices_.takeFirst();
        DoMessageBox(notice.text, QMessageBox::Ok, notice.icon);
    }
}

// Text and icon are copied into the closure before it is run or posted, so it does not depend on
// the caller's notice, which may be gone by the time a posted call runs.
void CJOVApp::ShowSessionNotice(const jov::setup::qor::drive::SessionNotice& notice)
{
    using Icon = jov::setup::qor::drive::SessionNotice::Icon;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (notice.icon) {
        // DoMessageBox turns this into a warning, as the notice box has only an OK button.
        case Icon::None: icon = QMessageBox::NoIcon; break;
        case Icon::Information: icon = QMessageBox::Information; break;
        case Icon::Warning: icon = QMessageBox::Warning; break;
        case Icon::Error: icon = QMessageBox::Critical; break;
    }
    const QString text = QString::fromStdString(notice.text);
    const auto show = [this, text, icon] {
        if (noticeOwner_ != nullptr && noticeTaker_ && noticeTaker_(text))
            return;
        // One box at a time: a notice does not come over a question the user has not answered yet
        // (it may be what the answer depends on); it follows once that box is closed, said once.
        if (openBoxes_ > 0) {
            // Duplicates are matched by text alone and only among the waiting notices: the same
            // text with another icon is dropped, but a text whose box is already on screen is
            // queued once more.
            const bool held = std::any_of(heldNotices_.begin(), heldNotices_.end(),
                                          [&text](const HeldNotice& notice) { return notice.text == text; });
            if (!held)
                heldNotices_.append({text, icon});
            return;
        }
        DoMessageBox(text, QMessageBox::Ok, icon);
    };
    // The counter, the held list and the taker have no lock, so the closure runs directly only on
    // this object's own thread; a call from another thread is posted.
    if (QThread::currentThread() == thread())
        show();
    else
        noticeCalls_.Post(show);
}

// There is one taker at a time, and setting one replaces the last. The owner is watched through a
// QPointer, so once it is destroyed ShowSessionNotice stops calling the function, which may have
// captured it. A null owner removes the taker.
void CJOVApp::SetSessionNoticeTaker(QObject* owner, SessionNoticeTaker take)
{
    noticeOwner_ = owner;
    noticeTaker_ = owner != nullptr ? std::move(take) : SessionNoticeTaker{};
}

// A hook answers in place of the dialog, and then neither the box counter nor the notice taker is
// touched.
SaveAnswer CJOVApp::AskSessionSave(const SaveQuestion& question)
{
    if (saveQuestionHook_) {
        return saveQuestionHook_(question);
    }
    std::unique_ptr<CJOVSaveDlg> dialog = BuildSessionSaveDialog(question);
    SaveAnswer answer;
    if (dialog == nullptr) {
        // Without a dialog the changes are kept, as with auto apply.
        answer.result = CJOVSaveDlg::ResultOk;
        answer.keepChanges = true;
        return answer;
    }
    {
        // The session's notices while the question is open are said in it (a drive lost meanwhile
        // takes the store away), not in a box over it.
        const QPointer<QObject> previousOwner = noticeOwner_;
        SessionNoticeTaker previousTaker = noticeTaker_;
        CJOVSaveDlg* asking = dialog.get();
        SetSessionNoticeTaker(asking, [asking](const QString& text) {
            asking->TakeSessionNotice(text);
            return true;
        });
        // Keeps the count above zero, so a message box opened and closed during the question does
        // not release held notices over it.
        ++openBoxes_;
        dialog->exec();
        --openBoxes_;
        // The taker captured a raw pointer to the dialog, so it is replaced before the dialog is
        // destroyed at the end of the function.
        SetSessionNoticeTaker(previousOwner, std::move(previousTaker));
    }
    ShowHeldNotices();
    answer.result = dialog->ResultCode();
    answer.keepChanges = dialog->KeepChanges();
    answer.storeToDrive = dialog->StoreToDrive();
    answer.saveToFile = dialog->SaveToFile();
    return answer;
}

// Returning null sends AskSessionSave down its route without a dialog: result OK, changes kept, no
// store and no file save.
std::unique_ptr<CJOVSaveDlg> CJOVApp::BuildSessionSaveDialog(const SaveQuestion& /*question*/)
{
    return nullptr;
}

// The base ignores the flag and never prompts; it reports only whether a connected session exists.
bool CJOVApp::CanStore(bool /*ask*/)
{
    return formSession_ != nullptr && formSession_->IsConnected();
}

bool CJOVApp::DoStore()
{
    if (formSession_ == nullptr || formSession_->GetDriveController() == nullptr) {
        return false;
    }
    return formSession_->GetDriveController()->StoreConfiguration();
}

bool CJOVApp::ResetDrive()
{
    if (formSession_ == nullptr || formSession_->GetDriveController() == nullptr) {
        return false;
    }
    return formSession_->GetDriveController()->ResetDrive();
}

// With no store requested nothing is done and the answer is true; otherwise the answer is that of
// DoStore.
bool CJOVApp::SaveAndStore(bool /*saveToFile*/, bool storeToDrive)
{
    // Saving the project belongs to the session layer; the base stores only.
    return !storeToDrive || DoStore();
}

// True means that the file exists and LoadProject was called, not that loading succeeded, since
// LoadProject returns nothing. A missing file, or a path that names a folder, leaves the stored
// project path unchanged.
bool CJOVApp::OpenProject(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        DoMessageBox(QStringLiteral("%1.\nCannot find this file.\nPlease verify that the correct path and file name "
                                    "are given.")
                         .arg(path),
                     QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Invalid Project File"));
        return false;
    }
    // Stored before LoadProject, which works from this path, and made absolute so that a later
    // change of the working directory does not alter its meaning.
    projectPath_ = QFileInfo(path).absoluteFilePath();
    LoadProject();
    return true;
}

void CJOVApp::OpenRecentFile(int index)
{
    const QStringList& entries = recentFiles_.Entries();
    if (index < 0 || index >= entries.size()) {
        return;
    }
    // OpenProject fails only for a file that is not there, so an entry is dropped for that reason
    // and not because its load went wrong.
    if (!OpenProject(entries[index])) {
        RemoveRecentFile(index);
    }
}

void CJOVApp::AddRecentFile(const QString& path)
{
    recentFiles_.Add(path);
    SaveRecentFiles();
}

void CJOVApp::RemoveRecentFile(int index)
{
    recentFiles_.Remove(index);
    SaveRecentFiles();
}

void CJOVApp::SaveRecentFiles() const
{
    // Company and product name the profile, so without a configuration nothing is written.
    if (!config_)
        return;
    auto profile = UserProfile(config_->Company(), config_->Product());
    recentFiles_.Save(*profile);
    Flush(*profile);
}

bool CJOVApp::IsStandaloneView(int /*templateId*/) const
{
    return false;
}

void CJOVApp::OnViewOpened(QWidget* /*view*/)
{}

QWidget* CJOVApp::FindViewByDocName(const QString& docName) const
{
    const CJOVDocTemplate* docTemplate = templates_.FindByName(docName);
    if (docTemplate == nullptr || docTemplate->FirstDocument() == nullptr) {
        return nullptr;
    }
    return docTemplate->FirstDocument()->FirstView();
}

// Closes nothing itself and stops at the first refusal, so forms asked earlier may already have
// dealt with their changes while still being open. Unlike SaveAllModified, it also calls
// SaveModified on documents that are not modified.
bool CJOVApp::CanCloseForms()
{
    for (CJOVDoc* document : templates_.OpenDocuments()) {
        if (!IsStandaloneName(document->Template().DocName()) && !document->SaveModified()) {
            return false;
        }
    }
    return true;
}

bool CJOVApp::AnyDocumentModified() const
{
    for (CJOVDoc* document : templates_.OpenDocuments()) {
        if (document->IsModified()) {
            return true;
        }
    }
    return false;
}

bool CJOVApp::SaveAllModified(bool ending)
{
    for (CJOVDoc* document : templates_.OpenDocuments()) {
        if (!document->IsModified()) {
            continue;
        }
        // Set before SaveModified, whose question depends on it.
        document->SetClosing(ending);
        if (!document->SaveModified()) {
            return false;
        }
    }
    return true;
}

// No form closes until the modified documents have all agreed. The one named "Help" stays open
// here; ExitInstance closes it with its unfiltered call.
bool CJOVApp::EndSessionForExit()
{
    if (AnyDocumentModified() && !SaveAllModified(true)) {
        return false;
    }
    CloseAllDocuments(QStringLiteral("Help"));
    return true;
}

// Goes by the view's own modified mark, not the document's, so documents whose first view is not a
// form view are left out.
QStringList CJOVApp::ChangedFormTitles() const
{
    QStringList titles;
    for (CJOVDoc* document : templates_.OpenDocuments()) {
        auto* view = qobject_cast<CJOVFormView*>(document->FirstView());
        if (view == nullptr || !view->IsMarkedModified()) {
            continue;
        }
        QString title = document->Frame().windowTitle();
        if (title.isEmpty()) {
            title = document->Template().DocName();
        }
        // Removes a run of marks, not just one: "Gains**" becomes "Gains".
        while (title.endsWith(QLatin1Char('*'))) {
            title.chop(1);
        }
        titles.append(title);
    }
    return titles;
}

// Closes without a question, so a caller that must not lose changes has to ask first, as
// EndSessionForExit does.
void CJOVApp::CloseAllDocuments(const QString& keep)
{
    for (CJOVDoc* document : templates_.OpenDocuments()) {
        if (keep.isEmpty() || document->Template().DocName() != keep) {
            document->Frame().CloseWithoutAsking();
        }
    }
}

void CJOVApp::SetMainTitle(const QString& documentTitle)
{
    if (!mainFrame_.isNull()) {
        mainFrame_->setWindowTitle(config_->FormatTitle(documentTitle));
    }
}

// Keeps to one document per template: if one is open it is brought forward and no second view is
// made. The main frame must exist, which OpenView checks beforehand.
QWidget* CJOVApp::ShowDocument(CJOVDocTemplate& docTemplate, bool standalone)
{
    if (CJOVDoc* open = docTemplate.FirstDocument()) {
        mainFrame_->ActivateFormFrame(&open->Frame());
        // Chosen again while it was the active form already: no frame activation tells it.
        if (auto* form = qobject_cast<CJOVFormView*>(open->FirstView())) {
            form->OnActivateView(true);
        }
        return open->FirstView();
    }
    QWidget* view = docTemplate.CreateView();
    // Tested before the frame and document are created, so a view that fails leaves nothing to
    // undo.
    if (view == nullptr) {
        return nullptr;
    }
    auto* frame = new CJOVChildFrame(view);
    auto* document = new CJOVDoc(docTemplate, view, *frame);
    frame->SetDocument(document);
    frame->setWindowTitle(document->Title());
    docTemplate.AddDocument(document);
    // The document is already attached, titled and listed in its template when the frame is added
    // and activated.
    mainFrame_->AddFormFrame(frame, standalone);
    if (auto* form = qobject_cast<CJOVFormView*>(view)) {
        form->OnInitialUpdate();
        // Its frame was activated before the view named its help topic.
        form->OnActivateView(true);
    }
    return view;
}

bool CJOVApp::CanAutoApply() const
{
    // The access state is compared only while the session is connected, as the conditions are
    // tested from left to right.
    constexpr int kReadWrite = 0;
    return formSession_ != nullptr && formSession_->IsConnected() && formSession_->GetAccessState() == kReadWrite;
}

void CJOVApp::OnAutoApply()
{
    // Where offered, on becomes off and off becomes on; where not offered, the result is off
    // whatever it was before.
    autoApply_ = CanAutoApply() && !autoApply_;
}

bool CJOVApp::UpdateAutoApply()
{
    const bool offered = CanAutoApply();
    // Once cleared here the setting stays off when read/write access returns, until it is switched
    // on again.
    autoApply_ = autoApply_ && offered;
    return offered;
}

void CJOVApp::NotAvailable(const QString& what)
{
    DoMessageBox(tr("%1 is not available in this version of %2.").arg(what, config_->Product()), QMessageBox::Ok,
                 QMessageBox::Information);
}

// A standalone view opens beside the others and neither asks nor closes them. For other forms the
// steps run in the order ask, look up, close, show, so a refusal or an unknown form returns null
// with every form still open.
QWidget* CJOVApp::OpenView(int templateId)
{
    if (mainFrame_.isNull()) {
        return nullptr;
    }
    const bool standalone = IsStandaloneView(templateId);
    if (!standalone && !CanCloseForms()) {
        return nullptr;
    }
    const QString docName = TemplateDocName(templateId);
    if (docName.isEmpty()) {
        return nullptr;
    }
    CJOVDocTemplate* docTemplate = templates_.FindByName(docName);
    if (docTemplate == nullptr) {
        NotAvailable(tr("The form \"%1\"").arg(docName));
        return nullptr;
    }
    // The forms it replaces close first: what they hold of the drive (its data acquisition, a
    // commander) is free again when the new form takes it as it opens.
    if (!standalone) {
        for (CJOVDoc* document : templates_.OpenDocuments()) {
            // The requested form is spared, so choosing one that is already open reactivates it in
            // ShowDocument instead of rebuilding it. Closing without a question is acceptable here
            // because CanCloseForms has asked these forms already.
            if (document->Template().DocName() != docName && !IsStandaloneName(document->Template().DocName())) {
                document->Frame().CloseWithoutAsking();
            }
        }
    }
    QWidget* view = ShowDocument(*docTemplate, standalone);
    // The replaced forms are closed by now and do not come back if the new view could not be
    // created.
    if (view == nullptr) {
        return nullptr;
    }
    // Runs, like OnOpened below, also when the form was already open and has only been activated
    // again.
    OnViewOpened(view);
    if (auto* form = qobject_cast<CJOVFormView*>(view))
        form->OnOpened();
    mainFrame_->ArrangeTabGroups(standalone);
    return view;
}

}  // namespace jov::mfcext::mvc
