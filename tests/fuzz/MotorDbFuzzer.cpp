// Feeds arbitrary bytes to the motor database reader. Beyond what the sanitizers catch, it checks
// what the reader promises: a refused file says where and why, and whatever it accepts the writer
// turns into a file that reads back to the same records.

#include "persist/motordb/xml/MotorDbFileError.h"
#include "persist/motordb/xml/MotorDbXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace jov::persist::motordb::motordbio;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "motor database fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<MotorManufacturer> read;
    try {
        read = ParseMotorDatabase(input, "fuzz.xml");
    } catch (const MotorDbFileError& error) {
        Require(error.GetLine() > 0, "a damaged file was refused without its line");
        Require(std::string(error.what()).find("is damaged at line") != std::string::npos,
                "a damaged file was refused without saying where");
        return 0;
    }
    std::string written;
    try {
        written = FormatMotorDatabase(read);
    } catch (const std::invalid_argument&) {
        return 0;  // a text that no XML file can carry is refused, never written
    }
    const std::vector<MotorManufacturer> reread = ParseMotorDatabase(written, "rewritten.xml");
    Require(FormatMotorDatabase(reread) == written, "a written file did not read back to the same records");
    return 0;
}
