/*
 * Builds and runs five setup forms for a drive's limits: current, position, quick stop, velocity
 * and voltage. Each constructor lays out the widgets, registers them under control ids and binds a
 * commit handler to its edits; OnInitialUpdate then creates the matching editor from the session
 * before the base update runs. From there a value travels by parameter number: a committed edit
 * goes through OnDoubleEditKillFocus to the editor and is shown again from it, and
 * UpdateTitleAndControls refills the whole form the same way. The current form also hosts panes
 * for the scaling source and the current monitor, and the voltage form hosts one for the shunt.
 * Model 1 holds the values being edited, while model 0 is what the scaling source is compared with
 * and restored from.
 */
#include "gui/driveconfig/limits/LimitViews.h"

#include "app/session/FormTransaction.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/limits/CurrentMonitor.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/ValueEdit.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

namespace jov::setup::qor {

namespace {

// The frame carries the view's own title ("Current Limits"), not the System Browser's item name.
void TitleTheFrame(mfcext::mvc::CJOVFormView& view)
{
    // Needs the view's window title to be set already, which the constructors do. A view that is
    // its own title window carries that title itself, so only a separate frame is renamed.
    if (QWidget* frame = view.TitleWindow(); frame != nullptr && frame != &view)
        frame->setWindowTitle(view.windowTitle());
}

namespace groups = motion::drive::transfer;
using motion::drive::model::control::ControlSource;
using VL = VelocityLimitsEditor;

// The drive-level source slot of the current limit's scaling input.
constexpr int kScalingSlot = 1;
namespace SourceKind = motion::drive::model::control::SourceKind;
const QString kAtMost = QStringLiteral("\u2264");

// The view's outer layout: its content on the left, room to grow on the right.
QVBoxLayout* FormColumn(QWidget* view)
{
    // Constructing the box with the view installs it as the view's layout, so this can be called
    // once per view. The column belongs to the outer box and needs no owner of its own.
    auto* outer = new QHBoxLayout(view);
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    outer->addStretch(1);
    return column;
}

// Posts the editor's notice to the view, for the balloon on the control.
void PostNotice(QWidget* view, int control)
{
    // Posting rather than sending lets the current refresh finish before the notice is handled.
    // Qt's event queue takes ownership of the event, so it must be on the heap and is not deleted
    // here.
    QCoreApplication::postEvent(view, new mfcext::mvc::FormEvent(mfcext::mvc::kShowNoticeEvent, control, 0));
}

}  // namespace

// --- LimitsEditView

void LimitsEditView::AddEditRow(QGridLayout* grid, int row, const char* label, int edit, int units)
{
    // Lays out caption, edit and units in columns 0 to 2. Column 3 stays free for a caller's
    // remark, such as the velocity form's upper bound, and column 4 takes the spare width so that
    // the fields stay packed to the left. The buddy makes the caption's & shortcut move the focus
    // to the edit.
    auto* field = MakeValueEdit(this);
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    caption->setBuddy(field);
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    grid->setColumnStretch(4, 1);
    AddControl(edit, field);
    // A units id of 0 means a row without a units label. Otherwise the label starts empty, and
    // UpdateTitleAndControls fills it through this id.
    if (units != 0) {
        auto* unitsLabel = new QLabel(this);
        grid->addWidget(unitsLabel, row, 2);
        AddControl(units, unitsLabel);
    }
}

// --- CDriveConfCurrentLimitsView

CDriveConfCurrentLimitsView::CDriveConfCurrentLimitsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : LimitsEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Current Limits"));
    QVBoxLayout* column = FormColumn(this);
    auto* limits = new QGroupBox(QStringLiteral("Current Limits"), this);
    auto* grid = new QGridLayout(limits);
    struct Row {
        const char* label;
        int edit;
        const char* units;
        int unitsId;
        int maximum;
        int atMost;
    };
    // One entry per line of the grid, in the order shown. The fourth column is the id for the
    // units label, where 0 leaves its text fixed; the last two are the ids of the maximum and of
    // the sign in front of it.
    const Row rows[] = {{"&Peak Current:", IdPeak, "Adc", 0, IdPeakMax, 4594},
                        {"Peak Current &Time:", IdPeakTime, "s", 0, IdPeakTimeMax, 4595},
                        {"&Continuous Current:", IdContinuous, "Arms", IdContinuousUnits, IdContinuousMax, 4596},
                        {"&Foldback Time:", IdFoldback, "s", 0, IdFoldbackMax, 4597}};
    int line = 0;
    for (const Row& row : rows) {
        auto* edit = MakeValueEdit(limits);
        auto* caption = new QLabel(QString::fromLatin1(row.label), limits);
        caption->setBuddy(edit);
        auto* units = new QLabel(QString::fromLatin1(row.units), limits);
        auto* atMost = new QLabel(kAtMost, limits);
        auto* maximum = new QLabel(limits);
        grid->addWidget(caption, line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(units, line, 2);
        grid->addWidget(atMost, line, 3);
        grid->addWidget(maximum, line, 4);
        AddControl(row.edit, edit);
        AddControl(row.atMost, atMost);
        AddControl(row.maximum, maximum);
        // Only the continuous current has a units label that can be reached later, because
        // ShowValues replaces its "Arms" with the unit the editor reports.
        if (row.unitsId != 0)
            AddControl(row.unitsId, units);
        ++line;
    }
    grid->setColumnStretch(5, 1);
    column->addWidget(limits);

    auto* scalingGroup = new QGroupBox(QStringLiteral("Current Limit Scaling"), this);
    auto* scalingLayout = new QVBoxLayout(scalingGroup);
    auto* scalingRow = new QHBoxLayout;
    scaling_ = new QComboBox(scalingGroup);
    // The item order is a contract: UpdateTitleAndControls selects an item by NoScaling,
    // AnalogScaling or InterfaceScaling, and ShowScalingPane receives the current index as one of
    // those values. A new or moved item has to be matched there.
    scaling_->addItems({QStringLiteral("None"), QStringLiteral("Analog Input"), QStringLiteral("Interface Input")});
    auto* scalingCaption = new QLabel(QStringLiteral("&Scaling Source:"), scalingGroup);
    scalingCaption->setBuddy(scaling_);
    scalingRow->addWidget(scalingCaption);
    scalingRow->addWidget(scaling_);
    scalingRow->addStretch(1);
    scalingLayout->addLayout(scalingRow);
    // The source's pane is the view's child: it tells the view when its input changes.
    scalingPlace_ = new QVBoxLayout;
    scalingLayout->addLayout(scalingPlace_);
    column->addWidget(scalingGroup);
    AddControl(IdScalingSource, scaling_);

    monitorFrame_ = new QGroupBox(QStringLiteral("Current Monitor Event Levels:"), this);
    // The layout is not kept in a variable because its constructor installs it on the frame.
    // UpdateTitleAndControls fetches it again with layout() when it adds the monitor pane.
    new QVBoxLayout(monitorFrame_);
    column->addWidget(monitorFrame_);
    AddControl(IdMonitorFrame, monitorFrame_);
    column->addStretch(1);

    RegisterEditControls({IdPeak, IdPeakTime, IdContinuous, IdFoldback});
    RegisterControls({IdScalingSource});
    // The peak current has its own handler because a change to it also touches the continuous
    // current and the monitor pane. The other three edits only write and redisplay themselves.
    Controls().BindCommit(IdPeak, [this] { OnPeakCommitted(); });
    for (const auto& [param, control, format] :
         {std::tuple{3, IdContinuous, "%.1f"}, std::tuple{2, IdPeakTime, "%.3f"}, std::tuple{4, IdFoldback, "%.3f"}}) {
        // The init-captures copy the three values into the handler, which runs long after this
        // loop has ended. Redisplaying after the commit makes the edit show what the editor holds,
        // which need not be what was typed.
        Controls().BindCommit(control, [this, param = param, control = control, format = format] {
            OnDoubleEditKillFocus(param, control);
            ShowDoubleValue(param, 3, format, control);
        });
    }
    // QComboBox emits activated only for a choice made by the user. UpdateTitleAndControls can
    // therefore set the index during a refresh without marking the form modified or replacing the
    // pane.
    connect(scaling_, &QComboBox::activated, this, [this] { OnScalingSourceChanged(); });
}

// Both panes are children of the view, so Qt would delete them anyway, but only in the QWidget
// destructor. Removing them here detaches them while the view is still complete.
CDriveConfCurrentLimitsView::~CDriveConfCurrentLimitsView()
{
    RemoveScalingPane();
    RemoveMonitorPane();
}

// The cast is unchecked and relies on OnInitialUpdate installing an editor of exactly this type.
// Until then, or when there is no session, callers have to expect null.
CurrentLimitsEditor* CDriveConfCurrentLimitsView::Editor() const
{
    return static_cast<CurrentLimitsEditor*>(GetEditor());
}

CCSConfigPane* CDriveConfCurrentLimitsView::ScalingPane() const
{
    return scalingPane_.data();
}

CurrentMonitorConfPane* CDriveConfCurrentLimitsView::MonitorPane() const
{
    return monitorPane_.data();
}

void CDriveConfCurrentLimitsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<CurrentLimitsEditor>(*session);
        // The query looks up the controller on each call instead of keeping it, and a missing
        // controller counts as not detecting. It holds the bare session pointer, so the session
        // has to outlive the editor. It is set before initialize() so that the editor has it from
        // the start.
        editor->SetPhaseDetectQuery([session] {
            auto* controller = session->GetDriveController();
            return controller != nullptr && motion::host::control::PhaseDetectCommander(controller).IsPhaseDetecting();
        });
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    TitleTheFrame(*this);
    CJOVEditView::OnInitialUpdate();
}

void CDriveConfCurrentLimitsView::InitView()
{
    SetHelpTopic(773, 728);
}

// Fills the labels to the right of the signs with the upper end of each parameter's range; the
// lower end is fetched but not shown. The two times are cut to whole seconds, so 60.0 reads 60,
// and the two currents are formatted to three significant digits.
void CDriveConfCurrentLimitsView::ShowMaxima()
{
    for (const auto& [id, control, whole] :
         {std::tuple{1, IdPeakMax, false}, std::tuple{2, IdPeakTimeMax, true}, std::tuple{3, IdContinuousMax, false},
          std::tuple{4, IdFoldbackMax, true}}) {
        double min = 0.0;
        double max = 0.0;
        Editor()->getParamRange(id, min, max);
        QString text;
        if (whole)
            text = QString::number(static_cast<int>(max));
        else
            mfcext::mvc::NumberFormatter::Instance().FormatSignificant(max, 3, text);
        Controls().SetControlText(control, text);
    }
}

// Parameters 1 to 4 are peak current, peak time, continuous current and foldback time. The commit
// handlers use the same numbers, and ShowMaxima uses them for the ranges.
void CDriveConfCurrentLimitsView::ShowValues()
{
    ShowDoubleValue(1, 3, "%.1f", IdPeak);
    ShowDoubleValue(2, 3, "%.3f", IdPeakTime);
    ShowDoubleValue(3, 3, "%.1f", IdContinuous);
    ShowDoubleValue(4, 3, "%.3f", IdFoldback);
    QString units;
    Editor()->getUnits(3, units);
    Controls().SetControlText(IdContinuousUnits, units);
}

void CDriveConfCurrentLimitsView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (session == nullptr || Editor() == nullptr) {
        CJOVEditView::UpdateTitleAndControls();
        return;
    }
    // Refreshing the form is not an edit. The modified mark is taken before the first control is
    // filled and put back after the base update, so pending changes stay marked and an untouched
    // form stays unmarked.
    const bool modified = IsMarkedModified();
    // The groups are asked for before the first value is shown, since the ranges, the values and
    // the scaling source below are read straight afterwards.
    for (int group :
         {groups::kDriveConfigurationGroup, groups::kMotorGroup, groups::kPowerBoardGroup, groups::kCurrentStatusGroup})
        session->GetTransferSet()->EnsureTransfer(group);
    ShowMaxima();
    ShowValues();
    // The combo box follows the source held in model 1. A source of some other kind than analog or
    // interface input is shown as no scaling.
    const int scalingKind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kScalingSlot).GetKind();
    scaling_->setCurrentIndex(scalingKind == SourceKind::AnalogInput      ? AnalogScaling
                              : scalingKind == SourceKind::InterfaceInput ? InterfaceScaling
                                                                          : NoScaling);
    if (scalingPane_ != nullptr)
        scalingPane_->UpdateControls();
    else
        ShowScalingPane(scaling_->currentIndex());
    // The monitor depends on the protocol index, which comes from the session, so its pane is made
    // on the first refresh that finds a late enough one and not in the constructor. Later
    // refreshes only update that pane. With an earlier protocol the frame is hidden and no pane is
    // made.
    if (ProtocolIndexOf(session) > kLastVersionWithoutMonitor) {
        if (monitorPane_ == nullptr) {
            auto* pane = new CurrentMonitorConfPane(*session, this);
            monitorFrame_->layout()->addWidget(pane);
            monitorPane_ = pane;
            AddPane(pane);
            pane->InitializePane();
            pane->show();
        } else {
            monitorPane_->UpdateControls();
        }
        monitorFrame_->show();
    } else {
        monitorFrame_->hide();
    }
    CJOVEditView::UpdateTitleAndControls();
    MarkModified(modified);
    // Asked last, when the controls already show the values the notice is about.
    if (Editor()->hasNotice())
        PostNotice(this, IdPeak);
}

// Commits the peak current and redraws the continuous current as well, since the editor may have
// changed it along with the peak. The model's peak limit is read before and after the commit to
// see which way it moved: going from 20 to 15 tells the monitor pane to check its levels, while
// going from 15 to 20 leaves it alone.
void CDriveConfCurrentLimitsView::OnPeakCommitted()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // Has to be read before OnDoubleEditKillFocus, which is what may write the new peak into model
    // 1.
    const double before = session->GetDriveModel1()->GetStatus().currentIndication.peakLimit;
    OnDoubleEditKillFocus(1, IdPeak);
    ShowDoubleValue(1, 3, "%.1f", IdPeak);
    ShowDoubleValue(3, 3, "%.1f", IdContinuous);
    const double after = session->GetDriveModel1()->GetStatus().currentIndication.peakLimit;
    // The monitor's levels may no longer fit under a lower peak current.
    if (monitorPane_ != nullptr && after < before)
        QCoreApplication::postEvent(monitorPane_.data(), new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0));
}

// The order matters: the pane leaves the view's list first, is told that it is detached, and only
// then is deleted, so the view never holds a dead pane. Nothing resets scalingPane_ by hand; the
// null tests elsewhere rely on it clearing itself when the pane is destroyed, as a QPointer does.
void CDriveConfCurrentLimitsView::RemoveScalingPane()
{
    if (scalingPane_ == nullptr)
        return;
    RemovePane(scalingPane_);
    scalingPane_->OnDetached();
    delete scalingPane_.data();
}

void CDriveConfCurrentLimitsView::RemoveMonitorPane()
{
    if (monitorPane_ == nullptr)
        return;
    RemovePane(monitorPane_);
    monitorPane_->OnDetached();
    delete monitorPane_.data();
}

// Replaces the pane instead of switching it. The old one goes first in every case, so choosing no
// scaling, or having no session, leaves the place empty.
void CDriveConfCurrentLimitsView::ShowScalingPane(int type)
{
    RemoveScalingPane();
    auto* session = GetFormSession();
    if (session == nullptr || type == NoScaling)
        return;
    // No scaling has already returned above, so a type other than analog here means the interface
    // input.
    CCSConfigPane* pane = MakeSensorSourcePane(*session, type == AnalogScaling, AI_Dialog::kCurrentLimit,
                                               CCSInterfaceInputDialog::kCurrentLimit, this);
    scalingPlace_->addWidget(pane, 0, Qt::AlignLeft);
    scalingPane_ = pane;
    AddPane(pane);
    pane->show();
}

void CDriveConfCurrentLimitsView::OnScalingSourceChanged()
{
    // The old pane has to give up its input before ShowScalingPane deletes it; afterwards there
    // would be no pane left to ask.
    if (scalingPane_ != nullptr)
        scalingPane_->ReleaseSource();
    ShowScalingPane(scaling_->currentIndex());
    EnableAllControls();
    UpdateControlsEnabled();
    MarkModified(true);
}

// Compares the whole source in the scaling slot of the edited model with that of model 0, so it
// can also report a change within one kind of input. Without a session the answer is false, and
// Validate depends on that when it uses the session without a test of its own.
bool CDriveConfCurrentLimitsView::ScalingSourceChanged() const
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return false;
    return !(session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kScalingSlot) ==
             session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kScalingSlot));
}

bool CDriveConfCurrentLimitsView::Validate()
{
    if (!CJOVEditView::Validate())
        return false;
    // The transfer set is notified only when the source differs, and its refusal fails the
    // validation. The short circuit also keeps GetFormSession() from being dereferenced when there
    // is no session.
    return !ScalingSourceChanged() ||
           GetFormSession()->GetTransferSet()->NotifyChanged(groups::kDriveConfigurationGroup);
}

// Works in two stages. The base class applies the editor's limits, and only if that succeeded and
// the scaling source differs is the configuration group written here. A failure in the second
// stage does not take back the first.
void CDriveConfCurrentLimitsView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    CJOVEditView::Apply();
    if (!LastApplySucceeded() || !ScalingSourceChanged())
        return;
    // This is a copy and not a reference, because the old source is still needed after the group
    // write, when model 0 may already hold the new one. Going from analog to interface input, the
    // group is written and then the old analog source is transferred; with a change inside the
    // same kind, the second transfer is skipped.
    const ControlSource before =
        session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kScalingSlot);
    const int nowKind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kScalingSlot).GetKind();
    // Waited for: a drive that refuses the new input is told to the engineer here.
    bool applied = mfcext::mvc::FormTransaction(*session)
                       .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup, false, true))
                       .Succeeded();
    // The input given up lets go of its settings in the drive too.
    if (applied && before.GetKind() != nowKind)
        applied = session->GetTransferSet()->SourceTransferToCache(&before);
    // The base class has already recorded a success for its own part, so the result is turned back
    // to failed here and the form is marked modified again, leaving the new source pending.
    if (!applied) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply Current Limit."), QMessageBox::Ok,
                                    QMessageBox::Critical);
        SetLastApplySucceeded(false);
        MarkModified(true);
        return;
    }
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

// The scaling source is written straight to the model and is not among the editor's parameters 1
// to 4, so it is restored here from model 0. That happens ahead of the base discard, and
// ScalingSourceChanged then finds both models alike.
void CDriveConfCurrentLimitsView::DiscardChanges()
{
    if (auto* session = GetFormSession()) {
        session->GetDriveModel1()->GetControl().driveConfiguration.SetControlSource(
            kScalingSlot, session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kScalingSlot));
    }
    LimitsEditView::DiscardChanges();
}

// --- CDriveConfPositionLimitsView

CDriveConfPositionLimitsView::CDriveConfPositionLimitsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : LimitsEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Position Limits"));
    QVBoxLayout* column = FormColumn(this);
    auto* windows = new QGroupBox(QStringLiteral("Position Windows"), this);
    auto* windowGrid = new QGridLayout(windows);
    AddEditRow(windowGrid, 0, "In-&Home Position Window:", IdInHome, 2709);
    AddEditRow(windowGrid, 1, "In-&Position Window:", IdInPosition, 2568);
    AddEditRow(windowGrid, 2, "Position &Following Error Window:", IdFollowing, 2570);
    column->addWidget(windows);
    auto* limits = new QGroupBox(QStringLiteral("Position Limits"), this);
    auto* limitGrid = new QGridLayout(limits);
    AddEditRow(limitGrid, 0, "Max &Measured Position Limit:", IdMaxMeasured, 2711);
    AddEditRow(limitGrid, 1, "Min M&easured Position Limit:", IdMinMeasured, 2712);
    AddEditRow(limitGrid, 2, "Max &Target Position Limit:", IdMaxTarget, 2573);
    AddEditRow(limitGrid, 3, "Min T&arget Position Limit:", IdMinTarget, 2574);
    disable_ = new QCheckBox(QStringLiteral("&Disable  Position Limits"), limits);
    limitGrid->addWidget(disable_, 4, 0, 1, 3);
    AddControl(IdDisable, disable_);
    column->addWidget(limits);
    // The fields of both groups stand in one column.
    int labelWidth = 0;
    // Takes the widest caption of both groups and gives it to both grids as the minimum width of
    // column 0. With hints of 180 and 150 pixels, both get 180. The first grid has only three
    // rows, so its fourth lookup returns null and is passed over.
    for (QGridLayout* grid : {windowGrid, limitGrid})
        for (int row = 0; row < 4; ++row)
            if (QLayoutItem* label = grid->itemAtPosition(row, 0); label != nullptr && label->widget() != disable_)
                labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QGridLayout* grid : {windowGrid, limitGrid})
        grid->setColumnMinimumWidth(0, labelWidth);
    column->addStretch(1);

    struct Edit {
        int param;
        int control;
    };
    // Pairs the editor's parameter numbers with the edits. UpdateTitleAndControls repeats the same
    // pairs, so a change in one list has to be made in the other.
    static constexpr Edit kEdits[] = {{4, IdInHome},      {5, IdInPosition}, {6, IdFollowing}, {2, IdMaxMeasured},
                                      {3, IdMinMeasured}, {7, IdMaxTarget},  {8, IdMinTarget}};
    for (const Edit& edit : kEdits) {
        // The pair is captured by value. The format keeps eight significant digits, so 1234.56789
        // comes back as 1234.5679.
        Controls().BindCommit(edit.control, [this, edit] {
            OnDoubleEditKillFocus(edit.param, edit.control);
            ShowDoubleValue(edit.param, 8, "%12.8g", edit.control);
        });
    }
    RegisterEditControls({IdInHome, IdInPosition, IdFollowing, IdMaxMeasured, IdMinMeasured, IdMaxTarget, IdMinTarget});
    RegisterControls({IdDisable});
    // The editor's parameter 9 says the limits are disabled, as the box does.
    connect(disable_, &QCheckBox::clicked, this, [this] {
        // The parameter is written only when it was read successfully and differs from the box:
        // ticking the box while it is 0 writes 1, and if it is already 1 nothing is written. Since
        // clicked is not emitted by setChecked, a refresh does not come through here.
        int disabled = 0;
        if (Editor() != nullptr && Editor()->getEnumParam(9, disabled) && disabled != (disable_->isChecked() ? 1 : 0))
            Editor()->setEnumParam(9, disable_->isChecked() ? 1 : 0);
    });
}

PositionLimitsEditor* CDriveConfPositionLimitsView::Editor() const
{
    return static_cast<PositionLimitsEditor*>(GetEditor());
}

void CDriveConfPositionLimitsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<PositionLimitsEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    TitleTheFrame(*this);
    CJOVEditView::OnInitialUpdate();
}

void CDriveConfPositionLimitsView::InitView()
{
    MarkModified(false);
    SetHelpTopic(775, 728);
}

void CDriveConfPositionLimitsView::UpdateTitleAndControls()
{
    if (Editor() != nullptr) {
        QString units;
        // All seven labels get the unit of parameter 5, the in-position window, because the
        // windows and limits on this form are shown in one common unit.
        Editor()->getUnits(5, units);
        for (int label : {2709, 2568, 2570, 2711, 2712, 2573, 2574})
            Controls().SetControlText(label, units);
        for (const auto& [param, control] :
             {std::pair{5, IdInPosition}, std::pair{4, IdInHome}, std::pair{6, IdFollowing}, std::pair{8, IdMinTarget},
              std::pair{7, IdMaxTarget}, std::pair{3, IdMinMeasured}, std::pair{2, IdMaxMeasured}})
            ShowDoubleValue(param, 8, "%12.8g", control);
        // Starts at 0 so that the box is left unticked if the editor does not supply a value.
        int disabled = 0;
        Editor()->getEnumParam(9, disabled);
        disable_->setChecked(disabled == 1);
    }
    CJOVEditView::UpdateTitleAndControls();
}

// --- CDriveConfStopView

CDriveConfStopView::CDriveConfStopView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : LimitsEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Stop Limits"));
    QVBoxLayout* column = FormColumn(this);
    auto* group = new QGroupBox(QStringLiteral("Quick Stop Deceleration"), this);
    auto* grid = new QGridLayout(group);
    AddEditRow(grid, 0, "&Position Mode:", IdPositionMode, IdPositionUnits);
    AddEditRow(grid, 1, "&Velocity Mode:", IdVelocityMode, IdVelocityUnits);
    column->addWidget(group);
    column->addStretch(1);
    RegisterEditControls({IdPositionMode, IdVelocityMode});
    // Parameter 2 belongs to position mode and 3 to velocity mode. UpdateTitleAndControls uses the
    // same numbers for the values and the units.
    for (const auto& [param, control] : {std::pair{2, IdPositionMode}, std::pair{3, IdVelocityMode}}) {
        Controls().BindCommit(control, [this, param = param, control = control] {
            OnDoubleEditKillFocus(param, control);
            ShowDoubleValue(param, 6, "%6.6g", control);
        });
    }
}

QuickStopEditor* CDriveConfStopView::Editor() const
{
    return static_cast<QuickStopEditor*>(GetEditor());
}

void CDriveConfStopView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<QuickStopEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    TitleTheFrame(*this);
    CJOVEditView::OnInitialUpdate();
}

void CDriveConfStopView::InitView()
{
    SetHelpTopic(777, 728);
}

void CDriveConfStopView::UpdateTitleAndControls()
{
    if (Editor() != nullptr) {
        // The unit is asked for per parameter, unlike on the position and velocity forms, so the
        // two modes can show different ones.
        for (const auto& [param, control, units] :
             {std::tuple{2, IdPositionMode, IdPositionUnits}, std::tuple{3, IdVelocityMode, IdVelocityUnits}}) {
            QString text;
            Editor()->getUnits(param, text);
            Controls().SetControlText(units, text);
            ShowDoubleValue(param, 6, "%6.6g", control);
        }
    }
    CJOVEditView::UpdateTitleAndControls();
}

// --- CDriveConfVelocityLimitsView

CDriveConfVelocityLimitsView::CDriveConfVelocityLimitsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : LimitsEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Velocity Limits"));
    QVBoxLayout* column = FormColumn(this);
    auto* group = new QGroupBox(QStringLiteral("Velocity Limits"), this);
    auto* grid = new QGridLayout(group);
    AddEditRow(grid, 0, "Motor &Over Speed:", IdOverSpeed, IdFirstUnits);
    AddEditRow(grid, 1, "&Positive Velocity Limit:", IdPositive, IdFirstUnits + 1);
    AddEditRow(grid, 2, "&Negative Velocity Limit:", IdNegative, IdFirstUnits + 2);
    AddEditRow(grid, 3, "&Zero Velocity Window:", IdZeroWindow, IdFirstUnits + 3);
    AddEditRow(grid, 4, "&At Velocity Window:", IdAtWindow, IdFirstUnits + 4);
    AddEditRow(grid, 5, "Velocity &Following Error:", IdFollowingError, IdFirstUnits + 5);
    // The directional limits stay at or below the over speed.
    for (const auto& [row, id] : {std::pair{1, 2442}, std::pair{2, 2443}}) {
        // Column 3 is the one AddEditRow leaves free. Rows 1 and 2 are the positive and negative
        // limits, so these numbers have to follow if the rows above are reordered.
        auto* atMost = new QLabel(kAtMost + QStringLiteral(" Motor Over Speed"), group);
        grid->addWidget(atMost, row, 3);
        AddControl(id, atMost);
    }
    column->addWidget(group);
    column->addStretch(1);
    RegisterEditControls({IdOverSpeed, IdPositive, IdNegative, IdZeroWindow, IdAtWindow, IdFollowingError});
    struct Edit {
        int param;
        int control;
    };
    static constexpr Edit kEdits[] = {{VL::OverSpeed, IdOverSpeed}, {VL::Positive, IdPositive},
                                      {VL::Negative, IdNegative},   {VL::ZeroWindow, IdZeroWindow},
                                      {VL::AtWindow, IdAtWindow},   {VL::FollowingError, IdFollowingError}};
    for (const Edit& edit : kEdits) {
        Controls().BindCommit(edit.control, [this, edit] {
            OnDoubleEditKillFocus(edit.param, edit.control);
            ShowValue(edit.param);
            // A lower over speed lowers the directional limits with it.
            if (edit.param == VL::OverSpeed) {
                ShowValue(VL::Negative);
                ShowValue(VL::Positive);
            }
        });
    }
}

VelocityLimitsEditor* CDriveConfVelocityLimitsView::Editor() const
{
    return static_cast<VelocityLimitsEditor*>(GetEditor());
}

// The parameter number is used directly as the index, so the array has to keep the order of the
// editor's enumeration. That order puts Negative before Positive, the reverse of the rows on the
// form. The access is not range checked; a new parameter needs an entry here.
void CDriveConfVelocityLimitsView::ShowValue(int param)
{
    static constexpr std::array<int, 6> kControls{IdOverSpeed,  IdNegative, IdPositive,
                                                  IdZeroWindow, IdAtWindow, IdFollowingError};
    ShowDoubleValue(param, 8, "%12.8g", kControls[static_cast<std::size_t>(param)]);
}

void CDriveConfVelocityLimitsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<VelocityLimitsEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    TitleTheFrame(*this);
    CJOVEditView::OnInitialUpdate();
}

void CDriveConfVelocityLimitsView::InitView()
{
    SetHelpTopic(774, 728);
}

void CDriveConfVelocityLimitsView::UpdateTitleAndControls()
{
    if (Editor() != nullptr) {
        QString units;
        Editor()->getUnits(VL::OverSpeed, units);
        // The constructor gave the six units labels consecutive ids starting at IdFirstUnits, one
        // per row, which lets the loop count through them. The unit of the over speed serves them
        // all.
        for (int i = 0; i < 6; ++i)
            Controls().SetControlText(IdFirstUnits + i, units);
        for (int param = VL::OverSpeed; param <= VL::FollowingError; ++param)
            ShowValue(param);
    }
    CJOVEditView::UpdateTitleAndControls();
    // The control is chosen by the wording of the notice: one that contains "Negative" goes to the
    // negative limit, and others go to the positive one. Rewording the editor's notices can
    // therefore move the balloon.
    if (Editor() != nullptr && Editor()->hasNotice()) {
        QString notice;
        Editor()->getNotice(notice);
        PostNotice(this, notice.contains(QStringLiteral("Negative")) ? IdNegative : IdPositive);
    }
}

// --- CDriveConfVoltageLimitsView

CDriveConfVoltageLimitsView::CDriveConfVoltageLimitsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : LimitsEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Voltage Limits"));
    QVBoxLayout* column = FormColumn(this);
    auto* group = new QGroupBox(QStringLiteral("DC Bus Voltage"), this);
    auto* grid = new QGridLayout(group);
    auto* nominal = MakeValueEdit(group);
    auto* nominalCaption = new QLabel(QStringLiteral("&Nominal DC Bus Voltage:"), group);
    nominalCaption->setBuddy(nominal);
    grid->addWidget(nominalCaption, 0, 0, 1, 2);
    grid->addWidget(nominal, 0, 2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("V"), group), 0, 3);
    AddControl(IdNominal, nominal);
    // Board minimum <= under-voltage limit < over-voltage limit <= board maximum, each under its
    // heading.
    auto* minimum = new QLabel(group);
    auto* under = MakeValueEdit(group);
    auto* over = MakeValueEdit(group);
    auto* maximum = new QLabel(group);
    // Each entry takes one grid column. An entry with a widget puts its heading in row 1 and the
    // widget in row 2, and a null entry marks the place of a comparison sign.
    const std::pair<const char*, QWidget*> chain[] = {
        {"Board Min.", minimum},       {nullptr, nullptr}, {"&Under Voltage Limit", under}, {nullptr, nullptr},
        {"&Over Voltage Limit", over}, {nullptr, nullptr}, {"Board Max.", maximum}};
    const char* const between[] = {"V \u2264", "V <", "V \u2264"};
    int place = 0;
    for (const auto& [heading, widget] : chain) {
        if (widget != nullptr) {
            auto* caption = new QLabel(QString::fromUtf8(heading), group);
            caption->setBuddy(widget);
            grid->addWidget(caption, 1, place);
            grid->addWidget(widget, 2, place);
        } else {
            // The signs stand at places 1, 3 and 5, and integer division turns these into 0, 1 and
            // 2, the indexes into between. The text goes through fromUtf8 because the sign is not
            // Latin-1.
            grid->addWidget(new QLabel(QString::fromUtf8(between[place / 2]), group), 2, place);
        }
        ++place;
    }
    // After seven entries place is 7, so the last unit goes into column 7 and column 8 takes up
    // the spare width.
    grid->addWidget(new QLabel(QStringLiteral("V"), group), 2, place);
    grid->setColumnStretch(place + 1, 1);
    AddControl(IdBoardMinimum, minimum);
    AddControl(IdUnderVoltage, under);
    AddControl(IdOverVoltage, over);
    AddControl(IdBoardMaximum, maximum);
    column->addWidget(group);
    shuntPlace_ = new QVBoxLayout;
    column->addLayout(shuntPlace_);
    column->addStretch(1);
    RegisterEditControls({IdNominal, IdOverVoltage, IdUnderVoltage});
    // The parameters are 0 for the nominal voltage, 1 for the over-voltage and 2 for the
    // under-voltage limit. UpdateTitleAndControls uses the same numbers.
    for (const auto& [param, control] :
         {std::pair{0, IdNominal}, std::pair{1, IdOverVoltage}, std::pair{2, IdUnderVoltage}}) {
        Controls().BindCommit(control, [this, param = param, control = control] {
            OnDoubleEditKillFocus(param, control);
            ShowDoubleValue(param, 3, "%.1f", control);
        });
    }
}

VoltageLimitsEditor* CDriveConfVoltageLimitsView::Editor() const
{
    return static_cast<VoltageLimitsEditor*>(GetEditor());
}

CDriveConfShuntPane* CDriveConfVoltageLimitsView::ShuntPane() const
{
    return shunt_.data();
}

void CDriveConfVoltageLimitsView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<VoltageLimitsEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    TitleTheFrame(*this);
    CJOVEditView::OnInitialUpdate();
}

void CDriveConfVoltageLimitsView::InitView()
{
    SetHelpTopic(776, 728);
}

void CDriveConfVoltageLimitsView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (session != nullptr && Editor() != nullptr) {
        // The board's own limits are only displayed, so they come straight from the power board in
        // model 1 and not through the editor.
        const auto& board = session->GetDriveModel1()->GetElectrical().GetPowerBoard();
        for (const auto& [control, volts] : {std::pair{IdBoardMinimum, board.hardwareUnderVoltage},
                                             std::pair{IdBoardMaximum, board.hardwareOverVoltage}}) {
            QString text = QString::asprintf("%.1f", volts);
            mfcext::mvc::FormatTrimZeros(text);
            Controls().SetControlText(control, text);
        }
        for (const auto& [param, control] :
             {std::pair{0, IdNominal}, std::pair{1, IdOverVoltage}, std::pair{2, IdUnderVoltage}})
            ShowDoubleValue(param, 3, "%.1f", control);
        // The shunt type is known only from the model, so the pane is made during a refresh, the
        // first time the board reports a shunt. The null test keeps later refreshes from adding a
        // second one. The edit tracker is set before the pane is initialized, so the view is in
        // place to hear of edits from then on.
        if (shunt_ == nullptr && board.GetShuntType() != motion::drive::model::electrical::ShuntType::None) {
            auto* pane = new CDriveConfShuntPane(*session, this);
            pane->SetEditTracker(this);
            shuntPlace_->addWidget(pane, 0, Qt::AlignLeft);
            shunt_ = pane;
            AddOwnedPane(pane);
            pane->InitializePane();
            pane->show();
            // Puts the focus on the under-voltage edit once, when the pane is added. Later
            // refreshes do not come here and leave the user's focus alone.
            Control(IdUnderVoltage)->setFocus();
        }
    }
    CJOVEditView::UpdateTitleAndControls();
    // As on the velocity form, the wording picks the control: a notice containing "Under" goes to
    // the under-voltage edit, and others go to the over-voltage edit.
    if (Editor() != nullptr && Editor()->hasNotice()) {
        QString notice;
        Editor()->getNotice(notice);
        PostNotice(this, notice.contains(QStringLiteral("Under")) ? IdUnderVoltage : IdOverVoltage);
    }
}

}  // namespace jov::setup::qor
