// The program's "Firmware Download" command end to end, offscreen with real windows: the Save
// Changes question before it, the firmware dialog as the program runs it, and a simulated drive
// served on UDP that restarts into its boot loader and back into the firmware it was given.

#include "app/AppFixture.h"
#include "gui/connect/LocalConnectDialog.h"
#include "app/ModalAnswerer.h"
#include "app/CSessionSaveDlg.h"
#include "app/ProgramSessionShell.h"
#include "app/session/SessionOperations.h"
#include "app/frame/CSystemBrowser.h"
#include "app/frame/DriveStatusBar.h"
#include "channel/EthernetChannel.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "firmware/DrivePackages.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/ProgramConnect.h"
#include "gui/firmware/FirmwareDownload.h"
#include "qor/ProgramFirmware.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <QLabel>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace jov::setup::qor {
namespace {

namespace cmd = mfcext::mvc::cmd;
namespace drivesim = motion::drivesim;
namespace fwt = motion::host::FWDownload::testing;
using mfcext::mvc::DriveSession;
using mfcext::mvc::FindControl;

constexpr int kRunningProtocol = 41;  // "KALMIR 3.8.4"
constexpr int kPackageProtocol = 42;  // "KALMIR 3.8.5"

class ProgramFirmwareTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        drivesim::CatalogueDriveSettings settings = fwt::DriveSettings(kRunningProtocol);
        settings.identity.bootLoader = inBootLoader;
        drive = std::make_unique<drivesim::RestartingDrive>(settings, std::nullopt, clock, log);
        served = std::make_unique<drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served->server.Port());
        // The package the drive is to run, where the program looks for packages.
        const QDir folder(app_.GetDefaultFirmwareFolder());
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        std::ofstream(folder.filePath(QStringLiteral("DRIVESIM-42.fcf")).toStdString(), std::ios::binary)
            << fwt::DrivePackage(kPackageProtocol, "DRIVESIM-42.fcf");

        FirmwareDownload::Questions questions;
        questions.confirmRetry = [this](const QString& text) {
            questionsAsked << text;
            return false;
        };
        questions.confirmWarning = questions.confirmRetry;
        questions.tellOutcome = [this](const QString& text) { told << text; };
        InstallFirmwareDownload(app_, questions);
        projectFile = QDir(sandbox_.Path(QStringLiteral("projects"))).filePath(QStringLiteral("Before.qxf"));
        QDir().mkpath(QFileInfo(projectFile).path());
        app_.SessionShell().SetSaveFileHook([this](const QString&) { return projectFile; });
    }
    void TearDown() override
    {
        if (DriveSession* session = app_.CurrentSession())
            session->Disconnect();
        Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    // Connected as after Connect without a project: the drive's configuration read, not saved.
    void Connect()
    {
        auto session = UploadedSession(channel);
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
        ASSERT_TRUE(Polling());
    }
    bool Polling() { return Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer); }
    // In the firmware dialog: Download, and the dialog's log once the download has ended.
    void DownloadInTheDialog(FirmwareDownload& dialog)
    {
        dialog.Machine()->SetReconnectWait(std::chrono::milliseconds(2500));
        FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->click();
        EXPECT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));
        dialogLog = FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog)->toPlainText();
        if (auto* outcome = dialog.findChild<QLabel*>(QStringLiteral("outcome")))
            dialogOutcome = outcome->text();
        if (dialog.isVisible())
            dialog.reject();
    }
    DriveSession& Session() { return *app_.CurrentSession(); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes_)
            texts << box.text;
        return texts;
    }

    drivesim::WallClock clock;
    drivesim::SimulatorLog log;
    std::unique_ptr<drivesim::RestartingDrive> drive;
    std::unique_ptr<drivesim::RunningUdpDrive> served;
    motion::fieldbus::EthernetChannel channel;
    QString projectFile;
    QStringList questionsAsked;
    QStringList told;
    QString dialogLog;
    QString dialogOutcome;
    bool inBootLoader = false;
};

// The Save Changes box saves the project behind its wait window, whose end lets the drive's
// monitors look again once the program is idle: the firmware dialog opening next must not be
// where they start polling, for their reads would meet the download replacing the drive's
// configuration (the program crashed there).
TEST_F(ProgramFirmwareTest, FromTheMenuAfterSavingInTheSaveChangesBoxTheMonitorsWaitForTheDownload)
{
    Connect();
    qortest::ModalAnswerer answerer;
    int saveQuestions = 0;
    answerer.sessionSave = [&saveQuestions](CSessionSaveDlg& dialog) {
        ++saveQuestions;
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdSave)->setChecked(true);
        if (auto* store = FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdStore))
            store->setChecked(false);
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdOk)->click();
    };
    std::vector<bool> polling;
    answerer.other = [this, &polling](QWidget& modal) {
        auto* dialog = qobject_cast<FirmwareDownload*>(&modal);
        if (dialog == nullptr)
            return;
        polling.push_back(Polling());
        DownloadInTheDialog(*dialog);
        polling.push_back(Polling());
    };

    Frame().OnCommand(cmd::FirmwareDownload);
    Settle();

    EXPECT_EQ(saveQuestions, 1);
    EXPECT_TRUE(QFileInfo::exists(projectFile));
    ASSERT_EQ(polling.size(), 2u) << answerer.seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(polling[0]) << "the monitors polled while the firmware dialog was open";
    EXPECT_FALSE(polling[1]) << "the monitors polled at the end of the download";
    EXPECT_TRUE(questionsAsked.isEmpty()) << questionsAsked.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("Firmware download complete.")}) << dialogLog.toStdString();
    EXPECT_EQ(drive->MainProtocolIndex(), kPackageProtocol);
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsDriveEditable());
    EXPECT_EQ(session->GetHostResources()->GetProtocolIndex(), kPackageProtocol);
    EXPECT_TRUE(Polling());
}

// The drive takes its new firmware, but is switched off in the restart that would start it: no
// firmware download was done, and the program says so, and no longer shows a drive connected.
TEST_F(ProgramFirmwareTest, ADriveSwitchedOffInItsFinalRestartIsAFailedDownloadAndNoLongerConnected)
{
    Connect();
    Session().MarkProjectSaved();  // nothing to save: no question before the dialog
    qortest::ModalAnswerer answerer;
    answerer.other = [this](QWidget& modal) {
        auto* dialog = qobject_cast<FirmwareDownload*>(&modal);
        if (dialog == nullptr)
            return;
        // Once the main image is in, the drive goes away to start it: it is switched off then.
        QTimer off;
        QObject::connect(&off, &QTimer::timeout, [this] {
            if (served != nullptr && drive->ReceivedImages().count(drivesim::firmware_mode::kMainCore1SubIndex) == 1 &&
                !drive->Answering())
                served.reset();
        });
        off.start(5);
        DownloadInTheDialog(*dialog);
    };

    // What the window shows while it says what went wrong.
    QString shownWithTheBox;
    app_.SetMessageBoxHook([this, &shownWithTheBox](const mfcext::mvc::MessageBoxRequest& request) {
        boxes_.push_back(request);
        shownWithTheBox = Frame().StatusPanes().Pane(DriveStatusBar::ConnectionPane)->text().trimmed();
        return answer_;
    });
    Frame().OnCommand(cmd::FirmwareDownload);
    Settle();

    EXPECT_EQ(shownWithTheBox, QStringLiteral("NOT CONNECTED"));
    ASSERT_EQ(served, nullptr) << "the drive was not switched off in its restart: " << dialogLog.toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialogOutcome, QStringLiteral("Firmware download failed: the drive did not answer in its new firmware."));
    EXPECT_TRUE(dialogLog.contains(QStringLiteral(
        "The firmware download failed: the drive did not come back running the firmware written to it.")))
        << dialogLog.toStdString();
    EXPECT_FALSE(dialogLog.contains(QStringLiteral("succeeded"))) << dialogLog.toStdString();
    const QStringList texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(texts.front().startsWith(QStringLiteral("Failed Communication to firmware.\n\nError:\n")));
    EXPECT_TRUE(texts.front().endsWith(QStringLiteral("The drive is no longer connected.")))
        << texts.front().toStdString();
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_FALSE(Polling());
    EXPECT_EQ(Frame().StatusPanes().Pane(DriveStatusBar::ConnectionPane)->text().trimmed(),
              QStringLiteral("NOT CONNECTED"));
}

// A drive left in its boot loader by an interrupted download, connected through the connect
// dialog: it offers nothing but the firmware download, which takes the package built for its
// control board (whatever network the boot loader does not report) and brings it back running its
// firmware with the settings it kept.
class BootLoaderRecoveryTest : public ProgramFirmwareTest {
protected:
    void SetUp() override
    {
        inBootLoader = true;
        ProgramFirmwareTest::SetUp();
        // A package for another control board is no recovery for this drive.
        const QDir folder(app_.GetDefaultFirmwareFolder());
        std::ofstream(folder.filePath(QStringLiteral("OtherBoard.fcf")).toStdString(), std::ios::binary)
            << fwt::Package({fwt::Image("7", "COC", "I", "9.9", fwt::VersionText(kPackageProtocol))},
                            fwt::PackageFields()
                                .Set("NAME", "OtherBoard.fcf")
                                .Set("BOOTLOADER_REQUIREMENTS", fwt::kBootLoaderName));
        testing::InstallLocalConnectDialog(app_, sandbox_.Path(QString()).toStdString(), served->server.Port());
    }
    QStringList BrowserItems()
    {
        QStringList items;
        const QTreeWidget& tree = Frame().SystemBrowser().Tree();
        for (int item = 0; item < tree.topLevelItemCount(); ++item)
            items << tree.topLevelItem(item)->text(0);
        return items;
    }
};

TEST_F(BootLoaderRecoveryTest, OffersOnlyTheFirmwareDownloadWhichBringsTheDriveBack)
{
    Frame().OnCommand(cmd::Connect);
    Settle();
    const QString warning =
        QStringLiteral("The drive is in bootloader mode.\nAll functions will be disabled except firmware burn.");
    ASSERT_EQ(BoxTexts(), QStringList{warning});
    ASSERT_NE(app_.CurrentSession(), nullptr);
    ASSERT_TRUE(Session().IsConnected());
    EXPECT_EQ(BrowserItems(), QStringList{QStringLiteral("Project is not loaded")});
    for (int command : {cmd::StoreToDrive, cmd::RestoreFromDrive, cmd::ResetDrive})
        EXPECT_FALSE(app_.IsSessionCommandEnabled(command)) << command;
    EXPECT_TRUE(app_.IsSessionCommandEnabled(cmd::FirmwareDownload));
    EXPECT_FALSE(Polling()) << "nothing of a boot loader is polled";
    EXPECT_EQ(Frame().StatusPanes().Pane(DriveStatusBar::ConnectionPane)->text().trimmed(),
              QStringLiteral("CONNECTED"));

    qortest::ModalAnswerer answerer;
    QString network;
    QStringList listed;
    answerer.other = [&](QWidget& modal) {
        auto* dialog = qobject_cast<FirmwareDownload*>(&modal);
        if (dialog == nullptr)
            return;
        network = FindControl<QLineEdit>(dialog, FirmwareDownload::IdPrimaryNetworkNow)->text();
        auto* list = FindControl<QTreeWidget>(dialog, FirmwareDownload::IdFileList);
        for (int group = 0; group < list->topLevelItemCount(); ++group) {
            for (int file = 0; file < list->topLevelItem(group)->childCount(); ++file)
                listed << list->topLevelItem(group)->child(file)->text(0);
        }
        DownloadInTheDialog(*dialog);
    };
    Frame().OnCommand(cmd::FirmwareDownload);
    Settle();

    EXPECT_EQ(network, QStringLiteral("Not reported"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("DRIVESIM-42.fcf")});
    EXPECT_TRUE(dialogLog.contains(QStringLiteral("ControlBoardHWID 3.1 does not match iff HWID 9.9.")))
        << dialogLog.toStdString();
    EXPECT_TRUE(questionsAsked.isEmpty()) << questionsAsked.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("Firmware download complete.")}) << dialogLog.toStdString();
    // Nothing of the drive was in the host: no project was written over the drive's settings.
    EXPECT_FALSE(dialogLog.contains(QStringLiteral("Downloading Project..."))) << dialogLog.toStdString();
    EXPECT_FALSE(drive->InBootLoader());
    EXPECT_EQ(drive->MainProtocolIndex(), kPackageProtocol);
    EXPECT_EQ(BoxTexts(), QStringList{warning});
    EXPECT_TRUE(Session().IsDriveEditable());
    EXPECT_GT(BrowserItems().size(), 1);
    EXPECT_TRUE(Polling());

    // The drive's configuration, read after its recovery, is no project file yet: the user lets it go.
    answerer.sessionSave = [](CSessionSaveDlg& dialog) {
        for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore}) {
            if (auto* box = FindControl<QAbstractButton>(&dialog, id))
                box->setChecked(false);
        }
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdOk)->click();
    };
    Frame().OnCommand(cmd::Disconnect);
    Settle();
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_EQ(BoxTexts(), QStringList{warning});
}

}  // namespace
}  // namespace jov::setup::qor
