#pragma once

// A simulated drive with its acquisition module in this process, for the
// scope's end-to-end tests.

#include "channel/EthernetChannel.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/DriveConnector.h"
#include "comm/IRequesterResources.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "daq/DaqTestSupport.h"
#include "daq/signals/SignalFactory.h"
#include "daq/trigger/ITriggerConfig.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "plugins/packet/SimulatedLink.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace jov::motion::host::DataAcquisition::testing {

namespace sim = drivesim;

inline sim::CatalogueDriveSettings TunedFor(const sim::SimulationSettings& motion)
{
    sim::CatalogueDriveSettings drive;
    sim::MovingDrive::Prepare(drive, motion);
    return drive;
}

// A simulated drive with its acquisition module in this process, reached by
// a request handle whose link runs a real request worker over the packet protocol.
class DriveLink : public comm::IRequesterResources {
public:
    // On a manual clock the drive stands still unless the test moves it; in real time its
    // motor and acquisition module run as a drive's do.
    explicit DriveLink(bool realTime = false)
        : catalogue(TunedFor(motion), log),
          moving(catalogue, motion, realTime ? static_cast<const sim::ISimulationClock&>(wallClock) : clock, log),
          simulated(moving.Store(), log)
    {
        link.object->SetTimings(fieldbus::testing::FastTimings());
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        EXPECT_TRUE(connector.Connect());
        worker->Start();
    }
    ~DriveLink() override { worker->Stop(); }

    LinkBindings BindLink(DriveController*, int) override { return {.worker = worker, .holds = {}}; }
    bool ReadStorageRecords(DriveController*, int) override { return false; }
    bool WriteStorageRecords(DriveController*) override { return false; }

    sim::SimulationSettings motion;
    sim::SimulatorLog log;
    sim::ManualClock clock;
    sim::WallClock wallClock;
    sim::CatalogueDrive catalogue;
    sim::MovingDrive moving;
    sim::SimulatedDrive simulated;
    comm::testing::InProcessLink link{simulated};
    comm::testing::RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    comm::DriveConnector connector{host, 0};
    std::shared_ptr<fieldbus::RequestWorker> worker = std::make_shared<fieldbus::RequestWorker>(link.object.get());
    comm::ObjectRequester requester{this, nullptr, 0, nullptr};

    // A request handle of its own on the same link, as a collector gets one.
    std::unique_ptr<comm::IMessageExecutor> NewRequester()
    {
        return std::make_unique<comm::ObjectRequester>(this, nullptr, 0, nullptr);
    }
};

inline SignalList Trace(std::initializer_list<int> ids)
{
    SignalList signals;
    for (const int id : ids)
        signals.push_back(CreateSignal(id, SignalScaling{}));
    return signals;
}

}  // namespace jov::motion::host::DataAcquisition::testing
