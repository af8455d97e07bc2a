/*
 * Puts a set of gain sliders above a loop's results pane and carries gains between the two.
 * InitView creates both panes, with the sliders disabled and showing the present values. When the
 * results pane posts that a closed-loop run has finished, the page copies the record's gains to
 * the sliders and enables them. A moved slider travels the other way: the gains pane posts its
 * index to the page, which writes the value into the record that Apply sends to the drive. Four
 * small views choose the panes, title and transfer group for their loop.
 */
#include "gui/tuning/autotune/AutoTunePages.h"

#include "app/controls/CJOVInfoPane.h"
#include "app/controls/CJOVSlider.h"
#include "control/resources/HostResources.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/autotune/AutoTuneResultsPane.h"
#include "gui/tuning/autotune/LoopResultsPanes.h"
#include "model/DriveModel.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace AT = motion::host::AutoTune;
namespace model = motion::drive::model;

constexpr int kAutoTuneGainDigits = 4;
// From this protocol index on, gain 3 has its off position at the top.
constexpr int kOffTopProtocol = 24;
constexpr int kLowPassStage = 1;
constexpr int kVelocityFeedbackLocation = 1;
constexpr int kIqTargetLocation = 4;
// Also the top of this slider's scale, so a feedback filter that is not set up shows at the far
// end.
constexpr double kFeedbackFilterDefault = VelocityLoopEditor::kFilterCutoffLimit;
constexpr double kIqTargetFilterDefault = 1000.0;
constexpr double kIqTargetFilterMaximum = 10000.0;

using Spec = AutoTuneGainsPaneBase::SliderSpec;
constexpr int kNoGain = AutoTuneGainsPaneBase::kNoGain;
constexpr int kNoField = AutoTuneGainsPaneBase::kNoField;

// The entries give placeholder id, editor gain, index sent to the page, record field and, where
// needed, a title and units that replace the editor's. List order is grid order. Index and record
// field can differ: the velocity loop's filter sends index 5 but shows field 3, and SetGain of the
// results pane maps 5 back to 3.
std::vector<Spec> SpecsOf(AutoTuneGainsPaneBase::Kind kind)
{
    switch (kind) {
        case AutoTuneGainsPaneBase::Current: return {{4412, 0, 0, 0}, {4413, 1, 1, 1}};
        case AutoTuneGainsPaneBase::Velocity:
            return {{4412, 0, 0, 0},
                    {4413, 1, 1, 1},
                    {4414, 2, 2, 2},
                    {4415, VelocityLoopEditor::AccelerationFeedForward, 4, 4, "Aff"},
                    {4416, kNoGain, 5, 3, "Feedback Filter", "Hz"}};
        // The last two sliders have no record field, so a finished run leaves them at the values
        // InitControls gave them, though it enables them with the rest.
        case AutoTuneGainsPaneBase::PositionAroundCurrent:
            return {{4412, 0, 0, 0},
                    {4413, 1, 1, 1},
                    {4414, 2, 2, 2},
                    {4415, PositionLoopEditor::AccelerationFeedForward, 4, kNoField},
                    {4417, kNoGain, 5, kNoField, "Iq Target Filter", "Hz"}};
        case AutoTuneGainsPaneBase::PositionAroundVelocity:
            return {{4412, 0, 0, 0},
                    {4413, 1, 1, 1},
                    {4414, 2, 2, 2},
                    {4415, PositionLoopEditor::VelocityFeedForward, 3, 5},
                    {4416, PositionLoopEditor::AccelerationFeedForward, 4, 4}};
    }
    return {};
}

std::unique_ptr<LoopGainEditor> EditorOf(AutoTuneGainsPaneBase::Kind kind, mfcext::mvc::IFormSession& session)
{
    switch (kind) {
        case AutoTuneGainsPaneBase::Current: return CreateCurrentLoopEditor(session);
        case AutoTuneGainsPaneBase::Velocity: return CreateVelocityLoopEditor(session, 0);
        // Both position kinds edit the same position loop; what differs between them is the list
        // from SpecsOf.
        default: return CreatePositionLoopEditor(session, 0);
    }
}

}  // namespace

// Keeps sliders_ and specs_ in step: entry i of one belongs to entry i of the other, and the later
// loops rely on it. The sliders are children of the pane, which deletes them.
AutoTuneGainsPaneBase::AutoTuneGainsPaneBase(Kind kind, mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVSetupPane(parent), kind_(kind), editor_(EditorOf(kind, session)), specs_(SpecsOf(kind))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Two sliders a row, in the order of their placeholders.
    for (std::size_t position = 0; position < specs_.size(); ++position) {
        auto* slider = new CJOVGainsSlider(this, QString(), QString(), kAutoTuneGainDigits);
        mfcext::mvc::SetControlId(slider, specs_[position].placeholderId);
        AddControl(specs_[position].placeholderId, slider);
        // Position 3 goes to row 1, column 1; a fifth slider, position 4, stands alone in row 2.
        grid->addWidget(slider, static_cast<int>(position / 2), static_cast<int>(position % 2));
        sliders_.push_back(slider);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // InitControls takes values and ranges from the editor, so the editor is filled first.
    editor_->load();
}

// Defined here because the unique_ptr needs the full LoopGainEditor type, which the header just
// declares.
AutoTuneGainsPaneBase::~AutoTuneGainsPaneBase() = default;

// The table is indexed by Kind, so its order must follow the enum: PositionAroundCurrent is 2 and
// gives 4458.
int AutoTuneGainsPaneBase::GetTemplateId() const
{
    static constexpr int kTemplates[] = {4228, 4305, 4458, 4459};
    return kTemplates[kind_];
}

// Gives the frequency of the first biquad stage if that stage is a low-pass and is placed where
// this slider's filter belongs. Without a model, without stages, or with another type or location,
// it gives the slider's default, since the stage's frequency would then describe a different
// filter.
double AutoTuneGainsPaneBase::FilterValue(const SliderSpec& spec) const
{
    const bool iqTarget = spec.placeholderId == 4417;
    const double fallback = iqTarget ? kIqTargetFilterDefault : kFeedbackFilterDefault;
    const auto model = editor_->session().GetDriveModel1();
    if (model == nullptr)
        return fallback;
    const auto& stages = model->GetControl().biquadFilters.GetStages();
    const int location = model->GetControl().driveConfiguration.GetConfiguration(0).GetFilterLocation(0);
    if (stages.empty() || stages.front().GetType() != kLowPassStage ||
        location != (iqTarget ? kIqTargetLocation : kVelocityFeedbackLocation))
        return fallback;
    return stages.front().GetFrequency();
}

// Sets up the sliders from the editor, or from FilterValue for the filter entries, and leaves them
// disabled until ShowComputedGains has a run's gains to show.
void AutoTuneGainsPaneBase::InitControls()
{
    for (std::size_t position = 0; position < specs_.size(); ++position) {
        const SliderSpec& spec = specs_[position];
        CJOVGainsSlider* slider = sliders_[position];
        slider->CreateOver(nullptr);
        if (spec.editorGain == kNoGain) {
            const bool iqTarget = spec.placeholderId == 4417;
            slider->SetScale(0.0, iqTarget ? kIqTargetFilterMaximum : kFeedbackFilterDefault, 1.0);
            slider->SetGain(FilterValue(spec));
        } else {
            slider->SetScale(editor_->sliderMinimum(spec.editorGain), editor_->maximum(spec.editorGain),
                             editor_->resolution(spec.editorGain));
            slider->SetGain(editor_->value(spec.editorGain));
            // A gain whose slider tops out at "off" (a velocity or position dampening) says so.
            slider->SetTopText(editor_->offAtTop(spec.editorGain) ? QStringLiteral("Off") : QString());
        }
        slider->Disable();
        // The filter entries must carry their own title and units, as kNoGain is no gain the
        // editor could name. Aff has a title but no units and takes the editor's units.
        slider->SetTitle(spec.title != nullptr ? tr(spec.title)
                                               : QString::fromStdString(editor_->title(spec.editorGain)));
        slider->SetLabel(spec.units != nullptr ? QString::fromLatin1(spec.units)
                                               : QString::fromStdString(editor_->units(spec.editorGain)));
    }
}

// Called by the page after a closed-loop run. The record's values are turned into what the sliders
// show, which depends on the loop and on the drive's protocol index.
void AutoTuneGainsPaneBase::ShowComputedGains(const AT::AutoTuneResults& record)
{
    const int protocol = editor_->protocolIndex();
    auto* velocity = dynamic_cast<VelocityLoopEditor*>(editor_.get());
    for (std::size_t position = 0; position < specs_.size(); ++position) {
        const SliderSpec& spec = specs_[position];
        if (spec.recordField == kNoField)
            continue;
        double value = record.gains.values[static_cast<std::size_t>(spec.recordField)];
        // Index 1 is converted below kIntegralAsFrequency; from that protocol on, the record's
        // value is shown as it is.
        if (spec.index == 1 && velocity != nullptr && protocol < AT::kIntegralAsFrequency)
            value = velocity->toVelocityUnits(value);
        if (spec.index == 2) {
            if (protocol >= kOffTopProtocol) {
                // A value under one resolution step counts as off, and off sits at the slider's
                // top: with a resolution of 0.1, a gain of 0.05 is shown at the maximum.
                if (value < editor_->resolution(2))
                    value = editor_->maximum(2);
            } else if (velocity != nullptr) {
                value = velocity->toVelocityUnits(value);
            }
        }
        sliders_[position]->SetGain(value);
    }
    for (CJOVGainsSlider* slider : sliders_)
        slider->Enable();
}

// Translates a slider's change for the page: the event arrives with the slider's address and goes
// on with the index from its spec. A slider that is not in the list is dropped, as is a change
// while the pane has no page.
bool AutoTuneGainsPaneBase::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == mfcext::mvc::kSliderChangedEvent) {
        auto* slider = reinterpret_cast<CJOVSlider*>(static_cast<mfcext::mvc::FormEvent*>(event)->LParam());
        for (std::size_t position = 0; position < sliders_.size(); ++position) {
            QWidget* page = HostPage(this);
            if (sliders_[position] != slider || page == nullptr)
                continue;
            QCoreApplication::postEvent(page, new mfcext::mvc::FormEvent(mfcext::mvc::kSliderChangedEvent,
                                                                         specs_[position].index,
                                                                         reinterpret_cast<qintptr>(slider)));
        }
        return true;
    }
    return CJOVSetupPane::event(event);
}

// ------------------------------------------------------------------ page view

AutoTuneViewBase::AutoTuneViewBase(int templateId, const QString& title, int helpTopic, int transferGroup,
                                   mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), title_(title), helpTopic_(helpTopic), transferGroup_(transferGroup)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* gainsGroup = new QGroupBox(tr("Gains"), this);
    auto* gainsLayout = new QVBoxLayout(gainsGroup);
    // The panes are made in InitView, once the session is known to have a drive model; until then
    // the placeholders keep their room in the layout.
    auto* gainsPlaceholder = new QWidget(gainsGroup);
    mfcext::mvc::SetControlId(gainsPlaceholder, IdGainsPlaceholder);
    AddControl(IdGainsPlaceholder, gainsPlaceholder);
    gainsLayout->addWidget(gainsPlaceholder);
    auto* buttons = new QHBoxLayout;
    evaluate_ = new QPushButton(tr("&Evaluate Gains"), gainsGroup);
    verify_ = new QPushButton(tr("&Frequency Verification"), gainsGroup);
    mfcext::mvc::SetControlId(evaluate_, IdEvaluate);
    mfcext::mvc::SetControlId(verify_, IdVerify);
    AddControl(IdEvaluate, evaluate_);
    AddControl(IdVerify, verify_);
    buttons->addWidget(evaluate_);
    buttons->addWidget(verify_);
    buttons->addStretch(1);
    gainsLayout->addLayout(buttons);
    column->addWidget(gainsGroup);
    auto* resultsGroup = new QGroupBox(tr("Auto-Tuning Results"), this);
    auto* resultsLayout = new QVBoxLayout(resultsGroup);
    auto* resultsPlaceholder = new QWidget(resultsGroup);
    mfcext::mvc::SetControlId(resultsPlaceholder, IdResultsPlaceholder);
    AddControl(IdResultsPlaceholder, resultsPlaceholder);
    resultsLayout->addWidget(resultsPlaceholder);
    column->addWidget(resultsGroup, 1);
    // results_ stays null when InitView found no drive model, so both click handlers test it.
    connect(evaluate_, &QPushButton::clicked, this, [this] {
        if (results_ != nullptr)
            results_->EvaluateGains();
    });
    connect(verify_, &QPushButton::clicked, this, [this] {
        if (results_ != nullptr)
            results_->VerifyFrequencyResponse();
    });
}

AutoTuneViewBase::~AutoTuneViewBase() = default;

// The order matters: the drive's gains must reach model 1 before the panes are created, because
// the gains pane loads its editor in its constructor. Without a session or a model it returns
// before making panes; the buttons then stay disabled and Apply does nothing.
void AutoTuneViewBase::InitView()
{
    evaluate_->setEnabled(false);
    verify_->setEnabled(false);
    SetHelpTopic(helpTopic_, 892);
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(title_);
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr || session->GetDriveModel1() == nullptr)
        return;
    // A negative group, as the current loop has, skips the read from the drive.
    if (transferGroup_ >= 0 && session->IsConnected()) {
        // The loop's gains as the drive holds them now, read off the user-interface thread.
        if (auto* transfers = session->GetTransferSet()) {
            transfers->EnsureTransfer(transferGroup_);
            const int group = transferGroup_;
            mfcext::mvc::BackgroundWork::Run(nullptr,
                                             [transfers, group] { return transfers->ExchangeTransfer(group, true); });
            transfers->TransferFromCache(transferGroup_, 1);
        }
    }
    results_ = CreateResultsPane(*session);
    PlaceOver(Control(IdResultsPlaceholder), results_);
    AddOwnedPane(results_);
    gains_ = CreateGainsPane(*session);
    PlaceOver(Control(IdGainsPlaceholder), gains_);
    AddOwnedPane(gains_);
    // The two buttons belong to the page, so the results pane needs this handler to have them
    // disabled when the connection goes.
    results_->SetDriveLostHandler([this] {
        evaluate_->setEnabled(false);
        verify_->setEnabled(false);
    });
    results_->InitializePane();
    gains_->InitializePane();
    MarkModified(false);
}

// Writes the record's gains to the drive through the results pane. A lost connection, a declined
// question and an AutoTuneException each report failure and leave the page modified, so the gains
// still count as pending.
void AutoTuneViewBase::Apply()
{
    if (results_ == nullptr)
        return;
    // The results are the connected drive's: with the drive gone nothing would reach it, and the
    // gains would only change the copy the program keeps.
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session == nullptr || !session->IsConnected()) {
        mfcext::mvc::FormMessageBox(tr("The drive is not connected: the gains were not written to it."),
                                    QMessageBox::Ok, QMessageBox::Critical, tr("Apply Failed"));
        SetLastApplySucceeded(false);
        MarkModified(true);
        return;
    }
    if (results_->StepDepartsFromModel() &&
        mfcext::mvc::FormMessageBox(results_->StepDepartureText() + tr("\n\nApply the gains anyway?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                    tr("Step Response Departs From the Model")) != QMessageBox::Yes) {
        SetLastApplySucceeded(false);
        MarkModified(true);
        return;
    }
    try {
        results_->ApplyResults();
        MarkModified(false);
    } catch (const AT::AutoTuneException& failure) {
        mfcext::mvc::FormMessageBox(QString::fromStdString(failure.what()), QMessageBox::Ok, QMessageBox::Critical,
                                    tr("Apply Failed"));
        SetLastApplySucceeded(false);
        MarkModified(true);
    }
}

// Sliders and record keep their values; what goes is the modified mark.
void AutoTuneViewBase::DiscardChanges()
{
    MarkModified(false);
}

// WParam 1 means a closed-loop run, whose record holds computed gains. An identification posts 0
// and leaves sliders and buttons as they are.
bool AutoTuneViewBase::event(QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type == AutoTuneResultsPaneBase::kRunFinishedEvent) {
        if (static_cast<mfcext::mvc::FormEvent*>(event)->WParam() == 1 && results_ != nullptr && gains_ != nullptr) {
            gains_->ShowComputedGains(*results_->record());
            if (results_->resultsAvailable()) {
                evaluate_->setEnabled(true);
                verify_->setEnabled(true);
            }
        }
        return true;
    }
    if (type == mfcext::mvc::kSliderChangedEvent) {
        const auto* message = static_cast<mfcext::mvc::FormEvent*>(event);
        const auto* slider = reinterpret_cast<const CJOVSlider*>(message->LParam());
        // The gain is read when the event is handled, so several queued moves of one slider all
        // store its latest position.
        if (results_ != nullptr && slider != nullptr)
            results_->SetGain(static_cast<int>(message->WParam()), slider->GetGain());
        return true;
    }
    return CJOVSetupView::event(event);
}

// Passes -1 as transfer group: InitView reads no gains from the drive for this loop.
AutoTuneCurView::AutoTuneCurView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : AutoTuneViewBase(kTemplateId, QStringLiteral("Current Loop"), 894, -1, session, parent)
{}

AutoTuneResultsPaneBase* AutoTuneCurView::CreateResultsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTuneCurResultsPane(session, this);
}

AutoTuneGainsPaneBase* AutoTuneCurView::CreateGainsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTuneGainsPaneBase(AutoTuneGainsPaneBase::Current, session, this);
}

AutoTuneVelView::AutoTuneVelView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : AutoTuneViewBase(kTemplateId, QStringLiteral("Velocity Loop"), 895, motion::drive::transfer::kVelocityLoopGroup,
                       session, parent)
{}

AutoTuneResultsPaneBase* AutoTuneVelView::CreateResultsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTuneVelResultsPane(session, this);
}

AutoTuneGainsPaneBase* AutoTuneVelView::CreateGainsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTuneGainsPaneBase(AutoTuneGainsPaneBase::Velocity, session, this);
}

// Shares title, help topic and transfer group with the other position view; template id, results
// pane and slider list differ.
AutoTunePosCurView::AutoTunePosCurView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : AutoTuneViewBase(kTemplateId, QStringLiteral("Position Loop"), 895, motion::drive::transfer::kPositionLoopGroup,
                       session, parent)
{}

AutoTuneResultsPaneBase* AutoTunePosCurView::CreateResultsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTunePosCurResultsPane(session, this);
}

AutoTuneGainsPaneBase* AutoTunePosCurView::CreateGainsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTuneGainsPaneBase(AutoTuneGainsPaneBase::PositionAroundCurrent, session, this);
}

AutoTunePosVelView::AutoTunePosVelView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : AutoTuneViewBase(kTemplateId, QStringLiteral("Position Loop"), 895, motion::drive::transfer::kPositionLoopGroup,
                       session, parent)
{}

AutoTuneResultsPaneBase* AutoTunePosVelView::CreateResultsPane(mfcext::mvc::IFormSession& session)
{
    return new AutoTunePosVelResultsPane(session, this);
}

AutoTuneGainsPaneBase* AutoTunePosVelView::CreateGainsPane(mfcext::mvc::IFormSession& session)
{
    // This kind has five gains and no filter slider: velocity and acceleration feed-forward both
    // appear.
    return new AutoTuneGainsPaneBase(AutoTuneGainsPaneBase::PositionAroundVelocity, session, this);
}

}  // namespace jov::setup::qor
