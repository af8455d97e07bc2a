/*
 * Exercises the motion program model in memory, with no drive or storage behind it: a cache of two
 * sequences whose steps hold move and action items, the validity rules of actions and indexes, and
 * the references between items. The tests build their own objects and share no state. Items pass
 * into a step as unique pointers, and the raw pointer that Append returns then identifies the item
 * for breakpoints and jump targets, so it is good only while the step keeps the item.
 */
#include "programs/MotionCache.h"

#include <gtest/gtest.h>

namespace {

using namespace jov::motion::drive::programs;
using namespace jov::motion::drive::programs::action;

// Distance is the one moving value left to the caller: with these rates 5.0 gives a valid index
// and 0.0 an invalid one.
std::unique_ptr<index::RelativeIndex> MovingIndex(int number, double distance)
{
    auto index = std::make_unique<index::RelativeIndex>(number);
    index->SetDistance(distance);
    index->SetVelocity(10.0);
    index->SetAcceleration(100.0);
    index->SetDeceleration(100.0);
    return index;
}

TEST(MotionCacheTest, StepsAppearOnFirstUseWithinRange)
{
    MotionCache cache;
    // Sequence 2 and step 16 each lie one past the last. Both give null and create nothing, which
    // the empty step list below confirms.
    EXPECT_EQ(cache.GetStep(2, 0), nullptr);
    EXPECT_EQ(cache.GetStep(1, 16), nullptr);
    EXPECT_EQ(cache.StepCount(2), 0);
    EXPECT_EQ(cache.StepCount(1), 16);
    EXPECT_TRUE(cache.GetSequence(1)->Steps().empty());
    // The first call creates step 5 and the next returns the same one, so the list holds one step,
    // not two.
    cache.GetStep(1, 5)->Append(MakeMotionItem(1));
    cache.GetStep(1, 5)->SetComment("home first");
    EXPECT_EQ(cache.GetSequence(1)->Steps().size(), 1u);

    // ClearSteps empties the steps in place: step 5 stays in the list without items or comment.
    // Clear, further down, drops the steps themselves.
    cache.ClearSteps(1);
    EXPECT_EQ(cache.GetSequence(1)->Steps().size(), 1u);
    EXPECT_TRUE(cache.GetStep(1, 5)->Items().empty());
    EXPECT_TRUE(cache.GetStep(1, 5)->Comment().empty());
    cache.Clear();
    EXPECT_TRUE(cache.GetSequence(1)->Steps().empty());
}

TEST(MotionCacheTest, BreakpointSlots)
{
    MotionSequence sequence(1);
    auto* step = sequence.GetStep(2);
    Step* first = step->Append(MakeMotionItem(1));
    Step* second = step->Append(MakeMotionItem(3));
    Step* third = step->Append(MakeMotionItem(1));
    EXPECT_TRUE(sequence.SetBreakpoint(2, first, 1));
    EXPECT_TRUE(sequence.SetBreakpoint(2, second, 1));
    EXPECT_TRUE(sequence.SetBreakpoint(2, first, 2));  // same pair: updated
    // A sequence has two breakpoint slots, keyed by step number and item. Setting the first pair
    // again reused its slot, so it is the third item that finds none free.
    EXPECT_FALSE(sequence.SetBreakpoint(2, third, 1));

    int stepNumber = -1, position = -1;
    EXPECT_TRUE(sequence.ResolveBreakpoint(1, stepNumber, position));
    EXPECT_EQ(position, 1);
    // Erasing destroys the item that slot 1 refers to. The slot then no longer resolves and counts
    // as free again, while slot 0 keeps the first item.
    step->Items().erase(step->Items().begin() + 1);
    EXPECT_FALSE(sequence.ResolveBreakpoint(1, stepNumber, position));
    EXPECT_EQ(sequence.FreeBreakpointSlot(), 1);
}

TEST(MotionCacheTest, ValidatorListsEachInvalidStepOnce)
{
    MotionCache cache;
    auto* good = cache.GetStep(1, 0);
    auto move = std::make_unique<MoveStep>();
    move->AdoptIndex(MovingIndex(0, 5.0));
    good->Append(std::move(move));
    good->Append(MakeMotionItem(1));

    auto* bad = cache.GetStep(1, 1);
    bad->Append(std::make_unique<MoveStep>());           // no index
    bad->Append(std::make_unique<ActionStep>(nullptr));  // no action
    bad->Append(std::make_unique<InvalidStep>());
    auto* alsoBad = cache.GetStep(0, 3);
    auto zero = std::make_unique<MoveStep>();
    zero->AdoptIndex(MovingIndex(3, 0.0));  // relative distance 0
    alsoBad->Append(std::move(zero));

    MotionCache::StepValidator validator;
    // The return value tells that the visit ran to its end, not that the steps are valid; AllValid
    // answers that.
    EXPECT_TRUE(cache.VisitAll(validator));
    EXPECT_FALSE(validator.AllValid());
    // The list follows the order of the visit, sequence 0 before 1, although alsoBad was filled
    // last. The step with three invalid items appears once.
    EXPECT_EQ(validator.InvalidSteps(), (std::vector<SequenceStep*>{alsoBad, bad}));
}

TEST(MotionCacheTest, TargetedItemsAndSteps)
{
    MotionCache cache;
    auto* step = cache.GetStep(1, 0);
    auto* target = cache.GetStep(1, 4);
    // The target needs an item, because a sequence start that points at an empty step is not
    // valid.
    target->Append(MakeMotionItem(1));
    Step* label = step->Append(MakeSequenceItem(9, 0, 0));
    auto jump = std::make_unique<StepJump>();
    jump->SetTarget(label);
    step->Append(std::make_unique<ActionStep>(std::move(jump)));
    auto start = std::make_unique<SeqStart>();
    start->SetTargetSequence(1);
    start->SetTargetStep(target);
    EXPECT_TRUE(start->IsValid());
    step->Append(std::make_unique<ActionStep>(std::move(start)));

    EXPECT_TRUE(cache.IsItemTargeted(*step, label));
    EXPECT_TRUE(cache.IsStepTargeted(1, target));
    EXPECT_FALSE(cache.IsStepTargeted(1, step));
}

TEST(ActionTest, ValidityRules)
{
    BitSetWait wait;
    wait.SetSelector(0);
    wait.SetBits(1);
    wait.SetCondition(std::make_unique<BitSetCompare>());
    wait.SetLimiterOn(true);
    EXPECT_FALSE(wait.IsValid());  // limiter on with no time-out
    wait.SetLimiterOn(false);
    EXPECT_TRUE(wait.IsValid());
    wait.SetPattern(3);
    wait.SetValueless(true);
    // Going valueless clears what was set before: bits 1 and pattern 3 both read 0 afterwards.
    EXPECT_EQ(wait.Bits(), 0);
    EXPECT_EQ(wait.Pattern(), 0);

    WaitTime time;
    EXPECT_FALSE(time.IsValid());
    time.SetValueless(true);
    EXPECT_TRUE(time.IsValid());

    RegisterTest test;
    test.SetPrimarySelector(0);
    test.SetComparison(std::make_unique<DataCompare>(6));
    EXPECT_TRUE(test.IsValid());
    RegisterWait registerWait;
    registerWait.SetSelector(0);
    registerWait.SetComparison(std::make_unique<DataCompare>(6));
    // The same comparison is valid in a RegisterTest and not in a RegisterWait, so the owner
    // decides which comparisons it accepts.
    EXPECT_FALSE(registerWait.IsValid());

    StepJump jump;
    auto notLabel = MakeMotionItem(1);
    jump.SetTarget(notLabel.get());
    EXPECT_FALSE(jump.IsValid());

    SequenceStep empty(1, 3);
    SeqStart start;
    start.SetTargetSequence(1);
    start.SetTargetStep(&empty);
    EXPECT_FALSE(start.IsValid());

    BitSetTest bitTest;
    // Setting one selector can move the other: secondary 1 leaves the primary at 4, and primary 2
    // then leaves the secondary at 6. The order of the calls matters.
    bitTest.SetSecondarySelector(1);
    EXPECT_EQ(bitTest.PrimarySelector(), 4);
    bitTest.SetPrimarySelector(2);
    EXPECT_EQ(bitTest.SecondarySelector(), 6);

    RegisterTest outcome;
    outcome.SetOutcomeStep(&empty);
    // Choosing action 3 drops the outcome step set just before, so a caller sets the action first
    // and its target afterwards.
    outcome.SetOutcomeAction(3);
    EXPECT_EQ(outcome.OutcomeStep(), nullptr);
}

TEST(ActionTest, EventBits)
{
    int number = 0;
    unsigned bit = 0;
    // The mapping is no single offset: bit 2 is event 52, 50 apart, while bit 10 is event 42, 32
    // apart. Bits and numbers without a partner return false.
    EXPECT_TRUE(EventNumberOfBit(2, number));
    EXPECT_EQ(number, 52);
    EXPECT_FALSE(EventNumberOfBit(11, number));
    EXPECT_TRUE(EventBitOfNumber(42, bit));
    EXPECT_EQ(bit, 10u);
    EXPECT_FALSE(EventBitOfNumber(5, bit));
}

TEST(IndexTest, ValidityAndSetters)
{
    auto relative = MovingIndex(0, 0.0);
    EXPECT_FALSE(relative->IsValid());
    // A refused value leaves the old one in place, here 10.0.
    EXPECT_FALSE(relative->SetVelocity(0.0));
    EXPECT_DOUBLE_EQ(relative->Velocity(), 10.0);
    EXPECT_FALSE(relative->SetDwell(-1.0));

    index::AbsoluteIndex absolute(1);
    absolute.SetVelocity(1.0);
    absolute.SetAcceleration(1.0);
    absolute.SetDeceleration(1.0);
    EXPECT_TRUE(absolute.IsValid());  // position 0 is a place like any other

    index::RegistrationIndex registration(2);
    registration.SetVelocity(1.0);
    registration.SetAcceleration(1.0);
    registration.SetDeceleration(1.0);
    registration.SetSearchDistance(-10.0);
    registration.SetCaptureSource(1);
    registration.SetWindowStart(5.0);  // ignored while the window is off
    EXPECT_TRUE(registration.IsValid());
    // The argument is the off flag, so 0 turns the window on. The start of 5.0 now counts, and it
    // lies on the other side of zero from the search distance of -10.
    registration.SetWindowOff(0);
    EXPECT_FALSE(registration.IsValid());
    EXPECT_TRUE(registration.SetWindowEnd(-8.0));
    EXPECT_TRUE(registration.SetWindowStart(-2.0));
    EXPECT_TRUE(registration.IsValid());
    // With a search distance of -10 the window from -2 to -8 fits, but an end of -12 would lie
    // beyond the search.
    EXPECT_FALSE(registration.SetWindowEnd(-12.0));

    index::AbsoluteIndex copy(5);
    copy.CopyFrom(*relative);  // different kinds copy nothing
    EXPECT_EQ(copy.Number(), 5);
    EXPECT_DOUBLE_EQ(copy.Velocity(), 0.0);
    copy.CopyFrom(absolute);
    EXPECT_TRUE(copy.Equals(absolute));

    EXPECT_EQ(index::MakeIndex(2, 0, 0), nullptr);
    EXPECT_EQ(index::MakeIndex(1, 4, 0), nullptr);

    Jog jog;
    // Position 3 is the last one of a jog. Reading position 4 gives 0.0 and writing it is refused.
    jog.SetValue(3, 9.0);
    EXPECT_DOUBLE_EQ(jog.GetValue(4), 0.0);
    EXPECT_FALSE(jog.SetValue(4, 1.0));
}

}  // namespace
