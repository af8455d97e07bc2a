/*
 * Shows a move's parameters as rows of label, field and units, and writes edits back through a
 * MoveEditor. The row table given to AddRows drives the controls, while the editor's
 * requiresParameter decides which rows are visible. A committed field goes through ApplyField and
 * then OnFieldApplied, where a pane adds its own follow-up: refreshing dependent fields, adjusting
 * the window state or storing the jog in the drive model. The jog pane also owns its record and
 * editor, reloads them when the jogging group is transferred, and sends the group to the drive in
 * Apply.
 */
#include "gui/motion/MovePanes.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FailedApply.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motion/MoveEditors.h"
#include "model/DriveModel.h"
#include "programs/Moves.h"
#include "storage/StorageAreaRegistry.h"
#include "control/controller/DriveController.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace jov::setup::qor::indexing {

namespace {

using Nf = mfcext::mvc::NumberFormatter;

// The rates are built from the velocity unit: with "mm/s", PerSecond gives "mm/s/s" and
// PerSecondSquared gives "mm/s/s/s".
QString UnitText(MoveFieldsPane::UnitKind kind, const QString& position, const QString& velocity)
{
    switch (kind) {
        case MoveFieldsPane::UnitKind::Position: return position;
        case MoveFieldsPane::UnitKind::Velocity: return velocity;
        case MoveFieldsPane::UnitKind::PerSecond: return velocity + QStringLiteral("/s");
        case MoveFieldsPane::UnitKind::PerSecondSquared: return velocity + QStringLiteral("/s/s");
        case MoveFieldsPane::UnitKind::Seconds: return QStringLiteral("s");
        default: return {};
    }
}

// A range message ending in a bare number names the field's unit after it.
QString WithUnit(const QString& message, const QString& unit)
{
    if (unit.isEmpty() || !message.contains(QStringLiteral(" must be between ")))
        return message;
    // The full stop is set aside for the digit test and put back after the unit: "... between 0.1
    // and 50." with "mm/s" becomes "... between 0.1 and 50 mm/s.". A message whose last character
    // is not a digit is returned as it came.
    const bool period = message.endsWith(QLatin1Char('.'));
    const QString body = period ? message.chopped(1) : message;
    if (body.isEmpty() || !body.back().isDigit())
        return message;
    return body + QLatin1Char(' ') + unit + (period ? QStringLiteral(".") : QString());
}

void DropMessage(mfcext::mvc::JOVDataEditor& editor)
{
    QString text;
    editor.takeMessage(text);
}

}  // namespace

// --- MoveFieldsPane

MoveFieldsPane::MoveFieldsPane(const QString& title, int groupId, QWidget* parent) : CJOVSetupPane(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    group_ = new QGroupBox(title, this);
    outer->addWidget(group_);
    outer->addStretch(1);
    grid_ = new QGridLayout(group_);
    // Column 1 holds the fields and takes the spare width; labels in column 0 and units in column
    // 2 do not stretch.
    grid_->setColumnStretch(1, 1);
    AddControl(groupId, group_);
}

// The grid line is the row's index in rows_, read before the row is appended, so a second call
// would continue below the first. A negative units id means the row gets no units label.
void MoveFieldsPane::AddRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        const int line = static_cast<int>(rows_.size());
        auto* label = new QLabel(QString::fromLatin1(row.title), group_);
        QWidget* field = nullptr;
        if (row.param == kDirection || row.param == kCaptureSource) {
            auto* list = new QComboBox(group_);
            // The activated signal comes from the user's choice only, so selecting an entry from
            // code while showing a value does not run ChooseEntry.
            connect(list, &QComboBox::activated, this,
                    [this, param = row.param, id = row.field] { ChooseEntry(param, id); });
            field = list;
        } else {
            field = new QLineEdit(group_);
            label->setBuddy(field);
            RegisterEditControls({row.field});
            // The parameter and field ids are copied into the handler. The row belongs to the
            // caller's list, which is a temporary in the pane constructors, so a reference to it
            // would dangle by the first commit.
            Controls().BindCommit(row.field, [this, param = row.param, id = row.field] {
                if (ApplyField(param, id))
                    OnFieldApplied(param);
            });
        }
        grid_->addWidget(label, line, 0);
        grid_->addWidget(field, line, 1);
        AddControl(row.label, label);
        AddControl(row.field, field);
        if (row.units >= 0) {
            auto* units = new QLabel(UnitText(row.unitKind, positionUnits_, velocityUnits_), group_);
            units->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("cts/s/s/s")));
            grid_->addWidget(units, line, 2);
            AddControl(row.units, units);
        }
        rows_.push_back(row);
    }
    ShowRows();
}

void MoveFieldsPane::SetEnabled(bool enabled)
{
    // The pane's state must change first, because ShowValues reads IsPaneEnabled() for each field.
    // Going through ShowValues also lets a pane keep single fields disabled, such as the
    // acceleration while the velocity is 0.
    CJOVSetupPane::SetEnabled(enabled);
    ShowValues();
}

void MoveFieldsPane::UpdateControls()
{
    ShowRows();
    ShowValues();
}

void MoveFieldsPane::OnMoveChanged(MoveSource* source, Move* move)
{
    // Refreshes only when another source changed the very record on show. Changes raised by this
    // pane are skipped, since its own commit path updates the fields.
    if (source != this && editor_ != nullptr && move == editor_->GetMove())
        ShowValues();
}

// Keeps the bare pointer without owning it, so the editor must live as long as it is set here.
// Rows come before values because ShowRows refills the lists in which ShowValues then selects. A
// null editor hides all rows and the group.
void MoveFieldsPane::SetEditor(MoveEditor* editor)
{
    editor_ = editor;
    ShowRows();
    ShowValues();
}

void MoveFieldsPane::SetUnits(const QString& position, const QString& velocity)
{
    positionUnits_ = position;
    velocityUnits_ = velocity;
    for (const Row& row : rows_)
        if (row.units >= 0)
            Controls().SetControlText(row.units, UnitText(row.unitKind, position, velocity));
    // The numbers depend on the units as well as the labels do, since the editor converts at each
    // read.
    ShowValues();
}

void MoveFieldsPane::ShowRows()
{
    bool any = false;
    for (const Row& row : rows_) {
        const bool shown = editor_ != nullptr && editor_->requiresParameter(row.param);
        any = any || shown;
        // The units id may be -1; the null check passes over an id that has no control.
        for (int id : {row.label, row.field, row.units})
            if (QWidget* control = Control(id))
                control->setVisible(shown);
        // The entries come from the current editor, so the list is rebuilt each time. Filling it
        // makes its first entry current whatever the record holds, until ShowValues selects the
        // right one.
        if (row.param == kDirection || row.param == kCaptureSource) {
            auto* list = static_cast<QComboBox*>(Control(row.field));
            list->clear();
            mfcext::mvc::JOVDataEditor::EnumEntries entries;
            if (shown && editor_->getEnumEntries(row.param, entries))
                for (const auto& entry : entries)
                    list->addItem(entry.text, entry.value);
        }
    }
    group_->setVisible(any);
}

void MoveFieldsPane::ShowValues()
{
    if (editor_ == nullptr)
        return;
    // The earlier mute state is saved and put back rather than simply switched off, because
    // ShowField does the same inside this loop. Switching off there would unmute the editor after
    // the first row.
    const bool muted = editor_->isMuted();
    editor_->setMuted(true);
    for (const Row& row : rows_) {
        if (!editor_->requiresParameter(row.param))
            continue;
        ShowField(row);
        EnableControl(row.field, IsPaneEnabled());
    }
    editor_->setMuted(muted);
}

void MoveFieldsPane::ShowField(const Row& row)
{
    // Showing is no edit: the values handed back below neither mark nor commit anything.
    const bool muted = editor_->isMuted();
    editor_->setMuted(true);
    ShowFieldMuted(row);
    editor_->setMuted(muted);
}

void MoveFieldsPane::ShowFieldMuted(const Row& row)
{
    if (row.param == kDirection || row.param == kCaptureSource) {
        auto* list = static_cast<QComboBox*>(Control(row.field));
        int value = 0;
        // Setting the value just read is a test of whether the editor accepts it. A refused value,
        // or one the list does not hold, leaves the list with no selection (-1).
        const bool known = editor_->getEnumParam(row.param, value) && editor_->setEnumParam(row.param, value);
        list->setCurrentIndex(known ? list->findData(value) : -1);
        return;
    }
    // Text stays empty unless the value is accepted. The one exception is a refused 0, which is
    // still formatted when ZeroShowsEmpty() is false; any other refused value shows as an empty
    // field.
    double value = 0.0;
    QString text;
    // Handing the value back quantises it as an edit would: a value the editor cannot take (a
    // velocity of 0) shows as an empty field.
    if (editor_->getDoubleParam(row.param, value) &&
        (editor_->setDoubleParam(row.param, value) || (value == 0.0 && !ZeroShowsEmpty())))
        Nf::Instance().FormatValue(0, value, text);
    // The trial set above may have been refused. Its message belongs to no edit and must not turn
    // up with a later one.
    DropMessage(*editor_);
    Controls().SetControlText(row.field, text);
}

// Returns true when the record holds the field's value, even if it already did, and only then does
// the commit handler call OnFieldApplied. Unchanged text, text that does not parse and a value the
// editor refuses all return false.
bool MoveFieldsPane::ApplyField(int param, int field)
{
    if (editor_ == nullptr)
        return false;
    if (!IsNumericEditChanged(field, nullptr)) {
        ReshowBalloon();
        return false;
    }
    QString text = GetControlText(field).trimmed();
    // An empty field skips the parser and goes on as 0, so the editor decides whether 0 is allowed
    // for this parameter.
    double value = 0.0;
    if (!text.isEmpty() && !Nf::Instance().ParseValue(0, text, value))
        return false;
    double current = 0.0;
    const bool known = editor_->getDoubleParam(param, current);
    const auto row = std::find_if(rows_.begin(), rows_.end(), [param](const Row& r) { return r.param == param; });
    // An equal value is not set again, which keeps the record from being marked as changed. The
    // field is still redrawn because its text may differ, as when "5.0" is typed over "5".
    if (known && value == current) {
        ShowField(*row);
        return true;
    }
    if (!editor_->setDoubleParam(param, value)) {
        QString message;
        editor_->takeMessage(message);
        if (row != rows_.end())
            message = WithUnit(message, UnitText(row->unitKind, positionUnits_, velocityUnits_));
        ShowInputError(field, message);
        return false;
    }
    SetMove(editor_->GetMove());
    // Shows the value as the editor now holds it, which can differ from the typed one after
    // rounding to the drive's fixed-point format.
    ShowField(*row);
    return true;
}

void MoveFieldsPane::ChooseEntry(int param, int field)
{
    if (editor_ == nullptr)
        return;
    auto* list = static_cast<QComboBox*>(Control(field));
    int current = 0;
    const int chosen = list->currentData().toInt();
    // Picking the entry that is already current also raises the signal; it is no edit and ends
    // here.
    if (editor_->getEnumParam(param, current) && current == chosen)
        return;
    if (editor_->setEnumParam(param, chosen)) {
        SetMove(editor_->GetMove());
        return;
    }
    DropMessage(*editor_);
    mfcext::mvc::FormMessageBox(QStringLiteral("Invalid selection"));
    list->setFocus();
}

// --- CDynMoveEditPane

CDynMoveEditPane::CDynMoveEditPane(QWidget* parent) : MoveFieldsPane(QStringLiteral("Motion"), IdGroup, parent)
{
    using U = UnitKind;
    // One table serves all index kinds: the order here is the order on screen, and ShowRows hides
    // what the bound editor does not require. Direction is a choice without units, hence the -1.
    AddRows({{kPosition, 1581, IdPosition, IdPositionUnits, "Position:", U::Position},
             {kDistance, 2734, IdDistance, IdDistanceUnits, "Distance:", U::Position},
             {kDirection, 1179, IdDirection, -1, "Direction:", U::None},
             {kVelocity, 1578, IdVelocity, IdVelocityUnits, "Velocity:", U::Velocity},
             {kAcceleration, 1040, IdAcceleration, IdAccelerationUnits, "Accel:", U::PerSecond},
             {kDeceleration, 1049, IdDeceleration, IdDecelerationUnits, "Decel:", U::PerSecond},
             {kJerk, 1061, IdJerk, IdJerkUnits, "Jerk:", U::PerSecondSquared},
             {kDwell, 1094, IdDwell, IdDwellUnits, "Dwell:", U::Seconds}});
}

void CDynMoveEditPane::ShowValues()
{
    // The base call enables every field it shows, so it has to run before the three fields below
    // are disabled; in the other order it would enable them again.
    MoveFieldsPane::ShowValues();
    if (Editor() == nullptr)
        return;
    double velocity = 0.0;
    // A velocity that cannot be read counts as none, just like 0.
    const bool moving = Editor()->getDoubleParam(kVelocity, velocity) && velocity != 0.0;
    // Their scales are shares of the velocity: nothing to scale by without one.
    for (int id : {IdAcceleration, IdDeceleration, IdJerk})
        EnableControl(id, IsPaneEnabled() && moving);
}

void CDynMoveEditPane::OnFieldApplied(int param)
{
    if (param != kVelocity)
        return;
    // Whether the three dependent fields can be edited follows from the new velocity, so the pane
    // is refreshed before the focus is looked at.
    ShowValues();
    // While the velocity was 0 the acceleration, deceleration and jerk were disabled, so tabbing
    // out of the velocity field could land on the dwell. Now that they are enabled, the focus goes
    // back to the acceleration, the next field in order.
    QWidget* dwell = Control(IdDwell);
    if (dwell != nullptr && dwell->hasFocus() && Control(IdAcceleration)->isEnabled())
        Control(IdAcceleration)->setFocus();
}

// --- CRegWndwEditPane

CRegWndwEditPane::CRegWndwEditPane(QWidget* parent) : MoveFieldsPane(QStringLiteral("Registration"), IdGroup, parent)
{
    using U = UnitKind;
    AddRows({{kWindowStart, 1122, IdStart, IdStartUnits, "Start:", U::Position},
             {kWindowEnd, 1131, IdEnd, IdEndUnits, "End:", U::Position},
             {kOffset, 1084, IdOffset, IdOffsetUnits, "Offset:", U::Position},
             {kCaptureSource, 1079, IdCapture, -1, "Capture:", U::None}});
}

void CRegWndwEditPane::ShowValues()
{
    MoveFieldsPane::ShowValues();
}

void CRegWndwEditPane::OnFieldApplied(int /*param*/)
{
    WindowStatus();
}

// Keeps the window state in step with the bounds: 1 when start equals end, otherwise 0. With start
// 10 and end 10 the state becomes 1; moving the end to 12 sets it back to 0. The bounds are read
// from the editor, not from the fields, so a value the record did not keep has no effect. If any
// of the three reads fails, the state is left alone.
void CRegWndwEditPane::WindowStatus()
{
    MoveEditor* editor = Editor();
    double start = 0.0;
    double end = 0.0;
    int state = 0;
    if (editor == nullptr || !editor->getDoubleParam(kWindowStart, start) || !editor->getDoubleParam(kWindowEnd, end) ||
        !editor->getEnumParam(kWindowState, state))
        return;
    const int wanted = start == end ? 1 : 0;
    // A state that is already right is not written, so an edit that leaves it unchanged, such as
    // one to the offset, does not raise a second change.
    if (wanted == state)
        return;
    if (editor->setEnumParam(kWindowState, wanted))
        SetMove(editor->GetMove());
    else
        mfcext::mvc::FormMessageBox(QStringLiteral("Invalid registration window status"));
}

// --- CJogEditPane

class CJogEditPane::JogUpdateSubscriber : public motion::drive::transfer::ITransferSubscriber {
public:
    // Holds the pane by reference, so it must be unsubscribed before the pane goes; OnDetached
    // does that, from the destructor at the latest.
    explicit JogUpdateSubscriber(CJogEditPane& pane) : pane_(pane) {}
    bool OnTransferChanged(int /*groupId*/) override { return true; }
    bool OnTransferredToCache(int /*groupId*/) override
    {
        pane_.Reload();
        return true;
    }
    bool OnTransferredFromCache(int /*groupId*/) override
    {
        pane_.Reload();
        return true;
    }

private:
    CJogEditPane& pane_;
};

CJogEditPane::CJogEditPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : MoveFieldsPane(QStringLiteral("Motion"), IdGroup, parent), session_(session)
{
    using U = UnitKind;
    // The four speeds use consecutive parameter ids from kJogSpeed0, 4 to 7, which the editor
    // tells apart by their offset from it.
    AddRows({{kJogSpeed0, 3738, IdSpeed0, 3734, "Velocity 0:", U::Velocity},
             {kJogSpeed0 + 1, 3747, IdSpeed1, 3756, "Velocity 1:", U::Velocity},
             {kJogSpeed0 + 2, 3762, IdSpeed2, 3764, "Velocity 2:", U::Velocity},
             {kJogSpeed0 + 3, 3766, IdSpeed3, 3769, "Velocity 3:", U::Velocity},
             {kAcceleration, 1040, IdAcceleration, 1046, "Accel:", U::PerSecond},
             {kDeceleration, 1049, IdDeceleration, 1055, "Decel:", U::PerSecond}});
}

CJogEditPane::~CJogEditPane()
{
    OnDetached();
}

void CJogEditPane::InitControls()
{
    // Without a transfer set or a drive model the pane gets no editor. Reload then does nothing,
    // and Validate and Apply return false.
    auto* transfers = session_.GetTransferSet();
    if (transfers == nullptr || session_.GetDriveModel1() == nullptr)
        return;
    transfers->EnsureTransfer(motion::drive::transfer::kJoggingGroup);
    subscriber_ = std::make_unique<JogUpdateSubscriber>(*this);
    const int group = motion::drive::transfer::kJoggingGroup;
    transfers->Subscribe(subscriber_.get(), std::span<const int>(&group, 1));
    jog_ = std::make_unique<motion::drive::programs::Jog>();
    editor_ = std::make_unique<JogEditor>(session_);
    editor_->setListener(GetEditTracker());
    editor_->initialize();
    editor_->Bind(jog_.get());
    editor_->setBatchMode();
    // LoadFromModel fills the bound record, so Bind has to come first. SetMove follows so that the
    // record is passed on with its values already in place.
    Reload();
    SetMove(jog_.get());
}

void CJogEditPane::Reload()
{
    // The subscription is made before the editor exists, so a transfer reported in between finds
    // nothing to load into.
    if (editor_ == nullptr)
        return;
    editor_->LoadFromModel(*session_.GetDriveModel1());
    // The editor is the same one each time after the first; setting it again is what redraws the
    // rows and values.
    SetEditor(editor_.get());
}

void CJogEditPane::ShowValues()
{
    MoveFieldsPane::ShowValues();
}

void CJogEditPane::OnFieldApplied(int /*param*/)
{
    // Each accepted field goes into the session's working model at once. The drive itself receives
    // nothing until Apply.
    if (editor_ != nullptr)
        editor_->StoreToModel(*session_.GetDriveModel1());
}

bool CJogEditPane::Validate()
{
    if (editor_ == nullptr)
        return false;
    // An invalid record does not block saving by itself: the engineer is asked, and only the
    // answer No returns false.
    if (jog_->IsValid())
        return true;
    return mfcext::mvc::FormMessageBox(QStringLiteral("Jogging parameters are invalid. Continue with partial save?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::No;
}

void CJogEditPane::CollectGroups(std::vector<int>& groups)
{
    if (editor_ != nullptr)
        editor_->collectGroups(groups);
}

bool CJogEditPane::Apply()
{
    if (editor_ == nullptr)
        return false;
    // Storing comes before the modified test because a changed plot time marks the editor modified
    // only in this call. Tested first, such a change would be taken for nothing to do.
    editor_->StoreToModel(*session_.GetDriveModel1());
    if (!editor_->isModified())
        return true;
    // Waited for: a drive that refuses the settings keeps the ones it had, and the engineer is told
    // which, with the edits kept for another try.
    auto writeBack = std::make_unique<mfcext::mvc::FormTransaction::WriteBack>(session_);
    const auto outcome = mfcext::mvc::FormTransaction(session_).Apply(
        mfcext::mvc::FormTransaction::WriteGroup(motion::drive::transfer::kJoggingGroup, false, true));
    // The editor stays modified on this path, so the next Apply sends the settings again. The text
    // waits in applyFailure_ for TakeApplyFailure, with whatever PutBackFailedApply reports on a
    // line of its own.
    if (!outcome.Succeeded()) {
        applyFailure_ = QStringLiteral("The drive did not take the jog settings.");
        if (const QString putBack = mfcext::mvc::PutBackFailedApply(writeBack); !putBack.isEmpty())
            applyFailure_ += QLatin1Char('\n') + putBack;
        return false;
    }
    writeBack.reset();
    // The preview's plot time lives in storage area 0, which the drive keeps apart.
    if (auto* drive = session_.GetDriveController();
        drive != nullptr && !jov::persist::storagearea::StorageAreaRegistry::GetReader(drive).Write())
        mfcext::mvc::FormMessageBox(QStringLiteral("Could not save display-only data.\nNote: jog will execute!"),
                                    QMessageBox::Ok, QMessageBox::Critical);
    // Reached only once the drive has taken the jog settings. A failed write of the plot time has
    // merely warned, since the jog itself runs without it, and still counts as success.
    editor_->setModified(false);
    ShowValues();
    return true;
}

QString CJogEditPane::TakeApplyFailure()
{
    // Hands the text over and leaves it empty, so one failure is told once; an empty result means
    // none is waiting.
    return std::exchange(applyFailure_, QString());
}

void CJogEditPane::OnDetached()
{
    // The destructor calls this again after an explicit detach. Without the flag the second pass
    // would overwrite the working model's jog settings once more, losing anything written there
    // since.
    if (detached_)
        return;
    detached_ = true;
    // The subscriber has to leave every transfer set before it is freed, or the next transfer
    // event would call a destroyed object.
    if (subscriber_ != nullptr)
        motion::drive::transfer::TransferSet::UnsubscribeEverywhere(subscriber_.get());
    subscriber_.reset();
    // What was not applied goes: the working copy takes the drive's jog settings again.
    if (editor_ != nullptr && session_.GetDriveModel0() != nullptr && session_.GetDriveModel1() != nullptr)
        session_.GetDriveModel1()->GetMotion().jogging = session_.GetDriveModel0()->GetMotion().jogging;
}

}  // namespace jov::setup::qor::indexing
