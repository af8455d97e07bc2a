/*
 * Shows the digital input or output pins of a drive as rows and lets the user drag functions from
 * a tree onto them, remove them and set the active level. Rows are built from the session's
 * working model, and edits go straight into that model, while the lamps show the pin states of the
 * reference model, refreshed by a poll. Each list item holds an index into the row vector, so any
 * change to the rows must be followed by a rebuild of the list. The input view adds high speed
 * capture, whose settings pane opens under the selected row and locks the selection while
 * incomplete. Apply writes the changed transfer groups to the drive.
 */
#include "gui/driveconfig/io/DigitalIOViews.h"

#include "app/session/FormTransaction.h"
#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "framework/LivePoll.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/io/CaptureConfPane.h"
#include "gui/driveconfig/io/CaptureEditor.h"
#include "gui/driveconfig/io/PinFunctionLists.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
namespace SignalKind = model::digital::SignalKind;
using Info = EventCategories::EventInfo;
// The device list that pins are looked up in and that a new capture device is added to.
constexpr int kDriveLevelList = 2;
// A position in EventCategories::Categories(), compared with a running index in BuildTree.
// Reordering that table would make the wrong category vanish on drives without capture inputs.
constexpr int kCaptureCategory = 10;
// Takes the place of EventCategories::kInputSelector when an output's function number is looked
// up.
constexpr int kOutputSelector = 14;
// Capture units are numbered 0 to 2, and the same number is the unit's option in the drive
// configuration.
constexpr int kCaptureCount = 3;

// A pin's live state: a grey or a green lamp.
QIcon PinLamp(bool on)
{
    QPixmap pixmap(14, 14);
    // A new QPixmap has undefined pixels, so without this fill the corners around the circle would
    // show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.setBrush(on ? QColor(0x20, 0xC0, 0x20) : QColor(0xC8, 0xC8, 0xC8));
    // A 12 pixel circle set in by 1 leaves room within the 14 pixel square for the outline and its
    // smoothing.
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}

// Function items carry the address of their table entry as an integer. Category nodes store
// nothing under this role, so the value reads as 0 and the result is null, as it is for a null
// item.
const Info* InfoOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? reinterpret_cast<const Info*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Status events go to the event list and every other kind to the function list. The reference
// points into the pin itself, so adding to or erasing from it edits the model the pin came from.
std::vector<std::uint32_t>& ListOf(model::Device_PDIO& pin, const Info& function)
{
    return pin.GetFunctions(function.kind == EventCategories::StatusEvent ? kEventList : kFunctionList);
}

bool Holds(const std::vector<std::uint32_t>& list, int number)
{
    return std::find(list.begin(), list.end(), static_cast<std::uint32_t>(number)) != list.end();
}

// The "Captured Signal" column of a capture unit's row: the name of the signal it captures.
constexpr int kCapturedSignalColumn = 4;
// Reads "Unassigned" in three cases: the channel has no capture device, its source is 0 or less,
// or the source number matches no known signal.
QString CapturedSignalName(const model::DriveModel& working, int channel)
{
    // The channel number doubles as the device type looked up here. The cast gives null if another
    // class of device answers to it.
    const auto* capture = dynamic_cast<const model::Device_HighSpeedCapture*>(
        working.GetElectrical().GetDeviceSet().FindDeviceByType(channel));
    const auto* signal = capture != nullptr && capture->GetSource() > 0
                             ? SignalCategories::Instance().findSignal(capture->GetSource())
                             : nullptr;
    return signal != nullptr ? QString::fromStdString(signal->name) : QStringLiteral("Unassigned");
}

}  // namespace

// --- CIO_DigitalIOView

CIO_DigitalIOView::CIO_DigitalIOView(int templateId, bool outputs, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), outputs_(outputs), tree_(new QTreeWidget(this)),
      list_(new QTreeWidget(this)), remove_(new QPushButton(QStringLiteral("Remove"), this)),
      low_(new QRadioButton(QStringLiteral("Active Low"), this)),
      high_(new QRadioButton(QStringLiteral("Active High"), this)),
      poll_(new mfcext::mvc::LivePoll(
          kTimerPeriodMs, [this] { return PrepareRead(); },
          [this](bool succeeded) {
              // The session is tested again because this runs when a read ends, not when it was
              // prepared. A failed read takes no values but still refreshes the lamps.
              if (succeeded && GetFormSession() != nullptr)
                  GetFormSession()->GetTransferSet()->TakeLiveValues(groups::kPDIODeviceGroup);
              ShowLiveStates();
          },
          this))
{
    setWindowTitle(outputs ? QStringLiteral("Digital Outputs") : QStringLiteral("Digital Inputs"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(
        new QLabel(outputs ? QStringLiteral("Output Functions:") : QStringLiteral("Input Functions:"), this));
    left->addWidget(tree_);
    outer->addLayout(left, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(
        new QLabel(outputs ? QStringLiteral("Output Assignments:") : QStringLiteral("Input Assignments:"), this));
    right->addWidget(list_, 1);
    auto* group = new QGroupBox(outputs ? QStringLiteral("Output Settings") : QStringLiteral("Input Settings"), this);
    // Kept as a member because the input view later adds the capture pane below these buttons.
    settings_ = new QVBoxLayout(group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(low_);
    buttons->addWidget(high_);
    buttons->addStretch(1);
    buttons->addWidget(remove_);
    settings_->addLayout(buttons);
    right->addWidget(group);
    outer->addLayout(right, 3);

    tree_->setHeaderHidden(true);
    tree_->setDragEnabled(true);
    tree_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAcceptDrops(true);
    // Qt delivers the drag and drop events of a scrolling view to its viewport, so a filter on the
    // list itself would not see them.
    list_->viewport()->installEventFilter(this);
    remove_->setToolTip(QStringLiteral("Remove the selected function"));
    AddControl(IdRemove, remove_);
    AddControl(IdActiveLow, low_);
    AddControl(IdActiveHigh, high_);
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    // Uses clicked rather than toggled: setChecked in OnRowSelected does not emit clicked, so
    // showing a pin's level never writes it back as an edit.
    connect(low_, &QRadioButton::clicked, this, [this] { OnActiveLevel(0); });
    connect(high_, &QRadioButton::clicked, this, [this] { OnActiveLevel(1); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
        const int row = current != nullptr ? current->data(0, Qt::UserRole).toInt() : -1;
        // A derived view may refuse to leave its row. The old item is then made current again with
        // signals blocked, or this handler would run once more for the way back.
        if (!OnRowSelected(row) && previous != nullptr) {
            const QSignalBlocker blocker(list_);
            list_->setCurrentItem(previous);
        }
        EnableAllControls();
        UpdateControlsEnabled();
    });
    poll_->TellFailures([this] { return GetFormSession() != nullptr && GetFormSession()->IsConnected(); });
}

CIO_DigitalIOView::~CIO_DigitalIOView()
{
    // The poll's callbacks use the list and the session, so polling ends before the members are
    // torn down.
    poll_->Stop();
}

void CIO_DigitalIOView::InitView()
{
    SetHelpTopic(outputs_ ? 767 : 766, 724);
}

// Finds a pin's device by its signal, a kind plus a zero-based number. Callers pass the working
// model to edit and the reference model for live states. The result is null if no device has the
// signal or the device is not a PDIO one, so callers must test it.
model::Device_PDIO* CIO_DigitalIOView::Pin(model::DriveModel& model, int number) const
{
    const model::digital::ControlSignal key(outputs_ ? SignalKind::DigitalOutput : SignalKind::DigitalInput, number);
    return dynamic_cast<model::Device_PDIO*>(
        model.GetElectrical().GetDeviceSet().FindDeviceBySignal(&key, kDriveLevelList));
}

void CIO_DigitalIOView::BuildTree()
{
    tree_->clear();
    auto* session = GetFormSession();
    // Capture functions are offered only for inputs, and only if the drive has at least one
    // capture input signal.
    const bool captures =
        !outputs_ && session->GetDriveModel1()->GetDigital().GetSignalSet().HasSignalOfKind(SignalKind::CaptureInput);
    int index = 0;
    for (const EventCategories::Category& category : EventCategories::Categories()) {
        // Counted before the skip below, so the index still equals the position in the table after
        // a category is left out.
        const int categoryIndex = index++;
        if (categoryIndex == kCaptureCategory && !outputs_ && !captures)
            continue;
        QTreeWidgetItem* node = nullptr;
        for (const Info& entry : category.events) {
            if (!entry.available || !(outputs_ ? entry.outputSource : entry.inputFunction))
                continue;
            // The node is made at the first entry that fits, so a category with nothing to offer
            // does not appear.
            if (node == nullptr) {
                node = new QTreeWidgetItem(tree_, {QString::fromLatin1(category.name)});
                node->setData(0, Qt::UserRole + 1, categoryIndex);
                // Without the selectable and drag flags a heading can be opened but never dragged
                // as a function.
                node->setFlags(Qt::ItemIsEnabled);
            }
            auto* item = new QTreeWidgetItem(node, {QString::fromLatin1(entry.name)});
            // The address of the table entry is stored, so both loops must go by reference; a
            // copied entry would leave a dangling pointer. It also lets functions be compared by
            // address.
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&entry)));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
}

// Matches by address, not by name or number, so the argument must come from the same
// EventCategories tables. Null finds nothing, since each child holds an entry.
QTreeWidgetItem* CIO_DigitalIOView::FunctionItem(const Info* function) const
{
    for (int n = 0; n < tree_->topLevelItemCount(); ++n) {
        QTreeWidgetItem* node = tree_->topLevelItem(n);
        for (int k = 0; k < node->childCount(); ++k)
            if (InfoOf(node->child(k)) == function)
                return node->child(k);
    }
    return nullptr;
}

// Orders by pin, then a row without a function, then kind, then function number. Two empty rows of
// one pin count as equal, which keeps the strict ordering that std::upper_bound needs. For
// example, pin 0 with kind 1 number 9 comes before pin 1 with no function.
bool CIO_DigitalIOView::Before(const Row& a, const Row& b)
{
    if (a.number != b.number)
        return a.number < b.number;
    if ((a.function == nullptr) != (b.function == nullptr))
        return a.function == nullptr;
    if (a.function == nullptr)
        return false;
    if (a.function->kind != b.function->kind)
        return a.function->kind < b.function->kind;
    return a.function->number < b.function->number;
}

// Relies on the rows being sorted already; an equal row goes after those present. ShowList needs
// the rows of one pin side by side, so rows are added through here.
void CIO_DigitalIOView::InsertSorted(const Row& row)
{
    rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), row, &CIO_DigitalIOView::Before), row);
}

// Gives every pin at least one row and a pin with several functions one row for each. A pin with
// one known event and two known functions thus gets three rows with the same number, while a pin
// with none gets one empty row.
void CIO_DigitalIOView::BuildRows()
{
    rows_.clear();
    auto* session = GetFormSession();
    model::DriveModel& working = *session->GetDriveModel1();
    const auto& signals = working.GetDigital().GetSignalSet();
    const auto& devices = working.GetElectrical().GetDeviceSet();
    const int count =
        signals.GetSignalCount(outputs_ ? model::SignalSet::DigitalOutputs : model::SignalSet::DigitalInputs);
    for (int n = 0; n < count; ++n) {
        Row row;
        row.number = n;
        if (!outputs_) {
            row.channel = signals.GetCaptureForInput(n);
            // Channel 0 reads "HSC:A" and channel 2 "HSC:C"; an input without a capture unit reads
            // "GP".
            row.type = row.channel < kNoCapture ? QStringLiteral("HSC:%1").arg(QChar('A' + row.channel))
                                                : QStringLiteral("GP");
        }
        model::Device_PDIO* pin = Pin(working, n);
        if (pin != nullptr && pin->GetKeySignal() != nullptr) {
            std::vector<const model::digital::ControlSignal*> conflicts;
            devices.CollectConflicts(pin, *pin->GetKeySignal(), conflicts);
            // Signals of digital pins are dropped, so what is left is a use of the pin by
            // something else on the drive.
            std::erase_if(conflicts, [](const model::digital::ControlSignal* signal) {
                return signal->GetKind() == SignalKind::DigitalInput || signal->GetKind() == SignalKind::DigitalOutput;
            });
            // Only the first remaining conflict decides. On an input, a capture signal there does
            // not make the pin owned, because this view handles captures itself.
            if (!conflicts.empty() && (outputs_ || conflicts.front()->GetKind() != SignalKind::CaptureInput)) {
                row.owned = true;
                row.owner = CCommandSourceView::NameOfSignal(*conflicts.front());
            }
        }
        // The row still goes in, without a function, so that the pin stays visible. An owned one
        // names its owner in the function column.
        if (row.owned || pin == nullptr) {
            InsertSorted(row);
            continue;
        }
        // An input whose capture unit has a device shows the capture event alone; the pin's own
        // function lists are not read for it.
        if (!outputs_ && row.channel < kNoCapture && devices.FindDeviceByType(row.channel) != nullptr) {
            row.function = EventCategories::getCaptureEvent();
            InsertSorted(row);
            continue;
        }
        std::vector<const Info*> functions;
        // A number without a table entry gets no row but stays in the pin's list. A pin that holds
        // only such numbers therefore looks empty here.
        for (std::uint32_t number : pin->GetFunctions(kEventList))
            if (const Info* event = EventCategories::getEvent(static_cast<int>(number)))
                functions.push_back(event);
        for (std::uint32_t number : pin->GetFunctions(kFunctionList))
            if (const Info* function = EventCategories::getFunction(
                    outputs_ ? kOutputSelector : EventCategories::kInputSelector, static_cast<int>(number)))
                functions.push_back(function);
        if (functions.empty()) {
            InsertSorted(row);
            continue;
        }
        for (const Info* function : functions) {
            // The one row is reused: the insertion copies it, and only the function differs
            // between the copies.
            row.function = function;
            InsertSorted(row);
        }
    }
}

// Rebuilds the list from the rows, one item per row in the same order, then selects the given row.
// An index out of range, such as -1, leaves nothing selected.
void CIO_DigitalIOView::ShowList(int select)
{
    auto* session = GetFormSession();
    // Clearing and filling change the current item. Unblocked, that would run the selection
    // handler with old indexes against rows that have already changed.
    auto blocker = std::make_unique<QSignalBlocker>(list_);
    list_->clear();
    model::DriveModel& working = *session->GetDriveModel1();
    const int functionColumn = outputs_ ? 2 : 3;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Row& row = rows_[index];
        // Number, type and level belong to the pin, so only its first row shows them. Comparing
        // with the row before is enough because the rows are sorted by pin.
        const bool first = index == 0 || rows_[index - 1].number != row.number;
        auto* item = new QTreeWidgetItem(list_);
        // Valid only until the rows change, which is why each edit of them ends in a call of this
        // method.
        item->setData(0, Qt::UserRole, static_cast<int>(index));
        if (first) {
            const model::Device_PDIO* pin = Pin(working, row.number);
            // Pins count from 0 in the model and from 1 on screen. The blank text in a pin's
            // further rows also tells ShowLiveStates to skip them.
            item->setText(0, QString::number(row.number + 1));
            if (!outputs_)
                item->setText(1, row.type);
            item->setText(outputs_ ? 1 : 2, pin != nullptr && pin->GetActiveLevel() == 1 ? QStringLiteral("High")
                                                                                         : QStringLiteral("Low"));
        }
        if (row.owned) {
            item->setText(functionColumn, row.owner);
        } else if (row.function != nullptr) {
            const Info* shown = EventCategories::getEventOfKind(row.function->kind, row.function->number);
            item->setText(functionColumn,
                          shown != nullptr ? QString::fromLatin1(shown->name) : QStringLiteral("Unknown"));
        }
        if (!outputs_ && row.function == EventCategories::getCaptureEvent())
            item->setText(kCapturedSignalColumn, CapturedSignalName(working, row.channel));
    }
    // The selection is the user's again: choosing a row opens what it needs.
    blocker.reset();
    if (select >= 0 && select < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(select));
    EnableAllControls();
    UpdateControlsEnabled();
    // The items are new and carry no lamps, so the next pass must not trust the states remembered
    // for the old ones.
    forceStates_ = true;
    ShowLiveStates();
}

void CIO_DigitalIOView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // The board's pins first: the pins' devices are found by them.
    session->GetTransferSet()->EnsureTransfer(groups::kControlBoardGroup);
    session->GetTransferSet()->EnsureTransfer(groups::kPDIODeviceGroup);
    session->GetTransferSet()->EnsureTransfer(groups::kDriveConfigurationGroup);
    if (!outputs_)
        session->GetTransferSet()->EnsureTransfer(groups::kCaptureGroup);
    // ShowList writes by column number, so this order is fixed: the function in column 2 for
    // outputs and 3 for inputs, the captured signal in 4.
    if (outputs_)
        list_->setHeaderLabels({QStringLiteral("Output"), QStringLiteral("Active"), QStringLiteral("Function")});
    else
        list_->setHeaderLabels({QStringLiteral("Input"), QStringLiteral("Type"), QStringLiteral("Active"),
                                QStringLiteral("Function"), QStringLiteral("Captured Signal")});
    // Narrow pin columns, room for the function's name.
    const std::vector<int> widths = outputs_ ? std::vector<int>{64, 64, 220} : std::vector<int>{64, 64, 64, 220, 160};
    for (std::size_t column = 0; column < widths.size(); ++column)
        list_->setColumnWidth(static_cast<int>(column), widths[column]);
    // A read out now was prepared for the rows that go.
    poll_->Stop();
    BuildTree();
    // Read before the rows are rebuilt. The selection comes back by row index, not by pin, so it
    // can land on another pin if the number of rows above it has changed.
    const int selected = SelectedRow();
    BuildRows();
    ShowList(selected);
    CJOVSetupView::UpdateTitleAndControls();
    StartPoll();
}

// Called both when the view is shown and after a rebuild, because either may be the moment when
// all the conditions first hold.
void CIO_DigitalIOView::StartPoll()
{
    auto* session = GetFormSession();
    if (session != nullptr && session->IsConnected() && isVisible() && !IsClosing())
        poll_->Start();
}

// Supplies the poll with its next read. An empty function means there is nothing to read, so the
// poll stops and the lamps are brought up to date; only StartPoll sets it going again.
std::function<bool()> CIO_DigitalIOView::PrepareRead()
{
    std::function<bool()> read = mfcext::mvc::LivePoll::GroupRead(GetFormSession(), groups::kPDIODeviceGroup);
    if (!read) {
        poll_->Stop();
        ShowLiveStates();
    }
    return read;
}

// Updates the lamp in the first row of each pin from the reference model, or removes it when there
// is no connection. The list must match the rows at this point, as each item's index is used
// unchecked.
void CIO_DigitalIOView::ShowLiveStates()
{
    auto* session = GetFormSession();
    const bool connected = session != nullptr && session->IsConnected();
    const std::shared_ptr<model::DriveModel> reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    for (int index = 0; index < list_->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = list_->topLevelItem(index);
        const Row& row = rows_[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())];
        if (item->text(0).isEmpty())
            continue;
        if (!connected || reference == nullptr) {
            item->setIcon(0, QIcon());
            continue;
        }
        const model::Device_PDIO* pin = Pin(*reference, row.number);
        const std::uint32_t state = pin != nullptr ? pin->GetState() : 0;
        // Grows the memory on demand. The filler 2 is neither off (0) nor on (1): pin 5 on an
        // empty vector makes six entries of 2, so its first 0 or 1 counts as a change.
        if (shownStates_.size() <= static_cast<std::size_t>(row.number))
            shownStates_.resize(static_cast<std::size_t>(row.number) + 1, 2);
        // An unchanged lamp is not painted again. The icon test covers items that lost their lamp
        // while disconnected.
        if (!forceStates_ && shownStates_[static_cast<std::size_t>(row.number)] == state && !item->icon(0).isNull())
            continue;
        shownStates_[static_cast<std::size_t>(row.number)] = state;
        // Only state 1 is green; any other value, and a pin without a device, is grey.
        item->setIcon(0, PinLamp(state == 1));
    }
    // Stays set while disconnected, so the first pass after a connection paints every lamp.
    forceStates_ = !connected;
}

bool CIO_DigitalIOView::IsTimerRunning() const
{
    return poll_->IsRunning();
}

int CIO_DigitalIOView::SelectedRow() const
{
    const QTreeWidgetItem* item = list_->currentItem();
    return item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Takes a row index as an item index, which holds because ShowList adds one item per row in order.
// The selection handler runs as for a click and may refuse the change.
void CIO_DigitalIOView::SelectRow(int row)
{
    if (row >= 0 && row < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(row));
}

bool CIO_DigitalIOView::IsControlEditable(int id)
{
    const int selected = SelectedRow();
    const Row* row = selected >= 0 ? &rows_[static_cast<std::size_t>(selected)] : nullptr;
    switch (id) {
        // Owned rows never carry a function, so Remove is off for them too.
        case IdRemove: return row != nullptr && row->function != nullptr;
        case IdActiveLow:
        case IdActiveHigh: return row != nullptr && !row->owned;
        default: return true;
    }
}

// Shows the pin's level on the radio buttons, with a missing device reading as low. This version
// never refuses; the input view's override may.
bool CIO_DigitalIOView::OnRowSelected(int row)
{
    if (row < 0)
        return true;
    const model::Device_PDIO* pin =
        Pin(*GetFormSession()->GetDriveModel1(), rows_[static_cast<std::size_t>(row)].number);
    const bool high = pin != nullptr && pin->GetActiveLevel() == 1;
    high_->setChecked(high);
    low_->setChecked(!high);
    return true;
}

bool CIO_DigitalIOView::CanDrop(const Info* function, int index) const
{
    if (function == nullptr || index < 0 || index >= static_cast<int>(rows_.size()))
        return false;
    const Row& row = rows_[static_cast<std::size_t>(index)];
    // A pin used elsewhere accepts nothing, and a capture excludes any further function on its
    // pin.
    if (row.owned || row.function == EventCategories::getCaptureEvent())
        return false;
    if (function == EventCategories::getCaptureEvent())
        return CanTakeCapture(row);
    auto* session = GetFormSession();
    model::Device_PDIO* pin = Pin(*session->GetDriveModel1(), row.number);
    // Refuses duplicates within the one list that fits the function's kind. An event and a
    // function with the same number do not clash, as they live in separate lists.
    return pin != nullptr && !Holds(ListOf(*pin, *function), function->number);
}

bool CIO_DigitalIOView::Drop(const Info* function, int index)
{
    if (!CanDrop(function, index))
        return false;
    // A copy, because the erase and insert below would invalidate a reference into the vector.
    Row row = rows_[static_cast<std::size_t>(index)];
    if (function == EventCategories::getCaptureEvent()) {
        TakeCapture(row);
    } else {
        model::Device_PDIO* pin = Pin(*GetFormSession()->GetDriveModel1(), row.number);
        ListOf(*pin, *function).push_back(static_cast<std::uint32_t>(function->number));
    }
    // A pin without a function takes it in its row; one with a function gets a row more.
    if (rows_[static_cast<std::size_t>(index)].function == nullptr)
        rows_.erase(rows_.begin() + index);
    row.function = function;
    InsertSorted(row);
    MarkModified(true);
    // Sorting decides where the row ends up, so it is looked up again. Selecting it through
    // ShowList is also what opens the settings of a capture just dropped.
    const auto at = std::find_if(rows_.begin(), rows_.end(), [&row](const Row& other) {
        return other.number == row.number && other.function == row.function;
    });
    ShowList(static_cast<int>(at - rows_.begin()));
    return true;
}

void CIO_DigitalIOView::RemoveSelected()
{
    const int index = SelectedRow();
    if (index < 0 || rows_[static_cast<std::size_t>(index)].function == nullptr)
        return;
    Row& row = rows_[static_cast<std::size_t>(index)];
    const Info* function = row.function;
    if (function == EventCategories::getCaptureEvent()) {
        OnRemovedCapture(row);
    } else if (model::Device_PDIO* pin = Pin(*GetFormSession()->GetDriveModel1(), row.number)) {
        std::erase(ListOf(*pin, *function), static_cast<std::uint32_t>(function->number));
    }
    // Tells whether the pin keeps another row. With two rows the selected one is erased; with one
    // it stays and only loses its function, so that the pin does not vanish from the list.
    const auto same = std::count_if(rows_.begin(), rows_.end(),
                                    [number = row.number](const Row& other) { return other.number == number; });
    if (same > 1)
        rows_.erase(rows_.begin() + index);
    else
        row.function = nullptr;
    MarkModified(true);
    const int count = static_cast<int>(rows_.size());
    // The selection stays at the same index, moved back if the end was removed: taking row 4 of
    // five selects row 3. If a pin's extra row went and at most one row is left, nothing is
    // selected.
    ShowList(count <= 1 && same > 1 ? -1 : std::min(index, count - 1));
}

// The level belongs to the pin, so it applies to all of its functions, whichever of its rows is
// selected. Choosing the level already set does not mark the view as modified.
void CIO_DigitalIOView::OnActiveLevel(int level)
{
    const int index = SelectedRow();
    if (index < 0)
        return;
    model::Device_PDIO* pin = Pin(*GetFormSession()->GetDriveModel1(), rows_[static_cast<std::size_t>(index)].number);
    if (pin == nullptr || pin->GetActiveLevel() == static_cast<std::uint32_t>(level))
        return;
    pin->SetActiveLevel(static_cast<std::uint32_t>(level));
    MarkModified(true);
    ShowList(index);
}

bool CIO_DigitalIOView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != list_->viewport())
        return CJOVSetupView::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only drags from this view's own tree count. Returning true keeps the list's default
            // handling from accepting the others.
            if (drag->source() != tree_) {
                drag->ignore();
                return true;
            }
            // The function is taken from the tree's current item, not from the drag's data, and
            // kept for the drop.
            dragged_ = InfoOf(tree_->currentItem());
            QTreeWidgetItem* over = list_->itemAt(drag->position().toPoint());
            // Past the last row there is no item, and CanDrop refuses the resulting -1.
            dropRow_ = over != nullptr ? list_->indexOfTopLevelItem(over) : -1;
            // Only a row that takes the function shows the drop.
            if (CanDrop(dragged_, dropRow_))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* over = list_->itemAt(drop->position().toPoint());
            const int row = over != nullptr ? list_->indexOfTopLevelItem(over) : -1;
            if (Drop(dragged_, row))
                drop->acceptProposedAction();
            dragged_ = nullptr;
            dropRow_ = -1;
            return true;
        }
        default: return CJOVSetupView::eventFilter(watched, event);
    }
}

void CIO_DigitalIOView::CollectGroups(std::vector<int>& groups)
{
    // The same two numbers that both Apply methods report as changed after a successful write.
    groups.push_back(2);
    groups.push_back(6);
}

void CIO_DigitalIOView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        for (int group : {groups::kDriveConfigurationGroup, groups::kCaptureGroup, groups::kPDIODeviceGroup})
            session->GetTransferSet()->SyncTransfer(group);
    // The flag is cleared first, then rows and list are rebuilt, since the old rows still describe
    // the discarded edits.
    MarkModified(false);
    UpdateTitleAndControls();
}

void CIO_DigitalIOView::showEvent(QShowEvent* event)
{
    CJOVSetupView::showEvent(event);
    StartPoll();
}

void CIO_DigitalIOView::hideEvent(QHideEvent* event)
{
    // A hidden view needs no lamps, so it does not keep reading from the drive; showEvent starts
    // the poll again.
    poll_->Stop();
    CJOVSetupView::hideEvent(event);
}

// --- CIO_DigitalInputsView

CIO_DigitalInputsView::CIO_DigitalInputsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CIO_DigitalIOView(kTemplateId, false, session, parent)
{
    AddControl(IdTree, Tree());
    AddControl(IdList, List());
    // The tree is not registered; UpdateCaptureLock and CloseCapture switch it on and off
    // directly.
    RegisterControls({IdList, IdActiveHigh, IdActiveLow, IdRemove});
}

CIO_DigitalInputsView::~CIO_DigitalInputsView()
{
    // The pane has this view as its edit tracker, so it must go while the view is still whole, not
    // later with the other child widgets.
    CloseCapture();
}

// A capture needs an input wired to a capture unit, an empty row and a unit whose option is not
// yet active.
bool CIO_DigitalInputsView::CanTakeCapture(const Row& row) const
{
    if (row.channel >= kNoCapture || row.function != nullptr)
        return false;
    auto* session = GetFormSession();
    const model::DriveModel& working = *session->GetDriveModel1();
    if (working.GetControl().driveConfiguration.IsOptionActive(row.channel))
        return false;
    // No capture unit may serve anything but the digital inputs.
    const auto& devices = working.GetElectrical().GetDeviceSet();
    for (int unit = 0; unit < kCaptureCount; ++unit) {
        const model::digital::ControlSignal key(SignalKind::CaptureInput, unit);
        const auto* signal = working.GetDigital().GetSignalSet().FindSignal(SignalKind::CaptureInput, unit);
        if (signal == nullptr)
            continue;
        std::vector<const model::digital::ControlSignal*> users;
        devices.CollectConflicts(nullptr, *signal, users);
        // One foreign user on any unit refuses the drop: an input on unit 0 cannot take a capture
        // while unit 2 serves something other than digital inputs.
        if (std::any_of(users.begin(), users.end(), [](const model::digital::ControlSignal* user) {
                return user->GetKind() != SignalKind::DigitalInput && user->GetKind() != SignalKind::CaptureInput;
            }))
            return false;
    }
    return true;
}

// Both steps are needed: Apply compares the options to see whether the drive configuration must be
// written, and BuildRows recognises the capture by its device. The channel is the number of both.
void CIO_DigitalInputsView::TakeCapture(const Row& row)
{
    model::DriveModel& working = *GetFormSession()->GetDriveModel1();
    working.GetControl().driveConfiguration.activateOption(row.channel, 1);
    working.GetElectrical().GetDeviceSet().AddDevice(model::CreateDevice(model::DeviceType::HighSpeedCapture, 0,
                                                                         row.channel,
                                                                         &working.GetDigital().GetSignalSet(), nullptr),
                                                     kDriveLevelList);
}

void CIO_DigitalInputsView::OnRemovedCapture(const Row& row)
{
    GetFormSession()->GetDriveModel1()->GetControl().driveConfiguration.activateOption(row.channel, 0);
    // Closed before the caller changes the rows, because the remembered capture row is an index
    // that would then point elsewhere.
    CloseCapture();
}

bool CIO_DigitalInputsView::OnRowSelected(int row)
{
    if (capture_ != nullptr) {
        // Incomplete capture settings keep the selection on their row.
        if (row != captureRow_ && !capture_->Editor()->isValid())
            return false;
        // Leaving the row closes its pane; selecting the same row again keeps it and any settings
        // in it. A row of -1, no selection, counts as leaving.
        if (row != captureRow_)
            CloseCapture();
    }
    CIO_DigitalIOView::OnRowSelected(row);
    if (row >= 0 && Rows()[static_cast<std::size_t>(row)].function == EventCategories::getCaptureEvent() &&
        capture_ == nullptr) {
        // OnEdited finds the item to rename by this index, so it is set before the pane can report
        // an edit.
        captureRow_ = row;
        OpenCapture(Rows()[static_cast<std::size_t>(row)].channel);
    }
    return true;
}

// Builds the editor first, then the pane around it, and places the pane below the level buttons.
// This view is both the editor's listener and the pane's edit tracker, so edits come back through
// OnEdited.
void CIO_DigitalInputsView::OpenCapture(int channel)
{
    auto* editor = new CaptureEditor(*GetFormSession(), channel);
    editor->initialize();
    editor->setListener(this);
    capture_ = new CIO_ConfCapturePane(*GetFormSession(), channel, editor, this);
    capture_->SetEditTracker(this);
    settings_->addWidget(capture_);
    AddPane(capture_);
    capture_->InitializePane();
    capture_->show();
    // A newly opened capture may still lack settings, so the lock is set at once rather than at
    // the first edit.
    UpdateCaptureLock();
}

// Does nothing without an open pane, so it can be called at any time. The pane is taken off the
// view's list and told of the detachment before it is deleted.
void CIO_DigitalInputsView::CloseCapture()
{
    if (capture_ == nullptr)
        return;
    RemovePane(capture_);
    capture_->OnDetached();
    delete capture_;
    capture_ = nullptr;
    captureRow_ = -1;
    // An incomplete capture may have locked both. With its pane gone no further edit would release
    // them.
    Tree()->setEnabled(true);
    List()->setEnabled(true);
}

// While the settings are incomplete no function can be dragged, because the tree is disabled, and
// no other row chosen, because IsControlEditable refuses the list.
void CIO_DigitalInputsView::UpdateCaptureLock()
{
    const bool complete = capture_ == nullptr || capture_->Editor()->isValid();
    Tree()->setEnabled(complete);
    EnableAllControls();
    UpdateControlsEnabled();
}

void CIO_DigitalInputsView::OnEdited()
{
    CIO_DigitalIOView::OnEdited();
    // Every edit of the capture settings may complete or break them, and the row names the signal
    // chosen at once.
    UpdateCaptureLock();
    if (capture_ != nullptr && captureRow_ >= 0)
        for (int n = 0; n < List()->topLevelItemCount(); ++n)
            if (QTreeWidgetItem* item = List()->topLevelItem(n); item->data(0, Qt::UserRole).toInt() == captureRow_)
                item->setText(kCapturedSignalColumn,
                              CapturedSignalName(*GetFormSession()->GetDriveModel1(), capture_->Capture()));
}

bool CIO_DigitalInputsView::IsControlEditable(int id)
{
    // Only the list is locked here. Remove still follows the base rule, so an incomplete capture
    // can be given up by removing it.
    if (id == IdList && capture_ != nullptr && !capture_->Editor()->isValid())
        return false;
    return CIO_DigitalIOView::IsControlEditable(id);
}

// Writes up to three groups in a fixed order: drive configuration, captures, pins. Each is sent
// only if the one before it succeeded, and the view reports success only when all have.
void CIO_DigitalInputsView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    const auto& reference = session->GetDriveModel0()->GetControl().driveConfiguration;
    const auto& working = session->GetDriveModel1()->GetControl().driveConfiguration;
    bool optionsChanged = false;
    // The configuration group is written only if some unit's option differs between the two
    // models, for example unit 1 switched on here but still off in the reference. Pin edits alone
    // leave it out.
    for (int unit = 0; unit < kCaptureCount; ++unit)
        optionsChanged = optionsChanged || reference.IsOptionActive(unit) != working.IsOptionActive(unit);
    const auto write = [session](int group) {
        return mfcext::mvc::FormTransaction(*session)
            .Apply(mfcext::mvc::FormTransaction::WriteGroup(group))
            .Succeeded();
    };
    const bool options = !optionsChanged || write(groups::kDriveConfigurationGroup);
    // The capture settings count: an apply the drive half refused is no success.
    const bool captures = options && write(groups::kCaptureGroup);
    const bool pins = captures && write(groups::kPDIODeviceGroup);
    // False if any of the three steps failed. The view then stays marked as modified, so the edits
    // are kept and can be applied again.
    if (!pins) {
        SetLastApplySucceeded(false);
        MarkModified(true);
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply DigitalInputs configuration."), QMessageBox::Ok,
                                    QMessageBox::Critical);
        return;
    }
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

// --- CIO_DigitalOutputsView

CIO_DigitalOutputsView::CIO_DigitalOutputsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CIO_DigitalIOView(kTemplateId, true, session, parent)
{
    AddControl(IdTree, Tree());
    AddControl(IdList, List());
    RegisterControls({IdList, IdActiveHigh, IdActiveLow, IdRemove});
}

// Outputs have no captures, and their edits touch only the pins' function lists and levels, so the
// one pin group is enough.
void CIO_DigitalOutputsView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    if (!mfcext::mvc::FormTransaction(*session)
             .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kPDIODeviceGroup))
             .Succeeded()) {
        // The result is recorded before the message box, which waits for the user.
        SetLastApplySucceeded(false);
        MarkModified(true);
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply DigitalOutputs configuration."), QMessageBox::Ok,
                                    QMessageBox::Critical);
        return;
    }
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

}  // namespace jov::setup::qor
