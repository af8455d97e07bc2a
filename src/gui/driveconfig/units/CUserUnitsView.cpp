/*
 * Edits the units in which the drive's values are shown: the feedback to load ratios, the torque
 * and temperature units and an optional pane of custom load units. Changes go to a UserUnitsEditor
 * that OnInitialUpdate creates, and the form is refilled from it. While the form is visible and
 * connected, a timer runs CheckSupervisor, which disables editing under the locking supervisor;
 * OnApplyChanges repeats that check before it applies. CCustomPresetOptions is a separate dialog
 * that collects a preset action and a name, which its caller reads afterwards.
 */
#include "gui/driveconfig/units/CUserUnitsView.h"

#include "control/controller/DriveController.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/tables/ChoiceTables.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace jov::setup::qor {

namespace {

using UU = UserUnitsEditor;
// The supervisor under which the units must not change.
constexpr int kLockingSupervisor = 1;

QLineEdit* AmountEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 12);
    return edit;
}

}  // namespace

// --- CCustomLoadUnitPane

CCustomLoadUnitPane::CCustomLoadUnitPane(QWidget* parent) : CJOVEditPane(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Custom"), this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    struct Row {
        const char* title;
        int load;
        int units;
        int custom;
        int label;
        int loadParam;
        int customParam;
        int labelParam;
    };
    // Ties the controls of a row to the editor parameters behind them, so building, binding and
    // committing are written once for both rows. A new quantity needs a row here and its own lines
    // in UpdateControls.
    const Row rowsShown[] = {
        {"Position", IdPositionLoad, IdPositionUnits, IdPositionCustom, IdPositionLabel, UU::CustomPositionLoadAmount,
         UU::CustomPositionAmount, UU::CustomPositionLabel},
        {"Velocity", IdVelocityLoad, IdVelocityUnits, IdVelocityCustom, IdVelocityLabel, UU::CustomVelocityLoadAmount,
         UU::CustomVelocityAmount, UU::CustomVelocityLabel},
    };
    int line = 0;
    for (const Row& row : rowsShown) {
        auto* load = AmountEdit(group);
        auto* units = new QLabel(group);
        auto* custom = AmountEdit(group);
        auto* label = new QLineEdit(group);
        label->setMaxLength(UU::kMaxLabelLength + 8);  // trimmed by the editor, which says when too long
        label->setPlaceholderText(QStringLiteral("label"));
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), group), line, 0);
        grid->addWidget(load, line, 1);
        grid->addWidget(units, line, 2);
        grid->addWidget(new QLabel(QStringLiteral("="), group), line, 3);
        grid->addWidget(custom, line, 4);
        grid->addWidget(label, line, 5);
        AddControl(row.load, load);
        AddControl(row.units, units);
        AddControl(row.custom, custom);
        AddControl(row.label, label);
        // The row is captured by value because the table is local to the constructor. Its title
        // points to a string literal and stays valid. After the commit the field shows what the
        // editor holds, not what was typed.
        Controls().BindCommit(row.load, [this, row] {
            OnDoubleEditKillFocus(row.loadParam, row.load);
            ShowDoubleValue(row.loadParam, 4, "%g", row.load);
        });
        Controls().BindCommit(row.custom, [this, row] {
            OnDoubleEditKillFocus(row.customParam, row.custom);
            ShowDoubleValue(row.customParam, 4, "%g", row.custom);
        });
        Controls().BindCommit(row.label, [this, row] { OnStringEditKillFocus(row.labelParam, row.label); });
        ++line;
    }
    // The label column takes the spare width, while the amounts keep their fixed maximum.
    grid->setColumnStretch(5, 1);
    RegisterEditControls(
        {IdPositionLoad, IdPositionCustom, IdPositionLabel, IdVelocityLoad, IdVelocityCustom, IdVelocityLabel});
}

void CCustomLoadUnitPane::UpdateControls()
{
    if (GetEditor() == nullptr)
        return;
    // The amounts on the left are counted in the load units chosen in the main form, so their
    // names are read afresh on each call. CUserUnitsView calls this again when a load unit
    // changes.
    QString units;
    GetEditor()->getUnits(UU::LoadPositionUnit, units);
    Controls().SetControlText(IdPositionUnits, units);
    GetEditor()->getUnits(UU::LoadVelocityUnit, units);
    Controls().SetControlText(IdVelocityUnits, units);
    ShowDoubleValue(UU::CustomPositionLoadAmount, 4, "%g", IdPositionLoad);
    ShowDoubleValue(UU::CustomPositionAmount, 4, "%g", IdPositionCustom);
    ShowStringValue(UU::CustomPositionLabel, IdPositionLabel);
    ShowDoubleValue(UU::CustomVelocityLoadAmount, 4, "%g", IdVelocityLoad);
    ShowDoubleValue(UU::CustomVelocityAmount, 4, "%g", IdVelocityCustom);
    ShowStringValue(UU::CustomVelocityLabel, IdVelocityLabel);
}

// --- CUserUnitsView

CUserUnitsView::CUserUnitsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent), timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("User Units"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);

    auto* ratios = new QGroupBox(QStringLiteral("Units"), this);
    auto* grid = new QGridLayout(ratios);
    grid->addWidget(new QLabel(QStringLiteral("<b>Feedback</b>"), ratios), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("<b>Load</b>"), ratios), 0, 4, 1, 2);
    auto* system = new QComboBox(ratios);
    grid->addWidget(system, 0, 6);
    AddControl(IdUnitSystem, system);
    struct Row {
        const char* title;
        int feedbackAmount, feedbackUnit, loadAmount, loadUnit;
        int feedbackAmountParam, feedbackUnitParam, loadAmountParam, loadUnitParam;
    };
    // A row reads as an equation, for instance 4096 of the feedback unit = 1 of the load unit.
    // Each amount and each unit has its own control and its own editor parameter.
    const Row rowsShown[] = {
        {"Position", IdFeedbackPositionAmount, IdFeedbackPositionUnit, IdLoadPositionAmount, IdLoadPositionUnit,
         UU::FeedbackPositionAmount, UU::FeedbackPositionUnit, UU::LoadPositionAmount, UU::LoadPositionUnit},
        {"Velocity", IdFeedbackVelocityAmount, IdFeedbackVelocityUnit, IdLoadVelocityAmount, IdLoadVelocityUnit,
         UU::FeedbackVelocityAmount, UU::FeedbackVelocityUnit, UU::LoadVelocityAmount, UU::LoadVelocityUnit},
    };
    int line = 1;
    for (const Row& row : rowsShown) {
        auto* feedbackAmount = AmountEdit(ratios);
        auto* feedbackUnit = new QComboBox(ratios);
        auto* loadAmount = AmountEdit(ratios);
        auto* loadUnit = new QComboBox(ratios);
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), ratios), line, 0);
        grid->addWidget(feedbackAmount, line, 1);
        grid->addWidget(feedbackUnit, line, 2);
        grid->addWidget(new QLabel(QStringLiteral("="), ratios), line, 3);
        grid->addWidget(loadAmount, line, 4);
        grid->addWidget(loadUnit, line, 5);
        AddControl(row.feedbackAmount, feedbackAmount);
        AddControl(row.feedbackUnit, feedbackUnit);
        AddControl(row.loadAmount, loadAmount);
        AddControl(row.loadUnit, loadUnit);
        for (const auto& [control, param] :
             {std::pair{row.feedbackAmount, row.feedbackAmountParam}, std::pair{row.loadAmount, row.loadAmountParam}}) {
            // The control and parameter are copied into the handler, since the loop's pairs do not
            // outlive the loop.
            Controls().BindCommit(control, [this, control = control, param = param] {
                OnDoubleEditKillFocus(param, control);
                ShowDoubleValue(param, 4, "%g", control);
            });
        }
        for (const auto& [control, param] :
             {std::pair{row.feedbackUnit, row.feedbackUnitParam}, std::pair{row.loadUnit, row.loadUnitParam}}) {
            // The cast relies on AddControl having stored a combo box under this id a few lines
            // above, so the controls must be added before this loop.
            auto* combo = static_cast<QComboBox*>(Control(control));
            connect(combo, &QComboBox::activated, this,
                    [this, control = control, param = param] { OnEnumChanged(param, control); });
        }
        ++line;
    }
    layout->addWidget(ratios);

    auto* other = new QGroupBox(QStringLiteral("Other Units"), this);
    auto* form = new QFormLayout(other);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* torque = new QComboBox(other);
    auto* temperature = new QComboBox(other);
    form->addRow(QStringLiteral("&Torque:"), torque);
    form->addRow(QStringLiteral("T&emperature:"), temperature);
    AddControl(IdTorqueUnit, torque);
    AddControl(IdTemperatureUnit, temperature);
    layout->addWidget(other);

    custom_ = new QCheckBox(QStringLiteral("&Custom Units"), this);
    AddControl(IdCustomUnits, custom_);
    layout->addWidget(custom_);
    // Stays empty until the custom units are switched on; ApplyCustomUnitsRule then puts the pane
    // into this layout.
    auto* placeholder = new QWidget(this);
    customPlace_ = new QVBoxLayout(placeholder);
    customPlace_->setContentsMargins(0, 0, 0, 0);
    AddControl(IdCustomPlaceholder, placeholder);
    layout->addWidget(placeholder);
    layout->addStretch(1);

    RegisterEditControls(
        {IdFeedbackPositionAmount, IdLoadPositionAmount, IdFeedbackVelocityAmount, IdLoadVelocityAmount});
    RegisterControls({IdTorqueUnit, IdTemperatureUnit, IdUnitSystem, IdFeedbackPositionUnit, IdLoadPositionUnit,
                      IdFeedbackVelocityUnit, IdLoadVelocityUnit, IdCustomUnits});
    connect(system, &QComboBox::activated, this, [this] { OnEnumChanged(UU::UnitSystem, IdUnitSystem); });
    connect(torque, &QComboBox::activated, this, [this] { OnEnumChanged(UU::TorqueUnit, IdTorqueUnit); });
    connect(temperature, &QComboBox::activated, this,
            [this] { OnEnumChanged(UU::TemperatureUnit, IdTemperatureUnit); });
    // The clicked signal is not sent when setChecked is called in code, so UpdateTitleAndControls
    // calls the rule itself after setting the box.
    connect(custom_, &QCheckBox::clicked, this, [this] { ApplyCustomUnitsRule(); });
    // Only the period is set here. The timer is started by InitView or showEvent, once the form is
    // visible and the session connected.
    timer_->setInterval(kTimerPeriodMs);
    connect(timer_, &QTimer::timeout, this, [this] { CheckSupervisor(); });
}

CUserUnitsView::~CUserUnitsView()
{
    // The timer is a child of the view and is deleted by the base class, after this class's own
    // members are gone, so it is stopped here first.
    timer_->stop();
}

UserUnitsEditor* CUserUnitsView::Editor() const
{
    // The cast holds as long as OnInitialUpdate is what sets the editor. Without a session none is
    // set and the result is null.
    return static_cast<UserUnitsEditor*>(GetEditor());
}

void CUserUnitsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<UserUnitsEditor>(*session);
        editor->initialize();
        // The listener is set after initialize(), so whatever the editor reports while it loads
        // does not reach the view.
        editor->setListener(this);
        editor->SetUnitsApplied([this] {
            // A callback set in unitsApplied_ replaces the refresh of the other forms below; it
            // does not run in addition to it.
            if (unitsApplied_) {
                unitsApplied_();
                return;
            }
            // Every other open form shows its values in the new units.
            for (QWidget* window : QApplication::topLevelWidgets())
                for (auto* view : window->findChildren<mfcext::mvc::CJOVFormView*>())
                    if (view != this)
                        view->UpdateTitleAndControls();
        });
        // The editor is in place before the base class's initial update runs. The local pointer is
        // empty after the move and must not be used again.
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
    setWindowTitle(QString::fromUtf8(tables::kUserUnitsCaption));
}

void CUserUnitsView::InitView()
{
    SetHelpTopic(723, 723);
    auto* session = GetFormSession();
    // Starts the timer only if the form is already visible; otherwise showEvent does it. Starting
    // a running QTimer would begin its period anew, hence the isActive test in both places.
    if (session != nullptr && session->IsConnected() && !timer_->isActive() && isVisible())
        timer_->start();
}

void CUserUnitsView::OnEnumChanged(int id, int control)
{
    // While UpdateTitleAndControls fills the boxes, a change is not a choice by the user and must
    // not be written back to the editor.
    if (refreshing_)
        return;
    OnEnumSelChange(id, control);
    // A new unit system can affect every list and amount, so the whole form is refilled. A changed
    // feedback unit refreshes just the amount beside it, and a changed load unit only the names in
    // the custom pane. Torque and temperature need nothing further.
    if (id == UU::UnitSystem) {
        UpdateTitleAndControls();
    } else if (id == UU::FeedbackPositionUnit || id == UU::FeedbackVelocityUnit) {
        // The feedback amount follows its unit.
        const bool position = id == UU::FeedbackPositionUnit;
        ShowDoubleValue(position ? UU::FeedbackPositionAmount : UU::FeedbackVelocityAmount, 4, "%g",
                        position ? IdFeedbackPositionAmount : IdFeedbackVelocityAmount);
    } else if ((id == UU::LoadPositionUnit || id == UU::LoadVelocityUnit) && customPane_ != nullptr) {
        customPane_->UpdateControls();
    }
}

void CUserUnitsView::UpdateTitleAndControls()
{
    refreshing_ = true;
    if (GetEditor() != nullptr) {
        for (const auto& [id, control] :
             {std::pair{UU::TorqueUnit, IdTorqueUnit}, std::pair{UU::TemperatureUnit, IdTemperatureUnit},
              std::pair{UU::UnitSystem, IdUnitSystem}, std::pair{UU::FeedbackPositionUnit, IdFeedbackPositionUnit},
              std::pair{UU::FeedbackVelocityUnit, IdFeedbackVelocityUnit},
              std::pair{UU::LoadPositionUnit, IdLoadPositionUnit},
              std::pair{UU::LoadVelocityUnit, IdLoadVelocityUnit}}) {
            // The list is refilled before an entry is selected, since the selection needs the
            // entries to be there. This also brings the lists in line after the unit system has
            // changed.
            FillEnumCombo(id, control, 0);
            SelectEnumValue(id, control);
        }
        for (const auto& [id, control] : {std::pair{UU::FeedbackPositionAmount, IdFeedbackPositionAmount},
                                          std::pair{UU::FeedbackVelocityAmount, IdFeedbackVelocityAmount},
                                          std::pair{UU::LoadPositionAmount, IdLoadPositionAmount},
                                          std::pair{UU::LoadVelocityAmount, IdLoadVelocityAmount}})
            ShowDoubleValue(id, 4, "%g", control);
        // Starts at 0, so the box ends up unchecked if the parameter cannot be read.
        int on = 0;
        GetEditor()->getEnumParam(UU::CustomUnits, on);
        // Keeps the box silent until the end of this block, so that setting it from the editor is
        // not taken for a click.
        const QSignalBlocker quiet(custom_);
        custom_->setChecked(on == 1);
    }
    CJOVEditView::UpdateTitleAndControls();
    refreshing_ = false;
    // The box now matches the editor, so this call writes nothing and only creates, refreshes or
    // removes the pane. It comes after refreshing_ is cleared because the refresh of the lists is
    // over.
    ApplyCustomUnitsRule();
}

// Serves both a click and a refresh. After a click the box differs from the editor and is written
// to it; after a refresh they agree and only the pane is brought in line.
void CUserUnitsView::ApplyCustomUnitsRule()
{
    if (GetEditor() == nullptr)
        return;
    int on = 0;
    GetEditor()->getEnumParam(UU::CustomUnits, on);
    // Writing only on a difference keeps a plain refresh from counting as a change. Any stored
    // value other than 1 counts as off: a 2 with the box unchecked is left as it is.
    if (custom_->isChecked() != (on == 1))
        GetEditor()->setEnumParam(UU::CustomUnits, custom_->isChecked() ? 1 : 0);
    if (!custom_->isChecked()) {
        if (customPane_ != nullptr) {
            // The view lets go of the pane before it is deleted, and the pointer is cleared so
            // that the next tick of the box builds a new one.
            RemovePane(customPane_);
            delete customPane_;
            customPane_ = nullptr;
        }
        return;
    }
    if (customPane_ == nullptr) {
        customPane_ = new CCustomLoadUnitPane(Control(IdCustomPlaceholder));
        // The pane works on the view's own editor, which has to live on when the pane is deleted.
        // Editor and tracker are set before InitializePane, so the pane has both from the start.
        customPane_->SetEditor(GetEditor(), false);
        customPane_->SetEditTracker(this);
        customPlace_->addWidget(customPane_);
        AddPane(customPane_);
        customPane_->InitializePane();
        // A widget added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        customPane_->show();
    }
    // Reached for a new pane and for one that already existed, so both show the current load units
    // and amounts.
    customPane_->UpdateControls();
}

void CUserUnitsView::OnPanesDetached()
{
    // Forgets the pane without deleting it. With the pointer cleared, neither CheckSupervisor nor
    // ApplyCustomUnitsRule touches the detached pane.
    timer_->stop();
    customPane_ = nullptr;
}

void CUserUnitsView::CheckSupervisor()
{
    auto* session = GetFormSession();
    // A missing session, missing resources, a missing link and a closed link all end in the same
    // branch below and count as no drive.
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    auto* link = resources != nullptr ? resources->GetLink(1) : nullptr;
    if (link == nullptr || !link->IsOpen()) {
        // Without the drive nothing locks the units.
        if (std::exchange(supervisorLocked_, false))
            EnableControls(StateAllowsEditing());
        return;
    }
    link->GetModeController().RefreshSupervisor();
    // The lock is stored before StateAllowsEditing is asked, because the answer depends on it.
    // Asked earlier, it would still reflect the previous tick.
    supervisorLocked_ = link->GetModeController().GetActiveSupervisor() == kLockingSupervisor;
    // StateAllowsEditing asks IsEditable, so later refreshes keep a locked form disabled too.
    EnableControls(StateAllowsEditing());
    // The custom pane is a set of controls of its own and has to be switched separately from the
    // form's.
    if (customPane_ != nullptr)
        customPane_->EnableControls(StateAllowsEditing());
}

void CUserUnitsView::OnApplyChanges()
{
    // The timer's last look may be up to a period old.
    CheckSupervisor();
    // A locked form drops the request without a message. With no open link CheckSupervisor has
    // just cleared the lock, so the base class gets its turn.
    if (supervisorLocked_)
        return;
    CJOVEditView::OnApplyChanges();
}

// --- CCustomPresetOptions

CCustomPresetOptions::CCustomPresetOptions(std::function<bool(int)> hasStoredSettings, QWidget* parent)
    : QDialog(parent), hasStoredSettings_(std::move(hasStoredSettings)), actions_(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("Custom Preset Options"));
    auto* layout = new QVBoxLayout(this);
    auto* load = new QRadioButton(QStringLiteral("&Load Preset"), this);
    auto* save = new QRadioButton(QStringLiteral("&Save Layout as"), this);
    auto* defaults = new QRadioButton(QStringLiteral("Load Preset &Defaults"), this);
    nameEdit_ = new QLineEdit(this);
    // The action values serve as button ids, so accept() gets the chosen action straight from
    // checkedId().
    actions_->addButton(load, LoadPreset);
    actions_->addButton(save, SaveLayout);
    actions_->addButton(defaults, LoadDefaults);
    layout->addWidget(load);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(save);
    saveRow->addWidget(nameEdit_, 1);
    layout->addLayout(saveRow);
    layout->addWidget(defaults);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    mfcext::mvc::SetControlId(load, IdLoadPreset);
    mfcext::mvc::SetControlId(save, IdSaveLayout);
    mfcext::mvc::SetControlId(nameEdit_, IdName);
    mfcext::mvc::SetControlId(defaults, IdLoadDefaults);
    // One button is checked from the start, so checkedId() does not return -1 when the user
    // confirms at once.
    load->setChecked(true);
}

void CCustomPresetOptions::SetPreset(const QString& name, int preset)
{
    name_ = name;
    preset_ = preset;
    nameEdit_->setText(name);
    // Going back to the first action also prevents a choice of the defaults, made for an earlier
    // preset, from staying checked on a button that the next statement may hide.
    actions_->button(LoadPreset)->setChecked(true);
    // An empty callback would throw when called, so it is tested first; without one the defaults
    // are not offered.
    actions_->button(LoadDefaults)->setVisible(hasStoredSettings_ && hasStoredSettings_(preset));
}

bool CCustomPresetOptions::IsDefaultsOffered() const
{
    // Asks for isHidden() because isVisible() is false for as long as the dialog itself is not on
    // screen, even when SetPreset has made the button available.
    return !actions_->button(LoadDefaults)->isHidden();
}

void CCustomPresetOptions::accept()
{
    // The results are stored before the base class closes the dialog, so whoever reacts to its
    // acceptance finds them ready. On Cancel name_ keeps what SetPreset gave it. The text is taken
    // for every action, not just for saving.
    name_ = nameEdit_->text();
    action_ = actions_->checkedId();
    QDialog::accept();
}

void CUserUnitsView::showEvent(QShowEvent* event)
{
    CJOVEditView::showEvent(event);
    auto* session = GetFormSession();
    // The session may have connected after InitView ran, so the test is made again on each show. A
    // form that is closing does not start the timer any more.
    if (session != nullptr && session->IsConnected() && !timer_->isActive() && !IsClosing())
        timer_->start();
}

void CUserUnitsView::hideEvent(QHideEvent* event)
{
    // A hidden form does not poll the drive. The lock may be out of date by then, which is why
    // OnApplyChanges looks again for itself.
    timer_->stop();
    CJOVEditView::hideEvent(event);
}

}  // namespace jov::setup::qor
