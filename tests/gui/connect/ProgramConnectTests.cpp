// The program's Connect command end to end, offscreen with real windows: the connect dialog, the
// upload or download after it with the synchronise dialog, and the drive commands of the menu,
// against a simulated drive served on UDP.

#include "app/AppFixture.h"
#include "app/ModalAnswerer.h"
#include "app/CSessionSaveDlg.h"
#include "app/CSynchronizeDataDialog.h"
#include "app/CMainFrame.h"
#include "app/ProgramSessionShell.h"
#include "app/frame/DriveStatusBar.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/session/SessionConnect.h"
#include "app/session/SessionTestSupport.h"
#include "channel/EthernetChannel.h"
#include "config/cache/CacheEditor.h"
#include "control/controller/DriveController.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CJOVDoc.h"
#include "framework/CommandIds.h"
#include "framework/IFormSession.h"
#include "gui/connect/CConnectDialog.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/FormDriveFixture.h"
#include "gui/connect/ProgramConnect.h"
#include "gui/firmware/FirmwareUpdateCheck.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CScopeSetupPane.h"
#include "gui/scope/CScopeView.h"
#include "gui/scope/ScopeMenuClicks.h"
#include "gui/scope/SpinButtons.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/HiResScopeView.h"
#include "gui/scope/ScopeSettings.h"
#include "qor/FormViews.h"
#include "transfer/status/ScopeTransfer.h"
#include "transfer/status/TraceTransfer.h"
#include "qor/ProgramFirmware.h"
#include "firmware/DrivePackages.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace cmd = mfcext::mvc::cmd;
using mfcext::mvc::DriveSession;
using mfcext::mvc::FindControl;

std::int16_t DriveValue(host::testing::ServedDrive& served, int object, int parameter)
{
    std::int16_t value = 0;
    EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue(object, parameter, value); }));
    return value;
}

using qortest::ModalAnswerer;

// A drive whose every stored value passes its own checks, so that a project of it downloads, and
// that stores quickly; its values as it leaves the factory set up for its motor (loops, limits).
motion::drivesim::CatalogueDriveSettings DriveSettings(const std::filesystem::path& folder)
{
    motion::drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = 13;
    settings.memory.file = folder / "drive.nvm";
    settings.memory.storeTime = std::chrono::milliseconds(20);
    motion::drivesim::MovingDrive::Prepare(settings, motion::drivesim::ShippedMotor());
    return settings;
}

// A drive of the newest protocol version as it leaves the factory.
motion::drivesim::CatalogueDriveSettings NewestDrive()
{
    motion::drivesim::CatalogueDriveSettings drive;
    drive.protocolIndex = motion::drive::config::kLastProtocolVersion;
    drive.memory.storeTime = std::chrono::milliseconds(20);
    return drive;
}

const QString kBackupQuestion = QStringLiteral(
    "Downloading the project stores its configuration in the drive.\nPress YES to save a backup of the drive's "
    "configuration first.");

class ProgramConnectTest : public qortest::AppFixture {
protected:
    ProgramConnectTest() = default;
    explicit ProgramConnectTest(motion::drivesim::CatalogueDriveSettings drive) : settings(std::move(drive)) {}
    // The usual drive, reporting the network it talks over (its interface id).
    explicit ProgramConnectTest(std::uint16_t interfaceId)
        : settings([&] {
              motion::drivesim::CatalogueDriveSettings drive = DriveSettings(logs.Path());
              drive.identity.interfaceId = interfaceId;
              return drive;
          }())
    {}

    void SetUp() override
    {
        AppFixture::SetUp();
        if (forms)
            app_.SetFormRegistration(RegisterFormViews);
        ASSERT_TRUE(Start());
        Settle();
        ConnectDialogSetup setup;
        setup.profile = std::make_unique<QSettings>(QString::fromStdString((logs.Path() / "profile.conf").string()),
                                                    QSettings::IniFormat);
        setup.editors = std::make_unique<ChannelEditorSet>(*setup.profile, logs.Path().string());
        setup.editors->ethernetChannel.SetPort(DrivePort());
        setup.run = [this](CConnectDialog& dialog) {
            ++connectDialogs;
            auto* interface = dialog.findChild<QComboBox*>(QStringLiteral("interface"));
            interface->setCurrentIndex(interface->findText(QStringLiteral("Ethernet")));
            auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("ipAddress"));
            if (address->isEnabled()) {
                address->setText(QStringLiteral("127.0.0.1"));
                Q_EMIT address->editingFinished();
            }
            dialog.findChild<QComboBox*>(QStringLiteral("accessControl"))->setCurrentIndex(access);
            dialog.findChild<QCheckBox*>(QStringLiteral("checkForUpdate"))->setChecked(checkFirmware);
            dialog.setErrorSink([this](const QString& text) { dialogErrors << text; });
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("connect")), Qt::LeftButton);
            return dialog.result();
        };
        InstallConnectDialog(app_, std::move(setup));
        // A save the user is asked for is cancelled in the file dialog.
        app_.SessionShell().SetSaveFileHook([](const QString&) { return QString(); });
    }
    void TearDown() override
    {
        if (DriveSession* session = app_.CurrentSession())
            session->Disconnect();
        AppFixture::TearDown();
    }

    // The UDP port of the drive the connect dialog connects to.
    virtual std::uint16_t DrivePort()
    {
        return static_cast<motion::fieldbus::EthernetChannel&>(served.Channel()).GetPort();
    }
    void Command(int id)
    {
        Frame().OnCommand(id);
        Settle();
    }
    // The boxes that told of a failure.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes_)
            texts << box.text;
        return texts;
    }
    // The session-save question answered with neither save nor store.
    static void KeepUnsaved(CSessionSaveDlg& dialog)
    {
        for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore}) {
            if (auto* box = FindControl<QAbstractButton>(&dialog, id))
                box->setChecked(false);
        }
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdOk)->click();
    }

    // A project of the drive as a session uploads it, changed by `edit` before it is saved.
    void SaveDriveProject(const std::string& path,
                          const std::function<void(motion::drive::config::CacheEditor&)>& edit = {})
    {
        drive::testing::RecordedEnvironment recorded(logs.Path());
        drive::HostDriveSession maker(recorded.environment);
        maker.InitPresence();
        std::string error;
        ASSERT_TRUE(maker.ConnectDrive(served.Channel(), 1, error)) << error;
        ASSERT_TRUE(maker.UploadFromDrive());
        if (edit)
            edit(*maker.GetCacheEditor());
        maker.SetName(path);
        ASSERT_TRUE(maker.SaveProject());
        maker.Disconnect();
    }

    drive::testing::TemporaryFolder logs{"qor-program-connect"};
    motion::drivesim::CatalogueDriveSettings settings = DriveSettings(logs.Path());
    host::testing::ServedDrive served{host::testing::Line::Udp, settings};
    int access = DriveSession::kReadWrite;
    bool checkFirmware = false;
    int connectDialogs = 0;
    QStringList dialogErrors;
    // The program carries its forms.
    bool forms = false;
};

// The drive's operating-mode words: ActiveModeControl (111), which a host writes, and
// ActiveModeState (112), which the drive reports; parameter 1 of each is the mode's code.
std::uint16_t ModeCode(host::testing::ServedDrive& served, int object)
{
    std::uint16_t code = 0;
    EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<std::uint16_t>(object, 1, code); }));
    return code;
}

TEST_F(ProgramConnectTest, ATestModeTheDriveStillRunsIsStoppedOnConnect)
{
    // An earlier session left the drive in its test mode (code 1).
    constexpr std::uint16_t kTestModeCode = 1;
    ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(111, 1, kTestModeCode) &&
               editor.setValue<std::uint16_t>(112, 1, kTestModeCode);
    }));

    ModalAnswerer answerer;
    Command(cmd::Connect);
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
    // The program switched the drive back to its basic mode (code 0).
    EXPECT_EQ(ModeCode(served, 111), 0);
}

TEST_F(ProgramConnectTest, ATestModeIsLeftAloneOnAReadOnlyConnect)
{
    constexpr std::uint16_t kTestModeCode = 1;
    ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(111, 1, kTestModeCode) &&
               editor.setValue<std::uint16_t>(112, 1, kTestModeCode);
    }));
    access = DriveSession::kReadOnly;
    ModalAnswerer answerer;
    Command(cmd::Connect);
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(ModeCode(served, 111), kTestModeCode);
}

TEST_F(ProgramConnectTest, ConnectWithoutAProjectUploadsTheDriveAndEnablesTheDriveCommands)
{
    ModalAnswerer answerer;
    Command(cmd::Connect);

    ASSERT_EQ(connectDialogs, 1);
    EXPECT_TRUE(dialogErrors.isEmpty()) << dialogErrors.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
    // Without a project nothing is asked: the drive's configuration is uploaded.
    EXPECT_FALSE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CSynchronizeDataDialog")));
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->GetAccessMode(), DriveSession::kReadWrite);
    EXPECT_TRUE(session->IsGroupCurrent(DriveSession::kParameterCache));
    std::int16_t cached = 0;
    ASSERT_TRUE(session->GetCacheEditor()->getValue<std::int16_t>(94, 1, cached));
    EXPECT_EQ(cached, DriveValue(served, 94, 1));
    EXPECT_EQ(Frame().GetSession(), session);
    EXPECT_NE(app_.CurrentFormSession(), nullptr);
    for (int id : {cmd::Disconnect, cmd::StoreToDrive, cmd::RestoreFromDrive, cmd::ResetDrive, cmd::FirmwareDownload})
        EXPECT_TRUE(app_.IsSessionCommandEnabled(id)) << id;
    // The status bar and the toolbar show the connected drive at once, not after the first poll.
    EXPECT_EQ(Frame().StatusPanes().Pane(DriveStatusBar::ConnectionPane)->text(), status_texts::kConnected);
    EXPECT_TRUE(Frame().Action(cmd::Disconnect)->isEnabled());
    EXPECT_TRUE(Frame().Action(cmd::StoreToDrive)->isEnabled());

    // Disconnect: the unsaved upload is offered for saving; the user keeps it unsaved.
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Disconnect);
    ASSERT_EQ(app_.CurrentSession(), session);
    EXPECT_FALSE(session->IsConnected());
    EXPECT_FALSE(app_.IsSessionCommandEnabled(cmd::Disconnect));
    EXPECT_FALSE(app_.IsSessionCommandEnabled(cmd::StoreToDrive));
    EXPECT_TRUE(app_.IsSessionCommandEnabled(cmd::Connect));
}

// The application log tells what was done with the drive and how it ended, each trace once; the
// communication log says when its times start.
TEST_F(ProgramConnectTest, TheLogsTellWhatWasDoneWithTheDrive)
{
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Connect);
    auto* session = static_cast<drive::HostDriveSession*>(app_.CurrentSession());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsConnected());
    const std::string commLog = session->GetCommLogPath();
    Command(cmd::StoreToDrive);
    Command(cmd::Disconnect);
    ASSERT_FALSE(session->IsConnected());

    const std::string port =
        std::to_string(static_cast<motion::fieldbus::EthernetChannel&>(served.Channel()).GetPort());
    std::ifstream file(app_.MakeSessionEnvironment().applicationLogPath);
    ASSERT_TRUE(file.is_open());
    std::vector<std::string> activity;
    std::set<std::string> traces;
    for (std::string line; std::getline(file, line);) {
        const auto text = line.find(" | ", line.find(" | ", line.find(" | ") + 3) + 3);
        ASSERT_NE(text, std::string::npos) << line;
        if (line.find("| Session | ") != std::string::npos)
            activity.push_back(line.substr(text + 3));
        if (line.find("| TRACE | ") != std::string::npos) {
            EXPECT_TRUE(traces.insert(line.substr(line.find(" | "))).second) << "logged twice: " << line;
        }
    }
    ASSERT_EQ(activity.size(), 4u) << ::testing::PrintToString(activity);
    EXPECT_EQ(activity[0].rfind("Connected to the drive: Ethernet 127.0.0.1 port " + port + ", firmware ", 0), 0u)
        << activity[0];
    EXPECT_EQ(activity[1], "Uploaded the drive's configuration.");
    EXPECT_EQ(activity[2], "Stored the drive's settings in its non-volatile memory.");
    EXPECT_EQ(activity[3], "Disconnected from the drive.");

    std::ifstream comm(commLog);
    std::string first;
    ASSERT_TRUE(std::getline(comm, first)) << commLog;
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^ +\\d+\\.\\d{3} \\| Log opened \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} "
                                          "[+-]\\d{4}: times are milliseconds since\\.$"))
            .match(QString::fromStdString(first))
            .hasMatch())
        << first;
}

// Restore from Drive asks about the unsaved work first: Cancel there cancels the restore, which
// would replace the work with the drive's stored values.
TEST_F(ProgramConnectTest, CancellingTheSaveQuestionOfARestoreKeepsTheWork)
{
    ModalAnswerer answerer;
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsConnected());
    const std::int16_t edited = static_cast<std::int16_t>(DriveValue(served, 94, 1) + 3);
    ASSERT_TRUE(session->GetCacheEditor()->setValue<std::int16_t>(94, 1, edited));
    app_.CurrentFormSession()->RefreshGroupState(0);

    int questions = 0;
    answerer.sessionSave = [&](CSessionSaveDlg& dialog) {
        ++questions;
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdCancel)->click();
    };
    Command(cmd::RestoreFromDrive);

    EXPECT_EQ(questions, 1);
    // Only the restore's own question was shown: no word of a restore that did not happen.
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("Press OK to restore drive parameters to the value in non-volatile memory.")});
    ASSERT_EQ(app_.CurrentSession(), session);
    EXPECT_TRUE(session->IsConnected());
    std::int16_t cached = 0;
    ASSERT_TRUE(session->GetCacheEditor()->getValue<std::int16_t>(94, 1, cached));
    EXPECT_EQ(cached, edited) << "the unsaved work is kept";
}

// What the user let go unsaved is not asked about again until something changes: Disconnect asks,
// the next Connect does not; the upload it makes is new, so the next Disconnect asks, and File >
// Open after it does not.
TEST_F(ProgramConnectTest, UnsavedWorkTheUserLetGoIsNotAskedAboutAgain)
{
    ModalAnswerer answerer;
    int questions = 0;
    answerer.sessionSave = [&](CSessionSaveDlg& dialog) {
        ++questions;
        KeepUnsaved(dialog);
    };
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
    };
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    const QString project = QString::fromStdString((logs.Path() / "axis.qxf").string());
    app_.SessionShell().SetSaveFileHook([&](const QString&) { return project; });
    Command(cmd::FileSaveAs);
    app_.SessionShell().SetSaveFileHook([](const QString&) { return QString(); });
    ASSERT_TRUE(QFileInfo::exists(project));
    ASSERT_TRUE(session->GetCacheEditor()->setValue<std::int16_t>(94, 1, DriveValue(served, 94, 1) + 3));
    app_.CurrentFormSession()->RefreshGroupState(0);

    Command(cmd::Disconnect);
    EXPECT_EQ(questions, 1) << "the edit is not saved";
    ASSERT_FALSE(session->IsConnected());
    Command(cmd::Connect);
    EXPECT_EQ(questions, 1) << "the same project is not asked about again";
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    Command(cmd::Disconnect);
    EXPECT_EQ(questions, 2) << "the upload since is in no file";
    app_.SetOpenFileHook([&](const QString&) { return project; });
    Command(cmd::FileOpen);
    EXPECT_EQ(questions, 2);
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_EQ(app_.CurrentSession()->GetName(), project.toStdString());
}

TEST_F(ProgramConnectTest, UploadThenDownloadThroughTheSynchroniseDialog)
{
    // Upload, change a value, disconnect with the change kept in the project.
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsConnected());
    const std::int16_t projectValue = DriveValue(served, 94, 1) + 3;
    ASSERT_TRUE(session->GetCacheEditor()->setValue<std::int16_t>(94, 1, projectValue));
    Command(cmd::Disconnect);
    ASSERT_FALSE(session->IsConnected());

    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        EXPECT_TRUE(dialog.IsCompatible());
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdDownload)->click();
    };
    // No backup of the drive's configuration is wanted.
    answer_ = QMessageBox::No;
    Command(cmd::Connect);
    EXPECT_TRUE(dialogErrors.isEmpty()) << dialogErrors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(BoxTexts(), QStringList{kBackupQuestion});
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CSynchronizeDataDialog")));
    ASSERT_EQ(app_.CurrentSession(), session);  // the connection moved into the project's session
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(app_.Connector().IsCompatible());
    EXPECT_EQ(DriveValue(served, 94, 1), projectValue);
    EXPECT_TRUE(session->IsGroupCurrent(DriveSession::kDriveNonVolatile));  // stored after the download
    EXPECT_EQ(Frame().GetSession(), session);
}

TEST_F(ProgramConnectTest, ABackupOfTheDriveIsSavedBeforeTheDownloadWhenAskedFor)
{
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    const std::int16_t driveValue = DriveValue(served, 94, 1);
    ASSERT_TRUE(session->GetCacheEditor()->setValue<std::int16_t>(94, 1, driveValue + 3));
    Command(cmd::Disconnect);

    QString proposed;
    app_.SessionShell().SetSaveFileHook([&proposed](const QString& path) {
        proposed = path;
        return path;
    });
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdDownload)->click();
    };
    answer_ = QMessageBox::Yes;
    Command(cmd::Connect);

    EXPECT_EQ(BoxTexts(), QStringList{kBackupQuestion});
    // Proposed in the backup folder, named by the time (no USB device here).
    const QFileInfo backup(proposed);
    EXPECT_EQ(backup.absolutePath(), QDir(app_.Folders().backup).absolutePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}-\\d{1,2}-\\d{4} \\d{1,2}-\\d{2}\\.qxf$"))
                    .match(backup.fileName())
                    .hasMatch())
        << backup.fileName().toStdString();
    // The backup holds what the drive had; the drive now holds the project, and the session
    // that let go of the line for the backup is connected again.
    ASSERT_TRUE(backup.isFile());
    drive::testing::RecordedEnvironment recorded(logs.Path());
    drive::HostDriveSession reader(recorded.environment);
    reader.InitPresence();
    ASSERT_TRUE(reader.GetDriveController()->LoadProject(proposed.toStdString()));
    std::int16_t saved = 0;
    ASSERT_TRUE(reader.GetCacheEditor()->getValue<std::int16_t>(94, 1, saved));
    EXPECT_EQ(saved, driveValue);
    EXPECT_EQ(DriveValue(served, 94, 1), driveValue + 3);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->GetAccessMode(), DriveSession::kReadWrite);
}

// A backup that cannot be written asks whether the download goes on: OK downloads with the
// session connected again, Cancel leaves the drive as it was and disconnected.
class BackupFailure : public ProgramConnectTest, public ::testing::WithParamInterface<QMessageBox::StandardButton> {};

TEST_P(BackupFailure, AskWhetherToDownloadWithoutTheBackup)
{
    const QString question = QStringLiteral(
        "Failed to save drive configuration to project file.\nPress OK to proceed with Download Project?\nPress "
        "Cancel to disconnect drive.");
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    const std::int16_t driveValue = DriveValue(served, 94, 1);
    ASSERT_TRUE(session->GetCacheEditor()->setValue<std::int16_t>(94, 1, driveValue + 3));
    Command(cmd::Disconnect);

    const QString unwritable =
        QDir(QString::fromStdString(logs.Path().string())).filePath(QStringLiteral("missing/backup.qxf"));
    app_.SessionShell().SetSaveFileHook([&unwritable](const QString&) { return unwritable; });
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdDownload)->click();
    };
    app_.SetMessageBoxHook([&](const mfcext::mvc::MessageBoxRequest& request) {
        boxes_.push_back(request);
        return request.text == question ? GetParam() : QMessageBox::Yes;
    });
    Command(cmd::Connect);

    EXPECT_EQ(BoxTexts().front(), kBackupQuestion);
    EXPECT_TRUE(BoxTexts().contains(question)) << BoxTexts().join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
    const bool download = GetParam() == QMessageBox::Ok;
    EXPECT_EQ(session->IsConnected(), download);
    EXPECT_EQ(DriveValue(served, 94, 1), download ? driveValue + 3 : driveValue);
}

INSTANTIATE_TEST_SUITE_P(Answer, BackupFailure, ::testing::Values(QMessageBox::Ok, QMessageBox::Cancel));

// Connecting with a project asks Download or Upload only when the drive does not hold the project
// already: a project saved from the drive connects with no question, keeps its name and file and
// leaves the drive as it was; one value apart, and the question is asked.
TEST_F(ProgramConnectTest, AProjectTheDriveHoldsAlreadyConnectsWithoutTheDownloadUploadQuestion)
{
    struct Case {
        const char* name;
        std::int16_t change;  // added to the drive's value of 94.1 in the project
        bool asked;
    };
    for (const Case& c : {Case{"saved from the drive", 0, false}, Case{"one value apart", 3, true}}) {
        SCOPED_TRACE(c.name);
        const std::string project = (logs.Path() / (std::string(c.name) + ".qxf")).string();
        const std::int16_t driveValue = DriveValue(served, 94, 1);
        ASSERT_NO_FATAL_FAILURE(SaveDriveProject(project, [&](motion::drive::config::CacheEditor& editor) {
            ASSERT_TRUE(editor.setValue<std::int16_t>(94, 1, static_cast<std::int16_t>(driveValue + c.change)));
        }));
        ASSERT_TRUE(app_.OpenProject(QString::fromStdString(project)));
        Settle();
        DriveSession* session = app_.CurrentSession();
        ASSERT_NE(session, nullptr);
        ModalAnswerer answerer;
        int questions = 0;
        answerer.sessionSave = [&](CSessionSaveDlg& dialog) {
            ++questions;
            KeepUnsaved(dialog);
        };
        answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
            FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
        };
        Command(cmd::Connect);

        EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(answerer.seen.contains(QStringLiteral("jov::setup::qor::CSynchronizeDataDialog")), c.asked);
        ASSERT_EQ(app_.CurrentSession(), session);
        EXPECT_TRUE(session->IsConnected());
        EXPECT_EQ(DriveValue(served, 94, 1), driveValue) << "nothing is written into the drive";
        if (!c.asked) {
            EXPECT_EQ(session->GetName(), project);
            EXPECT_TRUE(session->IsGroupCurrent(DriveSession::kProjectFile));
            EXPECT_TRUE(session->IsGroupCurrent(DriveSession::kParameterCache));
            EXPECT_TRUE(app_.IsSessionCommandEnabled(cmd::StoreToDrive));
        }
        // Nothing is unsaved or unstored when the drive held the project.
        Command(cmd::Disconnect);
        EXPECT_EQ(questions, c.asked ? 1 : 0);
        EXPECT_FALSE(session->IsConnected());
        boxes_.clear();
    }
}

TEST_F(ProgramConnectTest, CancellingTheSynchroniseDialogDisconnectsAndSaysSoAfterwards)
{
    const std::string project = (logs.Path() / "project.qxf").string();
    // One value apart from the drive, so that the question is asked.
    ASSERT_NO_FATAL_FAILURE(SaveDriveProject(project, [&](motion::drive::config::CacheEditor& editor) {
        ASSERT_TRUE(editor.setValue<std::int16_t>(94, 1, static_cast<std::int16_t>(DriveValue(served, 94, 1) + 3)));
    }));
    ASSERT_TRUE(app_.OpenProject(QString::fromStdString(project)));
    Settle();
    DriveSession* session = app_.CurrentSession();
    bool connectedWhenTold = true;
    app_.SetMessageBoxHook([&](const mfcext::mvc::MessageBoxRequest& request) {
        boxes_.push_back(request);
        connectedWhenTold = session->IsConnected();
        return QMessageBox::Ok;
    });
    ModalAnswerer answerer;
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) { dialog.reject(); };
    answerer.sessionSave = KeepUnsaved;
    Command(cmd::Connect);

    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Disconnecting from drive")});
    EXPECT_FALSE(connectedWhenTold);
    ASSERT_EQ(app_.CurrentSession(), session);
    EXPECT_FALSE(session->IsConnected());
}

// A project no drive can run (its first configuration without a loop, no peak current, as the
// shipped templates once were) is warned of before it is downloaded: Cancel disconnects and leaves
// the drive as it was, OK downloads it.
TEST_F(ProgramConnectTest, AProjectWithoutALoopOrPeakCurrentIsWarnedOfBeforeTheDownload)
{
    constexpr int kControl = 47;
    constexpr int kCurrentLoop = 3;  // its parameter 4: the peak current limit, at this protocol version
    const auto drivePeak = [this] {
        double value = -1;
        EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<double>(kCurrentLoop, 4, value);
        }));
        return value;
    };
    const double factoryPeak = drivePeak();
    ASSERT_GT(factoryPeak, 0.0);
    const std::string project = (logs.Path() / "no-loop.qxf").string();
    ASSERT_NO_FATAL_FAILURE(SaveDriveProject(project, [](motion::drive::config::CacheEditor& editor) {
        ASSERT_TRUE(editor.setValue<unsigned short>(kControl, 1, 0));
        ASSERT_TRUE(editor.setValue<double>(kCurrentLoop, 4, 0.0));
    }));
    const QString warning = QStringLiteral(
        "The project has no control loop selected and a peak current limit of 0: a drive given this configuration "
        "cannot run its motor and reports a parameter fault.\n\nPress OK to download it anyway, or Cancel to "
        "disconnect without downloading.");
    ModalAnswerer answerer;
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdDownload)->click();
    };
    answerer.sessionSave = KeepUnsaved;

    ASSERT_TRUE(app_.OpenProject(QString::fromStdString(project)));
    Settle();
    answer_ = QMessageBox::Cancel;
    Command(cmd::Connect);
    EXPECT_EQ(BoxTexts(), QStringList{warning});
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_FALSE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(drivePeak(), factoryPeak) << "nothing was downloaded";

    boxes_.clear();
    answer_ = QMessageBox::Ok;  // and no backup: OK is no Yes
    Command(cmd::Connect);
    EXPECT_EQ(BoxTexts(), (QStringList{warning, kBackupQuestion}));
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(drivePeak(), 0.0);
}

// A drive of the newest protocol version as it leaves the factory, whose storage records travel as
// files: their defaults are read without a word.
class FactoryFreshDriveConnectTest : public ProgramConnectTest {
protected:
    FactoryFreshDriveConnectTest() : ProgramConnectTest(NewestDrive()) {}
};

TEST_F(FactoryFreshDriveConnectTest, UploadsItsStorageRecordsWithoutAWarning)
{
    ModalAnswerer answerer;
    Command(cmd::Connect);

    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_TRUE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kParameterCache));
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
}

// The program with its forms on a drive of the newest protocol version with a motor, whose
// acquisition module records: its Scope command opens the high-resolution scope.
class ProgramScopeTest : public ProgramConnectTest {
protected:
    ProgramScopeTest() : ProgramScopeTest(motion::drive::config::kLastProtocolVersion) {}
    explicit ProgramScopeTest(int protocolIndex) : protocolIndex_(protocolIndex) { forms = true; }
    static motion::drivesim::CatalogueDriveSettings ScopeDrive(const motion::drivesim::SimulationSettings& motor,
                                                               int protocolIndex)
    {
        motion::drivesim::CatalogueDriveSettings drive = NewestDrive();
        drive.protocolIndex = protocolIndex;
        motion::drivesim::MovingDrive::Prepare(drive, motor);
        return drive;
    }
    std::uint16_t DrivePort() override { return scopeDrive.server.Port(); }

    // The scope the Scope command opens, of the kind the drive's protocol gives.
    template <class View>
    View* OpenScopeOf()
    {
        Command(cmd::Scope);
        for (mfcext::mvc::CJOVDoc* document : app_.DocTemplates().OpenDocuments())
            if (auto* view = qobject_cast<View*>(document->FirstView()))
                return view;
        return nullptr;
    }
    HiResScopeView* OpenScope() { return OpenScopeOf<HiResScopeView>(); }
    // What the scope shows of its set-up and what its engine records.
    static QStringList SetUpOf(HiResScopeView& scope)
    {
        using Pane = HiResScopeSetupPane;
        QStringList shown;
        QStringList channels;
        for (std::int32_t id : scope.channelList()->channels())
            channels << QString::number(id);
        shown << "channels " + channels.join(',');
        HiResScopeSetupPane& pane = *scope.setupPane();
        for (int id : {Pane::IdMode, Pane::IdTimeDivision, Pane::IdSampleRate, Pane::IdTrigger1Slope})
            shown << FindControl<QComboBox>(&pane, id)->currentText();
        for (int id : {Pane::IdTrigger1Level, Pane::IdLocation})
            shown << FindControl<QLineEdit>(&pane, id)->text();
        shown << FindControl<QPushButton>(&pane, Pane::IdTrigger1Source)->text();
        const motion::host::DataAcquisition::IDataAcquisition& engine = *scope.engine();
        QStringList recorded;
        for (const auto& signal : engine.GetSelectedSignals())
            recorded << QString::number(signal->GetId());
        const auto& trigger = engine.GetTrigger(false);
        shown << "engine " + recorded.join(',')
              << QStringLiteral("mode %1 rate %2 at %3%")
                     .arg(engine.GetCaptureMode())
                     .arg(static_cast<int>(engine.GetSampleRate().Get()))
                     .arg(engine.GetTriggerPosition())
              << QStringLiteral("trigger %1 type %2 level %3")
                     .arg(trigger.GetSignal() ? trigger.GetSignal()->GetId() : 0)
                     .arg(trigger.triggerType)
                     .arg(trigger.GetSignal() ? trigger.GetSignal()->GetValue() : 0.0);
        return shown;
    }

    int protocolIndex_;
    motion::drivesim::SimulationSettings motor;
    motion::drivesim::SimulatorLog driveLog;
    motion::drivesim::WallClock clock;
    motion::drivesim::CatalogueDrive catalogue{ScopeDrive(motor, protocolIndex_), driveLog};
    motion::drivesim::MovingDrive moving{catalogue, motor, clock, driveLog};
    motion::drivesim::RunningUdpDrive scopeDrive{moving.Store(), "127.0.0.1", 0};
};

// The drive goes away under a scope of eight channels set up by hand, and is connected again: the
// connect closes the project's windows, the scope with them, and the scope opened again records
// as it did, with the same channels, time base, mode and trigger, on the drive as in the window.
TEST_F(ProgramScopeTest, AScopeOpenedAgainAfterTheDriveWasLostAndConnectedAgainRecordsAsBefore)
{
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
    };
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_TRUE(session != nullptr && session->IsConnected());
    QPointer<HiResScopeView> scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_EQ(scope->channelList()->channels(), (std::vector<std::int32_t>{25, 30})) << "the first preset";
    for (std::int32_t id : {15, 20, 5, 9, 1025, 1026})
        scope->channelList()->AddChannel(id);
    scope->channelList()->list()->selectRow(2);
    using Pane = HiResScopeSetupPane;
    guitest::Choose(FindControl<QComboBox>(scope->setupPane(), Pane::IdMode), "Normal");
    guitest::Choose(FindControl<QComboBox>(scope->setupPane(), Pane::IdTimeDivision), "50 msec");
    guitest::Choose(FindControl<QComboBox>(scope->setupPane(), Pane::IdTrigger1Slope), "Down");
    guitest::Type(FindControl<QLineEdit>(scope->setupPane(), Pane::IdTrigger1Level), "0.5");
    guitest::Type(FindControl<QLineEdit>(scope->setupPane(), Pane::IdLocation), "30");
    Settle();
    ASSERT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
    const std::string before = SetUpOf(*scope).join('\n').toStdString();
    ASSERT_EQ(SetUpOf(*scope).mid(0, 5).join('|').toStdString(),
              "channels 25,30,15,20,5,9,1025,1026|Normal|50 msec|5 msec|Down");

    scopeDrive.server.SetSilent(true);
    ASSERT_TRUE(QTest::qWaitFor([session] { return !session->IsConnected(); }, 30000));
    scopeDrive.server.SetSilent(false);
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession() == session && session->IsConnected());
    ASSERT_TRUE(QTest::qWaitFor([&scope] { return scope.isNull(); })) << "the connect closed the scope";

    boxes_.clear();
    HiResScopeView* again = OpenScope();
    ASSERT_NE(again, nullptr);
    Settle();
    EXPECT_EQ(SetUpOf(*again).join('\n').toStdString(), before);
    EXPECT_EQ(ScopeSettings::Instance().selectedSignal, 15) << "the channel chosen last is still the current one";
    EXPECT_TRUE(QTest::qWaitFor([again] { return again->engine()->IsCollecting(); }, 5000));
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
}

// On a screen of 1024 x 600 the scope is wider than two columns of panes leave it: the panes on
// the right join the System Browser's column as tabs, and the scope's set-up and trace show side
// by side without scrolling.
TEST_F(ProgramScopeTest, OnASmallScreenThePanesMakeRoomForTheScope)
{
    Frame().showNormal();
    Frame().resize(1024, 600);
    Settle();
    ModalAnswerer answerer;
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession() != nullptr && app_.CurrentSession()->IsConnected());
    ASSERT_EQ(Frame().dockWidgetArea(Frame().Pane(CMainFrame::DriveStatusPane)), Qt::RightDockWidgetArea);
    HiResScopeView* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    Settle();
    QDockWidget* browser = Frame().Pane(CMainFrame::SystemBrowserPane);
    for (int id : {CMainFrame::DriveStatusPane, CMainFrame::HelpBrowserPane}) {
        EXPECT_EQ(Frame().dockWidgetArea(Frame().Pane(id)), Qt::LeftDockWidgetArea) << id;
        EXPECT_TRUE(Frame().tabifiedDockWidgets(browser).contains(Frame().Pane(id))) << id;
    }
    EXPECT_TRUE(browser->isVisible());
    QScrollArea* area = nullptr;
    for (QWidget* up = scope->parentWidget(); up != nullptr && area == nullptr; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
        << scope->minimumSizeHint().width() << " wide in " << area->viewport()->width();
}

// The program with its forms on a drive of protocol index 17 with a motor: its Scope command opens
// the classic scope, which records the drive's trace.
class ProgramClassicScopeTest : public ProgramScopeTest {
protected:
    ProgramClassicScopeTest() : ProgramScopeTest(17) {}

    CScopeView* OpenClassicScope() { return OpenScopeOf<CScopeView>(); }
    // What the scope shows of its set-up.
    static QStringList SetUpOf(CScopeView& scope)
    {
        using Pane = CScopeSetupPane;
        QStringList channels;
        for (std::int32_t id : scope.channelList()->channels())
            channels << QString::number(id);
        QStringList shown{"channels " + channels.join(',')};
        if (!FindControl<QPushButton>(scope.channelList(), CChannelListPane::IdAdd)->isEnabled())
            shown.back() += " (full)";
        CScopeSetupPane& pane = *scope.setupPane();
        for (int id : {Pane::IdMode, Pane::IdTimeDivision, Pane::IdSlope})
            shown << FindControl<QComboBox>(&pane, id)->currentText();
        for (int id : {Pane::IdLevel, Pane::IdLocation, Pane::IdScale})
            shown << FindControl<QLineEdit>(&pane, id)->text();
        shown << FindControl<QPushButton>(&pane, Pane::IdSource)->text();
        const auto* stopRun = FindControl<QPushButton>(&pane, Pane::IdStopRun);
        shown << stopRun->text() + (stopRun->isEnabled() ? "" : " (disabled)");
        return shown;
    }
    // The trace's set-up as the drive holds it: its mode word, trigger signal, level and position,
    // sample divider, words a capture and the codes of the signals recorded.
    QStringList DriveSetUp()
    {
        namespace trace = motion::drive::transfer::status;
        QStringList words;
        EXPECT_TRUE(catalogue.Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            std::int32_t level = 0;
            if (!editor.getValue<std::int32_t>(trace::kScopeSetupObject, trace::TraceTransfer::kTriggerLevel, level))
                return false;
            words << QStringLiteral("level %1").arg(level);
            for (int parameter : {trace::TraceTransfer::kModeWord, trace::TraceTransfer::kTriggerSignal,
                                  trace::TraceTransfer::kTriggerPosition, trace::TraceTransfer::kSampleDivider,
                                  trace::TraceTransfer::kCaptureWords}) {
                std::uint16_t word = 0;
                if (!editor.getValue<std::uint16_t>(trace::kScopeSetupObject, parameter, word))
                    return false;
                words << QStringLiteral("%1: %2").arg(parameter).arg(word);
            }
            for (int code = 0; code < trace::TraceTransfer::kSignalCodeCount; ++code) {
                std::uint16_t word = 0;
                if (!editor.getValue<std::uint16_t>(trace::kScopeSetupObject,
                                                    trace::TraceTransfer::kFirstSignalCode + code, word))
                    return false;
                words << QString::number(word);
            }
            return true;
        }));
        return words;
    }
};

// As the high-resolution scope: the classic scope set up by hand is opened again after the drive
// was lost and connected again, and records as it did, on the drive as in the window.
TEST_F(ProgramClassicScopeTest, AScopeOpenedAgainAfterTheDriveWasLostAndConnectedAgainRecordsAsBefore)
{
    constexpr std::int32_t kVelocityTarget = 15;
    constexpr std::int32_t kVelocityMeasured = 20;
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
    };
    Command(cmd::Connect);
    DriveSession* session = app_.CurrentSession();
    ASSERT_TRUE(session != nullptr && session->IsConnected());
    QPointer<CScopeView> scope = OpenClassicScope();
    ASSERT_NE(scope, nullptr);
    Settle();
    const QStringList fresh = SetUpOf(*scope);
    ASSERT_EQ(fresh.mid(0, 3).join('|').toStdString(), "channels 25,30|Auto|1 msec") << "the first preset";
    for (std::int32_t id : {kVelocityTarget, kVelocityMeasured})
        scope->channelList()->AddChannel(id);
    scope->channelList()->list()->selectRow(2);
    using Pane = CScopeSetupPane;
    CScopeSetupPane& pane = *scope->setupPane();
    guitest::Choose(FindControl<QComboBox>(&pane, Pane::IdMode), "Normal");
    guitest::Choose(FindControl<QComboBox>(&pane, Pane::IdTimeDivision), "50 msec");
    QMenu* menu = pane.signalMenus().menu(false);
    guitest::WhenOpen(menu, [menu] { guitest::ClickItem(*menu, kVelocityMeasured); });
    FindControl<QPushButton>(&pane, Pane::IdSource)->click();
    guitest::Choose(FindControl<QComboBox>(&pane, Pane::IdSlope), "Down");
    guitest::Type(FindControl<QLineEdit>(&pane, Pane::IdLevel), "0.5");
    for (int step = 0; step < 2; ++step)
        FindControl<SpinButtons>(&pane, Pane::IdLocationSpin)->upButton()->click();
    FindControl<SpinButtons>(&pane, Pane::IdScaleSpin)->upButton()->click();
    Settle();
    ASSERT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
    const QStringList before = SetUpOf(*scope);
    ASSERT_EQ(before.mid(0, 5).join('|').toStdString(), "channels 25,30,15,20 (full)|Normal|50 msec|Down|0.5");
    // Armed (a mode word other than stop's 0) with the set-up as it stands.
    const auto armed = [](const QStringList& drive) { return drive.size() > 1 && drive[1] != "0: 0"; };
    QStringList onTheDrive;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            onTheDrive = DriveSetUp();
            QTest::qWait(300);
            return armed(onTheDrive) && onTheDrive == DriveSetUp();
        },
        10000))
        << onTheDrive.join(", ").toStdString();

    scopeDrive.server.SetSilent(true);
    ASSERT_TRUE(QTest::qWaitFor([session] { return !session->IsConnected(); }, 30000));
    scopeDrive.server.SetSilent(false);
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession() == session && session->IsConnected());
    ASSERT_TRUE(QTest::qWaitFor([&scope] { return scope.isNull(); })) << "the connect closed the scope";

    boxes_.clear();
    CScopeView* again = OpenClassicScope();
    ASSERT_NE(again, nullptr);
    Settle();
    EXPECT_EQ(SetUpOf(*again).join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_EQ(ScopeSettings::Instance().selectedSignal, kVelocityTarget)
        << "the channel chosen last is still the current one";
    EXPECT_TRUE(QTest::qWaitFor([&] { return DriveSetUp() == onTheDrive; }, 5000))
        << DriveSetUp().join(", ").toStdString() << "\nin place of\n"
        << onTheDrive.join(", ").toStdString();
    ASSERT_NE(again->acquisition(), nullptr);
    EXPECT_TRUE(again->acquisition()->IsActive() && !again->acquisition()->IsPaused());
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QStringLiteral("; ")).toStdString();
}

// A drive that runs its boot loader.
class BootLoaderConnectTest : public ProgramConnectTest {
protected:
    BootLoaderConnectTest() : ProgramConnectTest(BootLoaderDrive()) {}
    static motion::drivesim::CatalogueDriveSettings BootLoaderDrive()
    {
        motion::drivesim::CatalogueDriveSettings drive;
        drive.protocolIndex = 13;
        drive.identity.bootLoader = true;
        return drive;
    }
};

TEST_F(BootLoaderConnectTest, IsIdentifiedAndOffersOnlyTheFirmwareDownload)
{
    ModalAnswerer answerer;
    Command(cmd::Connect);

    ASSERT_EQ(connectDialogs, 1);
    ASSERT_TRUE(dialogErrors.isEmpty()) << dialogErrors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral(
                  "The drive is in bootloader mode.\nAll functions will be disabled except firmware burn.")});
    EXPECT_FALSE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CSynchronizeDataDialog")));
    DriveSession* session = app_.CurrentSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsConnected());
    EXPECT_EQ(session->GetDriveController()->GetRunMode(), 0);
    // The identification was read: the boot loader speaks the first protocol generation, whose
    // firmware configuration (object 44) names it.
    std::string firmware;
    ASSERT_TRUE(session->GetCacheEditor()->getValue<std::string>(44, 1, firmware));
    EXPECT_EQ(firmware.rfind("DRIVESIM-BOOT", 0), 0u) << firmware;
    EXPECT_TRUE(app_.IsSessionCommandEnabled(cmd::FirmwareDownload));
}

namespace fwt = motion::host::FWDownload::testing;

// The control board's hardware id as firmware images name it: "major.minor" of object 35's word.
std::string BoardHardwareId(host::testing::ServedDrive& served)
{
    std::uint16_t word = 0;
    EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<std::uint16_t>(35, 0, word); }));
    return std::to_string(word >> 6) + "." + std::to_string(word & 0x3F);
}

class FirmwareCheckTest : public ProgramConnectTest {
protected:
    // A drive on the network its packages are built for: one that reports USB takes none.
    FirmwareCheckTest() : ProgramConnectTest(fwt::kDriveInterface) {}
    void SetUp() override
    {
        // The drive runs the firmware of protocol index 12 (as a package names it), downloaded
        // from "Axis.fcf".
        ProgramConnectTest::SetUp();
        ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::string>(37, 1, "Axis.fcf") &&
                   editor.setValue<std::string>(135, 0, fwt::VersionText(12));
        }));
        app_.SetFirmwareUpdateCheck([this](mfcext::mvc::IFormSession& session) {
            ++checks;
            CheckForFWUpdate check(firmware.Path(), {});
            return check.Check(session);
        });
        app_.SetFirmwareDownloadRunner([this](mfcext::mvc::IFormSession&) { ++downloads; });
    }

    void Offer(int protocolIndex)
    {
        firmware.Write("Axis.fcf", fwt::Package({fwt::Image("7", "COC", "I", BoardHardwareId(served),
                                                            fwt::VersionText(protocolIndex))},
                                                fwt::PackageFields().Set("NAME", "Axis.fcf")));
    }
    int Questions() const
    {
        return static_cast<int>(std::count_if(boxes_.begin(), boxes_.end(), [](const auto& box) {
            return box.text.startsWith(QStringLiteral("A more recent Firmware is available."));
        }));
    }

    fwt::TemporaryFolder firmware;
    int checks = 0;
    int downloads = 0;
};

TEST_F(FirmwareCheckTest, ANewerPackageIsOfferedAfterAConnectThatAskedForTheCheck)
{
    Offer(13);
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
    };

    // "Check for FW Update" cleared: nothing is searched.
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(checks, 0);
    Command(cmd::Disconnect);

    // Checked, and the user declines: no download; the request is spent.
    checkFirmware = true;
    answer_ = QMessageBox::No;
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(app_.Connector().FirmwareCheckRequested());
    Command(cmd::Disconnect);

    // Accepted: the firmware download runs over the connected session.
    answer_ = QMessageBox::Yes;
    Command(cmd::Connect);
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
}

TEST_F(FirmwareCheckTest, ThePackageTheDriveRunsIsNotOffered)
{
    Offer(12);
    checkFirmware = true;
    answer_ = QMessageBox::Yes;
    ModalAnswerer answerer;
    Command(cmd::Connect);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(downloads, 0);
}

// The program's own update check and firmware dialog: the check after a connect finds a newer
// package in the user's firmware folder (the program's own holds none), and "Yes" opens the dialog
// on that folder, which lists the package offered.
class FirmwareOfferTest : public ProgramConnectTest {
protected:
    // A drive on the network its packages are built for: one that reports USB takes none.
    FirmwareOfferTest() : ProgramConnectTest(fwt::kDriveInterface) {}
    void SetUp() override
    {
        ProgramConnectTest::SetUp();
        // The drive runs the firmware of protocol index 13, downloaded from "Axis.fcf".
        ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::string>(37, 1, "Axis.fcf");
        }));
        FirmwareDownload::Questions questions;
        questions.tellOutcome = [](const QString&) {};
        InstallFirmwareDownload(app_, questions);
    }
};

TEST_F(FirmwareOfferTest, YesOpensTheDialogOnTheFolderOfTheOfferedPackage)
{
    const QDir userFolder(app_.GetDefaultFirmwareFolder());
    ASSERT_TRUE(QDir().mkpath(userFolder.path()));
    std::ofstream(userFolder.filePath(QStringLiteral("Axis.fcf")).toStdString(), std::ios::binary)
        << fwt::DrivePackage(motion::drive::config::kLastProtocolVersion);
    checkFirmware = true;
    answer_ = QMessageBox::Yes;
    QStringList listed;
    ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;
    answerer.other = [&listed](QWidget& modal) {
        auto* dialog = qobject_cast<FirmwareDownload*>(&modal);
        if (dialog == nullptr)
            return;
        auto* list = FindControl<QTreeWidget>(dialog, FirmwareDownload::IdFileList);
        for (int group = 0; group < list->topLevelItemCount(); ++group) {
            for (int file = 0; file < list->topLevelItem(group)->childCount(); ++file)
                listed << list->topLevelItem(group)->child(file)->text(0);
        }
        dialog->reject();
    };

    Command(cmd::Connect);

    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(std::count_if(boxes_.begin(), boxes_.end(),
                            [](const auto& box) {
                                return box.text.startsWith(QStringLiteral("A more recent Firmware is available."));
                            }),
              1);
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::FirmwareDownload")));
    EXPECT_EQ(listed, QStringList{QStringLiteral("Axis.fcf")});
}

}  // namespace
}  // namespace jov::setup::qor
