/*
 * Checks how the scope editor maps a cursor choice, a channel position in the current recording,
 * to the signal id kept in the shared ScopeSettings. Record sets the engine's selected signals,
 * the editor reads them through the engine, and the tests compare its answers with the settings.
 * ScopeSettings is a singleton, so the fixture resets it before and after each test.
 */
#include "gui/scope/ScopeEditor.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/SignalFactory.h"
#include "gui/scope/ScopeSettings.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;

class ScopeEditorTest : public ::testing::Test {
protected:
    ScopeEditorTest()
    {
        ScopeSettings::Instance().reset();
        daq::CreateDataAcquisition(engine, daq::IDataAcquisition::kSimulated, nullptr);
    }
    ~ScopeEditorTest() override { ScopeSettings::Instance().reset(); }

    void Record(std::initializer_list<std::int32_t> ids)
    {
        // Keeps the signals alive through SetSelectedSignals, because refs holds only bare
        // pointers to them.
        std::vector<daq::SignalPtr> owned;
        daq::SignalRefs refs;
        for (std::int32_t id : ids) {
            owned.push_back(daq::CreateSignal(id, engine->GetSignalScaling()));
            refs.push_back(owned.back().get());
        }
        engine->SetSelectedSignals(refs);
    }

    std::unique_ptr<daq::IDataAcquisition> engine;
    ScopeSettings& settings = ScopeSettings::Instance();
};

TEST_F(ScopeEditorTest, OffersOffAndOneChoicePerRecordedSignal)
{
    Record({38, 20, 9});
    ScopeEditor editor(engine.get());
    // The stale entry shows that the list is replaced, not appended to: Off plus three channels
    // gives 4, not 5.
    mfcext::mvc::JOVDataEditor::EnumEntries entries{{7, "stale", false}};
    ASSERT_TRUE(editor.getEnumEntries(ScopeEditor::kCursor2, entries));
    ASSERT_EQ(entries.size(), 4u);
    // Each names the signal recorded on its channel.
    const QStringList expected{"Off", "Channel1: Current Measured", "Channel2: Alpha Current Measured",
                               "Channel3: Phase Angle"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].value, static_cast<int>(i));
        EXPECT_EQ(entries[i].text, expected[static_cast<int>(i)]);
    }
    EXPECT_TRUE(editor.isValid());
}

TEST_F(ScopeEditorTest, KeepsTheChosenSignalAndReadsOffWhenItIsNoLongerRecorded)
{
    Record({38, 20, 9});
    ScopeEditor editor(engine.get());
    int value = -1;
    ASSERT_TRUE(editor.getEnumParam(ScopeEditor::kCursor1, value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(editor.acceptEnumParam(ScopeEditor::kCursor1, 2));
    // The choice is channel 2, but the setting stores that channel's signal id, so it survives a
    // change of channel order.
    const std::int32_t second = editor.activeSignals().signalAt(2);
    EXPECT_EQ(settings.cursorSignal1, second);
    ASSERT_TRUE(editor.getEnumParam(ScopeEditor::kCursor1, value));
    EXPECT_EQ(value, 2);

    // With the chosen signal gone the cursor reads 0 (Off), yet the stored id stays; reading never
    // rewrites the setting.
    Record({38, 9});
    ASSERT_TRUE(editor.getEnumParam(ScopeEditor::kCursor1, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(settings.cursorSignal1, second);

    // Choosing Off stores 0, which differs from the -1 left by a reset, though both read back as
    // 0.
    ASSERT_TRUE(editor.acceptEnumParam(ScopeEditor::kCursor1, 0));
    EXPECT_EQ(settings.cursorSignal1, 0);
    ASSERT_TRUE(editor.getEnumParam(ScopeEditor::kCursor1, value));
    EXPECT_EQ(value, 0);
}

TEST_F(ScopeEditorTest, RefusesEveryOtherParameterWithoutTouchingTheSettings)
{
    Record({38});
    ScopeEditor editor(engine.get());
    for (int id : {0, 2, 4}) {
        int value = 5;
        EXPECT_FALSE(editor.getEnumParam(id, value)) << id;
        EXPECT_EQ(value, 5);
        // Channel 1 is recorded here, so the refusal comes from the parameter id and not from the
        // value.
        EXPECT_FALSE(editor.acceptEnumParam(id, 1)) << id;
        mfcext::mvc::JOVDataEditor::EnumEntries entries{{1, "x", false}};
        EXPECT_FALSE(editor.getEnumEntries(id, entries)) << id;
        // A refused call still empties the caller's list, whereas getEnumParam leaves its value
        // alone.
        EXPECT_TRUE(entries.empty());
    }
    EXPECT_EQ(settings.cursorSignal1, -1);
    EXPECT_EQ(settings.cursorSignal2, -1);
}

}  // namespace
}  // namespace jov::setup::qor
