#pragma once

#include "files/TemplateSelection.h"

#include <QDialog>
#include <QSettings>
#include <QString>

#include <memory>

class QDialogButtonBox;

namespace jov::setup::qor {

class CTreeCtrlCheckBoxEx;

// "New Project File": the templates of the program's template list as a tree with check boxes
// (a product family, a model of it and, for most families, the kind of feedback), of which the
// user checks one path. OK hands the checked path to the project-template loader.
//
// The template list is a JSON object beside the executable; the dialog reads only its keys, two
// levels deep, and leaves out every "Common" key. The feedback kinds are the dialog's own.
class COpenTemplateDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1167;
    enum ControlIds : int { IdOk = 1, IdCancel = 2, IdTree = 4518 };

    // The program's template list.
    explicit COpenTemplateDlg(QWidget* parent = nullptr);
    // Another template list (tests, other installations); the choice is remembered in `profile`
    // when given (it must outlive the dialog), else in the user's own settings of the program.
    COpenTemplateDlg(const QString& listPath, QWidget* parent, QSettings* profile = nullptr);

    // "JOV_ProjectTemplate.json" beside the executable.
    static QString GetTemplateListPath();
    // Tells the user when the program's template list is missing; false then.
    static bool CheckTemplateListExists();

    // Empty when the list was read; else why it could not be.
    const QString& LoadError() const { return loadError_; }
    const QString& TemplateListPath() const { return listPath_; }
    // The checked path, one (parent text, item text) pair per item from the top; filled by OK.
    const motion::persist::TemplateSelection& Selection() const { return selection_; }
    CTreeCtrlCheckBoxEx* Tree() const { return tree_; }

    void accept() override;

private:
    // Checks the path chosen the last time the dialog was accepted, when the list still has it.
    void CheckLastChoice();
    // Where the choice is remembered: the profile given, else the user's own settings; null
    // without either.
    QSettings* Profile();
    bool LoadTemplateTree();

    QString listPath_;
    QSettings* profile_ = nullptr;
    std::unique_ptr<QSettings> ownProfile_;
    QString loadError_;
    motion::persist::TemplateSelection selection_;
    CTreeCtrlCheckBoxEx* tree_;
    QDialogButtonBox* buttons_;
};

}  // namespace jov::setup::qor
