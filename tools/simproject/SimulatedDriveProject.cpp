/*
 * Runs a simulated drive and a drive controller in one process, joined by UDP over the loopback
 * address. The drive is served first, because the channel takes its port from the running server.
 * The controller then connects through that channel, uploads and saves, each step running only if
 * the one before it succeeded.
 */
#include "simproject/SimulatedDriveProject.h"

#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"

#include <iostream>

namespace jov::motion::tools {

void PrintingReporter::Report(const std::string& source, const std::string& text, int level)
{
    if (level > kInfo)
        std::cerr << source << ": " << text << '\n';
}

bool SaveSimulatedDriveProject(const drivesim::CatalogueDriveSettings& settings,
                               const drivesim::SimulationSettings& motor, const std::filesystem::path& path)
{
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::RestartingDrive drive(settings, motor, clock, log);
    drivesim::RunningUdpDrive served(drive, "127.0.0.1", 0);
    fieldbus::EthernetChannel channel;
    channel.SetAddress(0x7F000001);
    channel.SetPort(served.server.Port());

    // Declared before the controller, which is handed its address, so it is destroyed after the
    // controller.
    PrintingReporter reporter;
    host::DriveController controller;
    controller.SetReporter(&reporter);
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    const bool saved = connector.PrepareLink({}) && connector.Connect() && controller.UploadAll() == 1 &&
                       controller.SaveProject(path.string());
    connector.Disconnect();
    return saved;
}

}  // namespace jov::motion::tools
