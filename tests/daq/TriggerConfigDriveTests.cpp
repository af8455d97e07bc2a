#include "channel/EthernetChannel.h"
#include "comm/AcquisitionModuleMessages.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/DriveConnector.h"
#include "comm/IRequesterResources.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "daq/trigger/RealTriggerConfig.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "plugins/packet/SimulatedLink.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::host::DataAcquisition {
namespace {

namespace sim = drivesim;
namespace msg = Messages;

sim::CatalogueDriveSettings TunedFor(const sim::SimulationSettings& motion)
{
    sim::CatalogueDriveSettings drive;
    sim::MovingDrive::Prepare(drive, motion);
    return drive;
}

// A simulated drive with its acquisition module in this process, reached by
// a request handle whose link runs a real request worker over the packet protocol.
class DriveLink : public comm::IRequesterResources {
public:
    DriveLink()
        : catalogue(TunedFor(motion), log), moving(catalogue, motion, clock, log), simulated(moving.Store(), log)
    {
        link.object->SetTimings(fieldbus::testing::FastTimings());
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        EXPECT_TRUE(connector.Connect());
        worker->Start();
    }
    ~DriveLink() override { worker->Stop(); }

    LinkBindings BindLink(DriveController*, int) override { return {nullptr, nullptr, nullptr, worker}; }
    bool ReadStorageRecords(DriveController*, int) override { return false; }
    bool WriteStorageRecords(DriveController*) override { return false; }

    sim::SimulationSettings motion;
    sim::SimulatorLog log;
    sim::ManualClock clock;
    sim::CatalogueDrive catalogue;
    sim::MovingDrive moving;
    sim::SimulatedDrive simulated;
    comm::testing::InProcessLink link{simulated};
    comm::testing::RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    comm::DriveConnector connector{host, 0};
    std::shared_ptr<fieldbus::RequestWorker> worker = std::make_shared<fieldbus::RequestWorker>(link.object.get());
    comm::ObjectRequester requester{this, nullptr, 0, nullptr};
};

SignalHandle Trigger(int signalId, double level, std::uint16_t polarity, std::uint8_t type, std::int32_t delay,
                     std::int32_t debounce)
{
    SignalPtr signal = CreateSignal(signalId, SignalScaling{});
    signal->SetValue(level);
    return SignalHandle(std::move(signal), polarity, type, delay, debounce);
}

SignalList Trace(std::initializer_list<int> ids)
{
    SignalList signals;
    for (const int id : ids)
        signals.push_back(CreateSignal(id, SignalScaling{}));
    return signals;
}

SignalRefs Refs(const SignalList& signals)
{
    SignalRefs refs;
    for (const SignalPtr& signal : signals)
        refs.push_back(signal.get());
    return refs;
}

TEST(TriggerConfigOnADrive, WhatIsWrittenReachesTheDriveAndReadsBackUnchanged)
{
    DriveLink drive;
    RealTriggerConfig written;
    written.SetTriggerCombination(E_TriggerCombination{4});
    written.SetTriggerPosition(100.0);  // the end of the record
    written.SetTrigger1(Trigger(38, -5.0, 1, 3, 7, 200));
    written.SetTrigger2(Trigger(58, 123456.0, 0, 18, 255, 0));
    const SignalList trace = Trace({38, 36, 58, 104});
    written.SetTraceSignals(Refs(trace));
    written.WriteConfig(&drive.requester);

    // The bytes the drive holds, through the module's own messages.
    msg::RW_EventTriggerConfig event;
    ASSERT_EQ(drive.requester.Execute(&event), nullptr);
    EXPECT_EQ(event.GetFirstPolarity().Get(), 1);
    EXPECT_EQ(event.GetSecondPolarity().Get(), 0);
    EXPECT_EQ(event.GetCombination().Get(), 4);
    EXPECT_EQ(event.GetTriggerPosition(), 1.0);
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
    EXPECT_EQ(table.GetSignalIds(), (std::array<int, 16>{38, 36, 58, 104}));

    RealTriggerConfig read;
    read.ReadConfig(&drive.requester, SignalScaling{});
    EXPECT_EQ(static_cast<int>(read.GetTriggerCombination()), 4);
    EXPECT_EQ(read.GetTriggerPosition(), 100.0);
    EXPECT_TRUE(read.GetTrigger1() == written.GetTrigger1());
    EXPECT_TRUE(read.GetTrigger2() == written.GetTrigger2());
    const SignalList readTrace = read.GetTraceSignals();
    ASSERT_EQ(readTrace.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        EXPECT_TRUE(readTrace[i]->IsEqual(*trace[i])) << i;
}

TEST(TriggerConfigOnADrive, OnlyTheTriggersInUseTravel)
{
    DriveLink drive;
    RealTriggerConfig config;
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
        EXPECT_EQ(
            std::string(failure.what()).rfind("Failed to write Trigger 1 Config: SDO Failed with Return Status: ", 0),
            0u)
            << failure.what();
    }
    // The event trigger went before it and stays written.
    msg::RW_EventTriggerConfig event;
    ASSERT_EQ(drive.requester.Execute(&event), nullptr);
    EXPECT_EQ(event.GetTriggerPosition(), 0.25);

    // An empty trace table reads back as an empty list.
    RealTriggerConfig read;
    const SignalList trace = Trace({38});
    read.SetTraceSignals(Refs(trace));
    msg::RW_TraceTable table(std::array<E_HiResSignals, 16>{});
    ASSERT_EQ(drive.requester.Execute(&table), nullptr);
    read.ReadConfig(&drive.requester, SignalScaling{});
    EXPECT_TRUE(read.GetTraceSignals().empty());
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
