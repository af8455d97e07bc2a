/*
 * Turns semicolon-separated text into points, one line at a time, until an empty line, the end of
 * the stream or the first bad line. Read splits each line and hands the pieces to ParseNumber; a
 * point is stored once its whole line has passed, so points and lines stay the same length and
 * share indexes.
 */
#include "files/PvtFile.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace jov::motion::persist::pvt_file {

namespace {

constexpr int kFields = 3;
// The largest time a point's 32-bit millisecond field holds.
constexpr double kLongestTime = 2147483647.0;

// A number to its last character: leading blanks and a "+" allowed, nothing after it.
bool ParseNumber(std::string_view text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "10 " converts but leaves `at`
    // short of `end` and is refused.
    return error == std::errc() && at == end;
}

}  // namespace

Contents Read(std::istream& in)
{
    Contents contents;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // getline strips only the LF. The CR has to go before the empty test, or a blank CRLF line
        // would be read as a bad field.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty())
            break;  // the end of the data
        double values[kFields] = {0, 0, 0};
        std::string_view rest = text;
        for (int field = 0; field < kFields; ++field) {
            const std::size_t cut = rest.find(';');
            const std::string_view part = rest.substr(0, cut);
            if (!ParseNumber(part, values[field])) {
                contents.errorLine = number;
                contents.error = part.empty() ? "field " + std::to_string(field + 1) + " is empty"
                                              : "field " + std::to_string(field + 1) + " is not a number";
                return contents;
            }
            if (cut == std::string_view::npos) {
                // A line that ends early lacks the fields after this one: the first is named.
                if (field + 1 < kFields) {
                    contents.errorLine = number;
                    // `field` counts from 0, so "10;5" stops at field 1 and reports field 3.
                    contents.error = "field " + std::to_string(field + 2) + " is missing";
                    return contents;
                }
                break;
            }
            rest = rest.substr(cut + 1);
        }
        // The negated comparison also catches NaN, and it must precede the cast, which is
        // undefined for values outside the 32-bit range.
        if (!(std::fabs(values[2]) <= kLongestTime)) {
            contents.errorLine = number;
            contents.error = "the time is out of range";
            return contents;
        }
        contents.points.push_back({values[0], values[1], static_cast<std::int32_t>(values[2])});
        contents.lines.push_back(number);
    }
    return contents;
}

}  // namespace jov::motion::persist::pvt_file
