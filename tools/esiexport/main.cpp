// Writes the EtherCAT slave information file of a drive as the configuration catalogue makes it
// for a protocol version: every PDO whose mapping the drive has carries its default mapping,
// unless --rx/--tx give a mapping of their own. The drive is an EtherCAT drive unless
// --interface-id names another interface; one without process-data objects is refused, since its
// description would map nothing. The template is read from beside the program unless --template
// names another.
//
//   esiexport <protocol index> <out.xml> [--rx N=ID,ID,...]... [--tx N=ID,...]... [--vendor-id N]
//             [--interface-id N] [--template FILE]

#include "config/cache/ConfigVersion.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/MappableObjectList.h"
#include "config/objects/ProcessDataConfig.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "files/esi/EsiExporter.h"
#include "model/protocol/Protocol.h"
#include "transfer/protocol/ProcessDataTransfer.h"

#include <boost/program_options.hpp>

#include <exception>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cfg = jov::motion::drive::config;
namespace model = jov::motion::drive::model;
namespace po = boost::program_options;
using jov::motion::drive::transfer::protocol::ProcessDataTransfer;
using jov::motion::files::esi::EsiExporter;
using jov::motion::files::esi::EsiExportSettings;

namespace {

constexpr int kPdoCount = 32;

// "N=ID,ID,..." gives PDO N the objects with those mappable-object ids, in that order.
void ApplyMapping(model::ProcessDataSet& set, int direction, const std::string& text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        throw std::invalid_argument("a mapping reads N=ID,ID,...: " + text);
    const int number = std::stoi(text.substr(0, equals));
    if (number < 1 || number > kPdoCount)
        throw std::invalid_argument("no PDO " + std::to_string(number));
    std::vector<std::int32_t> ids;
    std::istringstream list(text.substr(equals + 1));
    for (std::string id; std::getline(list, id, ',');)
        if (!id.empty())
            ids.push_back(std::stoi(id));
    set.GetPdo(direction, number)->GetMappedObjects() = ids;
}

}  // namespace

int main(int argc, char** argv)
{
    po::options_description options("esiexport <protocol index> <out.xml> [options]");
    options.add_options()("help", "this text")("rx", po::value<std::vector<std::string>>(),
                                               "receive PDO N maps these object ids: N=ID,ID,...")(
        "tx", po::value<std::vector<std::string>>(), "transmit PDO N maps these object ids: N=ID,ID,...")(
        "interface-id", po::value<int>()->default_value(model::NetworkType::EtherCAT),
        "the drive's communication interface id (3 EtherCAT)")("vendor-id", po::value<unsigned>()->default_value(0),
                                                               "the maker's EtherCAT vendor id")(
        "template", po::value<std::string>(), "the description template (the one beside the program when not given)");
    po::options_description hidden;
    hidden.add_options()("protocol", po::value<int>())("out", po::value<std::string>());
    po::positional_options_description positional;
    positional.add("protocol", 1).add("out", 1);
    po::options_description all;
    all.add(options).add(hidden);

    try {
        po::variables_map values;
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), values);
        po::notify(values);
        if (values.count("help") || !values.count("protocol") || !values.count("out")) {
            std::cout << options << "\n";
            return values.count("help") ? 0 : 2;
        }
        const int protocolIndex = values["protocol"].as<int>();
        if (cfg::GetProtocolVersionName(protocolIndex).empty()) {
            std::cerr << "esiexport: no protocol version " << protocolIndex << "\n";
            return 2;
        }

        cfg::TargetVariantList variants;
        std::string error;
        if (!cfg::DecodeInterfaceId(static_cast<std::uint16_t>(values["interface-id"].as<int>()), variants, error)) {
            std::cerr << "esiexport: " << error << "\n";
            return 2;
        }
        variants.emplace_back(cfg::kTargetRunMode, cfg::kRunModeApplication);
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = protocolIndex;
        protocol.name = std::string(cfg::GetProtocolVersionName(protocolIndex));
        const cfg::ConfigVersion version(nullptr, cfg::VersionDescriptor{}, protocol, variants, 0,
                                         cfg::ConfigObjectCatalogue::Get().GetPrototypes());

        model::ProcessDataSet pdos;
        pdos.SetNetworkType(model::NetworkType::EtherCAT);
        int mappingObjects = 0;
        for (int direction : {0, 1})
            for (int number = 1; number <= kPdoCount; ++number)
                if (version.FindObjectVersion(cfg::protocol::ProcessDataObjectId(direction, number)) != nullptr) {
                    ++mappingObjects;
                    if (auto mapping = ProcessDataTransfer::DefaultMapping(direction, number); !mapping.empty())
                        pdos.GetPdo(direction, number)->GetMappedObjects() = mapping;
                }
        if (mappingObjects == 0) {
            std::cerr << "esiexport: a drive of interface id " << values["interface-id"].as<int>()
                      << " has no process-data objects, so its description would map nothing (--interface-id "
                      << model::NetworkType::EtherCAT << " is an EtherCAT drive)\n";
            return 2;
        }
        for (const char* option : {"rx", "tx"})
            if (values.count(option))
                for (const std::string& text : values[option].as<std::vector<std::string>>())
                    ApplyMapping(pdos, option[0] == 'r' ? 0 : 1, text);

        EsiExportSettings settings;
        settings.vendorId = values["vendor-id"].as<unsigned>();
        const EsiExporter exporter(version, cfg::protocol::MappableObjectList::Instance(), settings);
        const std::string templatePath =
            values.count("template") ? values["template"].as<std::string>() : EsiExporter::TemplateBesideProgram();
        try {
            exporter.Export(templatePath, values["out"].as<std::string>(), &pdos);
        } catch (const std::runtime_error& e) {
            std::cerr << "esiexport: " << e.what() << "\n";
            return 1;
        }
        for (int direction : {0, 1}) {
            int mapped = 0;
            int entries = 0;
            for (const auto& pdo : pdos.GetPdos()) {
                if (pdo->GetDirection() == direction && !pdo->GetMappedObjects().empty()) {
                    ++mapped;
                    entries += static_cast<int>(pdo->GetMappedObjects().size());
                }
            }
            std::cout << (direction == 0 ? "receive" : "transmit") << " PDOs mapped: " << mapped
                      << ", entries: " << entries << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "esiexport: " << e.what() << "\n";
        return 2;
    }
}
