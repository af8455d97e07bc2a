#include "config/version/VersionDecoding.h"

#include "config/version/ProtocolVersions.h"

#include <array>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace jov::motion::drive::config {

namespace {

constexpr std::array<std::string_view, kOpenUpperBound> kVersionNames{
    "",
    "KALMIR",
    "KALMIR 0.5",
    "KALMIR 0.6",
    "KALMIR 0.7",
    "KALMIR 1.0",
    "KALMIR 1.1.0",
    "KALMIR 1.1.1",
    "KALMIR 1.1.2",
    "KALMIR 1.1.3",
    "KALMIR 1.1.4",
    "KALMIR 1.1.6",
    "KALMIR 1.1.7",
    "KALMIR 1.1.8",
    "",
    "KALMIR 2.0.0",
    "KALMIR 2.0.1",
    "KALMIR 2.0.2",
    "KALMIR 2.0.3",
    "KALMIR 2.0.4",
    "KALMIR 2.0.5",
    "KALMIR 2.0.6",
    "KALMIR 2.1.0",
    "KALMIR 3.0.0",
    "KALMIR 3.1.0",
    "KALMIR 3.1.1",
    "KALMIR 3.2.0",
    "KALMIR 3.2.1",
    "KALMIR 3.3.0",
    "KALMIR 3.4.0",
    "KALMIR 3.4.1",
    "KALMIR 3.4.2",
    "KALMIR 3.5.0",
    "KALMIR 3.6.0",
    "KALMIR 3.6.1",
    "KALMIR 3.6.2",
    "KALMIR 3.7.0",
    "KALMIR 3.8.0",
    "KALMIR 3.8.1",
    "KALMIR 3.8.2",
    "KALMIR 3.8.3",
    "KALMIR 3.8.4",
    "KALMIR 3.8.5",
};

constexpr int kAnyPatch = -1;

struct ProtocolEntry {
    std::uint16_t type;
    int patch;  ///< bits 8-15 of the version word, or kAnyPatch
    int index;
};

// Releases that share a type are told apart by the patch byte; a few types accept any patch.
constexpr ProtocolEntry kProtocolTable[] = {
    {0x0001, kAnyPatch, 1}, {0x0005, 0, 2},  {0x0006, 0, 3},  {0x0007, 0, 4},          {0x0100, kAnyPatch, 5},
    {0x0101, 0, 6},         {0x0101, 1, 7},  {0x0101, 2, 8},  {0x0101, 3, 9},          {0x0101, 4, 10},
    {0x0101, 6, 11},        {0x0101, 7, 12}, {0x0101, 8, 13}, {0x0102, kAnyPatch, 13}, {0x0103, kAnyPatch, 13},
    {0x0200, 0, 15},        {0x0200, 1, 16}, {0x0200, 2, 17}, {0x0200, 3, 18},         {0x0200, 4, 19},
    {0x0200, 5, 20},        {0x0200, 6, 21}, {0x0201, 0, 22}, {0x0300, 0, 23},         {0x0301, 0, 24},
    {0x0301, 1, 25},        {0x0302, 0, 26}, {0x0302, 1, 27}, {0x0303, 0, 28},         {0x0304, 0, 29},
    {0x0304, 1, 30},        {0x0304, 2, 31}, {0x0305, 0, 32}, {0x0306, 0, 33},         {0x0306, 1, 34},
    {0x0306, 2, 35},        {0x0307, 0, 36}, {0x0308, 0, 37}, {0x0308, 1, 38},         {0x0308, 2, 39},
    {0x0308, 3, 40},        {0x0308, 4, 41}, {0x0308, 5, 42},
};

const ProtocolEntry* FindProtocolEntry(std::uint16_t type, int patch)
{
    for (const ProtocolEntry& e : kProtocolTable) {
        if (e.type == type && (e.patch == kAnyPatch || e.patch == patch)) {
            return &e;
        }
    }
    return nullptr;
}

// Early drives report their patch level in a field this program never decoded: the generation
// alone decides whether such a drive is supported.
bool IsEarlyTypeWithPatch(std::uint16_t type, int patch)
{
    return type >= 5 && type <= 7 && patch != 0;
}

std::string Hex4(unsigned value)
{
    std::ostringstream os;
    os << std::hex << std::nouppercase << std::setw(4) << std::setfill('0') << (value & 0xFFFFu);
    return os.str();
}

}  // namespace

std::string_view GetProtocolVersionName(int index) noexcept
{
    if (index < 0 || index >= static_cast<int>(kVersionNames.size())) {
        return {};
    }
    return kVersionNames[static_cast<std::size_t>(index)];
}

bool DecodeBootloaderCommandSet(std::uint16_t id, VersionDescriptor& descriptor, std::string& error)
{
    int index = -1;
    switch (id) {
        case 0x0100: index = 0; break;
        case 0x0101: index = 1; break;
        case 0x0103: index = 2; break;
        case 0x0200: index = 3; break;
        case 0x0201: index = 4; break;
        case 0x0300: index = 5; break;
        default: break;
    }
    if (index < 0) {
        descriptor.index = -1;
        descriptor.name.clear();
        descriptor.major = 0;
        descriptor.minor = 0;
        error = "Unknown Command Set ID (Bootloader): 0x" + Hex4(id);
        return false;
    }
    descriptor.index = index;
    descriptor.major = (id >> 8) & 0xFF;
    descriptor.minor = id & 0x0F;
    return true;
}

bool DecodeProtocolVersion(std::uint16_t type, std::uint16_t versionWord, ProtocolVersionDescriptor& descriptor,
                           std::string& error)
{
    const std::uint16_t effectiveType = (type < 5 || type == 0x1000) ? std::uint16_t{1} : type;
    const int patch = (versionWord >> 8) & 0xFF;
    const ProtocolEntry* entry = FindProtocolEntry(effectiveType, patch);
    if (entry == nullptr && !IsEarlyTypeWithPatch(effectiveType, patch)) {
        descriptor.index = kUnknownProtocolVersion;
        descriptor.name = "Unknown";
        descriptor.major = 0;
        descriptor.minor = 0;
        descriptor.patch = 0;
        error = "Unknown Command Set ID (Main): 0x" + Hex4(type) + Hex4(versionWord);
        return false;
    }
    if (entry != nullptr) {
        descriptor.index = entry->index;
        descriptor.name = std::string(GetProtocolVersionName(entry->index));
    }
    descriptor.major = (effectiveType >> 8) & 0xFF;
    descriptor.minor = effectiveType & 0x0F;
    descriptor.patch = patch;
    return true;
}

bool DecodeProtocolVersion(std::uint32_t packed, ProtocolVersionDescriptor& descriptor, std::string& error)
{
    return DecodeProtocolVersion(static_cast<std::uint16_t>(packed >> 16), static_cast<std::uint16_t>(packed & 0xFFFF),
                                 descriptor, error);
}

bool EncodeProtocolVersion(int index, std::uint16_t& type, std::uint16_t& versionWord)
{
    for (const ProtocolEntry& e : kProtocolTable) {
        if (e.index == index) {
            type = e.type;
            versionWord = static_cast<std::uint16_t>((e.patch == kAnyPatch ? 0 : e.patch) << 8);
            return true;
        }
    }
    return false;
}

bool DecodeInterfaceId(std::uint16_t id, TargetVariantList& driveVariants, std::string& error)
{
    int variant = -1;
    switch (id) {
        case 0:
        case 1:
        case 15: variant = 2; break;
        case 2: variant = 0; break;
        case 3:
        case 4:
        case 5:
        case 6: variant = 3; break;
        case 16: variant = 1; break;
        default: error = "Interface unknown: " + std::to_string(id); return false;
    }
    driveVariants.emplace_back(kTargetInterface, variant);
    return true;
}

void DecodeVersionIds(std::uint16_t bootloaderId, std::uint16_t protocolType, std::uint16_t protocolVersionWord,
                      std::uint16_t interfaceId, VersionDescriptor* bootloader, ProtocolVersionDescriptor& protocol,
                      TargetVariantList& driveVariants)
{
    std::string error;
    const bool ok = (bootloader == nullptr || DecodeBootloaderCommandSet(bootloaderId, *bootloader, error)) &&
                    DecodeProtocolVersion(protocolType, protocolVersionWord, protocol, error) &&
                    DecodeInterfaceId(interfaceId, driveVariants, error);
    if (!ok) {
        throw std::runtime_error(error);
    }
}

}  // namespace jov::motion::drive::config
