/*
 * Writes a text listing of a drive version's configuration objects and parameters, and maps drive
 * versions to golden file names and back. WriteGoldenFile ties the two together: it derives the
 * name from the protocol index and the target variants, then sends the listing to that file. The
 * name parser must stay the inverse of the name builder, so a change to the prefix, suffix or
 * separators has to suit both.
 */
#include "cfgdump/ConfigDump.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ObjectVersion.h"
#include "config/version/ProtocolVersions.h"

#include <charconv>
#include <cxxabi.h>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <typeinfo>

namespace jov::motion::drive::config::dump {

namespace {

constexpr std::string_view kGoldenPrefix = "protocol";
constexpr std::string_view kGoldenSuffix = ".dump";

// Pairs are joined by single spaces, as in "(1,2) (3,4)". An empty list becomes "none", so the
// header line never ends in a blank.
std::string FormatVariants(const TargetVariantList& variants)
{
    std::string text;
    for (const TargetVariant& pair : variants) {
        text +=
            (text.empty() ? "" : " ") + ("(" + std::to_string(pair.target) + "," + std::to_string(pair.variant) + ")");
    }
    return text.empty() ? "none" : text;
}

// The whole text must be one number: "12x", an empty text, a leading space and a value too large
// for int all fail. After a failure value may still have changed, as "12x" stores 12 first, so
// callers should ignore it.
bool ParseInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Splits at the first separator. A second one lands in the variant text and makes it invalid, so
// "3,4,5" fails. The pair is written only on success.
bool ParsePair(std::string_view text, char separator, TargetVariant& pair)
{
    const auto split = text.find(separator);
    int target = 0;
    int variant = 0;
    if (split == std::string_view::npos || !ParseInt(text.substr(0, split), target) ||
        !ParseInt(text.substr(split + 1), variant)) {
        return false;
    }
    pair = TargetVariant(target, variant);
    return true;
}

}  // namespace

std::string ClassName(const ConfigObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it must be released with free and not delete.
    // If demangling fails, the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    constexpr std::string_view kCommonPrefix = "jov::motion::drive::config::";
    if (name.starts_with(kCommonPrefix)) {
        name.erase(0, kCommonPrefix.size());
    }
    return name;
}

void WriteConfigDump(std::ostream& out, const DriveVersion& drive, ObjectCatalogue catalogue)
{
    ProtocolVersionDescriptor protocol;
    protocol.index = drive.protocolIndex;
    protocol.name = std::string(GetProtocolVersionName(drive.protocolIndex));
    const ConfigVersion version(nullptr, VersionDescriptor{}, protocol, drive.variants, 0, catalogue);

    int cacheWords = 0;
    for (const auto& object : version.GetObjects()) {
        cacheWords += object->GetWordCount();
    }
    out << "protocol " << drive.protocolIndex << " \"" << protocol.name << "\", target variants "
        << FormatVariants(drive.variants) << "\n";
    out << version.GetObjects().size() << " objects, " << cacheWords << " cache words\n";

    for (const auto& objectVersion : version.GetObjects()) {
        const ConfigObject& object = objectVersion->GetObject();
        out << "\nobject " << object.GetObjectId() << " " << ClassName(object) << ", index ";
        if (object.GetIndex() >= 0) {
            // Stream flags persist, so decimal and lower case must be restored here or the later
            // numbers would come out in hex. The "0x" is a literal, which keeps its x in lower
            // case.
            out << "0x" << std::hex << std::uppercase << object.GetIndex() << std::dec << std::nouppercase;
        } else if (object.GetIndex() == kSpecialCanOpenIndex) {
            out << "per parameter";
        } else {
            out << "none";
        }
        out << ", access " << static_cast<int>(object.GetAccess()) << (object.IsStored() ? ", stored" : "")
            << (object.IsDataObject() ? ", data" : "") << ", " << objectVersion->GetWordCount() << " words\n";
        for (const ConfigParameter* parameter : objectVersion->GetParameters()) {
            const int id = parameter->GetParameterId();
            // The results of the lookups are not checked; a lookup that leaves its output alone
            // shows up as -1 in the listing.
            int group = -1;
            int offset = -1;
            objectVersion->GetParameterGroup(id, group);
            objectVersion->GetParameterOffset(id, offset);
            out << "  parameter " << id << ": group " << group << ", offset " << offset << ", words "
                << objectVersion->GetParameterWordCount(id) << "\n";
        }
    }
}

bool ParseTargetVariant(std::string_view text, TargetVariant& pair)
{
    return ParsePair(text, ',', pair);
}

// Protocol 12 with the variants (3,4) and (5,6) becomes "protocol12_3.4_5.6.dump". The order of
// the variants is part of the name.
std::string GoldenFileName(const DriveVersion& drive)
{
    std::string name = std::string(kGoldenPrefix) + std::to_string(drive.protocolIndex);
    for (const TargetVariant& pair : drive.variants) {
        name += "_" + std::to_string(pair.target) + "." + std::to_string(pair.variant);
    }
    return name + std::string(kGoldenSuffix);
}

bool ParseGoldenFileName(std::string_view name, DriveVersion& drive)
{
    if (!name.starts_with(kGoldenPrefix) || !name.ends_with(kGoldenSuffix)) {
        return false;
    }
    // Taking the suffix off first keeps its dot from being read as part of the last pair. The
    // prefix contains no dot, so the two cannot overlap.
    name.remove_prefix(kGoldenPrefix.size());
    name.remove_suffix(kGoldenSuffix.size());
    DriveVersion parsed;
    auto split = name.find('_');
    // Without an underscore split is npos, and substr then takes the whole rest as the protocol
    // index. "protocol.dump" leaves an empty text and is refused.
    if (!ParseInt(name.substr(0, split), parsed.protocolIndex)) {
        return false;
    }
    // Each round drops the part already read and its underscore, then parses up to the next one.
    // For "12_3.4_5.6" the rounds see "3.4" and "5.6"; a trailing underscore leaves an empty pair
    // and fails.
    while (split != std::string_view::npos) {
        name.remove_prefix(split + 1);
        split = name.find('_');
        TargetVariant pair(0, 0);
        if (!ParsePair(name.substr(0, split), '.', pair)) {
            return false;
        }
        parsed.variants.push_back(pair);
    }
    // Assigned only after the whole name has been parsed, so a refused name leaves the caller's
    // drive unchanged.
    drive = std::move(parsed);
    return true;
}

bool WriteGoldenFile(const std::filesystem::path& folder, const DriveVersion& drive, ObjectCatalogue catalogue)
{
    // Binary mode keeps line ends as a plain "\n" on each platform, so dumps can be compared byte
    // for byte.
    std::ofstream file(folder / GoldenFileName(drive), std::ios::binary | std::ios::trunc);
    WriteConfigDump(file, drive, catalogue);
    // Closing flushes the buffer, so a late write error is seen by the check that follows. A file
    // that could not be opened also ends up as false.
    file.close();
    return !file.fail();
}

}  // namespace jov::motion::drive::config::dump
