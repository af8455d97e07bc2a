/*
 * Runs a simulated drive and its controller in one process, joined by UDP over the loopback. The
 * constructor serves the drive, connects, uploads and writes the hardware figures into both model
 * copies. LoadMotorAndFeedback then fills those copies from the transfer cache, and
 * SetOperatingMode, which relies on group 18 being loaded there, sends a changed mode back through
 * it.
 */
#include "loopbench/BenchDrive.h"

#include "comm/IDriveConnector.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"

#include <stdexcept>

namespace jov::motion::loopbench {

namespace {

drivesim::CatalogueDriveSettings Prepared(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

}  // namespace

// Members are built in the order the class declares them, each from earlier ones, so that order
// must hold. Port 0 lets the system pick a free port, read back below for the channel.
BenchDrive::BenchDrive(const drivesim::SimulationSettings& motion)
    : motion_(motion), settings_(Prepared(motion)), catalogue_(settings_, log_),
      moving_(catalogue_, motion_, clock_, log_), served_(moving_.Store(), "127.0.0.1", 0)
{
    drive::transfer::TransferSet::SetEnvironment(&transferHost_, &factory_);
    drive::IDriveConnector& connector = *controller_.GetConnector(0);
    ethernet_.SetAddress(0x7F000001);
    ethernet_.SetPort(served_.server.Port());
    connector.SetChannel(&ethernet_);
    connector.SetNodeAddress(1);
    // The first step that fails skips the rest. A throwing constructor runs no destructor, so the
    // environment, which points at members, is cleared here first.
    if (!connector.PrepareLink({}) || !connector.Connect() || controller_.UploadAll() != 1) {
        drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
        throw std::runtime_error("the drive controller did not connect");
    }
    // The power stage as the drive is built; the model scales the gains with it.
    for (const int copy : {drive::model::kReferenceModel, drive::model::kWorkingModel}) {
        auto model = drive::model::GetDriveModel(&controller_, copy);
        model->GetElectrical().GetPowerBoard().ratedPeakCurrent = motion_.hardware.currentScale;
        model->GetElectrical().GetServoTiming().SetServoPeriod(1.0 / motion_.hardware.currentLoopRate);
    }
}

// The body runs while the controller and the transfer members still exist; the shared state that
// refers to them has to go before they do.
BenchDrive::~BenchDrive()
{
    drive::transfer::TransferSet::Remove(nullptr);
    drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    drive::model::ReleaseAllDriveModels();
}

void BenchDrive::LoadMotorAndFeedback()
{
    auto* transfers = drive::transfer::TransferSet::Get(&controller_);
    for (const int group : {18, 38, 14, 10, 20, 23, 30, 34, 15, 36, 54}) {
        transfers->EnsureTransfer(group);
        transfers->TransferFromCache(group, drive::model::kReferenceModel);
        transfers->SyncTransfer(group);
        transfers->TransferFromCache(group, drive::model::kWorkingModel);
    }
    // The motor file's figures go in after the transfers above, which write to the same two
    // copies.
    for (const int copy : {drive::model::kReferenceModel, drive::model::kWorkingModel}) {
        auto model = drive::model::GetDriveModel(&controller_, copy);
        model->GetControl().powerBridgeStatus.values[0] = motion_.hardware.busVoltage;
        model->GetElectrical().GetMotor().poles = motion_.motor.polePairs;
        auto* encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(
            model->GetDevice(6, drive::model::DriveModel::kDriveLevel));
        // The cast also gives null when the device is of another feedback type.
        if (encoder == nullptr)
            throw std::runtime_error("the drive's position loop has no encoder");
        encoder->SetResolution(motion_.hardware.encoderLines);
    }
}

void BenchDrive::SetOperatingMode(std::int32_t mode)
{
    auto* transfers = drive::transfer::TransferSet::Get(&controller_);
    drive::model::GetDriveModel(&controller_, drive::model::kWorkingModel)
        ->GetControl()
        .driveConfiguration.GetConfiguration(0)
        .SetMode(mode);
    // On refusal the working copy already has the new mode while the reference copy keeps the old
    // one; on success the reference copy is refreshed from the cache.
    if (!transfers->TransferToCache(18, false, true))
        throw std::runtime_error("the drive refused its operating mode");
    transfers->TransferFromCache(18, drive::model::kReferenceModel);
}

}  // namespace jov::motion::loopbench
