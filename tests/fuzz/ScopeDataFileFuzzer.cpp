// Scope data files of either scope as a user may hand them back: a reader either refuses a file
// with code 3 or keeps every sample it read, in pages that are never empty, however the time base
// cuts them.
#include "gui/scope/DataFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace jov::setup::qor::ImportScopeData;

namespace {

std::size_t CountSamples(IDataFileReader& reader)
{
    std::size_t samples = 0;
    bool more = false;
    bool previous = false;
    std::size_t pages = 0;
    for (auto page = reader.firstPage(more); page; page = reader.nextPage(more, previous)) {
        ++pages;
        if (page->empty() && pages > 1)
            std::abort();
        samples += page->size();
    }
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Input: the reader kind, a time per division, then the file.
    if (size < 2)
        return 0;
    const std::int32_t kind = data[0] % 2;
    const double timePerDivision = data[1] / 8.0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    auto reader = CreateDataFileReader("fuzz.csv", kind);
    try {
        reader->read(in);
    } catch (const DataFileReaderException& failure) {
        if (failure.code != 3)
            std::abort();
        return 0;
    }
    reader->setDivisions(kind == 0 ? 24 : 10);
    const std::size_t samples = CountSamples(*reader);
    reader->setTimePerDivision(timePerDivision);
    if (CountSamples(*reader) != samples)
        std::abort();
    return 0;
}
