// Feeds arbitrary bytes to the EtherCAT description export as its template, with a drive that maps
// objects in both directions. Beyond what the sanitizers catch, it checks that a refused template
// says why, and that an accepted one gives a document that parses again with one root and the
// drive's entries under RxPdo and TxPdo.

#include "files/esi/EsiExporter.h"

#include "config/cache/ConfigVersion.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/MappableObjectList.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "config/version/VersionDecoding.h"
#include "model/protocol/Protocol.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace cfg = jov::motion::drive::config;
namespace model = jov::motion::drive::model;
namespace pt = boost::property_tree;
using jov::motion::files::esi::EsiExporter;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "esi template fuzzer: %s\n", what);
        std::abort();
    }
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Built on first use and kept until the process ends, since the fuzzer calls the entry point many
// times. The reference stays valid for the static exporter made from it.
const cfg::ConfigVersion& Version()
{
    static const cfg::ConfigVersion version = [] {
        cfg::TargetVariantList variants;
        std::string error;
        cfg::DecodeInterfaceId(2, variants, error);
        variants.emplace_back(cfg::kTargetRunMode, cfg::kRunModeApplication);
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = 42;
        protocol.name = std::string(cfg::GetProtocolVersionName(42));
        return cfg::ConfigVersion(nullptr, cfg::VersionDescriptor{}, protocol, variants, 0,
                                  cfg::ConfigObjectCatalogue::Get().GetPrototypes());
    }();
    return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Shared by all inputs and filled only on the first. The network type is set before GetPdo is
    // called, whose result is dereferenced without a check. Two objects in one direction and one
    // in the other make the expected entry counts differ, so swapped directions would be noticed.
    static model::ProcessDataSet pdos;
    if (pdos.GetPdos().empty()) {
        pdos.SetNetworkType(model::NetworkType::EtherCAT);
        pdos.GetPdo(0, 1)->GetMappedObjects() = {2, 3};
        pdos.GetPdo(1, 1)->GetMappedObjects() = {56};
    }
    static const EsiExporter exporter(Version(), cfg::protocol::MappableObjectList::Instance(),
                                      jov::motion::files::esi::EsiExportSettings{.vendorId = 2645});

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    try {
        // Only std::runtime_error counts as a refusal; an exception of another kind leaves the
        // function and ends the run as a crash.
        exporter.Export(in, out, &pdos);
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        Require(StartsWith(message, "Failed to read generic XML File at ") ||
                    StartsWith(message, "The path to a value was invalid.") ||
                    StartsWith(message, "Tried to add bad data to XML."),
                "a refused template did not say why");
        return 0;
    }

    pt::ptree tree;
    std::istringstream written(out.str());
    try {
        pt::read_xml(written, tree, pt::xml_parser::trim_whitespace);
    } catch (const pt::xml_parser_error&) {
        // Require(false) aborts, so the checks below never see a tree that was not read.
        Require(false, "the written document does not parse");
    }
    // The parser keeps top-level comments as nodes named "<xmlcomment>", and these are not roots.
    // A document with one comment before its root element counts 0 + 1 = 1.
    int roots = 0;
    for (const auto& [name, child] : tree)
        roots += name == "<xmlcomment>" ? 0 : 1;
    Require(roots == 1, "the written document has not one root");
    // get_child throws when the path is missing and nothing catches that here, so a document
    // without a Device ends the run as well.
    const pt::ptree& device = tree.get_child("EtherCATInfo.Descriptions.Devices.Device");
    // The counts come from the mapping above, {2, 3} and {56}. They are compared for equality, so
    // surplus entries fail just as missing ones do.
    Require(device.get_child("RxPdo").count("Entry") == 2, "RxPdo lost its entries");
    Require(device.get_child("TxPdo").count("Entry") == 1, "TxPdo lost its entries");
    return 0;
}
