/*
 * Shows one capture unit's settings and, while the session is connected, its captured value.
 * Settings travel both ways through the CaptureEditor: UpdateControls reads them into the
 * controls, and the combos and the signal menu write the user's choice back. Live values take a
 * separate path: the poll asks PrepareRead for a read, and when that read ends the editor takes
 * the values into the model and ShowLiveValues prints them. InitControls has to run before the
 * pane is of use, since it fills the combos and the menu and starts the poll.
 */
#include "gui/driveconfig/io/CaptureConfPane.h"

#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "framework/LivePoll.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using CE = CaptureEditor;
// The function of a digital input that sets capture unit n is this plus n.
constexpr std::uint32_t kFirstCaptureFunction = 25;
constexpr int kDigitalInputCount = 2;  // the signal set's count of digital inputs
constexpr int kMenuOffset = 125;

// Makes a box for display: the user cannot type into it, and without a focus policy the Tab key
// passes it by.
QLineEdit* ValueEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

}  // namespace

// The poll's callbacks capture `this` while signal_ is still unset; that holds because the poll is
// not started before InitControls, when the constructor body has built the controls.
CIO_ConfCapturePane::CIO_ConfCapturePane(mfcext::mvc::IFormSession& session, int capture, CaptureEditor* editor,
                                         QWidget* parent)
    : CJOVEditPane(parent), session_(session), capture_(capture), menu_(new QMenu(this)),
      poll_(new mfcext::mvc::LivePoll(
          kRefreshMs, [this] { return PrepareRead(); },
          [this](bool succeeded) {
              // After a failed read the model is left as it was, so ShowLiveValues prints the
              // values of the last good read again.
              if (succeeded && Editor() != nullptr)
                  Editor()->updateValues();
              ShowLiveValues();
          },
          this))
{
    SetEditor(editor, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("Capture"), this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    signal_ = new QPushButton(group);
    auto* edge = new QComboBox(group);
    auto* mode = new QComboBox(group);
    auto* setReset = ValueEdit(group);
    auto* valueLabel = new QLabel(QStringLiteral("Value:"), group);
    auto* value = ValueEdit(group);
    auto* equals = new QLabel(QStringLiteral("="), group);
    auto* scaled = ValueEdit(group);
    auto* units = new QLabel(group);
    grid->addWidget(new QLabel(QStringLiteral("Signal:"), group), 0, 0);
    grid->addWidget(signal_, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Trigger Edge:"), group), 1, 0);
    grid->addWidget(edge, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Trigger Mode:"), group), 2, 0);
    grid->addWidget(mode, 2, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Set/Reset:"), group), 3, 0);
    grid->addWidget(setReset, 3, 1, 1, 4);
    grid->addWidget(valueLabel, 4, 0);
    grid->addWidget(value, 4, 1);
    grid->addWidget(equals, 4, 2);
    grid->addWidget(scaled, 4, 3);
    grid->addWidget(units, 4, 4);
    AddControl(IdSignal, signal_);
    AddControl(IdEdge, edge);
    AddControl(IdMode, mode);
    AddControl(IdSetReset, setReset);
    AddControl(IdValueLabel, valueLabel);
    AddControl(IdValue, value);
    AddControl(IdEquals, equals);
    AddControl(IdScaled, scaled);
    AddControl(IdScaledUnits, units);
    RegisterControls({IdSignal, IdEdge, IdMode});
    connect(signal_, &QPushButton::clicked, this,
            [this] { menu_->popup(signal_->mapToGlobal(QPoint(kMenuOffset, signal_->height() / 2))); });
    // QComboBox emits activated for a choice by the user, not for a change made in code, so
    // filling and selecting in InitControls and UpdateControls does not write back to the editor.
    connect(edge, &QComboBox::activated, this, [this] { OnEnumSelChange(CE::Edge, IdEdge); });
    connect(mode, &QComboBox::activated, this, [this] { OnEnumSelChange(CE::Mode, IdMode); });
}

CIO_ConfCapturePane::~CIO_ConfCapturePane()
{
    // The callbacks use this object, so the poll has to be stopped before the pane's members go.
    poll_->Stop();
}

// The cast is unchecked: the editor set on this pane must be a CaptureEditor. Null stays null, and
// callers test for it.
CaptureEditor* CIO_ConfCapturePane::Editor() const
{
    return static_cast<CaptureEditor*>(GetEditor());
}

void CIO_ConfCapturePane::BuildSignalMenu()
{
    // Emptied first, so that a second InitControls does not list the signals twice.
    menu_->clear();
    for (const auto& category : SignalCategories::Instance().categories()) {
        QMenu* sub = nullptr;
        for (const auto& signal : category.signals) {
            if (!signal.available || signal.name.empty())
                continue;
            // The submenu is made at the first usable signal, so a category whose signals are
            // unavailable or unnamed leaves no empty submenu.
            if (sub == nullptr)
                sub = menu_->addMenu(QString::fromStdString(category.name));
            const int id = signal.id;
            sub->addAction(QString::fromStdString(signal.name), this, [this, id] { ChooseSignal(id); });
        }
    }
}

void CIO_ConfCapturePane::InitControls()
{
    FillEnumCombo(CE::Edge, IdEdge, 0);
    FillEnumCombo(CE::Mode, IdMode, 0);
    BuildSignalMenu();
    UpdateControls();
    // The connection is looked at once, here. A drive lost later is noticed by PrepareRead, which
    // hides the value controls again.
    const bool connected = session_.IsConnected();
    ShowValueControls(connected);
    if (connected)
        poll_->Start();
}

void CIO_ConfCapturePane::ShowValueControls(bool shown)
{
    for (int id : {IdValueLabel, IdValue, IdEquals, IdScaled, IdScaledUnits})
        Control(id)->setVisible(shown);
}

// Supplies the poll with its next read of the capture group. An empty function means that no read
// can be made; the poll then stops and the value row is hidden, and it takes another InitControls
// to bring both back.
std::function<bool()> CIO_ConfCapturePane::PrepareRead()
{
    std::function<bool()> read = mfcext::mvc::LivePoll::GroupRead(&session_, motion::drive::transfer::kCaptureGroup);
    if (!read) {
        poll_->Stop();
        ShowValueControls(false);
    }
    return read;
}

// Searches the digital inputs for those whose functions include setting this capture unit. For
// unit 1 the function is 25 + 1 = 26: if just the input with index 2 has it, the text is "Digital
// Input 3"; if inputs 0 and 2 have it, "Multiple".
QString CIO_ConfCapturePane::SetResetText() const
{
    const auto& working = *session_.GetDriveModel1();
    const auto& devices = working.GetElectrical().GetDeviceSet();
    const int inputs = working.GetDigital().GetSignalSet().GetSignalCount(kDigitalInputCount);
    const std::uint32_t function = kFirstCaptureFunction + static_cast<std::uint32_t>(capture_);
    std::vector<int> feeding;
    for (int n = 0; n < inputs; ++n) {
        const model::digital::ControlSignal key(model::digital::SignalKind::DigitalInput, n);
        const auto* input =
            dynamic_cast<const model::Device_PDIO*>(devices.FindDeviceBySignal(&key, model::DriveModel::kDriveLevel));
        // Null both when no device holds the signal and when the device found is not a
        // programmable point.
        if (input == nullptr)
            continue;
        const auto& functions = input->GetFunctions(1);
        if (std::find(functions.begin(), functions.end(), function) != functions.end())
            feeding.push_back(n);
    }
    if (feeding.empty())
        return QStringLiteral("Unassigned");
    return feeding.size() > 1 ? QStringLiteral("Multiple") : QStringLiteral("Digital Input %1").arg(feeding[0] + 1);
}

void CIO_ConfCapturePane::ShowSignal()
{
    // Stays 0, meaning no signal, when there is no editor or its record is missing. An id the
    // catalogue does not know also reads "Unassigned".
    int id = 0;
    if (Editor() != nullptr)
        Editor()->getEnumParam(CE::Signal, id);
    const auto* signal = id != 0 ? SignalCategories::Instance().findSignal(id) : nullptr;
    signal_->setText(signal != nullptr ? QString::fromStdString(signal->name) : QStringLiteral("Unassigned"));
}

void CIO_ConfCapturePane::UpdateControls()
{
    ShowSignal();
    SelectEnumValue(CE::Edge, IdEdge);
    SelectEnumValue(CE::Mode, IdMode);
    Controls().SetControlText(IdSetReset, SetResetText());
}

void CIO_ConfCapturePane::ChooseSignal(int signal)
{
    // A refused choice changes neither the button's text nor the modified state.
    if (Editor() == nullptr || !Editor()->setEnumParam(CE::Signal, signal))
        return;
    ShowSignal();
    NotifyModified();
}

void CIO_ConfCapturePane::ShowLiveValues()
{
    CaptureEditor* editor = Editor();
    if (editor == nullptr)
        return;
    int signal = 0;
    editor->getEnumParam(CE::Signal, signal);
    int raw = 0;
    double scaled = 0.0;
    const auto* record = signal != 0 ? SignalCategories::Instance().findSignal(signal) : nullptr;
    // One failed lookup blanks the value, the scaled value and the unit together, so a number from
    // an earlier signal does not linger once the signal is unassigned.
    const bool shown =
        signal != 0 && editor->getIntParam(CE::CapturedValue, raw) && editor->getDoubleParam(CE::ScaledValue, scaled);
    // Printed as the 32-bit pattern: 255 gives "x000000ff" and -1 gives "xffffffff". The scaled
    // value keeps four significant digits, so 3.14159 gives "3.142".
    Controls().SetControlText(IdValue, shown ? QString::asprintf("x%08x", static_cast<unsigned>(raw)) : QString());
    Controls().SetControlText(IdScaled, shown ? QString::asprintf("%8.4g", scaled).trimmed() : QString());
    Controls().SetControlText(IdScaledUnits,
                              shown && record != nullptr ? QString::fromStdString(record->unit) : QString());
}

bool CIO_ConfCapturePane::IsRefreshing() const
{
    return poll_->IsRunning();
}

void CIO_ConfCapturePane::OnDetached()
{
    poll_->Stop();
}

}  // namespace jov::setup::qor
