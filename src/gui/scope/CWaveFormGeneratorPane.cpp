/*
 * Lets the user set up a test wave, start it on the drive and stop it again, and watches that the
 * drive still runs it. Edits go from the controls into a WaveFormGeneratorEditor, whose apply() is
 * called at a start and after edits to a running wave. The On/Off box itself holds the on state,
 * and ticks_, raised by a 500 ms timer, delays both a new start and the checks after one. OnTick()
 * asks the commander whether the wave runs, OnModeRead() judges what a poll read from the drive.
 * InitControls() must run before any editing: it creates the editor and starts both watchers.
 */
#include "gui/scope/CWaveFormGeneratorPane.h"

#include "control/commanders/DriveCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/resources/SupervisorState.h"
#include "framework/IFormSession.h"
#include "framework/LivePoll.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/scope/WaveFormGeneratorEditor.h"
#include "model/status/Waveform.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {

namespace transfer = motion::drive::transfer;
using Editor = WaveFormGeneratorEditor;
using motion::drive::model::status::Waveform;

namespace {

constexpr int kDigits = 12;
// Seven significant digits, right-aligned in 14 characters: 1234.56789 is formatted as 1234.568.
const char* const kRealFormat = "%14.7g";
constexpr std::array<int, 1> kConfigurationGroup{transfer::kDriveConfigurationGroup};

QPixmap Lamp(bool on)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it is cleared before the circle is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(on ? QColor(0, 200, 0) : QColor(110, 110, 110));
    // The circle runs from 1.5 to 14.5 and its one-pixel pen from 1 to 15, which centres it and
    // leaves a clear pixel on each side.
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pixmap;
}

}  // namespace

// Hears the drive configuration stored: the configuration in force may be another one now.
class CWaveFormGeneratorPane::ProjectUpdateSubscriber : public transfer::ITransferSubscriber {
public:
    explicit ProjectUpdateSubscriber(CWaveFormGeneratorPane* pane) : pane_(pane) {}
    bool OnTransferChanged(int /*groupId*/) override { return true; }
    bool OnTransferredToCache(int /*groupId*/) override
    {
        // A store may run on a worker: the pane reads the drive on its own thread.
        QMetaObject::invokeMethod(
            pane_.data(),
            [pane = pane_] {
                // The call is queued, so the pane may be gone when it runs; the captured QPointer
                // reads null then.
                if (pane)
                    pane->OnDriveConfigurationStored();
            },
            Qt::QueuedConnection);
        return true;
    }
    bool OnTransferredFromCache(int /*groupId*/) override { return true; }

private:
    QPointer<CWaveFormGeneratorPane> pane_;
};

CWaveFormGeneratorPane::CWaveFormGeneratorPane(QWidget* parent, mfcext::mvc::IFormSession& session)
    : CJOVEditPane(parent), session_(session), timer_(new QTimer(this))
{
    // Without a drive controller there is no commander, and IsConnected() stays false whatever the
    // session reports.
    if (session.GetDriveController())
        commander_ = std::make_unique<motion::host::control::WaveformCommander>(session.GetDriveController());
    // The controls exist from here on, so isOn() and OnDetached() can use the On/Off box even if
    // InitControls() has not run.
    BuildControls();
    connect(timer_, &QTimer::timeout, this, [this] { OnTick(); });
    // The first function runs before a read and picks the work, the second gets its outcome.
    // Polling begins in InitControls().
    modePoll_ = std::make_unique<mfcext::mvc::LivePoll>(
        kTickMs, [this] { return PrepareModeRead(); }, [this](bool succeeded) { OnModeRead(succeeded); });
}

CWaveFormGeneratorPane::~CWaveFormGeneratorPane()
{
    // In a destructor the call reaches this class's own OnDetached(), which does nothing if the
    // pane was detached before.
    OnDetached();
}

void CWaveFormGeneratorPane::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    // Its group's frame sets it off: no room above and below, where the scopes have none to spare.
    const QMargins margins = outer->contentsMargins();
    outer->setContentsMargins(margins.left(), 0, margins.right(), 0);
    auto* group = new QGroupBox(tr("Waveform Generator"));
    auto* grid = new QGridLayout(group);
    // Registers the control under its id, so that the rest of the class finds it through
    // Control(id), and hands it back for the layout.
    auto add = [this](int id, QWidget* control) {
        AddControl(id, control);
        return control;
    };
    auto label = [grid](int row, const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text);
        // The buddy makes the caption's & shortcut move the focus to the control beside it.
        caption->setBuddy(buddy);
        grid->addWidget(caption, row, 0);
    };
    auto* target = static_cast<QComboBox*>(add(IdTarget, new QComboBox));
    label(0, tr("&Target:"), target);
    grid->addWidget(target, 0, 1, 1, 3);
    auto* type = static_cast<QComboBox*>(add(IdType, new QComboBox));
    label(1, tr("T&ype:"), type);
    grid->addWidget(type, 1, 1, 1, 3);
    auto* frequency = add(IdFrequency, new QLineEdit);
    label(2, tr("&Freq:"), frequency);
    grid->addWidget(frequency, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Hz")), 2, 3);
    auto* amplitude = add(IdAmplitude, new QLineEdit);
    label(3, tr("&Ampl:"), amplitude);
    grid->addWidget(amplitude, 3, 1);
    auto* zero = static_cast<QPushButton*>(add(IdZeroAmplitude, new QPushButton(tr("0"))));
    zero->setToolTip(tr("Set the amplitude to zero"));
    grid->addWidget(zero, 3, 2);
    grid->addWidget(add(IdAmplitudeUnit, new QLabel(tr("Amps"))), 3, 3);
    auto* offset = add(IdOffset, new QLineEdit);
    label(4, tr("&Offset:"), offset);
    grid->addWidget(offset, 4, 1);
    auto* fromPosition = static_cast<QPushButton*>(add(IdOffsetFromPosition, new QPushButton(tr("="))));
    fromPosition->setToolTip(tr("Set the offset to the measured position"));
    grid->addWidget(fromPosition, 4, 2);
    grid->addWidget(add(IdOffsetUnit, new QLabel(tr("Amps"))), 4, 3);
    // The unit column keeps room for the units a target brings, so that choosing one does not
    // widen the pane and move the scope's plot.
    grid->setColumnMinimumWidth(3, QFontMetrics(font()).horizontalAdvance(QStringLiteral("Amps__")));
    auto* symmetry = add(IdDutyCycle, new QLineEdit);
    label(5, tr("&Sym:"), symmetry);
    grid->addWidget(symmetry, 5, 1, 1, 2);
    grid->addWidget(new QLabel(tr("%")), 5, 3);
    auto* onOff = static_cast<QCheckBox*>(add(IdOnOff, new QCheckBox(tr("On/Off"))));
    auto* icon = static_cast<QLabel*>(add(IdIcon, new QLabel));
    icon->setPixmap(Lamp(false));
    auto* switchRow = new QHBoxLayout;
    switchRow->addWidget(onOff);
    switchRow->addWidget(icon);
    switchRow->addStretch(1);
    grid->addLayout(switchRow, 6, 0, 1, 4);
    // Caps the two small buttons at the width of two letters plus 12 pixels, so that they stay
    // narrow beside their edit fields.
    for (QPushButton* button : {zero, fromPosition})
        button->setMaximumWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12);
    outer->addWidget(group);
    outer->addStretch(1);

    RegisterEditControls({IdFrequency, IdAmplitude, IdOffset, IdDutyCycle});
    RegisterControls({IdTarget, IdType, IdZeroAmplitude, IdOffsetFromPosition, IdOnOff});
    // activated and clicked report user actions, not changes made by code. FillCombos() can select
    // entries and SwitchOff() can clear the box without coming back into these handlers.
    connect(target, &QComboBox::activated, this, [this] { OnTargetChanged(); });
    connect(type, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(zero, &QPushButton::clicked, this, [this] { OnZeroAmplitude(); });
    connect(fromPosition, &QPushButton::clicked, this, [this] { OnOffsetFromPosition(); });
    connect(onOff, &QCheckBox::clicked, this, [this] { OnOnOff(); });
    // Ties each edit field to its editor parameter. The init captures copy id and control, because
    // a lambda cannot capture structured bindings by name in C++17.
    for (auto [id, control] : {std::pair{Editor::Frequency, IdFrequency}, std::pair{Editor::Amplitude, IdAmplitude},
                               std::pair{Editor::Offset, IdOffset}, std::pair{Editor::DutyCycle, IdDutyCycle}})
        Controls().BindCommit(control, [this, id = id, control = control] { CommitReal(id, control); });
}

WaveFormGeneratorEditor* CWaveFormGeneratorPane::editor() const
{
    // The cast holds because InitControls() installs this editor type. Before that the result is
    // null, which is why callers test it.
    return static_cast<WaveFormGeneratorEditor*>(GetEditor());
}

bool CWaveFormGeneratorPane::IsConnected() const
{
    return session_.IsConnected() && commander_ != nullptr;
}

bool CWaveFormGeneratorPane::HasFullAccess() const
{
    return session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
}

bool CWaveFormGeneratorPane::isOn() const
{
    return static_cast<QCheckBox*>(Control(IdOnOff))->isChecked();
}

void CWaveFormGeneratorPane::InitControls()
{
    // The editor comes first: ReadConfigurationIndex() stores the configuration in it and does
    // nothing without one. The combos are filled after that, since the configuration decides which
    // targets they offer.
    auto* waveEditor = new WaveFormGeneratorEditor(session_);
    SetEditor(waveEditor, true);
    waveEditor->initialize();
    if (IsConnected()) {
        if (motion::drive::transfer::TransferSet* set = commander_->GetTransferSet()) {
            // Kept for SwitchOn(), which notifies the set, and for OnDetached(), which has to
            // unsubscribe from the same set.
            transfers_ = set;
            subscriber_ = std::make_unique<ProjectUpdateSubscriber>(this);
            set->Subscribe(subscriber_.get(), kConfigurationGroup);
        }
        ReadConfigurationIndex();
    } else {
        SetEnabled(false);
    }
    FillCombos();
    // The pane opens with a DC wave on no target: amplitude and offset 0, symmetry 50 %, 1 Hz.
    waveEditor->setDoubleParam(Editor::Amplitude, 0.0);
    waveEditor->setDoubleParam(Editor::Offset, 0.0);
    waveEditor->setDoubleParam(Editor::DutyCycle, 50.0);
    waveEditor->setDoubleParam(Editor::Frequency, 1.0);
    waveEditor->setEnumParam(Editor::Target, Editor::NotConnected);
    waveEditor->setEnumParam(Editor::Type, Waveform::kDC);
    QString ignored;
    // Drops any message the defaults left in the editor, so that it does not turn up at the user's
    // first edit.
    waveEditor->takeMessage(ignored);
    // FillCombos() made its selection before the defaults were set, so both combos are selected
    // again.
    SelectEnumValue(Editor::Target, IdTarget);
    SelectEnumValue(Editor::Type, IdType);
    RefreshControls();
    timer_->start(kTickMs);
    modePoll_->Start();
}

void CWaveFormGeneratorPane::FillCombos()
{
    FillEnumCombo(Editor::Target, IdTarget, 0);
    FillEnumCombo(Editor::Type, IdType, 0);
    SelectEnumValue(Editor::Target, IdTarget);
    SelectEnumValue(Editor::Type, IdType);
}

void CWaveFormGeneratorPane::ReadConfigurationIndex()
{
    if (!commander_ || !editor())
        return;
    // Starts from the unread value, so that the index given to the editor is defined even where
    // the read does not fill it in.
    motion::host::ModeConfiguration configuration = motion::host::control::DriveCommander::kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    commander_->ReadSupervisorStatus(configuration, mode, status);
    editor()->setConfigurationIndex(configuration.f0);
}

void CWaveFormGeneratorPane::OnDriveConfigurationStored()
{
    // The index must be in the editor before the combos are filled, or they would offer the
    // targets of the previous configuration.
    ReadConfigurationIndex();
    FillCombos();
    RefreshControls();
}

void CWaveFormGeneratorPane::RefreshControls()
{
    if (!editor())
        return;
    for (auto [id, control] : {std::pair{Editor::Frequency, IdFrequency}, std::pair{Editor::Amplitude, IdAmplitude},
                               std::pair{Editor::Offset, IdOffset}, std::pair{Editor::DutyCycle, IdDutyCycle}})
        ShowDoubleValue(id, kDigits, kRealFormat, control);
    // Amplitude and offset share one unit, which the editor supplies.
    const QString unit = editor()->amplitudeUnit();
    Controls().SetControlText(IdAmplitudeUnit, unit);
    Controls().SetControlText(IdOffsetUnit, unit);
    EnableControls(true);
}

bool CWaveFormGeneratorPane::IsControlEnabled(int id)
{
    // The ids listed here depend on the connection, the access and the wave; labels and the lamp
    // fall to the default and stay enabled.
    switch (id) {
        case IdType:
        case IdTarget:
        case IdOnOff:
        case IdZeroAmplitude:
        case IdAmplitude:
        case IdDutyCycle:
        case IdOffset:
        case IdFrequency:
        case IdOffsetFromPosition: break;
        default: return true;
    }
    if (!IsConnected() || !HasFullAccess())
        return false;
    const Waveform* wave = editor() ? editor()->waveform() : nullptr;
    // True once there is a wave whose target is not 6. A shaped wave is also not DC, and
    // amplitude, frequency and symmetry need that. With a DC wave running, On/Off, the offset and
    // its button are enabled, while type, target, amplitude, frequency and symmetry are not.
    const bool w = wave && wave->GetTarget() != 6;
    const bool shaped = w && editor()->signalType() != Waveform::kDC;
    switch (id) {
        // The running wave is the type shown: another type waits until the generator is off.
        case IdType: return w && !isOn();
        case IdTarget: return !isOn();
        // A generator that is on can be switched off even if its wave no longer qualifies for a
        // start.
        case IdOnOff: return isOn() || w;
        case IdOffset:
        case IdOffsetFromPosition: return w;
        default: return shaped;
    }
}

void CWaveFormGeneratorPane::ShowIcon(bool on)
{
    static_cast<QLabel*>(Control(IdIcon))->setPixmap(Lamp(on));
}

void CWaveFormGeneratorPane::CommitReal(int id, int control)
{
    OnDoubleEditKillFocus(id, control);
    // Writes the value back into the field, so that it appears in the pane's number format instead
    // of as typed.
    ShowDoubleValue(id, kDigits, kRealFormat, control);
    ApplyWhenRunning();
}

void CWaveFormGeneratorPane::ApplyWhenRunning()
{
    // With the supervisor in another mode the new value just stays in the editor, and SwitchOn()
    // applies it at the next start.
    if (commander_ && editor() && commander_->IsSupervisorInMode1Or6())
        editor()->apply();
}

void CWaveFormGeneratorPane::OnTargetChanged()
{
    OnEnumSelChange(Editor::Target, IdTarget);
    // InitControls() disables the pane when there is no connection; choosing a target enables it
    // again before the controls are refreshed one by one.
    SetEnabled(true);
    RefreshControls();
}

void CWaveFormGeneratorPane::OnTypeChanged()
{
    OnEnumSelChange(Editor::Type, IdType);
    // The type decides whether amplitude, frequency and symmetry can be edited, so the enabling is
    // worked out again.
    if (editor() && editor()->waveform())
        RefreshControls();
}

void CWaveFormGeneratorPane::OnZeroAmplitude()
{
    if (!editor())
        return;
    editor()->setDoubleParam(Editor::Amplitude, 0.0);
    ShowDoubleValue(Editor::Amplitude, kDigits, kRealFormat, IdAmplitude);
    ApplyWhenRunning();
}

void CWaveFormGeneratorPane::OnOffsetFromPosition()
{
    if (!editor())
        return;
    const std::int32_t mode = editor()->operatingMode();
    // The measured position serves as offset in operating modes 3 and 4; in any other mode the
    // button sets the offset to 0.
    const double offset = (mode == 3 || mode == 4) ? editor()->measuredPositionInUserUnits() : 0.0;
    if (!editor()->setDoubleParam(Editor::Offset, offset))
        ShowEditorError(tr("Input Error"), IdOffset);
    // Shown after a refusal too, so that the field goes back to what the editor holds.
    ShowDoubleValue(Editor::Offset, kDigits, kRealFormat, IdOffset);
    ApplyWhenRunning();
}

void CWaveFormGeneratorPane::OnOnOff()
{
    // The click has already toggled the box, so isOn() is the state asked for. With ticks_ at 0 or
    // 1 a start is refused and goes to SwitchOff(), which under full access also begins the wait
    // anew. ticks_ starts at 2, so the first start needs no wait.
    if (isOn() && ticks_ > 1)
        SwitchOn();
    else
        SwitchOff();
}

void CWaveFormGeneratorPane::SwitchOn()
{
    auto* box = static_cast<QCheckBox*>(Control(IdOnOff));
    motion::host::control::MotionEngineCommander engine(session_.GetDriveController());
    engine.Release();
    // The motion engine must be idle after the release. Otherwise box and lamp go back to off, and
    // nothing has been sent for the wave.
    if (engine.GetMotionEngineState().state != 0) {
        mfcext::mvc::FormMessageBox(
            tr("Motion Engine is active.\nPlease de-active the Motion Engine before enabling the Waveform generator."),
            QMessageBox::Ok, QMessageBox::Critical);
        box->setChecked(false);
        ShowIcon(false);
        return;
    }
    // Keeps OnTick() from judging the supervisor mode in the middle of the start.
    timer_->stop();
    // Read before the test mode is stopped, because ActivateTestMode() below needs the state found
    // here.
    const bool bridgeOn = commander_->CanCommand();
    if (bridgeOn)
        commander_->StopTestMode(true);
    Control(IdType)->setEnabled(false);
    Control(IdTarget)->setEnabled(false);
    ShowIcon(true);
    // If the notification returns false, nothing is applied and ticks_ keeps its value. The next
    // tick then switches the generator off again unless the supervisor is in mode 1 or 6.
    if (IsConnected() && transfers_ && transfers_->NotifyChanged(transfer::kDriveConfigurationGroup)) {
        editor()->apply();
        // Gives the drive time to enter the test mode. The timer restarts below, so ticks_ is 1
        // after 500 ms and 2 after 1000 ms, and OnTick() first checks the mode at 1500 ms.
        ticks_ = 0;
        if (const Waveform* wave = editor()->waveform())
            commander_->ActivateTestMode(wave->GetTarget(), bridgeOn);
    }
    RefreshControls();
    timer_->start(kTickMs);
}

void CWaveFormGeneratorPane::SwitchOff()
{
    // A click within a second of the last start or stop leaves the generator off.
    static_cast<QCheckBox*>(Control(IdOnOff))->setChecked(false);
    // Taken before the stop, since both the stop and the message further down depend on the state
    // before it.
    const bool bridgeOn = commander_ && commander_->CanCommand();
    if (commander_)
        commander_->StopTestMode(bridgeOn);
    // The lamp says what the drive does, also while the box below waits.
    ShowIcon(false);
    // The event must come from new: postEvent() takes ownership and deletes it after delivery.
    if (QWidget* parent = parentWidget())
        QApplication::postEvent(parent, new mfcext::mvc::FormEvent(kGeneratorStoppedEvent, 1, 0));
    if (bridgeOn)
        mfcext::mvc::FormMessageBox(tr("The bridge has been disabled to prevent unexpected motion."));
    // Starts the wait for the next start. The timer runs on here, so the two ticks take between
    // half a second and a second.
    if (HasFullAccess())
        ticks_ = 0;
    RefreshControls();
}

void CWaveFormGeneratorPane::OnTick()
{
    // The tick that brings ticks_ to 2 returns as well; the mode is checked from the following
    // one.
    if (ticks_ < 2) {
        ++ticks_;
        return;
    }
    if (isOn() && commander_ && !commander_->IsSupervisorInMode1Or6())
        SwitchOff();
}

std::function<bool()> CWaveFormGeneratorPane::PrepareModeRead()
{
    // A wave this pane started, past the second the drive takes to run it.
    if (!isOn() || ticks_ < 2 || !IsConnected())
        return nullptr;
    motion::host::control::WaveformCommander* commander = commander_.get();
    // Captures the commander and the shared mode value instead of the pane, so the worker touches
    // no widget and the value lives as long as the read.
    return [commander, mode = driveMode_] {
        motion::host::ModeConfiguration configuration;
        std::uint16_t status = 0;
        return commander->ReadSupervisorStatus(configuration, *mode, status);
    };
}

void CWaveFormGeneratorPane::OnModeRead(bool succeeded)
{
    namespace supervisor = motion::host::supervisor;
    // The read was out for a while, so the box and ticks_ are tested again: the user may have
    // stopped or restarted the generator since. A failed read proves nothing and ends no wave.
    if (!succeeded || !isOn() || ticks_ < 2 || *driveMode_ == supervisor::kTestMode ||
        *driveMode_ == supervisor::kTestModeShaped)
        return;
    // The program still takes its wave for running: only the drive knows it does not.
    SwitchOff();
    mfcext::mvc::FormMessageBox(tr("The waveform generator is off: the drive runs no wave any more (it restarted, "
                                   "or left its test mode)."),
                                QMessageBox::Ok, QMessageBox::Warning);
}

void CWaveFormGeneratorPane::OnDetached()
{
    if (detached_)
        return;
    // Set before the work below, so that a second call, such as the destructor's, returns at once.
    detached_ = true;
    // Both watchers stop before the subscriber goes and the wave is ended, so neither starts a
    // check during the teardown.
    timer_->stop();
    modePoll_->Stop();
    if (transfers_ && subscriber_)
        transfers_->Unsubscribe(subscriber_.get());
    subscriber_.reset();
    // Whatever the session's access, a generator left running would keep exciting the loop.
    if (isOn())
        SwitchOff();
}

}  // namespace jov::setup::qor
