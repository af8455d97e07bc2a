#pragma once

// A simulated drive with a motor that runs in real time, served on UDP and connected through a
// drive session and the form session the commutation forms work on; message boxes are recorded.

#include "app/FormSession.h"
#include "app/session/SessionTestSupport.h"
#include "channel/EthernetChannel.h"
#include "control/TunedDrive.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/ClockFollower.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/FormTestSupport.h"
#include "gui/FormDriveFixture.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace jov::setup::qor::guitest {

namespace drivesim = motion::drivesim;

// How the simulated motor is wired: the d axis at `offset` electrical degrees from count 0, the
// Hall wires in `hallOrder`, or a serial encoder instead of the incremental one.
inline drivesim::SimulationSettings Wiring(double offset, int hallOrder, int serialEncoder = 0)
{
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = offset;
    motion.hardware.hallOrder = hallOrder;
    motion.hardware.serialEncoder = serialEncoder;
    if (serialEncoder != 0) {
        motion.hardware.serialBits = 17;
        motion.motor.polePairs = 2;
    }
    return motion;
}

class MovingDriveForm : public DriveFixture {
protected:
    // The drive speaks its newest protocol version unless `protocol` names another.
    explicit MovingDriveForm(drivesim::SimulationSettings settings = {}, std::optional<int> protocol = {})
        : motion(std::move(settings)), protocolIndex(protocol)
    {
        cycles.Start();
    }
    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(servedMoving.server.Port());
        ConnectSession();
    }
    motion::fieldbus::Channel& DriveChannel() override { return channel; }
    // The motor, feedback and commutation groups from the parameter cache into both copies.
    void LoadMotorGroups()
    {
        transfer::TransferSet* transfers = formSession->GetTransferSet();
        for (const int group : {18, 38, 14, 10, 20, 21, 23, 30, 34, 15, 36, 54}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, 0);
            transfers->TransferFromCache(group, 1);
        }
    }
    // The motor data as the engineer entered them, and the current a commutation run turns the
    // motor with.
    void EnterMotorData()
    {
        LoadMotorGroups();
        for (const int copy : {0, 1}) {
            Model(copy).GetStatus().currentIndication.continuousLimit = 5.0;
            Model(copy).GetElectrical().GetMotor().poles = motion.motor.polePairs;
            if (auto* encoder = dynamic_cast<motion::drive::model::Device_Feedback_Encoder*>(
                    Model(copy).GetDevice(6, motion::drive::model::DriveModel::kDriveLevel)))
                encoder->SetResolution(motion.hardware.encoderLines);
        }
    }
    template <typename Access>
    auto Simulation(Access access)
    {
        return moving.Motion().With(access);
    }
    bool BridgeOn()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    // Texts of the boxes shown so far under a caption.
    std::vector<std::string> Boxes(const QString& caption) const
    {
        std::vector<std::string> texts;
        for (const auto& box : app.boxes)
            if (box.title == caption)
                texts.push_back(box.text.toStdString());
        return texts;
    }

    drivesim::SimulationSettings motion;
    std::optional<int> protocolIndex;
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue{motion::testing::TunedFor(motion, protocolIndex), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    // The drive's cycles run whether or not the host asks anything, as a real drive's do: a
    // request after a settle of seconds never waits while the simulation catches up with them,
    // which a slow host (a sanitizer build, a loaded machine) would take for a drive that is gone.
    drivesim::ClockFollower cycles{moving.Motion(), std::chrono::microseconds(500)};
    drivesim::RunningUdpDrive servedMoving{moving.Store(), "127.0.0.1", 0};
    motion::fieldbus::EthernetChannel channel;
};

// A form of the family opened on the moving drive, the motor data entered first.
template <class View>
class MovingDriveView : public MovingDriveForm {
protected:
    explicit MovingDriveView(drivesim::SimulationSettings settings = {}, std::optional<int> protocol = {})
        : MovingDriveForm(std::move(settings), protocol)
    {}
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (!HasFatalFailure())
            EnterMotorData();
    }
    void TearDown() override
    {
        view.reset();
        MovingDriveForm::TearDown();
    }
    void Open()
    {
        view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        qortest::ShowActive(*view);
    }

    std::unique_ptr<View> view;
};

}  // namespace jov::setup::qor::guitest
