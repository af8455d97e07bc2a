#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// A scope CSV file read back: the signal columns of its header and its rows.
struct CsvCapture {
    struct Column {
        std::string name;
        std::string unit;
    };
    struct Row {
        std::uint32_t recordId = 0;
        double time = 0.0;
        std::vector<double> values;
    };
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// Reads a file written by CsvDataWriter; lines may end in LF or CR LF and numbers may follow
// extra blanks. A
// header or line that is not in that form throws DataAcquisitionException
// code 2 naming the line ("Line 7 of the CSV file is malformed: ..."), and
// nothing of the file is returned.
CsvCapture ReadCsvCapture(std::istream& stream);

}  // namespace jov::motion::host::DataAcquisition
