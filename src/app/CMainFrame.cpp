#include "app/CMainFrame.h"

#include "framework/RequestedItem.h"

#include "app/AppIcons.h"
#include "app/CaptionBar.h"
#include "app/FormTable.h"
#include "app/frame/CDynamicHelpViewBar.h"
#include "app/frame/CFaultLogActivityForm.h"
#include "app/frame/CFaultLogCounterForm.h"
#include "app/frame/CInhibitActionDialog.h"
#include "app/frame/CStatus.h"
#include "app/frame/CSystemBrowser.h"
#include "app/frame/DriveCommandRunner.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusBar.h"
#include "app/frame/GlobalHotKey.h"
#include "app/frame/IMainFrameHost.h"
#include "app/frame/ToolbarCustomizeDialog.h"
#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionManager.h"
#include "model/DriveModel.h"
#include "persist/motordb/MotorDatabase.h"
#include "model/devices/FeedbackDevices.h"
#include "app/LogFileLocDlg.h"
#include "app/MotorDbFileLocDlg.h"
#include "app/ShellServices.h"
#include "config/support/DebugLog.h"
#include "comm/IDriveConnector.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "comm/RequestWorker.h"
#include "control/resources/HostResources.h"
#include "framework/BackgroundWork.h"
#include "framework/CJOVApp.h"
#include "framework/views/FormBalloon.h"
#include "framework/CJOVChildFrame.h"
#include "framework/CommandIds.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVFormView.h"
#include "framework/views/FormEvents.h"
#include "framework/ControlId.h"
#include "framework/DriveStateNotifier.h"
#include "framework/HiddenFeaturesChord.h"
#include "framework/IFormSession.h"
#include "framework/Settings.h"
#include "framework/TabGroupArea.h"
#include "transfer/TransferSet.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace jov::setup::qor {

namespace cmd = jov::mfcext::mvc::cmd;
namespace form = jov::mfcext::mvc::form;

namespace {

static_assert(DriveCommandRunner::kLanes == 3, "CMainFrame::laneCommands_ holds one command per lane");

// The main window's drive commands, all run off the user-interface thread: the name a message
// gives each, the lane it runs in (a stop and a disable have their own) and what it takes on this
// thread before its work goes to the worker. `prepare` answers no work when the command cannot
// start (a form refused it and said why); `findings` is what the work found for its landing
// besides whether the drive took the command.
struct DriveCommandEntry {
    int id;
    const char* name;
    DriveCommandRunner::Lane lane;
    std::optional<DriveCommandRunner::Work> (*prepare)(jov::mfcext::mvc::DriveSession& session,
                                                       const std::shared_ptr<CommandFindings>& findings);
};

namespace commands = drive_commands;
using Work = std::optional<DriveCommandRunner::Work>;
using Session = jov::mfcext::mvc::DriveSession;
using Findings = std::shared_ptr<CommandFindings>;

Work DisableWork(Session& session, const Findings&)
{
    return [&session] { return commands::Disable(session); };
}

// The end of the engine's program that a command was asked to run first, made on the model's
// thread; empty when it was not asked. What it answers is whether the program ended (the command
// is then sent).
std::function<bool(const Findings&)> EndFirst(Session& session, const Findings& findings)
{
    jov::motion::host::control::MotionEngineCommander* engine =
        findings->endProgramFirst && commands::EngineLicensed(session) ? session.GetMotionEngineCommander() : nullptr;
    if (engine == nullptr)
        return {};
    return [&session, engine, abort = engine->AbortCode()](const Findings& found) {
        found->programLeft = !commands::EndProgram(session, *engine, abort);
        return !found->programLeft;
    };
}

constexpr std::array<DriveCommandEntry, 8> kDriveCommands{{
    {cmd::EnableDrive, "Enable Drive", DriveCommandRunner::OtherLane,
     [](Session& session, const Findings& findings) -> Work {
         return [&session, mode = commands::ConfiguredMode(session), end = EndFirst(session, findings), findings] {
             if (end && !end(findings))
                 return false;
             return commands::Enable(session, mode);
         };
     }},
    {cmd::DisableDrive, "Disable Drive", DriveCommandRunner::DisableLane, DisableWork},
    {kEmergencyDisable, "Disable Drive", DriveCommandRunner::DisableLane, DisableWork},
    {cmd::StopMotion, "Stop Motion", DriveCommandRunner::StopLane,
     [](Session& session, const Findings& findings) -> Work {
         // The engine's commander and its abort are found here, on the model's thread.
         jov::motion::host::control::MotionEngineCommander* engine =
             commands::EngineLicensed(session) ? session.GetMotionEngineCommander() : nullptr;
         const std::uint16_t abort = engine != nullptr ? engine->AbortCode() : 0;
         return [&session, engine, abort, findings] {
             return commands::StopMotion(session, engine, abort, findings->programLeft);
         };
     }},
    {cmd::MotionReady, "Motion Ready", DriveCommandRunner::OtherLane,
     [](Session& session, const Findings& findings) -> Work {
         return [&session, end = EndFirst(session, findings), findings] {
             if (end && !end(findings))
                 return false;
             return commands::SetStop(session, false);
         };
     }},
    {cmd::SwitchConfigurations, "Switch Configurations", DriveCommandRunner::OtherLane,
     [](Session& session, const Findings&) -> Work {
         const std::optional<bool> canSwitch = commands::PrepareConfigurationSwitch(session);
         if (!canSwitch)
             return std::nullopt;
         return [&session, canSwitch = *canSwitch] { return commands::SwitchConfigurations(session, canSwitch); };
     }},
    {cmd::SwitchGains, "Switch Gains", DriveCommandRunner::OtherLane,
     [](Session& session, const Findings&) -> Work { return [&session] { return commands::SwitchGains(session); }; }},
    {cmd::MotionEngineRun, "Run", DriveCommandRunner::OtherLane,
     [](Session& session, const Findings& findings) -> Work {
         jov::motion::host::control::MotionEngineCommander* engine = session.GetMotionEngineCommander();
         if (engine != nullptr)
             engine->TakeModel();
         return [engine, findings] { return commands::SwitchMotionEngine(engine, findings->switchedOn); };
     }},
}};

const DriveCommandEntry* FindDriveCommand(int commandId)
{
    const auto* entry = std::find_if(kDriveCommands.begin(), kDriveCommands.end(),
                                     [commandId](const DriveCommandEntry& e) { return e.id == commandId; });
    return entry != kDriveCommands.end() ? entry : nullptr;
}

// A drive command as a message names it (the menu's text may carry the hot key's).
QString DriveCommandName(int commandId)
{
    const DriveCommandEntry* entry = FindDriveCommand(commandId);
    return entry != nullptr ? QString::fromLatin1(entry->name) : QString();
}

// Esc in an open pop-up (a list, a menu) closes the pop-up, and over a form's input balloon it
// dismisses the balloon. Qt would then also run the main window's Esc shortcut, the emergency
// disable, on the same key: the filter marks such a key, for the time of its delivery, so that the
// disable leaves it alone. A tool tip of another kind takes no Esc.
class PopupEscapeFilter : public QObject {
public:
    explicit PopupEscapeFilter(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    bool ClosedAPopup() const { return closedPopup_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!key || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return QObject::eventFilter(watched, event);
        if (type == QEvent::KeyRelease) {
            closedPopup_ = false;  // the key that closed the pop-up is over
        } else if ((QApplication::activePopupWidget() != nullptr || jov::mfcext::mvc::FormBalloonShown()) &&
                   !closedPopup_) {
            closedPopup_ = true;
            jov::mfcext::mvc::DismissFormBalloon();  // a form's balloon: Esc takes it down
            // Also over when its release goes astray.
            QTimer::singleShot(0, this, [this] { closedPopup_ = false; });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool closedPopup_ = false;
};

// Commands that only open a form: command id, template id.
constexpr std::array<std::pair<int, int>, 36> kViewCommands{{
    {1073, form::Motor},
    {1775, form::PhaseDetect},
    {32790, form::UserUnits},
    {1516, form::AnalogInputs},
    {1517, form::AnalogOutputs},
    {1518, form::DigitalInputs},
    {1519, form::DigitalOutputs},
    {1536, form::ProgrammableLimitSwitch},
    {32877, form::NetworkStationSettings},
    {1509, form::Voltage},
    {1510, form::Current},
    {1511, form::Velocity},
    {1512, form::Position},
    {1514, form::Stop},
    {1515, form::PowerUp},
    {1220, form::BasicEventConfiguration},
    {1016, form::EventConfiguration},
    {32906, form::CommandSource0},
    {32907, form::CommandSource1},
    {1388, form::AutoTuneLimitsAndSetup},
    {1391, form::CurrentLoopAutoTune},
    {1394, form::VelocityLoopAutoTune},
    {375, form::PositionAroundCurrentAutoTune},
    {377, form::PositionAroundVelocityAutoTune},
    {1054, form::CurrentLoop},
    {32908, form::GainSet0},
    {32909, form::GainSet1},
    {32914, form::LoopFilterConfiguration},
    {32910, form::AdvancedLoopConfiguration},
    {1828, form::Feedback},
    {3372, form::Home},
    {3386, form::Jog},
    {32973, form::MotionEngineSettings},
    {32807, form::DriveSettings},
    {33025, form::MotorDiagnostics},
    {89, form::AdvancedCommutation},
}};

// The System Browser's process-data items: receive mapping, transmit mapping, transmit triggers.
constexpr int kProcessDataFirst = 32883;
constexpr int kProcessDataLast = 32885;

// The form of a process-data command for the drive's network: CANopen has all three, the
// EtherCAT-type networks the two mappings; 0 for none.
int ProcessDataForm(jov::mfcext::mvc::IFormSession* session, int commandId)
{
    if (session == nullptr)
        return 0;
    if (auto* transfers = session->GetTransferSet())
        transfers->EnsureTransfer(jov::motion::drive::transfer::kNetworkGroup);
    const auto model = session->GetDriveModel1();
    if (model == nullptr)
        return 0;
    const int offset = commandId - kProcessDataFirst;
    switch (model->GetProtocol().network.GetType()) {
        case 2: return form::CanRpdoMapping + offset;
        case 3:
        case 4:
        case 5:
        case 16: return offset < 2 ? form::EtherCatRpdoMapping + offset : 0;
        default: return 0;
    }
}

constexpr int kTemperatureCommand = 1513;
constexpr int kAutoCommCommand = 1752;
constexpr int kManualCommCommand2 = 4039;
constexpr int kBiquad0Command = 32917;
constexpr int kBiquad1Command = 32918;

// The form a command with its own choice opens, from the drive's protocol version and
// configuration; 0 for a command that opens no form this way.
int ChosenForm(jov::mfcext::mvc::DriveSession* session, int commandId)
{
    constexpr int kCommutationSource = 6;
    constexpr unsigned kThermistorFeature = 11;
    const auto protocolIndex = [session] {
        auto* resources = session != nullptr ? session->GetHostResources() : nullptr;
        return resources != nullptr ? resources->GetProtocolIndex() : 0;
    };
    switch (commandId) {
        case cmd::Scope: return protocolIndex() > 17 ? form::HiResScope : form::Scope;
        case kBiquad0Command: return form::BiquadFilters0;
        case kBiquad1Command: return form::BiquadFilters1;
        case kAutoCommCommand: return protocolIndex() < 19 ? form::AutoComm : form::AutoComm2;
        case cmd::ManualComm:
        case kManualCommCommand2: {
            // The motor's feedback device (drive-level source 6) tells: a digital absolute encoder
            // commutates without Halls. The source's own kind names the input, not the device.
            const auto model = session != nullptr ? session->GetDriveModel1() : nullptr;
            const auto* feedback =
                model != nullptr ? dynamic_cast<const jov::motion::drive::model::Device_Feedback*>(model->GetDevice(
                                       kCommutationSource, jov::motion::drive::model::DriveModel::kDriveLevel))
                                 : nullptr;
            if (feedback != nullptr &&
                feedback->GetSubtype() == jov::motion::drive::model::Device_Feedback::kDigitalAbsolute)
                return form::ManualCommAbs;
            return protocolIndex() < 19 ? form::ManualComm : form::ManualComm2;
        }
        case kTemperatureCommand: {
            if (protocolIndex() >= 23)
                return form::ThermalRegulation;
            if (auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr)
                transfers->EnsureTransfer(jov::motion::drive::transfer::kControlBoardGroup);
            const auto model = session != nullptr ? session->GetDriveModel0() : nullptr;
            const bool noThermistor = model != nullptr && (model->GetDigital().GetFunctionality().GetDisabledMask() &
                                                           (1u << kThermistorFeature)) != 0;
            return noThermistor ? form::Temperature : form::Thermistor;
        }
        default: return 0;
    }
}

constexpr int kSequenceFirst = 1520;
constexpr int kSequenceLast = 1535;
constexpr int kIndexFirst = 3440;
constexpr int kIndexLast = 3455;

// The themes' style. A disabled command's icon fades into its bar: the common style maps a light
// icon to a light disabled one, which on a dark bar looks as enabled as it was.
class ThemeStyle : public QProxyStyle {
public:
    explicit ThemeStyle(QStyle* base) : QProxyStyle(base) {}

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override
    {
        const QPixmap generated = QProxyStyle::generatedIconPixmap(mode, pixmap, option);
        if (mode != QIcon::Disabled || generated.isNull()) {
            return generated;
        }
        constexpr double kDisabledOpacity = 0.35;
        QImage faded(generated.size(), QImage::Format_ARGB32_Premultiplied);
        faded.setDevicePixelRatio(generated.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(kDisabledOpacity);
        painter.drawPixmap(0, 0, generated);
        painter.end();
        return QPixmap::fromImage(faded);
    }
};

QPalette ThemePalette(int theme, const QPalette& base)
{
    QPalette palette = base;
    const auto tint = [&palette](QColor window, QColor button, QColor highlight) {
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::Link, highlight);
    };
    switch (theme) {
        case cmd::ThemeBlue: tint(QColor(0xdf, 0xe9, 0xf5), QColor(0xe8, 0xf0, 0xfa), QColor(0x2b, 0x6c, 0xb8)); break;
        case cmd::ThemeSilver:
            tint(QColor(0xe4, 0xe6, 0xea), QColor(0xee, 0xef, 0xf2), QColor(0x5b, 0x6b, 0x80));
            break;
        case cmd::ThemeAqua: tint(QColor(0xdc, 0xee, 0xee), QColor(0xe6, 0xf4, 0xf4), QColor(0x1c, 0x8c, 0x8c)); break;
        case cmd::ThemeBlack:
            palette.setColor(QPalette::Window, QColor(0x35, 0x37, 0x3b));
            palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
            palette.setColor(QPalette::Base, QColor(0x24, 0x26, 0x29));
            palette.setColor(QPalette::AlternateBase, QColor(0x3c, 0x3f, 0x44));
            palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
            palette.setColor(QPalette::Button, QColor(0x40, 0x43, 0x48));
            palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
            palette.setColor(QPalette::ToolTipBase, QColor(0x24, 0x26, 0x29));
            palette.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xe8));
            palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xd1));
            palette.setColor(QPalette::HighlightedText, Qt::white);
            palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8a, 0x8c, 0x90));
            palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8a, 0x8c, 0x90));
            palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8a, 0x8c, 0x90));
            break;
        default: break;
    }
    return palette;
}

}  // namespace

// Follows the session operations of the watched session: the frame's panes show the end of a
// connection as soon as the operation ends, not at a poll that no longer comes.
class CMainFrame::SessionFollower : public jov::mfcext::mvc::SessionTrackerBase {
public:
    explicit SessionFollower(CMainFrame& frame) : frame_(frame) {}
    jov::mfcext::mvc::SessionId GetSessionId() override { return frame_.GetSession(); }
    void OnConnect(bool) override { FollowConnection(); }
    // A refused disconnect (the user kept the changes' question open) leaves the drive connected.
    void OnDisconnect(bool) override { FollowConnection(); }

private:
    void FollowConnection()
    {
        jov::mfcext::mvc::DriveSession* session = frame_.GetSession();
        if (session == nullptr || !session->IsConnected()) {
            frame_.ShowDisconnected();
        }
    }

    CMainFrame& frame_;
};

CMainFrame::CMainFrame(jov::mfcext::mvc::CJOVApp& app, IMainFrameHost& host)
    : app_(app), host_(host), follower_(std::make_unique<SessionFollower>(*this)),
      commands_(std::make_unique<DriveCommandRunner>())
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(ProgramIcon(app.GetAppConfig().MainIconFile()));
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    defaultStyle_ = QApplication::style()->name();
    defaultPalette_ = QApplication::palette();

    caption_ = new CaptionBar;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(&Tabs(), 1);
    setCentralWidget(central);

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreatePanes();
    CreateDriveStatus();

    CaptureDefaultLayout();
    RestoreWindowLayout();

    auto profile = jov::mfcext::mvc::UserProfile(app.GetAppConfig().Company(), app.GetAppConfig().Product());
    bool ok = false;
    const int look = profile->value(QStringLiteral("Workspace/ApplicationLook"), int(cmd::ThemeWindows7)).toInt(&ok);
    ApplyTheme(ok ? look : int(cmd::ThemeWindows7));

    jov::mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
    SetLocalAppDataFolderName(app.GetAppConfig().Abbreviation());
    UpdateIdleStatus();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // A drive command or a read still out uses the session.
    commands_->Finish();
    lostRead_.Wait();
    // The panes go after this part of the frame: their signals must not reach it any more.
    for (QDockWidget* pane : std::as_const(panes_)) {
        pane->disconnect(this);
    }
    disconnect(focusWatch_);
    jov::mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
    if (GetSession() != nullptr) {
        jov::mfcext::mvc::SessionManager::Instance().UnregisterTracker(follower_.get());
    }
}

QAction* CMainFrame::MakeAction(int commandId, const QString& text, const QKeySequence& shortcut, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setData(commandId);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
    }
    connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    actions_.insert(commandId, action);
    return action;
}

void CMainFrame::CreateActions()
{
    MakeAction(cmd::FileNew, tr("New Project"), QKeySequence(), BundledIcon("new"));
    MakeAction(cmd::FileOpen, tr("&Open Project"), QKeySequence(Qt::CTRL | Qt::Key_O), BundledIcon("open"));
    MakeAction(cmd::FileSave, tr("&Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S), BundledIcon("save"));
    MakeAction(cmd::FileSaveAs, tr("Save Project &As..."));
    MakeAction(cmd::ApplyChanges, tr("App&ly Changes"), QKeySequence(Qt::CTRL | Qt::Key_L), BundledIcon("apply"));
    MakeAction(cmd::AutoApply, tr("A&uto Apply"), QKeySequence(Qt::ALT | Qt::Key_U), BundledIcon("autoapply"))
        ->setCheckable(true);
    MakeAction(cmd::AppExit, tr("E&xit"));

    MakeAction(cmd::EnableDrive, tr("&Enable Drive"), QKeySequence(Qt::ALT | Qt::Key_E), BundledIcon("enable"));
    MakeAction(cmd::DisableDrive, tr("&Disable Drive"), QKeySequence(Qt::ALT | Qt::Key_D), BundledIcon("disable"));
    MakeAction(cmd::MotionReady, tr("&Motion Ready"), QKeySequence(Qt::ALT | Qt::Key_G), BundledIcon("motionready"));
    MakeAction(cmd::StopMotion, tr("S&top Motion"), QKeySequence(Qt::ALT | Qt::Key_P), BundledIcon("stop"));
    MakeAction(cmd::SwitchConfigurations, tr("Switch Co&nfigurations"), QKeySequence(Qt::ALT | Qt::Key_C));
    MakeAction(cmd::SwitchGains, tr("Switch &Gains"), QKeySequence(Qt::ALT | Qt::Key_A));
    MakeAction(cmd::Connect, tr("Co&nnect"), QKeySequence(Qt::CTRL | Qt::Key_N), BundledIcon("connect"));
    MakeAction(cmd::Disconnect, tr("D&isconnect"), QKeySequence(Qt::CTRL | Qt::Key_D), BundledIcon("disconnect"));
    MakeAction(cmd::StoreToDrive, tr("&Store to Drive"), QKeySequence(Qt::ALT | Qt::Key_O), BundledIcon("store"));
    MakeAction(cmd::RestoreFromDrive, tr("&Restore from Drive"));
    MakeAction(cmd::ResetDrive, tr("Reset Drive"));
    MakeAction(cmd::FirmwareDownload, tr("&Firmware Download"));
    MakeAction(cmd::AboutDrive, tr("&About Drive"));
    MakeAction(cmd::MotionEngineRun, tr("&Run"), QKeySequence(Qt::ALT | Qt::Key_R), BundledIcon("run"))
        ->setCheckable(true);

    MakeAction(cmd::Scope, tr("Scop&e"), QKeySequence(Qt::CTRL | Qt::Key_E));
    MakeAction(cmd::Multimeter, tr("&Multimeter"), QKeySequence(Qt::CTRL | Qt::Key_M));
    MakeAction(cmd::MotionPanel, tr("Mo&tion Panel"), QKeySequence(Qt::CTRL | Qt::Key_T));
    MakeAction(cmd::MotorDiagnostics, tr("Diagnostics"), QKeySequence(Qt::CTRL | Qt::Key_G));
    // Ctrl+D belongs to Disconnect; the menu text keeps no shortcut here.
    MakeAction(cmd::ManageMotorDatabase, tr("Manage Database"));
    MakeAction(cmd::ManualComm, tr("ManualComm"));
    MakeAction(cmd::AdvancedCommutation, tr("Advanced Settings"));

    MakeAction(cmd::HotKeySettings, tr("&Hot Key Settings"));
    MakeAction(cmd::LogFileLocation, tr("Log File Location"));
    MakeAction(cmd::MotorDbFileLocation, tr("Motor DB File Location"));
    MakeAction(cmd::UserUnits, tr("&User Units"), QKeySequence(Qt::CTRL | Qt::Key_U));
    MakeAction(cmd::CheckForUpdates, tr("Check for %1 updates").arg(app_.GetAppConfig().Product()))->setCheckable(true);

    MakeAction(cmd::SystemBrowser, tr("&System Browser"))->setCheckable(true);
    MakeAction(cmd::StatusPanel, tr("St&atus Panel"))->setCheckable(true);
    // The drive's fault log, each pane on its own (a tab beside Drive Status).
    MakeAction(cmd::EventActivity, tr("Critical &Event Activity"))->setCheckable(true);
    MakeAction(cmd::EventCounters, tr("Event Cou&nters"))->setCheckable(true);
    // A closed Help Browser comes back from here, not only by resetting the whole layout.
    MakeAction(cmd::HelpBrowser, tr("&Help Browser"))->setCheckable(true);
    MakeAction(cmd::CaptionBar, tr("Ca&ption Bar"))->setCheckable(true);
    MakeAction(cmd::ToolbarStandard, tr("&Standard"))->setCheckable(true);
    MakeAction(cmd::ToolbarCommand, tr("&Command"))->setCheckable(true);
    MakeAction(cmd::CustomizeToolbars, tr("Customize"));
    auto* themes = new QActionGroup(this);
    const std::pair<int, QString> themeItems[] = {
        {cmd::ThemeClassic, tr("&Classic")}, {cmd::ThemeBlue, tr("&Blue")}, {cmd::ThemeBlack, tr("Blac&k")},
        {cmd::ThemeSilver, tr("&Silver")},   {cmd::ThemeAqua, tr("&Aqua")}, {cmd::ThemeWindows7, tr("Windows &7")},
    };
    for (const auto& [id, text] : themeItems) {
        QAction* action = MakeAction(id, text);
        action->setCheckable(true);
        themes->addAction(action);
    }

    MakeAction(cmd::NewHorizontalTabGroup, tr("New &Horizontal Tab Group"));
    MakeAction(cmd::NewVerticalTabGroup, tr("New &Vertical Tab Group"));
    MakeAction(cmd::CloseAllWindows, tr("Close &All Windows"));
    MakeAction(cmd::ResetWindowLayout, tr("&Reset Window Layout"));

    const auto& config = app_.GetAppConfig();
    MakeAction(cmd::Help, tr("%1 %2 Help...").arg(config.Abbreviation(), config.Product()), QKeySequence(Qt::Key_F1));
    MakeAction(cmd::About, tr("&About %1...").arg(config.Product()));

    // Bound to a key only: Esc disables the drive's bridge at once (not an Esc that closes a pop-up).
    popupEscape_ = new PopupEscapeFilter(this);
    QAction* emergency = MakeAction(kEmergencyDisable, tr("Disables drive"), QKeySequence(Qt::Key_Escape));
    emergency->setStatusTip(tr("Emergency Stop"));
    addAction(emergency);

    // Bound to keys only, as in every window of the desktop; they work in a floating pane too.
    for (const auto& [id, key] : {std::pair{cmd::NextPane, QKeySequence(Qt::Key_F6)},
                                  std::pair{cmd::PreviousPane, QKeySequence(Qt::SHIFT | Qt::Key_F6)}}) {
        QAction* pane = MakeAction(id, id == cmd::NextPane ? tr("Next Pane") : tr("Previous Pane"), key);
        pane->setShortcutContext(Qt::ApplicationShortcut);
        addAction(pane);
    }

    // Bound to a key only: switches on the hidden diagnostic features.
    QAction* hidden = MakeAction(cmd::HiddenFeatures, QString(), jov::mfcext::mvc::HiddenFeaturesShortcut());
    addAction(hidden);
    MakeAction(cmd::CurrentLoopTest, tr("Current Loop &Test..."))->setVisible(false);
}

void CMainFrame::CreateMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    file->addActions({actions_[cmd::FileNew], actions_[cmd::FileOpen]});
    file->addSeparator();
    file->addActions({actions_[cmd::FileSave], actions_[cmd::FileSaveAs]});
    file->addSeparator();
    file->addActions({actions_[cmd::ApplyChanges], actions_[cmd::AutoApply]});
    file->addSeparator();
    recentMenu_ = file->addMenu(tr("Recent Projects"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &CMainFrame::FillRecentFiles);
    file->addSeparator();
    file->addAction(actions_[cmd::AppExit]);
    SetThemeIconWhenOpened(*file, *actions_[cmd::AppExit], "application-exit");

    // Alt+R is Motion Engine > Run's: the menu takes Alt+I.
    QMenu* drive = bar->addMenu(tr("Dr&ive"));
    drive->addActions({actions_[cmd::EnableDrive], actions_[cmd::DisableDrive], actions_[cmd::MotionReady],
                       actions_[cmd::StopMotion], actions_[cmd::SwitchConfigurations], actions_[cmd::SwitchGains]});
    drive->addSeparator();
    drive->addActions({actions_[cmd::Connect], actions_[cmd::Disconnect]});
    drive->addSeparator();
    drive->addActions({actions_[cmd::StoreToDrive], actions_[cmd::RestoreFromDrive], actions_[cmd::ResetDrive]});
    drive->addSeparator();
    drive->addAction(actions_[cmd::FirmwareDownload]);
    drive->addSeparator();
    drive->addAction(actions_[cmd::AboutDrive]);

    QMenu* engine = bar->addMenu(tr("&Motion Engine"));
    engine->addAction(actions_[cmd::MotionEngineRun]);

    QMenu* tools = bar->addMenu(tr("&Tools"));
    tools->addActions({actions_[cmd::Scope], actions_[cmd::Multimeter], actions_[cmd::MotionPanel]});
    QMenu* motor = tools->addMenu(tr("Motor"));
    motor->addActions({actions_[cmd::MotorDiagnostics], actions_[cmd::ManageMotorDatabase]});
    QMenu* commutation = tools->addMenu(tr("Commutation"));
    commutation->addActions({actions_[cmd::ManualComm], actions_[cmd::AdvancedCommutation]});
    tools->addAction(actions_[cmd::CurrentLoopTest]);
    commanderTestPage_ = commutation->addAction(tr("Commutation Commander &Test Page"), this, [this] {
        app_.OpenView(jov::mfcext::mvc::form::CommutationCommanderTestPage);
    });
    commanderTestPage_->setVisible(host_.HiddenFeatures() != 0);

    QMenu* settings = bar->addMenu(tr("&Settings"));
    settings->addActions({actions_[cmd::HotKeySettings], actions_[cmd::LogFileLocation],
                          actions_[cmd::MotorDbFileLocation], actions_[cmd::UserUnits],
                          actions_[cmd::CheckForUpdates]});

    QMenu* view = bar->addMenu(tr("&View"));
    view->addActions({actions_[cmd::SystemBrowser], actions_[cmd::StatusPanel], actions_[cmd::EventActivity],
                      actions_[cmd::EventCounters], actions_[cmd::HelpBrowser], actions_[cmd::CaptionBar]});
    view->addSeparator();
    QMenu* toolbars = view->addMenu(tr("&Toolbars"));
    toolbars->addActions(
        {actions_[cmd::ToolbarStandard], actions_[cmd::ToolbarCommand], actions_[cmd::CustomizeToolbars]});
    view->addSeparator();
    QMenu* theme = view->addMenu(tr("T&heme"));
    theme->addActions({actions_[cmd::ThemeClassic], actions_[cmd::ThemeBlue], actions_[cmd::ThemeBlack],
                       actions_[cmd::ThemeSilver], actions_[cmd::ThemeAqua], actions_[cmd::ThemeWindows7]});

    QMenu* window = bar->addMenu(tr("&Window"));
    window->addActions({actions_[cmd::NewHorizontalTabGroup], actions_[cmd::NewVerticalTabGroup],
                        actions_[cmd::CloseAllWindows], actions_[cmd::ResetWindowLayout]});

    QMenu* help = bar->addMenu(tr("&Help"));
    help->addActions({actions_[cmd::Help], actions_[cmd::About]});
    SetThemeIconWhenOpened(*help, *actions_[cmd::Help], "help-contents");
    SetThemeIconWhenOpened(*help, *actions_[cmd::About], "help-about");

    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

void CMainFrame::CreateToolBars()
{
    const auto make = [this](int id, const QString& title, const QString& objectName, std::initializer_list<int> ids,
                             std::initializer_list<int> withText) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(objectName);
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        jov::mfcext::mvc::SetControlId(bar, id);
        addToolBar(Qt::TopToolBarArea, bar);
        toolBars_.insert(id, bar);
        toolBarDefaults_.insert(id, QList<int>(ids));
        toolBarTexts_.insert(id, QList<int>(withText));
        // The buttons the user chose last time, else the defaults.
        auto profile = jov::mfcext::mvc::UserProfile(app_.GetAppConfig().Company(), app_.GetAppConfig().Product());
        const QString key = QStringLiteral("Toolbars/") + objectName;
        QList<int> shown = QList<int>(ids);
        if (profile->contains(key)) {
            shown.clear();
            for (const QString& command : profile->value(key).toStringList()) {
                if (ToolBarCommands().contains(command.toInt())) {
                    shown.append(command.toInt());
                }
            }
        }
        ShowToolBarButtons(id, shown);
        return bar;
    };
    make(StandardBar, tr("Standard"), QStringLiteral("StandardToolBar"),
         {cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::Connect, cmd::Disconnect}, {cmd::Connect, cmd::Disconnect});
    make(ConfigurationBar, tr("Configuration"), QStringLiteral("ConfigurationToolBar"),
         {cmd::ApplyChanges, cmd::AutoApply, cmd::StoreToDrive},
         {cmd::ApplyChanges, cmd::AutoApply, cmd::StoreToDrive});
    make(CommandBar, tr("Command"), QStringLiteral("CommandToolBar"),
         {cmd::EnableDrive, cmd::DisableDrive, cmd::MotionReady, cmd::StopMotion, cmd::MotionEngineRun},
         {cmd::EnableDrive, cmd::DisableDrive, cmd::MotionReady, cmd::StopMotion, cmd::MotionEngineRun});
}

const QList<int>& CMainFrame::ToolBarCommands()
{
    static const QList<int> commands = {
        cmd::FileNew,     cmd::FileOpen,        cmd::FileSave,      cmd::FileSaveAs,   cmd::Connect,
        cmd::Disconnect,  cmd::ApplyChanges,    cmd::AutoApply,     cmd::StoreToDrive, cmd::RestoreFromDrive,
        cmd::EnableDrive, cmd::DisableDrive,    cmd::MotionReady,   cmd::StopMotion,   cmd::SwitchConfigurations,
        cmd::SwitchGains, cmd::MotionEngineRun, cmd::Scope,         cmd::Multimeter,   cmd::MotionPanel,
        cmd::UserUnits,   cmd::HotKeySettings,  cmd::SystemBrowser, cmd::StatusPanel,  cmd::Help,
    };
    return commands;
}

QList<int> CMainFrame::ToolBarButtons(int toolBarId) const
{
    QList<int> commands;
    if (QToolBar* bar = toolBars_.value(toolBarId)) {
        for (QAction* action : bar->actions()) {
            commands.append(action->data().toInt());
        }
    }
    return commands;
}

void CMainFrame::ShowToolBarButtons(int toolBarId, const QList<int>& commands)
{
    QToolBar* bar = toolBars_.value(toolBarId);
    if (bar == nullptr) {
        return;
    }
    bar->clear();
    for (int command : commands) {
        if (QAction* action = actions_.value(command)) {
            bar->addAction(action);
            if (toolBarTexts_.value(toolBarId).contains(command)) {
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                }
            }
        }
    }
}

void CMainFrame::SetToolBarButtons(int toolBarId, const QList<int>& commands)
{
    QToolBar* bar = toolBars_.value(toolBarId);
    if (bar == nullptr) {
        return;
    }
    ShowToolBarButtons(toolBarId, commands);
    QStringList stored;
    for (int command : ToolBarButtons(toolBarId)) {
        stored.append(QString::number(command));
    }
    auto profile = jov::mfcext::mvc::UserProfile(app_.GetAppConfig().Company(), app_.GetAppConfig().Product());
    profile->setValue(QStringLiteral("Toolbars/") + bar->objectName(), stored);
}

void CMainFrame::CustomizeToolBars()
{
    const QList<int> ids = {StandardBar, ConfigurationBar, CommandBar};
    QList<ToolbarCustomizeDialog::Bar> bars;
    for (int id : ids) {
        bars.append({toolBars_[id]->windowTitle(), ToolBarButtons(id), toolBarDefaults_.value(id)});
    }
    QList<QAction*> commands;
    for (int command : ToolBarCommands()) {
        commands.append(actions_[command]);
    }
    ToolbarCustomizeDialog dialog(bars, commands, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    for (int page = 0; page < ids.size(); ++page) {
        SetToolBarButtons(ids[page], dialog.Chosen(page));
    }
}

QMenu* CMainFrame::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu == nullptr) {
        menu = new QMenu(this);
    }
    menu->addSeparator();
    QAction* customize = menu->addAction(tr("Customize..."));
    connect(customize, &QAction::triggered, this, [this] { PostCommand(cmd::CustomizeToolbars); });
    return menu;
}

void CMainFrame::CreatePanes()
{
    const auto place = [&](QDockWidget* pane, int id, const QString& objectName, Qt::DockWidgetArea area) {
        pane->setObjectName(objectName);
        jov::mfcext::mvc::SetControlId(pane, id);
        addDockWidget(area, pane);
        panes_.insert(id, pane);
        connect(pane, &QDockWidget::visibilityChanged, this, &CMainFrame::UpdateCommandStates);
        return pane;
    };
    systemBrowser_ = new CSystemBrowser(this);
    systemBrowser_->Tree().SetFactsSource([this] { return ReadBrowserFacts(GetSession()); });
    systemBrowser_->Tree().SetProgramNamesSource([this] { return ReadProgramNames(GetSession()); });
    systemBrowser_->Tree().SetProjectProbe([this] {
        jov::mfcext::mvc::DriveSession* session = GetSession();
        return session != nullptr && session->GetAccessMode() != jov::mfcext::mvc::DriveSession::kNoAccess &&
               (!session->IsConnected() || session->IsDriveReady());
    });
    connect(systemBrowser_, &CSystemBrowser::CommandChosen, this, &CMainFrame::PostCommand);
    connect(systemBrowser_, &CSystemBrowser::EmptyHeadingChosen, this,
            [this](const QString& name) { app_.NotAvailable(tr("\"%1\"").arg(name)); });
    QDockWidget* browser =
        place(systemBrowser_, SystemBrowserPane, QStringLiteral("SystemBrowser"), Qt::LeftDockWidgetArea);
    driveStatus_ = new CStatus(this);
    connect(driveStatus_, &CStatus::ResetFailed, this,
            [this](const QString& text) { app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Warning); });
    QDockWidget* status = place(driveStatus_, DriveStatusPane, QStringLiteral("DriveStatus"), Qt::RightDockWidgetArea);
    eventActivity_ = new CFaultLogActivityForm(this);
    eventCounters_ = new CFaultLogCounterForm(this);
    for (FaultLogPane* pane : std::initializer_list<FaultLogPane*>{eventActivity_, eventCounters_}) {
        connect(pane, &FaultLogPane::Message, this,
                [this](const QString& text) { app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Warning); });
    }
    QDockWidget* activity =
        place(eventActivity_, EventActivityPane, QStringLiteral("CriticalEventActivity"), Qt::RightDockWidgetArea);
    QDockWidget* counters =
        place(eventCounters_, EventCountersPane, QStringLiteral("EventCounters"), Qt::RightDockWidgetArea);
    helpBar_ = new CDynamicHelpViewBar(
        app_.GetAppConfig().Product(), QFileInfo(app_.ExecutablePath()).absolutePath() + QStringLiteral("/Help"),
        [this] { return qobject_cast<CHtmlHelpView*>(app_.OpenView(CHtmlHelpView::kTemplateId)); },
        [this] { return qobject_cast<CHtmlHelpView*>(app_.FindViewByDocName(QStringLiteral("Help"))); }, this);
    QDockWidget* help = place(helpBar_, HelpBrowserPane, QStringLiteral("HelpBrowser"), Qt::RightDockWidgetArea);
    splitDockWidget(status, help, Qt::Vertical);
    activity->hide();
    counters->hide();
    // The browser is wide enough for its longest standard item, two levels deep, in the tree's font.
    const CSystemBrowserNavTree& tree = systemBrowser_->Tree();
    const int browserWidth =
        std::max(190, 3 * tree.indentation() + tree.iconSize().width() + 32 +
                          tree.fontMetrics().horizontalAdvance(QStringLiteral("Programmable Limit Switch")));
    resizeDocks({browser, status}, {browserWidth, 200}, Qt::Horizontal);
    systemBrowser_->RebuildTree();

    // The help pane follows the window that gets the focus: a form's own topic, the panes' own
    // (and the form that becomes active, OnFormActivated).
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        int topic = 0;
        int page = 0;
        if (HelpTopicOf(now, topic, page)) {
            helpBar_->ShowHelpFor(topic, page, false);
        }
    });
}

void CMainFrame::OnFormActivated(jov::mfcext::mvc::CJOVFormView& form)
{
    // Once the form is laid out: its minimum is known then.
    QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(&form)] {
        if (shown != nullptr)
            MakeRoomFor(*shown);
    });
    // A form opened from the System Browser leaves the focus in the browser: the help follows
    // the form all the same.
    int topic = 0;
    int page = 0;
    if (helpBar_ != nullptr && HelpTopicOf(&form, topic, page)) {
        helpBar_->ShowHelpFor(topic, page, false);
    }
}

bool CMainFrame::HelpTopicOf(QWidget* widget, int& topic, int& page) const
{
    constexpr int kStatusTopic = 707;
    constexpr int kSystemBrowserTopic = 719;
    for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<CHtmlHelpView*>(up) != nullptr || up == helpBar_) {
            return false;
        }
        if (auto* form = qobject_cast<jov::mfcext::mvc::CJOVFormView*>(up)) {
            topic = form->HelpTopic();
            page = form->HelpContext() != 0 ? form->HelpContext() : form->HelpTopic();
            return topic != 0;
        }
        // The System Browser has a page of its own; the status panes share theirs.
        if (up == systemBrowser_) {
            topic = page = kSystemBrowserTopic;
            return true;
        }
        if (up == driveStatus_ || up == eventActivity_ || up == eventCounters_) {
            topic = page = kStatusTopic;
            return true;
        }
        // A window of its own that is no form (the motion panel) names its topic on itself.
        if (const QVariant own = up->property(kHelpTopicProperty); own.isValid()) {
            topic = page = own.toInt();
            return topic != 0;
        }
    }
    return false;
}

void CMainFrame::ShowContextHelp()
{
    constexpr int kStepsTopic = 737;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* up = focus; up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<CHtmlHelpView*>(up) != nullptr) {
            return;
        }
    }
    int topic = kStepsTopic;
    int page = kStepsTopic;
    if (!HelpTopicOf(focus, topic, page)) {
        if (auto* form = ActiveFormView(); form != nullptr && form->HelpTopic() != 0) {
            topic = form->HelpTopic();
            page = form->HelpContext() != 0 ? form->HelpContext() : topic;
        }
    }
    helpBar_->ShowHelpFor(topic, page, true);
}

void CMainFrame::PostCommand(int commandId)
{
    QTimer::singleShot(0, this, [this, commandId] { OnCommand(commandId); });
}

bool CMainFrame::OpensView(int commandId, int& templateId) const
{
    for (const auto& [command, form] : kViewCommands) {
        if (command == commandId) {
            templateId = form;
            return true;
        }
    }
    if (commandId >= kSequenceFirst && commandId <= kSequenceLast) {
        templateId = 142;
        return true;
    }
    if (commandId >= kIndexFirst && commandId <= kIndexLast) {
        templateId = 669;
        return true;
    }
    return false;
}

void CMainFrame::SelectBrowserItemOfActiveForm()
{
    // The form still shown (the user kept it, answering Cancel): the browser points at it again,
    // not at the item that asked for another.
    const auto* view = ActiveFormView();
    if (view == nullptr || systemBrowser_ == nullptr)
        return;
    auto& tree = systemBrowser_->Tree();
    const auto opens = [this](const jov::mfcext::mvc::CWorkspaceObject* record) {
        int templateId = 0;
        if (record == nullptr || record->command <= 0)
            return 0;
        return OpensView(record->command, templateId) ? templateId : ChosenForm(GetSession(), record->command);
    };
    if (opens(jov::mfcext::mvc::CNavTree::RecordOf(tree.currentItem())) == view->TemplateId())
        return;
    for (const auto& record : tree.Records()) {
        if (opens(record.get()) != view->TemplateId())
            continue;
        if (QTreeWidgetItem* item = tree.ItemOf(record.get())) {
            tree.setCurrentItem(item);
            tree.scrollToItem(item);
            return;
        }
    }
}

bool CMainFrame::DeferWhileBusy(const std::function<void()>& command)
{
    // A shortcut or a posted command that comes while a long drive operation has the drive runs
    // once the operation has ended (the hot key's disable then reaches the drive at once).
    if (!jov::mfcext::mvc::BackgroundWork::IsRunning())
        return false;
    constexpr int kBusyRetryMs = 20;
    QTimer::singleShot(kBusyRetryMs, this, command);
    return true;
}

bool CMainFrame::RefuseUnderModalWindow(int commandId)
{
    // A mouse cannot reach the window behind a modal one, but a screen reader or a script can
    // press its toolbar buttons and menu items. The modal window is in the middle of its work on
    // the session and on the form that opened it (a disconnect would close that form, and with it
    // the window and its editors, while they are in use): the command is refused and said. The
    // commands that only stop the drive still reach it.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this || commandId == kEmergencyDisable || commandId == cmd::DisableDrive ||
        commandId == cmd::StopMotion)
        return false;
    const QString window =
        modal->windowTitle().isEmpty() ? tr("another window") : tr("the \"%1\" window").arg(modal->windowTitle());
    app_.DoMessageBox(tr("\"%1\" was not run: %2 is open. Close it first, then give the command again.")
                          .arg(CommandName(commandId), window),
                      QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

void CMainFrame::OnCommand(int commandId)
{
    if (DeferWhileBusy([this, commandId] { OnCommand(commandId); }))
        return;
    if (RefuseUnderModalWindow(commandId))
        return;
    // A command given in the window answers the start screen in its place.
    host_.CloseStartScreen();
    int templateId = 0;
    if (OpensView(commandId, templateId)) {
        // The index or sequence the command names, for the form it opens.
        if (commandId >= kIndexFirst && commandId <= kIndexLast)
            jov::mfcext::mvc::SetRequestedIndex(commandId - kIndexFirst);
        if (commandId >= kSequenceFirst && commandId <= kSequenceLast)
            jov::mfcext::mvc::SetRequestedSequence(commandId - kSequenceFirst);
        if (app_.OpenView(templateId) == nullptr)
            SelectBrowserItemOfActiveForm();
    } else if (const int chosen = ChosenForm(GetSession(), commandId); chosen != 0) {
        // Commutation starts from a clean slate: every form but the help closes first.
        if (commandId == kAutoCommCommand || commandId == cmd::ManualComm || commandId == kManualCommCommand2) {
            app_.CloseAllDocuments(QStringLiteral("Help"));
        }
        if (app_.OpenView(chosen) == nullptr)
            SelectBrowserItemOfActiveForm();
    } else if (commandId >= kProcessDataFirst && commandId <= kProcessDataLast) {
        if (const int form = ProcessDataForm(app_.CurrentFormSession(), commandId))
            app_.OpenView(form);
    } else if (commandId >= cmd::RecentFile1 && commandId <= cmd::RecentFile9) {
        app_.OpenRecentFile(commandId - cmd::RecentFile1);
    } else {
        switch (commandId) {
            case cmd::FileNew: host_.OnFileNew(); break;
            case cmd::FileOpen: host_.OnFileOpen(); break;
            case cmd::FileSave: host_.OnFileSave(); break;
            case cmd::FileSaveAs: host_.OnFileSaveAs(); break;
            case cmd::Connect: host_.OnConnectCommand(); break;
            case cmd::Disconnect:
            case cmd::StoreToDrive:
            case cmd::RestoreFromDrive:
            case cmd::ResetDrive:
            case cmd::FirmwareDownload: host_.OnSessionCommand(commandId); break;
            case cmd::AppExit: close(); break;
            case cmd::About: host_.OnAppAbout(); break;
            case cmd::AboutDrive: host_.OnAboutDrive(); break;
            case cmd::ManageMotorDatabase: host_.OnManageMotorDatabase(); break;
            case cmd::ApplyChanges:
                if (auto* view = ActiveFormView()) {
                    view->OnApplyChanges();
                }
                break;
            case cmd::LogFileLocation: {
                LogFileLocDlg dialog(app_, this);
                dialog.exec();
                break;
            }
            case cmd::MotorDbFileLocation: {
                MotorDbFileLocDlg dialog(app_, this);
                if (dialog.exec() == QDialog::Accepted) {
                    const QString path = dialog.Selected();
                    app_.GetAppConfig().SetMotorDbPath(path);
                    // The chosen file becomes the database at once: one that cannot be read is said now.
                    auto& database = persist::motordb::MotorDatabase::Instance();
                    database.Load(path.toStdString(), false);
                    if (database.IsDamaged())
                        app_.DoMessageBox(QStringLiteral("%1\n\nThe file is left as it is.")
                                              .arg(QString::fromStdString(database.GetDamage())),
                                          QMessageBox::Ok, QMessageBox::Warning);
                }
                break;
            }
            case cmd::CheckForUpdates: app_.GetAppConfig().ToggleUpdateCheck(); break;
            case cmd::EnableDrive:
            case cmd::DisableDrive:
            case cmd::StopMotion:
            case cmd::MotionReady:
            case cmd::SwitchConfigurations:
            case cmd::SwitchGains:
            case cmd::MotionEngineRun: RunDriveCommand(commandId); break;
            case kEmergencyDisable:
                if (!static_cast<PopupEscapeFilter*>(popupEscape_)->ClosedAPopup())
                    RunDriveCommand(commandId);
                break;
            case cmd::Help: ShowContextHelp(); break;
            case cmd::NextPane: FocusNextPane(true); break;
            case cmd::PreviousPane: FocusNextPane(false); break;
            case cmd::Multimeter: host_.OnMultimeter(); break;
            case cmd::MotionPanel: host_.OnMotionPanel(); break;
            case cmd::HotKeySettings: {
                const int access = GetSession() != nullptr ? GetSession()->GetAccessMode() : 3;
                CInhibitActionDialog dialog(*hotKey_, access, this);
                dialog.SetMessageBox([this](const QString& text, const QString&) {
                    app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
                });
                dialog.exec();
                break;
            }
            case cmd::CustomizeToolbars: CustomizeToolBars(); break;
            case cmd::SystemBrowser: ToggleDock(SystemBrowserPane); break;
            case cmd::StatusPanel: ToggleStatusPanes(); break;
            case cmd::EventActivity: ToggleFaultLogPane(EventActivityPane); break;
            case cmd::EventCounters: ToggleFaultLogPane(EventCountersPane); break;
            case cmd::CaptionBar: caption_->setVisible(!caption_->isVisible()); break;
            case cmd::ToolbarStandard: toolBars_[StandardBar]->setVisible(!toolBars_[StandardBar]->isVisible()); break;
            case cmd::ToolbarCommand: toolBars_[CommandBar]->setVisible(!toolBars_[CommandBar]->isVisible()); break;
            case cmd::ThemeClassic:
            case cmd::ThemeBlue:
            case cmd::ThemeBlack:
            case cmd::ThemeSilver:
            case cmd::ThemeAqua:
            case cmd::ThemeWindows7: ApplyTheme(commandId); break;
            case cmd::NewHorizontalTabGroup: NewTabGroup(Qt::Vertical); break;
            case cmd::NewVerticalTabGroup: NewTabGroup(Qt::Horizontal); break;
            case cmd::CloseAllWindows:
                if (app_.SaveAllModified()) {
                    app_.CloseAllDocuments();
                }
                break;
            case cmd::ResetWindowLayout: ResetWindowLayout(); break;
            case cmd::HiddenFeatures:
                host_.SetHiddenFeatures(1);
                ShowDiagnosticPanes();
                commanderTestPage_->setVisible(true);
                break;
            case cmd::CurrentLoopTest: app_.OpenView(jov::mfcext::mvc::form::kCurrentLoopTestPage); break;
            case cmd::AutoApply: app_.OnAutoApply(); break;
            case cmd::HelpBrowser: ToggleDock(HelpBrowserPane); break;
            default: app_.NotAvailable(tr("\"%1\"").arg(CommandName(commandId))); break;
        }
    }
    UpdateCommandStates();
}

QString CMainFrame::CommandName(int commandId) const
{
    if (const QAction* action = actions_.value(commandId); action != nullptr && !action->text().isEmpty()) {
        return action->text().remove(QLatin1Char('&'));
    }
    if (const auto* record = systemBrowser_->Tree().FindByCommand(commandId)) {
        return record->name;
    }
    return tr("Command %1").arg(commandId);
}

void CMainFrame::FocusNextPane(bool forward)
{
    if (QApplication::activeModalWidget() != nullptr)
        return;
    // The panes shown, in layout order; a tab of a docked group that is not in front is passed over.
    QList<QWidget*> order;
    const auto addDock = [&order, this](int id) {
        if (QDockWidget* pane = panes_.value(id); pane != nullptr && pane->isVisible() && pane->widget() != nullptr)
            order << pane->widget();
    };
    addDock(SystemBrowserPane);
    auto* form = qobject_cast<jov::mfcext::mvc::CJOVChildFrame*>(Tabs().ActiveFrame());
    if (form != nullptr && form->View() != nullptr)
        order << form->View();
    for (int id : {HelpBrowserPane, DriveStatusPane, EventActivityPane, EventCountersPane})
        addDock(id);
    if (order.isEmpty())
        return;
    const QWidget* focus = QApplication::focusWidget();
    qsizetype current = -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (focus != nullptr && (order[i] == focus || order[i]->isAncestorOf(focus)))
            current = i;
    }
    const qsizetype count = order.size();
    const qsizetype next = current < 0 ? (forward ? 0 : count - 1) : (current + (forward ? 1 : count - 1)) % count;
    QWidget* pane = order[next];
    pane->window()->activateWindow();
    // The pane's first field in its Tab order, else the pane itself.
    const auto takesTab = [](const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
    };
    QWidget* target = takesTab(pane) ? pane : nullptr;
    for (QWidget* step = pane->nextInFocusChain(); target == nullptr && step != pane; step = step->nextInFocusChain()) {
        if (pane->isAncestorOf(step) && takesTab(step))
            target = step;
    }
    (target != nullptr ? target : pane)->setFocus(Qt::TabFocusReason);
}

jov::mfcext::mvc::CJOVFormView* CMainFrame::ActiveFormView() const
{
    auto* active = qobject_cast<jov::mfcext::mvc::CJOVChildFrame*>(Tabs().ActiveFrame());
    return active != nullptr ? qobject_cast<jov::mfcext::mvc::CJOVFormView*>(active->View()) : nullptr;
}

void CMainFrame::UpdateCommandStates()
{
    // Commands that need a drive session stay disabled without one. The motor database is the
    // engineer's own file: it is managed with or without a drive.
    const bool session = GetSession() != nullptr;
    if (commanderTestPage_ != nullptr)
        commanderTestPage_->setEnabled(session);
    const QList<int> needSession = {
        cmd::ApplyChanges,     cmd::EnableDrive,         cmd::DisableDrive,
        cmd::MotionReady,      cmd::StopMotion,          cmd::SwitchConfigurations,
        cmd::SwitchGains,      cmd::Disconnect,          cmd::StoreToDrive,
        cmd::RestoreFromDrive, cmd::ResetDrive,          cmd::FirmwareDownload,
        cmd::AboutDrive,       cmd::MotionEngineRun,     cmd::Scope,
        cmd::Multimeter,       cmd::MotionPanel,         cmd::MotorDiagnostics,
        cmd::ManualComm,       cmd::AdvancedCommutation, cmd::HotKeySettings,
        cmd::UserUnits,        cmd::CurrentLoopTest,
    };
    for (int id : needSession) {
        actions_[id]->setEnabled(session);
    }
    actions_[cmd::CurrentLoopTest]->setVisible(host_.HiddenFeatures() != 0);
    for (int id : {cmd::Connect, cmd::Disconnect, cmd::StoreToDrive, cmd::RestoreFromDrive, cmd::ResetDrive,
                   cmd::FirmwareDownload}) {
        actions_[id]->setEnabled(host_.IsSessionCommandEnabled(id));
    }
    for (int id : {cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::FileSaveAs}) {
        actions_[id]->setEnabled(host_.IsFileCommandEnabled(id));
    }
    // Apply Changes belongs to the active form: enabled while it may edit and has changes.
    auto* form = ActiveFormView();
    actions_[cmd::ApplyChanges]->setEnabled(form != nullptr && form->CanApplyChanges());
    actions_[cmd::AutoApply]->setEnabled(app_.UpdateAutoApply());
    actions_[cmd::AutoApply]->setChecked(app_.IsAutoApply());

    // The drive commands follow the drive and the access the user chose.
    // One still on its way is not offered again until it lands.
    const DriveFacts facts = CurrentDriveFacts();
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        if (const auto state = DriveCommandState(it.key(), facts)) {
            const DriveCommandEntry* command = FindDriveCommand(it.key());
            const bool out = command != nullptr && commands_->IsOut(command->lane);
            it.value()->setEnabled(state->enabled && !out);
            if (it.value()->isCheckable()) {
                it.value()->setChecked(state->checked);
            }
        }
    }

    RetitleDriveCommands();

    const auto& config = app_.GetAppConfig();
    actions_[cmd::CheckForUpdates]->setChecked(config.UpdateCheckSetting() == 1);
    actions_[cmd::SystemBrowser]->setChecked(panes_[SystemBrowserPane]->isVisibleTo(this));
    actions_[cmd::StatusPanel]->setChecked(panes_[DriveStatusPane]->isVisibleTo(this) ||
                                           panes_[EventActivityPane]->isVisibleTo(this) ||
                                           panes_[EventCountersPane]->isVisibleTo(this));
    actions_[cmd::EventActivity]->setChecked(panes_[EventActivityPane]->isVisibleTo(this));
    actions_[cmd::EventCounters]->setChecked(panes_[EventCountersPane]->isVisibleTo(this));
    actions_[cmd::HelpBrowser]->setChecked(panes_[HelpBrowserPane]->isVisibleTo(this));
    actions_[cmd::CaptionBar]->setChecked(caption_->isVisibleTo(this));
    actions_[cmd::ToolbarStandard]->setChecked(toolBars_[StandardBar]->isVisibleTo(this));
    actions_[cmd::ToolbarCommand]->setChecked(toolBars_[CommandBar]->isVisibleTo(this));
    if (QAction* theme = actions_.value(theme_)) {
        theme->setChecked(true);
    }

    // A recent project opens whenever no drive is connected.
    recentMenu_->setEnabled(host_.IsFileCommandEnabled(cmd::FileOpen) && !app_.RecentFiles().Entries().isEmpty());
    QMdiSubWindow* active = Tabs().ActiveFrame();
    const int group = Tabs().GroupOf(active);
    const bool canSplit = group >= 0 && Tabs().Group(group)->subWindowList().size() > 1;
    actions_[cmd::NewHorizontalTabGroup]->setEnabled(canSplit);
    actions_[cmd::NewVerticalTabGroup]->setEnabled(canSplit);
    actions_[cmd::CloseAllWindows]->setEnabled(!app_.DocTemplates().OpenDocuments().isEmpty());
}

void CMainFrame::RetitleDriveCommands()
{
    // The command that the disable hot key runs names the key.
    const QString key = hotKey_ != nullptr ? hotKey_->CurrentText() : QString();
    const bool stops = hotKey_ != nullptr && hotKey_->Action() == GlobalHotKey::SoftwareStop;
    const auto title = [&key](const QString& text, bool named) {
        return named && !key.isEmpty() ? tr("%1 (%2)").arg(text, key) : text;
    };
    actions_[cmd::DisableDrive]->setText(title(tr("&Disable Drive"), !stops));
    actions_[cmd::StopMotion]->setText(title(tr("S&top Motion"), stops));
}

void CMainFrame::FillRecentFiles()
{
    recentMenu_->clear();
    const QStringList& entries = app_.RecentFiles().Entries();
    for (int i = 0; i < entries.size(); ++i) {
        const int id = cmd::RecentFile1 + i;
        QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(entries[i]));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void CMainFrame::ToggleDock(int paneId)
{
    QDockWidget* pane = panes_[paneId];
    pane->setVisible(!pane->isVisible());
}

void CMainFrame::ToggleFaultLogPane(int paneId)
{
    QDockWidget* pane = panes_[paneId];
    if (pane->isVisible()) {
        pane->hide();
        return;
    }
    // Shown as a tab of the Drive Status pane (where the diagnostic panes go), in front.
    QDockWidget* status = panes_[DriveStatusPane];
    if (status->isVisible() && !tabifiedDockWidgets(status).contains(pane)) {
        tabifyDockWidget(status, pane);
    }
    pane->show();
    pane->raise();
    FitStatusTabs();
}

void CMainFrame::MakeRoomFor(const QWidget& form)
{
    // On a small screen (a field laptop's 1024 x 600) two columns of panes leave a form such as
    // the scope too little room: the panes docked on the right join the left column as tabs, the
    // System Browser in front. Done once; the user may place them again.
    QDockWidget* browser = panes_.value(SystemBrowserPane);
    if (onePaneColumn_ || browser == nullptr || !browser->isVisible() || browser->isFloating() ||
        dockWidgetArea(browser) != Qt::LeftDockWidgetArea || form.minimumSizeHint().width() <= Tabs().width())
        return;
    for (int id : {DriveStatusPane, EventActivityPane, EventCountersPane, HelpBrowserPane}) {
        QDockWidget* pane = panes_.value(id);
        if (pane == nullptr || pane->isFloating() || dockWidgetArea(pane) != Qt::RightDockWidgetArea)
            continue;
        const bool shown = pane->isVisible();
        addDockWidget(Qt::LeftDockWidgetArea, pane);
        tabifyDockWidget(browser, pane);
        pane->setVisible(shown);
        onePaneColumn_ = true;
    }
    browser->raise();
    // Five tabs in one column: whole titles behind scroll buttons, not five cut to "S...".
    for (QTabBar* tabs : findChildren<QTabBar*>()) {
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(true);
    }
}

void CMainFrame::FitStatusTabs()
{
    // In one shared column the tabs scroll: whole titles for all five would take the form's room.
    if (onePaneColumn_)
        return;
    QDockWidget* status = panes_[DriveStatusPane];
    const QString title = status->windowTitle();
    for (const QTabBar* tabs : findChildren<QTabBar*>()) {
        int wanted = 0;
        bool statusTabs = false;
        for (int i = 0; i < tabs->count(); ++i) {
            statusTabs = statusTabs || tabs->tabText(i) == title;
            wanted += tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) +
                      tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        }
        // The tabs take the dock's width less its frame.
        wanted += 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth) + 4;
        if (statusTabs && tabs->isVisible() && status->width() < wanted) {
            resizeDocks({status}, {wanted}, Qt::Horizontal);
        }
    }
}

void CMainFrame::ToggleStatusPanes()
{
    const QList<QDockWidget*> status = {panes_[DriveStatusPane], panes_[EventActivityPane], panes_[EventCountersPane]};
    bool anyVisible = false;
    for (QDockWidget* pane : status) {
        anyVisible = anyVisible || pane->isVisible();
    }
    for (QDockWidget* pane : status) {
        pane->setVisible(!anyVisible);
    }
    if (!anyVisible) {
        panes_[DriveStatusPane]->raise();
    }
}

void CMainFrame::SetCaptionMessage(const QString& text)
{
    caption_->SetMessage(text);
}

void CMainFrame::UpdateIdleStatus()
{
    // A connected session shows its own caption (the session layer's); without one the program
    // says what it expects next.
    if (GetSession() == nullptr) {
        SetCaptionMessage(tr("Open an existing project file or connect to a drive."));
    }
}

void CMainFrame::ResetToolbars()
{
    const auto& config = app_.GetAppConfig();
    actions_[cmd::About]->setText(tr("&About %1...").arg(config.Product()));
    actions_[cmd::Help]->setText(tr("%1 %2 Help...").arg(config.Abbreviation(), config.Product()));
    UpdateCommandStates();
}

void CMainFrame::ShowDiagnosticPanes()
{
    QDockWidget* activity = panes_[EventActivityPane];
    if (activity->isVisible() || diagnosticPanesShown_) {
        return;
    }
    QDockWidget* status = panes_[DriveStatusPane];
    QDockWidget* counters = panes_[EventCountersPane];
    tabifyDockWidget(status, activity);
    tabifyDockWidget(status, counters);
    activity->show();
    counters->show();
    status->show();
    status->raise();
    FitStatusTabs();
    diagnosticPanesShown_ = true;
}

void CMainFrame::HideStatusPanes()
{
    panes_[DriveStatusPane]->hide();
    panes_[EventActivityPane]->hide();
    panes_[EventCountersPane]->hide();
}

void CMainFrame::HideSystemBrowser()
{
    panes_[SystemBrowserPane]->hide();
}

void CMainFrame::ApplyTheme(int themeCommand)
{
    const bool known = themeCommand == cmd::ThemeClassic || themeCommand == cmd::ThemeBlue ||
                       themeCommand == cmd::ThemeBlack || themeCommand == cmd::ThemeSilver ||
                       themeCommand == cmd::ThemeAqua || themeCommand == cmd::ThemeWindows7;
    if (!known) {
        jov::motion::drive::config::debugLog("Workspace/ApplicationLook names no theme; the default one is used\n");
        themeCommand = cmd::ThemeWindows7;
    }
    if (themeCommand == theme_) {
        return;
    }
    if (theme_ == 0 && themeCommand == cmd::ThemeWindows7) {
        // The desktop's own look is what the program starts with: nothing to re-polish.
        theme_ = themeCommand;
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (themeCommand == cmd::ThemeWindows7) {
        // The desktop's own look.
        QApplication::setStyle(QStyleFactory::create(defaultStyle_));
        QApplication::setPalette(defaultPalette_);
    } else {
        QApplication::setStyle(new ThemeStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        QApplication::setPalette(ThemePalette(themeCommand, QApplication::style()->standardPalette()));
    }
    // The icons keep the disabled pictures they made for the old colours until asked again.
    QPixmapCache::clear();
    QApplication::restoreOverrideCursor();
    theme_ = themeCommand;
    auto profile = jov::mfcext::mvc::UserProfile(app_.GetAppConfig().Company(), app_.GetAppConfig().Product());
    profile->setValue(QStringLiteral("Workspace/ApplicationLook"), theme_);
}

void CMainFrame::StopMonitoring()
{
    const QString givenUp = GiveUpOnSilentDrive();
    statusPanes_->StopMonitoring();
    lostRead_.Wait();
    commands_->Finish();
    UpdateCommandStates();
    TellGivenUp(givenUp);
}

void CMainFrame::LetGoOfSilentDrive()
{
    TellGivenUp(GiveUpOnSilentDrive());
}

void CMainFrame::TellGivenUp(const QString& givenUp)
{
    if (givenUp.isEmpty())
        return;
    // The window shows the closed link before it says why.
    ShowDisconnected();
    app_.DoMessageBox(givenUp, QMessageBox::Ok, QMessageBox::Warning);
}

QString CMainFrame::GiveUpOnSilentDrive()
{
    // A drive that answers takes a few milliseconds for a request, a slow serial line some tens:
    // what is out is waited for while the drive answers its requests, and given up once it has
    // answered none for this long.
    constexpr auto kAnswerWait = std::chrono::milliseconds(250);
    const auto running = [this] { return commands_->AnyRunning() || statusPanes_->ReadRunning(); };
    jov::mfcext::mvc::DriveSession* session = GetSession();
    auto* controller = session != nullptr ? session->GetDriveController() : nullptr;
    auto* connector =
        controller != nullptr ? controller->GetActiveConnector(drive::HostDriveSession::kSessionLink) : nullptr;
    auto* link = connector != nullptr ? session->GetLink(drive::HostDriveSession::kSessionLink) : nullptr;
    if (!running() || link == nullptr) {
        return {};
    }
    const std::shared_ptr<jov::motion::fieldbus::RequestWorker> worker = link->GetRequestQueue();
    const auto answered = [&worker] { return worker != nullptr ? worker->Answered() : 0u; };
    unsigned lastAnswered = answered();
    auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (const unsigned now = answered(); now != lastAnswered) {
            lastAnswered = now;
            deadline = std::chrono::steady_clock::now() + kAnswerWait;
        }
    }
    if (!running()) {
        return {};
    }
    QStringList commandsOut;
    bool stopOrDisable = false;
    for (int lane = 0; lane < DriveCommandRunner::kLanes; ++lane) {
        if (commands_->IsRunning(static_cast<DriveCommandRunner::Lane>(lane))) {
            commandsOut << QStringLiteral("\"%1\"").arg(DriveCommandName(laneCommands_[std::size_t(lane)]));
            stopOrDisable = stopOrDisable || lane != DriveCommandRunner::OtherLane;
        }
    }
    // Closing the link makes what is out give up after the attempt on the line, and nothing more
    // goes to the drive: it is not told that the host lets it go. The requests the close ends are
    // no second loss of the drive: the session does not say "Failed data exchange" for them, and
    // they have ended before the user is told what the close means.
    auto* host = dynamic_cast<drive::HostDriveSession*>(session);
    const bool lossNotices = host != nullptr && host->IsSDOErrorPolicyEnabled();
    if (lossNotices)
        host->enableSDOErrorPolicy(false);
    connector->Disconnect();
    statusPanes_->FinishRead();
    lostRead_.Wait();
    commands_->Finish();
    if (lossNotices)
        host->enableSDOErrorPolicy(true);
    session->LogActivity("The drive did not answer: the connection was closed without waiting for it.");
    QString text = tr("The drive does not answer: the connection to it was closed without waiting.");
    if (!commandsOut.isEmpty()) {
        text += tr("\n%1 did not reach the drive.").arg(commandsOut.join(tr(" and ")));
        if (stopOrDisable) {
            text += tr("\nThe motor may still be moving: stop it at the machine.");
        }
    }
    return text;
}

jov::mfcext::mvc::PendingRead CMainFrame::ReleaseDrive()
{
    // A drive command still out reaches the drive before the work that takes it, unless the drive
    // does not answer it: the work (a save of the project, say) then need not wait for it.
    const QString givenUp = GiveUpOnSilentDrive();
    lostRead_.Wait();
    jov::mfcext::mvc::PendingRead pending = commands_->Release(statusPanes_->ReleaseDrive());
    UpdateCommandStates();
    TellGivenUp(givenUp);
    return pending;
}

void CMainFrame::Monitor(bool on)
{
    statusPanes_->Monitor(on);
    ResetToolbars();
}

void CMainFrame::CreateDriveStatus()
{
    DriveStatusBar::Sources sources;
    sources.session = [this] { return GetSession(); };
    sources.hotKeyName = [this] { return hotKey_->StatusText(); };
    sources.hiddenFeatures = [this] { return host_.HiddenFeatures() != 0; };
    // The program file does not change while it runs: its date is read once, not on every tick.
    const QFileInfo program(app_.ExecutablePath());
    const QString buildDate =
        program.exists() ? QLocale::system().toString(program.lastModified(), QLocale::ShortFormat) : QString();
    sources.buildDate = [buildDate] { return buildDate; };
    statusPanes_ = new DriveStatusBar(*statusBar(), std::move(sources));
    connect(statusPanes_, &DriveStatusBar::DriveStatusUpdated, this, &CMainFrame::UpdateCommandStates);
    // The session may have replaced its transfer set (an upload does): the browser follows the new one.
    connect(statusPanes_, &DriveStatusBar::DriveStatusUpdated, this,
            [this] { systemBrowser_->FollowTransferSet(GetSession()); });
    // The caption takes the supervisor's state from the drive tick that just landed (its own read
    // would ask a drive that may not answer on this thread), and follows a drive lost between two.
    connect(statusPanes_, &DriveStatusBar::DriveStatusUpdated, this, [this] {
        jov::mfcext::mvc::DriveSession* session = GetSession();
        if (session != nullptr && session->IsConnected())
            caption_->Refresh(session, statusPanes_->Supervisor());
        else
            caption_->Refresh(session, {});
    });
    statusPanes_->ShowNotConnected();

    const auto& config = app_.GetAppConfig();
    hotKey_ = new GlobalHotKey(*this, config.Company(), config.Product(), [this] { OnHotKey(); });
    hotKey_->SetSharedNotice(
        [this](const QString& text) { app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Information); });
    hotKey_->Install();

    // A session's monitors poll while its drive is connected and runs its application.
    jov::mfcext::mvc::DriveStateNotifier::Instance().SetStateProbe(
        [](jov::mfcext::mvc::DriveSession& session) { return session.IsDriveReady(); });
}

DriveFacts CMainFrame::CurrentDriveFacts() const
{
    return drive_commands::ReadFacts(GetSession(), statusPanes_->SupervisorIdle(), statusPanes_->Engine());
}

void CMainFrame::UpdateDriveStatus()
{
    statusPanes_->UpdateDriveStatus();
}

void CMainFrame::RunDriveCommand(int commandId)
{
    jov::mfcext::mvc::DriveSession* session = GetSession();
    if (session == nullptr || !session->IsConnected()) {
        return;
    }
    // Only what the command's state allows runs; Esc disables whatever the panes show.
    if (const auto state = DriveCommandState(commandId, CurrentDriveFacts()); !state || !state->enabled) {
        return;
    }
    bool endProgramFirst = false;
    if (commandId == cmd::MotionReady || commandId == cmd::EnableDrive) {
        const std::optional<bool> end = EndActiveProgramFirst(commandId, *session);
        if (!end) {
            return;
        }
        endProgramFirst = *end;
    }
    StartDriveCommand(commandId, *session, endProgramFirst);
}

bool CMainFrame::StartDriveCommand(int commandId, jov::mfcext::mvc::DriveSession& session, bool endProgramFirst)
{
    const DriveCommandEntry* command = FindDriveCommand(commandId);
    // A second press while the first is on its way adds nothing.
    if (command == nullptr || commands_->IsOut(command->lane)) {
        return false;
    }
    // What a command needs of the drive model or its subscribers is taken here, on the model's
    // thread; the worker only exchanges with the drive.
    auto findings = std::make_shared<CommandFindings>();
    findings->endProgramFirst = endProgramFirst;
    std::optional<DriveCommandRunner::Work> work = command->prepare(session, findings);
    if (!work) {
        return false;
    }
    const bool started = commands_->Start(command->lane, std::move(*work), [this, commandId, findings](bool done) {
        DriveCommandLanded(commandId, done, *findings);
    });
    if (started) {
        laneCommands_[command->lane] = commandId;
    }
    UpdateCommandStates();
    return started;
}

std::optional<bool> CMainFrame::EndActiveProgramFirst(int commandId, jov::mfcext::mvc::DriveSession& session)
{
    // A program the engine still runs goes on moving the motor as soon as the drive may move it
    // again: the user decides whether it may, or has it ended first (with the bridge off or the
    // stop active nothing else can end it).
    const std::optional<QString> program = drive_commands::ActiveProgram(session);
    if (!program) {
        return false;
    }
    const QString text =
        tr("The motion engine's %1 is still active: it moves the motor again as soon as the drive is %2.\n\n"
           "Yes: end %1, then %3.\nNo: %3 and let %1 move the motor.\nCancel: leave the drive as it is.")
            .arg(*program, commandId == cmd::MotionReady ? tr("released from the stop") : tr("enabled"),
                 commandId == cmd::MotionReady ? tr("release the stop") : tr("enable the drive"));
    switch (app_.DoMessageBox(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning)) {
        case QMessageBox::Yes: return true;
        case QMessageBox::No: return false;
        default: return std::nullopt;
    }
}

void CMainFrame::DriveCommandLanded(int commandId, bool done, const CommandFindings& findings)
{
    UpdateCommandStates();
    jov::mfcext::mvc::DriveSession* session = GetSession();
    if (session != nullptr && session->IsConnected()) {
        statusPanes_->PollNow();
    }
    if (!done && findings.endProgramFirst && findings.programLeft && session != nullptr && session->IsConnected()) {
        app_.DoMessageBox(
            tr("The motion engine's program could not be ended: \"%1\" was not sent.").arg(DriveCommandName(commandId)),
            QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (done && findings.programLeft) {
        app_.DoMessageBox(tr("The motor is stopped, but the motion engine's program could not be ended: it may move "
                             "the motor again once the stop is released (Motion Ready).\nEnd it in the Sequences "
                             "view or switch the motion engine off."),
                          QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (done) {
        return;
    }
    QString text;
    if (commandId == cmd::MotionEngineRun) {
        text = findings.switchedOn ? tr("Could not switch the motion engine on.")
                                   : tr("Could not switch the motion engine off. It may still be executing a move.");
    } else if (session == nullptr || !session->IsConnected()) {
        // The failed exchange has disconnected and said so; this says what it means for the command.
        const DriveCommandEntry* command = FindDriveCommand(commandId);
        text = status_texts::CommandNotReached(DriveCommandName(commandId),
                                               command != nullptr && command->lane != DriveCommandRunner::OtherLane
                                                   ? status_texts::Unreached::StillMoving
                                                   : status_texts::Unreached::Harmless);
    } else {
        text = tr("The drive did not take \"%1\".").arg(DriveCommandName(commandId));
    }
    app_.DoMessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
}

void CMainFrame::OnHotKey()
{
    if (DeferWhileBusy([this] { OnHotKey(); }))
        return;
    // Sent to a connected drive whatever the bridge pane or a toolbar button last showed: what
    // they show may be two seconds old.
    jov::mfcext::mvc::DriveSession* session = GetSession();
    if (session == nullptr || !session->IsConnected()) {
        return;
    }
    StartDriveCommand(hotKey_->Action() == GlobalHotKey::SoftwareStop ? int(cmd::StopMotion) : int(kEmergencyDisable),
                      *session);
}

void CMainFrame::ResetWindowLayout()
{
    CJOVMainFrame::ResetWindowLayout();
    UpdateCommandStates();
}

bool CMainFrame::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(jov::mfcext::mvc::kAutoTuneItemEvent)) {
        const auto* message = static_cast<const jov::mfcext::mvc::FormEvent*>(event);
        systemBrowser_->Tree().OnAutoTuneItem(static_cast<int>(message->WParam()), message->LParam() != 0);
        return true;
    }
    return CJOVMainFrame::event(event);
}

void CMainFrame::ShowDisconnected()
{
    // A drive lost while a drive command or another window's read was out: the status read still
    // out may wait for the drive to its time-out, and is waited for before the session changes,
    // not here.
    lostRead_ = statusPanes_->ReleaseDrive();
    statusPanes_->ShowNotConnected();
    driveStatus_->StopMonitoring();
    caption_->Refresh(GetSession());
    UpdateCommandStates();
}

void CMainFrame::OnSessionChanged()
{
    // A status read or a drive command still out belongs to the session the frame leaves.
    statusPanes_->FinishRead();
    lostRead_.Wait();
    commands_->Finish();
    if (GetSession() != nullptr) {
        jov::mfcext::mvc::SessionManager::Instance().RegisterTracker(follower_.get());
    } else {
        jov::mfcext::mvc::SessionManager::Instance().UnregisterTracker(follower_.get());
    }
    driveStatus_->SetSession(GetSession());
    eventActivity_->SetSession(GetSession());
    eventCounters_->SetSession(GetSession());
    // A hidden pane reads the drive when it is brought into view, not on every session change.
    if (GetSession() != nullptr && GetSession()->IsConnected()) {
        if (eventCounters_->isVisible()) {
            eventCounters_->Refresh();
        }
        eventActivity_->Refresh();
    }
    systemBrowser_->WatchSession(GetSession());
    systemBrowser_->RebuildTree();
    if (GetSession() != nullptr) {
        auto model = GetSession()->GetDriveModel0();
        helpBar_->SetEtherCat(model != nullptr && model->GetProtocol().network.GetType() == 3);
        caption_->Refresh(GetSession());
    }
    UpdateIdleStatus();
    ResetToolbars();
}

}  // namespace jov::setup::qor
