/*
 * Tests the scope setup editor without widgets: values go in through its accept and Set calls and
 * are checked in the editor's getters, in the ScopeSettings singleton and in a simulated engine.
 * Parameters are addressed by id, and one id may take a step count as an integer and give its
 * display text as a string. The fixture resets the settings, creates the engine, builds the editor
 * on it and loads it, in that order. Several tests replace an engine trigger by an empty handle as
 * a probe: if it stays empty, the editor sent nothing.
 */
#include "gui/scope/HiResScopeSetup.h"

#include "channel/SerialChannel.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/TriggerConfigurator.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;

class HiResScopeSetupTest : public ::testing::Test {
protected:
    // The members are complete when this body runs, so the editor loads from an existing engine
    // and freshly reset settings.
    HiResScopeSetupTest() { editor.load(); }
    // The settings are a singleton, so they are put back here to keep one test's values out of the
    // next.
    ~HiResScopeSetupTest() override { settings.reset(); }

    QStringList EntryTexts(int id)
    {
        mfcext::mvc::JOVDataEditor::EnumEntries entries;
        // A refused id fails the test but does not stop it; the list is then built from whatever
        // entries holds.
        EXPECT_TRUE(editor.getEnumEntries(id, entries));
        QStringList texts;
        for (const auto& entry : entries)
            texts << entry.text;
        return texts;
    }
    std::uint16_t Combination() const { return engine->GetTriggerCombination().Get(); }
    // Index 0 is trigger 1 and any other index trigger 2. The result is null when the trigger has
    // no signal.
    const daq::ISignal* TriggerSignal(int n) const { return engine->GetTrigger(n != 0).GetSignal(); }

    // Static because it runs as a member initialiser, before the fixture is complete. The reset
    // comes first, so that the engine is created with default settings in place.
    static std::unique_ptr<daq::IDataAcquisition> CreateEngine()
    {
        ScopeSettings::Instance().reset();
        std::unique_ptr<daq::IDataAcquisition> engine;
        daq::CreateDataAcquisition(engine, daq::IDataAcquisition::kSimulated, nullptr);
        return engine;
    }

    // The order of these members matters: C++ initialises them as declared, and the editor needs
    // the engine's pointer. They are destroyed in reverse, the editor before its engine.
    ScopeSettings& settings = ScopeSettings::Instance();
    std::unique_ptr<daq::IDataAcquisition> engine = CreateEngine();
    HiResScopeSetup editor{engine.get()};
};

TEST_F(HiResScopeSetupTest, WithoutAnEngineAnswersFalseWhereTheEngineIsNeeded)
{
    HiResScopeSetup offline(nullptr);
    EXPECT_FALSE(offline.load());
    EXPECT_FALSE(offline.isValid());
    EXPECT_FALSE(offline.SetTriggerLocation(20.0));
    int value = 0;
    EXPECT_FALSE(offline.getIntParam(HiResScopeSetup::TriggerSource, value));
    EXPECT_FALSE(offline.acceptDoubleParam(HiResScopeSetup::TriggerLevel, 1.0));
    // False does not mean that nothing happened: the level is stored in the settings even though
    // there is no engine to send it to.
    EXPECT_EQ(settings.triggerLevel1, 1.0);
    // The choice lists are whole without an engine.
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    ASSERT_TRUE(offline.getEnumEntries(HiResScopeSetup::TimeDivision, entries));
    EXPECT_EQ(entries.size(), 12u);
}

TEST_F(HiResScopeSetupTest, LabelsStopAtTheTriggerCount)
{
    // The text is filled beforehand to show that a refused label leaves the caller's string as it
    // was.
    QString text = "kept";
    EXPECT_TRUE(editor.getLabel(HiResScopeSetup::TriggerCount, text));
    EXPECT_EQ(text, "Trigger Count");
    text = "kept";
    EXPECT_FALSE(editor.getLabel(HiResScopeSetup::TriggerQualifier, text));
    EXPECT_EQ(text, "kept");
}

TEST_F(HiResScopeSetupTest, ModeListLeavesRollOutOnASlowSerialLink)
{
    struct Case {
        std::int32_t baud;
        int modes;
    };
    // The limit lies between 38400 and 57600 baud: the slower link gets three modes, the faster
    // ones four.
    for (const Case& c : {Case{38400, 3}, Case{57600, 4}, Case{115200, 4}}) {
        motion::fieldbus::RS232Channel serial;
        serial.SetBaudRate(c.baud);
        HiResScopeSetup onSerial(engine.get(), &serial);
        mfcext::mvc::JOVDataEditor::EnumEntries entries;
        ASSERT_TRUE(onSerial.getEnumEntries(HiResScopeSetup::TriggerMode, entries));
        EXPECT_EQ(static_cast<int>(entries.size()), c.modes) << c.baud;
        EXPECT_EQ(entries.front().text, "Normal");
    }
    // The fixture's editor was given no serial channel, so nothing holds Roll back.
    EXPECT_EQ(EntryTexts(HiResScopeSetup::TriggerMode), (QStringList{"Normal", "Single", "Auto", "Roll"}));
}

TEST_F(HiResScopeSetupTest, TimeDivisionChoosesItsSampleRateOutsideRollMode)
{
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TimeDivision, 6));
    EXPECT_EQ(settings.timeDivisionIndex(), 6);
    // Division and rate run in step here, division 6 taking rate code 6, without the rate being
    // set by the caller.
    EXPECT_EQ(settings.rateCode, 6);
    EXPECT_EQ(static_cast<int>(engine->GetSampleRate().Get()), 6);
    EXPECT_EQ(EntryTexts(HiResScopeSetup::SampleRate).size(), 15);
}

TEST_F(HiResScopeSetupTest, RollModeNarrowsTheListsAndKeepsItsOwnSampleRate)
{
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, ScopeSettings::Roll));
    EXPECT_EQ(engine->GetCaptureMode(), HiResScopeSetup::kEngineRoll);
    // Below "200 msec" without a stored preset: the division moves up, the roll rate is taken.
    EXPECT_EQ(settings.timeDivisionIndex(), 8);
    // Roll does not derive the rate from the division; it uses the rate code kept for it in the
    // settings.
    EXPECT_EQ(settings.rateCode, settings.rollRateCode);
    // As slow as a slow link may need (the list is shown only: Roll picks its rate itself).
    EXPECT_EQ(EntryTexts(HiResScopeSetup::SampleRate),
              (QStringList{"1 msec", "2 msec", "5 msec", "10 msec", "20 msec", "50 msec"}));
    EXPECT_EQ(EntryTexts(HiResScopeSetup::TimeDivision), (QStringList{"200 msec", "500 msec", "1 sec", "2 sec"}));
    // The index counts in the full list of twelve, not in the shortened one: 8 is "200 msec", so
    // 10 is "1 sec".
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TimeDivision, 10));
    EXPECT_EQ(settings.timeDivisionIndex(), 10);
    EXPECT_EQ(settings.rateCode, settings.rollRateCode);

    // Back to Normal on preset 0: its default of 1 msec per division at rate 1.
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, ScopeSettings::Normal));
    EXPECT_EQ(engine->GetCaptureMode(), HiResScopeSetup::kEngineNormal);
    EXPECT_EQ(settings.timeDivisionIndex(), 1);
    EXPECT_EQ(settings.rateCode, 1);
}

// Between Normal, Single and Auto the time base and the sample rate chosen are kept, on a preset
// of its own default (10 msec) as on the first.
TEST_F(HiResScopeSetupTest, AChangeOfModeKeepsTheTimeBaseChosen)
{
    for (std::int32_t preset : {0, 1}) {
        settings.selectPreset(preset, false);
        // Normal and the division are set anew for each preset, so the second round does not lean
        // on the first.
        ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, ScopeSettings::Normal));
        ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TimeDivision, 6));
        const int division = settings.timeDivisionIndex();
        const std::int32_t rate = settings.rateCode;
        ASSERT_EQ(division, 6);
        // The round ends in Normal, so the way back to the starting mode is covered too.
        for (std::int32_t mode : {ScopeSettings::Single, ScopeSettings::Auto, ScopeSettings::Normal}) {
            ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, mode));
            EXPECT_EQ(settings.timeDivisionIndex(), division) << "preset " << preset << ", mode " << mode;
            EXPECT_EQ(settings.rateCode, rate) << "preset " << preset << ", mode " << mode;
        }
    }
}

TEST_F(HiResScopeSetupTest, ChannelScaleStepsKeepTheOffsetsPhysicalValue)
{
    settings.selectedSignal = ScopeSettings::kNoChannel;
    QString text = "x";
    ASSERT_TRUE(editor.getStringParam(HiResScopeSetup::ChannelDivision, text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(editor.getStringParam(HiResScopeSetup::ChannelOffsetUnit, text));
    EXPECT_EQ(text, " ");
    double offset = 5.0;
    ASSERT_TRUE(editor.getDoubleParam(HiResScopeSetup::ChannelOffset, offset));
    EXPECT_EQ(offset, 0.0);
    // With no channel selected a step is accepted and has no effect, and the getters answer with
    // an empty division, a blank unit and an offset of 0, overwriting the 5.0.
    EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::ChannelDivision, 1));

    settings.selectedSignal = 30;  // "Current Measured", in A
    ScopeSettings::ChannelRecord& channel = settings.channelRecord(30);
    struct Case {
        int startRow;
        int step;
        double offset;
        int row;
        double expected;
    };
    // A positive step lowers the row number, and rows 0 and 44 are the ends. The offset's number
    // changes only when the row's unit does: from row 9 to 8 the unit is a thousand times smaller,
    // so 3.0 becomes 3000.0; from 18 to 27 it is a thousand times larger, so 2000.0 becomes 2.0.
    // From 19 to 18 the unit is the same.
    for (const Case& c : {Case{0, 1, 3.0, 0, 3.0}, Case{44, -1, 3.0, 44, 3.0}, Case{19, 1, 3.0, 18, 3.0},
                          Case{9, 1, 3.0, 8, 3000.0}, Case{18, -9, 2000.0, 27, 2.0}}) {
        // Row and offset are written straight into the record, so each case starts from its own
        // values and not from the last result.
        channel.scaleStep = c.startRow;
        channel.offset = c.offset;
        EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::ChannelDivision, c.step));
        EXPECT_EQ(channel.scaleStep, c.row) << c.startRow << " by " << c.step;
        EXPECT_DOUBLE_EQ(channel.offset, c.expected) << c.startRow << " by " << c.step;
    }
    channel.scaleStep = 13;
    ASSERT_TRUE(editor.getStringParam(HiResScopeSetup::ChannelDivision, text));
    EXPECT_EQ(text, "20 mA/Div");
    ASSERT_TRUE(editor.getStringParam(HiResScopeSetup::ChannelOffsetUnit, text));
    EXPECT_EQ(text, "mA");
}

TEST_F(HiResScopeSetupTest, TriggerLocationStepsStopAtBothEndsAndOnlyInTriggeredModes)
{
    // Steps take effect in a triggered mode only, as the Auto part below shows.
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, ScopeSettings::Normal));
    struct Case {
        double start;
        int step;
        std::uint32_t location;
    };
    // Locations count in tenths of the capture, and a positive step lowers them: 50% by 1 gives 4,
    // 50% by -2 gives 7. At 9 and 0 a step beyond the end is accepted but stays there.
    for (const Case& c : {Case{90.0, -1, 9}, Case{0.0, 1, 0}, Case{50.0, 1, 4}, Case{50.0, -2, 7}}) {
        // SetTriggerLocation also answers false when the location is already in force, so a start
        // that the engine holds already is accepted as well.
        ASSERT_TRUE(editor.SetTriggerLocation(c.start) || engine->GetTriggerPosition() == c.start);
        EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerLocation, c.step));
        EXPECT_EQ(editor.triggerLocation(), c.location) << c.start << " by " << c.step;
        EXPECT_EQ(engine->GetTriggerPosition(), c.location * 10.0);
        EXPECT_EQ(settings.trigger.triggerLocation, static_cast<std::int32_t>(c.location));
    }
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerMode, ScopeSettings::Auto));
    EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerLocation, -1));
    // In Auto the step reports success but leaves the location at the 7 of the last case.
    EXPECT_EQ(editor.triggerLocation(), 7u);

    // The upper end is exclusive: 100 is refused just as -1 is.
    EXPECT_FALSE(editor.SetTriggerLocation(100.0));
    EXPECT_FALSE(editor.SetTriggerLocation(-1.0));
    EXPECT_TRUE(editor.SetTriggerLocation(37.5));
    EXPECT_EQ(engine->GetTriggerPosition(), 37.5);
    // The engine keeps 37.5 exactly, while the editor's location is cut to whole tenths, 3, and is
    // shown as "30%".
    EXPECT_EQ(editor.triggerLocation(), 3u);
    QString text;
    ASSERT_TRUE(editor.getStringParam(HiResScopeSetup::TriggerLocation, text));
    EXPECT_EQ(text, "30%");
    // False here means no change, as 37.5 is already set.
    EXPECT_FALSE(editor.SetTriggerLocation(37.5));
}

TEST_F(HiResScopeSetupTest, SettingSourcesSwitchesTheTriggerCombinationOn)
{
    // The combination is put to 0 first, to show that choosing a source switches it on: 1 for
    // trigger 1 alone, 4 once trigger 2 has a source too.
    engine->SetTriggerCombination(daq::E_TriggerCombination{0});
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 20));
    EXPECT_EQ(Combination(), 1);
    ASSERT_NE(TriggerSignal(0), nullptr);
    // The settings keep the catalogue id, while the engine's signal carries the id converted by
    // ToHiResSignalId.
    EXPECT_EQ(TriggerSignal(0)->GetId(), daq::ToHiResSignalId(20));
    EXPECT_EQ(engine->GetTrigger1().triggerType, TriggerConfigurator::kRising);

    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::Trigger2Source, 30));
    EXPECT_EQ(Combination(), 4);
    EXPECT_EQ(settings.trigger.triggerSource2, 30);
    ASSERT_NE(TriggerSignal(1), nullptr);

    // The same trigger-1 source again sends nothing: a changed engine trigger stays changed.
    engine->SetTrigger1(daq::SignalHandle());
    EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 20));
    EXPECT_EQ(TriggerSignal(0), nullptr);
    // Trigger 2's is applied again.
    engine->SetTrigger2(daq::SignalHandle());
    EXPECT_TRUE(editor.acceptIntParam(HiResScopeSetup::Trigger2Source, 30));
    EXPECT_NE(TriggerSignal(1), nullptr);
}

TEST_F(HiResScopeSetupTest, RefusesASourceTheDriveCannotTriggerOn)
{
    EXPECT_FALSE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 1057));
    // The refusal comes before anything is stored, so the default source 25 remains.
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
}

TEST_F(HiResScopeSetupTest, SlopeSetsTheTriggerTypeOfTheSource)
{
    // The slope shows in the trigger type of an ordinary signal such as 20; a status bit gets the
    // type kDataMatchAll instead.
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 20));
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerSlope, 1));
    EXPECT_EQ(engine->GetTrigger1().triggerType, TriggerConfigurator::kFalling);
    EXPECT_EQ(settings.trigger.triggerSlope1, 1);
    int slope = -1;
    ASSERT_TRUE(editor.getEnumParam(HiResScopeSetup::TriggerSlope, slope));
    EXPECT_EQ(slope, 1);
}

TEST_F(HiResScopeSetupTest, LevelsWithinAThousandthSendNothingAndBitLevelsRound)
{
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 20));
    ASSERT_TRUE(editor.acceptDoubleParam(HiResScopeSetup::TriggerLevel, 100.0));
    const daq::SignalHandle sent = engine->GetTrigger1();
    // The probe: had the editor sent the next level, the trigger would have a signal again.
    // 100.0005 is only 0.0005 away from 100, so it counts as the same.
    engine->SetTrigger1(daq::SignalHandle());
    EXPECT_TRUE(editor.acceptDoubleParam(HiResScopeSetup::TriggerLevel, 100.0005));
    EXPECT_EQ(TriggerSignal(0), nullptr);
    // The level read back is the drive's quantised one.
    engine->SetTrigger1(sent);
    double level = 0.0;
    ASSERT_TRUE(editor.getDoubleParam(HiResScopeSetup::TriggerLevel, level));
    EXPECT_NEAR(level, 100.0, 0.1);

    struct Case {
        double level;
        double sent;
    };
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 1025));
    EXPECT_EQ(engine->GetTrigger1().triggerType, TriggerConfigurator::kDataMatchAll);
    // A bit level is rounded and then held to 0 or 1: 0.7 gives 1, 5.0 gives 1 and 0.2 gives 0.
    // The settings store the adjusted value, not the one entered.
    for (const Case& c : {Case{0.7, 1.0}, Case{5.0, 1.0}, Case{0.2, 0.0}}) {
        ASSERT_TRUE(editor.acceptDoubleParam(HiResScopeSetup::TriggerLevel, c.level)) << c.level;
        EXPECT_EQ(TriggerSignal(0)->GetValue(), c.sent) << c.level;
        EXPECT_EQ(settings.triggerLevel1, c.sent) << c.level;
    }
}

TEST_F(HiResScopeSetupTest, ALevelOutsideTheSignalsRangeIsRefusedWithTheTriggerText)
{
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 20));
    // The two refusals differ in their text: this finite level is reported as an invalid trigger,
    // infinity as a level outside its limits.
    EXPECT_FALSE(editor.acceptDoubleParam(HiResScopeSetup::TriggerLevel, 1e300));
    QString message;
    editor.takeMessage(message);
    EXPECT_EQ(message, "Set Trigger1 is invalid.");
    EXPECT_FALSE(editor.acceptDoubleParam(HiResScopeSetup::TriggerLevel, std::numeric_limits<double>::infinity()));
    editor.takeMessage(message);
    EXPECT_TRUE(message.startsWith("Trigger Level must be between")) << qPrintable(message);
}

TEST_F(HiResScopeSetupTest, GettingALevelWithoutATriggerSignalThrows)
{
    engine->SetTrigger2(daq::SignalHandle());
    double level = 0.0;
    // The missing signal is reported by an exception and not by false, so a caller has to be sure
    // of a signal or catch it.
    EXPECT_THROW(editor.getDoubleParam(HiResScopeSetup::Trigger2Level, level), daq::DataAcquisitionException);
}

TEST_F(HiResScopeSetupTest, QualifierGoesIntoTheBitTriggersOptionByte)
{
    ASSERT_TRUE(editor.acceptIntParam(HiResScopeSetup::TriggerSource, 1025));
    ASSERT_TRUE(editor.acceptEnumParam(HiResScopeSetup::TriggerQualifier, 2));
    EXPECT_EQ(settings.trigger.triggerWindow1, 2);
    const auto* bits = dynamic_cast<const daq::BitfieldSignal*>(TriggerSignal(0));
    // The cast gives null for any other kind of signal, so this must hold before the option bytes
    // are read.
    ASSERT_NE(bits, nullptr);
    // The qualifier chosen, 2, appears unchanged at index 4 of the trigger bytes.
    EXPECT_EQ(bits->GetTriggerBytes()[4], 2);
}

TEST_F(HiResScopeSetupTest, AggregateSourceOverTheSameBitsIsSentOnce)
{
    const std::set<std::int32_t> bits{1025, 1026, 1027};
    // An empty set is refused, as an aggregate needs at least one bit.
    EXPECT_FALSE(editor.SetAggregateSource(0, {}));
    ASSERT_TRUE(editor.SetAggregateSource(0, bits));
    EXPECT_EQ(settings.trigger.triggerSource1, ScopeSettings::kAggregateSignal);
    EXPECT_EQ(settings.triggerBits1, bits);
    EXPECT_TRUE(editor.IsSameAggregateSource(0, bits));
    // The comparison is made per trigger: the bits of trigger 1 do not count for trigger 2.
    EXPECT_FALSE(editor.IsSameAggregateSource(1, bits));
    // False for the same bits again means that there was nothing to send; it is not a failure, and
    // the aggregate stays in force.
    EXPECT_FALSE(editor.SetAggregateSource(0, bits));
    EXPECT_EQ(engine->GetTrigger1().triggerType, TriggerConfigurator::kDataMatchAll);
}

TEST_F(HiResScopeSetupTest, ResetTriggerSourcesTakesThePresetsDefaultUnlessAPresetIsStored)
{
    settings.trigger.triggerSource2 = 30;
    settings.presetId = 1;
    EXPECT_TRUE(editor.ResetTriggerSources(1));
    EXPECT_EQ(settings.trigger.triggerSource1, 15);
    // The reset also clears trigger 2, so the 30 set above is gone.
    EXPECT_EQ(settings.trigger.triggerSource2, 0);

    settings.trigger.triggerSource1 = 20;
    // Once a preset is stored under this id the default of 15 no longer applies: the reset still
    // answers true, but the source stays at 20.
    settings.storePreset(1, "Mine");
    EXPECT_TRUE(editor.ResetTriggerSources(1));
    EXPECT_EQ(settings.trigger.triggerSource1, 20);
}

}  // namespace
}  // namespace jov::setup::qor
