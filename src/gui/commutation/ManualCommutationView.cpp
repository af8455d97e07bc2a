#include "gui/commutation/ManualCommutationView.h"

#include "control/commanders/commutation/ManualCommCommander.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/CommutationFormValues.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/status/ScopeAcquisition.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using MCC = ManualCommutationController;
using mfcext::mvc::FormMessageBox;
using ManualView = CManualCommutationView;

constexpr const char* kDoubleFormat = "%.3g";
constexpr int kDoubleDigits = 3;

// The three patterns the configured Hall sequence is made of.
const ManualView::Bands kBandX{{0, 180}};
const ManualView::Bands kBandY{{120, 300}};
const ManualView::Bands kBandZ{{0, 60}, {240, 360}};
const ManualView::Arcs kArcX{{0, 180}};
const ManualView::Arcs kArcY{{120, 180}};
const ManualView::Arcs kArcZ{{240, 180}};

QLabel* AddRow(QGridLayout* grid, int row, const QString& label, QWidget* field, const QString& units)
{
    auto* name = new QLabel(label);
    name->setBuddy(field);
    grid->addWidget(name, row, 0);
    grid->addWidget(field, row, 1);
    auto* unitLabel = new QLabel(units);
    grid->addWidget(unitLabel, row, 2);
    return unitLabel;
}

}  // namespace

// --- press-and-hold button

CManualCommButton::CManualCommButton(const QString& text, ManualCommButtonCallbacks* callbacks, int buttonId,
                                     QWidget* parent)
    : QPushButton(text, parent), callbacks_(callbacks), buttonId_(buttonId)
{
    setAutoDefault(false);
    connect(this, &QPushButton::pressed, this, [this] {
        window()->installEventFilter(this);
        callbacks_->OnButtonPressed(buttonId_);
    });
    connect(this, &QPushButton::released, this, [this] {
        window()->removeEventFilter(this);
        callbacks_->OnButtonReleased();
    });
}

void CManualCommButton::LetGo()
{
    window()->removeEventFilter(this);
    if (!isDown())
        return;
    // Not down any more, the mouse's own release later reports nothing.
    setDown(false);
    callbacks_->OnButtonReleased();
}

void CManualCommButton::focusOutEvent(QFocusEvent* event)
{
    LetGo();
    QPushButton::focusOutEvent(event);
}

bool CManualCommButton::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == window() && (type == QEvent::WindowDeactivate || type == QEvent::Leave || type == QEvent::Hide))
        LetGo();
    return QPushButton::eventFilter(watched, event);
}

// --- legend line

HallLegendLine::HallLegendLine(QRgb colour, bool dashed, QWidget* parent)
    : QWidget(parent), colour_(colour), dashed_(dashed)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HallLegendLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(colour_), 3, dashed_ ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
    const int y = height() / 2;
    painter.drawLine(2, y, width() - 2, y);
}

// --- free functions

ManualMoveReadiness ReadinessOf(const std::vector<std::int32_t>& activeEvents)
{
    if (activeEvents.empty())
        return ManualMoveReadiness::Ready;
    if (activeEvents.size() == 1 && activeEvents.front() == kDisabledEvent)
        return ManualMoveReadiness::Disabled;
    return ManualMoveReadiness::Inhibited;
}

bool ConfirmReadiness(ManualMoveReadiness readiness)
{
    switch (readiness) {
        case ManualMoveReadiness::Ready: return true;
        case ManualMoveReadiness::Disabled:
            return FormMessageBox(
                       QStringLiteral("The Drive is Disabled. The Drive must be Enabled for ManualComm.\nClick "
                                      "OK to Enable the Drive and to proceed with ManualComm."),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
                       QStringLiteral("ManualComm:Required changes")) == QMessageBox::Ok;
        case ManualMoveReadiness::Inhibited: break;
    }
    FormMessageBox(QStringLiteral("The drive's bridge is disabled due to one or more bridge-inhibiting "
                                  "events.\nClear all bridge-inhibiting events before proceeding."),
                   QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

void ChangeSignalUse(mfcext::mvc::IFormSession* session, std::initializer_list<int> signals, bool up)
{
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    if (reference == nullptr)
        return;
    for (const int signal : signals)
        reference->GetStatus().signalTable.At(static_cast<std::size_t>(signal)).ChangeUseCount(up);
}

QString PositionText(double counts)
{
    const int digits = counts == 0 ? 1 : static_cast<int>(std::trunc(std::log10(std::fabs(counts)))) + 1;
    QString text;
    mfcext::mvc::NumberFormatter::Instance().FormatSignificant(counts, std::max(digits, 1), text);
    return text;
}

ManualView::Pattern ManualView::PatternOf(int sequence)
{
    switch (sequence) {
        case 1: return {{kBandX, kBandZ, kBandY}, {kArcX, kArcZ, kArcY}};
        case 2: return {{kBandZ, kBandX, kBandY}, {kArcZ, kArcX, kArcY}};
        case 3: return {{kBandZ, kBandY, kBandX}, {kArcZ, kArcY, kArcX}};
        case 4: return {{kBandY, kBandX, kBandZ}, {kArcY, kArcX, kArcZ}};
        case 5: return {{kBandY, kBandZ, kBandX}, {kArcY, kArcZ, kArcX}};
        default: return {{kBandX, kBandY, kBandZ}, {kArcX, kArcY, kArcZ}};
    }
}

// --- view

ManualCommLayout BuildManualCommLayout(QWidget* form, ManualCommButtonCallbacks* callbacks,
                                       const std::function<void(int, QWidget*)>& add,
                                       const std::function<QLineEdit*(QWidget*)>& makeEdit)
{
    ManualCommLayout layout;
    auto* outer = new QHBoxLayout(form);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    auto* parameters = new QGroupBox(QStringLiteral("Drive Parameters"), form);
    auto* parameterGrid = new QGridLayout(parameters);
    layout.direction = new QComboBox(parameters);
    layout.sequence = new QComboBox(parameters);
    layout.offset = makeEdit(parameters);
    AddRow(parameterGrid, 0, QStringLiteral("Encoder &Direction:"), layout.direction, QString());
    AddRow(parameterGrid, 1, QStringLiteral("&Commutation:"), layout.sequence, QString());
    AddRow(parameterGrid, 2, QStringLiteral("&Offset:"), layout.offset, QStringLiteral("Degrees"));
    parameterGrid->setColumnStretch(1, 1);
    left->addWidget(parameters);

    auto* procedure = new QGroupBox(QStringLiteral("Procedure Settings and Status"), form);
    auto* procedureGrid = new QGridLayout(procedure);
    layout.rate = makeEdit(procedure);
    layout.current = makeEdit(procedure);
    AddRow(procedureGrid, 0, QStringLiteral("&Rate:"), layout.rate, QStringLiteral("Degrees/s"));
    AddRow(procedureGrid, 1, QStringLiteral("C&urrent:"), layout.current, QStringLiteral("Amps"));
    layout.progress = new QProgressBar(procedure);
    layout.progress->setRange(0, 105);
    layout.progress->setTextVisible(false);
    layout.currentText = new QLabel(QStringLiteral("0"), procedure);
    layout.currentText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("0"), procedure));
    bar->addWidget(layout.progress, 1);
    bar->addWidget(layout.currentText);
    procedureGrid->addLayout(bar, 2, 0, 1, 3);
    layout.angle = new QLineEdit(procedure);
    layout.angle->setEnabled(false);
    layout.position = new QLineEdit(procedure);
    layout.position->setEnabled(false);
    AddRow(procedureGrid, 3, QStringLiteral("Phase Angle:"), layout.angle, QStringLiteral("Degrees"));
    AddRow(procedureGrid, 4, QStringLiteral("Position:"), layout.position, QStringLiteral("Counts"));
    layout.reset = new QPushButton(QStringLiteral("Reset &Position"), procedure);
    layout.reset->setAutoDefault(false);
    procedureGrid->addWidget(layout.reset, 5, 1);
    layout.moveNegative = new CManualCommButton(QStringLiteral("Move &Negative"), callbacks, 1, procedure);
    layout.movePositive = new CManualCommButton(QStringLiteral("Move Po&sitive"), callbacks, 0, procedure);
    layout.moveNegative->setEnabled(false);
    layout.movePositive->setEnabled(false);
    auto* moves = new QHBoxLayout;
    moves->addWidget(layout.moveNegative);
    moves->addWidget(layout.movePositive);
    procedureGrid->addLayout(moves, 6, 0, 1, 3);
    procedureGrid->setColumnStretch(1, 1);
    left->addWidget(procedure);
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto* measurement = new QGroupBox(QStringLiteral("Measurement"), form);
    auto* measurementLayout = new QVBoxLayout(measurement);
    layout.dial = new CPhaseHallsStateCtrl(measurement);
    measurementLayout->addWidget(layout.dial, 1);
    right->addWidget(measurement, 1);

    auto* legend = new QGroupBox(QStringLiteral("Legend"), form);
    auto* legendGrid = new QGridLayout(legend);
    legendGrid->addWidget(new QLabel(QStringLiteral("Configured"), legend), 0, 1);
    legendGrid->addWidget(new QLabel(QStringLiteral("Measured"), legend), 0, 2);
    // The dial draws C, B and A as its first, second and third signal.
    const struct {
        int id;
        const char* name;
        int signal;
    } rows[] = {{ManualView::IdLegendA, "A", 2}, {ManualView::IdLegendB, "B", 1}, {ManualView::IdLegendC, "C", 0}};
    int row = 1;
    for (const auto& legendRow : rows) {
        auto* name = new QLabel(QString::fromLatin1(legendRow.name), legend);
        add(legendRow.id, name);
        const QRgb colour = CPhaseHallsStateCtrl::kColours[static_cast<std::size_t>(legendRow.signal)];
        legendGrid->addWidget(name, row, 0);
        legendGrid->addWidget(new HallLegendLine(colour, true, legend), row, 1);
        legendGrid->addWidget(new HallLegendLine(colour, false, legend), row, 2);
        ++row;
    }
    legendGrid->setColumnStretch(3, 1);
    right->addWidget(legend);

    add(ManualView::IdDirection, layout.direction);
    add(ManualView::IdSequence, layout.sequence);
    add(ManualView::IdOffset, layout.offset);
    add(ManualView::IdRate, layout.rate);
    add(ManualView::IdCurrent, layout.current);
    add(ManualView::IdCurrentText, layout.currentText);
    add(ManualView::IdProgress, layout.progress);
    add(ManualView::IdPhaseAngle, layout.angle);
    add(ManualView::IdPosition, layout.position);
    add(ManualView::IdResetPosition, layout.reset);
    add(ManualView::IdMoveNegative, layout.moveNegative);
    add(ManualView::IdMovePositive, layout.movePositive);
    add(ManualView::IdDial, layout.dial);
    return layout;
}

CManualCommutationView::CManualCommutationView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent), statusTimer_(new QTimer(this)), angleTimer_(new QTimer(this)),
      settleTimer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("ManualComm"));
    const ManualCommLayout layout = BuildManualCommLayout(
        this, this, [this](int id, QWidget* control) { AddControl(id, control); },
        [](QWidget* parent) { return new QLineEdit(parent); });
    dial_ = layout.dial;
    progress_ = layout.progress;
    currentText_ = layout.currentText;
    movePositive_ = layout.movePositive;
    moveNegative_ = layout.moveNegative;
    auto* direction = layout.direction;
    auto* sequence = layout.sequence;
    auto* reset = layout.reset;
    RegisterEditControls({IdOffset, IdCurrent, IdRate});
    RegisterControls({IdDirection, IdSequence, IdMoveNegative, IdResetPosition, IdMovePositive});

    Controls().BindCommit(IdOffset, [this] {
        OnDoubleEditKillFocus(MCC::kOffset, IdOffset);
        ShowOffset();
        DrawConfigured(true);
    });
    Controls().BindCommit(IdCurrent, [this] {
        OnDoubleEditKillFocus(MCC::kCurrent, IdCurrent);
        ShowCurrent();
    });
    Controls().BindCommit(IdRate, [this] {
        OnDoubleEditKillFocus(MCC::kRate, IdRate);
        ShowRate();
    });
    connect(direction, &QComboBox::activated, this, [this] { OnEnumSelChange(MCC::kDirection, IdDirection); });
    connect(sequence, &QComboBox::activated, this, [this] {
        OnEnumSelChange(MCC::kSequence, IdSequence);
        DrawConfigured(true);
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (Controller() != nullptr)
            Controller()->ResetPosition();
    });
    connect(statusTimer_, &QTimer::timeout, this, [this] { OnStatusTick(); });
    connect(angleTimer_, &QTimer::timeout, this, [this] { OnAngleTick(); });
    connect(settleTimer_, &QTimer::timeout, this, [this] { OnSettleTick(); });
}

CManualCommutationView::~CManualCommutationView()
{
    Teardown();
}

ManualCommutationController* CManualCommutationView::Controller() const
{
    return static_cast<ManualCommutationController*>(GetEditor());
}

void CManualCommutationView::OnInitialUpdate()
{
    auto* session = GetFormSession();
    if (session != nullptr && session->GetDriveController() != nullptr) {
        auto controller = std::make_unique<ManualCommutationController>(*session);
        if (controller->initialize()) {
            controller->setListener(this);
            ManualCommutationController* attached = controller.get();
            SetEditor(std::move(controller));
            attached->Attach(this);
        }
    }
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("ManualComm"));
}

void CManualCommutationView::InitView()
{
    SetHelpTopic(814, 720);
    if (Controller() == nullptr)
        return;
    ChangeSignalUse(true);
    StartRefresh();
    ShowOffset();
    ShowAngle();
    ShowCurrent();
    ShowRate();
}

void CManualCommutationView::ChangeSignalUse(bool up)
{
    if (signalsWatched_ == up)
        return;
    signalsWatched_ = up;
    qor::ChangeSignalUse(GetFormSession(), {kPositionSignal, kCurrentSignal}, up);
}

bool CManualCommutationView::HallsCommutate() const
{
    auto* session = GetFormSession();
    const auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    return working != nullptr && working->GetControl().driveConfiguration.GetControlSource(kHallSlot).GetKind() ==
                                     model::control::SourceKind::CommutationSensor;
}

bool CManualCommutationView::IsControlEditable(int)
{
    auto* session = GetFormSession();
    return Controller() != nullptr && session != nullptr && session->IsConnected() && HallsCommutate();
}

void CManualCommutationView::StartRefresh()
{
    auto* session = GetFormSession();
    if (session == nullptr || !session->IsConnected() || !HallsCommutate())
        return;
    statusTimer_->start(kStatusPeriodMs);
    angleTimer_->start(kAnglePeriodMs);
}

void CManualCommutationView::UpdateTitleAndControls()
{
    if (ManualCommutationController* controller = Controller()) {
        dial_->SetAngleOffset(static_cast<int>(std::lround(controller->GetOffset())));
        DrawConfigured(false);
        FillEnumCombo(MCC::kDirection, IdDirection, 0);
        FillEnumCombo(MCC::kSequence, IdSequence, 0);
        ShowOffset();
        ShowRate();
        SelectEnumValue(MCC::kDirection, IdDirection);
        SelectEnumValue(MCC::kSequence, IdSequence);
    }
    CJOVEditView::UpdateTitleAndControls();
}

void CManualCommutationView::DiscardChanges()
{
    if (Controller() != nullptr)
        Controller()->revertChanges();
    CJOVEditView::DiscardChanges();
    UpdateTitleAndControls();
}

void CManualCommutationView::ShowCurrent()
{
    ShowDoubleValue(MCC::kCurrent, kDoubleDigits, kDoubleFormat, IdCurrent);
    currentText_->setText(qobject_cast<QLineEdit*>(Control(IdCurrent))->text());
}

void CManualCommutationView::ShowOffset()
{
    double offset = 0;
    if (Controller() != nullptr && Controller()->getDoubleParam(MCC::kOffset, offset))
        ShowDoubleValue(MCC::kOffset, kDoubleDigits, kDoubleFormat, IdOffset);
    else
        qobject_cast<QLineEdit*>(Control(IdOffset))->setText(QStringLiteral("N/A"));
    if (Controller() != nullptr)
        dial_->SetAngleOffset(static_cast<int>(std::lround(Controller()->GetOffset())));
}

void CManualCommutationView::ShowRate()
{
    ShowDoubleValue(MCC::kRate, kDoubleDigits, kDoubleFormat, IdRate);
}

void CManualCommutationView::ShowAngle()
{
    ShowDoubleValue(MCC::kMeasuredAngle, kDoubleDigits, kDoubleFormat, IdPhaseAngle);
}

void CManualCommutationView::DrawConfigured(bool redraw)
{
    const model::Device_Simple_CommutationSensor* halls =
        Controller() != nullptr ? Controller()->FindHallCommutation() : nullptr;
    if (halls == nullptr)
        return;
    const Pattern pattern = PatternOf(halls->GetSequence());
    dial_->SetHallBands(pattern.bands, redraw);
    dial_->SetHallArcs(pattern.arcs, redraw);
}

bool CManualCommutationView::CheckReady()
{
    ManualCommutationController* controller = Controller();
    if (controller == nullptr)
        return false;
    const ManualMoveReadiness readiness = ReadinessOf(controller->ActiveEvents());
    if (readiness == ManualMoveReadiness::Ready)
        return true;
    // A disabled drive is enabled on OK, but the move waits for the next press.
    if (ConfirmReadiness(readiness) && !controller->EnableBridge()) {
        FormMessageBox(QStringLiteral("Could not activate the bridge.  Please manually enable the bridge before "
                                      "running ManualComm."),
                       QMessageBox::Ok, QMessageBox::Critical);
        Control(IdRate)->setFocus();
    }
    // The box took the mouse: neither button stays down.
    movePositive_->setDown(false);
    moveNegative_->setDown(false);
    return false;
}

void CManualCommutationView::OnButtonPressed(int buttonId)
{
    ManualCommutationController* controller = Controller();
    if (controller == nullptr || !CheckReady())
        return;
    if (moving_ || controller->IsStarting()) {
        FormMessageBox(QStringLiteral("The motor is still moving."), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    moving_ = true;
    settleTimer_->stop();
    settleFirstTick_ = true;
    const bool started = controller->BeginMove(buttonId == 0, [this](bool moved) {
        if (moved)
            return;
        moving_ = false;
        FormMessageBox(QStringLiteral("The motor is still moving."), QMessageBox::Ok, QMessageBox::Warning);
    });
    if (!started)
        moving_ = false;
}

void CManualCommutationView::OnButtonReleased()
{
    if (!moving_ || Controller() == nullptr)
        return;
    Controller()->RequestStop();
    settleTimer_->start(kSettlePeriodMs);
}

void CManualCommutationView::OnMeasurement(int)
{
    ManualCommutationController* controller = Controller();
    if (controller == nullptr)
        return;
    const ManualCommutationController::HallLevels hall = controller->GetHallLevels();
    dial_->AddMeasurement(controller->GetMeasuredAngle(), hall.c, hall.b, hall.a);
}

void CManualCommutationView::OnStatusTick()
{
    if (skipStatusTick_) {
        skipStatusTick_ = false;
        return;
    }
    skipStatusTick_ = true;
    statusTimer_->stop();
    auto* session = GetFormSession();
    ManualCommutationController* controller = Controller();
    if (session == nullptr || !session->IsConnected() || controller == nullptr)
        return;
    controller->ReadSignals();
    const auto reference = session->GetDriveModel0();
    const auto& signals = reference->GetStatus().signalTable;
    qobject_cast<QLineEdit*>(Control(IdPosition))
        ->setText(PositionText(signals.At(static_cast<std::size_t>(kPositionSignal)).GetValue()));
    const double commanded = controller->GetCommander().GetCommutationCurrent();
    // No current commanded: nothing to measure it against.
    const double percent =
        commanded > 0 ? signals.At(static_cast<std::size_t>(kCurrentSignal)).GetValue() / commanded * 100 : 0;
    progress_->setValue(std::clamp(static_cast<int>(std::trunc(percent)), progress_->minimum(), progress_->maximum()));
    statusTimer_->start(kStatusPeriodMs);
}

void CManualCommutationView::OnAngleTick()
{
    if (skipAngleTick_) {
        skipAngleTick_ = false;
        return;
    }
    skipAngleTick_ = true;
    ShowAngle();
    ManualCommutationController* controller = Controller();
    // While a move starts its thread has the commander.
    if (controller == nullptr || controller->IsStarting())
        return;
    const bool idle = controller->GetCommander().IsConnected();
    EnableControl(IdMovePositive, idle);
    EnableControl(IdMoveNegative, idle);
}

void CManualCommutationView::OnSettleTick()
{
    if (settleFirstTick_) {
        settleFirstTick_ = false;
    } else {
        settleTimer_->stop();
        moving_ = false;
        settleFirstTick_ = true;
    }
    if (pauseAcquisition_) {
        pauseAcquisition_ = false;
        if (Controller() != nullptr && Controller()->GetAcquisition() != nullptr)
            Controller()->GetAcquisition()->Pause();
    }
}

void CManualCommutationView::closeEvent(QCloseEvent* event)
{
    // A closed form is deleted later, but the program may end its session at once: the drive
    // leaves the commutation mode now.
    Teardown();
    CJOVEditView::closeEvent(event);
}

void CManualCommutationView::Teardown()
{
    if (tornDown_)
        return;
    tornDown_ = true;
    statusTimer_->stop();
    angleTimer_->stop();
    settleTimer_->stop();
    ChangeSignalUse(false);
    SetEditor(nullptr);
}

}  // namespace jov::setup::qor
