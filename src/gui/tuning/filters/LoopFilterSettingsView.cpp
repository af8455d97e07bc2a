/*
 * Tunes the velocity feedback filter and, where the feedback offers them, the low-speed smoothing
 * and estimator, writing to the drive as soon as a change is accepted. A handler alters the
 * working model's velocity loop, then StoreLoop sends the group and, on success, copies the loop
 * into the reference model. Because the reference follows those writes, the values to go back to
 * are kept apart in baseline_, taken when the form opens and again on Apply. The smoothing limits
 * are read in UpdateTitleAndControls; until then both smoothing conversions yield 0.
 */
#include "gui/tuning/filters/LoopFilterSettingsView.h"

#include "app/controls/CJOVInfoPane.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "gui/tuning/TuningForms.h"
#include "gui/tuning/filters/LoopSettingsWrite.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
constexpr int kVelocityFeedbackSlot = 4;
constexpr int kSmoothingParameter = 10;
constexpr int kIncrementalFeedback = 1;
// Compared with LoopSettingsProtocol, which returns -1 when the drive's resources are not found,
// so the estimator stays hidden for an unknown drive as well as for a lower index.
constexpr int kFirstEstimatorVersion = 22;

}  // namespace

// Builds the controls and wires them up but reads nothing from the drive: values arrive through
// InitView and UpdateTitleAndControls, which need the session's transfer set.
CLoopFilterSettingsView::CLoopFilterSettingsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(tr("Velocity Feedback Filters"));
    AddAllowedState(mfcext::mvc::IFormSession::RestrictedReadWrite);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeInfoPlaceholder(*this, IdInfo), 0, Qt::AlignLeft);
    auto* group = new QGroupBox(tr("Velocity Feedback Adjustment"), this);
    auto* grid = new QGridLayout(group);
    frequency_ = new QLineEdit(group);
    frequencySlider_ = new QSlider(Qt::Horizontal, group);
    smoothing_ = new QLineEdit(group);
    smoothingSlider_ = new QSlider(Qt::Horizontal, group);
    estimator_ = new QCheckBox(tr("Low Speed Estimator"), group);
    auto* frequencyLabel = new QLabel(tr("Filter Frequency:"), group);
    frequencyLabel->setBuddy(frequency_);
    auto* smoothingLabel = new QLabel(tr("Low Speed Smoothing:"), group);
    smoothingLabel->setBuddy(smoothing_);
    grid->addWidget(frequencyLabel, 0, 0);
    grid->addWidget(frequency_, 0, 1);
    grid->addWidget(frequencySlider_, 0, 2);
    grid->addWidget(smoothingLabel, 1, 0);
    grid->addWidget(smoothing_, 1, 1);
    grid->addWidget(smoothingSlider_, 1, 2);
    grid->addWidget(estimator_, 2, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // One slider step is one unit of frequency, so positions 0 to 5000 are frequencies as they
    // stand, and 5001 lies just past kHighestFrequency to mean no filter.
    frequencySlider_->setRange(0, kAllPassPosition);
    smoothingSlider_->setRange(0, kSmoothingPositions);
    frequencySlider_->setMinimumWidth(320);
    smoothingSlider_->setMinimumWidth(320);

    AddControl(IdFrequency, frequency_);
    AddControl(IdFrequencySlider, frequencySlider_);
    AddControl(IdSmoothingLabel, smoothingLabel);
    AddControl(IdSmoothing, smoothing_);
    AddControl(IdSmoothingSlider, smoothingSlider_);
    AddControl(IdEstimator, estimator_);
    RegisterEditControls({IdFrequency, IdSmoothing});
    RegisterControls({IdFrequencySlider, IdSmoothingSlider, IdEstimator});
    Controls().BindCommit(IdFrequency, [this] { OnFrequencyEdited(); });
    Controls().BindCommit(IdSmoothing, [this] { OnSmoothingEdited(); });
    // A slider reports valueChanged for changes made by code too, and repeatedly during a drag.
    // Code that moves a slider to match the model therefore has to block its signals, or showing a
    // value would write it to the drive.
    connect(frequencySlider_, &QSlider::valueChanged, this, [this](int position) { OnFrequencySlider(position); });
    connect(smoothingSlider_, &QSlider::valueChanged, this, [this](int position) { OnSmoothingSlider(position); });
    // The clicked signal comes from the user's action and not from setChecked, so refreshing the
    // box does not reach the handler.
    connect(estimator_, &QCheckBox::clicked, this, [this](bool checked) { OnEstimatorClicked(checked); });
}

// Points into the session's working model, so edits through it change that model directly. The
// result is null without a session or a working model, which the handlers check before they touch
// a field.
motion::drive::model::VelocityLoop* CLoopFilterSettingsView::WorkingLoop() const
{
    auto* session = GetFormSession();
    const auto model = session != nullptr ? session->GetDriveModel1() : nullptr;
    return model != nullptr ? &model->GetControl().velocityLoop : nullptr;
}

// Copy 0 is the reference model and any other number the working one. A missing model leaves the
// previous baseline in place.
void CLoopFilterSettingsView::TakeBaseline(int copy)
{
    auto* session = GetFormSession();
    const auto model = session == nullptr ? nullptr : copy == 0 ? session->GetDriveModel0() : session->GetDriveModel1();
    if (model != nullptr)
        baseline_ = model->GetControl().velocityLoop;
}

void CLoopFilterSettingsView::InitView()
{
    // A view hosted in another window passes its title on to that window; when the view is its own
    // title window, the constructor has already set it.
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(tr("Velocity Feedback Filters"));
    CreateInfoPane(*this, IdInfo);
    SetHelpTopic(701, 780);
    auto* session = GetFormSession();
    if (session == nullptr || session->GetTransferSet() == nullptr)
        return;
    // The group has to be loaded before the baseline is taken, or a later revert would write back
    // values that never came from the drive.
    session->GetTransferSet()->EnsureTransfer(groups::kVelocityLoopGroup);
    TakeBaseline(0);
}

int CLoopFilterSettingsView::SmoothingObject() const
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return 0;
    const motion::drive::transfer::FeedbackObjectRef feedback =
        motion::drive::transfer::ResolveFeedbackObject(session->GetDriveController(), 1, kVelocityFeedbackSlot);
    // Another feedback instance gives 0, the same answer as no session, and callers treat 0 as "no
    // smoothing here".
    return feedback.instance == kIncrementalFeedback ? feedback.objectId : 0;
}

// Position 0 is set aside for no smoothing, since a logarithmic scale cannot reach zero. Positions
// 1 to 500 run evenly in the logarithm from the resolution to the maximum. With a resolution of
// 0.001 and a maximum of 10, position 1 gives 0.001, position 250 about 0.099 and position 500
// gives 10.
double CLoopFilterSettingsView::SmoothingAt(int position) const
{
    if (position <= 0 || smoothingResolution_ <= 0.0 || smoothingMaximum_ <= smoothingResolution_)
        return 0.0;
    const double low = std::log10(smoothingResolution_);
    const double high = std::log10(smoothingMaximum_);
    return std::pow(10.0, (position - 1) * (high - low) / (kSmoothingPositions - 1) + low);
}

int CLoopFilterSettingsView::SmoothingPosition(double value) const
{
    if (value <= 0.0 || smoothingResolution_ <= 0.0 || smoothingMaximum_ <= smoothingResolution_)
        return 0;
    const double low = std::log10(smoothingResolution_);
    const double high = std::log10(smoothingMaximum_);
    const double position = (std::log10(value) - low) * (kSmoothingPositions - 1) / (high - low) + 1;
    return std::clamp(static_cast<int>(std::trunc(position)), 0, kSmoothingPositions);
}

void CLoopFilterSettingsView::UpdateTitleAndControls()
{
    CJOVSetupView::UpdateTitleAndControls();
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    const auto model = session != nullptr ? session->GetDriveModel1() : nullptr;
    if (transfers == nullptr || model == nullptr)
        return;
    // These groups are requested before the lock bit and the feedback object are looked up, so
    // that the decisions below rest on loaded data.
    transfers->EnsureTransfer(groups::kControlBoardFirmwareGroup);
    transfers->EnsureTransfer(groups::kDriveConfigurationGroup);
    transfers->EnsureTransfer(groups::kFeedbackGroup);
    // Enabling happens in two passes: this general permission covers the five input controls, then
    // the smoothing and estimator controls are narrowed further below.
    const bool editable = IsEditAllowed() && !model->GetDigital().GetFunctionality().IsDisabled(kLoopSettingsLocked);
    for (int id : {IdFrequency, IdFrequencySlider, IdSmoothing, IdSmoothingSlider, IdEstimator})
        Control(id)->setEnabled(editable);

    const int object = SmoothingObject();
    const bool smoothing = object != 0;
    for (int id : {IdSmoothingLabel, IdSmoothing, IdSmoothingSlider})
        Control(id)->setVisible(smoothing);
    estimator_->setVisible(smoothing && LoopSettingsProtocol(session) >= kFirstEstimatorVersion);
    // The limits depend on the feedback object, so they are read again on each update. The step
    // serves as the smallest smoothing above zero that the slider offers.
    if (smoothing) {
        double step = 0.0;
        double minimum = 0.0;
        transfers->GetValueInfo(groups::kVelocityLoopGroup, object, kSmoothingParameter, step, minimum,
                                smoothingMaximum_);
        smoothingResolution_ = step;
    }
    // The smoothing and the estimator are the drive's own: only the full access changes them.
    const bool full = session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
    for (int id : {IdSmoothing, IdSmoothingSlider, IdEstimator})
        Control(id)->setEnabled(editable && smoothing && full);
    {
        const QSignalBlocker quiet(estimator_);
        estimator_->setChecked(WorkingLoop()->feedbackOption == 0);
    }
    // Both displays come last because ShowSmoothing places its slider with the limits just read.
    ShowFrequency(true);
    ShowSmoothing();
}

// Pass false when the slider itself is the source of the change, so that its position is left
// alone while the text follows.
void CLoopFilterSettingsView::ShowFrequency(bool moveSlider)
{
    const motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr)
        return;
    // An inactive filter is shown through the value 5001, which exceeds kHighestFrequency and so
    // becomes "All Pass", with the slider at its end. An active filter at 1234.56 shows 1235 and
    // puts the slider there.
    const double shown =
        mfcext::mvc::RoundToSignificant(loop->filterActive != 0 ? loop->feedbackFilter : kAllPassPosition, 4);
    frequency_->setText(shown > kHighestFrequency ? QStringLiteral("All Pass") : QString::asprintf("%.4g", shown));
    if (moveSlider) {
        const QSignalBlocker quiet(frequencySlider_);
        frequencySlider_->setValue(static_cast<int>(std::lround(std::min<double>(shown, kAllPassPosition))));
    }
}

void CLoopFilterSettingsView::ShowSmoothing()
{
    auto* session = GetFormSession();
    const int object = SmoothingObject();
    if (object == 0 || session == nullptr || session->GetTransferSet() == nullptr)
        return;
    // Reads the value back through the transfer set rather than from the working loop, so after an
    // edit the field shows what the transfer group holds.
    const double value = mfcext::mvc::RoundToSignificant(
        session->GetTransferSet()->ConvertValue(groups::kVelocityLoopGroup, object, kSmoothingParameter, 1.0), 5);
    // The format pads short numbers to four characters, so 0.5 comes out with a leading blank that
    // trimming removes.
    smoothing_->setText(QString::asprintf("%4.4g", value).trimmed());
    const QSignalBlocker quiet(smoothingSlider_);
    smoothingSlider_->setValue(SmoothingPosition(value));
}

// Sends the whole velocity loop group, not just the changed field. If the write fails, the working
// copy keeps the edit while the reference copy stays as it was.
bool CLoopFilterSettingsView::StoreLoop()
{
    auto* session = GetFormSession();
    if (session == nullptr || !WriteLoopGroupNow(*session, groups::kVelocityLoopGroup))
        return false;
    // The drive holds it now: the reference copy too.
    if (const auto reference = session->GetDriveModel0())
        reference->GetControl().velocityLoop = *WorkingLoop();
    return true;
}

void CLoopFilterSettingsView::OnFrequencyEdited()
{
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    // A rejected entry is replaced by the current value, so the field does not go on showing text
    // that was not taken over.
    if (loop == nullptr || !CheckChangedNumber(IdFrequency)) {
        ShowFrequency(true);
        return;
    }
    // Out-of-range frequencies are limited rather than refused: 7000 becomes 5000 with the filter
    // active, so typing a high number does not select "All Pass".
    loop->feedbackFilter = std::clamp(frequency_->text().trimmed().toDouble(), 0.0, kHighestFrequency);
    // A typed frequency is a filter: the slider's end is the way to none.
    loop->filterActive = 1;
    StoreLoop();
    MarkModified(true);
    ShowFrequency(true);
}

void CLoopFilterSettingsView::OnFrequencySlider(int position)
{
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr)
        return;
    // The last position stands for no filter, as it is shown.
    loop->filterActive = position < kAllPassPosition ? 1 : 0;
    // At the end position the stored frequency is kept and the active flag alone switches the
    // filter off.
    if (position < kAllPassPosition)
        loop->feedbackFilter = position;
    StoreLoop();
    MarkModified(true);
    ShowFrequency(false);
}

void CLoopFilterSettingsView::OnSmoothingEdited()
{
    auto* session = GetFormSession();
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr || session == nullptr || !CheckChangedNumber(IdSmoothing)) {
        ShowSmoothing();
        return;
    }
    const double value = smoothing_->text().trimmed().toDouble();
    // Unlike the frequency, a smoothing outside the range is refused with a message, and the field
    // returns to the current value.
    if (value < 0.0 || value > smoothingMaximum_) {
        ShowInputError(IdSmoothing, QString::asprintf("Allowed range is 0 <= smoothing <= %f", smoothingMaximum_));
        ShowSmoothing();
        return;
    }
    loop->feedbackValue = value;
    StoreLoop();
    MarkModified(true);
    ShowSmoothing();
}

void CLoopFilterSettingsView::OnSmoothingSlider(int position)
{
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr)
        return;
    loop->feedbackValue = SmoothingAt(position);
    StoreLoop();
    MarkModified(true);
    // The text is set here instead of through ShowSmoothing, which would also reposition the
    // slider that the user is moving.
    const double value = mfcext::mvc::RoundToSignificant(loop->feedbackValue, 5);
    smoothing_->setText(QString::asprintf("%4.4g", value).trimmed());
}

void CLoopFilterSettingsView::OnEstimatorClicked(bool checked)
{
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr)
        return;
    // The stored option is inverted: 0 means the estimator is on, 1 that it is off.
    loop->feedbackOption = checked ? 0 : 1;
    StoreLoop();
    MarkModified(true);
}

// Writes no values, as the handlers have already sent them. It tells the session about the changed
// groups and makes the working values the new baseline, so a later discard returns to this point.
void CLoopFilterSettingsView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr || !IsMarkedModified())
        return;
    MarkLoopSettingsApplied(*session);
    TakeBaseline(1);
    SetLastApplySucceeded(true);
    MarkModified(false);
}

// The edits have already been sent, so undoing them takes another write. If the form opened with
// an active filter at 300 and the slider was then moved to "All Pass", both the 300 and the active
// flag go back.
void CLoopFilterSettingsView::DiscardChanges()
{
    motion::drive::model::VelocityLoop* loop = WorkingLoop();
    if (loop == nullptr || !IsEditAllowed() || !IsMarkedModified())
        return;
    // The whole record, with the filter's active flag, so that a restored frequency filters again.
    loop->feedbackFilter = baseline_.feedbackFilter;
    loop->filterActive = baseline_.filterActive;
    loop->feedbackValue = baseline_.feedbackValue;
    loop->feedbackOption = baseline_.feedbackOption;
    StoreLoop();
    MarkModified(false);
}

}  // namespace jov::setup::qor
