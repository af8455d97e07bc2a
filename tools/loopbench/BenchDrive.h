#pragma once

#include "channel/EthernetChannel.h"
#include "control/controller/DriveController.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "transfer/DriveTransferFactory.h"

#include <cstdint>

// A simulated drive served in this process over the loopback and a drive
// controller connected to it, with the power stage and loop rates the drive
// is built with in both copies of the drive model. One at a time: it sets the
// transfers' environment and releases the drive models when it goes.
namespace jov::motion::loopbench {

class BenchDrive {
public:
    // Throws std::runtime_error when the controller does not connect.
    explicit BenchDrive(const drivesim::SimulationSettings& motion);
    ~BenchDrive();
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;

    host::DriveController& Controller() { return controller_; }
    host::HostResources& Resources() { return controller_.GetHostResources(); }

    // The drive's configuration, motor and feedback loaded into the model as
    // a connected program holds them, with the motor's poles and the
    // encoder's lines of the motor file, which the position tests size their
    // steps with.
    void LoadMotorAndFeedback();
    // The first command configuration in the operating mode, stored to the
    // drive: the position tests run the loop structure it names.
    void SetOperatingMode(std::int32_t mode);

private:
    drivesim::SimulationSettings motion_;
    drivesim::SimulatorLog log_;
    drivesim::WallClock clock_;
    drivesim::CatalogueDriveSettings settings_;
    drivesim::CatalogueDrive catalogue_;
    drivesim::MovingDrive moving_;
    drivesim::RunningUdpDrive served_;
    host::DriveTransferHost transferHost_;
    drive::transfer::DriveTransferFactory factory_;
    host::DriveController controller_;
    fieldbus::EthernetChannel ethernet_;
};

}  // namespace jov::motion::loopbench
