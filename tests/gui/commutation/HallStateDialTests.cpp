// The Hall state dial offscreen: where it sits in its control, the reference bands and arcs it keeps,
// and the live arcs it grows from samples of the electrical angle and the Hall levels.

#include "gui/commutation/HallStateDial.h"

#include "framework/FormTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using Dial = CPhaseHallsStateCtrl;
using Arcs = Dial::Arcs;
using Bands = Dial::Bands;

// Each test gets a fresh host and dial, so no arc or skip count carries over. An arc is written as
// start and sweep, a band as its two end angles, both in whole degrees.
class HallStateDial : public ::testing::Test {
protected:
    // Samples of the first signal only, the others low.
    void Sweep(std::initializer_list<double> angles, bool high = true)
    {
        for (const double angle : angles)
            dial->AddMeasurement(angle, high, false, false);
    }
    void Show(int width, int height)
    {
        // No layout ties the two together, so both get the same size. Qt holds back a hidden
        // widget's resize event until it is shown, so geometry and mask are read only after the
        // show.
        host.resize(width, height);
        dial->resize(width, height);
        host.show();
        QApplication::processEvents();
    }
    void SweepRange(int from, int to, int step)
    {
        // The sign of the step picks the end test, and a step of 0 with from >= to would never
        // end. Angles may pass 360 (380 becomes 20) but must not go below 0, as % keeps the minus
        // sign.
        for (int angle = from; step > 0 ? angle <= to : angle >= to; angle += step)
            dial->AddMeasurement(angle % 360, true, false, false);
    }

    // Stays above the widgets: members are built in this order, and a QWidget needs the
    // application to exist.
    QApplication& qtApp = qortest::EnsureApplication();
    // A child, as on its form: a top-level window on the offscreen platform takes no mask.
    QWidget host;
    // Owned by the host as its Qt parent, so nothing here deletes it.
    Dial* dial = new Dial(&host);
};

TEST_F(HallStateDial, FillsTheShorterSideInTheBottomRightCorner)
{
    Show(300, 200);
    EXPECT_EQ(dial->DialRect(), QRect(100, 0, 200, 200));
    EXPECT_TRUE(dial->mask().contains(QPoint(200, 100)));
    EXPECT_FALSE(dial->mask().contains(QPoint(50, 100))) << "left of the circle is not the dial's";
    // From the centre (200, 100) this point is 99 across and 99 up, about 140 away against a
    // radius of 100.
    EXPECT_FALSE(dial->mask().contains(QPoint(101, 1))) << "the square's corner lies outside the circle";
}

TEST_F(HallStateDial, WrapsReferenceBandsAndArcsWithTheOffset)
{
    struct Case {
        const char* name;
        int offset;
        Bands band;
        Bands stored;
        Arcs arc;
        Arcs storedArc;
    };
    // Offset 100 turns the band 240 to 360 into 340 to 460. It is kept as 340 to 359 and 0 to 100,
    // lowest first, while an arc only has its start wrapped and its sweep kept.
    const Case cases[] = {
        {"a band across the top splits in two", 0, {{300, 20}}, {{0, 20}, {300, 359}}, {{300, 80}}, {{300, 80}}},
        {"a plain band stays", 0, {{0, 180}}, {{0, 180}}, {{0, 180}}, {{0, 180}}},
        {"an offset moves both ends", 30, {{120, 300}}, {{150, 330}}, {{120, 180}}, {{150, 180}}},
        {"an offset across the top splits", 100, {{240, 360}}, {{0, 100}, {340, 359}}, {{240, 180}}, {{340, 180}}},
        {"a negative offset wraps below 0", -30, {{0, 60}}, {{0, 30}, {330, 359}}, {{0, 180}}, {{330, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dial->SetAngleOffset(c.offset);
        dial->SetHallBands({c.band, {}, {}}, false);
        dial->SetHallArcs({c.arc, {}, {}}, true);
        EXPECT_EQ(dial->HallBands(0), c.stored);
        EXPECT_EQ(dial->HallArcs(0), c.storedArc);
        EXPECT_TRUE(dial->HallBands(1).empty()) << "the setters replace what was there";
    }
}

TEST_F(HallStateDial, GrowsAnArcForwardAndBackward)
{
    SweepRange(10, 60, 5);
    ASSERT_EQ(dial->LiveArcs(0), (Arcs{{10, 50}}));
    // The end stays at 60 while the start moves from 10 to 0, so the sweep grows from 50 to 60.
    SweepRange(55, 0, -5);
    EXPECT_EQ(dial->LiveArcs(0), (Arcs{{0, 60}})) << "moving back below the start extends the arc";
    EXPECT_TRUE(dial->LiveArcs(1).empty()) << "a low signal draws nothing";
    EXPECT_DOUBLE_EQ(dial->NeedleAngle(), 0);
}

TEST_F(HallStateDial, ContinuesOneArcAcrossTheTop)
{
    SweepRange(300, 380, 2);
    ASSERT_EQ(dial->LiveArcs(0).size(), 1u);
    // The last sample, 380, arrives as 20, and the sweep counts on through 0: 60 degrees up to the
    // top and 20 beyond.
    EXPECT_EQ(dial->LiveArcs(0).front(), (Dial::Arc{300, 80}));
}

TEST_F(HallStateDial, ContinuesOneArcBackwardAcrossTheTop)
{
    Sweep({20, 15, 10, 5, 0, 355, 350, 345});
    // The start moves back from 20 to 345, which is 20 + 360 - 345 = 35 degrees of sweep.
    EXPECT_EQ(dial->LiveArcs(0), (Arcs{{345, 35}}));
}

TEST_F(HallStateDial, IgnoresAJumpAndTheNextTenSamples)
{
    Sweep({100, 105});
    Sweep({250});  // a jump of 145 degrees
    for (int i = 0; i < Dial::kSkipAfterJump; ++i)
        Sweep({110.0 + i});
    EXPECT_EQ(dial->LiveArcs(0), (Arcs{{100, 5}})) << "the samples after the jump are skipped";
    Sweep({121});
    // Sampling counts again, and the old arc is extended to 121 instead of a new one being
    // started.
    EXPECT_EQ(dial->LiveArcs(0), (Arcs{{100, 21}}));
}

TEST_F(HallStateDial, ARisingEdgeInsideAnArcContinuesIt)
{
    Sweep({10, 20, 30, 40});
    Sweep({50, 60}, false);
    // This step of 140 degrees, and the later one of 175 from 220 to 35, must not count as jumps:
    // the signal was low before them, whereas it stayed high in the jump test.
    Sweep({200, 210});  // a second arc
    Sweep({220}, false);
    Sweep({35});  // high again inside the first arc
    ASSERT_EQ(dial->LiveArcs(0).size(), 2u);
    // The resumed arc moves to the back of the list. Its sweep stays 30, since 35 lies within 10
    // to 40.
    EXPECT_EQ(dial->LiveArcs(0).back(), (Dial::Arc{10, 30})) << "the first arc is the current one again";
    Sweep({38, 45});
    EXPECT_EQ(dial->LiveArcs(0).back(), (Dial::Arc{10, 35}));
}

TEST_F(HallStateDial, MergesArcsThatGrowIntoEachOther)
{
    Sweep({10, 20, 30});
    Sweep({40}, false);
    Sweep({60, 50, 40, 30, 25});  // a new arc from 60 grows back into the first
    // The second arc covers 25 to 60 and overlaps 10 to 30, leaving one arc from 10 to 60.
    EXPECT_EQ(dial->LiveArcs(0), (Arcs{{10, 50}}));
}

TEST_F(HallStateDial, DrawsReferenceArcsAndNeedleBeforeTheFirstSample)
{
    Show(240, 240);
    dial->SetHallArcs({Arcs{{0, 180}}, Arcs{{120, 180}}, Arcs{{240, 180}}}, false);
    const QImage before = dial->grab().toImage();
    ASSERT_FALSE(dial->HasSamples());
    // The first signal's dashed reference lies on the circle of radius r - 24 on the right (90°).
    const QRect square = dial->DialRect();
    const int r = square.width() / 2;
    const QPoint centre = square.center();
    bool redOnReference = false;
    // The reference is dashed, so one row could fall in a gap; 41 rows are searched. At r = 120
    // the circle strays only about 2 pixels from this column over that height.
    for (int y = centre.y() - 20; y <= centre.y() + 20 && !redOnReference; ++y)
        redOnReference = before.pixelColor(centre.x() + r - 24, y).red() > 200 &&
                         before.pixelColor(centre.x() + r - 24, y).green() < 80;
    EXPECT_TRUE(redOnReference);
    // Read from the picture taken before any sample, 7 pixels inside the reference circle. The
    // samples from 80 to 100 then pass over this spot at 90 degrees.
    const QColor liveBefore = before.pixelColor(centre.x() + r - 31, centre.y());
    dial->AddMeasurement(80, true, false, false);
    for (int angle = 81; angle <= 100; ++angle)
        dial->AddMeasurement(angle, true, false, false);
    const QImage after = dial->grab().toImage();
    EXPECT_NE(after.pixelColor(centre.x() + r - 31, centre.y()), liveBefore) << "the live arc shows once sampled";
}

}  // namespace
}  // namespace jov::setup::qor
