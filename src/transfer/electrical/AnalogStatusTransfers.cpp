/*
 * Carries the voltages the drive reports for its analog inputs and outputs through the cache into
 * sensor 0 of the matching model devices. Exchange asks the drive for the state object, and
 * FromCache then scales the cached values and stores them in one model copy, so a display value is
 * only as fresh as the last FromCache. Display values are taken from the sensors of copy 1, not
 * from the cache.
 */
#include "transfer/electrical/AnalogStatusTransfers.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "transfer/electrical/AnalogOutputTransfer.h"

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kOutputStateObject = 5;
// The voltage parameter of analog inputs 0-3; further inputs have none.
constexpr std::array<int, 4> kInputVoltageParameters{2, 6, 10, 14};
// From this protocol-version index on the drive no longer reports its output voltages.
constexpr int kNoOutputStateVersion = 20;

// Sets sensor 0 of the device to the scaled cached value; a value that does not read leaves it.
void LoadSensor(const config::CacheEditor& editor, model::Device& device, int objectId, int parameter, double scale)
{
    model::electrical::Sensor* sensor = device.GetSensor(0);
    double value = 0.0;
    // The sensor test comes first, so a device without sensor 0 is skipped. A failed read keeps
    // the earlier voltage instead of setting 0.
    if (sensor != nullptr && editor.getValue<double>(objectId, parameter, value))
        sensor->SetValue(scale * value);
}

double SensorValue(model::Device& device)
{
    // A missing sensor gives 0.0, which a caller cannot tell from a measured 0 V.
    const model::electrical::Sensor* sensor = device.GetSensor(0);
    return sensor != nullptr ? sensor->GetValue() : 0.0;
}

}  // namespace

AnalogStatusTransfer::AnalogStatusTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kAnalogStatusGroup, host)
{}

bool AnalogStatusTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    // Without an editor no sensor changes, yet the result is still true.
    if (editor == nullptr)
        return true;
    model::DriveModel& selected = GetSelectedModel();
    const int served = ServedInputs(model);
    const model::DeviceSet& devices = selected.GetElectrical().GetDeviceSet();
    for (int list = 0; list < model::DeviceSet::kListCount; ++list) {
        // The search runs through every list without stopping at a match, because one input can
        // serve a device in several lists. For input 2 the parameter is 10, and a cached 0.5
        // becomes 5.0 V.
        for (int input = 0; input < served; ++input) {
            const model::control::ControlSource source(model::control::SourceKind::AnalogInput, input);
            if (model::Device* device = devices.GetDevice(source, list))
                LoadSensor(*editor, *device, kInputStateObject,
                           kInputVoltageParameters[static_cast<std::size_t>(input)], kVoltsPerUnit);
        }
    }
    return true;
}

bool AnalogStatusTransfer::Exchange(bool wait)
{
    return TransferObject(kInputStateObject, kDirectionRead, wait);
}

int AnalogStatusTransfer::ServedInputs(int model) const
{
    const int inputs = GetModel(model).GetDigital().GetSignalSet().GetSignalCount(model::SignalSet::AnalogInputs);
    // The cap keeps each input number a valid index into the parameter table: with 6 inputs, only
    // 0 to 3 are served.
    return std::min(inputs, static_cast<int>(kInputVoltageParameters.size()));
}

std::vector<LiveRead::Access> AnalogStatusTransfer::LiveAccesses() const
{
    std::vector<LiveRead::Access> accesses;
    // Two inputs in copy 1, for example, give parameters 2 and 6; no inputs give an empty list.
    for (int input = 0; input < ServedInputs(1); ++input)
        accesses.push_back({kInputStateObject, kInputVoltageParameters[static_cast<std::size_t>(input)]});
    return accesses;
}

void AnalogStatusTransfer::TakeLiveValues()
{
    FromCache(0);
    // Both copies are filled from the cache; copy 1 goes last and so stays the selected one.
    FromCache(1);
}

model::Device* AnalogStatusTransfer::FindInputDevice(int input) const
{
    const model::DeviceSet& devices = GetModel(1).GetElectrical().GetDeviceSet();
    const model::control::ControlSource source(model::control::SourceKind::AnalogInput, input);
    // The first match is enough for display, since FromCache writes the same voltage to the
    // input's device in each list.
    for (int list = 0; list < model::DeviceSet::kListCount; ++list)
        if (model::Device* device = devices.GetDevice(source, list))
            return device;
    return nullptr;
}

double AnalogStatusTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // Reverses the parameter table: 2, 6, 10 and 14 give inputs 0, 1, 2 and 3.
    model::Device* device = FindInputDevice((parameter - 2) / 4);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (device == nullptr || format == nullptr)
        return 0.0;
    return format->RoundForDisplay(SensorValue(*device), kVoltsPerUnit, factor);
}

AOStatusTransfer::AOStatusTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kAnalogOutputStatusGroup, host)
{}

double AOStatusTransfer::GetScale(int, int parameter)
{
    return parameter == 1 || parameter == 2 ? kOutputVoltsPerUnit : 1.0;
}

bool AOStatusTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    // From the version limit on, the sensors stay as they are and this still returns true, whereas
    // Exchange returns false.
    if (editor == nullptr || GetVersionIndex() >= kNoOutputStateVersion)
        return true;
    model::DriveModel& selected = GetSelectedModel();
    const int outputs = selected.GetDigital().GetSignalSet().GetSignalCount(model::SignalSet::AnalogOutputs);
    const model::DeviceSet& devices = selected.GetElectrical().GetDeviceSet();
    // Outputs count from 1 because the number is also the parameter number; output 1 maps to
    // device type kFirstOutputOption itself.
    for (int output = 1; output <= outputs; ++output)
        if (model::Device* device = devices.FindDeviceByType(output + kFirstOutputOption - 1))
            LoadSensor(*editor, *device, kOutputStateObject, output, GetScale(kOutputStateObject, output));
    return true;
}

bool AOStatusTransfer::Exchange(bool wait)
{
    // Returns before any transfer is requested.
    if (GetVersionIndex() >= kNoOutputStateVersion)
        return false;
    return TransferObject(kOutputStateObject, kDirectionRead, wait);
}

double AOStatusTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    model::Device* device =
        GetModel(1).GetElectrical().GetDeviceSet().FindDeviceByType(parameter + kFirstOutputOption - 1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (device == nullptr || format == nullptr)
        return 0.0;
    // The scale is the one FromCache applied when it loaded the sensor, so both must come from
    // GetScale.
    return format->RoundForDisplay(SensorValue(*device), GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::electrical
