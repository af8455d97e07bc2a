#include "storage/StorageAreaRegistry.h"

#include "comm/IDataRequester.h"
#include "comm/IStorageTransfer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace jov::persist::storagearea {
namespace {

constexpr int kArea = 0;
constexpr std::size_t kLengthBytes = 4;
// Records of area 0 are aligned to 2 bytes.
constexpr int kTwoByteGranularity = 1;
// An area of no record holds only its 2-byte check word (what an empty record set packs to).
constexpr int kCheckWordBytes = 2;

struct DriveEntry {
    std::unique_ptr<StorageArea> area;
    std::unique_ptr<StorageAreaReader> reader;
};

struct Registry {
    std::mutex lock;
    std::map<motion::drive::IDataRequester*, DriveEntry> drives;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

DriveEntry& EntryOf(Registry& registry, motion::drive::IDataRequester* drive)
{
    DriveEntry& entry = registry.drives[drive];
    if (entry.area == nullptr)
        entry.area = std::make_unique<StorageArea>();
    return entry;
}

}  // namespace

bool StorageAreaReader::Read()
{
    motion::drive::IStorageTransfer* transfer = drive_ != nullptr ? drive_->GetStorageTransfer() : nullptr;
    if (transfer == nullptr || area_ == nullptr)
        return false;
    area_->SetType(kTwoByteGranularity);
    const int stored = transfer->GetStorageAreaDataSize(kArea);
    if (stored <= 0)
        return false;
    // Rounded up to the records' alignment, never beyond the area.
    std::size_t length = (static_cast<std::size_t>(stored) + 1) / 2 * 2;
    const int capacity = transfer->GetStorageAreaSize(kArea);
    if (capacity > 0 && length + kLengthBytes > static_cast<std::size_t>(capacity))
        length = static_cast<std::size_t>(stored);
    std::vector<std::uint8_t> bytes(length + kLengthBytes);
    if (!transfer->ReadStorageArea(kArea, bytes.data(), bytes.size()))
        return false;
    if (!area_->Load(bytes.data() + kLengthBytes, length))
        return false;
    hasRead_ = true;
    return true;
}

bool StorageAreaReader::Write()
{
    motion::drive::IStorageTransfer* transfer = drive_ != nullptr ? drive_->GetStorageTransfer() : nullptr;
    if (transfer == nullptr || area_ == nullptr)
        return false;
    const int capacity = transfer->GetStorageAreaSize(kArea);
    if (capacity <= 0)
        return false;
    // Records on the drive that were never read would be lost; an area that holds no record (never
    // written, or written with none: its check word only) loses nothing.
    if (!hasRead_ && !hasWritten_ && transfer->GetStorageAreaDataSize(kArea) > kCheckWordBytes)
        return false;
    if (!area_->Pack())
        return false;
    const std::vector<std::uint8_t>& image = area_->Image();
    if (image.size() > static_cast<std::size_t>(capacity))
        return false;
    std::vector<std::uint8_t> bytes(kLengthBytes + image.size());
    const auto length = static_cast<std::uint32_t>(image.size());
    for (std::size_t n = 0; n < kLengthBytes; ++n)
        bytes[n] = static_cast<std::uint8_t>(length >> (8 * n));
    std::copy(image.begin(), image.end(), bytes.begin() + kLengthBytes);
    if (!transfer->WriteStorageArea(kArea, bytes.data(), bytes.size()))
        return false;
    hasWritten_ = true;
    return true;
}

StorageArea& StorageAreaRegistry::GetArea(motion::drive::IDataRequester* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return *EntryOf(registry, drive).area;
}

StorageAreaReader& StorageAreaRegistry::GetReader(motion::drive::IDataRequester* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    DriveEntry& entry = EntryOf(registry, drive);
    if (entry.reader == nullptr) {
        entry.reader = std::make_unique<StorageAreaReader>(drive);
        entry.reader->Bind(entry.area.get());
    }
    // Once the host has read or written the area, its copy is the current one: reading the drive
    // again would replace records changed since.
    if (!entry.reader->HasRead() && !entry.reader->HasWritten())
        entry.reader->Read();
    return *entry.reader;
}

StorageAreaReader* StorageAreaRegistry::FindReader(motion::drive::IDataRequester* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.drives.find(drive);
    return found != registry.drives.end() ? found->second.reader.get() : nullptr;
}

void StorageAreaRegistry::Remove(motion::drive::IDataRequester* drive)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    if (drive == nullptr)
        registry.drives.clear();
    else
        registry.drives.erase(drive);
}

}  // namespace jov::persist::storagearea
