/*
 * Drives the loop filter and advanced loop settings forms against a simulated drive and checks
 * what they show and what they store. A test calls Connect, then Open, then types into or clicks
 * the form's real widgets and reads the outcome from the model. Model copy 1 holds what the form
 * has edited, while copy 0 is the reference that follows the drive, so a value seen there has been
 * stored. The views work on the fixture's form session through a plain pointer, so a view must not
 * outlive it.
 */
#include "gui/FormDriveFixture.h"
#include "gui/tuning/filters/AdvancedLoopSettingsView.h"
#include "gui/tuning/filters/LoopFilterSettingsView.h"
#include "model/control/Control.h"

#include <QCheckBox>
#include <QSlider>

#include <cmath>

namespace jov::setup::qor::guitest {
namespace {

// Views are kept as locals of the test body, so they are destroyed before the fixture tears down
// the session they point to.
class LoopSettings : public DriveFixture {
protected:
    // A drive whose firmware has every feature and whose velocity feedback the host knows: an
    // analog input, or the incremental encoder of port 0.
    void Connect(int protocolIndex, std::uint16_t velocityFeedback = 12)
    {
        settings.identity.supportedAlgorithms = 0xFFFFFFFFu;
        // The number is captured by value because this function is kept in the settings and may
        // run after the parameter itself is gone.
        settings.factorySettings = [velocityFeedback](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([velocityFeedback](motion::drive::config::CacheEditor& editor) {
                constexpr int kDriveConfiguration = 47;
                // The && returns success to WithEditor only if both writes worked; after a failed
                // first write the second is not tried.
                return editor.setValue<std::uint16_t>(kDriveConfiguration, 5, velocityFeedback) &&
                       editor.setValue<std::uint16_t>(kDriveConfiguration, 6, velocityFeedback);
            });
        };
        // This Connect hides the base one, so the qualified name is needed: a plain call would
        // call itself without end. The settings come first so that they are in place when the
        // connection is made.
        DriveFixture::Connect(protocolIndex);
    }

    template <class View>
    std::unique_ptr<View> Open()
    {
        auto view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        view->resize(700, 500);
        // Shown before the controls are updated, because Qt reports a child of a hidden window as
        // not visible and the tests ask for visibility and focus.
        view->show();
        view->UpdateTitleAndControls();
        return view;
    }
    template <class View>
    static QLineEdit* Edit(View& view, int id)
    {
        // Gives null when the control is not a line edit. Callers use the result unchecked, so the
        // id must be that of an edit field.
        return qobject_cast<QLineEdit*>(view.Control(id));
    }
    // Returns a reference into the model, so a test can also write through it. Inside this class
    // the bare name means this method, which is why the type is spelled with its full namespace.
    motion::drive::model::VelocityLoop& VelocityLoop(int copy) { return Model(copy).GetControl().velocityLoop; }
    // Waits until the drive's reference copy holds what the form stored.
    bool Stored(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
};

TEST_F(LoopSettings, FilterFrequencyShowsAllPassAtTheSliderEndAndKeepsWithinRange)
{
    Connect(42);
    const auto view = Open<CLoopFilterSettingsView>();
    using View = CLoopFilterSettingsView;
    auto* slider = qobject_cast<QSlider*>(view->Control(View::IdFrequencySlider));
    QLineEdit* frequency = Edit(*view, View::IdFrequency);

    // The slider's end position stands for no filter at all: the text changes to words and the
    // active flag in the model is cleared.
    slider->setValue(View::kAllPassPosition);
    EXPECT_EQ(frequency->text().toStdString(), "All Pass");
    EXPECT_EQ(VelocityLoop(1).filterActive, 0);

    struct Case {
        const char* typed;
        const char* shown;
        double stored;
    };
    // A value above the range is brought back to the limit, not refused: 6000 is shown and stored
    // as 5000, while 250 stays 250.
    for (const Case& c : {Case{"250", "250", 250.0}, Case{"6000", "5000", 5000.0}}) {
        Type(frequency, QString::fromLatin1(c.typed));
        EXPECT_EQ(frequency->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(VelocityLoop(1).filterActive, 1) << c.typed;
        // Read from the reference copy without waiting, so the value must have arrived there by
        // the time Type returns. The tolerance is a thousandth of the value, 0.25 for 250 and 5
        // for 5000.
        EXPECT_NEAR(VelocityLoop(0).feedbackFilter, c.stored, c.stored * 1e-3) << c.typed;
        EXPECT_EQ(slider->value(), static_cast<int>(c.stored)) << c.typed;
    }
    EXPECT_TRUE(view->IsMarkedModified());

    // A filter that is off shows "All Pass" whatever frequency it holds.
    VelocityLoop(1).filterActive = 0;
    // 120 lies within the range, so the cleared flag alone can account for the "All Pass" text.
    VelocityLoop(1).feedbackFilter = 120.0;
    // The model was changed without the form's knowledge; this call makes it read the values
    // again.
    view->UpdateTitleAndControls();
    EXPECT_EQ(frequency->text().toStdString(), "All Pass");
}

TEST_F(LoopSettings, FilterRevertPutsBackWhatTheFormFound)
{
    Connect(42);
    const auto view = Open<CLoopFilterSettingsView>();
    // A copy, not a reference: a reference would follow the edit and the comparison after the
    // revert would prove nothing.
    const motion::drive::model::VelocityLoop before = VelocityLoop(0);
    Type(Edit(*view, CLoopFilterSettingsView::IdFrequency), "321");
    // Makes sure the edit was stored; otherwise a revert that does nothing would pass too.
    ASSERT_NEAR(VelocityLoop(0).feedbackFilter, 321.0, 0.5);
    view->DiscardChanges();
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_EQ(VelocityLoop(1).filterActive, before.filterActive);
    EXPECT_NEAR(VelocityLoop(1).feedbackFilter, before.feedbackFilter, 0.5);
}

TEST_F(LoopSettings, EstimatorOnlyFromTheSecondVelocityLoopObjects)
{
    // The view is a local of the loop body, so it is destroyed before the next pass connects with
    // the other protocol.
    for (const auto& [protocol, shown] : {std::pair{21, false}, {22, true}}) {
        constexpr std::uint16_t kEncoderPort0 = 4;
        Connect(protocol, kEncoderPort0);
        const auto view = Open<CLoopFilterSettingsView>();
        // The smoothing control shows under both protocols, so a missing estimator cannot be put
        // down to a form that is not on screen.
        EXPECT_TRUE(view->Control(CLoopFilterSettingsView::IdSmoothing)->isVisible()) << protocol;
        EXPECT_EQ(view->Control(CLoopFilterSettingsView::IdEstimator)->isVisible(), shown) << protocol;
        view->close();
    }
}

TEST_F(LoopSettings, DecayRateIsAPercentInTenths)
{
    Connect(42);
    const auto view = Open<CAdvancedLoopSettingsView>();
    using View = CAdvancedLoopSettingsView;
    struct Case {
        int rate;
        const char* typed;
        double stored;  // 0: refused
    };
    // The order gives the refused entries something to preserve: position holds 1.0 when "0" is
    // typed, and velocity holds 0.123 when "-1" and "101" are. Zero can mark a refusal in the
    // table because it is not an accepted rate.
    for (const Case& c : {Case{View::IdVelocityRate, "12.34", 0.123}, Case{View::IdPositionRate, "100", 1.0},
                          Case{View::IdPositionRate, "0", 0}, Case{View::IdVelocityRate, "-1", 0},
                          Case{View::IdVelocityRate, "101", 0}}) {
        const bool position = c.rate == View::IdPositionRate;
        QLineEdit* edit = Edit(*view, c.rate);
        // The box is clicked the first time a loop comes up. A click on a later pass would switch
        // the decay off again.
        if (!edit->isEnabled()) {
            // The rate opens with its decay.
            auto* enabled =
                qobject_cast<QCheckBox*>(view->Control(position ? View::IdPositionEnabled : View::IdVelocityEnabled));
            ASSERT_TRUE(enabled->isEnabled()) << c.typed;
            enabled->click();
        }
        // Both branches are doubles in the model, so this binds to the live value and shows after
        // Type what the form stored; the copy in "before" keeps the old one.
        double& rate =
            position ? Model(1).GetControl().positionLoop.integratorDecayRate : VelocityLoop(1).integratorDecayRate;
        const double before = rate;
        Type(edit, QString::fromLatin1(c.typed));
        if (c.stored == 0) {
            EXPECT_EQ(view->Controls().LastBalloon().text.toStdString(), "Please enter a value between 0 and 100.")
                << c.typed;
            // Compared exactly, since a refused entry must leave the model untouched.
            EXPECT_EQ(rate, before) << c.typed;
        } else {
            // Kept at the drive's resolution.
            EXPECT_NEAR(rate, c.stored, 1e-5) << c.typed;
        }
    }
    // 12.34 percent becomes 12.3 percent, which is 0.123 as a fraction. The exact comparison wants
    // the same double as the literal, with no rounding residue.
    EXPECT_EQ(View::RateFromPercent(12.34), 0.123);
}

TEST_F(LoopSettings, SwitchedOnDecayStaysOpenUntilItsWindowIsTyped)
{
    Connect(42);
    const auto view = Open<CAdvancedLoopSettingsView>();
    using View = CAdvancedLoopSettingsView;
    auto* enabled = qobject_cast<QCheckBox*>(view->Control(View::IdPositionEnabled));
    ASSERT_TRUE(enabled->isEnabled());
    // A click toggles the box, so the starting state has to be known.
    ASSERT_FALSE(enabled->isChecked());
    enabled->click();
    // No window has been typed yet. A form that set the tick from the window alone would clear it
    // on this edit.
    Type(Edit(*view, View::IdPositionRate), "5");
    EXPECT_TRUE(enabled->isChecked());
    ASSERT_TRUE(Edit(*view, View::IdPositionWindow)->isEnabled());
    Type(Edit(*view, View::IdPositionWindow), "1");
    // Checked as positive and not as 1, because the model's unit need not be the one shown in the
    // form.
    EXPECT_GT(Model(1).GetStatus().positionIndication.integratorDecayWindow, 0.0);
    EXPECT_TRUE(enabled->isChecked());

    // Switched off, the window goes back to none.
    enabled->click();
    EXPECT_EQ(Model(1).GetStatus().positionIndication.integratorDecayWindow, 0.0);
    EXPECT_FALSE(Edit(*view, View::IdPositionRate)->isEnabled());
}

// Ticking "Enabled" is a change like any other: it reaches the drive at once. The drive's decay acts
// within its window, so a decay switched on again gets back the window it had; one that never had a
// window puts the cursor in it.
TEST_F(LoopSettings, DecaySwitchedOnAgainGetsItsWindowBackOnTheDrive)
{
    Connect(42);
    const auto view = Open<CAdvancedLoopSettingsView>();
    using View = CAdvancedLoopSettingsView;
    struct Case {
        const char* name;
        int enabled;
        int window;
        bool position;
    };
    for (const Case& c : {Case{"position", View::IdPositionEnabled, View::IdPositionWindow, true},
                          Case{"velocity", View::IdVelocityEnabled, View::IdVelocityWindow, false}}) {
        SCOPED_TRACE(c.name);
        // Looks the value up again on each call, so that it can be polled while the drive's answer
        // is on its way.
        const auto window = [&](int copy) {
            return c.position ? Model(copy).GetStatus().positionIndication.integratorDecayWindow
                              : Model(copy).GetStatus().velocityIndication.integratorDecayWindow;
        };
        auto* enabled = qobject_cast<QCheckBox*>(view->Control(c.enabled));
        QLineEdit* edit = Edit(*view, c.window);
        ASSERT_TRUE(enabled->isEnabled());
        ASSERT_FALSE(enabled->isChecked());
        ASSERT_EQ(window(0), 0.0);

        // Never had a window: the cursor waits in it.
        enabled->click();
        EXPECT_TRUE(enabled->isChecked());
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_EQ(view->window()->focusWidget(), edit);
        // The whole text is selected, so the first key typed replaces the old value.
        EXPECT_EQ(edit->selectedText(), edit->text());
        Type(edit, "2");
        // The model's own value for the typed "2" is kept, so the later checks can ask for exactly
        // the same number back.
        const double typed = window(1);
        ASSERT_GT(typed, 0.0);
        EXPECT_TRUE(Stored([&] { return window(0) == typed; }));

        enabled->click();
        // Switching off is stored as a window of zero on the drive, so the earlier window has to
        // be remembered elsewhere for the next tick.
        EXPECT_TRUE(Stored([&] { return window(0) == 0.0; })) << "switched off on the drive";
        EXPECT_EQ(edit->text().toStdString(), "0");

        // Ticked again, without typing: the window it had is back, on the drive too.
        enabled->click();
        EXPECT_TRUE(enabled->isChecked());
        EXPECT_EQ(edit->text().toStdString(), "2");
        EXPECT_EQ(window(1), typed);
        EXPECT_TRUE(Stored([&] { return window(0) == typed; })) << "switched on on the drive";
        EXPECT_TRUE(view->IsMarkedModified());
    }
}

TEST_F(LoopSettings, NegativeDecayWindowIsRefused)
{
    Connect(42);
    const auto view = Open<CAdvancedLoopSettingsView>();
    using View = CAdvancedLoopSettingsView;
    for (const auto& [enabledId, windowId, message] :
         {std::tuple{View::IdPositionEnabled, View::IdPositionWindow, "Allowed positions range from 0 to "},
          {View::IdVelocityEnabled, View::IdVelocityWindow, "Allowed velocities range from 0 to "}}) {
        auto* enabled = qobject_cast<QCheckBox*>(view->Control(enabledId));
        ASSERT_TRUE(enabled->isEnabled()) << message;
        if (!enabled->isChecked())
            enabled->click();
        Type(Edit(*view, windowId), "-1");
        // Compares the beginning only; the upper limit that follows in the message is left open.
        EXPECT_TRUE(view->Controls().LastBalloon().text.startsWith(QLatin1String(message)))
            << view->Controls().LastBalloon().text.toStdString();
        EXPECT_EQ(view->Controls().LastBalloon().control, windowId);
        // The balloon goes before the next value is typed, as a user's click takes it away.
        QToolTip::hideText();
        // QToolTip hides after a short delay, so hideText alone is not enough; the old balloon
        // could still be up when the next value is typed.
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
}

// Opened in a read-only session the form may not be edited; it follows the drive instead: a decay
// window another session stores shows within a second or so.
TEST_F(LoopSettings, AReadOnlyFormFollowsWhatAnotherSessionStores)
{
    Connect(42);
    // Set before the form is opened, so that it comes up with its fields disabled.
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    using View = CAdvancedLoopSettingsView;
    const auto watching = Open<View>();
    ASSERT_FALSE(Edit(*watching, View::IdPositionWindow)->isEnabled());
    const QString before = Edit(*watching, View::IdPositionWindow)->text();

    // A second session on the same served drive plays the other user. It has its own model, which
    // is uploaded from the drive before a form is opened on it.
    drive::HostDriveSession other(recorded.environment);
    other.InitPresence();
    std::string error;
    ASSERT_TRUE(other.ConnectDrive(served->Channel(), 1, error)) << error;
    ASSERT_TRUE(other.SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    ASSERT_TRUE(other.UploadFromDrive());
    FormSession otherForms(other);
    {
        // Built by hand because Open ties a view to the fixture's form session. The inner scope
        // destroys it before its session is disconnected below.
        View editing(&otherForms);
        editing.OnInitialUpdate();
        editing.resize(700, 500);
        editing.show();
        editing.UpdateTitleAndControls();
        auto* enabled = qobject_cast<QCheckBox*>(editing.Control(View::IdPositionEnabled));
        ASSERT_TRUE(enabled->isEnabled());
        if (!enabled->isChecked())
            enabled->click();
        Type(Edit(editing, View::IdPositionWindow), "2");
        ASSERT_EQ(Edit(editing, View::IdPositionWindow)->text(), "2");
        // If the watching form had shown "2" from the start, the wait below would succeed without
        // any update.
        ASSERT_NE(before, "2");
    }
    // The wait runs the event loop, which gives the watching form the chance to refresh itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit(*watching, View::IdPositionWindow)->text() == "2"; }, 3000))
        << Edit(*watching, View::IdPositionWindow)->text().toStdString();
    // The transfer set belonging to this controller is removed before the session lets go of the
    // drive, so keep this order.
    transfer::TransferSet::Remove(other.GetDriveController());
    other.Disconnect();
}

}  // namespace
}  // namespace jov::setup::qor::guitest
