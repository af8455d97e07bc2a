#pragma once

#include "gui/scope/DataFileOrganizer.h"

namespace jov::setup::qor::HiResScope {

// Reads the CSV files the high-resolution scope records (the acquisition engine's CSV writer):
// "RECORD_ID, TIME (s), name (unit), ..." then one row per record. Each capture of the file (its
// times start again) is a page before the time base cuts them; signal ids are the engine's.
class CSVDataFileReader : public ImportScopeData::DataFileOrganizer {
public:
    explicit CSVDataFileReader(std::string path) : path_(std::move(path)) {}

    double sampleSpacing(double t0, double t1) override { return (t1 - t0) * 1000.0; }
    void read(std::istream& stream) override;

protected:
    const std::string& path() const override { return path_; }
    std::int32_t divisionsAfterRead() const override { return 24; }

private:
    std::string path_;
};

}  // namespace jov::setup::qor::HiResScope

namespace jov::setup::qor::ImportScopeData {

// Reads the CSV files the classic scope records (TraceLogger): "Time (ms), name (unit), ..." ("Time"
// alone in older files) then one row per sample, times in ms. Pages hold 100 lines with record ids 1 to 100; each page's times
// count from the last line of the page before. Signal ids are the catalogue's.
class LegacyDataFileReader : public DataFileOrganizer {
public:
    static constexpr std::size_t kLinesPerPage = 100;

    explicit LegacyDataFileReader(std::string path) : path_(std::move(path)) {}

    double sampleSpacing(double t0, double t1) override;
    void read(std::istream& stream) override;
    bool usesMillisecondTimes() const override { return usesMilliseconds_; }

protected:
    const std::string& path() const override { return path_; }
    std::int32_t divisionsAfterRead() const override { return 10; }

private:
    void readHeader(std::istream& stream);
    void readSamples(std::istream& stream);

    std::string path_;
    bool usesMilliseconds_ = false;
};

}  // namespace jov::setup::qor::ImportScopeData
