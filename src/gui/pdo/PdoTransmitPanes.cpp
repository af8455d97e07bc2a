/*
 * Edits the communication settings of one CANopen PDO, with one editor and one pane class per
 * direction. A committed control goes through the pane's base class to the editor, which checks
 * the value and writes it straight into the PDO of the session's working model; apply later passes
 * on the whole process data group. The pane then shows the editor's value again, so a rejected
 * input reverts, and posts an event to the enclosing form view. A pane has no editor until
 * InitControls has run, hence the null checks on GetEditor.
 */
#include "gui/pdo/PdoTransmitPanes.h"

#include "framework/IFormSession.h"
#include "framework/views/CJOVFormView.h"
#include "framework/views/FormEvents.h"
#include "model/DriveModel.h"
#include "model/protocol/ProcessData.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace jov::setup::qor {

namespace {

using motion::drive::model::protocol::CANPDO_R;
using motion::drive::model::protocol::CANPDO_T;
using motion::drive::model::protocol::ProcessData;

using jov::motion::drive::transfer::kProcessDataGroup;
// Both ends are valid periods. 0 lies outside the range and is what the transmit editor stores
// when the mode is not cyclic.
constexpr int kFirstSyncPeriod = 1;
constexpr int kLastSyncPeriod = 240;

// The cache binding of the editors: the COB-ID object's field of the PDO; the other parameters
// have none.
constexpr int kCobIdClass = 73;
constexpr int kNoField = 65535;

// Finds the PDO afresh on each call, so an editor keeps no pointer that a replaced model would
// invalidate. The result is null without a model, without a PDO of that number, or when the PDO is
// of another type than the one asked for.
template <class Pdo>
Pdo* FindCanPdo(mfcext::mvc::IFormSession& session, std::int32_t direction, std::int32_t number)
{
    const auto model = session.GetDriveModel1();
    if (model == nullptr)
        return nullptr;
    return dynamic_cast<Pdo*>(model->GetProtocol().processData.FindPdo(direction, number));
}

bool PrepareTransfer(mfcext::mvc::IFormSession* session)
{
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(kProcessDataGroup);
    return true;
}

// Both limits are accepted. On failure the message is left on the editor and the caller must not
// store the value.
bool CheckCobId(mfcext::mvc::JOVDataEditor& editor, int value)
{
    if (value >= kFirstCobId && value <= kLastCobId)
        return true;
    editor.setMessage(QString::asprintf("CobId must be between %xh and %xh", kFirstCobId, kLastCobId));
    return false;
}

// Only the COB-ID row names a field, 0 for the receive direction. The number of rows must agree
// with the count given to SetParamTable in the constructor.
const mfcext::mvc::TransferEditor::ParamRow kReceiveRows[] = {
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, 0, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Receive PDO editor

RPDOTransmitEditor::RPDOTransmitEditor(mfcext::mvc::IFormSession& session, std::int32_t number)
    : TransferEditor(session), number_(number)
{
    SetParamTable(kReceiveRows, 3);
}

CANPDO_R* RPDOTransmitEditor::Pdo() const
{
    // The cast is there just to call GetSession from a const method; the editor is not changed.
    auto* session = const_cast<RPDOTransmitEditor*>(this)->GetSession();
    return session != nullptr ? FindCanPdo<CANPDO_R>(*session, ProcessData::kReceive, number_) : nullptr;
}

bool RPDOTransmitEditor::initialize()
{
    return PrepareTransfer(GetSession());
}

bool RPDOTransmitEditor::apply()
{
    // Applies the whole process data group, so pending edits of other PDOs in the model go along
    // with this one.
    return ApplyGroup(kProcessDataGroup);
}

bool RPDOTransmitEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case Enabled: text = QStringLiteral("Enable"); return true;
        case CobId: text = QStringLiteral("Cob Id"); return true;
        case Mode: text = QStringLiteral("Mode"); return true;
        default: return false;
    }
}

bool RPDOTransmitEditor::getEnumParam(int id, int& value)
{
    // A false return leaves the value untouched, so callers must test the result before using it.
    const CANPDO_R* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    if (id == Enabled) {
        value = pdo->GetValid() ? 1 : 0;
        return true;
    }
    if (id == Mode) {
        value = pdo->GetTransmissionMode();
        return true;
    }
    return false;
}

bool RPDOTransmitEditor::getIntParam(int id, int& value)
{
    const CANPDO_R* pdo = Pdo();
    if (pdo == nullptr || id != CobId)
        return false;
    value = pdo->GetCobId();
    return true;
}

bool RPDOTransmitEditor::acceptEnumParam(int id, int value)
{
    CANPDO_R* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    if (id == Enabled) {
        pdo->SetValid(value == 1);
        return true;
    }
    if (id == Mode) {
        pdo->SetTransmissionMode(value);
        return true;
    }
    return false;
}

bool RPDOTransmitEditor::acceptIntParam(int id, int value)
{
    CANPDO_R* pdo = Pdo();
    // The COB-ID check comes last, so that its message is not set for a parameter that is not a
    // COB-ID. Once it has passed, the value is stored in 16 bits.
    if (pdo == nullptr || id != CobId || !CheckCobId(*this, value))
        return false;
    pdo->SetCobId(static_cast<std::uint16_t>(value));
    return true;
}

bool RPDOTransmitEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != Mode)
        return false;
    // The numbers are the mode values stored in the PDO, listed in display order. They differ from
    // the transmit modes: "Async" is 1 here and 3 there.
    entries = {{1, QStringLiteral("Async"), false}, {0, QStringLiteral("Sync"), false}};
    return true;
}

// ---------------------------------------------------------------------------------------------
// Transmit PDO editor

namespace {

// Here the COB-ID binding is field 32, against 0 for the receive direction. The five rows agree
// with the count passed below.
const mfcext::mvc::TransferEditor::ParamRow kTransmitRows[] = {
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, 32, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
    {kCobIdClass, mfcext::mvc::TransferEditor::kNoObject, kNoField, mfcext::mvc::TransferEditor::kNoFlags},
};

}  // namespace

TPDOTransmitEditor::TPDOTransmitEditor(mfcext::mvc::IFormSession& session, std::int32_t number)
    : TransferEditor(session), number_(number)
{
    SetParamTable(kTransmitRows, 5);
}

CANPDO_T* TPDOTransmitEditor::Pdo() const
{
    auto* session = const_cast<TPDOTransmitEditor*>(this)->GetSession();
    return session != nullptr ? FindCanPdo<CANPDO_T>(*session, ProcessData::kTransmit, number_) : nullptr;
}

bool TPDOTransmitEditor::initialize()
{
    return PrepareTransfer(GetSession());
}

bool TPDOTransmitEditor::apply()
{
    return ApplyGroup(kProcessDataGroup);
}

// The period has a meaning in the cyclic synchronous mode alone; the pane uses this answer to
// enable or disable its field.
bool TPDOTransmitEditor::requiresParameter(int id)
{
    if (id != Period)
        return true;
    const CANPDO_T* pdo = Pdo();
    return pdo != nullptr && pdo->GetTransmissionMode() == CANPDO_T::kCyclicSynchronous;
}

bool TPDOTransmitEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case Enabled: text = QStringLiteral("Enable"); return true;
        case CobId: text = QStringLiteral("Cob Id"); return true;
        case Mode: text = QStringLiteral("Mode"); return true;
        default: return false;
    }
}

bool TPDOTransmitEditor::getEnumParam(int id, int& value)
{
    const CANPDO_T* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    switch (id) {
        case Enabled: value = pdo->GetValid() ? 1 : 0; return true;
        case Rtr: value = pdo->GetRtrAllowed() != 0 ? 1 : 0; return true;
        case Mode: value = pdo->GetTransmissionMode(); return true;
        default: return false;
    }
}

bool TPDOTransmitEditor::getIntParam(int id, int& value)
{
    const CANPDO_T* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    if (id == CobId) {
        value = pdo->GetCobId();
        return true;
    }
    if (id == Period) {
        value = pdo->GetSyncInterval();
        return true;
    }
    return false;
}

bool TPDOTransmitEditor::acceptEnumParam(int id, int value)
{
    CANPDO_T* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    switch (id) {
        case Enabled: pdo->SetValid(value == 1); return true;
        case Rtr: pdo->SetRtrAllowed(value == 1 ? 1 : 0); return true;
        case Mode:
            // The sync period goes with "Sync Cyclic" only.
            pdo->SetTransmissionMode(value);
            // Keeps mode and interval consistent: the interval is 0 outside the cyclic mode and at
            // least 1 in it. The old period is not remembered: going from cyclic with 10 to
            // "Async" stores 0, and returning to cyclic then gives 1, not 10. Choosing cyclic
            // again while it is already set leaves 10 alone.
            if (value != CANPDO_T::kCyclicSynchronous)
                pdo->SetSyncInterval(0);
            else if (pdo->GetSyncInterval() == 0)
                pdo->SetSyncInterval(kFirstSyncPeriod);
            return true;
        default: return false;
    }
}

bool TPDOTransmitEditor::acceptIntParam(int id, int value)
{
    CANPDO_T* pdo = Pdo();
    if (pdo == nullptr)
        return false;
    if (id == CobId) {
        if (!CheckCobId(*this, value))
            return false;
        pdo->SetCobId(static_cast<std::uint16_t>(value));
        return true;
    }
    if (id == Period) {
        if (value < kFirstSyncPeriod || value > kLastSyncPeriod) {
            setMessage(QString::asprintf("Sync Period must be between %x and %x", kFirstSyncPeriod, kLastSyncPeriod));
            return false;
        }
        // The range check above guarantees that the value fits in 8 bits. Setting the mode as well
        // keeps the rule from the mode change: a nonzero interval belongs to the cyclic mode.
        pdo->SetSyncInterval(static_cast<std::uint8_t>(value));
        pdo->SetTransmissionMode(CANPDO_T::kCyclicSynchronous);
        return true;
    }
    return false;
}

bool TPDOTransmitEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != Mode)
        return false;
    entries = {{0, QStringLiteral("Sync Acyclic"), false},
               {1, QStringLiteral("Sync Cyclic"), false},
               {2, QStringLiteral("Sync RTR"), false},
               {3, QStringLiteral("Async"), false}};
    return true;
}

// ---------------------------------------------------------------------------------------------
// Panes

CPDOTransmitPane::CPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number, bool transmit,
                                   QWidget* parent)
    : CJOVEditPane(parent), session_(session), number_(number)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    enabled_ = new QCheckBox(QStringLiteral("PDO &Enabled"), this);
    auto* cobIdLabel = new QLabel(QStringLiteral("COB-&ID:"), this);
    cobId_ = new QLineEdit(this);
    cobId_->setMaxLength(5);
    // Sized from the font for four hexadecimal digits and the "h" suffix, the same five characters
    // that the maximum length allows, plus a margin.
    const int digits = cobId_->fontMetrics().horizontalAdvance(QStringLiteral("0000h")) + 16;
    cobId_->setMinimumWidth(digits);
    cobId_->setMaximumWidth(2 * digits);
    cobIdLabel->setBuddy(cobId_);
    auto* modeLabel = new QLabel(QStringLiteral("Transmission &Type:"), this);
    mode_ = new QComboBox(this);
    mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    modeLabel->setBuddy(mode_);
    grid->addWidget(enabled_, 0, 0);
    grid->addWidget(cobIdLabel, 0, 1);
    grid->addWidget(cobId_, 0, 2);
    grid->addWidget(modeLabel, 0, 3);
    grid->addWidget(mode_, 0, 4);
    AddControl(IdEnabled, enabled_);
    AddControl(IdCobIdLabel, cobIdLabel);
    AddControl(IdCobId, cobId_);
    AddControl(IdModeLabel, modeLabel);
    AddControl(IdMode, mode_);
    // rtr_ and period_ are created for transmit PDOs only, so shared code has to test them before
    // use, as OnEnabledClicked does with rtr_.
    if (transmit) {
        rtr_ = new QCheckBox(QStringLiteral("&RTR Allowed"), this);
        auto* periodLabel = new QLabel(QStringLiteral("&Period:"), this);
        period_ = new QLineEdit(this);
        // Three characters are enough for the largest period, 240.
        period_->setMaxLength(3);
        period_->setMaximumWidth(2 * digits);
        periodLabel->setBuddy(period_);
        auto* pulses = new QLabel(QStringLiteral("Sync Pulses"), this);
        grid->addWidget(rtr_, 1, 0);
        grid->addWidget(periodLabel, 1, 1);
        grid->addWidget(period_, 1, 2);
        grid->addWidget(pulses, 1, 3, 1, 2);
        AddControl(IdRtr, rtr_);
        AddControl(IdPeriodLabel, periodLabel);
        AddControl(IdPeriod, period_);
        AddControl(IdPulses, pulses);
    }
    // The empty sixth column takes the spare width, which keeps the controls together on the left.
    grid->setColumnStretch(5, 1);
}

void CPDOTransmitPane::NotifyParent()
{
    // The mapping view that holds the pane refreshes the PDO's row.
    QWidget* view = parentWidget();
    // Climbs through the parents because the pane may sit inside other containers. A pane outside
    // any form view finds none and sends nothing.
    while (view != nullptr && qobject_cast<mfcext::mvc::CJOVFormView*>(view) == nullptr)
        view = view->parentWidget();
    if (view != nullptr)
        QCoreApplication::postEvent(view, new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0));
}

void CPDOTransmitPane::OnEnabledClicked(int param)
{
    // Serves both check boxes. The test of rtr_ makes a receive pane fall back to the enable box
    // even if the parameter numbers of the two editors coincide.
    auto* box = param == TPDOTransmitEditor::Rtr && rtr_ != nullptr ? rtr_ : enabled_;
    int present = 0;
    if (GetEditor() == nullptr || !GetEditor()->getEnumParam(param, present))
        return;
    const int checked = box->isChecked() ? 1 : 0;
    // Stops here when the box already agrees with the model, so that no edit is recorded for an
    // unchanged value.
    if (checked == present)
        return;
    // A refused change puts the box back to the model's state. setChecked does not emit clicked,
    // so this does not call the handler again.
    if (!GetEditor()->setEnumParam(param, checked))
        box->setChecked(present == 1);
    NotifyParent();
}

CRPDOTransmitPane::CRPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number,
                                     mfcext::mvc::IEditTracker* tracker, QWidget* parent)
    : CPDOTransmitPane(session, number, false, parent)
{
    SetEditTracker(tracker);
    RegisterEditControls({IdCobId});
    RegisterControls({IdEnabled, IdMode});
    // The text is read as hexadecimal and then shown again from the editor with its suffix: "181"
    // is stored as 385 and appears as "181h". After a refused value the same step brings back the
    // old one. The view is told last, when the model is settled.
    Controls().BindCommit(IdCobId, [this] {
        OnIntEditKillFocus(RPDOTransmitEditor::CobId, IdCobId, "%x");
        ShowIntValue(RPDOTransmitEditor::CobId, IdCobId, "%xh");
        Controls().OnEditSetFocus(IdCobId);
        NotifyParent();
    });
    connect(enabled_, &QCheckBox::clicked, this, [this] { OnEnabledClicked(RPDOTransmitEditor::Enabled); });
    // activated is emitted for the user's choice and not for a selection made in code, so
    // SelectEnumValue cannot trigger this handler again.
    connect(mode_, &QComboBox::activated, this, [this] {
        OnEnumSelChange(RPDOTransmitEditor::Mode, IdMode);
        SelectEnumValue(RPDOTransmitEditor::Mode, IdMode);
        NotifyParent();
    });
}

// The order matters: the editor ensures its transfer group before anything is read, the listener
// is in place before the editor is put to use, and the combo box has its entries before
// UpdateControls selects one of them.
void CRPDOTransmitPane::InitControls()
{
    auto* editor = new RPDOTransmitEditor(session_, number_);
    editor->initialize();
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    FillEnumCombo(RPDOTransmitEditor::Mode, IdMode, 1);
    UpdateControls();
}

void CRPDOTransmitPane::UpdateControls()
{
    int enabled = 0;
    // The getter is evaluated first, so without an editor or a PDO the box is simply unchecked.
    enabled_->setChecked(GetEditor() != nullptr && GetEditor()->getEnumParam(RPDOTransmitEditor::Enabled, enabled) &&
                         enabled == 1);
    ShowIntValue(RPDOTransmitEditor::CobId, IdCobId, "%xh");
    SelectEnumValue(RPDOTransmitEditor::Mode, IdMode);
}

CTPDOTransmitPane::CTPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number,
                                     mfcext::mvc::IEditTracker* tracker, QWidget* parent)
    : CPDOTransmitPane(session, number, true, parent)
{
    SetEditTracker(tracker);
    RegisterEditControls({IdCobId, IdPeriod});
    RegisterControls({IdEnabled, IdMode, IdRtr});
    Controls().BindCommit(IdCobId, [this] {
        OnIntEditKillFocus(TPDOTransmitEditor::CobId, IdCobId, "%x");
        ShowIntValue(TPDOTransmitEditor::CobId, IdCobId, "%xh");
        Controls().OnEditSetFocus(IdCobId);
        NotifyParent();
    });
    // Refreshes every control, not just the period, because an accepted period also switches the
    // PDO to the cyclic mode.
    Controls().BindCommit(IdPeriod, [this] {
        OnIntEditKillFocus(TPDOTransmitEditor::Period, IdPeriod);
        UpdateControls();
        Controls().OnEditSetFocus(IdPeriod);
        NotifyParent();
    });
    connect(enabled_, &QCheckBox::clicked, this, [this] { OnEnabledClicked(TPDOTransmitEditor::Enabled); });
    connect(rtr_, &QCheckBox::clicked, this, [this] { OnEnabledClicked(TPDOTransmitEditor::Rtr); });
    // A new mode can reset the period and changes whether it may be edited, so the whole pane is
    // shown again rather than the combo box alone.
    connect(mode_, &QComboBox::activated, this, [this] {
        OnEnumSelChange(TPDOTransmitEditor::Mode, IdMode);
        UpdateControls();
        NotifyParent();
    });
}

void CTPDOTransmitPane::InitControls()
{
    auto* editor = new TPDOTransmitEditor(session_, number_);
    editor->initialize();
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    FillEnumCombo(TPDOTransmitEditor::Mode, IdMode, 1);
    UpdateControls();
}

void CTPDOTransmitPane::UpdateControls()
{
    auto* editor = GetEditor();
    int value = 0;
    // value is shared by the two boxes; each reads it only after its own getter has succeeded, so
    // the first result cannot leak into the second.
    enabled_->setChecked(editor != nullptr && editor->getEnumParam(TPDOTransmitEditor::Enabled, value) && value == 1);
    rtr_->setChecked(editor != nullptr && editor->getEnumParam(TPDOTransmitEditor::Rtr, value) && value == 1);
    ShowIntValue(TPDOTransmitEditor::CobId, IdCobId, "%xh");
    SelectEnumValue(TPDOTransmitEditor::Mode, IdMode);
    ShowIntValue(TPDOTransmitEditor::Period, IdPeriod);
    EnablePeriod();
}

void CTPDOTransmitPane::EnablePeriod()
{
    // The field is disabled outside the cyclic mode, and also while the pane has no editor or the
    // editor finds no PDO.
    EnableControl(IdPeriod, GetEditor() != nullptr && GetEditor()->requiresParameter(TPDOTransmitEditor::Period));
}

}  // namespace jov::setup::qor
