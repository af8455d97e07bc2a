// The commutation forms in the program's main window, on a simulated drive whose motor runs in real
// time: opened from the program's commands and closed through their frames, as the engineer does.

#include "app/AppFixture.h"
#include "app/frame/CSystemBrowser.h"
#include "control/TunedDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/ClockFollower.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CommandIds.h"
#include "framework/FormTemplateIds.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/ManualComm2_0View.h"
#include "gui/commutation/ManualCommAbsView.h"
#include "qor/FormViews.h"

#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace jov::setup::qor {
namespace {

namespace drivesim = motion::drivesim;

class CommutationInProgram : public qortest::AppFixture {
protected:
    explicit CommutationInProgram(drivesim::SimulationSettings settings) : motion(std::move(settings))
    {
        cycles.Start();
    }
    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration(RegisterFormViews);
        ASSERT_TRUE(Start());
        Settle();
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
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
        AppFixture::TearDown();
    }
    // The frame (the tab with its close button) that holds a form.
    static QMdiSubWindow* FrameOf(QWidget* view)
    {
        for (QWidget* widget = view; widget != nullptr; widget = widget->parentWidget())
            if (auto* frame = qobject_cast<QMdiSubWindow*>(widget))
                return frame;
        return nullptr;
    }
    // Clicks a heading of the System Browser as the window system delivers a click to the main
    // window: a window still blocked by a modal one drops it.
    bool ClickInBrowser(const QString& text)
    {
        QTreeWidget& tree = Frame().SystemBrowser().Tree();
        const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.size() != 1)
            return false;
        tree.setCurrentItem(nullptr);
        const QPoint at = tree.viewport()->mapTo(&Frame(), tree.visualItemRect(items.first()).center());
        QTest::mouseClick(Frame().windowHandle(), Qt::LeftButton, {}, at);
        Settle();
        return tree.currentItem() == items.first();
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue{motion::testing::TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::ClockFollower cycles{moving.Motion(), std::chrono::microseconds(500)};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    motion::fieldbus::EthernetChannel channel;
};

class AbsoluteEncoderInProgram : public CommutationInProgram {
protected:
    AbsoluteEncoderInProgram() : CommutationInProgram(motion::testing::WithSerialEncoder(17)) {}
};

// Closing "ManualCommAbs" with its frame's close button runs the drive's phase detection behind a
// progress window; once the form is gone the main window takes the mouse again.
TEST_F(AbsoluteEncoderInProgram, ClosingManualCommAbsLeavesTheMainWindowTakingClicks)
{
    ASSERT_TRUE(Frame().isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    ASSERT_TRUE(ClickInBrowser(QStringLiteral("Limits"))) << "the main window takes clicks before";
    Frame().OnCommand(mfcext::mvc::cmd::ManualComm);
    Settle();
    auto* view = qobject_cast<CManualCommutationAbsEncView*>(app_.FindViewByDocName(QStringLiteral("ManualCommAbs")));
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = FrameOf(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->close());
    Settle();
    EXPECT_EQ(app_.FindViewByDocName(QStringLiteral("ManualCommAbs")), nullptr);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ClickInBrowser(QStringLiteral("Limits"))) << "a click on the System Browser is taken";
}

class IncrementalEncoderInProgram : public CommutationInProgram {
protected:
    IncrementalEncoderInProgram() : CommutationInProgram({}) {}
};

// ManualComm opened while AutoComm 2.0 is open takes AutoComm's place: AutoComm closes first and
// gives the drive's data acquisition back, so ManualComm has its procedure.
TEST_F(IncrementalEncoderInProgram, ManualCommOpensInPlaceOfAutoComm)
{
    ASSERT_NE(app_.OpenView(mfcext::mvc::form::AutoComm2), nullptr);
    Settle();
    ASSERT_NE(app_.FindViewByDocName(QStringLiteral("AutoComm 2.0")), nullptr);
    boxes_.clear();
    Frame().OnCommand(mfcext::mvc::cmd::ManualComm);
    Settle();
    auto* manual = qobject_cast<ManualComm2_0View*>(app_.FindViewByDocName(QStringLiteral("ManualComm2.0")));
    ASSERT_NE(manual, nullptr);
    EXPECT_NE(manual->Procedure(), nullptr);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
    EXPECT_EQ(app_.FindViewByDocName(QStringLiteral("AutoComm 2.0")), nullptr);
}

}  // namespace
}  // namespace jov::setup::qor
