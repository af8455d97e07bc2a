#include "config/objects/DataObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace jov::motion::drive::config::test {
namespace {

struct Record {
    std::unique_ptr<ConfigObject> object;
    int words;
};

std::vector<Record> AllRecords()
{
    std::vector<Record> records;
    records.push_back({std::make_unique<data::EncoderData>(), 128});
    records.push_back({std::make_unique<data::MotorData>(), 255});
    records.push_back({std::make_unique<data::Motor2Data>(), 255});
    records.push_back({std::make_unique<data::SetupData>(), 128});
    records.push_back({std::make_unique<data::UserData>(), 128});
    records.push_back({std::make_unique<data::UserUnitsData>(), 255});
    return records;
}

TEST(DataObjects, FixedRecordSizesUpToIndex14)
{
    for (const Record& record : AllRecords()) {
        SCOPED_TRACE(record.object->GetObjectId());
        EXPECT_EQ(WordCount(*record.object, 14), record.words);
        EXPECT_TRUE(OfferedParameterIds(*record.object, 15).empty());
        EXPECT_TRUE(record.object->IsStored());
        EXPECT_TRUE(record.object->IsDataObject());
    }
}

TEST(DataObjects, ChecksumAndVersionIdAtTheEnd)
{
    EXPECT_EQ(WordOffset(data::MotorData(), 28, 0), 254);
    EXPECT_EQ(WordOffset(data::MotorData(), 29, 0), 253);
    EXPECT_EQ(WordOffset(data::Motor2Data(), 100, 0), 254);
    EXPECT_EQ(WordOffset(data::UserUnitsData(), 38, 0), 254);
    EXPECT_EQ(WordOffset(data::UserData(), 3, 0), 127);
    EXPECT_EQ(WordOffset(data::SetupData(), 24, 0), 127);
    EXPECT_EQ(WordOffset(data::EncoderData(), 3, 0), 113);
    EXPECT_EQ(WordOffset(data::EncoderData(), 14, 0), 127);
}

TEST(DataObjects, Checks)
{
    const data::MotorData motor;
    for (int id = 23; id <= 25; ++id) {
        EXPECT_FALSE(Accepts<std::int16_t>(motor, id, 2));
        EXPECT_FALSE(Accepts<std::int16_t>(motor, id, -1));
        EXPECT_TRUE(Accepts<std::int16_t>(motor, id, 1));
    }
    EXPECT_TRUE(Accepts<std::int16_t>(motor, 26, -32768));

    const data::Motor2Data motor2;
    EXPECT_FALSE(Accepts(motor2, 74, 100000.0f));
    EXPECT_FALSE(Accepts(motor2, 74, -1.0f));
    EXPECT_TRUE(Accepts(motor2, 74, 0.0f));
    EXPECT_TRUE(Accepts(motor2, 74, 99999.0f));
    EXPECT_TRUE(Accepts<std::uint16_t>(motor2, 3, 4));
    EXPECT_FALSE(Accepts<std::uint16_t>(motor2, 3, 5));
    EXPECT_TRUE(Accepts<std::uint16_t>(motor2, 4, 7));
    EXPECT_FALSE(Accepts<std::uint16_t>(motor2, 4, 8));
    for (int id : {13, 72, 75, 98}) {
        EXPECT_TRUE(Accepts<std::uint16_t>(motor2, id, 22));
        EXPECT_FALSE(Accepts<std::uint16_t>(motor2, id, 23));
    }
}

TEST(DataObjects, FloatKeepsItsBitPattern)
{
    const data::MotorData motor;
    const auto* parameter = dynamic_cast<const CachedParameter<float>*>(FindParameter(motor, 2, 0));
    ASSERT_NE(parameter, nullptr);
    const float value = 0.1f;
    std::vector<std::uint16_t> words(2);
    ASSERT_TRUE(parameter->storeValue(value, words));
    const auto bits = std::bit_cast<std::uint32_t>(value);
    EXPECT_EQ(words[0], bits & 0xFFFF);
    EXPECT_EQ(words[1], bits >> 16);
    float read = 0;
    ASSERT_TRUE(parameter->loadValue(words, read));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read), bits);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
