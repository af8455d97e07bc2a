#include "app/session/SessionOperations.h"

#include "app/session/CUserUnitsTranslation.h"
#include "app/session/SessionManager.h"

#include "config/cache/ConfigVersion.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "transfer/TransferSet.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

namespace jov::mfcext::mvc {

namespace {

using Buttons = ISessionShell::Buttons;
using Icon = ISessionShell::Icon;

constexpr const char* kProjectExtension = "qxf";
// Protocol versions before this one may not reboot on request.
constexpr int kFirstRebootingProtocol = 6;
constexpr std::array<int, 3> kFirstRebootingBootLoader = {1, 3, 0};

// What the user is told when a store failed.
constexpr const char* kStoreFailedText =
    "Storing the drive's settings in its non-volatile memory failed: store them again before the drive is reset "
    "or switched off.\nThe application log says why.";
// The drive stopped answering during the store: it may have stored, in part or in whole.
constexpr const char* kStoreInterruptedText =
    "The connection to the drive was lost while it stored its settings: the store may or may not have "
    "completed.\nConnect again and store once more before the drive is reset or switched off.";
constexpr const char* kNotStoredText = "The drive's settings could not be stored: no drive is connected.";

// A file counts as read-only when nobody may write it (the file's attribute, not the caller's
// rights: an administrator is refused like anyone else).
bool IsReadOnlyFile(const std::filesystem::path& path)
{
    std::error_code failed;
    const auto status = std::filesystem::status(path, failed);
    if (failed || !std::filesystem::exists(status))
        return false;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

}  // namespace

SessionOperations::SessionOperations(ISessionShell& shell) : shell_(shell)
{}

SessionOperations::~SessionOperations() = default;

void SessionOperations::SetSession(std::unique_ptr<DriveSession> session)
{
    // The user-units translation of a session that goes converts nothing any more.
    if (session_ != nullptr && session_ != session) {
        BeforeSessionEnds(*session_);
        jov::setup::qor::RemoveUserUnitsTranslation(session_.get());
    }
    session_ = std::move(session);
}

void SessionOperations::SetLastProjectPath(const std::string& folder)
{
    projectFolder_ = folder;
    shell_.StoreLastProjectFolder(folder);
}

void SessionOperations::ForgetProjectFile()
{
    projectPath_.clear();
    projectFileName_.clear();
}

void SessionOperations::AdoptProjectPath(const std::string& path)
{
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        SetLastProjectPath(file.parent_path().string());
        projectFileName_ = file.filename().string();
    } else {
        projectFileName_ = path;
    }
}

// --- load

bool SessionOperations::CanLoad()
{
    if (session_ != nullptr) {
        if (session_->IsConnected()) {
            shell_.MessageBox("You must disconnect from the drive to open a project file.", Buttons::Ok, Icon::Warning);
            return false;
        }
        // The save question may save the project under a new name first: the file chosen to open
        // stays the one that is opened. Cancel (or a save that did not happen) keeps the session
        // and its project as they were; so does a file that cannot be read (LoadInto).
        const std::string toOpen = projectPath_;
        const bool letGo = SaveModifiedCheck(true);
        projectPath_ = toOpen;
        return letGo;
    }
    return true;
}

bool SessionOperations::DoLoad()
{
    return LoadInto(projectPath_, [](motion::host::DriveController& drive, const std::string& path) {
        return drive.LoadProject(path);
    });
}

void SessionOperations::OnLoad(bool result)
{
    if (!EndLoad(result))
        return;
    if (std::filesystem::exists(projectPath_))
        shell_.AddRecentFile(projectPath_);
    AdoptProjectPath(projectPath_);
    shell_.SetMainTitle(projectFileName_);
    shell_.RefreshSubscribers(session_.get());
}

bool SessionOperations::DoLoadTemplate()
{
    return LoadInto(templateListPath_, [this](motion::host::DriveController& drive, const std::string& path) {
        return drive.LoadProjectTemplate(path, templateSelection_);
    });
}

void SessionOperations::OnLoadTemplate(bool result)
{
    if (!EndLoad(result))
        return;
    projectFileName_.clear();
    shell_.SetMainTitle({});
    shell_.RefreshSubscribers(session_.get());
}

bool SessionOperations::LoadInto(const std::string& path,
                                 const std::function<bool(motion::host::DriveController&, const std::string&)>& load)
{
    loadRan_ = true;
    keptOpenProject_ = false;
    shell_.BeginWaitCursor();
    loadReports_.clear();
    if (session_ != nullptr && session_->IsConnected()) {
        keptOpenProject_ = true;
        return false;
    }
    // A project that is open goes only once the new one has loaded, into a session of its own: a
    // file that cannot be read leaves the open project as it was.
    std::unique_ptr<DriveSession> fresh = CreateSession();
    if (fresh != nullptr)
        fresh->InitPresence();
    else if (session_ == nullptr)
        return false;
    const bool replaces = session_ != nullptr && fresh != nullptr;
    if (session_ == nullptr)
        session_ = std::move(fresh);
    DriveSession& target = replaces ? *fresh : *session_;
    target.SetName(path);
    bool loaded = false;
    if (!target.GetName().empty()) {
        // What the load reports goes into one message when it fails, and is shown as usual when not.
        target.HoldReports();
        loaded = load(*target.GetDriveController(), target.GetName());
        loadReports_ = target.ReleaseReports(loaded);
    }
    if (!loaded) {
        keptOpenProject_ = replaces;
        if (!replaces)
            target.SetAccessMode(DriveSession::kNoAccess);
        return false;
    }
    target.SetAccessMode(DriveSession::kReadWrite);
    for (int group : {DriveSession::kProjectFile, DriveSession::kParameterCache, DriveSession::kStorageArea,
                      DriveSession::kMotionStorage})
        target.MarkGroupChanged(group);
    if (replaces) {
        // The project that was open ends as a terminate ends it (its unsaved work was asked about
        // before the load), and the loaded one takes its place.
        SessionManager::Instance().Terminate(session_.get());
        SetSession(std::move(fresh));
    }
    return true;
}

bool SessionOperations::EndLoad(bool result)
{
    shell_.EndWaitCursor();
    // A load that was refused before it ran (the drive is connected) leaves the session alone.
    lastLoadRefused_ = !result && !std::exchange(loadRan_, false);
    if (lastLoadRefused_)
        return false;
    if (!result) {
        if (!keptOpenProject_) {
            SessionManager::Instance().Terminate(session_.get());
            shell_.SetMainTitle({});
        }
        return false;
    }
    loadRan_ = false;
    return true;
}

// --- connect

void SessionOperations::OnConnect(bool)
{
    shell_.SetMainTitle(projectFileName_);
    shell_.RefreshSubscribers(session_.get());
}

// --- restore

bool SessionOperations::CanRestore()
{
    if (session_ != nullptr) {
        motion::drive::transfer::TransferSet* transfers = session_->GetTransferSet();
        if (transfers != nullptr && !transfers->NotifyChanged(kRestoreNotice))
            return false;
    }
    if (shell_.MessageBox("Press OK to restore drive parameters to the value in non-volatile memory.",
                          Buttons::OkCancel, Icon::Question) != ISessionShell::kOk)
        return false;
    // Cancel in the save question cancels the restore, which would replace the unsaved work.
    return SaveModifiedCheck(true);
}

bool SessionOperations::DoRestore()
{
    if (session_ == nullptr)
        return false;
    shell_.NotifyDetached(session_.get());
    shell_.ShowWaitDialog("Reading settings from non-volatile memory");
    session_->SetName({});
    motion::host::DriveController* controller = session_->GetDriveController();
    const bool restored = controller->IsConnected() && shell_.RunBehindWait(session_.get(), [controller] {
        return controller->RestoreConfiguration() && controller->UploadAll() == 1;
    });
    session_->MarkSynchronized(true);
    shell_.CloseWaitDialog();
    session_->LogActivity(restored ? "Restored the drive's settings from its non-volatile memory."
                                   : "Restoring the drive's settings from its non-volatile memory failed.");
    if (restored) {
        session_->ReleaseDriveObjects();
    } else {
        shell_.MessageBox("Disconnecting after failed restore. Please open and download a valid project.", Buttons::Ok,
                          Icon::Error);
        SessionManager::Instance().Terminate(session_.get());
    }
    shell_.RefreshSubscribers(session_.get());
    return restored;
}

// --- store

bool SessionOperations::CanStore(bool ask)
{
    if (!ask)
        return true;
    return shell_.MessageBox("Press OK to store drive parameters to non-volatile memory.", Buttons::OkCancel,
                             Icon::Question) == ISessionShell::kOk;
}

bool SessionOperations::DoStore()
{
    shell_.ShowWaitDialog("Writing settings to non volatile memory");
    if (session_ == nullptr || !session_->IsConnected()) {
        shell_.CloseWaitDialog();
        shell_.MessageBox(kNotStoredText, Buttons::Ok, Icon::Error);
        return false;
    }
    motion::host::DriveController* controller = session_->GetDriveController();
    motion::host::HostResources& resources = controller->GetHostResources();
    resources.GetLink(resources.SelectLink(1));
    const bool stored = shell_.RunBehindWait(session_.get(), [controller] { return controller->StoreConfiguration(); });
    // Only a store that succeeded brings the non-volatile copies up to date.
    if (stored)
        session_->MarkStored();
    session_->LogActivity(stored                    ? "Stored the drive's settings in its non-volatile memory."
                          : session_->IsConnected() ? "Storing the drive's settings in its non-volatile memory failed."
                                                    : "The drive was lost while it stored its settings: the store "
                                                      "may or may not have completed.");
    shell_.CloseWaitDialog();
    // A failed store says so wherever it was asked for; the Store command also says when it is done.
    // A store the drive refused did not happen; one whose drive was lost meanwhile may have.
    if (!stored)
        shell_.MessageBox(session_->IsConnected() ? kStoreFailedText : kStoreInterruptedText, Buttons::Ok, Icon::Error);
    return stored;
}

// --- save

bool SessionOperations::DoSave()
{
    if (session_ == nullptr)
        return false;
    std::string target;
    bool remember = false;
    const bool saveAs = std::exchange(saveAs_, false);
    if (saveAs || projectFileName_.empty()) {
        target = shell_.AskSaveProjectFile(projectFolder_);
        if (target.empty())
            return false;
        remember = target.find(kProjectExtension) != std::string::npos;
    } else {
        target = (std::filesystem::path(projectFolder_) / projectFileName_).string();
    }
    if (IsReadOnlyFile(target)) {
        shell_.MessageBox("Can not save project to file. File is read only.", Buttons::Ok, Icon::Warning);
        return false;
    }

    const std::string previousName = session_->GetName();
    session_->SetName(target);
    shell_.ShowWaitDialog("Writing the project to a file");
    if (!session_->SavesCurrentVersion()) {
        // The file is written in the drive's version either way; the question is kept for the
        // sessions that ask it.
        shell_.MessageBox("Select Yes to save this project file as the drive's version.\nSelect No to save this "
                          "project file as the current project file version.",
                          Buttons::YesNo, Icon::Error, "Saving Project");
    }
    const bool saved = shell_.RunBehindWait(session_.get(), [this] { return session_->SaveProject(); });
    shell_.CloseWaitDialog();
    session_->LogActivity(saved ? "Saved the project to " + target + "."
                                : "Saving the project to " + target + " failed.");
    if (!saved) {
        // The controller has reported why; the project stays where it was.
        session_->SetName(previousName);
        return false;
    }
    if (remember) {
        shell_.AddRecentFile(target);
        projectPath_ = target;
    }
    return true;
}

void SessionOperations::OnSave(bool)
{
    const std::filesystem::path path(projectPath_);
    if (!projectPath_.empty() && path.has_parent_path()) {
        SetLastProjectPath(path.parent_path().string());
        projectFileName_ = path.filename().string();
        shell_.SetMainTitle(projectFileName_);
    }
}

// --- disconnect and terminate

bool SessionOperations::DoDisconnect()
{
    if (session_ == nullptr)
        return true;
    shell_.NotifyDetached(session_.get());
    if (session_->IsConnected())
        session_->LogActivity("Disconnected from the drive.");
    session_->SetAccessMode(DriveSession::kNoAccess);
    session_->Disconnect();
    session_->ResetDriveState();
    return true;
}

void SessionOperations::OnDisconnect(bool result)
{
    if (result)
        shell_.NotifyDetached(session_.get());
}

bool SessionOperations::CanTerminate()
{
    return SaveModifiedCheck(true);
}

bool SessionOperations::DoTerminate()
{
    if (session_ != nullptr && session_->IsConnected())
        DoDisconnect();
    return true;
}

void SessionOperations::OnTerminate(bool result)
{
    if (!result || session_ == nullptr)
        return;
    BeforeSessionEnds(*session_);
    shell_.NotifyDetached(session_.get());
    // The session ends here: its drive is released with it.
    session_->ReleaseDrive();
    jov::setup::qor::RemoveUserUnitsTranslation(session_.get());
    session_.reset();
}

// --- save-modified check, save and store, reset

bool SessionOperations::SaveModifiedCheck(bool ending)
{
    bool modified = false;
    if (!shell_.SaveModifiedDocuments(ending, modified))
        return false;
    if (session_ != nullptr) {
        if (modified || (session_->IsGroupCurrent(DriveSession::kProjectFile) &&
                         session_->IsGroupCurrent(DriveSession::kDriveNonVolatile))) {
            if (!ending)
                return true;
            if (session_->IsGroupCurrent(DriveSession::kDriveNonVolatile)) {
                shell_.CloseAllDocuments();
                return true;
            }
        }
        // The user let this project and these parameters go when last asked, and nothing changed
        // since: the question is not asked again (a disconnect, then a connect or an open).
        if (modified || !session_->IsUnsavedLetGo()) {
            ISessionShell::SaveQuestion question;
            question.project = true;
            question.hideList = true;
            question.keepBlocked = session_->IsConnected();
            // Changes the drive took but has not stored are lost at its next power-up.
            question.storeSuggested =
                session_->IsConnected() && !session_->IsGroupCurrent(DriveSession::kDriveNonVolatile);
            const ISessionShell::SaveAnswer answer = shell_.AskSessionSave(question, {});
            if (answer.result == ISessionShell::kCancel)
                return false;
            // A save or store asked for that did not happen (its file question cancelled, the drive
            // refusing) keeps everything as it was: nothing unsaved is let go.
            if (answer.result == ISessionShell::kOk && !SaveAndStore(answer.saveToFile, answer.storeToDrive))
                return false;
            if (session_ != nullptr)
                session_->LetUnsavedGo();
        }
    }
    if (ending)
        shell_.CloseAllDocuments();
    return true;
}

bool SessionOperations::LetGoBeforeConnect(bool ending)
{
    const bool connected = session_ != nullptr && session_->IsConnected();
    if (SaveModifiedCheck(ending))
        return true;
    // Whatever stopped it (Cancel, a form's own refusal or failure, a save that did not happen)
    // has left the forms as they were: they name what stays to be done.
    const std::vector<std::string> forms = shell_.ModifiedFormTitles();
    std::string text = connected ? "Connect went no further; the drive stays connected as it was.\n"
                                 : "The drive was not connected.\n";
    if (forms.empty()) {
        text += "The open project stays as it was, its changes not saved.";
    } else {
        std::string names;
        for (std::size_t i = 0; i < forms.size(); ++i)
            names += (i == 0 ? "" : i + 1 == forms.size() ? " and " : ", ") + forms[i];
        text += "The changes to " + names +
                (forms.size() == 1 ? " are still open in its form" : " are still open in their forms") +
                ": keep or discard them, then connect again.";
    }
    shell_.MessageBox(text, Buttons::Ok, Icon::Information);
    return false;
}

bool SessionOperations::SaveAndStore(bool save, bool store)
{
    if (session_ == nullptr)
        return !save && !store;
    if (save && !session_->IsGroupCurrent(DriveSession::kProjectFile) &&
        !SessionManager::Instance().Save(session_.get()))
        return false;
    if (store && (session_ == nullptr || !SessionManager::Instance().Store(session_.get())))
        return false;
    return true;
}

bool SessionOperations::BootLoaderRebootsOnRequest(const std::string& bootLoaderText)
{
    const std::size_t space = bootLoaderText.rfind(' ');
    std::istringstream numbers(space == std::string::npos ? bootLoaderText : bootLoaderText.substr(space + 1));
    std::array<int, 3> version{};
    char dot = 0;
    if (!(numbers >> version[0]))
        return false;
    for (std::size_t part = 1; part < version.size() && numbers >> dot && dot == '.'; ++part) {
        if (!(numbers >> version[part]))
            return false;
    }
    return version >= kFirstRebootingBootLoader;
}

bool SessionOperations::ResetDrive()
{
    if (session_ == nullptr || !session_->IsConnected())
        return false;
    motion::host::HostResources* resources = session_->GetHostResources();
    const motion::drive::config::ConfigVersion* version = resources->GetConfigVersion();
    const int protocol = version != nullptr ? version->GetProtocolIndex() : -1;
    const std::string bootLoader = version != nullptr ? version->GetBootloader().name : std::string();
    if (protocol < kFirstRebootingProtocol && !BootLoaderRebootsOnRequest(bootLoader)) {
        const std::string name = version != nullptr ? version->GetProtocol().name : std::string();
        shell_.MessageBox("You are using firmware version " + name +
                              ",\nwhich doesn't support programmatic reboot. \t\t\t\t\t\t\t\n\nPlease power cycle the "
                              "drive to apply the updated parameters.",
                          Buttons::Ok, Icon::Warning);
        return false;
    }
    shell_.ShowWaitDialog("Resetting Drive and Resuming Access");
    DriveSession* session = session_.get();
    // The drive is away while it restarts: no monitor polls it until the reset is over.
    shell_.NotifyDetached(session);
    shell_.HoldDrive(session);
    // A network address the drive stored acts from its restart: the reconnect reaches it there.
    const DriveSession::RestartAddress address = session->AddressAfterRestart();
    bool reconnected = false;
    const bool rebooted = shell_.RunBehindWait(
        session, [session, &reconnected, address] { return session->RebootAndReread(reconnected, address); });
    // The forms' drive objects are rebuilt here, where the forms live.
    if (reconnected)
        session->AdoptRereadDrive();
    session->LogActivity(rebooted ? (reconnected ? "Reset the drive and connected to it again."
                                                 : "Reset the drive; it was not reached again.")
                                  : "Resetting the drive failed.");
    RebindAfterReset();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    shell_.EndHoldDrive(session);
    shell_.RefreshSubscribers(session_.get());
    shell_.CloseWaitDialog();
    // The reset ends by saying what the drive did.
    if (!rebooted)
        shell_.MessageBox("Could not reboot drive.", Buttons::Ok, Icon::Warning);
    else if (reconnected)
        shell_.MessageBox("The drive was reset and is connected again.", Buttons::Ok, Icon::Information);
    else
        shell_.MessageBox("The drive was reset but did not answer afterwards: it is no longer connected.", Buttons::Ok,
                          Icon::Warning);
    return rebooted;
}

}  // namespace jov::mfcext::mvc
