/*
 * Lets the engineer choose the device that measures the velocity loop and the one that measures
 * the position loop, and hosts the settings pane of each. A choice runs through OnSourceChanged,
 * which updates the editor or the working model, then through RebuildPanes, CreateSidePane and
 * LayoutPanes, which may fold both sides into one pane. Both sides share the same code and small
 * arrays, with 1 - side as the other loop. Validate has to run before Apply, because it records
 * the source conflict on which Apply refuses. Records of released analog inputs are cleared only
 * after an apply has succeeded.
 */
#include "gui/motor/CFeedbackView.h"

#include "config/cache/ConfigVersion.h"
#include "config/capability/CapabilityDescriptor.h"
#include "control/resources/HostResources.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/FeedbackEditor.h"
#include "gui/motor/GroupWriteFailure.h"
#include "model/DriveModel.h"
#include "model/control/DriveLevelSources.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace config = motion::drive::config;
namespace SourceKind = model::control::SourceKind;
using FE = FeedbackEditor;

// Gives null without a session or without resources for its controller, so callers that can run
// that early test the result.
const config::ConfigVersion* FeedbackVersionOf(mfcext::mvc::IFormSession* session)
{
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    return resources != nullptr ? resources->GetConfigVersion() : nullptr;
}

// The error's text closed by one full stop (a text that ends in one is not given another).
QString ErrorText(const std::exception& error)
{
    // An exception with an empty text still gives the message box something to show: "Unknown
    // exception."
    QString text = error.what()[0] != '\0' ? QString::fromUtf8(error.what()) : QStringLiteral("Unknown exception");
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

// The port code of a kind whose sources must all use one of the two ports.
constexpr int kOnePortForAllSources = 4;

// The size of one count of each loop's feedback as the drive holds it: the counts the drive keeps
// its position and velocity settings in, also before a loop has a source of its own.
std::array<double, 2> LoopCountSizes(const model::DriveModel* drive)
{
    std::array<double, 2> sizes{};
    if (drive == nullptr)
        return sizes;
    const int slots[] = {model::kPositionFeedbackSource, model::kVelocityFeedbackSource};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double size = drive->GetSourceScale(slots[i], model::DriveModel::kDriveLevel);
        // 0 stands for an unknown size. A scale that is infinite, not a number, zero or negative
        // ends up here, and CountSizeChanged then leaves that loop out.
        sizes[i] = std::isfinite(size) && size > 0.0 ? size : 0.0;
    }
    return sizes;
}

// Whether a loop's counts have another size now.
bool CountSizeChanged(const std::array<double, 2>& before, const std::array<double, 2>& after)
{
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] > 0.0 && after[i] > 0.0 && std::fabs(after[i] - before[i]) > 1e-9 * before[i])
            return true;
    return false;
}

// A list that is brought up to date each time it drops down.
class RefillingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // The hook runs before the base class opens the list, so the popup already shows the new
        // entries.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

}  // namespace

// One row of control ids, model slot, editor parameter and name for each loop, so that the rest of
// the view is written once and takes the side as an argument.
struct CFeedbackView::SideInfo {
    int combo;
    int direction;
    int place;
    int sameAs;  // the text shown on this side when the other side's pane serves both
    int unassigned;
    int slot;
    int param;
    int use;  // of an analog-input pane
    const char* name;
};

const CFeedbackView::SideInfo& CFeedbackView::Info(int side) const
{
    // The rows must stay in the order of kVelocity and kPosition, since the side is the index and
    // is not checked. Each sameAs id names the label on the row's own side, which is why the
    // velocity row holds the "same as position" one.
    static const SideInfo sides[] = {
        {IdVelocitySource, IdVelocityDirection, IdVelocityPlace, IdSameAsPosition, IdVelocityUnassigned,
         model::kVelocityFeedbackSource, FE::kVelocitySource, AI_Dialog::kVelocityFeedback, "Velocity"},
        {IdPositionSource, IdPositionDirection, IdPositionPlace, IdSameAsVelocity, IdPositionUnassigned,
         model::kPositionFeedbackSource, FE::kPositionSource, AI_Dialog::kPositionFeedback, "Position"}};
    return sides[side];
}

// Builds both columns empty: the lists are filled and the panes made in OnInitialUpdate, once
// there is an editor. The place widget gets its layout here because CreateSidePane adds the pane
// to it.
CFeedbackView::CFeedbackView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Loop Feedback"));
    auto* outer = new QHBoxLayout(this);
    for (int side : {kVelocity, kPosition}) {
        const SideInfo& info = Info(side);
        auto* column = new QVBoxLayout;
        auto* source = new QGroupBox(QStringLiteral("%1 Feedback Source").arg(QString::fromLatin1(info.name)), this);
        auto* form = new QFormLayout(source);
        combos_[side] = new RefillingCombo(source);
        combos_[side]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto* direction = new QComboBox(source);
        form->addRow(QStringLiteral("&Source:"), combos_[side]);
        form->addRow(QStringLiteral("Feedback &Direction:"), direction);
        column->addWidget(source);
        auto* settings =
            new QGroupBox(QStringLiteral("%1 Feedback Settings").arg(QString::fromLatin1(info.name)), this);
        auto* settingsLayout = new QVBoxLayout(settings);
        auto* place = new QWidget(settings);
        (new QVBoxLayout(place))->setContentsMargins(0, 0, 0, 0);
        auto* sameAs = new QLabel(side == kVelocity ? QStringLiteral("Same as position feedback.")
                                                    : QStringLiteral("Same as velocity feedback."),
                                  settings);
        sameAs->hide();
        unassigned_[side] = new QLabel(settings);
        unassigned_[side]->setWordWrap(true);
        unassigned_[side]->hide();
        settingsLayout->addWidget(unassigned_[side]);
        settingsLayout->addWidget(sameAs);
        settingsLayout->addWidget(place);
        settingsLayout->addStretch(1);
        column->addWidget(settings, 1);
        outer->addLayout(column);
        AddControl(info.combo, combos_[side]);
        AddControl(info.direction, direction);
        AddControl(info.place, place);
        AddControl(info.sameAs, sameAs);
        AddControl(info.unassigned, unassigned_[side]);
        // The activated signal comes from the user's choice and not from setCurrentIndex, so the
        // code can select entries without starting another change. The exception is caught here
        // because it must not leave a slot into Qt's event loop.
        connect(combos_[side], &QComboBox::activated, this, [this, side] {
            try {
                OnSourceChanged(side);
            } catch (const std::exception& error) {
                mfcext::mvc::FormMessageBox(QStringLiteral("Changing %1 Feedback Source failed.\n\nError: %2")
                                                .arg(QString::fromLatin1(Info(side).name), ErrorText(error)),
                                            QMessageBox::Ok, QMessageBox::Critical);
                RestoreChoice(side);
            }
        });
        if (side == kVelocity) {
            // Whether the Halls serve the velocity loop follows the commutation, which the Motor
            // form may have changed meanwhile: the list is made again, its choice kept.
            static_cast<RefillingCombo*>(combos_[side])->beforePopup = [this] {
                if (Editor() == nullptr)
                    return;
                const QVariant chosen = combos_[kVelocity]->currentData();
                FillEnumCombo(FE::kVelocitySource, IdVelocitySource, 0);
                const int index = combos_[kVelocity]->findData(chosen);
                // When the refreshed list no longer offers the choice, findData gives -1 and the
                // list shows no selection. lastIndex_ follows, as an index into the old list could
                // now mean another device.
                combos_[kVelocity]->setCurrentIndex(index);
                lastIndex_[kVelocity] = index;
            };
        }
        connect(direction, &QComboBox::activated, this, [this, side] {
            OnEnumSelChange(side == kVelocity ? FE::kVelocityDirection : FE::kPositionDirection, Info(side).direction);
        });
    }
    outer->addStretch(1);
    RegisterControls({IdVelocitySource, IdPositionSource, IdVelocityDirection, IdPositionDirection});
}

CFeedbackView::~CFeedbackView()
{
    // The panes go while the view's members still exist. Left to Qt's deletion of child widgets,
    // they would outlive those members and could not be taken out of the base class's list in
    // time.
    DestroyPane(kVelocity);
    DestroyPane(kPosition);
}

FeedbackEditor* CFeedbackView::Editor() const
{
    // The cast is unchecked and relies on OnInitialUpdate having set a FeedbackEditor. Code that
    // can run earlier, such as the refill of the velocity list, tests for null.
    return static_cast<FeedbackEditor*>(GetEditor());
}

mfcext::mvc::CJOVSetupPane* CFeedbackView::SidePane(int side) const
{
    return panes_[side];
}

void CFeedbackView::InitView()
{
    SetHelpTopic(752, 712);
}

void CFeedbackView::OnInitialUpdate()
{
    // While this is set, OnSourceChanged builds the panes without marking the form modified and
    // without committing an encoder pane again, since nothing has been edited yet.
    initialising_ = true;
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<FeedbackEditor>(*session);
        editor->initialize();
        // Once the editor has made the feedback's transfers: before them no loop has its counts.
        countSizes_ = LoopCountSizes(session->GetDriveModel0().get());
        editor->setListener(this);
        SetEditor(std::move(editor));
        // The lists are filled before the values are selected, as an entry can be selected only
        // once it is in the list.
        FillEnumCombo(FE::kVelocitySource, IdVelocitySource, 0);
        FillEnumCombo(FE::kPositionSource, IdPositionSource, 0);
        FillEnumCombo(FE::kPositionDirection, IdPositionDirection, 0);
        FillEnumCombo(FE::kVelocityDirection, IdVelocityDirection, 0);
        for (const auto& [id, control] : {std::pair{int(FE::kVelocityDirection), int(IdVelocityDirection)},
                                          std::pair{int(FE::kPositionDirection), int(IdPositionDirection)},
                                          std::pair{int(FE::kVelocitySource), int(IdVelocitySource)},
                                          std::pair{int(FE::kPositionSource), int(IdPositionSource)}})
            SelectEnumValue(id, control);
        const auto* version = FeedbackVersionOf(session);
        try {
            // Velocity comes first, and this decides where shared settings appear. With one
            // encoder on one port for both loops, the second pass makes both panes again and
            // removes the position one, so the settings stand under velocity and the position side
            // shows its "same as" label.
            for (int side : {kVelocity, kPosition}) {
                if (version == nullptr || version->FindCapability(SelectedCapability(side)) == nullptr) {
                    ShowUnassigned(side);
                    continue;
                }
                OnSourceChanged(side);
                lastIndex_[side] = combos_[side]->currentIndex();
            }
        } catch (const std::exception& error) {
            mfcext::mvc::FormMessageBox(
                QStringLiteral("View initializing failed.\n\nError: \n%1").arg(ErrorText(error)), QMessageBox::Ok,
                QMessageBox::Critical);
        }
    }
    initialising_ = false;
    CJOVEditView::OnInitialUpdate();
    setWindowTitle(QStringLiteral("Loop Feedback"));
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Loop Feedback"));
}

// Tells apart two reasons for an empty side: the list has devices but none is assigned, or there
// is nothing to choose from. In the second case the list is disabled as well.
void CFeedbackView::ShowUnassigned(int side)
{
    const QString loop = QString::fromLatin1(Info(side).name).toLower();
    const bool offered = combos_[side]->count() > 0;
    unassigned_[side]->setText(
        offered ? QStringLiteral("No feedback is assigned to the %1 loop. Choose the device that measures it from "
                                 "the Source list.")
                      .arg(loop)
                : QStringLiteral("The drive reports no feedback device that can serve the %1 loop.").arg(loop));
    unassigned_[side]->show();
    combos_[side]->setEnabled(offered);
}

// The entries carry capability ids as their data. With nothing selected the result is -1, which
// Validate and RebuildPanes read as no choice.
int CFeedbackView::SelectedCapability(int side) const
{
    return combos_[side]->currentIndex() >= 0 ? combos_[side]->currentData().toInt() : -1;
}

// Brings the editor, the working configuration and the panes in line with the list's current
// entry. It throws when the entry has no capability or the editor refuses it; the slot in the
// constructor reports that and calls RestoreChoice. The same path serves the first display, a
// user's choice and the return to an earlier one.
void CFeedbackView::OnSourceChanged(int side)
{
    auto* session = GetFormSession();
    const auto* version = FeedbackVersionOf(session);
    const auto* capability = version != nullptr ? version->FindCapability(SelectedCapability(side)) : nullptr;
    if (capability == nullptr || Editor() == nullptr)
        throw std::invalid_argument("Invalid project: Loop Feedback is not assigned.");
    unassigned_[side]->hide();
    const SideInfo& info = Info(side);
    const int kind = capability->GetKind();
    // This needs both the previous kind and the previous pane, so it comes before lastKind_ is
    // overwritten and before RebuildPanes deletes the pane.
    if (lastKind_[side] == config::kDeviceAnalogInput && kind != config::kDeviceAnalogInput)
        ReleaseAnalogInput(side);
    lastKind_[side] = kind;
    auto& configuration = session->GetDriveModel1()->GetControl().driveConfiguration;
    if (kind == config::kDeviceHalls) {
        Editor()->SetCapabilityId(info.param, capability->GetId());
        // Halls have no pane that could write the source, so it is set here. Channel 1 becomes
        // index 0 and any other channel index 1.
        configuration.SetControlSource(info.slot, model::control::ControlSource(SourceKind::CommutationSensor,
                                                                                capability->GetChannel() == 1 ? 0 : 1));
    } else if (kind == config::kDeviceAnalogInput || kind == config::kDeviceNetworkInterface) {
        Editor()->SetCapabilityId(info.param, capability->GetId());
    } else {
        if (kind == config::kDeviceIncremental && capability->GetChannel() == 2) {
            // Either of the two command configurations may already use the encoder on channel 2 as
            // its source. The choice is then turned down with a message, the list goes back to the
            // editor's value, and the panes stay as they are.
            for (int command : {0, 1}) {
                if (configuration.GetConfiguration(command).GetSource(0).GetKind() == SourceKind::Encoder) {
                    mfcext::mvc::FormMessageBox(
                        QStringLiteral("Selected feedback is already in use as the command source."), QMessageBox::Ok,
                        QMessageBox::Warning, QStringLiteral("Select Feedback"));
                    SelectEnumValue(info.param, info.combo);
                    return;
                }
            }
        }
        OnEnumSelChange(info.param, info.combo);
        int accepted = -1;
        // The editor is read back because it may keep its old value. If id 7 was chosen and the
        // editor still holds 3, the exception leads to the error message and the return to the
        // earlier choice.
        if (!Editor()->getEnumParam(info.param, accepted) || accepted != capability->GetId())
            throw std::runtime_error("the drive configuration refused " + capability->GetDisplayName());
        // Taking a new device reads every feedback device's settings from the cache again: the
        // other loop's encoder on its own port gets what its pane holds, not yet applied, again,
        // before the panes are made anew.
        const auto* velocity = CapabilityForSlot(*version, *session->GetDriveModel1(), model::kVelocityFeedbackSource);
        const auto* position = CapabilityForSlot(*version, *session->GetDriveModel1(), model::kPositionFeedbackSource);
        // Recommitting matters only for two loops on different channels; on one channel both loops
        // use the same device, whose new settings must not be overwritten by the old pane. The
        // channels are taken from the working model, which the editor has just updated.
        if (!initialising_ && velocity != nullptr && position != nullptr &&
            velocity->GetChannel() != position->GetChannel()) {
            if (auto* other = qobject_cast<CIncrementalEncoderPane*>(panes_[1 - side].data()))
                other->Recommit();
        }
        RebuildPanes(side);
        if (!initialising_)
            MarkModified(true);
        lastIndex_[side] = combos_[side]->currentIndex();
        return;
    }
    if (!initialising_)
        MarkModified(true);
    RebuildPanes(side);
    lastIndex_[side] = combos_[side]->currentIndex();
}

// Goes back to the last entry that worked: if entry 2 was in use and entry 4 failed, entry 2 is
// selected and applied again. Without a usable earlier entry, or when it is already the current
// one, the list just shows what the editor holds.
void CFeedbackView::RestoreChoice(int side)
{
    const int index = lastIndex_[side];
    if (index < 0 || index >= combos_[side]->count() || index == combos_[side]->currentIndex()) {
        SelectEnumValue(Info(side).param, Info(side).combo);
        return;
    }
    combos_[side]->setCurrentIndex(index);
    try {
        // Selecting the entry sends no activated signal, so the change has to be run by hand to
        // restore the configuration and the pane.
        OnSourceChanged(side);
    } catch (const std::exception&) {
        // The first failure is what the engineer was told; the editor keeps what it last accepted.
        SelectEnumValue(Info(side).param, Info(side).combo);
    }
}

// Gives up the input that the side's pane holds, in the working model only. The record in the
// drive is just marked here, and ClearReleasedRecords deals with it after a successful apply.
// Panes without a releasable source are left alone.
void CFeedbackView::ReleaseAnalogInput(int side)
{
    auto* input = qobject_cast<CCSConfigPane*>(panes_[side].data());
    if (input == nullptr)
        return;
    input->ReleaseSource();
    auto* analog = qobject_cast<AI_Dialog_Feedback*>(input);
    if (analog == nullptr)
        return;
    auto working = GetFormSession()->GetDriveModel1();
    if (const model::Device* entry = model::FindDeviceEntry(*working, analog->SelectedType(), analog->SelectedInput()))
        model::RemoveAnalogFeedbackDevice(*working, entry);
    releasedRecord_[side] = true;
    // The other side may also show an analog pane, and its captions have to follow the removed
    // device.
    RefreshInputCaptions();
}

void CFeedbackView::RefreshInputCaptions()
{
    for (int side : {kVelocity, kPosition}) {
        if (auto* analog = qobject_cast<AI_Dialog_Feedback*>(panes_[side].data()))
            analog->RefreshCaptions();
    }
}

void CFeedbackView::ClearReleasedRecords()
{
    for (int side : {kVelocity, kPosition}) {
        // Only once the drive took the new feedback: a discarded change leaves the record alone.
        if (std::exchange(releasedRecord_[side], false) && lastKind_[side] != config::kDeviceAnalogInput)
            ClearFeedbackDeviceRecord(GetFormSession()->GetDriveController(), side == kPosition);
    }
}

void CFeedbackView::DiscardChanges()
{
    // A mark left over from a discarded change would make a later apply clear a record that is
    // still in use.
    releasedRecord_[kVelocity] = releasedRecord_[kPosition] = false;
    CJOVEditView::DiscardChanges();
}

// Passes an analog pane's new input and type to the analog pane of the other loop. The captions
// are refreshed even when only one side has such a pane.
bool CFeedbackView::event(QEvent* event)
{
    if (static_cast<int>(event->type()) != mfcext::mvc::kAlignFeedbackEvent)
        return CJOVEditView::event(event);
    // An analog feedback pane chose its input or type: the other side's analog pane learns them.
    const int from =
        static_cast<mfcext::mvc::FormEvent*>(event)->WParam() == AI_Dialog::kVelocityFeedback ? kVelocity : kPosition;
    auto* sender = qobject_cast<AI_Dialog_Feedback*>(panes_[from].data());
    auto* other = qobject_cast<AI_Dialog_Feedback*>(panes_[1 - from].data());
    // The other pane's answer comes back here: it is not passed on again.
    if (sender != nullptr && other != nullptr && !std::exchange(aligning_, true)) {
        other->SetOtherFeedback(sender->SelectedInput(), sender->SelectedType());
        aligning_ = false;
    }
    RefreshInputCaptions();
    return true;
}

// The pane leaves the base class's list before it is deleted, so that list never holds a dead
// pointer. The deletion is immediate, which leaves the place empty for the next pane. A side
// without a pane is no error.
void CFeedbackView::DestroyPane(int side)
{
    if (panes_[side] == nullptr)
        return;
    RemovePane(panes_[side]);
    delete panes_[side].data();
    panes_[side] = nullptr;
}

void CFeedbackView::RebuildPanes(int side)
{
    const int other = 1 - side;
    const auto* version = FeedbackVersionOf(GetFormSession());
    const auto* mine = version->FindCapability(SelectedCapability(side));
    const auto* theirs = version->FindCapability(SelectedCapability(other));
    // Two different kinds make both panes new. Otherwise only this side's pane goes, and the other
    // keeps the edits that are not yet applied.
    if (mine != nullptr && theirs != nullptr && mine->GetKind() != theirs->GetKind()) {
        DestroyPane(kVelocity);
        DestroyPane(kPosition);
    } else {
        DestroyPane(side);
    }
    CreateSidePane(side);
    // The other side can be empty because it was sharing this side's settings. Once this side
    // moves to another device, the other loop needs its own pane back.
    if (panes_[other] == nullptr && SelectedCapability(other) >= 0)
        CreateSidePane(other);
    LayoutPanes(side);
}

// Makes the pane that fits the selected capability and puts it into the side's place. Some choices
// leave the side without a pane: Halls, a slot without a feedback device, and a serial interface
// for which no pane is returned. Callers therefore have to expect a null entry in panes_.
void CFeedbackView::CreateSidePane(int side)
{
    auto* session = GetFormSession();
    const auto* capability = FeedbackVersionOf(session)->FindCapability(SelectedCapability(side));
    if (capability == nullptr)
        throw std::runtime_error(std::string("Cannot create ") + Info(side).name + " Feedback pane.");
    DestroyPane(side);
    const SideInfo& info = Info(side);
    QWidget* place = Control(info.place);
    mfcext::mvc::CJOVSetupPane* pane = nullptr;
    const int kind = capability->GetKind();
    if (kind == config::kDeviceHalls) {
        return;
    } else if (kind == config::kDeviceNetworkInterface) {
        auto* input = new CCSInterfaceInputDialog(*session, place);
        input->SetMode(side == kVelocity ? CCSInterfaceInputDialog::kVelocityFeedback
                                         : CCSInterfaceInputDialog::kPositionFeedback);
        input->SetDriveConfiguration(&session->GetDriveModel1()->GetControl().driveConfiguration);
        pane = input;
    } else if (kind == config::kDeviceAnalogInput) {
        // A new analog pane is told what the other loop already uses; -1 and 0 are passed when
        // there is no analog pane on the other side.
        auto* other = qobject_cast<AI_Dialog_Feedback*>(panes_[1 - side].data());
        pane = new AI_Dialog_Feedback(*session, info.use, other != nullptr ? other->SelectedInput() : -1,
                                      other != nullptr ? other->SelectedType() : 0, place);
    } else {
        const auto* device = dynamic_cast<const model::Device_Feedback*>(
            session->GetDriveModel1()->GetDevice(info.slot, model::DriveModel::kDriveLevel));
        if (device == nullptr)
            return;
        if (device->GetSubtype() == model::Device_Feedback::kIncremental) {
            auto* encoder = new CIncrementalEncoderPane(*session, info.slot, place);
            encoder->DisablePolarity();
            pane = encoder;
        } else {
            const bool linear = session->GetDriveModel1()->GetElectrical().GetMotor().linear == 1;
            CSerialEncoderPane* serial =
                SerialEncoderPane(*session, linear, device->GetInterfaceType(), info.slot, place);
            if (serial == nullptr)
                return;
            serial->DisablePolarity();
            pane = serial;
        }
    }
    // The edit tracker is set before the pane is initialised. panes_ takes the pane last, so an
    // align event handled during InitializePane finds no sender for this side and does not reach
    // the other pane.
    pane->SetEditTracker(this);
    place->layout()->addWidget(pane);
    AddPane(pane);
    pane->InitializePane();
    pane->show();
    panes_[side] = pane;
}

// Decides whether two panes are one too many. Both stay when an analog input is involved, when the
// channel is 0 or when the channels differ. Both labels are hidden first, so one from an earlier
// choice cannot remain.
void CFeedbackView::LayoutPanes(int side)
{
    const int other = 1 - side;
    Control(IdSameAsPosition)->hide();
    Control(IdSameAsVelocity)->hide();
    const auto* version = FeedbackVersionOf(GetFormSession());
    const auto* mine = version->FindCapability(SelectedCapability(side));
    const auto* theirs = version->FindCapability(SelectedCapability(other));
    if (mine == nullptr || theirs == nullptr || panes_[side] == nullptr || panes_[other] == nullptr)
        return;
    if (mine->GetKind() == config::kDeviceAnalogInput || theirs->GetKind() == config::kDeviceAnalogInput ||
        mine->GetChannel() == 0 || mine->GetChannel() != theirs->GetChannel())
        return;
    if (mine->GetKind() == theirs->GetKind()) {
        // One encoder on one port serves both loops: its settings are shown once, on the side
        // chosen first.
        DestroyPane(side);
        Control(Info(side).sameAs)->show();
        return;
    }
    // A port holds one device: the other loop now uses the one just chosen on it.
    DestroyPane(other);
    // The editor is set before the list, since SelectEnumValue shows the editor's value. If
    // velocity used an incremental encoder on channel 2 and position now takes a serial one there,
    // velocity moves to the serial encoder too and shows "Same as position feedback."
    Editor()->SetCapabilityId(Info(other).param, mine->GetId());
    SelectEnumValue(Info(other).param, Info(other).combo);
    lastKind_[other] = mine->GetKind();
    lastIndex_[other] = combos_[other]->currentIndex();
    Control(Info(other).sameAs)->show();
}

// Checks the kinds whose sources must share one port, with the motor feedback included. Both loops
// need a valid choice, as their capabilities are used without a null test; Validate makes sure of
// a selection first.
bool CFeedbackView::PortRuleHolds() const
{
    auto* session = GetFormSession();
    const auto* version = FeedbackVersionOf(session);
    const auto* velocity = version->FindCapability(SelectedCapability(kVelocity));
    const auto* position = version->FindCapability(SelectedCapability(kPosition));
    const auto* motor = CapabilityForSlot(*version, *session->GetDriveModel1(), kMotorFeedbackSlot);
    const auto onePort = [version](const config::CapabilityDescriptor& capability) {
        return version->GetCapabilities().GetDeviceCount(capability.GetKind()) == kOnePortForAllSources;
    };
    // Sources of one kind share the port.
    const auto samePort = [](const config::CapabilityDescriptor& a, const config::CapabilityDescriptor* b) {
        return b == nullptr || a.GetKind() != b->GetKind() || a.GetChannel() == b->GetChannel();
    };
    // If velocity is on channel 1 and the motor uses the same kind on channel 2, the rule is
    // broken. A different kind, or no motor feedback, never breaks it.
    if (onePort(*velocity) && !(samePort(*velocity, motor) && samePort(*velocity, position)))
        return false;
    // Velocity need not be compared again: the rule belongs to the kind, so two sources of one
    // kind were already compared above.
    return !onePort(*position) || samePort(*position, motor);
}

// Only two panes of the same sort can conflict, two analog ones or two network ones. An unchecked
// network input is negative and never counts as a match.
bool CFeedbackView::SourcesConflict() const
{
    const auto* velocityAnalog = qobject_cast<AI_Dialog_Feedback*>(panes_[kVelocity].data());
    const auto* positionAnalog = qobject_cast<AI_Dialog_Feedback*>(panes_[kPosition].data());
    if (velocityAnalog != nullptr && positionAnalog != nullptr) {
        // A potentiometer's voltage can serve both loops; a tachometer's speed cannot be a position.
        return velocityAnalog->GetSelectedSourceCode() == positionAnalog->GetSelectedSourceCode() &&
               velocityAnalog->SelectedType() == AI_Dialog_Feedback::kTachometer;
    }
    const auto* velocityInput = qobject_cast<CCSInterfaceInputDialog*>(panes_[kVelocity].data());
    const auto* positionInput = qobject_cast<CCSInterfaceInputDialog*>(panes_[kPosition].data());
    return velocityInput != nullptr && positionInput != nullptr && velocityInput->CheckedInput() >= 0 &&
           velocityInput->CheckedInput() == positionInput->CheckedInput();
}

// The order matters: both sources must be chosen before PortRuleHolds uses them, and the base
// class checks the panes only when the choice of sources holds.
bool CFeedbackView::Validate()
{
    if (SelectedCapability(kPosition) < 0) {
        mfcext::mvc::FormMessageBox(QStringLiteral("A position feedback source is required"), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Select Position Feedback"));
        return false;
    }
    if (SelectedCapability(kVelocity) < 0) {
        mfcext::mvc::FormMessageBox(QStringLiteral("A velocity feedback source is required"), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Select Velocity Feedback"));
        return false;
    }
    if (!PortRuleHolds()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Selected feedback can only use in one port"), QMessageBox::Ok,
                                    QMessageBox::Warning, QStringLiteral("Select Feedback"));
        return false;
    }
    auto* session = GetFormSession();
    for (int slot : {model::kVelocityFeedbackSource, model::kPositionFeedbackSource}) {
        if (PortChangeAffectsOtherSources(*session->GetDriveModel1(), *session->GetDriveModel0(), slot)) {
            if (mfcext::mvc::FormMessageBox(
                    QStringLiteral("Selecting a different encoder on the feedback port\nwill cause all the other loop "
                                   "feedback/commutation sources\nthat are assigned to the same feedback port to be "
                                   "changed.\nWould you like to continue?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
                return false;
            // One answer covers both loops. Without this the same question could come up a second
            // time for the position slot.
            break;
        }
    }
    if (SourcesConflict()) {
        sourcesConflict_ = true;
        // The message appears once and then stays silent on repeated checks until Apply resets the
        // flag. sourcesConflict_ is still set each time, and Apply relies on it.
        if (!std::exchange(conflictShown_, true))
            mfcext::mvc::FormMessageBox(
                QStringLiteral("The source cannot be used for both velocity and position feedback."), QMessageBox::Ok,
                QMessageBox::NoIcon, QStringLiteral("Invalid Feedback Sources"));
        return false;
    }
    sourcesConflict_ = false;
    return CJOVEditView::Validate();
}

bool CFeedbackView::RequiresStore()
{
    for (const auto& pane : panes_)
        if (pane != nullptr && pane->RequiresStore())
            return true;
    return false;
}

void CFeedbackView::Apply()
{
    // From here on the next Validate may show the conflict message again.
    conflictShown_ = false;
    if (sourcesConflict_) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to Apply Feedback Configuration."), QMessageBox::Ok,
                                    QMessageBox::Critical, QStringLiteral("Apply Failed"));
        return;
    }
    CJOVEditView::Apply();
    // A refused write leaves the drive as it was: nothing is written after it, nor reviewed.
    if (!LastApplySucceeded())
        return;
    ClearReleasedRecords();
    LimitsReviewDlg review(*GetFormSession(), this);
    ++reviews_;
    review.exec();
    SyncCommandAndStorage();
    // The drive keeps these settings in feedback counts: with counts of another size they stand
    // for other distances and speeds, and the engineer is to check them.
    const auto before = std::exchange(countSizes_, LoopCountSizes(GetFormSession()->GetDriveModel0().get()));
    if (CountSizeChanged(before, countSizes_))
        mfcext::mvc::FormMessageBox(
            QStringLiteral("The loop feedback resolution changed. The drive keeps these settings in feedback "
                           "counts, so in user units they now read differently: the quick stop decelerations, "
                           "the homing speeds, the jog speeds and accelerations, and the "
                           "programmable limit switch edges.\n\nCheck them on their forms before the motor "
                           "is moved."),
            QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("Loop Feedback Resolution Changed"));
}

void CFeedbackView::ApplyPanes()
{
    if (auto* session = GetFormSession())
        writeBack_ = std::make_unique<mfcext::mvc::FormTransaction::WriteBack>(*session);
    CJOVEditView::ApplyPanes();
    writeBack_.reset();
}

QString CFeedbackView::AfterFailedApply()
{
    return mfcext::mvc::PutBackFailedApply(writeBack_);
}

// The storage is reloaded only when the command transfers report that they did something; without
// a transfer set nothing happens.
void CFeedbackView::SyncCommandAndStorage()
{
    auto* session = GetFormSession();
    auto* transfers = session->GetTransferSet();
    if (transfers == nullptr || !transfers->CommandTransfersToCache())
        return;
    session->ReloadStorage();
}

}  // namespace jov::setup::qor
