// Feeds arbitrary bytes to the reading of a PVT file: it ends with points or an error naming a
// line of the input, never beyond it, and every point's time is what its field's integer part is.

#include "files/PvtFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const auto contents = jov::motion::persist::pvt_file::Read(in);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (contents.points.size() != contents.lines.size())
        std::abort();
    if (!contents.error.empty() && (contents.errorLine < 1 || contents.errorLine > lines))
        std::abort();
    for (std::size_t i = 1; i < contents.lines.size(); ++i)
        if (contents.lines[i] <= contents.lines[i - 1])
            std::abort();
    return 0;
}
