// Raw records of a drive block of any shape: a data file is built or refused
// with code 1, 2 or 103, and what is built writes a CSV file that reads back
// with one row per record.
#include "daq/DataAcquisitionException.h"
#include "daq/data/CsvDataReader.h"
#include "daq/data/CsvDataWriter.h"
#include "daq/data/DataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

using namespace jov::motion::host::DataAcquisition;

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool Has(std::size_t count) const { return at + count <= size; }
    std::uint8_t Byte() { return Has(1) ? data[at++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Input: signal count, the signal ids, then records of id, time stamp,
    // data length and data bytes.
    Input input{data, size};
    std::vector<std::int32_t> ids(input.Byte() % 9);
    for (std::int32_t& id : ids)
        id = input.Byte();
    std::vector<DataFile::RawRecord> raws;
    while (input.Has(5) && raws.size() < 64) {
        DataFile::RawRecord raw;
        raw.header[0] = input.Word();
        raw.header[1] = input.Word();
        const std::size_t length = input.Byte() % 40;
        for (std::size_t i = 0; i < length && input.Has(1); ++i)
            raw.data.push_back(input.Byte());
        raws.push_back(std::move(raw));
    }

    std::shared_ptr<DataFile> file;
    try {
        file = std::make_shared<DataFile>(1, static_cast<int>(raws.size()), ids, raws, SignalScaling{}, 0.5);
    } catch (const DataAcquisitionException& error) {
        if (error.code != 1 && error.code != 2 && error.code != 103)
            std::abort();
        return 0;
    }
    double previous = 0.5;
    for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record) {
        if (record->time < previous)
            std::abort();
        previous = record->time;
    }

    std::ostringstream out;
    CsvDataWriter(out).WriteDataFiles({file});
    // No record, no header: the writer leaves the file empty.
    if (raws.empty()) {
        if (!out.str().empty())
            std::abort();
        return 0;
    }
    std::istringstream in(out.str());
    const CsvCapture capture = ReadCsvCapture(in);
    if (capture.rows.size() != raws.size() || capture.columns.size() != ids.size())
        std::abort();
    return 0;
}
