#include "app/frame/DriveStatusBar.h"

#include "app/frame/EventCategories.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "comm/IDriveConnector.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace jov::setup::qor {

using jov::mfcext::mvc::DriveSession;
namespace texts = status_texts;

namespace {

constexpr int kStatusPeriodMs = 3000;
constexpr int kDrivePeriodMs = 2000;
// The motion pane follows what the engine executes as closely as the Motion Panel and the
// Sequences view read it (every 300 ms), not a drive tick late: a short move shows too.
constexpr int kEnginePanePeriodMs = 250;
constexpr int kEngineSupervisor = jov::motion::host::supervisor::kMotionEngine;

}  // namespace

DriveStatusBar::DriveStatusBar(QStatusBar& bar, Sources sources)
    : QObject(&bar), bar_(bar), sources_(std::move(sources)), statusTimer_(new QTimer(this)),
      driveTimer_(new QTimer(this)), enginePaneTimer_(new QTimer(this))
{
    AddPane(MessagePane, QString(), false, 1)->setMinimumWidth(25);
    AddPane(MotionLabel, tr("Motion"), false);
    AddPane(MotionPane, tr("OFF"), true);
    AddPane(BridgeLabel, tr("Bridge | Action"), false);
    AddPane(BridgePane, texts::kBridgeDisabled, true);
    AddPane(ActionPane, texts::kActionBlank, true);
    AddPane(CommLabel, tr("Comm | Access"), false);
    AddPane(ConnectionPane, texts::kNotConnected, true);
    AddPane(AccessPane, QString(), true);
    const std::pair<int, texts::Pane> framed[] = {{MotionPane, texts::Pane::Motion},
                                                  {BridgePane, texts::Pane::Bridge},
                                                  {ActionPane, texts::Pane::Action},
                                                  {ConnectionPane, texts::Pane::Connection},
                                                  {AccessPane, texts::Pane::Access}};
    for (const auto& [id, texts] : framed)
        KeepWidthFor(*panes_[id], texts::PaneTexts(texts) << panes_[id]->text());
    statusTimer_->setInterval(kStatusPeriodMs);
    driveTimer_->setInterval(kDrivePeriodMs);
    connect(statusTimer_, &QTimer::timeout, this, [this] { Tick(StatusTimer); });
    connect(driveTimer_, &QTimer::timeout, this, [this] { Tick(DriveTimer); });
    enginePaneTimer_->setInterval(kEnginePanePeriodMs);
    connect(enginePaneTimer_, &QTimer::timeout, this, [this] { FollowEngine(); });
}

DriveStatusBar::~DriveStatusBar()
{
    // The reader uses the session and this bar: it ends before they go.
    FinishRead();
}

QLabel* DriveStatusBar::AddPane(int id, const QString& text, bool framed, int stretch)
{
    auto* pane = new QLabel(text);
    jov::mfcext::mvc::SetControlId(pane, id);
    pane->setObjectName(QStringLiteral("StatusPane%1").arg(id));
    if (framed) {
        pane->setFrameShape(QFrame::StyledPanel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAutoFillBackground(true);
    }
    pane->setTextFormat(Qt::PlainText);
    if (stretch > 0) {
        bar_.addWidget(pane, stretch);
    } else {
        bar_.addPermanentWidget(pane);
    }
    panes_.insert(id, pane);
    return pane;
}

void DriveStatusBar::KeepWidthFor(QLabel& pane, const QStringList& texts)
{
    // A width of its own for each pane, centred: the panes do not shift as their texts change, and
    // the message pane keeps the room they leave.
    const QFontMetrics metrics = pane.fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    pane.setAlignment(Qt::AlignCenter);
    pane.setFixedWidth(widest + 2 * pane.frameWidth() + 2 * metrics.averageCharWidth());
}

void DriveStatusBar::SetPane(int id, const QString& text, const QString& tip)
{
    QLabel* pane = panes_.value(id);
    if (pane->text().compare(text, Qt::CaseInsensitive) != 0 || pane->text() != text) {
        pane->setText(text);
    }
    if (pane->toolTip() != tip) {
        pane->setToolTip(tip);
    }
}

QColor DriveStatusBar::BridgeColour() const
{
    return panes_[BridgePane]->palette().color(QPalette::Window);
}

void DriveStatusBar::SetBridge(bool enabled)
{
    const texts::PaneText text = texts::BridgePane(enabled);
    QLabel* pane = panes_[BridgePane];
    bridgeShownEnabled_ = enabled;
    if (pane->text().compare(text.text, Qt::CaseInsensitive) == 0) {
        return;
    }
    pane->setText(text.text);
    pane->setToolTip(text.tip);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, enabled ? texts::kEnabledColour : texts::kDisabledColour);
    palette.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : QColor(Qt::white));
    pane->setPalette(palette);
    pane->repaint();
}

void DriveStatusBar::Monitor(bool on)
{
    if (!on) {
        ShowNotConnected();
        // A drive in its boot loader is connected, though nothing of it is polled.
        if (DriveSession* session = sources_.session(); session != nullptr && session->IsConnected())
            UpdateConnectionPanes(*session);
        return;
    }
    if (!statusTimer_->isActive()) {
        statusTimer_->start();
    }
    if (!driveTimer_->isActive()) {
        driveTimer_->start();
        enginePaneTimer_->start();
        // A drive just connected is shown so at once, not after the first period: the link and
        // the access need no read, and the drive's state is read on the next turn of the loop.
        if (DriveSession* session = sources_.session(); session != nullptr && session->IsConnected()) {
            UpdateConnectionPanes(*session);
            Q_EMIT DriveStatusUpdated();
        }
        QTimer::singleShot(0, this, [this] {
            if (driveTimer_->isActive())
                Tick(DriveTimer);
        });
    }
}

void DriveStatusBar::StopMonitoring()
{
    driveTimer_->stop();
    enginePaneTimer_->stop();
    statusTimer_->stop();
    FinishRead();
}

jov::mfcext::mvc::PendingRead DriveStatusBar::ReleaseDrive()
{
    driveTimer_->stop();
    enginePaneTimer_->stop();
    statusTimer_->stop();
    // Its landing, still queued, finds no read out and is dropped.
    readOut_ = false;
    readSession_ = nullptr;
    pollAgain_ = false;
    return jov::mfcext::mvc::PendingRead(std::move(reader_));
}

void DriveStatusBar::FinishRead()
{
    if (reader_.joinable()) {
        reader_.join();
    }
    // Its landing, still queued, finds no read out and is dropped.
    readOut_ = false;
    readSession_ = nullptr;
    pollAgain_ = false;
}

void DriveStatusBar::PollNow()
{
    if (readOut_) {
        pollAgain_ = true;
        return;
    }
    if (driveTimer_->isActive())
        Tick(DriveTimer);
}

bool DriveStatusBar::IsPolling(int timerId) const
{
    return timerId == StatusTimer ? statusTimer_->isActive() : timerId == DriveTimer && driveTimer_->isActive();
}

void DriveStatusBar::Tick(int timerId)
{
    // A tick that re-enters through a progress window's event loop is skipped; both timers run on
    // the user-interface thread, so a flag is enough.
    bool& ticking = timerId == StatusTimer ? statusTicking_ : driveTicking_;
    // A long drive operation running off this thread has the drive and its cache meanwhile; a
    // read still out is waited for, not stacked.
    if (ticking || readOut_ || jov::mfcext::mvc::BackgroundWork::IsRunning()) {
        return;
    }
    const QScopedValueRollback<bool> inTick(ticking, true);
    DriveSession* session = sources_.session();
    if (session == nullptr || !session->IsConnected()) {
        (timerId == StatusTimer ? statusTimer_ : driveTimer_)->stop();
        if (timerId == DriveTimer) {
            enginePaneTimer_->stop();
            ShowNotConnected();
            Q_EMIT DriveStatusUpdated();
        }
        return;
    }
    if (timerId == StatusTimer) {
        UpdateMessagePane();
    } else {
        StartRead(*session);
    }
}

void DriveStatusBar::StartRead(DriveSession& session)
{
    FinishRead();
    readOut_ = true;
    readEnded_ = false;
    readSession_ = &session;
    const unsigned read = ++readCount_;
    auto* engine = EngineOf(session);
    // What the engine's queries evaluate of the drive model is copied for the worker here.
    if (engine != nullptr)
        engine->TakeModel();
    reader_ = std::thread([this, &session, read, engine] {
        DriveReading reading;
        try {
            reading = ReadDrive(session, engine);
        } catch (...) {
            // A thread must not end by an exception; the read failed.
            reading = DriveReading();
        }
        readEnded_ = true;
        landings_.Post([this, read, reading] { Land(read, reading); });
    });
}

void DriveStatusBar::Land(unsigned read, const DriveReading& reading)
{
    // Dropped by FinishRead, or a later read is out.
    if (!readOut_ || read != readCount_) {
        return;
    }
    reader_.join();
    readOut_ = false;
    DriveSession* session = std::exchange(readSession_, nullptr);
    // The window moved to another session meanwhile, or the failed read disconnected.
    if (session != sources_.session() || !session->IsConnected()) {
        pollAgain_ = false;
        return;
    }
    ShowReading(*session, reading);
    if (std::exchange(pollAgain_, false))
        PollNow();
}

jov::motion::host::control::MotionEngineCommander* DriveStatusBar::EngineOf(DriveSession& session)
{
    return drive_commands::EngineLicensed(session) ? session.GetMotionEngineCommander() : nullptr;
}

DriveStatusBar::DriveReading DriveStatusBar::ReadDrive(DriveSession& session,
                                                       jov::motion::host::control::MotionEngineCommander* engine)
{
    DriveReading reading;
    reading.eventsRead = drive_commands::ReadEvents(session);
    reading.supervisor = drive_commands::ReadSupervisor(session);
    if (engine != nullptr) {
        reading.engine = drive_commands::ReadEngine(session, *engine);
    }
    return reading;
}

void DriveStatusBar::UpdateDriveStatus()
{
    FinishRead();
    DriveSession* session = sources_.session();
    if (session == nullptr || !session->IsConnected()) {
        ShowNotConnected();
        Q_EMIT DriveStatusUpdated();
        return;
    }
    ShowReading(*session, ReadDrive(*session, EngineOf(*session)));
}

void DriveStatusBar::ShowReading(DriveSession& session, const DriveReading& reading)
{
    UpdateConnectionPanes(session);
    if (reading.eventsRead) {
        drive_commands::TakeEvents(session);
    }
    if (auto* transfers = session.GetTransferSet(); transfers != nullptr && reading.eventsRead) {
        // The actions as the cache holds them now: an events form or a loaded project may have
        // changed them since the drive was read. Only the drive's copy is refreshed; a form's
        // edits in progress stay as they are.
        transfers->TransferFromCache(jov::motion::drive::transfer::kEventActionsGroup, 0);
    }
    if (auto model = session.GetDriveModel0(); model != nullptr && reading.eventsRead && session.GetTransferSet()) {
        const jov::motion::drive::model::Events events = session.GetTransferSet()->CopyEvents(0);
        SetBridge(events.At(kBridgeActiveEvent).active);
        const texts::PaneText action = texts::ActionPane(events, model->GetStatus().eventActions);
        SetPane(ActionPane, action.text, action.tip);
    }
    engine_ = reading.engine;
    if (engine_.read) {
        drive_commands::TakeEngineState(session);
    }
    UpdateMotionPane(session, reading.supervisor);
    Q_EMIT DriveStatusUpdated();
}

void DriveStatusBar::UpdateConnectionPanes(DriveSession& session)
{
    auto* controller = session.GetDriveController();
    auto* connector =
        controller != nullptr ? controller->GetActiveConnector(drive::HostDriveSession::kSessionLink) : nullptr;
    // Without the connector's channel the pane keeps the tip it has.
    const QString tip = connector != nullptr && connector->GetChannel() != nullptr
                            ? texts::ConnectionTip(*connector->GetChannel(), connector->GetNodeAddress(), QString())
                            : panes_[ConnectionPane]->toolTip();
    SetPane(ConnectionPane, texts::kConnected, tip);
    const texts::PaneText access = texts::AccessPane(session.GetAccessMode());
    SetPane(AccessPane, access.text, access.tip);
}

void DriveStatusBar::UpdateMotionPane(DriveSession& session, const drive_commands::SupervisorReading& reading)
{
    auto* link = session.GetLink(drive::HostDriveSession::kSessionLink);
    if (link == nullptr || !reading.read) {
        return;
    }
    supervisor_ = reading;
    supervisorIdle_ = reading.status == 0;
    ShowMotion(session, reading.configuration.f0, link->GetOwner()->GetSupervisorState().driveMode);
}

void DriveStatusBar::ShowMotion(DriveSession& session, int configuration, int supervisor)
{
    // What the engine executes changes the pane too: a start or the end of a move leaves the
    // supervisor as it was.
    texts::EngineActivity activity;
    if (auto* transfers = session.GetTransferSet(); transfers != nullptr && supervisor == kEngineSupervisor) {
        const jov::motion::drive::model::SequenceStatus status = transfers->CopyEngineState(0);
        activity = {status.IsExecuting(), status.statusWord1, status.statusWord2, status.IsStepping(),
                    StoredStartOf(session)};
    }
    engineReady_ = supervisor == kEngineSupervisor && !activity.executing;
    if (motionShown_ && configuration == lastConfiguration_ && supervisor == lastSupervisor_ &&
        activity == lastEngine_) {
        return;
    }
    motionShown_ = true;
    lastConfiguration_ = configuration;
    lastSupervisor_ = supervisor;
    lastEngine_ = activity;
    const texts::PaneText motion = texts::MotionPane(configuration, supervisor, false, activity);
    SetPane(MotionPane, motion.text, motion.tip);
}

texts::StoredStart DriveStatusBar::StoredStartOf(DriveSession& session)
{
    using Stored = jov::motion::host::control::MotionEngineCommander::StoredItem;
    auto* engine = EngineOf(session);
    switch (engine != nullptr ? engine->LastStoredItemRun() : Stored::None) {
        case Stored::Home: return texts::StoredStart::Home;
        case Stored::Move: return texts::StoredStart::Move;
        case Stored::None: break;
    }
    return texts::StoredStart::None;
}

void DriveStatusBar::FollowEngine()
{
    // Between drive ticks only the engine's state as the motion forms last read it is taken: the
    // supervisor and the configuration stay as the last tick read them.
    DriveSession* session = sources_.session();
    if (!motionShown_ || lastSupervisor_ != kEngineSupervisor || session == nullptr || !session->IsConnected() ||
        jov::mfcext::mvc::BackgroundWork::IsRunning())
        return;
    ShowMotion(*session, lastConfiguration_, lastSupervisor_);
}

void DriveStatusBar::UpdateMessagePane()
{
    QLabel* pane = panes_[MessagePane];
    const QString next =
        texts::NextMessage(pane->text(), sources_.hotKeyName(), sources_.hiddenFeatures(), sources_.buildDate());
    if (next != pane->text()) {
        pane->setText(next);
    }
}

void DriveStatusBar::ShowNotConnected()
{
    SetPane(ConnectionPane, texts::kNotConnected, tr("Not Connected"));
    QLabel* bridge = panes_[BridgePane];
    bridge->setText(texts::kBridgeBlank);
    bridge->setToolTip(QString());
    bridge->setPalette(bar_.palette());
    bridgeShownEnabled_ = false;
    supervisorIdle_ = false;
    supervisor_ = {};
    engine_ = {};
    engineReady_ = false;
    motionShown_ = false;
    SetPane(ActionPane, texts::kActionBlank, QString());
    SetPane(AccessPane, QString(), QString());
    SetPane(MotionPane, tr("OFF"), QString());
    bar_.repaint();
}

}  // namespace jov::setup::qor
