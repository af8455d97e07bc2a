#pragma once

#include "config/objects/StorageRecordImage.h"
#include "storage/SerializableBlocks.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

// The host data a drive keeps in its file storage: the user record (protocol indexes 15 to 25),
// the private and the shared record (from index 26 on). In the parameter cache they are the byte
// images of object 147, parameters 0, 1 and 2.

namespace jov::motion::host::FileTransfer {

using UserStorageImage = drive::config::data::UserStorageRecordImage;
using PrivateStorageImage = drive::config::data::PrivateStorageRecordImage;
using SharedStorageImage = drive::config::data::SharedStorageRecordImage;

using Text32 = std::array<char, 32>;

/// A fixed 32-character field from a text: at most 31 characters and a terminating zero; false
/// (the field unchanged) for a longer text.
bool SetText32(Text32& field, const std::string& text);
/// The characters of a field up to its first zero, at most 32.
std::string GetText32(const Text32& field);

struct BiquadFilterValues {
    std::uint16_t FilterType = 2;
    double FilterFreq = 100.0;
    double FilterQuality = 0.707;

    bool operator==(const BiquadFilterValues&) const = default;
};

/// The user record; its byte form is the 2664-byte image of object 147 parameter 0.
struct QORDataStorage_User_DataStruct {
    static constexpr std::size_t kByteCount = UserStorageImage::kByteCount;
    static constexpr int kFilterCount = 8;

    QORDataStorage_User_DataStruct();

    struct Filter {
        double quality;
        double frequency;
        std::uint16_t type;
    };
    /// std::out_of_range for i above 7.
    Filter GetBiquadFilter(std::size_t i) const;
    /// false, nothing changed, for i above 7.
    bool SetBiquadFilter(std::size_t i, double quality, double frequency, std::uint16_t type);
    /// Every filter to type 1, 1.0, 0.707.
    void ResetBiquadFilters();

    bool operator==(const QORDataStorage_User_DataStruct&) const = default;

    Text32 MotorManufacturer{};
    Text32 MotorModel{};
    double MotorKe = 1.0;
    std::uint16_t MotorKeUnits = 0;
    double MotorKt = 1.0;
    std::uint16_t MotorKtUnits = 0;
    double MotorContinuousCurrent = 1.0;
    double MotorPeakCurrent = 2.0;
    double MotorMaxSpeed = 1.0;
    std::uint16_t MotorMaxSpeedUnits = 0;
    double MaxMotorTemp = 50.0;
    std::uint16_t MaxMotorTempUnits = 0;
    double MotorPowerRating = 1.0;
    std::uint16_t MotorPowerUnits = 0;
    double MotorPolePitch = 1.0;
    std::uint16_t MotorPolePitchUnits = 0;
    std::uint16_t MotorGeometry = 0;
    double MotorPowerFactor = 0.5;
    double MotorEfficiency = 0.5;
    double MotorRatedVoltage = 1.0;
    std::uint16_t MotorDisplayedCommutationType = 2;
    std::uint16_t BissCDataFormat = 0;
    Text32 DigAbsManufacturer{};
    double NominalBusVoltage = 1.0;
    std::uint16_t AnalogOutput1SignalAssignment = 0;
    std::uint16_t AnalogOutput2SignalAssignment = 0;
    bool IsSecondGainSetEnabled = false;
    bool IsSecondConfigEnabled = false;
    float HallsDeviation = 0.0F;
    Text32 DriveName{};
    Text32 FirmwareName{};
    double PosScaling = 0.0;
    double PosPreScaling = 0.0;
    double UVelScaling = 0.0;
    double VelPreScaling = 0.0;
    Text32 PosVelLabels{};
    double TravelScale = 0.0;
    double TravelPreScaling = 0.0;
    double LVelScaling = 0.0;
    double LVelPreScaling = 0.0;
    std::uint16_t DistanceUnit = 0;
    std::uint16_t VelDistToUnit = 0;
    std::uint16_t VelTimeToUnit = 0;
    std::uint16_t TorqueForce = 0;
    std::uint16_t TorqueDist = 0;
    std::uint16_t CoordSystem = 0;
    std::uint16_t TempUnit = 0;
    std::uint16_t UseCustom = 0;
    std::array<std::uint16_t, kFilterCount> FilterType{};
    std::array<double, kFilterCount> FilterFreq{};
    std::array<double, kFilterCount> FilterQuality{};
    std::array<std::uint8_t, 2048> MemBlock{};
    std::uint16_t AI_Feedback_Position_DeviceSubType = 0;
    std::uint16_t AI_Feedback_Velocity_DeviceSubType = 0;
    double AI_Feedback_Position_Resolution = 0.0;
    double AI_Feedback_Velocity_Resolution = 0.0;
    bool IsBrakeStopEnabled = false;
};

/// The private record; its byte form is the 2424-byte image of object 147 parameter 1.
struct QORPrivateStorage_DataStruct {
    static constexpr std::size_t kByteCount = PrivateStorageImage::kByteCount;
    static constexpr int kFilterCount = 8;

    bool operator==(const QORPrivateStorage_DataStruct&) const = default;

    std::array<std::uint8_t, 4> Reserved{};  ///< never interpreted; kept as read
    std::uint16_t AnalogOutput1SignalAssignment = 0;
    std::uint16_t AnalogOutput2SignalAssignment = 0;
    bool IsSecondGainSetEnabled = false;
    bool IsSecondConfigEnabled = false;
    double PosScaling = 0.0;
    double PosPreScaling = 0.0;
    double UVelScaling = 0.0;
    double VelPreScaling = 0.0;
    Text32 PosVelLabels{};  ///< not necessarily zero-terminated
    double TravelScale = 0.0;
    double TravelPreScaling = 0.0;
    double LVelScaling = 0.0;
    double LVelPreScaling = 0.0;
    std::uint16_t DistanceUnit = 0;
    std::uint16_t VelDistToUnit = 0;
    std::uint16_t VelTimeToUnit = 0;
    std::uint16_t TorqueForce = 0;
    std::uint16_t TorqueDist = 0;
    std::uint16_t CoordSystem = 0;
    std::uint16_t TempUnit = 0;
    std::uint16_t UseCustom = 0;
    std::array<BiquadFilterValues, kFilterCount> BiquadFilters{};
    BiquadFilterValues CurrentFeedbackFilter{};
    std::array<std::uint8_t, 2048> MemBlock{};
    std::uint16_t AI_Feedback_Position_DeviceSubType = 0;
    std::uint16_t AI_Feedback_Velocity_DeviceSubType = 0;
    double AI_Feedback_Position_Resolution = 0.0;
    double AI_Feedback_Velocity_Resolution = 0.0;
    bool IsBrakeStopEnabled = false;
};

/// The shared record: ten blocks. In the cache it is a 644-byte image (see ToImage).
struct QORSharedStorage_DataStruct {
    static constexpr std::size_t kBlockCount = 10;

    QORSharedStorage_DataStruct();

    bool operator==(const QORSharedStorage_DataStruct&) const = default;

    SerializableBlock_String DriveName;
    SerializableBlock_String FirmwareName;
    SerializableBlock_String MotorManufacturer;
    SerializableBlock_String MotorModel;
    SerializableBlock_Motor Motor;
    SerializableBlock_String Feedback1Manufacturer;
    SerializableBlock_String Feedback1Model;
    SerializableBlock_String Feedback2Manufacturer;
    SerializableBlock_String Feedback2Model;
    SerializableBlock_FBSerialFormat FeedbackSerialFormats;
};

// The text forms of the records and of a filter, as reports show a record that could not be
// stored: each value in decimal, flags as 0 or 1, texts as stored, the user record's memory block
// in hexadecimal.
std::ostream& operator<<(std::ostream& out, const BiquadFilterValues& filter);
std::ostream& operator<<(std::ostream& out, const QORDataStorage_User_DataStruct& data);
std::ostream& operator<<(std::ostream& out, const QORPrivateStorage_DataStruct& data);
std::ostream& operator<<(std::ostream& out, const QORSharedStorage_DataStruct& data);

// Conversions between the records and their cache images. The user and private images are the
// records' byte forms (padding zero); the shared image holds each text block in 68 bytes (length
// at +4, text at +6), the motor block at 272 (type at 278, the nine unit values in 8 bytes each
// from 280, power factor and efficiency at 352 and 356) and the serial formats at 638 and 640.
UserStorageImage ToImage(const QORDataStorage_User_DataStruct& data);
void FromImage(const UserStorageImage& image, QORDataStorage_User_DataStruct& data);
PrivateStorageImage ToImage(const QORPrivateStorage_DataStruct& data);
void FromImage(const PrivateStorageImage& image, QORPrivateStorage_DataStruct& data);
SharedStorageImage ToImage(const QORSharedStorage_DataStruct& data);
/// ParseException when a block's value is invalid (text length, motor type, unit, serial format).
void FromImage(const SharedStorageImage& image, QORSharedStorage_DataStruct& data);

/// The layout version of a private or shared record.
struct StorageSchema {
    std::uint16_t major = 1;
    std::uint16_t minor = 0;

    std::string ToText() const { return std::to_string(major) + "." + std::to_string(minor); }
    bool operator==(const StorageSchema&) const = default;
};

/// The user record's storage.
class IQORDataStorage {
public:
    virtual ~IQORDataStorage() = default;
    virtual std::uint16_t GetVersion() const = 0;
    virtual const QORDataStorage_User_DataStruct& GetData() const = 0;
    /// Copies the bytes over the start of the record; answers the count used.
    virtual std::size_t FromBytes(const std::uint8_t* bytes, std::size_t length) = 0;
    /// Writes the record's byte form; answers the count written.
    virtual std::size_t ToBytes(std::uint8_t* buffer, std::size_t maximum) const = 0;
    virtual std::size_t GetMaxDataSize() const = 0;
};

class QORDataStorage_User : public IQORDataStorage {
public:
    static constexpr std::uint16_t kWrittenVersion = 3;

    /// ParseException "Invalid value read for file transfer data version." outside 1..3.
    explicit QORDataStorage_User(std::uint16_t dataVersion);
    QORDataStorage_User(const QORDataStorage_User_DataStruct& data, std::uint16_t dataVersion);

    std::uint16_t GetVersion() const override { return kWrittenVersion; }
    std::uint16_t GetDataVersion() const { return dataVersion_; }
    const QORDataStorage_User_DataStruct& GetData() const override { return data_; }
    /// ParseException for more than 2664 bytes; then clears what the data version lacks.
    std::size_t FromBytes(const std::uint8_t* bytes, std::size_t length) override;
    /// ParseException when the maximum is below 2664.
    std::size_t ToBytes(std::uint8_t* buffer, std::size_t maximum) const override;
    std::size_t GetMaxDataSize() const override { return 8192; }

private:
    QORDataStorage_User_DataStruct data_;
    std::uint16_t dataVersion_;
};

/// The private and the shared record's storage.
class IQORDataStorage_Ver2 {
public:
    virtual ~IQORDataStorage_Ver2() = default;
    virtual StorageSchema GetSchema() const = 0;
    virtual std::size_t GetMaxDataSize() const = 0;
    virtual const std::string& GetTreeRoot() const = 0;
    /// Reads the record's project-file keys; a missing key or a text that does not convert raises
    /// the property tree's error.
    virtual void FromKeys(const RecordKeyReader& keys, int protocolIndex) = 0;
    /// The same keys read from a property tree.
    void FromTree(const boost::property_tree::ptree& tree, int protocolIndex);
    virtual std::size_t FromBytes(const StorageSchema& schema, const std::uint8_t* bytes, std::size_t length) = 0;
    /// The record's project-file keys, the schema version first.
    virtual void ToKeys(RecordKeyWriter& keys) const = 0;
    /// The same keys put into a property tree.
    void ToTree(boost::property_tree::ptree& tree) const;
    /// Answers the data length the record header carries.
    virtual std::size_t ToBytes(std::uint8_t* buffer, std::size_t maximum) const = 0;
};

class QORPrivateStorage : public IQORDataStorage_Ver2 {
public:
    QORPrivateStorage() = default;
    explicit QORPrivateStorage(const QORPrivateStorage_DataStruct& data) : data_(data) {}

    const QORPrivateStorage_DataStruct& GetData() const { return data_; }
    StorageSchema GetSchema() const override { return {}; }
    std::size_t GetMaxDataSize() const override { return 8192; }
    const std::string& GetTreeRoot() const override;
    void FromKeys(const RecordKeyReader& keys, int protocolIndex) override;
    /// ParseException for more than 2424 bytes.
    std::size_t FromBytes(const StorageSchema& schema, const std::uint8_t* bytes, std::size_t length) override;
    void ToKeys(RecordKeyWriter& keys) const override;
    std::size_t ToBytes(std::uint8_t* buffer, std::size_t maximum) const override;

private:
    QORPrivateStorage_DataStruct data_;
};

class QORSharedStorage : public IQORDataStorage_Ver2 {
public:
    /// The data length a shared record's header carries (more than the ten 64-byte slots).
    static constexpr std::size_t kRecordDataLength = 704;

    QORSharedStorage() = default;
    explicit QORSharedStorage(const QORSharedStorage_DataStruct& data) : data_(data) {}

    const QORSharedStorage_DataStruct& GetData() const { return data_; }
    StorageSchema GetSchema() const override { return {}; }
    std::size_t GetMaxDataSize() const override { return 4096; }
    const std::string& GetTreeRoot() const override;
    void FromKeys(const RecordKeyReader& keys, int protocolIndex) override;
    /// ParseException for a schema other than 1.0 or fewer bytes than the ten slots.
    std::size_t FromBytes(const StorageSchema& schema, const std::uint8_t* bytes, std::size_t length) override;
    void ToKeys(RecordKeyWriter& keys) const override;
    std::size_t ToBytes(std::uint8_t* buffer, std::size_t maximum) const override;

private:
    QORSharedStorage_DataStruct data_;
};

}  // namespace jov::motion::host::FileTransfer
