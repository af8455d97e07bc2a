#include "storage/StorageTrees.h"

#include "comm/ParseException.h"
#include "comm/SchemaVersion.h"
#include "config/support/StringHelpers.h"

#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace jov::motion::host::FileTransfer {

using drive::config::HexDigitValue;

namespace pt = boost::property_tree;

const std::string kUserStorageTreeRoot = "QOR_FT_Storage_Data";
const std::string kPrivateStorageTreeRoot = "QOR_PRIVATE_STORAGE";
const std::string kSharedStorageTreeRoot = "QOR_SHARED_STORAGE";

namespace {

constexpr std::uint16_t kUserTreeSchema = 3;

std::uint16_t GetWord(const RecordKeyReader& keys, const std::string& key)
{
    const int value = keys.Value<int>(key);
    if (value < 0 || value > std::numeric_limits<std::uint16_t>::max()) {
        throw pt::ptree_bad_data("conversion of data to type \"unsigned short\" failed", std::string(keys.Text(key)));
    }
    return static_cast<std::uint16_t>(value);
}

/// A text into a 32-character field: without terminator when it fills the field; a longer text
/// is refused, so nothing is written past the field.
void PutText32(Text32& field, std::string_view text, const std::string& what)
{
    if (text.size() > field.size()) {
        throw pt::ptree_bad_data(what + " exceeds max allowed string size for field of " +
                                     std::to_string(field.size()) + " bytes.",
                                 std::string(text));
    }
    field.fill(0);
    std::copy(text.begin(), text.end(), field.begin());
}

// "<root><key>" for the keys of one record, in a buffer reused from key to key.
class KeyPath {
public:
    explicit KeyPath(const std::string& root) : root_(root) {}
    const std::string& operator()(const char* key)
    {
        path_.assign(root_).append(key);
        return path_;
    }

private:
    const std::string& root_;
    std::string path_;
};

// Visits each key of a section with its field; the writer puts the field, the reader gets it.
class KeyWriter {
public:
    KeyWriter(RecordKeyWriter& keys, const std::string& root) : keys_(keys), path_(root) {}
    void operator()(const char* key, const double& v) { keys_.Value(path_(key), v); }
    void operator()(const char* key, const float& v) { keys_.Value(path_(key), v); }
    void operator()(const char* key, const std::uint16_t& v) { keys_.Value(path_(key), static_cast<int>(v)); }
    void operator()(const char* key, const bool& v) { keys_.Value(path_(key), v); }
    void operator()(const char* key, const Text32& v) { keys_.Text(path_(key), GetText32(v)); }

private:
    RecordKeyWriter& keys_;
    KeyPath path_;
};

void WriteSchema(RecordKeyWriter& keys, const std::string& root, const StorageSchema& schema)
{
    keys.Value(root + persist::kSchemaMajorKey, schema.major);
    keys.Value(root + persist::kSchemaMinorKey, schema.minor);
}

class KeyReader {
public:
    KeyReader(const RecordKeyReader& keys, const std::string& root) : keys_(keys), path_(root) {}
    void operator()(const char* key, double& v) { v = keys_.Value<double>(path_(key)); }
    void operator()(const char* key, float& v) { v = keys_.Value<float>(path_(key)); }
    void operator()(const char* key, std::uint16_t& v) { v = GetWord(keys_, path_(key)); }
    void operator()(const char* key, bool& v) { v = keys_.Value<bool>(path_(key)); }
    void operator()(const char* key, Text32& v) { PutText32(v, keys_.Text(path_(key)), key + 1); }

private:
    const RecordKeyReader& keys_;
    KeyPath path_;
};

template <class Data, class Field>
void MapUserMotorKeys(Data& d, Field&& f)
{
    f(".Motor_Manufacturer", d.MotorManufacturer);
    f(".Motor_Model", d.MotorModel);
    f(".Motor_Ke", d.MotorKe);
    f(".Motor_Ke_Units", d.MotorKeUnits);
    f(".Motor_Kt", d.MotorKt);
    f(".Motor_Kt_Units", d.MotorKtUnits);
    f(".Motor_Continuous_Current", d.MotorContinuousCurrent);
    f(".Motor_Peak_Current", d.MotorPeakCurrent);
    f(".Motor_Max_Speed", d.MotorMaxSpeed);
    f(".Motor_Max_Speed_Units", d.MotorMaxSpeedUnits);
    f(".Max_Motor_Temp", d.MaxMotorTemp);
    f(".Max_Motor_Temp_Units", d.MaxMotorTempUnits);
    f(".Motor_Power_Rating", d.MotorPowerRating);
    f(".Motor_Power_Units", d.MotorPowerUnits);
    f(".Motor_Pole_Pitch", d.MotorPolePitch);
    f(".Motor_Pole_Pitch_Units", d.MotorPolePitchUnits);
    f(".Motor_Geometry", d.MotorGeometry);
    f(".Motor_Power_Factor", d.MotorPowerFactor);
    f(".Motor_Efficiency", d.MotorEfficiency);
    f(".Motor_Rated_Voltage", d.MotorRatedVoltage);
    f(".Motor_Type", d.MotorDisplayedCommutationType);
    f(".Biss_C_Data_Format", d.BissCDataFormat);
    f(".Digital_Abs_Manufacturer", d.DigAbsManufacturer);
    f(".Nominal_Bus_Voltage", d.NominalBusVoltage);
    f(".Analog_Output_1_Signal_Assignment", d.AnalogOutput1SignalAssignment);
    f(".Analog_Output_2_Signal_Assignment", d.AnalogOutput2SignalAssignment);
    f(".Is_Second_Gain_Set_Enabled", d.IsSecondGainSetEnabled);
    f(".Is_Second_Config_Enabled", d.IsSecondConfigEnabled);
    f(".Halls_Deviation", d.HallsDeviation);
    f(".Drive_Name", d.DriveName);
    f(".Firmware_Name", d.FirmwareName);
}

template <class Data, class Field>
void MapUserScalingKeys(Data& d, Field&& f)
{
    f(".Position_Scaling", d.PosScaling);
    f(".Position_Pre_Scaling", d.PosPreScaling);
    f(".U_Velocity_Scaling", d.UVelScaling);
    f(".U_Velocity_Pre_Scaling", d.VelPreScaling);
    f(".Position_Velocity_Labels", d.PosVelLabels);
    f(".Travel_Scaling", d.TravelScale);
    f(".Travel_Pre_Scaling", d.TravelPreScaling);
    f(".Load_Velocity_Scaling", d.LVelScaling);
    f(".Load_Velocity_Pre_Scaling", d.LVelPreScaling);
    f(".Distance_Unit", d.DistanceUnit);
    f(".Velocity_Distance_Unit", d.VelDistToUnit);
    f(".Velocity_Time_Unit", d.VelTimeToUnit);
    f(".Torque_Force", d.TorqueForce);
    f(".Torque_Distance", d.TorqueDist);
    f(".Coord_System", d.CoordSystem);
    f(".Temp_Unit", d.TempUnit);
    f(".Use_Custom", d.UseCustom);
}

template <class Data, class Field>
void MapAnalogInputKeys(Data& d, Field&& f)
{
    f(".AI_Feedback_Position_DeviceSubType", d.AI_Feedback_Position_DeviceSubType);
    f(".AI_Feedback_Velocity_DeviceSubType", d.AI_Feedback_Velocity_DeviceSubType);
    f(".AI_Feedback_Position_Resolution", d.AI_Feedback_Position_Resolution);
    f(".AI_Feedback_Velocity_Resolution", d.AI_Feedback_Velocity_Resolution);
}

template <class Data, class Field>
void MapPrivateKeys(Data& d, Field&& f)
{
    f(".AnalogOutput1SignalAssignment", d.AnalogOutput1SignalAssignment);
    f(".AnalogOutput2SignalAssignment", d.AnalogOutput2SignalAssignment);
    f(".IsSecondGainSetEnabled", d.IsSecondGainSetEnabled);
    f(".IsSecondConfigEnabled", d.IsSecondConfigEnabled);
    f(".PosScaling", d.PosScaling);
    f(".PosPreScaling", d.PosPreScaling);
    f(".UVelScaling", d.UVelScaling);
    f(".VelPreScaling", d.VelPreScaling);
}

template <class Data, class Field>
void MapPrivateUnitKeys(Data& d, Field&& f)
{
    f(".TravelScale", d.TravelScale);
    f(".TravelPreScaling", d.TravelPreScaling);
    f(".LVelScaling", d.LVelScaling);
    f(".LVelPreScaling", d.LVelPreScaling);
    f(".DistanceUnit", d.DistanceUnit);
    f(".VelDistToUnit", d.VelDistToUnit);
    f(".VelTimeToUnit", d.VelTimeToUnit);
    f(".TorqueForce", d.TorqueForce);
    f(".TorqueDist", d.TorqueDist);
    f(".CoordSystem", d.CoordSystem);
    f(".TempUnit", d.TempUnit);
    f(".UseCustom", d.UseCustom);
}

// As "%f" writes it in the C locale, whatever locale the program runs in.
std::string SixDecimals(double value)
{
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, written.ptr);
}

/// A filter type from a project: 1, 2 or 3, anything else 0.
std::uint16_t FilterTypeFrom(const RecordKeyReader& keys, const std::string& key)
{
    const int type = keys.Value<int>(key);
    return type >= 1 && type <= 3 ? static_cast<std::uint16_t>(type) : 0;
}

void ReadSchema(const RecordKeyReader& keys, const std::string& root)
{
    persist::ReadSchemaVersion([&keys](const std::string& path) { return keys.Find(path); }, root);
}

}  // namespace

std::string BytesToHex(const std::uint8_t* bytes, std::size_t count)
{
    return drive::config::ToLowerHex({bytes, count});
}

void HexToBytes(std::string_view text, std::uint8_t* destination, std::size_t size)
{
    if (size < text.size() / 2) {
        throw pt::ptree_bad_data("str_data larger than destination array.", std::string(text));
    }
    for (std::size_t at = 0, out = 0; at < text.size(); at += 2, ++out) {
        if (at + 1 >= text.size()) {
            throw std::out_of_range("hexadecimal text of odd length");
        }
        const int high = HexDigitValue(text[at]);
        const int low = HexDigitValue(text[at + 1]);
        if (high >= 0 && low >= 0) {
            destination[out] = static_cast<std::uint8_t>(16 * high + low);
            continue;
        }
        // Any other pair is read as strtol reads it (a blank, a sign, a lone digit before another
        // character), as the records have always been read.
        const char pair[3] = {text[at], text[at + 1], '\0'};
        char* end = nullptr;
        const long value = std::strtol(pair, &end, 16);
        if (end == pair) {
            throw std::invalid_argument("invalid stol argument");
        }
        destination[out] = static_cast<std::uint8_t>(value);
    }
}

void WriteUserStorageKeys(const QORDataStorage_User_DataStruct& data, RecordKeyWriter& keys, int protocolIndex)
{
    const std::string& root = kUserStorageTreeRoot;
    KeyWriter write(keys, root);
    if (protocolIndex >= 15) {
        keys.Value(root + ".QORDataSchemaVersion", static_cast<int>(kUserTreeSchema));
        MapUserMotorKeys(data, write);
        for (std::size_t i = 0; i < QORDataStorage_User_DataStruct::kFilterCount; ++i) {
            const std::string filter = root + ".Biquad_" + std::to_string(i);
            keys.Value(filter + "_Type", static_cast<int>(data.FilterType[i]));
            keys.Text(filter + "_Freq", SixDecimals(data.FilterFreq[i]));
            keys.Text(filter + "_Q", SixDecimals(data.FilterQuality[i]));
        }
        write(".Is_Brake_Stop_Enabled", data.IsBrakeStopEnabled);
    }
    if (protocolIndex >= 16) {
        MapUserScalingKeys(data, write);
    }
    if (protocolIndex >= 17) {
        keys.Text(root + ".MemBlock", BytesToHex(data.MemBlock.data(), data.MemBlock.size()));
        MapAnalogInputKeys(data, write);
    }
}

void WriteUserStorageTree(const QORDataStorage_User_DataStruct& data, pt::ptree& tree, int protocolIndex)
{
    RecordKeyWriter keys = RecordKeyWriter::Into(tree);
    WriteUserStorageKeys(data, keys, protocolIndex);
}

void ReadUserStorageTree(QORDataStorage_User_DataStruct& data, const pt::ptree& tree, int protocolIndex)
{
    ReadUserStorageKeys(data, RecordKeyReader::From(tree), protocolIndex);
}

void ReadUserStorageKeys(QORDataStorage_User_DataStruct& data, const RecordKeyReader& keys, int protocolIndex)
{
    const std::string& root = kUserStorageTreeRoot;
    KeyReader read(keys, root);
    int schema = 1;
    if (protocolIndex >= 15) {
        schema = keys.ValueOr<int>(root + ".QORDataSchemaVersion", 1);
        MapUserMotorKeys(data, read);
        for (std::size_t i = 0; i < QORDataStorage_User_DataStruct::kFilterCount; ++i) {
            const std::string filter = root + ".Biquad_" + std::to_string(i);
            const std::uint16_t type = GetWord(keys, filter + "_Type");
            const double frequency = keys.Value<double>(filter + "_Freq");
            const double quality = keys.Value<double>(filter + "_Q");
            data.SetBiquadFilter(i, quality, frequency, type);
        }
    }
    if (protocolIndex >= 16) {
        MapUserScalingKeys(data, read);
    }
    if (protocolIndex >= 17) {
        HexToBytes(keys.Text(root + ".MemBlock"), data.MemBlock.data(), data.MemBlock.size());
        if (schema > 1) {
            MapAnalogInputKeys(data, read);
        }
    }
    if (schema > 2 && protocolIndex >= 15) {
        read(".Is_Brake_Stop_Enabled", data.IsBrakeStopEnabled);
    }
}

// ---- the record storages of protocol 26 on

void IQORDataStorage_Ver2::ToTree(pt::ptree& tree) const
{
    RecordKeyWriter keys = RecordKeyWriter::Into(tree);
    ToKeys(keys);
}

// ---- private storage

const std::string& QORPrivateStorage::GetTreeRoot() const
{
    return kPrivateStorageTreeRoot;
}

void QORPrivateStorage::ToKeys(RecordKeyWriter& keys) const
{
    const std::string& root = GetTreeRoot();
    WriteSchema(keys, root, GetSchema());
    KeyWriter write(keys, root);
    MapPrivateKeys(data_, write);
    const auto labels =
        std::string(data_.PosVelLabels.begin(), std::find(data_.PosVelLabels.begin(), data_.PosVelLabels.end(), '\0'));
    keys.Text(root + ".PosVelLabels", labels);
    MapPrivateUnitKeys(data_, write);
    const auto putFilter = [&](const std::string& name, const BiquadFilterValues& filter) {
        keys.Value(root + name + "_CutoffFreq", filter.FilterFreq);
        keys.Value(root + name + "_Quality", filter.FilterQuality);
        keys.Value(root + name + "_Type", static_cast<int>(filter.FilterType));
    };
    for (std::size_t i = 0; i < data_.BiquadFilters.size(); ++i) {
        putFilter(".BiquadFilter" + std::to_string(i), data_.BiquadFilters[i]);
    }
    putFilter(".CurrentFeedbackFilter", data_.CurrentFeedbackFilter);
    keys.Text(root + ".MemBlock", BytesToHex(data_.MemBlock.data(), data_.MemBlock.size()));
    MapAnalogInputKeys(data_, write);
    write(".Is_Brake_Stop_Enabled", data_.IsBrakeStopEnabled);
}

void IQORDataStorage_Ver2::FromTree(const pt::ptree& tree, int protocolIndex)
{
    FromKeys(RecordKeyReader::From(tree), protocolIndex);
}

void QORPrivateStorage::FromKeys(const RecordKeyReader& keys, int /*protocolIndex*/)
{
    const std::string& root = GetTreeRoot();
    const std::array<std::uint8_t, 4> reserved = data_.Reserved;
    data_ = QORPrivateStorage_DataStruct();
    data_.Reserved = reserved;
    ReadSchema(keys, root);
    KeyReader read(keys, root);
    MapPrivateKeys(data_, read);
    const std::string_view labels = keys.Text(root + ".PosVelLabels");
    if (labels.size() > data_.PosVelLabels.size()) {
        throw pt::ptree_bad_data("VelLabel exceeds max allowed string size for field of 32 bytes.",
                                 std::string(labels));
    }
    data_.PosVelLabels.fill(0);
    std::copy(labels.begin(), labels.end(), data_.PosVelLabels.begin());
    MapPrivateUnitKeys(data_, read);
    const auto getFilter = [&](const std::string& name, BiquadFilterValues& filter) {
        filter.FilterFreq = keys.Value<double>(root + name + "_CutoffFreq");
        filter.FilterQuality = keys.Value<double>(root + name + "_Quality");
        filter.FilterType = FilterTypeFrom(keys, root + name + "_Type");
    };
    for (std::size_t i = 0; i < data_.BiquadFilters.size(); ++i) {
        getFilter(".BiquadFilter" + std::to_string(i), data_.BiquadFilters[i]);
    }
    getFilter(".CurrentFeedbackFilter", data_.CurrentFeedbackFilter);
    HexToBytes(keys.Text(root + ".MemBlock"), data_.MemBlock.data(), data_.MemBlock.size());
    MapAnalogInputKeys(data_, read);
    read(".Is_Brake_Stop_Enabled", data_.IsBrakeStopEnabled);
}

// ---- shared storage

namespace {

template <class Data, class Block>
void VisitSharedBlocks(Data& d, const std::string& root, Block&& block)
{
    block(d.DriveName, root + ".DriveName");
    block(d.FirmwareName, root + ".FirmwareName");
    block(d.MotorManufacturer, root + ".MotorManufacturer");
    block(d.MotorModel, root + ".MotorModel");
    block(d.Motor, root);
    block(d.Feedback1Manufacturer, root + ".Feedback1Manufacturer");
    block(d.Feedback1Model, root + ".Feedback1Model");
    block(d.Feedback2Manufacturer, root + ".Feedback2Manufacturer");
    block(d.Feedback2Model, root + ".Feedback2Model");
    block(d.FeedbackSerialFormats, root);
}

}  // namespace

const std::string& QORSharedStorage::GetTreeRoot() const
{
    return kSharedStorageTreeRoot;
}

void QORSharedStorage::ToKeys(RecordKeyWriter& keys) const
{
    const std::string& root = GetTreeRoot();
    WriteSchema(keys, root, GetSchema());
    try {
        VisitSharedBlocks(data_, root,
                          [&](const ISerializableBlock& block, const std::string& key) { block.ToKeys(keys, key); });
    } catch (const Messages::ParseException& error) {
        throw pt::ptree_error(std::string("Error serializing value: ") + error.what());
    }
}

void QORSharedStorage::FromKeys(const RecordKeyReader& keys, int /*protocolIndex*/)
{
    const std::string& root = GetTreeRoot();
    ReadSchema(keys, root);
    try {
        VisitSharedBlocks(data_, root,
                          [&](ISerializableBlock& block, const std::string& key) { block.FromKeys(keys, key); });
    } catch (const Messages::ParseException& error) {
        throw pt::ptree_error(std::string("Error parsing value: ") + error.what());
    }
}

}  // namespace jov::motion::host::FileTransfer
