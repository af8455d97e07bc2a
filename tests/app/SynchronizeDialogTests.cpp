// The download/upload question after connecting with a project open, pressed through its real
// buttons while the dialog runs modally.

#include "AppFixture.h"

#include "app/CSynchronizeDataDialog.h"
#include "framework/ControlId.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using jov::mfcext::mvc::FindControl;
using jov::setup::qor::CSynchronizeDataDialog;

// The names of everything a screen reader finds in the dialog (its accessibility tree).
QStringList AccessibleNames(QAccessibleInterface* node)
{
    QStringList names;
    if (node == nullptr)
        return names;
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        names << AccessibleNames(node->child(i));
    return names;
}

// Runs the dialog modally and clicks the button once it is shown; the dialog's result.
int RunAndClick(CSynchronizeDataDialog& dialog, int buttonId)
{
    QTimer::singleShot(0, &dialog, [&dialog, buttonId] { FindControl<QToolButton>(&dialog, buttonId)->click(); });
    return dialog.exec();
}

TEST(SynchronizeDialog, CompatibleProjectOffersDownloadAndUpload)
{
    qortest::EnsureApplication();
    struct Case {
        int button;
        int result;
        CSynchronizeDataDialog::Choice choice;
    };
    for (const Case& c :
         {Case{CSynchronizeDataDialog::IdDownload, QDialog::Accepted, CSynchronizeDataDialog::kDownload},
          Case{CSynchronizeDataDialog::IdUpload, QDialog::Accepted, CSynchronizeDataDialog::kUpload}}) {
        CSynchronizeDataDialog dialog(true, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Download/Upload Project");
        auto* download = FindControl<QToolButton>(&dialog, CSynchronizeDataDialog::IdDownload);
        ASSERT_NE(download, nullptr);
        EXPECT_EQ(download->text().remove('&'), "Download");
        EXPECT_EQ(download->toolTip(), "Click button to download the active project to the drive");
        // No warning is shown, and a screen reader finds none either.
        EXPECT_EQ(FindControl<QLabel>(&dialog, CSynchronizeDataDialog::IdIncompatible), nullptr);
        EXPECT_FALSE(
            AccessibleNames(QAccessible::queryAccessibleInterface(&dialog)).join('\n').contains("not compatible"));
        EXPECT_EQ(RunAndClick(dialog, c.button), c.result);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
    }
}

// The dialog is wide enough for its title beside a window frame's buttons and ends under its own
// buttons: a narrow window has its title cut ("Downlo... Project").
TEST(SynchronizeDialog, TheTitleFitsAndNothingIsLeftUnderTheButtons)
{
    qortest::EnsureApplication();
    for (const bool compatible : {true, false}) {
        SCOPED_TRACE(compatible);
        CSynchronizeDataDialog dialog(compatible, nullptr);
        dialog.show();
        QApplication::processEvents();
        QFont bold = dialog.font();
        bold.setBold(true);
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 96);
        const auto* upload = FindControl<QToolButton>(&dialog, CSynchronizeDataDialog::IdUpload);
        const int below = dialog.height() - upload->geometry().bottom();
        EXPECT_LE(below, dialog.layout()->contentsMargins().bottom() + 2) << "a strip under the buttons";
    }
}

TEST(SynchronizeDialog, IncompatibleProjectOffersDisconnectAndUpload)
{
    qortest::EnsureApplication();
    {
        CSynchronizeDataDialog dialog(false, nullptr);
        auto* left = FindControl<QToolButton>(&dialog, CSynchronizeDataDialog::IdDownload);
        EXPECT_EQ(left->text().remove('&'), "Disconnect");
        EXPECT_FALSE(FindControl<QLabel>(&dialog, CSynchronizeDataDialog::IdIncompatible)->isHidden());
        EXPECT_EQ(FindControl<QLabel>(&dialog, CSynchronizeDataDialog::IdIncompatible)->text(),
                  "Open project is not compatible with the connected drive");
        EXPECT_TRUE(AccessibleNames(QAccessible::queryAccessibleInterface(&dialog))
                        .contains("Open project is not compatible with the connected drive"));
        EXPECT_EQ(RunAndClick(dialog, CSynchronizeDataDialog::IdDownload), QDialog::Rejected);
        EXPECT_EQ(dialog.GetChoice(), CSynchronizeDataDialog::kNone);
    }
    {
        CSynchronizeDataDialog dialog(false, nullptr);
        EXPECT_EQ(RunAndClick(dialog, CSynchronizeDataDialog::IdUpload), QDialog::Accepted);
        EXPECT_EQ(dialog.GetChoice(), CSynchronizeDataDialog::kUpload);
    }
    {
        // Closing the window is Cancel.
        CSynchronizeDataDialog dialog(true, nullptr);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(dialog.GetChoice(), CSynchronizeDataDialog::kNone);
    }
}

}  // namespace
