#pragma once

#include "firmware/download/FWDownloadSM.h"
#include "firmware/download/IFWCallbacks.h"
#include "framework/CallQueue.h"

#include <QDialog>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace jov::motion::host {
class DriveController;
class HostResources;
}  // namespace jov::motion::host
namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::setup::qor {

// What the firmware dialog shows of the drive it works on and where it looks for packages.
struct FirmwareDialogDrive {
    motion::host::DriveController* controller = nullptr;
    motion::host::FWDownload::DriveFacts facts;
    std::string firmwareFolder;
    // The texts of "Current Firmware".
    std::string firmwareName;
    std::string primaryNetwork;
    std::string main1Version;
    std::string main2Version;
    std::string bootloaderVersion;
    // The drive is reached over USB (after a failed restart its cable is plugged in again).
    bool usbLink = false;
    // What the option lists offer first: the package feedback ids the drive uses on its two
    // feedback inputs, and whether it has an analog input.
    std::array<int, 2> driveFeedback{0, 0};
    bool analogDefault = false;
};

// Reads what the connected drive of the controller runs: the firmware name it stores, its
// protocol and boot-loader versions and the facts the package judgement needs.
// `model`, when given, is the session's drive model: the feedback defaults follow its devices.
FirmwareDialogDrive ReadFirmwareDialogDrive(motion::host::DriveController& controller, std::string firmwareFolder,
                                            std::string controlBoardHardwareId,
                                            const motion::drive::model::DriveModel* model = nullptr);

// The name of the package the drive's firmware came from, as the download stored it in the drive
// (and an upload brought it into the cache); empty when none is stored.
std::string ReadStoredFirmwareName(motion::host::HostResources& resources);

// The name of the firmware the drive runs, as its firmware text gives it ("DRIVESIM" of
// "DRIVESIM 3.8.5.0"); empty in the boot loader or when the drive reported none.
std::string ReadFirmwareName(motion::host::HostResources& resources);

// The package feedback id (E_IFF_FEEDBACK_INFO) of what the drive uses on its feedback input
// `number` (0 or 1): a digital absolute encoder there is named by the drive's serial protocol
// code (`primaryCapability`, 1 BiSS, 2 EnDat 2.2, 3 Tamagawa, 4 SSI); anything else counts as
// incremental (0).
int DriveFeedbackKind(const motion::drive::model::DriveModel& model, int primaryCapability, int number);

// The dialog "Firmware Download": lists the packages of a folder, grouped as recommended or
// other, offers the feedback and network options of a package and downloads the images they
// choose. It owns the download machine and answers its callbacks. The download runs on a thread
// of its own, so that the dialog keeps painting its progress and log; the machine's callbacks
// reach the dialog on its own thread, and it waits for the questions it asks after failures and
// at the pre-download check. A download cannot be interrupted: the dialog does not close while
// one runs. Its last line, in the log and under the progress bar, says how it ended.
class FirmwareDownload : public QDialog, public motion::host::FWDownload::IFWCallbacks {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 180;
    enum ControlIds : int {
        IdFirmwareName = 4264,
        IdPrimaryNetworkNow = 1114,
        IdSecondaryNetworkNow = 1115,
        IdMain1Now = 4261,
        IdMain2Now = 1113,
        IdBootloaderNow = 1116,
        IdFileList = 4120,
        IdBrowse = 1486,
        IdLog = 1886,
        IdCloseOnComplete = 3028,
        IdDownload = 1487,
        IdFeedback1 = 4246,
        IdFeedback2 = 4248,
        IdAnalog = 4255,
        IdPrimaryNetwork = 4252,
        IdSecondaryNetwork = 4271,
        IdSelectedMain1 = 4253,
        IdSelectedMain2 = 1112,
        IdSelectedUpdater = 1117,
    };
    // The file list's hidden columns.
    enum Columns : int { ColumnName = 0, ColumnType = 1, ColumnLabel = 2, ColumnId = 3 };

    // How the dialog asks the user; the defaults show message boxes. Tests answer them.
    struct Questions {
        // Retry after a failure (true) or give up.
        std::function<bool(const QString& text)> confirmRetry;
        // Go on despite the pre-download check's warning.
        std::function<bool(const QString& text)> confirmWarning;
        // A folder to search; empty when cancelled.
        std::function<QString(const QString& startFolder)> askFolder;
        // Before a download that may lose data: a DownloadActionDlg::Choice.
        std::function<int(const QString& text)> askSaveAndContinue;
        // Where to save the project; empty when cancelled.
        std::function<QString()> askProjectFileName;
        // After a failed project save: try another file (true) or give up.
        std::function<bool()> confirmSaveRetry;
        // Tells how a download ended before the dialog closes on its completion.
        std::function<void(const QString& text)> tellOutcome;
    };

    // `hiddenDiagnostics`: the application's flag, read at every use.
    FirmwareDownload(FirmwareDialogDrive drive, std::function<bool()> hiddenDiagnostics, QWidget* parent = nullptr,
                     Questions questions = {});
    ~FirmwareDownload() override;

    // How the dialog switches the application's hidden-diagnostics flag on when it sees the
    // reserved key chord; without one the chord does nothing.
    void SetHiddenDiagnosticsSwitch(std::function<void()> switchOn)
    {
        switchOnHiddenDiagnostics_ = std::move(switchOn);
    }

    // Creates the machine and runs the first search; the dialog's start.
    void Start();
    bool IsLocked() const { return locked_; }
    bool IsDownloading() const { return downloading_; }
    // Runs the event loop until no download runs or the time is up; false when one still runs.
    bool WaitForDownload(std::chrono::milliseconds limit = std::chrono::minutes(5));
    motion::host::FWDownload::FWDownloadSM* Machine() const { return machine_.get(); }

    // IFWCallbacks
    void LogMessage(const std::string& text) override;
    void LogVerbose(const std::string& text) override;
    void ClearFirmwareList() override;
    void ShowFirmwareFiles(const std::vector<std::shared_ptr<const motion::host::FWDownload::IFirmwareFile>>& packages,
                           const std::string& folder) override;
    void DownloadFinished() override;
    void RequestUserDecision(std::uint32_t decision) override;
    void ReportPreCheckResult(std::int32_t failure) override;
    void ReportProgress(std::int32_t percent) override;

Q_SIGNALS:
    // A download's thread has ended and its last line is shown.
    void DownloadEnded();

protected:
    void done(int result) override;
    // Watches the key presses meant for the dialog for the hidden-diagnostics chord.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Event>
    void Give(const Event& event);
    // Runs `work` on the dialog's thread: at once when called there, else through `calls_`; `wait` waits for
    // it (the machine's questions and listings, which it needs answered before it goes on).
    template <class Work>
    void OnDialogThread(Work&& work, bool wait);
    // Back on the dialog's thread after the download's thread returned (`error`: what it threw).
    void OnDownloadEnded(const std::string& error);
    // Says how the download ended, in the log, under the progress bar and in the drive's log.
    void ShowOutcome(motion::host::FWDownload::DownloadOutcome outcome);
    // A line of the drive's activity log (the application log).
    void LogToDrive(const std::string& text);
    // The package and images chosen, as the activity log names them.
    std::string DescribeSelection() const;
    // "Current Firmware" as the drive reports it now (after a download: what it runs since).
    void ShowCurrentFirmware();
    void ListFirmwareFiles(const std::vector<std::shared_ptr<const motion::host::FWDownload::IFirmwareFile>>& packages,
                           const std::string& folder);
    void AskUserDecision(std::uint32_t decision);
    void AnswerPreCheck(std::int32_t failure);
    // Starts the machine (again) from its first search.
    void StartMachine();
    void StartSearch(const std::string& folder);
    void OnKeyDown(int key);
    void OnBrowseFolder();
    void OnDownload();
    void OnFileSelChanged();
    void OnOptionSelChange();
    void AddFileRow(const std::shared_ptr<const motion::host::FWDownload::IFirmwareFile>& file, const QString& label);
    void RejectSelection();
    void ShowPackageOptions(const motion::host::FWDownload::FileFCF& package);
    void UpdateSelectedImages();
    void ClearSelection();
    void DisableOptionControls();
    void EndMachine();
    void ConfirmDowngrade();
    void ConfirmSizeLimit();
    void AskSaveAndContinue(const QString& text);
    bool SaveProjectFile();
    // "Cancel Download": the machine starts again from its search and the folder is listed anew.
    void RestartMachine();

    FirmwareDialogDrive drive_;
    std::function<bool()> hiddenDiagnostics_;
    std::function<void()> switchOnHiddenDiagnostics_;
    Questions questions_;
    std::unique_ptr<motion::host::FWDownload::FWDownloadSM> machine_;
    // Set while the dialog is inside the machine: answers are then posted, not processed.
    bool inMachine_ = false;
    // What the download's thread hands to the dialog's.
    jov::mfcext::mvc::CallQueue calls_;
    // The download's thread; `downloading_` is set from its start until it was joined.
    std::thread worker_;
    bool downloading_ = false;
    bool locked_ = false;
    // The project was saved in this dialog: a later warning only asks to go on.
    bool projectSaved_ = false;
    // Set by "Cancel Download" inside the machine; the restart waits until the machine's call ends.
    bool restartRequested_ = false;
    std::string listedFolder_;
    // The folder of the last search, listed or not: the hidden-diagnostics chord searches it again.
    std::string searchedFolder_;

    std::shared_ptr<const motion::host::FWDownload::IFirmwareFile> selectedPackage_;
    std::shared_ptr<const motion::host::FWDownload::FileIFF> selectedMain1_;
    std::shared_ptr<const motion::host::FWDownload::FileIFF> selectedMain2_;
    std::shared_ptr<const motion::host::FWDownload::FileIFF> selectedUpdater_;
    std::vector<std::shared_ptr<const motion::host::FWDownload::IFirmwareFile>> listedFiles_;

    QTreeWidget* fileList_;
    QPushButton* browse_;
    QPushButton* download_;
    QPlainTextEdit* log_;
    QCheckBox* closeOnComplete_;
    QProgressBar* progress_;
    QLabel* outcome_;
    QComboBox* feedback1_;
    QComboBox* feedback2_;
    QCheckBox* analog_;
    QComboBox* primaryNetwork_;
    QComboBox* secondaryNetwork_;
    QLineEdit* selectedMain1Text_;
    QLineEdit* selectedMain2Text_;
    QLineEdit* selectedUpdaterText_;
};

}  // namespace jov::setup::qor
