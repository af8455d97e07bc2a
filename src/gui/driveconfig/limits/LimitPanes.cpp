/*
 * Builds the limit panes of a drive's setup: velocity, current and position limits and the shunt
 * regulator. A constructor lays out labelled fields and binds their commit handlers; InitControls
 * later creates the matching editor, initializes it, attaches a listener and installs it with
 * SetEditor, so code that uses the editor needs InitControls to have run. Typed values go through
 * the kill-focus handlers into the editor, and the fields are then filled again from the editor,
 * which may have refused or adjusted the entry. The panes built on EditedLimitsPane apply through
 * their editor only once they are marked as edited, while the shunt pane adds a question about the
 * present bus voltage to its validation.
 */
#include "gui/driveconfig/limits/LimitPanes.h"

#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/units/FlagControls.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
using VL = VelocityLimitsEditor;
// The colour of a value above the motor's maximum speed.
const QString kOverMotorStyle = QStringLiteral("QLineEdit { background: #FFFC8D; }");

// Gives the pane a single titled group box and returns its grid, in which column 1 takes up spare
// width. AddRow finds this box again through findChild, so a pane must call PaneGroup before its
// first AddRow and must not put another group box ahead of it.
QGridLayout* PaneGroup(QWidget* pane, const char* title)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QString::fromLatin1(title), pane);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    return grid;
}

}  // namespace

// --- EditedLimitsPane

bool EditedLimitsPane::Apply()
{
    // An untouched pane reports success without writing anything, even if it has no editor yet. An
    // edited pane without an editor reports failure.
    if (!edited_)
        return true;
    return GetEditor() != nullptr && GetEditor()->apply();
}

// Adds a label, a field and, when units is not negative, a text label in column 2, and registers
// the last two under the given control ids. The widgets start as children of the pane, but the
// layout reparents them to the group box that owns the grid.
QLineEdit* EditedLimitsPane::AddRow(int row, const char* label, int edit, int units)
{
    auto* grid = static_cast<QGridLayout*>(findChild<QGroupBox*>()->layout());
    auto* field = new QLineEdit(this);
    grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    grid->addWidget(field, row, 1);
    AddControl(edit, field);
    if (units >= 0) {
        auto* unitsLabel = new QLabel(this);
        grid->addWidget(unitsLabel, row, 2);
        AddControl(units, unitsLabel);
    }
    return field;
}

// --- VelocityLimitsPane

VelocityLimitsPane::VelocityLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : EditedLimitsPane(parent), session_(session)
{
    PaneGroup(this, "Velocity Limits");
    struct Row {
        const char* label;
        int edit;
        int param;
    };
    // Display order differs from parameter order: the positive limit comes before the negative
    // one, although its parameter number is higher. Control id and parameter are therefore paired
    // in each row and not derived from the row index.
    const Row rowsShown[] = {{"Motor Over Speed:", IdOverSpeed, VL::OverSpeed},
                             {"Positive Velocity Limit:", IdPositive, VL::Positive},
                             {"Negative Velocity Limit:", IdNegative, VL::Negative},
                             {"Zero Velocity Window:", IdZeroWindow, VL::ZeroWindow},
                             {"At Velocity Window:", IdAtWindow, VL::AtWindow},
                             {"Velocity Following Error:", IdFollowingError, VL::FollowingError}};
    int line = 0;
    for (const Row& row : rowsShown) {
        // The row index also numbers the unit labels, giving IdFirstUnits to IdFirstUnits + 5.
        // InitControls counts on these six consecutive ids when it replaces the text set here with
        // the user's unit.
        AddRow(line, row.label, row.edit, IdFirstUnits + line);
        Controls().SetControlText(IdFirstUnits + line, QStringLiteral("Counts/Sec"));
        // The row is captured by copy because the handler runs long after rowsShown has gone out
        // of scope. Showing the value again after the commit replaces the typed text with what the
        // editor actually holds.
        Controls().BindCommit(row.edit, [this, row] {
            OnDoubleEditKillFocus(row.param, row.edit);
            ShowValue(row.edit);
            // A lower over speed may have lowered the directional limits.
            if (row.edit == IdOverSpeed) {
                ShowValue(IdNegative);
                ShowValue(IdPositive);
            }
            // Runs after any of the six fields, since a changed over speed can also change whether
            // the two directional limits are marked.
            MarkOverMotorSpeed();
        });
        ++line;
    }
    RegisterEditControls({IdOverSpeed, IdZeroWindow, IdAtWindow, IdFollowingError, IdPositive, IdNegative});
    markNote_ = new QLabel(this);
    markNote_->setWordWrap(true);
    markNote_->hide();
    // After the loop, line is 6, so the note takes the row below the last field and spans all
    // three columns. It stays hidden until MarkOverMotorSpeed finds a value to mark.
    static_cast<QGridLayout*>(findChild<QGroupBox*>()->layout())->addWidget(markNote_, line, 0, 1, 3);
}

VelocityLimitsEditor* VelocityLimitsPane::Editor() const
{
    // The unchecked cast holds because InitControls installs a VelocityLimitsEditor. Before that
    // the result can be null, which UpdateControls tests for.
    return static_cast<VelocityLimitsEditor*>(GetEditor());
}

void VelocityLimitsPane::InitControls()
{
    auto editor = std::make_unique<VelocityLimitsEditor>(session_);
    editor->initialize();
    // The listener is attached after initialize(), so nothing reported during loading reaches the
    // pane this way. UpdateControls asks for a pending notice itself.
    editor->setListener(this);
    // release() ends the unique_ptr's ownership; from here on the editor is reached through
    // GetEditor().
    SetEditor(editor.release(), true);
    QString units;
    Editor()->getUnits(VL::OverSpeed, units);
    for (int i = 0; i < 6; ++i)
        Controls().SetControlText(IdFirstUnits + i, units);
    UpdateControls();
}

void VelocityLimitsPane::ShowValue(int control)
{
    // Maps a field to its parameter; an id that is not in the table shows nothing. A new velocity
    // field needs an entry here as well as in the constructor's rows and in UpdateControls.
    static const std::pair<int, int> kParams[] = {{IdOverSpeed, VL::OverSpeed}, {IdNegative, VL::Negative},
                                                  {IdPositive, VL::Positive},   {IdZeroWindow, VL::ZeroWindow},
                                                  {IdAtWindow, VL::AtWindow},   {IdFollowingError, VL::FollowingError}};
    for (const auto& [edit, param] : kParams)
        if (edit == control)
            ShowDoubleValue(param, 8, "%12.8g", edit);
}

void VelocityLimitsPane::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    for (int control : {IdOverSpeed, IdNegative, IdPositive, IdZeroWindow, IdAtWindow, IdFollowingError})
        ShowValue(control);
    MarkOverMotorSpeed();
    if (Editor()->hasNotice()) {
        QString notice;
        Editor()->getNotice(notice);
        // Posted rather than sent, so the notice is handled once control returns to the event loop
        // and not in the middle of filling the fields. Qt deletes the posted event. The target
        // field is picked from the notice's wording: a text containing "Negative" goes to the
        // negative limit, even if it names the positive one too, and any other text goes to the
        // positive limit. Rewording the notice can thus move it to another field.
        QCoreApplication::postEvent(
            this, new mfcext::mvc::FormEvent(mfcext::mvc::kShowNoticeEvent,
                                             notice.contains(QStringLiteral("Negative")) ? IdNegative : IdPositive, 0));
    }
}

// Marks the over speed and the two directional limits when they exceed the motor's maximum speed.
// It only colours and explains; the values stay as they are and are not refused here. The windows
// and the following error are not compared.
void VelocityLimitsPane::MarkOverMotorSpeed()
{
    QString units;
    Editor()->getUnits(VL::OverSpeed, units);
    const QString note = QStringLiteral("Yellow: above the motor's Max Speed of %1 %2.")
                             .arg(mfcext::mvc::FormatPlainDigits(Editor()->getMotorMaxSpeed(), 6), units);
    bool any = false;
    for (const auto& [control, param] : {std::pair{IdOverSpeed, VL::OverSpeed}, std::pair{IdNegative, VL::Negative},
                                         std::pair{IdPositive, VL::Positive}}) {
        double shown = 0.0;
        // Judges the editor's value, not the text in the field, so an entry counts only after its
        // commit. A value that cannot be read is left unmarked.
        const bool over = Editor()->getDoubleParam(param, shown) && !Editor()->isWithinMotorSpeed(param, shown);
        // The empty string clears an earlier mark. IsMarked reads the mark back from the style
        // sheet, so any other style set on these fields would count as a mark.
        Control(control)->setStyleSheet(over ? kOverMotorStyle : QString());
        Control(control)->setToolTip(over ? note : QString());
        any = any || over;
    }
    markNote_->setText(note);
    markNote_->setVisible(any);
}

bool VelocityLimitsPane::IsMarked(int control) const
{
    return !Control(control)->styleSheet().isEmpty();
}

// --- CurrentLimitsPane

CurrentLimitsPane::CurrentLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : EditedLimitsPane(parent), session_(session)
{
    PaneGroup(this, "Current Limits");
    // The third column of this pane holds the upper limit, which InitControls fills in as "<=
    // ...", instead of a unit.
    AddRow(0, "Peak Current:", IdPeak, IdPeakMax);
    AddRow(1, "Peak Current Time:", IdPeakTime, IdPeakTimeMax);
    AddRow(2, "Continuous Current:", IdContinuous, IdContinuousMax);
    AddRow(3, "Foldback Time:", IdFoldback, IdFoldbackMax);
    RegisterEditControls({IdPeak, IdPeakTime, IdContinuous, IdFoldback});
    Controls().BindCommit(IdPeak, [this] {
        OnDoubleEditKillFocus(1, IdPeak);
        ShowDoubleValue(1, 3, "%.1f", IdPeak);
        // The continuous current may not exceed the peak current, so a lower peak can change it;
        // its field is shown again as well.
        ShowDoubleValue(3, 3, "%.1f", IdContinuous);
    });
    Controls().BindCommit(IdContinuous, [this] {
        OnDoubleEditKillFocus(3, IdContinuous);
        ShowDoubleValue(3, 3, "%.1f", IdContinuous);
    });
    Controls().BindCommit(IdPeakTime, [this] {
        OnDoubleEditKillFocus(2, IdPeakTime);
        ShowDoubleValue(2, 4, "%.3f", IdPeakTime);
    });
    Controls().BindCommit(IdFoldback, [this] {
        OnDoubleEditKillFocus(4, IdFoldback);
        ShowDoubleValue(4, 4, "%.3f", IdFoldback);
    });
}

CurrentLimitsEditor* CurrentLimitsPane::Editor() const
{
    return static_cast<CurrentLimitsEditor*>(GetEditor());
}

void CurrentLimitsPane::InitControls()
{
    auto editor = std::make_unique<CurrentLimitsEditor>(session_);
    editor->initialize();
    editor->setListener(this);
    SetEditor(editor.release(), true);
    // The ranges read below rest on more than the current-limit group, so these transfers are
    // ensured first. Without a transfer set the step is skipped.
    for (int group :
         {groups::kDriveConfigurationGroup, groups::kMotorGroup, groups::kPowerBoardGroup, groups::kCurrentStatusGroup})
        if (auto* transfers = session_.GetTransferSet())
            transfers->EnsureTransfer(group);
    for (const auto& [id, control, whole] :
         {std::tuple{1, IdPeakMax, false}, std::tuple{2, IdPeakTimeMax, true}, std::tuple{3, IdContinuousMax, false},
          std::tuple{4, IdFoldbackMax, true}}) {
        double min = 0.0;
        double max = 0.0;
        Editor()->getParamRange(id, min, max);
        // The two times are cut to whole numbers and the currents get three significant digits: a
        // maximum time of 2.7 shows as "<= 2", a maximum current of 12.345 as "<= 12.3". Only the
        // label is rounded; the range itself is untouched.
        QString text = whole ? QString::number(static_cast<int>(max)) : QString::number(max, 'g', 3);
        Controls().SetControlText(control, QStringLiteral("<= %1").arg(text));
    }
    UpdateControls();
}

void CurrentLimitsPane::UpdateControls()
{
    ShowDoubleValue(1, 3, "%.1f", IdPeak);
    ShowDoubleValue(2, 4, "%.3f", IdPeakTime);
    ShowDoubleValue(3, 3, "%.1f", IdContinuous);
    ShowDoubleValue(4, 4, "%.3f", IdFoldback);
}

// --- PositionLimitsPane

PositionLimitsPane::PositionLimitsPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : EditedLimitsPane(parent), session_(session)
{
    PaneGroup(this, "Position Limits");
    struct Row {
        const char* label;
        int edit;
        int param;
        int units;
    };
    // The last number of a row is the id of its unit label. InitControls lists the same seven ids
    // to set their text, so a row added or renumbered here must be changed there too.
    const Row rowsShown[] = {
        {"In-Position Window:", IdInPosition, 5, 2568},     {"In-Home-Position Window:", IdInHome, 4, 2709},
        {"Following Error Window:", IdFollowing, 6, 2570},  {"Max Measured Position:", IdMaxMeasured, 2, 2711},
        {"Min Measured Position:", IdMinMeasured, 3, 2712}, {"Max Target Position:", IdMaxTarget, 7, 2573},
        {"Min Target Position:", IdMinTarget, 8, 2574}};
    int line = 0;
    for (const Row& row : rowsShown) {
        AddRow(line++, row.label, row.edit, row.units);
        Controls().BindCommit(row.edit, [this, row] {
            OnDoubleEditKillFocus(row.param, row.edit);
            ShowDoubleValue(row.param, 8, "%12.8g", row.edit);
        });
    }
    RegisterEditControls({IdInHome, IdInPosition, IdFollowing, IdMaxMeasured, IdMinMeasured, IdMaxTarget, IdMinTarget});
}

PositionLimitsEditor* PositionLimitsPane::Editor() const
{
    return static_cast<PositionLimitsEditor*>(GetEditor());
}

void PositionLimitsPane::InitControls()
{
    auto editor = std::make_unique<PositionLimitsEditor>(session_);
    editor->initialize();
    editor->setListener(this);
    SetEditor(editor.release(), true);
    QString units;
    // One query serves all seven labels, since the limits and windows share the user's position
    // unit.
    Editor()->getUnits(5, units);
    for (int label : {2709, 2568, 2570, 2711, 2712, 2573, 2574})
        Controls().SetControlText(label, units);
    UpdateControls();
}

void PositionLimitsPane::UpdateControls()
{
    for (const auto& [param, control] :
         {std::pair{5, IdInPosition}, std::pair{4, IdInHome}, std::pair{6, IdFollowing}, std::pair{8, IdMinTarget},
          std::pair{7, IdMaxTarget}, std::pair{3, IdMinMeasured}, std::pair{2, IdMaxMeasured}})
        ShowDoubleValue(param, 8, "%12.8g", control);
}

// --- CDriveConfShuntPane

CDriveConfShuntPane::CDriveConfShuntPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session)
{
    QGridLayout* grid = PaneGroup(this, "Shunt Regulator");
    auto* turnOn = new QLineEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Turn-on Voltage:"), this), 0, 0);
    grid->addWidget(turnOn, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("V"), this), 0, 2);
    AddControl(IdTurnOn, turnOn);
    internal_ = new QCheckBox(QStringLiteral("Use Internal Shunt"), this);
    external_ = new QCheckBox(QStringLiteral("Use External Shunt"), this);
    grid->addWidget(internal_, 1, 0, 1, 2);
    grid->addWidget(external_, 1, 3, 1, 2);
    AddControl(IdUseInternal, internal_);
    AddControl(IdUseExternal, external_);
    struct Row {
        const char* label;
        int internal;
        int external;
        const char* units;
    };
    const Row rowsShown[] = {{"Power (W):", IdInternalPower, IdExternalPower, "W"},
                             {"Resistance (Ohms):", IdInternalResistance, IdExternalResistance, "Ohm"},
                             {"Inductance (uH):", IdInternalInductance, IdExternalInductance, "uH"}};
    int line = 2;
    for (const Row& row : rowsShown) {
        // The internal shunt's ratings are labels because they cannot be edited; the external
        // shunt's are fields in the same row.
        auto* inside = new QLabel(this);
        auto* outside = new QLineEdit(this);
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), this), line, 0);
        grid->addWidget(inside, line, 1);
        grid->addWidget(new QLabel(QString::fromLatin1(row.units), this), line, 2);
        grid->addWidget(outside, line, 3);
        grid->addWidget(new QLabel(QString::fromLatin1(row.units), this), line, 4);
        AddControl(row.internal, inside);
        AddControl(row.external, outside);
        ++line;
    }
    // The editor has no parameter for the internal shunt's inductance, so this text is set once
    // and never refreshed.
    Controls().SetControlText(IdInternalInductance, QStringLiteral("0"));
    RegisterEditControls({IdTurnOn, IdExternalPower, IdExternalResistance, IdExternalInductance});
    RegisterControls({IdUseInternal, IdUseExternal});
    Controls().BindCommit(IdTurnOn, [this] {
        OnDoubleEditKillFocus(0, IdTurnOn);
        ShowDoubleValue(0, 3, "%f", IdTurnOn);
    });
    for (const auto& [param, control] :
         {std::pair{3, IdExternalPower}, std::pair{4, IdExternalResistance}, std::pair{5, IdExternalInductance}}) {
        // These three are exchanged as whole numbers, unlike the turn-on voltage. Inductance is
        // stored in H and shown in uH, so 0.00025 H reads 250. Parameter and control are copied
        // into the handler, which outlives the loop.
        Controls().BindCommit(control, [this, param = param, control = control] {
            OnIntEditKillFocus(param, control);
            ShowIntValue(param, control);
        });
    }
    // clicked fires for the user's own clicks but not when code calls setChecked, so refreshing
    // the box does not write back to the editor. GetEditor() is called at click time because no
    // editor exists yet in the constructor.
    connect(internal_, &QCheckBox::clicked, this, [this] { flags::Take(GetEditor(), internal_, 1); });
    connect(external_, &QCheckBox::clicked, this, [this] { flags::Take(GetEditor(), external_, 2); });
}

ShuntEditor* CDriveConfShuntPane::Editor() const
{
    return static_cast<ShuntEditor*>(GetEditor());
}

void CDriveConfShuntPane::InitControls()
{
    auto editor = std::make_unique<ShuntEditor>(session_);
    editor->initialize();
    // Changes are reported to the edit tracker here, not to the pane itself as in the limit panes
    // above.
    editor->setListener(GetEditTracker());
    SetEditor(editor.release(), true);
    // The internal ratings are filled only here; UpdateControls refreshes the editable values and
    // just enables or greys these labels.
    ShowIntValue(6, IdInternalPower);
    ShowIntValue(7, IdInternalResistance);
    UpdateControls();
}

void CDriveConfShuntPane::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    ShowDoubleValue(0, 3, "%f", IdTurnOn);
    flags::Show(Editor(), internal_, 1);
    flags::Show(Editor(), external_, 2);
    ShowIntValue(3, IdExternalPower);
    ShowIntValue(4, IdExternalResistance);
    ShowIntValue(5, IdExternalInductance);
    const bool internal = Editor()->requiresParameter(1);
    for (int control : {IdInternalPower, IdInternalResistance, IdInternalInductance})
        Control(control)->setEnabled(internal);
    EnableControls(IsPaneEnabled());
}

bool CDriveConfShuntPane::IsControlEnabled(int id)
{
    if (Editor() == nullptr)
        return false;
    // Any id other than IdUseInternal, the turn-on voltage included, follows parameter 2, the
    // external shunt.
    return Editor()->requiresParameter(id == IdUseInternal ? 1 : 2);
}

void CDriveConfShuntPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

// Runs the base checks first and then, only while connected, compares the turn-on voltage with the
// bus voltage measured now. Any answer but Yes makes the validation fail.
bool CDriveConfShuntPane::Validate()
{
    if (!CJOVEditPane::Validate())
        return false;
    auto* transfers = session_.GetTransferSet();
    if (Editor() == nullptr || !session_.IsConnected() || transfers == nullptr)
        return true;
    // The order matters: the transfer must exist, then be exchanged with the drive, then be copied
    // from the cache into the model, before the bus voltage is read from that model. Leaving out a
    // step would compare against an old reading.
    transfers->EnsureTransfer(groups::kPowerBridgeStatusGroup);
    transfers->ExchangeTransfer(groups::kPowerBridgeStatusGroup, true);
    transfers->TransferFromCache(groups::kPowerBridgeStatusGroup, 0);
    const double bus = session_.GetDriveModel0()->GetControl().powerBridgeStatus.values[0];
    int inUse = 0;
    double turnOn = 0.0;
    Editor()->getEnumParam(8, inUse);
    Editor()->getDoubleParam(0, turnOn);
    // Asks only if a shunt is in use and the bus is strictly above the turn-on voltage: with 320 V
    // set, a bus of 325 V asks and one of 320 V does not.
    if (inUse != 1 || bus <= turnOn)
        return true;
    QString label;
    Editor()->getLabel(0, label);
    return mfcext::mvc::FormMessageBox(
               QString::asprintf("The %s is below the present bus voltage (%.0f V).\n\n Do you wish to continue?",
                                 label.toUtf8().constData(), bus),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
               QStringLiteral("Shunt Configuration")) == QMessageBox::Yes;
}

}  // namespace jov::setup::qor
