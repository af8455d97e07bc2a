// Tools > Motor > "Manage Database" in the program: without a database file set it asks for one
// and keeps the answer, then opens the management dialog on it; with one set it opens the dialog
// at once.

#include "app/AppFixture.h"
#include "app/ModalAnswerer.h"
#include "framework/AppConfig.h"
#include "framework/CommandIds.h"
#include "gui/motor/MotorDbDialogs.h"
#include "persist/motordb/MotorDatabase.h"
#include "qor/FormViews.h"

#include <QAction>
#include <QFileDialog>
#include <QTreeWidgetItem>

#include <filesystem>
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
                files->selectFile(chosen);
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

}  // namespace
}  // namespace jov::setup::qor
