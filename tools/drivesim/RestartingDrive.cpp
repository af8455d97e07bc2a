#include "drivesim/RestartingDrive.h"

#include "drivesim/DriveError.h"
#include "drivesim/FirmwareModes.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"

#include <algorithm>
#include <cstring>

namespace jov::motion::drivesim {

namespace fm = firmware_mode;

namespace {

bool IsModeChange(ObjectAddress address)
{
    return address.index == fm::kOperationModeIndex && address.subIndex == fm::kModeChangeSubIndex;
}

bool IsDaemonVersion(ObjectAddress address)
{
    return address.index == fm::kOperationModeIndex && address.subIndex == fm::kDaemonVersionSubIndex;
}

std::vector<std::uint8_t> DaemonRecord()
{
    std::vector<std::uint8_t> record(fm::kDaemonRecordSize, 0);
    record[0] = fm::kDaemonMinor;
    record[1] = fm::kDaemonMajor;
    record[2] = static_cast<std::uint8_t>(fm::kDaemonBuild & 0xFF);
    record[3] = static_cast<std::uint8_t>(fm::kDaemonBuild >> 8);
    std::copy(fm::kDaemonText.begin(), fm::kDaemonText.end(), record.begin() + 4);
    return record;
}

}  // namespace

RestartingDrive::RestartingDrive(const CatalogueDriveSettings& settings, std::optional<SimulationSettings> motion,
                                 const ISimulationClock& clock, SimulatorLog& log,
                                 std::optional<std::chrono::nanoseconds> lagLimit,
                                 std::function<void(CatalogueDrive&)> started)
    : settings_(settings), motion_(std::move(motion)), clock_(clock), log_(log), lagLimit_(lagLimit),
      started_(std::move(started))
{
    Start(settings_.identity.bootLoader);
}

RestartingDrive::~RestartingDrive() = default;

void RestartingDrive::Start(bool bootLoader) const
{
    // The old drive goes first: the new one reads the non-volatile memory the old one wrote.
    moving_.reset();
    catalogue_.reset();
    CatalogueDriveSettings settings = settings_;
    settings.identity.bootLoader = bootLoader;
    const bool withMotor = motion_ && !bootLoader;  // a boot loader runs no motor
    if (withMotor)
        MovingDrive::Prepare(settings, *motion_);
    catalogue_ = std::make_unique<CatalogueDrive>(settings, log_);
    if (started_)
        started_(*catalogue_);
    if (withMotor)
        moving_ = std::make_unique<MovingDrive>(*catalogue_, *motion_, clock_, log_, lagLimit_);
}

std::map<std::uint8_t, std::vector<std::uint8_t>> RestartingDrive::ReceivedImages() const
{
    std::lock_guard lock(lock_);
    return session_.ReceivedImages();
}

bool RestartingDrive::InBootLoader() const
{
    std::lock_guard lock(lock_);
    Update();
    return catalogue_->Identity().bootLoader;
}

void RestartingDrive::Update() const
{
    if (!backAt_ || clock_.Now() < *backAt_)
        return;
    backAt_.reset();
    Start(restartIntoBootLoader_);
    log_.Write(restartIntoBootLoader_ ? "restarted in boot-loader mode" : "restarted in the main firmware");
}

IObjectStore& RestartingDrive::Front() const
{
    return moving_ ? moving_->Store() : catalogue_->Store();
}

bool RestartingDrive::Answering() const
{
    std::lock_guard lock(lock_);
    Update();
    return !backAt_;
}

ObjectLookup RestartingDrive::Lookup(ObjectAddress address) const
{
    std::lock_guard lock(lock_);
    Update();
    if (IsModeChange(address))
        return {true, ObjectInfo{4, ObjectAccess::WriteOnly}};
    if (IsDaemonVersion(address))
        return {true, ObjectInfo{fm::kDaemonRecordSize, ObjectAccess::ReadOnly}};
    if (FirmwareSession::Serves(address) && catalogue_->Identity().bootLoader)
        return FirmwareSession::Lookup(address);
    return Front().Lookup(address);
}

StoreResult RestartingDrive::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    std::lock_guard lock(lock_);
    Update();
    if (IsModeChange(address))
        return {StoreStatus::NotReadable};
    if (IsDaemonVersion(address)) {
        value = DaemonRecord();
        return {};
    }
    if (FirmwareSession::Serves(address) && catalogue_->Identity().bootLoader)
        return FirmwareSession::Lookup(address).info ? StoreResult{StoreStatus::NotReadable}
                                                     : StoreResult{StoreStatus::UnknownSubIndex};
    return Front().Read(address, value);
}

StoreResult RestartingDrive::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    std::lock_guard lock(lock_);
    Update();
    if (IsDaemonVersion(address))
        return {StoreStatus::NotWritable};
    if (FirmwareSession::Serves(address) && catalogue_->Identity().bootLoader)
        return session_.Write(address, data);
    if (!IsModeChange(address))
        return Front().Write(address, data);
    if (data.size() != 4)
        return {StoreStatus::WrongSize};
    std::uint32_t word = 0;
    std::memcpy(&word, data.data(), 4);  // little-endian, as the protocol
    if (word != fm::kEnterBootLoader && word != fm::kEnterUpdater && word != fm::kEnterMain)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    // The drive acknowledges, then restarts: away for the restart time.
    restartIntoBootLoader_ = word != fm::kEnterMain;
    backAt_ = clock_.Now() + std::chrono::duration_cast<std::chrono::nanoseconds>(fm::kRestartTime);
    log_.Write(restartIntoBootLoader_ ? "restarting into the boot loader" : "restarting into the main firmware");
    return {};
}

}  // namespace jov::motion::drivesim
