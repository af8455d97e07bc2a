// cfgdump: prints the objects and parameters that a drive of a given protocol version and target
// variants gets from the configuration-object catalogue, with their layout.
//
//   cfgdump <protocol-index> [<target>,<variant> ...]          to standard output
//   cfgdump --golden <folder> <protocol-index> [<target>,<variant> ...]
//                                                              writes <folder>/<golden name>
//   cfgdump --regenerate <folder>                             rewrites every golden dump there
//
// Regenerated goldens must be reviewed (git diff) before they are committed.

#include "cfgdump/ConfigDump.h"
#include "config/objects/ConfigObjectCatalogue.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace dump = jov::motion::drive::config::dump;
using jov::motion::drive::config::ConfigObjectCatalogue;

namespace {

int Usage()
{
    std::cerr << "usage: cfgdump <protocol-index> [<target>,<variant> ...]\n"
                 "       cfgdump --golden <folder> <protocol-index> [<target>,<variant> ...]\n"
                 "       cfgdump --regenerate <folder>\n";
    return 2;
}

bool ParseDrive(const std::vector<std::string_view>& arguments, dump::DriveVersion& drive)
{
    if (arguments.empty()) {
        return false;
    }
    const std::string_view index = arguments[0];
    const auto result = std::from_chars(index.data(), index.data() + index.size(), drive.protocolIndex);
    if (result.ec != std::errc() || result.ptr != index.data() + index.size()) {
        return false;
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        jov::motion::drive::config::TargetVariant pair(0, 0);
        if (!dump::ParseTargetVariant(arguments[i], pair)) {
            return false;
        }
        drive.variants.push_back(pair);
    }
    return true;
}

int Regenerate(const std::filesystem::path& folder)
{
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        dump::DriveVersion drive;
        if (!dump::ParseGoldenFileName(entry.path().filename().string(), drive)) {
            continue;
        }
        if (!dump::WriteGoldenFile(folder, drive, ConfigObjectCatalogue::Get().GetPrototypes())) {
            std::cerr << "cfgdump: cannot write " << entry.path() << "\n";
            return 1;
        }
        ++written;
    }
    std::cerr << "cfgdump: rewrote " << written << " golden dumps in " << folder << "; review them with git diff\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == "--regenerate") {
        return Regenerate(arguments[1]);
    }
    if (arguments.size() >= 3 && arguments[0] == "--golden") {
        const std::filesystem::path folder(arguments[1]);
        dump::DriveVersion drive;
        if (!ParseDrive({arguments.begin() + 2, arguments.end()}, drive)) {
            return Usage();
        }
        if (!dump::WriteGoldenFile(folder, drive, ConfigObjectCatalogue::Get().GetPrototypes())) {
            std::cerr << "cfgdump: cannot write into " << folder << "\n";
            return 1;
        }
        std::cout << (folder / dump::GoldenFileName(drive)).string() << "\n";
        return 0;
    }
    dump::DriveVersion drive;
    if (!ParseDrive(arguments, drive)) {
        return Usage();
    }
    dump::WriteConfigDump(std::cout, drive, ConfigObjectCatalogue::Get().GetPrototypes());
    return 0;
}
