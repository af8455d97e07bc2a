/*
 * Checks how raw records become timed and scaled signal values, and how those values go out to CSV
 * text and come back. Raw builds byte-level records for DataFile to decode, while MakeFile skips
 * the decoding and appends finished records, so the writer tests can choose ids, times and values
 * freely. The round trip feeds the writer's output to ReadCsvCapture, so a change of format on one
 * side must be matched on the other. Refusals are expected as DataAcquisitionException and checked
 * by code, often by message too. The tests share no changing state and need no particular order.
 */
#include "daq/DataAcquisitionException.h"
#include "daq/data/CsvDataReader.h"
#include "daq/data/CsvDataWriter.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {
namespace {

using RawRecord = DataFile::RawRecord;

// Signal 38 is a 16S14 current (2 bytes, 0x4000 is full scale), signal 1 a 4-byte count.
constexpr std::int32_t kCurrent = 38;
constexpr std::int32_t kCounts = 1;

// The data bytes are little-endian, lowest byte first: {0x00, 0x40} is 0x4000.
RawRecord Raw(std::uint16_t recordId, std::uint16_t stamp, std::vector<std::uint8_t> data)
{
    RawRecord raw;
    raw.header[0] = recordId;
    raw.header[1] = stamp;
    raw.data = std::move(data);
    return raw;
}

std::vector<double> Times(const IDataFile& file)
{
    std::vector<double> times;
    for (auto record = file.RecordsBegin(); record != file.RecordsEnd(); ++record)
        times.push_back(record->time);
    return times;
}

TEST(DataFile, TimeAxisStartsAtTheStartTimeAndWrapsAt65536Ticks)
{
    struct Case {
        double start;
        std::vector<std::uint16_t> stamps;
        std::vector<double> times;
        int wraps;
    };
    // A tick is 1/20000 s, and the first stamp only marks where the start time lies. From 65535 to
    // 19 is 19 + 65536 - 65535 = 20 ticks, or 0.001 s. In the last case the steps are 1, 65535 and
    // 1 ticks, so the third record lies 65536 ticks after the first, and the axis wraps twice.
    const Case cases[] = {
        {0.0, {65515, 65535, 19, 39}, {0.0, 0.001, 0.002, 0.003}, 1},
        {0.25, {1000, 1020}, {0.25, 0.251}, 0},
        {1.0, {65535, 0, 65535, 0}, {1.0, 1.00005, 1.0 + 65536 / 20000.0, 1.0 + 65537 / 20000.0}, 2},
    };
    for (const Case& c : cases) {
        std::vector<RawRecord> raws;
        // Id and value are the same in each record, as only the stamps matter here.
        for (std::uint16_t stamp : c.stamps)
            raws.push_back(Raw(0, stamp, {0x00, 0x40}));
        const DataFile file(3, static_cast<int>(raws.size()), {kCurrent}, raws, SignalScaling{}, c.start);
        const std::vector<double> times = Times(file);
        ASSERT_EQ(times.size(), c.times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-12) << "record " << i << " from " << c.start;
        EXPECT_EQ(file.GetWrapCount(), c.wraps);
    }

    // A roll capture's later block starts where the blocks before it summed up to: its times are
    // the ticks' times all the same, without the noise of the sum (1.3489999999999622 for 1.349).
    double summed = 0.0;
    for (int sample = 0; sample < 1349; ++sample)
        summed += 0.001;
    const DataFile later(4, 2, {kCurrent}, {Raw(0, 100, {0x00, 0x40}), Raw(1, 120, {0x00, 0x40})}, SignalScaling{},
                         summed);
    // Compared exactly, unlike the cases above. The summed start has to settle on a whole tick,
    // 1.349 * 20000 = 26980, and 20 ticks later 27000 / 20000 gives 1.35. Adding tick differences
    // to the raw sum would carry its error into both times.
    EXPECT_EQ(Times(later), (std::vector<double>{1349 / 1000.0, 1350 / 1000.0}));
}

TEST(DataFile, DecodesEverySignalOfEveryRecord)
{
    // Each record is 2 + 4 = 6 bytes in the order of the signal ids, both values signed. 0x4000 is
    // full scale, 50, and four 0xFF bytes are -1. In the second record 0xE000 is -8192, half of
    // full scale below zero, so -25, and 0x2710 is 10000.
    const std::vector<RawRecord> raws = {Raw(7, 100, {0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}),
                                         Raw(65535, 120, {0x00, 0xE0, 0x10, 0x27, 0x00, 0x00})};
    const DataFile file(12, 2, {kCurrent, kCounts}, raws, SignalScaling{}, 0.0);
    EXPECT_EQ(file.GetFrameNumber(), 12);
    EXPECT_EQ(file.GetRecordCount(), 2);
    EXPECT_EQ(file.GetSignalCount(), 2);
    ASSERT_EQ(file.RecordsEnd() - file.RecordsBegin(), 2);
    const DataRecord& first = *file.RecordsBegin();
    const DataRecord& second = *(file.RecordsBegin() + 1);
    EXPECT_EQ(first.recordId, 7u);
    EXPECT_EQ(second.recordId, 65535u);
    EXPECT_DOUBLE_EQ(first.signals[0]->GetValue(), 50.0);
    EXPECT_DOUBLE_EQ(first.signals[1]->GetValue(), -1.0);
    EXPECT_DOUBLE_EQ(second.signals[0]->GetValue(), -25.0);
    EXPECT_DOUBLE_EQ(second.signals[1]->GetValue(), 10000.0);
}

TEST(DataFile, RefusesARecordOfTheWrongSizeAndSignalIdZero)
{
    // The first record fits two 4-byte counts and the second is 2 bytes short, so the size has to
    // be checked for each record and not just for the first.
    const std::vector<RawRecord> raws = {Raw(0, 0, {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
                                         Raw(1, 20, {0x00, 0x40, 0x00, 0x00, 0x00, 0x00})};
    try {
        DataFile(0, 2, {kCounts, kCounts}, raws, SignalScaling{}, 0.0);
        FAIL() << "a short record was accepted";
    } catch (const DataAcquisitionException& error) {
        EXPECT_EQ(error.code, 103);
        EXPECT_STREQ(error.what(), "Data size mismatch, expected 8 bytes, but received 6 bytes.");
    }
    try {
        // There are no records here, so the id itself must be refused, before any data is decoded.
        DataFile(0, 0, {0}, {}, SignalScaling{}, 0.0);
        FAIL() << "signal id 0 was accepted";
    } catch (const DataAcquisitionException& error) {
        EXPECT_EQ(error.code, 2);
    }
    // A file without records is valid, and its equal iterators let a loop over it end at once.
    const DataFile noRecords(0, 0, {kCounts}, {}, SignalScaling{}, 0.0);
    EXPECT_EQ(noRecords.RecordsBegin(), noRecords.RecordsEnd());
}

// A file of records with the given signals, each record given as its id, time and raw values.
struct RecordSpec {
    std::uint32_t id;
    double time;
    // Runs parallel to raws, which needs a value for each id. The ids may differ from those of the
    // file, which is how a record that does not fit its file is built.
    std::vector<std::int32_t> signalIds;
    std::vector<std::int64_t> raws;
};

// Signals are created from each record's own spec, not from the file's id list, and nothing here
// compares the two.
DataFilePtr MakeFile(std::vector<std::int32_t> signalIds, const std::vector<RecordSpec>& records)
{
    auto file = std::make_shared<DataFile>(0, static_cast<int>(records.size()), std::move(signalIds));
    for (const RecordSpec& spec : records) {
        DataRecord record;
        record.recordId = spec.id;
        record.time = spec.time;
        for (std::size_t i = 0; i < spec.signalIds.size(); ++i)
            record.signals.push_back(CreateSelectedSignal(spec.signalIds[i], spec.raws[i], SignalScaling{}));
        file->AppendRecord(std::move(record));
    }
    return file;
}

// Built from the signal itself, so the expected headers follow the names and units that
// CreateSignal supplies.
std::string ColumnOf(std::int32_t id)
{
    const SignalPtr signal = CreateSignal(id, SignalScaling{});
    return signal->GetName() + " (" + signal->GetUnitAbbreviation() + ")";
}

TEST(CsvDataWriter, WritesOneHeaderAndEveryMatchingRecordWithFullPrecision)
{
    std::ostringstream out;
    CsvDataWriter writer(out);
    // An empty batch and a file without records must both leave the stream untouched, and must not
    // use up the one header that a later batch needs.
    writer.WriteDataFiles({});
    writer.WriteDataFiles({MakeFile({kCurrent, kCounts}, {})});
    EXPECT_EQ(out.str(), "") << "nothing to write and no record to take the header from";

    // Two of the four records are left out: record 2 lacks the count, and 65535 has both signals
    // in the wrong order for the header. Record 70000 shows that ids beyond 16 bits are written
    // whole. The raw values 0x4000 and -0x2000 come out as 50 and -25.
    writer.WriteDataFiles({MakeFile({kCurrent, kCounts}, {{1, 1.234567891, {kCurrent, kCounts}, {0x4000, -5}},
                                                          {2, 1.234617891, {kCurrent}, {0x2000}},
                                                          {65535, 1.234667891, {kCounts, kCurrent}, {3, 0x2000}}}),
                           MakeFile({kCurrent, kCounts}, {{70000, 2.5, {kCurrent, kCounts}, {-0x2000, 123456789}}})});
    const std::string expected = "RECORD_ID, TIME (s), " + ColumnOf(kCurrent) + ", " + ColumnOf(kCounts) +
                                 "\n"
                                 "1, 1.234567891, 50, -5\n"
                                 "70000, 2.5, -25, 123456789\n";
    EXPECT_EQ(out.str(), expected);

    // The header is written once per file, whatever later batches hold.
    writer.WriteDataFiles({MakeFile({kCurrent}, {{3, 3.0, {kCurrent}, {0x4000}}})});
    // A record with the current alone does not fit the two columns already announced, so this
    // batch adds no line.
    EXPECT_EQ(out.str(), expected);

    // A time of 170 ticks reads 0.0085, not its 16 digits 0.008500000000000001.
    std::ostringstream ticks;
    CsvDataWriter tickTimes(ticks);
    tickTimes.WriteDataFiles({MakeFile({kCurrent}, {{17, 170 / 20000.0, {kCurrent}, {0x4000}}})});
    EXPECT_EQ(ticks.str(), "RECORD_ID, TIME (s), " + ColumnOf(kCurrent) + "\n17, 0.0085, 50\n");
}

TEST(CsvDataWriter, NumberTextsAreExactWithoutNoise)
{
    // With -1 decimals nothing is rounded. Otherwise the value is rounded to that many places and
    // trailing zeros are dropped, so 2.5 at 9 places stays "2.5". A tiny negative that rounds away
    // must read "0" and not "-0".
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, -1, "0.30000000000000004"},  // shortest text that reads back as the value
        {0.1 + 0.2, 9, "0.3"},
        {1000000.05, 6, "1000000.05"},  // a long classic capture, in ms
        {2.5, 9, "2.5"},
        {-5.0, 9, "-5"},
        {-1e-12, 9, "0"},
        {123456789.0, -1, "123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvNumberText(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST(CsvDataWriter, ReportsAStreamThatCannotBeWritten)
{
    // Opening this device succeeds and writing to it fails. The short text fits into the stream's
    // buffer, so the failure shows only if the writer flushes before it checks the stream.
    std::ofstream full("/dev/full");
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    CsvDataWriter writer(full);
    try {
        writer.WriteDataFiles({MakeFile({kCurrent}, {{1, 0.0, {kCurrent}, {1}}})});
        FAIL() << "a failed write was reported as success";
    } catch (const DataAcquisitionException& error) {
        EXPECT_EQ(error.code, 2);
        EXPECT_STREQ(error.what(), "Failed to write file.");
    }
}

TEST(CsvDataReader, ReadsBackWhatTheWriterWrote)
{
    // Both ends work on strings in memory, so the test covers the text format without touching the
    // disk.
    std::ostringstream out;
    CsvDataWriter writer(out);
    writer.WriteDataFiles(
        {MakeFile({kCurrent, kCounts}, {{1, 0.1, {kCurrent, kCounts}, {0x1234, -7}},
                                        {2, 1.0 / 3.0, {kCurrent, kCounts}, {-0x0F00, 2147483647}}})});
    std::istringstream in(out.str());
    const CsvCapture capture = ReadCsvCapture(in);
    ASSERT_EQ(capture.columns.size(), 2u);
    const SignalPtr current = CreateSignal(kCurrent, SignalScaling{});
    EXPECT_EQ(capture.columns[0].name, current->GetName());
    EXPECT_EQ(capture.columns[0].unit, current->GetUnitAbbreviation());
    ASSERT_EQ(capture.rows.size(), 2u);
    EXPECT_EQ(capture.rows[1].recordId, 2u);
    // One third has no finite decimal form. Cut to 9 places it would be off by about 3e-10, so
    // this tolerance holds only if the time is written with nearly all its digits.
    EXPECT_NEAR(capture.rows[1].time, 1.0 / 3.0, 1e-15);
    // 0x1234 is 4660, and 4660 * 50 / 16384 is about 14.2212.
    EXPECT_NEAR(capture.rows[0].values[0], 0x1234 * 50.0 / 0x4000, 1e-12);
    // The largest 32-bit count fits a double exactly, so it can be compared without a tolerance.
    EXPECT_EQ(capture.rows[1].values[1], 2147483647.0);

    // CR LF line ends and a header without signals.
    std::istringstream crlf("RECORD_ID, TIME (s), \r\n4, 0.5, \r\n");
    // The separator after the time column is followed by nothing but the CR. That must count
    // neither as a nameless column in the header nor as a missing value in the row.
    const CsvCapture bare = ReadCsvCapture(crlf);
    EXPECT_TRUE(bare.columns.empty());
    ASSERT_EQ(bare.rows.size(), 1u);
    EXPECT_EQ(bare.rows[0].recordId, 4u);
    std::istringstream timeOnly("RECORD_ID, TIME (s)\n");
    EXPECT_TRUE(ReadCsvCapture(timeOnly).columns.empty());

    // A signal without a name or unit (an id the catalogue does not name) is still a column.
    std::istringstream unnamed("RECORD_ID, TIME (s),  (), Speed (rpm)\n1, 0.5, 2, 3\n");
    // After the separator, the text " ()" remains for the first signal: an empty name, a space and
    // an empty unit. It must keep its place, or the value 2 would slide under Speed.
    const CsvCapture nameless = ReadCsvCapture(unnamed);
    ASSERT_EQ(nameless.columns.size(), 2u);
    EXPECT_EQ(nameless.columns[0].name, "");
    EXPECT_EQ(nameless.columns[1].unit, "rpm");
}

TEST(CsvDataReader, RefusesMalformedLinesNamingTheLine)
{
    const std::string header = "RECORD_ID, TIME (s), Current (A), Position (cts)\n";
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"", 1},
        {"RECORD, TIME (s), A (B)\n", 1},
        {"RECORD_ID, TIME (s), Current\n", 1},
        {header + "1, 0.1, 2, 3\n2, 0.2, 4\n", 3},
        {header + "1, 0.1, 2, 3, 4\n", 2},
        {header + "-1, 0.1, 2, 3\n", 2},
        {header + "1, nan, 2, 3\n", 2},
        {header + "1, 0.1, 2, x3\n", 2},
        {header + "1, 0.1, 2,3\n", 2},
        {header + "1 0.1 2 3\n", 2},
        {header + "1, 0.1, 2, 3\n\n", 3},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        try {
            ReadCsvCapture(in);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const DataAcquisitionException& error) {
            EXPECT_EQ(error.code, 2);
            EXPECT_TRUE(std::string(error.what()).starts_with("Line " + std::to_string(c.line) + " "))
                << error.what() << " for: " << c.text;
        }
    }
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
