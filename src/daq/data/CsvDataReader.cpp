#include "daq/data/CsvDataReader.h"

#include "daq/DataAcquisitionException.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace jov::motion::host::DataAcquisition {

namespace {

constexpr std::string_view kHeaderStart = "RECORD_ID, TIME (s), ";
// A header of a file without signals may end after the time column.
constexpr std::string_view kBareHeader = "RECORD_ID, TIME (s)";
constexpr std::string_view kSeparator = ", ";

[[noreturn]] void Refuse(std::size_t lineNumber, const std::string& why)
{
    throw DataAcquisitionException("Line " + std::to_string(lineNumber) + " of the CSV file is malformed: " + why, 2);
}

// The fields of a line after its two leading ones; empty text holds no fields.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    if (text.empty())
        return fields;
    // find yields npos when no separator is left, and substr(0, npos) then takes the whole rest,
    // so the last field needs no case of its own. "1, 2, " gives three fields, the last one empty.
    for (;;) {
        const std::size_t at = text.find(kSeparator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
        text.remove_prefix(at + kSeparator.size());
    }
}

// A number, after blanks a hand-edited file may carry before it.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    // from_chars stops at the first foreign character, so ptr must have reached the end. "1.5x"
    // and a number too large for the type are both refused.
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && !text.empty();
}

CsvCapture::Column ParseColumn(std::string_view field, std::size_t lineNumber)
{
    // The last " (" counts, so a name may hold parentheses itself. In "Speed (rpm)" open is 5 and
    // the size 11: the unit starts at 7 and has 11 - 5 - 3 = 3 characters. An empty unit, "()",
    // passes.
    const std::size_t open = field.rfind(" (");
    if (open == std::string_view::npos || field.size() < open + 3 || field.back() != ')')
        Refuse(lineNumber, "a signal column is not \"name (unit)\".");
    return {std::string(field.substr(0, open)), std::string(field.substr(open + 2, field.size() - open - 3))};
}

CsvCapture::Row ParseRow(std::string_view line, std::size_t columns, std::size_t lineNumber)
{
    CsvCapture::Row row;
    const std::size_t idEnd = line.find(kSeparator);
    if (idEnd == std::string_view::npos || !ParseNumber(line.substr(0, idEnd), row.recordId))
        Refuse(lineNumber, "the record id is not an unsigned number.");
    line.remove_prefix(idEnd + kSeparator.size());
    const std::size_t timeEnd = line.find(kSeparator);
    // from_chars also reads "inf" and "nan", hence the finite test; the signal values below go
    // without it.
    if (timeEnd == std::string_view::npos || !ParseNumber(line.substr(0, timeEnd), row.time) ||
        !std::isfinite(row.time))
        Refuse(lineNumber, "the time is not a number.");
    line.remove_prefix(timeEnd + kSeparator.size());
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() != columns)
        Refuse(lineNumber,
               "it holds " + std::to_string(fields.size()) + " values for " + std::to_string(columns) + " signals.");
    for (std::string_view field : fields) {
        double value = 0.0;
        if (!ParseNumber(field, value))
            Refuse(lineNumber, "a value is not a number.");
        row.values.push_back(value);
    }
    return row;
}

}  // namespace

CsvCapture ReadCsvCapture(std::istream& stream)
{
    CsvCapture capture;
    std::string line;
    std::size_t lineNumber = 0;
    while (std::getline(stream, line)) {
        ++lineNumber;
        std::string_view text = line;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (lineNumber == 1) {
            if (text == kBareHeader)
                continue;
            if (!text.starts_with(kHeaderStart))
                Refuse(lineNumber, "the header does not start with \"RECORD_ID, TIME (s), \".");
            for (std::string_view field : SplitFields(text.substr(kHeaderStart.size())))
                capture.columns.push_back(ParseColumn(field, lineNumber));
            continue;
        }
        capture.rows.push_back(ParseRow(text, capture.columns.size(), lineNumber));
    }
    // getline ends the loop both at the end of the file and on a read error; only bad() tells the
    // error apart.
    if (stream.bad())
        throw DataAcquisitionException("Failed to read file.", 2);
    if (lineNumber == 0)
        Refuse(1, "the file has no header.");
    return capture;
}

}  // namespace jov::motion::host::DataAcquisition
