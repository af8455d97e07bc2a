// Writes the CANopen device configuration file of a drive as the configuration catalogue makes it
// for a protocol version: with its fresh values, or with those of a value image.
//
//   dcfexport <protocol index> <out.dcf> [--image FILE] [--interface-id N] [--vendor-id N] [--time SECONDS]

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "drivesim/ValueImageFile.h"
#include "files/dcf/DcfExporter.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <exception>
#include <iostream>

namespace cfg = jov::motion::drive::config;
namespace po = boost::program_options;
using jov::motion::files::dcf::DcfExporter;
using jov::motion::files::dcf::DcfExportSettings;

int main(int argc, char** argv)
{
    po::options_description options("dcfexport <protocol index> <out.dcf> [options]");
    options.add_options()("help", "this text")("image", po::value<std::string>(),
                                               "a value image of the drive's cache (as drivesim --image takes it)")(
        "interface-id", po::value<int>()->default_value(0), "the drive's communication interface id")(
        "vendor-id", po::value<unsigned>()->default_value(0), "the maker's CANopen vendor id")(
        "vendor-name", po::value<std::string>()->default_value("JOV Motion"), "the vendor name")(
        "product-name", po::value<std::string>()->default_value("QOR"), "the creating program's name")(
        "time", po::value<long long>(), "creation time in seconds since 1970 (now when not given)");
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
            std::cerr << "dcfexport: no protocol version " << protocolIndex << "\n";
            return 2;
        }

        cfg::TargetVariantList variants;
        std::string error;
        if (!cfg::DecodeInterfaceId(static_cast<std::uint16_t>(values["interface-id"].as<int>()), variants, error)) {
            std::cerr << "dcfexport: " << error << "\n";
            return 2;
        }
        variants.emplace_back(cfg::kTargetRunMode, cfg::kRunModeApplication);
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = protocolIndex;
        protocol.name = std::string(cfg::GetProtocolVersionName(protocolIndex));
        const cfg::ConfigVersion version(nullptr, cfg::VersionDescriptor{}, protocol, variants, 0,
                                         cfg::ConfigObjectCatalogue::Get().GetPrototypes());
        cfg::ValueCache cache(version);
        if (values.count("image")) {
            const auto words =
                jov::motion::drivesim::ReadValueImage(values["image"].as<std::string>(), cache.GetWordCount());
            std::copy(words.begin(), words.end(), cache.GetWords().begin());
        }
        const cfg::CacheEditor editor(version, cache, nullptr);

        DcfExportSettings settings;
        settings.vendorName = values["vendor-name"].as<std::string>();
        settings.productName = values["product-name"].as<std::string>();
        settings.vendorId = values["vendor-id"].as<unsigned>();
        if (values.count("time"))
            settings.time = static_cast<std::time_t>(values["time"].as<long long>());

        DcfExporter exporter(version, editor, {});
        if (!exporter.Export(values["out"].as<std::string>(), settings, &error)) {
            std::cerr << "dcfexport: " << error << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "dcfexport: " << e.what() << "\n";
        return 2;
    }
}
