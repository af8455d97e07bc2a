/*
 * Finds the null torque angle of a motor with an absolute encoder, split between an editor that
 * keeps the run's settings and results and a Qt view that conducts the run. A press on the start
 * button checks the drive's readiness, prepares its commutation mode and hands holding time,
 * current and angle to the determination object. While that works, a timer copies position and
 * current from the drive's signals into the editor and the status fields. The end of a run arrives
 * through callbacks that post to a call queue, so the editor and widgets change when the queue
 * runs. Teardown takes effect once and lets the editor go last.
 */
#include "gui/commutation/ManualCommAbsView.h"

#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/CommutationFormValues.h"
#include "gui/commutation/FormGroups.h"
#include "gui/commutation/ManualCommutationView.h"
#include "gui/commutation/PhaseDetectionRerun.h"
#include "gui/motor/CommutationModeCheck.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using AbsEditor = ManualCommutationAbsEncEditor;
using AbsView = CManualCommutationAbsEncView;
using mfcext::mvc::FormMessageBox;

// Serves as the upper limit of both angle fields and as the modulus that wraps a found offset; it
// is a double so that std::fmod works on it directly.
constexpr double kFullTurn = 360;
// These numbers are passed to ChangeSignalUse, and OnTick also uses the current and position ones
// as indexes into the signal table, so both uses have to stay in step.
constexpr int kCurrentSignal = 25;
constexpr int kDeterminationSignal = 58;
constexpr int kPositionSignal = 9;

// The first member of an entry is the value kept in the device: 1 is Standard and 0 is Inverted,
// which is also how OnNTZComplete encodes its two flags.
const std::array<mfcext::mvc::JOVDataEditor::EnumEntry, 2> kStandardFirstPolarities{
    {{1, QStringLiteral("Standard"), false}, {0, QStringLiteral("Inverted"), false}}};

// Gives null when there is no model, when the motor feedback slot is empty, or when the device in
// it is not a feedback device, so callers test the result before use.
model::Device_Feedback* FeedbackOf(model::DriveModel* working)
{
    return working != nullptr ? dynamic_cast<model::Device_Feedback*>(
                                    working->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                              : nullptr;
}

// Null also covers a drive whose commutation is of another kind; the null torque angle can then be
// neither read nor written.
model::electrical::AbsoluteMotorFrameCommutation* AbsoluteCommutationOf(model::DriveModel* working)
{
    return working != nullptr ? dynamic_cast<model::electrical::AbsoluteMotorFrameCommutation*>(
                                    working->GetElectrical().GetCommutation())
                              : nullptr;
}

// The widgets are made without a parent, because a layout already set on a group box gives that
// box ownership of what is added to it. The buddy makes an ampersand in the label work as a
// shortcut to the field.
QLineEdit* AddAbsRow(QGridLayout* grid, int row, const QString& label, const QString& units, bool enabled)
{
    auto* edit = new QLineEdit;
    edit->setEnabled(enabled);
    auto* name = new QLabel(label);
    name->setBuddy(edit);
    grid->addWidget(name, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel(units), row, 2);
    return edit;
}

}  // namespace

// --- editor

ManualCommutationAbsEncEditor::ManualCommutationAbsEncEditor(mfcext::mvc::IFormSession& session)
    : TransferEditor(session)
{}

// GetNtzCommander builds the commander on demand, so Restore is called here even if no run was
// started.
ManualCommutationAbsEncEditor::~ManualCommutationAbsEncEditor()
{
    // The drive leaves the commutation mode the determination may have left it in.
    if (GetDriveController() != nullptr)
        GetNtzCommander().Restore();
}

// On false the view destroys this editor again and stays without one. The groups are loaded before
// the current limits below are read from the models.
bool ManualCommutationAbsEncEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    LoadMissingGroups(*GetSession(),
                      {transfer::kCommutationGroup, transfer::kCurrentStatusGroup, transfer::kFeedbackGroup,
                       transfer::kPolePhaseSourceGroup, transfer::kPositionIndicationGroup, transfer::kSignalsGroup,
                       transfer::kCaptureGroup, transfer::kCurrentIndicationGroup, transfer::kMotorGroup,
                       transfer::kEventsGroup, transfer::kEventActionsGroup});
    // The drive's continuous limit may be far above what the motor is rated for.
    holdingCurrent_ = GetModel0()->GetStatus().currentIndication.continuousLimit;
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    // The starting value is the smaller of the two ratings: a drive limit of 20 with a motor
    // rating of 6 starts at 6. A motor rating of 0 counts as not given, and the drive's 20 stands.
    if (motor.continuousCurrent > 0)
        holdingCurrent_ = std::min(holdingCurrent_, motor.continuousCurrent);
    return true;
}

double ManualCommutationAbsEncEditor::MaxHoldingCurrent()
{
    // The drive's peak limit, and no more than the motor's own peak current.
    double highest = std::floor(GetModel0()->GetStatus().currentIndication.peakLimit + 0.5);
    // A drive peak of 17.6 has become 18 by now. A motor peak of 15 brings the result down to 15,
    // unrounded, while a motor peak of 0 leaves it at 18.
    if (const double motorPeak = GetModel1()->GetElectrical().GetMotor().peakCurrent; motorPeak > 0)
        highest = std::min(highest, motorPeak);
    return highest;
}

bool ManualCommutationAbsEncEditor::isValid()
{
    // The null torque angle and the polarities change the drive's configuration.
    return GetTransferSet() == nullptr || GetTransferSet()->NotifyChanged(transfer::kDriveConfigurationGroup);
}

bool ManualCommutationAbsEncEditor::apply()
{
    return ApplyGroup(transfer::kCommutationGroup) && ApplyGroup(transfer::kFeedbackGroup);
}

// Covers the same two groups as apply, so a group added to one belongs in the other too. The run
// settings are plain members of the editor and keep their values.
void ManualCommutationAbsEncEditor::revertChanges()
{
    if (GetTransferSet() == nullptr)
        return;
    GetTransferSet()->SyncTransfer(transfer::kCommutationGroup);
    GetTransferSet()->SyncTransfer(transfer::kFeedbackGroup);
}

int ManualCommutationAbsEncEditor::GetTransferIndex(int)
{
    return transfer::kMotorGroup;
}

bool ManualCommutationAbsEncEditor::getLabel(int id, QString& text)
{
    // Indexed by Param, so the order has to follow the enum: id 6 gives "Phase angle". The check
    // below takes kNullTorqueAngle as the last id, and a parameter added after it needs a new
    // bound as well as a new string.
    static const char* const kLabels[] = {"Holding current", "Holding time",      "Target current",
                                          "Position counts", "Feedback polarity", "Wiring polarity",
                                          "Phase angle",     "Null Torque Angle"};
    if (id < 0 || id > kNullTorqueAngle)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

// One commander is made at the first call and kept for the editor's lifetime, so Release,
// IsCommutating and Restore all act on the same object.
motion::host::control::AbsNTZCommander& ManualCommutationAbsEncEditor::GetNtzCommander()
{
    if (commander_ == nullptr)
        commander_ = std::make_unique<motion::host::control::AbsNTZCommander>(GetDriveController());
    return *commander_;
}

motion::host::control::PhaseDetectCommander& ManualCommutationAbsEncEditor::GetPhaseDetectCommander()
{
    if (phaseDetect_ == nullptr)
        phaseDetect_ = std::make_unique<motion::host::control::PhaseDetectCommander>(GetDriveController());
    return *phaseDetect_;
}

// OnTick calls this right before it looks up position and current in the signal table.
bool ManualCommutationAbsEncEditor::ReadSignals()
{
    return GetTransferSet() != nullptr && GetTransferSet()->ExchangeTransfer(transfer::kSignalsGroup, true);
}

bool ManualCommutationAbsEncEditor::getDoubleParam(int id, double& value)
{
    switch (id) {
        case kHoldingCurrent: value = holdingCurrent_; return true;
        case kMeasuredCurrent: value = measuredCurrent_; return true;
        case kPhaseAngle: value = phaseAngle_; return true;
        case kNullTorqueAngle:
            if (const auto* commutation = AbsoluteCommutationOf(GetModel1())) {
                // The model keeps the angle in radians and the form works in degrees: about 1.571
                // is reported as 90. acceptDoubleParam divides by the same factor on the way back.
                value = commutation->GetOffset() * kDegreesPerRadian;
                return true;
            }
            return false;
        default: return false;
    }
}

bool ManualCommutationAbsEncEditor::getIntParam(int id, int& value)
{
    // The member is a double but holds whole seconds, since it starts at 5 and acceptIntParam is
    // what changes it; the cast therefore loses nothing.
    if (id == kHoldingTime)
        value = static_cast<int>(holdingTime_);
    else if (id == kPositionCounts)
        value = positionCounts_;
    else
        return false;
    return true;
}

// For the two polarity ids the answer is true even when no suitable device exists; value then
// keeps what the caller put in it, so a caller should give it a start value.
bool ManualCommutationAbsEncEditor::getEnumParam(int id, int& value)
{
    const model::Device_Feedback* feedback = FeedbackOf(GetModel1());
    if (id == kFeedbackPolarity) {
        if (feedback != nullptr)
            value = feedback->GetFeedbackPolarity();
        return true;
    }
    if (id == kWiringPolarity) {
        if (dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback) != nullptr)
            value = feedback->GetCommutationPolarity();
        return true;
    }
    return false;
}

// Changes go straight into the working model's device and reach the drive with the feedback group
// in apply. With no suitable device the value is dropped and the call still returns true.
bool ManualCommutationAbsEncEditor::acceptEnumParam(int id, int value)
{
    model::Device_Feedback* feedback = FeedbackOf(GetModel1());
    if (id == kFeedbackPolarity) {
        if (feedback != nullptr)
            feedback->SetFeedbackPolarity(value);
        return true;
    }
    if (id == kWiringPolarity) {
        // The cast serves as a type test, as the wiring polarity is kept for digital absolute
        // encoders alone. A null pointer casts to null, so feedback is valid inside the branch.
        if (dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback) != nullptr)
            feedback->SetCommutationPolarity(value);
        return true;
    }
    return false;
}

bool ManualCommutationAbsEncEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id != kFeedbackPolarity && id != kWiringPolarity)
        return false;
    entries.assign(kStandardFirstPolarities.begin(), kStandardFirstPolarities.end());
    return true;
}

// Each value is stored after its range check has passed, so a refused entry leaves the former one
// in force. The measured current is not accepted here; OnTick and Reset set it through
// SetMeasuredCurrent.
bool ManualCommutationAbsEncEditor::acceptDoubleParam(int id, double value)
{
    switch (id) {
        case kHoldingCurrent:
            if (!checkRangeDouble(id, value, 0, MaxHoldingCurrent(), 0))
                return false;
            holdingCurrent_ = value;
            return true;
        case kPhaseAngle:
            if (!checkRangeDouble(id, value, 0, kFullTurn, 0))
                return false;
            phaseAngle_ = value;
            return true;
        case kNullTorqueAngle: {
            if (!checkRangeDouble(id, value, 0, kFullTurn, 0))
                return false;
            auto* commutation = AbsoluteCommutationOf(GetModel1());
            if (commutation == nullptr)
                return false;
            commutation->SetOffset(value / kDegreesPerRadian);
            return true;
        }
        default: return false;
    }
}

bool ManualCommutationAbsEncEditor::acceptIntParam(int id, int value)
{
    // With limits of 1 and 60, a time of 0 or 75 is refused and the previous one stays. Any other
    // id fails here as well, the position counts included, because they are a reading.
    if (id != kHoldingTime || !checkRangeDouble(id, value, kMinHoldingTime, kMaxHoldingTime, 0))
        return false;
    holdingTime_ = value;
    return true;
}

// --- view

CManualCommutationAbsEncView::CManualCommutationAbsEncView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent), timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("ManualCommAbs"));
    auto* outer = new QVBoxLayout(this);
    auto* procedure = new QGroupBox(QStringLiteral("Procedure Settings"), this);
    auto* procedureGrid = new QGridLayout(procedure);
    auto* holdingCurrent =
        AddAbsRow(procedureGrid, 0, QStringLiteral("Holding &Current:"), QStringLiteral("Amps"), true);
    auto* holdingTime = AddAbsRow(procedureGrid, 1, QStringLiteral("Holding &Time:"), QStringLiteral("Seconds"), true);
    auto* phaseAngle =
        AddAbsRow(procedureGrid, 2, QStringLiteral("Commanded\nPhase &Angle:"), QStringLiteral("Degrees"), true);
    start_ = new QPushButton(QStringLiteral("Start"), procedure);
    procedureGrid->addWidget(start_, 3, 1);
    procedureGrid->setColumnStretch(3, 1);
    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    auto* statusGrid = new QGridLayout(status);
    auto* current = AddAbsRow(statusGrid, 0, QStringLiteral("Current:"), QStringLiteral("Amps"), false);
    auto* position = AddAbsRow(statusGrid, 1, QStringLiteral("Position:"), QStringLiteral("Counts"), false);
    statusGrid->setColumnStretch(3, 1);
    auto* drive = new QGroupBox(QStringLiteral("Drive Settings"), this);
    auto* driveGrid = new QGridLayout(drive);
    auto* polarity = new QComboBox(drive);
    // The combo box is a read-out of the result, and IsControlEditable refuses its id as well.
    polarity->setEnabled(false);
    driveGrid->addWidget(new QLabel(QStringLiteral("Feedback Polarity:"), drive), 0, 0);
    driveGrid->addWidget(polarity, 0, 1);
    auto* angle = AddAbsRow(driveGrid, 1, QStringLiteral("Calculated NTA:"), QStringLiteral("Degrees"), false);
    driveGrid->setColumnStretch(3, 1);
    outer->addWidget(procedure);
    outer->addWidget(status);
    outer->addWidget(drive);
    outer->addStretch(1);

    AddControl(IdHoldingCurrent, holdingCurrent);
    AddControl(IdHoldingTime, holdingTime);
    AddControl(IdPhaseAngle, phaseAngle);
    AddControl(IdStart, start_);
    AddControl(IdCurrent, current);
    AddControl(IdPosition, position);
    AddControl(IdPolarity, polarity);
    AddControl(IdNullTorqueAngle, angle);
    RegisterEditControls({IdHoldingCurrent, IdPhaseAngle, IdHoldingTime});
    RegisterControls({IdPolarity, IdStart});
    // After a commit the field is written again from the editor. A refused entry thus gives way to
    // the value still held, and an accepted one takes the display format: 12.345 appears as 12.3.
    Controls().BindCommit(IdHoldingCurrent, [this] {
        OnDoubleEditKillFocus(AbsEditor::kHoldingCurrent, IdHoldingCurrent);
        ShowDoubleValue(AbsEditor::kHoldingCurrent, 3, "%.3g", IdHoldingCurrent);
    });
    Controls().BindCommit(IdPhaseAngle, [this] {
        OnDoubleEditKillFocus(AbsEditor::kPhaseAngle, IdPhaseAngle);
        ShowDoubleValue(AbsEditor::kPhaseAngle, 3, "%.3g", IdPhaseAngle);
    });
    Controls().BindCommit(IdHoldingTime, [this] {
        OnIntEditKillFocus(AbsEditor::kHoldingTime, IdHoldingTime);
        ShowIntValue(AbsEditor::kHoldingTime, IdHoldingTime);
    });
    connect(start_, &QPushButton::clicked, this, [this] { OnStartStop(); });
    connect(timer_, &QTimer::timeout, this, [this] { OnTick(); });
}

// Does the clean-up for a form destroyed without a close event, and leaves out the phase
// detection. After closeEvent this call finds tornDown_ set and returns.
CManualCommutationAbsEncView::~CManualCommutationAbsEncView()
{
    Teardown(false);
}

ManualCommutationAbsEncEditor* CManualCommutationAbsEncView::Editor() const
{
    // The unchecked cast holds because OnInitialUpdate installs no other type of editor. The
    // result is null when initialization failed and again after Teardown, which is why callers
    // test it.
    return static_cast<ManualCommutationAbsEncEditor*>(GetEditor());
}

void CManualCommutationAbsEncView::OnInitialUpdate()
{
    auto* session = GetFormSession();
    if (session != nullptr && session->GetDriveController() != nullptr) {
        auto editor = std::make_unique<ManualCommutationAbsEncEditor>(*session);
        if (editor->initialize()) {
            editor->setListener(this);
            SetEditor(std::move(editor));
        }
    }
    // The editor is installed before the base class's update, because InitView and
    // UpdateTitleAndControls do their real work just when they find one.
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("ManualCommAbs"));
}

void CManualCommutationAbsEncView::InitView()
{
    SetHelpTopic(814, 720);
    if (Editor() == nullptr)
        return;
    ChangeSignalUse(true);
    determination_ = std::make_unique<NTZDetermination>(*GetFormSession());
    // Teardown undoes this subscription before it destroys the determination.
    determination_->Subscribe(this);
}

// The flag keeps the requests in pairs: a second "up" is ignored, and so is a "down" without an
// "up". Teardown can therefore call this even when InitView returned early for want of an editor.
void CManualCommutationAbsEncView::ChangeSignalUse(bool up)
{
    if (signalsWatched_ == up)
        return;
    signalsWatched_ = up;
    // The current, a value the determination reads, the position.
    qor::ChangeSignalUse(GetFormSession(), {kCurrentSignal, kDeterminationSignal, kPositionSignal}, up);
}

void CManualCommutationAbsEncView::UpdateTitleAndControls()
{
    if (Editor() != nullptr) {
        // The entries are filled in before one is selected, since a selection needs an entry to
        // match.
        FillEnumCombo(AbsEditor::kFeedbackPolarity, IdPolarity, 0);
        SelectEnumValue(AbsEditor::kFeedbackPolarity, IdPolarity);
        ShowValues();
    }
    CJOVEditView::UpdateTitleAndControls();
}

void CManualCommutationAbsEncView::ShowValues()
{
    ShowDoubleValue(AbsEditor::kHoldingCurrent, 3, "%.3g", IdHoldingCurrent);
    ShowIntValue(AbsEditor::kHoldingTime, IdHoldingTime);
    ShowDoubleValue(AbsEditor::kPhaseAngle, 3, "%.3g", IdPhaseAngle);
    ShowDoubleValue(AbsEditor::kMeasuredCurrent, 3, "%.3g", IdCurrent);
    ShowIntValue(AbsEditor::kPositionCounts, IdPosition);
    ShowDoubleValue(AbsEditor::kNullTorqueAngle, 2, "%.2f", IdNullTorqueAngle);
}

// Editor() is tested before the session is used: an editor is installed only when OnInitialUpdate
// found a session. Beyond a connected drive, the motor feedback has to be a digital absolute
// encoder, or no control can be edited.
bool CManualCommutationAbsEncView::IsControlEditable(int id)
{
    auto* session = GetFormSession();
    const auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    const auto* feedback = working != nullptr ? dynamic_cast<const model::Device_Feedback*>(working->GetDevice(
                                                    kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                                              : nullptr;
    // The polarity only shows the result.
    return Editor() != nullptr && session->IsConnected() && id != IdPolarity && feedback != nullptr &&
           feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute;
}

void CManualCommutationAbsEncView::OnStartStop()
{
    ManualCommutationAbsEncEditor* editor = Editor();
    if (editor == nullptr || determination_ == nullptr)
        return;
    // The same button starts and stops, and running_ decides which. It is set once every check
    // below has passed, so a start that is turned down leaves the button reading "Start".
    if (running_) {
        // Stop returns once the worker has taken the current away and given the drive back.
        determination_->Stop();
        Reset();
        return;
    }
    // A value may still be sitting in the focused field; it is committed first so that the run
    // uses what the user sees.
    CommitFocusedEdit();
    editor->GetNtzCommander().Release();
    std::vector<std::int32_t> events;
    GetFormSession()->GetDriveModel0()->GetStatus().ListEnabledEvents(events);
    if (!ConfirmReadiness(ReadinessOf(events)))
        return;
    // The hold puts the drive into its commutation mode; it ends with the bridge off.
    if (!PrepareCommutationMode(*GetFormSession(), editor->GetNtzCommander().GetBridgeController(),
                                QStringLiteral("The bridge is disabled while the drive is put into its commutation "
                                               "mode for ManualComm. The hold enables it again, and it stays "
                                               "disabled when the hold ends.")))
        return;
    // The results of the three getters are not tested because these ids always succeed.
    int holdingTime = 0;
    double holdingCurrent = 0;
    double phaseAngle = 0;
    editor->getIntParam(AbsEditor::kHoldingTime, holdingTime);
    editor->getDoubleParam(AbsEditor::kHoldingCurrent, holdingCurrent);
    editor->getDoubleParam(AbsEditor::kPhaseAngle, phaseAngle);
    start_->setText(QStringLiteral("Stop"));
    running_ = true;
    // Time, current and angle go in before Start, so that the run has them from its beginning.
    determination_->SetSettleTime(holdingTime);
    determination_->SetCurrent(holdingCurrent);
    determination_->SetAngle(phaseAngle);
    determination_->Start();
    timer_->start(kStatusPeriodMs);
}

// The common end of a run, whether the user stopped it, it completed or it failed. The timer stops
// first so that no later tick writes a live reading over the zero set below; the position keeps
// its last value.
void CManualCommutationAbsEncView::Reset()
{
    timer_->stop();
    if (determination_ != nullptr)
        determination_->Stop();
    start_->setText(QStringLiteral("Start"));
    running_ = false;
    if (Editor() != nullptr) {
        Editor()->SetMeasuredCurrent(0);
        ShowDoubleValue(AbsEditor::kMeasuredCurrent, 3, "%.3g", IdCurrent);
    }
}

// Ticks that fall before the commander commutates, or after it has ceased to, change nothing, so
// the fields keep their last readings.
void CManualCommutationAbsEncView::OnTick()
{
    ManualCommutationAbsEncEditor* editor = Editor();
    auto* session = GetFormSession();
    if (editor == nullptr || session == nullptr || !session->IsConnected() ||
        !editor->GetNtzCommander().IsCommutating())
        return;
    editor->ReadSignals();
    const auto& signals = session->GetDriveModel0()->GetStatus().signalTable;
    // Adding a half before the floor rounds to the nearest count: 1023.6 becomes 1024, where a
    // bare cast would give 1023.
    editor->SetPositionCounts(
        static_cast<int>(std::floor(signals.At(static_cast<std::size_t>(kPositionSignal)).GetValue() + 0.5)));
    editor->SetMeasuredCurrent(signals.At(static_cast<std::size_t>(kCurrentSignal)).GetValue());
    ShowIntValue(AbsEditor::kPositionCounts, IdPosition);
    ShowDoubleValue(AbsEditor::kMeasuredCurrent, 3, "%.3g", IdCurrent);
}

// The arguments are captured by value because the posted call runs later. The angle has a full
// turn added before std::fmod, which keeps the sign of its first argument: -30 becomes 330, 30
// passes through 390 and stays 30, and an offset of 360 becomes 0. One turn is enough for offsets
// down to -360.
void CManualCommutationAbsEncView::OnNTZComplete(double offset, bool isPositive, bool isSameDirection)
{
    calls_.Post([this, offset, isPositive, isSameDirection] {
        ManualCommutationAbsEncEditor* editor = Editor();
        // The form may have been torn down between the post and this call, and then there is no
        // editor to take the result.
        if (editor == nullptr)
            return;
        // An offset below 0 is the same angle a turn on.
        editor->setDoubleParam(AbsEditor::kNullTorqueAngle, std::fmod(offset + kFullTurn, kFullTurn));
        editor->setEnumParam(AbsEditor::kFeedbackPolarity, isPositive ? 1 : 0);
        // The wiring polarity has no field on this form, so it goes into the model without a
        // matching display update below.
        editor->setEnumParam(AbsEditor::kWiringPolarity, isSameDirection ? 1 : 0);
        ShowDoubleValue(AbsEditor::kNullTorqueAngle, 2, "%.2f", IdNullTorqueAngle);
        SelectEnumValue(AbsEditor::kFeedbackPolarity, IdPolarity);
        Reset();
    });
}

void CManualCommutationAbsEncView::OnNTZError(std::string text)
{
    calls_.Post([this, text] {
        FormMessageBox(QStringLiteral("The following error was encountered: \n") + QString::fromStdString(text),
                       QMessageBox::Ok, QMessageBox::Critical);
        Reset();
    });
}

// The phase detection is run again just when the drive is connected and the session may write to
// it; in the other cases the form closes without it.
void CManualCommutationAbsEncView::closeEvent(QCloseEvent* event)
{
    auto* session = GetFormSession();
    Teardown(session != nullptr && session->IsConnected() &&
             session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite);
    CJOVEditView::closeEvent(event);
}

void CManualCommutationAbsEncView::Teardown(bool rerunPhaseDetection)
{
    if (tornDown_)
        return;
    // Set before the work begins, so that a second call, whether nested in the steps below or from
    // the destructor, returns at once.
    tornDown_ = true;
    timer_->stop();
    ChangeSignalUse(false);
    if (determination_ != nullptr) {
        // Unsubscribing comes before Stop so that a run cut short here does not report to a form
        // that is going away.
        determination_->Unsubscribe(this);
        determination_->Stop();
        determination_.reset();
    }
    if (rerunPhaseDetection && Editor() != nullptr) {
        // The rerun borrows a commander owned by the editor, so it has to finish before
        // SetEditor(nullptr). It also waits until the determination is gone, which keeps the two
        // from using the drive together.
        PhaseDetectionRerun rerun(Editor()->GetPhaseDetectCommander());
        PhaseDetectionRerun::ShowOutcome(rerun.Run(this));
    }
    SetEditor(nullptr);
}

}  // namespace jov::setup::qor
