// Renders the program's windows offscreen into PNG files, for people to look at (scripts/screenshots).
//
//   qorshots <output folder>
//
// Run it with QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=2 renders at a device pixel ratio of 2.
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/CSessionSaveDlg.h"
#include "app/CSplashWindow.h"
#include "app/CSynchronizeDataDialog.h"
#include "app/CWaitDialog.h"
#include "app/LogFileLocDlg.h"
#include "app/MotorDbFileLocDlg.h"
#include "app/OpeningScreen.h"
#include "app/AppIcons.h"
#include "app/ProgramVersion.h"
#include "app/FormSession.h"
#include "qor/FormViews.h"
#include "app/frame/CDynamicHelpViewBar.h"
#include "app/frame/CInhibitActionDialog.h"
#include "app/frame/CStatus.h"
#include "app/frame/CFaultLogActivityForm.h"
#include "app/frame/CFaultLogCounterForm.h"
#include "app/frame/CSystemBrowser.h"
#include "app/frame/ToolbarCustomizeDialog.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusBar.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionOperations.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/motion/FaultLogObjects.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/DriveStateNotifier.h"
#include "channel/EthernetChannel.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/FirmwarePackage.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/SimulatorLog.h"
#include "framework/ControlId.h"
#include "app/UpdateCheck.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/CConnectionFailureDialog.h"
#include "gui/connect/CScanForAmpDialog.h"
#include "gui/connect/ChannelEditorSet.h"
#include "gui/driveconfig/CDriveInfoDialog.h"
#include "gui/driveconfig/CDriveSettingsView.h"
#include "gui/network/CNetworkConfigView.h"
#include "gui/project/COpenTemplateDlg.h"
#include "app/controls/CTreeCtrlCheckBoxEx.h"
#include "gui/firmware/DownloadActionDlg.h"
#include "gui/firmware/FirmwareDownload.h"
#include "MotorShots.h"
#include "DriveConfigShots.h"
#include "LimitShots.h"
#include "EventShots.h"
#include "PdoShots.h"
#include "ShotDrive.h"
#include "ScopeShots.h"
#include "MotionShots.h"
#include "TuningShots.h"
#include "AutoTuneShots.h"
#include "CommutationShots.h"
#include "transfer/TransferSet.h"
#include "framework/CommandIds.h"

#include <QToolBar>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Set once by main, before the first call of Save.
QString outputFolder;
// Counts pictures that could not be written, forms that did not open and drives that did not
// connect; main turns it into the exit code.
int failures = 0;

// Writes the widget as <name>.png into the output folder, replacing a picture of the same name. It
// shows the widget without running it modally, so a dialog never waits for an answer. A failure is
// counted and the run goes on.
void Save(QWidget& widget, const QString& name)
{
    widget.show();
    // Lets the pending layout and paint events run, so that the picture shows the widget as laid
    // out.
    QApplication::processEvents();
    const QPixmap picture = widget.grab();
    const QString path = QDir(outputFolder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "qorshots: could not write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    // The size printed is in device pixels: a widget 400 wide gives 800 at a pixel ratio of 2.
    std::printf("%s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
}

}  // namespace

// Starts the program's own application object but never enters its event loop: the code below
// turns the events itself wherever a window needs them. Nearly every step has its own block, so
// its dialog or drive is gone before the next begins. Returns 0 when all went well, 1 when
// something failed and 2 when the folder argument is missing.
int main(int argc, char* argv[])
{
    // Comes before the argument check because it takes Qt's own options out of argc and argv,
    // leaving the folder as the first argument.
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qorshots <output folder>\n");
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    // Does nothing when the folder exists already. A folder that cannot be made shows up later, as
    // each picture fails to be written.
    QDir().mkpath(outputFolder);

    using namespace jov::setup::qor;
    CQORApp app;
    app.SetFormRegistration(RegisterFormViews);
    RegisterFormDialogs(app);
    // The product name comes from the executable's name: render as the program does.
    app.SetExecutablePath(QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("QOR")));
    bool startScreenShown = false;
    // Replaces the dialog's modal run: the screen is saved and answered as if it had been
    // cancelled. The captured flag lives in main, which also outlasts the app object's use of this
    // function.
    app.SetStartScreenRunner([&](OpeningScreen& screen) {
        Save(screen, QStringLiteral("start-screen"));
        startScreenShown = true;
        return int(QDialog::Rejected);
    });
    QMessageBox* lastBox = nullptr;
    // Message boxes would otherwise wait for a click that never comes. Each is saved and answered
    // with Ok, whichever buttons it offers. They share one file name, so the last box of the run
    // is the one left in the folder.
    app.SetMessageBoxHook([&](const jov::mfcext::mvc::MessageBoxRequest& request) {
        QMessageBox box(request.icon, request.title, request.text, request.buttons, app.MainFrame());
        lastBox = &box;
        Save(box, QStringLiteral("message-box"));
        lastBox = nullptr;
        return QMessageBox::Ok;
    });
    // Both hooks have to be in place by now, as start-up may already show a window that needs an
    // answer.
    if (!app.InitInstance({QStringLiteral("QOR")})) {
        std::fprintf(stderr, "qorshots: the program did not start\n");
        return 1;
    }
    CMainFrame& frame = *app.Frame();
    frame.showNormal();
    // A fixed size keeps the pictures of the main window comparable from run to run.
    frame.resize(1366, 768);
    // The start screen is shown from the event loop, so events are turned until the runner above
    // has set the flag. Otherwise the main window would be saved too early.
    while (!startScreenShown) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Save(frame, QStringLiteral("main-window"));
    // The dark theme: the caption bar's text and the disabled commands.
    frame.ApplyTheme(jov::mfcext::mvc::cmd::ThemeBlack);
    Save(frame, QStringLiteral("main-window-black"));
    // The theme stays with the frame, so it is changed back before the remaining pictures are
    // taken.
    frame.ApplyTheme(jov::mfcext::mvc::cmd::ThemeWindows7);

    // A form that this build does not have says so.
    app.OpenView(612);

    {
        CAboutDlg about(app.GetAppConfig(), ProgramIcon(), &frame);
        Save(about, QStringLiteral("about"));
    }
    {
        // The label has no parent to delete it, hence the delete below. The picture is rendered
        // for the label's own pixel ratio, so that it stays sharp when the scale factor is 2.
        auto* splash = new QLabel;
        splash->setPixmap(CSplashWindow::Render(app.GetAppConfig().Company(), app.GetAppConfig().Product(),
                                                QString::fromLatin1(kProgramVersion), splash->devicePixelRatioF()));
        Save(*splash, QStringLiteral("splash"));
        delete splash;
    }
    {
        LogFileLocDlg dialog(app, &frame);
        Save(dialog, QStringLiteral("log-file-location"));
    }
    {
        MotorDbFileLocDlg dialog(app, &frame);
        Save(dialog, QStringLiteral("motor-db-location"));
    }
    {
        CSessionSaveDlg dialog(&frame, true);
        dialog.SetChangesMade(true);
        dialog.SetProject(true);
        // The names only fill the dialog's list; no form has been changed.
        dialog.AddChangedView(QStringLiteral("Motor"));
        dialog.AddChangedView(QStringLiteral("Current Loop"));
        Save(dialog, QStringLiteral("save-changes"));
    }
    {
        CWaitDialog dialog(app.GetAppConfig().Product(),
                           QStringLiteral("Please wait: Writing settings to non volatile memory..."), &frame);
        Save(dialog, QStringLiteral("wait"));
    }
    {
        CSynchronizeDataDialog dialog(true, &frame);
        Save(dialog, QStringLiteral("download-upload"));
    }
    {
        CSynchronizeDataDialog dialog(false, &frame);
        Save(dialog, QStringLiteral("download-upload-incompatible"));
    }
    {
        // The connect dialog on a session without a drive, with the profile of a fresh user; the
        // serial ports and USB drives are the ones this machine has.
        QTemporaryDir profileFolder;
        // A file in the temporary folder keeps the run away from the settings of the user who
        // starts it. It is declared after the folder, so it is written and closed before the
        // folder is removed.
        QSettings profile(profileFolder.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
        jov::setup::qor::ChannelEditorSet editors(profile);
        jov::setup::qor::drive::HostDriveSession session(jov::setup::qor::drive::SessionEnvironment{});
        session.InitPresence();
        for (const auto& [type, name] : {std::pair{jov::motion::fieldbus::channel_type::RS232, "connect-serial"},
                                         std::pair{jov::motion::fieldbus::channel_type::Ethernet, "connect-ethernet"},
                                         std::pair{jov::motion::fieldbus::channel_type::USB, "connect-usb"}}) {
            // The interface goes into the profile before the dialog is built, and each interface
            // gets a new dialog.
            profile.setValue(QStringLiteral("Connect To Drive/Interface"), type);
            jov::setup::qor::CConnectDialog dialog(session, editors, profile, &frame);
            Save(dialog, QString::fromLatin1(name));
        }
    }
    {
        // The drive scan before a scan, over the serial ports this machine has and one given by path.
        jov::setup::qor::CScanForAmpDialog dialog(&frame);
        dialog.addPort(QStringLiteral("/dev/pts/3"));
        Save(dialog, QStringLiteral("scan-for-drive"));
    }
    {
        CSynchronizeProgress dialog(QStringLiteral("Uploading the drive configuration"), &frame);
        Save(dialog, QStringLiteral("synchronize-progress"));
    }
    {
        QORUpgradeMessageBox dialog(app.GetAppConfig().Product(),
                                    {QStringLiteral("1.2024.10.0"), QStringLiteral("2025-01-31")}, &frame);
        Save(dialog, QStringLiteral("upgrade-available"));
    }
    {
        jov::setup::qor::CConnectionFailureDialog dialog(&frame);
        dialog.SetRevolutions(1.5);
        Save(dialog, QStringLiteral("travel-confirmation"));
    }
    {
        COkToContinueDialog dialog(&frame);
        Save(dialog, QStringLiteral("ok-to-continue"));
    }
    {
        // The forms, on a simulated drive of the newest protocol version connected through a
        // drive session, as a user sees them in the main window.
        namespace drivesim = jov::motion::drivesim;
        drivesim::SimulatorLog log;
        drivesim::CatalogueDriveSettings settings;
        drivesim::CatalogueDrive drive(settings, log);
        // Two analog outputs, for the form that routes signals to them.
        drive.Dictionary().WithEditor([](jov::motion::drive::config::CacheEditor& editor) {
            return editor.setValue<unsigned short>(jov::motion::drive::config::kControlBoardConfig, 9, 2);
        });
        // The constructor uploads the drive's data, so the edit above has to come before it for
        // the session to see the two outputs.
        jov::setup::qor::ShotDrive served(app, drive.Store(), "simulated drive");
        // The reason is already on stderr, so only the count is left to do.
        if (!served.Connected()) {
            ++failures;
        } else {
            FormSession& forms = served.Forms();
            if (auto* view = qobject_cast<CDriveSettingsView*>(app.OpenView(CDriveSettingsView::kTemplateId))) {
                Save(frame, QStringLiteral("drive-settings"));
                // click() acts as a user's click does, sending clicked() as well as changing the
                // check mark.
                jov::mfcext::mvc::FindControl<QCheckBox>(view, CDriveSettingsView::IdAdvanced)->click();
                auto* frequency = jov::mfcext::mvc::FindControl<QComboBox>(view, CDriveSettingsView::IdFrequency);
                // Picks a row that differs from the present one, so that there is a change to
                // show: row 2 becomes 3, and any other, such as 0, becomes 2.
                const int other = frequency->currentIndex() == 2 ? 3 : 2;
                frequency->setCurrentIndex(other);
                // setCurrentIndex does not send activated(), which Qt keeps for a user's choice,
                // so it is sent by hand.
                Q_EMIT frequency->activated(other);
                Save(frame, QStringLiteral("drive-settings-advanced"));
            } else {
                std::fprintf(stderr, "qorshots: the Drive Settings form did not open\n");
                ++failures;
            }
            {
                CDriveInfoDialog dialog(forms, true, &frame);
                Save(dialog, QStringLiteral("drive-information"));
                dialog.ToggleDetails();
                Save(dialog, QStringLiteral("drive-information-details"));
            }
            // Save may add to failures while this call runs. Since C++17 the right side of += is
            // evaluated first, so nothing is lost: with failures at 1, one unwritten picture makes
            // it 2, and a returned 1 then makes it 3.
            failures += RenderDriveConfigForms(app, frame, forms,
                                               [](QWidget& widget, const QString& name) { Save(widget, name); });
            failures +=
                RenderLimitForms(app, frame, forms, [](QWidget& widget, const QString& name) { Save(widget, name); });
            failures += RenderEventForms(app, frame, served.Session(),
                                         [](QWidget& widget, const QString& name) { Save(widget, name); });
            // The forms are closed while their session is still there; served withdraws it at the
            // end of this block.
            app.CloseAllDocuments();
        }
    }
    {
        // The firmware dialog listing a folder of two packages for a drive on the CANopen
        // network, as `drivesim --interface-id 2 --firmware-package` makes them: a drive that
        // reports USB takes no package.
        namespace drivesim = jov::motion::drivesim;
        drivesim::SimulatorLog log;
        drivesim::CatalogueDriveSettings settings;
        settings.identity.interfaceId = 2;
        drivesim::CatalogueDrive drive(settings, log);
        jov::setup::qor::ShotDrive served(app, drive.Store(), "simulated CANopen drive");
        if (!served.Connected()) {
            ++failures;
        } else {
            QTemporaryDir firmware;
            for (const auto& [name, protocolIndex] : {std::pair{"Axis.fcf", 42}, std::pair{"Axis-previous.fcf", 41}}) {
                // The file object ends with each pass, which flushes and closes the package before
                // the dialog reads the folder.
                QFile file(firmware.filePath(QString::fromLatin1(name)));
                file.open(QIODevice::WriteOnly);
                file.write(
                    QByteArray::fromStdString(drivesim::FirmwarePackageText(protocolIndex, name, drive.Identity())));
            }
            // The controller can be dereferenced here because the connection was checked above.
            FirmwareDownload dialog(
                ReadFirmwareDialogDrive(*served.Session().GetDriveController(), firmware.path().toStdString(),
                                        drivesim::BoardHardwareIdText(drive.Identity().hardwareType)),
                [] { return false; }, &frame);
            dialog.Start();
            Save(dialog, QStringLiteral("firmware-download"));
            // The offer to save the project before a downgrade.
            DownloadActionDlg offer(QStringLiteral("Downgrading firmware can cause some data to not migrate.\n"
                                                   "Project File Save is Recommended.\nWould you like to save "
                                                   "before continuing?\n"),
                                    &dialog);
            Save(offer, QStringLiteral("firmware-save-offer"));
            app.CloseAllDocuments();
        }
    }
    {
        // The main window with a connected simulated drive that has a motor: its bridge enabled,
        // two events active, the System Browser, the Drive Status pane and the help on the status
        // bar; then the hot-key settings.
        namespace drivesim = jov::motion::drivesim;
        drivesim::SimulatorLog log;
        drivesim::SimulationSettings motion;
        drivesim::CatalogueDriveSettings settings;
        // Prepare gets both settings before anything is built from them: the drive takes the first
        // and the moving drive the second.
        drivesim::MovingDrive::Prepare(settings, motion);
        drivesim::CatalogueDrive drive(settings, log);
        drivesim::ManualClock clock;
        drivesim::MovingDrive moving(drive, motion, clock, log);
        // The drive's fault log: an over-current that came and went, an under-voltage at a
        // restart; and its event counters.
        drivesim::FaultLogObjects faultLog(moving.Store(), drive.Dictionary());
        // Each record gives a time and the whole fault word from then on, so a fault ends with a
        // second record of 0: 0x0008 appears at 3723004 and is gone at 3723254, 250 later.
        faultLog.Record(3600000, 0x0000);
        faultLog.Record(3723004, 0x0008);
        faultLog.Record(3723254, 0x0000);
        faultLog.Record(5400120, 0x0008);
        faultLog.Record(5400500, 0x0000);
        // Divides the log: what is recorded below belongs to the time after the restart.
        faultLog.Restart();
        faultLog.Record(7200000, 0x0010);
        faultLog.Record(7201500, 0x0000);
        drive.Dictionary().WithEditor([](jov::motion::drive::config::CacheEditor& editor) {
            // The chain stops at the first value that is refused and reports false, so the later
            // ones are then not written.
            return editor.setValue<long long>(56, 0, 90061001) && editor.setValue<std::uint16_t>(56, 4, 2) &&
                   editor.setValue<std::uint16_t>(56, 5, 1) && editor.setValue<std::uint16_t>(56, 17, 12) &&
                   editor.setValue<std::uint16_t>(56, 37, 3);
        });
        // The fault log is served rather than the moving drive's store that it was built on, so
        // that a client can read the log's objects too.
        drivesim::RunningUdpDrive served(faultLog, "127.0.0.1", 0);
        jov::motion::fieldbus::EthernetChannel channel;
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        // The drive's start-up notices (a fresh drive has no file-transfer data) are not part of the
        // picture.
        auto owned =
            std::make_unique<jov::setup::qor::drive::HostDriveSession>(jov::setup::qor::drive::SessionEnvironment{});
        // Stays valid after the pointer is moved into the program below, since the move hands over
        // ownership and leaves the object where it is.
        auto& session = *owned;
        session.InitPresence();
        std::string error;
        if (!session.ConnectDrive(channel, 1, error) || !session.UploadFromDrive()) {
            std::fprintf(stderr, "qorshots: the simulated motor drive did not connect: %s\n", error.c_str());
            ++failures;
        } else {
            session.SetAccessMode(jov::mfcext::mvc::DriveSession::kReadWrite);
            session.SetName("Demo Axis.qxf");
            // From here the program owns the session, and owned is empty; that is why this block
            // connects by hand instead of using ShotDrive, which keeps its session to itself.
            app.Sessions().SetSession(std::move(owned));
            frame.SetSession(app.CurrentSession());
            jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app.CurrentSession());
            // Comes after write access has been granted and before the event bits are added, so
            // the picture shows an enabled drive with events.
            jov::setup::qor::drive_commands::Enable(session);
            // The drive reports a user limit and a following error.
            drive.Dictionary().WithEditor([](jov::motion::drive::config::CacheEditor& editor) {
                std::uint16_t word = 0;
                // Reads the word first and adds only bit 3, so the bits already set survive:
                // 0x0001 would become 0x0009. If the read fails, nothing is written.
                return editor.getValue<std::uint16_t>(13, 3, word) &&
                       editor.setValue<std::uint16_t>(13, 3, std::uint16_t(word | 1u << 3));
            });
            // The status displays are brought up to date by direct calls, so the picture does not
            // depend on when they would next refresh themselves.
            frame.UpdateDriveStatus();
            frame.StatusPanes().UpdateMessagePane();
            frame.DriveStatus().Refresh();
            frame.SystemBrowser().Tree().expandAll();
            Save(frame, QStringLiteral("main-window-connected"));
            // The help bar keeps its topic until the next call, so each of the three pictures is
            // taken straight after its own.
            frame.HelpBar().ShowHelpFor(719, 719, true);
            Save(frame, QStringLiteral("help"));
            frame.HelpBar().ShowHelpFor(751, 751, true);
            Save(frame, QStringLiteral("help-motor-parameters"));
            frame.HelpBar().ShowHelpFor(687, 687, true);
            Save(frame, QStringLiteral("help-event-troubleshooting"));
            app.CloseAllDocuments();
            // The diagnostic panes beside Drive Status: the fault log, then the counters.
            frame.ShowDiagnosticPanes();
            frame.EventCounters().Refresh();
            // raise() brings the pane in front of any it is stacked with; the counters take their
            // turn after this picture.
            frame.EventActivity().raise();
            frame.EventActivity().Refresh();
            Save(frame, QStringLiteral("main-window-critical-event-activity"));
            frame.EventCounters().raise();
            frame.EventCounters().ClickColumn(1);
            Save(frame, QStringLiteral("main-window-event-counters"));
            {
                using jov::setup::qor::CMainFrame;
                QList<jov::setup::qor::ToolbarCustomizeDialog::Bar> bars;
                for (int id : {CMainFrame::StandardBar, CMainFrame::ConfigurationBar, CMainFrame::CommandBar}) {
                    // Both button lists of a bar get the buttons it has now, so the dialog opens
                    // with no difference between them.
                    bars.append({frame.ToolBar(id)->windowTitle(), frame.ToolBarButtons(id), frame.ToolBarButtons(id)});
                }
                QList<QAction*> commands;
                for (int command : CMainFrame::ToolBarCommands()) {
                    commands.append(frame.Action(command));
                }
                jov::setup::qor::ToolbarCustomizeDialog dialog(bars, commands, &frame);
                Save(dialog, QStringLiteral("toolbar-customize"));
            }
            {
                CInhibitActionDialog dialog(frame.HotKey(), session.GetAccessMode(), &frame);
                Save(dialog, QStringLiteral("hot-key-settings"));
            }
            app.CloseAllDocuments();
            // The frame lets go of the session first. The transfers are removed while the
            // controller still exists, then the drive is disconnected. The program gives up the
            // session last, because the reference used until then points to the object it owns.
            frame.SetSession(nullptr);
            jov::motion::drive::transfer::TransferSet::Remove(session.GetDriveController());
            session.Disconnect();
            app.Sessions().SetSession(nullptr);
        }
    }
    {
        // The project-template dialog over the program's own template list, its default path checked.
        COpenTemplateDlg dialog(&frame);
        // Expanded so that the templates inside the groups are in the picture as well.
        dialog.Tree()->expandAll();
        Save(dialog, QStringLiteral("new-project-template"));
    }
    // Pairs the interface number that the drive reports with the name of its picture, so 2 ends up
    // in network-settings-canopen.png. The name also tells in an error message which drive failed.
    for (const auto& [interfaceId, name] : {std::pair<std::uint16_t, const char*>{0, "network-settings-usb"},
                                            std::pair<std::uint16_t, const char*>{2, "network-settings-canopen"},
                                            std::pair<std::uint16_t, const char*>{6, "network-settings-ethernetip"},
                                            std::pair<std::uint16_t, const char*>{1, "network-settings-serial"}}) {
        // The network settings form on simulated drives of three networks.
        namespace drivesim = jov::motion::drivesim;
        drivesim::SimulatorLog log;
        drivesim::CatalogueDriveSettings settings;
        // Has to be set before the drive is built from the settings.
        settings.identity.interfaceId = interfaceId;
        drivesim::CatalogueDrive drive(settings, log);
        drivesim::RunningUdpDrive served(drive.Store(), "127.0.0.1", 0);
        jov::motion::fieldbus::EthernetChannel channel;
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        jov::setup::qor::drive::HostDriveSession session(jov::setup::qor::drive::SessionEnvironment{});
        session.InitPresence();
        std::string error;
        if (!session.ConnectDrive(channel, 1, error) || !session.UploadFromDrive()) {
            std::fprintf(stderr, "qorshots: the simulated %s drive did not connect: %s\n", name, error.c_str());
            ++failures;
            // A drive that does not connect costs only its own picture; the next pass starts with
            // a new drive, port and session.
            continue;
        }
        session.SetAccessMode(jov::mfcext::mvc::DriveSession::kReadWrite);
        // Lives for this pass only, so the program's pointer to it is cleared below before the
        // pass ends.
        FormSession forms(session);
        app.SetCurrentFormSession(&forms);
        if (app.OpenView(CNetworkConfigView::kTemplateId) != nullptr) {
            Save(frame, QString::fromLatin1(name));
        } else {
            std::fprintf(stderr, "qorshots: the network settings form did not open\n");
            ++failures;
        }
        // The open form works on the form session, so it is closed before that session is
        // withdrawn and the drive disconnected.
        app.CloseAllDocuments();
        app.SetCurrentFormSession(nullptr);
        jov::motion::drive::transfer::TransferSet::Remove(session.GetDriveController());
        session.Disconnect();
    }
    // No form session is current at this point, as each pass above has withdrawn its own. The
    // groups that use ShotDrive set theirs and withdraw it again.
    failures += RenderPdoForms(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    failures += RenderMotorShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    failures += RenderCommutationShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    failures += RenderTuningShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    // Takes several seconds of real time, since the scopes record live between the pictures.
    failures += RenderScopeShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    failures += RenderAutoTuneShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    failures += RenderMotionShots(app, frame, [](QWidget& widget, const QString& name) { Save(widget, name); });
    // The forms and dialogs of all groups are done with by now, so the program can be shut down.
    app.ExitInstance();
    // The count itself is not returned: where an exit status keeps only eight bits, 256 failures
    // would read as 0.
    return failures == 0 ? 0 : 1;
}
