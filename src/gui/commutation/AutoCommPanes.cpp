/*
 * Shows the result of an AutoComm run beside the configured values and turns the engineer's
 * choices back into AutoCommData. In the two details panes SetProvided fills the present column
 * and ShowMeasured the AutoComm column; the provided values have to be there first, because the
 * comparison and the fallbacks read them. Members hold the state: Push writes them to the controls
 * and Pull reads the controls back. CollectChoices pulls, merges the choices into a copy and
 * stores it in measured_, or returns false and leaves measured_ as it was. The raw results pane
 * only displays the data it is given.
 */
#include "gui/commutation/AutoCommPanes.h"

#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using motion::host::AutoComm::MeasuredValue;

// Nearest whole number, halves away from zero.
long long Rounded(double value)
{
    return std::llround(value);
}

// The parent widget owns the label, so callers do not delete it. The frame and the minimum width
// keep the field visible as a box while it has no text.
QLabel* Value(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(70);
    return label;
}

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Starts from the label's own font and only adds bold, so family and size still follow the
    // surrounding style.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The pane's frame: a group box "AutoComm Details" holding the grid.
QGridLayout* DetailsGrid(QWidget* pane)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("AutoComm Details"), pane);
    outer->addWidget(group);
    // Both details panes share this column plan: 0 for row labels, 1 and 2 for the two value
    // columns, 3 for units. The headings take row 0, which is why the panes start their own count
    // at row 1.
    auto* grid = new QGridLayout(group);
    grid->addWidget(Heading(QStringLiteral("Present Values:"), group), 0, 1);
    grid->addWidget(Heading(QStringLiteral("AutoComm Values:"), group), 0, 2);
    // Column 4 stays empty and takes the spare width, so the value columns are not pulled apart
    // when the pane grows.
    grid->setColumnStretch(4, 1);
    return grid;
}

// A null pointer or a control that is no check box is skipped. setChecked does not emit clicked,
// so filling a box here does not set off the pane's own click handlers.
void SetChecked(QWidget* control, int value)
{
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(value != 0);
}

// The result is exactly 1 or 0, which the == 1 tests in CollectChoices rely on. A control of
// another type counts as not ticked.
int Checked(QWidget* control)
{
    auto* box = qobject_cast<QCheckBox*>(control);
    return box != nullptr && box->isChecked() ? 1 : 0;
}

// Handles the three widget kinds the panes fill with text and ignores the rest. QLineEdit::setText
// does not emit textEdited, so a resolution written here is not taken for one the engineer typed.
void SetText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
}

// The order is a contract: index 0 is Inverted and index 1 is Standard, matching the "flag ? 1 :
// 0" in ShowMeasured and the "== 1" in CollectChoices. Swapping the entries would invert the
// applied polarity.
void FillPolarity(QComboBox* combo)
{
    combo->clear();
    combo->addItems({QStringLiteral("Inverted"), QStringLiteral("Standard")});
    combo->setCurrentIndex(0);
}

}  // namespace

// --- details base

AutoCommDetailsBasePane::AutoCommDetailsBasePane(QWidget* parent) : CCSConfigPane(parent)
{}

void AutoCommDetailsBasePane::Warn(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Warning, QString::fromLatin1(kDifferenceCaption));
}

// Only ids in the measured column can be reported as disabled; other ids count as enabled. A
// measured id counts as disabled until EnableMeasured has put it in the set.
bool AutoCommDetailsBasePane::IsControlEnabled(int id)
{
    return !measuredColumn_.contains(id) || enabledMeasured_.contains(id);
}

// Changes the set and the control together, so that IsControlEnabled agrees with the screen.
// Calling EnableControl directly for a measured id would leave the two apart.
void AutoCommDetailsBasePane::EnableMeasured(int id, bool on)
{
    if (on)
        enabledMeasured_.insert(id);
    else
        enabledMeasured_.erase(id);
    EnableControl(id, on);
}

QString AutoCommDetailsBasePane::PolarityName(bool standard)
{
    return standard ? QStringLiteral("Standard") : QStringLiteral("Inverted");
}

// Ten significant digits without trailing zeros: 2048 gives "2048" and 2047.98765432 gives
// "2047.987654". Pull reads this text back into the members, so digits past the tenth do not
// survive a Push followed by a Pull.
QString AutoCommDetailsBasePane::Number(double value)
{
    return QString::number(value, 'g', 10);
}

// Gives at most one warning, and the order decides which: a different resolution hides a
// difference in counts per cycle, and either hides a difference in devices. The means are compared
// as whole numbers, so 2047.6 against 2048 passes, while 2047.4 rounds to 2047 and warns.
void AutoCommDetailsBasePane::CompareWithProvided(const AutoCommData& m)
{
    if (Rounded(m.counts.numeratorMean) != Rounded(provided_.counts.numeratorMean))
        Warn(QStringLiteral("Autocomm did not measure the same resolution as provided. This most likely indicates "
                            "that either the provided encoder resolution, or provided motor pole count is "
                            "incorrect."));
    else if (Rounded(m.counts.denominatorMean) != Rounded(provided_.counts.denominatorMean))
        Warn(QStringLiteral("Autocomm did not measure the same counts per electrical cycle as provided. This most "
                            "likely indicates that the provided motor pole count/pole pitch is incorrect."));
    else if (m.hallsPresent != provided_.hallsPresent || m.encoderCommutation != provided_.encoderCommutation ||
             m.indexInUse != provided_.indexInUse)
        Warn(QStringLiteral("AutoComm detected different feedback devices than what was provided. If you are "
                            "certain that the provided values are correct it most likely indicates that there is a "
                            "wiring or configuration issue."));
}

// --- incremental encoder and Halls

QString AutoCommIncEncDetailsPane::SyncName(int sync)
{
    // A value outside the three cases throws instead of getting a made-up name, and OnSyncChanged
    // uses that as its check of the chosen entry.
    switch (sync) {
        case SyncNone: return QStringLiteral("None");
        case SyncIndex: return QStringLiteral("Index");
        case SyncHalls: return QStringLiteral("Halls");
        default: throw std::invalid_argument("Invalid Enumeration Value: " + std::to_string(sync));
    }
}

AutoCommIncEncDetailsPane::AutoCommIncEncDetailsPane(QWidget* parent)
    : AutoCommDetailsBasePane(parent), presentSync_(SyncName(SyncNone))
{
    QGridLayout* grid = DetailsGrid(this);
    QWidget* group = grid->parentWidget();
    int row = 1;
    auto section = [&](const char* title) { grid->addWidget(Heading(QString::fromLatin1(title), group), row++, 0); };
    // Builds one table row and registers both value controls under their ids, which is how the
    // later code finds them through Control. The row number moves on only at the end, so that all
    // cells land in the same row.
    auto line = [&](const char* label, int present, QWidget* presentControl, int measured, QWidget* measuredControl) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), row, 0);
        grid->addWidget(presentControl, row, 1);
        grid->addWidget(measuredControl, row, 2);
        AddControl(present, presentControl);
        AddControl(measured, measuredControl);
        ++row;
    };
    commPolarityCombo_ = new QComboBox(group);
    feedbackPolarityCombo_ = new QComboBox(group);
    typeCombo_ = new QComboBox(group);
    syncCombo_ = new QComboBox(group);
    auto* resolution = new QLineEdit(group);

    section("Incremental Encoder");
    line("Has Encoder:", IdPresentHasEncoder, new QCheckBox(group), IdAutoHasEncoder, new QCheckBox(group));
    line("Has Index:", IdPresentHasIndex, new QCheckBox(group), IdAutoHasIndex, new QCheckBox(group));
    // Saved beforehand because line moves row on, and the unit label has to join the row that was
    // just built.
    const int resolutionRow = row;
    line("Resolution:", IdPresentResolution, Value(group), IdAutoResolution, resolution);
    auto* unit = new QLabel(unitLabel_, group);
    grid->addWidget(unit, resolutionRow, 3);
    AddControl(IdUnit, unit);
    line("Cts Per E.C.:", IdPresentCountsPerCycle, Value(group), IdAutoCountsPerCycle, Value(group));
    line("Commutation\nPolarity:", IdPresentCommPolarity, Value(group), IdCommPolarity, commPolarityCombo_);
    line("Feedback\nPolarity:", IdPresentFeedbackPolarity, Value(group), IdFeedbackPolarity, feedbackPolarityCombo_);
    section("Halls");
    line("Has Halls:", IdPresentHasHalls, new QCheckBox(group), IdAutoHasHalls, new QCheckBox(group));
    line("Phasing:", IdPresentPhasing, Value(group), IdAutoPhasing, Value(group));
    section("Commutation");
    line("Type:", IdPresentType, Value(group), IdType, typeCombo_);
    line("Sync:", IdPresentSync, Value(group), IdSync, syncCombo_);
    grid->setRowStretch(row, 1);
    RegisterControls({IdAutoHasEncoder, IdAutoHasIndex, IdCommPolarity, IdFeedbackPolarity, IdAutoHasHalls,
                      IdAutoPhasing, IdType, IdSync});
    // The measured counts per cycle are not in this list: they sit in a plain label that follows
    // the resolution, so there is nothing to enable or lock for them.
    SetMeasuredColumn({IdAutoHasEncoder, IdAutoHasIndex, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity,
                       IdAutoHasHalls, IdAutoPhasing, IdType, IdSync});
    // The framework's focus handling: a refused entry is put back with its balloon.
    Controls().RegisterEditControls({IdAutoResolution});

    // The present column is read-only: a click puts the check back.
    for (const int id : {IdPresentHasEncoder, IdPresentHasIndex, IdPresentHasHalls}) {
        auto* box = qobject_cast<QCheckBox*>(Control(id));
        // clicked arrives after the box has already toggled, so the handler sets it back from the
        // member. The present members are read at click time, which keeps this right after a later
        // SetProvided.
        connect(box, &QCheckBox::clicked, this, [this, id, box] {
            box->setChecked((id == IdPresentHasEncoder ? presentHasEncoder_
                             : id == IdPresentHasIndex ? presentHasIndex_
                                                       : presentHasHalls_) != 0);
        });
    }
    // activated is emitted for a choice made by the user and not for setCurrentIndex, so Push can
    // select entries without marking the form as modified.
    connect(commPolarityCombo_, &QComboBox::activated, this, [this](int index) {
        commPolaritySel_ = index;
        NotifyModified();
    });
    connect(feedbackPolarityCombo_, &QComboBox::activated, this, [this](int index) {
        feedbackPolaritySel_ = index;
        NotifyModified();
    });
    connect(typeCombo_, &QComboBox::activated, this, [this](int index) { OnTypeChanged(index); });
    connect(syncCombo_, &QComboBox::activated, this, [this](int index) { OnSyncChanged(index); });
    connect(qobject_cast<QCheckBox*>(Control(IdAutoHasEncoder)), &QCheckBox::clicked, this,
            [this] { OnAutoHasEncoder(); });
    connect(qobject_cast<QCheckBox*>(Control(IdAutoHasHalls)), &QCheckBox::clicked, this, [this] { OnAutoHasHalls(); });
    connect(qobject_cast<QCheckBox*>(Control(IdAutoHasIndex)), &QCheckBox::clicked, this, [this] { OnAutoHasIndex(); });
    // Only typing sets the flag. CollectChoices uses it to decide whether the counts per cycle
    // have to go back to the configured ones.
    connect(resolution, &QLineEdit::textEdited, this, [this] {
        resolutionEdited_ = true;
        NotifyModified();
    });
    // What is no resolution is refused as it is typed, and the last one taken comes back.
    Controls().BindCommit(IdAutoResolution, [this] {
        // An accepted entry moves into the member at once, and the member is the value a refused
        // entry falls back to: once 8192 is taken, typing 0 brings 8192 back.
        if (TypedResolutionValid())
            autoResolution_ = GetControlText(IdAutoResolution).trimmed().toDouble();
        else
            SetText(Control(IdAutoResolution), Number(autoResolution_));
    });
}

// Range check shared by the commit handler and CollectChoices. Both limits are allowed; an empty
// field or text that is no number fails because the conversion reports false. A refusal also shows
// the input error, so this is not a silent query.
bool AutoCommIncEncDetailsPane::TypedResolutionValid()
{
    bool number = false;
    const double typed = GetControlText(IdAutoResolution).trimmed().toDouble(&number);
    if (number && typed >= 1 && typed <= kMaxResolution)
        return true;
    Controls().ShowInputError(
        IdAutoResolution,
        QStringLiteral("Allowed range is 1 <= resolution <= %1 %2.").arg(kMaxResolution, 0, 'f', 0).arg(unitLabel_));
    return false;
}

// The lists are filled before Push, which selects entries by index or by item data and would find
// nothing in an empty combo. The last call locks the measured column until ShowMeasured opens it.
void AutoCommIncEncDetailsPane::InitControls()
{
    autoPhasingText_ = QStringLiteral("60°");
    FillPolarity(commPolarityCombo_);
    FillPolarity(feedbackPolarityCombo_);
    typeCombo_->clear();
    typeCombo_->addItems({QStringLiteral("Trap"), QStringLiteral("Sine")});
    typeCombo_->setCurrentIndex(0);
    FillSync(true);
    Push();
    UpdateEnabling(false);
}

// Rebuilds the sync list, without Halls when they cannot be chosen. Each entry carries its sync
// value as item data and the selection goes through findData. A sync_ missing from the list gives
// -1, hence no selection, so callers settle sync_ before they call this.
void AutoCommIncEncDetailsPane::FillSync(bool withHalls)
{
    syncCombo_->clear();
    // Depends on the enumerators running None, Index, Halls without a gap: the loop counts upward,
    // and SyncName throws on a value in between.
    for (int sync = SyncNone; sync <= (withHalls ? SyncHalls : SyncIndex); ++sync)
        syncCombo_->addItem(SyncName(sync), sync);
    syncCombo_->setCurrentIndex(syncCombo_->findData(sync_));
}

void AutoCommIncEncDetailsPane::SelectCombos()
{
    commPolarityCombo_->setCurrentIndex(commPolaritySel_);
    feedbackPolarityCombo_->setCurrentIndex(feedbackPolaritySel_);
    typeCombo_->setCurrentIndex(typeSel_);
    syncCombo_->setCurrentIndex(syncCombo_->findData(sync_));
}

// Copies the members to the controls, never the other way. While pushing_ is set, OnTypeChanged
// and OnSyncChanged return at once; otherwise a handler reached from here would pull half-written
// controls back into the members.
void AutoCommIncEncDetailsPane::Push()
{
    pushing_ = true;
    SetText(Control(IdAutoPhasing), autoPhasingText_);
    SetText(Control(IdPresentCommPolarity), presentCommPolarity_);
    SetText(Control(IdPresentFeedbackPolarity), presentFeedbackPolarity_);
    SetText(Control(IdPresentPhasing), presentPhasing_);
    SetText(Control(IdPresentType), presentType_);
    SetText(Control(IdPresentSync), presentSync_);
    SetChecked(Control(IdAutoHasEncoder), autoHasEncoder_);
    SetChecked(Control(IdAutoHasIndex), autoHasIndex_);
    SetText(Control(IdAutoResolution), Number(autoResolution_));
    SetChecked(Control(IdAutoHasHalls), autoHasHalls_);
    SetText(Control(IdAutoCountsPerCycle), Number(autoCountsPerCycle_));
    SetChecked(Control(IdPresentHasEncoder), presentHasEncoder_);
    SetChecked(Control(IdPresentHasIndex), presentHasIndex_);
    SetText(Control(IdPresentResolution), Number(presentResolution_));
    SetText(Control(IdPresentCountsPerCycle), Number(presentCountsPerCycle_));
    SetChecked(Control(IdPresentHasHalls), presentHasHalls_);
    SetText(Control(IdUnit), unitLabel_);
    SelectCombos();
    // Without a measurement the column is blanked, so that default member values are not mistaken
    // for results. This has to follow SelectCombos, which would select entries again.
    if (!HasMeasurement()) {
        for (const int id : {IdAutoPhasing, IdAutoResolution, IdAutoCountsPerCycle})
            SetText(Control(id), QString());
        for (QComboBox* combo : {commPolarityCombo_, feedbackPolarityCombo_, typeCombo_, syncCombo_})
            combo->setCurrentIndex(-1);
    }
    pushing_ = false;
}

// Overwrites the members with what the controls show, so a handler has to call it before it
// changes a member; a change made earlier would be lost.
void AutoCommIncEncDetailsPane::Pull()
{
    autoHasEncoder_ = Checked(Control(IdAutoHasEncoder));
    autoHasIndex_ = Checked(Control(IdAutoHasIndex));
    autoHasHalls_ = Checked(Control(IdAutoHasHalls));
    bool number = false;
    const double resolution = GetControlText(IdAutoResolution).trimmed().toDouble(&number);
    // Text that is no number keeps the last resolution, so an emptied field does not become 0.
    if (number)
        autoResolution_ = resolution;
    commPolaritySel_ = commPolarityCombo_->currentIndex();
    feedbackPolaritySel_ = feedbackPolarityCombo_->currentIndex();
    typeSel_ = typeCombo_->currentIndex();
    // Read from the item data and not from the index, because the list has a different length with
    // and without Halls.
    sync_ = syncCombo_->currentData().toInt();
}

void AutoCommIncEncDetailsPane::SetProvided(const AutoCommData& p)
{
    AutoCommDetailsBasePane::SetProvided(p);
    presentHasEncoder_ = p.encoderCommutation ? 1 : 0;
    presentHasIndex_ = p.indexInUse ? 1 : 0;
    presentResolution_ = p.counts.numeratorMean;
    presentCountsPerCycle_ = p.counts.denominatorMean;
    presentCommPolarity_ = PolarityName(p.directionFlag1);
    presentFeedbackPolarity_ = PolarityName(p.directionFlag2);
    presentHasHalls_ = p.hallsPresent ? 1 : 0;
    presentPhasing_ = p.hallMethod1 ? QStringLiteral("120°") : QStringLiteral("60°");
    // Follows from the encoder flag set above: commutation from the encoder is shown as Sine,
    // anything else as Trap.
    presentType_ = presentHasEncoder_ == 1 ? QStringLiteral("Sine") : QStringLiteral("Trap");
    int sync = SyncNone;
    // Without registration the sync is None whatever devices exist. With it, the index goes first,
    // and Halls count only together with an encoder: encoder and Halls without an index show
    // "Halls", Halls alone show "None".
    if (p.registrationInUse)
        sync = p.indexInUse ? SyncIndex : (p.encoderCommutation && p.hallsPresent ? SyncHalls : SyncNone);
    presentSync_ = SyncName(sync);
    // The label is needed beyond the unit column, since TypedResolutionValid quotes it in its
    // range message.
    if (p.linearMotor)
        unitLabel_ = p.linearMotorSubtype14 ? QStringLiteral("cts/mm") : QStringLiteral("cts/in");
    else
        unitLabel_ = QStringLiteral("cts/rev");
    Push();
}

void AutoCommIncEncDetailsPane::ShowMeasured(const AutoCommData& m)
{
    AutoCommDetailsBasePane::ShowMeasured(m);
    // Compares the measurement itself, before the fallback below replaces anything. With 8192
    // provided and 8100 measured without an index, the engineer gets the warning although the
    // column then shows 8192.
    CompareWithProvided(m);
    autoHasEncoder_ = m.encoderCommutation ? 1 : 0;
    autoHasIndex_ = m.indexInUse ? 1 : 0;
    autoResolution_ = m.counts.numeratorMean;
    autoCountsPerCycle_ = m.counts.denominatorMean;
    // Counts a revolution that no index pulses confirmed are the counts a cycle times the
    // configured pole pairs, biased by how the rotor trails the field: they do not replace a
    // configured resolution unless the engineer types them in.
    if (!m.countsFromIndex && provided_.counts.numeratorMean >= 1) {
        // Both counts are taken from the provided data as a pair, because their ratio carries the
        // pole pairs: 8192 and 2048 stand for 4, and a mix of measured and provided counts would
        // shift that. A provided resolution below 1 is no usable fallback, so the measured pair
        // stays.
        autoResolution_ = provided_.counts.numeratorMean;
        autoCountsPerCycle_ = provided_.counts.denominatorMean;
    }
    commPolaritySel_ = m.directionFlag1 ? 1 : 0;
    feedbackPolaritySel_ = m.directionFlag2 ? 1 : 0;
    autoHasHalls_ = m.hallsPresent ? 1 : 0;
    // The phasing label has no editor, so this flag goes on to CollectChoices unchanged; the text
    // set below is only for display.
    autoHalls120_ = m.hallMethod1 ? 1 : 0;
    typeSel_ = m.encoderCommutation ? 1 : 0;
    // The index goes before Halls when both were found, the same order the check box handlers use.
    sync_ = m.indexInUse ? SyncIndex : (m.hallsPresent ? SyncHalls : SyncNone);
    autoPhasingText_ = m.hallMethod1 ? QStringLiteral("120°") : QStringLiteral("60°");
    resolutionEdited_ = false;
    // An earlier result without Halls may have shortened the list, so the full one is restored
    // before Push selects sync_.
    FillSync(true);
    Push();
    UpdateEnabling(true);
}

// Opens the measured controls according to the devices found. Halls alone open only the Halls box
// and the phasing; encoder and Halls open everything but the index box, which also needs an index.
// Type needs both devices, because with a single one there is no choice to make.
void AutoCommIncEncDetailsPane::UpdateEnabling(bool enable)
{
    if (!enable) {
        for (const int id : {IdAutoHasEncoder, IdAutoHasIndex, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity,
                             IdAutoHasHalls, IdAutoPhasing, IdType, IdSync})
            EnableMeasured(id, false);
        return;
    }
    if (autoHasEncoder_ != 0) {
        for (const int id : {IdAutoHasEncoder, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity})
            EnableMeasured(id, true);
        if (autoHasIndex_ != 0)
            EnableMeasured(IdAutoHasIndex, true);
    }
    if (autoHasHalls_ != 0) {
        EnableMeasured(IdAutoHasHalls, true);
        EnableMeasured(IdAutoPhasing, true);
        if (autoHasEncoder_ != 0) {
            EnableMeasured(IdType, true);
            EnableMeasured(IdSync, true);
        }
    } else if (autoHasEncoder_ != 0) {
        EnableMeasured(IdSync, true);
        // Halls are about to leave the list, so a sync that still names them drops to None first;
        // otherwise FillSync would find no entry to select.
        if (sync_ == SyncHalls)
            sync_ = SyncNone;
        FillSync(false);
    }
}

// CollectChoices writes no field straight from typeSel_. The choice takes effect through
// keepEncoderCommutation, which is set on measured_ and so goes along in the copy made there, and
// through the device flags changed here.
void AutoCommIncEncDetailsPane::OnTypeChanged(int selection)
{
    if (pushing_)
        return;
    Pull();
    // Set again after Pull from the signal's own argument, so the branch below works on the entry
    // that was chosen.
    typeSel_ = selection;
    if (typeSel_ == 1) {
        autoHasEncoder_ = 1;
        // Sine chosen again after Trap: the drive keeps its encoder commutation.
        measured_.keepEncoderCommutation = true;
        EnableMeasured(IdAutoHasHalls, true);
    } else {
        measured_.keepEncoderCommutation = false;
        // Trap commutates from the Halls, so they are ticked and the box is locked; choosing Sine
        // unlocks it again.
        autoHasHalls_ = 1;
        EnableMeasured(IdAutoHasHalls, false);
    }
    Push();
    NotifyModified();
}

// Keeps the device flags in step with the chosen sync. Halls ticks the Halls box and clears the
// index; Index or None sets the index to match and leaves the Halls flag alone, since Halls may
// still be present without being the sync source.
void AutoCommIncEncDetailsPane::OnSyncChanged(int selection)
{
    if (pushing_)
        return;
    Pull();
    sync_ = syncCombo_->itemData(selection).toInt();
    // The returned name is not needed: the call is made for the exception it throws when the entry
    // carries no valid sync value.
    SyncName(sync_);
    if (sync_ == SyncHalls) {
        autoHasHalls_ = 1;
        autoHasIndex_ = 0;
    } else {
        autoHasIndex_ = sync_ == SyncIndex ? 1 : 0;
    }
    Push();
    NotifyModified();
}

// The encoder box and the phasing are not in the list, so the encoder can be ticked again after it
// was cleared. Clearing it falls back to Trap without a sync and locks the controls that depend on
// an encoder.
void AutoCommIncEncDetailsPane::OnAutoHasEncoder()
{
    Pull();
    const bool on = autoHasEncoder_ != 0;
    for (const int id :
         {IdAutoHasHalls, IdAutoHasIndex, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity, IdType, IdSync})
        EnableMeasured(id, on);
    if (on) {
        typeSel_ = 1;
        sync_ = autoHasIndex_ != 0 ? SyncIndex : SyncHalls;
    } else {
        sync_ = SyncNone;
        typeSel_ = 0;
    }
    Push();
}

void AutoCommIncEncDetailsPane::OnAutoHasHalls()
{
    Pull();
    // Warns for a difference in either direction, Halls ticked but not configured or configured
    // but cleared. The change is kept all the same.
    if ((autoHasHalls_ != 0) != provided_.hallsPresent)
        Warn(QStringLiteral("The update differs from the configured motor properties for Halls. If you are certain "
                            "that the provided value is correct it most likely indicates that there is a wiring or "
                            "configuration issue."));
    // Clearing Halls locks the encoder box, so a ticked encoder cannot be cleared as well while it
    // is the remaining feedback.
    EnableMeasured(IdAutoHasEncoder, autoHasHalls_ != 0);
    if (autoHasEncoder_ != 0) {
        EnableMeasured(IdType, true);
        EnableMeasured(IdSync, true);
        typeSel_ = 1;
        // Index first, then Halls, then None. With an encoder, clearing Halls while the index is
        // unticked therefore moves the sync from Halls to None.
        sync_ = autoHasIndex_ != 0 ? SyncIndex : (autoHasHalls_ != 0 ? SyncHalls : SyncNone);
    } else {
        EnableMeasured(IdType, false);
        EnableMeasured(IdSync, false);
        typeSel_ = 0;
        sync_ = SyncNone;
    }
    // Comes after sync_ is settled, because rebuilding the list selects the entry for sync_ and a
    // cleared Halls box removes the Halls entry.
    FillSync(autoHasHalls_ != 0);
    Push();
    NotifyModified();
}

void AutoCommIncEncDetailsPane::OnAutoHasIndex()
{
    Pull();
    if ((autoHasIndex_ != 0) != provided_.indexInUse)
        Warn(QStringLiteral("The update differs from the configured motor properties for Index. If you are certain "
                            "that the provided value is correct it most likely indicates that there is a wiring or "
                            "configuration issue."));
    // Ticking the index makes it the sync source at once; clearing it hands the sync to Halls if
    // they are ticked, otherwise to None.
    sync_ = autoHasIndex_ != 0 ? SyncIndex : (autoHasHalls_ != 0 ? SyncHalls : SyncNone);
    Push();
    NotifyModified();
}

bool AutoCommIncEncDetailsPane::CollectChoices()
{
    // Has to come before the check, so that an entry still being edited goes through its commit
    // handler first.
    CommitFocusedEdit();
    // What the engineer typed is applied or nothing is: an entry that is no resolution is refused.
    if (!TypedResolutionValid())
        return false;
    Pull();
    // Works on a copy of the measured data: fields without a control, such as the raw angles and
    // the deviations, keep their measured values.
    AutoCommData c = measured_;
    c.counts.numeratorMean = autoResolution_;
    c.encoderCommutation = autoHasEncoder_ == 1;
    c.indexInUse = autoHasIndex_ == 1;
    c.directionFlag1 = commPolaritySel_ == 1;
    c.directionFlag2 = feedbackPolaritySel_ == 1;
    c.hallsPresent = autoHasHalls_ == 1;
    c.hallMethod1 = autoHalls120_ == 1;
    // The sync source itself has no field here. It comes back from this flag together with the
    // device flags, as SetProvided does when it derives its sync text.
    c.registrationInUse = sync_ != SyncNone;
    // A typed resolution replaces only the numerator, so the counts per cycle return to the
    // provided ones: 8192 typed with 2048 provided gives a ratio of 4. Clearing the flag keeps the
    // warning from showing again on the next call without a new edit.
    if (resolutionEdited_) {
        if (Rounded(autoResolution_) != Rounded(provided_.counts.numeratorMean))
            Warn(QStringLiteral("The updated resolution value %1 indicates that either the provided encoder "
                                "resolution, or provided motor pole count is incorrect.")
                     .arg(autoResolution_, 0, 'g', 6));
        resolutionEdited_ = false;
        autoCountsPerCycle_ = provided_.counts.denominatorMean;
    }
    // Written after the edit branch, which may just have replaced this member; set next to the
    // numerator above, it would carry the old value.
    c.counts.denominatorMean = autoCountsPerCycle_;
    Push();
    measured_ = c;
    return true;
}

// --- serial encoder

AutoCommSerialEncDetailsPane::AutoCommSerialEncDetailsPane(mfcext::mvc::IFormSession* session, QWidget* parent)
    : AutoCommDetailsBasePane(parent), session_(session)
{
    QGridLayout* grid = DetailsGrid(this);
    QWidget* group = grid->parentWidget();
    commPolarityCombo_ = new QComboBox(group);
    feedbackPolarityCombo_ = new QComboBox(group);
    int row = 1;
    grid->addWidget(Heading(QStringLiteral("Serial Encoder"), group), row++, 0);
    auto line = [&](const char* label, int present, QWidget* presentControl, int measured, QWidget* measuredControl,
                    QWidget* unit) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), row, 0);
        grid->addWidget(presentControl, row, 1);
        grid->addWidget(measuredControl, row, 2);
        if (unit != nullptr)
            grid->addWidget(unit, row, 3);
        AddControl(present, presentControl);
        AddControl(measured, measuredControl);
        ++row;
    };
    // Created before the rows because the resolution row places it in the unit column. Its text
    // later switches between bits and counts.
    auto* unit = new QLabel(unitLabel_, group);
    AddControl(IdUnit, unit);
    line("Has Encoder:", IdPresentHasEncoder, new QCheckBox(group), IdAutoHasEncoder, new QCheckBox(group), nullptr);
    line("Resolution:", IdPresentResolution, Value(group), IdAutoResolution, new QLineEdit(group), unit);
    line("Commutation\nPolarity:", IdPresentCommPolarity, Value(group), IdCommPolarity, commPolarityCombo_, nullptr);
    line("Feedback\nPolarity:", IdPresentFeedbackPolarity, Value(group), IdFeedbackPolarity, feedbackPolarityCombo_,
         nullptr);
    line("NTA, Enc Zero:", IdPresentNtaZero, Value(group), IdAutoNtaZero, new QLineEdit(group),
         new QLabel(QStringLiteral("Elec Deg."), group));
    grid->setRowStretch(row, 1);
    RegisterControls({IdAutoHasEncoder, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity, IdAutoNtaZero});
    // The column shows the run's values and applies them as they are: never edited.
    SetMeasuredColumn({IdAutoHasEncoder, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity, IdAutoNtaZero});
    auto* present = qobject_cast<QCheckBox*>(Control(IdPresentHasEncoder));
    connect(present, &QCheckBox::clicked, this, [this, present] { present->setChecked(presentHasEncoder_ != 0); });
    connect(commPolarityCombo_, &QComboBox::activated, this, [this](int index) { commPolaritySel_ = index; });
    connect(feedbackPolarityCombo_, &QComboBox::activated, this, [this](int index) { feedbackPolaritySel_ = index; });
}

void AutoCommSerialEncDetailsPane::InitControls()
{
    FillPolarity(commPolarityCombo_);
    FillPolarity(feedbackPolarityCombo_);
    // The whole measured column is locked, and no other method of this pane unlocks it. Pull still
    // works, since a disabled control keeps its value.
    for (const int id : {IdAutoHasEncoder, IdAutoResolution, IdCommPolarity, IdFeedbackPolarity, IdAutoNtaZero})
        EnableMeasured(id, false);
    Push();
}

// Returns the exponent when x is a power of two, and 0 for "not a whole number of bits": 1048576
// gives 20, 1000000 has a logarithm near 19.93 and gives 0. The value 1 also gives 0, so callers
// treat it as plain counts.
int AutoCommSerialEncDetailsPane::ExactBits(double x)
{
    const double bits = std::log2(std::fabs(x));
    // The logarithm of 0 is minus infinity; without this test the rounding below would work on a
    // value that is not finite.
    if (!std::isfinite(bits))
        return 0;
    // The tolerance only absorbs floating-point noise in the logarithm. 1048577 is already about
    // 1.4e-6 away from 20 and is refused.
    return std::fabs(bits - std::round(bits)) < 1e-6 ? static_cast<int>(std::lround(bits)) : 0;
}

QString AutoCommSerialEncDetailsPane::UnitLabel(bool bits) const
{
    if (bits)
        return provided_.linearMotor ? QStringLiteral("Bits/mm") : QStringLiteral("Bits/Rev");
    return provided_.linearMotor ? QStringLiteral("Cts/mm") : QStringLiteral("Cts/Rev");
}

// Returns -1 when there is no session, no drive, or no digital absolute encoder in the motor
// feedback slot. dynamic_cast yields null for a null device as well as for one of another type, so
// one test covers both.
int AutoCommSerialEncDetailsPane::ConfiguredSingleTurnBits() const
{
    const auto drive = session_ != nullptr ? session_->GetDriveModel1() : nullptr;
    const auto* encoder = drive != nullptr ? dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(
                                                 drive->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                                           : nullptr;
    return encoder != nullptr ? encoder->GetSingleTurnResolution() : -1;
}

void AutoCommSerialEncDetailsPane::Push()
{
    SetChecked(Control(IdAutoHasEncoder), autoHasEncoder_);
    SetText(Control(IdAutoResolution), Number(autoResolution_));
    SetText(Control(IdAutoNtaZero), Number(autoNtaZero_));
    SetChecked(Control(IdPresentHasEncoder), presentHasEncoder_);
    SetText(Control(IdPresentCommPolarity), presentCommPolarity_);
    SetText(Control(IdPresentFeedbackPolarity), presentFeedbackPolarity_);
    SetText(Control(IdPresentResolution), Number(presentResolution_));
    SetText(Control(IdPresentNtaZero), Number(presentNtaZero_));
    SetText(Control(IdUnit), unitLabel_);
    commPolarityCombo_->setCurrentIndex(commPolaritySel_);
    feedbackPolarityCombo_->setCurrentIndex(feedbackPolaritySel_);
    // As in the incremental pane, blanking comes last, so that it overrides the default values
    // written above.
    if (!HasMeasurement()) {
        for (const int id : {IdAutoResolution, IdAutoNtaZero})
            SetText(Control(id), QString());
        for (QComboBox* combo : {commPolarityCombo_, feedbackPolarityCombo_})
            combo->setCurrentIndex(-1);
    }
}

// The members come back as the text shows them. A field that is blank or no number leaves its
// member alone.
void AutoCommSerialEncDetailsPane::Pull()
{
    autoHasEncoder_ = Checked(Control(IdAutoHasEncoder));
    bool number = false;
    if (const double value = GetControlText(IdAutoResolution).trimmed().toDouble(&number); number)
        autoResolution_ = value;
    if (const double value = GetControlText(IdAutoNtaZero).trimmed().toDouble(&number); number)
        autoNtaZero_ = value;
    commPolaritySel_ = commPolarityCombo_->currentIndex();
    feedbackPolaritySel_ = feedbackPolarityCombo_->currentIndex();
}

void AutoCommSerialEncDetailsPane::SetProvided(const AutoCommData& p)
{
    AutoCommDetailsBasePane::SetProvided(p);
    presentHasEncoder_ = p.absoluteEncoder ? 1 : 0;
    const int bits = ExactBits(p.counts.numeratorMean);
    // The provided resolution alone decides the mode: 1048576 is shown as 20 bits, 10000 as 10000
    // counts. ShowMeasured and CollectChoices both depend on this flag.
    bitsMode_ = bits != 0;
    presentResolution_ = bitsMode_ ? bits : p.counts.numeratorMean;
    unitLabel_ = UnitLabel(bitsMode_);
    presentCommPolarity_ = PolarityName(p.directionFlag1);
    presentFeedbackPolarity_ = PolarityName(p.directionFlag2);
    // Kept to a tenth of a degree: 123.456 becomes 123.5.
    presentNtaZero_ = std::round(p.absoluteOffset.value * 10) / 10;
    Push();
}

void AutoCommSerialEncDetailsPane::ShowMeasured(const AutoCommData& m)
{
    AutoCommDetailsBasePane::ShowMeasured(m);
    CompareWithProvided(m);
    autoHasEncoder_ = m.absoluteEncoder ? 1 : 0;
    // Rounded before the bit test, because a measured mean is rarely whole: 1024.3 would fail as a
    // power of two, while 1024 gives 10 bits.
    const double rounded = std::round(m.counts.numeratorMean);
    autoResolution_ = bitsMode_ ? ExactBits(rounded) : rounded;
    // A result of 0 in bits mode means that the measured count is no power of two. Both columns
    // share one unit label, so the present value goes back to counts too: 20 bits provided and
    // 1000000 measured become 1048576 and 1000000 counts. Clearing bitsMode_ keeps CollectChoices
    // from using the count as an exponent.
    if (autoResolution_ == 0) {
        unitLabel_ = UnitLabel(false);
        autoResolution_ = m.counts.numeratorMean;
        presentResolution_ = provided_.counts.numeratorMean;
        bitsMode_ = false;
    }
    // Adds a warning about the drive's own setting and changes no value. It is independent of the
    // comparison above, so both messages can appear for one run.
    const int configured = ConfiguredSingleTurnBits();
    if (configured > kMaxCommutationBits)
        Warn(QStringLiteral("Autocomm did not measure the same resolution as provided. This is because the "
                            "user-entered resolution is greater than the maximum commutation resolution of 20 "
                            "bits."));
    else if (configured == -1)
        Warn(QStringLiteral("Autocomm failed to retrieve user-entered Single-Turn Resolution."));
    commPolaritySel_ = m.directionFlag1 ? 1 : 0;
    feedbackPolaritySel_ = m.directionFlag2 ? 1 : 0;
    autoNtaZero_ = std::round(m.absoluteOffset.value * 10) / 10;
    Push();
}

bool AutoCommSerialEncDetailsPane::CollectChoices()
{
    Pull();
    // The changes go into a copy, so the early return below leaves measured_ untouched.
    AutoCommData c = measured_;
    c.absoluteEncoder = autoHasEncoder_ == 1;
    // In bits mode the member holds an exponent, and the data needs counts: 20 becomes 1048576.
    c.counts.numeratorMean = bitsMode_ ? std::pow(2.0, autoResolution_) : autoResolution_;
    // Evaluated after the numerator was replaced, so the pole pairs belong to the resolution that
    // is being applied.
    const double polePairs = c.counts.evaluate().value;
    // A ratio of 0 has no electrical cycle to divide the range into: nothing is applied.
    if (polePairs == 0) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("The measured counts per electrical cycle give a pole-pair count of 0, so the result "
                           "cannot be applied. Check the motor's pole count and run AutoComm again."),
            QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("AutoComm Exception"));
        return false;
    }
    // Makes the counts per cycle fit the applied resolution: 1048576 counts with 4 pole pairs give
    // 262144. The zero test above is what makes the division possible.
    c.counts.denominatorMean = c.counts.numeratorMean / polePairs;
    c.directionFlag1 = commPolaritySel_ == 1;
    c.directionFlag2 = feedbackPolaritySel_ == 1;
    // Takes the offset as displayed, rounded to a tenth of a degree, with a deviation of 0.
    c.absoluteOffset = {autoNtaZero_, 0};
    measured_ = c;
    return true;
}

// --- raw results

AutoCommRawResultsPane::AutoCommRawResultsPane(QWidget* parent) : CCSConfigPane(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    group_ = new QGroupBox(QStringLiteral("Raw AutoComm Results"), this);
    outer->addWidget(group_);
    AddControl(IdTitle, group_);
    auto* grid = new QGridLayout(group_);
    int row = 0;
    // Does not move row on, unlike field, so that two boxes can share a row in different columns;
    // the caller advances it afterwards. The boxes are disabled because they only report.
    auto check = [&](int id, const char* text, int column) {
        auto* box = new QCheckBox(QString::fromLatin1(text), group_);
        box->setEnabled(false);
        grid->addWidget(box, row, column);
        AddControl(id, box);
    };
    // Two of these panes stand side by side: long labels wrap, the values keep a narrow column.
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0000.000+/-00.0"));
    auto field = [&](int id, const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), group_);
        label->setWordWrap(true);
        grid->addWidget(label, row, 0);
        auto* edit = new QLineEdit(group_);
        edit->setReadOnly(true);
        edit->setMaximumWidth(valueWidth);
        grid->addWidget(edit, row, 1);
        AddControl(id, edit);
        ++row;
    };
    check(IdHasEncoder, "Has Incr Enc", 0);
    check(IdHasIndex, "Has Index", 1);
    ++row;
    field(IdIndexRising, "Rising Index Loc (E. Deg):");
    field(IdIndexFalling, "Falling Index Loc (E. Deg):");
    check(IdHasHalls, "Has Halls", 0);
    check(IdIs120, "Is 120 Deg", 1);
    ++row;
    field(IdHallRising, "Rising Hall 1 Loc (E. Deg):");
    field(IdHallFalling, "Falling Hall 1 Loc (E. Deg):");
    grid->addWidget(new QLabel(QStringLiteral("Hall Centers (E. Deg):"), group_), row++, 0, 1, 2);
    // Each pair holds the ids of a label and its value field. Both start empty, since the label
    // shows a Hall state that is known only when data arrives; Refresh fills them.
    for (const auto& [labelId, editId] : kHallRows) {
        auto* label = new QLabel(group_);
        auto* edit = new QLineEdit(group_);
        edit->setReadOnly(true);
        edit->setMaximumWidth(valueWidth);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        AddControl(labelId, label);
        AddControl(editId, edit);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Hall Alignment:"), group_), row++, 0);
    field(IdHallOrder, "Order");
    field(IdHallOffset, "Offset (E. Deg)");
    field(IdCountsPerRange, "Cts Per Range (Cts):");
    field(IdCountsPerCycle, "Cts Per E.C. (Cts):");
    check(IdStandardPolarity, "Is Standard Polarity", 0);
    check(IdStandardRotation, "Is Standard Rotation", 1);
    ++row;
    check(IdHasSerial, "Has Serial Encoder", 0);
    ++row;
    field(IdNtaZero, "NTA Encoder Zero (E. Deg):");
    grid->setRowStretch(row, 1);
    // Last, because it looks the controls up by id and they all have to be registered by then.
    Refresh();
}

void AutoCommRawResultsPane::SetTitle(const QString& title)
{
    group_->setTitle(title);
}

// With a deviation, twice its size is shown after the value: 123.456 with 0.25 gives
// "123.5+/-0.5". Without one, the value gets six digits. The 'g' format turns to exponents for
// larger numbers, so 16384 with a deviation starts with "1.638e+04".
QString AutoCommRawResultsPane::FormatMeasuredValue(const MeasuredValue& value)
{
    if (value.deviation != 0)
        return QString::number(value.value, 'g', 4) + QStringLiteral("+/-") +
               QString::number(2 * value.deviation, 'g', 3);
    return QString::number(value.value, 'g', 6);
}

QString AutoCommRawResultsPane::HallOrderName(int order)
{
    static const char* const kNames[] = {"ABC", "ACB", "BAC", "BCA", "CAB", "CBA"};
    // The range test guards the array access, and an index outside 0 to 5 gets the fallback text.
    return order >= 0 && order < 6 ? QString::fromLatin1(kNames[order]) : QStringLiteral("Unkown");
}

void AutoCommRawResultsPane::ShowData(const AutoCommData& data)
{
    // Keeps its own copy, so Refresh does not depend on the caller's object afterwards.
    data_ = data;
    Refresh();
}

// Rewrites every data field from data_, so nothing of an earlier result stays on screen. The title
// belongs to SetTitle and is not touched.
void AutoCommRawResultsPane::Refresh()
{
    SetChecked(Control(IdHasEncoder), data_.encoderCommutation);
    SetChecked(Control(IdHasIndex), data_.indexInUse);
    SetChecked(Control(IdHasHalls), data_.hallsPresent);
    SetChecked(Control(IdIs120), data_.hallMethod1);
    SetChecked(Control(IdStandardPolarity), data_.directionFlag1);
    SetChecked(Control(IdStandardRotation), data_.directionFlag2);
    SetChecked(Control(IdHasSerial), data_.absoluteEncoder);
    SetText(Control(IdIndexRising), FormatMeasuredValue(data_.indexRegistrationAngles[0]));
    SetText(Control(IdIndexFalling), FormatMeasuredValue(data_.indexRegistrationAngles[1]));
    SetText(Control(IdHallRising), FormatMeasuredValue(data_.hallRegistrationAngles[0]));
    SetText(Control(IdHallFalling), FormatMeasuredValue(data_.hallRegistrationAngles[1]));
    // The mean and its deviation are packed into a MeasuredValue, so that counts get the same
    // format as the angles.
    SetText(Control(IdCountsPerRange),
            FormatMeasuredValue({data_.counts.numeratorMean, data_.counts.numeratorDeviation}));
    SetText(Control(IdCountsPerCycle),
            FormatMeasuredValue({data_.counts.denominatorMean, data_.counts.denominatorDeviation}));
    SetText(Control(IdNtaZero), FormatMeasuredValue(data_.absoluteOffset));
    SetText(Control(IdHallOrder), HallOrderName(data_.hallAlignment.sector));
    SetText(Control(IdHallOffset), QString::number(data_.hallAlignment.offset, 'g', 6));
    // Up to six states in key order; a row without an entry (a motor without Halls) stays empty.
    auto row = std::begin(kHallRows);
    for (auto entry = data_.hallAngles.begin(); entry != data_.hallAngles.end() && row != std::end(kHallRows);
         ++entry, ++row) {
        // The map key, a Hall state, becomes the row's label, so the labels change with the data.
        SetText(Control((*row)[0]), QString::number(entry->first));
        SetText(Control((*row)[1]), FormatMeasuredValue(entry->second));
    }
    // Carries on at the row where the loop above stopped: with four entries the last two rows are
    // cleared, and with none all of them are.
    for (; row != std::end(kHallRows); ++row) {
        SetText(Control((*row)[0]), QString());
        SetText(Control((*row)[1]), QString());
    }
}

}  // namespace jov::setup::qor
