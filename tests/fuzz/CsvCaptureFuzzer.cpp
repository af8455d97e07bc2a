// Scope CSV files as a user may hand them back: the reader either refuses a
// file with a line number or returns rows that all fit the header.
#include "daq/DataAcquisitionException.h"
#include "daq/data/CsvDataReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace jov::motion::host::DataAcquisition;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const CsvCapture capture = ReadCsvCapture(in);
        for (const CsvCapture::Row& row : capture.rows)
            if (row.values.size() != capture.columns.size())
                std::abort();
    } catch (const DataAcquisitionException& error) {
        if (error.code != 2 || std::string(error.what()).rfind("Line ", 0) != 0)
            std::abort();
    }
    return 0;
}
