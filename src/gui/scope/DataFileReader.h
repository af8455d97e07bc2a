#pragma once

#include <cstdint>
#include <exception>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace jov::setup::qor::ImportScopeData {

// Every failure of a data-file reader. Codes: 1 the file kind is not supported, 2 the file cannot
// be opened, 3 its contents cannot be parsed.
class DataFileReaderException : public std::exception {
public:
    DataFileReaderException(std::string message, std::int32_t code) : message_(std::move(message)), code(code) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;

public:
    std::int32_t code;
};

// One recorded signal of a file: its name, its id (an acquisition-engine id in a high-resolution
// file, a catalogue id in a classic one) and its unit.
struct SignalInfo {
    std::string name;
    std::int32_t id = 0;
    std::string unit;
    bool operator==(const SignalInfo&) const = default;
};

// A scope data file read once and completely: its signals and its samples cut into pages that the
// offline display shows one at a time. Pages are handed out as copies the caller owns.
class IDataFileReader {
public:
    struct DataSample {
        std::int32_t recordId = 0;
        double time = 0.0;
        std::vector<double> values;  // one per signal, in the order of the signal list
        bool operator==(const DataSample&) const = default;
    };
    using Page = std::vector<DataSample>;
    using PagePtr = std::unique_ptr<Page>;

    virtual ~IDataFileReader() = default;
    // Reads the whole file; failures throw DataFileReaderException.
    virtual bool open() = 0;
    virtual void getSignals(std::vector<SignalInfo>& signals) const = 0;
    virtual PagePtr nextPage(bool& hasMore, bool& hasPrevious) = 0;
    virtual PagePtr previousPage(bool& hasMore, bool& hasPrevious) = 0;
    virtual PagePtr firstPage(bool& hasMore) = 0;
    virtual PagePtr currentPage(bool& hasMore, bool& hasPrevious) = 0;
    virtual bool hasNextPage() const = 0;
    virtual bool hasPreviousPage() const = 0;
    virtual double getTimePerDivision() const = 0;
    virtual double getSamplePeriod() const = 0;
    virtual void setTimePerDivision(double ms) = 0;
    virtual void setDivisions(std::int32_t count) = 0;
    // The distance of two sample times of the file, in ms.
    virtual double sampleSpacing(double t0, double t1) = 0;
    // The file's times are milliseconds of a trace with more than 1 ms between samples (classic files).
    virtual bool usesMillisecondTimes() const { return false; }
    // Reads a whole file from a stream (what open does after opening the path).
    virtual void read(std::istream& stream) = 0;
    // The page handed out last (the first is 1) and how many the file makes; 0 where unknown.
    virtual std::int32_t currentPageNumber() const { return 0; }
    virtual std::int32_t pageCount() const { return 0; }
};

// The reader kinds of CreateDataFileReader.
enum DataFileKind : std::int32_t { HiResCsvFile = 0, LegacyCsvFile = 1 };

// A reader for the path; nothing is read before open. Another kind throws code 1.
std::unique_ptr<IDataFileReader> CreateDataFileReader(const std::string& path, std::int32_t kind);

}  // namespace jov::setup::qor::ImportScopeData
