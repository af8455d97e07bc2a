/*
 * Checks the user, private and shared storage record files as plain byte vectors: what the writers
 * put at which offset, and what the readers accept or refuse. The damage tests start from a
 * correctly written file, change a byte, a header field or the length, and read it again. A header
 * CRC and a data CRC guard each file, so a test that aims at a later check has to recompute the
 * header CRC first. FailureOf turns the thrown ParseException into a text and a code that can be
 * compared.
 */
#include "storage/StorageRecords.h"

#include "comm/LittleEndian.h"
#include "comm/ParseException.h"
#include "storage/Crc16.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace jov::motion::host::FileTransfer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using jov::persist::storagearea::Crc16;
using Messages::GetU16;
using Messages::ParseException;
using Messages::PutU16;

// The code stays -1 when nothing was thrown, so expecting 0 or 1 also proves that the read failed.
struct Failure {
    std::string text;
    int code = -1;
};

// Catches ParseException alone; an exception of another type passes through and fails the test.
Failure FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ParseException& error) {
        return {error.what(), error.GetCode()};
    }
    return {"no failure"};
}

// Opened as binary so that no byte is translated on the way in. A missing file is reported by name
// and gives an empty vector, so the caller's comparison fails as well.
Bytes GoldenFile(const std::string& name)
{
    std::ifstream file(std::string(QOR_STORAGE_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The default records byte for byte; a change in a layout, a default or a CRC range shows here.
TEST(RecordFiles, DefaultRecordsMatchTheirGoldenFiles)
{
    EXPECT_EQ(WriteUserRecordFile(QORDataStorage_User_DataStruct()), GoldenFile("user-default.rec"));
    EXPECT_EQ(WritePrivateRecordFile(QORPrivateStorage_DataStruct()), GoldenFile("private-default.rec"));
    EXPECT_EQ(WriteSharedRecordFile(QORSharedStorage_DataStruct()), GoldenFile("shared-default.rec"));
    EXPECT_EQ(ReadSharedRecordFile(GoldenFile("shared-default.rec")), QORSharedStorage_DataStruct());
}

TEST(UserRecordFile, HeaderImageAndRoundTrip)
{
    QORDataStorage_User_DataStruct data;
    SetText32(data.DriveName, "Axis 1");
    data.IsBrakeStopEnabled = true;
    const Bytes file = WriteUserRecordFile(data);
    // Fatal, because the fixed offsets below would run past the end of a shorter file.
    ASSERT_EQ(file.size(), 8192U);
    // Little-endian words: key 0x1234, version 3, header length 12, data length 0x0A68 = 2664. The
    // data CRC follows at offset 8 and the header CRC at 10, which covers the ten bytes before it,
    // the data CRC included.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x34, 0x12, 0x03, 0x00, 0x0C, 0x00, 0x68, 0x0A}));
    EXPECT_EQ(GetU16(file.data() + 8), Crc16(file.data() + 12, 2664));
    EXPECT_EQ(GetU16(file.data() + 10), Crc16(file.data(), 10));
    const UserStorageImage image = ToImage(data);
    EXPECT_TRUE(std::equal(image.bytes.begin(), image.bytes.end(), file.begin() + 12));
    // The data ends at 12 + 2664 = 2676; from there to 8192 the file is filled with zeros.
    EXPECT_TRUE(std::all_of(file.begin() + 12 + 2664, file.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(ReadUserRecordFile(file), data);
}

// Rewrites the header CRC so that a changed field reaches the later checks.
void ResealUserHeader(Bytes& file)
{
    // The header CRC is the last word of the header, so its place follows the length field. With
    // length 12 both writes hit offset 10 and agree. The range check skips the first write for
    // damaged lengths: 2 would overwrite the key, and 0xFFFF would write beyond the vector.
    const std::size_t headerLength = GetU16(file.data() + 4);
    if (headerLength >= 12 && headerLength <= file.size()) {
        PutU16(file.data() + headerLength - 2, Crc16(file.data(), headerLength - 2));
    }
    PutU16(file.data() + 10, Crc16(file.data(), 10));
}

TEST(UserRecordFile, DamageIsRefusedWithoutReadingPastTheFile)
{
    const Bytes good = WriteUserRecordFile(QORDataStorage_User_DataStruct());
    EXPECT_EQ(FailureOf([] { ReadUserRecordFile(Bytes(8192, 0)); }).code, 1);
    EXPECT_EQ(FailureOf([] { ReadUserRecordFile(Bytes(8192, 0)); }).text,
              "Invalid File Key, Data is most likely uninitialized.");

    Bytes header = good;
    // Turns version 3 into 2 and leaves the header CRC as it was, so the CRC no longer matches.
    header[2] ^= 1;
    EXPECT_EQ(FailureOf([&] { ReadUserRecordFile(header); }).text, "Header CRC Mismatch header most likely corrupted.");
    Bytes data = good;
    // Offset 112 lies in the data, so the header CRC still matches and the data CRC has to find
    // the change.
    data[12 + 100] ^= 1;
    EXPECT_EQ(FailureOf([&] { ReadUserRecordFile(data); }).text, "Data CRC mismatch data most likely corrupted.");
    Bytes version = good;
    PutU16(version.data() + 2, 4);
    ResealUserHeader(version);
    EXPECT_EQ(FailureOf([&] { ReadUserRecordFile(version); }).text,
              "Invalid value read for file transfer data version.");

    // Field 4 is the header length, field 6 the data length. 0xFFFF reaches far beyond the 8192
    // bytes, a header of 2 is shorter than its own 12 bytes, and 2665 is one more than the length
    // the writer stores.
    for (auto [field, value] : {std::pair{4, 0xFFFF}, {4, 2}, {6, 0xFFFF}, {6, 2665}}) {
        Bytes bad = good;
        PutU16(bad.data() + field, static_cast<std::uint16_t>(value));
        ResealUserHeader(bad);
        const Failure failure = FailureOf([&] { ReadUserRecordFile(bad); });
        EXPECT_EQ(failure.code, 0) << field << " " << value;
        EXPECT_NE(failure.text, "no failure") << field << " " << value;
    }
    // A file cut short of its data length.
    const Bytes cut(good.begin(), good.begin() + 100);
    // The header is whole and its CRC is valid, but it announces 2664 data bytes from offset 12
    // and only 88 are present.
    EXPECT_NE(FailureOf([&] { ReadUserRecordFile(cut); }).text, "no failure");
    // Holds the key and nothing else, so the rest of the header is missing.
    EXPECT_NE(FailureOf([&] { ReadUserRecordFile(Bytes{0x34, 0x12}); }).text, "no failure");
}

TEST(UserRecordFile, OlderDataVersionLoadsWithItsMissingFieldsCleared)
{
    QORDataStorage_User_DataStruct data;
    data.AI_Feedback_Velocity_DeviceSubType = 3;
    data.IsBrakeStopEnabled = true;
    Bytes file = WriteUserRecordFile(data);
    // Changes the version word alone. The data CRC covers just the data and still matches, so 3
    // and true remain in the bytes and the reader has to drop them because of the version.
    PutU16(file.data() + 2, 1);
    ResealUserHeader(file);
    const QORDataStorage_User_DataStruct read = ReadUserRecordFile(file);
    EXPECT_EQ(read.AI_Feedback_Velocity_DeviceSubType, 0);
    EXPECT_FALSE(read.IsBrakeStopEnabled);
}

TEST(PrivateRecordFile, HeaderImageAndTheRangeTheDataCrcCovers)
{
    QORPrivateStorage_DataStruct data;
    data.DistanceUnit = 4;
    const Bytes file = WritePrivateRecordFile(data);
    ASSERT_EQ(file.size(), 8192U);
    // Key 0x4321, schema 1.0 in two words, header length 14, data length 0x0978 = 2424. The data
    // CRC is at offset 10 and the header CRC at 12.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10),
              (Bytes{0x21, 0x43, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x78, 0x09}));
    EXPECT_EQ(GetU16(file.data() + 10), Crc16(file.data() + 14, 2424));
    EXPECT_EQ(GetU16(file.data() + 12), Crc16(file.data(), 12));
    // The data starts at 64; the 50 bytes between the header and the data stay zero.
    EXPECT_TRUE(std::all_of(file.begin() + 14, file.begin() + 64, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(ReadPrivateRecordFile(file), data);

    // The data CRC runs from offset 14: the last 50 data bytes (2438..2487) are outside it.
    Bytes tail = file;
    tail[2440] = 0x01;  // reserved padding of the brake-stop flag
    EXPECT_NO_THROW(ReadPrivateRecordFile(tail));
    Bytes headerArea = file;
    // Offset 40 is in the zero gap before the data, which the data CRC includes, so even a change
    // there is refused.
    headerArea[40] = 0x01;
    EXPECT_EQ(FailureOf([&] { ReadPrivateRecordFile(headerArea); }).text,
              "Data CRC mismatch data most likely corrupted.");
    Bytes key = file;
    key[0] = 0x34;
    EXPECT_EQ(FailureOf([&] { ReadPrivateRecordFile(key); }).code, 1);
}

TEST(SharedRecordFile, HeaderImageAndLengthChecks)
{
    QORSharedStorage_DataStruct data;
    data.DriveName.SetUtf8("Cell 4");
    data.Motor.MotorPowerRating = StoredUnitValue(3, 44, 1.5F);
    const Bytes file = WriteSharedRecordFile(data);
    ASSERT_EQ(file.size(), 4096U);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 10),
              (Bytes{0x21, 0x43, 0x01, 0x00, 0x00, 0x00, 0x0E, 0x00, 0xC0, 0x02}));
    EXPECT_EQ(GetU16(file.data() + 10), Crc16(file.data() + 14, 704));
    EXPECT_EQ(ReadSharedRecordFile(file), data);

    Bytes schema = file;
    // Offset 4 is the minor schema number, which makes the schema 1.1. The header CRC at 12 is
    // renewed so that the schema check is the one that fails.
    PutU16(schema.data() + 4, 1);
    PutU16(schema.data() + 12, Crc16(schema.data(), 12));
    EXPECT_EQ(FailureOf([&] { ReadSharedRecordFile(schema); }).text, "Unknown Shared Storage Schema: 1.1");

    // Values next to the limits: 13 is one less than the 14-byte header, 65 one more than the 64
    // bytes before the data, and 64 + 4033 = 4097 is one byte beyond the 4096-byte file.
    for (auto [field, value] : {std::pair{6, 0xFFFF}, {6, 13}, {6, 65}, {8, 4033}, {8, 0xFFFF}}) {
        Bytes bad = file;
        PutU16(bad.data() + field, static_cast<std::uint16_t>(value));
        PutU16(bad.data() + 12, Crc16(bad.data(), 12));
        EXPECT_NE(FailureOf([&] { ReadSharedRecordFile(bad); }).text, "no failure") << field << " " << value;
    }
    // One byte less than the 64 that come before the data.
    EXPECT_NE(FailureOf([&] { ReadSharedRecordFile(Bytes(file.begin(), file.begin() + 63)); }).text, "no failure");
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
