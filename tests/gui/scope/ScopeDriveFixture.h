#pragma once

// The form fixture on a simulated drive with a motor and loops tuned for it, served on UDP, with
// the drive's acquisition engine and the signal catalogue refreshed for the drive.

#include "app/session/HostDriveSession.h"
#include "control/TunedDrive.h"
#include "control/controller/DriveController.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/FormDriveFixture.h"
#include "gui/scope/ScopeSettings.h"

#include <QTimer>

namespace jov::setup::qor::guitest {

class ScopeDriveFixture : public DriveFixture {
protected:
    void SetUp() override
    {
        ScopeSettings::Instance().reset();
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings = motion::testing::TunedFor(simulation, ProtocolIndex());
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        drive = std::make_unique<motion::drivesim::RestartingDrive>(settings, simulation, clock, log);
        served = std::make_unique<motion::drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served->server.Port());
        ConnectSession();
        motion::host::DriveController* controller = session->GetDriveController();
        SignalCategories::Instance().refresh(controller);
        // The acquisition engine came with protocol index 18; older drives have the legacy trace.
        if (ProtocolIndex() >= 18)
            motion::host::DataAcquisition::CreateDataAcquisition(
                engine, motion::host::DataAcquisition::IDataAcquisition::kDrive, &controller->GetHostResources());
    }
    void TearDown() override
    {
        engine.reset();
        Close();
        served.reset();
        drive.reset();
        ScopeSettings::Instance().reset();
    }
    motion::fieldbus::Channel& DriveChannel() override { return channel; }
    virtual int ProtocolIndex() const { return 42; }
    motion::host::ChannelResources* Link() { return session->GetLink(drive::HostDriveSession::kSessionLink); }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }

    motion::drivesim::SimulationSettings simulation;
    motion::drivesim::WallClock clock;
    motion::drivesim::SimulatorLog log;
    std::unique_ptr<motion::drivesim::RestartingDrive> drive;
    std::unique_ptr<motion::drivesim::RunningUdpDrive> served;
    motion::fieldbus::EthernetChannel channel;
    std::unique_ptr<motion::host::DataAcquisition::IDataAcquisition> engine;
};

}  // namespace jov::setup::qor::guitest
