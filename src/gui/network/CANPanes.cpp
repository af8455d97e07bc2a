/*
 * Builds two CAN settings panes, one for the initial mode of operation and the cyclic period, one
 * for node guarding, and ties their controls to parameters of a CANProtocolEditor. The
 * constructors create the widgets and wire the input handlers; Rebind then supplies an editor and
 * refreshes the display. User input goes through the base-class handlers, and the number fields
 * are filled again afterwards, so they don't simply keep the typed text.
 */
#include "gui/network/CANPanes.h"

#include "framework/NumberFormatter.h"
#include "gui/network/CANProtocolEditor.h"
#include "gui/network/NumberEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

// The period is shown as a time: three fixed decimals, trailing zeros removed.
constexpr int kTimeFormat = 1;

}  // namespace

// --- the mode pane

CCANModeConfigPane::CCANModeConfigPane(QWidget* parent) : CJOVEditPane(parent)
{
    // Each widget gets a Qt parent that deletes it, so the raw pointers kept here need no cleanup
    // and must not outlive the pane.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* modeGroup = new QGroupBox(QStringLiteral("Initial Mode of Operation (6060)"), this);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    mode_ = new QComboBox(modeGroup);
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* note = new QLabel(QStringLiteral("*Mode changes will be applied upon drive reset."), modeGroup);
    note->setWordWrap(true);
    modeLayout->addWidget(mode_, 0, Qt::AlignLeft);
    modeLayout->addWidget(note);
    layout->addWidget(modeGroup);

    auto* periodGroup = new QGroupBox(QStringLiteral("Cyclic Mode Period"), this);
    auto* periodLayout = new QHBoxLayout(periodGroup);
    period_ = NumberEdit(periodGroup, 8);
    auto* units = new QLabel(QStringLiteral("msec"), periodGroup);
    periodLayout->addWidget(period_);
    periodLayout->addWidget(units);
    periodLayout->addStretch(1);
    layout->addWidget(periodGroup);

    AddControl(IdMode, mode_);
    AddControl(IdPeriodGroup, periodGroup);
    AddControl(IdPeriod, period_);
    AddControl(IdPeriodUnits, units);
    RegisterEditControls({IdPeriod});
    RegisterControls({IdMode});
    // The commit comes first, then the field is filled from the editor, so it shows the value the
    // editor holds in the pane's time format.
    Controls().BindCommit(IdPeriod, [this] {
        OnDoubleEditKillFocus(CANProtocolEditor::kCyclicPeriod, IdPeriod);
        ShowPeriod();
    });
    // Qt emits activated only when the user picks an entry, so filling the list or selecting a
    // value from code leaves modeChanged_ alone. Picking the entry that is already current sets it
    // too.
    connect(mode_, &QComboBox::activated, this, [this] {
        OnEnumSelChange(CANProtocolEditor::kInitialMode, IdMode);
        modeChanged_ = true;
    });
}

void CCANModeConfigPane::Rebind(CANProtocolEditor* editor)
{
    // The editor must be set before InitControls, which reads it and returns at once when it is
    // null.
    SetEditor(editor, true);
    InitControls();
}

void CCANModeConfigPane::InitControls()
{
    if (GetEditor() == nullptr) {
        return;
    }
    // The list has to be filled before UpdateControls looks for the current mode in it.
    FillEnumCombo(CANProtocolEditor::kInitialMode, IdMode, 2);
    UpdateControls();
}

// Gives a mode that matches no list entry a visible selection instead of a blank box. The entry is
// looked up by its data first, so repeated refreshes reuse it rather than add another.
void CCANModeConfigPane::SelectUnknownWhenUnlisted()
{
    if (mode_->currentIndex() >= 0) {
        return;
    }
    const QSignalBlocker quiet(mode_);
    int unknown = mode_->findData(kUnknownMode);
    if (unknown < 0) {
        mode_->addItem(QStringLiteral("Unknown"), kUnknownMode);
        unknown = mode_->count() - 1;
    }
    mode_->setCurrentIndex(unknown);
}

void CCANModeConfigPane::ShowPeriod()
{
    // The text stays empty without an editor or when the read fails, which clears the field
    // instead of leaving an old number there. A period of 2.5 shows as 2.5, not 2.500.
    double period = 0.0;
    QString text;
    if (GetEditor() != nullptr && GetEditor()->getDoubleParam(CANProtocolEditor::kCyclicPeriod, period)) {
        mfcext::mvc::NumberFormatter::Instance().FormatValue(kTimeFormat, period, text);
    }
    Controls().SetControlText(IdPeriod, text);
}

void CCANModeConfigPane::UpdateControls()
{
    if (GetEditor() == nullptr) {
        return;
    }
    ShowPeriod();
    // This must run before the fallback below, which judges by the combo's current index.
    SelectEnumValue(CANProtocolEditor::kInitialMode, IdMode);
    SelectUnknownWhenUnlisted();
}

// --- the node-guard pane

CCANConfigPane::CCANConfigPane(QWidget* parent) : CJOVEditPane(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Node Guard Settings"), this);
    layout->addWidget(group);
    auto* grid = new QGridLayout(group);
    // The empty fourth column takes the spare width, keeping labels, edits and units together.
    grid->setColumnStretch(3, 1);
    auto* guardLabel = new QLabel(QStringLiteral("Guard &Time:"), group);
    auto* guardTime = NumberEdit(group, 5);
    // The buddy makes the label's mnemonic, the letter after the ampersand, move the focus to this
    // edit.
    guardLabel->setBuddy(guardTime);
    auto* guardUnits = new QLabel(QStringLiteral("msec"), group);
    auto* lifetimeLabel = new QLabel(QStringLiteral("&Life Time Factor:"), group);
    auto* lifetime = NumberEdit(group, 5);
    lifetimeLabel->setBuddy(lifetime);
    grid->addWidget(guardLabel, 0, 0);
    grid->addWidget(guardTime, 0, 1);
    grid->addWidget(guardUnits, 0, 2);
    grid->addWidget(lifetimeLabel, 1, 0);
    grid->addWidget(lifetime, 1, 1);

    AddControl(IdGroup, group);
    AddControl(IdGuardTimeLabel, guardLabel);
    AddControl(IdGuardTime, guardTime);
    AddControl(IdGuardTimeUnits, guardUnits);
    AddControl(IdLifetimeLabel, lifetimeLabel);
    AddControl(IdLifetime, lifetime);
    RegisterEditControls({IdGuardTime, IdLifetime});
    Controls().BindCommit(IdGuardTime, [this] {
        OnIntEditKillFocus(CANProtocolEditor::kGuardTime, IdGuardTime);
        ShowIntValue(CANProtocolEditor::kGuardTime, IdGuardTime);
    });
    Controls().BindCommit(IdLifetime, [this] {
        OnIntEditKillFocus(CANProtocolEditor::kLifetimeFactor, IdLifetime);
        ShowIntValue(CANProtocolEditor::kLifetimeFactor, IdLifetime);
    });
}

void CCANConfigPane::Rebind(CANProtocolEditor* editor)
{
    SetEditor(editor, false);
    InitControls();
}

void CCANConfigPane::UpdateControls()
{
    ShowIntValue(CANProtocolEditor::kGuardTime, IdGuardTime);
    ShowIntValue(CANProtocolEditor::kLifetimeFactor, IdLifetime);
}

}  // namespace jov::setup::qor
