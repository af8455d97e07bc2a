#include "control/project/ProjectDriveVersion.h"

#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "files/IniDocument.h"
#include "files/ProjectFileNames.h"

#include <array>
#include <charconv>
#include <sstream>
#include <stdexcept>
#include <string>

namespace jov::motion::host {
namespace {

namespace cfg = drive::config;
namespace names = persist::project_names;

// Schema-1 files carry no capability word; their drives all had this one.
constexpr std::uint64_t kLegacyCapabilityWord = 185;

// Four numbers separated by blanks; one that does not parse counts as 0.
std::array<std::uint64_t, 4> ParseNumbers(std::string_view text, bool hexadecimal)
{
    std::array<std::uint64_t, 4> numbers{};
    std::istringstream tokens{std::string(text)};
    std::string token;
    for (std::uint64_t& number : numbers) {
        if (!(tokens >> token))
            break;
        const char* first = token.data();
        const char* last = first + token.size();
        if (hexadecimal && token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
            first += 2;
        const auto [end, error] = std::from_chars(first, last, number, hexadecimal ? 16 : 10);
        if (error != std::errc{} || end != last)
            number = 0;
    }
    return numbers;
}

}  // namespace

DriveVersionInfo ReadProjectDriveVersion(const persist::IniDocument& document, int schema,
                                         std::uint16_t hardwareVersion, std::uint32_t hardwareOptions)
{
    const auto text = document.Find(names::kDriveConfigurationSection, names::kConfigVersionKey);
    if (!text)
        throw std::runtime_error(std::string("Project file has no ") + names::kConfigVersionKey);

    const bool modern = schema >= 2;
    const auto numbers = ParseNumbers(*text, modern);
    DriveVersionInfo info;
    info.hardwareVersion = hardwareVersion;
    info.hardwareOptions = hardwareOptions;
    std::uint16_t protocolId = 0;
    std::uint16_t revision = 0;
    std::uint16_t interfaceId = 0;
    if (modern) {
        protocolId = static_cast<std::uint16_t>((numbers[1] >> 16) & 0xFFFF);
        revision = static_cast<std::uint16_t>(numbers[1] & 0xFFFF);
        interfaceId = static_cast<std::uint16_t>((numbers[2] >> 16) & 0xFFFF);
        info.capabilityWord = numbers[3];
    } else {
        protocolId = static_cast<std::uint16_t>(numbers[0] & 0xFFFF);
        interfaceId = static_cast<std::uint16_t>(numbers[2] & 0xFFFF);
        info.capabilityWord = kLegacyCapabilityWord;
    }
    cfg::DecodeVersionIds(0, protocolId, revision, interfaceId, nullptr, info.protocol, info.targetVariants);
    cfg::AddHardwareVariants(hardwareVersion, hardwareOptions, info.protocol.index, info.targetVariants);
    return info;
}

}  // namespace jov::motion::host
