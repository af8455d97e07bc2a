/*
 * Checks the rules a trigger and trace setup keeps on its way to a drive: which triggers survive a
 * change of combination, which ranges the setters accept, how trace lists are limited and what a
 * write demands. Trigger builds a handle with a level, and Make builds a signal list from ids that
 * the test must keep alive while Refs of it are in use. Refusals are caught with Thrown, and the
 * stored state is then read back to show it did not change. The mock can write and read back
 * without channel resources, while the real configuration refuses a null pointer there.
 */
#include "daq/DaqTestSupport.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalFactory.h"
#include "daq/trigger/MockTriggerConfig.h"
#include "daq/trigger/RealTriggerConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace jov::motion::host::DataAcquisition {
namespace {

using testing::Thrown;

// The level is set before the handle takes the signal over by move. Polarity and trigger type stay
// at 0 and 1, so two calls with the same id, level and counts give handles that compare equal.
SignalHandle Trigger(int signalId, double level, std::int32_t delay = 0, std::int32_t debounce = 0)
{
    SignalPtr signal = CreateSignal(signalId, SignalScaling{});
    signal->SetValue(level);
    return SignalHandle(std::move(signal), 0, 1, delay, debounce);
}

using testing::Refs;

// Repeated ids become separate signals, which the count and size checks rely on: sixteen times 5
// gives sixteen entries.
SignalList Make(std::initializer_list<int> ids)
{
    SignalList signals;
    for (const int id : ids)
        signals.push_back(CreateSignal(id, SignalScaling{}));
    return signals;
}

TEST(SignalHandle, CopiesOwnAClone)
{
    SignalHandle handle = Trigger(38, 5.0, 3, 7);
    const SignalHandle copy(handle);
    EXPECT_EQ(copy.delayCount, 3);
    EXPECT_EQ(copy.debounceCount, 7);
    // Different addresses with equal contents show that the copy cloned the signal instead of
    // sharing it.
    EXPECT_NE(copy.GetSignal(), handle.GetSignal());
    EXPECT_TRUE(copy == handle);
    // The copy must keep 5.0 while the original moves to 6.0. With a shared signal the two would
    // still compare equal.
    handle.GetSignal()->SetValue(6.0);
    EXPECT_FALSE(copy == handle);
    // Comparison has to cope with a side that holds no signal.
    handle.SetSignal(nullptr);
    EXPECT_FALSE(copy == handle);

    std::ostringstream text;
    // The numbers are polarity, trigger type, delay and debounce, so 1 prints as Inverted and 18
    // as Data Match All.
    text << SignalHandle(CreateSignal(1, SignalScaling{}), 1, 18, 2, 4);
    EXPECT_EQ(text.str(), "{Signal: {Signal: Electrical Cycle Position, UserValue: 0, Units: cts}, Polarity: "
                          "Inverted, Trigger Type: Data Match All, Trigger Delay Count: 2, Trigger Debounce Count: 4}");
}

TEST(TriggerConfig, CombinationEmptiesTheTriggersItDoesNotUse)
{
    MockTriggerConfig config;
    // Refills both triggers before a case, because the combination tried before may have emptied
    // one. Combination 3 is among those that keep both.
    const auto bothSet = [&config] {
        config.SetTriggerCombination(E_TriggerCombination{3});
        config.SetTrigger1(Trigger(38, 1.0));
        config.SetTrigger2(Trigger(58, 100.0));
    };
    bothSet();
    // Combination 2 keeps trigger 2 alone, 1 keeps trigger 1 alone, and 0 keeps neither. An
    // emptied trigger is still returned as a handle, but its signal is null.
    config.SetTriggerCombination(E_TriggerCombination{2});
    EXPECT_EQ(config.GetTrigger1().GetSignal(), nullptr);
    EXPECT_NE(config.GetTrigger2().GetSignal(), nullptr);
    bothSet();
    config.SetTriggerCombination(E_TriggerCombination{1});
    EXPECT_NE(config.GetTrigger1().GetSignal(), nullptr);
    EXPECT_EQ(config.GetTrigger2().GetSignal(), nullptr);
    bothSet();
    config.SetTriggerCombination(E_TriggerCombination{0});
    EXPECT_EQ(config.GetTrigger1().GetSignal(), nullptr);
    EXPECT_EQ(config.GetTrigger2().GetSignal(), nullptr);
    for (const unsigned short kept : {3, 4, 5}) {
        bothSet();
        config.SetTriggerCombination(E_TriggerCombination{kept});
        EXPECT_NE(config.GetTrigger1().GetSignal(), nullptr);
        EXPECT_NE(config.GetTrigger2().GetSignal(), nullptr);
    }
}

TEST(TriggerConfig, SettersRefuseWhatTheDriveCannotHold)
{
    RealTriggerConfig config;
    EXPECT_EQ(config.GetTriggerPosition(), 50.0);
    // Both ends of the range are accepted. The second call leaves 0.0 stored, which the refused
    // values below must not disturb.
    config.SetTriggerPosition(100.0);
    config.SetTriggerPosition(0.0);
    // NaN compares false with both bounds, so a test for "below 0 or above 100" would let it
    // through. It has to be refused like the two values just outside the range.
    for (const double bad : {-0.1, 100.1, std::nan("")}) {
        const DataAcquisitionException failure = Thrown([&] { config.SetTriggerPosition(bad); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "Value must be >= 0 and <= 100");
    }
    EXPECT_EQ(config.GetTriggerPosition(), 0.0);

    config.SetTrigger1(Trigger(38, 1.0, 255, 255));
    // 256 and -1 lie one step outside the accepted 0 to 255. The delay is tried through trigger 1
    // and the debounce through trigger 2.
    for (const std::int32_t bad : {256, -1}) {
        DataAcquisitionException failure = Thrown([&] { config.SetTrigger1(Trigger(38, 2.0, bad, 0)); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "Trigger Delay Count must be >= 0 and =< 255");
        failure = Thrown([&] { config.SetTrigger2(Trigger(38, 2.0, 0, bad)); });
        EXPECT_STREQ(failure.what(), "Trigger Debounce Count must be >= 0 and =< 255");
    }
    EXPECT_EQ(config.GetTrigger1().delayCount, 255);

    // An equal definition leaves the stored signal as it is.
    const ISignal* stored = config.GetTrigger1().GetSignal();
    config.SetTrigger1(Trigger(38, 1.0, 255, 255));
    EXPECT_EQ(config.GetTrigger1().GetSignal(), stored);
}

TEST(TriggerConfig, TraceListsAreCheckedForCountSizeAndSupport)
{
    MockTriggerConfig config;
    // Sixteen is the largest count accepted. The total must also stay below 33, so signal 5 can
    // take at most 2 bytes: 16 * 2 = 32.
    const SignalList sixteenShort = Make({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    config.SetTraceSignals(Refs(sixteenShort));
    EXPECT_EQ(config.GetTraceSignals().size(), 16u);

    const SignalList seventeen = Make({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
    // Nine signals pass the count limit but fail on size, as 9 * 4 = 36.
    const SignalList nineLong = Make({1, 1, 1, 1, 1, 1, 1, 1, 1});
    SignalList unsupported = Make({5});
    unsupported.push_back(CreateSignal(1057, SignalScaling{}));
    EXPECT_TRUE(IsValidSignalConfiguration(Refs(unsupported)));
    for (const SignalRefs& bad : {Refs(seventeen), Refs(nineLong), SignalRefs{nullptr}}) {
        const DataAcquisitionException failure = Thrown([&] { config.SetTraceSignals(bad); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "Invalid signal configuration. Number of signals must be less than 17, and size "
                                     "of all signals less than 33");
    }
    EXPECT_EQ(GetSignalListSize(Refs(nineLong)), 36);
    EXPECT_EQ(config.GetTraceSignals().size(), 16u);
}

TEST(TriggerConfig, SelectionBringsInWhatTheDriveMustSample)
{
    MockTriggerConfig config;
    SignalList selection;
    selection.push_back(CreateSignal(1027, SignalScaling{}));  // digital input 3: word 81
    selection.push_back(CreateSignal(58, SignalScaling{}));
    selection.push_back(CreateSignal(1030, SignalScaling{}));  // word 81 again
    selection.push_back(CreateSignal(1057, SignalScaling{}));  // output power: 40, 104, 38
    selection.push_back(CreateSignal(1058, SignalScaling{}));  // output voltage: 40, 104
    config.SetSelectedSignals(Refs(selection), SignalScaling{});

    std::vector<int> traced;
    for (const SignalPtr& signal : config.GetTraceSignals())
        traced.push_back(signal->GetId());
    // Signals appear in the order they are first needed, without repeats. 1027 brings 81, 58
    // brings itself, 1030 finds 81 present, 1057 adds 40, 104 and 38, and 1058 adds nothing.
    EXPECT_EQ(traced, (std::vector<int>{81, 58, 40, 104, 38}));
    const SignalList selected = config.GetSelectedSignals();
    ASSERT_EQ(selected.size(), 5u);
    EXPECT_EQ(selected[0]->GetId(), 1027);
}

TEST(TriggerConfig, WriteNeedsTheTriggersItsCombinationUses)
{
    RealTriggerConfig config;
    config.SetTriggerCombination(E_TriggerCombination{1});
    // Refused before anything is sent, and the request handle is not needed to find out.
    DataAcquisitionException failure = Thrown([&] { config.WriteConfig(nullptr); });
    EXPECT_STREQ(failure.what(), "Trigger 1 Trigger signal nullptr when in use.");
    // Combination 4 needs both triggers, so once trigger 1 is filled the complaint moves to
    // trigger 2.
    config.SetTriggerCombination(E_TriggerCombination{4});
    config.SetTrigger1(Trigger(38, 1.0));
    failure = Thrown([&] { config.WriteConfig(nullptr); });
    EXPECT_STREQ(failure.what(), "Trigger 2 Trigger signal nullptr when in use.");
    // The null pointer becomes the reason for refusal once both triggers are filled, which shows
    // that the trigger checks come first.
    config.SetTrigger2(Trigger(38, 1.0));
    failure = Thrown([&] { config.WriteConfig(nullptr); });
    EXPECT_EQ(failure.code, 2);
    EXPECT_STREQ(failure.what(), "pChannelResources cannot be nullptr.");
    EXPECT_STREQ(Thrown([&] { config.ReadConfig(nullptr, SignalScaling{}); }).what(),
                 "pChannelResources cannot be nullptr.");
}

TEST(TriggerConfig, TheSimulatedConfigurationRestoresWhatWasWritten)
{
    MockTriggerConfig config;
    config.SetTriggerCombination(E_TriggerCombination{3});
    config.SetTriggerPosition(25.0);
    // Polarity, type, delay and debounce all differ from what Trigger would give.
    SignalHandle bit(CreateSignal(1028, SignalScaling{}), 1, 18, 4, 5);
    bit.GetSignal()->SetValue(1.0);
    config.SetTrigger1(bit);
    config.SetTrigger2(Trigger(58, -20.0));
    const SignalList trace = Make({81, 58});
    config.SetTraceSignals(Refs(trace));
    config.WriteConfig(nullptr);

    // Overwrites the settings after the write, so that the values read back must come from what
    // was written. Combination 0 also empties both triggers.
    config.SetTriggerCombination(E_TriggerCombination{0});
    config.SetTriggerPosition(75.0);
    config.SetTraceSignals({});
    config.ReadConfig(nullptr, SignalScaling{});
    EXPECT_EQ(static_cast<int>(config.GetTriggerCombination()), 3);
    EXPECT_EQ(config.GetTriggerPosition(), 25.0);
    EXPECT_TRUE(config.GetTrigger1() == bit);
    EXPECT_TRUE(config.GetTrigger2() == Trigger(58, -20.0));
    EXPECT_EQ(config.GetTraceSignals().size(), 2u);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
