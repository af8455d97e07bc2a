// The move editors on a session without a drive, where every conversion factor is 1: a user value
// is a raw drive value, so the limits are the fixed-point formats' own.
#include "framework/FormTestSupport.h"
#include "gui/motion/MotionTestSupport.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MoveKinds.h"
#include "programs/Moves.h"

#include <gtest/gtest.h>

namespace jov::setup::qor::indexing {
namespace {

namespace index = motion::drive::programs::index;
using index::Move;
using motion::drive::programs::Jog;

// Both editors and records are locals of a test body, with the record declared first. Locals are
// destroyed in reverse order, so an editor is gone before the move it points at, and the session,
// a fixture member, outlasts both.
class MoveEditorTest : public ::testing::Test {
protected:
    // Makes the editor through the production factory and hands it back under its concrete type,
    // so a test exercises the class the factory chose. The move stays the caller's.
    template <class Editor>
    std::unique_ptr<Editor> EditorFor(Move* move)
    {
        auto made = CreateMoveEditor(move, session);
        auto* typed = dynamic_cast<Editor*>(made.get());
        // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot stand in a
        // function that returns a value; hence the separate null check.
        EXPECT_NE(typed, nullptr);
        if (typed == nullptr)
            return nullptr;
        // Ownership is given up after the cast has succeeded. On a mismatch the early return
        // leaves the object with its first owner, which deletes it.
        made.release();
        return std::unique_ptr<Editor>(typed);
    }
    static QString Message(mfcext::mvc::JOVDataEditor& editor)
    {
        QString text;
        editor.takeMessage(text);
        return text;
    }

    qortest::FakeSession session;
};

TEST_F(MoveEditorTest, EachIndexTypeAndTheJogGetTheirOwnEditorAndARotaryIndexNoCalculator)
{
    index::AbsoluteIndex absolute(0);
    index::RelativeIndex relative(1);
    index::RotaryIndex rotary(2);
    index::RegistrationIndex registration(3);
    Jog jog;
    // The temporary editor lives to the end of the full expression, so the raw pointer is valid
    // for the cast. It is compared with null and not kept.
    EXPECT_NE(dynamic_cast<AbsoluteIndexEditor*>(CreateMoveEditor(&absolute, session).get()), nullptr);
    EXPECT_NE(dynamic_cast<RelativeIndexEditor*>(CreateMoveEditor(&relative, session).get()), nullptr);
    EXPECT_NE(dynamic_cast<RotaryIndexEditor*>(CreateMoveEditor(&rotary, session).get()), nullptr);
    EXPECT_NE(dynamic_cast<RegistrationIndexEditor*>(CreateMoveEditor(&registration, session).get()), nullptr);
    EXPECT_NE(dynamic_cast<JogEditor*>(CreateMoveEditor(&jog, session).get()), nullptr);
    // A null move yields a null editor, not a failure.
    EXPECT_EQ(CreateMoveEditor(nullptr, session), nullptr);
    auto editor = CreateMoveEditor(&absolute, session);
    EXPECT_FALSE(editor->isModified());
    // The editor works on the caller's move itself, not on a copy, which is why later tests can
    // read results straight from the record.
    EXPECT_EQ(editor->GetMove(), &absolute);
}

TEST_F(MoveEditorTest, DwellIsWholeMillisecondsBelowTheUnsigned16BitMaximum)
{
    index::RelativeIndex record(0);
    auto editor = EditorFor<RelativeIndexEditor>(&record);
    const QString refusal = QStringLiteral("Dwell must be between 0 and 65.535000 s.");
    struct Case {
        double seconds;
        bool accepted;
        double stored;
    };
    // The cases share one editor and their order matters: the three refusals expect the 1.235 left
    // by the third case. Times round to whole milliseconds: 0.0004 s is 0.4 ms and becomes 0,
    // 1.2346 s is 1234.6 ms and becomes 1235. 65.5355 s is refused for half a millisecond too
    // much, while 65.535 s, the top count of 65535, is taken.
    for (const Case& c :
         {Case{65.534, true, 65.534}, Case{0.0004, true, 0.0}, Case{1.2346, true, 1.235}, Case{65.6, false, 1.235},
          Case{65.5355, false, 1.235}, Case{-0.001, false, 1.235}, Case{65.535, true, 65.535}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(editor->setDoubleParam(kDwell, c.seconds), c.accepted);
        // Starts outside the dwell range, so a getter that reports success without writing a value
        // fails the comparison.
        double shown = -1.0;
        ASSERT_TRUE(editor->getDoubleParam(kDwell, shown));
        EXPECT_NEAR(shown, c.stored, 1e-9);
        EXPECT_EQ(Message(*editor), c.accepted ? QString() : refusal);
    }
}

TEST_F(MoveEditorTest, NamesAndCommentsAreTrimmedAndLimitedInLength)
{
    index::AbsoluteIndex record(0);
    auto editor = EditorFor<AbsoluteIndexEditor>(&record);
    struct Case {
        int id;
        QString text;
        bool accepted;
        QString message;
    };
    const QString name50(50, QLatin1Char('n'));
    const QString comment150(150, QLatin1Char('c'));
    // The padded name has 53 characters and is still accepted, so blanks are trimmed before the
    // length is checked. For both ids an accepted text comes before the refused one, which gives
    // the refusal something to keep.
    for (const Case& c :
         {Case{kName, name50, true, {}}, Case{kName, QStringLiteral("  ") + name50 + QStringLiteral(" "), true, {}},
          Case{kName, name50 + QLatin1Char('x'), false, QStringLiteral("Name cannot exceed 50 characters.")},
          Case{kComment, comment150, true, {}},
          Case{kComment, comment150 + QLatin1Char('x'), false,
               QStringLiteral("Comment cannot exceed 150 characters.")}}) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(editor->setStringParam(c.id, c.text), c.accepted);
        EXPECT_EQ(Message(*editor), c.message);
        QString kept;
        ASSERT_TRUE(editor->getStringParam(c.id, kept));
        EXPECT_EQ(kept, c.id == kName ? name50 : comment150);  // a refusal keeps the last one
    }
}

TEST_F(MoveEditorTest, PositionsAndDistancesStayInsideTheSigned32BitCounts)
{
    index::AbsoluteIndex absolute(0);
    index::RelativeIndex relative(1);
    auto absoluteEditor = EditorFor<AbsoluteIndexEditor>(&absolute);
    auto relativeEditor = EditorFor<RelativeIndexEditor>(&relative);
    struct Case {
        MoveEditor* editor;
        int id;
        const char* what;
    };
    for (const Case& c :
         {Case{absoluteEditor.get(), kPosition, "Position"}, Case{relativeEditor.get(), kDistance, "Distance"}}) {
        SCOPED_TRACE(c.what);
        // Both ends are excluded here, unlike the top of the dwell range: 2147483646 is taken,
        // 2147483647 and -2147483648 are not.
        EXPECT_TRUE(c.editor->setDoubleParam(c.id, 2147483646.0));
        EXPECT_FALSE(c.editor->setDoubleParam(c.id, 2147483647.0));
        EXPECT_EQ(
            Message(*c.editor),
            QStringLiteral("%1 must be between -2147483648.000000 and 2147483647.000000.").arg(QLatin1String(c.what)));
        EXPECT_FALSE(c.editor->setDoubleParam(c.id, -2147483648.0));
        EXPECT_TRUE(c.editor->setDoubleParam(c.id, -12.4));
        double shown = 0.0;
        ASSERT_TRUE(c.editor->getDoubleParam(c.id, shown));
        EXPECT_EQ(shown, -12.0);  // whole counts
    }
    // Read from the moves, not the editors: the rounded value was written through to the caller's
    // records.
    EXPECT_EQ(relative.Distance(), -12.0);
    EXPECT_EQ(absolute.Target(), -12.0);
}

TEST_F(MoveEditorTest, DynamicsArePositiveWithinTheirFormatsAndAnIndexKeepsThemRelativeToItsVelocity)
{
    index::RelativeIndex record(0);
    auto editor = EditorFor<RelativeIndexEditor>(&record);
    EXPECT_TRUE(editor->requiresParameter(kVelocity));
    EXPECT_TRUE(editor->requiresParameter(kDeceleration));
    EXPECT_FALSE(editor->requiresParameter(kJerk));
    // Zero is refused as well as negative values, since the range starts at 0.001. The record's
    // velocity is still the 0 of a new index, so neither refusal wrote anything.
    EXPECT_FALSE(editor->setDoubleParam(kVelocity, 0.0));
    EXPECT_EQ(Message(*editor), QStringLiteral("Velocity must be between 0.001 and 2147483648."));
    EXPECT_FALSE(editor->setDoubleParam(kVelocity, -5.0));
    EXPECT_EQ(record.Velocity(), 0.0);

    // Velocity goes in first because the acceleration is held as a multiple of it. An acceleration
    // of 10 is a share of 5 at velocity 2 and of 2.5 at velocity 4, yet it reads back as 10 both
    // times.
    ASSERT_TRUE(editor->setDoubleParam(kVelocity, 2.0));
    ASSERT_TRUE(editor->setDoubleParam(kAcceleration, 10.0));
    EXPECT_DOUBLE_EQ(record.Acceleration(), 10.0);
    // Doubling the velocity keeps the physical acceleration entered after it: the raw share halves.
    ASSERT_TRUE(editor->setDoubleParam(kVelocity, 4.0));
    ASSERT_TRUE(editor->setDoubleParam(kAcceleration, 10.0));
    EXPECT_DOUBLE_EQ(record.Acceleration(), 10.0);
    double shown = 0.0;
    ASSERT_TRUE(editor->getDoubleParam(kAcceleration, shown));
    EXPECT_DOUBLE_EQ(shown, 10.0);
    // The acceleration format ends below 16 shares of the velocity per sample.
    EXPECT_FALSE(editor->setDoubleParam(kAcceleration, 64.0));
    // The limit moves with the velocity: 16 shares of 4 make 64, which is itself excluded, so the
    // message names the last 0.001 step below it.
    EXPECT_EQ(Message(*editor), QStringLiteral("Acceleration must be between 0.001 and 63.999."));
}

TEST_F(MoveEditorTest, RotaryPositionAndDirection)
{
    index::RotaryIndex record(2);
    auto editor = EditorFor<RotaryIndexEditor>(&record);
    int direction = 0;
    ASSERT_TRUE(editor->getEnumParam(kDirection, direction));
    EXPECT_EQ(direction, 1);
    QString text;
    EXPECT_TRUE(editor->getEnumText(kDirection, text));
    EXPECT_EQ(text, QStringLiteral("Positive"));
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    ASSERT_TRUE(editor->getEnumEntries(kDirection, entries));
    ASSERT_EQ(entries.size(), 4u);
    // A direction's value is not its place in the list: value 1 reads "Positive", while the entry
    // at place 1 is "Shortest Way". Value 4 is therefore valid although the four entries end at
    // place 3.
    EXPECT_EQ(entries[1].text, QStringLiteral("Shortest Way"));
    EXPECT_FALSE(editor->setEnumParam(kDirection, 5));
    EXPECT_TRUE(editor->setEnumParam(kDirection, 4));
    EXPECT_EQ(record.RotaryMode(), 4);
    EXPECT_TRUE(editor->setDoubleParam(kPosition, 90.0));
    EXPECT_EQ(record.Position(), 90.0);
    // An absolute index refuses a position this large; a rotary index accepts it and stores the
    // largest signed 32-bit count.
    EXPECT_TRUE(editor->setDoubleParam(kPosition, 1e12));  // clamped by the format, no message
    EXPECT_EQ(record.Position(), 2147483647.0);
}

TEST_F(MoveEditorTest, ARefusedRegistrationWindowEdgeLeavesTheEdgeInForce)
{
    index::RegistrationIndex record(3);
    auto editor = EditorFor<RegistrationIndexEditor>(&record);
    EXPECT_FALSE(record.IsValid());  // a new record: no distance, no capture source
    // The order follows the checks: the window end is bounded by the search distance and the
    // window start by the window end, so the outer limit has to be in place before the inner one.
    ASSERT_TRUE(editor->setDoubleParam(kDistance, 1000.0));
    ASSERT_TRUE(editor->setEnumParam(kCaptureSource, 1));
    ASSERT_TRUE(editor->setDoubleParam(kWindowEnd, 500.0));
    ASSERT_TRUE(editor->setDoubleParam(kWindowStart, 100.0));
    ASSERT_TRUE(editor->setEnumParam(kWindowState, 0));
    EXPECT_FALSE(editor->setEnumParam(kWindowState, 2));

    struct Case {
        int id;
        double value;
        QString message;
        double inForce;
    };
    // Each edge is tried beyond its outer bound and below zero: 600 passes the end at 500, 1200
    // passes the distance of 1000. As a refusal changes nothing, these rows do not depend on their
    // order.
    for (const Case& c :
         {Case{kWindowStart, 600.0, QStringLiteral("Window start must be between zero and the window end."), 100.0},
          Case{kWindowStart, -5.0, QStringLiteral("Window start must be between zero and the window end."), 100.0},
          Case{kWindowEnd, 1200.0, QStringLiteral("Window end must be between zero and the search distance."), 500.0},
          Case{kWindowEnd, -50.0, QStringLiteral("Window end must be between zero and the search distance."), 500.0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_FALSE(editor->setDoubleParam(c.id, c.value));
        EXPECT_EQ(Message(*editor), c.message);
        double shown = 0.0;
        ASSERT_TRUE(editor->getDoubleParam(c.id, shown));
        EXPECT_EQ(shown, c.inForce);
    }
    // The first element spells out std::pair to fix the list's element type; the bare braces after
    // it are converted to that type.
    for (const auto& [id, value] : {std::pair{kVelocity, 100.0}, {kAcceleration, 1000.0}, {kDeceleration, 1000.0}})
        ASSERT_TRUE(editor->setDoubleParam(id, value));
    EXPECT_TRUE(record.IsValid());  // the refusals left a consistent window
    // Unlike the window edges, the offset may be negative.
    ASSERT_TRUE(editor->setDoubleParam(kOffset, -20.0));
    EXPECT_EQ(record.PostCaptureDistance(), -20.0);
}

TEST_F(MoveEditorTest, JogDynamicsAreAbsoluteAndTheJerkMessageNamesTheLimitItChecks)
{
    Jog jog;
    // The count decides which speeds are required: with 2, speed 1 is and speed 2 is not. Speed n
    // has the id kJogSpeed0 + n.
    jog.SetSpeedCount(2);
    auto editor = EditorFor<JogEditor>(&jog);
    EXPECT_TRUE(editor->requiresParameter(kJogSpeed0 + 1));
    EXPECT_FALSE(editor->requiresParameter(kJogSpeed0 + 2));
    ASSERT_TRUE(editor->setDoubleParam(kJogSpeed0, 100.0));
    ASSERT_TRUE(editor->setDoubleParam(kAcceleration, 1000.0));
    EXPECT_EQ(jog.Acceleration(), 1000.0);
    // Speeds 1 to 3 of 0 are jogs not offered, as the form shows the speeds a drive leaves unset;
    // the first speed is the jog's own.
    ASSERT_TRUE(editor->setDoubleParam(kJogSpeed0 + 1, 50.0));
    // A non-zero speed is stored first, so the 0 read back shows that the zero was written and not
    // merely left from the start.
    EXPECT_TRUE(editor->setDoubleParam(kJogSpeed0 + 1, 0.0));
    EXPECT_EQ(jog.GetValue(1), 0.0);
    EXPECT_FALSE(editor->setDoubleParam(kJogSpeed0, 0.0));
    // The comparison is exact: the jog's range messages end without the full stop that the index
    // editors' messages have.
    EXPECT_EQ(Message(*editor), QStringLiteral("Velocity must be between 0.001 and 32767.999"));

    ASSERT_TRUE(editor->setDoubleParam(kJerk, 16000.0));
    EXPECT_FALSE(editor->setDoubleParam(kJerk, 20000.0));  // above half the format, below its maximum
    // Half of 32768 is 16384, so the jerk range ends one 0.001 step below that. 20000 would fit
    // the velocity's range but not this one.
    EXPECT_EQ(Message(*editor), QStringLiteral("Jerk must be between 0.001 and 16383.999"));
    EXPECT_EQ(jog.Jerk(), 16000.0);
    double shown = 0.0;
    // The first speed still reads 100, so the refused 0 did not replace it.
    ASSERT_TRUE(editor->getDoubleParam(kJogSpeed0, shown));
    EXPECT_EQ(shown, 100.0);
}

}  // namespace
}  // namespace jov::setup::qor::indexing
