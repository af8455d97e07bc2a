/*
 * Works the gain set forms against a simulated drive with a running motor and follows values from
 * the widgets to the drive and back. A gain goes from its slider or field through the page's
 * editor into the model, and the form's sync carries it to the drive. A position preset waits in
 * the model until "Set" is pressed. Tests connect before they open a view, wait for a sync where
 * the drive must have caught up, and reconnect where a value must be shown to come from the drive.
 */
#include "app/controls/CJOVNumEdit.h"
#include "app/controls/CJOVSlider.h"
#include "gui/tuning/GainSetView.h"
#include "gui/tuning/GainsSync.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/LoopGainPages.h"
#include "gui/tuning/PositionStatus.h"
#include "gui/tuning/TunedDriveFixture.h"
#include "control/TunedDrive.h"
#include "model/control/Control.h"
#include "transfer/TransferGroups.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <cmath>
#include <numbers>

namespace jov::setup::qor::guitest {
namespace {

class GainSets : public TunedDriveFixture {
protected:
    // The caller owns the view. The session must be connected before this is called, as the view
    // is built on it.
    template <class View>
    std::unique_ptr<View> Open()
    {
        auto view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        view->resize(900, 700);
        view->show();
        return view;
    }
    static QString SliderText(CJOVGainsSlider* slider, int id)
    {
        return mfcext::mvc::FindControl<QLabel>(slider, id)->text();
    }
    // Asks the simulated power stage directly, so the answer doesn't depend on how fresh the
    // host's status is.
    bool BridgeEnabled()
    {
        return tunedDrive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With([](motion::drivesim::MotionSimulation& drive) {
                return drive.PowerState().Current() == motion::drivesim::Cia402StateMachine::State::OperationEnabled;
            });
        });
    }
    // Reads through the status page's editor and so in the unit of the form, revolutions in these
    // tests, where DriveCount further down gives the drive's raw counts.
    double MeasuredPosition(GainSetView& view)
    {
        double value = 0;
        view.statusPage()->GetEditor()->getDoubleParam(PositionStatusPageEditor::MeasuredPosition, value);
        return value;
    }
};

// The third velocity gain changes its title and unit with the drive's kind of loop, while the two
// feed-forwards keep their titles under both.
TEST_F(GainSets, ThirdVelocityAndPositionGainByProtocol)
{
    struct Case {
        int protocol;
        const char* title;
        const char* units;
    };
    for (const Case& c : {Case{kCutoffLoops, "Kd:", "(A/(ct/s))*s"}, Case{kDampeningLoops, "Damping:", "Hz"}}) {
        Connect(c.protocol);
        const auto view = Open<GainSet0View>();
        CJOVGainsSlider* kd = view->velocityPage()->slider(VelocityLoopEditor::Gain3);
        EXPECT_EQ(SliderText(kd, CJOVSlider::IdTitle), c.title) << c.protocol;
        EXPECT_EQ(SliderText(kd, CJOVSlider::IdUnits), c.units) << c.protocol;
        EXPECT_EQ(
            SliderText(view->velocityPage()->slider(VelocityLoopEditor::AccelerationFeedForward), CJOVSlider::IdTitle),
            "Aff:");
        EXPECT_EQ(
            SliderText(view->positionPage()->slider(PositionLoopEditor::VelocityFeedForward), CJOVSlider::IdTitle),
            "Vff:");
        EXPECT_TRUE(view->sync()->IsRunning());
        // The view goes before its session does, and both go before the next protocol is
        // connected.
        view->close();
        Close();
    }
}

// The model holds 0 for a dampening that is off, while the slider shows that state at its upper
// end. The editor translates both ways: the top is stored as 0, and a stored 0 reads back as the
// top.
TEST_F(GainSets, DampeningIsOffAtTheTopOfItsSlider)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    LoopGainEditor& editor = view->velocityPage()->editor();
    const double step = editor.resolution(VelocityLoopEditor::Gain3);
    ASSERT_GT(step, 0);
    // The slider begins one step above zero, which leaves 0 in the model free to mean off.
    EXPECT_DOUBLE_EQ(editor.sliderMinimum(VelocityLoopEditor::Gain3), step);
    const double top = editor.maximum(VelocityLoopEditor::Gain3);
    // Half a step short of the top already counts as the top, so what is stored is 0 and not a
    // very high frequency.
    ASSERT_TRUE(editor.setValue(VelocityLoopEditor::Gain3, top - step / 2));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().gainSet0.velocityGain3, 0.0);
    EXPECT_DOUBLE_EQ(editor.value(VelocityLoopEditor::Gain3), top);
    // Half a step lies below the smallest dampening and is refused. It is not taken as off,
    // although it is close to the 0 that means off in the model.
    EXPECT_FALSE(editor.setValue(VelocityLoopEditor::Gain3, step / 2));
    // The editor was changed behind the widgets' back, so the page has to be told to show the new
    // value.
    view->velocityPage()->UpdateControls();
    CJOVGainsSlider* slider = view->velocityPage()->slider(VelocityLoopEditor::Gain3);
    EXPECT_EQ(slider->Trackbar()->value(), slider->IndexFor(top));
    // Off reads "Off", not the top's frequency; a dampening typed over it reads as a number, and
    // dragging to the top reads "Off" again.
    EXPECT_EQ(slider->Edit()->text(), QStringLiteral("Off"));
    // Half of the top is well inside the range, so the entry has to end the off state.
    Type(slider->Edit(), QString::number(top / 2, 'g', 6));
    QApplication::processEvents();
    EXPECT_NE(slider->Edit()->text(), QStringLiteral("Off"));
    EXPECT_LT(editor.value(VelocityLoopEditor::Gain3), top);
    slider->Trackbar()->setValue(slider->Trackbar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(slider->Edit()->text(), QStringLiteral("Off"));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().gainSet0.velocityGain3, 0.0);
    // The position loop's dampening the same.
    EXPECT_EQ(view->positionPage()->slider(PositionLoopEditor::Gain3)->Edit()->text() == QStringLiteral("Off"),
              Model(1).GetControl().gainSet0.positionGain3 == 0.0);
}

// The two gain sets have the same controls, so the test proves that the second form's edit lands
// in its own group and leaves the first set alone.
TEST_F(GainSets, GainSetOneLoadsStoresAndWritesItsOwnGroup)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet1View>();
    // The page hands out the common base type, and the cast is needed to reach group(). It is
    // unchecked, so it holds only while the velocity page keeps an editor of this type.
    auto& editor = static_cast<VelocityLoopEditor&>(view->velocityPage()->editor());
    EXPECT_EQ(editor.group(), motion::drive::transfer::kGainSet1Group);
    EXPECT_EQ(static_cast<PositionLoopEditor&>(view->positionPage()->editor()).group(),
              motion::drive::transfer::kGainSet1Group);
    // The neighbouring set's gain before the edit, for the comparison after the reconnect.
    const double before0 = CreateVelocityLoopEditor(*formSession, 0)->value(VelocityLoopEditor::Gain1);
    const double step = editor.resolution(VelocityLoopEditor::Gain1);
    // A new value on a whole step: with a gain of 100 and a step of 0.5, 150 + 5 = 155 is 310
    // steps. The ten extra steps make it differ from the old value even when that is 0.
    const double wanted = std::round((editor.value(VelocityLoopEditor::Gain1) * 1.5 + 10 * step) / step) * step;
    // Beyond the maximum the entry would be refused, and the test would fail for a reason that has
    // nothing to do with groups.
    ASSERT_LE(wanted, editor.maximum(VelocityLoopEditor::Gain1));
    // Twelve digits carry the value through the text closely enough for it to arrive on the same
    // step.
    Type(view->velocityPage()->slider(VelocityLoopEditor::Gain1)->Edit(), QString::number(wanted, 'g', 12));
    EXPECT_DOUBLE_EQ(Model(1).GetControl().gainSet1.velocityGain1, wanted);
    ASSERT_TRUE(WaitForSync(*view->sync()));
    EXPECT_TRUE(app.boxes.empty());
    view->close();
    Reconnect();
    // These editors are made after the reconnect, so they show what was read from the drive. Half
    // a step of tolerance still tells one step from the next.
    EXPECT_NEAR(CreateVelocityLoopEditor(*formSession, 1)->value(VelocityLoopEditor::Gain1), wanted, step / 2);
    EXPECT_NEAR(CreateVelocityLoopEditor(*formSession, 0)->value(VelocityLoopEditor::Gain1), before0, step / 2);
}

// A gain confirmed with Enter and the form closed before its next sync (another form opened at
// once): the form sends it as it closes, and the drive holds it.
TEST_F(GainSets, AGainConfirmedJustBeforeTheFormClosesReachesTheDrive)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    LoopGainEditor& editor = view->positionPage()->editor();
    const double step = editor.resolution(PositionLoopEditor::Gain1);
    const double wanted = std::round((editor.value(PositionLoopEditor::Gain1) * 1.5 + 10 * step) / step) * step;
    ASSERT_LE(wanted, editor.maximum(PositionLoopEditor::Gain1));
    // Just after a sync landed, so that the next one is half a second away.
    ASSERT_TRUE(WaitForSync(*view->sync()));
    Type(view->positionPage()->slider(PositionLoopEditor::Gain1)->Edit(), QString::number(wanted, 'g', 12));
    // There is deliberately no wait for a sync between the typing and this call, since the sending
    // on close is what is tested.
    view->close();
    EXPECT_TRUE(app.boxes.empty());
    Reconnect();
    EXPECT_NEAR(CreatePositionLoopEditor(*formSession, 0)->value(PositionLoopEditor::Gain1), wanted, step / 2);
}

// Both ends of the range are excluded: 0 and 5000 are refused while 0.25 and 4999.5 pass. The
// editor is used on its own here, without a form.
TEST_F(GainSets, VelocityFilterCutoffLiesStrictlyInsideItsRange)
{
    Connect(kDampeningLoops);
    const std::unique_ptr<VelocityLoopEditor> editor = CreateVelocityLoopEditor(*formSession, 0);
    const double kept = editor->filterCutoff();
    const std::pair<double, bool> cases[] = {{0, false}, {5000, false}, {-1, false}, {4999.5, true}, {0.25, true}};
    for (const auto& [hertz, accepted] : cases)
        EXPECT_EQ(editor->setFilterCutoff(hertz), accepted) << hertz;
    // The last accepted value of the list above.
    EXPECT_DOUBLE_EQ(editor->filterCutoff(), 0.25);
    // Discarding goes back past both accepted values to the one from before the first change.
    editor->discard();
    EXPECT_DOUBLE_EQ(editor->filterCutoff(), kept);
}

TEST_F(GainSets, ReadOnlySessionShowsTheGainsWithoutSync)
{
    Connect(kDampeningLoops);
    // The mode is set before the view is opened, so the form comes up read-only from the start.
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    const auto view = Open<GainSet0View>();
    // The velocity page has four gains to check and the position page five, hence the different
    // bounds of the two loops.
    for (int gain = 0; gain < 4; ++gain)
        EXPECT_FALSE(view->velocityPage()->slider(gain)->IsSliderEnabled()) << gain;
    for (int gain = 0; gain < 5; ++gain)
        EXPECT_FALSE(view->positionPage()->slider(gain)->IsSliderEnabled()) << gain;
    EXPECT_FALSE(view->sync()->IsRunning());
}

// Typing a preset changes the model alone, and the drive's counter moves when "Set" is pressed.
TEST_F(GainSets, PresetReachesTheDriveOnlyWithSet)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    PositionStatusPage* status = view->statusPage();
    const double start = MeasuredPosition(*view);
    // If the drive already stood near 1000, the position could not show whether the preset had
    // been carried out.
    ASSERT_GT(std::abs(start - 1000), 1);
    // Checked beforehand so that the same check after the preset shows that the control word's
    // other bits were left alone.
    ASSERT_FALSE(BridgeEnabled());
    Type(status->presetEdit(), "1000");
    // 1000 rev, held in the model's base unit (radians).
    EXPECT_DOUBLE_EQ(Model(1).GetStatus().positionIndication.presetPosition, 1000 * 2 * std::numbers::pi);
    // Typed only: the drive's counter stays where it was.
    ASSERT_TRUE(WaitForSync(*view->sync()));
    EXPECT_NEAR(MeasuredPosition(*view), start, 1);
    status->setButton()->click();
    // Polled against the drive's position within half a revolution, as the preset takes effect
    // some time after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(MeasuredPosition(*view) - 1000) < 0.5; }, 60000));
    EXPECT_TRUE(app.boxes.empty());
    // The latch is one bit of the amplifier control word: the rest of it, the bridge's, stays.
    EXPECT_FALSE(BridgeEnabled());
    // The form shows it with its next sync.
    const QLabel* measured = mfcext::mvc::FindControl<QLabel>(status, PositionStatusPage::IdMeasured);
    EXPECT_TRUE(QTest::qWaitFor([&] { return measured->text() == "1000"; }, 60000)) << measured->text().toStdString();
    // The field keeps its entry after the preset and the sync that followed.
    EXPECT_EQ(status->presetEdit()->text(), "1000");
}

// A preset typed and not confirmed with Enter: "Set" presses, by the mouse or by its key (Alt+S,
// which leaves the focus in the field), preset what the field shows, each time, never the value
// confirmed before.
TEST_F(GainSets, SetWithoutEnterPresetsWhatTheFieldShows)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    PositionStatusPage* status = view->statusPage();
    QLineEdit* preset = status->presetEdit();
    // Confirms a first value, so that there is an older one which a press could wrongly send
    // again.
    Type(preset, "250");
    const struct {
        const char* typed;
        bool byKey;
    } presses[] = {{"-40", false}, {"75", true}, {"-40", true}, {"75", false}};
    for (const auto& press : presses) {
        // Keyboard focus and the Alt+S shortcut need an active window, which has to be ensured
        // before every press.
        QApplication::setActiveWindow(view->window());
        preset->setFocus();
        // With the old text selected, the typed keys replace it instead of being added to it. No
        // Enter follows.
        preset->selectAll();
        QTest::keyClicks(preset, press.typed);
        if (press.byKey)
            QTest::keyClick(view->window(), Qt::Key_S, Qt::AltModifier);
        else
            QTest::mouseClick(status->setButton(), Qt::LeftButton);
        const double wanted = QString(press.typed).toDouble();
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(MeasuredPosition(*view) - wanted) < 0.5; }, 20000))
            << press.typed << (press.byKey ? " by Alt+S" : " by a click") << ": the drive is at "
            << MeasuredPosition(*view);
    }
    EXPECT_TRUE(app.boxes.empty());
}

// A drive that doesn't answer has to lead to a message, not to a preset that is lost in silence.
TEST_F(GainSets, FailedPresetSaysSo)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    // Stopped before the drive falls silent, so that the form's regular sync doesn't run into the
    // same silence beside the preset.
    view->sync()->Stop();
    Faults().SetSilent(true);
    view->statusPage()->setButton()->click();
    // The failure is known once the host has given up on the silent drive, hence the long limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.boxes.empty(); }, 120000));
    EXPECT_EQ(app.boxes[0].text, "Failed to set position value.");
    EXPECT_EQ(app.boxes[0].title, "Write Failure");
    // The drive answers again before the view and the session are taken down.
    Faults().SetSilent(false);
}

// A gain typed above its range is refused each time alike: the balloon names the bound, and the
// gain stays exactly where it was (it does not creep by a step with every refusal).
TEST_F(GainSets, AGainAboveItsRangeIsRefusedEachTimeAndStaysPut)
{
    Connect(kDampeningLoops);
    const auto view = Open<GainSet0View>();
    LoopGainEditor& editor = view->positionPage()->editor();
    CJOVGainsSlider* gain = view->positionPage()->slider(PositionLoopEditor::Gain1);
    // The gain is remembered in three forms: as the editor gives it, as the model stores it and as
    // the field shows it. The checks below are exact, so even a drift by rounding would show.
    const double before = editor.value(PositionLoopEditor::Gain1);
    const double stored = Model(1).GetControl().gainSet0.positionGain1;
    const QString shown = gain->Edit()->text();
    for (int attempt = 0; attempt < 3; ++attempt) {
        Type(gain->Edit(), QStringLiteral("99999999"));
        // Several rounds, so that updates which are themselves queued by an event also get to run
        // before the field is read.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(gain->Edit()->LastInvalidMessage().startsWith("Value must be at most")) << attempt;
        EXPECT_TRUE(QToolTip::isVisible()) << "the balloon, attempt " << attempt;
        EXPECT_EQ(editor.value(PositionLoopEditor::Gain1), before) << attempt;
        EXPECT_EQ(Model(1).GetControl().gainSet0.positionGain1, stored) << attempt;
        EXPECT_EQ(gain->Edit()->text(), shown) << attempt;
        // A refused entry is no change, so the form must not ask to be saved.
        EXPECT_FALSE(view->IsMarkedModified()) << attempt;
    }
}

// A preset typed in the unit the form names reaches the drive's counter as that amount: in
// revolutions of the drive's position feedback (the factory drive's 16384-line encoder, 65536 counts
// a turn, or a serial encoder of 17 bits a turn). The drive's positions show in that unit with their
// fractions, and "Set" changes no gain, so the form stays unmodified.
class GainSetsPreset : public GainSets, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The encoder belongs to the simulation's settings and has to be chosen before the
        // connection starts the drive with them.
        if (GetParam())
            simulation = motion::testing::WithSerialEncoder(17);
        Connect(42);
    }
    // The raw position counter of the simulation, free of the host's unit conversion, so that an
    // error in the conversion can't cancel itself out.
    std::int64_t DriveCount()
    {
        return tunedDrive->With([](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [](motion::drivesim::MotionSimulation& drive) { return drive.Signals().position; });
        });
    }
};

TEST_P(GainSetsPreset, APresetReachesTheDriveInTheUnitTheFormNames)
{
    const auto view = Open<GainSet0View>();
    PositionStatusPage* status = view->statusPage();
    const QString unit = mfcext::mvc::FindControl<QLabel>(status, PositionStatusPage::IdPresetUnits)->text();
    ASSERT_EQ(unit, "rev");
    EXPECT_EQ(mfcext::mvc::FindControl<QLabel>(status, PositionStatusPage::IdMeasuredUnits)->text(), unit);
    // 1.3 turns.
    const QString typed = QStringLiteral("1.3");
    // The serial encoder has 1 << 17 = 131072 counts a turn, so 1.3 turns are 170393.6 counts,
    // against 85196.8 with the factory encoder.
    const double counts = 1.3 * (GetParam() ? (1 << 17) : 65536);
    Type(status->presetEdit(), typed);
    status->setButton()->click();
    // The counter holds whole numbers while the wanted count has a fraction, so an exact
    // comparison could never succeed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(static_cast<double>(DriveCount()) - counts) < 2; }, 20000))
        << DriveCount();
    EXPECT_TRUE(app.boxes.empty());
    const QLabel* measured = mfcext::mvc::FindControl<QLabel>(status, PositionStatusPage::IdMeasured);
    // Compared by its beginning, as the measured position may show more decimals than were typed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return measured->text().startsWith(typed); }, 20000))
        << measured->text().toStdString();
    EXPECT_EQ(status->presetEdit()->text(), typed);
    EXPECT_FALSE(view->IsMarkedModified()) << "no gain changed";
}

// Bool() runs the test for false and for true, and the names given here tell the two drives apart
// in the test's output.
INSTANTIATE_TEST_SUITE_P(TwoEncoders, GainSetsPreset, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SerialEncoder" : "FactoryDrive"; });

}  // namespace
}  // namespace jov::setup::qor::guitest
