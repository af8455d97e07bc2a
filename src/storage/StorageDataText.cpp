#include "storage/StorageData.h"

#include <ios>
#include <ostream>
#include <sstream>

// The text forms of the storage data, as the parameter cache reports a struct it could not store.
// Each is built in its own string stream so that the caller's stream keeps its formatting.
namespace jov::motion::host::FileTransfer {

namespace {

/// Writes "{ " before the first label and ", " before every further one.
class LabelList {
public:
    explicit LabelList(std::ostream& out) : out_(out) {}

    std::ostream& operator()(const char* label)
    {
        out_ << (first_ ? "{ " : ", ") << label;
        first_ = false;
        return out_;
    }

private:
    std::ostream& out_;
    bool first_ = true;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const BiquadFilterValues& filter)
{
    std::ostringstream text;
    text << "{ FilterType: " << filter.FilterType << ", FilterFreq: " << filter.FilterFreq
         << ", Filter: " << filter.FilterQuality << " }";
    return out << text.str();
}

std::ostream& operator<<(std::ostream& out, const QORDataStorage_User_DataStruct& d)
{
    std::ostringstream text;
    text << "QORDataStorage_User: {"
         << "MotorManufacturer: " << GetText32(d.MotorManufacturer) << ", "
         << "MotorModel: " << GetText32(d.MotorModel) << ", "
         << "MotorKe: " << d.MotorKe << ", "
         << "MotorKeUnits: " << d.MotorKeUnits << ", "
         << "MotorKt: " << d.MotorKt << ", "
         << "MotorKtUnits: " << d.MotorKtUnits << ", "
         << "MotorContinuousCurrent: " << d.MotorContinuousCurrent << ", "
         << "MotorPeakCurrent: " << d.MotorPeakCurrent << ", "
         << "MotorMaxSpeed: " << d.MotorMaxSpeed << ", "
         << "MotorMaxSpeedUnits: " << d.MotorMaxSpeedUnits << ", "
         << "MaxMotorTemp: " << d.MaxMotorTemp << ", "
         << "MaxMotorTempUnits: " << d.MaxMotorTempUnits << ", "
         << "MotorPowerRating: " << d.MotorPowerRating << ", "
         << "MotorPowerUnits: " << d.MotorPowerUnits << ", "
         << "MotorPolePitch: " << d.MotorPolePitch << ", "
         << "MotorPolePitchUnits: " << d.MotorPolePitchUnits << ", "
         << "MotorGeometry: " << d.MotorGeometry << ", "
         << "MotorPowerFactor: " << d.MotorPowerFactor << ", "
         << "MotorEfficiency: " << d.MotorEfficiency << ", "
         << "MotorRatedVoltage: " << d.MotorRatedVoltage << ", "
         << "MotorDisplayedCommutationType: " << d.MotorDisplayedCommutationType << ", "
         << "BissCDataFormat: " << d.BissCDataFormat << ", "
         << "DigAbsManufacturer: " << GetText32(d.DigAbsManufacturer) << ", "
         << "NominalBusVoltage: " << d.NominalBusVoltage << ", "
         << "AnalogOutput1SignalAssignment: " << d.AnalogOutput1SignalAssignment << ", "
         << "AnalogOutput2SignalAssignment: " << d.AnalogOutput2SignalAssignment << ", "
         << "IsSecondGainSetEnabled: " << d.IsSecondGainSetEnabled << ", "
         << "IsSecondConfigEnabled: " << d.IsSecondConfigEnabled << ", "
         << "IsBrakeEnable: " << d.IsBrakeStopEnabled << ", "
         << "HallsDeviation: " << d.HallsDeviation << ", "
         << "DriveName: " << GetText32(d.DriveName) << ", "
         << "FirmwareName: " << GetText32(d.FirmwareName) << ", "
         << "PosScaling: " << d.PosScaling << ", "
         << "PosPreScaling: " << d.PosPreScaling << ", "
         << "UVelScaling: " << d.UVelScaling << ", "
         << "VelPreScaling: " << d.VelPreScaling << ", "
         << "TravelScale: " << d.TravelScale << ", "
         << "TravelPreScaling: " << d.TravelPreScaling << ", "
         << "LVelScaling: " << d.LVelScaling << ", "
         << "LVelPreScaling: " << d.LVelPreScaling << ", "
         << "DistanceUnit: " << d.DistanceUnit << ", "
         << "VelDistToUnit: " << d.VelDistToUnit << ", "
         << "VelTimeToUnit: " << d.VelTimeToUnit << ", "
         << "TorqueForce: " << d.TorqueForce << ", "
         << "TorqueDist: " << d.TorqueDist << ", "
         << "CoordSystem: " << d.CoordSystem << ", "
         << "TempUnit: " << d.TempUnit << ", "
         << "UseCustom: " << d.UseCustom << ", ";
    text << "BiquadFilters: ";
    for (int i = 0; i < QORDataStorage_User_DataStruct::kFilterCount; ++i) {
        text << "BiquadFilter" << i << ": { " << d.FilterType[i] << ", " << d.FilterFreq[i] << ", "
             << d.FilterQuality[i] << " }";
    }
    text << ", MemBlock: [ " << std::hex;
    for (std::size_t i = 0; i < d.MemBlock.size(); ++i) {
        text << (i == 0 ? "0x" : ", 0x") << unsigned{d.MemBlock[i]};
    }
    text << std::dec << " ], "
         << "AI_Feedback_Position_DeviceSubType: " << d.AI_Feedback_Position_DeviceSubType << ", "
         << "AI_Feedback_Velocity_DeviceSubType: " << d.AI_Feedback_Velocity_DeviceSubType << ", "
         << "AI_Feedback_Position_Resolution: " << d.AI_Feedback_Position_Resolution << ", "
         << "AI_Feedback_Velocity_Resolution: " << d.AI_Feedback_Velocity_Resolution << " }";
    return out << text.str();
}

std::ostream& operator<<(std::ostream& out, const QORPrivateStorage_DataStruct& d)
{
    std::ostringstream text;
    LabelList label(text);
    label("AnalogOutput1SignalAssignment: ") << d.AnalogOutput1SignalAssignment;
    label("AnalogOutput2SignalAssignment: ") << d.AnalogOutput2SignalAssignment;
    label("IsSecondGainSetEnabled: ") << d.IsSecondGainSetEnabled;
    label("IsSecondConfigEnabled: ") << d.IsSecondConfigEnabled;
    label("PosScaling: ") << d.PosScaling;
    label("PosPreScaling: ") << d.PosPreScaling;
    label("UVelScaling: ") << d.UVelScaling;
    label("VelPreScaling: ") << d.VelPreScaling;
    label("PosVelLabels: ") << GetText32(d.PosVelLabels);
    label("TravelScale: ") << d.TravelScale;
    label("TravelPreScaling: ") << d.TravelPreScaling;
    label("LVelScaling: ") << d.LVelScaling;
    label("LVelPreScaling: ") << d.LVelPreScaling;
    label("DistanceUnit: ") << d.DistanceUnit;
    label("VelDistToUnit: ") << d.VelDistToUnit;
    label("VelTimeToUnit: ") << d.VelTimeToUnit;
    label("TorqueForce: ") << d.TorqueForce;
    label("TorqueDist: ") << d.TorqueDist;
    label("CoordSystem: ") << d.CoordSystem;
    label("TempUnit: ") << d.TempUnit;
    label("UseCustom: ") << d.UseCustom;
    for (std::size_t i = 0; i < d.BiquadFilters.size(); ++i) {
        const std::string name = "Biquad" + std::to_string(i) + "Values: ";
        label(name.c_str()) << d.BiquadFilters[i];
    }
    label("CurrentFeedbackFilter Values: ") << d.CurrentFeedbackFilter;
    label("AI_Feedback_Position_DeviceSubType: ") << d.AI_Feedback_Position_DeviceSubType;
    label("AI_Feedback_Velocity_DeviceSubType: ") << d.AI_Feedback_Velocity_DeviceSubType;
    label("AI_Feedback_Position_Resolution: ") << d.AI_Feedback_Position_Resolution;
    label("AI_Feedback_Velocity_Resolution: ") << d.AI_Feedback_Velocity_Resolution;
    label("IsBrakeEnable: ") << d.IsBrakeStopEnabled;
    text << " }";
    return out << text.str();
}

std::ostream& operator<<(std::ostream& out, const QORSharedStorage_DataStruct& d)
{
    std::ostringstream text;
    LabelList label(text);
    label("DriveName: ") << d.DriveName.GetText();
    label("FirmwareName: ") << d.FirmwareName.GetText();
    label("MotorManufacturer: ") << d.MotorManufacturer.GetText();
    label("MotorModel: ") << d.MotorModel.GetText();
    label("") << d.Motor.ToText();
    label("Feedback1Manufacturer: ") << d.Feedback1Manufacturer.GetText();
    label("Feedback1Model: ") << d.Feedback1Model.GetText();
    label("Feedback2Manufacturer: ") << d.Feedback2Manufacturer.GetText();
    label("Feedback2Model: ") << d.Feedback2Model.GetText();
    label("Feedback1SerialFormat: ") << d.FeedbackSerialFormats.Feedback1SerialFormat;
    label("Feedback2SerialFormat: ") << d.FeedbackSerialFormats.Feedback2SerialFormat;
    text << " }";
    return out << text.str();
}

}  // namespace jov::motion::host::FileTransfer
