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
#include "model/protocol/ProcessData.h"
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
#include <set>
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
using Keys = std::vector<std::pair<std::string, std::string>>;
using Project = std::vector<std::pair<std::string, Keys>>;

// The feedback kinds the dialog offers beside the incremental encoder, by the template group the
// loader applies for each and the serial encoder the simulated drive then has.
struct FeedbackGroup {
    const char* name;
    int serialEncoder;
};
constexpr std::array<FeedbackGroup, 4> kFeedbackGroups{{{"BISS", 1}, {"EN22", 2}, {"TAMAGAWA", 3}, {"SSI", 4}}};
// The group applied whatever the kind: the incremental drive's own values of the keys a kind sets.
constexpr std::string_view kIncrementalGroup = "INCR";

// One model: its sections, then the feedback groups in the order the loader applies them (the
// incremental group first, so that a kind's group wins).
struct ModelTemplate {
    Project sections;
    std::vector<std::pair<std::string, Project>> groups;
};

// A CANopen drive's PDOs as "Load Defaults" of the PDO views leaves them: each with the default
// COB-ID of its number and the drive's node id (a node id of 0 is none: node 1), switched off
// (bit 31) and, for a transmit PDO, without remote requests (bit 30); event-driven. The factory's
// identifiers are the lowest the drive's check takes, one transmit-PDO address for all.
void LoadDefaultPdoCommunication(Project& project)
{
    namespace protocol = drive::model::protocol;
    constexpr std::uint32_t kNotValid = 0x80000000u;
    constexpr std::uint32_t kNoRemoteRequest = 0x40000000u;
    constexpr std::string_view kEventDriven = "255";
    std::uint32_t node = 1;
    for (const auto& [section, keys] : project) {
        for (const auto& [key, value] : keys) {
            if (section == "CanOpen Mode Of Operation" && key == "Node_Address")
                node = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::stoul(value)), 1, 127);
        }
    }
    for (auto& [section, keys] : project) {
        for (auto& [key, value] : keys) {
            for (const int direction : {0, 1}) {
                const std::string prefix = direction == 0 ? "Rpdo " : "Tpdo ";
                const std::string typePrefix = direction == 0 ? "RPdo_" : "TPdo_";
                int number = 0;
                if (section == "CanOpen Commands" && key.starts_with(prefix)) {
                    number = std::stoi(key.substr(prefix.size()));
                    const std::uint16_t base = protocol::DefaultCobIdBase(direction, number);
                    if (base != 0)
                        value = std::to_string((base + node) | kNotValid | (direction == 1 ? kNoRemoteRequest : 0));
                } else if (key.starts_with(typePrefix) && key.ends_with("_Transmission_Type")) {
                    number = std::stoi(key.substr(typePrefix.size()));
                    if (protocol::DefaultCobIdBase(direction, number) != 0)
                        value = kEventDriven;
                }
            }
        }
    }
}

std::optional<Project> SaveProject(const NetworkFamily& family, int protocolIndex, int serialEncoder,
                                   const fs::path& file)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.identity.interfaceId = family.interfaceId;
    drivesim::SimulationSettings motor = drivesim::ShippedMotor();
    motor.hardware.serialEncoder = serialEncoder;
    if (!tools::SaveSimulatedDriveProject(settings, motor, file))
        return std::nullopt;

    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    persist::IniDocument document;
    persist::IniReadError error;
    if (!document.Read(std::move(text).str(), error))
        return std::nullopt;
    Project project;
    document.ForEachSection([&](std::string_view section) {
        auto& keys = project.emplace_back(std::string(section), Keys{});
        document.ForEachKey(section, [&](std::string_view key, std::string_view value) {
            keys.second.emplace_back(std::string(key), std::string(value));
        });
    });
    if (std::string_view(family.name) == "CANopen")
        LoadDefaultPdoCommunication(project);
    return project;
}

Keys& SectionOf(Project& project, const std::string& section)
{
    for (auto& [name, keys] : project) {
        if (name == section)
            return keys;
    }
    return project.emplace_back(section, Keys{}).second;
}

// The keys of `other` that `base` lacks or holds with another value.
Project Differences(const Project& base, const Project& other)
{
    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const auto& [section, keys] : base) {
        for (const auto& [key, value] : keys)
            values.emplace(std::pair{section, key}, value);
    }
    Project differences;
    for (const auto& [section, keys] : other) {
        for (const auto& [key, value] : keys) {
            const auto found = values.find({section, key});
            if (found == values.end() || found->second != value)
                SectionOf(differences, section).emplace_back(key, value);
        }
    }
    return differences;
}

// What a drive whose serial encoder replaced the incremental one also differs by, and a feedback
// group leaves as the model has it: its capability word, the loops' feedback and commutation
// sources and its incremental encoder's records. A template's drive keeps the incremental encoder
// as the feedback of its loops ("Incremental, BiSS"), and the group sets up its serial encoder.
bool KeptFromTheModel(const std::string& section)
{
    return section == "Drive Configuration Parameters" || section == "Control Loops Configuration Section" ||
           section.starts_with("Incremental Feedback");
}

// The drive with the incremental encoder is the model; each serial encoder's drive gives the group
// of its kind (what its serial encoder's records differ by), and the model's own values of those
// keys go into the incremental group.
std::optional<ModelTemplate> SaveModel(const NetworkFamily& family, int protocolIndex, const fs::path& file)
{
    std::optional<Project> incremental = SaveProject(family, protocolIndex, 0, file);
    fs::remove(file);
    if (!incremental)
        return std::nullopt;

    ModelTemplate model;
    std::set<std::pair<std::string, std::string>> specific;
    for (const FeedbackGroup& group : kFeedbackGroups) {
        std::optional<Project> serial = SaveProject(family, protocolIndex, group.serialEncoder, file);
        fs::remove(file);
        if (!serial)
            return std::nullopt;
        Project differences = Differences(*incremental, *serial);
        std::erase_if(differences, [](const auto& section) { return KeptFromTheModel(section.first); });
        for (const auto& [section, keys] : differences) {
            for (const auto& [key, value] : keys)
                specific.emplace(section, key);
        }
        if (!differences.empty())
            model.groups.emplace_back(group.name, std::move(differences));
    }
    Project own;
    for (const auto& [section, keys] : *incremental) {
        for (const auto& [key, value] : keys) {
            Project& target = specific.contains({section, key}) ? own : model.sections;
            SectionOf(target, section).emplace_back(key, value);
        }
    }
    if (!own.empty())
        model.groups.emplace(model.groups.begin(), std::string(kIncrementalGroup), std::move(own));
    return model;
}

// A child addressed by its name alone: section and key names may hold dots.
ptree& Child(ptree& parent, const std::string& name)
{
    const auto found = parent.find(name);
    if (found != parent.not_found())
        return found->second;
    return parent.push_back({name, ptree()})->second;
}

void AddSections(ptree& target, const Project& project)
{
    for (const auto& [section, keys] : project) {
        ptree& keysOf = Child(target, section);
        for (const auto& [key, value] : keys) {
            if (keysOf.find(key) == keysOf.not_found())
                keysOf.push_back({key, ptree(value)});
        }
    }
}

// One family: the section keys all its models share with equal values under "Common", the rest
// under each model, followed by the model's feedback groups.
ptree FamilyTree(const std::vector<std::pair<std::string, ModelTemplate>>& models)
{
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> shared;
    std::map<std::pair<std::string, std::string>, int> holders;
    for (const auto& [model, project] : models) {
        for (const auto& [section, keys] : project.sections) {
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
        for (const auto& [section, keys] : project.sections) {
            for (const auto& [key, value] : keys) {
                ptree& target = isCommon(section, key) ? common : own;
                ptree& keysOf = Child(target, section);
                if (keysOf.find(key) == keysOf.not_found())
                    keysOf.push_back({key, ptree(value)});
            }
        }
        for (const auto& [group, sections] : project.groups)
            AddSections(Child(own, group), sections);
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
        std::vector<std::pair<std::string, ModelTemplate>> models;
        for (int protocol : protocols) {
            const std::string model(drive::config::GetProtocolVersionName(protocol));
            if (model.empty()) {
                std::cerr << "templategen: no protocol version has the index " << protocol << '\n';
                return 2;
            }
            std::optional<ModelTemplate> project = SaveModel(family, protocol, scratch);
            if (!project) {
                std::cerr << "templategen: no project of " << family.name << " " << model << '\n';
                return 1;
            }
            std::cout << family.name << ", " << model << ": " << project->sections.size() << " sections, "
                      << project->groups.size() << " feedback groups\n";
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
