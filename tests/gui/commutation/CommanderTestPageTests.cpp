// The commutation commander test page on a simulated drive with a motor: the commander's mode
// started and ended from one button, the field turned and its angle read back, the velocity's
// sign as the two velocity buttons use it.

#include "framework/ControlId.h"
#include "gui/commutation/CommutationCommanderTestPage.h"
#include "procedures/commutation/CommutationCommander.h"
#include "procedures/commutation/CommutationTestSupport.h"

#include "CommutationFormFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using Page = NewCommutationCommander_TestPage;

class CommanderTestPage : public guitest::MovingDriveForm {
protected:
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (!HasFatalFailure())
            EnterMotorData();
    }
    void TearDown() override
    {
        page.reset();
        MovingDriveForm::TearDown();
    }
    void Open()
    {
        page = std::make_unique<Page>(formSession.get());
        page->OnInitialUpdate();
        qortest::ShowActive(*page);
    }
    QPushButton* Button(int id) { return FindControl<QPushButton>(page.get(), id); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(page.get(), id); }
    double Reading(int id) { return Edit(id)->text().toDouble(); }
    // Waits until the page shows the field's angle near the degrees.
    bool WaitForAngle(double degrees)
    {
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return !Edit(Page::IdPhaseAngle)->text().isEmpty() &&
                   std::fabs(motion::host::AutoComm::AngleDifference(Reading(Page::IdPhaseAngle), degrees)) < 2;
        });
    }

    std::unique_ptr<Page> page;
};

TEST_F(CommanderTestPage, TurnsTheFieldAndReadsTheAngleBack)
{
    Open();
    ASSERT_NE(page->Commander(), nullptr);
    EXPECT_EQ(Edit(Page::IdVelocity)->text(), QStringLiteral("15"));
    EXPECT_TRUE(Edit(Page::IdPhaseAngle)->text().isEmpty()) << "nothing read before the mode runs";

    Button(Page::IdInitialize)->click();
    ASSERT_TRUE(page->Commander()->IsInitialized())
        << (app.boxes.empty() ? std::string() : app.boxes[0].text.toStdString());
    EXPECT_EQ(Button(Page::IdInitialize)->text(), QStringLiteral("Shut&down"));
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return FindControl<QRadioButton>(page.get(), Page::kStatusControls[0])->isChecked();
    })) << "Is Active";

    // The indicators show the drive's status bits as they come and go.
    const auto shown = [&](int bit) {
        return FindControl<QRadioButton>(page.get(), Page::kStatusControls[static_cast<std::size_t>(bit)])->isChecked();
    };
    const auto seen = [&](auto condition) {
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return condition();
        });
    };
    Edit(Page::IdCurrent)->setText(QStringLiteral("2"));
    Button(Page::IdSetCurrent)->click();
    // From the commutation current the mode starts with to 2 A, up or down.
    EXPECT_TRUE(seen([&] { return shown(1) != shown(2); })) << "Is Incrementing or Decrementing Current";
    EXPECT_TRUE(seen([&] { return !shown(1) && !shown(2); })) << "the current reached";
    // A negative velocity is taken by its size for an absolute move.
    Edit(Page::IdPosition)->setText(QStringLiteral("90"));
    Edit(Page::IdVelocity)->setText(QStringLiteral("-180"));
    Button(Page::IdMoveAbsolute)->click();
    EXPECT_TRUE(seen([&] { return shown(8) && (shown(4) || shown(5)); })) << "Is Running Execution, the NTA moving";
    EXPECT_TRUE(WaitForAngle(90));
    EXPECT_TRUE(seen([&] { return !shown(8) && !shown(4) && !shown(5); })) << "the move over";
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();

    Button(Page::IdInitialize)->click();
    EXPECT_FALSE(page->Commander()->IsInitialized());
    EXPECT_EQ(Button(Page::IdInitialize)->text(), QStringLiteral("&Initialize"));
    EXPECT_FALSE(BridgeOn());
    // Shut down, the page shows nothing of the mode that ran: no status bit, no current.
    QTest::qWait(250);
    QApplication::processEvents();
    for (std::size_t bit = 0; bit < Page::kStatusControls.size(); ++bit)
        EXPECT_FALSE(shown(static_cast<int>(bit))) << bit;
    EXPECT_TRUE(Edit(Page::IdMeasuredCurrent)->text().isEmpty()) << Edit(Page::IdMeasuredCurrent)->text().toStdString();
}

TEST_F(CommanderTestPage, WithoutTheModeRunningTheButtonsAreRefusedWithTheReason)
{
    Open();
    Button(Page::IdMoveAbsolute)->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("Caught AutoComm Exception: ")));
}

// A closed page is deleted later while the program ends the session at once: closing ends the
// commander's mode and the poll, so nothing reads the drive of a session that has gone.
TEST_F(CommanderTestPage, ClosingEndsTheModeAndThePollBeforeTheSessionGoes)
{
    Open();
    Button(Page::IdInitialize)->click();
    ASSERT_TRUE(page->Commander() != nullptr && page->Commander()->IsInitialized());
    page->close();
    EXPECT_EQ(page->Commander(), nullptr);
    EXPECT_FALSE(BridgeOn());
    Close();
    // Three poll periods with the session gone: a poll still running would read freed memory.
    QTest::qWait(350);
    EXPECT_TRUE(app.boxes.empty()) << app.boxes[0].text.toStdString();
}

}  // namespace
}  // namespace jov::setup::qor
