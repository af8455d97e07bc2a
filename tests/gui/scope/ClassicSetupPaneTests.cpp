/*
 * Drives a scope set-up pane through its controls and slots, then compares the texts it shows, the
 * calls its subscriber gets and the values stored behind it. SetUp builds the pane on the base
 * fixture's form session and hooks the log to it, so a test starts with a shown, subscribed pane.
 * Choose acts on a combo box as a user would; Text and Combo read back what is displayed. The log
 * keeps growing, so a test clears it just before the action whose calls it compares.
 */
#include "ScopeDriveFixture.h"
#include "gui/scope/CScopeSetupPane.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/ScopeSetupEditor.h"
#include "model/status/Trace.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using ClassicPane = CScopeSetupPane;

// What the pane tells its view, in order.
struct SetupLog : IScopeSetupSubscriber {
    void OnOffsetChanged() override { calls.push_back("offset"); }
    void OnScaleChanged() override { calls.push_back("scale"); }
    // The int argument is not recorded, so the log shows that a trigger call came but not with
    // which value.
    void OnTriggerChanged(int) override { calls.push_back("trigger"); }
    void OnTimeBaseChanged() override { calls.push_back("time base"); }
    void OnSetupApplied() override { calls.push_back("applied"); }
    void OnStopRequested() override { calls.push_back("stop"); }
    void OnModeChanged() override { calls.push_back("mode"); }
    std::vector<std::string> calls;
};

class ClassicSetupPaneTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        pane = std::make_unique<ClassicPane>(nullptr, *formSession);
        pane->InitControls();
        // The same log is added twice, yet the tests expect one entry per event, so a repeated
        // subscriber must not be told twice.
        pane->AddSubscriber(&log);
        pane->AddSubscriber(&log);
        pane->show();
    }
    void TearDown() override
    {
        // The pane goes before the base fixture is torn down, because it was built on that
        // fixture's form session. It was also given a pointer to log, which is declared after it
        // and would otherwise be destroyed first.
        pane.reset();
        ScopeDriveFixture::TearDown();
    }
    QComboBox* Combo(int id) { return FindControl<QComboBox>(pane.get(), id); }
    // Labels, line edits and buttons share a Qt property named "text", so one call reads them all.
    // A combo box has no such property; its choice is read with currentText.
    QString Text(int id) { return FindControl<QWidget>(pane.get(), id)->property("text").toString(); }
    void Choose(int id, const QString& text)
    {
        QComboBox* combo = Combo(id);
        const int row = combo->findText(text);
        // A text missing from the list gives row -1 and ends Choose, but the calling test goes on
        // with the old choice.
        ASSERT_GE(row, 0) << qPrintable(text);
        combo->setCurrentIndex(row);
        // Qt emits activated only when a user picks a row, not on setCurrentIndex, so the signal
        // is sent by hand.
        Q_EMIT combo->activated(row);
    }

    std::unique_ptr<ClassicPane> pane;
    SetupLog log;
};

TEST_F(ClassicSetupPaneTest, StartsInAutoOnTheCurrentTargetAtOneMillisecond)
{
    EXPECT_EQ(Combo(ClassicPane::IdTimeDivision)->currentText(), "1 msec");
    EXPECT_EQ(Combo(ClassicPane::IdMode)->currentText(), "Auto");
    EXPECT_EQ(Text(ClassicPane::IdSource), "Current Target");
    EXPECT_EQ(Text(ClassicPane::IdStopRun), "Stop");
    EXPECT_FALSE(FindControl<QWidget>(pane.get(), ClassicPane::IdStopRun)->isEnabled());
    EXPECT_EQ(Text(ClassicPane::IdLocation), "50%");
}

TEST_F(ClassicSetupPaneTest, ModesChangeTheDivisionsOfferedAndTheStopButton)
{
    Choose(ClassicPane::IdTimeDivision, "50 msec");
    log.calls.clear();
    Choose(ClassicPane::IdMode, "Roll");
    EXPECT_EQ(Combo(ClassicPane::IdTimeDivision)->count(), 4);
    // Roll does not offer 50 msec, so the choice moves up to 200 msec. That move is why "time
    // base" comes before "mode" in the log.
    EXPECT_EQ(Combo(ClassicPane::IdTimeDivision)->currentText(), "200 msec");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"time base", "mode", "applied"})) << "each told once";

    Choose(ClassicPane::IdMode, "Single");
    EXPECT_EQ(Text(ClassicPane::IdStopRun), "Run");
    auto* stopRun = FindControl<QPushButton>(pane.get(), ClassicPane::IdStopRun);
    ASSERT_TRUE(stopRun->isEnabled());
    log.calls.clear();
    stopRun->click();
    EXPECT_EQ(Text(ClassicPane::IdStopRun), "Stop");
    stopRun->click();
    EXPECT_EQ(Text(ClassicPane::IdStopRun), "Run");
    // The first click, on Run, applies the set-up; the second, on Stop, asks for a stop. The
    // button's text flips each time.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"applied", "stop"}));
}

// A change of mode keeps the time base chosen; only Roll, no shorter than 200 msec, moves it up,
// and the list shows it.
TEST_F(ClassicSetupPaneTest, AModeKeepsTheTimeBaseChosenAndTheListShowsIt)
{
    struct Case {
        QString before;
        QString mode;
        QString after;
    };
    for (const Case& c :
         {Case{"50 msec", "Normal", "50 msec"}, Case{"20 msec", "Single", "20 msec"},
          Case{"500 msec", "Auto", "500 msec"}, Case{"50 msec", "Roll", "200 msec"}, Case{"1 sec", "Roll", "1 sec"}}) {
        // Going back to Auto gives the cases one starting mode; after a Roll case the list would
        // still hold just the Roll divisions.
        Choose(ClassicPane::IdMode, "Auto");
        Choose(ClassicPane::IdTimeDivision, c.before);
        Choose(ClassicPane::IdMode, c.mode);
        EXPECT_EQ(Combo(ClassicPane::IdTimeDivision)->currentText(), c.after)
            << qPrintable(c.mode) << " from " << qPrintable(c.before);
        // The expected value is worked out from the text: "1 sec" gives 1 x 1000 = 1000 ms, "200
        // msec" gives 200 x 1. The blank in " sec" matters, as "msec" ends in "sec" too.
        EXPECT_EQ(ScopeSettings::Instance().divisionMs(),
                  c.after.split(' ').front().toDouble() * (c.after.endsWith(QStringLiteral(" sec")) ? 1000.0 : 1.0))
            << qPrintable(c.mode) << " from " << qPrintable(c.before);
    }
}

TEST_F(ClassicSetupPaneTest, ScaleLocationAndADraggedLevel)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    settings.selectedSignal = 30;
    settings.channelRecord(30) = {17, 300.0};
    pane->OnChannelsChanged(false);
    EXPECT_EQ(Text(ClassicPane::IdScale), "500 mA/Div");
    log.calls.clear();
    // A step of -1 goes to the coarser scale, from 500 mA to 1 A per division. The stored offset
    // of 300.0 then reads 0.3, and no "offset" call is made.
    pane->OnScaleStep(-1);
    EXPECT_EQ(Text(ClassicPane::IdScale), "1 A/Div");
    EXPECT_EQ(Text(ClassicPane::IdOffset), "0.3");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"scale"}));

    Choose(ClassicPane::IdMode, "Normal");
    for (int step = 0; step < 8; ++step)
        pane->OnLocationStep(-1);
    EXPECT_EQ(Text(ClassicPane::IdLocation), "100%");

    // A level dragged shows without changing; dropped it is the trigger level.
    const double before = pane->setupEditor()->trace()->GetTriggerLevel();
    pane->OnLevelDragged(2.5);
    EXPECT_EQ(Text(ClassicPane::IdLevel), "2.500");
    EXPECT_EQ(pane->setupEditor()->trace()->GetTriggerLevel(), before);
    // The text tells the two states apart: three decimals while dragging, the short form once
    // dropped.
    pane->OnLevelDropped(2.5);
    EXPECT_DOUBLE_EQ(settings.triggerLevel1, 2.5);
    EXPECT_EQ(Text(ClassicPane::IdLevel), "2.5");
}

}  // namespace
}  // namespace jov::setup::qor
