/*
 * Shows and edits the temperatures, time constant, option and input of the drive's thermal
 * regulation. The editor holds the values: committed fields, dragged chart markers and the board
 * limits taken on request are all written to it, and the form then shows what it kept.
 * UpdateTitleAndControls refills the whole form, while the smaller handlers refresh what their
 * change touches. The regulation option decides which fields may be edited, which maxima and signs
 * appear and whether the chart is drawn. UpdateHighlight reads the chart as well as the editor, so
 * handlers that move a marker redraw the chart first.
 */
#include "gui/driveconfig/thermal/ThermalRegulationView.h"

#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/thermal/ThermalPlot.h"
#include "model/DriveModel.h"
#include "model/digital/Functionality.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

using TLE = TemperatureLimitsEditor;
// Where the drive regulates on an external input its cutoff is not bounded by the board's.
constexpr double kExternalCutoffBound = 2000.0;
// The light yellow of a value out of the board's order.
const QColor kOutOfOrder(0xFF, 0xFC, 0x8D);

QLineEdit* MaximumEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    // Shown, never typed into: the focus goes past it.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

ConfThermalView::ConfThermalView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : TemperatureInputView(kTemplateId, session, parent)
{
    setWindowTitle(QStringLiteral("Thermal Regulation"));
    auto* outer = new QHBoxLayout(this);
    // The settings keep their width whether the chart is shown or not.
    auto* settings = new QWidget(this);
    settings->setMaximumWidth(560);
    auto* layout = new QVBoxLayout(settings);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(settings);

    auto* regulation = new QGroupBox(QStringLiteral("Thermal Regulation"), this);
    auto* grid = new QGridLayout(regulation);
    auto* option = new QComboBox(regulation);
    grid->addWidget(new QLabel(QStringLiteral("Reg. Option:"), regulation), 0, 0);
    grid->addWidget(option, 0, 1, 1, 6);
    AddControl(IdOption, option);
    const QPixmap warning = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16);
    struct Row {
        const char* title;
        int edit;
        int units;
        int warning;  // 0: the row has no maximum
        int maximum;
        int maximumUnits;
    };
    // A warning id of 0 leaves a row with three cells: title, edit and units. The two rows with a
    // warning id go on with the sign, the "at most" mark, the maximum and its units in columns 3
    // to 6, which is why the option box above spans columns 1 to 6.
    const Row rows[] = {
        {"Start Limiting Current At:", IdStartLimit, IdStartLimitUnits, 0, 0, 0},
        {"Action Active At:", IdActive, IdActiveUnits, IdActiveWarning, IdMaxFault, IdMaxFaultUnits},
        {"Action Inactive At:", IdInactive, IdInactiveUnits, IdInactiveWarning, IdMaxReset, IdMaxResetUnits},
        {"Time Constant:", IdTimeConstant, IdTimeConstantUnits, 0, 0, 0},
    };
    int line = 1;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit(regulation);
        auto* units = new QLabel(regulation);
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), regulation), line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(units, line, 2);
        AddControl(row.edit, edit);
        AddControl(row.units, units);
        if (row.warning != 0) {
            auto* sign = new QLabel(regulation);
            sign->setPixmap(warning);
            sign->setToolTip(QStringLiteral("The power board's own limit applies as well."));
            // The value stays at or below the maximum beside it.
            auto* atMost = new QLabel(QStringLiteral("\u2264"), regulation);
            auto* maximum = MaximumEdit(regulation);
            auto* maximumUnits = new QLabel(regulation);
            grid->addWidget(sign, line, 3);
            grid->addWidget(atMost, line, 4);
            grid->addWidget(maximum, line, 5);
            grid->addWidget(maximumUnits, line, 6);
            AddControl(row.warning, sign);
            AddControl(row.maximum, maximum);
            AddControl(row.maximumUnits, maximumUnits);
            // The warning sign is left out of this list because ShowValues shows it under a
            // condition of its own.
            maxima_.insert(maxima_.end(), {atMost, maximum, maximumUnits});
        }
        ++line;
    }
    layout->addWidget(regulation);

    auto* input = new QGroupBox(QStringLiteral("Temperature Input"), this);
    auto* inputLayout = new QVBoxLayout(input);
    auto* place = new QVBoxLayout;
    inputLayout->addLayout(place);
    // The source type row has to be the last item of inputLayout when this returns, since the next
    // statement takes the last item and puts it at index 0.
    BuildSourceType(input, inputLayout, place, IdSourceType);
    // The type's row above its pane.
    inputLayout->insertItem(0, inputLayout->takeAt(inputLayout->count() - 1));
    layout->addWidget(input);

    thermistorGroup_ = new QGroupBox(this);
    thermistorGroup_->setFlat(true);
    // The layout installs itself on the group, so no pointer is kept. UpdateTitleAndControls
    // reaches it through layout() when it adds the thermistor pane.
    new QVBoxLayout(thermistorGroup_);
    thermistorGroup_->layout()->setContentsMargins(0, 0, 0, 0);
    AddControl(IdThermistorGroup, thermistorGroup_);
    layout->addWidget(thermistorGroup_);
    layout->addStretch(1);

    chart_ = new ThermalPlot(this);
    chart_->setMinimumSize(420, 320);
    chart_->setupChart();
    AddControl(IdChart, chart_);
    outer->addWidget(chart_, 1);
    outer->addStretch(0);

    RegisterEditControls({IdActive, IdInactive, IdStartLimit, IdTimeConstant});
    RegisterControls({IdOption, IdSourceType});
    // The id and control are copied into each handler, because the pairs of this loop are gone by
    // the time a commit arrives.
    for (const auto& [id, control] :
         {std::pair<int, int>{TLE::Active, IdActive}, std::pair<int, int>{TLE::Inactive, IdInactive},
          std::pair<int, int>{TLE::StartLimit, IdStartLimit}})
        Controls().BindCommit(control, [this, id = id, control = control] {
            OnDoubleEditKillFocus(id, control);
            // A new cutoff also changes what is shown as the maximum for re-enabling. Committing
            // the start limit, for example, refreshes the fields for re-enabling and start limit
            // but leaves the cutoff and that maximum alone.
            if (id == TLE::Active) {
                ShowDoubleValue(TLE::Active, 4, "%.1f", IdActive);
                ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
            }
            ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
            ShowDoubleValue(TLE::StartLimit, 4, "%.1f", IdStartLimit);
            // The chart comes before the highlight, which compares the chart's re-enable marker
            // with the board's value and would otherwise judge the old marker.
            UpdateChart();
            UpdateHighlight();
        });
    // The time constant is not part of the curve, so a commit refreshes its own field and units
    // and leaves the chart as it is.
    Controls().BindCommit(IdTimeConstant, [this] {
        OnDoubleEditKillFocus(TLE::TimeConstant, IdTimeConstant);
        ShowTimeConstant();
    });
    // The activated signal comes from a choice by the user and not from setting the index in code,
    // so SelectEnumValue can be called inside OnOptionChanged without starting it again.
    connect(option, &QComboBox::activated, this, [this] { OnOptionChanged(); });
    connect(chart_, &ThermalPlot::markerMoved, this, &ConfThermalView::OnMarkerMoved);
    // Asked once the drag that found the limits beyond the board's has let go of the mouse.
    connect(chart_, &ThermalPlot::boardLimitsExceeded, this, &ConfThermalView::OfferBoardLimits, Qt::QueuedConnection);
}

ConfThermalView::~ConfThermalView()
{
    // Set before anything is taken down, so that UpdateTitleAndControls and OfferBoardLimits
    // return at once if they are reached from here on.
    destroyed_ = true;
    RemoveSourcePane();
    if (thermistor_ != nullptr) {
        // The view has to let go of the pane before it is deleted, or it would keep a pointer to a
        // dead pane.
        RemovePane(thermistor_);
        delete thermistor_;
        thermistor_ = nullptr;
    }
}

void ConfThermalView::InitView()
{
    TemperatureInputView::InitView();
    // The list of options is filled once here; later refreshes only select an entry in it.
    FillEnumCombo(TLE::Option, IdOption, 0);
}

void ConfThermalView::ShowValues()
{
    ShowDoubleValue(TLE::Active, 4, "%.1f", IdActive);
    ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
    ShowDoubleValue(TLE::StartLimit, 4, "%.1f", IdStartLimit);
    const int option = Editor()->RegulationOptionValue();
    // With the external input alone the board's limits do not bound the user's; a board without
    // limits of its own (it reports a cutoff of 0) bounds nothing either.
    const bool maxima = option != TLE::External && Editor()->HasBoardLimits();
    for (QWidget* widget : maxima_)
        widget->setVisible(maxima);
    // The maxima are read only while they are shown. Hidden fields keep their old text, which is
    // replaced here before they matter again.
    if (maxima) {
        ShowDoubleValue(TLE::MaxFault, 4, "%.1f", IdMaxFault);
        ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
    }
    // The signs ask usesExternalRegulation() while the maxima ask for the External option itself.
    // For an option other than External that still uses external regulation, the maxima would
    // appear without the signs.
    const bool warnings = !Editor()->usesExternalRegulation() && Editor()->HasBoardLimits();
    Control(IdActiveWarning)->setVisible(warnings);
    Control(IdInactiveWarning)->setVisible(warnings);
    ShowTimeConstant();
    UpdateHighlight();
}

void ConfThermalView::ShowTimeConstant()
{
    ShowDoubleValue(TLE::TimeConstant, 4, "%.2f", IdTimeConstant);
    double seconds = 0.0;
    // The word "Disabled" depends on the stored value, not on the text in the field. A stored
    // 0.004 would print as 0.00 and still get its units, while exactly 0 gets "Disabled". If the
    // value cannot be read, the units are shown.
    const bool known = Editor()->getDoubleParam(TLE::TimeConstant, seconds);
    QString units;
    Editor()->getUnits(TLE::TimeConstant, units);
    Controls().SetControlText(IdTimeConstantUnits, known && seconds == 0.0 ? QStringLiteral("Disabled") : units);
}

void ConfThermalView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (destroyed_ || session == nullptr || Editor() == nullptr)
        return;
    // Refilling the controls must not change whether the form counts as modified, so the mark is
    // read before the first control is touched and put back at the very end.
    const bool modified = IsMarkedModified();
    const bool thermistor = !session->GetDriveModel0()->GetDigital().GetFunctionality().IsDisabled(
        motion::drive::model::Feature::Thermistor);
    // The pane is built the first time the feature is found and then kept. If the feature is later
    // disabled the group is merely hidden, and a repeated refresh does not build a second pane.
    if (thermistor && thermistor_ == nullptr) {
        thermistor_ = new ThermistorConfPane(*session, thermistorGroup_);
        thermistorGroup_->layout()->addWidget(thermistor_);
        AddPane(thermistor_);
        thermistor_->InitializePane();
    }
    thermistorGroup_->setVisible(thermistor);
    QString units;
    Editor()->getUnits(TLE::Active, units);
    // The five temperature labels share the unit of the cutoff. The time constant has a unit of
    // its own, which ShowTimeConstant sets.
    for (int label : std::initializer_list<int>{IdActiveUnits, IdMaxFaultUnits, IdInactiveUnits, IdMaxResetUnits,
                                                IdStartLimitUnits})
        Controls().SetControlText(label, units);
    // The source is shown before UpdateChart runs, because the chart's visibility depends on
    // whether the source pane has a source.
    ShowSourceFromModel();
    SelectEnumValue(TLE::Option, IdOption);
    ShowValues();
    CJOVEditView::UpdateTitleAndControls();
    UpdateChart();
    MarkModified(modified);
}

bool ConfThermalView::IsControlEditable(int id)
{
    if (Editor() == nullptr)
        return false;
    // Tested before the option's value, so the box stays usable under NoRegulation and Board.
    // Otherwise the user could not choose another option again.
    if (id == IdOption)
        return true;
    const int option = Editor()->RegulationOptionValue();
    // The board's own regulation leaves the user nothing to set.
    if (option == TLE::NoRegulation || option == TLE::Board)
        return false;
    // A field is editable when the editor needs its parameter under the current option. Ids not
    // listed fall to the default and are editable as soon as the option leaves anything to set;
    // IsPaneEditable counts on that.
    switch (id) {
        case IdActive: return Editor()->requiresParameter(TLE::Active);
        case IdInactive: return Editor()->requiresParameter(TLE::Inactive);
        case IdStartLimit: return Editor()->requiresParameter(TLE::StartLimit);
        case IdTimeConstant: return Editor()->requiresParameter(TLE::TimeConstant);
        case IdSourceType: return Editor()->usesExternalRegulation();
        default: return true;
    }
}

bool ConfThermalView::IsPaneEditable(mfcext::mvc::CJOVSetupPane* pane)
{
    // The 0 names no particular control, so panes other than the thermistor's get the default
    // answer: editable unless there is no editor or the option is NoRegulation or Board.
    return (thermistor_ != nullptr && pane == thermistor_) || IsControlEditable(0);
}

void ConfThermalView::OnOptionChanged()
{
    OnEnumSelChange(TLE::Option, IdOption);
    // Selects what the editor holds after the change, so the box agrees with the editor even when
    // the choice was not taken.
    SelectEnumValue(TLE::Option, IdOption);
    // An existing source pane survives a change between options that both use external regulation.
    // Otherwise its source is released while the pane still exists, the pane is removed, and the
    // type box goes back to NoSource to match.
    if (!Editor()->usesExternalRegulation() || SourcePane() == nullptr) {
        if (SourcePane() != nullptr)
            SourcePane()->ReleaseSource();
        RemoveSourcePane();
        sourceType_->setCurrentIndex(NoSource);
    }
    ShowValues();
    EnableAllControls();
    UpdateControlsEnabled();
    UpdateChart();
    MarkModified(true);
}

// A change of type can add or remove the source pane, which decides whether the chart is shown, so
// the base class does its part before the chart is looked at again.
void ConfThermalView::OnSourceTypeChanged()
{
    TemperatureInputView::OnSourceTypeChanged();
    UpdateChart();
}

void ConfThermalView::OnSourcePaneChanged()
{
    TemperatureInputView::OnSourcePaneChanged();
    UpdateChart();
}

void ConfThermalView::UpdateChart()
{
    const bool assigned = SourcePane() != nullptr && SourcePane()->HasSource();
    // With LesserOfBoth the chart appears even without a source, since the board's limits alone
    // give it something to show. For another option with external regulation it stays hidden until
    // a source is assigned.
    if (Editor()->RegulationOptionValue() == TLE::LesserOfBoth || (Editor()->usesExternalRegulation() && assigned)) {
        chart_->show();
        DrawChart(false);
    } else {
        chart_->hide();
    }
    // A marker moves only where the values may be edited.
    chart_->setEnabled(IsEditAllowed() && IsControlEditable(IdActive));
}

void ConfThermalView::DrawChart(bool skipWhenUnchanged)
{
    double cutoff = 0.0;
    double reEnable = 0.0;
    Editor()->getDoubleParam(TLE::Active, cutoff);
    Editor()->getDoubleParam(TLE::Inactive, reEnable);
    // Drives without a regulator of their own do not limit: full current up to the cutoff.
    double limiting = cutoff;
    // The variable starts at the cutoff as a fallback. With a cutoff of 80 and no start limit to
    // read, both points are drawn at 80 and the curve has no falling part.
    Editor()->getDoubleParam(TLE::StartLimit, limiting);
    ThermalPlot::Bounds bounds;
    bounds.active = cutoff;
    bounds.inactive = reEnable;
    bounds.boardLimits = Editor()->RegulationOptionValue() == TLE::LesserOfBoth;
    bounds.boardStartLimiting = Editor()->BoardStartLimiting();
    bounds.boardReEnable = Editor()->BoardReEnable();
    // Under external regulation the cutoff marker is bounded by 2000 instead of the board's
    // cutoff. The bounds are handed over before Draw, so the new curve is drawn against them.
    bounds.boardCutoff = Editor()->usesExternalRegulation() ? kExternalCutoffBound : Editor()->BoardCutoff();
    chart_->SetBounds(bounds);
    chart_->Draw(limiting, cutoff, reEnable, skipWhenUnchanged);
}

bool ConfThermalView::AcceptTemperature(int id, int control, double value)
{
    // A parameter the current option does not need is not offered to the editor at all and counts
    // as refused. An error is shown only when there is a message to show, so such a call can end
    // quietly.
    const bool accepted = Editor()->requiresParameter(id) && Editor()->setDoubleParam(id, value);
    if (!accepted) {
        const QString message = TakeMessage();
        if (!message.isEmpty())
            ShowInputError(control, message);
    }
    // Runs after success and refusal alike, so the field returns to the value the editor holds.
    ShowDoubleValue(id, 4, "%.1f", control);
    return accepted;
}

void ConfThermalView::OnMarkerMoved(int marker, double temperature)
{
    switch (marker) {
        case ThermalPlot::Limiting: AcceptTemperature(TLE::StartLimit, IdStartLimit, temperature); break;
        case ThermalPlot::ReEnable: AcceptTemperature(TLE::Inactive, IdInactive, temperature); break;
        case ThermalPlot::Cutoff:
            AcceptTemperature(TLE::Active, IdActive, temperature);
            ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
            break;
        // An unknown marker changes nothing, so the redraw and the highlight below are skipped.
        default: return;
    }
    // What the editor kept: a refused value puts the marker back.
    DrawChart(true);
    UpdateHighlight();
}

void ConfThermalView::OfferBoardLimits()
{
    // The call is queued and runs some time after the signal, so the editor is checked again here.
    if (destroyed_ || Editor() == nullptr)
        return;
    const auto answer = mfcext::mvc::FormMessageBox(
        QStringLiteral("Temperature limits exceed PowerBoard Temperature limits.\nTemperature limits will be "
                       "updated to match Board tempearture limits.\n\nClick YES to update Temperature limits."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QStringLiteral("Temperature Limits"));
    if (answer != QMessageBox::Yes)
        return;
    // All three limits are read before the first is written, so no write can affect a later read.
    const double limiting = Editor()->BoardStartLimiting();
    const double reEnable = Editor()->BoardReEnable();
    const double cutoff = Editor()->BoardCutoff();
    // The curve first jumps to the board's limits. DrawChart(true) below then draws from the
    // editor's values, which corrects a marker whose value was refused.
    chart_->Draw(limiting, cutoff, reEnable);
    AcceptTemperature(TLE::StartLimit, IdStartLimit, limiting);
    AcceptTemperature(TLE::Inactive, IdInactive, reEnable);
    AcceptTemperature(TLE::Active, IdActive, cutoff);
    ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
    DrawChart(true);
    UpdateHighlight();
}

void ConfThermalView::Highlight(int control, bool on)
{
    auto* edit = qobject_cast<QLineEdit*>(Control(control));
    if (edit == nullptr)
        return;
    QPalette palette = edit->palette();
    // The normal colour is taken from the application's palette for this kind of widget rather
    // than fixed to white, so it fits the style in use.
    palette.setColor(QPalette::Base, on ? kOutOfOrder : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
    // Each control is listed at most once: it is added only when absent and erased only when
    // present. IsHighlighted can therefore ask the list and need not compare colours.
    const auto at = std::find(highlighted_.begin(), highlighted_.end(), control);
    if (on && at == highlighted_.end())
        highlighted_.push_back(control);
    else if (!on && at != highlighted_.end())
        highlighted_.erase(at);
}

bool ConfThermalView::IsHighlighted(int control) const
{
    return std::find(highlighted_.begin(), highlighted_.end(), control) != highlighted_.end();
}

void ConfThermalView::UpdateHighlight()
{
    Highlight(IdActive, !Editor()->isOrderValid(TLE::Active));
    Highlight(IdStartLimit, !Editor()->isOrderValid(TLE::StartLimit));
    // Adds a case to the editor's own order check. With LesserOfBoth, a re-enable marker at 75 and
    // a board value of 70, the field turns yellow even if the order is valid. The chart does not
    // count as visible while the form itself is hidden, so until then only the editor's check
    // applies.
    const bool reEnableBeyondBoard = Editor()->RegulationOptionValue() == TLE::LesserOfBoth && chart_->isVisible() &&
                                     chart_->reEnable() > Editor()->BoardReEnable();
    Highlight(IdInactive, !Editor()->isOrderValid(TLE::Inactive) || reEnableBeyondBoard);
}

bool ConfThermalView::Validate()
{
    if (!CJOVEditView::Validate())
        return false;
    // An option with external regulation cannot work without an input, so a missing pane and a
    // pane without a source are refused alike. The base class's checks come first and the input's
    // own checks last.
    if (Editor()->usesExternalRegulation() && (SourcePane() == nullptr || !SourcePane()->HasSource())) {
        mfcext::mvc::FormMessageBox(QStringLiteral("The selected Thermal Regulation Config. option requires an "
                                                   "external Temperature Input assignment."),
                                    QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Drive Thermal Regulation"));
        return false;
    }
    return ValidateTemperatureInput();
}

void ConfThermalView::Apply()
{
    ApplyWithTemperatureInput(QStringLiteral("Failed to apply Drive Configuration."),
                              QStringLiteral("Thermal Regulation"));
}

}  // namespace jov::setup::qor
