// Feeds arbitrary bytes to the project file reader and copies what it accepts into the cache of a
// catalogue drive, as a project load does. Beyond what the sanitizers catch, it checks what the
// reader promises: a refused file says so in the project-file error text.

#include "files/IStorageAreaAccess.h"
#include "files/ProjectFile.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/support/DebugLog.h"
#include "config/version/TargetVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace jov::motion::drive::config;
using jov::motion::persist::IStorageAreaAccess;
using jov::motion::persist::ProjectFile;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "project file fuzzer: %s\n", what);
        std::abort();
    }
}

class Areas : public IStorageAreaAccess {
public:
    std::size_t GetStorageAreaSize(int area) const override { return area == kUserStorageArea ? 16 : 0; }
    bool ReadStorageArea(int, std::vector<std::uint8_t>& bytes) override
    {
        bytes.assign(16, 0);
        return true;
    }
    bool WriteStorageArea(int, std::span<const std::uint8_t> bytes) override
    {
        Require(bytes.size() == 16, "a storage area was written with another size");
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One drive serves every input (a load changes only what its file names); building one per
    // input would leave the fuzzer little time for the reader.
    static const auto prototypes = [] {
        SetDebugSink([](std::string_view) {});
        const auto span = ConfigObjectCatalogue::Get().GetPrototypes();
        return std::vector<const ConfigObject*>(span.begin(), span.end());
    }();
    static testing_support::TestDrive drive(
        prototypes, 42,
        testing_support::Variants(
            {{kTargetRunMode, kRunModeApplication}, {kTargetInterface, 0}, {kTargetHardware, 0}}));
    Areas areas;
    ProjectFile file({&drive.editor, nullptr, &areas, nullptr});

    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    if (!file.ReadProject(stream, "fuzz.qxf", error)) {
        Require(error.rfind("Invalid project file format.\n\tFile: fuzz.qxf\n\tLine: ", 0) == 0,
                "a refused file did not say why");
        return 0;
    }
    file.ApplyDriveVersion();
    file.CopyToCache();
    return 0;
}
