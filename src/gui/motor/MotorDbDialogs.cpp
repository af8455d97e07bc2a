/*
 * Provides the dialogs that manage the motor databases and pick a motor from them. Both load the
 * files into the shared MotorDatabase and mirror its user and default lists in a MotorDBTree,
 * whose records carry names and kinds but no motor data. Every action therefore goes from a tree
 * node back to the lists by name, so tree and lists must be kept in step. Managing deletes,
 * imports and exports by check boxes; selecting checks one motor against the drive, applies it and
 * then updates the commutation. Loading must come before syncing the tree, and syncing before
 * rebuilding it.
 */
#include "gui/motor/MotorDbDialogs.h"

#include "app/controls/CComboCompletion.h"
#include "framework/CJOVApp.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/MotorDbRecords.h"
#include "persist/motordb/ManufacturerMerge.h"
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/MotorDbPaths.h"
#include "persist/motordb/SearchTrie.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

namespace db = persist::motordb::motordbio;
using mfcext::mvc::CWorkspaceObject;
using persist::motordb::MotorDatabase;

const QString kUserDatabaseName = QStringLiteral("User Database");
const QString kDefaultDatabaseName = QStringLiteral("Default Database");

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Matches the exact name, case included, unlike MotorDBTree::Child. The result points into the
// vector, so it is good only until that list is next changed; null means no match.
db::MotorManufacturer* FindManufacturer(std::vector<db::MotorManufacturer>& list, const std::string& name)
{
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const db::MotorManufacturer& m) { return m.name == name; });
    return found != list.end() ? &*found : nullptr;
}

bool IsChecked(const QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}

}  // namespace

// --- the tree

MotorDBTree::MotorDBTree(bool checkBoxes, QWidget* parent) : CNavTree(parent), checkBoxes_(checkBoxes)
{
    setProperty("controlId", kControlId);
    setHeaderHidden(true);
    userRoot_ = AddWorkspaceObject(kUserDatabaseName, nullptr, nullptr, 0, kDatabase);
    defaultRoot_ = AddWorkspaceObject(kDefaultDatabaseName, nullptr, nullptr, 0, kDatabase);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnItemChanged(item); });
}

// The kind of a node is kept in its command field. Null gives -1, which matches no kind, so
// callers can pass the result of a failed search straight in.
int MotorDBTree::KindOf(const CWorkspaceObject* record)
{
    return record != nullptr ? record->command : -1;
}

// Returns the live list of the shared database, not a copy: changes made through it are changes to
// the database.
std::vector<db::MotorManufacturer>& MotorDBTree::List(int which)
{
    auto& database = MotorDatabase::Instance();
    return which == kUser ? database.GetUserList() : database.GetDefaultList();
}

CWorkspaceObject* MotorDBTree::DatabaseNode(int which) const
{
    return which == kUser ? userRoot_ : defaultRoot_;
}

QTreeWidgetItem* MotorDBTree::DatabaseItem(int which) const
{
    return ItemOf(DatabaseNode(which));
}

// Climbs to the topmost record and compares that with the default root. A motor under a
// manufacturer takes two steps up; a root takes none. Whatever does not end at the default root,
// null included, counts as the user database.
int MotorDBTree::WhichOf(const CWorkspaceObject* record) const
{
    while (record != nullptr && record->parent != nullptr)
        record = record->parent;
    return record == defaultRoot_ ? kDefault : kUser;
}

// Looks through all records for a direct child of the owner with the given kind and name, ignoring
// case. The kind is part of the match, so a manufacturer and a motor of the same name are not
// mixed up.
CWorkspaceObject* MotorDBTree::Child(CWorkspaceObject* owner, const QString& name, int kind) const
{
    for (const auto& record : Records()) {
        if (record->parent == owner && KindOf(record.get()) == kind &&
            persist::motordb::NamesEqualNoCase(record->name.toStdString(), name.toStdString()))
            return record.get();
    }
    return nullptr;
}

// Adds what the list has and the tree lacks, and removes nothing. It can thus run again after an
// import without doubling nodes: with 3 motors shown and 5 in the list, 2 are added. Deletions
// have to go through RemoveObject.
void MotorDBTree::SyncDatabase(int which)
{
    CWorkspaceObject* root = DatabaseNode(which);
    for (const db::MotorManufacturer& manufacturer : List(which)) {
        CWorkspaceObject* shown = Child(root, FromUtf8(manufacturer.name), kManufacturer);
        if (shown == nullptr)
            shown = AddWorkspaceObject(FromUtf8(manufacturer.name), root, nullptr, 0, kManufacturer);
        for (const db::MotorEntry& motor : manufacturer.motors) {
            if (Child(shown, FromUtf8(motor.name), kMotor) == nullptr)
                AddWorkspaceObject(FromUtf8(motor.name), shown, nullptr, 0, kMotor);
        }
    }
}

void MotorDBTree::SyncAll()
{
    SyncDatabase(kDefault);
    SyncDatabase(kUser);
}

// Takes a node out of the tree only; the caller removes the matching database entry. An unknown
// name is ignored.
void MotorDBTree::RemoveObject(CWorkspaceObject* owner, const QString& name, int kind)
{
    CWorkspaceObject* record = Child(owner, name, kind);
    if (record == nullptr)
        return;
    if (kind == kManufacturer) {
        // Motors go before their manufacturer, so no record is left with a parent that is gone.
        // The search starts afresh after each removal because removing a record changes the
        // collection being walked.
        while (CWorkspaceObject* motor = [&]() -> CWorkspaceObject* {
            for (const auto& r : Records()) {
                if (r->parent == record)
                    return r.get();
            }
            return nullptr;
        }()) {
            // The item is deleted while its record still exists, since ItemOf finds it through the
            // record. Deleting a QTreeWidgetItem also takes it out of its widget.
            delete ItemOf(motor);
            CNavTree::RemoveObject(motor);
        }
    }
    delete ItemOf(record);
    CNavTree::RemoveObject(record);
}

void MotorDBTree::OnItemInserted(CWorkspaceObject*, QTreeWidgetItem* item)
{
    if (!checkBoxes_)
        return;
    // Setting the flags and the check state would emit itemChanged and run OnItemChanged, which
    // clears the marks of all parents for an unchecked item. The former blocking state is put
    // back, so a caller that had already blocked signals keeps them blocked.
    const bool quiet = blockSignals(true);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    blockSignals(quiet);
}

// Spreads a changed check mark down to all descendants and, if it was cleared, clears all
// ancestors. With 3 motors checked under a checked manufacturer, unchecking one leaves 2 checked
// and the manufacturer and database unchecked, so deleting then takes those 2 motors and not the
// manufacturer. Checking the last open motor does not check its manufacturer.
void MotorDBTree::OnItemChanged(QTreeWidgetItem* item)
{
    if (!checkBoxes_ || propagating_)
        return;
    // Each setCheckState below emits itemChanged again; the flag makes those nested calls return
    // at once. Without it, clearing a parent would spread down and clear the siblings as well.
    propagating_ = true;
    const Qt::CheckState state = item->checkState(0);
    // A stack in place of recursion: each item taken off it marks its children and pushes them,
    // until the leaves are reached.
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* next = pending.back();
        pending.pop_back();
        for (int i = 0; i < next->childCount(); ++i) {
            next->child(i)->setCheckState(0, state);
            pending.push_back(next->child(i));
        }
    }
    if (state == Qt::Checked) {
        item->setExpanded(true);
    } else {
        for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
            up->setCheckState(0, Qt::Unchecked);
    }
    propagating_ = false;
}

// --- the files

void MotorDbFiles::Load() const
{
    // The user file is loaded and its damage reported before the defaults are read. An empty path
    // skips that database, and a default file that does not exist is passed over without a
    // message.
    auto& database = MotorDatabase::Instance();
    if (!user.isEmpty()) {
        database.Load(user.toStdString(), false);
        if (database.IsDamaged())
            mfcext::mvc::FormMessageBox(
                QStringLiteral("%1\n\nThe user database is shown empty; the file is left as it is.")
                    .arg(FromUtf8(database.GetDamage())),
                QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("Motor Database"));
    }
    if (!defaults.isEmpty() && QFileInfo::exists(defaults))
        database.Load(defaults.toStdString(), true);
}

// Returns true at once for an undamaged database. Otherwise the user has to agree and the backup
// copy has to succeed; a refusal or a failed copy gives false, and the caller must then leave the
// file alone. The action text begins the sentence in the question, as in "Importing replaces this
// file".
bool MayReplaceDamagedDatabase(const QString& action)
{
    auto& database = MotorDatabase::Instance();
    if (!database.IsDamaged())
        return true;
    const QString file = FromUtf8(database.GetPath());
    if (mfcext::mvc::FormMessageBox(QStringLiteral("%1\n\n%2 replaces this file with a new motor database. A copy of "
                                                   "the damaged file is kept beside it (\"%3.bak\").\n\nDo you "
                                                   "want to replace the damaged motor database?")
                                        .arg(FromUtf8(database.GetDamage()), action, QFileInfo(file).fileName()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                    QStringLiteral("Motor Database")) != QMessageBox::Yes)
        return false;
    // An empty result means that no copy was made. Going on would then lose the only remaining
    // data, so the replacement is called off.
    if (database.KeepDamagedCopy().empty()) {
        mfcext::mvc::FormMessageBox(
            QStringLiteral("%1\nThe motor database was not replaced.").arg(FromUtf8(database.GetLastError())),
            QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Motor Database"));
        return false;
    }
    return true;
}

// --- management

CManageDB::CManageDB(const MotorDbFiles& files, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Manage Database"));
    auto* layout = new QVBoxLayout(this);
    tree_ = new MotorDBTree(true, this);
    layout->addWidget(tree_);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, QString> rows[] = {{IdDelete, QStringLiteral("Delete")},
                                            {IdImport, QStringLiteral("Import")},
                                            {IdExport, QStringLiteral("Export")}};
    buttons->addStretch(1);
    for (const auto& [id, text] : rows) {
        auto* button = new QPushButton(text, this);
        button->setProperty("controlId", id);
        // Push buttons in a dialog are auto-default in Qt, so Enter could otherwise set off
        // Delete.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // The id is captured by an initializer because a structured binding cannot be captured by
        // plain name in C++17.
        connect(button, &QPushButton::clicked, this, [this, id = id] {
            if (id == IdDelete)
                OnDelete();
            else if (id == IdImport)
                OnImport();
            else
                OnExport();
        });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    resize(420, 560);

    files.Load();
    tree_->SyncAll();
    tree_->Rebuild();
}

// A chooseFile_ function, if set, replaces the file dialogs. An empty result means that the user
// cancelled.
QString CManageDB::ChooseFile(bool forExport)
{
    if (chooseFile_)
        return chooseFile_(forExport);
    // The dialog's own overwrite question is turned off because OnExport asks it, whichever way
    // the path was chosen.
    if (forExport)
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QString(),
                                            QStringLiteral("Database File to export to (*.xml)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QString(),
                                        QStringLiteral("Database File to import from (*.xml)"));
}

void CManageDB::OnDelete()
{
    if (mfcext::mvc::FormMessageBox(QStringLiteral("You are about to delete motors/manufacturers from the motor "
                                                   "database.\n\nAre you sure you want to continue?"),
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning) != QMessageBox::Ok)
        return;
    DeleteChecked();
    if (!MotorDatabase::Instance().Save())
        mfcext::mvc::FormMessageBox(QStringLiteral("Could not write to motor database file.\n%1")
                                        .arg(FromUtf8(MotorDatabase::Instance().GetLastError())),
                                    QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("XML: Write Error"));
    // Rebuilt even after a failed save, since DeleteChecked has already taken the records out.
    tree_->Rebuild();
}

// Deletes from the user database alone; marks under the default database have no effect here. The
// work is done in two passes, first reading all marks and then removing, and it changes only
// memory and tree: saving is up to the caller.
void CManageDB::DeleteChecked()
{
    auto& database = MotorDatabase::Instance();
    QTreeWidgetItem* root = tree_->DatabaseItem(MotorDBTree::kUser);
    if (root == nullptr)
        return;
    CWorkspaceObject* userRoot = tree_->DatabaseNode(MotorDBTree::kUser);
    // The items go as their records do; collect the names first.
    std::vector<std::pair<QString, bool>> manufacturers;
    // Runs parallel to manufacturers: entry i holds the checked motors of manufacturer i, so both
    // must grow together, even when no motor is checked.
    std::vector<std::vector<QString>> checkedMotors;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        manufacturers.emplace_back(item->text(0), IsChecked(item));
        checkedMotors.emplace_back();
        for (int j = 0; j < item->childCount(); ++j) {
            if (IsChecked(item->child(j)))
                checkedMotors.back().push_back(item->child(j)->text(0));
        }
    }
    for (std::size_t i = 0; i < manufacturers.size(); ++i) {
        const auto& [name, checked] = manufacturers[i];
        if (checked) {
            // A checked manufacturer goes as a whole, so its motors need no removal of their own
            // and the round ends here.
            database.RemoveManufacturer(name.toStdString());
            tree_->RemoveObject(userRoot, name, MotorDBTree::kManufacturer);
            continue;
        }
        // Looked up anew in each round, as an earlier RemoveManufacturer may have shifted the
        // elements of the list. An unchecked manufacturer stays, even if all its motors are
        // removed one by one.
        db::MotorManufacturer* manufacturer = FindManufacturer(database.GetUserList(), name.toStdString());
        CWorkspaceObject* shown = nullptr;
        for (const auto& record : tree_->Records()) {
            if (record->parent == userRoot && record->name == name)
                shown = record.get();
        }
        // The list entry and the tree node are removed side by side; leaving out either would let
        // the two drift apart.
        for (const QString& motor : checkedMotors[i]) {
            if (manufacturer != nullptr)
                MotorDatabase::RemoveMotor(*manufacturer, motor.toStdString());
            tree_->RemoveObject(shown, motor, MotorDBTree::kMotor);
        }
    }
}

void CManageDB::OnImport()
{
    const QString path = ChooseFile(false);
    if (path.isEmpty())
        return;
    auto& database = MotorDatabase::Instance();
    // Asked after a file was chosen, so that cancelling the file dialog raises no question, but
    // before Import changes anything.
    if (!MayReplaceDamagedDatabase(QStringLiteral("Importing")))
        return;
    if (database.Import(path.toStdString())) {
        tree_->SyncAll();
        tree_->Rebuild();
        return;
    }
    mfcext::mvc::FormMessageBox(
        QStringLiteral("Could not import the motor database file.\n%1").arg(FromUtf8(database.GetLastError())),
        QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("XML: Import Error"));
}

// Builds copies, so the caller may merge and move them without touching the live lists. Only the
// marks on motors count: a manufacturer is included when at least one of its motors is checked,
// whatever its own mark. With 2 of 5 motors checked, the copy holds the manufacturer's name and
// those 2.
std::vector<db::MotorManufacturer> CManageDB::ExportChecked(int which) const
{
    std::vector<db::MotorManufacturer> out;
    QTreeWidgetItem* root = tree_->DatabaseItem(which);
    if (root == nullptr)
        return out;
    auto& list = MotorDBTree::List(which);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        db::MotorManufacturer* manufacturer = FindManufacturer(list, item->text(0).toStdString());
        if (manufacturer == nullptr)
            continue;
        db::MotorManufacturer copy{manufacturer->name, {}};
        for (int j = 0; j < item->childCount(); ++j) {
            if (!IsChecked(item->child(j)))
                continue;
            const std::string name = item->child(j)->text(0).toStdString();
            const auto motor = std::find_if(manufacturer->motors.begin(), manufacturer->motors.end(),
                                            [&](const db::MotorEntry& e) { return e.name == name; });
            if (motor != manufacturer->motors.end())
                copy.motors.push_back(*motor);
        }
        // A manufacturer without checked motors is dropped, so that the export has no empty
        // entries.
        if (!copy.motors.empty())
            out.push_back(std::move(copy));
    }
    return out;
}

void CManageDB::OnExport()
{
    const QString path = ChooseFile(true);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        mfcext::mvc::FormMessageBox(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, QStringLiteral("Export")) != QMessageBox::Yes)
        return;
    std::vector<db::MotorManufacturer> chosen = ExportChecked(MotorDBTree::kUser);
    // Checked entries of the default database are merged into those of the user database, so a
    // manufacturer present in both is handed to the merge instead of being simply appended. The
    // merged list in chosen is what gets written.
    persist::motordb::MergeManufacturerLists(ExportChecked(MotorDBTree::kDefault), chosen);
    auto* writer = persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance();
    // The library writes a temporary file and renames it: a failed export leaves any old file.
    if (!writer->WriteMotorDB(std::move(chosen), path.toStdString()))
        mfcext::mvc::FormMessageBox(QStringLiteral("Could not write the motor database file %1.\n%2")
                                        .arg(path, FromUtf8(writer->GetLastError())),
                                    QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("XML: Write Error"));
}

// --- selection

CSearchSelectDBData::CSearchSelectDBData(mfcext::mvc::IFormSession& session, const MotorDbFiles& files, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setWindowTitle(QStringLiteral("Motor Database Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Search String:"), this));
    search_ = new MDBComboCompletion(this);
    search_->setProperty("controlId", int(IdSearch));
    search_->setEditable(true);
    search_->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(search_);
    auto* findRow = new QHBoxLayout;
    auto* findNext = new QPushButton(QStringLiteral("Find Next"), this);
    findNext->setProperty("controlId", int(IdFindNext));
    // Enter in the dialog searches. Select is taken out of the auto-default buttons below, so that
    // Enter does not change the drive's motor.
    findNext->setDefault(true);
    findRow->addStretch(1);
    findRow->addWidget(findNext);
    layout->addLayout(findRow);
    tree_ = new MotorDBTree(false, this);
    layout->addWidget(tree_);
    auto* selectRow = new QHBoxLayout;
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setProperty("controlId", int(IdSelect));
    select->setAutoDefault(false);
    selectRow->addStretch(1);
    selectRow->addWidget(select);
    layout->addLayout(selectRow);
    resize(420, 600);

    connect(findNext, &QPushButton::clicked, this, &CSearchSelectDBData::OnFindNext);
    connect(select, &QPushButton::clicked, this, &CSearchSelectDBData::OnSelect);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const CWorkspaceObject* record = mfcext::mvc::CNavTree::RecordOf(item);
        // Clicking a manufacturer or a database clears the choice, so Select cannot apply a motor
        // chosen earlier that is no longer the highlighted one.
        SetCurrent(MotorDBTree::KindOf(record) == MotorDBTree::kMotor ? record : nullptr);
    });

    files.Load();
    tree_->SyncAll();
    tree_->Rebuild();
    // Runs after the files are loaded, because the words are taken from the lists.
    BuildSearchTrie();
}

// Defined here, where SearchTrie is a complete type, as deleting it through unique_ptr requires.
CSearchSelectDBData::~CSearchSelectDBData() = default;

// Puts the manufacturer and motor names of both databases into one trie for the completion of the
// search box. The box gets a plain pointer; the dialog keeps ownership, so the trie must not be
// replaced while the box still uses it.
void CSearchSelectDBData::BuildSearchTrie()
{
    if (trie_ == nullptr)
        trie_ = std::make_unique<persist::motordb::SearchTrie>();
    for (int which : {MotorDBTree::kUser, MotorDBTree::kDefault}) {
        for (const db::MotorManufacturer& manufacturer : MotorDBTree::List(which)) {
            trie_->AddWord(manufacturer.name);
            for (const db::MotorEntry& motor : manufacturer.motors)
                trie_->AddWord(motor.name);
        }
    }
    search_->SetSearchTrie(trie_.get());
}

// The record belongs to the tree and is only pointed to here. Callers pass a motor or null, which
// OnSelect relies on.
void CSearchSelectDBData::SetCurrent(const CWorkspaceObject* record)
{
    current_ = record;
}

// Leaves the search itself to the tree. A hit on a manufacturer is highlighted but is no choice to
// apply; with no hit the highlight is removed and the choice cleared.
void CSearchSelectDBData::OnFindNext()
{
    const CWorkspaceObject* found = tree_->FindAndSelect(search_->currentText().trimmed());
    if (found == nullptr)
        tree_->setCurrentItem(nullptr);
    SetCurrent(MotorDBTree::KindOf(found) == MotorDBTree::kMotor ? found : nullptr);
}

// Carries the chosen motor from the tree to the drive. Each early return leaves the dialog open
// with the choice kept, so the user can pick another motor; only a completed application closes
// it.
void CSearchSelectDBData::OnSelect()
{
    if (current_ == nullptr || current_->parent == nullptr)
        return;
    // The database is found from the record's root, since both may hold a manufacturer of the same
    // name. The motor data is then taken from that list, as the tree holds names only.
    db::MotorManufacturer* manufacturer =
        FindManufacturer(MotorDBTree::List(tree_->WhichOf(current_)), current_->parent->name.toStdString());
    if (manufacturer == nullptr)
        return;
    const std::string name = current_->name.toStdString();
    const auto entry = std::find_if(manufacturer->motors.begin(), manufacturer->motors.end(),
                                    [&](const db::MotorEntry& e) { return e.name == name; });
    if (entry == manufacturer->motors.end())
        return;
    MotorRecordApplier applier(session_);
    // A value the drive would refuse is refused here, as it would be when typed on the form.
    if (const QString refused = applier.RefusedValue(*entry); !refused.isEmpty()) {
        mfcext::mvc::FormMessageBox(refused, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Select Motor"));
        return;
    }
    // A false result is reported as a feedback mismatch, and neither the commutation update nor
    // the signal follows.
    if (!applier.Apply(manufacturer->name, *entry)) {
        mfcext::mvc::FormMessageBox(QStringLiteral("The firmware feedback is incompatible with the selected motor."),
                                    QMessageBox::Ok, QMessageBox::NoIcon, QStringLiteral("Incompatible Feedback"));
        return;
    }
    // Comes after Apply, so that it works with the new motor, and before the signal, so that
    // listeners find the commutation already updated.
    UpdateDriveCommutation(session_.GetDriveController(), *session_.GetDriveModel1());
    Q_EMIT motorSelected();
    accept();
}

// --- the command

void RunManageMotorDatabase(mfcext::mvc::CJOVApp& app, QWidget* parent)
{
    QString path = app.GetAppConfig().MotorDbPath().trimmed();
    if (path.isEmpty()) {
        // A save dialog lets the user name a file that does not exist yet. The overwrite question
        // is off because choosing an existing file here opens it as the database and does not
        // replace it.
        path = QFileDialog::getSaveFileName(parent, QStringLiteral("Motor Database File"), app.GetCommonMotorDbPath(),
                                            QStringLiteral("Motor Database File (*.xml)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return;
        // Remembered before the dialog opens, so the next call skips the question, whatever is
        // done in the dialog.
        app.GetAppConfig().SetMotorDbPath(path);
    }
    MotorDbFiles files;
    files.user = path;
    files.defaults = QString::fromStdString(persist::motordb::DefaultDatabasePath());
    CManageDB dialog(files, parent);
    dialog.exec();
}

}  // namespace jov::setup::qor
