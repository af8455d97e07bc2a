// The project-template dialog over a template list: the tree its keys make, the path checked by
// default and by a click, the pairs OK hands on, and a missing or damaged list.

#include "app/controls/CTreeCtrlCheckBoxEx.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "gui/project/COpenTemplateDlg.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/ProtocolVersions.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using Pairs = motion::persist::TemplateSelection;

// The macro has to expand to a string literal, since the compiler joins it to the file name. Tests
// that expect fixed names and positions read this list; the ones that build the dialog without a
// path depend on the list beside the program instead.
const QString kFixture = QStringLiteral(QOR_TEMPLATE_FIXTURES "/templates.json");

// Goes one level down and keeps the tree's order, so a comparison with a list of names also checks
// the order. The parent must not be null.
QStringList Texts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

QStringList TopTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// Members initialise in declaration order, so the QApplication exists before the recorder and
// before a test body builds its first widget. GoogleTest makes a new fixture object for each test,
// so message boxes recorded by one test don't count in the next.
class TemplateDialog : public ::testing::Test {
protected:
    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp app;
};

TEST_F(TemplateDialog, ShowsFamiliesModelsAndTheirFeedbackKinds)
{
    COpenTemplateDlg dialog(kFixture, nullptr);
    EXPECT_TRUE(dialog.LoadError().isEmpty()) << dialog.LoadError().toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Project File"));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "not resizable: no resize handle under it";
    auto* tree = FindControl<CTreeCtrlCheckBoxEx>(&dialog, COpenTemplateDlg::IdTree);
    // An assertion that ends the test, because the checks below read through this pointer.
    ASSERT_EQ(tree, dialog.Tree());
    // This order fixes the indices used below and in the click tests: 0 is EM, 1 is IPM, 2 is LM.
    EXPECT_EQ(TopTexts(tree), (QStringList{"EM", "IPM", "LM"})) << "\"Common\" is no template";
    const QTreeWidgetItem* em = tree->topLevelItem(0);
    EXPECT_EQ(Texts(em), (QStringList{"EM-100", "EM-200"}));
    for (int i = 0; i < em->childCount(); ++i)
        EXPECT_EQ(Texts(em->child(i)), (QStringList{"Incremental, BiSS", "Incremental, EnDat 2.2"}));
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->childCount(), 0) << "IPM motors have no feedback choice";
    // The last kind, at child index 3, is the one the click tests pick.
    EXPECT_EQ(Texts(tree->topLevelItem(2)->child(0)), (QStringList{"Incremental, BiSS", "Incremental, EnDat 2.2",
                                                                   "Incremental, Tamagawa/Nikon", "Incremental, SSI"}));
}

// No box is touched before OK. The result is a chain from the root down, in which the second name
// of a pair is the first of the next: the empty root leads to EM, EM to EM-100, and EM-100 to its
// first feedback kind.
TEST_F(TemplateDialog, OkHandsOnTheDefaultPath)
{
    COpenTemplateDlg dialog(kFixture, nullptr);
    qortest::ShowActive(dialog);
    FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Selection(), (Pairs{{"", "EM"}, {"EM", "EM-100"}, {"EM-100", "Incremental, BiSS"}}));
}

TEST_F(TemplateDialog, AClickOnACheckBoxChoosesThatPath)
{
    COpenTemplateDlg dialog(kFixture, nullptr);
    qortest::ShowActive(dialog);
    CTreeCtrlCheckBoxEx* tree = dialog.Tree();
    QTreeWidgetItem* linear = tree->topLevelItem(2);
    // An item under a collapsed parent has no place in the viewport, so the tree must be expanded
    // before the rectangle of its check box is asked for.
    tree->expandAll();
    QTreeWidgetItem* ssi = linear->child(0)->child(3);
    // Item views take mouse events on their viewport, not on the tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->CheckBoxRect(ssi).center());
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(ssi), CTreeCtrlCheckBoxEx::Checked);
    // EM headed the default path; choosing a path in another family clears it.
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(tree->topLevelItem(0)), CTreeCtrlCheckBoxEx::Unchecked);
    FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->click();
    EXPECT_EQ(dialog.Selection(),
              (Pairs{{"", "LM"}, {"LM", "LM 3.5 (linear)"}, {"LM 3.5 (linear)", "Incremental, SSI"}}));

    // A cancelled dialog gives an empty selection, not the default path that OK would hand on.
    COpenTemplateDlg other(kFixture, nullptr);
    FindControl<QPushButton>(&other, COpenTemplateDlg::IdCancel)->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_TRUE(other.Selection().empty());
}

// The next new project starts from the template chosen last, not from the first of the list.
TEST_F(TemplateDialog, TheTemplateChosenLastIsCheckedNextTime)
{
    // Differs from the default path already at the family, so a remembered choice cannot be
    // confused with the default EM / EM-100.
    const Pairs chosen{{"", "LM"}, {"LM", "LM 3.5 (linear)"}, {"LM 3.5 (linear)", "Incremental, SSI"}};
    // Declared before the settings so that it is destroyed after them: QSettings may still write
    // its file when it goes away.
    QTemporaryDir folder;
    QSettings profile(folder.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
    {
        COpenTemplateDlg dialog(kFixture, nullptr, &profile);
        qortest::ShowActive(dialog);
        CTreeCtrlCheckBoxEx* tree = dialog.Tree();
        tree->expandAll();
        QTreeWidgetItem* ssi = tree->topLevelItem(2)->child(0)->child(3);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->CheckBoxRect(ssi).center());
        FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->click();
        ASSERT_EQ(dialog.Selection(), chosen);
    }
    {
        // Cancelled: the choice stays the one accepted.
        COpenTemplateDlg dialog(kFixture, nullptr, &profile);
        FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdCancel)->click();
    }
    COpenTemplateDlg dialog(kFixture, nullptr, &profile);
    qortest::ShowActive(dialog);
    // Checked before OK is pressed without a click, so the pairs below can come only from what the
    // dialog restored.
    EXPECT_EQ(CTreeCtrlCheckBoxEx::State(dialog.Tree()->topLevelItem(0)), CTreeCtrlCheckBoxEx::Unchecked);
    FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->click();
    EXPECT_EQ(dialog.Selection(), chosen);
}

TEST_F(TemplateDialog, AMissingOrDamagedListIsReported)
{
    QTemporaryDir folder;
    // The list is looked for in the executable's folder, under a fixed name. No file called QOR
    // has to exist there; the path alone decides.
    app.SetExecutablePath(folder.filePath(QStringLiteral("QOR")));
    const QString list = folder.filePath(QStringLiteral("JOV_ProjectTemplate.json"));
    EXPECT_EQ(COpenTemplateDlg::GetTemplateListPath(), list);
    EXPECT_FALSE(COpenTemplateDlg::CheckTemplateListExists());
    // Must hold before the first box is indexed: the failed check reported itself exactly once.
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("Can't not find project template - ") + list);

    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off where a value should follow, with two objects still open, so it cannot parse as
    // JSON.
    file.write("{ \"EM\": { \"EM-100\": ");
    file.close();
    // Tells only that the file is there. The damage shows up when the dialog loads the list, which
    // still constructs but with an empty tree and OK disabled.
    EXPECT_TRUE(COpenTemplateDlg::CheckTemplateListExists());
    COpenTemplateDlg dialog;
    EXPECT_TRUE(dialog.LoadError().startsWith(QStringLiteral("The project template list ") + list + " is damaged"))
        << dialog.LoadError().toStdString();
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->isEnabled());
}

// A fresh build has the program's template list beside the program: New Project finds it, and
// every template it offers, through the dialog's tree, makes a project of its drive.
TEST_F(TemplateDialog, TheListBesideTheProgramMakesAProjectOfEveryTemplate)
{
    ASSERT_TRUE(COpenTemplateDlg::CheckTemplateListExists()) << COpenTemplateDlg::GetTemplateListPath().toStdString();
    EXPECT_TRUE(app.boxes.empty());
    // Serves only to enumerate the templates. The loop opens a new dialog per model and reuses
    // these indices in it, which works because both load the same list; the comparison of the
    // second pair would expose a mismatch.
    COpenTemplateDlg listed;
    ASSERT_TRUE(listed.LoadError().isEmpty()) << listed.LoadError().toStdString();
    CTreeCtrlCheckBoxEx* tree = listed.Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    int templates = 0;
    for (int family = 0; family < tree->topLevelItemCount(); ++family) {
        const QTreeWidgetItem* familyItem = tree->topLevelItem(family);
        ASSERT_GT(familyItem->childCount(), 0) << familyItem->text(0).toStdString();
        for (int model = 0; model < familyItem->childCount(); ++model) {
            const QString modelText = familyItem->child(model)->text(0);
            SCOPED_TRACE(familyItem->text(0).toStdString() + " / " + modelText.toStdString());
            // The user checks the model's box and presses OK.
            COpenTemplateDlg dialog;
            qortest::ShowActive(dialog);
            dialog.Tree()->expandAll();
            QTreeWidgetItem* item = dialog.Tree()->topLevelItem(family)->child(model);
            if (item->childCount() > 0)
                item = item->child(0);  // a feedback kind: the whole path is checked
            QTest::mouseClick(dialog.Tree()->viewport(), Qt::LeftButton, {},
                              dialog.Tree()->CheckBoxRect(item).center());
            FindControl<QPushButton>(&dialog, COpenTemplateDlg::IdOk)->click();
            // Pair 0 is the empty root with the family and pair 1 the family with the model. A
            // third follows where a feedback kind was clicked, hence at least two.
            ASSERT_GE(dialog.Selection().size(), 2u);
            EXPECT_EQ(dialog.Selection()[1], (std::pair<std::string, std::string>{familyItem->text(0).toStdString(),
                                                                                  modelText.toStdString()}));

            // A new controller per model, so nothing loaded for the previous template can satisfy
            // the version check.
            motion::host::DriveController controller;
            ASSERT_TRUE(controller.LoadProjectTemplate(dialog.TemplateListPath().toStdString(), dialog.Selection()));
            const auto* version = controller.GetHostResources().GetConfigVersion();
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(motion::drive::config::GetProtocolVersionName(version->GetProtocolIndex()),
                      modelText.toStdString())
                << "the model names the protocol version of its drive";
            ++templates;
        }
    }
    // Keeps the test from passing on a list that offers just one model.
    EXPECT_GT(templates, 1);
}

}  // namespace
}  // namespace jov::setup::qor
