/*
 * Turns a recorded scope CSV file into signals and pages of samples. A factory picks the reader by
 * file kind, and each reader's read() fills the signal list and pages it inherits, header columns
 * first because they name what the sample values belong to. The classic reader cuts a page every
 * 100 lines while it parses; the high-resolution one leaves parsing to the engine's CSV reader and
 * cuts where the times start again. Bad content found on the way leaves as a
 * DataFileReaderException with code 3.
 */
#include "gui/scope/DataFileReaders.h"

#include "daq/DataAcquisitionException.h"
#include "daq/categories/SignalCategories.h"
#include "daq/data/CsvDataReader.h"
#include "daq/signals/SignalCatalogue.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace ImportScopeData {

namespace {

// First line of the messages Refuse builds; the detail, when there is one, follows on a second
// line.
constexpr const char* kSignalsInfo = "Failed reading signals info.";
constexpr const char* kParsingSignal = "Parsing signal failed.";
constexpr const char* kAssembling = "Failed in assembling collected data.";

[[noreturn]] void Refuse(const char* what, const std::string& detail)
{
    throw DataFileReaderException(detail.empty() ? std::string(what) : std::string(what) + "\n" + detail, 3);
}

// A value field: blanks around one number, nothing else.
double ParseValue(const std::string& field, std::size_t line)
{
    // from_chars skips no blanks itself, so they are trimmed here. " 12.5 " gives 12.5, while
    // "12.5x" stops before the x and is refused, as is a field of blanks. from_chars also accepts
    // "nan" and "inf", hence the isfinite test.
    const std::size_t begin = field.find_first_not_of(' ');
    const std::size_t end = field.find_last_not_of(' ');
    double value = 0.0;
    if (begin != std::string::npos) {
        const char* first = field.data() + begin;
        const char* last = field.data() + end + 1;
        const auto [stop, error] = std::from_chars(first, last, value);
        if (error == std::errc() && stop == last && std::isfinite(value))
            return value;
    }
    Refuse(kAssembling, "Line " + std::to_string(line) + ": \"" + field + "\" is not a number.");
}

}  // namespace

std::unique_ptr<IDataFileReader> CreateDataFileReader(const std::string& path, std::int32_t kind)
{
    switch (kind) {
        case HiResCsvFile: return std::make_unique<HiResScope::CSVDataFileReader>(path);
        case LegacyCsvFile: return std::make_unique<LegacyDataFileReader>(path);
        default: throw DataFileReaderException("File-format is not supported for: " + path, 1);
    }
}

// Not a plain calculation: it also stores the sample period and, for millisecond files, the time
// per division. Times 0 and 5 give 50 ms per division, so ten divisions span 500 ms, the 100 lines
// of a page.
double LegacyDataFileReader::sampleSpacing(double t0, double t1)
{
    const double spacing = t1 - t0;
    samplePeriod_ = spacing;
    if (usesMilliseconds_)
        timePerDivision_ = 10.0 * spacing;
    return spacing;
}

void LegacyDataFileReader::read(std::istream& stream)
{
    readHeader(stream);
    readSamples(stream);
}

void LegacyDataFileReader::readHeader(std::istream& stream)
{
    std::string line;
    // An empty stream has no header and is no error: readSamples then leaves one empty page.
    if (!std::getline(stream, line))
        return;
    const std::vector<std::string> fields = SplitScopeFields(line);
    // Field 0 is the time column, so signals start at field 1.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        std::string name;
        std::string unit;
        if (ParseSignalField(fields[i], name, unit)) {
            const std::int32_t id = SignalCategories::Instance().findSignalByName(name);
            if (id == -1)
                Refuse(kParsingSignal, "The scope has no signal \"" + name + "\".");
            signals_.push_back({name, id, unit});
        }
        if (signals_.empty())
            Refuse(kSignalsInfo, "Column " + std::to_string(i + 1) + " is not \"name (unit)\".");
    }
}

void LegacyDataFileReader::readSamples(std::istream& stream)
{
    std::size_t lineNumber = 1;
    std::int32_t k = 0;
    double base = 0.0;
    Page segment;
    std::string line;
    while (std::getline(stream, line)) {
        ++lineNumber;
        const std::vector<std::string> fields = SplitScopeFields(line);
        // An empty line, also one holding just "\r", splits into one empty field and ends the
        // reading; whatever follows it is ignored.
        if (fields.size() == 1 && fields[0].empty())
            break;
        ++k;
        const double t = ParseValue(fields[0], lineNumber);
        // With lines at 0, 1, 2 ... ms the first page ends at 99; the line at 100 then becomes
        // record 1 of the next page with time 1.
        DataSample sample{k, t - base, {}};
        for (std::size_t i = 1; i < fields.size(); ++i)
            sample.values.push_back(ParseValue(fields[i], lineNumber));
        if (k == 2 && sample.time > 1.0)
            usesMilliseconds_ = true;
        segment.push_back(std::move(sample));
        if (static_cast<std::size_t>(k) == kLinesPerPage) {
            pages_.push_back(std::move(segment));
            // A moved-from vector has no guaranteed content, so it is cleared before it collects
            // the next page.
            segment.clear();
            k = 0;
            // The next page counts from this line's own time, not from its time on this page.
            base = t;
        }
    }
    // A last partial page is a page: nothing recorded is dropped.
    if (!segment.empty() || pages_.empty())
        pages_.push_back(std::move(segment));
}

}  // namespace ImportScopeData

namespace HiResScope {

void CSVDataFileReader::read(std::istream& stream)
{
    // Reading ends at the first empty line.
    std::string text;
    std::string line;
    while (std::getline(stream, line)) {
        // Dropping the "\r" lets an empty line of a CRLF file end the reading too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        text += line;
        text += '\n';
    }
    if (text.empty())
        return;
    std::istringstream in(text);
    daq::CsvCapture capture;
    try {
        capture = daq::ReadCsvCapture(in);
    } catch (const daq::DataAcquisitionException& failure) {
        const bool header = std::string(failure.what()).starts_with("Line 1 ");
        ImportScopeData::Refuse(header ? ImportScopeData::kSignalsInfo : ImportScopeData::kAssembling, failure.what());
    }
    for (const daq::CsvCapture::Column& column : capture.columns) {
        const std::int32_t id = daq::GetSignalIdByName(column.name);
        // The engine's catalogue answers 0 for an unknown name, where the classic one answers -1.
        if (id == 0)
            ImportScopeData::Refuse(ImportScopeData::kParsingSignal,
                                    "The scope has no signal \"" + column.name + "\".");
        signals_.push_back({column.name, id, column.unit});
    }
    // Each capture of the file is a page: a new one begins where the times start again.
    Page segment;
    double previous = 0.0;
    for (daq::CsvCapture::Row& row : capture.rows) {
        // Times 0, 0.1, 0.2, 0, 0.1 make a page of three rows and one of two; equal times stay
        // together. A capture may begin below zero, and the test for an empty segment keeps such a
        // first row from producing an empty page.
        if (row.time < previous && !segment.empty()) {
            pages_.push_back(std::move(segment));
            segment.clear();
        }
        previous = row.time;
        segment.push_back({static_cast<std::int32_t>(row.recordId), row.time, std::move(row.values)});
    }
    if (!segment.empty() || pages_.empty())
        pages_.push_back(std::move(segment));
}

}  // namespace HiResScope

}  // namespace jov::setup::qor
