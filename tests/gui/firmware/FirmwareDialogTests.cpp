// The firmware dialog with real widgets on Qt's offscreen platform, on a simulated drive that
// restarts, served on UDP: the listing with its groups and options, and a download started with
// the Download button, which runs while the dialog paints its progress and log, and ends with a
// line that says how it ended.

#include "firmware/DrivePackages.h"
#include "framework/QtTestEnvironment.h"

#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "control/resources/HostResources.h"
#include "control/controller/DriveController.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/ControlId.h"
#include "firmware/download/FWDownloadStates.h"
#include "gui/firmware/DownloadActionDlg.h"
#include "gui/firmware/FirmwareDownload.h"
#include "ThreadRunQueue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace jov::setup::qor {
namespace {

namespace fwt = motion::host::FWDownload::testing;
namespace drivesim = motion::drivesim;
using mfcext::mvc::FindControl;

constexpr int kProtocolIndex = 13;

class FirmwareDialogTest : public ::testing::Test {
protected:
    void SetUp() override { Serve(fwt::kDriveInterface); }
    // A drive that reports the interface (its network), served on UDP, and the controller
    // connected to it.
    void Serve(std::uint16_t interfaceId)
    {
        if (controller.IsConnected())
            controller.GetConnector(1)->Disconnect();
        served.reset();
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = kProtocolIndex;
        settings.identity = fwt::DriveOnItsNetwork();
        settings.identity.interfaceId = interfaceId;
        settings.memory.storeTime = std::chrono::milliseconds(20);
        drive = std::make_unique<drivesim::RestartingDrive>(settings, std::nullopt, clock, log);
        served = std::make_unique<drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served->server.Port());
        motion::drive::IDriveConnector& connector = *controller.GetConnector(1);
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        connector.PrepareLink({});
        ASSERT_TRUE(connector.Connect());
        ASSERT_EQ(controller.UploadAll(), 1);
    }

    FirmwareDialogDrive DriveFacts()
    {
        return ReadFirmwareDialogDrive(controller, folder.Path().string(), fwt::kDriveBoard);
    }

    // The dialog's questions; its last word on a download it closes after is kept in `told`.
    FirmwareDownload::Questions Questions()
    {
        FirmwareDownload::Questions questions;
        questions.tellOutcome = [this](const QString& text) { told << text; };
        return questions;
    }

    std::unique_ptr<FirmwareDownload> Open() { return Open(DriveFacts()); }
    std::unique_ptr<FirmwareDownload> Open(FirmwareDialogDrive facts)
    {
        auto dialog = std::make_unique<FirmwareDownload>(
            std::move(facts), [] { return false; }, nullptr, Questions());
        dialog->show();
        dialog->Start();
        // The drive is away 1.5 s after a mode change.
        dialog->Machine()->SetReconnectWait(std::chrono::milliseconds(2500));
        return dialog;
    }

    static QStringList Texts(const QComboBox& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.itemText(i);
        return texts;
    }

    QStringList told;
    QApplication& qtApp = qortest::EnsureApplication();
    fwt::TemporaryFolder folder;
    drivesim::WallClock clock;
    drivesim::SimulatorLog log;
    std::unique_ptr<drivesim::RestartingDrive> drive;
    std::unique_ptr<drivesim::RunningUdpDrive> served;
    motion::fieldbus::EthernetChannel channel;
    motion::host::DriveController controller;
};

// What a download looked like while the event loop ran until its end.
struct DownloadWatch {
    // The longest the event loop stood still (not counting the time it only waited for a processor).
    std::chrono::milliseconds longestGap{0};
    // The values the progress bar showed, in order.
    std::vector<int> progress;
    // The log showed new lines while the download still ran.
    bool logGrewWhileRunning = false;
};

DownloadWatch WatchDownload(FirmwareDownload& dialog)
{
    DownloadWatch watch;
    QObject guard;
    QObject::connect(dialog.findChild<QProgressBar*>(QStringLiteral("progress")), &QProgressBar::valueChanged, &guard,
                     [&watch](int value) { watch.progress.push_back(value); });
    const auto* log = FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog);
    const int linesBefore = log->blockCount();
    qortest::StandstillClock standstill;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &guard, [&] {
        watch.longestGap = std::max(watch.longestGap, standstill.Tick());
        if (dialog.IsDownloading() && log->blockCount() > linesBefore)
            watch.logGrewWhileRunning = true;
    });
    probe.start(10);
    EXPECT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));
    return watch;
}

QString LastLogLine(FirmwareDownload& dialog)
{
    return FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog)
        ->toPlainText()
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .last();
}

// "Current Firmware" names the network the drive reports it talks over, and packages are judged
// by it: a CANopen package is taken by a CANopen drive only.
TEST_F(FirmwareDialogTest, TheCurrentNetworkIsTheOneTheDriveReports)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    const struct {
        std::uint16_t interfaceId;
        const char* shown;
        bool offered;
    } cases[] = {{0, "USB", false}, {1, "Serial", false}, {2, "CANOpen", true}, {3, "EtherCAT", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Serve(c.interfaceId);
        auto dialog = Open();
        EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdPrimaryNetworkNow)->text(),
                  QString::fromLatin1(c.shown));
        auto* list = FindControl<QTreeWidget>(dialog.get(), FirmwareDownload::IdFileList);
        EXPECT_EQ(list->topLevelItemCount() != 0, c.offered);
        QApplication::processEvents();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable: no resize handle under it";
    }
}

TEST_F(FirmwareDialogTest, ListsPackagesByRecommendationAndOffersTheirOptions)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    folder.Write("Older.fcf", fwt::DrivePackage(kProtocolIndex - 1, "Older.fcf"));
    auto dialog = Open();

    auto* list = FindControl<QTreeWidget>(dialog.get(), FirmwareDownload::IdFileList);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Recommended"));
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(0), QStringLiteral("Axis.fcf"));
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(1), QStringLiteral("FCF"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("Other"));
    EXPECT_EQ(list->topLevelItem(1)->child(0)->text(0), QStringLiteral("Older.fcf"));

    // The recommended package is offered: its feedback kinds (incremental and BiSS) and network.
    auto* feedback1 = FindControl<QComboBox>(dialog.get(), FirmwareDownload::IdFeedback1);
    EXPECT_EQ(Texts(*feedback1),
              (QStringList{QStringLiteral("Biss-C Serial Encoder"), QStringLiteral("Incremental Encoder")}));
    EXPECT_TRUE(feedback1->isEnabled());
    EXPECT_EQ(feedback1->currentText(), QStringLiteral("Incremental Encoder"));
    EXPECT_FALSE(FindControl<QComboBox>(dialog.get(), FirmwareDownload::IdFeedback2)->isEnabled());
    auto* network = FindControl<QComboBox>(dialog.get(), FirmwareDownload::IdPrimaryNetwork);
    EXPECT_EQ(Texts(*network), QStringList{QStringLiteral("CANOpen")});
    EXPECT_FALSE(network->isEnabled());
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdSelectedMain1)->text(),
              QString::fromStdString(fwt::VersionText(kProtocolIndex)));
    EXPECT_TRUE(FindControl<QPushButton>(dialog.get(), FirmwareDownload::IdDownload)->isEnabled());

    // Choosing the other package shows its image.
    list->setCurrentItem(list->topLevelItem(1)->child(0));
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdSelectedMain1)->text(),
              QString::fromStdString(fwt::VersionText(kProtocolIndex - 1)));
    EXPECT_FALSE(drive->InBootLoader());
}

TEST_F(FirmwareDialogTest, SortingTheListKeepsTheRecommendedGroupOnTop)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    folder.Write("Base.fcf", fwt::DrivePackage(kProtocolIndex - 1, "Base.fcf"));
    folder.Write("Older.fcf", fwt::DrivePackage(kProtocolIndex - 1, "Older.fcf"));
    auto dialog = Open();
    auto* list = FindControl<QTreeWidget>(dialog.get(), FirmwareDownload::IdFileList);
    const auto order = [list] {
        QStringList names;
        for (int group = 0; group < list->topLevelItemCount(); ++group) {
            names << list->topLevelItem(group)->text(0);
            for (int file = 0; file < list->topLevelItem(group)->childCount(); ++file)
                names << list->topLevelItem(group)->child(file)->text(0);
        }
        return names;
    };
    EXPECT_TRUE(list->isSortingEnabled());
    EXPECT_EQ(order(), (QStringList{"Recommended", "Axis.fcf", "Other", "Older.fcf", "Base.fcf"}));

    list->sortByColumn(FirmwareDownload::ColumnName, Qt::AscendingOrder);  // as a click on the header
    EXPECT_EQ(order(), (QStringList{"Recommended", "Axis.fcf", "Other", "Base.fcf", "Older.fcf"}));
    list->sortByColumn(FirmwareDownload::ColumnType, Qt::DescendingOrder);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"Recommended", "Axis.fcf", "Other"}));
}

TEST_F(FirmwareDialogTest, TheOptionsStartFromTheDrivesOwnFeedbackAndAnalogInput)
{
    // A package for BiSS, incremental and analog feedback, BiSS first.
    const std::string data = fwt::ImageData(kProtocolIndex);
    folder.Write("Axis.fcf", fwt::Package({fwt::ImageSection(fwt::ImageFields(std::to_string(data.size()))
                                                                 .Set("COMM_INFO", "COC")
                                                                 .Set("FEEDBACK_INFO", "BIA")
                                                                 .Set("HARDWARE_INFO", fwt::kDriveBoard)
                                                                 .Set("VERSION_INFO", fwt::VersionText(kProtocolIndex)),
                                                             data)},
                                          fwt::PackageFields().Set("BOOTLOADER_REQUIREMENTS", fwt::kBootLoaderName)));
    struct Case {
        std::array<int, 2> driveFeedback;
        bool analogDefault;
        const char* feedback1;
    };
    for (const Case& c : {Case{{0, 0}, false, "Incremental Encoder"}, Case{{1, 0}, true, "Biss-C Serial Encoder"},
                          Case{{4, 0}, true, "Biss-C Serial Encoder"}}) {  // EnDat not offered: the package's first
        FirmwareDialogDrive facts = DriveFacts();
        facts.driveFeedback = c.driveFeedback;
        facts.analogDefault = c.analogDefault;
        auto dialog = Open(facts);
        SCOPED_TRACE(c.feedback1);
        EXPECT_EQ(FindControl<QComboBox>(dialog.get(), FirmwareDownload::IdFeedback1)->currentText(),
                  QString::fromLatin1(c.feedback1));
        auto* analog = FindControl<QCheckBox>(dialog.get(), FirmwareDownload::IdAnalog);
        EXPECT_TRUE(analog->isEnabled());
        EXPECT_EQ(analog->isChecked(), c.analogDefault);
    }
}

// The reserved chord's three keys, pressed without another key between them, switch the hidden
// diagnostics on and make the listing again: with them nothing is recommended.
TEST_F(FirmwareDialogTest, TheHiddenDiagnosticsChordListsThePackagesAgain)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    bool hidden = false;
    FirmwareDownload dialog(DriveFacts(), [&hidden] { return hidden; });
    dialog.SetHiddenDiagnosticsSwitch([&hidden] { hidden = true; });
    dialog.show();
    dialog.Start();
    auto* list = FindControl<QTreeWidget>(&dialog, FirmwareDownload::IdFileList);
    ASSERT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Recommended"));
    const auto press = [list](std::initializer_list<Qt::Key> keys) {
        for (const Qt::Key key : keys)
            QTest::keyPress(list, key);
    };

    press({Qt::Key_X, Qt::Key_Shift, Qt::Key_E, Qt::Key_A, Qt::Key_Control});
    EXPECT_FALSE(hidden) << "another key between the chord's keys starts it over";
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Recommended"));

    press({Qt::Key_E, Qt::Key_Shift});
    EXPECT_TRUE(hidden);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Other"));
    const QString log = FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog)->toPlainText();
    EXPECT_EQ(log.count(QStringLiteral("Searching Directory")), 2) << log.toStdString();
}

// The download runs while the dialog keeps painting: the progress bar moves, the log shows each
// step as it happens and ends with a line that says how it ended. Closing on completion, the
// dialog says so first; left open, it shows the line under the progress bar.
TEST_F(FirmwareDialogTest, ADownloadShowsItsProgressAndSaysHowItEnded)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    for (const bool closeOnComplete : {true, false}) {
        SCOPED_TRACE(closeOnComplete);
        told.clear();
        auto dialog = Open();
        auto* download = FindControl<QPushButton>(dialog.get(), FirmwareDownload::IdDownload);
        ASSERT_TRUE(download->isEnabled());
        auto* closeBox = FindControl<QCheckBox>(dialog.get(), FirmwareDownload::IdCloseOnComplete);
        ASSERT_TRUE(closeBox->isChecked()) << "checked from the start";
        closeBox->setChecked(closeOnComplete);
        // The dialog as the user sees it when choosing Download: painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();

        download->click();
        EXPECT_TRUE(dialog->IsDownloading());
        dialog->reject();  // Escape: a download cannot be interrupted
        EXPECT_TRUE(dialog->isVisible());
        const DownloadWatch watch = WatchDownload(*dialog);

        // The drive is away 1.5 s after each restart and waited for 2.5 s: the window painted on
        // throughout, as every window does behind a long operation.
        EXPECT_LT(watch.longestGap, std::chrono::milliseconds(100));
        EXPECT_TRUE(watch.logGrewWhileRunning);
        ASSERT_FALSE(watch.progress.empty());
        EXPECT_TRUE(std::is_sorted(watch.progress.begin(), watch.progress.end()));
        EXPECT_GT(watch.progress.size(), 4u) << "the steps of the download";
        EXPECT_EQ(watch.progress.back(), 100);
        const QString log = FindControl<QPlainTextEdit>(dialog.get(), FirmwareDownload::IdLog)->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("Successfully Reset Events."))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("The download cannot be interrupted")));
        const QString ended = QStringLiteral("Firmware download complete.");
        EXPECT_EQ(LastLogLine(*dialog), ended);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("outcome"))->text(), ended);
        EXPECT_EQ(dialog->isVisible(), !closeOnComplete);
        if (closeOnComplete) {
            EXPECT_EQ(told, QStringList{ended});
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(told.isEmpty());
        }
        EXPECT_FALSE(drive->InBootLoader());
        EXPECT_EQ(drive->ReceivedImages().count(drivesim::firmware_mode::kMainCore1SubIndex), 1u);
        dialog.reset();  // the machine, in its final state, ends with the dialog
    }
}

// Left open after a download, "Current Firmware" shows what the drive runs since, not what it ran.
TEST_F(FirmwareDialogTest, CurrentFirmwareShowsTheVersionTheDriveRunsAfterTheDownload)
{
    constexpr int kNewerProtocolIndex = 42;
    folder.Write("Axis.fcf", fwt::DrivePackage(kNewerProtocolIndex));
    auto dialog = Open();
    FindControl<QCheckBox>(dialog.get(), FirmwareDownload::IdCloseOnComplete)->setChecked(false);
    auto* main1 = FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdMain1Now);
    const QString before = main1->text();
    ASSERT_FALSE(before.isEmpty());
    FindControl<QPushButton>(dialog.get(), FirmwareDownload::IdDownload)->click();
    ASSERT_TRUE(dialog->WaitForDownload(std::chrono::minutes(1)));
    ASSERT_EQ(drive->MainProtocolIndex(), kNewerProtocolIndex);

    const FirmwareDialogDrive now = DriveFacts();
    EXPECT_NE(QString::fromStdString(now.main1Version), before);
    EXPECT_EQ(main1->text().toStdString(), now.main1Version);
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdBootloaderNow)->text().toStdString(),
              now.bootloaderVersion);
    // The firmware's own name, as the drive reports it, not the package's file name stored with it.
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), FirmwareDownload::IdFirmwareName)->text(),
              QStringLiteral("DRIVESIM"));
    EXPECT_EQ(now.firmwareName, "DRIVESIM");
    EXPECT_TRUE(main1->isReadOnly());
    dialog.reset();
}

// A download left open offers the next one: the folder browsed to is listed again, judged against
// the firmware the drive runs now, and Download is offered at once; the folder picker starts in
// the folder listed (the one browsed last).
TEST_F(FirmwareDialogTest, AfterADownloadTheBrowsedFolderIsListedAgainAndOffersTheNextDownload)
{
    constexpr int kNewerProtocolIndex = 42;
    folder.Write("Base.fcf", fwt::DrivePackage(kProtocolIndex, "Base.fcf"));
    const fwt::TemporaryFolder elsewhere;  // a folder of packages beside the firmware folder
    const std::filesystem::path newer =
        elsewhere.Write("Axis.fcf", fwt::DrivePackage(kNewerProtocolIndex)).parent_path();
    QStringList startFolders;
    QString answer = QString::fromStdString(newer.string());
    FirmwareDownload::Questions questions = Questions();
    questions.askFolder = [&](const QString& start) {
        startFolders << start;
        return answer;
    };
    FirmwareDownload dialog(
        DriveFacts(), [] { return false; }, nullptr, questions);
    dialog.show();
    dialog.Start();
    dialog.Machine()->SetReconnectWait(std::chrono::milliseconds(2500));
    FindControl<QCheckBox>(&dialog, FirmwareDownload::IdCloseOnComplete)->setChecked(false);
    auto* list = FindControl<QTreeWidget>(&dialog, FirmwareDownload::IdFileList);
    auto* download = FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload);
    auto* browse = FindControl<QPushButton>(&dialog, FirmwareDownload::IdBrowse);
    const auto listed = [list] {
        QStringList names;
        for (int group = 0; group < list->topLevelItemCount(); ++group)
            for (int row = 0; row < list->topLevelItem(group)->childCount(); ++row)
                names << list->topLevelItem(group)->text(0) + QLatin1Char(':') +
                             list->topLevelItem(group)->child(row)->text(0);
        return names;
    };
    ASSERT_EQ(listed(), QStringList{QStringLiteral("Recommended:Base.fcf")});

    browse->click();
    EXPECT_EQ(startFolders, QStringList{QString::fromStdString(folder.Path().string())});
    ASSERT_EQ(listed(), QStringList{QStringLiteral("Recommended:Axis.fcf")});
    ASSERT_TRUE(download->isEnabled());
    download->click();
    ASSERT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));
    ASSERT_EQ(drive->MainProtocolIndex(), kNewerProtocolIndex);
    EXPECT_EQ(LastLogLine(dialog), QStringLiteral("Firmware download complete."));

    EXPECT_EQ(listed(), QStringList{QStringLiteral("Recommended:Axis.fcf")}) << "the folder browsed to";
    EXPECT_TRUE(download->isEnabled()) << "the next download is offered";
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_TRUE(dialog.Machine()->state_downcast<const motion::host::FWDownload::State_SelectingFirmware*>());
    answer.clear();  // the picker cancelled: the list stays
    browse->click();
    EXPECT_EQ(startFolders.value(1), QString::fromStdString(newer.string()));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Recommended:Axis.fcf")});
}

// The drive's activity log, as the application log receives it.
class ActivityLog : public motion::drive::IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int) override
    {
        if (source == "Firmware Download")
            lines.push_back(text);
    }
    std::vector<std::string> lines;
};

TEST_F(FirmwareDialogTest, GivingUpAfterAFailureLocksTheDialog)
{
    folder.Write("Axis.fcf", fwt::DrivePackage(kProtocolIndex));
    ActivityLog activity;
    controller.SetReporter(&activity);
    const struct Unset {
        motion::host::DriveController& controller;
        ~Unset() { controller.SetReporter(nullptr); }
    } unset{controller};
    std::vector<QString> asked;
    FirmwareDownload::Questions questions;
    questions.confirmRetry = [&asked](const QString& text) {
        asked.push_back(text);
        return false;
    };
    FirmwareDownload dialog(
        ReadFirmwareDialogDrive(controller, folder.Path().string(), fwt::kDriveBoard), [] { return false; }, nullptr,
        questions);
    dialog.show();
    dialog.Start();
    dialog.Machine()->SetReconnectWait(std::chrono::milliseconds(1));
    served.reset();  // the drive is gone: the switch into the boot loader fails

    FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->click();
    ASSERT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));

    EXPECT_EQ(LastLogLine(dialog), QStringLiteral("Firmware download stopped before the drive was changed."));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Failed to reconnect after reboot.")));
    // The drive is on Ethernet: it comes back by its power and its connection, not a USB cable.
    EXPECT_FALSE(asked[0].contains(QStringLiteral("USB"))) << asked[0].toStdString();
    EXPECT_EQ(
        activity.lines,
        (std::vector<std::string>{
            "Firmware download started: Axis.fcf, Main 1 " + fwt::VersionText(kProtocolIndex) +
                ", into a drive running " + controller.GetHostResources().GetConfigVersion()->GetProtocol().name + ".",
            "Firmware download attempt failed: Failed to reconnect after reboot. The user gave up.",
            "Firmware download stopped before the drive was changed."}));
    EXPECT_TRUE(dialog.IsLocked());
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, FirmwareDownload::IdBrowse)->isEnabled());
    FindControl<QTreeWidget>(&dialog, FirmwareDownload::IdFileList)->setCurrentItem(nullptr);
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->isEnabled());
}

// Before a downgrade the dialog offers to save the project: saved, the download goes on; a save
// given up refuses it; "Cancel Download" starts the listing again. The drive is touched only
// after the user chose to go on.
TEST_F(FirmwareDialogTest, ADowngradeOffersToSaveTheProjectFirst)
{
    folder.Write("Older.fcf", fwt::DrivePackage(kProtocolIndex - 1, "Older.fcf"));
    const std::string project = (folder.Path() / "before.qxf").string();
    struct Case {
        int choice;
        QString fileName;  // empty: the save is cancelled
        bool written;      // the image reached the drive
    };
    for (const Case& c : {Case{DownloadActionDlg::SaveAndContinue, QString(), false},
                          Case{DownloadActionDlg::CancelDownload, QString(), false},
                          Case{DownloadActionDlg::SaveAndContinue, QString::fromStdString(project), true}}) {
        SCOPED_TRACE(c.choice);
        QStringList offers;
        FirmwareDownload::Questions questions;
        questions.askSaveAndContinue = [&](const QString& text) {
            offers << text;
            return c.choice;
        };
        questions.askProjectFileName = [&] { return c.fileName; };
        questions.confirmSaveRetry = [] { return false; };
        questions.confirmRetry = [](const QString&) { return false; };
        questions.tellOutcome = [](const QString&) {};
        FirmwareDownload dialog(
            DriveFacts(), [] { return false; }, nullptr, questions);
        dialog.show();
        dialog.Start();
        dialog.Machine()->SetReconnectWait(std::chrono::milliseconds(2500));

        FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->click();
        ASSERT_TRUE(dialog.WaitForDownload(std::chrono::minutes(1)));

        ASSERT_EQ(offers.size(), 1);
        EXPECT_TRUE(offers[0].startsWith(QStringLiteral("Downgrading firmware can cause some data to not migrate.\n"
                                                        "Project File Save is Recommended.")));
        const QString log = FindControl<QPlainTextEdit>(&dialog, FirmwareDownload::IdLog)->toPlainText();
        EXPECT_EQ(drive->ReceivedImages().count(drivesim::firmware_mode::kMainCore1SubIndex), c.written ? 1u : 0u)
            << log.toStdString();
        if (c.choice == DownloadActionDlg::CancelDownload) {
            // Back at the choice of a package, the list shown again.
            EXPECT_TRUE(dialog.Machine()->state_downcast<const motion::host::FWDownload::State_SelectingFirmware*>());
            EXPECT_EQ(FindControl<QTreeWidget>(&dialog, FirmwareDownload::IdFileList)->topLevelItemCount(), 1);
            EXPECT_TRUE(FindControl<QPushButton>(&dialog, FirmwareDownload::IdDownload)->isEnabled());
            EXPECT_EQ(LastLogLine(dialog), QStringLiteral("Firmware download cancelled: the drive was not changed."));
        } else if (c.written) {
            EXPECT_TRUE(log.contains(QStringLiteral("Successfully saved file to ") + c.fileName)) << log.toStdString();
            EXPECT_TRUE(std::filesystem::exists(project));
            EXPECT_EQ(LastLogLine(dialog), QStringLiteral("Firmware download complete."));
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("Failed to save file to "))) << log.toStdString();
            EXPECT_EQ(LastLogLine(dialog), QStringLiteral("Firmware download stopped before the drive was changed."));
        }
        EXPECT_FALSE(drive->InBootLoader());
    }
}

// Each button of the offer gives its choice and closes the dialog; Escape gives "Cancel Download".
TEST(DownloadActionDlgTest, EachButtonAndEscapeGiveTheirChoice)
{
    qortest::EnsureApplication();
    struct Case {
        int button;  // 0: Escape
        DownloadActionDlg::Choice choice;
        QDialog::DialogCode result;
    };
    for (const Case& c :
         {Case{DownloadActionDlg::IdSave, DownloadActionDlg::SaveAndContinue, QDialog::Accepted},
          Case{DownloadActionDlg::IdDontSave, DownloadActionDlg::ContinueWithoutSaving, QDialog::Accepted},
          Case{DownloadActionDlg::IdCancel, DownloadActionDlg::CancelDownload, QDialog::Rejected},
          Case{0, DownloadActionDlg::CancelDownload, QDialog::Rejected}}) {
        SCOPED_TRACE(c.button);
        DownloadActionDlg dialog(QStringLiteral("Save before continuing?"), nullptr);
        dialog.show();
        if (c.button != 0)
            FindControl<QPushButton>(&dialog, c.button)->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

}  // namespace
}  // namespace jov::setup::qor
