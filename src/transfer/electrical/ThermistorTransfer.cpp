/*
 * Translates between one stored option value and a thermistor device whose sensor type and active
 * state carry the same information. Reading and writing go through ReadOptionValue and
 * WriteOptionValue, which pick the old or the new cache object by NewLayout. NextOption offers a
 * single option, LoadOptionDevice builds the device for it, and StoreOptionDevice turns a device
 * back into the value. These change the cache only; WriteOptions is the step that sends the object
 * to the drive.
 */
#include "transfer/electrical/ThermistorTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kThermistorOption = 7;
using jov::motion::drive::config::kTemperatureConfig;
constexpr int kConfigurationOption = 4;
using jov::motion::drive::config::kThermalRegulatorConfig;
constexpr int kRegulatorWord = 0;
constexpr unsigned kOptionField = 0;
// The option value moved into the thermal regulator's word at this protocol-version index.
constexpr int kRegulatorVersion = 23;

// Option values and the sensor types of the device.
constexpr unsigned short kNoSensor = 0;
// LoadOptionDevice checks the range from this value to kSwitchActiveOpen, so the three sensor
// values must stay consecutive.
constexpr unsigned short kThermistor = 1;
constexpr unsigned short kSwitchActiveClosed = 2;
constexpr unsigned short kSwitchActiveOpen = 3;
// Sensor types are numbered apart from the option values: 0 means a thermistor here but no sensor
// there.
constexpr std::int32_t kThermistorSensor = 0;
constexpr std::int32_t kSwitchSensor = 1;

}  // namespace

ThermistorTransfer::ThermistorTransfer(DriveController* drive, ITransferHost* host)
    : OptionTransfer(drive, kThermistorGroup, host)
{}

bool ThermistorTransfer::NewLayout() const
{
    return GetVersionIndex() >= kRegulatorVersion;
}

// False means that there is no cache editor or that the editor could not give the value.
bool ThermistorTransfer::ReadOptionValue(unsigned short& value) const
{
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    if (NewLayout())
        return editor->getField<unsigned short>(kThermalRegulatorConfig, kRegulatorWord, kOptionField, value);
    return editor->getValue<unsigned short>(kTemperatureConfig, kConfigurationOption, value);
}

bool ThermistorTransfer::WriteOptionValue(unsigned short value)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    if (NewLayout())
        return editor->setField<unsigned short>(kThermalRegulatorConfig, kRegulatorWord, kOptionField, value);
    return editor->setValue<unsigned short>(kTemperatureConfig, kConfigurationOption, value);
}

// A cursor holding kBeforeFirstOption becomes one holding 7 and the result is true. The next call
// finds 7 at the front, empties the cursor and returns false, which ends the walk after one
// option.
bool ThermistorTransfer::NextOption(OptionCursor& options)
{
    const bool first = !options.empty() && options.front() == kBeforeFirstOption;
    options.clear();
    if (first)
        options.push_back(kThermistorOption);
    return first;
}

std::unique_ptr<model::Device> ThermistorTransfer::LoadOptionDevice(const OptionCursor&)
{
    unsigned short value = kNoSensor;
    // A failed read is treated like a stored 0: no device is made.
    if (!ReadOptionValue(value))
        value = kNoSensor;
    if (value < kThermistor || value > kSwitchActiveOpen)
        return nullptr;
    // The device is bound to the thermistor signal of copy 0, whichever copy is being loaded.
    model::DriveModel& reference = GetModel(0);
    std::unique_ptr<model::Device> device = model::CreateDevice(
        model::DeviceType::Thermistor, 0, 0, &reference.GetDigital().GetSignalSet(), GetConfigVersion());
    // The cast also covers a null result from CreateDevice, since casting a null pointer gives
    // null.
    auto* thermistor = dynamic_cast<model::Device_Thermistor*>(device.get());
    if (thermistor == nullptr)
        return nullptr;
    if (value == kThermistor) {
        thermistor->SetSensorType(kThermistorSensor);
    } else {
        thermistor->SetSensorType(kSwitchSensor);
        // Option value 2 gives active state 1 and value 3 gives 0; StoreOptionDevice makes the
        // reverse choice, so the two must be changed together.
        thermistor->SetActiveWhen(value == kSwitchActiveClosed ? 1 : 0);
    }
    return device;
}

bool ThermistorTransfer::StoreOptionDevice(model::Device& device, const OptionCursor&)
{
    const auto* thermistor = dynamic_cast<const model::Device_Thermistor*>(&device);
    // A device of another type counts as handled and leaves the stored value alone.
    if (thermistor == nullptr)
        return true;
    unsigned short value = kThermistor;
    if (thermistor->GetSensorType() != kThermistorSensor)
        value = thermistor->GetActiveWhen() == 1 ? kSwitchActiveClosed : kSwitchActiveOpen;
    // A refused value is reported by the cache editor; the option base goes on.
    WriteOptionValue(value);
    return true;
}

// One value describes the whole input, so storing 0 is enough to clear it.
bool ThermistorTransfer::ClearAllOptions()
{
    return WriteOptionValue(kNoSensor);
}

bool ThermistorTransfer::WriteOptions(bool wait)
{
    // Must select the object by the same test as WriteOptionValue, or the object sent would not be
    // the one that was changed.
    return TransferObject(NewLayout() ? kThermalRegulatorConfig : kTemperatureConfig, kDirectionWrite, wait);
}

}  // namespace jov::motion::drive::transfer::electrical
