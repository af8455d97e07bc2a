// Tools > Motor > "Manage Database" in the program: without a database file set it asks for one
// and keeps the answer, then opens the management dialog on it; with one set it opens the dialog
// at once.

#include "app/AppFixture.h"
#include "app/LocationDialog.h"
#include "app/MotorDbFileLocDlg.h"
#include "framework/ControlId.h"
#include "app/ModalAnswerer.h"
#include "framework/AppConfig.h"
#include "framework/CommandIds.h"
#include "gui/motor/MotorDbDialogs.h"
#include "persist/motordb/MotorDatabase.h"
#include "qor/FormViews.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace jov::setup::qor {
namespace {

namespace cmd = mfcext::mvc::cmd;
using persist::motordb::MotorDatabase;

class ManageDatabaseCommand : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        MotorDatabase::ReleaseInstance();
        AppFixture::SetUp();
        RegisterFormDialogs(app_);
        ASSERT_TRUE(Start());
        Settle();
        ASSERT_TRUE(app_.GetAppConfig().SetMotorDbPath(QString()));
        // Its timer needs the application, which the fixture's set-up makes.
        answerer = std::make_unique<qortest::ModalAnswerer>();
        answerer->other = [this](QWidget& window) {
            if (auto* files = qobject_cast<QFileDialog*>(&window)) {
                fileDialogTitle = files->windowTitle();
                // Typed into the name field as a user does: a selection made with selectFile alone
                // can be replaced by the dialog's own once its folder has been read.
                files->selectFile(chosen);
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(chosen);
                static_cast<QDialog*>(files)->accept();  // as the dialog's Save button does
            } else if (auto* manage = qobject_cast<CManageDB*>(&window)) {
                QTreeWidgetItem* user = manage->Tree()->DatabaseItem(MotorDBTree::kUser);
                userManufacturers = user != nullptr ? user->childCount() : -1;
                manage->reject();
            } else {
                window.close();
            }
        };
    }
    void TearDown() override
    {
        answerer.reset();
        AppFixture::TearDown();
        MotorDatabase::ReleaseInstance();
    }
    // Runs the menu command and answers what it opens.
    void Run()
    {
        answerer->seen.clear();
        userManufacturers = -1;
        QAction* action = Frame().Action(cmd::ManageMotorDatabase);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }

    QString chosen = sandbox_.Path(QStringLiteral("motors.xml"));
    std::unique_ptr<qortest::ModalAnswerer> answerer;
    QString fileDialogTitle;
    int userManufacturers = -1;
};

TEST_F(ManageDatabaseCommand, AsksForTheFileWhenNoneIsSetThenOpensTheDialogOnIt)
{
    Run();
    EXPECT_EQ(answerer->seen,
              (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("jov::setup::qor::CManageDB")}));
    EXPECT_EQ(fileDialogTitle, QStringLiteral("Motor Database File"));
    EXPECT_EQ(app_.GetAppConfig().MotorDbPath(), chosen) << "the answer is kept as the setting";
    EXPECT_EQ(userManufacturers, 0) << "a file that does not exist yet is a new, empty database";

    // With the file set (and now holding motors) the dialog opens on it without asking.
    MotorDatabase::ReleaseInstance();
    std::filesystem::copy_file(std::filesystem::path(QOR_MOTOR_FIXTURES) / "motors.xml", chosen.toStdString());
    Run();
    EXPECT_EQ(answerer->seen, QStringList{QStringLiteral("jov::setup::qor::CManageDB")});
    EXPECT_EQ(userManufacturers, 2);
}

TEST_F(ManageDatabaseCommand, CancellingTheFileQuestionOpensNothingAndSetsNothing)
{
    answerer->other = [](QWidget& window) {
        if (auto* files = qobject_cast<QFileDialog*>(&window))
            static_cast<QDialog*>(files)->reject();
        else
            window.close();
    };
    Run();
    EXPECT_EQ(answerer->seen, QStringList{QStringLiteral("QFileDialog")});
    EXPECT_TRUE(app_.GetAppConfig().MotorDbPath().isEmpty());
}

// Tools > "Motor DB File Location" pointed at a database cut off in the middle: said at once with
// the file's name and line, the file left as it was.
TEST_F(ManageDatabaseCommand, ChoosingADamagedDatabaseSaysSoAndLeavesTheFile)
{
    std::filesystem::copy_file(std::filesystem::path(QOR_MOTOR_FIXTURES) / "motors-truncated.xml",
                               chosen.toStdString());
    const auto bytes = [&] {
        std::ifstream file(chosen.toStdString(), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    };
    const std::string before = bytes();
    QDialog* location = nullptr;
    answerer->other = [&](QWidget& window) {
        if (auto* dialog = qobject_cast<MotorDbFileLocDlg*>(&window)) {
            location = dialog;
            auto* choose = mfcext::mvc::FindControl<QPushButton>(dialog, LocationDialog::IdChoose);
            QTimer::singleShot(0, choose, &QPushButton::click);
        } else if (auto* files = qobject_cast<QFileDialog*>(&window)) {
            files->selectFile(chosen);
            // Typed as well: the dialog's list of the folder may not be read yet.
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(chosen);
            // The file is taken as chosen: accept() would ask first whether to replace it.
            static_cast<QDialog*>(files)->done(QDialog::Accepted);
            QTimer::singleShot(0, location, &QDialog::accept);
        } else {
            window.close();
        }
    };
    QAction* action = Frame().Action(cmd::MotorDbFileLocation);
    ASSERT_NE(action, nullptr);
    boxes_.clear();
    action->trigger();
    EXPECT_EQ(app_.GetAppConfig().MotorDbPath(), chosen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(
        boxes_[0].text.startsWith(QStringLiteral("Motor database file \"%1\" is damaged at line 11").arg(chosen)))
        << boxes_[0].text.toStdString();
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(MotorDatabase::Instance().IsDamaged());
}

}  // namespace
}  // namespace jov::setup::qor
