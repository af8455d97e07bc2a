#include "drivesim/NonVolatileMemory.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/NonVolatileCommands.h"
#include "drivesim/DriveError.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/ValueImageFile.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

namespace nv = cfg::nonvolatile;

// Where the dictionary takes a parameter: the entry whose words begin with it.
std::optional<ObjectAddress> AddressOfParameter(const DictionaryLayout& layout, int objectId, int parameterId)
{
    for (const auto& [address, entry] : layout.Entries()) {
        if (entry.write && entry.write->objectId == objectId && !entry.write->parameters.empty() &&
            entry.write->parameters.front().parameter->GetParameterId() == parameterId)
            return address;
    }
    return std::nullopt;
}

std::uint32_t LittleEndianWord(std::span<const std::uint8_t> data)
{
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < data.size() && i < 4; ++i)
        word |= std::uint32_t{data[i]} << (8 * i);
    return word;
}

std::vector<WordRange> StoredConfiguration(const CatalogueDictionary& dictionary)
{
    std::vector<WordRange> ranges;
    for (const auto& object : dictionary.Version().GetObjects()) {
        const cfg::ConfigObject& prototype = object->GetObject();
        if (!prototype.IsStored() || prototype.GetAccess() == cfg::ObjectAccess::ReadOnly)
            continue;
        if (const auto words = dictionary.ObjectWords(prototype.GetObjectId()))
            ranges.push_back(*words);
    }
    return ranges;
}

// The image with the configuration's words taken from `source`.
std::vector<std::uint16_t> WithConfiguration(std::vector<std::uint16_t> image, const std::vector<std::uint16_t>& source,
                                             const std::vector<WordRange>& ranges)
{
    for (const WordRange& range : ranges)
        std::copy_n(source.begin() + range.offset, range.count, image.begin() + range.offset);
    return image;
}

}  // namespace

NonVolatileMemory::NonVolatileMemory(IObjectStore& next, CatalogueDictionary& dictionary, SimulatorLog& log,
                                     Settings settings)
    : ObjectStoreDecorator(next), dictionary_(dictionary), log_(log), settings_(std::move(settings)),
      ranges_(StoredConfiguration(dictionary)), defaults_(dictionary.Words()),
      storeAddress_(dictionary.Layout().AddressOfObject(nv::kConfigStoreObject)),
      restoreAddress_(dictionary.Layout().AddressOfObject(nv::kConfigRestoreObject)),
      fileTransferCommandAddress_(
          AddressOfParameter(dictionary.Layout(), nv::kFileTransferObject, nv::kFileTransferCommandParameter)),
      resetAddress_(AddressOfParameter(dictionary.Layout(), nv::kOperationModeObject, nv::kResetParameter)),
      image_(defaults_), startup_(dictionary)
{
    if (!settings_.file.empty() && std::filesystem::exists(settings_.file)) {
        image_ = ReadValueImage(settings_.file, dictionary_.WordCount());
        Restore();
        log_.Write("restored the stored configuration from " + settings_.file.string());
    }
    startup_.TakeUp();
}

bool NonVolatileMemory::Keep(const std::vector<std::uint16_t>& image, const char* what)
{
    std::lock_guard lock(lock_);
    std::vector<std::uint16_t> kept = WithConfiguration(image_, image, ranges_);
    if (!settings_.file.empty()) {
        try {
            WriteValueImage(settings_.file, kept);
        } catch (const std::runtime_error& error) {
            log_.Write(std::string(what) + " failed: " + error.what());
            return false;
        }
    }
    image_ = std::move(kept);
    log_.Detail(std::string(what) + " done");
    return true;
}

bool NonVolatileMemory::Store()
{
    return Keep(dictionary_.Words(), "store of the configuration");
}

void NonVolatileMemory::Restore()
{
    dictionary_.CopyRanges(Image(), ranges_);
}

bool NonVolatileMemory::ResetToDefaults()
{
    dictionary_.CopyRanges(defaults_, ranges_);
    return Keep(defaults_, "reset to defaults");
}

std::vector<std::uint16_t> NonVolatileMemory::Image() const
{
    std::lock_guard lock(lock_);
    return image_;
}

NonVolatileMemory::Command NonVolatileMemory::CommandOf(ObjectAddress address, std::span<const std::uint8_t> data) const
{
    const std::uint32_t word = LittleEndianWord(data);
    if (address == storeAddress_ || address == restoreAddress_) {
        if (!nv::IsStorageAreaCode(word))
            return Command::Refused;
        return address == storeAddress_ ? Command::Store : Command::Restore;
    }
    if (address == fileTransferCommandAddress_) {
        if (word == nv::kStoreGuardWord)
            return Command::Store;
        if (word == nv::kRestoreGuardWord)
            return Command::Restore;
    }
    if (address == resetAddress_ && word == nv::kResetGuardWord)
        return Command::Restart;
    return Command::None;
}

StoreResult NonVolatileMemory::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const Command command = CommandOf(address, data);
    if (command == Command::Refused) {
        log_.Write("refused the command word of " + FormatAddress(address) + ": no storage area of this drive");
        return {StoreStatus::Refused, application_error::InvalidParameter};
    }
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done)
        return result;
    if (command == Command::Store) {
        result.busyFor = std::max(result.busyFor, settings_.storeTime);
        if (!Store()) {
            result.status = StoreStatus::Refused;
            result.applicationError = application_error::NonVolatileMemoryFailure;
        }
    } else if (command == Command::Restore) {
        Restore();
    } else if (command == Command::Restart) {
        // A restart starts from what the memory holds.
        Restore();
        startup_.TakeUp();
        log_.Write("reset: restarted from the stored configuration");
    }
    return result;
}

}  // namespace jov::motion::drivesim
