// Feeds arbitrary bytes to the simulated drive's reader of its flash file (the storage files and
// the motion-script area kept beside its memory file). Beyond what the sanitizers catch, it checks
// what the reader promises: a refusal names the file, and the areas of a file it takes are written
// back into a file that reads as the same areas.

#include "drivesim/StorageFlash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using jov::motion::drivesim::StorageFlash;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "storage flash fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto areas = StorageFlash::Parse(bytes, "fuzz.storage");
        Require(StorageFlash::Parse(StorageFlash::Encode(areas), "again.storage") == areas,
                "the areas read do not read back the same");
    } catch (const std::runtime_error& error) {
        Require(std::string(error.what()).rfind("fuzz.storage: ", 0) == 0, "a refusal does not name the file");
    }
    return 0;
}
