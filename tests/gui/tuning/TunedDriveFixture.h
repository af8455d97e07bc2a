#pragma once

// The form fixture on a simulated drive with a motor, its loops tuned for it (the power board's
// ratings give the gains their ranges), served on UDP.

#include "control/TunedDrive.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/FormDriveFixture.h"
#include "gui/tuning/GainsSync.h"

namespace jov::setup::qor::guitest {

// Protocol version indexes of the loop generations.
inline constexpr int kOldestCalculating = 5;  // the program computes the torque gains
inline constexpr int kLastLegacy = 21;        // Kp and Ki
inline constexpr int kCutoffLoops = 22;       // gain and cutoff frequency; velocity Kd
inline constexpr int kDampeningLoops = 24;    // dampening with an off position

class TunedDriveFixture : public DriveFixture {
protected:
    void TearDown() override
    {
        Close();
        tunedServed.reset();
        tunedDrive.reset();
    }

    void Connect(int protocolIndex)
    {
        // A connect to another protocol ends the one before: its server reads its drive until it
        // stops, so it stops before the drive goes.
        Close();
        tunedServed.reset();
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings = motion::testing::TunedFor(simulation, protocolIndex);
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        tunedDrive = std::make_unique<motion::drivesim::RestartingDrive>(settings, simulation, clock, log);
        tunedServed = std::make_unique<motion::drivesim::RunningUdpDrive>(*tunedDrive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(tunedServed->server.Port());
        ConnectSession();
    }
    motion::fieldbus::Channel& DriveChannel() override { return channel; }
    // Waits until a form's sync has started afresh and landed: what the form had then reached the
    // drive.
    static bool WaitForSync(GainsSync& sync)
    {
        const int before = sync.Completed();
        return QTest::qWaitFor([&] { return sync.Completed() > before + 1; }, 60000);
    }
    motion::drivesim::FaultInjector& Faults() { return tunedServed->drive.Faults(); }

    motion::drivesim::SimulationSettings simulation;
    motion::drivesim::WallClock clock;
    motion::drivesim::SimulatorLog log;
    std::unique_ptr<motion::drivesim::RestartingDrive> tunedDrive;
    std::unique_ptr<motion::drivesim::RunningUdpDrive> tunedServed;
    motion::fieldbus::EthernetChannel channel;
};

}  // namespace jov::setup::qor::guitest
