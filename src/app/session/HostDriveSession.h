#pragma once

#include "app/session/DriveSession.h"
#include "app/session/SessionEnvironment.h"

#include <filesystem>
#include <memory>
#include <string>

namespace jov::motion::fieldbus {
class Channel;
class CommLogger;
}  // namespace jov::motion::fieldbus

namespace jov::setup::qor::drive {

class DWReporter;
class DWSDOErrorPolicy;

// The program's drive session: it creates the drive controller on first use with a reporter that
// writes the application log and tells the user, gives the connected drive a communication log of
// its own, and installs on the drive's link the error policy that breaks the connection when a
// data exchange fails. The drive is reached through link 1.
class HostDriveSession : public mfcext::mvc::DriveSession {
public:
    static constexpr int kSessionLink = 1;

    explicit HostDriveSession(SessionEnvironment environment);
    ~HostDriveSession() override;

    bool HasProjectGroups() const override { return true; }
    bool Disconnect() override;
    bool SavesCurrentVersion() const override { return true; }
    motion::host::DriveController* GetDriveController() override;
    void ReleaseDriveController() override;
    void HoldReports() override;
    std::vector<std::string> ReleaseReports(bool show) override;

    // The controller when one was created; never creates one.
    motion::host::DriveController* ExistingDriveController() const { return controller_.get(); }
    const SessionEnvironment& Environment() const { return environment_; }
    DWReporter* GetReporter() const { return reporter_.get(); }

    // Connects the session's link to the drive the channel describes (the description must outlive
    // the connection) and adopts the connection: its communication log and error policy. False
    // with the reason in `error` when the plug-in cannot be loaded or the drive's identity cannot be
    // read; false with no reason when the link does not open (no drive answers).
    bool ConnectDrive(motion::fieldbus::Channel& channel, int node, std::string& error,
                      const std::string& pluginFolder = {});

    // The connected drive as the application log names it: the link ("Ethernet 192.168.1.10",
    // "RS232 /dev/ttyUSB0 at 115200 baud, drive address 5") and the firmware; empty when not
    // connected.
    std::string DescribeConnection();

    // Whether a failed data exchange is told and ends the connection: a firmware download, and the
    // host letting go of a drive that does not answer, switch it off for a while.
    void enableSDOErrorPolicy(bool on);
    bool IsSDOErrorPolicyEnabled() const;
    void AnswerRefusedWrites(bool answer) override;
    std::vector<std::string> TakeRefusedWrites() override;
    // Gives the connected drive's link a communication log named after the link and the drive;
    // the logs of earlier sessions on the link are kept beside it (".1" the newest of them).
    void openCommLog();
    static constexpr int kKeptCommLogs = 4;
    static void KeepEarlierCommLogs(const std::filesystem::path& path);
    void CloseCommLog();
    const std::string& GetCommLogPath() const { return commLogPath_; }
    void InstallErrorPolicy();
    // Ends what a test left on the drive when the drive stopped answering in its middle (the
    // current-loop test's mode, bridge and gains), before anything else is exchanged with it.
    void EndInterruptedTests();
    void ReleaseErrorPolicy() { errorPolicy_ = nullptr; }
    DWSDOErrorPolicy* GetErrorPolicy() const { return errorPolicy_; }

    // The communication log's file name: the link's type and address and the drive's
    // identification text, in characters that cannot name another folder or file.
    static std::string CommLogFileName(const motion::fieldbus::Channel& channel, const std::string& driveText);

private:
    SessionEnvironment environment_;
    std::unique_ptr<DWReporter> reporter_;
    std::unique_ptr<motion::fieldbus::CommLogger> commLogger_;
    std::string commLogPath_;
    DWSDOErrorPolicy* errorPolicy_ = nullptr;
    std::unique_ptr<motion::host::DriveController> controller_;
};

}  // namespace jov::setup::qor::drive
