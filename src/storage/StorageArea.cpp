#include "storage/StorageArea.h"

#include "storage/Crc16.h"

#include <algorithm>
#include <stdexcept>

namespace jov::persist::storagearea {
namespace {

/// Counts the bytes the records take in an image.
class AreaSizer : public RecordWorker {
public:
    void Visit(const Record& record) override
    {
        if (!record.items.empty()) {
            size_ += RecordStore::kHeaderSize + record.dataSize;
        }
    }
    std::size_t Size() const { return size_; }

private:
    std::size_t size_ = 0;
};

/// Writes the records into an image through a moving cursor.
class AreaFiller : public RecordWorker {
public:
    AreaFiller(std::uint8_t* buffer, std::size_t length) : cursor_(buffer), end_(buffer + length) {}

    void Visit(const Record& record) override
    {
        if (record.items.empty()) {
            return;
        }
        std::uint8_t* header = Take(RecordStore::kHeaderSize);
        header[0] = static_cast<std::uint8_t>(record.recordClass);
        PutBigEndian(header + 1, record.id, 2);
        header[3] = record.tag;
        PutBigEndian(header + 4, record.key, 4);
        std::uint32_t dataLength = 0;
        for (const RecordItem& item : record.items) {
            PutBigEndian(Take(2), static_cast<std::uint32_t>(item.size()), 2);
            std::copy(item.begin(), item.end(), Take(item.size()));
            dataLength += static_cast<std::uint32_t>(item.size()) + 2;
        }
        PutBigEndian(header + 8, dataLength, 4);
    }

private:
    std::uint8_t* Take(std::size_t count)
    {
        if (static_cast<std::size_t>(end_ - cursor_) < count) {
            throw std::logic_error("storage area image smaller than its records");
        }
        std::uint8_t* at = cursor_;
        cursor_ += count;
        return at;
    }

    static void PutBigEndian(std::uint8_t* at, std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            at[i] = static_cast<std::uint8_t>(value);
            value >>= 8;
        }
    }

    std::uint8_t* cursor_;
    std::uint8_t* end_;
};

}  // namespace

void StorageArea::SetType(int type)
{
    type_ = type;
    if (type >= 0 && type <= 3) {
        granularity_ = 1 << type;
    }
}

void StorageArea::AddConsumer(StorageAreaConsumer* consumer)
{
    if (consumer == nullptr || std::find(consumers_.begin(), consumers_.end(), consumer) != consumers_.end()) {
        return;
    }
    consumers_.push_back(consumer);
    consumer->OnLoad(records_);
}

void StorageArea::RemoveConsumer(StorageAreaConsumer* consumer)
{
    consumers_.erase(std::remove(consumers_.begin(), consumers_.end(), consumer), consumers_.end());
}

bool StorageArea::IsModified() const
{
    return std::any_of(consumers_.begin(), consumers_.end(),
                       [](const StorageAreaConsumer* c) { return c->IsModified(); });
}

std::size_t StorageArea::CrcSpace() const
{
    return granularity_ <= 2 ? 2 : static_cast<std::size_t>(granularity_);
}

bool StorageArea::Pack()
{
    for (StorageAreaConsumer* consumer : consumers_) {
        consumer->OnStore(records_);
    }
    AreaSizer sizer;
    records_.Visit(sizer);
    const std::size_t granularity = static_cast<std::size_t>(granularity_);
    const std::size_t dataLength = (sizer.Size() + granularity - 1) / granularity * granularity;
    std::vector<std::uint8_t> image(dataLength + CrcSpace(), 0);
    AreaFiller filler(image.data(), dataLength);
    records_.Visit(filler);
    const std::uint16_t crc = Crc16(image.data(), dataLength);
    image[image.size() - 2] = static_cast<std::uint8_t>(crc);
    image[image.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
    image_ = std::move(image);
    return true;
}

bool StorageArea::Load(const std::uint8_t* image, std::size_t length)
{
    if (image == nullptr || length <= 1 || length < CrcSpace()) {
        return false;
    }
    const std::size_t dataLength = length - CrcSpace();
    const std::uint16_t stored = static_cast<std::uint16_t>(image[length - 2] | image[length - 1] << 8);
    if (Crc16(image, dataLength) != stored) {
        return false;
    }
    if (!records_.Parse(image, dataLength)) {
        return false;
    }
    for (StorageAreaConsumer* consumer : consumers_) {
        consumer->OnLoad(records_);
    }
    return true;
}

}  // namespace jov::persist::storagearea
