/*
 * Lets the user pick one of four analog inputs for a use of the drive and edit how its voltage is
 * converted. A dialog writes the chosen input into the working model as a control source, and only
 * then builds the pane below the radio buttons, since the editor behind that pane depends on what
 * the input feeds. The sensor dialog keeps its editor itself and polls measured values by timer
 * while a drive is connected. The feedback dialog tells the other loop's pane about its input and
 * type, and shows a note instead of settings when both loops use the same device.
 */
#include "gui/driveconfig/analog/AnalogInputPanes.h"

#include "app/controls/CJOVResourceInputs.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "framework/views/NumericText.h"
#include "gui/driveconfig/analog/AnalogInputEditors.h"
#include "model/DriveModel.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/DeviceSet.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using model::control::ControlSource;
using model::control::SourceKind::AnalogInput;

constexpr int kDigits = 12;
// The code DescribeInput yields for an input that feeds nothing. RefreshInputs compares against it
// to decide whether a radio button may be chosen.
constexpr int kUnassigned = CJOVResourceInputs::NoResource;
const QString kInvalidTitle = QStringLiteral("Invalid configuration");

// Drive-level source slots of the sensor and feedback uses.
int SlotOfUse(int use)
{
    // Each sensor or feedback use has its own slot among the drive-level sources. The two command
    // uses have no case here, because their source sits in slot 0 of a command configuration,
    // which AssignSelected writes directly.
    switch (use) {
        case AI_Dialog::kPositionFeedback: return 3;
        case AI_Dialog::kVelocityFeedback: return 4;
        case AI_Dialog::kCurrentLimit: return 1;
        case AI_Dialog::kMotorTemperature: return 2;
        case AI_Dialog::kMotorFeedback: return 6;
        default: return 12;
    }
}

// A command configuration gives up the input it took its command from.
void ReleaseCommandInput(model::CommandConfiguration& configuration)
{
    // The flag and the source are cleared together, so that the configuration no longer names the
    // input and RefreshInputs can offer it to another use.
    configuration.SetFeatureBit(0, false);
    configuration.SetSource(0, ControlSource::NoSource());
}

// Fixed notation, so a field does not switch to an exponent: 0.5 is shown as 0.500 and 2.3456 as
// 2.346.
QString ThreeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

void AddValueRow(mfcext::mvc::CJOVEditPane& pane, QGridLayout& grid, int labelId, const QString& label, int valueId,
                 QWidget* value, int unitsId, const QString& units)
{
    // Read once before anything is added, because the first addWidget makes the grid grow and a
    // second rowCount would place the value one row below its label. All three widgets are
    // registered, which lets ShowParameter hide or show a row by its ids.
    const int row = grid.rowCount();
    auto* text = new QLabel(label, &pane);
    auto* unit = new QLabel(units, &pane);
    grid.addWidget(text, row, 0);
    grid.addWidget(value, row, 1);
    grid.addWidget(unit, row, 2);
    pane.AddControl(labelId, text);
    pane.AddControl(valueId, value);
    pane.AddControl(unitsId, unit);
}

}  // namespace

// Spreads the 2^bits steps of the converter over 20 volts and rounds to whole counts. For 12 bits
// that is 4096 / 20 = 204.8, so 205; for 16 bits 65536 / 20 = 3276.8, so 3277. The potentiometer
// pane multiplies this rounded figure, not the exact quotient.
int CountsPerVolt(int bits)
{
    return static_cast<int>(std::lround(std::ldexp(1.0, bits) / 20.0));
}

// --- signal conversion pane

AIConfigPane::AIConfigPane(mfcext::mvc::IFormSession& session, bool command, QWidget* parent)
    : CJOVEditPane(parent), session_(session), command_(command)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(3, 1);
    // Edits start disabled; ShowParameter enables them once an editor is set and the session
    // allows writing.
    const auto edit = [this] {
        auto* e = new QLineEdit(this);
        e->setEnabled(false);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
        return e;
    };
    const auto shown = [this] {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    AddValueRow(*this, *grid, IdScaleLabel, QStringLiteral("Scaling:"), IdScale, edit(), IdScaleUnits,
                QStringLiteral("user_unit"));
    AddValueRow(*this, *grid, IdOffsetLabel, QStringLiteral("Offset:"), IdOffset, edit(), IdOffsetUnits,
                QStringLiteral("V"));
    // Only a command pane gets the deadband row. Its label stays empty here because ShowParameter
    // fills it with the editor's text and a plus-minus sign.
    if (command_)
        AddValueRow(*this, *grid, IdDeadbandLabel, QString(), IdDeadband, edit(), IdDeadbandUnits,
                    QStringLiteral("mV"));
    AddValueRow(*this, *grid, IdMeasuredLabel, QStringLiteral("Measured:"), IdMeasured, shown(), IdMeasuredUnits,
                QStringLiteral("V"));
    AddValueRow(*this, *grid, IdScaledLabel, QStringLiteral("Scaled:"), IdScaled, shown(), IdScaledUnits,
                QStringLiteral("user_unit"));
    if (command_)
        RegisterEditControls({IdScale, IdOffset, IdDeadband});
    else
        RegisterEditControls({IdScale, IdOffset});
    const std::pair<int, int> edits[] = {{AISigCnvEditor::kScale, IdScale},
                                         {AISigCnvEditor::kOffset, IdOffset},
                                         {AISigCnvEditor::kDeadband, IdDeadband}};
    for (const auto& [id, control] : edits) {
        // The table names the deadband in both kinds of pane, but a sensor pane never made that
        // control, so it has nothing to bind.
        if (Control(control) == nullptr)
            continue;
        // The ids are copied into the handler, which runs long after the loop. UpdateControls
        // follows each commit because one value can change what the other rows show, and the
        // fields then hold what the editor keeps rather than the typed text.
        Controls().BindCommit(control, [this, id = id, control = control] {
            OnDoubleEditKillFocus(id, control);
            UpdateControls();
        });
    }
}

// The pane does not own this editor: AI_Dialog_Sensor holds it in editor_ and takes it away with a
// null editor before destroying it. Whether editing is allowed is kept here and not passed to the
// base, because ShowParameter has to combine it with the session's access state on every update.
void AIConfigPane::SetEditor(AISigCnvEditor* editor, bool editingAllowed)
{
    CJOVEditPane::SetEditor(editor, false);
    editingAllowed_ = editingAllowed;
}

// Shows, hides and enables one whole row. A row is visible when the editor requires its parameter,
// and the measured and scaled rows also need a connected drive. The label and units are looked up
// without a check, since AddValueRow registers them together with the value control.
void AIConfigPane::ShowParameter(int id, const char* format, int label, int value, int units)
{
    QWidget* valueControl = Control(value);
    if (valueControl == nullptr)
        return;
    // An unchecked cast: this pane may only be given an AISigCnvEditor.
    auto* editor = static_cast<AISigCnvEditor*>(GetEditor());
    const bool live = id == AISigCnvEditor::kInput || id == AISigCnvEditor::kScaled;
    const bool shown = editor != nullptr && editor->requiresParameter(id) && (!live || session_.IsConnected());
    for (int control : {label, value, units})
        Control(control)->setVisible(shown);
    // A hidden field is disabled as well, so it cannot take input while its row is gone. It is
    // enabled again below when the row returns.
    if (!shown) {
        valueControl->setEnabled(false);
        return;
    }
    // Three conditions must hold for an edit: the dialog allows editing, the session has write
    // access, and the control itself is usable, which for the deadband depends on the drive. The
    // live rows are plain labels and skip this.
    if (!live)
        valueControl->setEnabled(editingAllowed_ && session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite &&
                                 IsControlEnabled(value));
    QString text;
    editor->getLabel(id, text);
    qobject_cast<QLabel*>(Control(label))
        ->setText(text + (id == AISigCnvEditor::kDeadband ? QStringLiteral(": \u00b1") : QStringLiteral(":")));
    editor->getUnits(id, text);
    qobject_cast<QLabel*>(Control(units))->setText(text);
    ShowDoubleValue(id, kDigits, format, value);
}

bool AIConfigPane::IsControlEnabled(int id)
{
    // Without an editor the deadband counts as enabled, because only an editor can tell whether
    // the drive takes one. Other controls have no limit of their own.
    const auto* editor = static_cast<AISigCnvEditor*>(GetEditor());
    return id != IdDeadband || editor == nullptr || editor->IsDeadbandWritable();
}

void AIConfigPane::UpdateControls()
{
    ShowParameter(AISigCnvEditor::kScale, "%8.6g", IdScaleLabel, IdScale, IdScaleUnits);
    ShowParameter(AISigCnvEditor::kOffset, "%6.4g", IdOffsetLabel, IdOffset, IdOffsetUnits);
    if (command_)
        ShowParameter(AISigCnvEditor::kDeadband, "%6.5g", IdDeadbandLabel, IdDeadband, IdDeadbandUnits);
    ShowMeasured();
}

// Kept apart from UpdateControls because the refresh timer calls it: it rewrites only the two
// read-only rows, so a tick leaves a half-typed scale or offset alone.
void AIConfigPane::ShowMeasured()
{
    ShowParameter(AISigCnvEditor::kInput, "%5.5g", IdMeasuredLabel, IdMeasured, IdMeasuredUnits);
    ShowParameter(AISigCnvEditor::kScaled, "%8.8g", IdScaledLabel, IdScaled, IdScaledUnits);
}

// --- feedback settings

AI_ConfigPane_Feedback_Settings::AI_ConfigPane_Feedback_Settings(mfcext::mvc::IFormSession& session, int templateId,
                                                                 int use, int input, const QString& resolutionUnits,
                                                                 QWidget* parent)
    : CCSConfigPane(parent), session_(session), templateId_(templateId), use_(use), input_(input)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Kept so that derived panes can append their rows under these through Rows(). The base
    // constructor has finished by then, so the grid is already there.
    rows_ = grid;
    AddValueRow(*this, *grid, IdResolutionLabel, QStringLiteral("Resolution:"), IdResolution, new QLineEdit(this),
                IdResolutionUnits, resolutionUnits);
    auto* polarity = new QComboBox(this);
    // The entry's data equals its index, 0 for standard and 1 for inverted. The commit handler
    // reads the index and StoreSettings the data, so a new entry must keep both in step.
    polarity->addItem(QStringLiteral("Standard"), 0);
    polarity->addItem(QStringLiteral("Inverted"), 1);
    const int row = grid->rowCount();
    auto* polarityLabel = new QLabel(QStringLiteral("Polarity:"), this);
    grid->addWidget(polarityLabel, row, 0);
    grid->addWidget(polarity, row, 1);
    AddControl(IdPolarityLabel, polarityLabel);
    AddControl(IdPolarity, polarity);
    AddValueRow(*this, *grid, IdOffsetLabel, QStringLiteral("Offset:"), IdOffset, new QLineEdit(this), IdOffsetUnits,
                QStringLiteral("V"));
    RegisterEditControls({IdResolution, IdOffset});
    RegisterControls({IdPolarity});
    // The signal activated comes only from a user's choice, so setCurrentIndex in UpdateControls
    // does not mark the pane modified. A new polarity is only announced here; it reaches the
    // editor with the next resolution commit or in StoreSettings.
    connect(polarity, &QComboBox::activated, this, [this] { NotifyModified(); });
    Controls().BindCommit(IdResolution, [this] { OnResolutionCommit(); });
    Controls().BindCommit(IdOffset, [this] { OnOffsetCommit(); });
}

// Resolution and offset are checked where they are typed, as in every other pane: a value the
// apply would refuse is refused at once, with its range, and the field keeps the value before.
void AI_ConfigPane_Feedback_Settings::OnResolutionCommit()
{
    AI_TransferEditor_Feedback_Interface* editor = FeedbackEditor();
    if (editor == nullptr || !IsNumericEditChanged(IdResolution, nullptr))
        return;
    const double resolution = GetControlText(IdResolution).toDouble();
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values. The sign has its own control, and zero would make the division below meaningless.
    if (!(resolution > 0.0)) {
        ShowInputError(IdResolution, QStringLiteral("Resolution must be positive value greater than 0. Select "
                                                    "Polarity = 'Inverted' for negative scaling."));
        return;
    }
    const auto* polarity = qobject_cast<QComboBox*>(Control(IdPolarity));
    // The editor stores a scale in units per volt, while the field shows volts per unit, so the
    // value is inverted and carries the polarity as its sign. A resolution of 0.25 with inverted
    // polarity gives -1 / 0.25 = -4, and getResolution turns that back into 1 / |-4| = 0.25.
    const double sign = polarity->currentIndex() == 1 ? -1.0 : 1.0;
    QString error;
    if (!editor->setScaling(sign / resolution, error)) {
        ShowInputError(IdResolution, error.isEmpty() ? QStringLiteral("Resolution/Polarity saving failed.") : error);
        return;
    }
    // Reads all the fields back from the editor, so the user sees the value it accepted.
    UpdateControls();
}

void AI_ConfigPane_Feedback_Settings::OnOffsetCommit()
{
    AI_TransferEditor_Feedback_Interface* editor = FeedbackEditor();
    if (editor == nullptr || !IsNumericEditChanged(IdOffset, nullptr))
        return;
    const double offset = GetControlText(IdOffset).toDouble();
    // Both limits are allowed values; only an offset beyond them is refused, before the editor
    // sees it.
    if (offset < -kMaxOffsetVolts || offset > kMaxOffsetVolts) {
        ShowInputError(IdOffset, QStringLiteral("Offset value must be between -10 V and 10 V."));
        return;
    }
    QString error;
    if (!editor->setOffset(offset, error)) {
        ShowInputError(IdOffset, error.isEmpty() ? QStringLiteral("Offset saving failed.") : error);
        return;
    }
    UpdateControls();
}

// The feedback interface is a second base of the editors and unrelated to the type GetEditor
// returns, so only a dynamic cast can reach it. The result is null without an editor or with one
// that is no feedback editor, and callers test for that.
AI_TransferEditor_Feedback_Interface* AI_ConfigPane_Feedback_Settings::FeedbackEditor() const
{
    return dynamic_cast<AI_TransferEditor_Feedback_Interface*>(GetEditor());
}

// Shows the message and returns false, so that a step can report and leave in one statement.
// Callers in UpdateControls ignore the result and go on with the next field.
bool AI_ConfigPane_Feedback_Settings::Fail(const QString& text) const
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
    return false;
}

// The derived pane decides which editor is made. The edit tracker is read once here, so it has to
// be set on the pane beforehand, as RebuildSettingsPane does before InitializePane. The editor is
// initialized before it is set, because UpdateControls reads its values at once; being virtual,
// that call also fills the rows of the derived panes.
void AI_ConfigPane_Feedback_Settings::InitControls()
{
    std::unique_ptr<mfcext::mvc::TransferEditor> editor = createEditor();
    editor->setListener(GetEditTracker());
    editor->initialize();
    SetEditor(editor.release(), true);
    UpdateControls();
}

// Each value is fetched on its own: a failure is reported and leaves that field as it was, while
// the remaining fields are still filled.
void AI_ConfigPane_Feedback_Settings::UpdateControls()
{
    AI_TransferEditor_Feedback_Interface* editor = FeedbackEditor();
    if (editor == nullptr)
        return;
    const auto failed = [](const char* name, const QString& message) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("Getting %1 failed.%2")
                .arg(QString::fromLatin1(name),
                     message.isEmpty() ? QString() : QStringLiteral("\nEditor error: '%1'.").arg(message)),
            QMessageBox::Ok, QMessageBox::Critical);
    };
    QString error;
    double resolution = 0.0;
    if (editor->getResolution(resolution, error))
        Controls().SetControlText(IdResolution, ThreeDecimals(resolution));
    else
        failed("Resolution", error);
    int polarity = 1;
    // The editor reports polarity as -1 or 1, and the list has standard at 0 and inverted at 1.
    if (editor->getPolarity(polarity, error))
        qobject_cast<QComboBox*>(Control(IdPolarity))->setCurrentIndex(polarity < 0 ? 1 : 0);
    else
        failed("Polarity", error);
    double offset = 0.0;
    if (editor->getOffset(offset, error))
        Controls().SetControlText(IdOffset, ThreeDecimals(offset));
    else
        failed("Offset", error);
}

bool AI_ConfigPane_Feedback_Settings::Apply()
{
    // StoreSettings moves the fields into the editor first, so that the base pane applies the
    // values now on screen. If a field is refused, the base Apply does not run. The call is
    // virtual: a potentiometer pane stores its own settings on the same path.
    if (!StoreSettings() || !CJOVEditPane::Apply())
        return false;
    // The drive keeps the scale in steps: the fields show what it holds now, not what was typed.
    UpdateControls();
    return true;
}

// Checks all fields again although commits checked them, because a polarity change alone has not
// reached the editor yet. It stops at the first refusal, and what was stored before that stays in
// the editor: a bad offset is found after the scaling is set.
bool AI_ConfigPane_Feedback_Settings::StoreSettings()
{
    AI_TransferEditor_Feedback_Interface* editor = FeedbackEditor();
    if (editor == nullptr)
        return Fail(QStringLiteral("Feedback settings saving failed."));
    auto* polarity = qobject_cast<QComboBox*>(Control(IdPolarity));
    if (polarity->currentIndex() < 0)
        return Fail(QStringLiteral("Polarity value is invalid."));
    if (!IsControlTextNumeric(IdResolution))
        return Fail(QStringLiteral("Resolution value is invalid."));
    const double resolution = GetControlText(IdResolution).toDouble();
    if (!(resolution > 0.0))
        return Fail(QStringLiteral(
            "Resolution must be positive value greater than 0. Select Polarity = 'Inverted' for negative scaling."));
    QString error;
    // The same inversion as on commit: 0.5 volts per unit is stored as 2 for standard polarity and
    // as -2 for inverted.
    const double scaling = (polarity->currentData().toInt() == 0 ? 1.0 : -1.0) / resolution;
    if (!editor->setScaling(scaling, error))
        return Fail(error.isEmpty() ? QStringLiteral("Resolution/Polarity saving failed.") : error);
    // Remembered only after the editor took the scaling. The potentiometer pane reads it through
    // StoredResolution directly after this method to work out its counts per unit.
    storedResolution_ = resolution;
    if (!IsControlTextNumeric(IdOffset))
        return Fail(QStringLiteral("Offset value is invalid."));
    const double offset = GetControlText(IdOffset).toDouble();
    if (offset < -kMaxOffsetVolts || offset > kMaxOffsetVolts)
        return Fail(QStringLiteral("Offset value must be between -10 V and 10 V."));
    if (!editor->setOffset(offset, error))
        return Fail(error.isEmpty() ? QStringLiteral("Offset saving failed.") : error);
    return true;
}

AI_ConfigPane_Feedback_Settings_Tachometer::AI_ConfigPane_Feedback_Settings_Tachometer(
    mfcext::mvc::IFormSession& session, int use, int input, QWidget* parent)
    : AI_ConfigPane_Feedback_Settings(session, 4226, use, input, QStringLiteral("V/krpm"), parent)
{
    // Appended below the offset row of the base pane's grid.
    AddValueRow(*this, *Rows(), IdDeadbandLabel, QStringLiteral("Deadband:"), IdDeadband, new QLineEdit(this),
                IdDeadbandUnits, QStringLiteral("mV"));
    RegisterEditControls({IdDeadband});
    Controls().BindCommit(IdDeadband, [this] { OnDeadbandCommit(); });
}

std::unique_ptr<mfcext::mvc::TransferEditor> AI_ConfigPane_Feedback_Settings_Tachometer::createEditor()
{
    return std::make_unique<AISigCnvEditor_Feedback_Tachometer>(session_, input_);
}

void AI_ConfigPane_Feedback_Settings_Tachometer::UpdateControls()
{
    // The common fields come first; the deadband is then shown only if the editor can supply it,
    // with no message otherwise.
    AI_ConfigPane_Feedback_Settings::UpdateControls();
    double deadband = 0.0;
    if (GetEditor() != nullptr && GetEditor()->getDoubleParam(AISigCnvEditor::kDeadband, deadband))
        Controls().SetControlText(IdDeadband, ThreeDecimals(deadband));
    // Only ever disables the field. A drive that merely reports its deadband still shows the
    // value, but the user cannot type over it.
    if (!IsControlEnabled(IdDeadband))
        Control(IdDeadband)->setEnabled(false);
}

bool AI_ConfigPane_Feedback_Settings_Tachometer::IsControlEnabled(int id)
{
    const auto* editor = dynamic_cast<const AISigCnvEditor*>(GetEditor());
    return id != IdDeadband || editor == nullptr || editor->IsDeadbandWritable();
}

// A refused deadband is put back to the one before, as every refused field is.
void AI_ConfigPane_Feedback_Settings_Tachometer::OnDeadbandCommit()
{
    if (!IsControlTextNumeric(IdDeadband)) {
        ShowInputError(IdDeadband, mfcext::mvc::InvalidNumberMessage(GetControlText(IdDeadband)));
        return;
    }
    const double value = GetControlText(IdDeadband).toDouble();
    double present = 0.0;
    GetEditor()->getDoubleParam(AISigCnvEditor::kDeadband, present);
    // Leaving the field without an edit writes nothing: with 25 in the editor and 25.000 in the
    // field the difference is 0. The range check comes after this, so an untouched field raises no
    // error.
    if (std::fabs(value - present) < 1e-9)
        return;
    if (value < 0.0 || value > kMaxDeadbandMillivolts) {
        ShowInputError(IdDeadband, QStringLiteral("Deadband value must be between 0 mV and 10000 mV."));
        return;
    }
    // The deadband reaches the editor here, at commit; the common StoreSettings does not read this
    // field. If the editor refuses the value, its own message is fetched and shown at the field.
    if (!GetEditor()->setDoubleParam(AISigCnvEditor::kDeadband, value)) {
        QString message;
        GetEditor()->takeMessage(message);
        ShowInputError(IdDeadband, message);
        return;
    }
    UpdateControls();
}

// --- potentiometers

AI_ConfigPane_Feedback_Settings_Potentiometer::AI_ConfigPane_Feedback_Settings_Potentiometer(
    mfcext::mvc::IFormSession& session, int templateId, int use, int input, int type, const QString& resolutionUnits,
    QWidget* parent)
    : AI_ConfigPane_Feedback_Settings(session, templateId, use, input, resolutionUnits, parent), type_(type)
{
    AddValueRow(*this, *Rows(), IdAdcLabel, QStringLiteral("ADC Resolution:"), IdAdc, new QLineEdit(this), IdAdcUnits,
                QStringLiteral("Bit"));
    auto* counts = new QLabel(QStringLiteral("(0 cts/V)"), this);
    // rowCount() - 1 is the row AddValueRow has just filled, so the counts appear to the right of
    // the bit units.
    Rows()->addWidget(counts, Rows()->rowCount() - 1, 3);
    AddControl(IdCountsPerVolt, counts);
    RegisterEditControls({IdAdc});
    // A commit refreshes only the counts text; the bits go to the editor in StoreSettings. Text
    // such as 12.5 gives 0 from toInt, and 0 bits show as 0 cts/V because 1 / 20 rounds to 0.
    Controls().BindCommit(IdAdc, [this] {
        if (IsControlTextNumeric(IdAdc))
            ShowCountsPerVolt(GetControlText(IdAdc).toInt());
    });
}

std::unique_ptr<mfcext::mvc::TransferEditor> AI_ConfigPane_Feedback_Settings_Potentiometer::createEditor()
{
    return std::make_unique<AI_TransferEditor_Feedback_MotorParameters>(session_, use_, input_, type_);
}

AI_TransferEditor_Feedback_MotorParameters* AI_ConfigPane_Feedback_Settings_Potentiometer::PotentiometerEditor() const
{
    return dynamic_cast<AI_TransferEditor_Feedback_MotorParameters*>(GetEditor());
}

// The base call must come last: it creates and initializes the editor and reads its values
// straight away, and the potentiometer editor finds them only through the model's entry for this
// type and input.
void AI_ConfigPane_Feedback_Settings_Potentiometer::InitControls()
{
    // The editor works on the model's entry of the potentiometer: made here when missing.
    if (auto working = session_.GetDriveModel1();
        working != nullptr && model::FindDeviceEntry(*working, type_, input_) == nullptr) {
        // There may be no host resources for the session's controller. The entry is then created
        // without a configuration version.
        auto* resources = motion::host::HostResources::Find(session_.GetDriveController());
        model::CreateAnalogFeedbackDevice(*working, type_, input_,
                                          resources != nullptr ? resources->GetConfigVersion() : nullptr);
    }
    AI_ConfigPane_Feedback_Settings::InitControls();
}

void AI_ConfigPane_Feedback_Settings_Potentiometer::ShowCountsPerVolt(int bits)
{
    Controls().SetControlText(IdCountsPerVolt, QStringLiteral("(%1 cts/V)").arg(CountsPerVolt(bits)));
}

// Runs down the chain of panes: the rotary pane calls this one, and this one the common one. A
// missing editor is reported here, whereas the common pane returns silently without one.
void AI_ConfigPane_Feedback_Settings_Potentiometer::UpdateControls()
{
    int bits = 0;
    if (GetEditor() != nullptr &&
        GetEditor()->getIntParam(AI_TransferEditor_Feedback_MotorParameters::kAdcBits, bits)) {
        Controls().SetControlText(IdAdc, QString::number(bits));
        ShowCountsPerVolt(bits);
    } else {
        Fail(QStringLiteral("Getting ADC Resolution failed."));
    }
    AI_ConfigPane_Feedback_Settings::UpdateControls();
}

// Stores in a fixed order: the bits, then the common settings, then the counts per unit, which
// need both the bits and the resolution just stored.
bool AI_ConfigPane_Feedback_Settings_Potentiometer::StoreSettings()
{
    AI_TransferEditor_Feedback_MotorParameters* editor = PotentiometerEditor();
    if (editor == nullptr)
        return Fail(QStringLiteral("Potentiometer settings saving failed."));
    const QString text = GetControlText(IdAdc).trimmed();
    bool whole = false;
    const int bits = text.toInt(&whole);
    // toInt accepts a sign, so "+12" would pass as 12; a leading sign is therefore refused as
    // invalid text. The check for zero or less that follows is then left with zero.
    if (!whole || text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        return Fail(QStringLiteral("ADC Resolution value is invalid."));
    if (bits <= 0)
        return Fail(QStringLiteral("ADC Resolution must be positive value greater than 0."));
    if (!editor->setIntParam(AI_TransferEditor_Feedback_MotorParameters::kAdcBits, bits))
        return Fail(QStringLiteral("Potentiometer settings saving failed."));
    ShowCountsPerVolt(bits);
    // The counts per unit follow from the resolution: checked and stored first.
    if (!AI_ConfigPane_Feedback_Settings::StoreSettings())
        return false;
    // Counts per volt times volts per unit gives counts per unit. With 12 bits and 0.5 volts per
    // mm that is 205 * 0.5 = 102.5 counts per mm. Position and velocity get the same figure.
    const double countsPerUnit = CountsPerVolt(bits) * StoredResolution();
    for (int id : {AI_TransferEditor_Feedback_MotorParameters::kCountsPerPosition,
                   AI_TransferEditor_Feedback_MotorParameters::kCountsPerVelocity}) {
        if (!editor->setDoubleParam(id, countsPerUnit)) {
            QString message;
            editor->takeMessage(message);
            return Fail(message.isEmpty() ? QStringLiteral("Potentiometer settings saving failed.") : message);
        }
    }
    return true;
}

// Adds no rows to the common potentiometer settings; it fixes the type, which together with the
// input identifies the model's entry, and the units of the resolution.
AI_ConfigPane_Feedback_Settings_Potentiometer_Lin::AI_ConfigPane_Feedback_Settings_Potentiometer_Lin(
    mfcext::mvc::IFormSession& session, int use, int input, QWidget* parent)
    : AI_ConfigPane_Feedback_Settings_Potentiometer(session, 4224, use, input, model::AnalogFeedbackType::LinearPot,
                                                    QStringLiteral("V/mm"), parent)
{}

AI_ConfigPane_Feedback_Settings_Potentiometer_Rot::AI_ConfigPane_Feedback_Settings_Potentiometer_Rot(
    mfcext::mvc::IFormSession& session, int use, int input, QWidget* parent)
    : AI_ConfigPane_Feedback_Settings_Potentiometer(session, 4225, use, input, model::AnalogFeedbackType::RotaryPot,
                                                    QStringLiteral("V/rev"), parent)
{
    const int row = Rows()->rowCount();
    auto* rolloverLabel = new QLabel(QStringLiteral("Rollover:"), this);
    auto* rollover = new QCheckBox(this);
    Rows()->addWidget(rolloverLabel, row, 0);
    Rows()->addWidget(rollover, row, 1);
    AddControl(IdRolloverLabel, rolloverLabel);
    AddControl(IdRollover, rollover);
    AddValueRow(*this, *Rows(), IdMinLabel, QStringLiteral("Voltage Min:"), IdMin, new QLineEdit(this), IdMinUnits,
                QStringLiteral("V"));
    AddValueRow(*this, *Rows(), IdMaxLabel, QStringLiteral("Voltage Max:"), IdMax, new QLineEdit(this), IdMaxUnits,
                QStringLiteral("V"));
    RegisterEditControls({IdMin, IdMax});
    RegisterControls({IdRollover});
    // The signal clicked comes from the user only, so setChecked in UpdateControls does not mark
    // the pane modified.
    connect(rollover, &QCheckBox::clicked, this, [this] { NotifyModified(); });
    // One handler serves both limits, since a change to either may move the other; the flag tells
    // which was typed.
    Controls().BindCommit(IdMin, [this] { OnLimitCommit(false); });
    Controls().BindCommit(IdMax, [this] { OnLimitCommit(true); });
}

void AI_ConfigPane_Feedback_Settings_Potentiometer_Rot::UpdateControls()
{
    AI_ConfigPane_Feedback_Settings_Potentiometer::UpdateControls();
    mfcext::mvc::JOVDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return;
    int rollover = 0;
    if (editor->getIntParam(AI_TransferEditor_Feedback_MotorParameters::kRollover, rollover))
        qobject_cast<QCheckBox*>(Control(IdRollover))->setChecked(rollover != 0);
    else
        Fail(QStringLiteral("Getting RolloverEnabled failed."));
    // The limits are read into members, and those members, not the text of the fields, are what
    // StoreSettings writes. The rounding to three decimals on screen therefore does not alter a
    // stored limit.
    if (!editor->getDoubleParam(AI_TransferEditor_Feedback_MotorParameters::kVoltageMin, minimum_))
        Fail(QStringLiteral("Getting VoltageMin failed."));
    if (!editor->getDoubleParam(AI_TransferEditor_Feedback_MotorParameters::kVoltageMax, maximum_))
        Fail(QStringLiteral("Getting VoltageMax failed."));
    ShowLimits();
}

void AI_ConfigPane_Feedback_Settings_Potentiometer_Rot::ShowLimits()
{
    Controls().SetControlText(IdMin, ThreeDecimals(minimum_));
    Controls().SetControlText(IdMax, ThreeDecimals(maximum_));
}

// Takes a typed limit into its member if it is a number within the range. Refused text leaves both
// members unchanged. Nothing is written to the editor until StoreSettings runs.
void AI_ConfigPane_Feedback_Settings_Potentiometer_Rot::OnLimitCommit(bool maximum)
{
    const int id = maximum ? IdMax : IdMin;
    const QString title = QStringLiteral("Invalid parameter value");
    if (!IsControlTextNumeric(id)) {
        ShowBalloon(id, title, mfcext::mvc::InvalidNumberMessage(GetControlText(id)));
        return;
    }
    const double value = GetControlText(id).toDouble();
    // A reference to the chosen member, so the assignment below updates the very pair that is
    // compared afterwards.
    double& limit = maximum ? maximum_ : minimum_;
    if (value == limit)
        return;
    if (value < -kLimitVolts || value > kLimitVolts) {
        ShowBalloon(id, title, QStringLiteral("Voltage value must be between -10 V and 10 V."));
        return;
    }
    // Stored before the two limits are compared. With a minimum of 5, a maximum typed as 2 moves
    // the minimum to 2 - kSpanVolts, or to -kLimitVolts if that is higher. Equal limits push
    // nothing, as the comparison is strict.
    limit = value;
    // A limit typed past the other pushes the other a whole span away, within the range.
    if (maximum && maximum_ < minimum_)
        minimum_ = std::max(maximum_ - kSpanVolts, -kLimitVolts);
    else if (!maximum && minimum_ > maximum_)
        maximum_ = std::min(minimum_ + kSpanVolts, kLimitVolts);
    // Both fields are rewritten, because the one not typed in may have moved.
    ShowLimits();
}

bool AI_ConfigPane_Feedback_Settings_Potentiometer_Rot::StoreSettings()
{
    using Editor = AI_TransferEditor_Feedback_MotorParameters;
    mfcext::mvc::JOVDataEditor* editor = GetEditor();
    if (editor == nullptr)
        return Fail(QStringLiteral("Rotary Potentiometer settings saving failed."));
    // The rollover and the limits go first and the inherited settings last, so a refusal in the
    // inherited part leaves these three already in the editor.
    if (!editor->setIntParam(Editor::kRollover, qobject_cast<QCheckBox*>(Control(IdRollover))->isChecked() ? 1 : 0))
        return Fail(QStringLiteral("RolloverEnabled saving failed."));
    if (!editor->setDoubleParam(Editor::kVoltageMin, minimum_))
        return Fail(QStringLiteral("Voltage Min saving failed."));
    if (!editor->setDoubleParam(Editor::kVoltageMax, maximum_))
        return Fail(QStringLiteral("Voltage Max saving failed."));
    return AI_ConfigPane_Feedback_Settings_Potentiometer::StoreSettings();
}

// --- input choice

AI_Dialog::AI_Dialog(mfcext::mvc::IFormSession& session, int use, QWidget* parent)
    : CCSConfigPane(parent), session_(session), use_(use)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Select Available Input"), this);
    AddControl(IdGroup, box);
    auto* radios = new QGridLayout(box);
    group_ = new QButtonGroup(this);
    // The buttons fill a grid two wide: index 2 lands in row 1, column 0. Control ids are counted
    // up from IdInput1, so the four ids must stay consecutive. Inputs are numbered from 0 in the
    // code and from 1 in the captions.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QStringLiteral("Analog Input %1").arg(i + 1), box);
        buttons_[static_cast<std::size_t>(i)] = button;
        group_->addButton(button, i);
        radios->addWidget(button, i / 2, i % 2);
        AddControl(IdInput1 + i, button);
        connect(button, &QRadioButton::clicked, this, [this, i] { OnInputClicked(i); });
    }
    layout->addWidget(box);
    body_ = new QVBoxLayout;
    layout->addLayout(body_);
    layout->addStretch(1);
    if (auto working = session_.GetDriveModel1()) {
        // Both are plain pointers into the working model and are valid only as long as that model
        // object lives. They are set only when there is a model, which is why the methods test
        // them. Every use except the second command looks at configuration 0.
        drive_ = &working->GetControl().driveConfiguration;
        command_ = &drive_->GetConfiguration(use == kCommand1 ? 1 : 0);
    }
}

// The configuration matters only for commands, where each of the two has its own dialog. An input
// that serves as motor feedback belongs to the position and the velocity use alike.
bool AI_Dialog::IsAssignedToThisUse(int code, int configuration) const
{
    switch (use_) {
        case kCommand0: return code == CJOVResourceInputs::CommandInput && configuration == 0;
        case kCommand1: return code == CJOVResourceInputs::CommandInput && configuration == 1;
        case kPositionFeedback:
            return code == CJOVResourceInputs::PositionFeedback || code == CJOVResourceInputs::MotorFeedback;
        case kVelocityFeedback:
            return code == CJOVResourceInputs::VelocityFeedback || code == CJOVResourceInputs::MotorFeedback;
        case kCurrentLimit: return code == CJOVResourceInputs::CurrentLimiter;
        case kMotorTemperature: return code == CJOVResourceInputs::MotorTemperature;
        case kMotorFeedback: return code == CJOVResourceInputs::Commutation;
        default: return false;
    }
}

// Passing -1 clears the choice. An exclusive button group does not let its checked button be
// unchecked, so exclusivity is lifted while the states are set and restored afterwards. setChecked
// emits no clicked signal, so OnInputClicked does not run from here.
void AI_Dialog::SelectInput(int input)
{
    selected_ = input;
    group_->setExclusive(false);
    for (int i = 0; i < 4; ++i)
        buttons_[static_cast<std::size_t>(i)]->setChecked(i == input);
    group_->setExclusive(true);
}

// Works out which inputs this use may take and which one it has. An input already serving the use
// wins; failing that, a board with a single free input has it chosen; failing that, the earlier
// choice stands if its button is still enabled.
void AI_Dialog::RefreshInputs()
{
    const int remembered = selected_;
    int selected = -1;
    // The analog-source group brings the board's signals (the inputs there are) with it.
    if (auto* transfers = session_.GetTransferSet()) {
        transfers->EnsureTransfer(motion::drive::transfer::kDriveConfigurationGroup);
        transfers->EnsureTransfer(motion::drive::transfer::kAnalogSourceGroup);
    }
    const auto working = session_.GetDriveModel1();
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session_);
    const int count = inputs.GetCount();
    for (int i = 0; i < 4; ++i) {
        // A drive without a second command configuration (its first flag off) cannot use an input
        // that configuration still holds: the input is released, so that it can be chosen here.
        if (working != nullptr) {
            auto& drive = working->GetControl().driveConfiguration;
            auto& second = drive.GetConfiguration(1);
            if (drive.GetFlag(0) == 0 && second.GetSource(0) == ControlSource(AnalogInput, i))
                ReleaseCommandInput(second);
        }
        QRadioButton* button = buttons_[static_cast<std::size_t>(i)];
        QString text;
        if (i < count) {
            int code = kUnassigned;
            const int configuration = DescribeInput(i, code, text);
            const bool assigned = code != kUnassigned;
            const bool mine = IsAssignedToThisUse(code, configuration);
            // Of several inputs serving this use, the last one is taken. The second condition
            // makes the only input the choice without a click, and RebuildPane then handles it
            // like any other choice.
            if (mine || (!assigned && count == 1))
                selected = i;
            // An input feeding something else cannot be chosen. In a current-limit dialog, an
            // input that feeds the motor temperature shows its caption but is disabled.
            button->setEnabled(!assigned || mine);
        } else {
            button->setEnabled(false);
        }
        button->setText(CaptionOf(i, text));
    }
    if (selected < 0 && remembered >= 0 && remembered < count &&
        buttons_[static_cast<std::size_t>(remembered)]->isEnabled())
        selected = remembered;
    SelectInput(selected);
    // Rebuilding replaces the pane below, so it is left out when the choice is the same as before.
    if (selected != remembered)
        RebuildPane();
}

QString AI_Dialog::CaptionOf(int input, const QString& described) const
{
    return described.trimmed().isEmpty() ? QStringLiteral("Analog Input %1").arg(input + 1) : described.trimmed();
}

// Renews only the texts after a source has changed in the model. RefreshInputs would be wrong for
// this, since it can call RebuildPane, which in the feedback dialog leads back to the method that
// asked for the captions.
void AI_Dialog::RefreshCaptions()
{
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session_);
    const int count = inputs.GetCount();
    for (int i = 0; i < 4; ++i) {
        QString text;
        if (i < count) {
            int code = kUnassigned;
            DescribeInput(i, code, text);
        }
        buttons_[static_cast<std::size_t>(i)]->setText(CaptionOf(i, text));
    }
}

// Clicking the chosen input again does nothing, so its pane and settings stay. The pane-changed
// event is posted, not sent: the view handles it after this method has returned, and Qt deletes
// it, which is why it is created with new.
void AI_Dialog::OnInputClicked(int input)
{
    if (input == selected_)
        return;
    SelectInput(input);
    RebuildPane();
    // The holder may enable what the assignment asks for (a temperature view its levels), as it
    // does when an interface input is chosen.
    if (QWidget* view = HostView())
        QCoreApplication::postEvent(view, new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0));
    // Comes after RebuildPane, so the model already holds the new assignment when a listener looks
    // at it.
    NotifyParentModified();
}

void AI_Dialog::NotifyParentModified()
{
    // The holding view hears it through its edit tracker, or as an event to the view itself: the
    // pane's parent may be a place inside the view.
    if (GetEditTracker() != nullptr) {
        // One route or the other, so a change is not announced twice.
        NotifyModified();
        return;
    }
    if (QWidget* view = HostView()) {
        // The event may live on the stack because sendEvent returns only after the view has
        // handled it.
        mfcext::mvc::FormEvent modified(mfcext::mvc::kDataModifiedEvent, 1);
        QCoreApplication::sendEvent(view, &modified);
    }
}

bool AI_Dialog::Validate()
{
    if (selected_ < 0) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral(
                "This configuration requires an analog input assigned.\nSelect Analog Input, or discard the changes."),
            QMessageBox::Ok, QMessageBox::Critical, kInvalidTitle);
        return false;
    }
    return true;
}

// --- sensor dialog

AI_Dialog_Sensor::AI_Dialog_Sensor(mfcext::mvc::IFormSession& session, int use, QWidget* parent)
    : AI_Dialog(session, use, parent), timer_(new QTimer(this))
{
    // Only the interval is set here. RebuildPane starts the timer once there is a pane to refresh
    // and a drive to read.
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { OnRefresh(); });
}

AI_Dialog_Sensor::~AI_Dialog_Sensor()
{
    // The editor is a member and goes before the base class deletes its child widgets, the pane
    // among them. Without this the pane would be left pointing at a destroyed editor.
    if (pane_ != nullptr)
        pane_->SetEditor(nullptr, false);
}

void AI_Dialog_Sensor::InitControls()
{
    RefreshInputs();
}

int AI_Dialog_Sensor::DescribeInput(int input, int& code, QString& text) const
{
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session_);
    // Looks in the use's own configuration first and then in the second one. The first command
    // leaves the second step out, so it does not see an input held only by the other command. The
    // configuration where the search ended is returned, because IsAssignedToThisUse needs it to
    // tell the two commands apart.
    int configuration = use_ == kCommand1 ? 1 : 0;
    code = inputs.GetFedResource(input, configuration, text);
    if (code == kUnassigned && use_ != kCommand0) {
        configuration = 1;
        code = inputs.GetFedResource(input, configuration, text);
    }
    return configuration;
}

void AI_Dialog_Sensor::AssignSelected()
{
    if (selected_ < 0) {
        ReleaseSource();
        return;
    }
    // Commands are written to source 0 of their configuration, sensors to their drive-level slot.
    // The comparison with kCurrentLimit relies on the sensor uses being numbered from there
    // upwards; the position and velocity feedback uses are not written here.
    const ControlSource source(AnalogInput, selected_);
    if (use_ == kCommand0 || use_ == kCommand1) {
        if (command_ != nullptr) {
            command_->SetFeatureBit(1, false);
            command_->SetSource(0, source);
        }
    } else if (use_ >= kCurrentLimit && drive_ != nullptr) {
        drive_->SetControlSource(SlotOfUse(use_), source);
    }
}

void AI_Dialog_Sensor::ReleaseSource()
{
    if (use_ == kCommand0 || use_ == kCommand1) {
        if (drive_ != nullptr)
            ReleaseCommandInput(drive_->GetConfiguration(use_ == kCommand1 ? 1 : 0));
    } else if (use_ >= kCurrentLimit && drive_ != nullptr) {
        drive_->SetControlSource(SlotOfUse(use_), ControlSource::NoSource());
    }
}

void AI_Dialog_Sensor::ProduceEditor()
{
    // Does nothing while an editor exists, so RebuildPane has to reset the old one first to get an
    // editor for the new input.
    if (editor_ != nullptr || selected_ < 0)
        return;
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session_);
    QString text;
    // An input that feeds nothing is shown as plain volts. Normally AssignSelected has just
    // connected it, and the code found below then picks the editor for that use.
    if (inputs.IsAvailable(selected_, text)) {
        editor_ = AISigCnvEditor::Factory(session_, selected_, AISignalUse::Voltage, 0);
    } else {
        const int configuration = use_ == kCommand1 ? 1 : 0;
        const int code = inputs.GetFedResource(selected_, configuration, text);
        int use = AISignalUse::Voltage;
        int editorConfiguration = AISigCnvEditor::kDriveLevel;
        switch (code) {
            case CJOVResourceInputs::CommandInput: {
                const auto& command = drive_->GetConfiguration(configuration);
                // The operating mode decides which quantity the command stands for; anything that
                // is neither position nor velocity mode is treated as current. The editor then
                // works on this command configuration instead of the drive level.
                use = command.IsPositionMode()   ? AISignalUse::PositionCommand
                      : command.IsVelocityMode() ? AISignalUse::VelocityCommand
                                                 : AISignalUse::CurrentCommand;
                editorConfiguration = configuration;
                break;
            }
            case CJOVResourceInputs::MotorTemperature: use = AISignalUse::MotorTemperature; break;
            case CJOVResourceInputs::CurrentLimiter: use = AISignalUse::CurrentLimit; break;
            case CJOVResourceInputs::Commutation: use = AISignalUse::MotorFeedbackAngle; break;
            default: break;
        }
        editor_ = AISigCnvEditor::Factory(session_, selected_, use, editorConfiguration);
    }
    // Factory returns null for a use it does not serve. The uses picked above are all among those
    // it names, so a null here means the two no longer agree.
    if (editor_ == nullptr)
        throw std::runtime_error(
            "AI_Dialog_Sensor::produceCfgEditor() : AISigCnvEditor::Factory() returned invalid object");
    editor_->setListener(GetEditTracker());
    editor_->initialize();
}

// The order matters. The source is assigned first, because ProduceEditor chooses the editor by
// what the input feeds. The timer stops before pane and editor are replaced, and the pane lets go
// of the editor before that is destroyed. With no input selected the dialog ends up with no pane.
void AI_Dialog_Sensor::RebuildPane()
{
    AssignSelected();
    timer_->stop();
    if (pane_ != nullptr) {
        pane_->SetEditor(nullptr, false);
        delete pane_;
    }
    editor_.reset();
    ProduceEditor();
    if (editor_ == nullptr)
        return;
    auto* pane = new AIConfigPane(session_, use_ == kCommand0 || use_ == kCommand1, this);
    // Editor and tracker are both set before InitializePane, so the pane has them when it sets
    // itself up.
    pane->SetEditor(editor_.get(), true);
    pane->SetEditTracker(GetEditTracker());
    pane_ = pane;
    AddChildPane(pane);
    Body()->addWidget(pane);
    pane->InitializePane();
    pane->show();
    if (session_.IsConnected()) {
        // Fetches the first values at once, so the measured rows need not wait for the first tick.
        // Without a drive the timer stays off and those rows stay hidden.
        editor_->updateValues();
        timer_->start();
    }
}

void AI_Dialog_Sensor::OnRefresh()
{
    if (editor_ == nullptr || pane_ == nullptr)
        return;
    editor_->updateValues();
    pane_->ShowMeasured();
}

bool AI_Dialog_Sensor::Apply()
{
    if (editor_ != nullptr)
        editor_->apply();
    return true;
}

void AI_Dialog_Sensor::OnDetached()
{
    // Cuts the link only: pane and editor both stay, but no tick reads the drive any more.
    timer_->stop();
    if (pane_ != nullptr)
        pane_->SetEditor(nullptr, false);
}

// --- feedback dialog

AI_Dialog_Feedback::AI_Dialog_Feedback(mfcext::mvc::IFormSession& session, int use, int otherInput, int otherType,
                                       QWidget* parent)
    : AI_Dialog(session, use, parent), otherInput_(otherInput), otherType_(otherType)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Type:"), this);
    types_ = new QComboBox(this);
    row->addWidget(label);
    row->addWidget(types_, 1);
    Body()->addLayout(row);
    sameAs_ = new QLabel(use == kVelocityFeedback ? QStringLiteral("Same as position feedback device.")
                                                  : QStringLiteral("Same as velocity feedback device."),
                         this);
    sameAs_->setAlignment(Qt::AlignCenter);
    sameAs_->hide();
    Body()->addWidget(sameAs_);
    AddControl(IdTypeLabel, label);
    AddControl(IdType, types_);
    AddControl(IdSameAs, sameAs_);
    connect(types_, &QComboBox::activated, this, [this] {
        const int type = types_->currentData().toInt();
        // Choosing the current type again keeps the settings pane. For a new type only that pane
        // is rebuilt; RebuildPane would call FillTypes, which clears the list and the type just
        // chosen.
        if (type == type_)
            return;
        type_ = type;
        RebuildSettingsPane();
        NotifyParentModified();
    });
}

int AI_Dialog_Feedback::DescribeInput(int input, int& code, QString& text) const
{
    CJOVResourceInputs inputs(CJOVResourceInputs::AnalogInputs, session_);
    // Either configuration may hold the input, so both are searched. The result is always 0
    // because IsAssignedToThisUse ignores the configuration for feedback uses.
    code = inputs.GetFedResource(input, 0, text);
    if (code == kUnassigned)
        code = inputs.GetFedResource(input, 1, text);
    return 0;
}

void AI_Dialog_Feedback::InitControls()
{
    // RefreshInputs fills the types only when the selection changes. The two calls after it cover
    // the case where it did not, such as no input at all, in which the type list must still be
    // disabled.
    RefreshInputs();
    FillTypes();
    RebuildSettingsPane();
}

// Starts from no type and derives it anew for the selected input. Only the velocity use has an
// entry, the tachometer; for the position use the list stays empty and the type 0.
void AI_Dialog_Feedback::FillTypes()
{
    types_->clear();
    type_ = 0;
    types_->setEnabled(selected_ >= 0);
    if (selected_ < 0)
        return;
    if (use_ == kVelocityFeedback) {
        types_->addItem(QStringLiteral("Tachometer"), kTachometer);
        const auto working = session_.GetDriveModel1();
        const model::Device* device = working->GetElectrical().GetDeviceSet().GetDevice(
            ControlSource(AnalogInput, selected_), model::DriveModel::kDriveLevel);
        if (device != nullptr && device->GetSubtype() == kTachometer) {
            types_->setCurrentIndex(0);
            type_ = kTachometer;
        }
    }
    // With a single entry there is nothing to choose: it is selected and the list is disabled. A
    // velocity feedback with an input therefore always ends up with the tachometer type.
    if (types_->count() == 1) {
        types_->setCurrentIndex(0);
        type_ = types_->currentData().toInt();
        types_->setEnabled(false);
    } else {
        types_->setCurrentIndex(type_ == 0 ? -1 : types_->currentIndex());
    }
}

void AI_Dialog_Feedback::DestroySettingsPane()
{
    if (settings_ != nullptr) {
        settings_->OnDetached();
        delete settings_;
    }
}

// Brings the drive's source slot, the captions and the pane in line with the current input and
// type. Without either of these the slot is emptied and the settings go away.
void AI_Dialog_Feedback::RebuildSettingsPane()
{
    const bool sameAsOther = selected_ == otherInput_ && type_ == otherType_;
    if (type_ == 0 || selected_ < 0) {
        ReleaseSource();
        sameAs_->hide();
        DestroySettingsPane();
        if (!sameAsOther)
            AlignOtherFeedback();
        return;
    }
    if (drive_ != nullptr)
        drive_->SetControlSource(SlotOfUse(use_), ControlSource(AnalogInput, selected_));
    // Follows the change of the source, so the caption already names the new use.
    RefreshCaptions();
    DestroySettingsPane();
    // When the other loop has the same input and type, its pane holds the settings and this one
    // shows only the note. With no settings pane here, Apply has no feedback settings to store.
    if (sameAsOther) {
        sameAs_->show();
    } else {
        auto* pane = new AI_ConfigPane_Feedback_Settings_Tachometer(session_, use_, selected_, this);
        pane->SetEditTracker(GetEditTracker());
        settings_ = pane;
        AddChildPane(pane);
        Body()->addWidget(pane);
        pane->InitializePane();
        pane->show();
        sameAs_->hide();
    }
    AlignOtherFeedback();
}

void AI_Dialog_Feedback::AlignOtherFeedback()
{
    // The holding view hands this input and type to the other loop's analog pane.
    if (QWidget* view = HostView()) {
        // The event carries this dialog's use, which tells the view which loop has changed. It is
        // handled before sendEvent returns.
        mfcext::mvc::FormEvent align(mfcext::mvc::kAlignFeedbackEvent, use_);
        QCoreApplication::sendEvent(view, &align);
    }
}

void AI_Dialog_Feedback::RebuildPane()
{
    // The slot is emptied first and filled again by RebuildSettingsPane only if a type is found,
    // so an input without a type leaves no earlier source behind.
    ReleaseSource();
    DestroySettingsPane();
    FillTypes();
    RebuildSettingsPane();
}

void AI_Dialog_Feedback::ReleaseSource()
{
    if (drive_ != nullptr)
        drive_->SetControlSource(SlotOfUse(use_), ControlSource::NoSource());
    RefreshCaptions();
}

void AI_Dialog_Feedback::SetOtherFeedback(int input, int type)
{
    otherInput_ = input;
    otherType_ = type;
    // One input can carry only one type of device, so the other loop's type is taken over when
    // both use the same input. If this list lacks that type, findData gives -1, the type becomes 0
    // and the rebuild releases the source.
    if (input == selected_ && type != 0 && type != type_) {
        const int index = types_->findData(type);
        types_->setCurrentIndex(index);
        type_ = index >= 0 ? type : 0;
        RebuildSettingsPane();
    } else if (selected_ >= 0 && type_ != 0) {
        // The type stays, but the other loop's choice decides between settings and note, so the
        // pane is built again. Without an input or type of its own, the dialog only remembers the
        // other's.
        RebuildSettingsPane();
    }
}

bool AI_Dialog_Feedback::Validate()
{
    // The input is checked first, since without one no type can be chosen, and the user gets one
    // message at a time.
    if (!AI_Dialog::Validate())
        return false;
    if (type_ == 0) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("This configuration requires a device info.\nSelect Type and provide parameter values."),
            QMessageBox::Ok, QMessageBox::Critical, kInvalidTitle);
        return false;
    }
    return true;
}

bool AI_Dialog_Feedback::Apply()
{
    // An analog velocity feedback is read unfiltered.
    auto& loop = session_.GetDriveModel1()->GetControl().velocityLoop;
    loop.feedbackFilter = 10000.0;
    loop.filterActive = 0;
    // The filter values above are written to the model before this, so they remain even if the
    // settings are refused. A dialog showing only the note has no settings pane and succeeds.
    return settings_ == nullptr || settings_->Apply();
}

QString AI_Dialog_Feedback::TakeApplyFailure()
{
    return settings_ != nullptr ? settings_->TakeApplyFailure() : QString();
}

void AI_Dialog_Feedback::OnDetached()
{
    // Removes the whole settings pane, unlike the sensor dialog, which keeps its pane and only
    // takes the editor from it.
    DestroySettingsPane();
}

}  // namespace jov::setup::qor
