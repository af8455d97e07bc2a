/*
 * Builds the panes on which the user edits motor ratings, AC induction data and the brake, and
 * ties their fields to editors that hold the values. Constructors lay out the rows and bind the
 * commit handlers; InitControls later creates the editor, and from then on fields can be filled. A
 * commit hands the text to the editor, from which the field is refreshed, and changes that matter
 * outside the pane are posted to the parent as an event. OnMotorChanged reads the model again
 * after the motor was changed elsewhere, and OnDetached drops the editor.
 */
#include "gui/motor/MotorPanes.h"

#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/MotorACInductionEditor.h"
#include "gui/motor/MotorBrakingEditor.h"
#include "gui/motor/MotorPMEditor.h"
#include "gui/motor/NumberEdit.h"
#include "gui/motor/SteppedValues.h"
#include "model/DriveModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace jov::setup::qor {

namespace {

using mfcext::mvc::CJOVEditPane;

// Real values of the motor panes: 7 significant digits in a "%14.7g" field.
constexpr const char* kMotorFormat = "%14.7g";
// Passed with kMotorFormat wherever the permanent-magnet pane shows a real value; the induction
// pane passes 3 or 7 instead.
constexpr int kMotorDigits = 12;
// A committed value that moved by more than this changes the drive limits.
constexpr double kChangeTolerance = 0.001;

// The list is still empty here, as entries come later from the editor, so its width is left to
// adjust to the contents.
QComboBox* UnitList(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// One row of a motor pane: label, edit and a unit text or list, each registered under its id.
void AddRow(CJOVEditPane& pane, QGridLayout& grid, int labelId, const QString& label, int editId, int unitId,
            QWidget* unit)
{
    // An empty QGridLayout already counts one row, so the first field lands in row 1. In the
    // braking pane row 0 holds the check box and the delays follow in rows 1 and 2.
    const int row = grid.rowCount();
    auto* text = new QLabel(label, &pane);
    auto* edit = NumberEdit(&pane, 14);
    text->setBuddy(edit);
    grid.addWidget(text, row, 0);
    grid.addWidget(edit, row, 1);
    // An id of 0 means the widget is laid out but not registered, so Control cannot find it later.
    if (labelId != 0)
        pane.AddControl(labelId, text);
    pane.AddControl(editId, edit);
    if (unit != nullptr) {
        grid.addWidget(unit, row, 2, Qt::AlignLeft);
        if (unitId != 0)
            pane.AddControl(unitId, unit);
        // The unit list is made before its value's field: Tab takes the value first.
        if ((unit->focusPolicy() & Qt::TabFocus) != 0)
            QWidget::setTabOrder(edit, unit);
    }
}

QLabel* UnitText(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// The rows use columns 0 to 2; the stretch on column 3 takes the spare width and keeps the fields
// together on the left, while the stretch below the group keeps it at the top.
QGridLayout* PaneGrid(QWidget* pane, const QString& title)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(title, pane);
    layout->addWidget(group);
    layout->addStretch(1);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(3, 1);
    return grid;
}

// Uses activated, which Qt emits for a choice made by the user and not for a selection set by
// code, so filling and selecting entries does not run the handlers. With the pane as context
// object, the connection ends when the pane is destroyed.
void ConnectList(CJOVEditPane& pane, int control, std::function<void()> handler)
{
    auto* combo = qobject_cast<QComboBox*>(pane.Control(control));
    QObject::connect(combo, &QComboBox::activated, &pane, std::move(handler));
}

// Gives -1 both for a list without a selection and for a control that is not a list.
int Selection(CJOVEditPane& pane, int control)
{
    auto* combo = qobject_cast<QComboBox*>(pane.Control(control));
    return combo != nullptr ? combo->currentIndex() : -1;
}

}  // namespace

// --- permanent-magnet pane

CMotorPMPane::CMotorPMPane(mfcext::mvc::IFormSession& session, bool brushless, QWidget* parent)
    : CJOVEditPane(parent), session_(session), brushless_(brushless)
{
    // No editor exists yet, so the unit lists stay empty and the pole row gets a provisional label
    // that ConfigureControls replaces where needed.
    QGridLayout* grid = PaneGrid(this, QStringLiteral("Motor Parameters"));
    AddRow(*this, *grid, IdPeakCurrentLabel, QStringLiteral("Peak Current:"), IdPeakCurrent, IdPeakCurrentUnits,
           UnitText(this, QStringLiteral("Adc")));
    AddRow(*this, *grid, IdContinuousCurrentLabel, QStringLiteral("Cont. Current:"), IdContinuousCurrent,
           IdContinuousCurrentUnits, UnitText(this, QStringLiteral("Adc")));
    AddRow(*this, *grid, IdMaxSpeedLabel, QStringLiteral("Max Speed:"), IdMaxSpeed, IdSpeedUnit, UnitList(this));
    AddRow(*this, *grid, IdPolesLabel, QStringLiteral("Pole Pitch:"), IdPoles, IdPolePitchUnit, UnitList(this));
    AddRow(*this, *grid, IdResistanceLabel, QStringLiteral("Motor Resistance:"), IdResistance, IdResistanceUnits,
           UnitText(this, QStringLiteral("Ohms")));
    AddRow(*this, *grid, IdInductanceLabel, QStringLiteral("Motor Inductance:"), IdInductance, IdInductanceUnits,
           UnitText(this, QStringLiteral("mH")));
    AddRow(*this, *grid, IdKeLabel, QStringLiteral("Motor Ke:"), IdKe, IdKeUnit, UnitList(this));
    AddRow(*this, *grid, IdKtLabel, QStringLiteral("Motor Kt:"), IdKt, IdKtUnit, UnitList(this));
    AddRow(*this, *grid, IdMaxTemperatureLabel, QStringLiteral("Max Motor Temp:"), IdMaxTemperature, IdTemperatureUnit,
           UnitList(this));

    RegisterEditControls({IdPeakCurrent, IdContinuousCurrent, IdMaxSpeed, IdPoles, IdResistance, IdInductance, IdKe,
                          IdKt, IdMaxTemperature});
    RegisterControls({IdSpeedUnit, IdPolePitchUnit, IdKeUnit, IdKtUnit, IdTemperatureUnit});

    // Peak current has its own handler instead of CommitTracked because it can change a second
    // field. The handlers use GetEditor without a test, so they need an editor to be in place by
    // the time a commit arrives.
    Controls().BindCommit(IdPeakCurrent, [this] {
        double before = 0.0;
        double after = 0.0;
        GetEditor()->getDoubleParam(MotorPMEditor::kPeakCurrent, before);
        OnDoubleEditKillFocus(MotorPMEditor::kPeakCurrent, IdPeakCurrent);
        GetEditor()->getDoubleParam(MotorPMEditor::kPeakCurrent, after);
        // Compares the stored values rather than the text, so a refused entry leaves no difference
        // and posts nothing.
        if (std::fabs(after - before) > kChangeTolerance) {
            ShowDoubleValue(MotorPMEditor::kPeakCurrent, kMotorDigits, kMotorFormat, IdPeakCurrent);
            // The continuous current may have followed the peak current down.
            ShowDoubleValue(MotorPMEditor::kContinuousCurrent, kMotorDigits, kMotorFormat, IdContinuousCurrent);
            if (auto* edit = qobject_cast<QLineEdit*>(Control(IdContinuousCurrent)))
                edit->selectAll();
            PostPaneChanged();
        }
    });
    Controls().BindCommit(IdContinuousCurrent,
                          [this] { CommitTracked(MotorPMEditor::kContinuousCurrent, IdContinuousCurrent); });
    Controls().BindCommit(IdMaxSpeed, [this] { CommitTracked(MotorPMEditor::kMaxSpeed, IdMaxSpeed); });
    Controls().BindCommit(IdPoles, [this] { CommitTracked(MotorPMEditor::kPoles, IdPoles); });
    const std::pair<int, int> plain[] = {{MotorPMEditor::kResistance, IdResistance},
                                         {MotorPMEditor::kInductance, IdInductance},
                                         {MotorPMEditor::kKe, IdKe},
                                         {MotorPMEditor::kKt, IdKt},
                                         {MotorPMEditor::kMaxTemperature, IdMaxTemperature}};
    // These values are shown again after a commit, but their changes are not announced to the
    // parent.
    for (const auto& [id, control] : plain) {
        // The ids are captured through initialisers, since a structured binding cannot be captured
        // by name before C++20, and by value, since the loop variables are gone when the handler
        // runs.
        Controls().BindCommit(control, [this, id = id, control = control] {
            OnDoubleEditKillFocus(id, control);
            ShowValue(id, control);
        });
    }
    ConnectList(*this, IdSpeedUnit, [this] {
        OnEnumSelChange(MotorPMEditor::kMaxSpeed, IdSpeedUnit);
        const int selection = Selection(*this, IdSpeedUnit);
        // Qt also emits activated when the user picks the entry already selected, so the last
        // selection is remembered and the parent is told of real changes alone.
        if (selection != lastSpeedUnitSel_) {
            lastSpeedUnitSel_ = selection;
            PostPaneChanged();
        }
    });
    // A new pitch unit changes the number shown for the same stored pitch, so the field is
    // refreshed before the listeners are notified. The notify list is optional.
    ConnectList(*this, IdPolePitchUnit, [this] {
        OnEnumSelChange(MotorPMEditor::kPoles, IdPolePitchUnit);
        ShowDoubleValue(MotorPMEditor::kPoles, kMotorDigits, kMotorFormat, IdPoles);
        if (notifyList_ != nullptr)
            notifyList_->Notify(MotorNotifyList::kPolePitchUnits);
    });
    // Ke keeps its number when the unit changes, so the field needs no refresh.
    ConnectList(*this, IdKeUnit, [this] { OnEnumSelChange(MotorPMEditor::kKe, IdKeUnit); });
    ConnectList(*this, IdKtUnit, [this] {
        OnEnumSelChange(MotorPMEditor::kKt, IdKtUnit);
        // The editor keeps the shown Kt number across a unit change by storing a new constant;
        // reading it back shows what was actually stored.
        ShowDoubleValue(MotorPMEditor::kKt, kMotorDigits, kMotorFormat, IdKt);
    });
    ConnectList(*this, IdTemperatureUnit,
                [this] { OnEnumSelChange(MotorPMEditor::kMaxTemperature, IdTemperatureUnit); });
}

// The cast relies on CreateEditor being where this pane gets its editor. The result is null before
// InitControls and after OnDetached.
MotorPMEditor* CMotorPMPane::Editor() const
{
    return static_cast<MotorPMEditor*>(GetEditor());
}

// The tracker is attached as listener before the editor is handed to the pane and initialised, so
// it is in place from the first edit.
void CMotorPMPane::CreateEditor()
{
    auto* editor = new MotorPMEditor(session_);
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
}

// The editor has to come first: ConfigureControls returns at once without one, and the lists and
// fields would stay empty.
void CMotorPMPane::InitControls()
{
    CreateEditor();
    ConfigureControls();
}

// From here on Editor() is null, which is why RevertChanges, ConfigureControls and OnMotorChanged
// test it.
void CMotorPMPane::OnDetached()
{
    SetEditor(nullptr, false);
}

void CMotorPMPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

// The event is queued, so the parent handles it after the current commit or selection handler has
// returned. Qt deletes a posted event itself, which is why it is allocated with new and not kept.
void CMotorPMPane::PostPaneChanged()
{
    if (parentWidget() != nullptr)
        QCoreApplication::postEvent(parentWidget(), new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0, 0));
}

// Reads the stored value before and after the commit and posts an event when it moved by more than
// kChangeTolerance. A maximum speed going from 5 to 5.0005 is stored and shown, but the parent is
// not told.
void CMotorPMPane::CommitTracked(int id, int control)
{
    double before = 0.0;
    double after = 0.0;
    GetEditor()->getDoubleParam(id, before);
    OnDoubleEditKillFocus(id, control);
    GetEditor()->getDoubleParam(id, after);
    // Shown again in every case: an entry refused without a message shows the stored value.
    ShowDoubleValue(id, kMotorDigits, kMotorFormat, control);
    if (std::fabs(after - before) > kChangeTolerance)
        PostPaneChanged();
}

// Besides answering, it sets the visibility of the pitch unit list, which appears for a linear
// motor in a brushless pane. ConfigureControls therefore has to call it even though the answer is
// true in every case.
bool CMotorPMPane::IsControlEnabled(int id)
{
    if (id == IdPolePitchUnit) {
        const auto model = session_.GetDriveModel1();
        const bool linear = model != nullptr && model->GetElectrical().GetMotor().linear == 1;
        Control(IdPolePitchUnit)->setVisible(linear && brushless_);
    }
    return true;
}

// Can be run again after the motor changes, and its order matters: the lists are filled, then the
// stored units are selected, and then the values are shown. Selecting a unit sets up the editor's
// conversion for Kt, so showing the values earlier could use the index of another unit.
void CMotorPMPane::ConfigureControls()
{
    if (Editor() == nullptr)
        return;
    const auto model = session_.GetDriveModel1();
    if (model == nullptr)
        return;
    const auto& motor = model->GetElectrical().GetMotor();
    // A motor with dynamics kind 2 shows the pole row even when the pane is not brushless.
    const bool hasPoles = brushless_ || motor.GetDynamics().GetKind() == 2;
    Control(IdPoles)->setVisible(hasPoles);
    Control(IdPolesLabel)->setVisible(hasPoles);
    const std::pair<int, int> lists[] = {{MotorPMEditor::kMaxSpeed, IdSpeedUnit},
                                         {MotorPMEditor::kPoles, IdPolePitchUnit},
                                         {MotorPMEditor::kKe, IdKeUnit},
                                         {MotorPMEditor::kKt, IdKtUnit},
                                         {MotorPMEditor::kMaxTemperature, IdTemperatureUnit}};
    for (const auto& [id, control] : lists) {
        FillEnumCombo(id, control, 0);
        auto* combo = qobject_cast<QComboBox*>(Control(control));
        const bool enabled = IsControlEnabled(control);
        // A list without entries is disabled, as happens to the pitch units of a rotary motor.
        EnableControl(control, combo->count() > 0 && enabled);
    }
    // The Kt unit is selected before the Kt value is shown.
    for (const auto& [id, control] : lists)
        SelectEnumValue(id, control);
    // Taken after the selection, so the user's first choice is compared with the entry really on
    // screen.
    lastSpeedUnitSel_ = Selection(*this, IdSpeedUnit);
    UpdateControls();
    auto* label = qobject_cast<QLabel*>(Control(IdPolesLabel));
    if (hasPoles)
        label->setText(QStringLiteral("Motor Poles:"));
    // Comes after the pole text and so wins for a linear motor that also has poles.
    if (motor.linear == 1)
        label->setText(QStringLiteral("Pole Pitch:"));
}

// Goes through ShowValue, so the fields look the same after a full refresh as after a single
// commit. The units have to be selected beforehand.
void CMotorPMPane::UpdateControls()
{
    const std::pair<int, int> values[] = {{MotorPMEditor::kPeakCurrent, IdPeakCurrent},
                                          {MotorPMEditor::kContinuousCurrent, IdContinuousCurrent},
                                          {MotorPMEditor::kMaxSpeed, IdMaxSpeed},
                                          {MotorPMEditor::kPoles, IdPoles},
                                          {MotorPMEditor::kResistance, IdResistance},
                                          {MotorPMEditor::kInductance, IdInductance},
                                          {MotorPMEditor::kKe, IdKe},
                                          {MotorPMEditor::kKt, IdKt},
                                          {MotorPMEditor::kMaxTemperature, IdMaxTemperature}};
    for (const auto& [id, control] : values)
        ShowValue(id, control);
}

void CMotorPMPane::ShowValue(int id, int control)
{
    // A value kept in steps is shown as typed, not with the step's binary tail.
    double value = 0.0;
    // Stepped text is tried first, with the step the editor reports; when SteppedText yields
    // nothing, the usual number format below is used.
    if (Editor() != nullptr && GetEditor()->getDoubleParam(id, value)) {
        if (const auto text = SteppedText(value, Editor()->ShownStep(id), kMotorDigits, kMotorFormat)) {
            Controls().SetControlText(control, *text);
            return;
        }
    }
    ShowDoubleValue(id, kMotorDigits, kMotorFormat, control);
}

// The editor is initialised first, because the motor it points to may have been replaced. Defaults
// are written for a new motor type alone and before ConfigureControls, so the fields show them;
// for another reason the model's values stay.
void CMotorPMPane::OnMotorChanged(int reason)
{
    if (Editor() == nullptr)
        return;
    Editor()->initialize();
    if (reason == kTypeChanged)
        Editor()->SetDefaults();
    const auto model = session_.GetDriveModel1();
    const auto& motor = model->GetElectrical().GetMotor();
    const int dynamics = motor.GetDynamics().GetKind();
    // Decides whether the pane counts as brushless. A commutated motor with dynamics kind 0 or 2
    // does, one that is not commutated does not; with commutation 1 and another kind neither
    // branch applies, and the pane keeps its former layout.
    if ((dynamics == 0 || dynamics == 2) && motor.commutated == 1) {
        brushless_ = true;
        ConfigureControls();
    } else if (motor.commutated == 0) {
        brushless_ = false;
        ConfigureControls();
    }
}

// --- AC induction pane

CMotorACInductionPane::CMotorACInductionPane(mfcext::mvc::IFormSession& session, bool linear, QWidget* parent)
    : CJOVEditPane(parent), session_(session), linear_(linear)
{
    using E = MotorACInductionEditor;
    QGridLayout* grid = PaneGrid(this, QStringLiteral("Motor Parameters"));
    AddRow(*this, *grid, 3698, QStringLiteral("No Load Current:"), IdNoLoadCurrent, IdNoLoadUnits,
           UnitText(this, QStringLiteral("Arms")));
    AddRow(*this, *grid, 3671, QStringLiteral("Rated Current:"), IdRatedCurrent, IdRatedCurrentUnits,
           UnitText(this, QStringLiteral("Arms")));
    AddRow(*this, *grid, 3668, QStringLiteral("Peak Current:"), IdPeakCurrent, IdPeakUnits,
           UnitText(this, QStringLiteral("Adc")));
    AddRow(*this, *grid, 3669, QStringLiteral("Max Speed:"), IdMaxSpeed, IdSpeedUnit, UnitList(this));
    AddRow(*this, *grid, 2798, QStringLiteral("Rated Speed:"), IdRatedSpeed, IdRatedSpeedUnit, UnitList(this));
    AddRow(*this, *grid, IdPolesLabel, QStringLiteral("Motor Poles:"), IdPoles, IdPolePitchUnit, UnitList(this));
    AddRow(*this, *grid, 3700, QStringLiteral("Base Frequency:"), IdBaseFrequency, IdBaseFrequencyUnits,
           UnitText(this, QStringLiteral("Hz")));
    AddRow(*this, *grid, 3701, QStringLiteral("Rated Voltage:"), IdRatedVoltage, IdRatedVoltageUnits,
           UnitText(this, QStringLiteral("Vrms")));
    AddRow(*this, *grid, 3676, QStringLiteral("Max Motor Temp:"), IdMaxTemperature, IdTemperatureUnit, UnitList(this));
    AddRow(*this, *grid, 3702, QStringLiteral("Motor Power:"), IdPower, IdPowerUnit, UnitList(this));
    AddRow(*this, *grid, 3705, QStringLiteral("Stator Resistance:"), IdStatorResistance, 3723,
           UnitText(this, QStringLiteral("Ohm (ph-ph)")));
    AddRow(*this, *grid, 3707, QStringLiteral("Stator Inductance:"), IdStatorInductance, 3720,
           UnitText(this, QStringLiteral("mH (ph-ph)")));
    // A ratio without a unit, so there is no widget and the unit id is 0.
    AddRow(*this, *grid, 2799, QStringLiteral("Power Factor:"), IdPowerFactor, 0, nullptr);
    AddRow(*this, *grid, 2800, QStringLiteral("Efficiency:"), IdEfficiency, 1746, UnitText(this, QStringLiteral("%")));

    RegisterEditControls({IdNoLoadCurrent, IdRatedCurrent, IdPeakCurrent, IdMaxSpeed, IdRatedSpeed, IdPoles,
                          IdBaseFrequency, IdRatedVoltage, IdMaxTemperature, IdPower, IdStatorResistance,
                          IdStatorInductance, IdPowerFactor, IdEfficiency});
    RegisterControls({IdSpeedUnit, IdRatedSpeedUnit, IdPolePitchUnit, IdTemperatureUnit, IdPowerUnit, IdPolesLabel,
                      IdNoLoadUnits, IdPeakUnits, IdBaseFrequencyUnits, IdRatedVoltageUnits, IdRatedCurrentUnits});

    // The last argument asks CommitTracked to refresh the rated current as well when the peak has
    // moved.
    Controls().BindCommit(IdPeakCurrent, [this] { CommitTracked(E::kPeakCurrent, IdPeakCurrent, true); });
    Controls().BindCommit(IdMaxSpeed, [this] { CommitTracked(E::kMaxSpeed, IdMaxSpeed, false); });
    Controls().BindCommit(IdPoles, [this] { CommitTracked(E::kPoles, IdPoles, false); });
    const std::pair<int, int> plain[] = {{E::kNoLoadCurrent, IdNoLoadCurrent},
                                         {E::kRatedCurrent, IdRatedCurrent},
                                         {E::kRatedSpeed, IdRatedSpeed},
                                         {E::kBaseFrequency, IdBaseFrequency},
                                         {E::kRatedVoltage, IdRatedVoltage},
                                         {E::kMaxTemperature, IdMaxTemperature},
                                         {E::kPower, IdPower},
                                         {E::kStatorResistance, IdStatorResistance},
                                         {E::kStatorInductance, IdStatorInductance},
                                         {E::kPowerFactor, IdPowerFactor},
                                         {E::kEfficiency, IdEfficiency}};
    for (const auto& [id, control] : plain) {
        // The two currents use 3 digits and the rest 7. UpdateControls makes the same choice, and
        // the two have to agree, or a field would change its look when committed.
        const int digits = id == E::kNoLoadCurrent || id == E::kRatedCurrent ? 3 : 7;
        Controls().BindCommit(control, [this, id = id, control = control, digits] {
            OnDoubleEditKillFocus(id, control);
            ShowValue(id, digits, control);
        });
    }
    ConnectList(*this, IdSpeedUnit, [this] {
        OnEnumSelChange(MotorACInductionEditor::kSpeedUnit, IdSpeedUnit);
        const int selection = Selection(*this, IdSpeedUnit);
        // As in the permanent-magnet pane, picking the same entry again posts nothing to the
        // parent.
        if (selection != lastSpeedUnitSel_) {
            lastSpeedUnitSel_ = selection;
            if (parentWidget() != nullptr)
                QCoreApplication::postEvent(parentWidget(),
                                            new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0, 0));
        }
    });
    ConnectList(*this, IdRatedSpeedUnit, [this] { OnEnumSelChange(E::kRatedSpeedUnit, IdRatedSpeedUnit); });
    ConnectList(*this, IdPolePitchUnit, [this] {
        OnEnumSelChange(E::kPolePitchUnit, IdPolePitchUnit);
        // The pitch reads differently in the new unit, so the field is shown again; the other unit
        // handlers leave the value fields alone.
        ShowDoubleValue(E::kPoles, 7, kMotorFormat, IdPoles);
    });
    ConnectList(*this, IdTemperatureUnit, [this] { OnEnumSelChange(E::kTemperatureUnit, IdTemperatureUnit); });
    ConnectList(*this, IdPowerUnit, [this] { OnEnumSelChange(E::kPowerUnit, IdPowerUnit); });
}

MotorACInductionEditor* CMotorACInductionPane::Editor() const
{
    return static_cast<MotorACInductionEditor*>(GetEditor());
}

// The editor has to be set and initialised before ConfigureControls, which asks it for the list
// entries and the values.
void CMotorACInductionPane::InitControls()
{
    auto* editor = new MotorACInductionEditor(session_);
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
    ConfigureControls();
}

void CMotorACInductionPane::OnDetached()
{
    SetEditor(nullptr, false);
}

void CMotorACInductionPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

// The field is shown again whether or not the value moved, so a refused entry gives way to the
// stored one. The refresh of the rated current and the event to the parent depend on a stored
// change above kChangeTolerance.
void CMotorACInductionPane::CommitTracked(int id, int control, bool peak)
{
    double before = 0.0;
    double after = 0.0;
    GetEditor()->getDoubleParam(id, before);
    OnDoubleEditKillFocus(id, control);
    GetEditor()->getDoubleParam(id, after);
    ShowValue(id, 7, control);
    if (std::fabs(after - before) > kChangeTolerance) {
        if (peak)
            ShowDoubleValue(MotorACInductionEditor::kRatedCurrent, 3, kMotorFormat, IdRatedCurrent);
        if (parentWidget() != nullptr)
            QCoreApplication::postEvent(parentWidget(),
                                        new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0, 0));
    }
}

// The answer comes with side effects: the pole label, the voltage unit text and the visibility of
// the pitch unit list are set here. A control dropped from this switch would also lose that setup.
bool CMotorACInductionPane::IsControlEnabled(int id)
{
    switch (id) {
        case IdPolesLabel:
            qobject_cast<QLabel*>(Control(id))
                ->setText(linear_ ? QStringLiteral("Pole Pitch:") : QStringLiteral("Motor Poles:"));
            return true;
        case IdRatedVoltageUnits: qobject_cast<QLabel*>(Control(id))->setText(QStringLiteral("Vrms")); return true;
        case IdPolePitchUnit: Control(id)->setVisible(linear_); return true;
        case IdRatedSpeedUnit: return false;  // it follows the maximum-speed unit
        default: return true;
    }
}

// Fills the lists, selects the stored units and shows the values last. The pane type comes from
// linear_, which OnMotorChanged leaves as it is, unlike the brushless flag of the permanent-magnet
// pane.
void CMotorACInductionPane::ConfigureControls()
{
    using E = MotorACInductionEditor;
    SetEnabled(true);
    FillEnumCombo(E::kSpeedUnit, IdSpeedUnit, 0);
    FillEnumCombo(E::kRatedSpeedUnit, IdRatedSpeedUnit, 0);
    // Pitch units are filled in for a linear motor alone; the list is hidden for a rotary one.
    if (linear_)
        FillEnumCombo(E::kPolePitchUnit, IdPolePitchUnit, 0);
    FillEnumCombo(E::kTemperatureUnit, IdTemperatureUnit, 0);
    FillEnumCombo(E::kPowerUnit, IdPowerUnit, 0);
    // Matches the false that IsControlEnabled returns for this list: it displays a unit, and the
    // user cannot choose one here.
    EnableControl(IdRatedSpeedUnit, false);
    SelectEnumValue(E::kSpeedUnit, IdSpeedUnit);
    SelectEnumValue(E::kRatedSpeedUnit, IdRatedSpeedUnit);
    SelectEnumValue(E::kPolePitchUnit, IdPolePitchUnit);
    SelectEnumValue(E::kTemperatureUnit, IdTemperatureUnit);
    SelectEnumValue(E::kPowerUnit, IdPowerUnit);
    // Recorded once the stored unit is selected, as the base for the comparison in the speed-unit
    // handler.
    lastSpeedUnitSel_ = Selection(*this, IdSpeedUnit);
    UpdateControls();
}

void CMotorACInductionPane::UpdateControls()
{
    using E = MotorACInductionEditor;
    const std::pair<int, int> values[] = {{E::kNoLoadCurrent, IdNoLoadCurrent},
                                          {E::kRatedCurrent, IdRatedCurrent},
                                          {E::kPeakCurrent, IdPeakCurrent},
                                          {E::kMaxSpeed, IdMaxSpeed},
                                          {E::kRatedSpeed, IdRatedSpeed},
                                          {E::kPoles, IdPoles},
                                          {E::kBaseFrequency, IdBaseFrequency},
                                          {E::kRatedVoltage, IdRatedVoltage},
                                          {E::kMaxTemperature, IdMaxTemperature},
                                          {E::kPower, IdPower},
                                          {E::kStatorResistance, IdStatorResistance},
                                          {E::kStatorInductance, IdStatorInductance},
                                          {E::kPowerFactor, IdPowerFactor},
                                          {E::kEfficiency, IdEfficiency}};
    for (const auto& [id, control] : values)
        ShowValue(id, id == E::kNoLoadCurrent || id == E::kRatedCurrent ? 3 : 7, control);
}

// Works like ShowValue of the permanent-magnet pane, but the caller passes the digits, 3 or 7, so
// that both the stepped and the plain text use them.
void CMotorACInductionPane::ShowValue(int id, int digits, int control)
{
    double value = 0.0;
    if (Editor() != nullptr && GetEditor()->getDoubleParam(id, value)) {
        if (const auto text = SteppedText(value, Editor()->ShownStep(id), digits, kMotorFormat)) {
            Controls().SetControlText(control, *text);
            return;
        }
    }
    ShowDoubleValue(id, digits, kMotorFormat, control);
}

// A new motor type resets the induction data before the controls are configured, so the fields
// show the reset values. Other reasons just read the model again.
void CMotorACInductionPane::OnMotorChanged(int reason)
{
    if (Editor() == nullptr)
        return;
    Editor()->initialize();
    if (reason == kTypeChanged)
        Editor()->ResetInductionData();
    ConfigureControls();
}

// --- braking pane

CMotorBrakingPane::CMotorBrakingPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session)
{
    QGridLayout* grid = PaneGrid(this, QStringLiteral("Braking"));
    auto* brake = new QCheckBox(QStringLiteral("Brake"), this);
    // Spans the three columns of row 0, so the delay rows added next start at row 1.
    grid->addWidget(brake, 0, 0, 1, 3);
    AddControl(IdBrake, brake);
    AddRow(*this, *grid, IdApplyDelayLabel, QStringLiteral("Brake Applied Delay:"), IdApplyDelay, IdApplyDelayUnits,
           UnitText(this, QStringLiteral("ms")));
    AddRow(*this, *grid, IdReleaseDelayLabel, QStringLiteral("Brake Release Delay:"), IdReleaseDelay,
           IdReleaseDelayUnits, UnitText(this, QStringLiteral("ms")));
    RegisterEditControls({IdApplyDelay, IdReleaseDelay});
    RegisterControls({IdBrake});
    // The ids come from different enums; converting them to int makes both pairs the same type,
    // which the braced list needs.
    for (const auto& [id, control] : {std::pair{int(MotorBrakingEditor::kApplyDelay), int(IdApplyDelay)},
                                      std::pair{int(MotorBrakingEditor::kReleaseDelay), int(IdReleaseDelay)}}) {
        // The delays are whole milliseconds, hence the integer methods. Showing the value after
        // the commit replaces a refused entry with the stored one.
        Controls().BindCommit(control, [this, id = id, control = control] {
            OnIntEditKillFocus(id, control);
            ShowIntValue(id, control);
        });
    }
    // Uses clicked rather than toggled, so ShowCheckBox can set the box from code without asking
    // the question again.
    connect(brake, &QCheckBox::clicked, this, [this] { OnBrakeClicked(); });
}

MotorBrakingEditor* CMotorBrakingPane::Editor() const
{
    return static_cast<MotorBrakingEditor*>(GetEditor());
}

// The check box and the delays are shown from the editor first, then the enable rule is applied to
// match. A failed read leaves brake at 0, which counts as no brake.
void CMotorBrakingPane::InitControls()
{
    auto* editor = new MotorBrakingEditor(session_);
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
    ShowCheckBox(MotorBrakingEditor::kBrakeEnabled, IdBrake);
    UpdateControls();
    int brake = 0;
    editor->getIntParam(MotorBrakingEditor::kBrakeEnabled, brake);
    // With the brake off the rule writes 0 to both delays. The editor is muted meanwhile, because
    // opening the pane is not an edit by the user.
    editor->setMuted(true);
    ApplyEnableRule(brake == 1);
    editor->setMuted(false);
}

void CMotorBrakingPane::UpdateControls()
{
    ShowIntValue(MotorBrakingEditor::kApplyDelay, IdApplyDelay);
    ShowIntValue(MotorBrakingEditor::kReleaseDelay, IdReleaseDelay);
}

void CMotorBrakingPane::OnDetached()
{
    SetEditor(nullptr, false);
}

void CMotorBrakingPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

void CMotorBrakingPane::OnMotorChanged(int)
{
    ShowCheckBox(MotorBrakingEditor::kBrakeEnabled, IdBrake);
    UpdateControls();
}

// Qt has already flipped the box when this runs, while the editor still holds the old state. The
// question, the change and the way back all rely on that difference.
void CMotorBrakingPane::OnBrakeClicked()
{
    if (Editor() == nullptr)
        return;
    // The state before the click: 1 means the user is switching the brake off, so the text about
    // disabling is asked.
    int brake = 0;
    Editor()->getIntParam(MotorBrakingEditor::kBrakeEnabled, brake);
    const QString question =
        brake == 1 ? QStringLiteral("Disabling brake control will remove \"Apply Brake\" from associated Event "
                                    "Configuration actions.\nDo you wish to make these changes?")
                   : QStringLiteral("Enabling brake control will add \"Apply Brake\" to any Event Configuration "
                                    "actions assigned \"Disable Power Bridge\" or \"Dynamic Brake\". \nDo you wish to "
                                    "make these changes?");
    if (mfcext::mvc::FormMessageBox(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) ==
        QMessageBox::Yes) {
        OnCheckBoxClicked(MotorBrakingEditor::kBrakeEnabled, IdBrake);
        // The new state is the opposite of the one read before the click: an old 1 disables the
        // delay fields and an old 0 enables them.
        ApplyEnableRule(brake != 1);
    } else {
        // The click is undone on screen by showing the editor's unchanged state again; the delays
        // are not touched.
        ShowCheckBox(MotorBrakingEditor::kBrakeEnabled, IdBrake);
    }
}

bool CMotorBrakingPane::IsControlEnabled(int id)
{
    switch (id) {
        case IdApplyDelay:
        case IdReleaseDelay:
        case IdApplyDelayLabel:
        case IdReleaseDelayLabel:
        case IdApplyDelayUnits:
        case IdReleaseDelayUnits: {
            // Goes by the box on screen and not by the editor, so the box has to be up to date
            // before this is asked.
            const auto* brake = qobject_cast<const QCheckBox*>(Control(IdBrake));
            return brake != nullptr && brake->isChecked();
        }
        default: return true;
    }
}

// Enables or disables both delays with their labels and units. Switching the brake off also sets
// both delays to 0: with 20 ms and 30 ms entered, both read 0 afterwards, and enabling the brake
// again does not bring the old numbers back.
void CMotorBrakingPane::ApplyEnableRule(bool brake)
{
    for (int control : {int(IdApplyDelay), int(IdReleaseDelay), int(IdApplyDelayLabel), int(IdReleaseDelayLabel),
                        int(IdApplyDelayUnits), int(IdReleaseDelayUnits)})
        EnableControl(control, brake);
    // Runs after the fields are disabled; the refresh at the end is needed because the editor was
    // changed directly and the fields still show the old delays.
    if (!brake && Editor() != nullptr) {
        Editor()->setIntParam(MotorBrakingEditor::kReleaseDelay, 0);
        Editor()->setIntParam(MotorBrakingEditor::kApplyDelay, 0);
        UpdateControls();
    }
}

}  // namespace jov::setup::qor
