#include "drivesim/RestartingDrive.h"

#include "drivesim/DriveError.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/FirmwareModes.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/NonVolatileCommands.h"
#include "config/version/VersionDecoding.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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

std::optional<int> StoredSerialAddress(CatalogueDrive& started)
{
    unsigned short address = 0;
    if (!started.Dictionary().WithEditor([&address](drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned short>(kSerialAddressObject, kSerialAddressParameter, address);
        }))
        return std::nullopt;
    return address;
}

constexpr int kIpAddressParameter = 2;

// The IPv4 address a drive of an Ethernet network stores (object 70 parameter 2); none on other
// networks, where it does not act.
std::optional<std::uint32_t> StoredIpAddress(CatalogueDrive& started)
{
    switch (started.Identity().interfaceId) {
        case 4:          // the Ethernet protocol the setup data selects
        case 5:          // Ethernet
        case 6:          // EtherNet/IP
        case 7:          // Modbus
        case 16: break;  // hybrid CAN
        default: return std::nullopt;
    }
    std::uint32_t address = 0;
    if (!started.Dictionary().WithEditor([&address](drive::config::CacheEditor& editor) {
            return editor.getValue<std::uint32_t>(drive::config::kPrimaryChannelConfig, kIpAddressParameter, address);
        }) ||
        address == 0)
        return std::nullopt;
    return address;
}

// A drive that stores no IP address reports the one it is served on.
void ReportServedIpAddress(CatalogueDrive& started, std::optional<std::uint32_t> served)
{
    if (!served || *served == 0)
        return;
    started.Dictionary().WithEditor([&served](drive::config::CacheEditor& editor) {
        std::uint32_t stored = 0;
        return editor.getValue<std::uint32_t>(drive::config::kPrimaryChannelConfig, kIpAddressParameter, stored) &&
               stored == 0 &&
               editor.setValue<std::uint32_t>(drive::config::kPrimaryChannelConfig, kIpAddressParameter, *served);
    });
}

std::string DottedAddress(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// The storage files a host reads: the configuration file and the shared-data file.
constexpr int kStorageFileTypes[] = {FileTransferStore::kConfigurationFile, FileTransferStore::kSharedDataFile};

// The protocol version a main-firmware image names in its header; none for an image without one
// or with a version no drive speaks.
std::optional<int> ProtocolOfImage(const std::vector<std::uint8_t>& image)
{
    if (image.size() < fm::kImageHeaderSize ||
        !std::equal(fm::kImageMagic.begin(), fm::kImageMagic.end(), image.begin()))
        return std::nullopt;
    const auto type = static_cast<std::uint16_t>(image[8] | image[9] << 8);
    const auto word = static_cast<std::uint16_t>(image[10] | image[11] << 8);
    drive::config::ProtocolVersionDescriptor protocol;
    std::string error;
    if (!drive::config::DecodeProtocolVersion(type, word, protocol, error) || protocol.index < 0)
        return std::nullopt;
    return protocol.index;
}

// A file name for a memory of the drive's own, in the temporary folder; the file itself is not
// there until the first store.
std::filesystem::path PrivateMemoryFile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "drivesim-nvm-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw std::runtime_error("cannot create a file for the drive's non-volatile memory");
    close(descriptor);
    std::filesystem::remove(pattern);
    return pattern;
}

// Where the memory of the firmware that is replaced is kept: "<file>.<index>", or, when an earlier
// change of firmware kept one there, "<file>.<index>.<n>" with the first n not taken.
std::filesystem::path BackupFile(const std::filesystem::path& file, int protocolIndex)
{
    const std::string base = file.string() + "." + std::to_string(protocolIndex);
    std::filesystem::path backup = base;
    for (int n = 1; std::filesystem::exists(backup); ++n)
        backup = base + "." + std::to_string(n);
    return backup;
}

}  // namespace

RestartingDrive::RestartingDrive(const CatalogueDriveSettings& settings, std::optional<SimulationSettings> motion,
                                 const ISimulationClock& clock, SimulatorLog& log,
                                 std::optional<std::chrono::nanoseconds> lagLimit,
                                 std::function<void(CatalogueDrive&)> started)
    : settings_(settings), motion_(std::move(motion)), clock_(clock), log_(log), lagLimit_(lagLimit),
      started_(std::move(started)), memoryFile_(settings.memory.file), memoryProtocolIndex_(settings.protocolIndex)
{
    if (memoryFile_.empty()) {
        memoryFile_ = PrivateMemoryFile();
        ownMemoryFile_ = true;
    }
    // A drive that starts in its boot loader does so as an interrupted download leaves it: its
    // main firmware is not whole until a main image is received.
    mainFirmwareValid_ = !settings_.identity.bootLoader;
    Start(settings_.identity.bootLoader);
}

RestartingDrive::~RestartingDrive()
{
    moving_.reset();
    catalogue_.reset();
    if (ownMemoryFile_) {
        std::error_code ignored;
        std::filesystem::remove(memoryFile_, ignored);
        std::filesystem::remove(StorageFlash::BesideMemory(memoryFile_), ignored);
    }
}

void RestartingDrive::Start(bool bootLoader) const
{
    // The old drive goes first: the new one reads the non-volatile memory the old one wrote.
    if (catalogue_ && !catalogue_->Identity().bootLoader) {
        for (const int fileType : kStorageFileTypes)
            storageFiles_[fileType] = catalogue_->Files().File(fileType);
    }
    moving_.reset();
    catalogue_.reset();
    CatalogueDriveSettings settings = settings_;
    settings.identity.bootLoader = bootLoader;
    // The boot loader's dictionary is not the main firmware's: it leaves the memory alone.
    settings.memory.file = bootLoader ? std::filesystem::path() : memoryFile_;
    if (!bootLoader && settings.protocolIndex != memoryProtocolIndex_) {
        const std::string version = std::to_string(memoryProtocolIndex_);
        std::error_code error;
        const std::filesystem::path flash = StorageFlash::BesideMemory(memoryFile_);
        if (ownMemoryFile_) {
            std::filesystem::remove(memoryFile_, error);
            std::filesystem::remove(flash, error);
        } else if (std::filesystem::exists(memoryFile_, error) || std::filesystem::exists(flash, error)) {
            const std::filesystem::path backup = BackupFile(memoryFile_, memoryProtocolIndex_);
            if (std::filesystem::exists(memoryFile_, error)) {
                std::filesystem::rename(memoryFile_, backup, error);
                log_.Write(error ? "the stored values of protocol version " + version + " could not be kept in " +
                                       backup.string() + ": " + error.message()
                                 : "the stored values of protocol version " + version + " are kept in " +
                                       backup.string());
            }
            // The storage files go with them: the new firmware's host writes its own.
            if (std::filesystem::exists(flash, error)) {
                std::filesystem::rename(flash, StorageFlash::BesideMemory(backup), error);
                if (error)
                    log_.Write("the storage files of protocol version " + version + " could not be kept beside " +
                               backup.string() + ": " + error.message());
            }
        }
        storageFiles_.clear();
        serialAddress_.Forget();
        ipAddress_.Forget();
        log_.Write("the new firmware starts from its defaults: the stored values were of protocol version " + version);
        memoryProtocolIndex_ = settings.protocolIndex;
    }
    const bool withMotor = motion_ && !bootLoader;  // a boot loader runs no motor
    if (withMotor)
        MovingDrive::Prepare(settings, *motion_);
    catalogue_ = std::make_unique<CatalogueDrive>(settings, log_);
    if (!bootLoader) {
        for (const auto& [fileType, bytes] : storageFiles_)
            catalogue_->Files().SetFile(fileType, bytes);
        if (serialAddress_.Started(StoredSerialAddress(*catalogue_)))
            log_.Write("answers node address " + std::to_string(*serialAddress_.Acting()) + " from now on");
        ReportServedIpAddress(*catalogue_, servedIpAddress_);
        if (ipAddress_.Started(StoredIpAddress(*catalogue_)))
            log_.Write("takes up IP address " + DottedAddress(*ipAddress_.Acting()) + " from now on");
    }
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

int RestartingDrive::MainProtocolIndex() const
{
    std::lock_guard lock(lock_);
    return settings_.protocolIndex;
}

void RestartingDrive::PowerCycle()
{
    std::lock_guard lock(lock_);
    log_.Write("power cycle");
    RestartIn(!mainFirmwareValid_);
}

void RestartingDrive::RestartIn(bool bootLoader)
{
    session_.Abandon();
    updaterReceived_ = false;
    restartIntoBootLoader_ = bootLoader;
    backAt_ = clock_.Now() + std::chrono::duration_cast<std::chrono::nanoseconds>(fm::kRestartTime);
}

void RestartingDrive::NoteSessionWrite(ObjectAddress address, std::optional<std::uint8_t> receivingBefore,
                                       bool accepted)
{
    const auto isMain = [](std::optional<std::uint8_t> subIndex) {
        return subIndex == fm::kMainCore1SubIndex || subIndex == fm::kMainCore2SubIndex;
    };
    // Writing a main image erases the firmware it replaces.
    if (isMain(session_.Receiving()))
        mainFirmwareValid_ = false;
    if (!accepted || address.subIndex != FirmwareSession::kCloseSubIndex || !receivingBefore)
        return;
    if (*receivingBefore == fm::kUpdaterSubIndex)
        updaterReceived_ = true;
    if (isMain(receivingBefore))
        mainFirmwareValid_ = true;
    if (*receivingBefore != fm::kMainCore1SubIndex)
        return;
    if (const auto protocol = ProtocolOfImage(session_.ReceivedImages().at(fm::kMainCore1SubIndex))) {
        if (*protocol != settings_.protocolIndex)
            settings_.imageFile.clear();  // a value image of another version does not fit
        settings_.protocolIndex = *protocol;
        settings_.firmwareText.reset();
        log_.Write("received main firmware of protocol version " + std::to_string(*protocol));
    } else {
        log_.Write("received a main firmware image that names no protocol version: the version stays");
    }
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

std::optional<int> RestartingDrive::StationAddress() const
{
    std::lock_guard lock(lock_);
    Update();
    return serialAddress_.Acting();
}

std::optional<std::uint32_t> RestartingDrive::StationIpAddress() const
{
    std::lock_guard lock(lock_);
    Update();
    return ipAddress_.Acting();
}

void RestartingDrive::ServedOn(std::uint32_t address)
{
    std::lock_guard lock(lock_);
    servedIpAddress_ = address;
    if (catalogue_ == nullptr || catalogue_->Identity().bootLoader || ipAddress_.Acting())
        return;
    // The address the drive reports from now on is the one it started with: it takes up no other.
    ReportServedIpAddress(*catalogue_, servedIpAddress_);
    ipAddress_.Forget();
    ipAddress_.Started(StoredIpAddress(*catalogue_));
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
    if (FirmwareSession::Serves(address) && catalogue_->Identity().bootLoader) {
        const std::optional<std::uint8_t> receiving = session_.Receiving();
        const StoreResult result = session_.Write(address, data);
        NoteSessionWrite(address, receiving, result.status == StoreStatus::Done);
        return result;
    }
    if (!IsModeChange(address))
        return Front().Write(address, data);
    if (data.size() != 4)
        return {StoreStatus::WrongSize};
    std::uint32_t word = 0;
    std::memcpy(&word, data.data(), 4);  // little-endian, as the protocol
    // The host's drive reset: acknowledged, then a restart as from a power cycle, which takes up
    // what the drive stored.
    if (word == drive::config::nonvolatile::kResetGuardWord) {
        log_.Write("reset");
        RestartIn(!mainFirmwareValid_);
        return {};
    }
    if (word != fm::kEnterBootLoader && word != fm::kEnterUpdater && word != fm::kEnterMain)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    // A boot loader runs no firmware it has not received whole.
    if (word == fm::kEnterMain && !mainFirmwareValid_) {
        log_.Write("refused to start the main firmware: its image was not received whole");
        return {StoreStatus::Refused, application_error::GenericVerificationFailure};
    }
    if (word == fm::kEnterUpdater && !updaterReceived_) {
        log_.Write("refused to start the updater: no updater image was received");
        return {StoreStatus::Refused, application_error::GenericVerificationFailure};
    }
    // The drive acknowledges, then restarts: away for the restart time.
    RestartIn(word != fm::kEnterMain);
    log_.Write(restartIntoBootLoader_ ? "restarting into the boot loader" : "restarting into the main firmware");
    return {};
}

}  // namespace jov::motion::drivesim
