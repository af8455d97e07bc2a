// The automatic commutation form's panes and texts with real widgets, without a drive: the
// travel warning, the choice of details pane, the details panes' columns, choices and warnings,
// and the raw results pane.

#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/AutoCommPanes.h"
#include "gui/FormDriveFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace jov::setup::qor {
namespace {

using mfcext::mvc::FindControl;
using Pane = AutoCommIncEncDetailsPane;
using Serial = AutoCommSerialEncDetailsPane;

// A rotary motor on an incremental encoder with Halls: 4000 counts, 4 pole pairs.
AutoCommData IncrementalMotor()
{
    AutoCommData data;
    data.encoderCommutation = true;
    data.indexInUse = true;
    data.hallsPresent = true;
    data.registrationInUse = true;
    // The first value is the counts per revolution and the third the counts per electrical cycle.
    // Their ratio, 4000 / 1000, is what makes this a motor of 4 pole pairs; polePairs itself is
    // left unset here.
    data.counts = {4000, 0, 1000, 0, false};
    // Says the counts were confirmed between index pulses. With false, the incremental pane keeps
    // the configured resolution instead of the measured one.
    data.countsFromIndex = true;
    // Both direction flags agree here. A measured record that clears only the second one is shown
    // as "Inverted" feedback polarity.
    data.directionFlag1 = true;
    data.directionFlag2 = true;
    data.commutationCurrent = 2.0;
    return data;
}

// With the default 1024 counts per cycle, 4096 counts give 4 pole pairs. Passing 0 for perCycle
// makes a record that has no usable pole-pair count.
AutoCommData SerialMotor(double counts, double perCycle = 1024)
{
    AutoCommData data;
    data.absoluteEncoder = true;
    data.counts = {counts, 0, perCycle, 0, false};
    // The fraction is deliberate: the serial pane shows and collects the offset as 30, so a value
    // of exactly 30 would not exercise the rounding.
    data.absoluteOffset = {30.04, 0};
    return data;
}

// GoogleTest builds a new fixture for each test, so the recorded message boxes start empty in
// each. Within a test they pile up, and a test that counts boxes clears them just before the step
// it is interested in.
class AutoCommPanes : public ::testing::Test {
protected:
    template <typename T>
    T* Control(QWidget* pane, int id)
    {
        return FindControl<T>(pane, id);
    }
    // Reads a control by whichever widget type it turns out to be. qobject_cast gives null for a
    // null pointer as well as for a wrong type, so a control of another type, or none at all,
    // reads as an empty string.
    QString Text(QWidget* pane, int id)
    {
        QWidget* control = Control<QWidget>(pane, id);
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->currentText();
        return {};
    }
    // The helpers below dereference the control without a check, so the id must exist on the pane
    // and have the right widget type.
    bool Checked(QWidget* pane, int id) { return Control<QCheckBox>(pane, id)->isChecked(); }
    // In Qt isEnabled also reflects the parents: a control inside a disabled parent counts as
    // disabled.
    bool Enabled(QWidget* pane, int id) { return Control<QWidget>(pane, id)->isEnabled(); }
    // click() toggles the box and emits the signals of a real click, which setChecked would not do
    // in full. On a disabled box it does nothing.
    void Click(QWidget* pane, int id) { Control<QCheckBox>(pane, id)->click(); }
    void Choose(QWidget* pane, int id, const QString& text)
    {
        auto* combo = Control<QComboBox>(pane, id);
        const int index = combo->findText(text);
        // A failed ASSERT leaves only this helper; the calling test goes on with the old
        // selection.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex emits currentIndexChanged but not activated, which Qt reserves for a
        // choice made by the user. Emitting it here lets a handler connected to either signal run.
        Q_EMIT combo->activated(index);
    }
    // Brings a pane to the state before a run: controls set up first, then the configured motor
    // filled in. Tests call ShowMeasured afterwards, since the measured record is compared with
    // the one provided here.
    std::unique_ptr<Pane> Incremental(const AutoCommData& provided)
    {
        auto pane = std::make_unique<Pane>();
        pane->InitializePane();
        pane->SetProvided(provided);
        return pane;
    }

    // Matches the whole text, not a part of it, and returns copies, so the result stays valid if
    // app.boxes is cleared later.
    std::vector<mfcext::mvc::MessageBoxRequest> Boxes(const char* text) const
    {
        std::vector<mfcext::mvc::MessageBoxRequest> found;
        for (const auto& box : app.boxes)
            if (box.text == QString::fromLatin1(text))
                found.push_back(box);
        return found;
    }

    // Members are constructed in the order they are declared, so the application object is
    // obtained before the recorder and before a test creates its first widget.
    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp app;
};

TEST_F(AutoCommPanes, TheTravelWarningNamesRevolutionsAndPoles)
{
    QString refusal;
    const QString rotary = AutoComm2_0View::MovementWarning(IncrementalMotor(), QString(), refusal);
    // 2.25 revolutions of a motor with 4 pole pairs are 9 electrical cycles. The 8 poles are twice
    // the 4 pole pairs that come from the counts, 4000 / 1000.
    EXPECT_TRUE(rotary.contains(QStringLiteral("rotate 2.25 revolutions in each direction"))) << rotary.toStdString();
    EXPECT_TRUE(rotary.contains(QStringLiteral("based on a motor with 8 poles")));

    AutoCommData linear = IncrementalMotor();
    linear.linearMotor = true;
    // Differs on purpose from the ratio of 4 still held in the counts. The 1.50 mm expected below
    // is 3 cycles over 2; a ratio of 4 would give 0.75, so the test shows which source the linear
    // text uses.
    linear.polePairs = {2, 0};
    linear.commutationCurrent = 1.5;
    const QString travel = AutoComm2_0View::MovementWarning(linear, QStringLiteral("mm"), refusal);
    EXPECT_TRUE(travel.contains(QStringLiteral("travel 1.50 mm in each direction at 1.50 Amps")))
        << travel.toStdString();

    // No pole pairs: nothing to divide by, the start is refused with the reason.
    for (AutoCommData none : {IncrementalMotor(), linear}) {
        // Both sources are zeroed because the rotary motor takes its pole pairs from the counts
        // and the linear one from polePairs. The loop works on copies, so the originals keep their
        // values.
        none.counts.denominatorMean = 0;
        none.polePairs = {0, 0};
        EXPECT_TRUE(AutoComm2_0View::MovementWarning(none, QString(), refusal).isEmpty());
        EXPECT_TRUE(refusal.contains(QStringLiteral("0"))) << refusal.toStdString();
    }
    // No current: the motor would not move, and the run is not started.
    AutoCommData still = IncrementalMotor();
    // The pole pairs remain valid, so the refusal can only come from the current. An empty warning
    // together with a filled refusal is how the caller learns that the run must not start.
    still.commutationCurrent = 0;
    EXPECT_TRUE(AutoComm2_0View::MovementWarning(still, QString(), refusal).isEmpty());
    EXPECT_TRUE(refusal.contains(QStringLiteral("continuous current limit, which is 0.00 A"))) << refusal.toStdString();
}

TEST_F(AutoCommPanes, TheDetailsPaneFollowsTheFeedbackDevices)
{
    AutoCommData none;
    AutoCommData halls;
    halls.hallsPresent = true;
    // -1 stands for no details pane at all, when no feedback device is present. Halls alone are
    // enough for the incremental pane.
    EXPECT_EQ(AutoComm2_0View::DetailsKindFor(none), -1);
    EXPECT_EQ(AutoComm2_0View::DetailsKindFor(halls), AutoComm2_0View::IncrementalDetails);
    EXPECT_EQ(AutoComm2_0View::DetailsKindFor(IncrementalMotor()), AutoComm2_0View::IncrementalDetails);
    // The absolute encoder flag selects the serial pane; SerialMotor sets neither Halls nor
    // encoder commutation.
    EXPECT_EQ(AutoComm2_0View::DetailsKindFor(SerialMotor(4096)), AutoComm2_0View::SerialDetails);
}

TEST_F(AutoCommPanes, ADifferenceWarnsOnceAndRoundingHidesNone)
{
    struct Case {
        const char* name;
        std::function<void(AutoCommData&)> change;
        const char* warning;  // null: none
    };
    // Each change is applied to a copy of the configured motor, so a case differs only in what it
    // names. The limit is rounding to whole counts: 4000.4 still equals 4000 and stays silent,
    // while 1001 against 1000 counts per cycle warns.
    const Case cases[] = {
        {"the same", [](AutoCommData&) {}, nullptr},
        {"resolution within rounding", [](AutoCommData& m) { m.counts.numeratorMean = 4000.4; }, nullptr},
        {"resolution",
         [](AutoCommData& m) {
             // Resolution and counts per cycle both differ here, yet one box is expected: the
             // resolution warning takes precedence and the other is not added to it.
             m.counts = {4096, 0, 1100, 0, false};
         },
         "same resolution"},
        {"counts per cycle", [](AutoCommData& m) { m.counts.denominatorMean = 1001; }, "counts per electrical cycle"},
        {"devices", [](AutoCommData& m) { m.indexInUse = false; }, "different feedback devices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the pane is built, so a box raised while it is set up would be counted
        // too and fail the case.
        app.boxes.clear();
        auto pane = Incremental(IncrementalMotor());
        AutoCommData measured = IncrementalMotor();
        c.change(measured);
        pane->ShowMeasured(measured);
        if (c.warning == nullptr) {
            EXPECT_TRUE(app.boxes.empty());
            continue;
        }
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].title, QStringLiteral("Feedback Difference"));
        EXPECT_TRUE(app.boxes[0].text.contains(QString::fromLatin1(c.warning))) << app.boxes[0].text.toStdString();
    }
}

TEST_F(AutoCommPanes, IncrementalColumnsShowWhatWasConfiguredAndFound)
{
    auto pane = Incremental(IncrementalMotor());
    EXPECT_EQ(Text(pane.get(), Pane::IdPresentResolution), QStringLiteral("4000"));
    EXPECT_EQ(Text(pane.get(), Pane::IdUnit), QStringLiteral("cts/rev"));
    EXPECT_EQ(Text(pane.get(), Pane::IdPresentType), QStringLiteral("Sine"));
    EXPECT_EQ(Text(pane.get(), Pane::IdPresentSync), QStringLiteral("Index"));
    EXPECT_EQ(Text(pane.get(), Pane::IdPresentPhasing), QStringLiteral("120°"));
    EXPECT_FALSE(Enabled(pane.get(), Pane::IdType)) << "nothing measured yet";

    // The present column is read-only.
    Click(pane.get(), Pane::IdPresentHasHalls);
    // The tick comes from the configured record, where Halls are present, and has to survive the
    // click.
    EXPECT_TRUE(Checked(pane.get(), Pane::IdPresentHasHalls));

    AutoCommData measured = IncrementalMotor();
    // Only this flag differs from the configured motor, so the inverted polarity can be put down
    // to it alone; type and sync still read as configured.
    measured.directionFlag2 = false;
    pane->ShowMeasured(measured);
    EXPECT_EQ(Text(pane.get(), Pane::IdFeedbackPolarity), QStringLiteral("Inverted"));
    EXPECT_EQ(Text(pane.get(), Pane::IdType), QStringLiteral("Sine"));
    EXPECT_EQ(Text(pane.get(), Pane::IdSync), QStringLiteral("Index"));
    // The same choices that were locked before a measurement can be edited once ShowMeasured has
    // run.
    for (const int id :
         {Pane::IdAutoHasEncoder, Pane::IdAutoHasIndex, Pane::IdType, Pane::IdSync, Pane::IdAutoHasHalls})
        EXPECT_TRUE(Enabled(pane.get(), id)) << id;
}

TEST_F(AutoCommPanes, TrapNeedsHallsAndSineTheEncoder)
{
    auto pane = Incremental(IncrementalMotor());
    pane->ShowMeasured(IncrementalMotor());
    Choose(pane.get(), Pane::IdType, QStringLiteral("Trap"));
    EXPECT_TRUE(Checked(pane.get(), Pane::IdAutoHasHalls));
    // Trap commutates from the Halls, so the pane ticks them and locks the box; otherwise the user
    // could untick the one sensor the choice depends on.
    EXPECT_FALSE(Enabled(pane.get(), Pane::IdAutoHasHalls));
    // Choices made in the controls are read back through Measured(), so CollectChoices has to
    // succeed first, and again after each further change.
    ASSERT_TRUE(pane->CollectChoices());
    EXPECT_FALSE(pane->Measured().keepEncoderCommutation) << "the drive commutates trapezoidally";
    EXPECT_TRUE(pane->Measured().hallsPresent);

    Choose(pane.get(), Pane::IdType, QStringLiteral("Sine"));
    EXPECT_TRUE(Checked(pane.get(), Pane::IdAutoHasEncoder));
    ASSERT_TRUE(pane->CollectChoices());
    // Guards against a flag that is cleared for Trap and then stays cleared when the user returns
    // to Sine.
    EXPECT_TRUE(pane->Measured().keepEncoderCommutation) << "Sine again after Trap";
    EXPECT_TRUE(pane->Measured().encoderCommutation);
}

TEST_F(AutoCommPanes, WithoutTheEncoderTheMotorIsTrapezoidalWithoutSync)
{
    auto pane = Incremental(IncrementalMotor());
    pane->ShowMeasured(IncrementalMotor());
    Click(pane.get(), Pane::IdAutoHasEncoder);
    // Unticking the encoder rewrites the dependent choices by itself: sine commutation and index
    // sync both need it. The controls that only make sense with an encoder are then disabled, and
    // the Halls box is not among them.
    EXPECT_EQ(Text(pane.get(), Pane::IdType), QStringLiteral("Trap"));
    EXPECT_EQ(Text(pane.get(), Pane::IdSync), QStringLiteral("None"));
    for (const int id : {Pane::IdAutoResolution, Pane::IdCommPolarity, Pane::IdFeedbackPolarity, Pane::IdType,
                         Pane::IdSync, Pane::IdAutoHasIndex})
        EXPECT_FALSE(Enabled(pane.get(), id)) << id;
    ASSERT_TRUE(pane->CollectChoices());
    EXPECT_FALSE(pane->Measured().encoderCommutation);
    EXPECT_FALSE(pane->Measured().registrationInUse);
}

TEST_F(AutoCommPanes, AMeasuredHallsChangeWarnsOnlyAgainstTheConfiguration)
{
    auto pane = Incremental(IncrementalMotor());
    pane->ShowMeasured(IncrementalMotor());
    // Drops anything raised while the panes were filled, so the counts below belong to the clicks
    // alone.
    app.boxes.clear();
    Click(pane.get(), Pane::IdAutoHasHalls);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("The update differs from the configured motor properties "
                                                            "for Halls.")));
    Click(pane.get(), Pane::IdAutoHasHalls);
    // The second click restores the configured state. The count stays at 1 because the comparison
    // is with the configured motor, not with the previous state of the box.
    EXPECT_EQ(app.boxes.size(), 1u) << "back to the configured state";
}

TEST_F(AutoCommPanes, AnEditedResolutionIsCollectedWithTheConfiguredCycle)
{
    auto pane = Incremental(IncrementalMotor());
    AutoCommData measured = IncrementalMotor();
    // Differs from the configured 1000 by less than rounding, so the check below can tell whether
    // the measured or the configured cycle was collected.
    measured.counts.denominatorMean = 1000.3;
    pane->ShowMeasured(measured);
    app.boxes.clear();
    auto* edit = Control<QLineEdit>(pane.get(), Pane::IdAutoResolution);
    // Emptied first so the typed digits do not join the number already shown. The key clicks raise
    // textEdited, which setText does not, so the pane sees an edit by the user.
    edit->setText(QString());
    QTest::keyClicks(edit, QStringLiteral("8000"));
    ASSERT_TRUE(pane->CollectChoices());
    EXPECT_EQ(pane->Measured().counts.numeratorMean, 8000);
    // 8000 over the configured 1000 would mean 8 pole pairs where the motor was set up with 4, and
    // collecting the value raises one box about it.
    EXPECT_EQ(pane->Measured().counts.denominatorMean, 1000) << "the configured counts per cycle";
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("The updated resolution value 8000 indicates")));
}

// Counts a revolution without index pulses to confirm them keep the configured resolution; the
// difference is said, and typing the measured value in applies it.
TEST_F(AutoCommPanes, UnconfirmedCountsKeepTheConfiguredResolution)
{
    auto pane = Incremental(IncrementalMotor());
    AutoCommData measured = IncrementalMotor();
    // 3992 / 998 is still exactly 4 pole pairs, so the ratio agrees with the configured motor and
    // only the counts themselves differ.
    measured.counts = {3992, 3, 998, 3, false};
    measured.countsFromIndex = false;
    pane->ShowMeasured(measured);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("Autocomm did not measure the same resolution")));
    EXPECT_EQ(Text(pane.get(), Pane::IdAutoResolution), QStringLiteral("4000"));
    ASSERT_TRUE(pane->CollectChoices());
    EXPECT_EQ(pane->Measured().counts.numeratorMean, 4000);
    // Both halves of the ratio fall back together. Mixing 4000 with the measured 998 would no
    // longer give 4 pole pairs.
    EXPECT_EQ(pane->Measured().counts.denominatorMean, 1000);

    // The same numbers are shown again on the same pane, with only the confirmation added, so the
    // change from 4000 to 3992 depends on this flag.
    measured.countsFromIndex = true;
    pane->ShowMeasured(measured);
    EXPECT_EQ(Text(pane.get(), Pane::IdAutoResolution), QStringLiteral("3992")) << "measured between index pulses";
}

// An entry that is no resolution is refused with the range; nothing is collected, the measured
// record stays as the run left it.
TEST_F(AutoCommPanes, AResolutionThatIsNoCountIsRefusedWithItsRange)
{
    auto pane = Incremental(IncrementalMotor());
    AutoCommData measured = IncrementalMotor();
    // Unlike the configured 4000 and all the entries typed below, so finding 3996 after a refusal
    // shows that the record was neither overwritten nor reset.
    measured.counts.numeratorMean = 3996;
    pane->ShowMeasured(measured);
    app.boxes.clear();
    auto* edit = Control<QLineEdit>(pane.get(), Pane::IdAutoResolution);
    // Covers a number with trailing text, a negative one, zero, an empty edit, plain letters and a
    // number too large for a 32-bit integer.
    for (const char* typed : {"-5x", "-5", "0", "", "abc", "3e10"}) {
        SCOPED_TRACE(typed);
        edit->setText(QString());
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        EXPECT_FALSE(pane->CollectChoices());
        EXPECT_EQ(pane->Measured().counts.numeratorMean, 3996);
        EXPECT_TRUE(pane->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is 1 <= resolution")))
            << pane->Controls().LastBalloon().text.toStdString();
    }
    EXPECT_TRUE(app.boxes.empty()) << "no warning about a value nobody typed";
    // Refused as it is typed too: the range at the edit, and the resolution taken before back.
    guitest::Type(edit, QStringLiteral("4000"));
    for (const char* typed : {"-5x", "0"}) {
        SCOPED_TRACE(typed);
        // Overwrites the last balloon with an empty one. Without this, the text left by the
        // previous entry would satisfy the check below even if no new balloon appeared.
        pane->Controls().ShowBalloon(Pane::IdAutoResolution, QString(), QString());
        guitest::Type(edit, QString::fromLatin1(typed));
        EXPECT_TRUE(pane->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is 1 <= resolution")))
            << pane->Controls().LastBalloon().text.toStdString();
        EXPECT_EQ(edit->text(), QStringLiteral("4000"));
    }
}

TEST_F(AutoCommPanes, SerialResolutionsShowInBitsWhereTheyArePowersOfTwo)
{
    struct Case {
        const char* name;
        double provided;
        double measured;
        const char* unit;
        const char* shown;
        double collected;
    };
    // 4096 is 2 to the 12th and reads as 12 bits; 4095.9 is first rounded to 4096 and gives the
    // same. 5000 is no power of two, so it stays in counts. Whatever the unit shown, the value
    // collected is in counts.
    const Case cases[] = {
        {"whole bits", 4096, 4096, "Bits/Rev", "12", 4096},
        {"rounded to whole bits", 4096, 4095.9, "Bits/Rev", "12", 4096},
        {"not a power of two", 4096, 5000, "Cts/Rev", "5000", 5000},
        {"counts provided", 5000, 5000, "Cts/Rev", "5000", 5000},
    };
    // Declared outside the loop so that it outlives each pane, which is given only a pointer to
    // it.
    qortest::FakeSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serial pane(&session);
        pane.InitializePane();
        pane.SetProvided(SerialMotor(c.provided));
        EXPECT_EQ(Text(&pane, Serial::IdPresentNtaZero), QStringLiteral("30"));
        pane.ShowMeasured(SerialMotor(c.measured));
        EXPECT_EQ(Text(&pane, Serial::IdUnit), QString::fromLatin1(c.unit));
        EXPECT_EQ(Text(&pane, Serial::IdAutoResolution), QString::fromLatin1(c.shown));
        EXPECT_FALSE(Enabled(&pane, Serial::IdAutoResolution)) << "applied as measured";
        ASSERT_TRUE(pane.CollectChoices());
        EXPECT_EQ(pane.Measured().counts.numeratorMean, c.collected);
        EXPECT_DOUBLE_EQ(pane.Measured().counts.denominatorMean, c.collected / pane.Measured().counts.evaluate().value);
        // Collected as rounded, 30 and not the measured 30.04, to match what the pane displays.
        EXPECT_EQ(pane.Measured().absoluteOffset.value, 30);
    }
    // The session's model has no serial encoder to read the configured bits from.
    EXPECT_FALSE(Boxes("Autocomm failed to retrieve user-entered Single-Turn Resolution.").empty());
}

TEST_F(AutoCommPanes, ASerialResultWithoutPolePairsIsNotCollected)
{
    qortest::FakeSession session;
    Serial pane(&session);
    pane.InitializePane();
    pane.SetProvided(SerialMotor(4096));
    // Only the measured record lacks the counts per cycle; the configured one keeps its 1024, and
    // the pane must not fall back on it.
    pane.ShowMeasured(SerialMotor(4096, 0));
    app.boxes.clear();
    EXPECT_FALSE(pane.CollectChoices());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.contains(QStringLiteral("pole-pair count of 0")));
    EXPECT_EQ(pane.Measured().counts.denominatorMean, 0) << "nothing divided, nothing kept";
}

TEST_F(AutoCommPanes, TheRawPaneListsEveryField)
{
    // The second number is shown doubled, 2 x 0.0123 = 0.0246, and the value is rounded to two
    // decimals. With a spread of 0 the +/- part is dropped.
    EXPECT_EQ(AutoCommRawResultsPane::FormatMeasuredValue({12.3456, 0.0123}), QStringLiteral("12.35+/-0.0246"));
    EXPECT_EQ(AutoCommRawResultsPane::FormatMeasuredValue({90, 0}), QStringLiteral("90"));
    AutoCommRawResultsPane pane;
    AutoCommData data = IncrementalMotor();
    // Sector 6 has no named order and gives the fallback text, spelled exactly as the pane shows
    // it. Sector 2, set further down, reads as BAC.
    data.hallAlignment = {6, 12.5};
    for (int state = 1; state <= 6; ++state)
        data.hallAngles[state] = {state * 60.0, 0};
    pane.ShowData(data);
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::IdHallOrder), QStringLiteral("Unkown"));
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::IdHallOffset), QStringLiteral("12.5"));
    // Rows are counted from 0, so row 2 holds the third state. Its first id is the label and its
    // second the centre, here 3 x 60 = 180 degrees.
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::kHallRows[2][0]), QStringLiteral("3"));
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::kHallRows[2][1]), QStringLiteral("180"));
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::IdCountsPerRange), QStringLiteral("4000"));
    EXPECT_TRUE(Checked(&pane, AutoCommRawResultsPane::IdHasIndex));
    EXPECT_FALSE(Checked(&pane, AutoCommRawResultsPane::IdHasSerial));
    data.hallAlignment.sector = 2;
    pane.ShowData(data);
    EXPECT_EQ(Text(&pane, AutoCommRawResultsPane::IdHallOrder), QStringLiteral("BAC"));
    // Without Halls no centre is listed: the rows say nothing rather than "ID".
    data.hallAngles.clear();
    // The rows were filled by the earlier calls, so ShowData has to blank them actively and not
    // merely skip the missing states.
    pane.ShowData(data);
    for (const auto& [label, centre] : AutoCommRawResultsPane::kHallRows) {
        EXPECT_EQ(Text(&pane, label), QString());
        EXPECT_EQ(Text(&pane, centre), QString());
    }
}

}  // namespace
}  // namespace jov::setup::qor
