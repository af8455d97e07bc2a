#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

namespace jov::mfcext::mvc {

// One potential item of a navigation tree: its text, its parent record (null at the top), an
// opaque pointer the derived tree uses as it likes (never freed here), a command and an image.
struct CWorkspaceObject {
    QString name;
    CWorkspaceObject* parent = nullptr;
    void* data = nullptr;
    int image = 0;
    int command = -1;
};

// A tree control built from a flat, ordered list of workspace records, each naming its parent.
// Rebuild recreates the items from the list, asking the derived tree for each record whether it
// is shown (and under which text), and keeps expanded the items whose records were expanded.
// The tree owns its records.
class CNavTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CNavTree(QWidget* parent = nullptr);
    ~CNavTree() override;

    CWorkspaceObject* AddWorkspaceObject(const QString& name, CWorkspaceObject* parent, void* data, int image,
                                         int command);
    // Takes the record out of the list and the item map; the caller deletes its item first and
    // owns the record afterwards.
    std::unique_ptr<CWorkspaceObject> RemoveObject(CWorkspaceObject* record);
    int FindObjectPosition(const CWorkspaceObject* record) const;
    // The first record of that name, regardless of case.
    CWorkspaceObject* FindByName(const QString& name) const;
    // The first record that carries the command.
    CWorkspaceObject* FindByCommand(int command) const;
    // A child or grandchild of the parent with that name (regardless of case) that AcceptChild takes.
    bool HasChildNamed(const CWorkspaceObject* parent, const QString& name, void* context) const;
    const std::vector<std::unique_ptr<CWorkspaceObject>>& Records() const { return records_; }

    virtual void Rebuild();
    // Re-asks ShouldShow for the record of the command: a shown record with an item gets its
    // (possibly new) text; a change between shown and hidden rebuilds the tree.
    void UpdateObject(int command);
    // Steps through the records of that name in list order; null after the last.
    CWorkspaceObject* FindAndSelect(const QString& text);

    QTreeWidgetItem* ItemOf(const CWorkspaceObject* record) const { return items_.value(record); }
    static CWorkspaceObject* RecordOf(const QTreeWidgetItem* item);
    void MapItem(CWorkspaceObject* record, QTreeWidgetItem* item) { items_.insert(record, item); }
    // The icon of an image index; none in the base.
    virtual QIcon ImageIcon(int image) const;

protected:
    virtual bool AcceptChild(const CWorkspaceObject*, void*) const { return true; }
    virtual void OnItemInserted(CWorkspaceObject*, QTreeWidgetItem*) {}
    // Whether the record gets an item; it may rewrite the record's name.
    virtual bool ShouldShow(CWorkspaceObject*) { return true; }
    // Removes every item; the records expanded then are expanded again by the next Rebuild, so
    // that a spell without items (no project while a drive is uploaded) does not collapse the tree.
    void ClearItems();

private:
    QList<const CWorkspaceObject*> CollectExpanded() const;

    std::vector<std::unique_ptr<CWorkspaceObject>> records_;
    QHash<const CWorkspaceObject*, QTreeWidgetItem*> items_;
    CWorkspaceObject* lastFound_ = nullptr;
    QList<const CWorkspaceObject*> keptExpanded_;
};

// A navigation tree that shows only "Project is not loaded" while there is no project (the probe
// answers false): no session, a session without a project, or a drive in its boot loader.
class CConfigurationTree : public CNavTree {
    Q_OBJECT
public:
    static constexpr const char* kNotLoaded = "Project is not loaded";

    explicit CConfigurationTree(QWidget* parent = nullptr) : CNavTree(parent) {}
    void SetProjectProbe(std::function<bool()> probe) { projectLoaded_ = std::move(probe); }
    void Rebuild() override;

private:
    std::function<bool()> projectLoaded_;
};

}  // namespace jov::mfcext::mvc
