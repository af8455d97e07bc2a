/*
 * Shows the temperature limits and the thermistor settings in forms, and passes the user's edits
 * to the two editors. The temperature form has a base that also manages the input behind the
 * levels: a combo picks the kind of source and a child pane edits it. That source lives in slot 2
 * of the drive configuration, outside the editor, so it is validated, applied and reverted
 * separately, and applied after the levels. The thermistor controls are built by one template,
 * which a view of their own and an embeddable pane share under the same control ids. What a
 * control offers is asked from the editor again after each choice that may change it.
 */
#include "gui/driveconfig/thermal/TemperatureViews.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
using motion::drive::model::control::ControlSource;
using TLE = TemperatureLimitsEditor;
using TE = ThermistorEditor;
// The control source slot that holds the motor temperature input; the editor tests the same slot
// to decide whether the levels apply.
constexpr int kTemperatureSlot = 2;
// Source kinds as the model numbers them. They differ from the combo's positions, so
// ShowSourceFromModel() translates between the two.
constexpr int kAnalogKind = 1;
constexpr int kInterfaceKind = 6;

// The box shows limits that are computed and cannot be edited.
QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    // Shown, never typed into: the focus goes past it.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The thermistor's controls in their group box, bound to the host's ThermistorEditor; the thermistor
// form and the thermal-regulation form's pane both show them. `reenable` enables what the chosen
// sensor type needs.
template <class Host>
QGroupBox* BuildThermistorControls(Host& host, std::function<void()> reenable)
{
    using RV = CConfThermistorView;
    // The box is a child of the host, and the controls are children of the box, so Qt deletes them
    // with the host. The handlers below keep a reference to the host and rely on that.
    auto* group = new QGroupBox(QStringLiteral("Thermistor/Switch configuration"), &host);
    auto* grid = new QGridLayout(group);
    auto* sensor = new QComboBox(group);
    auto* active = new QLineEdit(group);
    auto* inactive = new QLineEdit(group);
    auto* when = new QComboBox(group);
    auto* offsetLabel = new QLabel(QStringLiteral("Offset Resistance:"), group);
    auto* offset = new QLineEdit(group);
    auto* offsetUnits = new QLabel(QStringLiteral("Ohm"), group);
    grid->addWidget(new QLabel(QStringLiteral("Sensor Type:"), group), 0, 0);
    grid->addWidget(sensor, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Active Level: "), group), 1, 0);
    grid->addWidget(active, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ohm"), group), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Inactive Level:"), group), 2, 0);
    grid->addWidget(inactive, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ohm"), group), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Active When:"), group), 3, 0);
    grid->addWidget(when, 3, 1);
    grid->addWidget(offsetLabel, 4, 0);
    grid->addWidget(offset, 4, 1);
    grid->addWidget(offsetUnits, 4, 2);
    // Both hosts register the controls under the ids of CConfThermistorView, which lets the
    // helpers below serve either one.
    host.AddControl(RV::IdSensorType, sensor);
    host.AddControl(RV::IdActiveLevel, active);
    host.AddControl(RV::IdInactiveLevel, inactive);
    host.AddControl(RV::IdActiveWhen, when);
    host.AddControl(RV::IdOffsetLabel, offsetLabel);
    host.AddControl(RV::IdOffset, offset);
    host.AddControl(RV::IdOffsetUnits, offsetUnits);
    // The drive sets the offset itself: the form never offers it.
    for (QWidget* hidden :
         {static_cast<QWidget*>(offsetLabel), static_cast<QWidget*>(offset), static_cast<QWidget*>(offsetUnits)})
        hidden->hide();

    // Text fields and combos are registered apart: the former commit a typed number when editing
    // ends, the latter act as soon as an entry is chosen.
    host.RegisterEditControls({RV::IdActiveLevel, RV::IdInactiveLevel, RV::IdOffset});
    host.RegisterControls({RV::IdSensorType, RV::IdActiveWhen});
    // The id and the control are copied into each handler by name. The loop's own bindings are
    // gone by the time a field is committed.
    for (const auto& [id, control] :
         {std::pair{TE::ActiveLevel, RV::IdActiveLevel}, std::pair{TE::InactiveLevel, RV::IdInactiveLevel},
          std::pair{TE::Offset, RV::IdOffset}})
        host.Controls().BindCommit(control,
                                   [&host, id = id, control = control] { host.OnIntEditKillFocus(id, control, "%d"); });
    // The order matters: the editor takes the type, the combo shows what was really kept, and then
    // the fields are enabled for that type. The switch state comes last, since it is blank unless
    // the sensor is now a switch. Going from switch to thermistor, for example, enables the
    // resistances and empties that combo.
    QObject::connect(sensor, &QComboBox::activated, &host, [&host, reenable] {
        host.OnEnumSelChange(TE::SensorType, RV::IdSensorType);
        // A refused type puts the drive's back.
        host.SelectEnumValue(TE::SensorType, RV::IdSensorType);
        reenable();
        host.SelectEnumValue(TE::ActiveWhen, RV::IdActiveWhen);
    });
    QObject::connect(when, &QComboBox::activated, &host,
                     [&host] { host.OnEnumSelChange(TE::ActiveWhen, RV::IdActiveWhen); });
    return group;
}

// Whether a thermistor control is offered for the editor's sensor type.
bool ThermistorControlEditable(ThermistorEditor* editor, int control)
{
    using RV = CConfThermistorView;
    // Until an editor is set, no control is offered.
    if (editor == nullptr)
        return false;
    switch (control) {
        case RV::IdSensorType: return editor->requiresParameter(TE::SensorType);
        case RV::IdActiveLevel: return editor->requiresParameter(TE::ActiveLevel);
        case RV::IdInactiveLevel: return editor->requiresParameter(TE::InactiveLevel);
        case RV::IdActiveWhen: return editor->requiresParameter(TE::ActiveWhen);
        case RV::IdOffset: return editor->requiresParameter(TE::Offset);
        // Labels and unit texts depend on no sensor type.
        default: return true;
    }
}

// Refreshes the shared controls from the editor. The offset is left out because its controls are
// hidden.
template <class Host>
void ShowThermistorValues(Host& host)
{
    using RV = CConfThermistorView;
    host.SelectEnumValue(TE::SensorType, RV::IdSensorType);
    host.SelectEnumValue(TE::ActiveWhen, RV::IdActiveWhen);
    host.ShowIntValue(TE::ActiveLevel, RV::IdActiveLevel, "%d");
    host.ShowIntValue(TE::InactiveLevel, RV::IdInactiveLevel, "%d");
}

}  // namespace

// --- TemperatureInputView

TemperatureInputView::TemperatureInputView(int templateId, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(templateId, 0, session, parent)
{}

TemperatureInputView::~TemperatureInputView()
{
    // Set before the pane goes, so that a revert or refresh arriving during the removal stops
    // before it builds a new pane.
    destroyed_ = true;
    RemoveSourcePane();
}

TemperatureLimitsEditor* TemperatureInputView::Editor() const
{
    // The cast is unchecked and holds because OnInitialUpdate() installs this type of editor. A
    // subclass that sets another type would break it.
    return static_cast<TemperatureLimitsEditor*>(GetEditor());
}

// The editor is fetched, connected and installed before the base's initial update, so that
// whatever the update calls finds it in place. Without a session there is no editor, and the
// methods that use it test for null.
void TemperatureInputView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<TemperatureLimitsEditor>(*session, ProtocolIndexOf(session));
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void TemperatureInputView::InitView()
{
    MarkModified(false);
    // While this flag is set, the temperature form's refresh returns without doing anything, so it
    // must be down before values can be shown.
    destroyed_ = false;
    SetHelpTopic(778, 728);
}

// Builds the source row inside the given parent and remembers where panes go. A subclass must call
// it in its constructor, because later methods use the combo and the layout without testing them.
void TemperatureInputView::BuildSourceType(QWidget* parent, QBoxLayout* layout, QVBoxLayout* place, int id)
{
    auto* typeRow = new QHBoxLayout;
    sourceType_ = new QComboBox(parent);
    // The positions must match NoSource, AnalogInput and InterfaceInput, because the current index
    // is passed on as the source type.
    sourceType_->addItems({QStringLiteral("None"), QStringLiteral("Analog Input"), QStringLiteral("Interface Input")});
    typeRow->addWidget(new QLabel(QStringLiteral("Source Type:"), parent));
    typeRow->addWidget(sourceType_);
    typeRow->addStretch(1);
    layout->addLayout(typeRow);
    // The input's pane is the view's child: it tells the view when its input changes.
    place_ = place;
    AddControl(id, sourceType_);
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so showing
    // the model's source does not count as an edit.
    connect(sourceType_, &QComboBox::activated, this, [this] { OnSourceTypeChanged(); });
}

// Shows the source held in model 1. The caller must already have made sure that there is a
// session.
void TemperatureInputView::ShowSourceFromModel()
{
    auto* session = GetFormSession();
    session->GetTransferSet()->EnsureTransfer(groups::kDriveConfigurationGroup);
    const int kind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind();
    // Kind 1 selects the analog entry and kind 6 the interface entry. Any other kind is shown as
    // None.
    sourceType_->setCurrentIndex(kind == kAnalogKind      ? AnalogInput
                                 : kind == kInterfaceKind ? InterfaceInput
                                                          : NoSource);
    // An existing pane is only refreshed, even if the kind has changed. To get a pane of another
    // type, the old one must be removed first, as OnPanesReverted() does.
    if (sourcePane_ != nullptr)
        sourcePane_->UpdateControls();
    else
        ShowSourcePane(sourceType_->currentIndex());
}

// Takes the pane out of the view's list and tells it that it is detached before deleting it, so
// the list does not keep a pointer to a deleted pane. A second call does nothing, because the
// pointer is then null.
void TemperatureInputView::RemoveSourcePane()
{
    if (sourcePane_ == nullptr)
        return;
    RemovePane(sourcePane_);
    sourcePane_->OnDetached();
    delete sourcePane_;
    sourcePane_ = nullptr;
}

// Replaces the pane, so at most one is shown. The old one goes even if the new type is None, which
// leaves the place empty.
void TemperatureInputView::ShowSourcePane(int type)
{
    RemoveSourcePane();
    auto* session = GetFormSession();
    if (session == nullptr || type == NoSource)
        return;
    // The view becomes the parent as well as the keeper of sourcePane_. The pane is normally
    // deleted through RemoveSourcePane(), and not left for Qt to clean up.
    CCSConfigPane* pane = MakeSensorSourcePane(*session, type == AnalogInput, AI_Dialog::kMotorTemperature,
                                               CCSInterfaceInputDialog::kTemperature, this);
    place_->addWidget(pane, 0, Qt::AlignLeft);
    sourcePane_ = pane;
    AddPane(pane);
    pane->show();
}

void TemperatureInputView::OnSourceTypeChanged()
{
    if (sourcePane_ != nullptr) {
        // The old pane gives its source up while it still exists; the next step deletes it. The
        // controls are then enabled anew, since the levels depend on whether a source is set.
        sourcePane_->ReleaseSource();
        EnableAllControls();
        UpdateControlsEnabled();
    }
    ShowSourcePane(sourceType_->currentIndex());
    // Repeated after the new pane is in place, because the first pass ran with the source released
    // and before this pane existed.
    EnableAllControls();
    UpdateControlsEnabled();
    MarkModified(true);
}

// The pane has already made its change, so it is enough to ask again which controls apply; no
// value is reloaded.
void TemperatureInputView::OnSourcePaneChanged()
{
    EnableAllControls();
    UpdateControlsEnabled();
}

bool TemperatureInputView::event(QEvent* event)
{
    // The input's pane chose another input: the levels may now apply.
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent) {
        OnSourcePaneChanged();
        return true;
    }
    return CJOVEditView::event(event);
}

// Compares the whole source in the slot and not just its kind, so another input of the same kind
// counts as a change too. Without a session nothing has changed.
bool TemperatureInputView::TemperatureInputChanged() const
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return false;
    const auto& reference = session->GetDriveModel0()->GetControl().driveConfiguration;
    return !(session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot) ==
             reference.GetControlSource(kTemperatureSlot));
}

bool TemperatureInputView::ValidateTemperatureInput()
{
    // An untouched input passes without the configuration group being notified. The order also
    // covers a missing session: it counts as unchanged, so the right-hand side is not reached.
    return !TemperatureInputChanged() ||
           GetFormSession()->GetTransferSet()->NotifyChanged(groups::kDriveConfigurationGroup);
}

// Writes the drive configuration if the input changed, then passes on the former source if its
// kind is no longer the same. Going from kind 1 to kind 6 does both; choosing another input of
// kind 1 only writes the configuration. The caller must have tested the session.
bool TemperatureInputView::ApplyTemperatureInput()
{
    auto* session = GetFormSession();
    // Held as a copy and not as a reference, because the write may replace what model 0 has in
    // this slot and the former source is needed afterwards.
    const ControlSource before =
        session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot);
    const int nowKind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind();
    if (TemperatureInputChanged() &&
        !mfcext::mvc::FormTransaction(*session)
             .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup))
             .Succeeded())
        return false;
    // The input given up lets go of its settings in the drive too.
    if (before.GetKind() != nowKind)
        session->GetTransferSet()->SourceTransferToCache(&before);
    return true;
}

// Applies in two stages, the editor's levels first and then the input, and stops at the first that
// fails. A failure in the second stage does not take back the levels already applied.
void TemperatureInputView::ApplyWithTemperatureInput(const QString& failure, const QString& title)
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    CJOVEditView::Apply();
    // The editor said what the drive refused.
    if (!LastApplySucceeded())
        return;
    if (!ApplyTemperatureInput()) {
        mfcext::mvc::FormMessageBox(failure, QMessageBox::Ok, QMessageBox::Critical, title);
        // The base has recorded success for the levels, so the result is turned back here. The
        // form is marked as modified again to keep the input as a pending edit.
        SetLastApplySucceeded(false);
        MarkModified(true);
        return;
    }
    // Reached only when both stages have succeeded, so other forms are not told of a change that
    // was applied in part.
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

// Copies the source from model 0 back into model 1. The editor's revert covers its temperature
// group and leaves this slot alone, so without the copy a discarded input would stay pending.
void TemperatureInputView::DropEdits()
{
    if (auto* session = GetFormSession()) {
        session->GetDriveModel1()->GetControl().driveConfiguration.SetControlSource(
            kTemperatureSlot,
            session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot));
    }
    CJOVEditView::DropEdits();
}

void TemperatureInputView::OnPanesReverted()
{
    // The edit view's discard only tells the editor; its levels are taken back here.
    if (Editor() != nullptr)
        Editor()->revertChanges();
    // Clears the input and the modified mark before the refresh, since the refresh reads model 1
    // and keeps the mark it finds.
    DropEdits();
    MarkModified(false);
    // The edits are dropped in any case. A form that is closing or has no session stops here and
    // does not rebuild its controls.
    if (destroyed_ || IsClosing() || GetFormSession() == nullptr)
        return;
    // Removed so that the refresh builds a pane for the restored source. If it stayed,
    // ShowSourceFromModel() would merely update the pane of the discarded type.
    RemoveSourcePane();
    UpdateTitleAndControls();
}

// --- CConfTemperatureView

CConfTemperatureView::CConfTemperatureView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : TemperatureInputView(kTemplateId, session, parent)
{
    setWindowTitle(QStringLiteral("Temperature Limits"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);

    auto* limits = new QGroupBox(QStringLiteral("Motor Over Temperature"), this);
    auto* grid = new QGridLayout(limits);
    // One line of the grid: the level to edit, its unit, and the maximum that bounds it with a
    // unit of its own.
    struct Row {
        const char* title;
        int edit;
        int units;
        int maximum;
        int maximumUnits;
    };
    const Row rows[] = {{"Action Active At:", IdActive, IdActiveUnits, IdMaxFault, IdMaxFaultUnits},
                        {"Action Inactive At:", IdInactive, IdInactiveUnits, IdMaxReset, IdMaxResetUnits}};
    int line = 0;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit(limits);
        auto* units = new QLabel(limits);
        // The value stays at or below the maximum beside it.
        auto* atMost = new QLabel(QStringLiteral("\u2264"), limits);
        auto* maximum = ReadOnlyEdit(limits);
        auto* maximumUnits = new QLabel(limits);
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), limits), line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(units, line, 2);
        grid->addWidget(atMost, line, 3);
        grid->addWidget(maximum, line, 4);
        grid->addWidget(maximumUnits, line, 5);
        AddControl(row.edit, edit);
        AddControl(row.units, units);
        AddControl(row.maximum, maximum);
        AddControl(row.maximumUnits, maximumUnits);
        ++line;
    }
    layout->addWidget(limits);

    auto* input = new QGroupBox(QStringLiteral("Temperature Input"), this);
    auto* inputLayout = new QVBoxLayout(input);
    layout->addWidget(input);
    // Stays empty until a source is chosen. It lies below the input box and not inside it, and the
    // source pane is placed in it.
    auto* place = new QVBoxLayout;
    layout->addLayout(place);
    layout->addStretch(1);
    BuildSourceType(input, inputLayout, place, IdSourceType);

    // The two maxima are left out because they are only displayed.
    RegisterEditControls({IdActive, IdInactive});
    RegisterControls({IdSourceType});
    // A new active level can move other fields, so all four are shown again. On an older drive
    // with 100 inactive, typing 102 lowers the inactive level to 97 and the maximum reset to 97 at
    // most.
    Controls().BindCommit(IdActive, [this] {
        OnDoubleEditKillFocus(TLE::Active, IdActive);
        ShowValues();
    });
    // This level moves none of the other values shown, so only its own field is refreshed. That
    // also brings back the stored value after a refused entry.
    Controls().BindCommit(IdInactive, [this] {
        OnDoubleEditKillFocus(TLE::Inactive, IdInactive);
        ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
    });
}

void CConfTemperatureView::ShowValues()
{
    ShowDoubleValue(TLE::Active, 4, "%.1f", IdActive);
    ShowDoubleValue(TLE::MaxFault, 4, "%.1f", IdMaxFault);
    ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
    ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
}

void CConfTemperatureView::UpdateTitleAndControls()
{
    if (destroyed_ || GetFormSession() == nullptr || Editor() == nullptr)
        return;
    // Remembered and set again at the end, so that filling the fields neither marks a clean form
    // as modified nor loses the mark of an edited one.
    const bool modified = IsMarkedModified();
    QString units;
    Editor()->getUnits(TLE::Active, units);
    // All four temperatures share the user's unit, so one lookup serves every label.
    for (int label : {IdActiveUnits, IdMaxFaultUnits, IdInactiveUnits, IdMaxResetUnits})
        Controls().SetControlText(label, units);
    ShowSourceFromModel();
    ShowValues();
    CJOVEditView::UpdateTitleAndControls();
    MarkModified(modified);
}

// The two levels are open only while the editor says they apply, for instance once an input is
// chosen. The source combo has to stay open, as it is the way to choose one.
bool CConfTemperatureView::IsControlEditable(int id)
{
    if (Editor() == nullptr)
        return false;
    if (id == IdActive)
        return Editor()->requiresParameter(TLE::Active);
    if (id == IdInactive)
        return Editor()->requiresParameter(TLE::Inactive);
    return true;
}

bool CConfTemperatureView::Validate()
{
    // The input is checked only after the base has accepted the levels.
    return CJOVEditView::Validate() && ValidateTemperatureInput();
}

void CConfTemperatureView::Apply()
{
    ApplyWithTemperatureInput(QStringLiteral("Failed to apply drive configuration."),
                              QStringLiteral("Temperature Configuration"));
}

// --- CConfThermistorView

CConfThermistorView::CConfThermistorView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Thermistor Limits"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);
    // The view's way of enabling fields is handed to the shared builder, which runs it after each
    // choice of sensor type.
    layout->addWidget(BuildThermistorControls(*this, [this] {
        EnableAllControls();
        UpdateControlsEnabled();
    }));
    layout->addStretch(1);
}

ThermistorEditor* CConfThermistorView::Editor() const
{
    return static_cast<ThermistorEditor*>(GetEditor());
}

void CConfThermistorView::OnInitialUpdate()
{
    // Follows the same order as the temperature view: the editor is in place before the base's
    // initial update runs.
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<ThermistorEditor>(*session, ProtocolIndexOf(session));
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void CConfThermistorView::InitView()
{
    SetHelpTopic(778, 728);
    // The combos need their entries before a value can be selected in them. The entries are the
    // same for every sensor type, so they are filled here and not on each refresh.
    FillEnumCombo(TE::SensorType, IdSensorType, 0);
    FillEnumCombo(TE::ActiveWhen, IdActiveWhen, 0);
}

void CConfThermistorView::UpdateTitleAndControls()
{
    // The values go in before the base's own update, which then works on fields that already show
    // the editor's state.
    ShowThermistorValues(*this);
    CJOVEditView::UpdateTitleAndControls();
}

bool CConfThermistorView::IsControlEditable(int id)
{
    return ThermistorControlEditable(Editor(), id);
}

// --- ThermistorConfPane

ThermistorConfPane::ThermistorConfPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pane re-enables its controls with its own call, where the view needs two; the builder
    // knows neither.
    layout->addWidget(BuildThermistorControls(*this, [this] { EnableControls(true); }));
    SetEditTracker(this);
}

ThermistorEditor* ThermistorConfPane::Editor() const
{
    return static_cast<ThermistorEditor*>(GetEditor());
}

// The steps depend on each other: the entries come from the editor, the values are selected among
// the entries, and the enabled fields follow from the sensor type. The session's access comes last
// and enables the pane only for a read-write session.
void ThermistorConfPane::InitControls()
{
    auto* editor = new ThermistorEditor(session_, ProtocolIndexOf(&session_));
    editor->initialize();
    editor->setListener(this);
    SetEditor(editor, true);
    FillEnumCombo(TE::SensorType, CConfThermistorView::IdSensorType, 0);
    FillEnumCombo(TE::ActiveWhen, CConfThermistorView::IdActiveWhen, 0);
    UpdateControls();
    SetEnabled(session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite);
}

void ThermistorConfPane::UpdateControls()
{
    // The values are shown before the controls are enabled; both read the same sensor type from
    // the editor.
    ShowThermistorValues(*this);
    EnableControls(true);
}

bool ThermistorConfPane::IsControlEnabled(int id)
{
    return ThermistorControlEditable(Editor(), id);
}

// Remembers the edit for Apply() and tells the view that holds the pane. The event is posted, so
// it arrives later through the event loop and Qt deletes it after delivery. Without a host view
// only the flag is set.
void ThermistorConfPane::OnEdited()
{
    changed_ = true;
    if (QWidget* view = HostView())
        QCoreApplication::postEvent(view, new mfcext::mvc::FormEvent(mfcext::mvc::kDataModifiedEvent, 1));
}

bool ThermistorConfPane::Apply()
{
    // An untouched pane reports success without writing, so a form can apply its panes without
    // sending groups that have not changed.
    if (!changed_)
        return true;
    if (!CJOVEditPane::Apply())
        return false;
    // Cleared only after success. After a failure the flag stays up and the next Apply() tries
    // again.
    changed_ = false;
    return true;
}

// Takes the edits back in the editor first, so the refresh that follows shows the restored values.
// The flag is lowered as well, and a later Apply() then has nothing to write.
void ThermistorConfPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
    changed_ = false;
    UpdateControls();
}

QString ThermistorConfPane::TakeApplyFailure()
{
    // Fetches the base's reason once and puts it on a second line. Without a reason the general
    // sentence stands alone, with no empty line after it.
    const QString reason = CJOVEditPane::TakeApplyFailure();
    return QStringLiteral("Failed to apply Thermistor setting.") +
           (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason);
}

}  // namespace jov::setup::qor
