#include "plugins/ecatlink/master/SiiReader.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>
#include <thread>

namespace jov::motion::fieldbus::ecatlink {

namespace {

// A sane EEPROM ends its categories long before this many words.
constexpr std::uint32_t kCategoryWalkLimit = 0x4000;
constexpr std::size_t kSyncManagerEntryWords = 4;
// The EEPROM's size word counts KBit of 64 words each.
constexpr std::uint32_t kWordsPerKBit = 64;

std::uint32_t Combine(const std::vector<std::uint16_t>& words, std::size_t at)
{
    return static_cast<std::uint32_t>(words[at]) | (static_cast<std::uint32_t>(words[at + 1]) << 16);
}

}  // namespace

SiiReader::SiiReader(EcatPort& port, std::uint16_t station, const MasterTimings& timings)
    : port_(port), station_(station), timings_(timings)
{}

bool SiiReader::WaitIdle(std::uint16_t& status)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timings_.eepromTimeout;
    for (;;) {
        std::uint8_t raw[2] = {};
        if (port_.Read(Command::FPRD, PhysicalAddress(station_, reg::EepromControl), raw, 2) > 0) {
            status = GetLe16(raw);
            if ((status & eeprom::StatusBusy) == 0)
                return true;
        }
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(timings_.pollInterval);
    }
}

bool SiiReader::ReadPair(std::uint16_t wordAddress, std::uint32_t& pair)
{
    std::uint16_t status = 0;
    if (!WaitIdle(status))
        return false;
    std::uint8_t command[6] = {};
    PutLe16(command, eeprom::CommandRead);
    PutLe32(command + 2, wordAddress);
    if (port_.Write(Command::FPWR, PhysicalAddress(station_, reg::EepromControl), command, sizeof command) <= 0)
        return false;
    if (!WaitIdle(status) || (status & eeprom::StatusErrors) != 0)
        return false;
    std::uint8_t data[4] = {};
    if (port_.Read(Command::FPRD, PhysicalAddress(station_, reg::EepromData), data, sizeof data) <= 0)
        return false;
    pair = GetLe32(data);
    return true;
}

bool SiiReader::ReadWords(std::uint16_t wordAddress, std::size_t count, std::vector<std::uint16_t>& words)
{
    words.clear();
    for (std::size_t read = 0; read < count; read += 2) {
        std::uint32_t pair = 0;
        if (!ReadPair(static_cast<std::uint16_t>(wordAddress + read), pair))
            return false;
        words.push_back(static_cast<std::uint16_t>(pair));
        if (read + 1 < count)
            words.push_back(static_cast<std::uint16_t>(pair >> 16));
    }
    return true;
}

bool SiiReader::ReadInto(EcatSlave& slave)
{
    std::vector<std::uint16_t> words;
    if (!ReadWords(sii::VendorId, sii::MailboxProtocols - sii::VendorId + 1, words))
        return false;
    const auto word = [&](std::uint16_t address) { return words[address - sii::VendorId]; };
    slave.vendorId = Combine(words, sii::VendorId - sii::VendorId);
    slave.productCode = Combine(words, sii::ProductCode - sii::VendorId);
    slave.revision = Combine(words, sii::RevisionNumber - sii::VendorId);
    slave.mailboxOut = {word(sii::MailboxOutStart), word(sii::MailboxOutSize), syncm::ControlMailboxWrite};
    slave.mailboxIn = {word(sii::MailboxInStart), word(sii::MailboxInSize), syncm::ControlMailboxRead};
    slave.mailboxProtocols = word(sii::MailboxProtocols);
    ReadSyncManagerCategory(slave);
    return true;
}

std::uint32_t SiiReader::CategoryEnd()
{
    // A size word that does not even reach the categories is taken as unknown.
    std::vector<std::uint16_t> size;
    if (!ReadWords(sii::EepromSize, 1, size))
        return kCategoryWalkLimit;
    const std::uint32_t words = (std::uint32_t{size[0]} + 1) * kWordsPerKBit;
    return words > sii::FirstCategory ? std::min(words, kCategoryWalkLimit) : kCategoryWalkLimit;
}

void SiiReader::ReadSyncManagerCategory(EcatSlave& slave)
{
    // Each category is its type and size in words, then its words. The walk
    // counts in 32 bits and stops at the end of the EEPROM, so that a size
    // that would take a 16-bit word address round cannot make it go on for ever.
    const std::uint32_t end = CategoryEnd();
    std::vector<std::uint16_t> header;
    std::uint32_t address = sii::FirstCategory;
    while (address + 2 <= end && ReadWords(static_cast<std::uint16_t>(address), 2, header)) {
        const std::uint16_t type = header[0];
        const std::uint32_t size = header[1];
        if (type == sii::CategoryEnd || address + 2 + size > end)
            return;
        if (type == sii::CategorySyncManagers) {
            // Entries 2 and 3 are the output and input sync managers; the rest is not needed.
            std::vector<std::uint16_t> entries;
            const std::size_t needed = 4 * kSyncManagerEntryWords;
            if (size < needed || !ReadWords(static_cast<std::uint16_t>(address + 2), needed, entries))
                return;
            const auto setting = [&](std::size_t entry) {
                const std::size_t at = entry * kSyncManagerEntryWords;
                return SyncManagerSetting{entries[at], 0, static_cast<std::uint8_t>(entries[at + 2] & 0xFF)};
            };
            slave.outputs = setting(2);
            slave.inputs = setting(3);
            slave.hasProcessDataSyncManagers = true;
            return;
        }
        address += 2 + size;
    }
}

}  // namespace jov::motion::fieldbus::ecatlink
