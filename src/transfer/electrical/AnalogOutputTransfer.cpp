/*
 * Converts the two outputs between cached drive parameters and model devices, whose linear
 * calibration holds an offset and a gain. NextOption walks the options, and loading, storing and
 * clearing work on the option at the front of the cursor. GetRawGain, GainShiftOf and GainScale
 * hold the gain arithmetic that storing, display formats and limits share, so the load code has to
 * stay its inverse. Storing changes cached values only; WriteOptions sends them to the drive
 * afterwards. Device lookups go to the currently selected model, so scales and formats depend on
 * which model is selected.
 */
#include "transfer/electrical/AnalogOutputTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "storage/StorageCacheForms.h"
#include "transfer/ISignalUnits.h"
#include "transfer/electrical/AnalogStatusTransfers.h"
#include "transfer/status/SignalTable.h"

#include <cmath>

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kOutputObject = 20;
using jov::motion::drive::config::kSetupData;
constexpr int kSignalParameter = 4;
constexpr int kLastOutputOption = 9;
constexpr int kParametersPerOutput = 5;
// Protocol-version indexes: the signal ids moved to the user storage record at 15, and the group
// has nothing to do from 17 on.
constexpr int kStorageRecordVersion = 15;
constexpr int kNoOutputsVersion = 17;
using jov::motion::drive::config::kFileTransferStructs;
// The group's stored record of an output, emptied when the output is switched off.
constexpr int kOutputRecordKey = 1064;

constexpr double kGainUnit = 1.0 / 131072.0;  // 2^-17
constexpr int kLargestShift = 15;
// Fraction bits of the gain at shift 0. GetFormat adds the shift, so at the largest shift of 15
// the 32-bit format has 29 of them.
constexpr int kGainFractionBits = 14;

// Positions within an output's block of five; the order is the parameter layout of the object and
// has to stay as it is.
enum OutputParameter : int { kLowCode = 0, kHighCode = 1, kOffset = 2, kGain = 3, kShift = 4 };

// Output 1's gain is parameter 5 * 1 + 3 = 8, and OutputOfParameter turns 8 back into output 1.
int Parameter(int output, int which)
{
    return kParametersPerOutput * output + which;
}

// Output 0 keeps its signal id in field 1 of the setup word, output 1 in field 0.
unsigned SignalField(int output)
{
    return output == 0 ? 1u : 0u;
}

}  // namespace

AnalogOutputTransfer::AnalogOutputTransfer(DriveController* drive, ITransferHost* host)
    : OptionTransfer(drive, kAnalogOutputGroup, host)
{}

// Parameters 0 to 4 give output 0, and 5 to 9 give output 1. The range check comes first because
// integer division would turn -1 into output 0.
int AnalogOutputTransfer::OutputOfParameter(int parameter)
{
    if (parameter < 0 || parameter >= 2 * kParametersPerOutput)
        return -1;
    return parameter / kParametersPerOutput;
}

// Searches the selected model, so the answer can change with SelectModel. Null when the option has
// no device or one of another type.
model::Device_Simple_AnalogOutput* AnalogOutputTransfer::OutputDevice(int option) const
{
    return dynamic_cast<model::Device_Simple_AnalogOutput*>(
        GetSelectedModel().GetElectrical().GetDeviceSet().FindDeviceByType(option));
}

int AnalogOutputTransfer::SignalOf(const model::Device_Simple_AnalogOutput& device)
{
    return device.GetSource().has_value() ? device.GetSource()->signalNumber : 0;
}

double AnalogOutputTransfer::UserUnitsPerCount(int signalId)
{
    return signals_ != nullptr ? signals_->ConvertToUserUnits(signalId, 1.0) : 1.0;
}

double AnalogOutputTransfer::ExtraFactor(int signalId)
{
    return signals_ != nullptr ? signals_->GetExtraFactor(signalId) : 1.0;
}

// Size of one unit of raw gain. With 0.01 user units per count it is 20 / 0.01 * 2^-17, about
// 0.01526. A unit factor of 0 is left out of the formula to avoid dividing by zero.
double AnalogOutputTransfer::GainScale(int signalId)
{
    const double units = UserUnitsPerCount(signalId);
    return units != 0.0 ? kOutputVoltsPerUnit / units * kGainUnit : kOutputVoltsPerUnit * kGainUnit;
}

// The object id is ignored; the parameter number alone decides. Parameter 7 is output 1's offset
// and gives 20, while the codes and the shift are plain numbers with scale 1.
double AnalogOutputTransfer::GetScale(int, int parameter)
{
    const int output = OutputOfParameter(parameter);
    if (output < 0)
        return 1.0;
    const int which = parameter - Parameter(output, 0);
    if (which == kOffset)
        return kOutputVoltsPerUnit;
    if (which != kGain)
        return 1.0;
    const model::Device_Simple_AnalogOutput* device = OutputDevice(kFirstOutputOption + output);
    // Without a device or signal the gain has no unit to be scaled to.
    return device != nullptr && SignalOf(*device) != 0 ? GainScale(SignalOf(*device)) : 1.0;
}

int AnalogOutputTransfer::GainShiftOf(double rawGain)
{
    // Doubling never brings 0 to 1, so without this test a zero gain would end with the full shift
    // of 15.
    if (rawGain == 0.0 || !std::isfinite(rawGain))
        return 0;
    double magnitude = std::abs(rawGain);
    int shift = 0;
    // A raw gain of 0.3 doubles to 0.6 and then 1.2, giving shift 2. Very small gains stop at the
    // limit and stay below 1: 2^-20 ends as 2^-5 with shift 15.
    while (magnitude < 1.0 && shift < kLargestShift) {
        magnitude *= 2.0;
        ++shift;
    }
    return shift;
}

// Works on a copy of the device, because the offset and the value are overwritten to measure the
// gain. Returns 0 without a device or when either factor is 0, which then gives shift 0.
double AnalogOutputTransfer::GetRawGain(int option)
{
    model::Device_Simple_AnalogOutput* device = OutputDevice(option);
    if (device == nullptr)
        return 0.0;
    const int signal = SignalOf(*device);
    // The gain as the sensor shows it: one volt through the calibration without its offset.
    model::Device_Simple_AnalogOutput probe(*device);
    if (auto* calibration = dynamic_cast<model::electrical::Calibration_Linear*>(probe.GetCalibration()))
        calibration->SetOffset(0.0);
    probe.SetValue(1.0);
    const double shown = probe.GetScaledValue();
    const double extra = ExtraFactor(signal);
    if (shown == 0.0 || extra == 0.0)
        return 0.0;
    // The inverse of the load formula: with an extra factor of 1 and 4 shown for one volt, the raw
    // gain is 0.25 / scale, and loading returns 1 / (scale * 0.25 / scale) = 4.
    return (extra / shown) / GetScale(kOutputObject, Parameter(option - kFirstOutputOption, kGain));
}

int AnalogOutputTransfer::GetGainShift(int option)
{
    return GainShiftOf(GetRawGain(option));
}

const config::FixedPointFormat* AnalogOutputTransfer::GetFormat(int objectId, int parameter)
{
    const int output = OutputOfParameter(parameter);
    // The stored gain is shifted right by the gain shift, so the raw gain needs that many more
    // fraction bits: 0.3 has shift 2 and gets 16.
    if (output >= 0 && parameter == Parameter(output, kGain))
        return &config::FixedPointFormat::Get(true, 32, GetGainShift(kFirstOutputOption + output) + kGainFractionBits);
    return ClassTransfer::GetFormat(objectId, parameter);
}

void AnalogOutputTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    // The base class goes first because its step is kept for every parameter, and its limits for
    // the codes and the shift.
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    const int output = OutputOfParameter(parameter);
    if (output < 0)
        return;
    if (parameter == Parameter(output, kOffset)) {
        min = -10.0;
        max = 10.0;
    } else if (parameter == Parameter(output, kGain)) {
        // Half the scale keeps the raw gain within -0.5 to 0.5. The limit moves with the output's
        // signal, as the scale does; without a device or signal it is 0.5.
        max = 0.5 * GetScale(objectId, parameter);
        min = -max;
    }
}

// Only the offset and the gain have a value to show; the codes and the shift are rounded from 0. A
// parameter of neither output, or a device without a linear calibration, shows 0.
double AnalogOutputTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const int output = OutputOfParameter(parameter);
    if (output < 0)
        return 0.0;
    model::Device_Simple_AnalogOutput* device = OutputDevice(kFirstOutputOption + output);
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    const auto* calibration = device != nullptr
                                  ? dynamic_cast<const model::electrical::Calibration_Linear*>(device->GetCalibration())
                                  : nullptr;
    if (format == nullptr || calibration == nullptr)
        return 0.0;
    double value = 0.0;
    if (parameter == Parameter(output, kOffset))
        value = calibration->GetOffset();
    else if (parameter == Parameter(output, kGain))
        value = calibration->GetGain();
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

// Goes from the start to option 8, then 9, then an empty cursor with false. An empty cursor counts
// as the start, so a caller has to stop at false or the walk begins again.
bool AnalogOutputTransfer::NextOption(OptionCursor& options)
{
    const int current = options.empty() ? kBeforeFirstOption : options.front();
    options.clear();
    if (current == kBeforeFirstOption)
        options.push_back(kFirstOutputOption);
    else if (current == kFirstOutputOption)
        options.push_back(kLastOutputOption);
    return !options.empty();
}

std::unique_ptr<model::Device> AnalogOutputTransfer::LoadOptionDevice(const OptionCursor& options)
{
    const int output = options.front() - kFirstOutputOption;
    model::DriveModel& selected = GetSelectedModel();
    std::unique_ptr<model::Device> created = model::CreateDevice(
        model::DeviceType::AnalogOutput, 0, output, &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    auto* device = dynamic_cast<model::Device_Simple_AnalogOutput*>(created.get());
    const config::CacheEditor* editor = GetCacheEditor();
    const int version = GetVersionIndex();
    // From index 17 on, or without a cache, the device goes back as it was created, with no signal
    // looked up.
    if (device == nullptr || editor == nullptr || version >= kNoOutputsVersion)
        return created;

    // A signal id that cannot be read is no signal.
    unsigned short signal = 0;
    if (version >= kStorageRecordVersion) {
        namespace storage = host::FileTransfer;
        storage::QORDataStorage_User_DataStruct record;
        if (storage::GetUserStorage(*editor, record))
            signal = output == 0 ? record.AnalogOutput1SignalAssignment : record.AnalogOutput2SignalAssignment;
    } else if (!editor->getField<unsigned short>(kSetupData, kSignalParameter, SignalField(output), signal)) {
        signal = 0;
    }
    // Id 0 means no signal, and an id past the table would index outside it below. Both return the
    // device before a calibration is set.
    if (signal == 0 || signal >= model::ScopeSignalTable::kSignalCount)
        return created;
    const model::SignalsSettings& entry = selected.GetStatus().signalTable[signal];
    // A signal whose table entry is not available is passed with -1 in place of its definition
    // word.
    device->SetCalibration({signal, entry.GetAvailable() != 0 ? entry.GetDefinitionWord() : -1});

    double offset = 0.0;
    double gain = 0.0;
    unsigned short shift = 0;
    editor->getValue<double>(kOutputObject, Parameter(output, kOffset), offset);
    editor->getValue<double>(kOutputObject, Parameter(output, kGain), gain);
    editor->getValue<unsigned short>(kOutputObject, Parameter(output, kShift), shift);
    // Takes back the shift applied when storing: a gain of 1.2 with shift 2 is a raw gain of 0.3.
    const double rawGain = std::ldexp(gain, -static_cast<int>(shift));
    if (auto* calibration = dynamic_cast<model::electrical::Calibration_Linear*>(device->GetCalibration())) {
        calibration->SetOffset(kOutputVoltsPerUnit * offset);
        // The calibration gain is a reciprocal, which a raw gain of 0 does not have; the gain then
        // stays as SetCalibration left it.
        if (rawGain != 0.0)
            calibration->SetGain(1.0 / (GainScale(signal) * rawGain));
    }
    return created;
}

bool AnalogOutputTransfer::StoreOptionDevice(model::Device& device, const OptionCursor& options)
{
    const int option = options.front();
    const int output = option - kFirstOutputOption;
    config::CacheEditor* editor = GetCacheEditor();
    const int version = GetVersionIndex();
    auto* analogOutput = dynamic_cast<model::Device_Simple_AnalogOutput*>(&device);
    // Having nothing to store counts as success, so these cases do not fail the option.
    if (editor == nullptr || version >= kNoOutputsVersion || analogOutput == nullptr)
        return true;

    const int signal = SignalOf(*analogOutput);
    if (version < kStorageRecordVersion) {
        editor->setField<unsigned short>(kSetupData, kSignalParameter, SignalField(output),
                                         static_cast<unsigned short>(signal));
    } else {
        host::FileTransfer::ModifyUserStorage(*editor, [&](host::FileTransfer::QORDataStorage_User_DataStruct& record) {
            (output == 0 ? record.AnalogOutput1SignalAssignment : record.AnalogOutput2SignalAssignment) =
                static_cast<std::uint16_t>(signal);
            return true;
        });
    }
    const status::SignalTable table = status::SignalTable::ForProtocol(version);
    // Row 0 stands in for no signal and for ids outside the table, which keeps both lookups below
    // in bounds.
    const int row = signal > 0 && signal < status::SignalTable::kSignalCount ? signal : 0;
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kLowCode),
                                     static_cast<unsigned short>(table[row][status::SignalTable::LowCode]));
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kHighCode),
                                     static_cast<unsigned short>(table[row][status::SignalTable::HighCode]));

    double offset = 0.0;
    double gain = 0.0;
    int shift = 0;
    const auto* calibration =
        dynamic_cast<const model::electrical::Calibration_Linear*>(analogOutput->GetCalibration());
    // Without a signal the offset, gain and shift are written as 0. GetRawGain and GetScale find
    // the option's device in the selected model, so the device passed in has to be the one that
    // model holds.
    if (signal != 0) {
        const double rawGain = GetRawGain(option);
        shift = GainShiftOf(rawGain);
        gain = std::ldexp(rawGain, shift);
        offset = calibration != nullptr ? calibration->GetOffset() / GetScale(kOutputObject, Parameter(output, kOffset))
                                        : 0.0;
    }
    // Write results are not part of the result: the option base goes on with the other output.
    editor->setValue<double>(kOutputObject, Parameter(output, kOffset), offset);
    editor->setValue<double>(kOutputObject, Parameter(output, kGain), gain);
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kShift), static_cast<unsigned short>(shift));
    return true;
}

bool AnalogOutputTransfer::ClearOption(const OptionCursor& options)
{
    const int output = options.front() - kFirstOutputOption;
    // Comes before the version check, so the stored record is emptied even where the output object
    // is no longer touched.
    ResetStoredData(kOutputRecordKey, output);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || GetVersionIndex() >= kNoOutputsVersion)
        return true;
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kLowCode), 0);
    // The empty state of the high code is kNoUpperWord, whereas the other four parameters are
    // cleared to 0.
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kHighCode),
                                     static_cast<unsigned short>(status::SignalTable::kNoUpperWord));
    editor->setValue<double>(kOutputObject, Parameter(output, kOffset), 0.0);
    editor->setValue<double>(kOutputObject, Parameter(output, kGain), 0.0);
    editor->setValue<unsigned short>(kOutputObject, Parameter(output, kShift), 0);
    return true;
}

bool AnalogOutputTransfer::WriteOptions(bool wait)
{
    const int version = GetVersionIndex();
    if (version >= kNoOutputsVersion)
        return true;
    // The signal ids go with the set-up data, or from index 15 with the user storage record.
    const bool outputs = TransferObject(kOutputObject, kDirectionWrite, wait);
    // The transfer stands left of the && so that it runs even when the output object failed; the
    // result is true only if both went through.
    if (version >= kStorageRecordVersion)
        return TransferParameter(kFileTransferStructs, 0, kDirectionWrite, wait) && outputs;
    return TransferObject(kSetupData, kDirectionWrite, wait) && outputs;
}

bool AnalogOutputTransfer::Exchange(bool wait)
{
    // With no outputs to read, the version test alone answers true and no transfer is started.
    return GetVersionIndex() >= kNoOutputsVersion || TransferObject(kOutputObject, kDirectionRead, wait);
}

}  // namespace jov::motion::drive::transfer::electrical
