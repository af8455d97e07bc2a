/*
 * Shows the two biquad stages of one command configuration side by side, each in a pane with its
 * own BiquadEditor. A frequency or Q, typed or dragged, goes through setDesign into the editor's
 * calculator; pushCoefficients then stores the resulting coefficients and ShowCoefficients
 * displays them. Refresh redraws a pane from its editor and decides what may be edited, so it
 * follows each change of location or type. Because a dedicated current filter belongs to at most
 * one stage, a pane that takes one signals the other to let go. The view builds its panes only
 * once the session has a drive model.
 */
#include "gui/tuning/filters/BiquadFiltersView.h"

#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/TuningForms.h"
#include "gui/tuning/filters/BiquadEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

// Ends of the Q slider's scale only; a typed Q goes to the editor as it is and is not held to this
// range here.
constexpr double kFirstQ = 1.0;
constexpr double kLastQ = 40.0;

// A design value as the pane writes it.
QString DesignText(double value)
{
    // Rounds for display while the editor keeps the full value: a kept 0.70711 reads "0.707".
    // OnDesignTextChanged allows for this with its tolerance.
    return QString::asprintf("%.3f", value);
}

}  // namespace

// --- BiquadSettingPane

BiquadSettingPane::BiquadSettingPane(mfcext::mvc::IFormSession& session, int filterSet, int stage, QWidget* parent)
    : CJOVEditPane(parent), session_(session), filterSet_(filterSet), stage_(stage)
{
    // Only widgets and connections are made here. The editor arrives later, in InitControls, which
    // is why the handlers test Editor() for null.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    location_ = new QComboBox(this);
    type_ = new QComboBox(this);
    frequency_ = new QLineEdit(this);
    q_ = new QLineEdit(this);
    frequencySlider_ = new QSlider(Qt::Horizontal, this);
    qSlider_ = new QSlider(Qt::Horizontal, this);
    advanced_ = new QCheckBox(tr("Advanced"), this);
    gains_ = new QGroupBox(tr("Gains"), this);
    note_ = new QLabel(tr("NOTE: The Post Filter Current Measured is only a reference signal. This value is not used "
                          "in the control loops for motor operation."),
                       this);
    note_->setWordWrap(true);
    note_->hide();

    int row = 0;
    // Captures the row counter by reference, so labelled rows and the full-width rows below, which
    // advance it themselves, share one numbering.
    auto addRow = [&](const QString& label, QWidget* field, QWidget* after = nullptr) {
        auto* text = new QLabel(label, this);
        text->setBuddy(field);
        grid->addWidget(text, row, 0);
        grid->addWidget(field, row, 1);
        if (after != nullptr)
            grid->addWidget(after, row, 2);
        ++row;
    };
    addRow(tr("Location:"), location_);
    addRow(tr("Filter Type:"), type_);
    addRow(tr("Frequency:"), frequency_, new QLabel(QStringLiteral("Hz"), this));
    grid->addWidget(frequencySlider_, row++, 0, 1, 3);
    addRow(tr("Q:"), q_);
    grid->addWidget(qSlider_, row++, 0, 1, 3);
    grid->addWidget(advanced_, row++, 0, 1, 3);
    grid->addWidget(gains_, row++, 0, 1, 3);
    grid->addWidget(note_, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* gainsGrid = new QGridLayout(gains_);
    // The order here is the display order. These edits get no member of their own; after
    // AddControl they are reached through Control(id).
    const std::pair<int, const char*> coefficients[] = {{IdK, "K:"},   {IdA1, "A1:"}, {IdA2, "A2:"},
                                                        {IdB0, "B0:"}, {IdB1, "B1:"}, {IdB2, "B2:"}};
    int line = 0;
    for (const auto& [id, label] : coefficients) {
        auto* edit = new QLineEdit(gains_);
        auto* text = new QLabel(QString::fromLatin1(label), gains_);
        text->setBuddy(edit);
        gainsGrid->addWidget(text, line, 0);
        gainsGrid->addWidget(edit, line, 1);
        AddControl(id, edit);
        ++line;
    }
    gains_->hide();
    // The form keeps the room of what it shows later, so that nothing is squeezed when it shows.
    for (QWidget* later : {static_cast<QWidget*>(gains_), static_cast<QWidget*>(note_)}) {
        QSizePolicy policy = later->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        later->setSizePolicy(policy);
    }
    location_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    AddControl(IdLocation, location_);
    AddControl(IdType, type_);
    AddControl(IdFrequency, frequency_);
    AddControl(IdQ, q_);
    AddControl(IdFrequencySlider, frequencySlider_);
    AddControl(IdQSlider, qSlider_);
    AddControl(IdAdvanced, advanced_);
    AddControl(IdMonitorNote, note_);
    RegisterEditControls({IdK, IdA1, IdA2, IdB0, IdB1, IdB2, IdFrequency, IdQ});
    RegisterControls({IdLocation});

    const std::pair<int, int> commits[] = {{IdK, BiquadEditor::K},   {IdA1, BiquadEditor::A1},
                                           {IdA2, BiquadEditor::A2}, {IdB0, BiquadEditor::B0},
                                           {IdB1, BiquadEditor::B1}, {IdB2, BiquadEditor::B2}};
    // The init-captures copy both ids into the handler, which outlives this loop. After a commit
    // the edit is written again with up to 12 significant digits, so one third reads
    // 0.333333333333.
    for (const auto& [control, id] : commits) {
        Controls().BindCommit(control, [this, control = control, id = id] {
            OnDoubleEditKillFocus(id, control);
            ShowDoubleValue(id, 12, "%14.12g", control);
        });
    }
    Controls().BindCommit(IdFrequency, [this] { OnDesignEdited(BiquadEditor::Frequency); });
    Controls().BindCommit(IdQ, [this] { OnDesignEdited(BiquadEditor::Q); });
    // textEdited fires for the user's typing but not for setText, so text written by Refresh or by
    // a slider move does not come back as an edit.
    connect(frequency_, &QLineEdit::textEdited, this, [this] { OnDesignTextChanged(BiquadEditor::Frequency); });
    connect(q_, &QLineEdit::textEdited, this, [this] { OnDesignTextChanged(BiquadEditor::Q); });

    for (QSlider* slider : {frequencySlider_, qSlider_}) {
        slider->setPageStep(20);
        slider->setSingleStep(1);
        slider->setTickPosition(QSlider::TicksBelow);
    }
    // Setting a minimum of 1 moves the slider off its initial 0 and emits valueChanged. The
    // handlers are connected further down, so this does not count as a user's move.
    frequencySlider_->setRange(1, kFrequencySteps);
    frequencySlider_->setTickInterval(kFrequencySteps / 10);
    qSlider_->setRange(0, kQSteps);
    qSlider_->setTickInterval(kQSteps / 10);
    connect(frequencySlider_, &QSlider::valueChanged, this,
            [this](int position) { OnSliderMoved(BiquadEditor::Frequency, position); });
    connect(qSlider_, &QSlider::valueChanged, this, [this](int position) { OnSliderMoved(BiquadEditor::Q, position); });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so Refresh can
    // select entries without running these handlers.
    connect(location_, &QComboBox::activated, this, [this] { OnLocationChosen(); });
    connect(type_, &QComboBox::activated, this, [this] { OnTypeChosen(); });
    // clicked, unlike toggled, is not emitted by setChecked, so Refresh can set the box freely.
    // The box only shows or hides the gains and leaves the filter type alone; gains opened by hand
    // on a low-pass or notch stage close at the next Refresh.
    connect(advanced_, &QCheckBox::clicked, this, [this](bool checked) {
        int location = 0;
        if (checked && Editor() != nullptr && Editor()->getEnumParam(BiquadEditor::Location, location) &&
            location == BiquadEditor::Disabled)
            for (int id : {IdK, IdA1, IdA2, IdB0, IdB1, IdB2})
                Control(id)->setEnabled(false);
        gains_->setVisible(checked);
    });
}

BiquadEditor* BiquadSettingPane::Editor() const
{
    // The cast is unchecked and relies on InitControls having installed a BiquadEditor. An editor
    // of another class set on this pane would break every handler.
    return static_cast<BiquadEditor*>(GetEditor());
}

void BiquadSettingPane::InitControls()
{
    // The listener is attached before anything is loaded. The unique_ptr keeps ownership until
    // SetEditor, so an exception other than the one caught below still frees the editor.
    auto editor = std::make_unique<BiquadEditor>(session_);
    editor->setListener(GetEditTracker());
    editor->initialize();
    try {
        editor->select(filterSet_, stage_);
    } catch (const std::invalid_argument& error) {
        // A stage the drive model does not have is reported, and the pane is still set up, so
        // Editor() is not null afterwards.
        mfcext::mvc::FormMessageBox(QString::fromUtf8(error.what()), QMessageBox::Ok, QMessageBox::Critical);
    }
    SetEditor(editor.release(), true);
    // The combos are filled before Refresh, which looks up the current type among their entries.
    FillEnumCombo(BiquadEditor::Location, IdLocation, 0);
    FillEnumCombo(BiquadEditor::Type, IdType, 0);
    for (QWidget* control : {static_cast<QWidget*>(frequency_), static_cast<QWidget*>(q_),
                             static_cast<QWidget*>(frequencySlider_), static_cast<QWidget*>(qSlider_)})
        control->setEnabled(false);
    advanced_->setChecked(false);
    gains_->hide();
    Refresh();
}

void BiquadSettingPane::BuildScales()
{
    BiquadEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // Only low-pass and notch stages have a design to scale. For the other types the scales stay
    // as they were last built.
    if (editor->type() != BiquadEditor::LowPass && editor->type() != BiquadEditor::Notch)
        return;
    const double nyquist = editor->nyquistFrequency();
    // The top stays 0.1 Hz below the Nyquist frequency, so the slider cannot reach it: a Nyquist
    // of 8000 gives a scale from 1 to 7999.9. Without a calculator the frequency is 0 and the step
    // count serves as the top.
    frequencyScale_.Build(1.0, nyquist > 0.0 ? nyquist - 0.1 : kFrequencySteps, kFrequencySteps);
    qScale_.Build(kFirstQ, kLastQ, kQSteps);
}

void BiquadSettingPane::SetSlider(QSlider* slider, int position)
{
    // Without the blocker, valueChanged would run OnSliderMoved, which would replace an exactly
    // typed value with the one of the nearest slider step and mark the editor modified.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

void BiquadSettingPane::ShowCoefficients()
{
    // Control ids and editor parameters are separate numberings, so each pair must match the
    // commit pairs in the constructor; a mismatch would show one coefficient and store another.
    const std::pair<int, int> shown[] = {{IdK, BiquadEditor::K},   {IdA1, BiquadEditor::A1}, {IdA2, BiquadEditor::A2},
                                         {IdB0, BiquadEditor::B0}, {IdB1, BiquadEditor::B1}, {IdB2, BiquadEditor::B2}};
    for (const auto& [control, id] : shown)
        ShowDoubleValue(id, 12, "%14.12g", control);
}

void BiquadSettingPane::Refresh()
{
    BiquadEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // The design's scale follows the stage's type and rate, whoever changed them.
    BuildScales();
    SelectEnumValue(BiquadEditor::Location, IdLocation);
    {
        const QSignalBlocker quiet(type_);
        // findData returns -1 for a type without an entry, which leaves the combo with nothing
        // selected.
        type_->setCurrentIndex(type_->findData(static_cast<int>(editor->type())));
    }
    int location = 0;
    editor->getEnumParam(BiquadEditor::Location, location);
    const bool editable = IsPaneEnabled() && session_.GetAccessState() != mfcext::mvc::IFormSession::ReadOnly &&
                          session_.GetAccessState() != mfcext::mvc::IFormSession::NoAccess;
    // The two dedicated current filters count as placed too, since their location values are not
    // Disabled.
    const bool placed = editable && location != BiquadEditor::Disabled;
    const std::uint32_t type = editor->type();
    const bool custom = type == BiquadEditor::Custom;
    // Stays enabled for a disabled stage, because choosing a location is the way to place it. With
    // Disabled, everything else below is locked.
    location_->setEnabled(editable);
    // Coefficients and design exclude each other: a placed notch has frequency and Q enabled and
    // these edits locked, a placed custom stage the reverse.
    for (int id : {IdK, IdA1, IdA2, IdB0, IdB1, IdB2})
        Control(id)->setEnabled(placed && custom);
    // For a custom stage the frequency and Q controls keep their last contents and are disabled
    // below.
    if (!custom) {
        frequency_->setText(DesignText(editor->frequency()));
        q_->setText(DesignText(editor->q()));
        SetSlider(frequencySlider_, frequencyScale_.IndexFor(editor->frequency()));
        SetSlider(qSlider_, qScale_.IndexFor(editor->q()));
    }
    const bool typed = type != BiquadEditor::None;
    type_->setEnabled(placed && typed);
    const bool design = placed && typed && !custom;
    for (QWidget* control : {static_cast<QWidget*>(frequency_), static_cast<QWidget*>(q_),
                             static_cast<QWidget*>(frequencySlider_), static_cast<QWidget*>(qSlider_)})
        control->setEnabled(design);
    if (typed) {
        advanced_->setChecked(custom);
        ShowCoefficients();
        // type_ was enabled or disabled just above, so this also hides the gains of a custom stage
        // that is disabled or read-only.
        gains_->setVisible(custom && type_->isEnabled());
    } else {
        advanced_->setChecked(false);
        ShowCoefficients();
        gains_->hide();
    }
    advanced_->setEnabled(placed);
    note_->setVisible(location == BiquadEditor::CurrentMonitor);
}

void BiquadSettingPane::OnLocationChosen()
{
    BiquadEditor* editor = Editor();
    if (editor == nullptr || location_->currentIndex() < 0)
        return;
    // The choice goes to the editor first, and the location is then read back from it, so the
    // signal and the redraw follow what the editor holds rather than what the combo shows.
    OnEnumSelChange(BiquadEditor::Location, IdLocation);
    int location = 0;
    editor->getEnumParam(BiquadEditor::Location, location);
    if (location == BiquadEditor::CurrentMonitor || location == BiquadEditor::RedundantCurrent)
        Q_EMIT assignmentTaken(location);
    Refresh();
}

void BiquadSettingPane::OnAssignmentTaken(int location)
{
    BiquadEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // The combo is compared instead of the editor's location, because the assignment is shared by
    // the editors and the other pane has already changed it, while this combo still shows the old
    // choice. The texts must equal the combo entries exactly, or this stage would not let go.
    const QString taken = location == BiquadEditor::CurrentMonitor ? QStringLiteral("Current Monitor")
                                                                   : QStringLiteral("Redundant Current Sense");
    if (location_->currentText() != taken)
        return;
    editor->setEnumParam(BiquadEditor::Location, BiquadEditor::Disabled);
    editor->setEnumParam(BiquadEditor::Type, BiquadEditor::None);
    Refresh();
}

void BiquadSettingPane::OnTypeChosen()
{
    if (Editor() == nullptr || type_->currentIndex() < 0)
        return;
    // The type decides the scales, the enabled controls and the visible gains, hence the full
    // Refresh afterwards.
    OnEnumSelChange(BiquadEditor::Type, IdType);
    Refresh();
}

double BiquadSettingPane::SliderValue(int id, int position) const
{
    if (id == BiquadEditor::Frequency) {
        // Both scales are built from 1 upwards, so a 0 is no usable setting; it is replaced by 1
        // Hz here and by the default Q below.
        const double value = frequencyScale_.ValueAt(position);
        return value == 0.0 ? 1.0 : value;
    }
    const double value = qScale_.ValueAt(position);
    return value == 0.0 ? motion::drive::model::BiquadStage::kDefaultQ : value;
}

void BiquadSettingPane::OnDesignTextChanged(int id)
{
    BiquadEditor* editor = Editor();
    QLineEdit* edit = id == BiquadEditor::Frequency ? frequency_ : q_;
    QSlider* slider = id == BiquadEditor::Frequency ? frequencySlider_ : qSlider_;
    bool ok = false;
    // Runs at each keystroke, so half-typed text such as "-" or an empty edit is simply passed
    // over. The editor's value is not touched until the commit in OnDesignEdited.
    const double typed = edit->text().trimmed().toDouble(&ok);
    if (editor == nullptr || !ok)
        return;
    if (slider->isEnabled())
        SetSlider(slider, (id == BiquadEditor::Frequency ? frequencyScale_ : qScale_).IndexFor(typed));
    const double present = id == BiquadEditor::Frequency ? editor->frequency() : editor->q();
    // Display rounding shifts a value by at most 0.0005, so retyping the number already shown does
    // not mark the form modified.
    if (std::fabs(typed - present) > 0.001)
        NotifyModified();
}

void BiquadSettingPane::OnDesignEdited(int id)
{
    BiquadEditor* editor = Editor();
    QLineEdit* edit = id == BiquadEditor::Frequency ? frequency_ : q_;
    if (editor == nullptr || !NumericEditChanged(id == BiquadEditor::Frequency ? IdFrequency : IdQ, nullptr))
        return;
    const double typed = edit->text().trimmed().toDouble();
    // A refused value goes back to the kept one in the edit and on the slider, which followed the
    // typing.
    const auto keep = [&] {
        const double kept = id == BiquadEditor::Frequency ? editor->frequency() : editor->q();
        edit->setText(DesignText(kept));
        if (id == BiquadEditor::Frequency)
            SetSlider(frequencySlider_, frequencyScale_.IndexFor(kept));
        else
            SetSlider(qSlider_, qScale_.IndexFor(kept));
    };
    try {
        // Two kinds of refusal end the same way: false when there is no calculator, silently, and
        // an exception when the calculator rejects the value, with its message.
        if (!editor->setDesign(id, typed)) {
            keep();
            return;
        }
    } catch (const std::invalid_argument& error) {
        mfcext::mvc::FormMessageBox(QString::fromUtf8(error.what()), QMessageBox::Ok, QMessageBox::Critical);
        keep();
        return;
    }
    // Brings the text to three decimals, so "100" becomes "100.000"; the editor keeps the number
    // as typed.
    edit->setText(DesignText(typed));
    if (id == BiquadEditor::Frequency)
        SetSlider(frequencySlider_, frequencyScale_.IndexFor(typed));
    else
        SetSlider(qSlider_, qScale_.IndexFor(typed));
    // Must follow setDesign, since the coefficients come from the calculator it has just updated.
    // ShowCoefficients comes last to display the accepted result.
    editor->pushCoefficients();
    editor->setModified(true);
    ShowCoefficients();
}

void BiquadSettingPane::OnSliderMoved(int id, int position)
{
    BiquadEditor* editor = Editor();
    if (editor == nullptr)
        return;
    const double value = SliderValue(id, position);
    (id == BiquadEditor::Frequency ? frequency_ : q_)->setText(DesignText(value));
    try {
        // Without a calculator only the text follows the slider; nothing is marked modified and
        // the coefficients stay.
        if (!editor->setDesign(id, value))
            return;
    } catch (const std::invalid_argument& error) {
        // While dragging, a refused value is told once, not at every step.
        if (value != lastSliderFailure_) {
            lastSliderFailure_ = value;
            mfcext::mvc::FormMessageBox(QString::fromUtf8(error.what()), QMessageBox::Ok, QMessageBox::Critical);
        }
        (id == BiquadEditor::Frequency ? frequencySlider_ : qSlider_)->setFocus();
        return;
    }
    editor->setModified(true);
    editor->pushCoefficients();
    ShowCoefficients();
}

bool BiquadSettingPane::Validate()
{
    BiquadEditor* editor = Editor();
    // A pane that does not own its editor reports success and leaves the check to others.
    if (editor == nullptr || !OwnsEditor() || editor->isValid())
        return true;
    QString message;
    // Fetched once into a local, which then serves both the message box and the balloon. An empty
    // message skips the box, but validation still fails.
    editor->takeMessage(message);
    if (!message.isEmpty())
        mfcext::mvc::FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
    ShowBalloon(IdK, QStringLiteral("Multi-Parameter Error"), message);
    return false;
}

void BiquadSettingPane::RevertChanges()
{
    // Puts back the editor's values only; redrawing the controls is the work of Refresh.
    if (BiquadEditor* editor = Editor())
        editor->revertChanges();
}

// --- BiquadFiltersView

BiquadFiltersView::BiquadFiltersView(int templateId, int filterSet, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), filterSet_(filterSet)
{
    // The two forms are told apart by the configuration whose filters they hold.
    setWindowTitle(tr("Biquad Filters Config %1").arg(filterSet_));
    auto* layout = new QHBoxLayout(this);
    const std::pair<int, const char*> groups[] = {{IdFilter1, "Filter 1"}, {IdFilter2, "Filter 2"}};
    for (std::size_t i = 0; i < std::size(groups); ++i) {
        auto* group = new QGroupBox(tr(groups[i].second), this);
        // Constructing the layout with the group as parent installs it there, and InitView later
        // finds it through layout() to insert the pane.
        new QVBoxLayout(group);
        layout->addWidget(group, 0, Qt::AlignTop);
        AddControl(groups[i].first, group);
        groups_[i] = group;
    }
    layout->addStretch(1);
}

void BiquadFiltersView::InitView()
{
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(tr("Biquad Filters Config %1").arg(filterSet_));
    SetHelpTopic(701, 780);
    mfcext::mvc::IFormSession* session = GetFormSession();
    // Without a session or drive model the groups stay empty and a later call can still fill them.
    // Once the panes exist, a repeated call does not create them again.
    if (session == nullptr || session->GetDriveModel1() == nullptr || panes_[0] != nullptr)
        return;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        // Stages are numbered across configurations, two for each: configuration 0 gets 0 and 1,
        // configuration 1 gets 2 and 3.
        auto* pane = new BiquadSettingPane(*session, filterSet_, 2 * filterSet_ + static_cast<int>(i), groups_[i]);
        groups_[i]->layout()->addWidget(pane);
        // Needed before InitializePane, because InitControls passes the tracker to the editor as
        // its listener.
        pane->SetEditTracker(this);
        AddOwnedPane(pane);
        panes_[i] = pane;
    }
    // Linked in both directions, so whichever pane takes a dedicated filter, the other one in this
    // form gives it up.
    connect(panes_[0], &BiquadSettingPane::assignmentTaken, panes_[1], &BiquadSettingPane::OnAssignmentTaken);
    connect(panes_[1], &BiquadSettingPane::assignmentTaken, panes_[0], &BiquadSettingPane::OnAssignmentTaken);
    // A separate loop, so that both panes exist and are connected before either is initialized.
    for (BiquadSettingPane* pane : panes_)
        pane->InitializePane();
}

}  // namespace jov::setup::qor
