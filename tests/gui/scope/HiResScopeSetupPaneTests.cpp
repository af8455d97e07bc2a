/*
 * Operates a live setup pane through its widgets and menus, then checks the outcome in the
 * widgets, in the ScopeSettings singleton, in the engine and in the events that reach a
 * subscriber. The fixture builds the pane on the engine and link of ScopeDriveFixture, and the
 * recorder keeps the notifications as words in order of arrival. Trigger sources come from popup
 * menus, so a test hands WithSourceMenu the action to run before the click that opens the menu.
 * Refusals are read as box texts or as a balloon. The last test does without the fixture and gives
 * the pane no engine.
 */
#include "gui/scope/HiResScopeSetupPane.h"

#include "gui/scope/HiResScopeSetup.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/SpinButtons.h"
#include "ScopeDriveFixture.h"
#include "ScopeMenuClicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
using mfcext::mvc::FindControl;
using Pane = HiResScopeSetupPane;

// Records what the pane tells its subscribers.
struct SetupRecorder : IScopeSetupSubscriber {
    void OnOffsetChanged() override { events << "offset"; }
    void OnScaleChanged() override { events << "scale"; }
    // The trigger index counts from 0 and the word from 1, so index 1 is recorded as "trigger2".
    void OnTriggerChanged(int n) override { events << QStringLiteral("trigger%1").arg(n + 1); }
    void OnTimeBaseChanged() override { events << "timebase"; }
    void OnSetupApplied() override { events << "applied"; }
    void OnStopRequested() override { events << "stop"; }
    void OnModeChanged() override { events << "mode"; }
    QStringList events;
};

using guitest::ClickItem;
using guitest::FindAction;
using guitest::WhenOpen;

class HiResScopeSetupPaneTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the pane is built from the engine and link that it
        // provides.
        ScopeDriveFixture::SetUp();
        pane = std::make_unique<Pane>(nullptr, engine.get(), Link());
        pane->AddSubscriber(&recorder);
        pane->InitializePane();
        pane->resize(300, 600);
        // The pane must be shown: Qt reports a child of a hidden window as not visible, so the
        // isVisible() checks would fail.
        pane->show();
        // The recorder subscribed before InitializePane, so anything reported while the pane
        // filled itself is dropped here and each test starts with an empty list.
        recorder.events.clear();
    }
    void TearDown() override
    {
        // The pane holds a raw pointer to the engine, so it goes before the base tears its part
        // down.
        pane.reset();
        ScopeDriveFixture::TearDown();
    }

    QPushButton* Button(int id) { return FindControl<QPushButton>(pane.get(), id); }
    QComboBox* Combo(int id) { return FindControl<QComboBox>(pane.get(), id); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(pane.get(), id); }
    void Step(int spin, bool up)
    {
        auto* buttons = FindControl<SpinButtons>(pane.get(), spin);
        (up ? buttons->upButton() : buttons->downButton())->click();
    }
    // Opens trigger n's source menu in its present form and, once it is open, runs the action,
    // which must close it.
    void WithSourceMenu(int n, std::function<void(QMenu&)> action)
    {
        // The form is read now, before the action runs, since the action itself may switch the
        // pane to the other form.
        QMenu* menu = pane->signalMenus().menu(pane->isAdvancedMenu());
        // The action is queued before the click, because the menu opens only as a result of that
        // click.
        WhenOpen(menu, [menu, action] { action(*menu); });
        Button(n == 0 ? Pane::IdTrigger1Source : Pane::IdTrigger2Source)->click();
    }
    // Switches the pane's menu to the advanced form by the basic menu's last item; the advanced
    // menu opens in its place and is closed again.
    void UseAdvancedMenu(int n)
    {
        QMenu* advanced = pane->signalMenus().menu(true);
        WithSourceMenu(n, [advanced](QMenu& basic) {
            // Queued before the item is clicked, as that click is what brings the advanced menu
            // up; closing it without a tick leaves the source alone.
            WhenOpen(advanced, [advanced] { advanced->close(); });
            ClickItem(basic, SignalMenus::kAdvancedCommand);
        });
        // A failed ASSERT returns from this helper only, so the calling test would still run on.
        ASSERT_TRUE(pane->isAdvancedMenu());
    }

    std::unique_ptr<Pane> pane;
    SetupRecorder recorder;
    // This is the instance the pane works on as well: a test can preset a value here and read back
    // what the pane stored.
    ScopeSettings& settings = ScopeSettings::Instance();
};

TEST_F(HiResScopeSetupPaneTest, StartsOnTheFirstPresetInAutoModeWithTriggerTwoHidden)
{
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_EQ(Combo(Pane::IdMode)->currentText(), "Auto");
    EXPECT_EQ(engine->GetCaptureMode(), HiResScopeSetup::kEngineAuto);
    EXPECT_EQ(Combo(Pane::IdTimeDivision)->currentText(), "1 msec");
    EXPECT_FALSE(Combo(Pane::IdSampleRate)->isEnabled());
    // The rate follows from the time division, here a tenth of it (1 msec gives 100 usec), which
    // is why the box is disabled and only displays.
    EXPECT_EQ(Combo(Pane::IdSampleRate)->currentText(), "100 usec");
    EXPECT_EQ(Button(Pane::IdTrigger1Source)->text(), "Current Target");
    EXPECT_EQ(Button(Pane::IdRunStop)->text(), "Stop");
    EXPECT_FALSE(Button(Pane::IdRunStop)->isEnabled());
    EXPECT_FALSE(Edit(Pane::IdLocation)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(pane.get(), Pane::IdTrigger2Group)->isVisible());
    EXPECT_EQ(Edit(Pane::IdLocation)->text(), "50%");
}

TEST_F(HiResScopeSetupPaneTest, ModesSetTheRunButtonAndTheHorizontalLocation)
{
    struct Case {
        const char* mode;
        const char* button;
        bool buttonEnabled;
        bool location;
    };
    // The pane starts in Auto, so Auto stands last and each choice is a real change of mode. Only
    // Single offers an enabled "Run"; the location can be edited in Single and Normal.
    for (const Case& c : {Case{"Single", "Run", true, true}, Case{"Roll", "Stop", false, false},
                          Case{"Normal", "Stop", false, true}, Case{"Auto", "Stop", false, false}}) {
        // Cleared in each round, so that "applied" must come from this mode and not from an
        // earlier one.
        recorder.events.clear();
        guitest::Choose(Combo(Pane::IdMode), c.mode);
        EXPECT_EQ(Button(Pane::IdRunStop)->text(), c.button) << c.mode;
        EXPECT_EQ(Button(Pane::IdRunStop)->isEnabled(), c.buttonEnabled) << c.mode;
        EXPECT_EQ(Edit(Pane::IdLocation)->isEnabled(), c.location) << c.mode;
        EXPECT_TRUE(recorder.events.contains("applied")) << c.mode;
    }
    guitest::Choose(Combo(Pane::IdMode), "Roll");
    // Roll offers the four slowest divisions only. The 1 msec in force is not among them, so the
    // pane moves to the first that is, 200 msec.
    EXPECT_EQ(Combo(Pane::IdTimeDivision)->count(), 4);
    EXPECT_EQ(Combo(Pane::IdTimeDivision)->currentText(), "200 msec");
}

TEST_F(HiResScopeSetupPaneTest, TimeDivisionNotifiesTheTimeBaseAndTheSetup)
{
    guitest::Choose(Combo(Pane::IdTimeDivision), "20 msec");
    EXPECT_EQ(Combo(Pane::IdSampleRate)->currentText(), "2 msec");
    // The whole list is compared: one choice gives exactly these two events, the setup before the
    // time base. The rate is again a tenth, 20 msec giving 2 msec.
    EXPECT_EQ(recorder.events, (QStringList{"applied", "timebase"}));
}

TEST_F(HiResScopeSetupPaneTest, OffsetSpinMovesByOneUnitOfTheScaleRow)
{
    settings.selectedSignal = 30;
    settings.channelRecord(30).scaleStep = 13;  // 20 mA/Div
    // The record was changed behind the pane's back, so the pane has to be told before its edits
    // show the new channel and scale.
    pane->OnChannelsChanged(false);
    EXPECT_EQ(Edit(Pane::IdScale)->text(), "20 mA/Div");
    Step(Pane::IdStepOffset, true);
    // One click adds 1 in the unit of the scale row, so with 20 mA/Div the offset goes from 0 to 1
    // mA.
    EXPECT_EQ(settings.channelRecord(30).offset, 1.0);
    EXPECT_EQ(Edit(Pane::IdOffset)->text(), "1");
    // Up leads to the next coarser scale, from 20 to 50 mA/Div.
    Step(Pane::IdStepScale, true);
    EXPECT_EQ(Edit(Pane::IdScale)->text(), "50 mA/Div");
    EXPECT_EQ(recorder.events.first(), "offset");
    EXPECT_TRUE(recorder.events.contains("scale"));
}

TEST_F(HiResScopeSetupPaneTest, TriggerLocationRefusesTextOutsideTheCapture)
{
    // The location edit is disabled in Auto, the starting mode, so a mode that allows typing comes
    // first.
    guitest::Choose(Combo(Pane::IdMode), "Normal");
    guitest::Type(Edit(Pane::IdLocation), "-1");
    // Bad text is answered by a balloon at the control, not by a message box.
    EXPECT_EQ(pane->Controls().LastBalloon().text, "Trigger Location Invalid Input.");
    guitest::Type(Edit(Pane::IdLocation), "30");
    EXPECT_EQ(engine->GetTriggerPosition(), 30.0);
    EXPECT_EQ(Edit(Pane::IdLocation)->text(), "30%");
    // A click moves the location by ten points, from 30 to 40.
    Step(Pane::IdStepLocation, true);
    EXPECT_EQ(engine->GetTriggerPosition(), 40.0);
}

TEST_F(HiResScopeSetupPaneTest, SameSourceForTriggerTwoIsRefusedAsADuplicate)
{
    FindControl<QCheckBox>(pane.get(), Pane::IdEnableTrigger2)->click();
    ASSERT_TRUE(FindControl<QWidget>(pane.get(), Pane::IdTrigger2Group)->isVisible());
    EXPECT_EQ(Button(Pane::IdTrigger2Source)->text(), "Click to select trigger");
    // Trigger 1 already uses 25, "Current Target", so the same id for trigger 2 is refused and its
    // source stays 0, meaning none.
    WithSourceMenu(1, [](QMenu& menu) { ClickItem(menu, 25); });
    EXPECT_EQ(BoxTexts().join("|"), "Duplicate Trigger Source setting.");
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
    EXPECT_EQ(settings.trigger.triggerSource2, 0);

    WithSourceMenu(1, [](QMenu& menu) { ClickItem(menu, 20); });
    EXPECT_EQ(settings.trigger.triggerSource2, 20);
    EXPECT_EQ(Button(Pane::IdTrigger2Source)->text(), "Velocity Measured");
    // The value 4 stands for both triggers combined; the engine's text for it is "Trigger 1 AND
    // Trigger 2".
    EXPECT_EQ(engine->GetTriggerCombination().Get(), 4);
    EXPECT_TRUE(recorder.events.contains("trigger2"));
}

// Two triggers are combined: the pane says so where the second is switched on, as the engine does.
TEST_F(HiResScopeSetupPaneTest, TriggerTwoSaysBothTriggersMustFireTogether)
{
    auto* enable = FindControl<QCheckBox>(pane.get(), Pane::IdEnableTrigger2);
    enable->click();
    WithSourceMenu(1, [](QMenu& menu) { ClickItem(menu, 20); });
    ASSERT_EQ(settings.trigger.triggerSource2, 20);
    EXPECT_EQ(engine->GetTriggerCombination().ToString(), "Trigger 1 AND Trigger 2");
    EXPECT_TRUE(enable->toolTip().contains("Trigger 1 AND Trigger 2")) << qPrintable(enable->toolTip());
}

TEST_F(HiResScopeSetupPaneTest, SwitchingTriggerTwoOffLeavesTriggerOneOnly)
{
    FindControl<QCheckBox>(pane.get(), Pane::IdEnableTrigger2)->click();
    WithSourceMenu(1, [](QMenu& menu) { ClickItem(menu, 20); });
    ASSERT_EQ(settings.trigger.triggerSource2, 20);
    // Enabling and choosing a source have reported events already; they are cleared so that
    // "applied" can only come from switching off.
    recorder.events.clear();
    FindControl<QCheckBox>(pane.get(), Pane::IdEnableTrigger2)->click();
    EXPECT_EQ(engine->GetTriggerCombination().ToString(), "Trigger 1 Only");
    // Switching off also wipes the source and level of trigger 2, so enabling it again does not
    // bring the old choice back.
    EXPECT_EQ(settings.trigger.triggerSource2, 0);
    EXPECT_EQ(settings.triggerLevel2, 0.0);
    EXPECT_FALSE(FindControl<QWidget>(pane.get(), Pane::IdTrigger2Group)->isVisible());
    EXPECT_TRUE(recorder.events.contains("applied"));
}

TEST_F(HiResScopeSetupPaneTest, ThreeTickedInputsBecomeOneAggregateTrigger)
{
    UseAdvancedMenu(0);
    WithSourceMenu(0, [this](QMenu& advanced) {
        for (int id : {1025, 1026, 1027})
            ClickItem(advanced, id);
        // The menu stayed open for every tick.
        EXPECT_TRUE(advanced.isVisible());
        // While the menu is open the ticks are held as pending bits of trigger 1; the settings are
        // checked after it has closed.
        EXPECT_EQ(pane->pendingBits(0).size(), 3u);
        advanced.close();
    });
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_EQ(settings.trigger.triggerSource1, ScopeSettings::kAggregateSignal);
    EXPECT_EQ(settings.triggerBits1, (std::set<std::int32_t>{1025, 1026, 1027}));
    // The button has room for the first name only and marks the rest by dots; the tooltip lists
    // them all, one per line.
    EXPECT_EQ(Button(Pane::IdTrigger1Source)->text(), "DigitalInput 1...");
    EXPECT_EQ(Button(Pane::IdTrigger1Source)->toolTip(), "DigitalInput 1\nDigitalInput 2\nDigitalInput 3");
    EXPECT_TRUE(FindControl<QWidget>(pane.get(), Pane::IdTrigger1Qualifier)->isVisible());
    // For status bits the slope row changes its meaning: the label turns to "TimeQual:" and the
    // qualifier box appears.
    EXPECT_EQ(FindControl<QLabel>(pane.get(), Pane::IdTrigger1SlopeLabel)->text(), "TimeQual:");
}

TEST_F(HiResScopeSetupPaneTest, TicksOfTwoFamiliesGiveTheFamilyErrorAndLoseTheirTicks)
{
    UseAdvancedMenu(0);
    WithSourceMenu(0, [](QMenu& advanced) {
        ClickItem(advanced, 1025);
        ClickItem(advanced, 1060);
        advanced.close();
    });
    // The box names the status words, each with the bits of it ticked.
    EXPECT_EQ(BoxTexts().join("|"), "Selected signals do not belong to the same Firmware status or I/O signal.\n"
                                    "Processed Digital Input: DigitalInput 1\nEvent Active Drive: Drive Error");
    // The refused selection changes nothing, so the source of the start, 25, is still in force.
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
    EXPECT_FALSE(FindAction(*pane->signalMenus().menu(true), 1025)->isChecked());
    EXPECT_FALSE(FindAction(*pane->signalMenus().menu(true), 1060)->isChecked());
}

// The ticks made are the selection however the menu is left: by a click outside it or by Escape
// (the submenu, then the menu). A second selection in the same status word goes on from the first.
TEST_F(HiResScopeSetupPaneTest, TickedBitsAreTheSourceWhetherTheMenuIsLeftByEscapeOrAClickOutside)
{
    UseAdvancedMenu(0);
    struct Case {
        const char* how;
        std::function<void(QWidget&)> leave;
    };
    const Case cases[] = {
        {"a click outside",
         [](QWidget& popup) { QTest::mouseClick(&popup, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30)); }},
        {"Escape", [](QWidget& popup) { QTest::keyClick(&popup, Qt::Key_Escape); }},
    };
    std::set<std::int32_t> bits;
    std::vector<std::int32_t> ticks{1025, 1026};
    for (const Case& c : cases) {
        // The expected set grows over the rounds: {1025, 1026} after the first, {1025, 1026, 1027}
        // after the second.
        bits.insert(ticks.begin(), ticks.end());
        WithSourceMenu(0, [&](QMenu& advanced) {
            for (std::int32_t id : ticks)
                ClickItem(advanced, id);
            // Every menu open is left the same way, the submenu first.
            for (int open = 0; open < 3 && QApplication::activePopupWidget() != nullptr; ++open)
                c.leave(*QApplication::activePopupWidget());
        });
        EXPECT_TRUE(BoxTexts().isEmpty()) << c.how << ": " << qPrintable(BoxTexts().join("|"));
        EXPECT_EQ(settings.trigger.triggerSource1, ScopeSettings::kAggregateSignal) << c.how;
        EXPECT_EQ(settings.triggerBits1, bits) << c.how;
        // The second round ticks 1027 alone, so its check passes only if the two earlier ticks are
        // still set when the menu opens again.
        ticks = {1027};
    }
}

TEST_F(HiResScopeSetupPaneTest, UntickingTheOnlyTickLeavesTheSource)
{
    UseAdvancedMenu(0);
    WithSourceMenu(0, [](QMenu& advanced) {
        ClickItem(advanced, 1025);
        // The second click takes the tick back. An empty selection counts as no choice: no box
        // appears and the source stays.
        ClickItem(advanced, 1025);
        advanced.close();
    });
    EXPECT_TRUE(BoxTexts().isEmpty());
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
}

TEST(HiResScopeSetupPaneOffline, WithoutAnEngineShowsNothingAndStaysQuiet)
{
    // Without the fixture this test has to make sure of the application object itself, as Qt needs
    // one before the first widget.
    QApplication& app = qortest::EnsureApplication();
    (void)app;
    // The singleton outlives each test, so values left by an earlier one are removed first.
    ScopeSettings::Instance().reset();
    Pane pane(nullptr, nullptr, nullptr);
    SetupRecorder recorder;
    pane.AddSubscriber(&recorder);
    pane.InitializePane();
    EXPECT_EQ(FindControl<QPushButton>(&pane, Pane::IdTrigger1Source)->text(), "");
    // The signal is emitted by hand to run the pane's handler as if the user had picked an entry.
    Q_EMIT FindControl<QComboBox>(&pane, Pane::IdTrigger1Slope)->activated(1);
    // The list was not cleared after InitializePane, so this covers the initialisation as well as
    // the slope choice.
    EXPECT_TRUE(recorder.events.isEmpty());
}

}  // namespace
}  // namespace jov::setup::qor
