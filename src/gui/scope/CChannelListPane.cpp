/*
 * Shows the scope's channels as table rows and keeps them in step with the signals behind active_
 * and with the check marks in the signal menus. An added signal has to be accepted by active_
 * before AddRow gives it a row and tells the subscribers. The row's signal id is stored with the
 * item in column 1, and channels() reads the channel order back from there, while the selected
 * signal is shared through ScopeSettings. The constructors build the controls alone; InitControls
 * then sets the editor, builds the menus and adds the first channels. Offline data replaces just
 * the rows, and RestoreChannels brings back the order saved before.
 */
#include "gui/scope/CChannelListPane.h"

#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/scope/ScopeColours.h"
#include "gui/scope/ScopeSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

// Limits the engine's own list, in CanAddMore. The table has a separate limit, kScopeChannels,
// which InsertChannelRow tests.
constexpr int kMaxSignals = 16;
const char* const kCouldNotChange = "Could not change signal.";
const char* const kUnsupportedCustomPreset =
    "The Custom Preset is not supported by the Scope.\n Would you like to load the default preset's Trigger?";
// The last signal id of the drive's trace; the ids above are the high-resolution scope's bits.
constexpr std::int32_t kLastTraceSignal = 150;
// Spent in a sleep on the calling thread, so the user interface stands still for this long before
// a preset loads.
constexpr unsigned long kClassicPresetWaitMs = 100;

// The engine's signal list as it stands, with the signal of an engine id appended or removed.
daq::SignalRefs RefsOf(const daq::SignalList& list)
{
    // The references are taken with get() and own nothing, so the list must stay alive while they
    // are in use. AddSignal and RemoveSignal keep their local list across the call to
    // SetSelectedSignals for this reason.
    daq::SignalRefs refs;
    for (const daq::SignalPtr& signal : list)
        refs.push_back(signal.get());
    return refs;
}

// Channels count from 1 here, so callers pass the row plus one. The outline is one pixel wide and
// is drawn at the far edge too, which makes a 19 by 10 rectangle fill the 20 by 11 pixmap.
QIcon Swatch(int channel)
{
    QPixmap pixmap(20, 11);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(ChannelColour(channel));
    painter.drawRect(0, 0, 19, 10);
    return QIcon(pixmap);
}

}  // namespace

// --- The editor

bool ChannelListEditor::getLabel(int id, QString& text)
{
    // The editor has a single parameter, id 0; this method and the two below refuse other ids.
    if (id != 0)
        return false;
    text = QStringLiteral("Num Channels");
    return true;
}

bool ChannelListEditor::getIntParam(int id, int& value)
{
    if (id != 0)
        return false;
    // The editor holds no value of its own. It reads and writes the selected signal in
    // ScopeSettings, the same one that RewriteCurrentRow looks up.
    value = ScopeSettings::Instance().selectedSignal;
    return true;
}

bool ChannelListEditor::acceptIntParam(int id, int value)
{
    if (id != 0)
        return false;
    ScopeSettings::Instance().selectedSignal = value;
    return true;
}

// --- The engine's signals

bool CChannelListPane::DataAcquisitionActiveSignals::AddSignal(std::int32_t signalId)
{
    // A local copy: the engine learns of a change through SetSelectedSignals. The caller's id is a
    // scope id and is mapped to the engine's numbering before it is compared.
    daq::SignalList list = engine_->GetSelectedSignals();
    const std::int32_t engineId = daq::ToHiResSignalId(signalId);
    // A signal that is already selected is refused without a message, and AddChannel then adds no
    // row.
    for (const daq::SignalPtr& signal : list)
        if (signal->GetId() == engineId)
            return false;
    if (!daq::IsSupportedSignal(engineId, false)) {
        mfcext::mvc::FormMessageBox(QString::fromLatin1(kCouldNotChange), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    try {
        list.push_back(daq::CreateSignal(engineId, engine_->GetSignalScaling()));
        engine_->SetSelectedSignals(RefsOf(list));
        return true;
    } catch (const daq::DataAcquisitionException& failure) {
        QString text = QString::fromStdString(failure.what());
        // With this code the pane is also told to stop offering Add. Its event() sets
        // addingBlocked_, which holds until RemoveSelectedChannel clears it.
        if (failure.code == 2) {
            text = QStringLiteral("Can not add signal:\n") + text;
            QApplication::postEvent(pane_, new mfcext::mvc::FormEvent(kAddingRefusedEvent, 0));
        }
        // The exception can come from CreateSignal, before the new signal is in the list, or from
        // SetSelectedSignals, after it. Comparing the last id drops the new signal in the second
        // case and leaves the earlier ones alone in the first.
        if (!list.empty() && list.back() && list.back()->GetId() == engineId)
            list.pop_back();
        mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
        // Gives the engine its former selection again. If this call throws as well, the exception
        // leaves the handler and AddChannel reports it.
        engine_->SetSelectedSignals(RefsOf(list));
        return false;
    }
}

bool CChannelListPane::DataAcquisitionActiveSignals::RemoveSignal(std::int32_t signalId)
{
    daq::SignalList list = engine_->GetSelectedSignals();
    const std::int32_t engineId = daq::ToHiResSignalId(signalId);
    const auto found =
        std::find_if(list.begin(), list.end(), [engineId](const daq::SignalPtr& s) { return s->GetId() == engineId; });
    // False stands for a signal that was not selected, as well as for the failure reported below.
    if (found == list.end())
        return false;
    list.erase(found);
    try {
        engine_->SetSelectedSignals(RefsOf(list));
    } catch (const daq::DataAcquisitionException& failure) {
        // Failures with another code count as removed and show no message.
        if (failure.code != 2)
            return true;
        mfcext::mvc::FormMessageBox(QString::fromStdString(failure.what()) +
                                        QStringLiteral(".\nFailed to set signals to capture."),
                                    QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    return true;
}

bool CChannelListPane::DataAcquisitionActiveSignals::HasSignal(std::int32_t signalId)
{
    const std::int32_t engineId = daq::ToHiResSignalId(signalId);
    for (const daq::SignalPtr& signal : engine_->GetSelectedSignals())
        if (signal->GetId() == engineId)
            return true;
    return false;
}

bool CChannelListPane::DataAcquisitionActiveSignals::CanAddMore()
{
    // With 15 signals one more may be added, with 16 none. The engine's list is counted and not
    // the rows, because the two can differ while offline data is shown.
    return engine_->GetSelectedSignals().size() < static_cast<std::size_t>(kMaxSignals);
}

// --- The pane

const std::array<CChannelListPane::PresetRow, 3> CChannelListPane::kPresets = {{
    {32936, "Current", {25, 30}},
    {32939, "Velocity", {15, 20}},
    {32940, "Position", {5, 9}},
}};

CChannelListPane::CChannelListPane(QWidget* parent, daq::IDataAcquisition* engine)
    : ScopePane(kTemplateId, parent), menus_(SignalCategories::Instance()), list_(new QTableWidget(0, 4, this)),
      presetsMenu_(new QMenu(this))
{
    // Without an engine active_ stays null: the pane can still be built, but AddChannel does
    // nothing and UpdateButtons keeps Add disabled.
    if (engine)
        active_ = std::make_unique<DataAcquisitionActiveSignals>(engine, this);
    BuildControls();
}

// Takes ownership of the signals given. Their IsDataAcquisition() decides whether the pane treats
// offline ids as engine ids and whether presets follow the classic scope's rules.
CChannelListPane::CChannelListPane(QWidget* parent, std::unique_ptr<IActiveSignals> signals)
    : ScopePane(kTemplateId, parent), active_(std::move(signals)), menus_(SignalCategories::Instance()),
      list_(new QTableWidget(0, 4, this)), presetsMenu_(new QMenu(this))
{
    BuildControls();
}

CChannelListPane::~CChannelListPane()
{
    // Destroys the submenus while menus_ still exists, also for a pane that was not detached
    // before.
    OnDetached();
}

void CChannelListPane::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalHeaderLabels({QString(), tr("Signal"), tr("Units / Div"), tr("Offset")});
    list_->verticalHeader()->hide();
    list_->setColumnWidth(0, 45);
    list_->setColumnWidth(1, 160);
    list_->setColumnWidth(2, 90);
    list_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(list_, 1);
    AddControl(IdList, list_);

    auto* buttons = new QHBoxLayout;
    // The buttons start without a parent; adding their row to the pane's layout makes them
    // children of the pane.
    auto button = [&](int id, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text);
        b->setToolTip(tip);
        buttons->addWidget(b);
        AddControl(id, b);
        return b;
    };
    QPushButton* add = button(IdAdd, tr("&Add"), tr("Add Signal"));
    QPushButton* change = button(IdChange, tr("&Change"), tr("Change Signal"));
    QPushButton* remove = button(IdRemove, tr("&Remove"), tr("Remove Signal"));
    QPushButton* presets = button(IdPresets, tr("&Presets"), tr("Choose Presets"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    RegisterControls({IdList, IdAdd, IdChange, IdRemove, IdPresets});

    // An action's position in the menu equals its index in kPresets. InitControls and
    // ApplyPresetCommand find actions by that position, so an entry put in front of these would
    // shift the names.
    for (std::size_t p = 0; p < kPresets.size(); ++p) {
        QAction* action = presetsMenu_->addAction(QString::fromLatin1(kPresets[p].name));
        action->setData(kPresets[p].command);
        connect(action, &QAction::triggered, this, [this, p] { ApplyPresetCommand(static_cast<int>(p)); });
    }
    presets->setMenu(presetsMenu_);
    connect(add, &QPushButton::clicked, this, [this] { OpenSignalMenu(false); });
    connect(change, &QPushButton::clicked, this, [this] { OpenSignalMenu(true); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedChannel(); });
    // The table emits this for selections made in code too, so selectRow in AddRow or
    // RemoveSelectedChannel also runs OnSelectionChanged.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

void CChannelListPane::SetEnabled(bool /*enabled*/)
{
    // The argument is ignored and the pane stays enabled. The single buttons are switched by
    // EnableLiveControls and UpdateButtons instead.
    CJOVEditPane::SetEnabled(true);
}

void CChannelListPane::InitControls()
{
    auto* editor = new ChannelListEditor;
    // Set before the first channel is added, because AddRow and OnSelectionChanged pass the
    // selected signal on through the editor.
    SetEditor(editor, true);
    ScopeSettings& settings = ScopeSettings::Instance();
    for (std::size_t p = 0; p < kPresets.size(); ++p) {
        std::string name = kPresets[p].name;
        settings.presetName(static_cast<std::int32_t>(p), name);
        presetsMenu_->actions().at(static_cast<int>(p))->setText(QString::fromStdString(name));
    }
    // The menus have to exist before the channels, since AddRow sets check marks in them.
    menus_.buildBasicMenu();
    menus_.buildAdvancedMenu(active_ && active_->IsDataAcquisition());
    if (openingChannels_) {
        // Read before the loop: AddRow makes each added signal the selected one, so the original
        // choice would be lost. Its row is selected again afterwards if it was added.
        const std::int32_t current = settings.selectedSignal;
        for (std::int32_t id : *openingChannels_)
            AddChannel(id);
        const std::vector<std::int32_t> rows = channels();
        const auto row = std::find(rows.begin(), rows.end(), current);
        if (row != rows.end())
            list_->selectRow(static_cast<int>(row - rows.begin()));
    } else {
        // Without channels to open, the pane starts with those of the first preset, 25 and 30.
        for (std::int32_t id : kPresets[0].channels)
            AddChannel(id);
        settings.selectPreset(0, true);
        if (settings.hasCurrentPreset())
            Notify([](IChannelListSubscriber* s) { s->OnPresetApplied(0); });
    }
    UpdateButtons();
    // Set last, because AddRow takes a channel back after a failed acquisition only once this is
    // true. The channels added above stay.
    initialised_ = true;
}

void CChannelListPane::UpdateControls()
{
    RewriteRows();
}

void CChannelListPane::OnDetached()
{
    menus_.destroySubmenus();
}

void CChannelListPane::AddSubscriber(IChannelListSubscriber* subscriber)
{
    // A subscriber registered twice is still called once per notification.
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void CChannelListPane::RemoveSubscriber(IChannelListSubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

// Works on a copy of the list, so a subscriber may add or remove subscribers from within its
// callback. One that is removed during a round is still called in that round and must stay alive
// until it ends.
template <typename Operation>
void CChannelListPane::Notify(Operation operation)
{
    const std::vector<IChannelListSubscriber*> subscribers = subscribers_;
    for (IChannelListSubscriber* subscriber : subscribers)
        operation(subscriber);
}

void CChannelListPane::NotifyChanged(bool listChanged)
{
    Notify([listChanged](IChannelListSubscriber* s) { s->OnChannelsChanged(listChanged); });
}

std::vector<std::int32_t> CChannelListPane::channels() const
{
    std::vector<std::int32_t> ids;
    // Row order is channel order: the first id belongs to channel 1. The item in column 1 must
    // exist for every row, which InsertChannelRow sees to.
    for (int row = 0; row < list_->rowCount(); ++row)
        ids.push_back(list_->item(row, 1)->data(Qt::UserRole).toInt());
    return ids;
}

bool CChannelListPane::event(QEvent* event)
{
    if (event->type() == kAddingRefusedEvent) {
        // The flag outlasts the disabled button: a later UpdateButtons asks IsControlEnabled and
        // would otherwise switch Add on again.
        addingBlocked_ = true;
        Control(IdAdd)->setEnabled(false);
        return true;
    }
    return CJOVEditPane::event(event);
}

void CChannelListPane::EnableLiveControls(bool enable)
{
    // False disables all four buttons. True enables a button only if its own condition holds, so
    // Remove stays off while the table is empty.
    for (int id : {IdAdd, IdChange, IdRemove, IdPresets})
        Control(id)->setEnabled(enable && IsControlEnabled(id));
}

void CChannelListPane::OpenSignalMenu(bool change)
{
    if (!active_)
        return;
    QWidget* button = Control(change ? IdChange : IdAdd);
    // The menu is given the button's rectangle in global coordinates, hence the mapping of its top
    // left corner.
    const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
    const std::int32_t id = menus_.exec(advancedMenu_, rect);
    // An id of 0 stands for no choice, so it can't be used as a signal id here.
    if (id == 0)
        return;
    if (change)
        ChangeChannel(id);
    else
        AddChannel(id);
}

void CChannelListPane::AddChannel(std::int32_t signalId)
{
    if (!active_)
        return;
    try {
        // The signal has to be accepted first; a refused one leaves the table, the menus and the
        // selection unchanged.
        if (active_->AddSignal(signalId))
            AddRow(signalId);
    } catch (const daq::DataAcquisitionException& failure) {
        mfcext::mvc::FormMessageBox(QString::fromStdString(failure.what()), QMessageBox::Ok, QMessageBox::Critical);
    }
}

void CChannelListPane::AddRow(std::int32_t signalId)
{
    bool inserted = false;
    const int row = InsertChannelRow(signalId, inserted);
    if (row < 0)
        return;
    // Selecting the row can already run OnSelectionChanged, so subscribers may get
    // OnChannelsChanged(false) before the calls below report the longer list.
    list_->selectRow(row);
    if (GetEditor())
        GetEditor()->setIntParam(0, signalId);
    if (inserted)
        Notify([](IChannelListSubscriber* s) { s->OnChannelAdded(); });
    NotifyChanged(true);
    ScopeSettings& settings = ScopeSettings::Instance();
    // Notifications are plain calls, so a failure that a subscriber records during them is visible
    // here. During initialisation the flag is not acted on.
    if (initialised_ && settings.acquisitionFailed) {
        if (inserted) {
            list_->removeRow(row);
            active_->RemoveSignal(signalId);
            // Posted, so the parent handles it after this method is done with the table. The value
            // is the number of rows left: if a fourth channel is taken back, it is 3.
            if (parentWidget())
                QApplication::postEvent(parentWidget(),
                                        new mfcext::mvc::FormEvent(kChannelTakenBackEvent, list_->rowCount()));
            settings.acquisitionFailed = false;
        }
        UpdateButtons();
        return;
    }
    // Reached only by a channel that stays, so one that was taken back gets no check mark.
    menus_.checkSignal(signalId, true);
    UpdateButtons();
}

// Returns the row of the signal, whether it was there before or is new, and sets inserted for a
// new one only. The result is -1 when the table is full, and callers must test for it before using
// the row.
int CChannelListPane::InsertChannelRow(std::int32_t signalId, bool& inserted)
{
    inserted = false;
    for (int row = 0; row < list_->rowCount(); ++row)
        if (list_->item(row, 1)->data(Qt::UserRole).toInt() == signalId)
            return row;
    if (list_->rowCount() >= kScopeChannels)
        return -1;
    const int row = list_->rowCount();
    list_->insertRow(row);
    auto* number = new QTableWidgetItem(Swatch(row + 1), QString::number(row + 1));
    number->setTextAlignment(Qt::AlignCenter);
    list_->setItem(row, 0, number);
    // SetChannelRow writes into existing items, so columns 1 to 3 need theirs before it is called.
    for (int column = 1; column < 4; ++column) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        list_->setItem(row, column, item);
    }
    SetChannelRow(signalId, row);
    inserted = true;
    return row;
}

void CChannelListPane::SetChannelRow(std::int32_t signalId, int row, const std::string* fileUnit)
{
    const SignalCategories::Signal* signal = SignalCategories::Instance().findSignal(signalId);
    // A unit from an offline file goes before the catalogue's. A signal the catalogue doesn't know
    // gets no unit and shows its number as its name.
    const QString unit = fileUnit ? QString::fromStdString(*fileUnit)
                         : signal ? QString::fromStdString(signal->unit)
                                  : QString();
    QString name = signal ? QString::fromStdString(signal->name) : QString::number(signalId);
    QString scaleText;
    QString offsetText;
    // Without a channel record the scale and offset cells are left empty.
    if (ScopeSettings::hasChannel(signalId)) {
        const ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(signalId);
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
        const QString prefix = QString::fromLatin1(scale.prefix);
        scaleText = QString::fromLatin1(scale.numberText) + prefix + unit;
        // An offset of 1.5 with prefix "m" and unit "A" reads "1.500 mA". With neither prefix nor
        // unit, trimming below removes the space left at the end.
        offsetText = QString::asprintf("%.3f ", channel.offset) + prefix + unit;
    }
    const QSignalBlocker quiet(list_);
    list_->item(row, 1)->setText(name);
    list_->item(row, 1)->setData(Qt::UserRole, signalId);
    list_->item(row, 2)->setText(scaleText.trimmed());
    list_->item(row, 3)->setText(offsetText.trimmed());
}

// Null means that no offline record has this id, and SetChannelRow then falls back to the
// catalogue. The pointer leads into offlineChannels_ and is valid until that list is replaced or
// cleared.
const std::string* CChannelListPane::OfflineUnit(std::int32_t scopeId) const
{
    // In this mode the records carry engine ids while the rows hold scope ids, so each record is
    // converted before the comparison.
    const bool engineIds = active_ && active_->IsDataAcquisition();
    for (const ImportScopeData::SignalInfo& record : offlineChannels_)
        if ((engineIds ? daq::ToClassicSignalNumber(record.id) : record.id) == scopeId)
            return &record.unit;
    return nullptr;
}

void CChannelListPane::RewriteRows()
{
    const std::vector<std::int32_t> ids = channels();
    for (int row = 0; row < static_cast<int>(ids.size()); ++row)
        SetChannelRow(ids[static_cast<std::size_t>(row)], row, OfflineUnit(ids[static_cast<std::size_t>(row)]));
}

void CChannelListPane::RewriteCurrentRow()
{
    // If the selected signal has no row, nothing is rewritten.
    const std::int32_t current = ScopeSettings::Instance().selectedSignal;
    const std::vector<std::int32_t> ids = channels();
    for (int row = 0; row < static_cast<int>(ids.size()); ++row)
        if (ids[static_cast<std::size_t>(row)] == current)
            SetChannelRow(current, row, OfflineUnit(current));
}

bool CChannelListPane::ShowOfflineChannels(const std::vector<ImportScopeData::SignalInfo>& records)
{
    if (records.empty())
        return true;
    // Saved for the first file only. When a second one is opened on top of it, the table holds
    // offline ids, which must not replace the live order.
    if (savedOrder_.empty())
        savedOrder_ = channels();
    offlineChannels_ = records;
    // Only the rows go: the acquisition keeps its signals for the return to live data.
    list_->setRowCount(0);
    const bool engineIds = active_ && active_->IsDataAcquisition();
    for (const ImportScopeData::SignalInfo& record : records) {
        const std::int32_t id = engineIds ? daq::ToClassicSignalNumber(record.id) : record.id;
        // Rows of earlier records stay in the table, and the saved order is kept, so
        // RestoreChannels can still return to live data.
        if (id == ScopeSettings::kNoChannel) {
            mfcext::mvc::FormMessageBox(tr("Offline data: Signal support for ") + QString::fromStdString(record.name),
                                        QMessageBox::Ok, QMessageBox::Critical);
            return false;
        }
        bool inserted = false;
        const int row = InsertChannelRow(id, inserted);
        // InsertChannelRow has filled the row with the catalogue's unit; this second pass puts in
        // the file's unit. Records beyond the table's limit get no row.
        if (row >= 0)
            SetChannelRow(id, row, &record.unit);
    }
    return true;
}

bool CChannelListPane::RestoreChannels()
{
    // No offline data was shown, so the rows are the live ones already.
    if (savedOrder_.empty() && offlineChannels_.empty())
        return true;
    list_->setRowCount(0);
    // The saved state is cleared before the rows are inserted, so the pane counts as live again
    // even if an insertion fails and false is returned.
    const std::vector<std::int32_t> saved = savedOrder_;
    savedOrder_.clear();
    offlineChannels_.clear();
    // Rows alone are inserted. The acquisition kept its signals, and AddSignal would refuse them
    // as duplicates.
    for (std::int32_t id : saved) {
        bool inserted = false;
        if (id == 0 || InsertChannelRow(id, inserted) < 0)
            return false;
    }
    UpdateButtons();
    return true;
}

bool CChannelListPane::IsControlEnabled(int id)
{
    switch (id) {
        // Change has no such limit, since it swaps one signal for another and works with a full
        // list too.
        case IdAdd: return !addingBlocked_ && active_ && active_->CanAddMore();
        case IdRemove:
        case IdChange: return list_->rowCount() > 0;
        default: return true;
    }
}

void CChannelListPane::UpdateButtons()
{
    // Presets is left out because it doesn't depend on the rows; EnableLiveControls switches it.
    for (int id : {IdAdd, IdRemove, IdChange})
        Control(id)->setEnabled(IsControlEnabled(id));
}

void CChannelListPane::OnSelectionChanged()
{
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    // An empty selection, such as that of a cleared table, leaves the selected signal as it was.
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    const std::int32_t id = list_->item(row, 1)->data(Qt::UserRole).toInt();
    int current = 0;
    if (GetEditor())
        GetEditor()->getIntParam(0, current);
    // The comparison with the current signal prevents a second notification when code selects the
    // row of a signal that is already current. False tells subscribers that the selection moved
    // but the list did not change.
    if (id != 0 && id != current && GetEditor()) {
        GetEditor()->setIntParam(0, id);
        NotifyChanged(false);
    }
}

void CChannelListPane::RemoveSelectedChannel()
{
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || !active_)
        return;
    const int row = selected.first()->row();
    // Read before the row is removed, because the id is stored in it.
    const std::int32_t id = channels()[static_cast<std::size_t>(row)];
    menus_.checkSignal(id, false);
    active_->RemoveSignal(id);
    list_->removeRow(row);
    // One signal fewer may make room for another, so a refusal met earlier no longer applies.
    addingBlocked_ = false;
    // The numbers and swatches follow the rows.
    for (int r = 0; r < list_->rowCount(); ++r) {
        list_->item(r, 0)->setText(QString::number(r + 1));
        list_->item(r, 0)->setIcon(Swatch(r + 1));
    }
    if (list_->rowCount() > 0) {
        // The next channel moves up into the same row. After the last of three rows goes, min(2,
        // 1) selects row 1, the new last one.
        list_->selectRow(std::min(row, list_->rowCount() - 1));
        RewriteRows();
    }
    NotifyChanged(true);
    Notify([](IChannelListSubscriber* s) { s->OnChannelRemoved(); });
    UpdateButtons();
}

void CChannelListPane::ChangeChannel(std::int32_t signalId)
{
    // A signal that is already shown in some channel leaves everything as it is, without a
    // message.
    if (!active_ || active_->HasSignal(signalId))
        return;
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (list_->rowCount() == 0 || selected.isEmpty()) {
        mfcext::mvc::FormMessageBox(QString::fromLatin1(kCouldNotChange), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    const int row = selected.first()->row();
    const std::vector<std::int32_t> ids = channels();
    const std::int32_t old = ids[static_cast<std::size_t>(row)];
    active_->RemoveSignal(old);
    menus_.checkSignal(old, false);
    // New signals go to the end of the engine's list, so the ones after the changed row are taken
    // out and added again behind the new one. With rows 5, 9, 15, 20 and 9 changed to 25, the
    // engine loses 9, 15 and 20 and then gets 25, 15 and 20, which matches the rows again.
    const std::vector<std::int32_t> after(ids.begin() + row + 1, ids.end());
    for (std::int32_t id : after)
        active_->RemoveSignal(id);
    menus_.checkSignal(signalId, true);
    if (!active_->AddSignal(signalId)) {
        // Refused: the scope acquires what it did before, in the same order.
        menus_.checkSignal(signalId, false);
        active_->AddSignal(old);
        menus_.checkSignal(old, true);
        for (std::int32_t id : after)
            active_->AddSignal(id);
        UpdateButtons();
        return;
    }
    SetChannelRow(signalId, row);
    for (std::int32_t id : after)
        active_->AddSignal(id);
    // The selected row stays the same, so the table emits no selection change and the new signal
    // has to be set here.
    if (GetEditor())
        GetEditor()->setIntParam(0, signalId);
    // Subscribers hear of a change as an added channel, followed by the changed list.
    Notify([](IChannelListSubscriber* s) { s->OnChannelAdded(); });
    NotifyChanged(true);
    UpdateButtons();
}

void CChannelListPane::RemoveAllRows()
{
    // Takes the first row until none is left, reading its id before it goes. Subscribers are not
    // told of the single removals; LoadPreset notifies them when the new channels are in.
    while (list_->rowCount() > 0) {
        const std::int32_t id = channels().front();
        menus_.checkSignal(id, false);
        list_->removeRow(0);
        if (active_)
            active_->RemoveSignal(id);
    }
}

void CChannelListPane::ApplyPresetCommand(int presetIndex)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    QAction* item = presetsMenu_->actions().at(presetIndex);
    CCustomPresetOptions dialog([&settings](int preset) { return settings.hasPreset(preset); }, this);
    dialog.SetPreset(item->text(), presetIndex);
    if (dialog.exec() != QDialog::Accepted)
        return;
    switch (dialog.GetAction()) {
        // Saving stores the present settings under the name entered and returns, so the channels
        // are left alone.
        case CCustomPresetOptions::SaveLayout:
            if (dialog.GetName() != item->text())
                item->setText(dialog.GetName());
            settings.storePreset(presetIndex, dialog.GetName().toStdString());
            return;
        case CCustomPresetOptions::LoadDefaults:
            // Gives the entry its built-in name again and drops the stored preset, then goes on to
            // load the preset.
            item->setText(QString::fromLatin1(kPresets[static_cast<std::size_t>(presetIndex)].name));
            settings.removePreset(presetIndex);
            break;
        default: break;
    }
    // The classic scope has no bit triggers (signal ids above 150): a preset stored by the
    // high-resolution scope with one loads with its default trigger, or not at all.
    if (active_ && !active_->IsDataAcquisition() && settings.presetTriggerSource(presetIndex) > kLastTraceSignal) {
        // Any answer but Yes leaves the stored preset and the current channels untouched.
        if (mfcext::mvc::FormMessageBox(QString::fromLatin1(kUnsupportedCustomPreset),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical) != QMessageBox::Yes)
            return;
        item->setText(QString::fromLatin1(kPresets[static_cast<std::size_t>(presetIndex)].name));
        settings.removePreset(presetIndex);
    }
    // The trace acquisition finishes the capture in hand before its signals go.
    if (active_ && !active_->IsDataAcquisition())
        QThread::msleep(kClassicPresetWaitMs);
    LoadPreset(presetIndex);
}

void CChannelListPane::LoadPreset(int presetIndex)
{
    RemoveAllRows();
    // The channels come from the built-in table, also for a preset that was stored under another
    // name.
    for (std::int32_t id : kPresets[static_cast<std::size_t>(presetIndex)].channels)
        AddChannel(id);
    ScopeSettings::Instance().selectPreset(presetIndex, false);
    // Told last, when the rows and the selected preset are both in place.
    Notify([presetIndex](IChannelListSubscriber* s) { s->OnPresetApplied(presetIndex); });
    UpdateButtons();
}

// Adds up the header, the rows at their default height and the frame on both sides. A header of
// 25, four rows of 30 and a frame of 1 give 147 pixels.
void CChannelListPane::setMinimumRows(int rows)
{
    list_->setMinimumHeight(list_->horizontalHeader()->sizeHint().height() +
                            rows * list_->verticalHeader()->defaultSectionSize() + 2 * list_->frameWidth());
}

}  // namespace jov::setup::qor
