// Feeds arbitrary bytes to the project template reader as a template list, translates it for a
// generic family and for the two families with translators of their own, and copies what it
// accepts into the cache of a catalogue drive, as a template load does. Beyond what the
// sanitizers catch, it checks that a refused list says why and leaves nothing to copy.

#include "files/ProjectFile.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/support/DebugLog.h"
#include "config/version/TargetVariant.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace jov::motion::drive::config;
using jov::motion::persist::ProjectFile;
using jov::motion::persist::TemplateSelection;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "project template fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto prototypes = [] {
        SetDebugSink([](std::string_view) {});
        const auto span = ConfigObjectCatalogue::Get().GetPrototypes();
        return std::vector<const ConfigObject*>(span.begin(), span.end());
    }();
    static testing_support::TestDrive drive(
        prototypes, 42,
        testing_support::Variants(
            {{kTargetRunMode, kRunModeApplication}, {kTargetInterface, 0}, {kTargetHardware, 0}}));
    static const std::array<TemplateSelection, 3> selections = {{
        {{"", "F"}, {"F", "M"}, {"M", "Incremental, BiSS"}},
        {{"", "QZ"}, {"QZ", "Q"}, {"Q", "Incremental, SSI"}},
        {{"", "WKX"}, {"WKX", "W"}, {"W", "W1"}},
    }};

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const TemplateSelection& selection : selections) {
        ProjectFile file({&drive.editor, nullptr, nullptr, nullptr});
        std::istringstream stream(text);
        std::string error;
        if (!file.ReadTemplate(stream, "fuzz.json", error, selection)) {
            Require(error.rfind("Invalid project template ", 0) == 0, "a refused template did not say why");
            Require(file.GetDocument().Empty(), "a refused template left sections to copy");
            continue;
        }
        file.ApplyDriveVersion();
        file.CopyToCache();
    }
    return 0;
}
