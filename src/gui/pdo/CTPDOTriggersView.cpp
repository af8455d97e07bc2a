/*
 * Builds the form on which six drive events, two timers, two bit changes, a value change and a
 * value reached, are set up and given the TPDOs they issue. Each event has a pane tied to a
 * trigger index, with an editor for the event's parameters and a trigger reference for its TPDO
 * list. Input goes from a control into the editor and is then shown again from there, while the
 * assignment dialog works on the trigger reference. InitView creates the panes and must give each
 * its edit tracker before initializing it. Apply and DiscardChanges handle the whole form as one
 * transfer group.
 */
#include "gui/pdo/CTPDOTriggersView.h"

#include "app/session/FormTransaction.h"
#include "transfer/TransferGroups.h"
#include "framework/IFormSession.h"
#include "framework/views/CJOVFormView.h"
#include "model/DriveModel.h"
#include "model/protocol/ProcessData.h"
#include "gui/pdo/PdoItem.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace jov::setup::qor {

namespace {

constexpr int kTriggersGroup = jov::motion::drive::transfer::kCANTriggersGroup;

// Holds one runner for the whole program, shared by the panes of all forms. It starts empty, and
// OnAssignTpdos then runs the dialog with exec().
CTPDOEvents::AssignRunner& AssignRunnerSlot()
{
    static CTPDOEvents::AssignRunner runner;
    return runner;
}

// A line edit wide enough for `characters` digits.
QLineEdit* NumberEdit(QWidget* parent, int characters)
{
    // The widths limit the size of the field, not the length of the input. For 7 characters the
    // edit is between 7 and 13 average characters wide, plus 16 pixels at either end of that
    // range.
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * characters + 16);
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * (characters + 6) + 16);
    return edit;
}

// An edit with the label of its units after it.
QWidget* WithUnits(QWidget* parent, QLineEdit* edit, QLabel* units)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The row takes over both widgets from the parent they were created with, so they are hidden,
    // moved and deleted together with it.
    edit->setParent(row);
    units->setParent(row);
    layout->addWidget(edit);
    layout->addWidget(units);
    // The stretch takes up the spare width, which keeps the units right beside the edit.
    layout->addStretch(1);
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CTPDOAssignDialog::CTPDOAssignDialog(TriggerRef& trigger, QWidget* parent) : QDialog(parent), trigger_(trigger)
{
    setWindowTitle(QStringLiteral("TPDO Event Assignment"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Select the TPDOs to be issued when the event occurs."), this);
    text->setWordWrap(true);
    top->addWidget(icon);
    top->addWidget(text, 1);
    layout->addLayout(top);
    list_ = new QListWidget(this);
    list_->setProperty("controlId", int(IdList));
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    // QDialog::accept is virtual, so Ok reaches the override below, which carries the check marks
    // over to the trigger. Cancel goes to reject and leaves the trigger as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FillTpdoList();
}

// Lists the transmit PDOs (direction 1) that the drive model holds as CAN PDOs, ticked where the
// trigger already issues them. Without a model the list stays empty, and accept then has nothing
// to change.
void CTPDOAssignDialog::FillTpdoList()
{
    list_->clear();
    // Without write access the user cannot change a check mark, so accept finds no difference to
    // carry over.
    list_->setEnabled(trigger_.Session().GetAccessState() == mfcext::mvc::IFormSession::ReadWrite);
    const auto model = trigger_.Session().GetDriveModel1();
    if (model == nullptr)
        return;
    const auto& set = model->GetProtocol().processData;
    for (int number = 1; number <= kLastPdoNumber; ++number) {
        // The cast gives null both for a number the set does not have and for a PDO of another
        // kind, so one test skips both.
        if (dynamic_cast<const motion::drive::model::protocol::CANPDO_T*>(set.FindPdo(1, number)) == nullptr)
            continue;
        auto* item = new QListWidgetItem(QStringLiteral("TPDO %1").arg(number), list_);
        // Skipped numbers make row and PDO number differ: if TPDO 2 is missing, row 1 is TPDO 3.
        // accept therefore reads the number from the item and not from its row.
        item->setData(Qt::UserRole, number);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(trigger_.HasTpdo(number) ? Qt::Checked : Qt::Unchecked);
    }
}

// Carries only the differences over to the trigger. If it has TPDOs 1 and 3 and the user leaves 1
// and 4 ticked, 1 is skipped, 3 is removed and 4 is added. Ok without a change calls neither
// AddTpdo nor RemoveTpdo.
void CTPDOAssignDialog::accept()
{
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        const int number = item->data(Qt::UserRole).toInt();
        const bool checked = item->checkState() == Qt::Checked;
        if (checked == trigger_.HasTpdo(number))
            continue;
        if (checked) {
            trigger_.AddTpdo(number);
        } else {
            trigger_.RemoveTpdo(number);
        }
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------

CTPDOEvents::CTPDOEvents(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent)
    : CJOVEditPane(parent), session_(session), triggerIndex_(trigger)
{}

// Replaces the way the assignment dialog is run, for every pane at once; an empty function brings
// exec() back. A runner has to finish with the dialog before it returns, because the dialog is a
// local of OnAssignTpdos, and it must accept the dialog for the check marks to count.
void CTPDOEvents::SetAssignRunner(AssignRunner runner)
{
    AssignRunnerSlot() = std::move(runner);
}

// Adds the row the panes have in common. A pane's constructor calls it before registering
// IdAssign, since the button gets that id here, and before anything calls ShowTpdoList, which
// writes to the label created here.
void CTPDOEvents::AddTpdoRow(QFormLayout& form)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    tpdoList_ = new QLabel(row);
    tpdoList_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* assign = new QPushButton(QStringLiteral("..."), row);
    assign->setToolTip(QStringLiteral("Choose the TPDOs this event issues"));
    assign->setMaximumWidth(assign->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    layout->addWidget(tpdoList_, 1);
    layout->addWidget(assign);
    auto* label = new QLabel(QStringLiteral("TPDOs:"), this);
    form.addRow(label, row);
    AddControl(IdTpdosLabel, label);
    AddControl(IdTpdoList, tpdoList_);
    AddControl(IdAssign, assign);
    connect(assign, &QPushButton::clicked, this, [this] { OnAssignTpdos(); });
}

// Binds the pane to a new editor and a new trigger reference, letting go of the previous ones
// first. The pane's edit tracker must be set by now, because it is handed to the editor here. It
// becomes the listener only after initialize, so what initialize does is not reported to it.
void CTPDOEvents::CreateEditor(mfcext::mvc::JOVDataEditor* editor)
{
    SetEditor(nullptr, false);
    trigger_.reset();
    editor->initialize();
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    // The form that holds the pane hears of changes to the trigger's PDO list.
    QWidget* form = parentWidget();
    // The search climbs from the pane's parent past the group box. It ends with null when no
    // ancestor is a form view, and the trigger reference is then created without one.
    while (form != nullptr && qobject_cast<mfcext::mvc::CJOVFormView*>(form) == nullptr)
        form = form->parentWidget();
    trigger_ = std::make_unique<TriggerRef>(session_, triggerIndex_, form);
    trigger_->EnsureProcessData();
}

// Shows "None" both when the trigger issues no TPDO and when CreateEditor has not yet made a
// trigger reference.
void CTPDOEvents::ShowTpdoList()
{
    const QString text = trigger_ != nullptr ? trigger_->GetTpdoListText() : QString();
    tpdoList_->setText(text.isEmpty() ? QStringLiteral("None") : text);
}

void CTPDOEvents::OnAssignTpdos()
{
    if (trigger_ == nullptr)
        return;
    CTPDOAssignDialog dialog(*trigger_, window());
    if (AssignRunnerSlot()) {
        AssignRunnerSlot()(dialog);
    } else {
        dialog.exec();
    }
    // The text is read again however the dialog ended; after a cancel it simply comes out the
    // same.
    ShowTpdoList();
}

// ---------------------------------------------------------------------------------------------

CTPDOTimerPane::CTPDOTimerPane(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent)
    : CTPDOEvents(session, trigger, parent)
{
    auto* form = new QFormLayout(this);
    auto* period = NumberEdit(this, 7);
    auto* ms = new QLabel(QStringLiteral("ms"), this);
    auto* label = new QLabel(QStringLiteral("&Period:"), this);
    label->setBuddy(period);
    form->addRow(label, WithUnits(this, period, ms));
    AddTpdoRow(*form);
    AddControl(IdPeriodLabel, label);
    AddControl(IdPeriod, period);
    AddControl(IdMs, ms);
    RegisterEditControls({IdPeriod});
    RegisterControls({IdAssign});
    // Parameter 0 of the timer editor is the period. The value is stored first and then shown
    // again, so the field ends up with what the editor holds instead of the text as typed.
    Controls().BindCommit(IdPeriod, [this] {
        OnIntEditKillFocus(0, IdPeriod);
        ShowIntValue(0, IdPeriod);
        Controls().OnEditSetFocus(IdPeriod);
    });
}

void CTPDOTimerPane::InitControls()
{
    // The editor comes first: UpdateControls takes the period from it, and the TPDO list from the
    // trigger reference that CreateEditor makes.
    CreateEditor(new TPDOTimerEditor(session_, triggerIndex_));
    UpdateControls();
}

void CTPDOTimerPane::UpdateControls()
{
    ShowTpdoList();
    ShowIntValue(0, IdPeriod);
}

CTPDOBitChangePane::CTPDOBitChangePane(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* parent)
    : CTPDOEvents(session, trigger, parent)
{
    auto* form = new QFormLayout(this);
    auto* source = new QComboBox(this);
    source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* sourceLabel = new QLabel(QStringLiteral("&Source:"), this);
    sourceLabel->setBuddy(source);
    auto* mask = NumberEdit(this, 6);
    auto* maskLabel = new QLabel(QStringLiteral("&Mask:"), this);
    maskLabel->setBuddy(mask);
    form->addRow(sourceLabel, source);
    form->addRow(maskLabel, mask);
    AddTpdoRow(*form);
    AddControl(IdSourceLabel, sourceLabel);
    AddControl(IdSource, source);
    AddControl(IdMaskLabel, maskLabel);
    AddControl(IdMask, mask);
    RegisterEditControls({IdMask});
    RegisterControls({IdSource, IdAssign});
    // Qt emits activated only for a choice by the user, so selecting the entry from code, here or
    // in UpdateControls, does not store it again.
    connect(source, &QComboBox::activated, this, [this] {
        OnEnumSelChange(0, IdSource);
        SelectEnumValue(0, IdSource);
    });
    // The mask is parameter 1 and is entered and shown in hexadecimal: 26 appears as 1ah. The
    // input pattern has no h; a %x scan stops at that letter, so the shown text still reads as 26.
    Controls().BindCommit(IdMask, [this] {
        OnIntEditKillFocus(1, IdMask, "%x");
        ShowIntValue(1, IdMask, "%xh");
        Controls().OnEditSetFocus(IdMask);
    });
}

void CTPDOBitChangePane::InitControls()
{
    CreateEditor(new BitChangeEditor(session_, triggerIndex_));
    // The combo box needs its entries before UpdateControls can select the current one.
    FillEnumCombo(0, IdSource, 1);
    UpdateControls();
}

void CTPDOBitChangePane::UpdateControls()
{
    ShowTpdoList();
    SelectEnumValue(0, IdSource);
    ShowIntValue(1, IdMask, "%xh");
}

CTPDOValueChangePane::CTPDOValueChangePane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CTPDOEvents(session, 4, parent)
{
    auto* form = new QFormLayout(this);
    auto* source = new QComboBox(this);
    source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* sourceLabel = new QLabel(QStringLiteral("&Source:"), this);
    sourceLabel->setBuddy(source);
    auto* delta = NumberEdit(this, 12);
    auto* units = new QLabel(this);
    auto* deltaLabel = new QLabel(QStringLiteral("&Delta:"), this);
    deltaLabel->setBuddy(delta);
    form->addRow(sourceLabel, source);
    form->addRow(deltaLabel, WithUnits(this, delta, units));
    AddTpdoRow(*form);
    AddControl(IdSourceLabel, sourceLabel);
    AddControl(IdSource, source);
    AddControl(IdDeltaLabel, deltaLabel);
    AddControl(IdDelta, delta);
    AddControl(IdUnits, units);
    RegisterEditControls({IdDelta});
    RegisterControls({IdSource, IdAssign});
    // Delta and units are shown again after the source is stored, so that both are read from the
    // editor with the new source in place.
    connect(source, &QComboBox::activated, this, [this] {
        OnEnumSelChange(0, IdSource);
        SelectEnumValue(0, IdSource);
        ShowValue();
    });
    Controls().BindCommit(IdDelta, [this] {
        OnDoubleEditKillFocus(1, IdDelta);
        ShowValue();
        Controls().OnEditSetFocus(IdDelta);
    });
}

void CTPDOValueChangePane::InitControls()
{
    CreateEditor(new ValueChangeEditor(session_));
    FillEnumCombo(0, IdSource, 1);
    UpdateControls();
}

// The pattern keeps eight significant digits, so 1234.56789 is written as 1234.5679. Without an
// editor the units text stays empty, which clears the label.
void CTPDOValueChangePane::ShowValue()
{
    ShowDoubleValue(1, 8, "%12.8g", IdDelta);
    QString units;
    if (GetEditor() != nullptr)
        GetEditor()->getUnits(1, units);
    Controls().SetControlText(IdUnits, units);
}

void CTPDOValueChangePane::UpdateControls()
{
    ShowTpdoList();
    SelectEnumValue(0, IdSource);
    ShowValue();
}

CTPDOValueReachedPane::CTPDOValueReachedPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CTPDOEvents(session, 5, parent)
{
    auto* form = new QFormLayout(this);
    auto* source = new QComboBox(this);
    source->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* sourceLabel = new QLabel(QStringLiteral("&Source:"), this);
    sourceLabel->setBuddy(source);
    auto* value = NumberEdit(this, 12);
    auto* units = new QLabel(this);
    auto* valueLabel = new QLabel(QStringLiteral("&Value:"), this);
    valueLabel->setBuddy(value);
    auto* slope = new QWidget(this);
    auto* slopeLayout = new QHBoxLayout(slope);
    slopeLayout->setContentsMargins(0, 0, 0, 0);
    // Both buttons have the same parent widget, which makes Qt treat them as exclusive: checking
    // one unchecks the other.
    positive_ = new QRadioButton(QStringLiteral("P&ositive"), slope);
    negative_ = new QRadioButton(QStringLiteral("&Negative"), slope);
    slopeLayout->addWidget(positive_);
    slopeLayout->addWidget(negative_);
    slopeLayout->addStretch(1);
    auto* slopeLabel = new QLabel(QStringLiteral("Slope:"), this);
    form->addRow(sourceLabel, source);
    form->addRow(valueLabel, WithUnits(this, value, units));
    form->addRow(slopeLabel, slope);
    AddTpdoRow(*form);
    AddControl(IdSourceLabel, sourceLabel);
    AddControl(IdSource, source);
    AddControl(IdValueLabel, valueLabel);
    AddControl(IdValue, value);
    AddControl(IdUnits, units);
    AddControl(IdSlopeLabel, slopeLabel);
    AddControl(IdPositive, positive_);
    AddControl(IdNegative, negative_);
    RegisterEditControls({IdValue});
    RegisterControls({IdNegative, IdPositive, IdSource, IdAssign});
    connect(source, &QComboBox::activated, this, [this] {
        OnEnumSelChange(0, IdSource);
        SelectEnumValue(0, IdSource);
        ShowValue();
    });
    Controls().BindCommit(IdValue, [this] {
        OnDoubleEditKillFocus(1, IdValue);
        ShowValue();
        Controls().OnEditSetFocus(IdValue);
    });
    // clicked comes from the user and not from setChecked, so showing the slope in UpdateControls
    // never writes it back.
    connect(positive_, &QRadioButton::clicked, this, [this] { OnSlopeClicked(); });
    connect(negative_, &QRadioButton::clicked, this, [this] { OnSlopeClicked(); });
}

void CTPDOValueReachedPane::InitControls()
{
    CreateEditor(new ValueReachedEditor(session_));
    FillEnumCombo(0, IdSource, 1);
    UpdateControls();
}

void CTPDOValueReachedPane::ShowValue()
{
    ShowDoubleValue(1, 8, "%12.8g", IdValue);
    QString units;
    if (GetEditor() != nullptr)
        GetEditor()->getUnits(1, units);
    Controls().SetControlText(IdUnits, units);
}

void CTPDOValueReachedPane::UpdateControls()
{
    ShowTpdoList();
    SelectEnumValue(0, IdSource);
    ShowValue();
    int slope = 0;
    // Parameter 2 is the slope, 0 for positive and 1 for negative. If it cannot be read, the
    // buttons stay as they are. Going from 0 to 1, the first call has no effect, because Qt does
    // not uncheck the checked button of an exclusive pair; the second call moves the mark.
    if (GetEditor() != nullptr && GetEditor()->getIntParam(2, slope)) {
        positive_->setChecked(slope == 0);
        negative_->setChecked(slope == 1);
    }
}

// A click on the button that is already checked also arrives here. Comparing with the stored slope
// keeps such a click from being passed to the editor as an edit.
void CTPDOValueReachedPane::OnSlopeClicked()
{
    const int chosen = negative_->isChecked() ? 1 : 0;
    int present = 0;
    if (GetEditor() == nullptr || !GetEditor()->getIntParam(2, present) || present == chosen)
        return;
    GetEditor()->setIntParam(2, chosen);
}

// ---------------------------------------------------------------------------------------------

CTPDOTriggersView::CTPDOTriggersView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("TPDO Events"));
    auto* outer = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    static constexpr const char* kCaptions[] = {"Timer 1",      "Timer 2",      "Bit Change 1",
                                                "Bit Change 2", "Value Change", "Value Reached"};
    static constexpr int kPlaceholders[] = {4093, 4094, 4096, 4097, 4099, 4101};
    // The position in both arrays is the trigger index, and two boxes go in each grid row: trigger
    // 3, "Bit Change 2", lands in row 1, column 1.
    for (int trigger = 0; trigger < 6; ++trigger) {
        auto* box = new QGroupBox(QLatin1String(kCaptions[trigger]), this);
        // The layout stays empty until InitView puts the pane into it; InitView uses box->layout()
        // without a test and relies on this line.
        new QVBoxLayout(box);
        AddControl(kPlaceholders[trigger], box);
        grid->addWidget(box, trigger / 2, trigger % 2);
    }
    // Row 3 holds no box. It takes the spare height, so the three rows above stay together at the
    // top.
    grid->setRowStretch(3, 1);
}

// Fills the boxes made by the constructor. Without a session it stops early and the boxes stay
// empty, which is why DiscardChanges tests each pane for null.
void CTPDOTriggersView::InitView()
{
    SetModified(false);
    SetHelpTopic(788, 726);
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // The order must match the constructor's array, otherwise a pane would appear under the
    // caption of another event.
    static constexpr int kPlaceholders[] = {4093, 4094, 4096, 4097, 4099, 4101};
    for (std::size_t trigger = 0; trigger < panes_.size(); ++trigger) {
        QWidget* box = Control(kPlaceholders[trigger]);
        CTPDOEvents* pane = nullptr;
        if (trigger < 2) {
            pane = new CTPDOTimerPane(*session, trigger, this);
        } else if (trigger < 4) {
            pane = new CTPDOBitChangePane(*session, trigger, this);
        } else if (trigger == 4) {
            // This pane and the next take no index: their constructors fix it at 4 and 5, which
            // must agree with the positions used here.
            pane = new CTPDOValueChangePane(*session, this);
        } else {
            pane = new CTPDOValueReachedPane(*session, this);
        }
        // The tracker has to be set before InitializePane, because CreateEditor passes it to the
        // editor as its listener. Adding the pane to the layout makes the box its parent, and
        // CreateEditor's search for the form starts from there.
        pane->SetEditTracker(this);
        box->layout()->addWidget(pane);
        AddOwnedPane(pane);
        pane->InitializePane();
        panes_[trigger] = pane;
    }
}

void CTPDOTriggersView::Apply()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Apply(
            mfcext::mvc::FormTransaction::WriteGroup(kTriggersGroup, false, true));
}

// The group is restored first, and only then do the panes show their values again; the other way
// round they would display the discarded edits. The panes keep their editors and trigger
// references. Without a session the base class call and the refresh still run.
void CTPDOTriggersView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(std::array{kTriggersGroup});
    CJOVSetupView::DiscardChanges();
    for (CTPDOEvents* pane : panes_)
        if (pane != nullptr)
            pane->UpdateControls();
}

}  // namespace jov::setup::qor
