/*
 * Creates a device from its type number and attaches it to the drive's signals. Construct picks
 * the class, using the configuration version where a class depends on it, and Bind then looks up
 * the signals that BindingOf lists for the type. Construction comes first, so an unknown type
 * throws before a signal is looked up. Signals stay shared with the signal set, while the caller
 * owns the device.
 */
#include "model/devices/DeviceFactory.h"

#include "config/cache/ConfigVersion.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/SignalSet.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {

namespace SignalKind = digital::SignalKind;

namespace {

// The signals the factory binds for a device type: the primary signal and up to two candidates.
struct Binding {
    std::int32_t primaryKind = -1;  // -1: none
    bool primaryNumbered = true;    // false: always number 0
    // As for the primary kind, -1 means that no candidate is bound.
    std::int32_t candidateKind = -1;
    bool candidateNumbered = true;
};

// Says which signals take the caller's number and which are fixed at 0. A commutation sensor with
// number 2 gets commutation input 2 but commutation timing 0; a PWM sensor gets number 0 for both
// signals whatever the caller passes.
Binding BindingOf(std::int32_t type)
{
    switch (type) {
        case DeviceType::AnalogFeedback:
        case DeviceType::AnalogGenerator:
        case DeviceType::AnalogSensor: return {SignalKind::AnalogInput, true, -1, true};
        case DeviceType::AnalogOutput: return {SignalKind::AnalogOutput, true, -1, true};
        case DeviceType::CommutationSensor:
            return {SignalKind::CommutationInput, true, SignalKind::CommutationTiming, false};
        case DeviceType::CurrentSensor: return {SignalKind::CurrentSense, false, -1, true};
        case DeviceType::HighSpeedCapture: return {SignalKind::CaptureInput, true, -1, true};
        case DeviceType::Feedback:
        case DeviceType::EncoderGeneric: return {SignalKind::EncoderInput, true, -1, true};
        // Digital inputs and outputs get no primary signal, so GetKeySignal falls back to their
        // candidate.
        case DeviceType::DigitalInput: return {-1, true, SignalKind::DigitalInput, true};
        case DeviceType::DigitalOutput: return {-1, true, SignalKind::DigitalOutput, true};
        case DeviceType::PWMSensor: return {SignalKind::PWMInput, false, SignalKind::PWMDirInput, false};
        case DeviceType::StepAndDirection: return {SignalKind::StepAndDirInput, false, -1, true};
        case DeviceType::Thermistor: return {SignalKind::ThermistorInput, false, -1, true};
        // Generic devices end up here and stay unbound.
        default: return {};
    }
}

void Bind(Device& device, std::int32_t type, std::int32_t number, const SignalSet& signals)
{
    const Binding binding = BindingOf(type);
    if (binding.primaryKind != -1) {
        // A signal the set does not have is passed over without an error, leaving the device
        // without that primary signal or candidate.
        if (auto signal = signals.FindSharedSignal(binding.primaryKind, binding.primaryNumbered ? number : 0)) {
            device.SetPrimarySignal(std::move(signal));
        }
    }
    if (binding.candidateKind != -1) {
        if (auto signal = signals.FindSharedSignal(binding.candidateKind, binding.candidateNumbered ? number : 0)) {
            device.AddCandidateSignal(std::move(signal));
        }
    }
}

std::unique_ptr<Device> Construct(std::int32_t type, std::int32_t subtype, const config::ConfigVersion* version)
{
    // Without a version, a default protocol descriptor, communication type 255 and capability 0
    // stand in, so devices can be built before a configuration is known.
    const config::ProtocolVersionDescriptor protocol =
        version ? version->GetProtocol() : config::ProtocolVersionDescriptor{};
    switch (type) {
        case DeviceType::AnalogFeedback:
            return CreateAnalogFeedback(subtype, protocol.index, version ? version->GetCommunicationType() : 255);
        case DeviceType::AnalogGenerator: return std::make_unique<Device_Simple_AnalogGenerator>();
        case DeviceType::AnalogOutput: return std::make_unique<Device_Simple_AnalogOutput>();
        case DeviceType::AnalogSensor: return std::make_unique<Device_Simple_AnalogSensor>();
        case DeviceType::CommutationSensor: return std::make_unique<Device_Simple_CommutationSensor>();
        case DeviceType::CurrentSensor: return std::make_unique<Device_Simple_CurrentSensor>();
        // These three types share one class and its constructor is not told which was asked for.
        // They differ only in their signals, which is why Bind receives the type as an argument
        // instead of asking the device.
        case DeviceType::Generic:
        case DeviceType::EncoderGeneric:
        case DeviceType::StepAndDirection: return std::make_unique<Device_Simple_Generic>();
        case DeviceType::HighSpeedCapture: return std::make_unique<Device_HighSpeedCapture>();
        case DeviceType::Feedback:
            return CreateFeedbackDevice(subtype, version ? version->GetPrimaryCapability() : 0, protocol);
        case DeviceType::DigitalInput: return std::make_unique<Device_PDIO_PDI>();
        case DeviceType::DigitalOutput: return std::make_unique<Device_PDIO_PDO>();
        case DeviceType::PWMSensor: return std::make_unique<Device_Simple_PWMSensor>();
        case DeviceType::Thermistor: return std::make_unique<Device_Thermistor>();
        // The subtype is not checked here; only the two feedback factories receive it, and for the
        // other types it is ignored.
        default: throw std::runtime_error("Cannot create Device instance for unknown type: " + std::to_string(type));
    }
}

}  // namespace

std::unique_ptr<Device> CreateDevice(std::int32_t type, std::int32_t subtype, std::int32_t number,
                                     const SignalSet* signals, const config::ConfigVersion* version)
{
    std::unique_ptr<Device> device = Construct(type, subtype, version);
    // A null signal set is allowed and yields a device with no signals bound by this factory.
    if (signals != nullptr) {
        Bind(*device, type, number, *signals);
    }
    return device;
}

}  // namespace jov::motion::drive::model
