/*
 * Plots the velocity of a chosen move over time and sums up its stages in a table. OnMoveChanged
 * has UpdateCalculator keep or replace the calculator for the move, together with a small
 * condition form for the one input the preview needs, and then plots. The pane subscribes to that
 * form so that an accepted input leads to a new plot. Plot asks the calculator for its result, and
 * PlotProfiles, FillStages and PlotCurves convert it to the user's units as they draw. The form
 * holds a bare pointer to the calculator, so the form has to go first whenever the calculator is
 * replaced.
 */
#include "gui/motion/MoveCalcsDlg.h"

#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/charts/BaseQORChart.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/motion/MoveCalculators.h"
#include "gui/motion/MoveKinds.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor::indexing {

namespace {

using Nf = mfcext::mvc::NumberFormatter;
namespace programs = motion::drive::programs;

const QString kEmptyMark = QStringLiteral("-");
// Profiles in the colours of the first scope channels; extra curves as markers.
const QColor kProfileColours[] = {QColor(0x1F, 0x4E, 0xC8), QColor(0x2E, 0x8B, 0x2E), QColor(0xC8, 0x6E, 0x1F),
                                  QColor(0x8B, 0x2E, 0x8B)};
const QColor kCurveColours[] = {QColor(0xD0, 0x20, 0x20), QColor(0x60, 0x60, 0x60)};
// Profiles are numbered from 100 and extra curves from 200, so the two kinds share no number as
// long as there are no more than 100 profiles.
constexpr int kProfileSeries = 100;
constexpr int kCurveSeries = 200;

QString Significant(double value, int digits)
{
    QString text;
    Nf::Instance().FormatSignificant(value, digits, text);
    return text;
}

// Called after a form has written into a move's record, so that the drive's motion cache counts as
// changed. Without a session or a drive controller it does nothing, and the preview still works.
void MarkCacheModified(mfcext::mvc::IFormSession* session)
{
    if (session != nullptr && session->GetDriveController() != nullptr)
        programs::MotionCache::ForDrive(session->GetDriveController()).SetModified(true);
}

// "Start Position:" of an absolute index.
class CAbsIdxCondForm : public CMoveConditionForm {
public:
    explicit CAbsIdxCondForm(QWidget* parent)
        : CMoveConditionForm(kAbsoluteConditionForm, QString(), QStringLiteral("Start Position:"), 1292, 1295, parent)
    {}

protected:
    // Null when there is no calculator or one of another kind. Value checks for this; TakeValue
    // does not, and relies on InputChanged calling it only after Value has returned true. The
    // other two forms follow the same rule.
    AbsoluteIndexCalculator* Typed() const { return dynamic_cast<AbsoluteIndexCalculator*>(Calculator()); }
    bool Value(double& value) const override
    {
        if (Typed() == nullptr || Typed()->Record() == nullptr)
            return false;
        // The flag gives the direction: true turns the record's position into the user's units,
        // and false, as in TakeValue, turns the user's entry back into the record's.
        value = Typed()->PositionToUser(Typed()->Record()->Start(), true);
        return true;
    }
    bool TakeValue(double value) override
    {
        Typed()->Record()->SetStart(Typed()->PositionToUser(value, false));
        MarkCacheModified(Typed()->Session());
        return true;
    }
};

// "Plot Time:" of a jog, in seconds.
class CJogCondForm : public CMoveConditionForm {
public:
    explicit CJogCondForm(QWidget* parent)
        : CMoveConditionForm(kJogConditionForm, QString(), QStringLiteral("Plot Time:"), 1299, 1310, parent)
    {
        Controls().SetControlText(1310, QStringLiteral("s"));
    }
    // Empty on purpose of the label: the base class would write the position unit over the "s" set
    // in the constructor.
    void SetUnits(const QString& /*position*/, const QString& /*velocity*/) override {}

protected:
    JogCalculator* Typed() const { return dynamic_cast<JogCalculator*>(Calculator()); }
    bool Value(double& value) const override
    {
        if (Typed() == nullptr || Typed()->Record() == nullptr)
            return false;
        value = Typed()->Record()->Duration();
        return true;
    }
    bool TakeValue(double value) override
    {
        // Zero is refused as well as negative values. Returning false keeps InputChanged from
        // publishing, and its closing Show puts the old duration back in the field.
        if (value <= 0.0) {
            ShowBalloon(EditId(), QStringLiteral("Invalid Input"), QStringLiteral("Duration must be > 0 s"));
            return false;
        }
        // Unlike the other two forms, this one leaves the motion cache's modified flag alone.
        Typed()->Record()->SetDuration(value);
        return true;
    }
};

// "Capture Trigger" of a registration index: where the preview assumes the capture.
class CRegCondForm : public CMoveConditionForm {
public:
    explicit CRegCondForm(QWidget* parent)
        : CMoveConditionForm(kRegistrationConditionForm, QStringLiteral("Capture Trigger"), QStringLiteral("Distance:"),
                             1315, 1317, parent)
    {}

protected:
    RegistrationIndexCalculator* Typed() const { return dynamic_cast<RegistrationIndexCalculator*>(Calculator()); }
    bool Value(double& value) const override
    {
        if (Typed() == nullptr || Typed()->Record() == nullptr)
            return false;
        value = Typed()->PositionToUser(Typed()->Record()->CalculationDistance(), true);
        return true;
    }
    bool TakeValue(double value) override
    {
        Typed()->Record()->SetCalculationDistance(Typed()->PositionToUser(value, false));
        MarkCacheModified(Typed()->Session());
        return true;
    }
};

// An id without a form gives null. UpdateCalculator then leaves form_ empty, and the move is
// plotted with nothing in the parameters box.
std::unique_ptr<CMoveConditionForm> MakeConditionForm(int id, QWidget* parent)
{
    switch (id) {
        case kJogConditionForm: return std::make_unique<CJogCondForm>(parent);
        case kRegistrationConditionForm: return std::make_unique<CRegCondForm>(parent);
        case kAbsoluteConditionForm: return std::make_unique<CAbsIdxCondForm>(parent);
        default: return nullptr;
    }
}

}  // namespace

// --- CMoveConditionForm

CMoveConditionForm::CMoveConditionForm(int templateId, const QString& caption, const QString& title, int editId,
                                       int unitsId, QWidget* parent)
    : CJOVSetupPane(parent), templateId_(templateId), editId_(editId), unitsId_(unitsId)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // With a caption the caption takes row 0 and the input row 1; without one the input moves up
    // to row 0.
    int line = 0;
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, this), line++, 0, 1, 3, Qt::AlignHCenter);
    auto* edit = new QLineEdit(this);
    auto* label = new QLabel(title, this);
    label->setBuddy(edit);
    grid->addWidget(label, line, 0);
    grid->addWidget(edit, line, 1);
    // Stands until SetUnits names the user's unit; UpdateCalculator does that right after making a
    // form.
    auto* units = new QLabel(QStringLiteral("cts"), this);
    grid->addWidget(units, line, 2);
    grid->setColumnStretch(1, 1);
    AddControl(editId, edit);
    AddControl(unitsId, units);
    RegisterEditControls({editId});
    Controls().BindCommit(editId, [this] { InputChanged(); });
}

// The field is filled before the listeners are told. A null calculator is allowed: Value then
// returns false and the field is emptied.
void CMoveConditionForm::SetCalculator(MoveCalculator* calculator)
{
    calculator_ = calculator;
    Show();
    Publish();
}

void CMoveConditionForm::SetUnits(const QString& position, const QString& /*velocity*/)
{
    Controls().SetControlText(unitsId_, position);
}

void CMoveConditionForm::Show()
{
    double value = 0.0;
    QString text;
    if (Value(value))
        Nf::Instance().FormatValue(0, value, text);
    Controls().SetControlText(editId_, text);
}

// Takes a committed entry only when there is a value to replace, the text is a number and it
// differs from the current value. The Show at the end runs in every case, so a refused entry falls
// back to the stored value. With a jog of 2 s, typing 0 parses and differs, TakeValue refuses it,
// and the field shows 2 again.
void CMoveConditionForm::InputChanged()
{
    double current = 0.0;
    if (Value(current)) {
        QString text = GetControlText(editId_).trimmed();
        double value = 0.0;
        if (!Nf::Instance().ParseValue(0, text, value)) {
            ShowBalloon(editId_, QStringLiteral("Invalid Input"), QStringLiteral("Please enter a number"));
        } else if (value != current && TakeValue(value)) {
            // Reached only once the record holds the new value, so listeners that recalculate now
            // read the new input.
            Publish();
            NotifyModified();
        }
    }
    Show();
}

// --- CMoveCalcsDlg

CMoveCalcsDlg::CMoveCalcsDlg(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupPane(parent), session_(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    chart_ = new BaseQORChart(this);
    chart_->initChart();
    chart_->setMinimumSize(420, 300);
    chart_->plot()->xAxis->setLabel(QStringLiteral("Time [s]"));
    chart_->plot()->yAxis->setLabel(QStringLiteral("Velocity [%1]").arg(velocityUnits_));
    chart_->plot()->legend->setVisible(true);
    column->addWidget(chart_, 1);
    AddControl(IdPlot, chart_);

    auto* bottom = new QHBoxLayout;
    column->addLayout(bottom);
    auto* detailsBox = new QGroupBox(QStringLiteral("Details"), this);
    auto* detailsColumn = new QVBoxLayout(detailsBox);
    // Every cell gets its item in the loop below, because SetCell and StageText use the items
    // without a null check.
    details_ = new QTableWidget(StageCount, 3, detailsBox);
    details_->setHorizontalHeaderLabels(
        {QStringLiteral("Stage"), QStringLiteral("Dist. [%1]").arg(positionUnits_), QStringLiteral("Time [s]")});
    details_->verticalHeader()->hide();
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details_->setSelectionMode(QAbstractItemView::NoSelection);
    // These names must stay in the order of the stage numbers, since the row index is the stage
    // that FillStages writes to.
    const QStringList stages{QStringLiteral("Accel"), QStringLiteral("Velocity"), QStringLiteral("Decel"),
                             QStringLiteral("Dwell"), QStringLiteral("Total")};
    for (int row = 0; row < StageCount; ++row) {
        details_->setItem(row, 0, new QTableWidgetItem(stages[row]));
        for (int column2 = 1; column2 < 3; ++column2) {
            auto* item = new QTableWidgetItem(kEmptyMark);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            details_->setItem(row, column2, item);
        }
    }
    details_->resizeColumnsToContents();
    details_->horizontalHeader()->setStretchLastSection(true);
    // Room for the heading and all stage rows, with 4 pixels over, so the table needs no vertical
    // scrolling.
    details_->setMinimumHeight(details_->horizontalHeader()->height() + StageCount * details_->rowHeight(0) + 4);
    details_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    detailsColumn->addWidget(details_);
    auto* peak = new QHBoxLayout;
    peak->addWidget(new QLabel(QStringLiteral("Max Velocity:"), detailsBox));
    maxVelocity_ = new QLabel(kEmptyMark, detailsBox);
    maxVelocity_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    peak->addWidget(maxVelocity_, 1);
    auto* units = new QLabel(velocityUnits_, detailsBox);
    peak->addWidget(units);
    detailsColumn->addLayout(peak);
    AddControl(IdDetails, details_);
    AddControl(IdMaxVelocity, maxVelocity_);
    AddControl(IdVelocityUnits, units);
    bottom->addWidget(detailsBox, 1);

    parameters_ = new QGroupBox(QStringLiteral("Plot Parameters"), this);
    formPlace_ = new QVBoxLayout(parameters_);
    // The stretch stays last: a condition form is inserted at index 0, ahead of it, and so sits at
    // the top of the box.
    formPlace_->addStretch(1);
    AddControl(IdPlotParameters, parameters_);
    bottom->addWidget(parameters_, 1);
}

CMoveCalcsDlg::~CMoveCalcsDlg()
{
    // This can follow an OnDetached that has already unsubscribed, so a second Unsubscribe has to
    // be harmless. The form itself goes with form_, before Qt deletes the child widgets, and is
    // therefore not deleted twice.
    if (form_ != nullptr)
        form_->Unsubscribe(this);
}

void CMoveCalcsDlg::OnDetached()
{
    // The view is detaching its panes (the form among them): the form only stops telling us.
    if (form_ != nullptr)
        form_->Unsubscribe(this);
}

// The form is unsubscribed and taken off the host view before it is destroyed; otherwise the view
// would keep a pointer to a deleted pane. Without a form there is nothing to do.
void CMoveCalcsDlg::DropConditionForm()
{
    if (form_ == nullptr)
        return;
    form_->Unsubscribe(this);
    if (auto* view = qobject_cast<mfcext::mvc::CJOVSetupView*>(HostView()))
        view->RemovePane(form_.get());
    form_.reset();
}

void CMoveCalcsDlg::OnMoveChanged(MoveSource* /*source*/, Move* move)
{
    move_ = move;
    // A calculator that exists but is not ready also ends in Reset; it and its form stay, so the
    // user can still enter what is missing.
    if (move != nullptr && UpdateCalculator()) {
        if (form_ != nullptr)
            form_->RefreshBeforePlot();
        Plot();
    } else {
        Reset();
    }
}

void CMoveCalcsDlg::OnCalcChanged()
{
    if (calculator_ != nullptr && calculator_->IsReady())
        Plot();
    else
        Reset();
}

bool CMoveCalcsDlg::UpdateCalculator()
{
    // A calculator that accepts the new move is kept, and its form with it. Otherwise both are
    // dropped, the form first because it points at the calculator.
    if (calculator_ != nullptr && !calculator_->AcceptsMove(move_)) {
        DropConditionForm();
        calculator_.reset();
    }
    if (calculator_ != nullptr)
        calculator_->SetMove(move_);
    else
        calculator_ = CreateMoveCalculator(move_, session_);
    if (calculator_ == nullptr)
        return false;
    if (form_ != nullptr) {
        // Handing over the same calculator again is needed too: it now holds another move, and
        // this makes the form show that move's value.
        form_->SetCalculator(calculator_.get());
    } else if ((form_ = MakeConditionForm(calculator_->GetConditionFormId(), parameters_)) != nullptr) {
        // A form made now has missed the earlier enable and unit changes, so it is given the
        // present state before it is shown.
        form_->SetEnabled(IsPaneEnabled());
        form_->SetUnits(positionUnits_, velocityUnits_);
        formPlace_->insertWidget(0, form_.get());
        form_->show();
        if (auto* view = qobject_cast<mfcext::mvc::CJOVSetupView*>(HostView()))
            view->AddPane(form_.get());
        form_->SetCalculator(calculator_.get());
        // Subscribed last, so what the form publishes in its first SetCalculator does not reach
        // this pane while it is still setting up; OnMoveChanged plots afterwards anyway.
        form_->Subscribe(this);
    }
    return calculator_->IsReady();
}

void CMoveCalcsDlg::SetUnits(const QString& position, const QString& velocity)
{
    positionUnits_ = position;
    velocityUnits_ = velocity;
    details_->horizontalHeaderItem(1)->setText(QStringLiteral("Dist. [%1]").arg(position));
    // The heading keeps to one line: the column widens for the unit's name.
    details_->resizeColumnToContents(1);
    chart_->plot()->yAxis->setLabel(QStringLiteral("Velocity [%1]").arg(velocity));
    Controls().SetControlText(IdVelocityUnits, velocity);
    if (form_ != nullptr)
        form_->SetUnits(position, velocity);
    // Figures are converted only while plotting, so new units need a full new plot and not just
    // new headings.
    OnCalcChanged();
}

void CMoveCalcsDlg::SetCell(int stage, int column, const QString& text)
{
    details_->item(stage, column)->setText(text);
}

QString CMoveCalcsDlg::StageText(int stage, int column) const
{
    return details_->item(stage, column)->text();
}

QString CMoveCalcsDlg::MaxVelocityText() const
{
    return maxVelocity_->text();
}

void CMoveCalcsDlg::Reset()
{
    chart_->plot()->clearGraphs();
    chart_->plot()->legend->setVisible(false);
    chart_->setDirty();
    for (int stage = Accel; stage <= Total; ++stage)
        for (int column = 1; column < 3; ++column)
            SetCell(stage, column, kEmptyMark);
    maxVelocity_->setText(kEmptyMark);
}

// The old graphs go first because each plot adds its series anew. When the calculation fails the
// chart stays empty and the legend is hidden.
void CMoveCalcsDlg::Plot()
{
    chart_->plot()->clearGraphs();
    if (calculator_ != nullptr && calculator_->Calculate()) {
        PlotProfiles();
        PlotCurves();
    }
    chart_->plot()->legend->setVisible(chart_->plot()->graphCount() > 0);
    chart_->setDirty();
}

void CMoveCalcsDlg::PlotProfiles()
{
    // Starting from 0 keeps standstill on the velocity axis: highest is never below 0 and lowest
    // never above it, whichever way the move runs.
    double highest = 0.0;
    double lowest = 0.0;
    double latest = 0.0;
    for (int i = 0; i < calculator_->GetProfileCount(); ++i) {
        const path::Path* profile = calculator_->GetProfile(i);
        if (profile == nullptr || profile->empty())
            continue;
        // The colours repeat after four, so a fifth profile would take the first one again.
        const int series = chart_->addSignalSeries(calculator_->GetProfileName(i), kProfileSeries + i,
                                                   kProfileColours[static_cast<std::size_t>(i) % 4]);
        for (const path::PathPoint& point : *profile) {
            const double v = calculator_->VelocityToUser(point.velocity);
            chart_->addPoint(series, point.time, v);
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
            latest = std::max(latest, point.time);
        }
        // The table describes the first profile only; further profiles are drawn without touching
        // it.
        if (i != 0)
            continue;
        FillStages(*profile);
    }
    // The time axis in whole ticks past the end; the velocity axis with a third to spare beyond
    // the speed the move runs at, above it or, for a move backwards, below it.
    const double k = 1.0;
    // An end at 2.3 s gives an axis to 3 s, and an end at exactly 2 s also gives 3 s. With no
    // points at all the span is still 1 s, never 0.
    xSpan_ = (std::floor(latest / k) + 1.0) * k;
    // For speeds from 0 to 30 the spare is 10 and the axis runs from 0 to 40. For a backward move
    // from -30 to 0 it runs from -40 to 0.
    const double spare = (highest - lowest) / 3.0;
    yMin_ = lowest < 0.0 ? lowest - spare : lowest;
    ySpan_ = (highest > 0.0 ? highest + spare : highest) - yMin_;
    chart_->setFixedRange(chart_->plot()->xAxis, 0.0, xSpan_);
    // A move that never leaves standstill has a span of 0, and the 1.0 keeps the axis from
    // collapsing.
    chart_->setFixedRange(chart_->plot()->yAxis, yMin_, yMin_ + (ySpan_ > 0.0 ? ySpan_ : 1.0));
}

void CMoveCalcsDlg::FillStages(const path::Path& profile)
{
    // Each stage sums every segment of its kind (an S-curve ramps in three), told by the speed:
    // rising is the acceleration, falling the deceleration, held the constant velocity, at rest the
    // dwell. The rows of a column show one number of decimals, enough for the column's significant
    // digits in its smallest row, so that they add up to the total as shown.
    double distance[StageCount] = {};
    double time[StageCount] = {};
    bool met[StageCount] = {};
    // Writing k + 1 on the left avoids the unsigned wrap that size() - 1 would give on an empty
    // path. The front() and back() calls further down still need at least one point, which
    // PlotProfiles checks.
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        const path::PathPoint& e = profile[k];
        const path::PathPoint& p = profile[k + 1];
        if (p.time == e.time && p.position == e.position)
            continue;  // no stage (a dwell of 0 s)
        const double from = std::fabs(e.velocity);
        const double to = std::fabs(p.velocity);
        // Speeds are compared without their sign, so a backward move going from 0 to -30
        // accelerates just as a forward one does. Two equal speeds mean constant velocity, or a
        // dwell when both are 0.
        const int stage = to > from ? Accel : (to < from ? Decel : (from != 0.0 ? Velocity : Dwell));
        distance[stage] += p.position - e.position;
        time[stage] += p.time - e.time;
        met[stage] = true;
        // Only a deceleration that starts at a peak sets the label. With speeds 0, 30, 30, 20, 0
        // the step from 30 to 20 qualifies and shows 30, while the step from 20 to 0 comes after a
        // faster point and is passed over.
        if (stage == Decel && (k == 0 || std::fabs(profile[k - 1].velocity) <= from)) {
            const QString peak = Significant(calculator_->VelocityToUser(e.velocity), 3);
            if (maxVelocity_->text() != peak)
                maxVelocity_->setText(peak);
        }
    }
    // Taken from the two ends of the path, this equals the sum of the stages, since the segments
    // skipped above add neither distance nor time.
    distance[Total] = profile.back().position - profile.front().position;
    time[Total] = profile.back().time - profile.front().time;
    met[Total] = true;
    double shownDistance[StageCount] = {};
    for (int stage = Accel; stage <= Total; ++stage)
        shownDistance[stage] = calculator_->PositionToUser(distance[stage], true);
    // Finds how many decimals the smallest value of a column needs. With three digits, 12.5 asks
    // for 1 and 0.25 asks for 3, so both rows show 3: 12.500 and 0.250. Unmet stages and zeros are
    // left out, as a logarithm of 0 has no finite magnitude. Large values such as 1234 would ask
    // for -1, and the start at 0 prevents that.
    const auto decimals = [&met](const double(&values)[StageCount], int digits) {
        int most = 0;
        for (int stage = Accel; stage <= Total; ++stage) {
            if (!met[stage] || values[stage] == 0.0 || !std::isfinite(values[stage]))
                continue;
            // The magnitude once rounded to its digits: 0.0999... shows as 0.10, not 0.100.
            const double rounded = QString::number(std::fabs(values[stage]), 'g', digits).toDouble();
            const double magnitude = std::floor(std::log10(rounded));
            most = std::max(most, digits - 1 - static_cast<int>(magnitude));
        }
        // Caps tiny values: 0.00000025 would ask for 9 decimals with three digits and gets 6.
        return std::min(most, 6);
    };
    const int distanceDecimals = decimals(shownDistance, 3);
    const int timeDecimals = decimals(time, 2);
    for (int stage = Accel; stage <= Total; ++stage) {
        // A stage that was met but covers no distance, such as a dwell, shows a zero; the dash is
        // kept for stages the move does not have.
        SetCell(stage, 1, met[stage] ? QString::number(shownDistance[stage], 'f', distanceDecimals) : kEmptyMark);
        SetCell(stage, 2, met[stage] ? QString::number(time[stage], 'f', timeDecimals) : kEmptyMark);
    }
}

// Adds the calculator's marker points over the profiles. They have no part in the axis ranges,
// which PlotProfiles has already set from the profiles alone.
void CMoveCalcsDlg::PlotCurves()
{
    for (int i = 0; i < calculator_->GetCurveCount(); ++i) {
        const MarkerList* curve = calculator_->GetCurve(i);
        if (curve == nullptr)
            continue;
        QString name = calculator_->GetCurveName(i);
        if (name.isEmpty())
            name = kEmptyMark;
        new DataPointsSeries(*chart_, name, kCurveSeries + i, kCurveColours[static_cast<std::size_t>(i) % 2], 9.0);
        // The new series is looked up as the chart's last one, so nothing may add another series
        // between the line above and this one.
        const int series = chart_->seriesCount() - 1;
        for (const MarkerPoint& marker : *curve)
            chart_->addPoint(series, marker.point.time, calculator_->VelocityToUser(marker.point.velocity));
    }
}

void CMoveCalcsDlg::Refresh()
{
    chart_->plot()->xAxis->setLabel(QStringLiteral("Time [s]"));
    chart_->plot()->yAxis->setLabel(QStringLiteral("Velocity [%1]").arg(velocityUnits_));
    // Plot leaves the table as it is when the calculation fails, so the table is emptied first and
    // no figures of an earlier result remain.
    Reset();
    Plot();
}

}  // namespace jov::setup::qor::indexing
