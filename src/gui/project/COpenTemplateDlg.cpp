/*
 * Reads the JSON template list while the dialog is being constructed, turns its keys into a
 * check-box tree, then checks the path remembered from the last accepted run. A failed read leaves
 * its reason in loadError_, an empty tree and a disabled OK button. On OK the checked items are
 * collected from the tree, and their texts become both the new remembered path and the pairs in
 * selection_. Since the path is stored as texts, it still fits after the list is reordered, but
 * not after a key on it is renamed.
 */
#include "gui/project/COpenTemplateDlg.h"

#include "app/controls/CTreeCtrlCheckBoxEx.h"
#include "config/support/DebugLog.h"
#include "framework/CJOVApp.h"
#include "framework/AppConfig.h"
#include "framework/ControlId.h"
#include "framework/Settings.h"
#include "framework/views/FormMessageBox.h"

// The JSON reader of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <fstream>

namespace jov::setup::qor {

namespace {

using boost::property_tree::ptree;

constexpr char kCommonKey[] = "Common";
// The template chosen last, as the texts of its path: the next new project starts there.
constexpr char kLastChoiceKey[] = "Settings/NewProjectTemplate";
constexpr char kTemplateListName[] = "JOV_ProjectTemplate.json";

// The feedback kinds under every model of a family: none for "IPM", two for "EM", else all four.
std::size_t FeedbackCount(const std::string& family)
{
    if (family == "IPM") {
        return 0;
    }
    // A count of 2 means the first two entries of kTemplateFeedbackTexts, because LoadTemplateTree
    // indexes that table from 0. Reordering the table therefore changes what "EM" offers.
    return family == "EM" ? 2 : motion::persist::kTemplateFeedbackTexts.size();
}

// A null parent makes a top-level item. Qt owns the item through its parent item or the tree, so
// callers must not delete the result.
QTreeWidgetItem* AppendItem(CTreeCtrlCheckBoxEx* tree, QTreeWidgetItem* parent, const std::string& text)
{
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, QString::fromStdString(text));
    CTreeCtrlCheckBoxEx::AddCheckBox(item);
    return item;
}

}  // namespace

COpenTemplateDlg::COpenTemplateDlg(QWidget* parent) : COpenTemplateDlg(GetTemplateListPath(), parent)
{}

COpenTemplateDlg::COpenTemplateDlg(const QString& listPath, QWidget* parent, QSettings* profile)
    : QDialog(parent), listPath_(listPath), profile_(profile), tree_(new CTreeCtrlCheckBoxEx(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(QStringLiteral("New Project File"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("&Choose a template: family, model and feedback."), this);
    prompt->setBuddy(tree_);
    layout->addWidget(prompt);
    tree_->setHeaderHidden(true);
    // The template's tree is 231 x 247 dialog units: about 60 by 20 lines of text.
    const QFontMetrics metrics = tree_->fontMetrics();
    tree_->setMinimumSize(metrics.averageCharWidth() * 60, metrics.height() * 20);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons_);
    // As large as what it shows and not resizable: a window manager then draws no resize handle
    // under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mfcext::mvc::SetControlId(tree_, IdTree);
    mfcext::mvc::SetControlId(buttons_->button(QDialogButtonBox::Ok), IdOk);
    mfcext::mvc::SetControlId(buttons_->button(QDialogButtonBox::Cancel), IdCancel);
    connect(buttons_, &QDialogButtonBox::accepted, this, &COpenTemplateDlg::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &COpenTemplateDlg::reject);

    // The order matters: the tree is filled first, then its checks are set up, and the remembered
    // path is applied on top. The first family stays the current item unless CheckLastChoice finds
    // a whole path.
    if (LoadTemplateTree()) {
        tree_->InitChecks();
        tree_->setCurrentItem(tree_->topLevelItem(0));
        CheckLastChoice();
    }
    // A list that holds nothing but a "Common" key is read without error yet yields no family, so
    // the item count is tested as well.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(loadError_.isEmpty() && tree_->topLevelItemCount() > 0);
}

// Without an application object Qt's own idea of the executable is used. An executable
// /opt/app/bin/tool gives /opt/app/bin/JOV_ProjectTemplate.json.
QString COpenTemplateDlg::GetTemplateListPath()
{
    const mfcext::mvc::CJOVApp* app = mfcext::mvc::CJOVApp::Instance();
    const QString executable = app != nullptr ? app->ExecutablePath() : QCoreApplication::applicationFilePath();
    return QDir(QFileInfo(executable).absolutePath()).filePath(QLatin1String(kTemplateListName));
}

bool COpenTemplateDlg::CheckTemplateListExists()
{
    const QString path = GetTemplateListPath();
    // Tests existence alone: a file that is present but damaged passes here and is reported
    // through loadError_ when the dialog loads it.
    if (QFileInfo::exists(path)) {
        return true;
    }
    mfcext::mvc::FormMessageBox(QStringLiteral("Can't not find project template - ") + path, QMessageBox::Ok);
    return false;
}

bool COpenTemplateDlg::LoadTemplateTree()
{
    ptree templates;
    std::ifstream file(listPath_.toStdString(), std::ios::binary);
    if (!file) {
        loadError_ = QStringLiteral("The project template list %1 cannot be opened.").arg(listPath_);
        return false;
    }
    try {
        // The whole file is parsed before the first item is made, so a damaged list leaves no
        // half-filled tree.
        boost::property_tree::read_json(file, templates);
    } catch (const boost::property_tree::file_parser_error& failure) {
        loadError_ = QStringLiteral("The project template list %1 is damaged (line %2: %3).")
                         .arg(listPath_)
                         .arg(failure.line())
                         .arg(QString::fromStdString(failure.message()));
        return false;
    }
    // A property tree keeps its children in file order, so families and models appear as the list
    // has them.
    for (const auto& [family, models] : templates) {
        if (family == kCommonKey) {
            continue;
        }
        QTreeWidgetItem* familyItem = AppendItem(tree_, nullptr, family);
        const std::size_t feedbackCount = FeedbackCount(family);
        for (const auto& [model, unused] : models) {
            if (model == kCommonKey) {
                continue;
            }
            QTreeWidgetItem* modelItem = AppendItem(tree_, familyItem, model);
            for (std::size_t i = 0; i < feedbackCount; ++i) {
                AppendItem(tree_, modelItem, std::string(motion::persist::kTemplateFeedbackTexts[i]));
            }
        }
    }
    return true;
}

void COpenTemplateDlg::CheckLastChoice()
{
    // The path the user chose last (family, model, feedback), while the list still has it.
    QSettings* profile = Profile();
    const QStringList path =
        profile != nullptr ? profile->value(QLatin1String(kLastChoiceKey)).toStringList() : QStringList();
    QTreeWidgetItem* item = nullptr;
    // Goes down one level per stored text, starting among the top-level items while item is null.
    // For a stored path of family, model and feedback the loop runs three times and ends on the
    // feedback item.
    for (const QString& text : path) {
        const int count = item != nullptr ? item->childCount() : tree_->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* child = item != nullptr ? item->child(i) : tree_->topLevelItem(i);
            if (child->text(0) == text)
                next = child;
        }
        // A text the list no longer has ends the search before any check box was touched.
        if (next == nullptr)
            return;
        item = next;
    }
    // Only a whole path, down to a leaf, is taken.
    if (item == nullptr || item->childCount() != 0)
        return;
    if (CTreeCtrlCheckBoxEx::State(item) != CTreeCtrlCheckBoxEx::Checked)
        tree_->ClickCheckBox(item);
    tree_->setCurrentItem(item);
}

// The user's own settings are opened on first need and kept for later calls. Null means that
// nothing can be remembered, and both callers test for it.
QSettings* COpenTemplateDlg::Profile()
{
    if (profile_ != nullptr)
        return profile_;
    if (ownProfile_ == nullptr) {
        const mfcext::mvc::CJOVApp* app = mfcext::mvc::CJOVApp::Instance();
        const mfcext::mvc::AppConfig* config = app != nullptr ? app->FindAppConfig() : nullptr;
        if (config != nullptr)
            ownProfile_ = mfcext::mvc::UserProfile(config->Company(), config->Product());
    }
    return ownProfile_.get();
}

void COpenTemplateDlg::accept()
{
    tree_->CollectCheckedItems();
    // Keeps a second accept from appending to the pairs of the first.
    selection_.clear();
    QStringList path;
    for (QTreeWidgetItem* item : tree_->CheckedItems())
        path << item->text(0);
    // With nothing checked the choice stored earlier stays as it is.
    if (QSettings* profile = Profile(); profile != nullptr && !path.isEmpty())
        profile->setValue(QLatin1String(kLastChoiceKey), path);
    // A checked family "IPM" with a model "M1" gives ("", "IPM") and ("IPM", "M1"): a top-level
    // item has an empty parent text.
    for (QTreeWidgetItem* item : tree_->CheckedItems()) {
        const std::string text = item->text(0).toStdString();
        motion::drive::config::debugLog(text + "\n");
        const std::string parent = item->parent() != nullptr ? item->parent()->text(0).toStdString() : std::string();
        selection_.emplace_back(parent, text);
    }
    // Comes last, so that selection_ is already filled when the dialog reports that it was
    // accepted.
    QDialog::accept();
}

}  // namespace jov::setup::qor
