/*
 * Shows the PDOs of one direction as a tree of mapped objects beside a tree of objects that can be
 * mapped, and turns drags, buttons and keys into edits of the model. The rows only mirror the
 * model: a header row holds a slot in items_, an object row its position and id, and after an edit
 * the rows under the header are rebuilt from the PdoItem. PdoSet reads the model being edited,
 * while GetDriveModel0 supplies the applied state. The CANopen subclass adds communication
 * settings, conflict warnings and DCF export; the EtherCAT one adds default mappings and XML
 * export.
 */
#include "gui/pdo/CPDOConfigView.h"

#include "app/CAboutDlg.h"
#include "app/ProgramVersion.h"
#include "app/session/FormTransaction.h"
#include "config/commands/CANOpenCommandSet.h"
#include "config/objects/MappableObjectList.h"
#include "config/objects/ProcessDataConfig.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "files/MakerVendorId.h"
#include "files/dcf/DcfExporter.h"
#include "files/esi/EsiExporter.h"
#include "framework/AppConfig.h"
#include "framework/CJOVApp.h"
#include "framework/IFormSession.h"
#include "framework/Settings.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/pdo/MapObjectCategories.h"
#include "gui/pdo/PdoItem.h"
#include "gui/pdo/PdoTransmitPanes.h"
#include "model/DriveModel.h"
#include "model/protocol/ProcessData.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <array>
#include <map>
#include <optional>
#include <filesystem>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using model::protocol::CANPDO;
using model::protocol::CANPDO_R;
using model::protocol::CANPDO_T;
using model::protocol::ProcessData;

using jov::motion::drive::transfer::kProcessDataGroup;

// Item data of the assignment list: a header row holds its PdoItem's slot, an object row its
// position in the mapping and the object's id.
constexpr int kSlotRole = Qt::UserRole;
// The position counts in the PDO's mapping, not among the visible rows. An object the drive does
// not know gets no row, so in a mapping of three whose second is unknown, the third object is
// child 1 of its header but holds position 2.
constexpr int kPositionRole = Qt::UserRole + 1;
// Both trees use this role. In the tree of available objects only the object entries carry it, so
// a category is recognised by its absence.
constexpr int kIdRole = Qt::UserRole + 2;

// The enabled and disabled marks of the PDO rows: a green check and a red cross.
QIcon StateIcon(bool enabled, qreal ratio)
{
    // The mark is drawn in a 14 by 14 grid whatever the screen scale. At a ratio of 2 the pixmap
    // has 28 by 28 pixels, and the device pixel ratio lets the same coordinates fill it sharply.
    constexpr int kSize = 14;
    QPixmap picture(QSize(kSize, kSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(enabled ? QColor(0x1e, 0x8e, 0x3e) : QColor(0xc6, 0x28, 0x28), 2.2, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    painter.setPen(pen);
    if (enabled) {
        painter.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 10.5), QPointF(11.5, 3.5)}));
    } else {
        painter.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
    }
    return QIcon(picture);
}

// The desktop theme's icon wins; the style's own picture steps in on platforms or themes that lack
// it.
QIcon ThemeOrStandard(const QWidget& widget, const char* theme, QStyle::StandardPixmap standard)
{
    return QIcon::fromTheme(QLatin1String(theme), widget.style()->standardIcon(standard));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drag source and drop target

QStringList AvailableObjectTree::mimeTypes() const
{
    return {QLatin1String(kMappableObjectMime)};
}

// Packs the id of the first real object among the dragged items as decimal text, so id 56 travels
// as "56". Categories have no id and are passed over. A null result keeps Qt from starting a drag.
QMimeData* AvailableObjectTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    for (QTreeWidgetItem* item : items) {
        if (item != nullptr && item->childCount() == 0 && item->data(0, kIdRole).isValid()) {
            auto* data = new QMimeData;
            data->setData(QLatin1String(kMappableObjectMime), QByteArray::number(item->data(0, kIdRole).toInt()));
            return data;
        }
    }
    return nullptr;
}

PdoAssignmentList::PdoAssignmentList(CPDOConfigView& view, QWidget* parent) : QTreeWidget(parent), view_(view)
{
    // The list takes drops but starts no drags: the order inside a PDO is changed by the move
    // buttons and keys. The drop line between rows is off because Highlight marks the whole target
    // PDO.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

namespace {

// An export, and how it ended, goes into the application log.
void LogExport(mfcext::mvc::IFormSession* session, const std::string& text)
{
    // Without a session or a controller there is no log to write to, and the entry is dropped
    // silently.
    if (motion::host::DriveController* controller = session != nullptr ? session->GetDriveController() : nullptr)
        controller->LogActivity("Export", text);
}

// Reads back the id that mimeData wrote. Foreign data and text that is not a number give false; id
// is not to be used then, since a failed conversion leaves 0 in it.
bool DraggedId(const QMimeData* data, std::int32_t& id)
{
    if (data == nullptr || !data->hasFormat(QLatin1String(kMappableObjectMime)))
        return false;
    bool ok = false;
    id = data->data(QLatin1String(kMappableObjectMime)).toInt(&ok);
    return ok;
}

}  // namespace

// Moves the coloured background from one PDO header to another; null just removes it. The header
// is remembered by raw pointer, so the mark has to be taken off before that row is deleted.
void PdoAssignmentList::Highlight(QTreeWidgetItem* header)
{
    // Drag moves arrive in quick succession, mostly over the same PDO, so an unchanged target
    // costs nothing.
    if (header == highlighted_)
        return;
    const int columns = columnCount();
    // An empty QVariant removes the role altogether, so the row gets back the view's normal
    // background rather than a fixed colour.
    if (highlighted_ != nullptr) {
        for (int c = 0; c < columns; ++c)
            highlighted_->setData(c, Qt::BackgroundRole, QVariant());
    }
    highlighted_ = header;
    if (highlighted_ != nullptr) {
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlpha(90);
        for (int c = 0; c < columns; ++c)
            highlighted_->setBackground(c, colour);
    }
}

void PdoAssignmentList::dragEnterEvent(QDragEnterEvent* event)
{
    std::int32_t id = 0;
    // This only lets the drag into the list. Whether the PDO under the pointer can take the object
    // is decided anew at each move.
    if (view_.IsEditAllowed() && DraggedId(event->mimeData(), id)) {
        clearSelection();
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void PdoAssignmentList::dragMoveEvent(QDragMoveEvent* event)
{
    std::int32_t id = 0;
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    // Empty space below the rows gives a null row and so no PDO. A header and any object row
    // beneath it count as the same target, and the header is the row that gets coloured.
    PdoItem* pdo = view_.FindPdoRow(row);
    if (view_.IsEditAllowed() && DraggedId(event->mimeData(), id) && pdo != nullptr && pdo->CanAccept(id)) {
        Highlight(view_.HeaderOf(row));
        event->acceptProposedAction();
    } else {
        Highlight(nullptr);
        event->ignore();
    }
}

void PdoAssignmentList::dragLeaveEvent(QDragLeaveEvent* event)
{
    Highlight(nullptr);
    event->accept();
}

void PdoAssignmentList::dropEvent(QDropEvent* event)
{
    // The mark goes first, whatever the outcome, so no coloured header is left behind when the
    // drop is refused.
    Highlight(nullptr);
    std::int32_t id = 0;
    QTreeWidgetItem* row = itemAt(event->position().toPoint());
    // DropObject makes its own checks and changes the mapping; the event is accepted only once the
    // object is really in.
    if (view_.IsEditAllowed() && DraggedId(event->mimeData(), id) && view_.DropObject(id, row)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------------------------
// The view

CPDOConfigView::CPDOConfigView(int templateId, int direction, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), direction_(direction)
{
    setWindowTitle(QStringLiteral("Process Data Configuration"));
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("PDO Mapping"), this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);

    available_ = new AvailableObjectTree(group);
    available_->setHeaderHidden(true);
    available_->setDragEnabled(true);
    available_->setDragDropMode(QAbstractItemView::DragOnly);
    available_->setSelectionMode(QAbstractItemView::SingleSelection);
    available_->setMinimumWidth(available_->fontMetrics().averageCharWidth() * 34);
    available_->setToolTip(QStringLiteral(
        "Drag an object onto a PDO, or double-click it (or press Enter) to add it to the selected PDO."));
    auto* availableLabel = new QLabel(QStringLiteral("A&vailable Objects:"), group);
    availableLabel->setBuddy(available_);

    list_ = new PdoAssignmentList(*this, group);
    list_->setRootIsDecorated(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Mapping"), QStringLiteral("ID/Index"), QStringLiteral("Bytes")});
    auto* listLabel = new QLabel(QStringLiteral("Object &Assignments:"), group);
    listLabel->setBuddy(list_);

    note_ = new QLabel(group);
    note_->setWordWrap(true);
    note_->hide();
    paneArea_ = new QWidget(group);
    auto* paneLayout = new QVBoxLayout(paneArea_);
    paneLayout->setContentsMargins(0, 0, 0, 0);

    loadDefaults_ = new QPushButton(QStringLiteral("Load &Defaults"), group);
    export_ = new QPushButton(QStringLiteral("Export DCF"), group);
    export_->hide();
    up_ = new QToolButton(group);
    up_->setIcon(ThemeOrStandard(*this, "go-up", QStyle::SP_ArrowUp));
    up_->setToolTip(QStringLiteral("Move Up (Ctrl+Up)"));
    down_ = new QToolButton(group);
    down_->setIcon(ThemeOrStandard(*this, "go-down", QStyle::SP_ArrowDown));
    down_->setToolTip(QStringLiteral("Move Down (Ctrl+Down)"));
    remove_ = new QToolButton(group);
    remove_->setIcon(ThemeOrStandard(*this, "list-remove", QStyle::SP_DialogDiscardButton));
    remove_->setToolTip(QStringLiteral("Remove (Delete)"));
    // The three buttons start disabled because nothing is selected yet; UpdateMoveButtons sets
    // them from the current row.
    for (QToolButton* button : {up_, down_, remove_})
        button->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(loadDefaults_);
    buttons->addWidget(export_);
    buttons->addStretch(1);
    buttons->addWidget(up_);
    buttons->addWidget(down_);
    buttons->addWidget(remove_);

    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(listLabel, 0, 1);
    // The available objects run beside the list, the note and the pane area, three rows in all.
    // Only the list's row stretches, so extra height goes to the assignments.
    grid->addWidget(available_, 1, 0, 3, 1);
    grid->addWidget(list_, 1, 1);
    grid->addWidget(note_, 2, 1);
    grid->addWidget(paneArea_, 3, 1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(1, 1);

    AddControl(IdAvailable, available_);
    AddControl(IdAssignments, list_);
    AddControl(IdLoadDefaults, loadDefaults_);
    AddControl(IdExport, export_);
    AddControl(IdMoveUp, up_);
    AddControl(IdMoveDown, down_);
    AddControl(IdRemove, remove_);
    AddControl(IdPanePlaceholder, paneArea_);
    AddControl(IdNote, note_);
    RegisterControls({IdLoadDefaults, IdExport, IdMoveUp, IdMoveDown, IdRemove});

    connect(up_, &QToolButton::clicked, this, [this] { MoveMappingUp(); });
    connect(down_, &QToolButton::clicked, this, [this] { MoveMappingDown(); });
    connect(remove_, &QToolButton::clicked, this, [this] { RemoveMapping(); });
    connect(loadDefaults_, &QPushButton::clicked, this, [this] { OnLoadDefaults(); });
    // Rebuilding the rows blocks this signal, so the methods that do so call OnSelectionChanged
    // themselves afterwards.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(available_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { AddObjectToSelectedPdo(item); });
    // The filter sees key presses before the tree does, which would otherwise use Ctrl+Up and
    // Ctrl+Down for its own navigation.
    list_->installEventFilter(this);
}

// Defined here, where PdoItem.h is included, because the unique_ptrs in items_ need the complete
// type to delete their objects.
CPDOConfigView::~CPDOConfigView() = default;

void CPDOConfigView::InitView()
{
    // The help's Network group: a CANopen drive's RPDO or TPDO page, an EtherCAT drive's PDOs.
    constexpr int kNetworkTopic = 726;
    constexpr int kRpdoTopic = 786;
    constexpr int kTpdoTopic = 787;
    constexpr int kEtherCatPdoTopic = 789;
    const bool etherCat = TemplateId() == mfcext::mvc::form::EtherCatRpdoMapping ||
                          TemplateId() == mfcext::mvc::form::EtherCatTpdoMapping;
    // The EtherCAT forms share one topic for both directions, while the CANopen forms have one for
    // each.
    SetHelpTopic(etherCat ? kEtherCatPdoTopic : direction_ == 0 ? kRpdoTopic : kTpdoTopic, kNetworkTopic);
    SetModified(false);
}

// Points into the session's drive model that this form edits. The caller does not own the set and
// should fetch it again rather than keep it; the result is null without a session or a model.
model::ProcessDataSet* CPDOConfigView::PdoSet() const
{
    auto* session = GetFormSession();
    const auto model = session != nullptr ? session->GetDriveModel1() : nullptr;
    return model != nullptr ? &model->GetProtocol().processData : nullptr;
}

bool CPDOConfigView::IsCANopenSet() const
{
    const model::ProcessDataSet* set = PdoSet();
    return set != nullptr && set->GetNetworkType() == model::NetworkType::CANOpen;
}

void CPDOConfigView::UpdateTitleAndControls()
{
    CJOVSetupView::UpdateTitleAndControls();
    // The process data has to be requested before the trees are filled, as both the rows and the
    // note are read from the model.
    if (auto* session = GetFormSession(); session != nullptr && session->GetTransferSet() != nullptr)
        session->GetTransferSet()->EnsureTransfer(kProcessDataGroup);
    // The order matters: filling the available objects refreshes the catalogue from which the
    // assignment rows take their names, and the width is measured from both finished trees.
    FillAvailableObjects();
    // The columns are set up once, on the first update rather than in the constructor, because a
    // virtual call from the base constructor would not reach the CANopen override that adds
    // columns.
    if (!listInitialised_) {
        InitAssignmentList();
        listInitialised_ = true;
    }
    FillAssignments();
    KeepMappingColumnReadable();
    UpdateMoveButtons();
}

void CPDOConfigView::KeepMappingColumnReadable()
{
    // The mapping column stretches into what the other columns leave: the list keeps room for the
    // longest object name the form offers, so that a narrower window (the help view beside the
    // form) scrolls the form rather than cutting the names down to their first letters.
    const QFontMetrics metrics = list_->fontMetrics();
    // The header text is the least width, in case no object is on offer.
    int names = metrics.horizontalAdvance(list_->headerItem()->text(ColMapping));
    for (int c = 0; c < available_->topLevelItemCount(); ++c) {
        const QTreeWidgetItem* category = available_->topLevelItem(c);
        for (int e = 0; e < category->childCount(); ++e)
            names = std::max(names, metrics.horizontalAdvance(category->child(e)->text(0)));
    }
    constexpr int kCellMargins = 16;
    // Object rows sit two indentation steps deep, one for the tree's root decoration and one for
    // their parent. With a longest name of 200 pixels and steps of 20 this gives 200 + 40 + 16 =
    // 256.
    int width = names + 2 * list_->indentation() + kCellMargins;
    const QHeaderView* header = list_->header();
    for (int c = 1; c < list_->columnCount(); ++c) {
        int column = header->sectionSizeHint(c);
        // Goes through headers and object rows alike, because both put text into these columns,
        // such as "6/8" on a header and "2" on an object.
        for (QTreeWidgetItemIterator row(list_); *row != nullptr; ++row)
            column = std::max(column, metrics.horizontalAdvance((*row)->text(c)) + kCellMargins);
        width += column;
    }
    // The frame counts on both sides, and the scroll bar's room is included even while it is not
    // shown, so its appearance does not cut into the names.
    width += 2 * list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list_->setMinimumWidth(width);
}

void CPDOConfigView::InitAssignmentList()
{
    QHeaderView* header = list_->header();
    // Qt would otherwise stretch the last column as well, and the mapping column would have to
    // share the free width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ColMapping, QHeaderView::Stretch);
    // Uses the present column count, so an override has to set its header labels before calling
    // this method.
    for (int c = 1; c < list_->columnCount(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    list_->headerItem()->setTextAlignment(ColIndex, Qt::AlignCenter);
    list_->headerItem()->setTextAlignment(ColBytes, Qt::AlignRight | Qt::AlignVCenter);
}

void CPDOConfigView::FillAvailableObjects()
{
    auto& catalogue = MapObjectCategories::Instance();
    // Without a session the catalogue keeps its last state and is listed as it stands.
    if (auto* session = GetFormSession())
        catalogue.refresh(*session);
    available_->clear();
    const auto set = direction_ == 0 ? MapObjectCategories::Rpdo : MapObjectCategories::Tpdo;
    for (const auto& category : catalogue.Categories()) {
        if ((direction_ == 0 && !category.receive) || (direction_ == 1 && !category.transmit))
            continue;
        auto* node = new QTreeWidgetItem({category.name});
        // A category can be seen and opened but neither selected nor dragged; those flags go to
        // its objects alone.
        node->setFlags(Qt::ItemIsEnabled);
        for (const auto& entry : category.entries) {
            // An entry that shares its id with an earlier one is never the one a search finds.
            if (!entry.available || !entry.inSet[set] || catalogue.getObject(entry.id) != &entry)
                continue;
            auto* item = new QTreeWidgetItem(node, {entry.name});
            item->setData(0, kIdRole, entry.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        // The node does not belong to the tree yet, so an empty category is deleted by hand. A
        // filled one passes to the tree, which then owns it and its children.
        if (node->childCount() == 0) {
            delete node;
            continue;
        }
        available_->addTopLevelItem(node);
    }
    available_->expandAll();
}

// Rebuilds items_ and the header rows together from the model. They must stay in step, since each
// header finds its PdoItem by the slot stored in it.
void CPDOConfigView::FillAssignments()
{
    // Clearing and filling the tree changes the current item, and a slot running in between would
    // look up rows in a half-built items_. The selection is therefore handled once, at the end.
    const QSignalBlocker quiet(list_);
    list_->clear();
    items_.clear();
    model::ProcessDataSet* set = PdoSet();
    if (set != nullptr) {
        auto* session = GetFormSession();
        const auto* version = session != nullptr ? SessionConfigVersion(*session) : nullptr;
        const bool isCANopen = set->GetNetworkType() == model::NetworkType::CANOpen;
        // PDO numbers may have gaps, so a slot is not the number minus one: with PDOs 1 and 3
        // valid, they take slots 0 and 1.
        for (int number = 1; number <= kLastPdoNumber; ++number) {
            if (!set->IsPdoValid(direction_, number))
                continue;
            ProcessData* pdo = set->FindPdo(direction_, number);
            // The item is built on the model's own ProcessData and calls OnEdited back on this
            // view. It must not outlive either, which is why the items are thrown away and made
            // again whenever the rows are refilled.
            items_.push_back(
                std::make_unique<PdoItem>(*pdo, version, isCANopen, set->MaxPdos(), [this] { OnEdited(); }));
            auto* header = new QTreeWidgetItem(list_, {items_.back()->Label()});
            header->setData(0, kSlotRole, static_cast<int>(items_.size() - 1));
            header->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            QFont bold = header->font(0);
            bold.setBold(true);
            header->setFont(0, bold);
            // -2 asks for no selection at all; the first fill should not make the list jump to a
            // row.
            FillPdoRows(header, -2);
            UpdatePdoRow(header);
            header->setExpanded(true);
        }
    }
    UpdateNote();
    OnSelectionChanged();
}

// Composes the text under the list from up to two parts, a remark on the mapping and the network
// warning, each on its own line. With neither, the label is hidden and takes no room.
void CPDOConfigView::UpdateNote()
{
    // The note on objects left out.
    QStringList notes;
    // An object without a size is one the drive's version does not know. FillPdoRows leaves it
    // out, so this is where the user learns that the mapping still holds it.
    for (const auto& item : items_)
        for (int p = 0; p < item->Count(); ++p)
            if (!item->ObjectBytes(item->ObjectAt(p)).has_value())
                notes << QStringLiteral("%1: %2").arg(item->Label(),
                                                      MapObjectCategories::Instance().NameOf(item->ObjectAt(p)));
    QStringList text;
    if (!notes.isEmpty()) {
        text << QStringLiteral("Not listed, this drive does not know these mapped objects: %1.")
                    .arg(notes.join(QStringLiteral("; ")));
    } else if (items_.empty() && PdoSet() != nullptr) {
        text << QStringLiteral("No PDO maps an object yet: Load Defaults maps the default objects.");
    }
    if (const QString warning = NetworkWarning(); !warning.isEmpty())
        text << warning;
    note_->setText(text.join(QLatin1Char('\n')));
    note_->setVisible(!note_->text().isEmpty());
}

QString CPDOConfigView::NoteText() const
{
    return note_->text();
}

// Builds the object rows under a header anew from its PdoItem. A selectPosition of 0 or more
// selects the object at that position, -1 selects the header, and another negative value leaves
// the selection alone.
void CPDOConfigView::FillPdoRows(QTreeWidgetItem* header, int selectPosition)
{
    PdoItem* item = FindPdoRow(header);
    if (item == nullptr)
        return;
    // The signal stays quiet while rows vanish and return, so callers that change the selection
    // have to call OnSelectionChanged afterwards.
    const QSignalBlocker quiet(list_);
    // takeChildren hands the old rows over to the caller, so they have to be deleted here.
    qDeleteAll(header->takeChildren());
    QTreeWidgetItem* selected = selectPosition == -1 ? header : nullptr;
    const auto& catalogue = MapObjectCategories::Instance();
    for (int p = 0; p < item->Count(); ++p) {
        const std::int32_t id = item->ObjectAt(p);
        const std::optional<int> bytes = item->ObjectBytes(id);
        const std::optional<QString> index = item->IndexText(id);
        // An object the drive's version does not know has no address or size to show.
        if (!bytes.has_value() || !index.has_value())
            continue;
        auto* row = new QTreeWidgetItem(header, {catalogue.NameOf(id), *index, QString::number(*bytes)});
        // p also counts the objects that were skipped, so the stored position stays right for
        // Insert, MoveDown and RemoveAt.
        row->setData(0, kPositionRole, p);
        row->setData(0, kIdRole, id);
        row->setTextAlignment(ColIndex, Qt::AlignCenter);
        row->setTextAlignment(ColBytes, Qt::AlignRight | Qt::AlignVCenter);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (p == selectPosition)
            selected = row;
    }
    // If the wanted position belongs to an object that is not listed, nothing was picked and the
    // current item is left as the tree has it.
    if (selected != nullptr) {
        list_->setCurrentItem(selected);
        list_->scrollToItem(selected);
    }
}

// Refreshes the header only: its byte count, for example "6/8" for 6 of 8 bytes used, and its
// enabled mark. The object rows are the business of FillPdoRows.
void CPDOConfigView::UpdatePdoRow(QTreeWidgetItem* header)
{
    PdoItem* item = FindPdoRow(header);
    if (item == nullptr)
        return;
    header->setText(ColBytes, QStringLiteral("%1/%2").arg(item->UsedBytes()).arg(item->MaxBytes()));
    header->setTextAlignment(ColBytes, Qt::AlignRight | Qt::AlignVCenter);
    header->setIcon(ColMapping, StateIcon(item->IsEnabled(), devicePixelRatioF()));
    header->setToolTip(ColMapping, item->IsEnabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

// The tree is two levels deep, so a row without a parent is itself a header.
QTreeWidgetItem* CPDOConfigView::HeaderOf(QTreeWidgetItem* row) const
{
    if (row == nullptr)
        return nullptr;
    return row->parent() != nullptr ? row->parent() : row;
}

// Accepts a header or any object row under it and returns the PDO they belong to, or null for no
// row.
PdoItem* CPDOConfigView::FindPdoRow(QTreeWidgetItem* row) const
{
    QTreeWidgetItem* header = HeaderOf(row);
    // The role is tested for validity because a missing value would read as 0 and wrongly point to
    // the first item.
    if (header == nullptr || !header->data(0, kSlotRole).isValid())
        return nullptr;
    const auto slot = static_cast<std::size_t>(header->data(0, kSlotRole).toInt());
    // The range check also catches a negative slot, which becomes a very large number in the cast.
    return slot < items_.size() ? items_[slot].get() : nullptr;
}

// Looks a header up by PDO number rather than by row, as gaps in the numbering make the two
// differ. A number that is not listed, such as -1, gives null.
QTreeWidgetItem* CPDOConfigView::FindHeader(std::int32_t number) const
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* header = list_->topLevelItem(i);
        if (PdoItem* item = FindPdoRow(header); item != nullptr && item->Pdo().GetNumber() == number)
            return header;
    }
    return nullptr;
}

void CPDOConfigView::UpdateMoveButtons()
{
    QTreeWidgetItem* row = list_->currentItem();
    const bool editable = IsEditAllowed();
    // When editing is not allowed, objects cannot even be picked up in the other tree.
    available_->setDragEnabled(editable);
    bool up = false;
    bool down = false;
    bool remove = false;
    PdoItem* item = FindPdoRow(row);
    // The buttons act on an object row of a PDO whose mapping may be changed; on a header they
    // stay disabled. With three objects, position 0 can only go down, position 2 only up and
    // position 1 both ways, and each can be removed.
    if (editable && item != nullptr && row->parent() != nullptr && item->IsConfigurable()) {
        const int position = row->data(0, kPositionRole).toInt();
        remove = true;
        down = position + 1 < item->Count();
        up = position > 0;
    }
    EnableControl(IdMoveUp, up);
    EnableControl(IdMoveDown, down);
    EnableControl(IdRemove, remove);
}

void CPDOConfigView::OnSelectionChanged()
{
    UpdateMoveButtons();
}

// The one way into a mapping, for a drop as well as for a double-click or Enter. It checks
// everything again before it changes anything, and a false result means the mapping is as it was.
bool CPDOConfigView::DropObject(std::int32_t id, QTreeWidgetItem* row)
{
    PdoItem* item = FindPdoRow(row);
    if (!IsEditAllowed() || item == nullptr || !item->CanAccept(id))
        return false;
    QTreeWidgetItem* header = HeaderOf(row);
    // On the header the object becomes the first of the PDO; on an object it goes right behind it,
    // so dropping on position 1 inserts at 2.
    const int position = row == header ? 0 : row->data(0, kPositionRole).toInt() + 1;
    item->Insert(id, position);
    FillPdoRows(header, position);
    // The insertion changed the number of used bytes shown on the header.
    UpdatePdoRow(header);
    // The selection moved with the edit.
    OnSelectionChanged();
    return true;
}

void CPDOConfigView::AddObjectToSelectedPdo(QTreeWidgetItem* object)
{
    // A double-click on a category ends here, since categories carry no id.
    if (object == nullptr || !object->data(0, kIdRole).isValid())
        return;
    // The current row may be a PDO's header or one of its objects; either way the whole PDO is the
    // target.
    QTreeWidgetItem* header = HeaderOf(list_->currentItem());
    if (header == nullptr)
        return;
    // After the last object listed, which is the end of the mapping.
    QTreeWidgetItem* last = header->childCount() > 0 ? header->child(header->childCount() - 1) : header;
    // For an empty PDO the header is passed, which inserts at 0. An object the PDO cannot accept
    // is refused there and nothing changes.
    DropObject(object->data(0, kIdRole).toInt(), last);
}

void CPDOConfigView::MoveMappingUp()
{
    QTreeWidgetItem* row = list_->currentItem();
    PdoItem* item = FindPdoRow(row);
    if (item == nullptr || row->parent() == nullptr || !item->IsConfigurable())
        return;
    const int position = row->data(0, kPositionRole).toInt();
    if (position <= 0)
        return;
    QTreeWidgetItem* header = row->parent();
    // Moving an object up is the same as moving the one before it down: from position 2,
    // MoveDown(1) swaps positions 1 and 2, and the object is then selected at 1. The byte total
    // stays the same, so the header needs no refresh.
    item->MoveDown(position - 1);
    FillPdoRows(header, position - 1);
    // The selection moved with the edit.
    OnSelectionChanged();
}

void CPDOConfigView::MoveMappingDown()
{
    QTreeWidgetItem* row = list_->currentItem();
    PdoItem* item = FindPdoRow(row);
    if (item == nullptr || row->parent() == nullptr || !item->IsConfigurable())
        return;
    const int position = row->data(0, kPositionRole).toInt();
    // The last object has no successor to change places with.
    if (position + 1 >= item->Count())
        return;
    QTreeWidgetItem* header = row->parent();
    item->MoveDown(position);
    FillPdoRows(header, position + 1);
    // The selection moved with the edit.
    OnSelectionChanged();
}

void CPDOConfigView::RemoveMapping()
{
    QTreeWidgetItem* row = list_->currentItem();
    PdoItem* item = FindPdoRow(row);
    if (item == nullptr || row->parent() == nullptr || !item->IsConfigurable())
        return;
    QTreeWidgetItem* header = row->parent();
    item->RemoveAt(row->data(0, kPositionRole).toInt());
    // Selects the header instead of the next object. That disables the Remove button, so a held
    // Delete key takes out one object and not the whole mapping.
    FillPdoRows(header, -1);
    UpdatePdoRow(header);
    // The selection moved with the edit.
    OnSelectionChanged();
}

// Gives the list the same three actions as the buttons and goes by the buttons' enabled state, so
// the rules of UpdateMoveButtons hold for the keyboard too.
bool CPDOConfigView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress && IsEditAllowed()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            if (remove_->isEnabled())
                RemoveMapping();
            // The key counts as handled even when the button is disabled, so the tree does not
            // react to it in its own way. The two arrow keys follow the same rule.
            return true;
        }
        // Only the Ctrl bit is tested, so an arrow key that also reports the keypad modifier still
        // matches.
        if (control && key->key() == Qt::Key_Up) {
            if (up_->isEnabled())
                MoveMappingUp();
            return true;
        }
        if (control && key->key() == Qt::Key_Down) {
            if (down_->isEnabled())
                MoveMappingDown();
            return true;
        }
    }
    return CJOVSetupView::eventFilter(watched, event);
}

QString CPDOConfigView::AskExportPath(const QString& caption, const QString& filter, const QString& suffix)
{
    // A function set in askPath_ answers in place of the dialog.
    if (askPath_)
        return askPath_();
    QFileDialog dialog(this, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the user types a name without one, so "drive" becomes "drive.dcf"
    // for the DCF export. Cancelling gives an empty path, on which the callers stop.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CPDOConfigView::CollectGroups(std::vector<int>& groups)
{
    CJOVSetupView::CollectGroups(groups);
    groups.push_back(2);
    groups.push_back(6);
}

// Writes only the process data group, the same one that UpdateTitleAndControls requests and
// DiscardChanges takes back.
void CPDOConfigView::Apply()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Apply(
            mfcext::mvc::FormTransaction::WriteGroup(kProcessDataGroup, false, true));
}

void CPDOConfigView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(std::array{kProcessDataGroup});
    CJOVSetupView::DiscardChanges();
    // The discard changed the model behind the rows, so the items and rows are made again from it
    // before the buttons are judged.
    FillAssignments();
    UpdateMoveButtons();
}

// ---------------------------------------------------------------------------------------------
// CANopen

CPDOConfigView_CANOpen::CPDOConfigView_CANOpen(int templateId, int direction, mfcext::mvc::IFormSession* session,
                                               QWidget* parent)
    : CPDOConfigView(templateId, direction, session, parent)
{
    // The transmission pane's room stays reserved, so the list does not jump when it comes and goes.
    const int lines = direction == 0 ? 1 : 2;
    // One line of controls for a receive PDO and two for a transmit PDO: with a font height of 16
    // that reserves 30 or 60 pixels.
    PaneArea()->setMinimumHeight(lines * (fontMetrics().height() + 14));
    ExportButton()->setText(QStringLiteral("&Export DCF"));
    ExportButton()->setToolTip(QStringLiteral("Write a CANopen device configuration file (DCF) of the drive"));
    ExportButton()->show();
    connect(ExportButton(), &QPushButton::clicked, this, [this] { OnExportDcf(); });
}

// Turns the PDOs of a set into the form the DCF exporter takes: the index of the mapping object,
// whether it can be written, and one packed entry for each mapped object, in mapping order.
std::vector<motion::files::dcf::DcfPdoMapping>
CPDOConfigView_CANOpen::PdoMappings(const model::ProcessDataSet& set,
                                    const motion::drive::config::ConfigVersion& version)
{
    const auto& objects = motion::drive::config::protocol::MappableObjectList::Instance();
    std::vector<motion::files::dcf::DcfPdoMapping> mappings;
    for (const auto& pdo : set.GetPdos()) {
        const int index = motion::drive::config::CANOpenCommandSet::GetMappingIndex(
            motion::drive::config::protocol::ProcessDataObjectId(pdo->GetDirection(), pdo->GetNumber()));
        // A negative index means the PDO has no CANopen mapping object to write, so it is left out
        // of the file.
        if (index < 0)
            continue;
        motion::files::dcf::DcfPdoMapping mapping;
        mapping.index = static_cast<std::uint32_t>(index);
        mapping.writable = pdo->GetConfigurableMapping() != 0;
        for (const std::int32_t id : pdo->GetMappedObjects()) {
            std::uint32_t entry = 0;
            // An object without an entry for this drive version is skipped, so the list can be
            // shorter than the PDO's mapping.
            if (objects.GetMappingEntry(id, version, entry))
                mapping.entries.push_back(entry);
        }
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

// Exports in three stages: settle changes that are not applied, ask for a path, then gather the
// drive's data and write the file. Cancelling either question ends it with nothing written and
// nothing logged.
void CPDOConfigView_CANOpen::OnExportDcf()
{
    // The file holds the configuration the drive has been given: a mapping shown here and not yet
    // applied is applied first, or left out at the user's word.
    if (IsMarkedModified()) {
        const auto answer = mfcext::mvc::FormMessageBox(
            QString::fromLatin1("The file holds the applied configuration, and this form has changes that are not "
                                "applied.\n\nYes applies them before the export; No exports without them."),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
            QStringLiteral("Export DCF"));
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            OnApplyChanges();
            // OnApplyChanges returns no result here, so the modified mark tells: if it is still
            // set, the changes were not taken and the export stops rather than write a file
            // without them.
            if (IsMarkedModified())
                return;  // the apply said why it did not take the changes
        }
    }
    const QString path = AskExportPath(QStringLiteral("Export DCF"),
                                       QStringLiteral("Device Configuration Files (*.dcf)"), QStringLiteral("dcf"));
    if (path.isEmpty())
        return;
    auto* session = GetFormSession();
    const auto* resources =
        session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    // This text is the reason given when the block below is not entered; otherwise the exporter or
    // an exception supplies its own.
    std::string error = "No drive is connected.";
    bool written = false;
    if (resources != nullptr && resources->GetConfigVersion() != nullptr && resources->GetCacheEditor() != nullptr) {
        // Qt stacks override cursors, so each one set needs its restore. The catch further down
        // keeps an exception from skipping it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        motion::files::dcf::DcfDriveIdentity identity;
        if (const auto reference = session->GetDriveModel0()) {
            const auto& signals = reference->GetDigital().GetSignalSet();
            identity.productName = signals.GetProductName();
            identity.boardName = signals.GetBoardName();
            const auto& network = reference->GetProtocol().network;
            identity.nodeId = network.address;
            identity.bitRate = network.baudRate;
        }
        // The applied mapping, the fixed ones among it as the firmware fixes them (the drive's
        // cache holds no entries of those).
        const auto reference = session->GetDriveModel0();
        // The set comes from the applied model, not from PdoSet, so a user who answered No really
        // gets a file without the pending changes.
        if (const model::ProcessDataSet* set = reference != nullptr ? &reference->GetProtocol().processData : nullptr) {
            identity.receivePdoCount = set->CountPdos(ProcessData::kReceive);
            identity.transmitPdoCount = set->CountPdos(ProcessData::kTransmit);
            identity.pdoMappings = PdoMappings(*set, *resources->GetConfigVersion());
        }
        motion::files::dcf::DcfExportSettings settings;
        settings.vendorId = motion::files::kMakerVendorId;
        // The file names its creator as the about box does.
        settings.creatorVersion = setup::qor::CAboutDlg::VersionText(QString::fromLatin1(setup::qor::kProgramVersion),
                                                                     QString::fromLatin1(setup::qor::kReleaseKind))
                                      .toStdString();
        const auto* app = mfcext::mvc::CJOVApp::Instance();
        // The company and product names are optional; without an application configuration the
        // settings keep their defaults.
        if (const auto* config = app != nullptr ? app->FindAppConfig() : nullptr) {
            settings.vendorName = config->Company().toStdString();
            settings.productName = config->Product().toStdString();
        }
        try {
            motion::files::dcf::DcfExporter exporter(*resources->GetConfigVersion(), *resources->GetCacheEditor(),
                                                     identity);
            // A failure can come back as false with a text in error or as an exception. Both leave
            // written false and error filled, and so end in the same log entry and message.
            written = exporter.Export(std::filesystem::path(path.toStdString()), settings, &error);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        QApplication::restoreOverrideCursor();
    }
    LogExport(session, written ? "Exported the DCF file " + path.toStdString() + "."
                               : "Exporting the DCF file " + path.toStdString() + " failed: " + error);
    if (!written)
        mfcext::mvc::FormMessageBox(
            QStringLiteral("Failed to create the DCF file %1:\n%2").arg(path, QString::fromStdString(error)),
            QMessageBox::Ok, QMessageBox::Critical);
    else
        mfcext::mvc::FormMessageBox(QStringLiteral("Successfully created file at ") + path, QMessageBox::Ok,
                                    QMessageBox::Information);
}

CPDOConfigView_CANOpen::~CPDOConfigView_CANOpen()
{
    // The pane is taken out while this class's members still exist and before the base class is
    // destroyed, since RemovePane works on the base class's list of panes.
    RemoveTransmitPane();
}

void CPDOConfigView_CANOpen::InitAssignmentList()
{
    auto* list = AssignmentList();
    QStringList labels{QStringLiteral("Mapping"), QStringLiteral("ID/Index"), QStringLiteral("Bytes")};
    if (Direction() == 0) {
        labels << QStringLiteral("Trans Type");
    } else {
        labels << QStringLiteral("RTR") << QStringLiteral("Trans Type");
    }
    // The labels fix the number of columns, four for receive and five for transmit PDOs. They have
    // to be set before the base method, which gives each column its resize mode.
    list->setHeaderLabels(labels);
    CPDOConfigView::InitAssignmentList();
    for (int c = 3; c < list->columnCount(); ++c)
        list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
}

QString CPDOConfigView_CANOpen::NetworkWarning() const
{
    const model::ProcessDataSet* set = PdoSet();
    return set != nullptr ? CobIdConflicts(*set, Direction()) : QString();
}

// Finds two kinds of trouble among the enabled PDOs of one direction: several PDOs on one COB-ID,
// and a receive PDO listening on an address where a node's transmit PDO sends by default. Being
// free of the view's state, it can judge the edited set and the applied one alike.
QString CPDOConfigView_CANOpen::CobIdConflicts(const model::ProcessDataSet& set, int direction)
{
    // CiA 301's predefined connection set: TPDO 1 to 4 of node n transmit on 180h, 280h, 380h and
    // 480h plus n.
    const auto transmitAddress = [](std::uint16_t id) -> std::optional<std::pair<int, int>> {
        // Splits the id into its low seven bits, the node, and the rest, the base. 285h gives node
        // 5 and base 280h, hence TPDO 2: (280h - 180h) / 100h + 1.
        const int node = id & 0x7F;
        const int base = id & ~0x7F;
        // Node 0 does not exist, and a base must lie a whole multiple of 100h above 180h. 205h has
        // base 200h, which is 80h above, so it is not a transmit address.
        if (node == 0 || base < 0x180 || base > 0x480 || (base - 0x180) % 0x100 != 0)
            return std::nullopt;
        return std::pair((base - 0x180) / 0x100 + 1, node);
    };
    const QLatin1String kind(direction == 0 ? "RPDO" : "TPDO");
    // The map keeps the COB-IDs in ascending order, so equal conflicts always give the same text.
    // Validate depends on that when it compares two results.
    std::map<std::uint16_t, QStringList> enabledOn;
    for (int number = 1; number <= kLastPdoNumber; ++number) {
        if (!set.IsPdoValid(direction, number))
            continue;
        const auto* can = dynamic_cast<const CANPDO*>(set.FindPdo(direction, number));
        // A disabled PDO takes no part in the traffic, so sharing its COB-ID is no conflict.
        if (can != nullptr && can->GetValid())
            enabledOn[can->GetCobId()] << QStringLiteral("%1 %2").arg(kind).arg(number);
    }
    QStringList warnings;
    for (const auto& [id, pdos] : enabledOn) {
        const QString cobId = QString::asprintf("%Xh", id);
        // Only receive PDOs are held against the transmit addresses; a transmit PDO is expected to
        // sit on one.
        const auto transmit = direction == 0 ? transmitAddress(id) : std::nullopt;
        const QString sender = transmit ? QStringLiteral("the address TPDO %1 of node %2 transmits on")
                                              .arg(transmit->first)
                                              .arg(transmit->second)
                                        : QString();
        // Each COB-ID gets one warning at most: if several PDOs share it and it is a transmit
        // address too, the second fact is added as a sentence.
        if (pdos.size() > 1) {
            QString text =
                QStringLiteral("%1 are enabled on one COB-ID, %2: each of its frames is taken by all of them.")
                    .arg(pdos.join(QStringLiteral(", ")), cobId);
            if (transmit)
                text += QStringLiteral(" It is also %1.").arg(sender);
            warnings << text;
        } else if (transmit) {
            warnings << QStringLiteral("%1 is enabled on COB-ID %2, %3.").arg(pdos.front(), cobId, sender);
        }
    }
    return warnings.join(QLatin1Char('\n'));
}

bool CPDOConfigView_CANOpen::Validate()
{
    if (!CPDOConfigView::Validate())
        return false;
    const QString conflicts = NetworkWarning();
    if (conflicts.isEmpty())
        return true;
    // The drive already runs with what it reported, or with what was confirmed when it was applied:
    // only a conflict these changes bring is asked about.
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    // The comparison is of the whole text, which names the PDOs and COB-IDs. One new conflict
    // makes it differ, and the question then lists the old ones along with it.
    if (reference != nullptr && CobIdConflicts(reference->GetProtocol().processData, Direction()) == conflicts)
        return true;
    const auto answer = mfcext::mvc::FormMessageBox(
        conflicts + QStringLiteral("\n\nApply these PDO settings to the drive anyway?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QStringLiteral("COB-ID Conflict"));
    return answer == QMessageBox::Yes;
}

void CPDOConfigView_CANOpen::UpdatePdoRow(QTreeWidgetItem* header)
{
    CPDOConfigView::UpdatePdoRow(header);
    // A changed COB-ID or enabled state can start or end a conflict with another PDO, so the note
    // is worked out again with each refresh of a header.
    UpdateNote();
    PdoItem* item = FindPdoRow(header);
    const auto* can = item != nullptr ? dynamic_cast<const CANPDO*>(&item->Pdo()) : nullptr;
    if (can == nullptr)
        return;
    // The COB-ID is shown in hexadecimal with a trailing h, so 517 appears as "205h".
    header->setText(ColIndex, QString::asprintf("%xh", can->GetCobId()));
    header->setTextAlignment(ColIndex, Qt::AlignCenter);
    // The PDO's actual type decides the columns: a receive PDO fills column 3 with its
    // transmission type, a transmit PDO has RTR there and its type in column 4, matching the
    // labels of InitAssignmentList.
    if (const auto* receive = dynamic_cast<const CANPDO_R*>(can)) {
        header->setText(3, receive->GetTransmissionMode() == 0 ? QStringLiteral("Sync") : QStringLiteral("Async"));
        header->setTextAlignment(3, Qt::AlignCenter);
    } else if (const auto* transmit = dynamic_cast<const CANPDO_T*>(can)) {
        header->setText(3, transmit->GetRtrAllowed() != 0 ? QStringLiteral("Y") : QStringLiteral("N"));
        QString type;
        switch (transmit->GetTransmissionMode()) {
            case CANPDO_T::kCyclicSynchronous:
                // The interval is part of the text, for example "Sync Cyclic:4" for an interval of
                // 4.
                type = QStringLiteral("Sync Cyclic:%1").arg(transmit->GetSyncInterval());
                break;
            case CANPDO_T::kAcyclicSynchronous: type = QStringLiteral("Sync Acyclic"); break;
            case CANPDO_T::kType252: type = QStringLiteral("Sync RTR"); break;
            // Any mode without a case of its own is shown as asynchronous, the event-driven
            // default among them.
            default: type = QStringLiteral("Async"); break;
        }
        header->setText(4, type);
        header->setTextAlignment(3, Qt::AlignCenter);
        header->setTextAlignment(4, Qt::AlignCenter);
    }
}

// Gives one PDO its default communication settings and leaves its mapped objects alone. It returns
// false and changes nothing if the PDO is not a CANopen one or its number has no default address,
// which a base of 0 signals.
bool CPDOConfigView_CANOpen::SetDefaultCommunication(PdoItem& item)
{
    auto* can = dynamic_cast<CANPDO*>(&item.Pdo());
    const int base = model::protocol::DefaultCobIdBase(Direction(), item.Pdo().GetNumber());
    if (can == nullptr || base == 0)
        return false;
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    const int node = reference != nullptr ? reference->GetProtocol().network.address : 0;
    // The PDO is left disabled, so loading defaults starts no traffic on the new address until the
    // user enables it.
    can->SetValid(false);
    // The node's address is added to the base: base 200h and node 5 give 205h. Without a reference
    // model the node counts as 0 and the bare base is used.
    can->SetCobId(static_cast<std::uint16_t>(base + node));
    if (auto* receive = dynamic_cast<CANPDO_R*>(can)) {
        receive->SetTransmissionMode(1);
    } else if (auto* transmit = dynamic_cast<CANPDO_T*>(can)) {
        transmit->SetTransmissionMode(CANPDO_T::kEventDriven);
        transmit->SetSyncInterval(0);
    }
    return true;
}

void CPDOConfigView_CANOpen::OnLoadDefaults()
{
    auto* list = AssignmentList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* header = list->topLevelItem(i);
        PdoItem* item = FindPdoRow(header);
        if (item == nullptr)
            continue;
        // A PDO that has no defaults is reported and passed over; the remaining ones are still
        // set.
        if (!SetDefaultCommunication(*item)) {
            mfcext::mvc::FormMessageBox(
                QStringLiteral("PDO ID is not recognized, skipped: %1").arg(item->Pdo().GetNumber()), QMessageBox::Ok,
                QMessageBox::Critical);
            continue;
        }
        UpdatePdoRow(header);
    }
    // The open pane shows the same settings as its header, and one of those PDOs may just have
    // been changed under it.
    if (pane_ != nullptr)
        pane_->UpdateControls();
    // The defaults are written straight to the PDOs, so the form is marked modified here.
    MarkModified(true);
}

void CPDOConfigView_CANOpen::OnSelectionChanged()
{
    ShowTransmitPane();
    CPDOConfigView::OnSelectionChanged();
}

// Detaches the pane and forgets it at once, so pane_ and paneNumber_ always agree: either both
// name a pane or they are null and -1. It does nothing when there is no pane.
void CPDOConfigView_CANOpen::RemoveTransmitPane()
{
    if (pane_ == nullptr)
        return;
    pane_->hide();
    RemovePane(pane_);
    // Deletion waits for the event loop, as this call may come while an event of the pane is still
    // being handled. Hiding it first keeps the old pane from showing beside the new one until
    // then.
    pane_->deleteLater();
    pane_ = nullptr;
    paneNumber_ = -1;
}

// Keeps the pane in step with the selection: a PDO's header brings up the pane for that PDO, while
// an object row or no row takes the pane away.
void CPDOConfigView_CANOpen::ShowTransmitPane()
{
    QTreeWidgetItem* row = AssignmentList()->currentItem();
    PdoItem* item = FindPdoRow(row);
    const bool header = item != nullptr && row->parent() == nullptr;
    const std::int32_t number = header ? item->Pdo().GetNumber() : -1;
    // The pane that is already open for this PDO is kept, so refreshing the list does not replace
    // it.
    if (number == paneNumber_ && pane_ != nullptr)
        return;
    RemoveTransmitPane();
    auto* session = GetFormSession();
    if (!header || session == nullptr || dynamic_cast<CANPDO*>(&item->Pdo()) == nullptr)
        return;
    if (Direction() == 0) {
        pane_ = new CRPDOTransmitPane(*session, number, this, PaneArea());
    } else {
        pane_ = new CTPDOTransmitPane(*session, number, this, PaneArea());
    }
    paneNumber_ = number;
    PaneArea()->layout()->addWidget(pane_);
    // The pane joins the view's layout and pane list before it is initialised, and its values are
    // filled in last, when its controls exist and their enabled state is set.
    AddPane(pane_);
    pane_->InitializePane();
    pane_->EnableControls(IsEditAllowed());
    pane_->UpdateControls();
    // Qt does not show a child that is added to an already visible parent, so the new pane has to
    // be shown explicitly.
    pane_->show();
}

// Receives the event by which a pane reports a change and redraws that PDO's header. If the pane
// has gone in the meantime, paneNumber_ is -1, no header is found and the event is simply
// consumed.
bool CPDOConfigView_CANOpen::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent) {
        if (QTreeWidgetItem* header = FindHeader(paneNumber_))
            UpdatePdoRow(header);
        return true;
    }
    return CPDOConfigView::event(event);
}

// ---------------------------------------------------------------------------------------------
// EtherCAT

namespace {

// Object ids in the order they take in the PDO. ResetDefaultMapping copies the whole list, so the
// order here is the order of the data.
const std::vector<std::int32_t> kReceiveDefaults{2, 5, 11, 4, 1};
const std::vector<std::int32_t> kTransmitDefaults{56, 58, 60, 61, 53};

}  // namespace

CPDOConfigView_EtherCAT::CPDOConfigView_EtherCAT(int templateId, int direction, mfcext::mvc::IFormSession* session,
                                                 QWidget* parent)
    : CPDOConfigView(templateId, direction, session, parent)
{
    ExportButton()->setText(QStringLiteral("&Export"));
    ExportButton()->setToolTip(QStringLiteral("Write an EtherCAT slave information (ESI) file with these mappings"));
    ExportButton()->show();
    connect(ExportButton(), &QPushButton::clicked, this, [this] { OnExportEsi(); });
}

// Replaces the mapping of PDO 1 of this direction and leaves other PDOs alone. Without that PDO it
// says so and returns false, and the caller then changes nothing on the form.
bool CPDOConfigView_EtherCAT::ResetDefaultMapping()
{
    model::ProcessDataSet* set = PdoSet();
    ProcessData* pdo = set != nullptr ? set->GetPdo(Direction(), 1) : nullptr;
    if (pdo == nullptr) {
        mfcext::mvc::FormMessageBox(QStringLiteral("System error:\nNo ProcessData found"), QMessageBox::Ok,
                                    QMessageBox::Critical);
        return false;
    }
    // This writes into the model's own list and passes the PdoItem by, so no edit callback comes.
    // The caller has to rebuild the rows and mark the form modified itself.
    pdo->GetMappedObjects() = Direction() == 0 ? kReceiveDefaults : kTransmitDefaults;
    return true;
}

void CPDOConfigView_EtherCAT::OnLoadDefaults()
{
    if (!ResetDefaultMapping())
        return;
    FillAssignments();
    MarkModified(true);
}

void CPDOConfigView_EtherCAT::OnExportEsi()
{
    // The user confirms before choosing a path; anything but OK, closing the box included, ends
    // the export.
    if (mfcext::mvc::FormMessageBox(
            QStringLiteral("Exporting will create an .XML file with the current RPDO and TPDO mappings."),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information) != QMessageBox::Ok)
        return;
    const QString path = AskExportPath(QStringLiteral("Export EtherCAT XML"),
                                       QStringLiteral("EtherCAT XML Files (*.xml)"), QStringLiteral("xml"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        auto* session = GetFormSession();
        const auto* version = session != nullptr ? SessionConfigVersion(*session) : nullptr;
        // Throwing here sends a missing drive down the same path as a failed export, so it is
        // logged and reported like one.
        if (version == nullptr)
            throw std::runtime_error("No drive is connected.");
        motion::files::esi::EsiExportSettings settings;
        const auto* app = mfcext::mvc::CJOVApp::Instance();
        if (const auto* config = app != nullptr ? app->FindAppConfig() : nullptr) {
            // A vendor id stored in the user's settings takes precedence over the built-in
            // constant.
            const auto profile = mfcext::mvc::UserProfile(config->Company(), config->Product());
            settings.vendorId =
                profile->value(QStringLiteral("Settings/EtherCATVendorId"), motion::files::kMakerVendorId).toUInt();
            settings.vendorName = config->Company().toStdString();
        }
        if (const auto reference = session->GetDriveModel0())
            settings.deviceName = reference->GetDigital().GetSignalSet().GetProductName();
        // The exporter asks for names by id; an id that the catalogue does not hold gets an empty
        // name.
        settings.objectName = [](int id) {
            const auto* entry = MapObjectCategories::Instance().getObject(id);
            return entry != nullptr ? entry->name.toStdString() : std::string();
        };
        const motion::files::esi::EsiExporter exporter(
            *version, motion::drive::config::protocol::MappableObjectList::Instance(), std::move(settings));
        // A template path set on the view takes the place of the one looked up beside the program.
        const std::string templatePath = templatePath_.isEmpty()
                                             ? motion::files::esi::EsiExporter::TemplateBesideProgram()
                                             : templatePath_.toStdString();
        // PdoSet is the edited model, so mappings not yet applied are part of this file, unlike in
        // the CANopen export, which writes the applied state.
        exporter.Export(templatePath, path.toStdString(), PdoSet());
        LogExport(session, "Exported the EtherCAT XML file " + path.toStdString() + ".");
        // The cursor is restored before the message box opens, here and in the catch, so the user
        // does not answer it under a wait cursor.
        QApplication::restoreOverrideCursor();
        mfcext::mvc::FormMessageBox(QStringLiteral("Successfully created file at ") + path, QMessageBox::Ok,
                                    QMessageBox::Information);
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        // An exception may carry an empty text, and the user then still gets a reason to read.
        const QString details =
            *error.what() != '\0' ? QString::fromStdString(error.what()) : QStringLiteral("Unknown exception");
        LogExport(GetFormSession(),
                  "Exporting the EtherCAT XML file " + path.toStdString() + " failed: " + details.toStdString());
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to Create EtherCAT XML.\n Error Details:\n ") + details,
                                    QMessageBox::Ok, QMessageBox::Critical);
    }
}

}  // namespace jov::setup::qor
