#include "ecatsim/MapCoeDictionary.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>

namespace jov::motion::ecatsim {

namespace abort_code = fieldbus::ecatlink::abort_code;

std::uint32_t MapCoeDictionary::MissingEntryCode(std::uint16_t index) const
{
    const auto anySub = entries_.lower_bound({index, 0});
    return anySub != entries_.end() && anySub->first.first == index ? abort_code::SubIndexDoesNotExist
                                                                    : abort_code::ObjectDoesNotExist;
}

std::uint32_t MapCoeDictionary::Upload(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find({index, subIndex});
    if (found != entries_.end()) {
        data = found->second;
        return 0;
    }
    return MissingEntryCode(index);
}

std::uint32_t MapCoeDictionary::Download(std::uint16_t index, std::uint8_t subIndex,
                                         const std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find({index, subIndex});
    if (found != entries_.end()) {
        found->second = data;
        return 0;
    }
    return MissingEntryCode(index);
}

void MapCoeDictionary::Set(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t> data)
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_[{index, subIndex}] = std::move(data);
}

std::vector<std::uint8_t> MapCoeDictionary::Get(std::uint16_t index, std::uint8_t subIndex) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find({index, subIndex});
    return found != entries_.end() ? found->second : std::vector<std::uint8_t>{};
}

void MapCoeDictionary::DefineProcessData(int outputBytes, int inputBytes)
{
    DefinePdo(fieldbus::ecatlink::pdo::OutputAssignment, 0x1600, 0x7000, outputBytes);
    DefinePdo(fieldbus::ecatlink::pdo::InputAssignment, 0x1A00, 0x6000, inputBytes);
}

void MapCoeDictionary::DefinePdo(std::uint16_t assignment, std::uint16_t firstPdo, std::uint16_t mappedObject,
                                 int bytes)
{
    // 32-bit entries, up to 64 in one PDO; as many PDOs as the size needs.
    constexpr int kBytesPerPdo = 64 * 4;
    std::uint8_t pdos = 0;
    for (int done = 0; done < bytes; done += kBytesPerPdo) {
        const auto pdo = static_cast<std::uint16_t>(firstPdo + pdos);
        std::uint8_t entries = 0;
        for (int left = std::min(bytes - done, kBytesPerPdo); left > 0; left -= 4) {
            const std::uint8_t bits = left >= 4 ? 32 : static_cast<std::uint8_t>(8 * left);
            ++entries;
            // A mapping entry: length in bits, sub-index and index of the mapped object.
            Set(pdo, entries,
                {bits, entries, static_cast<std::uint8_t>(mappedObject + pdos),
                 static_cast<std::uint8_t>((mappedObject + pdos) >> 8)});
        }
        Set(pdo, 0, {entries});
        ++pdos;
        Set(assignment, pdos, {static_cast<std::uint8_t>(pdo), static_cast<std::uint8_t>(pdo >> 8)});
    }
    Set(assignment, 0, {pdos});
}

}  // namespace jov::motion::ecatsim
