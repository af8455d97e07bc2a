/*
 * Routes a drive signal to an analog output with a scale and an offset, and shows the live voltage
 * and scaled value. The view loads the transfer groups, builds the signal menu shared by its panes
 * and creates a pane for an output the drive reports. The pane creates the editor, which looks its
 * device up in model 1 on each access and writes the user's choices there; signal definitions and
 * user units come from model 0. The chosen signal drives the rest: it decides the units, the
 * conversion and whether the value rows appear. While the timer runs, it asks the panes to reload
 * their live values.
 */
#include "gui/driveconfig/io/AnalogOutputs.h"

#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/units/EditorRows.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
constexpr int kOutputClass = 20;
constexpr int kLiveClass = 5;
// Device type of output 0; the output index is added to it, so output 1 is looked up as type 9.
constexpr int kFirstOutputDevice = 8;
// Signals whose drive scale comes from the registers group.
constexpr bool IsInterfaceSignal(std::int32_t signal)
{
    // 94 and 95 lie outside the set, so they are converted by their catalogue quantity like other
    // signals.
    return (signal >= 90 && signal <= 93) || signal == 96;
}
constexpr int kRegistersScaleClass = 52;

QString SignalUnit(std::int32_t signal)
{
    // A signal the catalogue does not know yields an empty string, which getUnits tests for.
    const auto* entry = SignalCategories::Instance().findSignal(signal);
    return entry != nullptr ? QString::fromStdString(entry->unit) : QString();
}

}  // namespace

// --- AOSigCnvEditor

AOSigCnvEditor::AOSigCnvEditor(mfcext::mvc::IFormSession& session, int output)
    : DriveValueEditor(session), output_(output == 1 ? 1 : 0)
{}

// The device is looked up anew on each call and never kept, so callers must test for null every
// time: there may be no model, no device of this type, or a device of another class.
model::Device_Simple_AnalogOutput* AOSigCnvEditor::Device() const
{
    if (GetModel1() == nullptr)
        return nullptr;
    return dynamic_cast<model::Device_Simple_AnalogOutput*>(
        GetModel1()->GetElectrical().GetDeviceSet().FindDeviceByType(kFirstOutputDevice + output_));
}

// Folds "no device" and "no source" into 0, the number this editor treats as unassigned.
std::int32_t AOSigCnvEditor::Signal() const
{
    const auto* device = Device();
    return device != nullptr && device->GetSource().has_value() ? device->GetSource()->signalNumber : 0;
}

bool AOSigCnvEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    // The group is requested before the device is looked up; the result then says only whether the
    // output exists.
    GetTransferSet()->EnsureTransfer(groups::kAnalogOutputGroup);
    return Device() != nullptr;
}

bool AOSigCnvEditor::apply()
{
    return ApplyGroup(groups::kAnalogOutputGroup, true);
}

bool AOSigCnvEditor::updateValues()
{
    auto* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->TransferFromCache(groups::kAnalogOutputStatusGroup, 0);
    transfers->TransferFromCache(groups::kAnalogOutputStatusGroup, 1);
    // Callers run this before they read Output or Scaled, since getDoubleParam itself starts no
    // transfer.
    return transfers->ExchangeTransfer(groups::kAnalogOutputStatusGroup, false);
}

void AOSigCnvEditor::revertChanges()
{
    // Covers the settings group alone; the live values in the status group have nothing to revert.
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(groups::kAnalogOutputGroup);
}

int AOSigCnvEditor::GetTransferIndex(int id)
{
    // The two live values belong to the status group. Any other id, including an unknown one,
    // falls to the settings group.
    return id == Output || id == Scaled ? groups::kAnalogOutputStatusGroup : groups::kAnalogOutputGroup;
}

int AOSigCnvEditor::GetParamClassId(int id)
{
    // Source and Scaled have no parameter class of their own: the source is set through the
    // device's calibration and the scaled value is asked from the device.
    switch (id) {
        case Offset:
        case Scale: return kOutputClass;
        case Output: return kLiveClass;
        default: return rows::kNone;
    }
}

int AOSigCnvEditor::GetParamFieldId(int id)
{
    switch (id) {
        // Both outputs share one class, with the fields of output 1 five above those of output 0:
        // offset 2 and 7, scale 3 and 8.
        case Offset: return output_ == 0 ? 2 : 7;
        case Scale: return output_ == 0 ? 3 : 8;
        // The live fields lie next to each other: 1 for output 0, 2 for output 1.
        case Output: return output_ + 1;
        default: return id;
    }
}

bool AOSigCnvEditor::requiresParameter(int id)
{
    // Source must stay available without a signal, or none could ever be chosen. The other values
    // have a meaning only once a signal above 0 is assigned; the pane hides their rows and
    // getDoubleParam refuses them until then.
    if (id == Source)
        return true;
    return id >= Offset && id <= Scaled && Signal() > 0;
}

bool AOSigCnvEditor::getLabel(int id, QString& text)
{
    // Indexed by Param, so the order must follow the enum.
    static const char* const kLabels[] = {"Source", "Offset", "Scale", "Output", "Scaled"};
    if (id < Source || id > Scaled)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool AOSigCnvEditor::getUnits(int id, QString& text)
{
    // Starts from the catalogue's unit and replaces it for position, velocity and angle, so that
    // the text matches what ConvertForSignal does to the number.
    const std::int32_t signal = Signal();
    QString unit = SignalUnit(signal);
    if (const auto* entry = SignalCategories::Instance().findSignal(signal)) {
        // The user's unit where the signal's quantity has one.
        if (entry->quantityKind == SignalCategories::Position)
            unit = UnitLabel(GetModel0(), rows::kPositionSet);
        else if (entry->quantityKind == SignalCategories::Velocity)
            unit = UnitLabel(GetModel0(), rows::kVelocitySet);
        else if (entry->quantityKind == SignalCategories::Angle)
            unit = QStringLiteral("Degrees");
    }
    switch (id) {
        // Source falls back to the word "unit" so that its text is never empty. Scale is built
        // from the same unit: an angle signal gives "Degrees / V".
        case Source: text = unit.isEmpty() ? QStringLiteral("unit") : unit; return true;
        case Offset:
        case Output: text = QStringLiteral("V"); return true;
        case Scale: text = QStringLiteral("%1 / V").arg(unit); return true;
        case Scaled: text = unit; return true;
        default: return false;
    }
}

bool AOSigCnvEditor::getStringParam(int id, QString& text)
{
    if (id != Source)
        return false;
    const auto* entry = SignalCategories::Instance().findSignal(Signal());
    text = entry != nullptr ? QString::fromStdString(entry->name) : QStringLiteral("Unassigned");
    return true;
}

bool AOSigCnvEditor::getEnumParam(int id, int& value)
{
    // Without a device this fails instead of reporting 0, which would look like an output with no
    // signal.
    if (id != Source || Device() == nullptr)
        return false;
    value = Signal();
    return true;
}

bool AOSigCnvEditor::acceptEnumParam(int id, int value)
{
    // Choosing a signal replaces the whole calibration, not just the signal number, because the
    // definition word must belong to the same signal. The range check has to come first, as the
    // value is used as an index into the signal table.
    auto* device = Device();
    if (id != Source || device == nullptr || value < 0 ||
        value >= static_cast<int>(model::ScopeSignalTable::kSignalCount))
        return false;
    // The definition is read from model 0, while the calibration is set on the device of model 1.
    // Signal 0 gets -1 as its definition word, like a signal that is not available.
    const model::SignalsSettings& entry = GetModel0()->GetStatus().signalTable[static_cast<std::size_t>(value)];
    // A signal the drive does not record has no unit: the output then carries no calibration.
    device->SetCalibration({value, value != 0 && entry.GetAvailable() != 0 ? entry.GetDefinitionWord() : -1});
    return true;
}

// Both directions live in one function so that they stay exact inverses; a change to one branch
// needs the matching change to the other, or a value would drift each time it is shown and
// committed.
double AOSigCnvEditor::ConvertForSignal(double value, bool toUser) const
{
    const std::int32_t signal = Signal();
    // Tested before the catalogue, so for these signals the quantity kind is not consulted.
    if (IsInterfaceSignal(signal)) {
        double step = 0.0;
        double min = 0.0;
        double max = 0.0;
        GetTransferSet()->EnsureTransfer(groups::kRegistersGroup);
        // Only the step is used here. With a step of 0.5, a stored 10 is shown as 20, and an
        // entered 20 is stored as 10.
        GetTransferSet()->GetModelValueInfo(groups::kRegistersGroup, kRegistersScaleClass, 0, step, min, max);
        // No resolution is known, so the value passes unchanged rather than being divided by zero.
        if (step == 0.0)
            return value;
        return toUser ? value / step : value * step;
    }
    const auto* entry = SignalCategories::Instance().findSignal(signal);
    if (entry == nullptr)
        return value;
    // Units are taken from model 0, the same model getUnits takes its labels from.
    const model::DriveModel* reference = GetModel0();
    switch (entry->quantityKind) {
        case SignalCategories::Angle:
            // Stored in radians, shown in degrees: 1.5708 is shown as 90.
            return toUser ? value * 180.0 / std::numbers::pi : value * std::numbers::pi / 180.0;
        case SignalCategories::Position:
            return toUser ? ToUser(reference, rows::kPositionSet, value)
                          : FromUser(reference, rows::kPositionSet, value);
        case SignalCategories::Velocity:
            return toUser ? ToUser(reference, rows::kVelocitySet, value)
                          : FromUser(reference, rows::kVelocitySet, value);
        case SignalCategories::TorqueOrForce: {
            const auto& selection = reference->GetApplication().workingUnits;
            return toUser ? selection.TorqueToUser(value) : selection.TorqueFromUser(value);
        }
        case SignalCategories::Temperature: {
            const auto& selection = reference->GetApplication().workingUnits;
            return toUser ? selection.TemperatureToUser(value) : selection.TemperatureFromUser(value);
        }
        // Quantities without a user unit are shown as stored.
        default: return value;
    }
}

double AOSigCnvEditor::toDisplayUnits(int id, double value)
{
    // Offset and Output are volts whatever the signal is, so they bypass the conversion.
    return id == Scale || id == Scaled ? ConvertForSignal(value, true) : value;
}

double AOSigCnvEditor::fromDisplayUnits(int id, double value)
{
    return id == Scale || id == Scaled ? ConvertForSignal(value, false) : value;
}

bool AOSigCnvEditor::getDoubleParam(int id, double& value)
{
    auto* device = Device();
    // requiresParameter also rejects ids outside the enum, so past this point the id is one of
    // Offset to Scaled and a signal is assigned.
    if (device == nullptr || !requiresParameter(id) || id == Source)
        return false;
    if (id == Output) {
        value = device->GetValue();
        return true;
    }
    if (id == Scaled) {
        value = toDisplayUnits(id, device->GetScaledValue());
        return true;
    }
    // Offset and gain exist on a linear calibration only; with another kind, or none, there is no
    // value to give.
    const auto* calibration = dynamic_cast<const model::electrical::Calibration_Linear*>(device->GetCalibration());
    if (calibration == nullptr)
        return false;
    value = id == Offset ? calibration->GetOffset() : toDisplayUnits(id, calibration->GetGain());
    return true;
}

bool AOSigCnvEditor::acceptDoubleParam(int id, double value)
{
    auto* device = Device();
    // Output and Scaled are measured values and cannot be entered.
    if ((id != Offset && id != Scale) || device == nullptr || !requiresParameter(id))
        return false;
    auto* calibration = dynamic_cast<model::electrical::Calibration_Linear*>(device->GetCalibration());
    if (calibration == nullptr)
        return false;
    // The checks below work on the stored value, not on the number the user typed. For an offset
    // the two are equal.
    const double stored = fromDisplayUnits(id, value);
    if (id == Offset) {
        if (!validateDoubleRange(id, stored))
            return false;
        calibration->SetOffset(stored);
        return true;
    }
    // Zero has no inverse, so it is refused before the range check, which would let it through as
    // lying between the two bounds.
    if (stored == 0.0) {
        setMessage(QStringLiteral("Scale cannot be zero."));
        return false;
    }
    // The drive keeps the inverse of the scale: its resolution bounds the scale.
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    ValueInfo(id, step, min, max);
    // An inverse smaller than one step cannot be expressed. With a step of 0.001 the bounds are
    // -1000 and 1000; a scale of 2000 would need an inverse of 0.0005. The min and max returned
    // above describe the inverse and are not used. A step of 0 gives no bound, and the test also
    // avoids dividing by it.
    if (step > 0.0 && !checkRangeDouble(id, stored, -1.0 / step, 1.0 / step, step))
        return false;
    calibration->SetGain(stored);
    return true;
}

void AOSigCnvEditor::collectGroups(std::vector<int>& groups)
{
    groups.insert(groups.end(), {2, 6, 9});
}

// --- CConfAOPane

CConfAOPane::CConfAOPane(mfcext::mvc::IFormSession& session, int output, QMenu* signalMenu, QWidget* parent)
    : CJOVEditPane(parent), session_(session), output_(output), signalMenu_(signalMenu)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    signal_ = new QPushButton(QStringLiteral("Unassigned"), this);
    signal_->setToolTip(QStringLiteral("Change signal."));
    grid->addWidget(new QLabel(QStringLiteral("Signal:"), this), 0, 0);
    grid->addWidget(signal_, 0, 1, 1, 2);
    AddControl(IdSignal, signal_);
    struct Row {
        int label;
        const char* text;
        int value;
        int units;
        bool edit;
    };
    // The table order is the order on screen. The last member selects an editable field or a plain
    // label.
    const Row rowsShown[] = {{IdScaleLabel, "&Scale:", IdScale, IdScaleUnits, true},
                             {IdOffsetLabel, "&Offset:", IdOffset, IdOffsetUnits, true},
                             {IdOutputLabel, "Output:", IdOutput, IdOutputUnits, false},
                             {IdScaledLabel, "Scaled:", IdScaled, IdScaledUnits, false}};
    // Grid row 0 already holds the signal button.
    int line = 1;
    for (const Row& row : rowsShown) {
        auto* label = new QLabel(QString::fromLatin1(row.text), this);
        QWidget* value = nullptr;
        if (row.edit) {
            auto* edit = new QLineEdit(this);
            // The "&" in the label text needs a buddy: it lets the shortcut move the focus to the
            // field.
            label->setBuddy(edit);
            value = edit;
        } else {
            value = new QLabel(this);
        }
        auto* units = new QLabel(this);
        grid->addWidget(label, line, 0);
        grid->addWidget(value, line, 1);
        grid->addWidget(units, line, 2);
        AddControl(row.label, label);
        AddControl(row.value, value);
        AddControl(row.units, units);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    RegisterEditControls({IdScale, IdOffset});
    RegisterControls({IdSignal});
    // After the commit the field is written again in the standard format, and the scaled value is
    // redrawn with it. The scale's handler does the same.
    Controls().BindCommit(IdOffset, [this] {
        OnDoubleEditKillFocus(AOSigCnvEditor::Offset, IdOffset);
        ShowDoubleValue(AOSigCnvEditor::Offset, 4, "%6.4g", IdOffset);
        ShowDoubleValue(AOSigCnvEditor::Scaled, 8, "%8.8g", IdScaled);
    });
    Controls().BindCommit(IdScale, [this] {
        OnDoubleEditKillFocus(AOSigCnvEditor::Scale, IdScale);
        ShowDoubleValue(AOSigCnvEditor::Scale, 4, "%8.4g", IdScale);
        ShowDoubleValue(AOSigCnvEditor::Scaled, 8, "%8.8g", IdScaled);
    });
    connect(signal_, &QPushButton::clicked, this, [this] {
        if (signalMenu_ == nullptr)
            return;
        const QPoint at = signal_->mapToGlobal(QPoint(signal_->width() / 2, 0));
        // exec blocks until the menu closes and returns null when it is dismissed. It also returns
        // actions picked in a submenu; their data is the signal number BuildSignalMenu stored.
        if (QAction* chosen = signalMenu_->exec(at))
            ChooseSignal(chosen->data().toInt());
    });
}

AOSigCnvEditor* CConfAOPane::Editor() const
{
    // The cast is unchecked and relies on InitControls installing an AOSigCnvEditor. It gives null
    // until then, so users of this method test for it.
    return static_cast<AOSigCnvEditor*>(GetEditor());
}

void CConfAOPane::InitControls()
{
    auto editor = std::make_unique<AOSigCnvEditor>(session_, output_);
    editor->setListener(GetEditTracker());
    // The pane is set up even if the output has no device: Signal() is then 0, and the refresh
    // hides the value rows.
    editor->initialize();
    // The unique_ptr gives up the editor here, so nothing in this method may use or delete it
    // afterwards.
    SetEditor(editor.release(), true);
    RefreshControls();
}

void CConfAOPane::ChooseSignal(int signal)
{
    // Keeps the number within 16 bits; acceptEnumParam applies the tighter limit of the signal
    // table.
    if (Editor() == nullptr || signal < 0 || signal > 0xFFFF)
        return;
    // A new signal changes name, units and visible rows, hence the full refresh, and only when the
    // editor took the value.
    if (Editor()->setEnumParam(AOSigCnvEditor::Source, signal))
        RefreshControls();
}

void CConfAOPane::ShowValueRows()
{
    AOSigCnvEditor* editor = Editor();
    // Scale stands for all value rows, since requiresParameter gives the same answer from Offset
    // to Scaled.
    const bool assigned = editor != nullptr && editor->requiresParameter(AOSigCnvEditor::Scale);
    // The live rows need a signal and a connection; scale and offset can also be edited without a
    // connection.
    const bool live = assigned && session_.IsConnected();
    for (int id : {IdScaleLabel, IdScale, IdScaleUnits, IdOffsetLabel, IdOffset, IdOffsetUnits})
        Control(id)->setVisible(assigned);
    for (int id : {IdOutputLabel, IdOutput, IdOutputUnits, IdScaledLabel, IdScaled, IdScaledUnits})
        Control(id)->setVisible(live);
}

void CConfAOPane::RefreshControls()
{
    AOSigCnvEditor* editor = Editor();
    // A refresh can come before InitControls has created the editor.
    if (editor == nullptr)
        return;
    QString source;
    editor->getStringParam(AOSigCnvEditor::Source, source);
    signal_->setText(source);
    const bool editable = session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
    signal_->setEnabled(editable && IsPaneEnabled());
    for (int id : {IdScale, IdOffset})
        Control(id)->setEnabled(editable && IsPaneEnabled());
    QString units;
    // These two units follow the signal and are fetched on every refresh; offset and output are
    // always in volts.
    editor->getUnits(AOSigCnvEditor::Scale, units);
    Controls().SetControlText(IdScaleUnits, units);
    editor->getUnits(AOSigCnvEditor::Scaled, units);
    Controls().SetControlText(IdScaledUnits, units);
    Controls().SetControlText(IdOffsetUnits, QStringLiteral("V"));
    Controls().SetControlText(IdOutputUnits, QStringLiteral("V"));
    ShowDoubleValue(AOSigCnvEditor::Scale, 4, "%8.4g", IdScale);
    ShowDoubleValue(AOSigCnvEditor::Offset, 4, "%6.4g", IdOffset);
    ShowValueRows();
    if (session_.IsConnected())
        ShowLiveValues();
}

void CConfAOPane::ShowLiveValues()
{
    AOSigCnvEditor* editor = Editor();
    // Called on each timer tick, so an output without a signal leaves here before it causes any
    // transfer.
    if (editor == nullptr || !editor->requiresParameter(AOSigCnvEditor::Output))
        return;
    editor->updateValues();
    ShowDoubleValue(AOSigCnvEditor::Output, 5, "%5.5g", IdOutput);
    ShowDoubleValue(AOSigCnvEditor::Scaled, 8, "%8.8g", IdScaled);
}

// --- CIOConfAnalogOuputsView

CIOConfAnalogOuputsView::CIOConfAnalogOuputsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent), signalMenu_(new QMenu(this)), timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Analog Outputs"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);
    const char* const titles[] = {"Analog Output 1", "Analog Output 2"};
    const int ids[] = {IdGroup1, IdGroup2};
    // Both groups are created up front, with fixed control ids; InitView later decides which of
    // them to show.
    for (int i = 0; i < 2; ++i) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[i]), this);
        // A layout constructed on a widget installs itself there, which is how InitView can reach
        // it through layout().
        new QVBoxLayout(group);
        layout->addWidget(group);
        AddControl(ids[i], group);
        groups_[static_cast<std::size_t>(i)] = group;
    }
    noOutputs_ = new QLabel(QStringLiteral("No Analog Outputs on this model."), this);
    layout->addWidget(noOutputs_);
    layout->addStretch(1);
    AddControl(IdNoOutputs, noOutputs_);
    timer_->setInterval(kTimerPeriodMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // An entry stays null for an output the drive does not have.
        for (CConfAOPane* pane : panes_)
            if (pane != nullptr)
                pane->ShowLiveValues();
    });
}

CIOConfAnalogOuputsView::~CIOConfAnalogOuputsView()
{
    // Ends the ticks before the panes that the handler uses are destroyed.
    timer_->stop();
}

bool CIOConfAnalogOuputsView::IsTimerRunning() const
{
    return timer_->isActive();
}

void CIOConfAnalogOuputsView::BuildSignalMenu()
{
    // InitView may run again; without this the entries would appear twice.
    signalMenu_->clear();
    const SignalCategories& catalogue = SignalCategories::Instance();
    for (const SignalCategories::Category& category : catalogue.categories()) {
        if (!category.offered)
            continue;
        // This category becomes a single entry with signal 0, which unassigns the output.
        if (category.id == 0) {
            signalMenu_->addAction(QString::fromStdString(category.name))->setData(0);
            continue;
        }
        auto* submenu = new QMenu(QString::fromStdString(category.name), signalMenu_);
        // The id limit is the one acceptEnumParam enforces, so the menu offers no signal that
        // would be refused for its number.
        for (const SignalCategories::Signal& signal : category.signals) {
            // The output reproduces values, not single bits.
            if (signal.available && !signal.name.empty() &&
                signal.id < static_cast<std::int32_t>(motion::drive::model::ScopeSignalTable::kSignalCount))
                submenu->addAction(QString::fromStdString(signal.name))->setData(signal.id);
        }
        // A category whose signals were all filtered out gets no entry.
        if (submenu->isEmpty())
            delete submenu;
        else
            signalMenu_->addMenu(submenu);
    }
}

void CIOConfAnalogOuputsView::InitView()
{
    BuildSignalMenu();
    auto* session = GetFormSession();
    // The control board tells how many outputs the drive has.
    if (auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr) {
        // Both groups are requested before the output count is read and the panes are created, as
        // the panes show values from them at once.
        transfers->EnsureTransfer(groups::kControlBoardGroup);
        transfers->EnsureTransfer(groups::kAnalogOutputGroup);
    }
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    const int outputs = reference != nullptr
                            ? reference->GetDigital().GetSignalSet().GetSignalCount(model::SignalSet::AnalogOutputs)
                            : 0;
    for (int i = 0; i < 2; ++i) {
        // With a count of 1 the first group is shown and the second hidden; a count above 2 still
        // gives two panes.
        const bool present = session != nullptr && i < outputs;
        groups_[static_cast<std::size_t>(i)]->setVisible(present);
        // A pane made by an earlier call is kept, so repeated calls do not stack panes in the
        // group.
        if (!present || panes_[static_cast<std::size_t>(i)] != nullptr)
            continue;
        auto* pane = new CConfAOPane(*session, i, signalMenu_, groups_[static_cast<std::size_t>(i)]);
        groups_[static_cast<std::size_t>(i)]->layout()->addWidget(pane);
        // The tracker must be in place before the pane is initialized, because InitControls hands
        // it to the editor as its listener.
        pane->SetEditTracker(this);
        AddOwnedPane(pane);
        pane->InitializePane();
        panes_[static_cast<std::size_t>(i)] = pane;
    }
    noOutputs_->setVisible(outputs == 0 || session == nullptr);
    SetHelpTopic(765, 724);
}

void CIOConfAnalogOuputsView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    // Starting a running QTimer restarts its interval, so without the isActive test frequent
    // updates could keep postponing the next tick.
    if (session != nullptr && session->IsConnected() && !timer_->isActive())
        timer_->start();
    CJOVSetupView::UpdateTitleAndControls();
    for (CConfAOPane* pane : panes_)
        if (pane != nullptr)
            pane->RefreshControls();
}

}  // namespace jov::setup::qor
