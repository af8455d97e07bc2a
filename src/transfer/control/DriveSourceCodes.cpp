/*
 * Translates in both directions between the drive's source codes and control sources. The two
 * directions are not exact inverses: several codes decode to one encoder, and encoding picks among
 * them by the slot and, for encoder 0, by the device in that slot. Decoding also writes into the
 * model the port feedback kind and the PWM option, and encoding reads that option back, so both
 * must work on the same copy of the model.
 */
#include "transfer/control/DriveSourceCodes.h"

#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"
#include "model/devices/Device.h"

namespace jov::motion::drive::transfer::control {
namespace {

namespace kind = model::control::SourceKind;

// These numbers are recorded as a port's device type on decoding; the first is also compared with
// a device's subtype on encoding.
constexpr int kIncrementalEncoder = 1;
constexpr int kSerialEncoder = 2;

}  // namespace

void DriveSourceCodes::SetPortFeedback(int port, int deviceType, int detail)
{
    model_.GetDigital().GetFunctionality().SetFeedbackDefaults(port, deviceType, detail);
}

void DriveSourceCodes::SourceFromCode(int code, model::control::ControlSource& source, int hallNumber)
{
    auto& configuration = model_.GetControl().driveConfiguration;
    switch (code) {
        case 0: source = {kind::None, 0}; break;
        // The code fixes the port and the encoder kind, but which of the three codes it was is not
        // kept in the source. Encoding 4, 7 or 8 again therefore relies on the slot.
        case 4:
        case 7:
        case 8:
            source = {kind::Encoder, 0};
            SetPortFeedback(0, kIncrementalEncoder, 0);
            break;
        case 5:
        case 9:
        case 14:
            source = {kind::Encoder, 1};
            SetPortFeedback(1, kIncrementalEncoder, 0);
            break;
        // Both codes share analog input 0 with code 20, so either one is written back as 20.
        case 12:
        case 13: source = {kind::AnalogInput, 0}; break;
        case kPwmInput:
            source.SetKind(kind::PWMAndDirection);
            // Clearing the option matters as much as setting it for code 17: encoding reads only
            // this bit to choose between 16 and 17.
            configuration.activateOption(kPwmAlternateOption, 0);
            break;
        case kPwmInputAlternate:
            source.SetKind(kind::PWMAndDirection);
            configuration.activateOption(kPwmAlternateOption, 1);
            break;
        case kStepAndDirection: source = {kind::StepAndDirection, 0}; break;
        case 19: source = {kind::PVT, 0}; break;
        case 20:
        case 21:
        case 22:
        // Code 22, for example, gives 22 - 20 = analog input 2.
        case 23: source = {kind::AnalogInput, code - kAnalogInputFirst}; break;
        case 24:
        case 25:
        case 26:
        case 27: source = {kind::InterfaceInput, code - kInterfaceInputFirst}; break;
        case kHostController: source = {kind::Network, 0}; break;
        case kHallSensors: source = {kind::CommutationSensor, hallNumber}; break;
        case 31:
        case 32:
        case 33:
            source = {kind::Encoder, 0};
            // The detail passed for a serial encoder comes from the configuration version, or is 0
            // without one.
            SetPortFeedback(0, kSerialEncoder, version_ != nullptr ? version_->GetPrimaryCapability() : 0);
            break;
        // A code the drive took but this table does not know is kept as it stands.
        default: source = {kind::UnknownCode, code}; break;
    }
}

int DriveSourceCodes::CodeFromSource(const model::control::ControlSource& source, int slot) const
{
    const int number = source.GetNumber();
    switch (source.GetKind()) {
        case kind::None: return kNone;
        case kind::AnalogInput: return number + kAnalogInputFirst;
        // Hall sensors go out as the code of an encoder port, not as 29: a source decoded from 29
        // with hallNumber 1 comes back as 5.
        case kind::CommutationSensor: return number == 0 ? 4 : 5;
        case kind::PWMAndDirection:
            return model_.GetControl().driveConfiguration.IsOptionActive(kPwmAlternateOption) ? kPwmInputAlternate
                                                                                              : kPwmInput;
        case kind::InterfaceInput: return number + kInterfaceInputFirst;
        case kind::StepAndDirection: return kStepAndDirection;
        case kind::Network: return kHostController;
        case kind::PVT: return 19;
        // For an unknown source the number is the original code, so it returns unchanged.
        case kind::UnknownCode: return number;
        case kind::Encoder: break;
        default: return kNoCode;
    }
    // Encoder 1 needs no device lookup, since its codes depend on the slot alone.
    if (number == 1) {
        switch (slot) {
            case 0:
            case 3: return 14;
            case 4: return 5;
            case 6: return 9;
            default: return kNone;
        }
    }
    if (number != 0 || (slot != 3 && slot != 4 && slot != 6))
        return kNone;
    const model::Device* device = model_.GetDevice(slot, model::DriveModel::kDriveLevel);
    if (device == nullptr)
        return kNone;
    // Any subtype other than incremental gets the serial code: slot 3 gives 7 for an incremental
    // encoder and 31 otherwise.
    const bool incremental = device->GetSubtype() == kIncrementalEncoder;
    switch (slot) {
        case 3: return incremental ? 7 : 31;
        case 4: return incremental ? 4 : 33;
        default: return incremental ? 8 : 32;
    }
}

}  // namespace jov::motion::drive::transfer::control
