#include "storage/SerializableBlocks.h"

#include "comm/LittleEndian.h"
#include "comm/ParseException.h"
#include "config/support/StringHelpers.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <bit>
#include <sstream>

namespace jov::motion::host::FileTransfer {

using Messages::GetU16;
using Messages::GetU32;
using Messages::GetU64;
using Messages::ParseException;
using Messages::PutU16;
using Messages::PutU32;
using Messages::PutU64;

void PutFloat(std::uint8_t* at, float value)
{
    PutU32(at, std::bit_cast<std::uint32_t>(value));
}

float GetFloat(const std::uint8_t* at)
{
    return std::bit_cast<float>(GetU32(at));
}

void PutDouble(std::uint8_t* at, double value)
{
    PutU64(at, std::bit_cast<std::uint64_t>(value));
}

double GetDouble(const std::uint8_t* at)
{
    return std::bit_cast<double>(GetU64(at));
}

// ---- StoredUnitValue

void StoredUnitValue::SetPrefix(int prefix)
{
    static constexpr std::array<int, 13> kPrefixes{12, 9, 6, 3, 2, 1, 0, -1, -2, -3, -6, -9, -12};
    if (std::find(kPrefixes.begin(), kPrefixes.end(), prefix) == kPrefixes.end()) {
        throw ParseException("Invalid prefix " + std::to_string(prefix));
    }
    prefix_ = static_cast<std::int8_t>(prefix);
}

void StoredUnitValue::SetUnitType(int unitType)
{
    // The binary form holds the type as a byte read signed; negative types are refused as well.
    if (unitType < 0 || unitType >= 60) {
        throw ParseException("Invalid unit type " + std::to_string(unitType));
    }
    unitType_ = static_cast<std::uint8_t>(unitType);
}

void StoredUnitValue::ToBytes(std::uint8_t* slot) const
{
    slot[0] = static_cast<std::uint8_t>(prefix_);
    slot[1] = unitType_;
    PutFloat(slot + 2, value_);
}

void StoredUnitValue::FromBytes(const std::uint8_t* slot)
{
    SetPrefix(static_cast<std::int8_t>(slot[0]));
    SetUnitType(static_cast<std::int8_t>(slot[1]));
    value_ = GetFloat(slot + 2);
}

void StoredUnitValue::ToKeys(RecordKeyWriter& keys, const std::string& key) const
{
    keys.Value(key + "_Prefix", static_cast<int>(prefix_));
    keys.Value(key + "_Type", static_cast<int>(unitType_));
    keys.Value(key + "_Value", value_);
}

void StoredUnitValue::ToTree(boost::property_tree::ptree& tree, const std::string& key) const
{
    RecordKeyWriter keys = RecordKeyWriter::Into(tree);
    ToKeys(keys, key);
}

// ---- ISerializableBlock

void ISerializableBlock::ToTree(boost::property_tree::ptree& tree, const std::string& key) const
{
    RecordKeyWriter keys = RecordKeyWriter::Into(tree);
    ToKeys(keys, key);
}

void ISerializableBlock::FromTree(const boost::property_tree::ptree& tree, const std::string& key)
{
    FromKeys(RecordKeyReader::From(tree), key);
}

void StoredUnitValue::FromTree(const boost::property_tree::ptree& tree, const std::string& key)
{
    FromKeys(RecordKeyReader::From(tree), key);
}

void StoredUnitValue::FromKeys(const RecordKeyReader& keys, const std::string& key)
{
    const int prefix = keys.Value<int>(key + "_Prefix");
    const int unitType = keys.Value<int>(key + "_Type");
    const float value = keys.Value<float>(key + "_Value");
    SetPrefix(prefix);
    SetUnitType(unitType);
    value_ = value;
}

std::string StoredUnitValue::ToText() const
{
    std::ostringstream text;
    text << "{ Prefix: " << static_cast<int>(prefix_) << ", Type: " << static_cast<int>(unitType_)
         << ", Value: " << value_ << " }";
    return text.str();
}

// ---- SerializableBlock_String

bool SerializableBlock_String::SetText(const std::u16string& text)
{
    return SetUtf8(drive::config::WideToUtf8(text));
}

bool SerializableBlock_String::SetUtf8(const std::string& utf8)
{
    if (utf8.size() + 1 > kCapacity) {
        return false;
    }
    buffer_.fill(0);
    if (utf8.empty()) {
        length_ = 0;
        return true;
    }
    std::copy(utf8.begin(), utf8.end(), buffer_.begin());
    length_ = static_cast<std::uint16_t>(utf8.size() + 1);
    return true;
}

void SerializableBlock_String::SetBytes(std::size_t count, const std::uint8_t* bytes)
{
    length_ = static_cast<std::uint16_t>(std::min(count, kCapacity));
    buffer_.fill(0);
    std::copy(bytes, bytes + length_, buffer_.begin());
}

std::string SerializableBlock_String::GetText() const
{
    const auto end = buffer_.begin() + std::min<std::size_t>(length_, kCapacity);
    return std::string(buffer_.begin(), std::find(buffer_.begin(), end, 0));
}

void SerializableBlock_String::ToKeys(RecordKeyWriter& keys, const std::string& key) const
{
    keys.Text(key, GetText());
}

void SerializableBlock_String::ToBytes(std::uint8_t* slot) const
{
    PutU16(slot, length_);
    std::copy(buffer_.begin(), buffer_.end(), slot + 2);
}

void SerializableBlock_String::FromKeys(const RecordKeyReader& keys, const std::string& key)
{
    // A text that is not valid UTF-8, or too long, leaves the block as it was.
    const std::string text(keys.Text(key));
    if (!text.empty() && drive::config::Utf8ByteCount(text) == 0) {
        return;
    }
    SetUtf8(text);
}

std::uint16_t SerializableBlock_String::FromBytes(const std::uint8_t* slot)
{
    const std::uint16_t stored = GetU16(slot);
    SetBytes(stored, slot + 2);
    if (stored > kCapacity) {
        throw ParseException("String size " + std::to_string(stored) + " is invalid");
    }
    return length_;
}

// ---- SerializableBlock_Motor

namespace {

struct UnitField {
    const char* name;
    StoredUnitValue SerializableBlock_Motor::*member;
};

// Tree order: all nine; the binary form leaves the power rating to its own place at the slot end.
constexpr std::array<UnitField, 9> kUnitFields{{
    {"MotorPeakCurrent", &SerializableBlock_Motor::MotorPeakCurrent},
    {"MotorContinuousCurrent", &SerializableBlock_Motor::MotorContinuousCurrent},
    {"MotorMaxSpeed", &SerializableBlock_Motor::MotorMaxSpeed},
    {"MotorMaxTemp", &SerializableBlock_Motor::MotorMaxTemp},
    {"MotorPowerRating", &SerializableBlock_Motor::MotorPowerRating},
    {"MotorKe", &SerializableBlock_Motor::MotorKe},
    {"MotorKt", &SerializableBlock_Motor::MotorKt},
    {"MotorPolePitch", &SerializableBlock_Motor::MotorPolePitch},
    {"MotorRatedVoltage", &SerializableBlock_Motor::MotorRatedVoltage},
}};

constexpr std::array<StoredUnitValue SerializableBlock_Motor::*, 8> kBinaryUnitFields{
    &SerializableBlock_Motor::MotorPeakCurrent, &SerializableBlock_Motor::MotorContinuousCurrent,
    &SerializableBlock_Motor::MotorMaxSpeed,    &SerializableBlock_Motor::MotorMaxTemp,
    &SerializableBlock_Motor::MotorKe,          &SerializableBlock_Motor::MotorKt,
    &SerializableBlock_Motor::MotorPolePitch,   &SerializableBlock_Motor::MotorRatedVoltage,
};

}  // namespace

SerializableBlock_Motor& SerializableBlock_Motor::operator=(const SerializableBlock_Motor& other)
{
    MotorType = other.MotorType;
    for (const UnitField& field : kUnitFields) {
        this->*field.member = other.*field.member;
    }
    MotorPowerFactor = other.MotorPowerFactor;
    MotorEfficiency = other.MotorEfficiency;
    return *this;
}

bool SerializableBlock_Motor::operator==(const SerializableBlock_Motor& other) const
{
    return MotorType == other.MotorType &&
           std::all_of(kUnitFields.begin(), kUnitFields.end(),
                       [&](const UnitField& field) { return this->*field.member == other.*field.member; }) &&
           MotorPowerFactor == other.MotorPowerFactor && MotorEfficiency == other.MotorEfficiency;
}

std::uint16_t SerializableBlock_Motor::CheckMotorType(int type)
{
    if (type < 0 || type >= 8) {
        throw ParseException("Invalid motor type " + std::to_string(type));
    }
    return static_cast<std::uint16_t>(type);
}

void SerializableBlock_Motor::ToBytes(std::uint8_t* slot) const
{
    PutU16(slot, MotorType);
    std::uint8_t* at = slot + 2;
    for (auto member : kBinaryUnitFields) {
        (this->*member).ToBytes(at);
        at += StoredUnitValue::kBinarySize;
    }
    PutFloat(slot + 50, MotorPowerFactor);
    PutFloat(slot + 54, MotorEfficiency);
    MotorPowerRating.ToBytes(slot + kPowerRatingOffset);
}

std::uint16_t SerializableBlock_Motor::FromBytes(const std::uint8_t* slot)
{
    MotorType = CheckMotorType(GetU16(slot));
    const std::uint8_t* at = slot + 2;
    for (auto member : kBinaryUnitFields) {
        (this->*member).FromBytes(at);
        at += StoredUnitValue::kBinarySize;
    }
    MotorPowerFactor = GetFloat(slot + 50);
    MotorEfficiency = GetFloat(slot + 54);
    const std::uint8_t* rating = slot + kPowerRatingOffset;
    if (std::any_of(rating, rating + StoredUnitValue::kBinarySize, [](std::uint8_t b) { return b != 0; })) {
        MotorPowerRating.FromBytes(rating);
    }
    return size_;
}

void SerializableBlock_Motor::ToKeys(RecordKeyWriter& keys, const std::string& key) const
{
    keys.Value(key + ".MotorType", static_cast<int>(MotorType));
    for (const UnitField& field : kUnitFields) {
        (this->*field.member).ToKeys(keys, key + "." + field.name);
    }
    keys.Value(key + ".MotorPowerFactor", MotorPowerFactor);
    keys.Value(key + ".MotorEfficiency", MotorEfficiency);
}

void SerializableBlock_Motor::FromKeys(const RecordKeyReader& keys, const std::string& key)
{
    MotorType = CheckMotorType(keys.Value<int>(key + ".MotorType"));
    for (const UnitField& field : kUnitFields) {
        (this->*field.member).FromKeys(keys, key + "." + field.name);
    }
    MotorPowerFactor = keys.Value<float>(key + ".MotorPowerFactor");
    MotorEfficiency = keys.Value<float>(key + ".MotorEfficiency");
}

std::string SerializableBlock_Motor::ToText() const
{
    std::ostringstream text;
    text << "MotorType: " << MotorType;
    for (const UnitField& field : kUnitFields) {
        text << ", " << field.name << ": " << (this->*field.member).ToText();
    }
    text << ", MotorPowerFactor: " << MotorPowerFactor << ", MotorEfficiency: " << MotorEfficiency;
    return text.str();
}

// ---- SerializableBlock_FBSerialFormat

SerializableBlock_FBSerialFormat&
SerializableBlock_FBSerialFormat::operator=(const SerializableBlock_FBSerialFormat& other)
{
    Feedback1SerialFormat = other.Feedback1SerialFormat;
    Feedback2SerialFormat = other.Feedback2SerialFormat;
    return *this;
}

std::uint16_t SerializableBlock_FBSerialFormat::CheckSerialFormat(long long format)
{
    if ((format < 0 || format >= 14) && format != kNoSerialFormat) {
        throw ParseException("Invalid serial format " + std::to_string(format));
    }
    return static_cast<std::uint16_t>(format);
}

void SerializableBlock_FBSerialFormat::ToBytes(std::uint8_t* slot) const
{
    PutU16(slot, Feedback1SerialFormat);
    PutU16(slot + 2, Feedback2SerialFormat);
}

std::uint16_t SerializableBlock_FBSerialFormat::FromBytes(const std::uint8_t* slot)
{
    Feedback1SerialFormat = CheckSerialFormat(GetU16(slot));
    Feedback2SerialFormat = CheckSerialFormat(GetU16(slot + 2));
    return size_;
}

void SerializableBlock_FBSerialFormat::ToKeys(RecordKeyWriter& keys, const std::string& key) const
{
    keys.Value(key + ".Feedback1SerialFormat", Feedback1SerialFormat);
    keys.Value(key + ".Feedback2SerialFormat", Feedback2SerialFormat);
}

void SerializableBlock_FBSerialFormat::FromKeys(const RecordKeyReader& keys, const std::string& key)
{
    Feedback1SerialFormat = CheckSerialFormat(keys.Value<std::uint16_t>(key + ".Feedback1SerialFormat"));
    Feedback2SerialFormat = CheckSerialFormat(keys.Value<std::uint16_t>(key + ".Feedback2SerialFormat"));
}

}  // namespace jov::motion::host::FileTransfer
