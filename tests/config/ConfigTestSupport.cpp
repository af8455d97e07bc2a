/*
 * Builds the variant lists, protocol descriptor and wired-up drive that configuration tests start
 * from, so that a test names only the values it cares about.
 */
#include "ConfigTestSupport.h"

namespace jov::motion::drive::config::testing_support {

TargetVariantList Variants(std::vector<std::pair<int, int>> pairs)
{
    TargetVariantList list;
    for (const auto& [target, variant] : pairs) {
        // Pairs keep their order and duplicates are not merged.
        list.emplace_back(target, variant);
    }
    return list;
}

TargetVariantList Interface(int variant)
{
    return Variants({{kTargetRunMode, kRunModeApplication}, {kTargetInterface, variant}});
}

namespace {
ProtocolVersionDescriptor Protocol(int index)
{
    ProtocolVersionDescriptor protocol;
    protocol.index = index;
    protocol.name = std::string(GetProtocolVersionName(index));
    return protocol;
}
}  // namespace

// Members are constructed in declaration order, version, cache, editor; the order matters because
// the cache takes the version and the editor takes both.
TestDrive::TestDrive(const std::vector<const ConfigObject*>& catalogue, int protocolIndex, TargetVariantList variants,
                     IDriveReporter* reporter, IDriveConnection* owner, std::uint64_t capabilityWord)
    : version(owner, VersionDescriptor{}, Protocol(protocolIndex), std::move(variants), capabilityWord, catalogue),
      cache(version), editor(version, cache, reporter)
{}

}  // namespace jov::motion::drive::config::testing_support
