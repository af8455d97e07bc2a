/*
 * Turns a text list into objects of a store, one line at a time: the comment is cut off, the rest
 * split at white space, each field checked against its range and the result handed to the store.
 * The four leading fields are checked from left to right, so the leftmost bad one is the one
 * reported. Every failure found here goes through one lambda that knows the current line number.
 */
#include "drivesim/ObjectListFile.h"

#include "drivesim/MemoryObjectStore.h"
#include "drivesim/NumberText.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace jov::motion::drivesim {

void LoadObjectList(std::istream& input, const std::string& name, MemoryObjectStore& store)
{
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        // Always throws, so the code after a call may rely on the check that led to it.
        const auto fail = [&](const std::string& what) {
            throw std::runtime_error(name + ":" + std::to_string(number) + ": " + what);
        };
        if (const auto comment = line.find('#'); comment != std::string::npos)
            line.erase(comment);
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string token; fields >> token;)
            tokens.push_back(token);
        if (tokens.empty())
            continue;
        if (tokens.size() < 4)
            fail("expected index, sub-index, size and access");

        unsigned long long index = 0;
        unsigned long long subIndex = 0;
        unsigned long long size = 0;
        if (!ParseUnsigned(tokens[0], 0xFFFF, index))
            fail("index '" + tokens[0] + "' is not a number from 0 to 0xffff");
        if (!ParseUnsigned(tokens[1], 0xFF, subIndex))
            fail("sub-index '" + tokens[1] + "' is not a number from 0 to 0xff");
        if (!ParseUnsigned(tokens[2], 0xFFFFFFFF, size))
            fail("size '" + tokens[2] + "' is not a number");

        ObjectAccess access = ObjectAccess::ReadWrite;
        if (tokens[3] == "ro")
            access = ObjectAccess::ReadOnly;
        else if (tokens[3] == "wo")
            access = ObjectAccess::WriteOnly;
        else if (tokens[3] != "rw")
            fail("access '" + tokens[3] + "' is none of ro, wo and rw");

        // At least four tokens are certain here, so the subtraction cannot wrap. With size 2,
        // three value bytes are refused and one is accepted.
        if (tokens.size() - 4 > size)
            fail(std::to_string(tokens.size() - 4) + " value bytes for an object of " + std::to_string(size));
        std::vector<std::uint8_t> value;
        for (std::size_t i = 4; i < tokens.size(); ++i) {
            unsigned long long byte = 0;
            if (!ParseUnsigned(tokens[i], 0xFF, byte, true))
                fail("value byte '" + tokens[i] + "' is not a hexadecimal byte");
            value.push_back(static_cast<std::uint8_t>(byte));
        }
        try {
            // The limits above make both address casts lossless; a size over 0x7FFFFFFF is cut to
            // that so it fits an int.
            store.Add({static_cast<std::uint16_t>(index), static_cast<std::uint8_t>(subIndex)},
                      static_cast<int>(std::min<unsigned long long>(size, 0x7FFFFFFF)), access, std::move(value));
        } catch (const std::invalid_argument& error) {
            fail(error.what());
        }
    }
}

}  // namespace jov::motion::drivesim
