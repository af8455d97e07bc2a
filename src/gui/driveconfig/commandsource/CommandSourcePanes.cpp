/*
 * Each editing pane points slot 0 of a command configuration at one kind of input (encoder 2, step
 * and direction, or PWM) and edits the device behind it. The source is changed directly in the
 * working copy through command_, while the numbers go through an editor object whose apply() does
 * the writing. The holder has to supply command_ before InitControls, because without it no editor
 * is created and the calls that need one return early. Displaying a pane is not passive: setting
 * it up or refreshing it can also take the source. The message and conflict panes only show text,
 * and the factory at the end builds panes for sensor inputs.
 */
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"

#include "app/session/FormTransaction.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/NumericText.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "gui/driveconfig/io/CPDIOConflictDlg.h"
#include "gui/driveconfig/io/CommandDeviceEditors.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/DeviceSet.h"
#include "transfer/TransferGroups.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using model::control::ControlSource;
namespace kind = model::control::SourceKind;

// Device type handed to CreateDevice when encoder 2 has no device in the configuration yet.
constexpr int kFeedbackDeviceType = 11;

QFrame* RatioBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setFrameShape(QFrame::HLine);
    bar->setFrameShadow(QFrame::Sunken);
    return bar;
}

QLabel* Caption(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

}  // namespace

// --- CommandSourcePane

CommandSourcePane::CommandSourcePane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CCSConfigPane(parent), session_(session)
{}

// The panes check command_ before they use the index, so -1 never reaches an editor or a device
// lookup.
int CommandSourcePane::ConfigIndex() const
{
    return command_ != nullptr ? command_->GetConfigIndex() : -1;
}

// Both feature bits go off before the new source is set, so a configuration that was following
// encoder 2 stops doing so when another input takes over. Encoder following needs its bit on and
// therefore sets the source itself.
void CommandSourcePane::TakeSource(int sourceKind, int number)
{
    if (command_ == nullptr)
        return;
    command_->SetFeatureBit(0, false);
    command_->SetFeatureBit(kFollowingFeatureBit, false);
    command_->SetSource(0, ControlSource(sourceKind, number));
}

// False also means that there is no configuration, not only that the source differs.
bool CommandSourcePane::SourceIs(int sourceKind, int number) const
{
    return command_ != nullptr && command_->SourceEquals(0, ControlSource(sourceKind, number));
}

// Unlike TakeSource, this leaves feature bit 0 as it is.
void CommandSourcePane::ReleaseSource()
{
    if (command_ == nullptr)
        return;
    command_->SetFeatureBit(kFollowingFeatureBit, false);
    command_->SetSource(0, ControlSource::NoSource());
}

// A pane without an editor counts as valid. With an invalid editor the modal conflict dialog
// decides: accepting it passes the pane without asking the editor again, and cancelling it fails
// the validation.
bool CommandSourcePane::Validate()
{
    auto* editor = GetEditor();
    if (editor == nullptr || editor->isValid())
        return true;
    auto working = session_.GetDriveModel1();
    // The device is looked up by the source the configuration has at this moment. It stays null
    // without a working model or configuration, and the dialog is then updated with a null device.
    model::Device* device =
        working != nullptr && command_ != nullptr
            ? working->GetElectrical().GetDeviceSet().GetDevice(command_->GetSource(0), ConfigIndex())
            : nullptr;
    CPDIOConflictDlg dialog(this);
    dialog.Update(&session_, device);
    return dialog.exec() == QDialog::Accepted;
}

QLineEdit* CommandSourcePane::AddEditRow(int row, const QString& label, int edit, int unitsId, const QString& units)
{
    // The grid is found as the first item of the pane's layout, and the cast is unchecked. A
    // constructor must therefore add its grid to the outer layout before anything else and before
    // its first call of this method.
    auto* grid = static_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    auto* field = new QLineEdit(this);
    auto* unitsLabel = new QLabel(units, this);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(unitsLabel, row, 2);
    AddControl(edit, field);
    // With a units id of -1 the label is not registered, so its text stays as given here. Units
    // that depend on the drive need an id, so that a refresh can fill them in.
    if (unitsId >= 0)
        AddControl(unitsId, unitsLabel);
    return field;
}

// --- CCSEncoderFollowingDialog

CCSEncoderFollowingDialog::CCSEncoderFollowingDialog(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CommandSourcePane(session, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(Caption("Input type:", this), 0, 0);
    grid->addWidget(Caption("Incremental Encoder 2", this), 0, 1, 1, 2);
    grid->addWidget(Caption("Configure input scaling:", this), 1, 0, 1, 3);
    AddEditRow(2, QStringLiteral("Scaling ratio:"), IdInputCounts, -1, QStringLiteral("Input Counts"));
    auto* bar = RatioBar(this);
    grid->addWidget(bar, 3, 1);
    AddControl(IdBar, bar);
    AddEditRow(4, QString(), IdOutputCounts, -1, QStringLiteral("Output Counts"));
    grid->setColumnStretch(3, 1);
    layout->addStretch(1);
    RegisterEditControls({IdInputCounts, IdOutputCounts});
    // Qt emits textEdited for typing only, not for text set by code, so the refresh in
    // UpdateControls does not mark the pane as changed.
    for (int control : {IdInputCounts, IdOutputCounts})
        connect(static_cast<QLineEdit*>(Control(control)), &QLineEdit::textEdited, this, [this] { OnTyped(); });
}

// Null until InitControls has run. The unchecked cast holds because InitControls installs no other
// type of editor.
FollowingEditor* CCSEncoderFollowingDialog::Editor() const
{
    return static_cast<FollowingEditor*>(GetEditor());
}

// Sets up the editor first, then switches the configuration to following, makes sure encoder 2 has
// a device, and shows the counts last.
void CCSEncoderFollowingDialog::InitControls()
{
    if (command_ == nullptr)
        return;
    auto editor = std::make_unique<FollowingEditor>(session_);
    editor->SelectConfiguration(ConfigIndex());
    // The pane itself listens and passes edits on in OnEdited, so the tracker is looked up at the
    // time of each edit and may be absent now.
    editor->setListener(this);
    editor->initialize();
    // release() gives up the unique_ptr's ownership, so the local must not be used after this
    // line; Editor() reaches the object from here on.
    SetEditor(editor.release(), true);
    command_->SetFeatureBit(0, false);
    command_->SetFeatureBit(kFollowingFeatureBit, true);
    // Encoder numbers start at 0, so number 1 is the input the pane labels "Incremental Encoder
    // 2".
    const ControlSource encoder2(kind::Encoder, 1);
    command_->SetSource(0, encoder2);
    auto working = session_.GetDriveModel1();
    // A device is added only where none exists, so coming back to this pane keeps the settings of
    // an existing encoder device.
    if (working != nullptr && working->GetElectrical().GetDeviceSet().GetDevice(encoder2, ConfigIndex()) == nullptr) {
        auto* resources = motion::host::HostResources::Find(session_.GetDriveController());
        working->GetElectrical().GetDeviceSet().AddDevice(
            model::CreateDevice(kFeedbackDeviceType, 1, 1, &working->GetDigital().GetSignalSet(),
                                resources != nullptr ? resources->GetConfigVersion() : nullptr),
            ConfigIndex());
    }
    UpdateControls();
}

// Overwrites typed counts that were not committed and clears the pending mark. An edit holding
// "04000" for a count of 4000 is rewritten as "4000", since the texts are compared and not the
// numbers.
void CCSEncoderFollowingDialog::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    for (const auto& [param, control] : {std::pair{FollowingEditor::InputCounts, IdInputCounts},
                                         std::pair{FollowingEditor::OutputCounts, IdOutputCounts}}) {
        int value = 0;
        Editor()->getIntParam(param, value);
        const QString text = QString::number(value);
        // Setting the text of a line edit moves the cursor and drops the undo history, so an edit
        // that already shows the right text is left alone.
        if (GetControlText(control) != text)
            Controls().SetControlText(control, text);
    }
    pending_ = false;
}

// Only the first keystroke after a refresh notifies; later ones find the mark set. UpdateControls
// clears it, and the next keystroke notifies again.
void CCSEncoderFollowingDialog::OnTyped()
{
    if (pending_)
        return;
    pending_ = true;
    NotifyModified();
}

void CCSEncoderFollowingDialog::OnEdited()
{
    if (GetEditTracker() != nullptr)
        GetEditTracker()->OnEdited();
}

bool CCSEncoderFollowingDialog::CommitCount(int param, int control)
{
    bool number = false;
    // toInt fails on an empty text, on "12.5" and on numbers too large for an int. A text such as
    // "-5" does parse, and setIntParam then decides whether the count is acceptable.
    const int value = GetControlText(control).toInt(&number);
    if (!number) {
        ShowInputError(control, mfcext::mvc::InvalidWholeNumberMessage(GetControlText(control)));
        return false;
    }
    if (Editor()->setIntParam(param, value))
        return true;
    QString message;
    Editor()->takeMessage(message);
    ShowInputError(control, message);
    return false;
}

// Without a pending change this succeeds even if no editor exists, so a pane that was only looked
// at does not hold up its holder.
bool CCSEncoderFollowingDialog::Apply()
{
    if (!pending_)
        return true;
    // The checks stop at the first refusal, so a bad input count leaves the output count untried.
    // pending_ stays set after a refusal, and the next Apply commits both counts again.
    if (Editor() == nullptr || !CommitCount(FollowingEditor::InputCounts, IdInputCounts) ||
        !CommitCount(FollowingEditor::OutputCounts, IdOutputCounts))
        return false;
    const bool written = Editor()->apply();
    UpdateControls();
    return written;
}

void CCSEncoderFollowingDialog::RevertChanges()
{
    // The configuration may have been given another kind of source since this pane was set up. The
    // editor's revert is then skipped.
    if (Editor() != nullptr && command_ != nullptr && command_->GetSource(0).GetKind() == kind::Encoder)
        Editor()->revertChanges();
}

// --- CCSStepAndDirectionDialog

CCSStepAndDirectionDialog::CCSStepAndDirectionDialog(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CommandSourcePane(session, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(Caption("Configure input scaling:", this), 0, 0, 1, 3);
    AddEditRow(1, QStringLiteral("Scaling ratio:"), IdSteps, -1, QStringLiteral("Input step"));
    auto* bar = RatioBar(this);
    grid->addWidget(bar, 2, 1);
    AddControl(IdBar, bar);
    AddEditRow(3, QString(), IdAmount, IdAmountUnits, QString());
    grid->setColumnStretch(3, 1);
    layout->addStretch(1);
    RegisterEditControls({IdSteps, IdAmount});
    // After a commit both edits are filled from the editor again, so they show the values it holds
    // and not the raw typing. Parameter 0 is the steps and parameter 1 the amount, as in
    // ShowValues.
    Controls().BindCommit(IdSteps, [this] {
        OnIntEditKillFocus(0, IdSteps);
        ShowValues();
    });
    Controls().BindCommit(IdAmount, [this] {
        OnDoubleEditKillFocus(1, IdAmount);
        ShowValues();
    });
}

StepAndDirDeviceEditor* CCSStepAndDirectionDialog::Editor() const
{
    return static_cast<StepAndDirDeviceEditor*>(GetEditor());
}

// Creates the editor only; the source itself is taken in UpdateControls, which runs last because
// it needs the editor.
void CCSStepAndDirectionDialog::InitControls()
{
    if (command_ == nullptr)
        return;
    auto editor = std::make_unique<StepAndDirDeviceEditor>(session_);
    editor->SelectConfiguration(ConfigIndex());
    editor->setListener(GetEditTracker());
    editor->initialize();
    SetEditor(editor.release(), true);
    UpdateControls();
}

void CCSStepAndDirectionDialog::ShowValues()
{
    ShowIntValue(0, IdSteps);
    // Eight significant digits without trailing zeros: 0.1 shows as 0.1 and 1234.56789 as
    // 1234.5679.
    ShowDoubleValue(1, 3, "%0.8g", IdAmount);
}

// Each refresh also claims the configuration for step and direction: it clears the feature bits
// every time and sets the source if it differs. The editor rereads its values after that, so they
// belong to the new source.
void CCSStepAndDirectionDialog::UpdateControls()
{
    if (Editor() == nullptr || command_ == nullptr)
        return;
    command_->SetFeatureBit(0, false);
    command_->SetFeatureBit(kFollowingFeatureBit, false);
    if (!SourceIs(kind::StepAndDirection, 0))
        command_->SetSource(0, ControlSource(kind::StepAndDirection, 0));
    Editor()->updateValues();
    // Following off took its gearing along: the steps need one.
    if (command_->GetGearing() == nullptr)
        Editor()->initialize();
    QString units;
    Editor()->getUnits(1, units);
    Controls().SetControlText(IdAmountUnits, units);
    ShowValues();
}

// The edits are refreshed after a failed write too, and the result of the write is returned
// unchanged.
bool CCSStepAndDirectionDialog::Apply()
{
    if (Editor() == nullptr)
        return false;
    const bool written = Editor()->apply();
    ShowValues();
    return written;
}

void CCSStepAndDirectionDialog::RevertChanges()
{
    if (Editor() != nullptr && command_ != nullptr && command_->GetSource(0).GetKind() == kind::StepAndDirection)
        Editor()->revertChanges();
}

// --- CCSPWMAndDirectionDialog

CCSPWMAndDirectionDialog::CCSPWMAndDirectionDialog(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CommandSourcePane(session, parent), timer_(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(Caption("PWM input type:", this), 0, 0, 1, 3);
    // Qt takes a single ampersand in a button text as the mark of a shortcut key, so a visible one
    // is written twice.
    auto* both = new QRadioButton(QStringLiteral("PWM && Direction (0-100% && Direction)"), this);
    auto* single = new QRadioButton(QStringLiteral("Single Input PWM (0-50% && 50-100%)"), this);
    auto* types = new QButtonGroup(this);
    types->addButton(both);
    types->addButton(single);
    grid->addWidget(both, 1, 0, 1, 3);
    grid->addWidget(single, 2, 0, 1, 3);
    AddControl(IdPwmAndDirection, both);
    AddControl(IdSingleInput, single);
    grid->addWidget(Caption("Configuration:", this), 3, 0, 1, 3);
    AddEditRow(4, QStringLiteral("Scaling:"), IdScale, IdScaleUnits, QString());
    AddEditRow(5, QStringLiteral("Offset:"), IdOffset, -1, QStringLiteral("%"));
    auto* invertPwm = new QCheckBox(QStringLiteral("Invert PWM logic"), this);
    auto* invertDirection = new QCheckBox(QStringLiteral("Invert direction logic"), this);
    grid->addWidget(invertPwm, 6, 0, 1, 3);
    grid->addWidget(invertDirection, 7, 0, 1, 3);
    AddControl(IdInvertPwm, invertPwm);
    AddControl(IdInvertDirection, invertDirection);
    grid->addWidget(Caption("Status:", this), 8, 0, 1, 3);
    AddEditRow(9, QStringLiteral("Measured value:"), IdMeasured, -1, QStringLiteral("%"));
    AddEditRow(10, QStringLiteral("Commanded value:"), IdCommanded, IdCommandedUnits, QString());
    for (int control : {IdMeasured, IdCommanded})
        static_cast<QLineEdit*>(Control(control))->setReadOnly(true);
    grid->setColumnStretch(3, 1);
    layout->addStretch(1);

    RegisterEditControls({IdScale, IdOffset});
    RegisterControls({IdPwmAndDirection, IdSingleInput, IdInvertPwm, IdInvertDirection});
    // clicked is emitted for user actions and not for setChecked, so showing the stored input type
    // does not write it back to the editor.
    connect(both, &QRadioButton::clicked, this, [this] { OnInputTypeClicked(); });
    connect(single, &QRadioButton::clicked, this, [this] { OnInputTypeClicked(); });
    connect(invertPwm, &QCheckBox::clicked, this,
            [this](bool checked) { SetInversion(PWMDeviceEditor::InvertPwm, checked); });
    connect(invertDirection, &QCheckBox::clicked, this,
            [this](bool checked) { SetInversion(PWMDeviceEditor::InvertDirection, checked); });
    Controls().BindCommit(IdOffset, [this] {
        OnDoubleEditKillFocus(PWMDeviceEditor::Offset, IdOffset);
        ShowDoubleValue(PWMDeviceEditor::Offset, 3, "%f", IdOffset);
    });
    Controls().BindCommit(IdScale, [this] {
        OnDoubleEditKillFocus(PWMDeviceEditor::Scale, IdScale);
        ShowDoubleValue(PWMDeviceEditor::Scale, 3, "%0.8g", IdScale);
    });
    // Only the interval is set here; InitControls starts the timer.
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { ShowLiveValues(); });
}

CCSPWMAndDirectionDialog::~CCSPWMAndDirectionDialog()
{
    // The timer is a child of the pane and is deleted after this body has run. Stopping it first
    // rules out a tick during the teardown.
    timer_->stop();
}

PWMDeviceEditor* CCSPWMAndDirectionDialog::Editor() const
{
    return static_cast<PWMDeviceEditor*>(GetEditor());
}

bool CCSPWMAndDirectionDialog::IsRefreshing() const
{
    return timer_->isActive();
}

// Polling starts only if the session is connected at this moment; a connection made later is
// picked up by the next InitControls. The isActive check keeps a repeated setup from restarting
// the current interval.
void CCSPWMAndDirectionDialog::InitControls()
{
    UpdateControls();
    if (session_.IsConnected() && !timer_->isActive())
        timer_->start();
}

// Pointers obtained from Editor() must not be kept across this call, since it replaces the editor.
void CCSPWMAndDirectionDialog::UpdateControls()
{
    if (command_ == nullptr)
        return;
    // A new editor for every refresh: the device behind it may have been replaced.
    SetEditor(nullptr, false);
    auto editor = std::make_unique<PWMDeviceEditor>(session_);
    editor->SelectConfiguration(ConfigIndex());
    editor->setListener(GetEditTracker());
    editor->initialize();
    SetEditor(editor.release(), true);
    // A source that already matches is left untouched, and so are the feature bits.
    if (!SourceIs(kind::PWMAndDirection, 0))
        TakeSource(kind::PWMAndDirection, 0);
    QString units;
    Editor()->getUnits(PWMDeviceEditor::Scale, units);
    Controls().SetControlText(IdCommandedUnits, units);
    // The scale is the command at full input: with units of "rpm" the label reads "rpm = 100%",
    // and the commanded value is labelled plain "rpm".
    Controls().SetControlText(IdScaleUnits, units + QStringLiteral(" = 100%"));
    ShowInputType();
    for (const auto& [param, control] : {std::pair{PWMDeviceEditor::InvertPwm, IdInvertPwm},
                                         std::pair{PWMDeviceEditor::InvertDirection, IdInvertDirection}}) {
        int inverted = 0;
        Editor()->getEnumParam(param, inverted);
        auto* box = static_cast<QCheckBox*>(Control(control));
        const QSignalBlocker quiet(box);
        box->setChecked(inverted == 1);
    }
    ShowDoubleValue(PWMDeviceEditor::Offset, 3, "%f", IdOffset);
    ShowDoubleValue(PWMDeviceEditor::Scale, 3, "%0.8g", IdScale);
    EnableControl(IdInvertDirection, true);
}

void CCSPWMAndDirectionDialog::ShowInputType()
{
    int type = 0;
    Editor()->getEnumParam(PWMDeviceEditor::InputType, type);
    // Type 1 selects PWM and direction; every other value shows as single input. The button group
    // unchecks the other button.
    static_cast<QRadioButton*>(Control(type == 1 ? IdPwmAndDirection : IdSingleInput))->setChecked(true);
}

// The answer comes from the radio button and not from the editor, so the buttons must be up to
// date before it is asked. UpdateControls therefore calls ShowInputType before it enables the
// check box.
bool CCSPWMAndDirectionDialog::IsControlEnabled(int id)
{
    if (id != IdInvertDirection)
        return true;
    const auto* both = qobject_cast<QRadioButton*>(Control(IdPwmAndDirection));
    return both != nullptr && both->isChecked();
}

// Writes the type only if it differs, so clicking the selected button again makes no edit. Going
// from type 1 to single input with direction inverted sets the type to 0, clears the check box and
// sets the inversion to 0.
void CCSPWMAndDirectionDialog::OnInputTypeClicked()
{
    if (Editor() == nullptr)
        return;
    int type = 0;
    Editor()->getEnumParam(PWMDeviceEditor::InputType, type);
    const bool both = static_cast<QRadioButton*>(Control(IdPwmAndDirection))->isChecked();
    if (!both) {
        if (type != 0)
            Editor()->setEnumParam(PWMDeviceEditor::InputType, 0);
        // A single input has no direction to invert.
        auto* invert = static_cast<QCheckBox*>(Control(IdInvertDirection));
        if (invert->isChecked()) {
            invert->setChecked(false);
            // setChecked does not emit clicked, so the connected handler does not run and the
            // editor has to be told here.
            SetInversion(PWMDeviceEditor::InvertDirection, false);
        }
    } else if (type != 1) {
        Editor()->setEnumParam(PWMDeviceEditor::InputType, 1);
    }
    EnableControl(IdInvertDirection, session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite);
}

void CCSPWMAndDirectionDialog::SetInversion(int param, bool inverted)
{
    if (Editor() != nullptr)
        Editor()->setEnumParam(param, inverted ? 1 : 0);
}

// Rewrites only the two read-only edits, so a tick does not disturb a scale or offset being typed.
// The check for an editor matters because InitControls can start the timer even when
// UpdateControls returned without creating one.
void CCSPWMAndDirectionDialog::ShowLiveValues()
{
    if (Editor() == nullptr)
        return;
    Editor()->updateValues();
    ShowDoubleValue(PWMDeviceEditor::Measured, 3, "%f", IdMeasured);
    ShowDoubleValue(PWMDeviceEditor::Commanded, 3, "%0.8g", IdCommanded);
}

bool CCSPWMAndDirectionDialog::Apply()
{
    if (Editor() == nullptr)
        return false;
    // The source may have changed since the last refresh. It is then taken again and the drive
    // configuration group written first; if that write fails, the method returns before the device
    // is written.
    if (!SourceIs(kind::PWMAndDirection, 0)) {
        TakeSource(kind::PWMAndDirection, 0);
        auto plan = mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup);
        plan.editKinds.clear();
        plan.changedGroups.clear();
        if (!mfcext::mvc::FormTransaction(session_).Apply(plan).Succeeded())
            return false;
    }
    return Editor()->apply();
}

void CCSPWMAndDirectionDialog::RevertChanges()
{
    if (Editor() != nullptr && command_ != nullptr && command_->GetSource(0).GetKind() == kind::PWMAndDirection)
        Editor()->revertChanges();
}

void CCSPWMAndDirectionDialog::OnDetached()
{
    // The timer is kept, so a later InitControls can start it again.
    timer_->stop();
}

// --- CCSMessageDialog

CCSMessageDialog::CCSMessageDialog(QWidget* parent) : CJOVSetupPane(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(text);
    layout->addStretch(1);
    AddControl(IdText, text);
}

// Works on a copy, since QString::replace changes the string in place. Pairs are replaced from
// left to right without overlap, so four ampersands become two.
QString ShownText(const QString& text)
{
    QString shown = text;
    return shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void CCSMessageDialog::SetText(const QString& text)
{
    Controls().SetControlText(IdText, ShownText(text));
}

// Returns the text as shown, so a doubled ampersand passed to SetText reads back as a single one.
QString CCSMessageDialog::Text() const
{
    return static_cast<QLabel*>(Control(IdText))->text();
}

// --- CCSResourceConflictDialog

CCSResourceConflictDialog::CCSResourceConflictDialog(QWidget* parent) : CJOVSetupPane(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* first =
        new QLabel(QStringLiteral("This source requires shared hardware resource(s) that are already in use."), this);
    first->setWordWrap(true);
    layout->addWidget(first);
    auto* list = new QListWidget(this);
    // The list is for display only; disabling it prevents selection.
    list->setEnabled(false);
    layout->addWidget(list);
    AddControl(IdList, list);
    auto* second = new QLabel(QStringLiteral("To use this source, first reconfigure the drive such that the "
                                             "resource(s) are no longer in use."),
                              this);
    second->setWordWrap(true);
    layout->addWidget(second);
}

// The list is emptied first, so a repeated setup does not show entries twice. A resource added
// later appears only after the next InitControls, because UpdateControls does nothing here.
void CCSResourceConflictDialog::InitControls()
{
    auto* list = static_cast<QListWidget*>(Control(IdList));
    list->clear();
    for (const QString& resource : resources_)
        list->addItem(resource);
}

// Only one of the two numbers is used: analogUse for an analog input, interfaceMode otherwise. The
// session must have a working model, because it is dereferenced without a check. With a null
// parent the caller has to delete the pane.
CCSConfigPane* MakeSensorSourcePane(mfcext::mvc::IFormSession& session, bool analog, int analogUse, int interfaceMode,
                                    QWidget* parent)
{
    CCSConfigPane* pane = nullptr;
    if (analog) {
        pane = new AI_Dialog_Sensor(session, analogUse, parent);
    } else {
        auto* inputs = new CCSInterfaceInputDialog(session, parent);
        inputs->SetMode(interfaceMode);
        pane = inputs;
    }
    // The pane gets the address of the drive configuration inside the working model, not a copy of
    // it.
    pane->SetDriveConfiguration(&session.GetDriveModel1()->GetControl().driveConfiguration);
    pane->setMaximumWidth(560);
    return pane;
}

}  // namespace jov::setup::qor
