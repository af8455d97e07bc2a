#pragma once

#include "daq/data/IDataFile.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// Writes the data files of one capture as a scope CSV file: one header line
// "RECORD_ID, TIME (s), " with every signal's "name (unit)", then one line per
// record: record id, time and every signal's value, separated by ", ". Every
// number is written in the shortest text that reads back as the same number
// (0.0085, not 0.008500000000000001), so each line is exact. A record whose
// signals do not match the header's is skipped.
// The value rounded to that many decimals, trailing zeros dropped; with
// decimals below 0, the shortest text that reads back as the same number.
// Times summed from their sample period, rounded far below it, lose the binary
// noise of the sums (0.15, not 0.15000000000000002) and nothing of the time.
std::string CsvNumberText(double value, int decimals = -1);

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
