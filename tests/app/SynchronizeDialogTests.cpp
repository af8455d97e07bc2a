// The download/upload question after connecting with a project open, pressed through its real
// buttons while the dialog runs modally.

#include "AppFixture.h"

#include "app/CSynchronizeDataDialog.h"
#include "framework/ControlId.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using jov::mfcext::mvc::FindControl;
using jov::setup::qor::CSynchronizeDataDialog;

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
        EXPECT_TRUE(FindControl<QLabel>(&dialog, CSynchronizeDataDialog::IdIncompatible)->isHidden());
        EXPECT_EQ(RunAndClick(dialog, c.button), c.result);
        EXPECT_EQ(dialog.GetChoice(), c.choice);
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
