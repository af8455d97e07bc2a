/*
 * Shows the gains of one control loop as a column of sliders and carries every move to an editor
 * object and back. A slider's position in the list is also its gain number in the editor and its
 * grid row, so the ids a derived pane passes must follow the editor's numbering. A move arrives in
 * event(), enters the editor through onSliderChanged, and the slider is then redrawn with the
 * value that was kept. Slider moves and reverts pass through the sync's Defer when a sync is set,
 * and run at once otherwise.
 */
#include "gui/tuning/LoopGainPages.h"

#include "app/controls/CJOVSlider.h"
#include "app/session/FormTransaction.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/GainsSync.h"
#include "gui/tuning/LoopGainEditors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace jov::setup::qor {

using mfcext::mvc::FormEvent;
using mfcext::mvc::SetControlId;

namespace {

// The number format of the gain edits.
constexpr int kGainDigits = 4;

}  // namespace

LoopGainsPage::LoopGainsPage(std::unique_ptr<LoopGainEditor> editor, int templateId, std::vector<int> placeholderIds,
                             QWidget* parent)
    : CJOVSetupPane(parent), editor_(std::move(editor)), templateId_(templateId), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    // Each slider takes its placeholder's place (and control id) from the start: a slider put
    // into a shown pane's layout later would not get its size.
    for (std::size_t gain = 0; gain < placeholderIds.size(); ++gain) {
        auto* slider = new CJOVGainsSlider(this, QString(), QString(), kGainDigits);
        SetControlId(slider, placeholderIds[gain]);
        AddControl(placeholderIds[gain], slider);
        grid_->addWidget(slider, static_cast<int>(gain), 0);
        sliders_.push_back(slider);
    }
    grid_->setColumnStretch(0, 1);
    // The editor is loaded here, before InitControls or UpdateControls can ask it for values.
    editor_->load();
}

LoopGainsPage::~LoopGainsPage() = default;

void LoopGainsPage::InitControls()
{
    // A pane that overrides followsAccessState to return false, as the flux pane does, keeps its
    // sliders enabled even in a read-only session.
    const bool readOnly =
        followsAccessState() && editor_->session().GetAccessState() == mfcext::mvc::IFormSession::ReadOnly;
    for (int gain = 0; gain < static_cast<int>(sliders_.size()); ++gain) {
        CJOVGainsSlider* slider = sliders_[static_cast<std::size_t>(gain)];
        slider->CreateOver(nullptr);
        slider->SetScale(editor_->sliderMinimum(gain), editor_->maximum(gain), editor_->resolution(gain));
        slider->SetGain(editor_->value(gain));
        slider->SetTitle(QString::fromStdString(editor_->title(gain)));
        slider->SetLabel(QString::fromStdString(editor_->units(gain)));
        slider->SetTopText(editor_->offAtTop(gain) ? QStringLiteral("Off") : QString());
        if (readOnly)
            slider->Disable();
        else
            slider->Enable();
    }
}

void LoopGainsPage::disableSliders()
{
    for (CJOVGainsSlider* slider : sliders_)
        slider->Disable();
}

void LoopGainsPage::UpdateControls()
{
    // Without a drive the sliders keep the gains they last showed.
    if (!editor_->isAvailable())
        return;
    for (int gain = 0; gain < static_cast<int>(sliders_.size()); ++gain)
        sliders_[static_cast<std::size_t>(gain)]->SetGain(editor_->value(gain));
}

void LoopGainsPage::CollectGroups(std::vector<int>& groups)
{
    // Appends, so what the caller gathered from other panes stays. Both calls to groups() must
    // refer to one container, not to fresh copies, or the two iterators would not form a range.
    groups.insert(groups.end(), editor_->groups().begin(), editor_->groups().end());
}

bool LoopGainsPage::Apply()
{
    mfcext::mvc::FormTransaction::Plan plan;
    // One plan holds a write step for each group of the editor, so a single result covers them
    // all.
    for (const int group : editor_->groups())
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, group, true, true, true});
    if (!mfcext::mvc::FormTransaction(editor_->session()).Apply(plan).Succeeded())
        return false;
    // The snapshot moves only after the whole plan succeeded: after a failure, RevertChanges still
    // returns to the earlier gains.
    editor_->takeSnapshot();
    return true;
}

void LoopGainsPage::RevertChanges()
{
    const auto revert = [this] {
        // Checked inside the lambda, because a deferred revert may run after the drive has gone.
        if (!editor_->isAvailable())
            return;
        editor_->discard();
        UpdateControls();
    };
    if (sync_ != nullptr)
        sync_->Defer(revert);
    else
        revert();
}

SyncOutcome LoopGainsPage::syncWithDrive()
{
    // A session whose drive went away has nothing to keep in step.
    if (!editor_->isAvailable())
        return SyncOutcome::Failed;
    // Asked before store(), which may leave nothing to send; the answer separates Reached from
    // NothingSent at the end.
    const bool sending = editor_->hasChangesToSend();
    const bool stored = editor_->store(true);
    // A drive that went away keeps what was typed on the form: reading the cache back would undo it
    // without a word.
    if (!stored && !editor_->session().IsConnected())
        return SyncOutcome::Failed;
    // Also reached when the store failed but the session is still connected: the sliders' source
    // is then refreshed, and the result is still Failed.
    editor_->load();
    if (!stored)
        return SyncOutcome::Failed;
    return sending ? SyncOutcome::Reached : SyncOutcome::NothingSent;
}

bool LoopGainsPage::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(mfcext::mvc::kSliderChangedEvent)) {
        // The sender's address is only compared with the pane's own sliders, not dereferenced. The
        // event counts as handled even if none matches.
        auto* moved = reinterpret_cast<CJOVGainsSlider*>(static_cast<FormEvent*>(event)->LParam());
        for (int gain = 0; gain < static_cast<int>(sliders_.size()); ++gain) {
            if (sliders_[static_cast<std::size_t>(gain)] != moved)
                continue;
            // The index is captured by value, since the deferred call can run after this event is
            // gone.
            if (sync_ != nullptr)
                sync_->Defer([this, gain] { onSliderChanged(gain); });
            else
                onSliderChanged(gain);
        }
        return true;
    }
    return CJOVSetupPane::event(event);
}

void LoopGainsPage::onSliderChanged(int gain)
{
    CJOVGainsSlider* slider = sliders_[static_cast<std::size_t>(gain)];
    if (!editor_->isAvailable())
        return;
    // The slider tells of a refused entry too, with the gain it kept: storing that again would
    // round it again and could move it by a step with every refusal.
    if (slider->GetGain() != editor_->value(gain))
        editor_->setValue(gain, slider->GetGain());
    // Written back whether or not the editor took the value, so the slider cannot keep showing a
    // gain the editor does not hold.
    slider->SetGain(editor_->value(gain));
    if (editor_->isModified())
        NotifyModified();
}

// --- the loops ---

CurrentLoopPage::CurrentLoopPage(std::unique_ptr<CurrentLoopEditor> editor, QWidget* parent)
    : LoopGainsPage(std::move(editor), kTemplateId, {IdKp, IdKi}, parent),
      calculate_(new QPushButton(tr("&Calculate"), this))
{
    SetControlId(calculate_, IdCalculate);
    AddControl(IdCalculate, calculate_);
    // Row 2 is the first free one: the base constructor put Kp in row 0 and Ki in row 1.
    grid()->addWidget(calculate_, 2, 0, Qt::AlignRight);
    // The limit is inclusive: protocol index 5 shows the button, 6 hides it.
    calculate_->setVisible(this->editor().protocolIndex() <= kLastCalculatingProtocol);
    connect(calculate_, &QPushButton::clicked, this, &CurrentLoopPage::onCalculate);
}

void CurrentLoopPage::onCalculate()
{
    // Only the legacy editor can calculate gains; with another editor a click does nothing.
    auto* legacy = dynamic_cast<CurrentLoopEditor_Legacy*>(&editor());
    if (legacy == nullptr)
        return;
    if (!legacy->calculateGains()) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("The torque gain calculation failed.\nPlease check these parameters:\n"
                           "    * Stator Parameters\n    * Bus Voltage\n    * Peak Current"),
            QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The calculation changed the editor directly, without a slider event, so the sliders must be
    // refreshed and the form told here.
    UpdateControls();
    NotifyModified();
}

FluxLoopPage::FluxLoopPage(std::unique_ptr<FluxLoopEditor> editor, QWidget* parent)
    : LoopGainsPage(std::move(editor), kTemplateId, {IdKp, IdKi, IdFieldWeakening}, parent)
{
    // The field-weakening slider has no title of its own: a label beside it names it.
    auto* label = new QLabel(tr("Field Weakening:"), this);
    SetControlId(label, IdFieldWeakeningLabel);
    CJOVGainsSlider* speed = slider(FluxLoopEditor::FieldWeakening);
    // The base constructor already placed this slider in the grid; it has to leave its cell before
    // the row layout takes it over. FieldWeakening serves as slider index and grid row alike, so
    // it must match the position of IdFieldWeakening in the id list.
    grid()->removeWidget(speed);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 0, Qt::AlignBottom);
    row->addWidget(speed, 1);
    grid()->addLayout(row, FluxLoopEditor::FieldWeakening, 0);
}

VelocityLoopPage::VelocityLoopPage(std::unique_ptr<VelocityLoopEditor> editor, QWidget* parent)
    : LoopGainsPage(std::move(editor), kTemplateId, {IdGain1, IdGain2, IdGain3, IdAcceleration}, parent)
{}

// The order of the ids assigns the gains: IdAcceleration is fifth here and so gain 4, while in the
// velocity pane it is fourth and gain 3.
PositionLoopPage::PositionLoopPage(std::unique_ptr<PositionLoopEditor> editor, QWidget* parent)
    : LoopGainsPage(std::move(editor), kTemplateId, {IdGain1, IdGain2, IdGain3, IdVelocity, IdAcceleration}, parent)
{}

}  // namespace jov::setup::qor
