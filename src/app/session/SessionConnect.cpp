#include "app/session/SessionConnect.h"

#include "config/cache/ObjectIds.h"
#include "app/session/HostDriveSession.h"
#include "app/session/ISessionShell.h"
#include "app/session/SessionManager.h"
#include "app/session/SessionOperations.h"
#include "channel/Channel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "control/commanders/DriveCommander.h"
#include "control/controller/DriveController.h"
#include "control/modes/ModeControllers.h"
#include "comm/ObjectRequester.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "transfer/TransferSet.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace jov::setup::qor::drive {

namespace {

using mfcext::mvc::DriveSession;
using Buttons = mfcext::mvc::ISessionShell::Buttons;
using Icon = mfcext::mvc::ISessionShell::Icon;

// The transfer group whose subscribers check the configuration before it goes into the drive.
using jov::motion::drive::transfer::kDriveConfigurationGroup;
// The drive's application target in the configuration version's variant list.
constexpr int kApplicationTarget = 0;
constexpr int kBootLoaderRunMode = 0;

// Where the configuration keeps what a drive needs to run at all: the mode words of the two
// command configurations (the control object, parameters 1 and 2; operating mode 0 names no
// loop) and the peak current limit (the current loop's object, parameter 4, before protocol
// index 17; the current limits' object, parameter 1, from it on).
using jov::motion::drive::config::kConfigObject_Control;
using jov::motion::drive::config::kCurrentLoopLimitsConfig;
constexpr int kModeWordParameters[] = {1, 2};
constexpr unsigned kOperatingModeField = 0;
constexpr int kCurrentLoopObject = 3;
constexpr int kFirstCurrentLimitsVersion = 17;

// What of that the configuration in the cache lacks, as the warning before a download says it;
// empty when it has both.
std::string MissingForARunningDrive(const motion::host::HostResources& resources)
{
    const motion::drive::config::CacheEditor* editor = resources.GetCacheEditor();
    const auto* version = resources.GetConfigVersion();
    if (editor == nullptr || version == nullptr)
        return {};
    std::vector<std::string> missing;
    for (const int parameter : kModeWordParameters) {
        unsigned short mode = 1;
        if (editor->getField<unsigned short>(kConfigObject_Control, parameter, kOperatingModeField, mode) &&
            mode == 0) {
            missing.push_back("no control loop selected");
            break;
        }
    }
    const bool limitsObject = version->GetProtocolIndex() >= kFirstCurrentLimitsVersion;
    double peak = 1.0;
    if (editor->getValue<double>(limitsObject ? kCurrentLoopLimitsConfig : kCurrentLoopObject, limitsObject ? 1 : 4,
                                 peak) &&
        peak == 0.0)
        missing.push_back("a peak current limit of 0");
    if (missing.empty())
        return {};
    return missing.size() == 1 ? missing[0] : missing[0] + " and " + missing[1];
}

// What a drive in its boot loader is identified by: its control board, then its firmware
// configuration (object 44 before protocol index 6, object 135 from it on).
using jov::motion::drive::config::kControlBoardConfig;
constexpr int kControlBoardParameters[] = {0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17};
using jov::motion::drive::config::kFirmwareConfig208D;
constexpr int kFirmwareConfig208DParameters[] = {0, 1, 7, 8, 5, 6};
using jov::motion::drive::config::kFirmwareConfig2090;
constexpr int kFirmwareConfig2090Parameters[] = {0, 1, 6, 7};
constexpr int kFirst2090ProtocolIndex = 6;

}  // namespace

SessionConnect::SessionConnect(mfcext::mvc::SessionOperations& operations, mfcext::mvc::ISessionShell& shell,
                               std::function<SessionEnvironment()> environment)
    : operations_(operations), shell_(shell), environment_(std::move(environment))
{}

bool SessionConnect::Connect()
{
    auto* current = static_cast<HostDriveSession*>(operations_.GetSession());
    const bool hadProject = current != nullptr;
    // With a project the connect runs in a session of its own until the drive is known to fit.
    std::unique_ptr<HostDriveSession> separate;
    HostDriveSession* temporary = nullptr;
    if (hadProject) {
        if (!operations_.LetGoBeforeConnect(true))
            return false;
        shell_.NotifyDetached(current);
        separate = std::make_unique<HostDriveSession>(environment_());
        if (!separate->InitPresence()) {
            shell_.RefreshSubscribers(current);
            return false;
        }
        temporary = separate.get();
    } else {
        auto created = std::make_unique<HostDriveSession>(environment_());
        if (!created->InitPresence())
            return false;
        temporary = created.get();
        operations_.SetSession(std::move(created));
    }

    temporary->enableSDOErrorPolicy(false);
    const DialogAnswer answer = dialog_ ? dialog_(*temporary) : DialogAnswer{};
    if (!answer.accepted) {
        DiscardConnection(temporary);
        if (hadProject)
            shell_.RefreshSubscribers(current);
        return false;
    }
    temporary->enableSDOErrorPolicy(true);
    checkFirmware_ = answer.checkFirmware;
    usbDeviceText_ = answer.usbDeviceText;

    compatible_ = Compatible(hadProject ? *current : *temporary, *temporary);
    if (!compatible_ && (chooser_ ? chooser_(false) : kCancel) == kCancel) {
        // The user disconnects: the drive is told that nobody holds it any more.
        shell_.NotifyDetached(temporary);
        temporary->SetAccessMode(DriveSession::kNoAccess);
        DiscardConnection(temporary);
        if (hadProject)
            shell_.RefreshSubscribers(current);
        return false;
    }

    // Whether the drive holds the project already is judged on the drive's configuration as the
    // temporary session reads it, before the connection moves into the project's session.
    driveConfiguration_.reset();
    if (hadProject && compatible_ && WouldAskDirection(*temporary)) {
        temporary->enableSDOErrorPolicy(false);
        RunWithProgress("Reading the drive configuration", [this, temporary] {
            driveConfiguration_ = temporary->UploadFromDrive() ? ConfigurationText(*temporary) : std::nullopt;
            return driveConfiguration_.has_value();
        });
        temporary->enableSDOErrorPolicy(true);
    }

    if (hadProject) {
        const bool adopted = AdoptConnection(*separate, *current);
        separate.reset();
        if (!adopted) {
            shell_.RefreshSubscribers(current);
            return false;
        }
    }
    auto& session = static_cast<HostDriveSession&>(*operations_.GetSession());
    if (!session.GetDriveController()->IsConnected())
        return false;
    session.openCommLog();
    session.InstallErrorPolicy();
    if (session.GetDriveController()->GetRunMode() == kBootLoaderRunMode)
        return IdentifyBootLoaderDrive(session);
    session.LogActivity("Connected to the drive: " + session.DescribeConnection() + ".");
    const bool synchronized = Synchronize(hadProject);
    if (synchronized)
        shell_.RefreshSubscribers(operations_.GetSession());
    return synchronized;
}

bool SessionConnect::IdentifyBootLoaderDrive(HostDriveSession& session)
{
    shell_.MessageBox("The drive is in bootloader mode.\nAll functions will be disabled except firmware burn.",
                      Buttons::Ok, Icon::Warning);
    session.ReleaseDriveObjects();
    motion::host::ChannelResources* link = session.GetLink(HostDriveSession::kSessionLink);
    motion::host::HostResources* resources = session.GetHostResources();
    bool identified = link != nullptr && resources != nullptr;
    if (identified) {
        motion::host::comm::ObjectRequester requester = link->CreateRequester();
        const auto read = [&](int object, std::span<const int> parameters) {
            for (int parameter : parameters)
                identified = requester.TransferParameter(object, parameter, true, true) && identified;
        };
        read(kControlBoardConfig, kControlBoardParameters);
        if (resources->GetProtocolIndex() < kFirst2090ProtocolIndex)
            read(kFirmwareConfig208D, kFirmwareConfig208DParameters);
        else
            read(kFirmwareConfig2090, kFirmwareConfig2090Parameters);
    }
    shell_.RefreshSubscribers(&session);
    return identified;
}

bool SessionConnect::Compatible(HostDriveSession& current, HostDriveSession& temporary)
{
    motion::host::HostResources* projectResources = current.GetHostResources();
    motion::host::HostResources* driveResources = temporary.GetHostResources();
    const auto* project = projectResources != nullptr ? projectResources->GetConfigVersion() : nullptr;
    const auto* drive = driveResources != nullptr ? driveResources->GetConfigVersion() : nullptr;
    int projectVariant = 0;
    int driveVariant = 0;
    if (project == nullptr || drive == nullptr || !project->GetTargetVariant(kApplicationTarget, projectVariant) ||
        !drive->GetTargetVariant(kApplicationTarget, driveVariant))
        return false;
    return projectVariant == driveVariant && project->GetPrimaryCapability() == drive->GetPrimaryCapability();
}

bool SessionConnect::AdoptConnection(HostDriveSession& temporary, HostDriveSession& current)
{
    motion::host::DriveController* controller = temporary.ExistingDriveController();
    motion::drive::IDriveConnector* connector =
        controller != nullptr ? controller->GetActiveConnector(HostDriveSession::kSessionLink) : nullptr;
    if (connector == nullptr || connector->GetChannel() == nullptr)
        return false;
    motion::fieldbus::Channel& channel = *connector->GetChannel();
    const int node = connector->GetNodeAddress();
    const int access = temporary.GetAccessMode();
    // A serial line can be held by one link only: the temporary link lets go before the project's
    // link opens the same channel.
    temporary.Disconnect();
    temporary.ReleaseDrive();
    std::string error;
    // The project's session stopped its monitors when the connect began; they look again once it
    // is synchronised, so the wait names no session to refresh.
    shell_.ShowWaitDialog("Connecting to the drive");
    const bool connected =
        shell_.RunBehindWait(nullptr, [&] { return current.ConnectDrive(channel, node, error, pluginFolder_); });
    shell_.CloseWaitDialog();
    if (!connected) {
        shell_.MessageBox(error.empty() ? "Could not connect to drive" : "Cannot connect.\n\nError: " + error + ".",
                          Buttons::Ok, Icon::Error);
        return false;
    }
    // Connecting installed the drive's version set with a cache editor of its own (the project's
    // values migrated into it): transfers made for the project still point at the editor it replaced.
    current.ReleaseDriveObjects();
    if (current.SetAccessMode(access))
        return true;
    if (!current.AccessRefusal().empty())
        shell_.MessageBox(current.AccessRefusal(), Buttons::Ok, Icon::Warning);
    return false;
}

void SessionConnect::DiscardConnection(HostDriveSession* temporary)
{
    temporary->Disconnect();
    temporary->ResetDriveState();
    if (temporary == operations_.GetSession())
        EndCurrentSession();
    // A separate temporary session is deleted by its owner.
}

void SessionConnect::EndCurrentSession()
{
    if (DriveSession* session = operations_.GetSession())
        session->ReleaseDrive();
    operations_.SetSession(nullptr);
    shell_.RefreshSubscribers(nullptr);
}

void SessionConnect::FailAndDisconnect(const std::string& text)
{
    operations_.DoDisconnect();
    shell_.MessageBox(text, Buttons::Ok, Icon::Error);
}

bool SessionConnect::RunWithProgress(const std::string& what, const std::function<bool()>& work)
{
    if (progress_)
        return progress_(what, work);
    shell_.BeginWaitCursor();
    const bool done = work();
    shell_.EndWaitCursor();
    return done;
}

bool SessionConnect::Synchronize(bool hadProject)
{
    auto* session = static_cast<HostDriveSession*>(operations_.GetSession());
    if (session == nullptr)
        return false;
    try {
        // The drive's configuration is taken unless the user sends the project; nothing is asked
        // or sent when the drive holds the project's configuration already.
        Direction direction = kUpload;
        if (hadProject && compatible_ && WouldAskDirection(*session)) {
            const std::optional<std::string> drive = std::exchange(driveConfiguration_, std::nullopt);
            if (drive.has_value() && ConfigurationText(*session) == drive) {
                session->MarkDriveHoldsProject();
                session->LogActivity("The drive holds the project's configuration already: nothing uploaded or "
                                     "downloaded.");
                return true;
            }
            direction = chooser_ ? chooser_(true) : kCancel;
            if (direction == kCancel) {
                operations_.DoDisconnect();
                shell_.MessageBox("Disconnecting from drive", Buttons::Ok, Icon::Warning);
                return false;
            }
        }

        if (direction == kDownload) {
            motion::drive::transfer::TransferSet* transfers = session->GetTransferSet();
            if (transfers != nullptr && !transfers->NotifyChanged(kDriveConfigurationGroup)) {
                FailAndDisconnect("Validate configuration failed. Disconnecting from drive.\n\nError:\nInvalid "
                                  "configuration.");
                return false;
            }
            if (!ConfirmRunnableConfiguration(*session))
                return false;
            if (!OfferBackup(*session))
                return false;
            if (!RunWithProgress("Downloading the project to the drive",
                                 [session] { return session->DownloadToDrive(); })) {
                session->LogActivity("Downloading the project into the drive failed.");
                FailAndDisconnect("Failed download. Disconnecting from drive.");
                return false;
            }
            // The forms rebuild their drive objects from the written cache.
            session->ReleaseDriveObjects();
            session->LogActivity("Downloaded the project into the drive.");
            mfcext::mvc::SessionManager::Instance().Store(session);
            return true;
        }

        operations_.ForgetProjectFile();
        session->SetName({});
        shell_.SetMainTitle({});
        if (!RunWithProgress("Uploading the drive configuration", [session] { return session->UploadFromDrive(); })) {
            session->LogActivity("Uploading the drive's configuration failed.");
            mfcext::mvc::SessionManager::Instance().Terminate(session);
            shell_.MessageBox("Failed upload. Project may be corrupt.\nDisconnecting from drive.", Buttons::Ok,
                              Icon::Error);
            return false;
        }
        session->ReleaseDriveObjects();
        session->LogActivity("Uploaded the drive's configuration.");
        return true;
    } catch (const std::exception& failure) {
        const std::string text = failure.what();
        shell_.MessageBox(text.empty() ? "Unknown exception" : text, Buttons::Ok, Icon::Error);
    } catch (...) {
        // The connect answers the user, not its caller: whatever broke the synchronising is said here.
        shell_.MessageBox("Project synchronizing failed. Disconnecting from drive.", Buttons::Ok, Icon::Error);
    }
    return false;
}

bool SessionConnect::WouldAskDirection(HostDriveSession& session)
{
    motion::host::DriveController* controller = session.GetDriveController();
    motion::drive::IDriveConnector* connector =
        controller != nullptr ? controller->GetActiveConnector(HostDriveSession::kSessionLink) : nullptr;
    const bool can = connector != nullptr && connector->GetChannel() != nullptr &&
                     connector->GetChannel()->GetType() == motion::fieldbus::channel_type::CAN;
    return session.GetAccessMode() == DriveSession::kReadWrite && !can;
}

std::optional<std::string> SessionConnect::ConfigurationText(HostDriveSession& session)
{
    // The project file the session's cache makes: two caches whose files read the same hold the
    // same configuration for everything a project keeps (parameters, storage areas, programs).
    static std::atomic<unsigned> made{0};
    std::error_code failed;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path(failed) /
        ("qor-configuration-" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1)) + ".qxf");
    motion::host::DriveController* controller = session.GetDriveController();
    if (failed || controller == nullptr)
        return std::nullopt;
    // A file only for the comparison: a save of it that fails is no save the user asked for, and
    // says nothing (the log has it); the configurations then count as different.
    session.HoldReports();
    const bool saved = controller->SaveProject(path.string());
    session.ReleaseReports(false);
    if (!saved)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const bool read = file.good() || file.eof();
    file.close();
    std::filesystem::remove(path, failed);
    if (!read)
        return std::nullopt;
    return std::move(text).str();
}

bool SessionConnect::ConfirmRunnableConfiguration(HostDriveSession& session)
{
    const motion::host::HostResources* resources = session.GetHostResources();
    const std::string missing = resources != nullptr ? MissingForARunningDrive(*resources) : std::string();
    if (missing.empty())
        return true;
    if (shell_.MessageBox("The project has " + missing +
                              ": a drive given this configuration cannot run its motor and reports a parameter "
                              "fault.\n\nPress OK to download it anyway, or Cancel to disconnect without "
                              "downloading.",
                          Buttons::OkCancel, Icon::Warning) == mfcext::mvc::ISessionShell::kOk)
        return true;
    operations_.DoDisconnect();
    return false;
}

std::string SessionConnect::BackupFileName(const std::string& usbDeviceText, const std::tm& when)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%i-%i-%i %i-%02i", when.tm_mon + 1, when.tm_mday, when.tm_year + 1900,
                  when.tm_hour, when.tm_min);
    std::string name = usbDeviceText + " " + stamp;
    name.erase(0, name.find_first_not_of(' '));
    return name + ".qxf";
}

bool SessionConnect::OfferBackup(HostDriveSession& session)
{
    if (shell_.MessageBox("Downloading the project stores its configuration in the drive.\nPress YES to save a backup "
                          "of the drive's configuration first.",
                          Buttons::YesNo, Icon::Information) != mfcext::mvc::ISessionShell::kYes)
        return true;
    const std::filesystem::path folder = backupFolder_ ? backupFolder_() : std::string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return true;  // nowhere to keep a backup: the download goes on without one
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = shell_.AskSaveProjectFile((folder / BackupFileName(usbDeviceText_, local)).string());
    return path.empty() || BackupDriveConfiguration(path, session);
}

bool SessionConnect::BackupDriveConfiguration(const std::string& path, HostDriveSession& session)
{
    using Result = mfcext::mvc::ISessionShell::Result;
    motion::drive::IDriveConnector* connector =
        session.GetDriveController()->GetActiveConnector(HostDriveSession::kSessionLink);
    HostDriveSession backup(environment_());
    if (connector == nullptr || connector->GetChannel() == nullptr || !backup.InitPresence()) {
        shell_.MessageBox("Failed to prepare for saving drive configuration.", Buttons::Ok, Icon::Error);
        return false;
    }
    motion::fieldbus::Channel& channel = *connector->GetChannel();
    const int node = connector->GetNodeAddress();
    const int access = session.GetAccessMode();
    // A serial line can be held by one link only: the session lets go of the drive while the
    // backup reads it, and takes it back with the project still in its cache.
    session.CloseCommLog();
    session.Disconnect();
    std::string error;
    bool connected = false;
    try {
        connected = backup.ConnectDrive(channel, node, error, pluginFolder_);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    if (!connected) {
        // Also when the backup's link could not even be attached: the user learns why the
        // download stopped, and the drive stays disconnected.
        backup.ReleaseDrive();
        FailAndDisconnect("Failed Save Drive Configuration: Failed to connect." +
                          (error.empty() ? std::string() : "\n\nError: " + error + "."));
        return false;
    }
    const bool uploaded =
        RunWithProgress("Saving a backup of the drive configuration", [&backup] { return backup.UploadFromDrive(); });
    bool saved = false;
    if (uploaded) {
        shell_.ShowWaitDialog("Writing drive configuration to a backup project-file.");
        backup.SetName(path);
        saved = backup.SaveProject();
        shell_.CloseWaitDialog();
        if (saved)
            shell_.AddRecentFile(path);
    }
    backup.Disconnect();
    backup.ReleaseDrive();
    if (!saved) {
        const std::string question =
            uploaded ? "Failed to save drive configuration to project file.\nPress OK to proceed with Download "
                       "Project?\nPress Cancel to disconnect drive."
                     : "Unable to load drive configuration for saving it to a backup project.\nPress OK to proceed "
                       "with Download Project?\nPress Cancel to disconnect drive.";
        if (shell_.MessageBox(question, Buttons::OkCancel, Icon::Information) != Result::kOk) {
            operations_.DoDisconnect();
            return false;
        }
    }
    try {
        connected = session.ConnectDrive(channel, node, error, pluginFolder_) && session.SetAccessMode(access);
    } catch (const std::exception& failure) {
        FailAndDisconnect(std::string("Failed to re-connect.\n\nError: ") + failure.what() + ".");
        return false;
    }
    if (!connected) {
        FailAndDisconnect("Failed to connect." + (error.empty() ? std::string() : "\n\nError: " + error + "."));
        return false;
    }
    return true;
}

bool SessionConnect::StopRunningTestMode(mfcext::mvc::DriveSession& session)
{
    motion::host::DriveController* controller = session.GetDriveController();
    if (session.GetAccessMode() != mfcext::mvc::DriveSession::kReadWrite || controller == nullptr ||
        !session.IsConnected())
        return false;
    motion::host::control::WaveformCommander commander(controller);
    // What the drive runs now, not what this program last started.
    if (motion::host::control::ModeController* modes = commander.GetModeController())
        modes->RefreshSupervisor();
    if (!commander.IsSupervisorInMode1Or6())
        return false;
    commander.StopTestMode(commander.CanCommand());
    return true;
}

}  // namespace jov::setup::qor::drive
