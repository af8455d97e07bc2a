#pragma once

#include "framework/navtree/CNavTree.h"
#include "persist/motordb/xml/MotorRecords.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPushButton;

namespace jov::mfcext::mvc {
class CJOVApp;
class IFormSession;
}  // namespace jov::mfcext::mvc
namespace jov::persist::motordb {
class SearchTrie;
}

namespace jov::setup::qor {

class MDBComboCompletion;

// The two motor databases as a tree: "User Database" and "Default Database", under each its
// manufacturers, under each manufacturer its motors. With check boxes, checking an item checks
// everything below it and unchecking one unchecks everything below and above it.
class MotorDBTree : public mfcext::mvc::CNavTree {
    Q_OBJECT
public:
    // Kinds of the tree's objects.
    enum Kind : int { kManufacturer = 0, kMotor = 2, kDatabase = 3 };
    enum Which : int { kUser = 0, kDefault = 1 };
    static constexpr int kControlId = 1193;

    explicit MotorDBTree(bool checkBoxes, QWidget* parent = nullptr);

    // Adds what the database lists hold and the tree does not show yet: default database first.
    void SyncAll();
    void SyncDatabase(int which);
    // Removes the first object of the kind and name (case-insensitive) under the owner, a
    // manufacturer with its motors.
    void RemoveObject(mfcext::mvc::CWorkspaceObject* owner, const QString& name, int kind);

    static int KindOf(const mfcext::mvc::CWorkspaceObject* record);
    mfcext::mvc::CWorkspaceObject* DatabaseNode(int which) const;
    QTreeWidgetItem* DatabaseItem(int which) const;
    // The database an object belongs to.
    int WhichOf(const mfcext::mvc::CWorkspaceObject* record) const;
    // The list of a database.
    static std::vector<persist::motordb::motordbio::MotorManufacturer>& List(int which);

protected:
    void OnItemInserted(mfcext::mvc::CWorkspaceObject* record, QTreeWidgetItem* item) override;

private:
    mfcext::mvc::CWorkspaceObject* Child(mfcext::mvc::CWorkspaceObject* owner, const QString& name, int kind) const;
    void OnItemChanged(QTreeWidgetItem* item);

    bool checkBoxes_;
    bool propagating_ = false;
    mfcext::mvc::CWorkspaceObject* userRoot_ = nullptr;
    mfcext::mvc::CWorkspaceObject* defaultRoot_ = nullptr;
};

// Where the two database files are: the user's database (the program's setting) and the default
// database shipped beside the program.
struct MotorDbFiles {
    QString user;
    QString defaults;
    // Loads the files: the user's replaces the user list (a file not there yet is a new, empty
    // database), the default merges into the default list when it exists. A user database that
    // could not be read is said in a box naming the file and line; it is shown empty and left
    // as it is.
    void Load() const;
};

// Before `action` (a sentence such as "Saving the motor") writes the user's database: when its
// file could not be read, asks whether to replace it, keeping a copy of the damaged file first.
// True when the database may be written.
bool MayReplaceDamagedDatabase(const QString& action);

// "Manage Database": deletes motors and manufacturers of the user database, imports a database
// file into it and exports the checked motors of both databases into a new file.
class CManageDB : public QDialog {
    Q_OBJECT
public:
    enum ControlIds : int { IdTree = 1193, IdDelete = 5, IdImport = 4, IdExport = 1175 };
    // Asks for a file: for an import (false) one that exists, for an export (true) a new one.
    using FileChooser = std::function<QString(bool forExport)>;

    CManageDB(const MotorDbFiles& files, QWidget* parent = nullptr);

    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    MotorDBTree* Tree() const { return tree_; }

    void OnDelete();
    void OnImport();
    void OnExport();

    // The checked motors of a database, by manufacturer.
    std::vector<persist::motordb::motordbio::MotorManufacturer> ExportChecked(int which) const;

private:
    void DeleteChecked();
    QString ChooseFile(bool forExport);

    MotorDBTree* tree_;
    FileChooser chooseFile_;
};

// "Motor Database Selection": finds a motor of either database by name and takes it over into
// the working drive model.
class CSearchSelectDBData : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1324;
    enum ControlIds : int { IdSearch = 4009, IdFindNext = 1, IdTree = 1193, IdSelect = 3547 };

    CSearchSelectDBData(mfcext::mvc::IFormSession& session, const MotorDbFiles& files, QWidget* parent = nullptr);
    ~CSearchSelectDBData() override;

    MotorDBTree* Tree() const { return tree_; }
    MDBComboCompletion* SearchBox() const { return search_; }
    // The motor "Select" takes over; null for none.
    const mfcext::mvc::CWorkspaceObject* CurrentMotor() const { return current_; }

    void OnFindNext();
    void OnSelect();

Q_SIGNALS:
    // A motor was taken over: the motor form refreshes itself.
    void motorSelected();

private:
    void BuildSearchTrie();
    void SetCurrent(const mfcext::mvc::CWorkspaceObject* record);

    mfcext::mvc::IFormSession& session_;
    MotorDBTree* tree_;
    MDBComboCompletion* search_;
    std::unique_ptr<persist::motordb::SearchTrie> trie_;
    const mfcext::mvc::CWorkspaceObject* current_ = nullptr;
};

// The "Manage Database" command: asks for the database file when the program has none set (and
// keeps the answer as the setting), then runs the management dialog on it and the default
// database beside the program.
void RunManageMotorDatabase(mfcext::mvc::CJOVApp& app, QWidget* parent);

}  // namespace jov::setup::qor
