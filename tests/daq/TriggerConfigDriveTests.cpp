/*
 * Writes trigger configurations to a drive and reads them back, once through the raw module
 * messages and once through a second RealTriggerConfig. The messages show what the drive really
 * holds, so an error made alike in writing and reading cannot hide. WriteConfig sends the event
 * trigger before the triggers, and the combination decides which triggers travel. Each test has
 * its own DriveLink, which keeps the written state between the calls.
 */
#include "daq/DaqDriveLink.h"

#include "comm/AcquisitionModuleMessages.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "daq/trigger/RealTriggerConfig.h"

#include <gtest/gtest.h>

namespace jov::motion::host::DataAcquisition {
namespace {

namespace msg = Messages;
using testing::DriveLink;
using testing::Refs;
using testing::Trace;

// Builds a trigger whose level is given in the signal's user units: SetValue turns it into the raw
// threshold and throws if it is out of range. The signal is moved into the handle, which owns it
// from then on.
SignalHandle Trigger(int signalId, double level, std::uint16_t polarity, std::uint8_t type, std::int32_t delay,
                     std::int32_t debounce)
{
    SignalPtr signal = CreateSignal(signalId, SignalScaling{});
    signal->SetValue(level);
    return SignalHandle(std::move(signal), polarity, type, delay, debounce);
}

TEST(TriggerConfigOnADrive, WhatIsWrittenReachesTheDriveAndReadsBackUnchanged)
{
    DriveLink drive;
    RealTriggerConfig written;
    written.SetTriggerCombination(E_TriggerCombination{4});
    written.SetTriggerPosition(100.0);  // the end of the record
    written.SetTrigger1(Trigger(38, -5.0, 1, 3, 7, 200));
    // Another sign, type, signal and sample width than trigger 1, so swapped triggers or fields
    // would show.
    written.SetTrigger2(Trigger(58, 123456.0, 0, 18, 255, 0));
    const SignalList trace = Trace({38, 36, 58, 104});
    written.SetTraceSignals(Refs(trace));
    written.WriteConfig(&drive.requester);

    // The bytes the drive holds, through the module's own messages.
    msg::RW_EventTriggerConfig event;
    // Execute returns null on success; the assertion stops the test before fields of a failed
    // message are read.
    ASSERT_EQ(drive.requester.Execute(&event), nullptr);
    EXPECT_EQ(event.GetFirstPolarity().Get(), 1);
    EXPECT_EQ(event.GetSecondPolarity().Get(), 0);
    EXPECT_EQ(event.GetCombination().Get(), 4);
    // The configuration counts in percent and the drive in fractions, so 100 is held as 1.0.
    EXPECT_EQ(event.GetTriggerPosition(), 1.0);
    // The number given here selects which of the two triggers the message reads.
    msg::RW_TriggerConfig first(msg::RW_TriggerConfig::E_TriggerNumber::First);
    ASSERT_EQ(drive.requester.Execute(&first), nullptr);
    EXPECT_EQ(first.GetTriggerType().Get(), 3);
    EXPECT_EQ(first.GetSignal().Get(), 38);
    EXPECT_EQ(first.GetFirstParameter(), 7);     // delay
    EXPECT_EQ(first.GetSecondParameter(), 200);  // debounce
    EXPECT_EQ(first.GetThreshold(), -1638);      // -5 A of 50 A in 16S14
    msg::RW_TriggerConfig second(msg::RW_TriggerConfig::E_TriggerNumber::Second);
    ASSERT_EQ(drive.requester.Execute(&second), nullptr);
    EXPECT_EQ(second.GetTriggerType().Get(), 18);
    EXPECT_EQ(second.GetSignal().Get(), 58);
    EXPECT_EQ(second.GetFirstParameter(), 255);
    EXPECT_EQ(second.GetThreshold(), 123456);
    msg::RW_TraceTable table;
    ASSERT_EQ(drive.requester.Execute(&table), nullptr);
    // The table has 16 slots, and those without a signal hold 0.
    EXPECT_EQ(table.GetSignalIds(), (std::array<int, 16>{38, 36, 58, 104}));

    // A fresh object, so whatever it holds afterwards came from the drive or is a default.
    RealTriggerConfig read;
    // The drive returns raw numbers only. The scaling must match the one the signals were made
    // with, as equality compares scales too.
    read.ReadConfig(&drive.requester, SignalScaling{});
    EXPECT_EQ(static_cast<int>(read.GetTriggerCombination()), 4);
    EXPECT_EQ(read.GetTriggerPosition(), 100.0);
    EXPECT_TRUE(read.GetTrigger1() == written.GetTrigger1());
    EXPECT_TRUE(read.GetTrigger2() == written.GetTrigger2());
    const SignalList readTrace = read.GetTraceSignals();
    // Must hold before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(readTrace.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        EXPECT_TRUE(readTrace[i]->IsEqual(*trace[i])) << i;
}

TEST(TriggerConfigOnADrive, OnlyTheTriggersInUseTravel)
{
    DriveLink drive;
    RealTriggerConfig config;
    // With this combination both triggers are written, which puts signal 38 into the drive as
    // trigger 1.
    config.SetTriggerCombination(E_TriggerCombination{3});
    config.SetTrigger1(Trigger(38, 1.0, 0, 1, 0, 0));
    config.SetTrigger2(Trigger(36, 2.0, 0, 5, 0, 0));
    const SignalList trace = Trace({38});
    config.SetTraceSignals(Refs(trace));
    config.WriteConfig(&drive.requester);

    // Trigger 2 alone: trigger 1 stays in the drive as it was, and is not read back.
    config.SetTriggerCombination(E_TriggerCombination{2});
    config.SetTrigger2(Trigger(58, 10.0, 1, 7, 1, 2));
    config.WriteConfig(&drive.requester);
    msg::RW_TriggerConfig first(msg::RW_TriggerConfig::E_TriggerNumber::First);
    ASSERT_EQ(drive.requester.Execute(&first), nullptr);
    EXPECT_EQ(first.GetSignal().Get(), 38);

    RealTriggerConfig read;
    read.ReadConfig(&drive.requester, SignalScaling{});
    // Reading skips the trigger not in use, so its handle still has no signal.
    EXPECT_EQ(read.GetTrigger1().GetSignal(), nullptr);
    EXPECT_TRUE(read.GetTrigger2() == config.GetTrigger2());
}

TEST(TriggerConfigOnADrive, FailuresNameWhatFailedAndKeepWhatWasDone)
{
    DriveLink drive;
    RealTriggerConfig config;
    config.SetTriggerCombination(E_TriggerCombination{1});
    config.SetTriggerPosition(25.0);
    config.SetTrigger1(Trigger(38, 1.0, 0, 12, 0, 0));  // a type the drive refuses
    try {
        config.WriteConfig(&drive.requester);
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 5);
        // rfind from position 0 tests only whether the text starts with this; the status that
        // follows is left open.
        EXPECT_EQ(
            std::string(failure.what()).rfind("Failed to write Trigger 1 Config: SDO Failed with Return Status: ", 0),
            0u)
            << failure.what();
    }
    // The event trigger went before it and stays written.
    msg::RW_EventTriggerConfig event;
    // A failed write is not rolled back: the position of 25 percent is in the drive as 0.25.
    ASSERT_EQ(drive.requester.Execute(&event), nullptr);
    EXPECT_EQ(event.GetTriggerPosition(), 0.25);

    // An empty trace table reads back as an empty list.
    RealTriggerConfig read;
    const SignalList trace = Trace({38});
    // Gives the object a trace beforehand, so that the empty list at the end proves reading
    // replaces the old one.
    read.SetTraceSignals(Refs(trace));
    // The empty braces set all 16 ids to 0, which is how the drive holds a table without signals.
    msg::RW_TraceTable table(std::array<E_HiResSignals, 16>{});
    ASSERT_EQ(drive.requester.Execute(&table), nullptr);
    read.ReadConfig(&drive.requester, SignalScaling{});
    EXPECT_TRUE(read.GetTraceSignals().empty());
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
