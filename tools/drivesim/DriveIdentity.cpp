#include "drivesim/DriveIdentity.h"

#include "drivesim/FirmwareModes.h"
#include "drivesim/MemoryObjectStore.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace jov::motion::drivesim {

namespace {

constexpr std::uint8_t kBootLoaderMode = 1;
constexpr std::uint8_t kCombinedBootLoaderMode = 2;
// The first command sets whose boot loaders report the combined operation mode.
constexpr std::uint16_t kFirstCombinedModeCommandSet = 0x0201;
constexpr int kTextSize = 32;
constexpr int kBootLoaderRecordSize = 160;
constexpr int kBootLoaderCommandSetOffset = 40;
constexpr int kBootLoaderTextOffset = 48;
constexpr int kHardwareInfoSize = 390;
constexpr int kHardwareValueOffset = 382;

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> Word(std::uint64_t value, int size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    PutLittleEndian(bytes, 0, value, size);
    return bytes;
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text)
{
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void CheckText(const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(kTextSize))
        throw std::invalid_argument("the version text has more than 32 characters: " + text);
}

}  // namespace

DriveIdentity TypicalDriveIdentity()
{
    DriveIdentity identity;
    identity.analogInputs = 2;
    identity.analogOutputs = 1;
    identity.digitalInputs = 8;
    identity.digitalOutputs = 4;
    identity.supportedAlgorithms = 0xC00025FA;
    identity.motionEngineVersion = 0x0101;
    identity.scriptAreaBytes = 4096;
    return identity;
}

std::uint8_t DriveIdentity::Mode() const
{
    return bootLoader ? kBootLoaderMode : applicationMode;
}

std::uint8_t DriveIdentity::OperationMode() const
{
    if (!bootLoader)
        return applicationMode;
    return bootLoaderCommandSet >= kFirstCombinedModeCommandSet ? kCombinedBootLoaderMode : kBootLoaderMode;
}

void AddProtocolRecords(MemoryObjectStore& store, const DriveIdentity& identity)
{
    CheckText(identity.bootLoaderText);
    constexpr auto readOnly = ObjectAccess::ReadOnly;
    store.Add({0x2081, 0}, 2, readOnly, Word(identity.Mode(), 2));
    store.Add({0x2088, 0}, 2, readOnly, Word(identity.Mode(), 2));
    if (!identity.bootLoader)
        return;
    std::vector<std::uint8_t> record(kBootLoaderRecordSize, 0);
    // The first record's version is the daemon's: byte 0 minor, byte 1 major.
    record[0] = firmware_mode::kDaemonMinor;
    record[1] = firmware_mode::kDaemonMajor;
    PutLittleEndian(record, kBootLoaderCommandSetOffset, identity.bootLoaderCommandSet, 2);
    PutText(record, kBootLoaderTextOffset, identity.bootLoaderText);
    store.Add({0x2088, 3}, kBootLoaderRecordSize, readOnly, std::move(record));
    store.Add({0x2088, 5}, 2, readOnly, Word(identity.bootLoaderCommandSet, 2));
}

void AddIdentityObjects(MemoryObjectStore& store, const DriveIdentity& identity)
{
    CheckText(identity.firmwareText);
    AddProtocolRecords(store, identity);
    constexpr auto readOnly = ObjectAccess::ReadOnly;
    store.Add({0x2081, 1}, 6, readOnly, Word(identity.Mode(), 6));
    store.Add({0x2088, 1}, 2, readOnly, Word(identity.OperationMode(), 2));
    if (identity.bootLoader)
        return;

    // Sub-index 1 names the main firmware, 2 the boot loader, whose version is its command set.
    for (const auto& [subIndex, versionText] : {std::pair{1, &identity.firmwareText}, {2, &identity.bootLoaderText}}) {
        std::vector<std::uint8_t> text(kTextSize, 0);
        PutText(text, 0, *versionText);
        store.Add({0x2090, static_cast<std::uint8_t>(subIndex)}, kTextSize, readOnly, std::move(text));
    }
    store.Add({0x2090, 7}, 4, readOnly,
              Word((std::uint32_t{identity.protocolType} << 16) | identity.protocolVersionWord, 4));
    store.Add({0x2090, 9}, 4, readOnly, Word(std::uint32_t{identity.interfaceId} << 16, 4));
    store.Add({0x2090, 10}, 8, readOnly, Word(identity.capabilities, 8));

    std::vector<std::uint8_t> hardware(kHardwareInfoSize, 0);
    PutLittleEndian(hardware, 0, identity.hardwareType, 2);
    PutLittleEndian(hardware, kHardwareValueOffset, identity.hardwareValue, 4);
    store.Add({0x208C, 1}, kHardwareInfoSize, readOnly, std::move(hardware));
}

}  // namespace jov::motion::drivesim
