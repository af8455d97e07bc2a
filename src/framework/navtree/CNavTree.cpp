/*
 * Shows a flat, owned list of records as a tree. The records are the lasting data; the items are
 * thrown away and created again by Rebuild, with items_ leading from record to item and a data
 * role leading back. Adding or removing a record does not touch the widget, so the caller rebuilds
 * afterwards. Expansion is remembered by record address across rebuilds. List order matters: a
 * parent must precede its children.
 */
#include "framework/navtree/CNavTree.h"

#include <QHeaderView>

#include <algorithm>

namespace jov::mfcext::mvc {

namespace {

constexpr int kRecordRole = Qt::UserRole + 1;

}  // namespace

CNavTree::CNavTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CNavTree::~CNavTree()
{
    // Items go first because they carry plain pointers to the records. The records then go from
    // the back, so children added after their parent are destroyed before it.
    clear();
    while (!records_.empty()) {
        records_.pop_back();
    }
}

CWorkspaceObject* CNavTree::AddWorkspaceObject(const QString& name, CWorkspaceObject* parent, void* data, int image,
                                               int command)
{
    auto record = std::make_unique<CWorkspaceObject>(CWorkspaceObject{name, parent, data, image, command});
    records_.push_back(std::move(record));
    // The returned pointer stays valid when the vector grows, because each record has its own
    // allocation; it ends with RemoveObject or the tree.
    return records_.back().get();
}

// Hands ownership to the caller, or returns null for a record not in the list. The lookups drop
// the address first; the tree item itself stays, still carrying it, until the next ClearItems or
// Rebuild.
std::unique_ptr<CWorkspaceObject> CNavTree::RemoveObject(CWorkspaceObject* record)
{
    items_.remove(record);
    keptExpanded_.removeAll(record);
    if (lastFound_ == record) {
        lastFound_ = nullptr;
    }
    const auto it =
        std::find_if(records_.begin(), records_.end(), [record](const auto& r) { return r.get() == record; });
    if (it == records_.end()) {
        return nullptr;
    }
    std::unique_ptr<CWorkspaceObject> taken = std::move(*it);
    records_.erase(it);
    return taken;
}

int CNavTree::FindObjectPosition(const CWorkspaceObject* record) const
{
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].get() == record) {
            return int(i);
        }
    }
    return -1;
}

CWorkspaceObject* CNavTree::FindByName(const QString& name) const
{
    for (const auto& record : records_) {
        if (record->name.compare(name, Qt::CaseInsensitive) == 0) {
            return record.get();
        }
    }
    return nullptr;
}

CWorkspaceObject* CNavTree::FindByCommand(int command) const
{
    for (const auto& record : records_) {
        if (record->command == command) {
            return record.get();
        }
    }
    return nullptr;
}

bool CNavTree::HasChildNamed(const CWorkspaceObject* parent, const QString& name, void* context) const
{
    const int start = FindObjectPosition(parent);
    if (start < 0) {
        return false;
    }
    // The search can start at the parent because its descendants come later in the list.
    for (std::size_t i = std::size_t(start); i < records_.size(); ++i) {
        const CWorkspaceObject* record = records_[i].get();
        // Children and grandchildren count, nothing deeper: in A > B > C > D, a search under A
        // considers B and C but not D.
        const bool under = record->parent == parent || (record->parent != nullptr && record->parent->parent == parent);
        if (under && record->name.compare(name, Qt::CaseInsensitive) == 0 && AcceptChild(record, context)) {
            return true;
        }
    }
    return false;
}

// Gives null for an item without a record too, such as the placeholder of CConfigurationTree.
CWorkspaceObject* CNavTree::RecordOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? static_cast<CWorkspaceObject*>(item->data(0, kRecordRole).value<void*>()) : nullptr;
}

QIcon CNavTree::ImageIcon(int) const
{
    return {};
}

QList<const CWorkspaceObject*> CNavTree::CollectExpanded() const
{
    QList<const CWorkspaceObject*> expanded;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // A collapsed item ends the descent, so expanded items beneath it are not remembered.
        if (!item->isExpanded()) {
            return;
        }
        if (const CWorkspaceObject* record = RecordOf(item)) {
            expanded.append(record);
        }
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i));
        }
    };
    for (int i = 0; i < topLevelItemCount(); ++i) {
        walk(topLevelItem(i));
    }
    return expanded;
}

void CNavTree::ClearItems()
{
    // A second clear in a row must not replace the remembered expansion with an empty list.
    if (!items_.isEmpty()) {
        keptExpanded_ = CollectExpanded();
    }
    clear();
    items_.clear();
}

void CNavTree::Rebuild()
{
    setUpdatesEnabled(false);
    // Taken before ClearItems deletes the items. If the tree was already cleared, the state saved
    // at that time is used instead.
    const QList<const CWorkspaceObject*> expanded = items_.isEmpty() ? keptExpanded_ : CollectExpanded();
    ClearItems();
    keptExpanded_.clear();
    QTreeWidgetItem* lastTop = nullptr;
    for (const auto& owned : records_) {
        CWorkspaceObject* record = owned.get();
        if (!ShouldShow(record)) {
            continue;
        }
        // The parent's item exists only if the parent was shown and came earlier in the list;
        // otherwise the record lands at the top level.
        QTreeWidgetItem* parentItem = record->parent != nullptr ? items_.value(record->parent) : nullptr;
        auto* item = new QTreeWidgetItem(QStringList{record->name});
        item->setIcon(0, ImageIcon(record->image));
        item->setData(0, kRecordRole, QVariant::fromValue(static_cast<void*>(record)));
        if (parentItem != nullptr) {
            parentItem->addChild(item);
        } else {
            addTopLevelItem(item);
            if (record->parent == nullptr) {
                lastTop = item;
            }
        }
        items_.insert(record, item);
        // The hook runs once the item is in both tree and map, so it can use either.
        OnItemInserted(record, item);
    }
    if (lastTop != nullptr) {
        lastTop->setExpanded(false);
    }
    // Done after all items are in place, since each needs its children to expand. Every item is
    // set explicitly, so a record not remembered as expanded ends up collapsed.
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        it.value()->setExpanded(expanded.contains(it.key()));
    }
    setUpdatesEnabled(true);
}

void CNavTree::UpdateObject(int command)
{
    CWorkspaceObject* record = FindByCommand(command);
    if (record == nullptr) {
        return;
    }
    const bool shown = ShouldShow(record);
    // Only a visible record that stays visible is updated in place, and only its text; appearing
    // or disappearing takes a full rebuild.
    if (QTreeWidgetItem* item = items_.value(record)) {
        if (shown) {
            item->setText(0, record->name);
        } else {
            Rebuild();
        }
    } else if (shown) {
        Rebuild();
    }
}

CWorkspaceObject* CNavTree::FindAndSelect(const QString& text)
{
    std::size_t start = 0;
    // Repeating a search moves on to the next record of that name: after a hit at position 3 it
    // resumes at 4. It does not wrap around to the start.
    if (lastFound_ != nullptr && lastFound_->name.compare(text, Qt::CaseInsensitive) == 0) {
        start = std::size_t(FindObjectPosition(lastFound_) + 1);
    }
    for (std::size_t i = start; i < records_.size(); ++i) {
        CWorkspaceObject* record = records_[i].get();
        if (record->name.compare(text, Qt::CaseInsensitive) != 0) {
            continue;
        }
        lastFound_ = record;
        // A record that is currently not shown has no item; it is still returned, but the
        // selection does not move.
        if (QTreeWidgetItem* item = items_.value(record)) {
            setCurrentItem(item);
            scrollToItem(item);
        }
        return record;
    }
    return nullptr;
}

void CConfigurationTree::Rebuild()
{
    // An unset callback counts as no project loaded.
    if (projectLoaded_ && projectLoaded_()) {
        CNavTree::Rebuild();
        return;
    }
    // ClearItems saves the expansion, which the base Rebuild restores once a project is loaded.
    // The placeholder is not entered in items_, so repeated calls here leave the saved state
    // intact.
    ClearItems();
    addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(kNotLoaded)}));
}

}  // namespace jov::mfcext::mvc
