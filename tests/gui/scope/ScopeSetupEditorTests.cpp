/*
 * Drives the setup editor through its parameter calls and checks each result both in the shared
 * ScopeSettings and in the drive model's trace. A change of mode, division or trigger location has
 * to reach the two together, or the display and the recording would disagree. The editor works on
 * the fixture's form session, so it is created after the session and destroyed before it.
 */
#include "ScopeDriveFixture.h"
#include "gui/scope/ScopeSetupEditor.h"
#include "gui/scope/ScopeSettings.h"
#include "model/DriveModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace jov::setup::qor {
namespace {

using Editor = ScopeSetupEditor;
namespace status = motion::drive::model::status;

class ClassicSetupEditorTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        // The base SetUp has to come first, because formSession is dereferenced here.
        editor = std::make_unique<Editor>(*formSession);
        ASSERT_TRUE(editor->initialize());
    }
    void TearDown() override
    {
        editor.reset();
        ScopeDriveFixture::TearDown();
    }
    status::Trace& Trace() { return *editor->trace(); }
    QString Text(int id)
    {
        QString text;
        // The result is ignored, so a call that leaves the text alone shows up as an empty string.
        editor->getStringParam(id, text);
        return text;
    }

    std::unique_ptr<Editor> editor;
    ScopeSettings& settings = ScopeSettings::Instance();
};

TEST_F(ClassicSetupEditorTest, RollTakesAtLeast200MillisecondsADivisionAndGoesToTheTrace)
{
    struct Case {
        int division;  // row of the time-division table
        ScopeSettings::TimeDivision roll;
    };
    for (const Case& c : {Case{6, {0.001, 200}}, Case{10, {1.0, 1}}}) {
        // Leaving Roll replaces the division, so mode 2 must be set before the division; otherwise
        // the row chosen for this case would be lost on the second pass.
        ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 2));
        ASSERT_TRUE(editor->setEnumParam(Editor::TimeDivision, c.division));
        ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 3));
        // Row 6 is 50 ms, below the Roll minimum, and is raised to 200 ms. Row 10 is 1 s and
        // stays.
        EXPECT_EQ(settings.timeDivision, c.roll) << c.division;
        EXPECT_EQ(Trace().GetMode(), 3) << "the trace records in Roll whatever the division";
        // Ten divisions are shared among 100 samples: 200 ms a division gives 0.02 s a sample, and
        // 1 s gives 0.1 s.
        EXPECT_NEAR(Trace().GetSamplePeriod(), c.roll.count * c.roll.unit * 10.0 / 100.0, 1e-12);
    }
    mfcext::mvc::JOVDataEditor::EnumEntries divisions;
    ASSERT_TRUE(editor->getEnumEntries(Editor::TimeDivision, divisions));
    ASSERT_EQ(divisions.size(), 4u);
    EXPECT_EQ(divisions.front().text, "200 msec");

    // Leaving Roll gives the preset's own division back.
    ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 2));
    EXPECT_EQ(settings.timeDivision, (ScopeSettings::TimeDivision{0.001, 1}));
    EXPECT_EQ(Trace().GetMode(), 2);
    EXPECT_NEAR(Trace().GetSamplePeriod(), 0.01, 1e-12);
    // Preset id 1 has 10 ms as its default division, so leaving Roll now gives that instead of 1
    // ms. This time the way out is mode 0, which restores the division just as mode 2 does.
    settings.presetId = 1;
    ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 3));
    ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 0));
    EXPECT_EQ(settings.timeDivision, (ScopeSettings::TimeDivision{0.001, 10}));
}

TEST_F(ClassicSetupEditorTest, TheTriggerLocationStepsStopAtTheirEnds)
{
    ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 0));
    EXPECT_EQ(Text(Editor::TriggerLocation), "50%");
    struct Case {
        int delta;
        int index;
    };
    // The step is subtracted from the index and the result is held within 0 to 10. From 5, -1
    // gives 6, -20 would give 26 and stops at 10, 3 gives 7, and 30 stops at 0. The cases build on
    // each other, so their order matters.
    for (const Case& c : {Case{-1, 6}, Case{-20, 10}, Case{-1, 10}, Case{3, 7}, Case{30, 0}, Case{1, 0}}) {
        editor->setIntParam(Editor::TriggerLocation, c.delta);
        EXPECT_EQ(editor->locationIndex(), c.index) << c.delta;
        EXPECT_EQ(settings.trigger.triggerLocation, c.index);
        // The trace takes a sample position, not a percentage: the table's percent of
        // locationBase, cut to an integer. With a base of 80, 50% is position 40.
        EXPECT_EQ(Trace().GetTriggerPosition(),
                  static_cast<std::int32_t>(Editor::kLocationTable[static_cast<std::size_t>(c.index)] / 100.0 *
                                            editor->locationBase()));
    }
    EXPECT_EQ(Text(Editor::TriggerLocation), "0%");
    // Auto and Roll keep the location.
    ASSERT_TRUE(editor->setEnumParam(Editor::TriggerMode, 2));
    // In a mode that takes steps, -3 would move the index from 0 to 3.
    editor->setIntParam(Editor::TriggerLocation, -3);
    EXPECT_EQ(editor->locationIndex(), 0);
}

TEST_F(ClassicSetupEditorTest, AScaleStepKeepsTheOffsetTheSameQuantity)
{
    settings.selectedSignal = 30;
    ScopeSettings::ChannelRecord& record = settings.channelRecord(30);
    struct Case {
        std::int32_t from;
        double offset;
        double after;
        const char* text;
    };
    // The offset is held in the prefixed unit of its scale row. Going from row 17 (500 mA) to 18
    // (1 A) changes the prefix, so 300 mA becomes 0.3 A. Rows 9 and 10 are both in mA, so 300
    // stays 300.
    for (const Case& c : {Case{17, 300.0, 0.3, "1 A/Div"}, Case{9, 300.0, 300.0, "2 mA/Div"}}) {
        record.scaleStep = c.from;
        ASSERT_TRUE(editor->setDoubleParam(Editor::ChannelOffset, c.offset));
        // A negative step moves to a coarser scale, one row up the table.
        editor->setIntParam(Editor::ChannelDivision, -1);
        EXPECT_EQ(record.scaleStep, c.from + 1);
        EXPECT_DOUBLE_EQ(record.offset, c.after) << c.from;
        EXPECT_EQ(Text(Editor::ChannelDivision), c.text);
    }
    record.scaleStep = ScopeSettings::kScaleRows - 1;
    editor->setIntParam(Editor::ChannelDivision, -1);
    EXPECT_EQ(record.scaleStep, ScopeSettings::kScaleRows - 1) << "no row past the last";
    // A high-resolution signal has no scale here.
    settings.selectedSignal = 1030;
    EXPECT_EQ(Text(Editor::ChannelDivision), "");
    EXPECT_EQ(Text(Editor::ChannelOffsetUnit), " ");
}

TEST_F(ClassicSetupEditorTest, TheLocationBaseIsAtLeastOne)
{
    // A two-hundredth of the PWM frequency, at least 1; a rate that is no number keeps 100.
    struct Case {
        double pwm;
        std::int32_t base;
    };
    for (const Case& c :
         {Case{20000.0, 100}, Case{16000.0, 80}, Case{100.0, 1}, Case{0.0, 1},
          Case{std::numeric_limits<double>::infinity(), 100}, Case{std::numeric_limits<double>::quiet_NaN(), 100}}) {
        formSession->GetDriveModel1()->GetElectrical().GetPowerBoard().SetDefaultPwmFrequency(c.pwm);
        // The frequency is set before a new editor is initialized, so each base comes from its own
        // case: 16000 / 200 = 80, while 100 / 200 = 0.5 is raised to 1.
        Editor bare(*formSession);
        ASSERT_TRUE(bare.initialize());
        EXPECT_EQ(bare.locationBase(), c.base) << c.pwm;
    }
}

}  // namespace
}  // namespace jov::setup::qor
