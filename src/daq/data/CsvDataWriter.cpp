/*
 * Turns batches of data files into CSV lines on one stream. headerPending_ and headerIds_ outlive
 * each WriteDataFiles call, so later batches go on under the header of the first usable record. A
 * record is compared with these ids before its signals are read, which also keeps null signals
 * away from GetValue.
 */
#include "daq/data/CsvDataWriter.h"

#include "daq/DataAcquisitionException.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jov::motion::host::DataAcquisition {

std::string CsvNumberText(double value, int decimals)
{
    if (decimals >= 0 && std::isfinite(value) && std::abs(value) < 1e15) {
        // A decimals count too large for the buffer makes to_chars fail, and the shortest form
        // below is used instead.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        if (result.ec == std::errc()) {
            std::string text(buffer, result.ptr);
            // Zeros are cut only behind a point: "2.500" becomes "2.5" and "2.000" becomes "2",
            // but "100" with 0 decimals must stay.
            if (text.find('.') != std::string::npos) {
                text.erase(text.find_last_not_of('0') + 1);
                if (text.back() == '.')
                    text.pop_back();
            }
            // -0.0004 at 3 decimals gives "-0.000", which the cut leaves as "-0".
            if (text == "-0")
                text = "0";
            return text;
        }
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void CsvDataWriter::WriteDataFiles(const std::vector<DataFilePtr>& files)
{
    for (const DataFilePtr& file : files) {
        if (!file)
            continue;
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record) {
            if (headerPending_) {
                // WriteHeader dereferences each signal, so a record with a null one cannot supply
                // the header; it is dropped and the next one tried.
                if (std::ranges::any_of(record->signals, [](const SignalPtr& signal) { return !signal; }))
                    continue;
                WriteHeader(*record);
            }
            if (!MatchesHeader(*record))
                continue;
            stream_ << record->recordId << ", " << CsvNumberText(record->time) << ", ";
            for (std::size_t i = 0; i < record->signals.size(); ++i) {
                if (i > 0)
                    stream_ << ", ";
                stream_ << CsvNumberText(record->signals[i]->GetValue());
            }
            stream_ << '\n';
        }
    }
    // Stream errors stick, so one test at the end covers all writes; the flush brings out those
    // still buffered.
    stream_.flush();
    if (!stream_)
        throw DataAcquisitionException("Failed to write file.", 2);
}

void CsvDataWriter::WriteHeader(const DataRecord& record)
{
    stream_ << "RECORD_ID, TIME (s), ";
    headerIds_.clear();
    for (std::size_t i = 0; i < record.signals.size(); ++i) {
        const ISignal& signal = *record.signals[i];
        if (i > 0)
            stream_ << ", ";
        stream_ << signal.GetName() << " (" << signal.GetUnitAbbreviation() << ")";
        headerIds_.push_back(signal.GetId());
    }
    stream_ << '\n';
    headerPending_ = false;
}

bool CsvDataWriter::MatchesHeader(const DataRecord& record) const
{
    if (record.signals.size() != headerIds_.size())
        return false;
    for (std::size_t i = 0; i < headerIds_.size(); ++i)
        if (!record.signals[i] || record.signals[i]->GetId() != headerIds_[i])
            return false;
    return true;
}

}  // namespace jov::motion::host::DataAcquisition
