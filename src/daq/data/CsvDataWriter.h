#pragma once

#include "daq/data/IDataFile.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// Writes the data files of one capture as a scope CSV file: one header line
// "RECORD_ID, TIME (s), " with every signal's "name (unit)", then one line per
// record: record id, time and every signal's value, separated by ", ". Every
// number is written with 16 significant digits, so each line is as exact as
// the next. A record whose signals do not match the header's is skipped.
class CsvDataWriter {
public:
    explicit CsvDataWriter(std::ostream& stream) : stream_(stream) {}

    // Writes the batch in order. The header comes from the first record
    // written; until a record arrives it stays pending. A stream that fails
    // throws DataAcquisitionException code 2 ("Failed to write file.").
    void WriteDataFiles(const std::vector<DataFilePtr>& files);

private:
    void WriteHeader(const DataRecord& record);
    bool MatchesHeader(const DataRecord& record) const;

    std::ostream& stream_;
    bool headerPending_ = true;
    std::vector<std::int32_t> headerIds_;
};

}  // namespace jov::motion::host::DataAcquisition
