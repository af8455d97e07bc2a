#include "storage/StorageData.h"

#include "comm/LittleEndian.h"
#include "comm/ParseException.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace jov::motion::host::FileTransfer {

using Messages::GetU16;
using Messages::ParseException;
using Messages::PutU16;

bool SetText32(Text32& field, const std::string& text)
{
    if (text.size() >= field.size()) {
        return false;
    }
    field.fill(0);
    std::copy(text.begin(), text.end(), field.begin());
    return true;
}

std::string GetText32(const Text32& field)
{
    return std::string(field.begin(), std::find(field.begin(), field.end(), '\0'));
}

namespace {

// Writes or reads one field at its offset of a byte image; the record layouts below are written
// once and serve both directions.
class ImageWriter {
public:
    explicit ImageWriter(std::uint8_t* image) : image_(image) {}
    void operator()(std::size_t at, const double& v) { PutDouble(image_ + at, v); }
    void operator()(std::size_t at, const float& v) { PutFloat(image_ + at, v); }
    void operator()(std::size_t at, const std::uint16_t& v) { PutU16(image_ + at, v); }
    void operator()(std::size_t at, const bool& v) { image_[at] = v ? 1 : 0; }
    template <std::size_t N>
    void operator()(std::size_t at, const std::array<char, N>& v)
    {
        std::memcpy(image_ + at, v.data(), N);
    }
    template <std::size_t N>
    void operator()(std::size_t at, const std::array<std::uint8_t, N>& v)
    {
        std::memcpy(image_ + at, v.data(), N);
    }

private:
    std::uint8_t* image_;
};

class ImageReader {
public:
    explicit ImageReader(const std::uint8_t* image) : image_(image) {}
    void operator()(std::size_t at, double& v) { v = GetDouble(image_ + at); }
    void operator()(std::size_t at, float& v) { v = GetFloat(image_ + at); }
    void operator()(std::size_t at, std::uint16_t& v) { v = GetU16(image_ + at); }
    void operator()(std::size_t at, bool& v) { v = image_[at] != 0; }
    template <std::size_t N>
    void operator()(std::size_t at, std::array<char, N>& v)
    {
        std::memcpy(v.data(), image_ + at, N);
    }
    template <std::size_t N>
    void operator()(std::size_t at, std::array<std::uint8_t, N>& v)
    {
        std::memcpy(v.data(), image_ + at, N);
    }

private:
    const std::uint8_t* image_;
};

template <class Data, class Field>
void MapUser(Data& d, Field&& f)
{
    f(0, d.MotorManufacturer);
    f(32, d.MotorModel);
    f(64, d.MotorKe);
    f(72, d.MotorKeUnits);
    f(80, d.MotorKt);
    f(88, d.MotorKtUnits);
    f(96, d.MotorContinuousCurrent);
    f(104, d.MotorPeakCurrent);
    f(112, d.MotorMaxSpeed);
    f(120, d.MotorMaxSpeedUnits);
    f(128, d.MaxMotorTemp);
    f(136, d.MaxMotorTempUnits);
    f(144, d.MotorPowerRating);
    f(152, d.MotorPowerUnits);
    f(160, d.MotorPolePitch);
    f(168, d.MotorPolePitchUnits);
    f(170, d.MotorGeometry);
    f(176, d.MotorPowerFactor);
    f(184, d.MotorEfficiency);
    f(192, d.MotorRatedVoltage);
    f(200, d.MotorDisplayedCommutationType);
    f(202, d.BissCDataFormat);
    f(204, d.DigAbsManufacturer);
    f(240, d.NominalBusVoltage);
    f(248, d.AnalogOutput1SignalAssignment);
    f(250, d.AnalogOutput2SignalAssignment);
    f(252, d.IsSecondGainSetEnabled);
    f(253, d.IsSecondConfigEnabled);
    f(256, d.HallsDeviation);
    f(260, d.DriveName);
    f(292, d.FirmwareName);
    f(328, d.PosScaling);
    f(336, d.PosPreScaling);
    f(344, d.UVelScaling);
    f(352, d.VelPreScaling);
    f(360, d.PosVelLabels);
    f(392, d.TravelScale);
    f(400, d.TravelPreScaling);
    f(408, d.LVelScaling);
    f(416, d.LVelPreScaling);
    f(424, d.DistanceUnit);
    f(426, d.VelDistToUnit);
    f(428, d.VelTimeToUnit);
    f(430, d.TorqueForce);
    f(432, d.TorqueDist);
    f(434, d.CoordSystem);
    f(436, d.TempUnit);
    f(438, d.UseCustom);
    for (std::size_t i = 0; i < 8; ++i) {
        f(440 + 2 * i, d.FilterType[i]);
        f(456 + 8 * i, d.FilterFreq[i]);
        f(520 + 8 * i, d.FilterQuality[i]);
    }
    f(584, d.MemBlock);
    f(2632, d.AI_Feedback_Position_DeviceSubType);
    f(2634, d.AI_Feedback_Velocity_DeviceSubType);
    f(2640, d.AI_Feedback_Position_Resolution);
    f(2648, d.AI_Feedback_Velocity_Resolution);
    f(2656, d.IsBrakeStopEnabled);
}

template <class Filter, class Field>
void MapFilter(std::size_t at, Filter& filter, Field&& f)
{
    f(at, filter.FilterType);
    f(at + 8, filter.FilterFreq);
    f(at + 16, filter.FilterQuality);
}

template <class Data, class Field>
void MapPrivate(Data& d, Field&& f)
{
    f(0, d.Reserved);
    f(4, d.AnalogOutput1SignalAssignment);
    f(6, d.AnalogOutput2SignalAssignment);
    f(8, d.IsSecondGainSetEnabled);
    f(9, d.IsSecondConfigEnabled);
    f(16, d.PosScaling);
    f(24, d.PosPreScaling);
    f(32, d.UVelScaling);
    f(40, d.VelPreScaling);
    f(48, d.PosVelLabels);
    f(80, d.TravelScale);
    f(88, d.TravelPreScaling);
    f(96, d.LVelScaling);
    f(104, d.LVelPreScaling);
    f(112, d.DistanceUnit);
    f(114, d.VelDistToUnit);
    f(116, d.VelTimeToUnit);
    f(118, d.TorqueForce);
    f(120, d.TorqueDist);
    f(122, d.CoordSystem);
    f(124, d.TempUnit);
    f(126, d.UseCustom);
    for (std::size_t i = 0; i < d.BiquadFilters.size(); ++i) {
        MapFilter(128 + 24 * i, d.BiquadFilters[i], f);
    }
    MapFilter(320, d.CurrentFeedbackFilter, f);
    f(344, d.MemBlock);
    f(2392, d.AI_Feedback_Position_DeviceSubType);
    f(2394, d.AI_Feedback_Velocity_DeviceSubType);
    f(2400, d.AI_Feedback_Position_Resolution);
    f(2408, d.AI_Feedback_Velocity_Resolution);
    f(2416, d.IsBrakeStopEnabled);
}

// Cache image of the shared record.
constexpr std::size_t kImageTextBlockSize = 68;
constexpr std::array<std::size_t, 8> kImageTextOffsets{0, 68, 136, 204, 360, 428, 496, 564};
// A text block: four header bytes, its length, then the text itself.
static_assert(6 + SerializableBlock_String::kCapacity <= kImageTextBlockSize);
constexpr std::size_t kImageMotorOffset = 272;
constexpr std::size_t kImageSerialOffset = 632;

std::array<SerializableBlock_String*, 8> TextBlocks(QORSharedStorage_DataStruct& d)
{
    return {&d.DriveName,      &d.FirmwareName,          &d.MotorManufacturer, &d.MotorModel, &d.Feedback1Manufacturer,
            &d.Feedback1Model, &d.Feedback2Manufacturer, &d.Feedback2Model};
}

std::array<StoredUnitValue SerializableBlock_Motor::*, 9> ImageUnitFields()
{
    return {&SerializableBlock_Motor::MotorPeakCurrent, &SerializableBlock_Motor::MotorContinuousCurrent,
            &SerializableBlock_Motor::MotorMaxSpeed,    &SerializableBlock_Motor::MotorMaxTemp,
            &SerializableBlock_Motor::MotorPowerRating, &SerializableBlock_Motor::MotorKe,
            &SerializableBlock_Motor::MotorKt,          &SerializableBlock_Motor::MotorPolePitch,
            &SerializableBlock_Motor::MotorRatedVoltage};
}

}  // namespace

// ---- user data

QORDataStorage_User_DataStruct::QORDataStorage_User_DataStruct()
{
    SetText32(MotorManufacturer, "Default Manufacturer");
    SetText32(MotorModel, "Default Motor");
    SetText32(DigAbsManufacturer, "Default Manufacturer");
    SetText32(DriveName, "Default Name");
    SetText32(FirmwareName, "Default Firmware");
    ResetBiquadFilters();
}

QORDataStorage_User_DataStruct::Filter QORDataStorage_User_DataStruct::GetBiquadFilter(std::size_t i) const
{
    if (i >= kFilterCount) {
        throw std::out_of_range("i");
    }
    return {FilterQuality[i], FilterFreq[i], FilterType[i]};
}

bool QORDataStorage_User_DataStruct::SetBiquadFilter(std::size_t i, double quality, double frequency,
                                                     std::uint16_t type)
{
    if (i >= kFilterCount) {
        return false;
    }
    FilterQuality[i] = quality;
    FilterFreq[i] = frequency;
    FilterType[i] = type;
    return true;
}

void QORDataStorage_User_DataStruct::ResetBiquadFilters()
{
    FilterType.fill(1);
    FilterFreq.fill(1.0);
    FilterQuality.fill(0.707);
}

UserStorageImage ToImage(const QORDataStorage_User_DataStruct& data)
{
    UserStorageImage image;
    MapUser(data, ImageWriter(image.bytes.data()));
    return image;
}

void FromImage(const UserStorageImage& image, QORDataStorage_User_DataStruct& data)
{
    MapUser(data, ImageReader(image.bytes.data()));
}

PrivateStorageImage ToImage(const QORPrivateStorage_DataStruct& data)
{
    PrivateStorageImage image;
    MapPrivate(data, ImageWriter(image.bytes.data()));
    return image;
}

void FromImage(const PrivateStorageImage& image, QORPrivateStorage_DataStruct& data)
{
    MapPrivate(data, ImageReader(image.bytes.data()));
}

// ---- shared data

QORSharedStorage_DataStruct::QORSharedStorage_DataStruct()
{
    DriveName.SetUtf8("Dravix Servo Drive");
    FirmwareName.SetUtf8("Dravix_Firmware");
    MotorManufacturer.SetUtf8("Default Manufacterer");
    MotorModel.SetUtf8("Default Model");
    Feedback1Manufacturer.SetUtf8("Default Manufacturer");
    Feedback1Model.SetUtf8("Default Model");
    Feedback2Manufacturer.SetUtf8("Default Manufacturer");
    Feedback2Model.SetUtf8("Default Model");
}

SharedStorageImage ToImage(const QORSharedStorage_DataStruct& data)
{
    SharedStorageImage image;
    std::uint8_t* bytes = image.bytes.data();
    auto& mutableData = const_cast<QORSharedStorage_DataStruct&>(data);
    const auto texts = TextBlocks(mutableData);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::uint8_t* block = bytes + kImageTextOffsets[i];
        PutU16(block + 4, texts[i]->GetLength());
        std::copy(texts[i]->GetBuffer().begin(), texts[i]->GetBuffer().end(), block + 6);
    }
    std::uint8_t* motor = bytes + kImageMotorOffset;
    PutU16(motor + 4, data.Motor.GetSize());
    PutU16(motor + 6, data.Motor.MotorType);
    std::size_t at = 8;
    for (auto member : ImageUnitFields()) {
        const StoredUnitValue& value = data.Motor.*member;
        motor[at] = static_cast<std::uint8_t>(value.GetPrefix());
        motor[at + 1] = value.GetUnitType();
        PutFloat(motor + at + 4, value.GetValue());
        at += 8;
    }
    PutFloat(motor + 80, data.Motor.MotorPowerFactor);
    PutFloat(motor + 84, data.Motor.MotorEfficiency);
    std::uint8_t* serial = bytes + kImageSerialOffset;
    PutU16(serial + 4, data.FeedbackSerialFormats.GetSize());
    PutU16(serial + 6, data.FeedbackSerialFormats.Feedback1SerialFormat);
    PutU16(serial + 8, data.FeedbackSerialFormats.Feedback2SerialFormat);
    return image;
}

void FromImage(const SharedStorageImage& image, QORSharedStorage_DataStruct& data)
{
    const std::uint8_t* bytes = image.bytes.data();
    const auto texts = TextBlocks(data);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint8_t* block = bytes + kImageTextOffsets[i];
        const std::uint16_t length = GetU16(block + 4);
        if (length > SerializableBlock_String::kCapacity) {
            throw ParseException("String size " + std::to_string(length) + " is invalid");
        }
        texts[i]->SetBytes(length, block + 6);
    }
    const std::uint8_t* motor = bytes + kImageMotorOffset;
    data.Motor.MotorType = SerializableBlock_Motor::CheckMotorType(GetU16(motor + 6));
    std::size_t at = 8;
    for (auto member : ImageUnitFields()) {
        StoredUnitValue& value = data.Motor.*member;
        value.SetPrefix(static_cast<std::int8_t>(motor[at]));
        value.SetUnitType(motor[at + 1]);
        value.SetValue(GetFloat(motor + at + 4));
        at += 8;
    }
    data.Motor.MotorPowerFactor = GetFloat(motor + 80);
    data.Motor.MotorEfficiency = GetFloat(motor + 84);
    const std::uint8_t* serial = bytes + kImageSerialOffset;
    data.FeedbackSerialFormats.Feedback1SerialFormat =
        SerializableBlock_FBSerialFormat::CheckSerialFormat(GetU16(serial + 6));
    data.FeedbackSerialFormats.Feedback2SerialFormat =
        SerializableBlock_FBSerialFormat::CheckSerialFormat(GetU16(serial + 8));
}

// ---- storages

QORDataStorage_User::QORDataStorage_User(std::uint16_t dataVersion) : dataVersion_(dataVersion)
{
    if (dataVersion < 1 || dataVersion > 3) {
        throw ParseException("Invalid value read for file transfer data version.");
    }
}

QORDataStorage_User::QORDataStorage_User(const QORDataStorage_User_DataStruct& data, std::uint16_t dataVersion)
    : QORDataStorage_User(dataVersion)
{
    data_ = data;
}

std::size_t QORDataStorage_User::FromBytes(const std::uint8_t* bytes, std::size_t length)
{
    if (length > QORDataStorage_User_DataStruct::kByteCount) {
        throw ParseException("Data read is larger than expected size.");
    }
    UserStorageImage image = ToImage(data_);
    std::copy(bytes, bytes + length, image.bytes.begin());
    FromImage(image, data_);
    if (dataVersion_ < 2) {
        data_.AI_Feedback_Position_DeviceSubType = 0;
        data_.AI_Feedback_Velocity_DeviceSubType = 0;
        data_.AI_Feedback_Position_Resolution = 0.0;
        data_.AI_Feedback_Velocity_Resolution = 0.0;
    }
    if (dataVersion_ < 3) {
        data_.IsBrakeStopEnabled = false;
    }
    return length;
}

std::size_t QORDataStorage_User::ToBytes(std::uint8_t* buffer, std::size_t maximum) const
{
    constexpr std::size_t kSize = QORDataStorage_User_DataStruct::kByteCount;
    if (maximum < kSize) {
        throw ParseException("Data Size of " + std::to_string(kSize) + " must be less than max data size " +
                             std::to_string(maximum));
    }
    const UserStorageImage image = ToImage(data_);
    std::copy(image.bytes.begin(), image.bytes.end(), buffer);
    return kSize;
}

std::size_t QORPrivateStorage::FromBytes(const StorageSchema& /*schema*/, const std::uint8_t* bytes, std::size_t length)
{
    // A length beyond the record would copy past it; such a record is refused as a whole.
    if (length > QORPrivateStorage_DataStruct::kByteCount) {
        throw ParseException("Data read is larger than expected size.");
    }
    PrivateStorageImage image = ToImage(data_);
    std::copy(bytes, bytes + length, image.bytes.begin());
    FromImage(image, data_);
    return length;
}

std::size_t QORPrivateStorage::ToBytes(std::uint8_t* buffer, std::size_t maximum) const
{
    constexpr std::size_t kSize = QORPrivateStorage_DataStruct::kByteCount;
    if (maximum < kSize) {
        throw ParseException("sizeof(QORPrivateStorage_DataStruct) exceeds uiDataSizeMax");
    }
    const PrivateStorageImage image = ToImage(data_);
    std::copy(image.bytes.begin(), image.bytes.end(), buffer);
    return kSize;
}

namespace {

template <class Data>
std::array<ISerializableBlock*, QORSharedStorage_DataStruct::kBlockCount> Blocks(Data& d)
{
    return {&d.DriveName,      &d.FirmwareName,          &d.MotorManufacturer, &d.MotorModel,
            &d.Motor,          &d.Feedback1Manufacturer, &d.Feedback1Model,    &d.Feedback2Manufacturer,
            &d.Feedback2Model, &d.FeedbackSerialFormats};
}

}  // namespace

std::size_t QORSharedStorage::FromBytes(const StorageSchema& schema, const std::uint8_t* bytes, std::size_t length)
{
    if (schema != StorageSchema{}) {
        throw ParseException("Unknown Shared Storage Schema: " + schema.ToText());
    }
    // Each block is read into a fresh one and then copied in, so a failing block changes nothing
    // of its own field.
    QORSharedStorage_DataStruct fresh;
    const auto freshBlocks = Blocks(fresh);
    std::size_t at = 0;
    for (std::size_t i = 0; i < freshBlocks.size(); ++i) {
        if (length - at < ISerializableBlock::kSlotSize) {
            throw ParseException("Deserialization failed: Insufficient buffer");
        }
        freshBlocks[i]->FromBytes(bytes + at);
        switch (i) {
            case 4: data_.Motor = fresh.Motor; break;
            case 9: data_.FeedbackSerialFormats = fresh.FeedbackSerialFormats; break;
            default:
                *static_cast<SerializableBlock_String*>(Blocks(data_)[i]) =
                    *static_cast<SerializableBlock_String*>(freshBlocks[i]);
        }
        at += ISerializableBlock::kSlotSize;
    }
    return at;
}

std::size_t QORSharedStorage::ToBytes(std::uint8_t* buffer, std::size_t maximum) const
{
    const auto blocks = Blocks(const_cast<QORSharedStorage_DataStruct&>(data_));
    // Checked in full before anything is written.
    if (maximum < blocks.size() * ISerializableBlock::kSlotSize) {
        throw ParseException("Serialization failed: Insufficient buffer");
    }
    for (const ISerializableBlock* block : blocks) {
        if (block->GetSize() > ISerializableBlock::kSlotSize) {
            throw ParseException("Serialization failed: Data size exceeds storage block size");
        }
    }
    std::uint8_t* at = buffer;
    for (const ISerializableBlock* block : blocks) {
        std::fill(at, at + ISerializableBlock::kSlotSize, 0);
        block->ToBytes(at);
        at += ISerializableBlock::kSlotSize;
    }
    return kRecordDataLength;
}

}  // namespace jov::motion::host::FileTransfer
