#pragma once

#include "storage/RecordKeyReader.h"
#include "storage/RecordKeyWriter.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace jov::motion::host::FileTransfer {

/// A value with its unit: a power-of-ten prefix, a unit identifier and the value in that unit.
/// Binary form (6 bytes): prefix (signed byte), unit type (byte), value (32-bit float).
class StoredUnitValue {
public:
    static constexpr std::size_t kBinarySize = 6;

    StoredUnitValue() = default;
    StoredUnitValue(std::int8_t prefix, std::uint8_t unitType, float value)
        : prefix_(prefix), unitType_(unitType), value_(value)
    {}

    std::int8_t GetPrefix() const { return prefix_; }
    std::uint8_t GetUnitType() const { return unitType_; }
    float GetValue() const { return value_; }
    /// ParseException "Invalid prefix " n unless n is 12, 9, 6, 3, 2, 1, 0, -1, -2, -3, -6, -9 or -12.
    void SetPrefix(int prefix);
    /// ParseException "Invalid unit type " n unless 0 <= n < 60.
    void SetUnitType(int unitType);
    void SetValue(float value) { value_ = value; }

    void ToBytes(std::uint8_t* slot) const;
    void FromBytes(const std::uint8_t* slot);
    void ToKeys(RecordKeyWriter& keys, const std::string& key) const;
    void ToTree(boost::property_tree::ptree& tree, const std::string& key) const;
    void FromKeys(const RecordKeyReader& keys, const std::string& key);
    void FromTree(const boost::property_tree::ptree& tree, const std::string& key);
    /// "{ Prefix: p, Type: t, Value: v }"
    std::string ToText() const;

    bool operator==(const StoredUnitValue&) const = default;

private:
    std::int8_t prefix_ = 0;
    std::uint8_t unitType_ = 0;
    float value_ = 0.0F;
};

/// A block of the shared storage record: a fixed binary form inside a 64-byte slot (the caller
/// guarantees the slot) and a set of keys under a property-tree path.
class ISerializableBlock {
public:
    static constexpr std::size_t kSlotSize = 64;

    virtual std::uint16_t GetSize() const = 0;
    virtual void ToKeys(RecordKeyWriter& keys, const std::string& key) const = 0;
    void ToTree(boost::property_tree::ptree& tree, const std::string& key) const;
    virtual void ToBytes(std::uint8_t* slot) const = 0;
    virtual void FromKeys(const RecordKeyReader& keys, const std::string& key) = 0;
    void FromTree(const boost::property_tree::ptree& tree, const std::string& key);
    virtual std::uint16_t FromBytes(const std::uint8_t* slot) = 0;

protected:
    ISerializableBlock() = default;
    ISerializableBlock(const ISerializableBlock&) = default;
    ISerializableBlock& operator=(const ISerializableBlock&) = default;
    ~ISerializableBlock() = default;
};

/// A UTF-8 text of at most 62 bytes, its terminating zero included.
class SerializableBlock_String : public ISerializableBlock {
public:
    static constexpr std::size_t kCapacity = 62;

    SerializableBlock_String() = default;
    /// Starts empty when the text does not fit.
    explicit SerializableBlock_String(const std::u16string& text) { SetText(text); }

    /// false, the block unchanged, when the text's UTF-8 form with its terminator exceeds 62 bytes.
    bool SetText(const std::u16string& text);
    /// The same for a text already in UTF-8.
    bool SetUtf8(const std::string& text);
    /// Takes up to 62 bytes as they stand.
    void SetBytes(std::size_t count, const std::uint8_t* bytes);
    /// The bytes up to the first zero, at most the length.
    std::string GetText() const;
    std::uint16_t GetLength() const { return length_; }
    const std::array<std::uint8_t, kCapacity>& GetBuffer() const { return buffer_; }

    std::uint16_t GetSize() const override { return length_; }
    void ToKeys(RecordKeyWriter& keys, const std::string& key) const override;
    void ToBytes(std::uint8_t* slot) const override;
    void FromKeys(const RecordKeyReader& keys, const std::string& key) override;
    /// ParseException "String size n is invalid" for a length above 62, after taking 62 bytes.
    std::uint16_t FromBytes(const std::uint8_t* slot) override;

    bool operator==(const SerializableBlock_String& other) const
    {
        return length_ == other.length_ && buffer_ == other.buffer_;
    }

private:
    std::uint16_t length_ = 0;
    std::array<std::uint8_t, kCapacity> buffer_{};
};

/// The motor description of the shared record.
///
/// Slot: type (u16) at 0; peak current, continuous current, maximum speed, maximum temperature,
/// Ke, Kt, pole pitch and rated voltage (6 bytes each) from 2; power factor (float) at 50,
/// efficiency (float) at 54; the power rating (6 bytes) at 58. A slot whose bytes 58..63 are all
/// zero (written before the power rating had its place) leaves the block's power rating as it was.
class SerializableBlock_Motor : public ISerializableBlock {
public:
    static constexpr std::size_t kPowerRatingOffset = 58;

    SerializableBlock_Motor() = default;
    SerializableBlock_Motor(const SerializableBlock_Motor&) = default;
    /// Copies every field but the size.
    SerializableBlock_Motor& operator=(const SerializableBlock_Motor& other);

    /// ParseException "Invalid motor type " n unless n < 8.
    static std::uint16_t CheckMotorType(int type);

    std::uint16_t GetSize() const override { return size_; }
    void ToKeys(RecordKeyWriter& keys, const std::string& key) const override;
    void ToBytes(std::uint8_t* slot) const override;
    void FromKeys(const RecordKeyReader& keys, const std::string& key) override;
    std::uint16_t FromBytes(const std::uint8_t* slot) override;
    std::string ToText() const;

    bool operator==(const SerializableBlock_Motor& other) const;

    std::uint16_t MotorType = 0;
    StoredUnitValue MotorPeakCurrent{0, 11, 2.0F};
    StoredUnitValue MotorContinuousCurrent{0, 11, 1.0F};
    StoredUnitValue MotorMaxSpeed{0, 32, 1000.0F};
    StoredUnitValue MotorMaxTemp{0, 0, 100.0F};
    StoredUnitValue MotorPowerRating{0, 44, 1.0F};
    StoredUnitValue MotorKe{0, 46, 10.0F};
    StoredUnitValue MotorKt{0, 50, 1.0F};
    StoredUnitValue MotorPolePitch{0, 57, 1.0F};
    StoredUnitValue MotorRatedVoltage{0, 8, 48.0F};
    float MotorPowerFactor = 1.0F;
    float MotorEfficiency = 1.0F;

private:
    std::uint16_t size_ = 64;
};

/// The serial formats of the two feedback devices; 0xFFFF means none.
class SerializableBlock_FBSerialFormat : public ISerializableBlock {
public:
    static constexpr std::uint16_t kNoSerialFormat = 0xFFFF;

    SerializableBlock_FBSerialFormat() = default;
    SerializableBlock_FBSerialFormat(const SerializableBlock_FBSerialFormat&) = default;
    SerializableBlock_FBSerialFormat& operator=(const SerializableBlock_FBSerialFormat& other);

    /// ParseException "Invalid serial format " n unless n < 14 or n == 0xFFFF.
    static std::uint16_t CheckSerialFormat(long long format);

    std::uint16_t GetSize() const override { return size_; }
    void ToKeys(RecordKeyWriter& keys, const std::string& key) const override;
    void ToBytes(std::uint8_t* slot) const override;
    void FromKeys(const RecordKeyReader& keys, const std::string& key) override;
    std::uint16_t FromBytes(const std::uint8_t* slot) override;

    bool operator==(const SerializableBlock_FBSerialFormat& other) const
    {
        return Feedback1SerialFormat == other.Feedback1SerialFormat &&
               Feedback2SerialFormat == other.Feedback2SerialFormat;
    }

    std::uint16_t Feedback1SerialFormat = kNoSerialFormat;
    std::uint16_t Feedback2SerialFormat = kNoSerialFormat;

private:
    std::uint16_t size_ = 4;
};

/// Float helpers for the little-endian binary forms.
void PutFloat(std::uint8_t* at, float value);
float GetFloat(const std::uint8_t* at);
void PutDouble(std::uint8_t* at, double value);
double GetDouble(const std::uint8_t* at);

}  // namespace jov::motion::host::FileTransfer
