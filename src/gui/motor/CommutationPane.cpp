/*
 * Builds the commutation box and keeps its widgets in step with a CommutationEditor that works on
 * the session's drive model. A click goes to the editor first, and the rows that depend on it are
 * then read back from there. Notices about the motor, encoder or feedback initialise the editor
 * again before the rows are redrawn. The commutation and motor types decide which rows show, and
 * IsControlEnabled decides which of those can be used. InitControls has to create the editor
 * before these paths do anything; the notification handlers return early without one.
 */
#include "gui/motor/CommutationPane.h"

#include "control/commanders/HomeCommander.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/CommutationEditor.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;
namespace SourceKind = motion::drive::model::control::SourceKind;
using CE = CommutationEditor;

// The 1 of an incremental encoder and the -1 of a missing feedback both fall outside this range.
bool IsSerialEncoderInstance(int instance)
{
    return instance >= 2 && instance <= 5;
}

}  // namespace

// An access state of 0 lets the box be edited; the answer is read once here and reused by later
// refreshes.
CCommutationPane::CCommutationPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session), box_(new QGroupBox(QStringLiteral("Commutation"), this)),
      enabled_(session.GetAccessState() == 0)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* group = box_;
    outer->addWidget(group);
    outer->addStretch(1);
    auto* grid = new QGridLayout(group);
    auto* halls = new QCheckBox(QStringLiteral("Commutation Sensors (&Halls)"), group);
    auto* angleLabel = new QLabel(QStringLiteral("Commutation &Angle:"), group);
    auto* angle = new QComboBox(group);
    angleLabel->setBuddy(angle);
    auto* trapezoidal = new QRadioButton(QStringLiteral("&Trapezoidal"), group);
    auto* sinusoidal = new QRadioButton(QStringLiteral("&Sinusoidal"), group);
    // The editor's value decides which is checked, not Qt's exclusive grouping.
    trapezoidal->setAutoExclusive(false);
    sinusoidal->setAutoExclusive(false);
    auto* reset = new QPushButton(QStringLiteral("&Reset Commutation"), group);
    auto* phasingLabel = new QLabel(QStringLiteral("&Phasing:"), group);
    auto* phasing = new QComboBox(group);
    phasingLabel->setBuddy(phasing);
    grid->addWidget(halls, 0, 0, 1, 2);
    grid->addWidget(angleLabel, 1, 0);
    grid->addWidget(angle, 1, 1);
    grid->addWidget(trapezoidal, 2, 0, 1, 2);
    grid->addWidget(sinusoidal, 3, 0, 1, 2);
    grid->addWidget(reset, 4, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(phasingLabel, 5, 0);
    grid->addWidget(phasing, 5, 1);
    grid->setColumnStretch(2, 1);
    AddControl(IdHalls, halls);
    AddControl(IdAngleLabel, angleLabel);
    AddControl(IdAngle, angle);
    AddControl(IdTrapezoidal, trapezoidal);
    AddControl(IdSinusoidal, sinusoidal);
    AddControl(IdReset, reset);
    AddControl(IdPhasingLabel, phasingLabel);
    AddControl(IdPhasing, phasing);
    RegisterEditControls({IdHalls});
    RegisterControls({IdAngle, IdPhasing, IdTrapezoidal, IdSinusoidal, IdReset});
    // Both buttons belong to the one kSinusoidal parameter: 0 picks trapezoidal, 1 sinusoidal.
    AddRadioButton(CE::kSinusoidal, IdTrapezoidal, 0);
    AddRadioButton(CE::kSinusoidal, IdSinusoidal, 1);

    // Qt emits clicked for the user's action and not for setChecked, so putting the tick back
    // after a "No" neither asks again nor reaches the editor. The box has already changed its
    // state when this runs, hence the need to put it back.
    connect(halls, &QCheckBox::clicked, this, [this, halls](bool checked) {
        if (!checked && !ConfirmHallsCleared()) {
            halls->setChecked(true);
            return;
        }
        OnHallsClicked();
    });
    connect(trapezoidal, &QRadioButton::clicked, this, [this] { OnTypeClicked(IdTrapezoidal); });
    connect(sinusoidal, &QRadioButton::clicked, this, [this] { OnTypeClicked(IdSinusoidal); });
    connect(reset, &QPushButton::clicked, this, [this] { OnResetClicked(); });
    // activated comes from the user's choice alone, so filling a combo or selecting in it from
    // code does not write back to the editor.
    connect(angle, &QComboBox::activated, this, [this] { OnEnumSelChange(CE::kHallMethod, IdAngle); });
    connect(phasing, &QComboBox::activated, this, [this] { OnEnumSelChange(CE::kPhasePair, IdPhasing); });
}

CCommutationPane::~CCommutationPane() = default;

CommutationEditor* CCommutationPane::Editor() const
{
    // CreateEditor installs a CommutationEditor; an editor of another type would make this cast
    // invalid.
    return static_cast<CommutationEditor*>(GetEditor());
}

void CCommutationPane::CreateEditor()
{
    auto* editor = new CommutationEditor(session_);
    // The listener goes in before initialize, so that a change reported from there can reach the
    // edit tracker.
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
}

void CCommutationPane::InitControls()
{
    CreateEditor();
    UpdateControls();
}

void CCommutationPane::OnDetached()
{
    SetEditor(nullptr, false);
}

void CCommutationPane::RevertChanges()
{
    // This puts the editor's data back and leaves the controls as they are; UpdateControls redraws
    // them.
    if (Editor() != nullptr)
        Editor()->discardChanges();
}

void CCommutationPane::Refresh()
{
    SetEnabled(enabled_);
}

int CCommutationPane::MotorFeedbackInstance() const
{
    // Resolved anew on each call, so a changed feedback device is seen without any cached state to
    // refresh.
    return motion::drive::transfer::ResolveFeedbackObject(session_.GetDriveController(), 1, kMotorFeedbackSlot)
        .instance;
}

void CCommutationPane::UpdateVisibility()
{
    // Without a model or commutation the rows keep the visibility they had.
    const auto model = session_.GetDriveModel1();
    if (model == nullptr || model->GetElectrical().GetCommutation() == nullptr)
        return;
    const int kind = model->GetElectrical().GetCommutation()->GetType();
    const bool brushedKind =
        kind == electrical::CommutationType::IncrementalBrushed || kind == electrical::CommutationType::AbsoluteBrushed;
    const bool inductionKind = kind == electrical::CommutationType::IncrementalInduction ||
                               kind == electrical::CommutationType::AbsoluteInduction;
    // A brushed motor without feedback gets the phasing row whatever commutation type the model
    // holds.
    const bool brushedWithoutEncoder =
        model->GetElectrical().GetMotor().GetMotorType() == electrical::MotorType::Brushed &&
        MotorFeedbackInstance() == -1;
    // Phasing and Hall rows exclude each other, and an induction type hides both. A brushless
    // motor with a commutation type outside these two groups gives phasing false and halls true.
    const bool phasing = brushedKind || brushedWithoutEncoder;
    Control(IdPhasingLabel)->setVisible(phasing);
    Control(IdPhasing)->setVisible(phasing);
    const bool halls = !brushedKind && !inductionKind && !brushedWithoutEncoder;
    for (int id : {IdReset, IdSinusoidal, IdTrapezoidal, IdAngleLabel, IdAngle, IdHalls})
        Control(id)->setVisible(halls);
    // An induction motor has nothing to set here: no empty frame is shown.
    box_->setVisible(phasing || halls);
    // Its enabling rule holds the flag set by the feedback notification.
    EnableControl(IdTrapezoidal, true);
}

void CCommutationPane::UpdateControls()
{
    UpdateVisibility();
    const auto model = session_.GetDriveModel1();
    if (Editor() == nullptr || model == nullptr || model->GetElectrical().GetCommutation() == nullptr) {
        SetEnabled(false);
        return;
    }
    SetEnabled(enabled_);
    const int kind = model->GetElectrical().GetCommutation()->GetType();
    // The type decides what is loaded: the phase pair for the two brushed types; the Hall spacing,
    // source and mode for a motor that is not brushed.
    if (kind == electrical::CommutationType::IncrementalBrushed ||
        kind == electrical::CommutationType::AbsoluteBrushed) {
        FillEnumCombo(CE::kPhasePair, IdPhasing, 0);
        SelectEnumValue(CE::kPhasePair, IdPhasing);
    } else if (model->GetElectrical().GetMotor().GetMotorType() == electrical::MotorType::Brushed) {
        EnableControl(IdPhasing, false);
    } else {
        FillEnumCombo(CE::kHallMethod, IdAngle, 1);
        SelectEnumValue(CE::kHallMethod, IdAngle);
        ShowCheckBox(CE::kHallSensor, IdHalls);
        ShowRadioGroup(CE::kSinusoidal);
    }
    Refresh();
}

// The rules run from general to particular: before there is an editor and a model nothing is held
// back, a stepper motor locks every id, and after that the id itself counts.
bool CCommutationPane::IsControlEnabled(int id)
{
    if (Editor() == nullptr || session_.GetDriveModel1() == nullptr)
        return true;
    if (Editor()->IsStepperMotor())
        return false;
    auto& model = *session_.GetDriveModel1();
    const bool hallSource = Editor()->IsCommutationSensorSource(kCommutationSlot);
    switch (id) {
        // This rule leaves hallSource out on purpose of use: if it needed the Halls as source, a
        // cleared box could not be ticked again.
        case IdHalls:
            return electrical::HasCommutationInputs(model) && !IsSerialEncoderInstance(MotorFeedbackInstance());
        case IdReset:
        case IdAngle:
        case IdAngleLabel: return hallSource && !IsSerialEncoderInstance(MotorFeedbackInstance());
        case IdTrapezoidal: {
            // Trapezoidal needs the Halls as source beside an incremental encoder, and waits while
            // the drive is homing or detecting its phase. The commander for the last question is
            // built after the cheaper tests have passed.
            if (trapezoidalDisabled_ || !hallSource || MotorFeedbackInstance() != 1 ||
                Editor()->GetHomeCommander().IsHoming())
                return false;
            motion::host::control::PhaseDetectCommander phaseDetect(session_.GetDriveController());
            return !phaseDetect.IsPhaseDetecting();
        }
        // Sinusoidal does not need the Halls; it is enough that the motor feedback slot has some
        // source.
        case IdSinusoidal:
            return model.GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSlot).GetKind() !=
                   SourceKind::None;
        default: return true;
    }
}

void CCommutationPane::OnHallsClicked()
{
    // The editor takes the tick first. Ticking the box again can bring back the cleared sensor's
    // spacing, so the spacing and mode are then read from the editor, and the enabling rules
    // follow the new source.
    OnCheckBoxClicked(CE::kHallSensor, IdHalls);
    SelectEnumValue(CE::kHallMethod, IdAngle);
    ShowRadioGroup(CE::kSinusoidal);
    EnableControls(enabled_);
}

bool CCommutationPane::ConfirmHallsCleared()
{
    // With no Hall table to lose the box is cleared without a question.
    if (Editor() == nullptr || !Editor()->ClearingForgetsHallTable())
        return true;
    return mfcext::mvc::FormMessageBox(
               QStringLiteral("Once applied, clearing the commutation sensors makes the drive forget the motor's "
                              "Hall table. Ticking them again brings it back only while this form stays open; "
                              "after that it has to be measured again (AutoComm or ManualComm).\nClear the "
                              "commutation sensors?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
               QStringLiteral("Commutation Sensors")) == QMessageBox::Yes;
}

void CCommutationPane::OnTypeClicked(int control)
{
    // The editor holds the new type before the subscribers hear of it, so one that asks the editor
    // gets the new value. The spacing list is filled after they have run and so shows what they
    // may have changed.
    OnRadioClicked(CE::kSinusoidal, control);
    for (ICommutationSubscriber* subscriber : subscribers_.Entries())
        subscriber->OnCommutationTypeChanged();
    FillEnumCombo(CE::kHallMethod, IdAngle, 1);
    SelectEnumValue(CE::kHallMethod, IdAngle);
    Refresh();
}

void CCommutationPane::OnResetClicked()
{
    // RestoreDefaults refuses without a Hall source and its sensor; a missing editor ends in the
    // same message.
    if (Editor() != nullptr && Editor()->RestoreDefaults()) {
        SelectEnumValue(CE::kHallMethod, IdAngle);
        Refresh();
        return;
    }
    mfcext::mvc::FormMessageBox(QStringLiteral("Failed to restore defaults"), QMessageBox::Ok, QMessageBox::Critical);
}

void CCommutationPane::OnMotorChanged(int)
{
    // The reason is not used: a motor change needs the same full reload as an encoder change.
    OnEncoderChanged();
}

void CCommutationPane::OnEncoderChanged()
{
    if (Editor() == nullptr)
        return;
    // The editor is brought up to date first, because both the enabling rules and the rows read
    // from it.
    Editor()->initialize();
    EnableControls(enabled_);
    UpdateControls();
}

void CCommutationPane::OnFeedbackChanged(bool flag)
{
    if (Editor() == nullptr)
        return;
    Editor()->initialize();
    EnableControls(enabled_);
    const int instance = MotorFeedbackInstance();
    auto* halls = qobject_cast<QCheckBox*>(Control(IdHalls));
    // For an incremental encoder the pole-phase source group is taken from the transfer set's
    // cache before the rules are applied again. An instance that is neither incremental nor serial
    // skips both branches and goes on to the common update.
    if (instance == 1) {
        if (auto* transfers = session_.GetTransferSet())
            transfers->TransferFromCache(motion::drive::transfer::kPolePhaseSourceGroup, 1);
        Refresh();
        EnableControl(IdHalls, enabled_);
    } else if (IsSerialEncoderInstance(instance)) {
        // A serial encoder has no Halls beside it: the editor drops the Hall source.
        if (halls->isChecked()) {
            // setChecked does not emit clicked, so the handler is called by hand to make the
            // editor drop the source. This path does not ask the user to confirm.
            halls->setChecked(false);
            OnHallsClicked();
        }
        halls->setEnabled(false);
    }
    // Stored before UpdateControls, so that the trapezoidal button's rule sees the new flag.
    trapezoidalDisabled_ = flag;
    UpdateControls();
}

bool CCommutationPane::event(QEvent* event)
{
    // The flag can also arrive as a form event, where a non-zero WParam disables trapezoidal.
    // UpdateVisibility ends by enabling that button through its rule, which puts the new flag into
    // effect; the event is then consumed here.
    if (static_cast<int>(event->type()) == mfcext::mvc::kTrapezoidalDisabledEvent) {
        trapezoidalDisabled_ = static_cast<mfcext::mvc::FormEvent*>(event)->WParam() != 0;
        UpdateVisibility();
        return true;
    }
    return CJOVEditPane::event(event);
}

}  // namespace jov::setup::qor
