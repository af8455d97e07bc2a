/*
 * Builds the motor form's encoder settings panes, one for incremental encoders and one for serial
 * encoders, whose shape is read from a layout table. Both work the same way: the constructor
 * creates and wires the widgets, InitControls attaches a fresh editor and fills the choice lists,
 * a user's edit goes to the editor, and ShowValues then reads back what the editor holds. No
 * editor is attached before InitControls or after OnDetached, so most handlers test for one first.
 * The serial pane also reaches past its editor to the device for the SSI clock period, the BiSS-C
 * pre-trigger range and the bit layout picture. On rotary EnDat 2.2 it can run a memory reset on
 * the connected drive.
 */
#include "gui/motor/EncoderPanes.h"

#include "config/cache/ConfigVersion.h"
#include "control/commanders/EncoderMemoryCommander.h"
#include "control/resources/HostResources.h"
#include "app/CWaitDialog.h"
#include "framework/BackgroundWork.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/CBissBitLayoutCtrl.h"
#include "gui/motor/EncoderEditors.h"
#include "gui/motor/NumberEdit.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace SourceKind = model::control::SourceKind;
using SE = SerialEncoderEditor;

// The stretch on column 3 takes up spare width, so captions, fields and units in columns 0 to 2
// stay together at the left. Rows that want the full width, such as the bit layout strip, span
// four columns to include it.
QGridLayout* EncoderGrid(QWidget* pane, const QString& title)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(title, pane);
    layout->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(3, 1);
    return grid;
}

}  // namespace

// --- incremental encoder

CIncrementalEncoderPane::CIncrementalEncoderPane(mfcext::mvc::IFormSession& session, int slot, QWidget* parent)
    : CJOVEditPane(parent), session_(session), slot_(slot)
{
    QGridLayout* grid = EncoderGrid(this, QStringLiteral("Incremental Encoder"));
    auto* commutation = new QComboBox(this);
    auto* feedback = new QComboBox(this);
    auto* resolution = NumberEdit(this);
    auto* units = new QLabel(QStringLiteral("lines/rev"), this);
    auto* index = new QCheckBox(QStringLiteral("&Index / Ref Marker"), this);
    // Setting the buddy makes the ampersand in a caption work as a keyboard shortcut that moves
    // the focus to the field beside it.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* shown = new QLabel(text, this);
        shown->setBuddy(buddy);
        return shown;
    };
    grid->addWidget(label(QStringLiteral("Commutation &Polarity:"), commutation), 0, 0);
    grid->addWidget(commutation, 0, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("&Feedback Polarity:"), feedback), 1, 0);
    grid->addWidget(feedback, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("&Resolution:"), resolution), 2, 0);
    grid->addWidget(resolution, 2, 1);
    grid->addWidget(units, 2, 2);
    grid->addWidget(index, 3, 0, 1, 3);
    AddControl(IdCommutationPolarity, commutation);
    AddControl(IdFeedbackPolarity, feedback);
    AddControl(IdResolution, resolution);
    AddControl(IdResolutionUnits, units);
    AddControl(IdIndex, index);
    RegisterEditControls({IdResolution});
    RegisterControls({IdIndex, IdCommutationPolarity, IdFeedbackPolarity});
    Controls().BindCommit(IdResolution, [this] {
        // Read as a real number: a fraction of a line is refused with a word, not cut off.
        OnDoubleEditKillFocus(EncoderEditor::kResolution, IdResolution);
        // Reading the value back replaces the typed text with what the editor holds, so a refused
        // entry does not stay on screen as if it had been taken.
        ShowValues();
    });
    // The clicked signal comes from user action and not from setChecked, so refreshing the box
    // from the editor does not notify the subscribers. They are told after the editor has been
    // given the new state, so one that reads it back sees the change.
    connect(index, &QCheckBox::clicked, this, [this] {
        OnCheckBoxClicked(EncoderEditor::kIndex, IdIndex);
        ShowValues();
        for (IEncoderChangeSubscriber* listener : listeners_.Entries())
            listener->OnEncoderChanged();
    });
    // The activated signal is emitted for a choice made by the user and not when code changes the
    // current index. ReloadControls can therefore fill and select without writing to the editor.
    connect(commutation, &QComboBox::activated, this,
            [this] { OnEnumSelChange(EncoderEditor::kCommutationPolarity, IdCommutationPolarity); });
    connect(feedback, &QComboBox::activated, this,
            [this] { OnEnumSelChange(EncoderEditor::kFeedbackPolarity, IdFeedbackPolarity); });
}

// OnDetached clears notifyList_ after removing the pane, so the removal here is for a pane
// destroyed while still subscribed. Without it the list would keep a dangling pointer.
CIncrementalEncoderPane::~CIncrementalEncoderPane()
{
    if (notifyList_ != nullptr)
        notifyList_->Remove(this);
}

// The static cast relies on InitControls being the place where this pane gets its editor, and on
// it being an EncoderEditor. A null result is normal before InitControls and after OnDetached.
EncoderEditor* CIncrementalEncoderPane::Editor() const
{
    return static_cast<EncoderEditor*>(GetEditor());
}

// The list is kept by pointer and used again on detach and destruction, so it has to outlive the
// subscription. Passing null records that there is nothing to leave later.
void CIncrementalEncoderPane::SubscribeToMotorEditor(MotorNotifyList* list)
{
    notifyList_ = list;
    if (list != nullptr)
        list->Add(this);
}

// The tracker is connected before the editor is initialised, and the controls are loaded last
// because they read their lists and values from the editor.
void CIncrementalEncoderPane::InitControls()
{
    auto* editor = new EncoderEditor(session_, slot_);
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
    ReloadControls();
}

void CIncrementalEncoderPane::OnDetached()
{
    if (notifyList_ != nullptr)
        notifyList_->Remove(this);
    notifyList_ = nullptr;
    SetEditor(nullptr, false);
}

void CIncrementalEncoderPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->discardChanges();
}

// Both lists are filled before a value is selected, since a selection can only land on an entry
// that is already there.
void CIncrementalEncoderPane::ReloadControls()
{
    FillEnumCombo(EncoderEditor::kCommutationPolarity, IdCommutationPolarity, 0);
    FillEnumCombo(EncoderEditor::kFeedbackPolarity, IdFeedbackPolarity, 0);
    SelectEnumValue(EncoderEditor::kCommutationPolarity, IdCommutationPolarity);
    SelectEnumValue(EncoderEditor::kFeedbackPolarity, IdFeedbackPolarity);
    ShowCheckBox(EncoderEditor::kIndex, IdIndex);
    ShowValues();
}

// The resolution is formatted with up to ten significant digits, so 2500 appears as "2500" and a
// whole line count of up to ten digits keeps all its digits. That matters because Recommit parses
// this text and compares it with the editor's number. The units are asked for again each time, as
// they follow the motor.
void CIncrementalEncoderPane::ShowValues()
{
    if (Editor() == nullptr)
        return;
    ShowDoubleValue(EncoderEditor::kResolution, 10, "%.10g", IdResolution);
    QString units;
    Editor()->getUnits(EncoderEditor::kResolution, units);
    Controls().SetControlText(IdResolutionUnits, units);
}

void CIncrementalEncoderPane::Recommit()
{
    // What the pane shows was given to the editor before: where the editor now holds another
    // value, the cache's, it is given again (the pane's own editor may be new, made after the
    // change was typed into the pane it replaced).
    EncoderEditor* editor = Editor();
    if (editor == nullptr)
        return;
    double held = 0.0;
    bool ok = false;
    // The text is parsed in the C locale, so an empty field or one such as "2,500" gives ok =
    // false and the resolution is left alone. A number is sent when it differs from the held one,
    // and also when the editor has no value to give. With 2500 shown and 2048 held, 2500 is set
    // again.
    const double shown = GetControlText(IdResolution).trimmed().toDouble(&ok);
    if (ok && (!editor->getDoubleParam(EncoderEditor::kResolution, held) || held != shown))
        editor->setDoubleParam(EncoderEditor::kResolution, shown);
    for (const auto& [id, control] : {std::pair{int(EncoderEditor::kCommutationPolarity), int(IdCommutationPolarity)},
                                      std::pair{int(EncoderEditor::kFeedbackPolarity), int(IdFeedbackPolarity)}}) {
        auto* list = qobject_cast<QComboBox*>(Control(control));
        int value = -1;
        // A list with nothing selected or a parameter the editor cannot read is skipped. Comparing
        // first means that a value which already agrees is not set again.
        if (list != nullptr && list->currentIndex() >= 0 && editor->getEnumParam(id, value) &&
            value != list->currentData().toInt())
            editor->setEnumParam(id, list->currentData().toInt());
    }
    auto* index = qobject_cast<QCheckBox*>(Control(IdIndex));
    // The marker is kept as 1 or 0 in the editor, so the box state is turned into the same form
    // before the comparison. The starting value of -1 matches neither state and is not used when
    // the read fails.
    int marker = -1;
    if (index != nullptr && editor->getIntParam(EncoderEditor::kIndex, marker) &&
        marker != (index->isChecked() ? 1 : 0))
        editor->setIntParam(EncoderEditor::kIndex, index->isChecked() ? 1 : 0);
    // The closing refresh shows the resolution the editor ended up with, which matters if it did
    // not accept the one given again.
    ShowValues();
}

// The flag is cleared before the controls are refreshed because IsControlEnabled reads it. From
// then on both polarity lists are reported as disabled, whatever the source slot holds.
void CIncrementalEncoderPane::DisablePolarity()
{
    polarityEnabled_ = false;
    EnableControls(true);
}

// The polarity switch is tested first, so it wins over the drive's state. Controls other than the
// four inputs, such as the units label, are reported as enabled. The inputs need a drive model
// whose control source in this slot is of the Encoder kind; with no model they are disabled.
bool CIncrementalEncoderPane::IsControlEnabled(int id)
{
    if (!polarityEnabled_ && (id == IdFeedbackPolarity || id == IdCommutationPolarity))
        return false;
    if (id != IdResolution && id != IdIndex && id != IdFeedbackPolarity && id != IdCommutationPolarity)
        return true;
    const auto drive = session_.GetDriveModel1();
    return drive != nullptr &&
           drive->GetControl().driveConfiguration.GetControlSource(slot_).GetKind() == SourceKind::Encoder;
}

// The editor object is kept and initialised again, then the lists and values are reloaded from it.
// The argument is not used, so every kind of motor change gets the same full reload.
void CIncrementalEncoderPane::OnMotorChanged(int)
{
    if (Editor() == nullptr)
        return;
    Editor()->initialize();
    ReloadControls();
}

// Both polarity lists are selected anew because the editor's values may have moved underneath
// them. The resolution and the index box are left alone, so a resolution still being typed is not
// overwritten.
void CIncrementalEncoderPane::OnCommutationTypeChanged()
{
    if (Editor() == nullptr)
        return;
    Editor()->SetStandardCommutationPolarity();
    SelectEnumValue(EncoderEditor::kFeedbackPolarity, IdFeedbackPolarity);
    SelectEnumValue(EncoderEditor::kCommutationPolarity, IdCommutationPolarity);
}

// --- serial encoders

// One form of the serial pane: its template, the control of each editor parameter it shows
// (0 where it has none) and its extras.
struct CSerialEncoderPane::Layout {
    int templateId;
    int interfaceKind;
    // This flag selects the table row together with the interface kind, and it also keeps the
    // memory reset and the commutation resolution warning to rotary panes. The flag handed to the
    // editor is the next one. The two differ in one row: linear SSI shows the linear fields but
    // creates its editor with false.
    bool linear;
    bool linearEditor;  // the editor keeps the linear frame normalised
    struct Field {
        int param;
        int control;
        // The units choice has an empty caption because it gets no label of its own: it shares the
        // row of the feedback resolution.
        const char* caption;
    };
    // Entries not written in a row are zero-initialised, which supplies the control 0 that ends
    // the list. The order also matters: a units choice must directly follow the linear resolution,
    // and that resolution must be the first entry, since the constructor relies on both.
    std::array<Field, 10> fields;  // in the order shown; control 0 ends the list
    // The control number is held per layout because rotary SSI uses a different one from the other
    // rows. The commutation polarity has the same number everywhere and so has no member here.
    int feedbackPolarity;
    int clock;      // 0: none
    int bitLayout;  // 0: none
    bool advanced;  // the pre-trigger section of BiSS-C
};

namespace {

using Layout = CSerialEncoderPane::Layout;

constexpr const char* kMultiTurnResolution = "Multi-Turn Resolution:";
constexpr const char* kSingleTurnResolution = "Single-Turn Resolution:";
constexpr const char* kMultiTurnWidth = "Multi-Turn Data Width:";
constexpr const char* kSingleTurnWidth = "Single-Turn Data Width:";
constexpr const char* kTotalBits = "Total Number Of Bits Used:";
constexpr const char* kFeedbackResolution = "Feedback Resolution:";
constexpr const char* kEncoderResolution = "Encoder Resolution:";
constexpr const char* kDataWidth = "Data Width:";

// Layout of every serial pane, by template.
const std::array<Layout, 8> kSerialLayouts{{
    {1378,
     CSerialEncoderPane::kBissC,
     false,
     false,
     {{{SE::kMultiTurnResolution, 4105, kMultiTurnResolution},
       {SE::kSingleTurnResolution, 3901, kSingleTurnResolution},
       {SE::kMultiTurnDataWidth, 4109, kMultiTurnWidth},
       {SE::kSingleTurnDataWidth, 4110, kSingleTurnWidth},
       {SE::kTotalBits, 3634, kTotalBits},
       {SE::kSingleTurnReserved, 3636, "Single-Turn Reserved Bits:"},
       {SE::kMultiTurnReserved, 3638, "Multi-Turn Reserved Bits:"},
       {SE::kDataFormat, 3663, "Data Format:"},
       {}}},
     3662,
     3665,
     4106,
     true},
    {1572,
     CSerialEncoderPane::kEndat22,
     false,
     false,
     {{{SE::kMultiTurnResolution, 4193, kMultiTurnResolution},
       {SE::kSingleTurnResolution, 4180, kSingleTurnResolution},
       {SE::kMultiTurnDataWidth, 4185, kMultiTurnWidth},
       {SE::kSingleTurnDataWidth, 4194, kSingleTurnWidth},
       {SE::kTotalBits, 4188, kTotalBits},
       {SE::kSingleTurnReserved, 4190, "Single-Turn Reserved Bits:"},
       {SE::kMultiTurnReserved, 4192, "Multi-Turn Reserved Bits:"},
       {}}},
     3662,
     0,
     0,
     false},
    {4460,
     CSerialEncoderPane::kSsi,
     false,
     false,
     {{{SE::kMultiTurnResolution, 4556, kMultiTurnResolution},
       {SE::kSingleTurnResolution, 4558, kSingleTurnResolution},
       {SE::kMultiTurnDataWidth, 4560, kMultiTurnWidth},
       {SE::kSingleTurnDataWidth, 4561, kSingleTurnWidth},
       {SE::kTotalBits, 4562, kTotalBits},
       {}}},
     4571,
     4563,
     4559,
     false},
    {4304,
     CSerialEncoderPane::kTamagawa,
     false,
     false,
     {{{SE::kMultiTurnResolution, 4416, kMultiTurnResolution},
       {SE::kSingleTurnResolution, 4417, kSingleTurnResolution},
       {SE::kMultiTurnDataWidth, 4421, kMultiTurnWidth},
       {SE::kSingleTurnDataWidth, 4423, kSingleTurnWidth},
       {SE::kTotalBits, 4425, kTotalBits},
       {}}},
     3662,
     0,
     0,
     false},
    {4444,
     CSerialEncoderPane::kBissC,
     true,
     true,
     {{{SE::kLinearResolution, 4447, kFeedbackResolution},
       {SE::kResolutionUnits, 4326, ""},
       {SE::kLinearEncoderResolution, 4448, kEncoderResolution},
       {SE::kLinearDataWidth, 4449, kDataWidth},
       {SE::kTotalBits, 3634, kTotalBits},
       {SE::kSingleTurnReserved, 4450, "Reserved Bits:"},
       {}}},
     3662,
     3665,
     0,
     true},
    {4445,
     CSerialEncoderPane::kEndat22,
     true,
     true,
     {{{SE::kLinearResolution, 4460, kFeedbackResolution},
       {SE::kResolutionUnits, 4461, ""},
       {SE::kLinearEncoderResolution, 4459, kEncoderResolution},
       {SE::kLinearDataWidth, 4455, kDataWidth},
       {SE::kTotalBits, 4188, kTotalBits},
       {SE::kSingleTurnReserved, 4457, "Reserved Bits:"},
       {}}},
     3662,
     0,
     0,
     false},
    {4461,
     CSerialEncoderPane::kSsi,
     true,
     false,
     {{{SE::kLinearResolution, 4566, kFeedbackResolution},
       {SE::kResolutionUnits, 4567, ""},
       {SE::kLinearEncoderResolution, 4568, kEncoderResolution},
       {SE::kLinearDataWidth, 4570, kDataWidth},
       {SE::kTotalBits, 4562, kTotalBits},
       {}}},
     3662,
     4563,
     0,
     false},
    {4446,
     CSerialEncoderPane::kTamagawa,
     true,
     true,
     {{{SE::kLinearResolution, 4467, kFeedbackResolution},
       {SE::kResolutionUnits, 4469, ""},
       {SE::kLinearEncoderResolution, 4468, kEncoderResolution},
       {SE::kLinearDataWidth, 4470, kDataWidth},
       {SE::kTotalBits, 4473, kTotalBits},
       {}}},
     3662,
     0,
     0,
     false},
}};

// Tells which table entries are combo boxes rather than number fields. The constructor,
// InitControls and ShowValues all decide by it, so a new choice parameter has to be added here or
// it would be built and read as a number.
bool IsChoice(int param)
{
    return param == SE::kResolutionUnits || param == SE::kDataFormat;
}

}  // namespace

// The table has one row for each pairing of four interface kinds with rotary or linear, so the
// first match is the only one. An interface kind without a row gives null, which the caller has to
// handle. The new pane is a child of the given parent.
CSerialEncoderPane* SerialEncoderPane(mfcext::mvc::IFormSession& session, bool linear, int interfaceKind, int slot,
                                      QWidget* parent)
{
    for (const Layout& layout : kSerialLayouts) {
        if (layout.linear == linear && layout.interfaceKind == interfaceKind)
            return new CSerialEncoderPane(session, layout, slot, parent);
    }
    return nullptr;
}

CSerialEncoderPane::CSerialEncoderPane(mfcext::mvc::IFormSession& session, const Layout& layout, int slot,
                                       QWidget* parent)
    : CJOVEditPane(parent), session_(session), layout_(layout), slot_(slot)
{
    // The interface kind is the index into this array, so the names must stay in the numeric order
    // of the kinds, with the blank first entry standing for 0.
    static const char* const interfaceNames[] = {"", "BiSS-C", "EnDat 2.2", "Tamagawa/Nikon", "SSI"};
    QGridLayout* grid =
        EncoderGrid(this, QStringLiteral("%1 Encoder").arg(QString::fromLatin1(interfaceNames[layout.interfaceKind])));
    int row = 0;
    std::vector<int> edits;
    for (const Layout::Field& field : layout.fields) {
        if (field.control == 0)
            break;
        if (field.param == SE::kResolutionUnits) {
            // The units choice sits beside the feedback resolution.
            auto* units = new QComboBox(this);
            // The row counter has already moved past the resolution, so row - 1 puts the choice
            // back beside it, and the continue keeps the counter from advancing for a row that was
            // not used.
            grid->addWidget(units, row - 1, 2);
            AddControl(field.control, units);
            connect(units, &QComboBox::activated, this, [this, control = field.control] {
                OnEnumSelChange(SE::kResolutionUnits, control);
                // A new unit changes how the same resolution is expressed, so that number is shown
                // again. It is taken from entry 0, where each layout with a units choice keeps its
                // linear resolution.
                ShowIntValue(SE::kLinearResolution, layout_.fields[0].control);
            });
            continue;
        }
        auto* caption = new QLabel(QString::fromLatin1(field.caption), this);
        grid->addWidget(caption, row, 0);
        if (IsChoice(field.param)) {
            auto* combo = new QComboBox(this);
            grid->addWidget(combo, row, 1, 1, 2);
            caption->setBuddy(combo);
            AddControl(field.control, combo);
            connect(combo, &QComboBox::activated, this, [this, param = field.param, control = field.control] {
                OnEnumSelChange(param, control);
                // The whole pane is read again, not just this list, so that other fields which the
                // editor changed along with the choice are brought up to date.
                ShowValues();
            });
        } else {
            auto* edit = NumberEdit(this);
            caption->setBuddy(edit);
            grid->addWidget(edit, row, 1);
            // Column 2 of the linear resolution's row is left free for the units choice, and that
            // value is not a number of bits.
            if (field.param != SE::kLinearResolution)
                grid->addWidget(new QLabel(QStringLiteral("Bits"), this), row, 2);
            AddControl(field.control, edit);
            // The total is a result and not an input. It gets no commit handler and is left out of
            // the edits list, and ShowValues fills it from the editor.
            if (field.param == SE::kTotalBits) {
                edit->setReadOnly(true);
            } else {
                edits.push_back(field.control);
                Controls().BindCommit(field.control, [this, param = field.param, control = field.control] {
                    CommitEdit(param, control);
                });
            }
        }
        ++row;
    }
    if (layout.clock != 0) {
        auto* clock = new QComboBox(this);
        grid->addWidget(new QLabel(QStringLiteral("Encoder Clock Frequency:"), this), row, 0);
        grid->addWidget(clock, row++, 1, 1, 2);
        AddControl(layout.clock, clock);
        connect(clock, &QComboBox::activated, this, [this] {
            OnEnumSelChange(SE::kClockFrequency, layout_.clock);
            ShowValues();
        });
    }
    // The period cannot be typed. The arrows move it by one index at a time through
    // StepClockPeriod, and ShowValues enables them when the device is set to its custom clock.
    if (layout.interfaceKind == kSsi) {
        auto* period = NumberEdit(this);
        period->setReadOnly(true);
        auto* spin = new QWidget(this);
        auto* arrows = new QHBoxLayout(spin);
        arrows->setContentsMargins(0, 0, 0, 0);
        for (const auto& [arrow, delta] : {std::pair{Qt::DownArrow, -1}, std::pair{Qt::UpArrow, 1}}) {
            auto* button = new QToolButton(spin);
            button->setArrowType(arrow);
            arrows->addWidget(button);
            // The step is copied into the handler, so each button keeps its own -1 or 1 after the
            // loop has ended.
            connect(button, &QToolButton::clicked, this, [this, delta = delta] { StepClockPeriod(delta); });
        }
        grid->addWidget(new QLabel(QStringLiteral("Encoder Clock Period:"), this), row, 0);
        grid->addWidget(period, row, 1);
        auto* unitsAndSpin = new QHBoxLayout;
        unitsAndSpin->addWidget(new QLabel(QStringLiteral("ns"), this));
        unitsAndSpin->addWidget(spin);
        grid->addLayout(unitsAndSpin, row++, 2);
        AddControl(IdClockPeriod, period);
        AddControl(IdClockPeriodSpin, spin);
    }
    for (const auto& [param, control, caption] :
         {std::tuple{int(SE::kCommutationPolarity), int(IdCommutationPolarity), "Commutation Polarity:"},
          std::tuple{int(SE::kFeedbackPolarity), layout.feedbackPolarity, "Feedback Polarity:"}}) {
        auto* combo = new QComboBox(this);
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(combo, row++, 1, 1, 2);
        AddControl(control, combo);
        connect(combo, &QComboBox::activated, this,
                [this, param = param, control = control] { OnEnumSelChange(param, control); });
    }
    if (layout.bitLayout != 0) {
        bitLayout_ = new CBissBitLayoutCtrl(this);
        grid->addWidget(bitLayout_, row++, 0, 1, 4);
        AddControl(layout.bitLayout, bitLayout_);
        auto* legend = new QHBoxLayout;
        // The marks take their colours from the bit layout control itself, so the legend cannot
        // drift from the picture it explains.
        for (const auto& [colour, text, id] : {std::tuple{CBissBitLayoutCtrl::kMultiTurnColour, "MT", 3907},
                                               std::tuple{CBissBitLayoutCtrl::kSingleTurnColour, "ST", 3906},
                                               std::tuple{CBissBitLayoutCtrl::kUnusedColour, "Unused", 4115}}) {
            legend->addWidget(new BitLegendMark(colour, this));
            auto* label = new QLabel(QString::fromLatin1(text), this);
            AddControl(id, label);
            legend->addWidget(label);
        }
        legend->addStretch(1);
        grid->addLayout(legend, row++, 0, 1, 4);
    }
    if (layout.interfaceKind == kEndat22 && !layout.linear) {
        auto* reset = new QPushButton(QStringLiteral("Test Encoder &Memory Reset"), this);
        grid->addWidget(reset, row++, 0, 1, 3, Qt::AlignLeft);
        AddControl(IdMemoryReset, reset);
        auto* resources = motion::host::HostResources::Find(session.GetDriveController());
        // Without host resources or a known configuration version the protocol counts as 0 in the
        // comparison below. Visibility is settled here, when the pane is built.
        const int protocol = resources != nullptr && resources->GetConfigVersion() != nullptr
                                 ? resources->GetConfigVersion()->GetProtocolIndex()
                                 : 0;
        reset->setVisible(protocol >= kFirstMemoryResetProtocol);
        connect(reset, &QPushButton::clicked, this, [this] { OnMemoryReset(); });
    }
    if (layout.advanced) {
        auto* advanced = new QCheckBox(QStringLiteral("&Advanced"), this);
        grid->addWidget(advanced, row++, 0, 1, 3);
        AddControl(IdAdvanced, advanced);
        auto* section = new QGroupBox(QStringLiteral("Advanced Section"), this);
        auto* sectionGrid = new QGridLayout(section);
        auto* slider = new QSlider(Qt::Horizontal, section);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(2);
        auto* value = NumberEdit(section);
        value->setReadOnly(true);
        sectionGrid->addWidget(new QLabel(QStringLiteral("Pre-Trigger:"), section), 0, 0);
        sectionGrid->addWidget(new QLabel(QStringLiteral("Min"), section), 0, 1);
        sectionGrid->addWidget(slider, 0, 2);
        sectionGrid->addWidget(new QLabel(QStringLiteral("Max"), section), 0, 3);
        sectionGrid->addWidget(value, 0, 4);
        sectionGrid->addWidget(new QLabel(QStringLiteral("ns"), section), 0, 5);
        grid->addWidget(section, row++, 0, 1, 4);
        AddControl(IdAdvancedSection, section);
        AddControl(IdPreTriggerSlider, slider);
        AddControl(IdPreTriggerValue, value);
        // Ticking the box shows or hides the section and leaves the stored pre-trigger as it is.
        connect(advanced, &QCheckBox::clicked, this, [this] { ShowAdvanced(); });
        // This signal also fires when code moves the slider, unlike the clicked and activated
        // signals used elsewhere, so InitControls blocks it while loading. The slider can also
        // move while no editor is attached, and then nothing is written.
        connect(slider, &QSlider::valueChanged, this, [this](int position) {
            if (GetEditor() == nullptr)
                return;
            if (!GetEditor()->setEnumParam(SE::kPreTrigger, position)) {
                QString message;
                GetEditor()->takeMessage(message);
                ShowInputError(IdPreTriggerSlider, message);
            }
            // The number beside the slider comes from the value read back and not from the slider
            // position, so after a refusal it shows what is really stored, converted from steps to
            // nanoseconds.
            int stored = 0;
            GetEditor()->getEnumParam(SE::kPreTrigger, stored);
            Controls().SetControlText(
                IdPreTriggerValue,
                QString::number(stored * model::Device_Feedback_DigitalAbsoluteEncoder_Biss::kPreTriggerStepNs));
        });
    }
    // The read-only fields are not in this list. The two polarity lists are not registered here
    // either, because SetPolarityEnabled sets their state from its own flag.
    for (int control : edits)
        Controls().RegisterEditControls({control});
    for (const Layout::Field& field : layout.fields)
        if (field.control != 0 && IsChoice(field.param))
            Controls().RegisterControls({field.control});
    if (layout.clock != 0)
        Controls().RegisterControls({layout.clock});
    if (layout.advanced)
        Controls().RegisterControls({IdAdvanced});
    if (layout.interfaceKind == kSsi)
        Controls().RegisterControls({IdClockPeriodSpin});
}

CSerialEncoderPane::~CSerialEncoderPane() = default;

int CSerialEncoderPane::GetTemplateId() const
{
    return layout_.templateId;
}

int CSerialEncoderPane::InterfaceKind() const
{
    return layout_.interfaceKind;
}

bool CSerialEncoderPane::IsLinear() const
{
    return layout_.linear;
}

// The cast holds because InitControls attaches a SerialEncoderEditor or a class derived from it.
// Before that, and after OnDetached, the result is null.
SerialEncoderEditor* CSerialEncoderPane::Editor() const
{
    return static_cast<SerialEncoderEditor*>(GetEditor());
}

// The editor class follows the interface kind: BiSS-C and SSI have their own, while EnDat 2.2 and
// Tamagawa share the base class. The lists are filled before the closing ShowValues, which selects
// entries in them. Running this again replaces the editor and closes the advanced section.
void CSerialEncoderPane::InitControls()
{
    SerialEncoderEditor* editor = nullptr;
    if (layout_.interfaceKind == kBissC)
        editor = new BissCEncoderEditor(session_, slot_, layout_.linearEditor);
    else if (layout_.interfaceKind == kSsi)
        editor = new SsiEncoderEditor(session_, slot_, layout_.linearEditor);
    else
        editor = new SerialEncoderEditor(session_, slot_, layout_.linearEditor);
    editor->setListener(GetEditTracker());
    SetEditor(editor, true);
    editor->initialize();
    SetEnabled(true);
    FillEnumCombo(SE::kCommutationPolarity, IdCommutationPolarity, 0);
    FillEnumCombo(SE::kFeedbackPolarity, layout_.feedbackPolarity, 0);
    for (const Layout::Field& field : layout_.fields)
        if (field.control != 0 && IsChoice(field.param))
            FillEnumCombo(field.param, field.control, 0);
    if (layout_.clock != 0)
        FillEnumCombo(SE::kClockFrequency, layout_.clock, 0);
    if (layout_.advanced) {
        auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(editor->Device());
        auto* slider = qobject_cast<QSlider*>(Control(IdPreTriggerSlider));
        // Without the blocker, loading the slider would run its handler and write to the device
        // merely because the pane was opened. For example, a slider left at 5 that gets a new
        // maximum of 3 is clamped to 3 and would store that. As the handler stays silent, the
        // nanosecond text is set by hand below.
        const QSignalBlocker quiet(slider);
        // If the slot's device is missing or is not a BiSS encoder, the range collapses to 0..0,
        // so the slider cannot be moved.
        slider->setRange(0, biss != nullptr ? biss->GetMaxPreTrigger() : 0);
        slider->setValue(biss != nullptr ? biss->GetPreTrigger() : 0);
        Controls().SetControlText(
            IdPreTriggerValue,
            QString::number(slider->value() * model::Device_Feedback_DigitalAbsoluteEncoder_Biss::kPreTriggerStepNs));
        qobject_cast<QCheckBox*>(Control(IdAdvanced))->setChecked(false);
    }
    ShowValues();
}

void CSerialEncoderPane::OnDetached()
{
    SetEditor(nullptr, false);
}

void CSerialEncoderPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->discardChanges();
}

void CSerialEncoderPane::ShowAdvanced()
{
    if (layout_.advanced)
        Control(IdAdvancedSection)->setVisible(qobject_cast<QCheckBox*>(Control(IdAdvanced))->isChecked());
}

// Reads everything from the editor and the device back into the widgets, and is run after nearly
// every change because one value can affect others. Selecting list entries here does not emit
// activated, so the refresh does not set off another edit.
void CSerialEncoderPane::ShowValues()
{
    if (Editor() == nullptr)
        return;
    ShowAdvanced();
    for (const Layout::Field& field : layout_.fields) {
        if (field.control == 0)
            break;
        if (IsChoice(field.param))
            SelectEnumValue(field.param, field.control);
        else
            ShowIntValue(field.param, field.control);
    }
    SelectEnumValue(SE::kCommutationPolarity, IdCommutationPolarity);
    SelectEnumValue(SE::kFeedbackPolarity, layout_.feedbackPolarity);
    // The remembered wish is applied again on each refresh, because the result also depends on
    // whether the pane is enabled at that moment.
    SetPolarityEnabled(polarityEnabled_);
    if (layout_.clock != 0)
        SelectEnumValue(SE::kClockFrequency, layout_.clock);
    auto* device = Editor()->Device();
    if (bitLayout_ != nullptr && device != nullptr)
        bitLayout_->SetLayout(*device);
    if (layout_.interfaceKind == kSsi) {
        auto* ssi = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(device);
        // This is true only when the cast succeeded, which is what allows the period to be read
        // through ssi below without another null test.
        const bool custom = ssi != nullptr && ssi->GetClockFrequency() == ssi->kCustomClock;
        EnableControl(IdClockPeriodSpin, custom);
        Control(IdClockPeriod)->setEnabled(custom);
        // The stored period is an index: 0 is 100 ns and each step adds 20 ns, so index 5 reads
        // 200. With a standard clock frequency the field is left empty and disabled.
        Controls().SetControlText(IdClockPeriod,
                                  custom ? QString::number(100 + 20 * ssi->GetClockPeriod()) : QString());
    }
}

// Commits one number field. The value is read before and after, since the commit itself may be
// refused and leave it unchanged. The linear resolution returns early, without a refresh of the
// other fields.
void CSerialEncoderPane::CommitEdit(int param, int control)
{
    int before = 0;
    if (Editor() != nullptr)
        Editor()->getIntParam(param, before);
    OnIntEditKillFocus(param, control);
    if (param == SE::kLinearResolution || Editor() == nullptr)
        return;
    int after = 0;
    Editor()->getIntParam(param, after);
    // Comparing with the earlier value keeps the warning to real changes. Going from 18 to 24 bits
    // warns under the 20-bit limit named in the text, while leaving the field again at 24, or
    // having an entry refused, does not. The value is kept either way: this is advice and not a
    // rejection.
    if (!layout_.linear && param == SE::kSingleTurnResolution && after != before && after > kCommutationResolutionLimit)
        ShowBalloon(control, QStringLiteral("Warning"),
                    QStringLiteral("Maximum commutation resolution is limited to 20 bits/rev. The full resolution of "
                                   "the encoder up to 31 bits/rev can still be used for Position Feedback."));
    ShowValues();
}

// Moves the custom clock period by one index, which is 20 ns: from index 5 to 6 the field goes
// from 200 to 220. At either end of the range the index stays put, and then nothing is written or
// marked as modified.
void CSerialEncoderPane::StepClockPeriod(int delta)
{
    auto* ssi = Editor() != nullptr
                    ? dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(Editor()->Device())
                    : nullptr;
    if (ssi == nullptr)
        return;
    const int index = ssi->GetClockPeriod();
    const int next = delta > 0 && index < ssi->kMaxClockPeriod ? index + 1 : delta < 0 && index > 0 ? index - 1 : index;
    if (next != index && next >= ssi->kMinClockPeriod && next <= ssi->kMaxClockPeriod) {
        ssi->SetClockPeriod(next);
        // The new period goes straight to the device and not through the editor, so the pane has
        // to report the modification itself.
        NotifyModified();
    }
    ShowValues();
}

void CSerialEncoderPane::OnMemoryReset()
{
    // The reset's wait runs an event loop: a click that reaches the button meanwhile must not
    // start a second sequence on the drive, which would break the one under way.
    if (memoryResetRunning_)
        return;
    memoryResetRunning_ = true;
    // The pane can be destroyed while the wait runs its event loop. The guarded pointer then turns
    // null and the flag, which would be a write to freed memory, is left alone. Clearing it here
    // also covers each early return of RunMemoryReset.
    const QPointer<CSerialEncoderPane> alive(this);
    RunMemoryReset();
    if (alive != nullptr)
        memoryResetRunning_ = false;
}

void CSerialEncoderPane::RunMemoryReset()
{
    motion::host::control::EncoderMemoryCommander commander(session_.GetDriveController());
    static const char* const reasons[] = {"", "Drive needs to be connected and bridge should be disabled.\n",
                                          "Drive Feedback Configuration should be Endat 2.2.\n",
                                          "Please clear FeedbackSensor Error.\n"};
    // With no connection the commander is not asked. The bridge code is used in its place, since
    // one message covers both the connection and the bridge.
    const int readiness = session_.IsConnected() ? commander.CheckReady() : commander.kBridgeEnabled;
    if (readiness != commander.kReady) {
        mfcext::mvc::FormMessageBox(QStringLiteral("To Reset Encoder Memory: ") +
                                        QString::fromLatin1(reasons[std::clamp(readiness, 1, 3)]),
                                    QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (mfcext::mvc::FormMessageBox(QStringLiteral("Are you sure that you would like to Reset Encoder Memory?"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question) != QMessageBox::Ok)
        return;
    // The commander's texts reach the wait window as the work's progress (queued to this thread).
    class Reporter : public motion::host::control::IEncoderMemoryResetSubscriber {
    public:
        explicit Reporter(const mfcext::mvc::BackgroundWork::Progress& progress) : progress_(progress) {}
        // The -1 stands in for a progress figure, as the commander reports texts only. The
        // window's callback ignores that number and shows the text.
        void OnProgress(const std::string& text) override { progress_(-1, text); }
        void OnError(const std::string& text) override { progress_(-1, text); }
        // Nothing is needed here because the outcome is returned by the commander's Run.
        void OnFinished() override {}

    private:
        const mfcext::mvc::BackgroundWork::Progress& progress_;
    };
    // A window of its own, modal while the sequence runs: the form behind it takes no input, so
    // neither a second reset nor a disconnect can start while the drive is in the middle of one,
    // and the engineer reads how far it got.
    CWaitDialog window(QStringLiteral("Reset Encoder Memory"), QStringLiteral("Reset Encoder Memory in progress"),
                       this);
    // The call returns only with the result of the work, so the lambdas may hold the commander and
    // the window, both locals of this method, by reference. The reporter lives inside the work for
    // the same reason: it keeps a reference to the progress callback.
    const bool reset = mfcext::mvc::BackgroundWork::Run(
        &window,
        [&commander](const mfcext::mvc::BackgroundWork::Progress& progress) {
            Reporter reporter(progress);
            return commander.Run(185, 3, &reporter);
        },
        [&window](int, const QString& text) {
            // An empty text is skipped so that the last message stays readable.
            if (!text.isEmpty())
                window.SetMessage(text);
        });
    if (reset)
        mfcext::mvc::FormMessageBox(QStringLiteral("Successful Reset Encoder Memory operation.\n"), QMessageBox::Ok,
                                    QMessageBox::Information);
    else
        mfcext::mvc::FormMessageBox(QStringLiteral("Reset Encoder Memory failed.\n"), QMessageBox::Ok,
                                    QMessageBox::Critical);
}

// Stores the wish as well as applying it, so that ShowValues can repeat it after a refresh. The
// lists are usable only when both this flag and the pane are on, so allowing polarity does not
// open them on a disabled pane.
void CSerialEncoderPane::SetPolarityEnabled(bool on)
{
    polarityEnabled_ = on;
    Control(IdCommutationPolarity)->setEnabled(on && IsPaneEnabled());
    Control(layout_.feedbackPolarity)->setEnabled(on && IsPaneEnabled());
}

// The device checks its widths against each other and the drive before the base class applies
// anything, so a combination it rejects goes no further. With no editor attached the result is
// false as well.
bool CSerialEncoderPane::Apply()
{
    if (Editor() == nullptr)
        return false;
    QString message;
    if (!Editor()->ValidateDevice(message)) {
        // Said once, with the form's own "Apply Changes Failed." (TakeApplyFailure).
        Editor()->setMessage(message);
        return false;
    }
    return CJOVEditPane::Apply();
}

}  // namespace jov::setup::qor
