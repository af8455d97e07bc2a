// The step editors of the sequence view against the simulated drive's motion cache: what each
// editor accepts and refuses, what it writes into its action, and the list texts it gives.
#include "MotionDriveFixture.h"
#include "control/TunedDrive.h"
#include "gui/motion/MotionTestSupport.h"

#include "app/session/CUserUnitsTranslation.h"
#include "config/units/UnitCatalogue.h"
#include "drivesim/motion/MovingDrive.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/StepEditors.h"
#include "programs/Actions.h"
#include "programs/MotionCache.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <numbers>

namespace jov::setup::qor::guitest {
namespace {

namespace programs = motion::drive::programs;
namespace action = motion::drive::programs::action;
using indexing::ActionEditor;
using indexing::CreateActionEditor;

// Puts steps into the sequences of the simulated drive's motion cache, opens an editor on a step's
// action and drives it through numbered parameters. The action belongs to the cache and the editor
// works on it in place, so the tests set a value through the editor and then read the action
// itself, or change the action and ask the editor again. A step goes in first, then its editor is
// created and given the cache and sequence as context; after that come the setters, and the list
// text or the refusal message is read last.
class StepEditors : public MotionDriveFixture {
protected:
    void SetUp() override
    {
        // The identity is filled in before the base SetUp runs. The four outputs come back as the
        // four rows of the output editor's list, so changing this count changes what that test
        // expects.
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        MotionDriveFixture::SetUp();
    }
    // The 1 is the same number Edit hands to setContext, so both look at the same group of
    // sequences. The pointer belongs to the cache, and tests compare it directly with an action's
    // target step.
    programs::SequenceStep* Sequence(int n) { return Cache().GetStep(1, static_cast<unsigned>(n)); }
    // A step of the kind (a factory code of category 1 or 2) appended to sequence n.
    action::Action* Add(int n, std::unique_ptr<programs::Step> step)
    {
        // The cast is unchecked: it holds only for codes from which the factory makes an
        // ActionStep. The returned action is owned by that step, so it stays usable while the step
        // is in the cache.
        auto* holder = static_cast<programs::ActionStep*>(Sequence(n)->Append(std::move(step)));
        return holder->GetAction();
    }
    template <class Kind>
    Kind* AddAction(int n, std::unique_ptr<Kind> made)
    {
        // The raw pointer is taken before the move, which leaves made empty. Moving the unique_ptr
        // does not move the object, so kept still points at the action inside the new step.
        Kind* kept = made.get();
        Sequence(n)->Append(std::make_unique<programs::ActionStep>(std::move(made)));
        return kept;
    }
    std::unique_ptr<ActionEditor> Edit(action::Action* edited, int n = 0)
    {
        // The factory answers null for an action it has no editor for, hence the check before the
        // context is set; callers test the result themselves. Sequence 0 is the default because
        // every action edited through this helper was added there.
        auto editor = CreateActionEditor(edited, formSession.get());
        if (editor != nullptr)
            editor->setContext(&Cache(), 1, Sequence(n));
        return editor;
    }
    static QString Text(ActionEditor& editor)
    {
        QString text;
        editor.describeAction(text);
        return text;
    }
    static QString Message(ActionEditor& editor)
    {
        // A refused setter just returns false; the reason for the user has to be fetched
        // separately through this call.
        QString text;
        editor.takeMessage(text);
        return text;
    }
};

TEST_F(StepEditors, TheCommentCountsUtf8BytesWithoutItsSurroundingBlanks)
{
    auto* home = Add(0, programs::MakeStepItem(0, 1, 0, 0));
    auto editor = Edit(home);
    ASSERT_NE(editor, nullptr);
    const QString full = QString(75, QChar(0x00E9));  // 150 bytes as UTF-8
    // With the four blanks the text is 154 bytes, so it can be accepted only if the blanks are cut
    // off before the bytes are counted.
    EXPECT_TRUE(editor->setStringParam(ActionEditor::kComment, QStringLiteral("  ") + full + QStringLiteral("  ")));
    EXPECT_EQ(home->Comment(), full.toStdString());
    EXPECT_TRUE(Cache().IsModified());

    // This is 76 characters but 151 bytes. The refusal shows that bytes are what counts, although
    // the message speaks of characters.
    EXPECT_FALSE(editor->setStringParam(ActionEditor::kComment, full + QLatin1Char('x')));
    EXPECT_EQ(Message(*editor), QStringLiteral("Comment cannot exceed 150 characters."));
    EXPECT_EQ(home->Comment(), full.toStdString()) << "a refused comment leaves the stored one";
}

TEST_F(StepEditors, TheFactoryHasNoEditorForKindsItCannotEditAndPlainOnesForTheRest)
{
    // The factory looks at the selector or target as well as the kind. A BitSetUnary with target 2
    // gets no editor here, while one with target 1 is edited in the toggle test below.
    action::Action move(2);
    action::BitSetWait outputsWait;
    outputsWait.SetSelector(1);
    action::BitSetWait unsetWait;
    action::BitSetTest userBitTest;
    userBitTest.SetPrimarySelector(2);
    action::BitSetTest outputTest;
    outputTest.SetPrimarySelector(1);
    action::BitSetUnary otherTarget;
    otherTarget.SetTarget(2);
    for (action::Action* none : std::initializer_list<action::Action*>{&move, &outputsWait, &unsetWait, &userBitTest,
                                                                       &outputTest, &otherTarget})
        EXPECT_EQ(CreateActionEditor(none, formSession.get()), nullptr) << none->KindCode();

    const struct {
        std::uint32_t kind;
        const char* text;
    } plain[] = {{action::Action::kHome, "Home"},
                 {action::Action::kSeqEnd, "End"},
                 {action::Action::kParamSelect, "Parameter Set"}};
    for (const auto& row : plain) {
        // The editor works on an action it does not own. Declared after made, it is destroyed
        // first. No context is set here, so these texts must come from the action alone.
        auto made = action::MakeAction(row.kind);
        auto editor = CreateActionEditor(made.get(), formSession.get());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getPaneTemplateId(), ActionEditor::kTemplateId);
        EXPECT_EQ(Text(*editor), QString::fromLatin1(row.text));
    }
}

TEST_F(StepEditors, SourcesCallASubscriberOnceAndTellItWhenTheEditorGoes)
{
    // The listener must outlive the editor, which still calls it while being destroyed.
    struct Listener : indexing::IActionSubscriber {
        void onActionChanged(action::Action* changed) override { heard.push_back(changed); }
        std::vector<action::Action*> heard;
    } listener;
    auto* home = Add(0, programs::MakeStepItem(0, 1, 0, 0));
    auto editor = Edit(home);
    editor->addSubscriber(&listener);
    // The first subscription reports the current action at once; the repeated one neither reports
    // nor registers again. A double registration would show below as home three times and two
    // nulls, instead of home, home, null.
    editor->addSubscriber(&listener);
    EXPECT_EQ(listener.heard, (std::vector<action::Action*>{home}));
    editor->setStringParam(ActionEditor::kComment, QStringLiteral("go"));
    editor.reset();
    EXPECT_EQ(listener.heard, (std::vector<action::Action*>{home, home, nullptr}));
}

TEST_F(StepEditors, AnOutputIsSetOrClearedOneBitAtATime)
{
    auto* unary = static_cast<action::BitSetUnary*>(Add(0, programs::MakeStepItem(2, 24, 0, 0)));
    auto editor = Edit(unary);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getPaneTemplateId(), 148);
    ASSERT_NE(unary->Operation(), nullptr) << "a new step gets a set operator";
    EXPECT_EQ(unary->Operation()->Operation(), 1);
    EXPECT_EQ(Text(*editor), QStringLiteral("Setup Output"));
    ActionEditor::EnumEntries outputs;
    editor->getEnumEntries(1, outputs);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[2].text, QStringLiteral("Output 3"));

    // Rows count from 0 and the texts from 1: row 2 is "Output 3" and sets bit 1 << 2 = 0x0004.
    ASSERT_TRUE(editor->setEnumParam(1, 2));
    EXPECT_EQ(unary->Bits(), 0x0004);
    EXPECT_EQ(Text(*editor), QStringLiteral("Set Output 3"));
    // Parameter 2 is 0 for clear and 1 for set. The operator code and the lowest flag bit have to
    // change together, so going back to set must also drop the inversion.
    ASSERT_TRUE(editor->setEnumParam(2, 0));
    EXPECT_EQ(unary->Operation()->Operation(), 2);
    EXPECT_EQ(unary->Operation()->Flags() & 1, 1) << "a clear inverts the mask";
    EXPECT_EQ(Text(*editor), QStringLiteral("Clear Output 3"));
    ASSERT_TRUE(editor->setEnumParam(2, 1));
    EXPECT_EQ(unary->Operation()->Operation(), 1);
    EXPECT_EQ(unary->Operation()->Flags() & 1, 0);
}

TEST_F(StepEditors, AStoredToggleIsShownAsClearAndKeptUntilTheUserPicks)
{
    // The action is built by hand because the editor's own choices lead to operation 1 or 2, and
    // this test needs a stored 3.
    auto unary = std::make_unique<action::BitSetUnary>();
    unary->SetTarget(1);
    unary->SetBits(0x0003);
    unary->SetOperation(std::make_unique<action::BitSetModify>(3, 0));
    auto* stored = AddAction(0, std::move(unary));
    auto editor = Edit(stored);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getPaneTemplateId(), 146);
    int value = -1;
    ASSERT_TRUE(editor->getEnumParam(2, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Text(*editor), QStringLiteral("Clear Logic Bit 0")) << "the lowest of several bits";
    EXPECT_EQ(stored->Operation()->Operation(), 3) << "showing it rewrites nothing";
    EXPECT_FALSE(Cache().IsModified());
    // Clear is already the value shown, yet picking it must write: operation 3 becomes 2 with the
    // mask inverted. A setter that skipped an unchanged value would leave the toggle in place.
    ASSERT_TRUE(editor->setEnumParam(2, 0));
    EXPECT_EQ(stored->Operation()->Operation(), 2);
    EXPECT_EQ(stored->Operation()->Flags() & 1, 1);
}

TEST_F(StepEditors, IfThenTestsAnInputOrOneOfSevenEvents)
{
    auto* input = static_cast<action::BitSetTest*>(Add(0, programs::MakeStepItem(1, 16, 0, 0)));
    auto inputs = Edit(input);
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->getPaneTemplateId(), 1212);
    EXPECT_EQ(input->OutcomeAction(), 1) << "a new test ends the sequence";
    EXPECT_FALSE(inputs->requiresParameter(2));
    // Row 2 picks Input 3, and 0 in parameter 4 picks its clear state.
    ASSERT_TRUE(inputs->setEnumParam(3, 2));
    ASSERT_TRUE(inputs->setEnumParam(4, 0));
    EXPECT_EQ(Text(*inputs), QStringLiteral("If/Then Input 3 Clear"));

    auto* event = static_cast<action::BitSetTest*>(Add(0, programs::MakeStepItem(1, 16, 0, 3)));
    auto events = Edit(event);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getPaneTemplateId(), 1242);
    // Row 5 lands on bit 6, so a row of the event list is not a bit number and has to be
    // translated both ways.
    ASSERT_TRUE(events->setEnumParam(3, 5));  // "At Command", event 17
    EXPECT_EQ(event->Bits(), 1u << 6);
    // The bits are changed behind the editor's back. The getter reads the action afresh and
    // reports failure for a bit without a row, rather than naming a wrong event.
    event->SetBits(1u << 2);  // event 52, which the list does not offer
    int value = -1;
    EXPECT_FALSE(events->getEnumParam(3, value));
}

TEST_F(StepEditors, TheThenListOffersOnlyTargetsThatExist)
{
    auto* test = static_cast<action::BitSetTest*>(Add(0, programs::MakeStepItem(1, 16, 0, 0)));
    auto editor = Edit(test);
    ActionEditor::EnumEntries entries;
    editor->getEnumEntries(1, entries);
    ASSERT_EQ(entries.size(), 2u) << "no other sequence has steps and there is no label";
    Add(3, programs::MakeStepItem(0, 1, 0, 0));
    // The same vector is passed again and ends with three entries, not five: the call replaces the
    // contents and works out the list anew from the sequences that now have steps.
    editor->getEnumEntries(1, entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].text, QStringLiteral("Start Sequence"));
    ASSERT_TRUE(editor->setEnumParam(1, 2));
    EXPECT_EQ(test->OutcomeStep(), Sequence(3)) << "the first other sequence is chosen at once";
    EXPECT_TRUE(editor->requiresParameter(2));
    // Leaving "Start Sequence" must also drop the target step, or the action would keep pointing
    // at a sequence it no longer starts.
    ASSERT_TRUE(editor->setEnumParam(1, 1));
    EXPECT_EQ(test->OutcomeStep(), nullptr);
    EXPECT_FALSE(editor->requiresParameter(2));
}

TEST_F(StepEditors, AWaitsTimeoutAndTimeHaveTheirRanges)
{
    auto* wait = static_cast<action::BitSetWait*>(Add(0, programs::MakeStepItem(1, 12, 0, 0)));
    auto editor = Edit(wait);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getPaneTemplateId(), 143);
    EXPECT_FALSE(editor->requiresParameter(2)) << "no duration without the time-out";
    ASSERT_TRUE(editor->setEnumParam(1, 1));
    EXPECT_TRUE(editor->requiresParameter(2));
    // The rows cover both ends of the range, and their order matters: 1500 comes last, after two
    // refusals, and is the value read back below. The action holds seconds, so 1500 msec is stored
    // as 1.5.
    const struct {
        int ms;
        bool accepted;
    } durations[] = {{65535, true}, {65536, false}, {0, false}, {1500, true}};
    for (const auto& row : durations) {
        EXPECT_EQ(editor->setIntParam(2, row.ms), row.accepted) << row.ms;
        if (!row.accepted) {
            EXPECT_EQ(Message(*editor), QStringLiteral("Valid range is 0 < Timeout < 65536 msec"));
        }
    }
    EXPECT_DOUBLE_EQ(wait->Timeout(), 1.5);
    int ms = 0;
    ASSERT_TRUE(editor->getIntParam(2, ms));
    EXPECT_EQ(ms, 1500);
    // A wait keeps the input in parameter 5 and its state in 6, where the If/Then editor uses 3
    // and 4.
    ASSERT_TRUE(editor->setEnumParam(5, 2));
    ASSERT_TRUE(editor->setEnumParam(6, 1));
    EXPECT_EQ(Text(*editor), QStringLiteral("Wait For Input 3 Set"));

    auto* time = static_cast<action::WaitTime*>(Add(0, programs::MakeStepItem(1, 14, 0, 0)));
    auto times = Edit(time);
    EXPECT_EQ(time->OutcomeAction(), 4) << "a time wait goes on";
    EXPECT_EQ(Text(*times), QStringLiteral("Wait For Time"));
    // 16777215 is 2^24 - 1, the largest time accepted; one more is refused.
    EXPECT_TRUE(times->setIntParam(1, 16777215));
    EXPECT_FALSE(times->setIntParam(1, 16777216));
    EXPECT_EQ(Message(*times), QStringLiteral("Valid range is 0 < Wait Time < 16,777,216 msec"));
    EXPECT_TRUE(times->setIntParam(1, 500));
    EXPECT_EQ(Text(*times), QStringLiteral("Wait For 500 msec"));
}

TEST_F(StepEditors, AnEventWaitsRowHoldsTheEventAndTheComparison)
{
    auto* wait = static_cast<action::BitSetWait*>(Add(0, programs::MakeStepItem(1, 12, 0, 3)));
    auto editor = Edit(wait);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getPaneTemplateId(), 819);
    // Row 1 stores two things, the event's bit and a comparison. Row 0 has the same bit, so the
    // row can be found again only by looking at both.
    ASSERT_TRUE(editor->setEnumParam(5, 1));
    EXPECT_EQ(wait->Bits(), 0x0001);
    const auto* compare = dynamic_cast<const action::BitSetCompare*>(wait->Condition());
    ASSERT_NE(compare, nullptr);
    EXPECT_EQ(compare->Code(), 1);
    int row = -1;
    ASSERT_TRUE(editor->getEnumParam(5, row));
    EXPECT_EQ(row, 1) << "not row 0, which is the same event set";
    EXPECT_EQ(Text(*editor), QStringLiteral("Wait For Bridge Inactive"));
}

TEST_F(StepEditors, AValueWaitStoresTheNearestRawStep)
{
    auto* wait = static_cast<action::RegisterWait*>(Add(0, programs::MakeStepItem(1, 13, 0, 0)));
    auto editor = Edit(wait);
    ASSERT_NE(editor, nullptr);
    QString units;
    ASSERT_TRUE(editor->getUnits(7, units));
    EXPECT_EQ(units, QStringLiteral("Unit")) << "no value is chosen yet";
    // The value is chosen before a number is entered, since the unit and the permitted range
    // depend on it.
    ASSERT_TRUE(editor->setEnumParam(5, 1));
    ASSERT_TRUE(editor->setEnumParam(6, 2));
    // 1000.4 is rounded to the nearest raw step on storing, so the getter returns 1000.0, the
    // value the action holds and not the one typed.
    ASSERT_TRUE(editor->setDoubleParam(7, 1000.4));
    double shown = 0.0;
    ASSERT_TRUE(editor->getDoubleParam(7, shown));
    EXPECT_DOUBLE_EQ(shown, 1000.0);
    EXPECT_EQ(Text(*editor), QStringLiteral("Wait For Position Measured"));
    EXPECT_FALSE(editor->setDoubleParam(7, 1e12));
    EXPECT_TRUE(Message(*editor).startsWith(QStringLiteral("Value must be between ")));
    ASSERT_TRUE(editor->getDoubleParam(7, shown));
    EXPECT_DOUBLE_EQ(shown, 1000.0) << "a refused value keeps the stored one";
}

// A serial absolute encoder of 17 bits a turn, whose counts the drive's feedback calibrates into
// revolutions: the value wait compares with the position the user typed in revolutions, converted
// to counts once.
class StepEditorsOnSerialEncoder : public StepEditors {
protected:
    // The encoder goes into the settings before the base SetUp uses them. The transfer comes after
    // it because it needs the form session, and the translations are registered last.
    void SetUp() override
    {
        motion::drive::config::UnitCatalogue::Register();  // the units the user's translation names
        motion::drivesim::MovingDrive::Prepare(settings, motion::testing::WithSerialEncoder(17));
        StepEditors::SetUp();
        formSession->GetTransferSet()->EnsureTransfer(transfer::kWorkingUnitsGroup);  // as a form does
        RegisterUserUnitsTranslations();
    }
    void TearDown() override
    {
        // The translations are released before the base TearDown, the reverse of the order in
        // SetUp.
        ReleaseUserUnitsTranslations();
        StepEditors::TearDown();
    }
};

TEST_F(StepEditorsOnSerialEncoder, AValueWaitTakesTheRevolutionsTypedAsCountsOfTheEncoder)
{
    auto* wait = static_cast<action::RegisterWait*>(Add(0, programs::MakeStepItem(1, 13, 0, 0)));
    auto editor = Edit(wait);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->setEnumParam(5, 1));  // "Position Measured"
    QString units;
    ASSERT_TRUE(editor->getUnits(7, units));
    ASSERT_EQ(units, QStringLiteral("rev"));
    const double perCount = indexing::BaseUnitsPerCount(formSession.get(), indexing::kPositionFeedbackSource);
    // An assertion that stops the test, because perCount is the divisor below. One turn is 2^17 =
    // 131072 counts, so a count is about 4.79e-5 rad.
    ASSERT_NEAR(perCount, 2 * std::numbers::pi / 131072, 1e-15) << "the drive calibrates the counts into radians";

    ASSERT_TRUE(editor->setDoubleParam(7, 0.25)) << Message(*editor).toStdString();
    // The action holds radians, not counts: 0.25 rev is about 1.5708 rad, and divided by perCount
    // that gives 131072 / 4 = 32768 counts. A second conversion on the way would miss this number.
    EXPECT_NEAR(wait->Value() / perCount, 32768, 1e-6) << "a quarter turn of 2^17 counts";
    double shown = 0.0;
    ASSERT_TRUE(editor->getDoubleParam(7, shown));
    EXPECT_NEAR(shown, 0.25, 1e-9);
    // The largest value is the format's largest count, in revolutions.
    EXPECT_FALSE(editor->setDoubleParam(7, 20000.0));
    EXPECT_EQ(Message(*editor), QStringLiteral("Value must be between -16384.000000 and 16383.999992 rev."))
        << "the signed 32-bit counts in revolutions";
}

TEST_F(StepEditors, LabelsStartsAndJumps)
{
    auto* label = static_cast<action::StepLabel*>(Add(0, programs::MakeStepItem(1, 9, 0, 0)));
    auto labels = Edit(label);
    EXPECT_FALSE(labels->setStringParam(1, QStringLiteral("   ")));
    EXPECT_EQ(Message(*labels), QStringLiteral("Please enter a label"));
    EXPECT_FALSE(labels->setStringParam(1, QString(51, QLatin1Char('L'))));
    EXPECT_EQ(Message(*labels), QStringLiteral("The label must not exceed 50 characters."));
    // Fifty of these letters are 100 bytes in UTF-8 and still pass: a label is limited in
    // characters, unlike the comment, which is limited in bytes.
    EXPECT_TRUE(labels->setStringParam(1, QString(50, QChar(0x00FC))));
    // The last accepted label is the one the jump below finds, stored without its blanks.
    EXPECT_TRUE(labels->setStringParam(1, QStringLiteral(" Loop ")));
    EXPECT_EQ(Text(*labels), QStringLiteral("Loop Label"));

    auto* jump = static_cast<action::StepJump*>(Add(0, programs::MakeStepItem(1, 10, 0, 0)));
    auto jumps = Edit(jump);
    ASSERT_TRUE(jumps->setEnumParam(1, 0));
    EXPECT_EQ(Text(*jumps), QStringLiteral("Jump To Loop"));
    // The name is cleared on the action itself, without the label's editor. The jump's text
    // follows at once, so it is looked up when asked for and not kept as a copy.
    label->SetLabel({});
    EXPECT_EQ(Text(*jumps), QStringLiteral("Jump To")) << "a label that lost its name is no target";

    // Sequence 3 needs a step before it can be offered as a target. Sequence 0 has steps too but
    // is left out of the list, being the one that holds the start step.
    Add(3, programs::MakeStepItem(0, 1, 0, 0));
    auto* start = static_cast<action::SeqStart*>(Add(0, programs::MakeStepItem(1, 6, 0, 0)));
    auto starts = Edit(start);
    EXPECT_EQ(Text(*starts), QStringLiteral("Start"));
    ActionEditor::EnumEntries entries;
    // Asking for the list also writes: with one candidate the call stores it as the target. The
    // text was plain "Start" just before, and no setter is called in between.
    ASSERT_TRUE(starts->getEnumEntries(1, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("Sequence 3"));
    EXPECT_EQ(start->TargetStep(), Sequence(3)) << "the single candidate is taken";
    EXPECT_EQ(Text(*starts), QStringLiteral("Start Sequence 3"));
}

}  // namespace
}  // namespace jov::setup::qor::guitest
