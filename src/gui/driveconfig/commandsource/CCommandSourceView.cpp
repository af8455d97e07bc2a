/*
 * Shows and edits one drive configuration: its loop, gain set, command source and command limiter.
 * The choices live in a DriveConfigEditor, while the source and limiter panes write straight into
 * the session's working model, which drive_ and command_ point into. ShowSourceSetup turns the
 * chosen source into a setup pane, a message or a conflict list, and leaves the verdict in
 * sourceValid_, which Validate reads. Apply writes the configuration to the drive, then brings the
 * reference model's device set into line, then sends the limits. DropEdits goes the other way and
 * copies the reference model over the working one.
 */
#include "gui/driveconfig/commandsource/CCommandSourceView.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CCommandProfilerPropPage.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/commandsource/DriveConfigEditor.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceSet.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
namespace kind = model::control::SourceKind;
namespace signal = model::digital::SignalKind;
using model::control::ControlSource;
using DCE = DriveConfigEditor;

// Slot value that FindSource is compared with in CheckResourceConflicts; it means that the source
// fills no slot there, and the search then goes on through the slots of both configurations.
constexpr int kNotFound = 12;
// Network types of the protocol part that refuse a command source.
constexpr int kNoChannelCommandNetwork = 1;
// Compared with the network type of the reference model, not of the working copy that the user is
// editing.
constexpr int kNoInterfaceInputNetwork = 15;
// Above this protocol-version index drives have no PWM command input.
constexpr int kLastPwmVersion = 16;
// Index of the functionality that must not be disabled for encoder following to be offered;
// ShowSourceSetup asks the working model for it.
constexpr int kEncoderFollowingFeature = 4;

// One set of hooks shared by every view, created on first use. A change through SetNames therefore
// reaches all open forms, not just one.
CCommandSourceView::Names& NameHooks()
{
    static CCommandSourceView::Names names;
    return names;
}

// Without a hook the text is built from kind and number, and the zero-based number is shown
// counting from one: number 0 of kind 5 reads "Signal 5 1".
QString SignalName(const model::digital::ControlSignal& signal)
{
    if (NameHooks().signal)
        return NameHooks().signal(signal);
    return QStringLiteral("Signal %1 %2").arg(signal.GetKind()).arg(signal.GetNumber() + 1);
}

// The slot says in which role the source was found. It goes to the hook alone; the fallback text
// ignores it and counts the number from one, as SignalName does.
QString SourceName(const ControlSource& source, int slot)
{
    if (NameHooks().source)
        return NameHooks().source(source, slot);
    return QStringLiteral("Source %1 %2").arg(source.GetKind()).arg(source.GetNumber() + 1);
}

// The fixed source a command-source kind stands for.
ControlSource FixedSource(int sourceKind)
{
    // Kinds that need a choice of input, such as the analog input, have no fixed source and fall
    // to the default.
    switch (sourceKind) {
        // Number 1 is the second encoder, the same one that ShowSourceSetup looks for as
        // EncoderInput 1 and reports as aux feedback when it is absent.
        case kind::Encoder: return ControlSource(kind::Encoder, 1);
        case kind::PWMAndDirection: return ControlSource(kind::PWMAndDirection, 0);
        case kind::StepAndDirection: return ControlSource(kind::StepAndDirection, 0);
        case kind::Network: return ControlSource(kind::Network, 0);
        case kind::PVT: return ControlSource(kind::PVT, 0);
        default: return ControlSource::NoSource();
    }
}

}  // namespace

// Replaces both hooks at once, so a hook left empty in the argument goes back to the built-in
// text. Names already on the screen stay as they are until their pane is built again.
void CCommandSourceView::SetNames(Names names)
{
    NameHooks() = std::move(names);
}

QString CCommandSourceView::NameOfSignal(const model::digital::ControlSignal& signal)
{
    return SignalName(signal);
}

// Builds just the fixed widgets. The editor, the model pointers and the panes need the session's
// data and follow in OnInitialUpdate, so handlers have to allow for a missing editor or
// configuration.
CCommandSourceView::CCommandSourceView(int templateId, int configuration, mfcext::mvc::IFormSession* session,
                                       QWidget* parent)
    : CJOVEditView(templateId, 0, session, parent), configuration_(configuration)
{
    setWindowTitle(QStringLiteral("Configuration %1").arg(configuration));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    auto* loopGroup = new QGroupBox(QStringLiteral("Loop Configuration"), this);
    auto* loopLayout = new QGridLayout(loopGroup);
    loop_ = new QComboBox(loopGroup);
    loop_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    loopLayout->addWidget(loop_, 0, 0, 1, 2);
    gainSet0_ = new QRadioButton(QStringLiteral("Gain Set &0"), loopGroup);
    gainSet1_ = new QRadioButton(QStringLiteral("Gain Set &1"), loopGroup);
    auto* gainSets = new QButtonGroup(this);
    gainSets->addButton(gainSet0_, 0);
    gainSets->addButton(gainSet1_, 1);
    loopLayout->addWidget(gainSet0_, 1, 0);
    loopLayout->addWidget(gainSet1_, 1, 1);
    left->addWidget(loopGroup);
    AddControl(IdLoopConfiguration, loop_);
    AddControl(IdGainSet0, gainSet0_);
    AddControl(IdGainSet1, gainSet1_);

    auto* sourceGroup = new QGroupBox(QStringLiteral("Command Source"), this);
    auto* sourceLayout = new QVBoxLayout(sourceGroup);
    source_ = new QComboBox(sourceGroup);
    source_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    sourceLayout->addWidget(source_);
    left->addWidget(sourceGroup);
    AddControl(IdCommandSource, source_);

    auto* limiterGroup = new QGroupBox(QStringLiteral("Command Limiter"), this);
    limiterPlace_ = new QVBoxLayout(limiterGroup);
    // A hidden label stands in the layout so that the place has a registered control id; the
    // limiter page itself is added below it in OnInitialUpdate.
    auto* limiterPlace = new QLabel(limiterGroup);
    limiterPlace->hide();
    limiterPlace_->addWidget(limiterPlace);
    AddControl(IdLimiterPlace, limiterPlace);
    left->addWidget(limiterGroup);
    left->addStretch(1);

    // The source's pane goes under its caption; panes are children of the view, so that what
    // they tell their holder reaches it.
    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    caption_ = new QLabel(this);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    right->addWidget(caption_);
    AddControl(IdSourceFrame, caption_);
    place_ = new QVBoxLayout;
    right->addLayout(place_, 1);
    auto* placeholder = new QLabel(this);
    placeholder->hide();
    AddControl(IdSourcePlace, placeholder);

    RegisterControls({IdLoopConfiguration, IdCommandSource, IdGainSet0, IdGainSet1});
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // and selecting in code does not run these handlers. Code that wants their effect has to call
    // them, as OnLoopSelected does with OnSourceSelected.
    connect(loop_, &QComboBox::activated, this, [this] { OnLoopSelected(); });
    connect(source_, &QComboBox::activated, this, [this] { OnSourceSelected(); });
    connect(gainSet0_, &QRadioButton::clicked, this, [this] { OnGainSetClicked(0); });
    connect(gainSet1_, &QRadioButton::clicked, this, [this] { OnGainSetClicked(1); });
}

// The source pane is detached and deleted while this object is still whole. Left to Qt's deletion
// of child widgets, it would go after the members of this class were already destroyed.
CCommandSourceView::~CCommandSourceView()
{
    RemovePanes();
}

// The cast relies on OnInitialUpdate installing a DriveConfigEditor; any other editor type set on
// this view would break it. Callers test for null because a view without a session gets no editor.
DriveConfigEditor* CCommandSourceView::Editor() const
{
    return static_cast<DriveConfigEditor*>(GetEditor());
}

CCSConfigPane* CCommandSourceView::SourcePane() const
{
    return sourcePane_.data();
}

CCommandProfilerPropPage* CCommandSourceView::LimiterPage() const
{
    return limiterPage_.data();
}

mfcext::mvc::CJOVSetupPane* CCommandSourceView::InfoPane() const
{
    return infoPane_.data();
}

QString CCommandSourceView::SourceCaption() const
{
    return caption_->text();
}

// The order matters: the transfer groups are ensured before the model is read, the editor gets its
// configuration before it is initialized, and the limiter page gets its command before
// InitializePane.
void CCommandSourceView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        if (auto* transfers = session->GetTransferSet()) {
            transfers->EnsureTransfer(groups::kNetworkGroup);
            transfers->EnsureTransfer(groups::kDriveConfigurationGroup);
        }
        if (auto working = session->GetDriveModel1()) {
            // Plain pointers into the working model, handed on to the panes as well. They stay
            // valid only as long as that model keeps its configuration objects in place, so edits
            // are undone by assigning into them, not by replacing them.
            drive_ = &working->GetControl().driveConfiguration;
            command_ = &drive_->GetConfiguration(configuration_);
        }
        auto editor = std::make_unique<DriveConfigEditor>(*session);
        editor->SelectConfiguration(configuration_);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
        if (command_ != nullptr) {
            auto* page = new CCommandProfilerPropPage(*session, configuration_, this);
            page->SetCommandConfiguration(command_);
            page->SetEditTracker(this);
            limiterPlace_->addWidget(page);
            limiterPage_ = page;
            AddPane(page);
            page->InitializePane();
        }
    }
    // Left to the end so that the editor and the limiter page are in place when the base class
    // does its own first update.
    CJOVEditView::OnInitialUpdate();
}

void CCommandSourceView::InitView()
{
    SetHelpTopic(733, 712);
}

bool CCommandSourceView::IsControlEditable(int id)
{
    // Gain set 1 only where the drive has it.
    if (id == IdGainSet1)
        return drive_ != nullptr && drive_->GetFlag(1) != 0;
    return true;
}

// The text passes through ShownText first, so SourceCaption returns the converted caption and not
// necessarily the string given here.
void CCommandSourceView::SetCaption(const QString& caption)
{
    caption_->setText(ShownText(caption));
}

// Returns the source kind stored as the item's data, not the row. No selection counts as 0, the
// same value as the entry for no source.
int CCommandSourceView::SelectedSource() const
{
    return source_->currentIndex() >= 0 ? source_->currentData().toInt() : 0;
}

// Any value other than 1, or a missing editor, shows gain set 0. Checking a button in code does
// not emit clicked, so this does not write back to the editor.
void CCommandSourceView::ShowGainSet()
{
    int gainSet = 0;
    if (Editor() != nullptr)
        Editor()->getIntParam(DCE::GainSet, gainSet);
    (gainSet == 1 ? gainSet1_ : gainSet0_)->setChecked(true);
}

// Fills both combos before selecting in them, and selects before ShowSourceSetup, which reads the
// source from the combo. Without an editor or drive configuration just the base class part runs.
void CCommandSourceView::UpdateTitleAndControls()
{
    if (Editor() == nullptr || drive_ == nullptr) {
        CJOVEditView::UpdateTitleAndControls();
        return;
    }
    // Refreshing the controls must not make the form look edited, nor hide that it was, so the
    // mark is saved here and put back once everything is shown.
    const bool wasModified = IsMarkedModified();
    FillEnumCombo(DCE::LoopConfiguration, IdLoopConfiguration, 0);
    FillEnumCombo(DCE::CommandSource, IdCommandSource, 0);
    sourceValid_ = true;
    SelectEnumValue(DCE::LoopConfiguration, IdLoopConfiguration);
    SelectEnumValue(DCE::CommandSource, IdCommandSource);
    ShowSourceSetup();
    CJOVEditView::UpdateTitleAndControls();
    MarkModified(wasModified);
    int gainSet = 0;
    Editor()->getIntParam(DCE::GainSet, gainSet);
    // A configuration can hold gain set 1 although the drive's flag 1 says there is none. It is
    // moved to 0 and the user is told. This comes after the mark is put back, so a mark set by
    // this real change is kept.
    if (drive_->GetFlag(1) == 0 && gainSet != 0) {
        Editor()->setIntParam(DCE::GainSet, 0);
        mfcext::mvc::FormMessageBox(QStringLiteral("Switched to Gain Set 0"), QMessageBox::Ok, QMessageBox::NoIcon,
                                    QStringLiteral("Invalid Setting"));
    }
    ShowGainSet();
}

// For the sources without a setup pane, network and PVT: no pane would write slot 0 of the
// configuration, so it is done here.
void CCommandSourceView::TakeFixedSource(int sourceKind)
{
    if (command_ != nullptr)
        command_->SetSource(0, FixedSource(sourceKind));
}

void CCommandSourceView::ShowSourceSetup()
{
    // Starts out refused. Each path that accepts the source sets the flag at its end, so any early
    // return below leaves the form one that Validate turns down.
    sourceValid_ = false;
    auto* session = GetFormSession();
    auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    if (reference == nullptr || working == nullptr || command_ == nullptr)
        return;
    const auto& signals = working->GetDigital().GetSignalSet();
    const int network = reference->GetProtocol().network.GetType();
    // A network source with the following bit set is treated as encoder following, so it gets that
    // pane and its checks. Only this local value changes; the combo keeps its selection.
    int selected = SelectedSource();
    if (selected == kind::Network && command_->HasFeatureBit(kFollowingFeatureBit))
        selected = kind::Encoder;
    switch (selected) {
        case kind::AnalogInput:
            ShowSourceDialog(AI_Dialog_Sensor::kTemplateId, QStringLiteral("Analog Input Setup"));
            sourceValid_ = true;
            return;
        case kind::PWMAndDirection: {
            const QString caption = QStringLiteral("PWM && Direction Setup");
            // Both conditions must be met: index 16 with a PWM input passes, index 17 is refused
            // even if the signal exists.
            if (ProtocolIndexOf(session) > kLastPwmVersion || signals.FindSignal(signal::PWMInput, 0) == nullptr) {
                ShowMessagePane(caption, QStringLiteral("PWM && Direction is not supported by the drive."));
                return;
            }
            // On a conflict the list of resources is already on the screen and sourceValid_ is
            // false, so there is nothing left to do but return.
            if (CheckResourceConflicts(caption, kind::PWMAndDirection))
                return;
            ShowSourceDialog(CCSPWMAndDirectionDialog::kTemplateId, caption);
            sourceValid_ = true;
            return;
        }
        case kind::InterfaceInput:
            if (network == kNoInterfaceInputNetwork) {
                ShowMessagePane(QStringLiteral("Interface Input Setup"),
                                QStringLiteral("This command source is not supported by the drive."));
                return;
            }
            ShowSourceDialog(CCSInterfaceInputDialog::kTemplateId, QStringLiteral("Interface Input Setup"));
            sourceValid_ = true;
            return;
        case kind::StepAndDirection: {
            const QString caption = QStringLiteral("Step && Direction Setup");
            if (signals.FindSignal(signal::StepAndDirInput, 0) == nullptr) {
                ShowMessagePane(caption, QStringLiteral("Step && Direction is not supported by the drive."));
                return;
            }
            if (CheckResourceConflicts(caption, kind::StepAndDirection))
                return;
            ShowSourceDialog(CCSStepAndDirectionDialog::kTemplateId, caption);
            sourceValid_ = true;
            return;
        }
        case kind::Network:
            if (network == kNoChannelCommandNetwork) {
                ShowMessagePane(QStringLiteral("Communication Channel Setup"),
                                QStringLiteral("This command source is not supported by the drive."));
                return;
            }
            // ShowMessagePane clears sourceValid_, so the flag has to be set after it, not before.
            // The empty caption and text leave the setup area blank.
            TakeFixedSource(kind::Network);
            ShowMessagePane(QString(), QString());
            sourceValid_ = true;
            return;
        case kind::Encoder: {
            const QString caption = QStringLiteral("Encoder Following Setup");
            // The checks go from hardware to firmware to loop to conflicts, and the first that
            // fails decides the message the user sees.
            if (signals.FindSignal(signal::EncoderInput, 1) == nullptr) {
                ShowMessagePane(caption, QStringLiteral("Aux feedback is not available on this drive."));
                return;
            }
            if (working->GetDigital().GetFunctionality().IsDisabled(kEncoderFollowingFeature)) {
                ShowMessagePane(caption, QStringLiteral("Firmware does not support encoder following."));
                return;
            }
            if (!command_->IsPositionMode()) {
                ShowMessagePane(caption,
                                QStringLiteral("This command source requires the position loop\n to be enabled."));
                return;
            }
            if (CheckResourceConflicts(caption, kind::Encoder))
                return;
            ShowSourceDialog(CCSEncoderFollowingDialog::kTemplateId, caption);
            sourceValid_ = true;
            return;
        }
        case kind::PVT:
            if (working->GetDigital().GetFunctionality().IsDisabled(model::Feature::Pvt)) {
                ShowMessagePane(QStringLiteral("PVT Setup"), QStringLiteral("PVT is not supported by the drive."));
                return;
            }
            // Stricter than encoder following, which accepts whatever IsPositionMode accepts: PVT
            // needs exactly the position loop around the velocity loop.
            if (command_->GetMode() != model::OperatingMode::PositionOverVelocity) {
                ShowMessagePane(
                    QStringLiteral("PVT Setup"),
                    QStringLiteral("This command source requires the position\naround velocity loop to be enabled."));
                return;
            }
            TakeFixedSource(kind::PVT);
            ShowMessagePane(QString(), QString());
            sourceValid_ = true;
            return;
        default:
            // No source is a valid state: slot 0 is cleared and the form can be applied.
            command_->SetSource(0, ControlSource::NoSource());
            ShowMessagePane(QString(), QString());
            sourceValid_ = true;
            return;
    }
}

void CCommandSourceView::RemovePanes()
{
    // The pane leaves the view's list and is told so before it is deleted, so the view does not go
    // on addressing a dead pane. The pointers are not reset here; later null tests rely on them
    // noticing the deletion.
    if (sourcePane_ != nullptr) {
        RemovePane(sourcePane_);
        sourcePane_->OnDetached();
        delete sourcePane_.data();
    }
    // Message and conflict panes are not registered through AddPane, so deleting them is enough;
    // deleting null does nothing.
    delete infoPane_.data();
}

void CCommandSourceView::PlacePane(mfcext::mvc::CJOVSetupPane* pane)
{
    // A pane keeps the width its template gives it rather than spreading over a wide window.
    pane->setMaximumWidth(560);
    place_->addWidget(pane, 0, Qt::AlignLeft);
    pane->show();
}

// Puts the setup pane of the given template in place. It does not judge the source; the caller
// sets sourceValid_ afterwards.
void CCommandSourceView::ShowSourceDialog(int templateId, const QString& caption)
{
    // The same pane is kept rather than rebuilt, so repeated calls, for example from
    // UpdateTitleAndControls, do not discard what has been entered in it.
    if (sourcePane_ != nullptr && sourcePane_->GetTemplateId() == templateId) {
        SetCaption(caption);
        return;
    }
    // The analog input gives its input back before another source takes over.
    if (sourcePane_ != nullptr && sourcePane_->GetTemplateId() == AI_Dialog_Sensor::kTemplateId)
        sourcePane_->ReleaseSource();
    RemovePanes();
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    SetCaption(caption);
    // The pane is told which command it serves: configuration 0 takes the first command's use, any
    // other the second's.
    const int use = configuration_ == 0 ? AI_Dialog::kCommand0 : AI_Dialog::kCommand1;
    CCSConfigPane* pane = nullptr;
    switch (templateId) {
        case AI_Dialog_Sensor::kTemplateId: pane = new AI_Dialog_Sensor(*session, use, this); break;
        case CCSStepAndDirectionDialog::kTemplateId: pane = new CCSStepAndDirectionDialog(*session, this); break;
        case CCSPWMAndDirectionDialog::kTemplateId: pane = new CCSPWMAndDirectionDialog(*session, this); break;
        case CCSEncoderFollowingDialog::kTemplateId: pane = new CCSEncoderFollowingDialog(*session, this); break;
        case CCSInterfaceInputDialog::kTemplateId: {
            auto* inputs = new CCSInterfaceInputDialog(*session, this);
            inputs->SetMode(configuration_ == 0 ? CCSInterfaceInputDialog::kCommand0
                                                : CCSInterfaceInputDialog::kCommand1);
            pane = inputs;
            break;
        }
        default: ShowMessagePane(QString(), QString()); return;
    }
    // The pane gets both model pointers before it is shown and registered, so it already has its
    // data when AddPane makes it part of the view.
    pane->SetDriveConfiguration(drive_);
    pane->SetCommandConfiguration(command_);
    PlacePane(pane);
    sourcePane_ = pane;
    AddPane(pane);
}

void CCommandSourceView::ShowMessagePane(const QString& caption, const QString& text)
{
    // Cleared for every message, including the empty one; callers that accept the source set it
    // again after this call.
    sourceValid_ = false;
    RemovePanes();
    SetCaption(caption);
    auto* message = new CCSMessageDialog(this);
    message->SetText(text);
    PlacePane(message);
    infoPane_ = message;
}

// Returns true after showing a conflict pane, false when the source may be used. It collects the
// signals already taken, drops those the sources being replaced will free, and if none is left
// checks whether the source itself serves in another role.
bool CCommandSourceView::CheckResourceConflicts(const QString& caption, int sourceKind)
{
    sourceValid_ = false;
    auto* session = GetFormSession();
    auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    if (working == nullptr || drive_ == nullptr)
        return false;
    const auto& devices = working->GetElectrical().GetDeviceSet();
    std::vector<const model::digital::ControlSignal*> conflicts;
    // The list holds pointers, so this object must live as long as the list; it is therefore
    // declared outside the branch that adds it.
    model::digital::ControlSignal encoder2(signal::EncoderInput, 1);
    if (sourceKind == kind::Encoder) {
        if (devices.GetDevice(ControlSource(kind::Encoder, 1), model::DeviceSet::kDriveLevel) != nullptr)
            conflicts.push_back(&encoder2);
    } else if (sourceKind == kind::PWMAndDirection) {
        working->IsSignalFree(signal::PWMDirInput, 0, conflicts);
        model::DriveModel::UnbindSignals(conflicts, signal::PWMInput);
    } else if (sourceKind == kind::StepAndDirection) {
        working->IsSignalFree(signal::StepAndDirInput, 0, conflicts);
    }
    model::DriveModel::UnbindSignals(conflicts, signal::DigitalInput);
    // The sources being replaced free what they use.
    for (int configuration : {0, 1}) {
        // Configuration 1 frees signals only when flag 0 is set; otherwise its source is left out
        // of the reckoning.
        if (configuration == 1 && drive_->GetFlag(0) == 0)
            continue;
        if (auto* device = devices.GetDevice(drive_->GetConfiguration(configuration).GetSource(0), configuration))
            model::DriveModel::RemoveDeviceSignals(conflicts, *device);
    }
    // Names are copied out as text here, so the panes built below do not depend on the signal
    // pointers.
    std::vector<QString> names;
    for (const auto* conflict : conflicts)
        names.push_back(SignalName(*conflict));
    if (names.empty()) {
        // The source itself may serve in another role already.
        const ControlSource fixed = FixedSource(sourceKind);
        // The drive-level slots are searched first. If that gives nothing, slots 1 and up of both
        // configurations follow until the first match. Slot 0 is skipped because it holds the
        // command source that is being chosen here.
        int slot = drive_->FindSource(fixed, model::DeviceSet::kDriveLevel);
        for (int configuration : {0, 1}) {
            for (int other = 1; other < model::CommandConfiguration::kSourceCount && slot == kNotFound; ++other)
                if (drive_->GetConfiguration(configuration).SourceEquals(other, fixed))
                    slot = other;
        }
        if (slot == kNotFound)
            return false;
        names.push_back(SourceName(fixed, slot));
    }
    RemovePanes();
    SetCaption(caption);
    auto* conflict = new CCSResourceConflictDialog(this);
    for (const QString& name : names)
        conflict->AddResource(name);
    // The names are added first, so that the pane has its full list when it is initialized.
    conflict->InitializePane();
    PlacePane(conflict);
    infoPane_ = conflict;
    return true;
}

void CCommandSourceView::OnSourceSelected()
{
    DriveConfigEditor* editor = Editor();
    if (editor == nullptr || command_ == nullptr)
        return;
    // The previous source comes from the editor, since the combo already shows the new one. The
    // early return needs an open setup pane, so choosing the same source again after a refusal
    // runs all the checks anew.
    int old = 0;
    editor->getEnumParam(DCE::CommandSource, old);
    const int chosen = SelectedSource();
    if (old == chosen && sourcePane_ != nullptr && chosen != 0)
        return;
    // The device of the source given up leaves the working copy.
    if (auto working = GetFormSession()->GetDriveModel1()) {
        // The device is looked up through slot 0, so this must happen before that slot is released
        // or cleared below.
        auto& devices = working->GetElectrical().GetDeviceSet();
        if (const auto* device = devices.GetDevice(command_->GetSource(0), configuration_))
            devices.TakeDevice(device, configuration_);
    }
    // An open pane gives back its own source; network, PVT or a refused source has no pane, so
    // slot 0 is cleared directly.
    if (sourcePane_ != nullptr)
        sourcePane_->ReleaseSource();
    else
        command_->SetSource(0, ControlSource::NoSource());
    OnEnumSelChange(DCE::CommandSource, IdCommandSource);
    // Marks the form even if the editor already held no source, since the early return above does
    // not cover kind 0.
    if (chosen == 0)
        editor->setModified(true);
    ShowSourceSetup();
}

// Refuses a loop whose feedback is missing, then gives up the source under the old loop, changes
// the loop, and resets the limiter to suit it.
void CCommandSourceView::OnLoopSelected()
{
    DriveConfigEditor* editor = Editor();
    if (editor == nullptr || drive_ == nullptr)
        return;
    const QString text = loop_->currentText();
    // The loop is recognised by its displayed text: "Velocity" exactly, or any text starting with
    // "Position". Rewording the entries would silently skip the check. Other loops pass without
    // one.
    const bool velocity = text == QStringLiteral("Velocity");
    const bool position = text.startsWith(QStringLiteral("Position"));
    // Control source slot 4 serves the velocity loop and slot 3 the position loop. Choosing
    // "Velocity" with kind None in slot 4 brings the message.
    const int slot = velocity ? 4 : 3;
    if ((velocity || position) && drive_->GetControlSource(slot).GetKind() == kind::None) {
        mfcext::mvc::FormMessageBox(
            velocity
                ? QStringLiteral("The loop configuration selection is invalid since the velocity loop is disabled.")
                : QStringLiteral("The loop configuration selection is invalid since the position loop is disabled."),
            QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Invalid loop configuration"));
        // The editor has not yet taken the new loop, so selecting from it puts the combo back to
        // the previous one.
        SelectEnumValue(DCE::LoopConfiguration, IdLoopConfiguration);
        return;
    }
    // A new loop takes no command until one is chosen for it.
    const int none = source_->findData(0);
    if (none >= 0)
        source_->setCurrentIndex(none);
    // Called by hand because setCurrentIndex does not emit activated. It runs before the loop
    // changes, so the old source is released while its old loop is still set.
    OnSourceSelected();
    OnEnumSelChange(DCE::LoopConfiguration, IdLoopConfiguration);
    // Another loop takes another limiter: the new loop starts without one.
    if (limiterPage_ != nullptr)
        limiterPage_->ResetFromConfiguration();
    SelectEnumValue(DCE::LoopConfiguration, IdLoopConfiguration);
    SelectEnumValue(DCE::CommandSource, IdCommandSource);
    // Runs once more because the encoder following and PVT checks depend on the mode, which the
    // new loop may have changed.
    ShowSourceSetup();
}

// Writes only a real change, so clicking the button that is already selected does not touch the
// editor.
void CCommandSourceView::OnGainSetClicked(int gainSet)
{
    int present = 0;
    if (Editor() != nullptr && Editor()->getIntParam(DCE::GainSet, present) && present != gainSet)
        Editor()->setIntParam(DCE::GainSet, gainSet);
}

// The source must have been accepted by ShowSourceSetup; after that the result of NotifyChanged
// decides. Without a transfer set there is nothing to ask and the form passes.
bool CCommandSourceView::Validate()
{
    if (!sourceValid_) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("The configured command source is invalid.  Please check the command source settings."),
            QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Invalid Command Source"));
        SetLastApplySucceeded(false);
        return false;
    }
    auto* transfers = GetFormSession() != nullptr ? GetFormSession()->GetTransferSet() : nullptr;
    return transfers == nullptr || transfers->NotifyChanged(groups::kDriveConfigurationGroup);
}

void CCommandSourceView::Apply()
{
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    if (transfers == nullptr || command_ == nullptr)
        return;
    // Without a setup pane no following settings apply, so both feature bits are cleared. Network
    // and PVT keep their source, as they work without a pane; any other kind left in slot 0
    // becomes no source.
    if (sourcePane_ == nullptr) {
        command_->SetFeatureBit(kFollowingFeatureBit, false);
        command_->SetFeatureBit(0, false);
        const int present = command_->GetSource(0).GetKind();
        if (present != kind::Network && present != kind::PVT)
            command_->SetSource(0, ControlSource::NoSource());
    }
    auto reference = session->GetDriveModel0();
    // Taken by value before the write, so it still holds the drive's former source when the kinds
    // are compared afterwards.
    const ControlSource before =
        reference->GetControl().driveConfiguration.GetConfiguration(configuration_).GetSource(0);
    const int nowKind = command_->GetSource(0).GetKind();
    auto plan = mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup);
    if (!mfcext::mvc::FormTransaction(*session).Apply(plan).Succeeded()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to Apply Drive Configuration."), QMessageBox::Ok,
                                    QMessageBox::NoIcon, QStringLiteral("Apply Failed"));
        SetLastApplySucceeded(false);
        // Set before UpdateTitleAndControls, which saves and restores the mark, so the form stays
        // modified after the failed write.
        MarkModified(true);
        // The drive's own configuration is shown again.
        transfers->ExchangeTransfer(groups::kDriveConfigurationGroup, true);
        transfers->TransferFromCache(groups::kDriveConfigurationGroup, 0);
        transfers->SyncTransfer(groups::kDriveConfigurationGroup);
        UpdateTitleAndControls();
        return;
    }
    // The source given up lets go of its settings in the drive too.
    if (before.GetKind() != nowKind)
        transfers->SourceTransferToCache(&before);
    // Copied only once the write has succeeded, so that after a failure the reference model still
    // holds the old devices and DropEdits can restore from them.
    reference->GetElectrical().GetDeviceSet() = session->GetDriveModel1()->GetElectrical().GetDeviceSet();
    // The limits after the configuration that says which limiter they belong to.
    if (limiterPage_ != nullptr && !limiterPage_->ApplyEditor()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Apply Changes Failed."), QMessageBox::Ok, QMessageBox::NoIcon,
                                    QStringLiteral("Apply Failed"));
        // The configuration has already been written at this point and is not taken back; the form
        // stays modified so that the limits can be applied again.
        SetLastApplySucceeded(false);
        MarkModified(true);
    }
}

// Assigns the reference configuration into the existing working object, so command_ and the
// pointers held by panes remain valid. The device set is restored with it, since source changes
// remove devices from it.
void CCommandSourceView::DropEdits()
{
    auto* session = GetFormSession();
    if (session != nullptr && command_ != nullptr) {
        auto reference = session->GetDriveModel0();
        const auto& kept = reference->GetControl().driveConfiguration.GetConfiguration(configuration_);
        if (kept.GetMode() != command_->GetMode())
            command_->SetMode(kept.GetMode());
        *command_ = kept;
        session->GetDriveModel1()->GetElectrical().GetDeviceSet() = reference->GetElectrical().GetDeviceSet();
    }
    CJOVEditView::DropEdits();
    // Comes last, so that a mark set by the steps above does not survive.
    MarkModified(false);
}

void CCommandSourceView::OnPanesReverted()
{
    // Must run before the limiter page is reset, because the page reads the configuration that is
    // restored here.
    DropEdits();
    // The configuration kept brings its own limiter back.
    if (limiterPage_ != nullptr)
        limiterPage_->ResetFromConfiguration();
}

// Takes the panes out of the view's list without deleting them; the source pane is deleted by
// RemovePanes, and the limiter page goes with the widget tree.
void CCommandSourceView::OnPanesDetached()
{
    if (sourcePane_ != nullptr)
        RemovePane(sourcePane_);
    if (limiterPage_ != nullptr)
        RemovePane(limiterPage_);
}

}  // namespace jov::setup::qor
