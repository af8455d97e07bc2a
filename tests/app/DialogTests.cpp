/*
 * Drives the application's dialogs without a user: controls are looked up by id, set or clicked
 * from code, and the outcome is read from the dialog, its size or the stored settings. The save
 * dialog tests first give the dialog its state, then fill the controls, and only then touch the
 * boxes or close it. The tests of the location dialogs work on the started application's
 * configuration, so they run on a fixture, while the others build their dialogs directly or call a
 * static function.
 */
#include "AppFixture.h"

#include "app/CAboutDlg.h"
#include "app/CSessionSaveDlg.h"
#include "app/CWaitDialog.h"
#include "app/LogFileLocDlg.h"
#include "app/LocationDialog.h"
#include "app/MotorDbFileLocDlg.h"
#include "framework/ControlId.h"
#include "framework/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using jov::mfcext::mvc::FindControl;
using jov::setup::qor::CSessionSaveDlg;
using Dlg = CSessionSaveDlg;

QCheckBox* Box(const CSessionSaveDlg& dialog, int id)
{
    return FindControl<QCheckBox>(&dialog, id);
}

TEST(SaveDialog, ResultsOkCancelAndNo)
{
    // Has to come before the first dialog, because Qt cannot create a widget without a
    // QApplication.
    qortest::EnsureApplication();
    struct Case {
        bool changesMade;
        bool keep;
        bool save;
        bool cancel;
        int result;
    };
    // A ticked save box gives ResultOk only while no unkept changes exist: the same box with
    // changesMade set and keep unticked gives ResultNo.
    const Case cases[] = {
        {false, false, false, false, Dlg::ResultNo},  // nothing chosen
        {true, false, true, false, Dlg::ResultNo},    // changes made but not kept
        {true, true, false, false, Dlg::ResultOk},    {false, false, true, false, Dlg::ResultOk},
        {false, true, true, true, Dlg::ResultCancel},
    };
    for (const Case& c : cases) {
        CSessionSaveDlg dialog(nullptr, false);
        dialog.SetChangesMade(c.changesMade);
        // InitControls gives the boxes their starting states, so the ticks of the case come after
        // it.
        dialog.InitControls();
        Box(dialog, Dlg::IdKeep)->setChecked(c.keep);
        Box(dialog, Dlg::IdSave)->setChecked(c.save);
        if (c.cancel) {
            dialog.reject();
        } else {
            dialog.accept();
        }
        EXPECT_EQ(dialog.ResultCode(), c.result);
        // The inherited QDialog result has to carry the same code, since callers of exec() get
        // that one.
        EXPECT_EQ(dialog.result(), c.result);
        // The getters report what was decided, not what is ticked: in the cancel row keep and save
        // are both ticked, yet all three have to be false.
        const bool chosen = dialog.KeepChanges() || dialog.SaveToFile() || dialog.StoreToDrive();
        EXPECT_EQ(chosen, c.result == Dlg::ResultOk);
    }
}

TEST(SaveDialog, StoreBoxFollowsConnectionAndKeep)
{
    qortest::EnsureApplication();
    CSessionSaveDlg disconnected(nullptr, false);
    disconnected.SetProject(true);
    // Without a connection the request is refused and returns false; the store box then stays
    // disabled and saving to a file is the ticked choice.
    EXPECT_FALSE(disconnected.SetStoreFollowsKeep(true));
    disconnected.InitControls();
    EXPECT_FALSE(Box(disconnected, Dlg::IdStore)->isEnabled()) << "never store to a drive that is not connected";
    EXPECT_TRUE(Box(disconnected, Dlg::IdSave)->isChecked());

    CSessionSaveDlg connected(nullptr, true);
    connected.AddChangedView(QStringLiteral("Motor"));
    EXPECT_TRUE(connected.SetStoreFollowsKeep(true));
    connected.InitControls();
    QCheckBox* store = Box(connected, Dlg::IdStore);
    EXPECT_TRUE(store->isChecked());
    EXPECT_FALSE(store->isEnabled());
    // One click clears keep, which starts ticked here. Unlike setChecked(), click() also emits
    // clicked(), as a real user's click does.
    Box(connected, Dlg::IdKeep)->click();
    EXPECT_FALSE(store->isChecked()) << "the store choice follows the keep box";
    EXPECT_EQ(FindControl<QListWidget>(&connected, Dlg::IdChangedList)->count(), 1);

    // For a project there is nothing to keep, so keep is off and disabled; store does not follow
    // it here and stays open to the user.
    CSessionSaveDlg hidden(nullptr, true);
    hidden.SetHideList(true);
    hidden.SetProject(true);
    hidden.InitControls();
    EXPECT_FALSE(Box(hidden, Dlg::IdKeep)->isChecked());
    EXPECT_FALSE(Box(hidden, Dlg::IdKeep)->isEnabled());
    EXPECT_TRUE(Box(hidden, Dlg::IdStore)->isEnabled());
    EXPECT_TRUE(FindControl<QListWidget>(&hidden, Dlg::IdChangedList)->isHidden());
}

// The dialog sets its controls only when it is shown, as the application runs it: without its
// list it is shorter by the list, with no empty gap where the list would be.
TEST(SaveDialog, IsAsLargeAsWhatItShows)
{
    qortest::EnsureApplication();
    CSessionSaveDlg listed(nullptr, true);
    listed.AddChangedView(QStringLiteral("Motor"));
    CSessionSaveDlg hidden(nullptr, true);
    hidden.SetHideList(true);
    hidden.SetProject(true);
    for (CSessionSaveDlg* dialog : {&listed, &hidden}) {
        dialog->show();
        // The layout settles through posted events, so heights are read only after these have been
        // handled.
        QApplication::processEvents();
    }
    const auto* list = FindControl<QListWidget>(&listed, Dlg::IdChangedList);
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(FindControl<QListWidget>(&hidden, Dlg::IdChangedList)->isHidden());
    // At least the list's own height, because the layout spacing around the list may go with it.
    EXPECT_GE(listed.height() - hidden.height(), list->height())
        << "listed " << listed.height() << ", hidden " << hidden.height();
    EXPECT_EQ(hidden.size(), hidden.sizeHint());
}

// The wait window is sized by what it shows and cannot be resized, so a window manager draws no
// resize handle under it (a strip below its frame); a longer message makes it as large as it needs.
TEST(WaitDialog, KeepsTheSizeOfWhatItShows)
{
    qortest::EnsureApplication();
    jov::setup::qor::CWaitDialog dialog(QStringLiteral("QOR"),
                                        QStringLiteral("Please wait: Reading the drive's configuration after the "
                                                       "firmware download..."),
                                        nullptr);
    dialog.show();
    QApplication::processEvents();
    // Equal minimum and maximum sizes are what makes the window impossible to resize.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const int height = dialog.height();
    // The repeated part alone is 12 times 15, or 180 characters. The fixed size has to be worked
    // out again for it, otherwise the text would not fit.
    dialog.SetMessage(
        QStringLiteral("Please wait: %1...").arg(QString(QStringLiteral("a long message ")).repeated(12)));
    QApplication::processEvents();
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_GT(dialog.height(), height);
}

TEST(AboutDialog, VersionTextByReleaseKind)
{
    using jov::setup::qor::CAboutDlg;
    // The fourth number, 1062, is the build and is dropped unless the kind is Alpha. An empty kind
    // and a blank one both add nothing, not even a trailing space.
    EXPECT_EQ(CAboutDlg::VersionText(QStringLiteral("1.2024.2.1062"), QString()), QStringLiteral("1.2024.2"));
    EXPECT_EQ(CAboutDlg::VersionText(QStringLiteral("1.2024.2.1062"), QStringLiteral(" ")), QStringLiteral("1.2024.2"));
    EXPECT_EQ(CAboutDlg::VersionText(QStringLiteral("1.2024.2.1062"), QStringLiteral("Beta")),
              QStringLiteral("1.2024.2 Beta"));
    EXPECT_EQ(CAboutDlg::VersionText(QStringLiteral("1.2024.2.1062"), QStringLiteral("Alpha")),
              QStringLiteral("1.2024.2 Alpha (Build: 1062)"));
}

class LocationDialogTest : public qortest::AppFixture {
protected:
    QString Shown(const QDialog& dialog) const
    {
        return FindControl<QLineEdit>(&dialog, jov::setup::qor::LocationDialog::IdShown)->text();
    }
};

TEST_F(LocationDialogTest, LogFolderIsWrittenOnlyWhenItChanged)
{
    ASSERT_TRUE(Start());
    Settle();
    ASSERT_TRUE(app_.GetAppConfig().SetLogFolder(QStringLiteral("/data/Logs")));
    auto profile = jov::mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    // The key is removed first, so finding it again later proves that accept() wrote it.
    profile->remove(QStringLiteral("Settings/LogFilePath"));
    profile->sync();

    jov::setup::qor::LogFileLocDlg same(app_, nullptr);
    EXPECT_EQ(Shown(same), QStringLiteral("/data/Logs"));
    same.ChooseFolder(QStringLiteral("/DATA/logs"));
    same.accept();
    // Brings in what was written through another settings object before the key is looked up.
    profile->sync();
    EXPECT_FALSE(profile->contains(QStringLiteral("Settings/LogFilePath"))) << "the same folder in another case";

    jov::setup::qor::LogFileLocDlg other(app_, nullptr);
    // The button only fills the line; the configuration changes at accept(), which takes the shown
    // folder and adds the file name.
    FindControl<QPushButton>(&other, jov::setup::qor::LocationDialog::IdDefault)->click();
    EXPECT_TRUE(Shown(other).endsWith(QStringLiteral("/Jovtek/QOR")));
    other.accept();
    EXPECT_EQ(app_.GetAppConfig().LogFilePath(), Shown(other) + QStringLiteral("/QOR.log"));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LocationDialogTest, MotorDatabaseStartsAtTheSharedFile)
{
    ASSERT_TRUE(Start());
    Settle();
    jov::setup::qor::MotorDbFileLocDlg dialog(app_, nullptr);
    EXPECT_EQ(Shown(dialog), app_.GetCommonMotorDbPath());
    EXPECT_TRUE(Shown(dialog).endsWith(QStringLiteral("/Jovtek/JovMotorDb.xml")));
    // This dialog offers no default button, though it shares the control ids of the log folder
    // dialog.
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, jov::setup::qor::LocationDialog::IdDefault)->isHidden());
}

}  // namespace
