// templategen: writes the project-template list that File > New Project offers, from projects of
// the drives this program can make without hardware. For each network the simulated drive plays
// and each protocol version asked for, a simulated drive is served on UDP, the drive controller
// connects, uploads everything and saves a project, and the project's sections and keys become one
// template: the network is the family, the drive's protocol version the model. Keys every model
// of a family holds with the same value go into the family's "Common" object, which the template
// loader applies first.
//
//   templategen <out.json> [--protocol INDEX]... [--network NAME]...
//
// Without --protocol: the newest version of each protocol generation. Without --network: every
// network of the list below.

#include "config/version/ProtocolVersions.h"
#include "files/IniDocument.h"
#include "simproject/SimulatedDriveProject.h"

// The JSON writer of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/program_options.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace po = boost::program_options;
namespace fs = std::filesystem;
using boost::property_tree::ptree;
using namespace jov::motion;

constexpr std::string_view kCommon = "Common";

// The networks the simulated drive plays, by the interface id it reports.
struct NetworkFamily {
    const char* name;
    std::uint16_t interfaceId;
};
constexpr std::array<NetworkFamily, 4> kFamilies{{
    {"USB", 0},
    {"Serial", 1},
    {"CANopen", 2},
    {"EtherCAT", 3},
}};

// Sections, keys and values in the project's order.
using Project = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

std::optional<Project> SaveProject(const NetworkFamily& family, int protocolIndex, const fs::path& file)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.identity.interfaceId = family.interfaceId;
    if (!tools::SaveSimulatedDriveProject(settings, file))
        return std::nullopt;

    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    persist::IniDocument document;
    persist::IniReadError error;
    if (!document.Read(std::move(text).str(), error))
        return std::nullopt;
    Project project;
    document.ForEachSection([&](std::string_view section) {
        auto& keys = project.emplace_back(std::string(section), std::vector<std::pair<std::string, std::string>>{});
        document.ForEachKey(section, [&](std::string_view key, std::string_view value) {
            keys.second.emplace_back(std::string(key), std::string(value));
        });
    });
    return project;
}

// A child addressed by its name alone: section and key names may hold dots.
ptree& Child(ptree& parent, const std::string& name)
{
    const auto found = parent.find(name);
    if (found != parent.not_found())
        return found->second;
    return parent.push_back({name, ptree()})->second;
}

// One family: the keys all its models share with equal values under "Common", the rest under
// each model.
ptree FamilyTree(const std::vector<std::pair<std::string, Project>>& models)
{
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> shared;
    std::map<std::pair<std::string, std::string>, int> holders;
    for (const auto& [model, project] : models) {
        for (const auto& [section, keys] : project) {
            for (const auto& [key, value] : keys) {
                auto [entry, added] = shared.try_emplace({section, key}, value);
                if (!added && entry->second != value)
                    entry->second.reset();
                ++holders[{section, key}];
            }
        }
    }
    const auto isCommon = [&](const std::string& section, const std::string& key) {
        const auto found = shared.find({section, key});
        return models.size() > 1 && found->second.has_value() &&
               holders[{section, key}] == static_cast<int>(models.size());
    };
    ptree family;
    ptree& common = Child(family, std::string(kCommon));
    for (const auto& [model, project] : models) {
        ptree& own = Child(family, model);
        for (const auto& [section, keys] : project) {
            for (const auto& [key, value] : keys) {
                ptree& target = isCommon(section, key) ? common : own;
                ptree& keysOf = Child(target, section);
                if (keysOf.find(key) == keysOf.not_found())
                    keysOf.push_back({key, ptree(value)});
            }
        }
    }
    if (common.empty())
        family.erase(std::string(kCommon));
    return family;
}

// The newest protocol version of each generation (the first digit of its version name).
std::vector<int> NewestOfEachGeneration()
{
    std::map<char, int> newest;
    for (int index = drive::config::kFirstProtocolVersion; index <= drive::config::kLastProtocolVersion; ++index) {
        const std::string_view name = drive::config::GetProtocolVersionName(index);
        const auto space = name.find(' ');
        if (space != std::string_view::npos && space + 1 < name.size())
            newest[name[space + 1]] = index;
    }
    std::vector<int> indexes;
    for (const auto& [generation, index] : newest)
        indexes.push_back(index);
    return indexes;
}

}  // namespace

int main(int argc, char** argv)
{
    po::options_description options("templategen <out.json> [options]");
    options.add_options()("help", "this text")(
        "protocol", po::value<std::vector<int>>(),
        "a protocol-version index the templates are made for (repeatable; default: the newest of each generation)")(
        "network", po::value<std::vector<std::string>>(),
        "a network the templates are made for: USB, Serial, CANopen or EtherCAT (repeatable; default: all)")(
        "out", po::value<std::string>(), "the template list to write");
    po::positional_options_description positional;
    positional.add("out", 1);
    po::variables_map values;
    try {
        po::store(po::command_line_parser(argc, argv).options(options).positional(positional).run(), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "templategen: " << error.what() << '\n' << options;
        return 2;
    }
    if (values.count("help") != 0 || values.count("out") == 0) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }
    const std::vector<int> protocols =
        values.count("protocol") != 0 ? values["protocol"].as<std::vector<int>>() : NewestOfEachGeneration();
    std::vector<NetworkFamily> families;
    if (values.count("network") == 0) {
        families.assign(kFamilies.begin(), kFamilies.end());
    } else {
        for (const std::string& name : values["network"].as<std::vector<std::string>>()) {
            const auto* found = std::find_if(kFamilies.begin(), kFamilies.end(),
                                             [&](const NetworkFamily& family) { return name == family.name; });
            if (found == kFamilies.end()) {
                std::cerr << "templategen: unknown network \"" << name << "\"\n";
                return 2;
            }
            families.push_back(*found);
        }
    }

    const fs::path scratch = fs::temp_directory_path() / ("templategen-" + std::to_string(::getpid()) + ".qxf");
    ptree list;
    for (const NetworkFamily& family : families) {
        std::vector<std::pair<std::string, Project>> models;
        for (int protocol : protocols) {
            const std::string model(drive::config::GetProtocolVersionName(protocol));
            if (model.empty()) {
                std::cerr << "templategen: no protocol version has the index " << protocol << '\n';
                return 2;
            }
            std::optional<Project> project = SaveProject(family, protocol, scratch);
            fs::remove(scratch);
            if (!project) {
                std::cerr << "templategen: no project of " << family.name << " " << model << '\n';
                return 1;
            }
            std::cout << family.name << ", " << model << ": " << project->size() << " sections\n";
            models.emplace_back(model, std::move(*project));
        }
        list.push_back({family.name, FamilyTree(models)});
    }
    std::ofstream out(values["out"].as<std::string>(), std::ios::binary);
    boost::property_tree::write_json(out, list);
    out.flush();
    if (!out) {
        std::cerr << "templategen: cannot write " << values["out"].as<std::string>() << '\n';
        return 1;
    }
    return 0;
}
