#pragma once

#include "app/session/SessionEnvironment.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace jov::mfcext::mvc {
class DriveSession;
class ISessionShell;
class SessionOperations;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor::drive {

class HostDriveSession;

// The program's connect operation: the user picks the channel in the connect dialog over a
// temporary session, the connection moves into the project's session, and project and drive are
// brought into line by an upload (the drive's configuration replaces the project's) or a download
// (the project goes into the drive and is stored there). Without a project the session made for
// the connect becomes the current one. User-interface thread only; the dialogs are supplied by
// the program (tests answer in their place).
class SessionConnect {
public:
    struct DialogAnswer {
        bool accepted = false;
        bool checkFirmware = false;  // the dialog's "Check for FW Update"
        std::string usbDeviceText;   // the USB device connected last, named in backup files
    };
    // Runs the connect dialog over the session; accepted when the session's drive is connected.
    using ConnectDialog = std::function<DialogAnswer(HostDriveSession&)>;
    // Upload or download after the connect; also tells when the project does not fit the drive.
    enum Direction : int { kCancel = 0, kDownload = 1, kUpload = 2 };
    using DirectionChooser = std::function<Direction(bool compatible)>;
    // Runs `work` while the user sees what is going on (a progress window), then closes it.
    using ProgressRunner = std::function<bool(const std::string& what, const std::function<bool()>& work)>;

    SessionConnect(mfcext::mvc::SessionOperations& operations, mfcext::mvc::ISessionShell& shell,
                   std::function<SessionEnvironment()> environment);

    void SetConnectDialog(ConnectDialog dialog) { dialog_ = std::move(dialog); }
    void SetDirectionChooser(DirectionChooser chooser) { chooser_ = std::move(chooser); }
    void SetProgressRunner(ProgressRunner runner) { progress_ = std::move(runner); }
    // The folder that backups of the drive's configuration go to (made when missing); empty: none.
    void SetBackupFolder(std::function<std::string()> folder) { backupFolder_ = std::move(folder); }
    // Where the channel plug-ins are loaded from when the connection moves into the project's
    // session; empty: beside the program.
    void SetPluginFolder(std::string folder) { pluginFolder_ = std::move(folder); }

    // The connect dialog alone, over a session (its connection settings while connected).
    DialogAnswer RunDialog(HostDriveSession& session) { return dialog_ ? dialog_(session) : DialogAnswer{}; }
    void KeepFirmwareCheck(bool on) { checkFirmware_ = on; }

    // The connect: true when the session is connected and synchronised.
    bool Connect();
    // Whether the last connect's drive fits the project (same target variant and capability).
    bool IsCompatible() const { return compatible_; }
    // The connect dialog's firmware-check choice, kept until the firmware download takes it.
    bool FirmwareCheckRequested() const { return checkFirmware_; }
    void ClearFirmwareCheck() { checkFirmware_ = false; }

    // Upload or download after a connect; `hadProject` tells whether a project was open.
    bool Synchronize(bool hadProject);

    // The file name proposed for a backup taken at `when` (local time): the USB device text, then
    // month-day-year hour-minute, with the extension "qxf".
    static std::string BackupFileName(const std::string& usbDeviceText, const std::tm& when);

    // After a connect with read/write access: a test mode the drive still runs (left by an
    // earlier session) is stopped, the bridge disabled first when the program commands it. True
    // when a test mode was running.
    static bool StopRunningTestMode(mfcext::mvc::DriveSession& session);

private:
    // A drive in its boot loader allows nothing but a firmware download: the user is told, and
    // the drive's identification is read in place of a synchronisation. True when every read
    // succeeded.
    bool IdentifyBootLoaderDrive(HostDriveSession& session);
    // Moves the connection of the temporary session into the current one.
    bool AdoptConnection(HostDriveSession& temporary, HostDriveSession& current);
    // Closes the temporary session's link and ends or deletes it.
    void DiscardConnection(HostDriveSession* temporary);
    // The drive behind the temporary session fits the project of the current one.
    static bool Compatible(HostDriveSession& current, HostDriveSession& temporary);
    // Closes the link, then tells the user why (so that the text is true when it is read).
    void FailAndDisconnect(const std::string& text);
    // Before a download: a configuration no drive can run (no loop, no peak current) is warned of;
    // the user may download it anyway or cancel, which disconnects. False when the download must
    // not go on.
    bool ConfirmRunnableConfiguration(HostDriveSession& session);
    // Before a download: offers to save the drive's configuration to a file first. False when the
    // download must not go on.
    bool OfferBackup(HostDriveSession& session);
    // Reads the drive's whole configuration through a session of its own over the same channel and
    // saves it as a project file; the session lets go of the line meanwhile and takes it back. False
    // when the download must not go on (the user is told or asked why).
    bool BackupDriveConfiguration(const std::string& path, HostDriveSession& session);
    // The session would ask whether to download or upload: read/write access, not over CAN.
    static bool WouldAskDirection(HostDriveSession& session);
    // The project file the session's cache makes, as a text; nothing when it cannot be written.
    static std::optional<std::string> ConfigurationText(HostDriveSession& session);
    bool RunWithProgress(const std::string& what, const std::function<bool()>& work);
    void EndCurrentSession();

    mfcext::mvc::SessionOperations& operations_;
    mfcext::mvc::ISessionShell& shell_;
    std::function<SessionEnvironment()> environment_;
    ConnectDialog dialog_;
    DirectionChooser chooser_;
    ProgressRunner progress_;
    std::string pluginFolder_;
    std::function<std::string()> backupFolder_;
    std::string usbDeviceText_;
    // The drive's configuration as read while connecting with a project; nothing when not read.
    std::optional<std::string> driveConfiguration_;
    bool compatible_ = false;
    bool checkFirmware_ = false;
};

}  // namespace jov::setup::qor::drive
