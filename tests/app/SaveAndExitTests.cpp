// Saving the project, closing a changed form and leaving the program, as an engineer does at the
// end of a visit: the main window with real widgets offscreen, a simulated drive served on UDP and
// the program's own session-save dialog, answered through its controls.

#include "AppFixture.h"
#include "ModalAnswerer.h"

#include "app/FormTable.h"
#include "app/ProgramSessionShell.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionManager.h"
#include "app/session/SessionOperations.h"
#include "config/cache/CacheEditor.h"
#include "control/ControlTestSupport.h"
#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDoc.h"
#include "framework/CommandIds.h"
#include "framework/IFormSession.h"
#include "framework/AppFolders.h"
#include "framework/Settings.h"
#include "gui/driveconfig/CDriveSettingsView.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "model/DriveModel.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::mfcext::mvc::FindControl;
using jov::setup::qor::CDriveSettingsView;
using jov::setup::qor::CSessionSaveDlg;
namespace cmd = jov::mfcext::mvc::cmd;
namespace host = jov::motion::host;

// A parameter that a project file keeps.
constexpr int kValueObject = 94;
constexpr int kValueParameter = 1;

const QString kDisconnectFirst = QStringLiteral("You must disconnect from the drive to open a project file.");

// What the session-save dialog showed when it was asked.
struct Asked {
    bool project = false;
    bool listHidden = false;
    bool keepOffered = false;
    bool storeOffered = false;
    bool storeTicked = false;
};

void Click(CSessionSaveDlg& dialog, int id)
{
    FindControl<QAbstractButton>(&dialog, id)->click();
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveAndExitTest : public qortest::AppFixture {
protected:
    explicit SaveAndExitTest(int protocolIndex = 13) : served(host::testing::Line::Udp, DriveSettings(protocolIndex)) {}

    static jov::motion::drivesim::CatalogueDriveSettings DriveSettings(int protocolIndex)
    {
        jov::motion::drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        return settings;
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration([](jov::mfcext::mvc::CJOVDocTemplateRegistry& registry) {
            registry.Add(CDriveSettingsView::kTemplateId, jov::setup::qor::FormDocName(CDriveSettingsView::kTemplateId),
                         [] { return new CDriveSettingsView; });
            using jov::setup::qor::CDriveConfVelocityLimitsView;
            registry.Add(CDriveConfVelocityLimitsView::kTemplateId,
                         jov::setup::qor::FormDocName(CDriveConfVelocityLimitsView::kTemplateId),
                         [] { return new CDriveConfVelocityLimitsView; });
        });
        ASSERT_TRUE(Start());
        Settle();
        ASSERT_TRUE(folder.isValid());
        app_.SessionShell().SetSaveFileHook([this](const QString& start) {
            ++fileQuestions;
            offeredFolders.push_back(start);
            return saveTarget;
        });
        // Made once the application exists: its timer needs the event dispatcher.
        answerer = std::make_unique<qortest::ModalAnswerer>();
        answerer->sessionSave = [this](CSessionSaveDlg& dialog) {
            Asked shown;
            shown.project = dialog.Project();
            shown.listHidden = dialog.HideList();
            shown.keepOffered = FindControl<QWidget>(&dialog, CSessionSaveDlg::IdKeep)->isEnabled();
            shown.storeOffered = FindControl<QWidget>(&dialog, CSessionSaveDlg::IdStore)->isEnabled();
            shown.storeTicked = FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdStore)->isChecked();
            asked.push_back(shown);
            if (answer)
                answer(dialog);
        };
    }
    void TearDown() override
    {
        if (DriveSession* session = app_.CurrentSession())
            session->Disconnect();
        AppFixture::TearDown();
    }

    // A session connected to the drive with the drive's configuration uploaded and no project
    // file, as after Connect without a project.
    void ConnectAndUpload()
    {
        auto session = UploadedSession(served.Channel());
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        app_.Sessions().ForgetProjectFile();  // as the connect's upload does
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
    }
    // Edits a project value as a form does: the cache takes it, the session hears of it.
    void EditValue(std::int16_t value)
    {
        ASSERT_TRUE(
            app_.CurrentSession()->GetCacheEditor()->setValue<std::int16_t>(kValueObject, kValueParameter, value));
        app_.CurrentFormSession()->RefreshGroupState(0);
        Settle();
    }
    std::int16_t ProjectValue()
    {
        std::int16_t value = 0;
        EXPECT_TRUE(
            app_.CurrentSession()->GetCacheEditor()->getValue<std::int16_t>(kValueObject, kValueParameter, value));
        return value;
    }
    // The value as a project file holds it, read by a session of its own.
    std::int16_t SavedValue(const QString& path)
    {
        jov::setup::qor::drive::HostDriveSession reader(app_.MakeSessionEnvironment());
        reader.InitPresence();
        std::int16_t value = 0;
        EXPECT_TRUE(reader.GetDriveController()->LoadProject(path.toStdString()));
        EXPECT_TRUE(reader.GetCacheEditor()->getValue<std::int16_t>(kValueObject, kValueParameter, value));
        return value;
    }
    void SaveAs(const QString& path)
    {
        saveTarget = path;
        Frame().Action(cmd::FileSaveAs)->trigger();
        Settle();
    }
    bool Enabled(int command) { return Frame().Action(command)->isEnabled(); }
    void PressCtrlS()
    {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
        Settle();
    }
    QString Path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    host::testing::ServedDrive served;
    std::unique_ptr<qortest::ModalAnswerer> answerer;
    std::function<void(CSessionSaveDlg&)> answer;
    std::vector<Asked> asked;
    QString saveTarget;
    int fileQuestions = 0;
    std::vector<QString> offeredFolders;
};

TEST_F(SaveAndExitTest, SaveAsNamesTheProjectAndCtrlSWritesItAgainAfterAnEdit)
{
    EXPECT_FALSE(Enabled(cmd::FileSave)) << "no session";
    EXPECT_FALSE(Enabled(cmd::FileSaveAs));
    ConnectAndUpload();
    EXPECT_TRUE(Enabled(cmd::FileSave)) << "the uploaded project is in no file yet";
    EXPECT_TRUE(Enabled(cmd::FileSaveAs));
    EXPECT_FALSE(Enabled(cmd::FileOpen)) << "a connected drive keeps its project";
    EXPECT_FALSE(Enabled(cmd::FileNew));

    // Ctrl+S on the untitled project asks for its file as Save As does; cancelled, nothing is saved.
    saveTarget.clear();
    PressCtrlS();
    EXPECT_EQ(fileQuestions, 1);
    EXPECT_TRUE(Enabled(cmd::FileSave));

    const QString project = Path(QStringLiteral("axis.qxf"));
    SaveAs(project);
    EXPECT_EQ(fileQuestions, 2);
    ASSERT_TRUE(QFileInfo::exists(project));
    EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("axis.qxf"))) << Frame().windowTitle().toStdString();
    EXPECT_EQ(app_.RecentFiles().Entries().value(0), project);
    // In the profile at once, not only at a clean exit.
    EXPECT_EQ(jov::mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"))
                  ->value(QStringLiteral("Recent File List/File1"))
                  .toString(),
              project);
    EXPECT_FALSE(Enabled(cmd::FileSave)) << "the file holds the project";
    EXPECT_EQ(SavedValue(project), ProjectValue());

    const std::int16_t edited = static_cast<std::int16_t>(ProjectValue() + 5);
    EditValue(edited);
    ASSERT_TRUE(Enabled(cmd::FileSave)) << "the project changed after its file";
    const QByteArray before = Contents(project);
    PressCtrlS();
    EXPECT_EQ(fileQuestions, 2) << "Save writes the project's own file without asking";
    EXPECT_NE(Contents(project), before);
    EXPECT_EQ(SavedValue(project), edited);
    EXPECT_FALSE(Enabled(cmd::FileSave));
    EXPECT_TRUE(asked.empty());

    SaveAs(Path(QStringLiteral("axis2.qxf")));
    ASSERT_EQ(offeredFolders.size(), 3u);
    EXPECT_EQ(offeredFolders[0].toStdString(), app_.Folders().project.toStdString())
        << "the first Save starts in the project folder, not the working folder";
    EXPECT_EQ(QDir(offeredFolders[2]), QDir(folder.path())) << "then in the folder of the last saved project";
}

TEST_F(SaveAndExitTest, OpeningAProjectWhileConnectedOnlySaysToDisconnect)
{
    ConnectAndUpload();
    const QString project = Path(QStringLiteral("axis.qxf"));
    SaveAs(project);
    const QString other = Path(QStringLiteral("other.qxf"));
    ASSERT_TRUE(QFile::copy(project, other));
    DriveSession* session = app_.CurrentSession();

    boxes_.clear();
    EXPECT_TRUE(app_.OpenProject(other));
    Settle();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, kDisconnectFirst);
    EXPECT_EQ(app_.CurrentSession(), session);
    EXPECT_TRUE(session->IsConnected());

    // The open project is still the one that Save writes.
    const QByteArray untouched = Contents(other);
    EditValue(static_cast<std::int16_t>(ProjectValue() + 1));
    PressCtrlS();
    EXPECT_EQ(SavedValue(project), ProjectValue());
    EXPECT_EQ(Contents(other), untouched);
    EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("axis.qxf"))) << Frame().windowTitle().toStdString();
}

// File > Open over an untitled project with unsaved work: the question saves it under a new name
// first, and the file chosen to open is the one opened. Cancelling the question, or the file
// question of its save, opens nothing and keeps the work.
TEST_F(SaveAndExitTest, OpenAfterSavingTheUntitledProjectOpensTheChosenFile)
{
    ConnectAndUpload();
    const QString chosen = Path(QStringLiteral("chosen.qxf"));
    SaveAs(chosen);
    const std::int16_t chosenValue = SavedValue(chosen);
    Frame().OnCommand(cmd::Disconnect);
    jov::mfcext::mvc::SessionManager::Instance().Terminate(app_.CurrentSession());
    ASSERT_EQ(app_.CurrentSession(), nullptr);
    QStringList openFolders;
    app_.SetOpenFileHook([&](const QString& start) {
        openFolders << start;
        return chosen;
    });

    const struct {
        const char* what;
        bool cancelQuestion;
        QString saveTarget;
        bool opened;
    } cases[] = {
        {"saved under a new name", false, Path(QStringLiteral("untitled.qxf")), true},
        {"question cancelled", true, Path(QStringLiteral("never.qxf")), false},
        {"file question cancelled", false, QString(), false},
    };
    std::int16_t work = chosenValue;
    for (const auto& c : cases) {
        ++work;
        SCOPED_TRACE(c.what);
        // An untitled project off line with an edit nobody saved.
        if (app_.CurrentSession() == nullptr || app_.CurrentSession()->GetName() == chosen.toStdString()) {
            jov::mfcext::mvc::SessionManager::Instance().Terminate(app_.CurrentSession());
            ConnectAndUpload();
            answer = [](CSessionSaveDlg& dialog) {
                for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore})
                    FindControl<QAbstractButton>(&dialog, id)->setChecked(false);
                Click(dialog, CSessionSaveDlg::IdOk);
            };
            Frame().OnCommand(cmd::Disconnect);
            ASSERT_FALSE(app_.CurrentSession()->IsConnected());
        }
        DriveSession* untitled = app_.CurrentSession();
        EditValue(work);
        ASSERT_TRUE(app_.Sessions().GetProjectFileName().empty());

        asked.clear();
        saveTarget = c.saveTarget;
        answer = [&c](CSessionSaveDlg& dialog) {
            if (c.cancelQuestion) {
                Click(dialog, CSessionSaveDlg::IdCancel);
                return;
            }
            FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdSave)->setChecked(true);
            FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdStore)->setChecked(false);
            Click(dialog, CSessionSaveDlg::IdOk);
        };
        Frame().Action(cmd::FileOpen)->trigger();
        Settle();
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_NE(app_.CurrentSession(), nullptr);
        if (c.opened) {
            EXPECT_EQ(app_.CurrentSession()->GetName(), chosen.toStdString());
            EXPECT_EQ(ProjectValue(), chosenValue);
            EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("chosen.qxf")))
                << Frame().windowTitle().toStdString();
            EXPECT_EQ(SavedValue(c.saveTarget), work) << "the untitled work went to its new file";
            EXPECT_EQ(app_.RecentFiles().Entries().value(0), chosen);
        } else {
            EXPECT_EQ(app_.CurrentSession(), untitled);
            EXPECT_EQ(ProjectValue(), work) << "the work is still there";
            EXPECT_FALSE(QFileInfo::exists(c.saveTarget));
            EXPECT_EQ(SavedValue(chosen), chosenValue);
        }
    }
    ASSERT_FALSE(openFolders.isEmpty());
    EXPECT_EQ(QDir(openFolders.constFirst()), QDir(folder.path())) << "Open starts where the last save went";
}

// A project file damaged in one line: one message names the file and the line, and the project that
// was open stays open, its name in the window and its file the one a save writes.
TEST_F(SaveAndExitTest, ACorruptProjectIsOneMessageNamingItsFileAndLineAndTheOpenProjectStays)
{
    ConnectAndUpload();
    const QString project = Path(QStringLiteral("axis.qxf"));
    SaveAs(project);
    Frame().OnCommand(cmd::Disconnect);
    ASSERT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("axis.qxf")));

    QList<QByteArray> lines = Contents(project).split('\n');
    ASSERT_GT(lines.size(), 10);
    lines.insert(4, "[Broken section");
    const QString corrupt = Path(QStringLiteral("corrupt.qxf"));
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
    }
    app_.SetOpenFileHook([&](const QString&) { return corrupt; });
    boxes_.clear();
    asked.clear();
    Frame().Action(cmd::FileOpen)->trigger();
    Settle();
    EXPECT_TRUE(asked.empty()) << "the saved project had nothing to ask about";
    ASSERT_EQ(boxes_.size(), 1u);
    const QString text = boxes_[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Project file is invalid:\n") + corrupt)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Line: 5"))) << text.toStdString();
    ASSERT_NE(app_.CurrentSession(), nullptr);
    EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("axis.qxf"))) << Frame().windowTitle().toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(app_.CurrentSession()->GetName())), QFileInfo(project));
    EXPECT_TRUE(Enabled(cmd::FileSaveAs));
}

// The folder of the last project is the user's own: the machine-wide settings are read, never
// written, and the next start offers the user's folder.
TEST_F(SaveAndExitTest, TheLastProjectFolderGoesToTheUsersSettingsOnly)
{
    const QString machineFile = sandbox_.Path(QStringLiteral("system/Jovtek/QOR.conf"));
    QDir().mkpath(QFileInfo(machineFile).path());
    {
        QFile machine(machineFile);
        ASSERT_TRUE(machine.open(QIODevice::WriteOnly));
        machine.write(
            QStringLiteral("[%1]\nLastProjectPath=/srv/Projects\n").arg(app_.ProgramSettingsGroup()).toUtf8());
    }
    const QByteArray machineBefore = Contents(machineFile);
    ConnectAndUpload();
    SaveAs(Path(QStringLiteral("axis.qxf")));
    EXPECT_EQ(Contents(machineFile), machineBefore);
    auto profile = jov::mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    EXPECT_EQ(QDir(profile->value(app_.ProgramSettingsGroup() + QStringLiteral("/LastProjectPath")).toString()),
              QDir(folder.path()));
    const auto folders = jov::mfcext::mvc::AppFolders::Prepare(QStringLiteral("Jovtek"), QStringLiteral("QOR"),
                                                               app_.ProgramSettingsGroup(), QStringLiteral("/none"));
    EXPECT_EQ(QDir(folders.project), QDir(folder.path()));
}

// Closing the main window asks about what would be lost; Cancel keeps the program running with
// its session, and an answer that lets it go ends the session.
TEST_F(SaveAndExitTest, ClosingTheMainWindowAsksAboutUnsavedWork)
{
    // A project file of the drive, for the offline case.
    ConnectAndUpload();
    const QString project = Path(QStringLiteral("axis.qxf"));
    SaveAs(project);
    Frame().OnCommand(cmd::Disconnect);
    jov::mfcext::mvc::SessionManager::Instance().Terminate(app_.CurrentSession());
    ASSERT_EQ(app_.CurrentSession(), nullptr);

    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool connected;
        bool storeOffered;
    };
    const Case cases[] = {
        {"an unsaved upload", [this] { ConnectAndUpload(); }, true, true},
        {"an offline edit",
         [&] {
             ASSERT_TRUE(app_.OpenProject(project));
             Settle();
             ASSERT_NE(app_.CurrentSession(), nullptr);
             EditValue(static_cast<std::int16_t>(ProjectValue() + 2));
         },
         false, false},
        {"a connected drive with parameters not stored",
         [&] {
             ConnectAndUpload();
             SaveAs(project);
             EditValue(static_cast<std::int16_t>(ProjectValue() + 3));
             PressCtrlS();
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        DriveSession* session = app_.CurrentSession();
        ASSERT_NE(session, nullptr);
        asked.clear();
        answer = [](CSessionSaveDlg& dialog) { Click(dialog, CSessionSaveDlg::IdCancel); };
        EXPECT_FALSE(Frame().close());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].project);
        EXPECT_TRUE(asked[0].listHidden);
        EXPECT_FALSE(asked[0].keepOffered) << "the session ends: keeping is no choice";
        EXPECT_EQ(asked[0].storeOffered, c.storeOffered);
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_EQ(app_.CurrentSession(), session);
        EXPECT_EQ(session->IsConnected(), c.connected);

        // Neither save nor store: the session ends and the window closes.
        answer = [](CSessionSaveDlg& dialog) {
            for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore})
                FindControl<QAbstractButton>(&dialog, id)->setChecked(false);
            Click(dialog, CSessionSaveDlg::IdOk);
        };
        EXPECT_TRUE(Frame().close());
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_EQ(app_.CurrentSession(), nullptr);
        Frame().show();
    }

    // A project just opened and left alone closes without a question.
    ASSERT_TRUE(app_.OpenProject(project));
    Settle();
    asked.clear();
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(asked.empty());
}

// Disconnecting asks what to do with the unsaved upload and offers only what can be done: a drive
// connected read-only or restricted takes no store.
TEST_F(SaveAndExitTest, DisconnectOffersTheStoreOnlyWithWriteAccess)
{
    const struct {
        int access;
        bool storeOffered;
    } cases[] = {
        {DriveSession::kReadWrite, true},
        {DriveSession::kReadOnly, false},
        {DriveSession::kRestrictedReadWrite, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        ConnectAndUpload();
        DriveSession* session = app_.CurrentSession();
        ASSERT_TRUE(session->SetAccessMode(c.access));
        asked.clear();
        answer = [](CSessionSaveDlg& dialog) { Click(dialog, CSessionSaveDlg::IdCancel); };
        Frame().OnCommand(cmd::Disconnect);
        Settle();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].storeOffered, c.storeOffered);
        ASSERT_TRUE(session->IsConnected()) << "Cancel keeps the drive connected";

        // Neither save nor store: the drive is let go and the session ends.
        answer = [](CSessionSaveDlg& dialog) {
            for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore})
                FindControl<QAbstractButton>(&dialog, id)->setChecked(false);
            Click(dialog, CSessionSaveDlg::IdOk);
        };
        Frame().OnCommand(cmd::Disconnect);
        Settle();
        EXPECT_FALSE(session->IsConnected());
        jov::mfcext::mvc::SessionManager::Instance().Terminate(app_.CurrentSession());
        ASSERT_EQ(app_.CurrentSession(), nullptr);
    }
}

// The Drive Settings form of a drive that has the name and the PWM configuration.
class FormCloseTest : public SaveAndExitTest {
protected:
    FormCloseTest() : SaveAndExitTest(42) {}

    // The drive's name as the session's copy of the drive holds it: an applied name reaches it
    // together with the drive.
    std::string AppliedName()
    {
        return app_.CurrentFormSession()->GetDriveModel0()->GetApplication().userParameters.driveName;
    }
};

TEST_F(FormCloseTest, AModifiedFormAsksBeforeItClosesAndCancelKeepsItsEdits)
{
    ConnectAndUpload();
    auto* view = qobject_cast<CDriveSettingsView*>(app_.OpenView(CDriveSettingsView::kTemplateId));
    ASSERT_NE(view, nullptr);
    QPointer<jov::mfcext::mvc::CJOVChildFrame> frame = &view->Document()->Frame();
    const std::string applied = AppliedName();
    auto* name = FindControl<QLineEdit>(view, CDriveSettingsView::IdName);
    ASSERT_TRUE(name->isEnabled());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Axis 7"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(view->IsMarkedModified());

    // Apply asks for the store to non-volatile memory; Cancel applies nothing.
    answer_ = QMessageBox::Cancel;
    Frame().OnCommand(cmd::ApplyChanges);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back().title, QStringLiteral("Store to NVM Required"));
    EXPECT_TRUE(view->IsMarkedModified());

    // Leaving the program asks the form first, offering the project file as well.
    answer = [](CSessionSaveDlg& dialog) { Click(dialog, CSessionSaveDlg::IdCancel); };
    EXPECT_FALSE(Frame().close());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].project);
    EXPECT_FALSE(asked[0].listHidden);

    // Closing the form asks; Cancel keeps it open with its edits, and the drive has none of them.
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].project);
    EXPECT_TRUE(asked[1].keepOffered);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(name->text(), QStringLiteral("Axis 7"));
    EXPECT_TRUE(frame->windowTitle().endsWith(QLatin1Char('*'))) << frame->windowTitle().toStdString();
    EXPECT_EQ(AppliedName(), applied);

    // Not keeping the changes closes the form without applying them.
    answer = [](CSessionSaveDlg& dialog) {
        Click(dialog, CSessionSaveDlg::IdKeep);
        Click(dialog, CSessionSaveDlg::IdOk);
    };
    EXPECT_TRUE(frame->close());
    Settle();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(AppliedName(), applied);
    EXPECT_EQ(app_.FindViewByDocName(jov::setup::qor::FormDocName(CDriveSettingsView::kTemplateId)), nullptr);
}

// A form whose apply needs no store (Limits > Velocity) leaves the drive with changes its memory
// has not kept: Disconnect then offers the store ticked, which it does not right after an upload.
TEST_F(FormCloseTest, ADisconnectAfterAnApplyWithoutAStoreOffersTheStoreTicked)
{
    using jov::setup::qor::CDriveConfVelocityLimitsView;
    ConnectAndUpload();
    answer = [](CSessionSaveDlg& dialog) { Click(dialog, CSessionSaveDlg::IdCancel); };
    Frame().OnCommand(cmd::Disconnect);
    Settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].storeOffered);
    EXPECT_FALSE(asked[0].storeTicked) << "the drive has stored all it holds";

    auto* view = qobject_cast<CDriveConfVelocityLimitsView*>(app_.OpenView(CDriveConfVelocityLimitsView::kTemplateId));
    ASSERT_NE(view, nullptr);
    auto* followingError = FindControl<QLineEdit>(view, CDriveConfVelocityLimitsView::IdFollowingError);
    const QString typed =
        followingError->text().trimmed() == QStringLiteral("10") ? QStringLiteral("20") : QStringLiteral("10");
    Settle();
    QApplication::setActiveWindow(followingError->window());
    followingError->setFocus();
    QApplication::processEvents();
    followingError->selectAll();
    QTest::keyClicks(followingError, typed);
    QTest::keyClick(followingError, Qt::Key_Return);
    ASSERT_EQ(followingError->text().trimmed(), typed);
    ASSERT_TRUE(view->IsMarkedModified());
    boxes_.clear();
    Frame().OnCommand(cmd::ApplyChanges);
    Settle();
    ASSERT_TRUE(view->LastApplySucceeded());
    for (const auto& box : boxes_)
        EXPECT_NE(box.title, QStringLiteral("Store to NVM Required"));

    Frame().OnCommand(cmd::Disconnect);
    Settle();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].storeOffered);
    EXPECT_TRUE(asked[1].storeTicked);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected()) << "Cancel keeps the drive connected";
}

}  // namespace
