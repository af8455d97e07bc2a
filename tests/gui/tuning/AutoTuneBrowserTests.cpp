// The auto-tune pages in the program's System Browser, on the simulated drive as it leaves the
// factory: the motor is set up on the "Motor" form as an engineer does (type chosen, Apply), and the
// "Auto-Tuning" pages are listed for every motor with permanent-magnet dynamics.

#include "app/AppFixture.h"
#include "app/ModalAnswerer.h"
#include "app/frame/CSystemBrowser.h"
#include "control/ControlTestSupport.h"
#include "control/TunedDrive.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CJOVChildFrame.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CMotorView.h"
#include "qor/FormViews.h"

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

namespace jov::setup::qor {
namespace {

class AutoTuneBrowser : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration(RegisterFormViews);
        ASSERT_TRUE(Start());
        Settle();
        settings = motion::testing::TunedFor(simulation);
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        drive = std::make_unique<motion::drivesim::RestartingDrive>(settings, simulation, clock, log);
        served = std::make_unique<motion::drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served->server.Port());
        auto session = UploadedSession(channel);
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        Frame().SystemBrowser().RebuildTree();
    }
    void TearDown() override
    {
        if (app_.CurrentSession() != nullptr)
            Frame().SetSession(nullptr);
        served.reset();
        drive.reset();
        AppFixture::TearDown();
    }
    std::string Boxes() const
    {
        std::string all;
        for (const auto& box : boxes_)
            all += box.text.toStdString() + "\n";
        return all;
    }
    CSystemBrowserNavTree& Tree() { return Frame().SystemBrowser().Tree(); }
    QTreeWidgetItem* Item(const QString& text)
    {
        Tree().expandAll();
        const auto items = Tree().findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.first() : nullptr;
    }
    QStringList Children(const QString& text)
    {
        QStringList names;
        if (QTreeWidgetItem* item = Item(text))
            for (int i = 0; i < item->childCount(); ++i)
                names << item->child(i)->text(0);
        return names;
    }
    // Clicks the browser's item, which opens its form.
    void ClickInBrowser(const QString& text)
    {
        QTreeWidgetItem* item = Item(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        Tree().scrollToItem(item);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualItemRect(item).center());
        Settle();
    }
    // Chooses "Parameters" under the motor, picks the type on the form, answers Yes to the reset of
    // the motor's data and applies it as Apply Changes does, answering the limits review.
    void ApplyMotorType(const QString& type)
    {
        ClickInBrowser(QStringLiteral("Parameters"));
        ASSERT_FALSE(HasFatalFailure());
        auto* view = qobject_cast<CMotorView*>(app_.FindViewByDocName(QStringLiteral("Motor")));
        ASSERT_NE(view, nullptr);
        auto* combo = mfcext::mvc::FindControl<QComboBox>(view, CMotorView::IdMotorType);
        answer_ = QMessageBox::Yes;
        guitest::Choose(combo, type);
        ASSERT_EQ(combo->currentText(), type);
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* review = qobject_cast<LimitsReviewDlg*>(&window))
                review->reject();
        };
        answer_ = QMessageBox::Ok;
        view->OnApplyChanges();
        ASSERT_TRUE(view->LastApplySucceeded()) << type.toStdString() << ": " << Boxes();
        Settle();
    }

    // Chooses "Configuration 0" in the browser, picks the loop on its form and applies it as Apply
    // Changes does.
    void ApplyLoop(const QString& loop)
    {
        ClickInBrowser(QStringLiteral("Configuration 0"));
        ASSERT_FALSE(HasFatalFailure());
        const auto views = Frame().findChildren<CCommandSource0View*>();
        ASSERT_EQ(views.size(), 1);
        CCommandSource0View* view = views.first();
        auto* combo = mfcext::mvc::FindControl<QComboBox>(view, CCommandSourceView::IdLoopConfiguration);
        ASSERT_NE(combo, nullptr);
        answer_ = QMessageBox::Yes;
        guitest::Choose(combo, loop);
        ASSERT_EQ(combo->currentText(), loop);
        answer_ = QMessageBox::Ok;
        view->OnApplyChanges();
        ASSERT_TRUE(view->LastApplySucceeded()) << loop.toStdString() << ": " << Boxes();
        Settle();
    }

    motion::drivesim::SimulationSettings simulation;
    motion::drivesim::CatalogueDriveSettings settings;
    motion::drivesim::WallClock clock;
    motion::drivesim::SimulatorLog log;
    motion::host::testing::TemporaryFile memory{"qor-autotune-browser-nvm"};
    std::unique_ptr<motion::drivesim::RestartingDrive> drive;
    std::unique_ptr<motion::drivesim::RunningUdpDrive> served;
    motion::fieldbus::EthernetChannel channel;
};

TEST_F(AutoTuneBrowser, OfferedForEveryPermanentMagnetMotorTheMotorFormApplies)
{
    struct Case {
        const char* type;
        bool offered;
    };
    // Stepper first: the factory's brushless motor would offer the pages before any choice.
    const Case cases[] = {
        {"Stepper", false}, {"Brushless", true}, {"Voice Coil", true}, {"Linear Brushless", true}, {"Brushed", true}};
    const QStringList pages{QStringLiteral("Limits and Setup"), QStringLiteral("Current Loop")};
    for (const Case& c : cases) {
        ApplyMotorType(QString::fromLatin1(c.type));
        if (HasFatalFailure())
            return;
        const QStringList listed = Children(QStringLiteral("Auto-Tuning"));
        EXPECT_EQ(listed.mid(0, 2), c.offered ? pages : QStringList{}) << c.type;
        // A fresh connection reads the stored motor from the drive and lists the same.
        Frame().SystemBrowser().RebuildTree();
        EXPECT_EQ(Children(QStringLiteral("Auto-Tuning")).mid(0, 2), c.offered ? pages : QStringList{})
            << c.type << " after a rebuild";
    }
}

// The drive leaves the factory running the current loop alone: the velocity and position pages
// come with the loop the engineer chooses on the configuration's form, exactly one position page
// at a time.
TEST_F(AutoTuneBrowser, VelocityAndPositionPagesFollowTheLoopChosenOnTheConfigurationForm)
{
    const QString current = QStringLiteral("Current Loop");
    const QString velocity = QStringLiteral("Velocity Loop");
    const QString position = QStringLiteral("Position Loop");
    EXPECT_EQ(Children(QStringLiteral("Auto-Tuning")).filter("Loop"), QStringList{current});
    struct Case {
        const char* loop;
        QStringList pages;
    };
    const Case cases[] = {
        {"Velocity", {current, velocity}},
        {"Position Around Velocity", {current, velocity, position}},
        {"Position Around Current", {current, position}},
        {"Current", {current}},
    };
    for (const Case& c : cases) {
        ApplyLoop(QString::fromLatin1(c.loop));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Children(QStringLiteral("Auto-Tuning")).filter("Loop"), c.pages) << c.loop;
        Frame().SystemBrowser().RebuildTree();
        EXPECT_EQ(Children(QStringLiteral("Auto-Tuning")).filter("Loop"), c.pages) << c.loop << " after a rebuild";
    }
}

}  // namespace
}  // namespace jov::setup::qor
