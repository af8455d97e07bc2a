// The preview calculators on a session without a drive (user units are drive units) and the
// choice of path solver.
#include "analysis/path/AccelDecelSolver.h"
#include "analysis/path/SCurveSolver.h"
#include "framework/FormTestSupport.h"
#include "gui/motion/MotionTestSupport.h"
#include "gui/motion/MoveCalculators.h"
#include "gui/motion/MoveKinds.h"
#include "programs/Moves.h"

#include <gtest/gtest.h>

namespace jov::setup::qor::indexing {
namespace {

namespace index = motion::drive::programs::index;
using motion::drive::programs::Jog;

// Works on any record with these three setters, so the index types share it without a common base
// being named. A Jog takes its speeds by number through SetValue, so the jog tests set their
// values themselves.
template <class Record>
void SetDynamics(Record& record, double v, double a, double d)
{
    record.SetVelocity(v);
    record.SetAcceleration(a);
    record.SetDeceleration(d);
}

TEST(MoveVocabularyTest, KindAndTypeNames)
{
    struct Case {
        int kind;
        bool answer;
        QString name;
        int count;
    };
    // Only kind 1 answers true and has a count. Kinds 0, 2 and 3 still yield a name while
    // answering false, so the return value does not tell whether the name was filled in; kind 7
    // stands for a number outside the list.
    for (const Case& c : {Case{0, false, QStringLiteral("Home"), 0}, Case{1, true, QStringLiteral("Index"), 16},
                          Case{2, false, QStringLiteral("Jog"), 0}, Case{3, false, QStringLiteral("Halt"), 0},
                          Case{7, false, QString(), 0}}) {
        // Both outputs start with values no case expects, so a call that answers false without
        // writing them fails too.
        QString text = QStringLiteral("old");
        int count = -1;
        EXPECT_EQ(GetMoveKindName(c.kind, text, count), c.answer) << c.kind;
        EXPECT_EQ(text, c.name);
        EXPECT_EQ(count, c.count);
    }
    const QStringList types{QStringLiteral("Absolute"), QStringLiteral("Relative"), QStringLiteral("Rotary"),
                            QStringLiteral("Registration")};
    // The position in the list is the type number, so reordering the names breaks the match; 4 is
    // the first number past the end.
    for (int type = 0; type < 4; ++type) {
        QString text;
        EXPECT_TRUE(GetIndexTypeName(type, text));
        EXPECT_EQ(text, types[type]);
    }
    QString text = QStringLiteral("old");
    EXPECT_FALSE(GetIndexTypeName(4, text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(MoveVocabularyTest, JerkChoosesTheSCurveSolverOnlyWhileItShapesTheRamps)
{
    // v = 1000 and a + d = 100: j.v/(a+d)^2 = j / 10.
    struct Case {
        double jerk;
        bool sCurve;
    };
    // With these inputs the ratio is 500 for a jerk of 5000, 1000 for 10000 and 1000.1 for 10001.
    // The limit itself therefore still selects the S-curve, and anything above it, like a jerk of
    // zero, falls back to the plain ramps.
    for (const Case& c : {Case{0.0, false}, Case{5000.0, true}, Case{10000.0, true}, Case{10001.0, false}}) {
        const auto solver = CreatePathSolver(1000.0, 50.0, 50.0, c.jerk);
        // Checking both casts pins the exact choice: a null solver or one of a third type would
        // fail one of the two lines.
        EXPECT_EQ(dynamic_cast<motion::analysis::path::SCurveSolver*>(solver.get()) != nullptr, c.sCurve) << c.jerk;
        EXPECT_EQ(dynamic_cast<motion::analysis::path::AccelDecelSolver*>(solver.get()) != nullptr, !c.sCurve);
    }
}

TEST(MoveCalculatorTest, TheCalculatorsTakeOnlyTheirOwnMoves)
{
    qortest::FakeSession session;
    index::AbsoluteIndex absolute(0);
    index::RelativeIndex relative(1);
    index::RotaryIndex rotary(2);
    index::RegistrationIndex registration(3);
    Jog jog;
    // A rotary index has no preview calculator, and the factory answers it with null just as it
    // does a null move, so callers must test the result.
    EXPECT_EQ(CreateMoveCalculator(&rotary, &session), nullptr);
    EXPECT_EQ(CreateMoveCalculator(nullptr, &session), nullptr);
    struct Case {
        Move* move;
        int form;
    };
    for (const Case& c : {Case{&absolute, 666}, Case{&relative, 0}, Case{&registration, 139}, Case{&jog, 138}}) {
        const auto calculator = CreateMoveCalculator(c.move, &session);
        ASSERT_NE(calculator, nullptr);
        EXPECT_EQ(calculator->GetMove(), c.move);
        EXPECT_EQ(calculator->GetConditionFormId(), c.form);
        // The list holds one move of each supported kind, so comparing pointers is enough to say
        // which kind is accepted. Its type is spelled out because a braced list of different
        // pointer types cannot be deduced.
        for (Move* other : std::initializer_list<Move*>{&absolute, &relative, &registration, &jog})
            EXPECT_EQ(calculator->AcceptsMove(other), other == c.move);
    }
}

TEST(MoveCalculatorTest, IndexProfilesEndAtTheirTargetAndHoldForTheDwell)
{
    qortest::FakeSession session;
    index::RelativeIndex relative(1);
    SetDynamics(relative, 100.0, 1000.0, 1000.0);
    relative.SetDwell(0.5);
    RelativeIndexCalculator calculator(&session);
    calculator.SetMove(&relative);
    // Without a distance both the readiness check and the calculation refuse. The absolute index
    // further down differs: a start equal to its target still calculates.
    EXPECT_FALSE(calculator.IsReady());  // no distance
    EXPECT_FALSE(calculator.Calculate());
    relative.SetDistance(-500.0);
    ASSERT_TRUE(calculator.IsReady());
    ASSERT_TRUE(calculator.Calculate());
    const auto& profile = *calculator.GetProfile(0);
    // Guards the fixed positions read below: the second point and the last but one.
    ASSERT_GE(profile.size(), 3u);
    EXPECT_EQ(calculator.GetProfileName(0), QStringLiteral("Motion"));
    // The last but one point is the arrival and the last one ends the dwell at the same position.
    // Each ramp takes 0.1 s and covers 5, leaving 490 at speed 100, so arrival is at 5.1 s and the
    // end at 5.6 s.
    const auto& arrived = profile[profile.size() - 2];
    EXPECT_NEAR(arrived.position, -500.0, 1e-9);
    EXPECT_NEAR(profile.back().position, -500.0, 1e-9);
    EXPECT_NEAR(profile.back().time - arrived.time, 0.5, 1e-12);
    // The velocity was set as +100; the sign of the distance gives the direction.
    EXPECT_LT(profile[1].velocity, 0.0);

    index::AbsoluteIndex absolute(0);
    SetDynamics(absolute, 100.0, 1000.0, 1000.0);
    absolute.SetStart(250.0);
    absolute.SetTarget(250.0);
    AbsoluteIndexCalculator standing(&session);
    standing.SetMove(&absolute);
    ASSERT_TRUE(standing.Calculate());
    ASSERT_EQ(standing.GetProfile(0)->size(), 2u);  // the start and the dwell
    EXPECT_EQ(standing.GetProfile(0)->front().position, 250.0);
}

TEST(MoveCalculatorTest, AJogProfileRunsAtItsSpeedUntilThePlotTime)
{
    qortest::FakeSession session;
    Jog jog;
    jog.SetSpeedCount(2);
    jog.SetValue(0, 100.0);
    jog.SetValue(1, 0.0);
    jog.SetAcceleration(1000.0);
    jog.SetDeceleration(1000.0);
    JogCalculator calculator(&session);
    calculator.SetMove(&jog);
    ASSERT_TRUE(calculator.IsReady());
    // Read before SetDuration replaces the default: (0.001 + 0.001) x 3 x 100 = 0.6.
    EXPECT_DOUBLE_EQ(jog.Duration(), 0.6);  // the default: (1/a + 1/d) x 3 x the first speed
    jog.SetDuration(2.0);
    ASSERT_TRUE(calculator.Calculate());
    EXPECT_EQ(calculator.GetProfileCount(), 2);
    EXPECT_EQ(calculator.GetProfileName(0), QStringLiteral("Jog 0"));
    // The zero speed keeps its empty slot, so a profile's number stays equal to its speed's
    // number.
    EXPECT_TRUE(calculator.GetProfile(1)->empty());  // speed 0 is not drawn
    const auto& profile = *calculator.GetProfile(0);
    EXPECT_NEAR(profile.back().time, 2.0, 1e-9);
    EXPECT_NEAR(profile.back().position, 190.0, 1e-9);  // (2 - 0.2) x 100 + 10

    jog.SetDuration(0.1);  // shorter than the ramps: the ramp up and down only
    ASSERT_TRUE(calculator.Calculate());
    // The two ramps need 0.1 s each, so the profile overruns the requested 0.1 s and ends at 0.2
    // s, having covered 5 + 5.
    EXPECT_NEAR(calculator.GetProfile(0)->back().time, 0.2, 1e-9);
    EXPECT_NEAR(calculator.GetProfile(0)->back().position, 10.0, 1e-9);
}

// Supplies a registration move that is complete except for a capture. The members are declared in
// the order they depend on each other: the calculator takes the session's address, and it is
// destroyed before the record it was given.
class RegistrationCalculatorTest : public ::testing::Test {
protected:
    RegistrationCalculatorTest()
    {
        SetDynamics(record, 100.0, 1000.0, 1000.0);
        record.SetSearchDistance(1000.0);
        record.SetCaptureSource(1);
        record.SetPostCaptureDistance(50.0);
        // The tests change the record after this call and do not set it again, so Calculate has to
        // work from the record's current values.
        calculator.SetMove(&record);
    }
    qortest::FakeSession session;
    index::RegistrationIndex record{3};
    RegistrationIndexCalculator calculator{&session};
};

TEST_F(RegistrationCalculatorTest, WithoutACaptureOnlyTheSearchIsShown)
{
    ASSERT_TRUE(calculator.IsReady());
    ASSERT_TRUE(calculator.Calculate());
    EXPECT_EQ(calculator.GetProfileCount(), 1);
    EXPECT_NEAR(calculator.GetProfile(0)->back().position, 1000.0, 1e-9);
    // The curves can be asked for even when there is no capture; they are empty, not null.
    EXPECT_TRUE(calculator.GetCurve(0)->empty());
    EXPECT_TRUE(calculator.GetCurve(1)->empty());
}

TEST_F(RegistrationCalculatorTest, ACaptureInsideTheWindowMovesOnToTheCapturePlusTheOffset)
{
    record.SetWindowOff(0);
    // Both setters can refuse a value, and every later expectation depends on the window, so the
    // test stops if either does.
    ASSERT_TRUE(record.SetWindowEnd(500.0));
    ASSERT_TRUE(record.SetWindowStart(100.0));
    record.SetCalculationDistance(300.0);
    ASSERT_TRUE(calculator.IsReady());
    ASSERT_TRUE(calculator.Calculate());
    ASSERT_EQ(calculator.GetProfileCount(), 2);
    EXPECT_EQ(calculator.GetProfileName(1), QStringLiteral("Post Capture"));
    ASSERT_EQ(calculator.GetCurve(0)->size(), 1u);
    ASSERT_EQ(calculator.GetCurve(1)->size(), 2u);
    EXPECT_EQ(calculator.GetCurveCode(0), 16);
    EXPECT_EQ(calculator.GetCurveName(1), QStringLiteral("Window"));
    // This reference and the one to the second profile point into the calculator's results, so
    // they are not used after the next Calculate.
    const auto& capture = calculator.GetCurve(0)->front().point;
    EXPECT_NEAR(capture.position, 300.0, 1e-6);
    const auto& after = *calculator.GetProfile(1);
    // Compared exactly: the second profile starts from the capture point itself, leaving no jump
    // in time or velocity. It then ends at 300 + 50 = 350.
    EXPECT_EQ(after.front().time, capture.time);
    EXPECT_EQ(after.front().velocity, capture.velocity);
    EXPECT_NEAR(after.back().position, 350.0, 1e-6);

    // Outside the window: not ready, and no move after the capture.
    record.SetCalculationDistance(700.0);
    // Here readiness and calculation part: Calculate still succeeds and keeps the capture point at
    // 700, but shows the search alone.
    EXPECT_FALSE(calculator.IsReady());
    ASSERT_TRUE(calculator.Calculate());
    EXPECT_EQ(calculator.GetProfileCount(), 1);
    EXPECT_EQ(calculator.GetCurve(0)->size(), 1u);
}

TEST_F(RegistrationCalculatorTest, ANegativeSearchTurnsEveryWindowComparison)
{
    record.SetSearchDistance(-1000.0);
    record.SetWindowOff(0);
    // The end is numerically below the start, since the search runs downwards; -300 lies between
    // them only if the comparisons follow the search direction.
    ASSERT_TRUE(record.SetWindowEnd(-500.0));
    ASSERT_TRUE(record.SetWindowStart(-100.0));
    record.SetCalculationDistance(-300.0);
    ASSERT_TRUE(calculator.IsReady());
    ASSERT_TRUE(calculator.Calculate());
    ASSERT_EQ(calculator.GetProfileCount(), 2);
    // -300 + 50 = -250, so the move turns back against the search. An offset mirrored with the
    // search would give -350.
    EXPECT_NEAR(calculator.GetProfile(1)->back().position, -250.0, 1e-6);  // the offset keeps its sign
}

}  // namespace
}  // namespace jov::setup::qor::indexing

#include "gui/motion/MoveCalcsDlg.h"

#include <QHeaderView>
#include <QTableWidget>

namespace jov::setup::qor::indexing {
namespace {

// Drives one dialog through three moves in a row, so each step also shows that nothing of the
// previous move is left behind.
TEST(MoveCalcsDialogTest, EachMoveGetsItsOwnCalculatorAndConditionForm)
{
    // Qt needs an application object before any widget is built, so this comes ahead of the
    // dialog.
    qortest::EnsureApplication();
    qortest::FakeSession session;
    CMoveCalcsDlg dialog(&session);
    index::AbsoluteIndex absolute(0);
    SetDynamics(absolute, 100.0, 1000.0, 1000.0);
    absolute.SetTarget(310.0);
    Jog jog;
    jog.SetValue(0, 100.0);
    jog.SetAcceleration(1000.0);
    jog.SetDeceleration(1000.0);
    index::RotaryIndex rotary(2);

    dialog.OnMoveChanged(nullptr, &absolute);
    ASSERT_NE(dialog.ConditionForm(), nullptr);
    EXPECT_EQ(dialog.ConditionForm()->GetTemplateId(), kAbsoluteConditionForm);
    // The ramps cover 5 each and the constant part 300, which makes 310 in total, shown with two
    // decimals.
    EXPECT_EQ(dialog.StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("310.00"));  // as its 5.00 ramps

    dialog.OnMoveChanged(nullptr, &jog);
    ASSERT_NE(dialog.ConditionForm(), nullptr);
    EXPECT_EQ(dialog.ConditionForm()->GetTemplateId(), kJogConditionForm);
    EXPECT_NE(dynamic_cast<JogCalculator*>(dialog.Calculator()), nullptr);

    dialog.OnMoveChanged(nullptr, &rotary);
    // A move without a calculator clears the form and the figures as well, so the jog's values do
    // not stay on screen.
    EXPECT_EQ(dialog.Calculator(), nullptr);
    EXPECT_EQ(dialog.ConditionForm(), nullptr);
    EXPECT_EQ(dialog.StageText(CMoveCalcsDlg::Total, 1), QStringLiteral("-"));
    EXPECT_EQ(dialog.MaxVelocityText(), QStringLiteral("-"));
}

// The distance column's heading names the position unit on one line, whatever the unit.
TEST(MoveCalcsDialogTest, TheDistanceHeadingFitsItsUnit)
{
    qortest::EnsureApplication();
    qortest::FakeSession session;
    CMoveCalcsDlg dialog(&session);
    QHeaderView& header = *dialog.Details()->horizontalHeader();
    // The same dialog takes all the units in turn, long and short, so the column must fit again
    // after each change and not just when it is built.
    for (const char* unit : {"mm", "counts", "deg", "in"}) {
        SCOPED_TRACE(unit);
        dialog.SetUnits(QString::fromLatin1(unit), QStringLiteral("%1/s").arg(QLatin1String(unit)));
        EXPECT_EQ(dialog.Details()->horizontalHeaderItem(1)->text(),
                  QStringLiteral("Dist. [%1]").arg(QLatin1String(unit)));
        // The size hint is the width the header asks for with its present text; a narrower section
        // would cut the heading.
        EXPECT_GE(header.sectionSize(1), header.sectionSizeHint(1));
    }
}

}  // namespace
}  // namespace jov::setup::qor::indexing
