/*
 * Edits the command limiter of one configuration: the radio buttons set the limiter type, and the
 * fields and the slider edit its limits. The type goes straight into the working configuration,
 * while the limits pass through an editor object that RebuildEditor picks from the type and the
 * loop mode. A change of type therefore runs in a fixed order: set the type, rebuild the editor,
 * lay out the controls, show the values. Layout shows just the fields for which the editor has a
 * label and units. Choose also keeps track of whether going back to the earlier type leaves the
 * form unmodified.
 */
#include "gui/driveconfig/commandsource/CCommandProfilerPropPage.h"

#include "framework/views/CJOVFormView.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/CaptionBar.h"
#include "app/controls/ValueScales.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/commandsource/CommandLimiterEditors.h"
#include "gui/driveconfig/limits/ValueEdit.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using Page = CCommandProfilerPropPage;
namespace mode = model::OperatingMode;
namespace limiter = model::LimiterType;

// The limiter type each choice sets.
constexpr int kChoiceTypes[] = {limiter::None, limiter::RateLimit, limiter::SCurve, limiter::JerkLimitedVelocity};
// Runs parallel to kChoiceTypes and to the button texts in the constructor. All three are indexed
// by the choice, Off to JerkLimiting, and must keep the same order.
constexpr int kChoiceIds[] = {Page::IdOff, Page::IdLinearRamp, Page::IdAccelDecel, Page::IdJerkLimiting};

// The caption bar names the command limiter of the active configuration.
void RefreshCaption()
{
    // Without an application object or a main frame there is no caption bar, and the call does
    // nothing.
    auto* app = CQORApp::GetApplication();
    if (app != nullptr && app->Frame() != nullptr)
        app->Frame()->Caption().Refresh(app->Frame()->GetSession());
}

QLineEdit* ReadOnlyValue(QWidget* parent)
{
    QLineEdit* edit = MakeValueEdit(parent);
    edit->setReadOnly(true);
    // Shown, never typed into: the focus goes past it.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

CCommandProfilerPropPage::CCommandProfilerPropPage(mfcext::mvc::IFormSession& session, int configuration,
                                                   QWidget* parent)
    : CJOVEditPane(parent), session_(session), configuration_(configuration)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QHBoxLayout;
    choices_ = new QButtonGroup(this);
    const char* const texts[] = {"O&ff", "Linear &Ramp", "Acce&l/Decel", "&Jerk Limiting"};
    // The choice is also the id of its button in the group, so checkedId() and idClicked give an
    // index that fits kChoiceTypes.
    for (int choice = Off; choice <= JerkLimiting; ++choice) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[choice]), this);
        choices_->addButton(radio, choice);
        radios->addWidget(radio);
        AddControl(kChoiceIds[choice], radio);
    }
    radios->addStretch(1);
    layout->addLayout(radios);

    // The direction headings stand over their rows; without them the rows follow each other.
    auto* rows = new QGridLayout;
    int line = 0;
    for (int id = 0; id < 4; ++id) {
        // Values 0 and 1 stand under the positive heading, 2 and 3 under the negative one. The
        // headings take grid lines of their own, hence the separate line counter.
        if (id == 0 || id == 2) {
            auto* heading =
                new QLabel(id == 0 ? QStringLiteral("Positive Velocity") : QStringLiteral("Negative Velocity"), this);
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            rows->addWidget(heading, line++, 0, 1, 3);
            AddControl(id == 0 ? IdPositiveGroup : IdNegativeGroup, heading);
        }
        auto* label = new QLabel(this);
        QLineEdit* edit = MakeValueEdit(this);
        label->setBuddy(edit);
        auto* units = new QLabel(this);
        rows->addWidget(label, line, 0);
        rows->addWidget(edit, line, 1);
        rows->addWidget(units, line, 2);
        AddControl(kLabels[id], label);
        AddControl(kEdits[id], edit);
        AddControl(kUnits[id], units);
        ++line;
    }
    rows->setColumnStretch(3, 1);
    layout->addLayout(rows);

    auto* jerkGroup = new QGroupBox(QStringLiteral("Jerk Limiting"), this);
    auto* jerkGrid = new QGridLayout(jerkGroup);
    auto* jerkLabel = new QLabel(jerkGroup);
    jerk_ = new QSlider(Qt::Horizontal, jerkGroup);
    jerk_->setTickPosition(QSlider::TicksBelow);
    auto* jerkValue = ReadOnlyValue(jerkGroup);
    auto* jerkUnits = new QLabel(jerkGroup);
    auto* minimum = new QLabel(QStringLiteral("Min"), jerkGroup);
    auto* maximum = new QLabel(QStringLiteral("Max"), jerkGroup);
    jerkGrid->addWidget(jerkLabel, 0, 0);
    jerkGrid->addWidget(jerk_, 0, 1, 1, 3);
    jerkGrid->addWidget(jerkValue, 0, 4);
    jerkGrid->addWidget(jerkUnits, 0, 5);
    jerkGrid->addWidget(minimum, 1, 1);
    jerkGrid->addWidget(maximum, 1, 3, Qt::AlignRight);
    jerkGrid->setColumnStretch(2, 1);
    layout->addWidget(jerkGroup);
    AddControl(IdJerkGroup, jerkGroup);
    AddControl(IdJerkLabel, jerkLabel);
    AddControl(IdJerkSlider, jerk_);
    AddControl(IdJerk, jerkValue);
    AddControl(IdJerkUnits, jerkUnits);
    AddControl(IdJerkMin, minimum);
    AddControl(IdJerkMax, maximum);

    auto* calculated = new QHBoxLayout;
    auto* calculatedLabel = new QLabel(this);
    auto* calculatedValue = ReadOnlyValue(this);
    auto* calculatedUnits = new QLabel(this);
    calculated->addWidget(calculatedLabel);
    calculated->addWidget(calculatedValue);
    calculated->addWidget(calculatedUnits);
    calculated->addStretch(1);
    layout->addLayout(calculated);
    AddControl(IdCalculatedLabel, calculatedLabel);
    AddControl(IdCalculatedJerk, calculatedValue);
    AddControl(IdCalculatedUnits, calculatedUnits);
    layout->addStretch(1);

    RegisterEditControls({kEdits[0], kEdits[1], kEdits[2], kEdits[3]});
    RegisterControls({IdOff, IdLinearRamp, IdAccelDecel, IdJerkLimiting, IdJerkSlider});
    for (int id = 0; id < 4; ++id) {
        // The typed text goes to the editor first and the field is then written again from the
        // editor, so it shows the value as held. Value 0 also refreshes the calculated jerk.
        Controls().BindCommit(kEdits[id], [this, id] {
            OnDoubleEditKillFocus(id, kEdits[id]);
            ShowDoubleValue(id, 4, "%5.5g", kEdits[id]);
            if (id == 0)
                ShowCalculatedJerk();
        });
    }
    // idClicked comes from a user's click and not from setChecked, so ResetFromConfiguration can
    // check a button without running Choose.
    connect(choices_, &QButtonGroup::idClicked, this, [this](int choice) { Choose(choice); });
    // Unlike the buttons, the slider also signals when code sets its value. ShowJerk and MoveJerk
    // therefore block its signals while they set it.
    connect(jerk_, &QSlider::valueChanged, this, [this](int position) { MoveJerk(position); });
}

CCommandProfilerPropPage::~CCommandProfilerPropPage() = default;

CommandLimiterEditor* CCommandProfilerPropPage::Editor() const
{
    // The static cast holds because RebuildEditor hands over nothing but CommandLimiterEditor
    // objects. The result is null when the limiter type has no editor.
    return static_cast<CommandLimiterEditor*>(GetEditor());
}

int CCommandProfilerPropPage::Chosen() const
{
    return choices_->checkedId();
}

int CCommandProfilerPropPage::Mode() const
{
    // Without a command the page behaves as for the current loop.
    return command_ != nullptr ? command_->GetMode() : mode::Current;
}

bool CCommandProfilerPropPage::LimiterDisabled() const
{
    auto working = session_.GetDriveModel1();
    // Without a working model the limiter counts as not disabled.
    return working != nullptr && working->GetDigital().GetFunctionality().IsDisabled(kLimiterDisabledBit);
}

bool CCommandProfilerPropPage::IsControlEnabled(int)
{
    // The control id plays no part: a disabled limiter disables the whole page.
    return !LimiterDisabled();
}

void CCommandProfilerPropPage::RebuildEditor()
{
    // The old editor goes first, so the early returns below leave the page without one rather than
    // with an editor of the former type.
    SetEditor(nullptr, false);
    if (command_ == nullptr)
        return;
    std::unique_ptr<CommandLimiterEditor> editor;
    const int type = command_->GetLimiterType();
    const int loop = Mode();
    // The type alone does not decide: a rate limit has one editor for the current loop and another
    // for the velocity loop, and a jerk-limited type outside those two loops uses the S-curve
    // editor. A pair not listed, such as no limiter, or a rate limit in a position loop, gets
    // none.
    if (type == limiter::RateLimit && loop == mode::Current)
        editor = std::make_unique<CurrentFDRLEditor>(session_, configuration_);
    else if (type == limiter::RateLimit && loop == mode::Velocity)
        editor = std::make_unique<VelocityFDRLEditor>(session_, configuration_);
    else if (type == limiter::SCurve ||
             (type == limiter::JerkLimitedVelocity && loop != mode::Current && loop != mode::Velocity))
        editor = std::make_unique<PositionSCLEditor>(session_, configuration_);
    else if (type == limiter::JerkLimitedVelocity && loop == mode::Velocity)
        editor = std::make_unique<JerkLimitedVelocityEditor>(session_, configuration_);
    if (editor == nullptr)
        return;
    // Initialized before the listener is set, so that nothing done while loading is reported to
    // the edit tracker as a user's change.
    editor->initialize();
    editor->setListener(GetEditTracker());
    // release() gives up ownership here; the unique_ptr must not delete the editor the pane goes
    // on using.
    SetEditor(editor.release(), true);
}

void CCommandProfilerPropPage::InitControls()
{
    if (auto* transfers = session_.GetTransferSet())
        transfers->EnsureTransfer(groups::kCommandLimiterGroup);
    // A trackbar of the smoothing indexes until a jerk-limited profile takes it over.
    jerk_->setRange(0, 15);
    jerk_->setTickInterval(2);
    ResetFromConfiguration();
}

void CCommandProfilerPropPage::UpdateControls()
{
    // The editor stays: rebuilding it would read the group again over unapplied limits.
    Layout();
    ShowValues();
    EnableControls(IsPaneEnabled());
}

bool CCommandProfilerPropPage::Validate()
{
    // No editor means there are no limits to check, so the page counts as valid.
    if (Editor() == nullptr || Editor()->isValid())
        return true;
    mfcext::mvc::FormMessageBox(
        QStringLiteral("The command limiter settings are invalid.  Please check the command limiter settings."),
        QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Invalid Command Limiter"));
    return false;
}

void CCommandProfilerPropPage::ResetFromConfiguration()
{
    if (command_ == nullptr)
        return;
    int choice = Off;
    const int type = command_->GetLimiterType();
    const int loop = Mode();
    // With the limiter disabled the choice stays Off, and the code below then sets the type in the
    // working configuration to none as well.
    if (!LimiterDisabled()) {
        // Relies on the current loop being numbered below mode::Velocity. An S-curve type in the
        // current loop matches no branch here, so the choice is Off and the type becomes none.
        if (loop >= mode::Velocity && type == limiter::SCurve)
            choice = AccelDecel;
        else if (loop >= mode::Velocity && type == limiter::JerkLimitedVelocity)
            choice = JerkLimiting;
        else if (type == limiter::RateLimit)
            choice = LinearRamp;
    }
    // A type the loop does not take falls back to none.
    if (choice == Off)
        command_->SetLimiterType(limiter::None);
    choices_->button(choice)->setChecked(true);
    // Comes after the type is settled, because it reads the type back from the configuration;
    // Layout and ShowValues in turn need the new editor.
    RebuildEditor();
    Layout();
    ShowValues();
    EnableControls(IsPaneEnabled());
}

void CCommandProfilerPropPage::ShowValues()
{
    for (int id = 0; id < 4; ++id)
        ShowDoubleValue(id, 4, "%5.5g", kEdits[id]);
    ShowJerk();
    ShowCalculatedJerk();
}

QString CCommandProfilerPropPage::JerkTextAt(int position) const
{
    // The text comes from the editor's scale, not from the slider position itself. A value of
    // zero, or no editor at all, reads as "Disabled".
    const double value = Editor() != nullptr ? Editor()->scaleValue(position) : 0.0;
    if (value == 0.0)
        return QStringLiteral("Disabled");
    QString text = QString::asprintf("%4.2f", value).trimmed();
    mfcext::mvc::FormatTrimZeros(text);
    return text;
}

QString CCommandProfilerPropPage::JerkText() const
{
    return GetControlText(IdJerk);
}

void CCommandProfilerPropPage::ShowJerk()
{
    CommandLimiterEditor* editor = Editor();
    const bool profile = editor != nullptr && editor->Group() == groups::kJerkLimiterVelocityGroup;
    // Leaves the slider and its text alone unless the editor has a jerk scale and is either the
    // velocity profile or the S-curve chosen by the Accel/Decel button.
    if (editor == nullptr || editor->Scale() == nullptr || !(profile || Chosen() == AccelDecel))
        return;
    int stored = 0;
    editor->getIntParam(CommandLimiterEditor::Jerk, stored);
    // Changing the range or the value would otherwise call MoveJerk, which writes to the editor
    // and marks the form modified although the user did nothing.
    const QSignalBlocker quiet(jerk_);
    if (profile) {
        jerk_->setRange(0, 100);
        jerk_->setTickInterval(10);
        // The profile stores the jerk itself, so the scale has to find the slider index for it.
        // The field shows the stored number and not the value at that index, which may differ from
        // it.
        jerk_->setValue(editor->Scale()->IndexFor(stored));
        Controls().SetControlText(IdJerk, stored == 0 ? JerkTextAt(0) : QString::asprintf("%d", stored));
    } else {
        jerk_->setRange(0, 15);
        jerk_->setTickInterval(1);
        // Here the stored number is already the slider position, from 0 to 15, and the scale is
        // needed for the text alone.
        jerk_->setValue(stored);
        Controls().SetControlText(IdJerk, JerkTextAt(stored));
    }
}

void CCommandProfilerPropPage::ShowCalculatedJerk()
{
    // The calculated jerk exists for the jerk-limited velocity profile alone. For another editor
    // the field is left as it was, hidden by Layout.
    auto* profile = dynamic_cast<JerkLimitedVelocityEditor*>(Editor());
    if (profile == nullptr)
        return;
    QString text = QString::asprintf("%.3f", profile->CalculatedJerk());
    mfcext::mvc::FormatTrimZeros(text);
    Controls().SetControlText(IdCalculatedJerk, text);
}

void CCommandProfilerPropPage::Layout()
{
    // Everything that depends on the editor is hidden first and shown again below where it
    // applies. Returning early without an editor thus leaves no field of the former limiter
    // behind.
    for (int id = 0; id < 4; ++id) {
        for (int control : {kEdits[id], kLabels[id], kUnits[id]})
            Control(control)->hide();
        Control(kEdits[id])->setEnabled(false);
    }
    for (int control :
         {IdPositiveGroup, IdNegativeGroup, IdJerkGroup, IdCalculatedLabel, IdCalculatedJerk, IdCalculatedUnits})
        Control(control)->hide();
    const int loop = Mode();
    Control(IdLinearRamp)->setVisible(loop == mode::Current || loop == mode::Velocity);
    // Offered in the velocity loop alone, and there only from the protocol index
    // kFirstJerkLimitingVersion on.
    Control(IdJerkLimiting)
        ->setVisible(loop == mode::Velocity && ProtocolIndexOf(&session_) >= kFirstJerkLimitingVersion);
    Control(IdAccelDecel)->setVisible(loop == mode::PositionOverCurrent || loop == mode::PositionOverVelocity);
    const bool jerkShown = Chosen() == JerkLimiting || Chosen() == AccelDecel;
    Control(IdJerkGroup)->setVisible(jerkShown);
    CommandLimiterEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // A value counts as present only when the editor gives both its label and its units.
    const auto labelled = [editor](int id, QString& label, QString& units) {
        return editor->getLabel(id, label) && editor->getUnits(id, units);
    };
    // Ids 0 to 3 are the edit fields, 4 is the jerk and 5 the calculated jerk.
    for (int id = 0; id < 6; ++id) {
        QString label;
        QString units;
        if (!labelled(id, label, units))
            continue;
        if (id < 4) {
            Controls().SetControlText(kLabels[id], label);
            Controls().SetControlText(kUnits[id], units);
            for (int control : {kEdits[id], kLabels[id], kUnits[id]})
                Control(control)->show();
            // Enabled one by one, since the loop at the top disabled the four edits; a field the
            // editor does not label stays disabled.
            Control(kEdits[id])->setEnabled(IsPaneEnabled() && IsControlEnabled(kEdits[id]));
        } else {
            Controls().SetControlText(id == 4 ? IdJerkLabel : IdCalculatedLabel, label);
            Controls().SetControlText(id == 4 ? IdJerkUnits : IdCalculatedUnits, units);
        }
    }
    QString label;
    QString units;
    // A label for value 3 means that the editor has limits for both directions, and then the
    // headings are needed. With fewer limits the headings stay hidden, and the jerk profile may
    // show its calculated jerk instead.
    if (labelled(3, label, units)) {
        Control(IdPositiveGroup)->show();
        Control(IdNegativeGroup)->show();
    } else if (jerkShown && editor->Group() == groups::kJerkLimiterVelocityGroup) {
        for (int control : {IdCalculatedLabel, IdCalculatedJerk, IdCalculatedUnits})
            Control(control)->show();
    }
}

void CCommandProfilerPropPage::Choose(int choice)
{
    if (command_ == nullptr || choice < Off || choice > JerkLimiting)
        return;
    const int type = kChoiceTypes[choice];
    // Clicking the type already in use keeps its editor, as building a new one would drop limits
    // typed but not yet applied.
    if (command_->GetLimiterType() == type && Editor() != nullptr)
        return;
    // Read before the type is overwritten; it becomes the type to come back to.
    const int before = command_->GetLimiterType();
    command_->SetLimiterType(type);
    RebuildEditor();
    Layout();
    ShowValues();
    if (QWidget* holder = HostView()) {
        auto* view = dynamic_cast<mfcext::mvc::CJOVFormView*>(holder);
        bool modified = true;
        // Take an unmodified form with a linear ramp. Clicking Off stores RateLimit and "not
        // modified", then notes the marks. Clicking Linear Ramp again finds the same type and
        // unchanged marks, so the event carries 0 and the form counts as unmodified again.
        if (view != nullptr && awayFromDrive_ && type == typeBeforeAway_) {
            // The limiter the form had again: unmodified when nothing else was changed meanwhile.
            modified = modifiedBeforeAway_ || view->ModificationMarks() != marksWhenAway_;
            awayFromDrive_ = false;
        } else if (view != nullptr) {
            // The starting type and state are stored on the first step away only. Going from ramp
            // to off to jerk limiting still remembers the ramp.
            if (!awayFromDrive_) {
                awayFromDrive_ = true;
                typeBeforeAway_ = before;
                modifiedBeforeAway_ = view->IsMarkedModified();
            } else if (view->ModificationMarks() != marksWhenAway_) {
                // Something else was changed between two choices. This has to be kept here,
                // because marksWhenAway_ is overwritten at the end of this method and the
                // difference would be lost.
                modifiedBeforeAway_ = true;
            }
        }
        mfcext::mvc::FormEvent changed(mfcext::mvc::kDataModifiedEvent, modified ? 1 : 0, 0);
        // Sent and not posted, so the holder has dealt with it before the marks are read below. A
        // mark made by this very event is then not taken for another change.
        QCoreApplication::sendEvent(holder, &changed);
        if (awayFromDrive_)
            marksWhenAway_ = view->ModificationMarks();
    }
    RefreshCaption();
}

void CCommandProfilerPropPage::MoveJerk(int position)
{
    // The position may come from a caller other than the slider; the slider is then moved to
    // match, without signalling back into this method.
    if (jerk_->value() != position) {
        const QSignalBlocker quiet(jerk_);
        jerk_->setValue(position);
    }
    CommandLimiterEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // Neighbouring positions can give the same text, and a position may already be shown. In both
    // cases nothing is written and the form is not marked modified.
    const QString text = JerkTextAt(position);
    if (text == JerkText())
        return;
    // When the editor refuses the position, the error is shown and the method leaves before the
    // text changes, so the field keeps the last accepted jerk.
    if (!editor->setIntParam(CommandLimiterEditor::Jerk, position)) {
        ShowEditorError(QStringLiteral("Input Error"), IdJerkSlider);
        return;
    }
    Controls().SetControlText(IdJerk, text);
    ShowCalculatedJerk();
    NotifyModified();
}

bool CCommandProfilerPropPage::Apply()
{
    // The applied type is the new starting point, so the next choice must store it afresh instead
    // of comparing with the one from before.
    awayFromDrive_ = false;
    if (session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite)
        RefreshCaption();
    return true;
}

bool CCommandProfilerPropPage::ApplyEditor()
{
    // A limiter without an editor has nothing to apply, and this counts as success.
    return Editor() == nullptr || Editor()->apply();
}

// Puts the limiter type back to that of the reference model and discards the edited limits. The
// controls are not redrawn here; ResetFromConfiguration or UpdateControls does that.
void CCommandProfilerPropPage::RevertChanges()
{
    awayFromDrive_ = false;
    auto reference = session_.GetDriveModel0();
    if (command_ == nullptr || reference == nullptr)
        return;
    const auto& kept = reference->GetControl().driveConfiguration.GetConfiguration(configuration_);
    // The kept limiter type belongs to the mode it was stored with. If the working copy is in
    // another mode, the type and the editor are left as they are.
    if (kept.GetMode() != command_->GetMode())
        return;
    command_->SetLimiterType(kept.GetLimiterType());
    // The editor must match the restored type before its changes are discarded; with no limiter
    // there is none, hence the test that follows.
    RebuildEditor();
    if (Editor() != nullptr)
        Editor()->discardChanges();
}

}  // namespace jov::setup::qor
