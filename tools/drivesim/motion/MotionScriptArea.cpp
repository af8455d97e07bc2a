/*
 * Puts a byte area behind one object of the dictionary by standing in the chain of object stores
 * and acting just on accesses to that object; others go straight to the next store. A write runs
 * through the next store first, and the words it left in the dictionary are then copied into the
 * area. A read goes the other way: the dictionary's words are filled from the area before the next
 * store answers. Both take the byte offset from another object, so a host sets that one first.
 */
#include "drivesim/motion/MotionScriptArea.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"
#include "drivesim/StorageFlash.h"
#include "drivesim/motion/ObjectValues.h"

#include <algorithm>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kOffsetObject = 106;
constexpr int kBlockObject = cfg::kSeqProgramBlock;
constexpr int kAreaSizeParameter = 19;

}  // namespace

MotionScriptArea::MotionScriptArea(IObjectStore& next, CatalogueDictionary& dictionary, StorageFlash* flash)
    : ObjectStoreDecorator(next), dictionary_(dictionary), flash_(flash)
{
    // The stored bytes are taken at whatever length they have; Area() fits them to the configured
    // size on first use.
    if (flash_ != nullptr) {
        if (auto stored = flash_->Area(StorageFlash::kMotionScriptArea))
            area_ = std::move(*stored);
    }
}

int MotionScriptArea::ObjectOf(ObjectAddress address, bool reading) const
{
    const DictionaryEntry* entry = dictionary_.Layout().Find(address);
    if (entry == nullptr)
        return -1;
    // An address can carry one object for reading and another for writing, so the direction
    // decides which one counts.
    const auto& carried = reading ? entry->read : entry->write;
    return carried ? carried->objectId : -1;
}

std::vector<std::uint8_t>& MotionScriptArea::Area()
{
    const auto size = dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        return DictionaryValue<std::uint32_t>(editor, cfg::kControlBoardConfig, kAreaSizeParameter);
    });
    // Runs on every access: growth appends zeros, while a smaller configured size drops the bytes
    // past the new end.
    area_.resize(size, 0);
    return area_;
}

std::vector<std::uint8_t> MotionScriptArea::Image()
{
    return Area();
}

StoreResult MotionScriptArea::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (ObjectOf(address, true) != kBlockObject)
        return Next().Read(address, value);
    const std::optional<WordRange> window = dictionary_.ObjectWords(kBlockObject);
    const auto offset = dictionary_.WithEditor(
        [](cfg::CacheEditor& editor) { return DictionaryValue<std::uint32_t>(editor, kOffsetObject, 0); });
    const std::vector<std::uint8_t>& area = Area();
    // An offset equal to the size is accepted here and gives a block of zeros.
    if (!window || offset % 2 != 0 || offset > area.size())
        return {StoreStatus::Refused, application_error::InvalidParameter};
    // The window shows the area from the offset; beyond its end it reads zeros.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(window->count), 0);
    // Low byte first. With 10 bytes and offset 8, word 0 comes from bytes 8 and 9 and the rest
    // stay zero.
    for (std::size_t i = 0; i < words.size() && offset + 2 * i + 1 < area.size(); ++i)
        words[i] = static_cast<std::uint16_t>(area[offset + 2 * i] | area[offset + 2 * i + 1] << 8);
    std::vector<std::uint16_t> image = dictionary_.Words();
    std::copy(words.begin(), words.end(), image.begin() + window->offset);
    const WordRange ranges[] = {*window};
    // Must precede the next store's read, which answers from these words.
    dictionary_.CopyRanges(image, ranges);
    return Next().Read(address, value);
}

StoreResult MotionScriptArea::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done || ObjectOf(address, false) != kBlockObject)
        return result;
    const std::optional<WordRange> window = dictionary_.ObjectWords(kBlockObject);
    const auto offset = dictionary_.WithEditor(
        [](cfg::CacheEditor& editor) { return DictionaryValue<std::uint32_t>(editor, kOffsetObject, 0); });
    std::vector<std::uint8_t>& area = Area();
    // Unlike a read, a write at the very end is refused, as no byte could be stored there.
    if (!window || offset % 2 != 0 || offset >= area.size())
        return {StoreStatus::Refused, application_error::InvalidParameter};
    const std::vector<std::uint16_t> words = dictionary_.Words();
    // Changes go into a copy, so the area is replaced only after the flash has kept them.
    std::vector<std::uint8_t> written = area;
    for (int i = 0; i < window->count && offset + 2 * static_cast<std::size_t>(i) + 1 < written.size(); ++i) {
        const std::uint16_t word = words[static_cast<std::size_t>(window->offset + i)];
        written[offset + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word);
        written[offset + 2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    // A block the flash could not keep is refused: the area stays as it was.
    if (flash_ != nullptr && !flash_->Keep(StorageFlash::kMotionScriptArea, written))
        return {StoreStatus::Refused, application_error::NonVolatileMemoryFailure};
    area = std::move(written);
    return result;
}

}  // namespace jov::motion::drivesim
