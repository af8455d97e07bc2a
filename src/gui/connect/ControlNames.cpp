/*
 * Turns the model's signal, source and feedback device kinds into the texts shown to the user. For
 * several kinds that stand for a physical input, controlSourceName builds a temporary
 * ControlSignal and passes it to controlSignalName, so the wording of those inputs is kept in one
 * place; the other sources get their texts directly. feedbackDeviceName goes by the device found
 * in the model's slot, not by the kind of the source. The functions keep no state and hand back
 * their result only through the caller's string.
 */
#include "gui/connect/ControlNames.h"

#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"

#include <string>

namespace jov::setup::qor {

namespace model = jov::motion::drive::model;
namespace SignalKind = model::digital::SignalKind;
namespace SourceKind = model::control::SourceKind;

// A kind that reaches the default case leaves the caller's string alone, so a caller that reuses
// one string must clear it first or the previous name stays in it.
void controlSignalName(const model::digital::ControlSignal& signal, std::string& text)
{
    const int n = signal.GetNumber();
    switch (signal.GetKind()) {
        case SignalKind::AnalogInput: text = "Analog Input " + std::to_string(n + 1); break;
        case SignalKind::AnalogOutput: text = "Analog Output " + std::to_string(n + 1); break;
        // Captures are lettered: 0 gives "Capture A" and 2 gives "Capture C". The sum 'A' + n is
        // an int, which cannot be appended to a string without the cast.
        case SignalKind::CaptureInput: text = std::string("Capture ") + static_cast<char>('A' + n); break;
        case SignalKind::CommutationInput: text = "Commutation Sensor"; break;
        case SignalKind::CurrentSense: text = "Current Sense"; break;
        case SignalKind::DigitalInput: text = "Digital Input " + std::to_string(n + 1); break;
        case SignalKind::DigitalOutput: text = "Digital Output " + std::to_string(n + 1); break;
        case SignalKind::EncoderInput:
            // Input 2 has a name of its own; 0 and 1 become "Incremental Encoder 1" and
            // "Incremental Encoder 2".
            text = n == 2 ? std::string("BiSS Encoder") : "Incremental Encoder " + std::to_string(n + 1);
            break;
        case SignalKind::EncoderOutput: text = "Emulated Encoder"; break;
        case SignalKind::IndexInput: text = n == 0 ? "Motor Encoder Index" : "Aux Encoder Index"; break;
        case SignalKind::PWMInput: text = "PWM " + std::to_string(n + 1); break;
        case SignalKind::PWMDirInput: text = "PWM and Direction " + std::to_string(n + 1); break;
        case SignalKind::StepAndDirInput: text = "Step and Direction " + std::to_string(n + 1); break;
        case SignalKind::ThermistorInput: text = "Thermistor " + std::to_string(n + 1); break;
        default: break;  // the digital-interface kind and "none" have no name of their own
    }
}

// The slot changes the wording of two kinds only: no source, and the commutation sensor. Every
// path sets the text, since an unlisted kind becomes "Unknown" and the signal kinds passed on all
// have names.
void controlSourceName(const model::control::ControlSource& source, int slot, std::string& text)
{
    using model::digital::ControlSignal;
    const int n = source.GetNumber();
    switch (source.GetKind()) {
        case SourceKind::None: text = slot == 0 ? "No Command" : "None"; break;
        case SourceKind::AnalogInput: controlSignalName(ControlSignal(SignalKind::AnalogInput, n), text); break;
        case SourceKind::CommutationSensor:
            if (slot == 4)
                text = "Hall Velocity";
            else
                controlSignalName(ControlSignal(SignalKind::CommutationInput, n), text);
            break;
        case SourceKind::CurrentSense: controlSignalName(ControlSignal(SignalKind::CurrentSense, n), text); break;
        case SourceKind::Encoder: controlSignalName(ControlSignal(SignalKind::EncoderInput, n), text); break;
        // The signal number is fixed at 0, so this reads "PWM and Direction 1" whatever number the
        // source carries. Step and direction below works the same way.
        case SourceKind::PWMAndDirection: controlSignalName(ControlSignal(SignalKind::PWMDirInput, 0), text); break;
        case SourceKind::InterfaceInput: text = "Interface Input " + std::to_string(n + 1); break;
        case SourceKind::StepAndDirection:
            controlSignalName(ControlSignal(SignalKind::StepAndDirInput, 0), text);
            break;
        case SourceKind::PhaseControl: text = "Phase Control"; break;
        case SourceKind::Constant: text = "Constant"; break;
        case SourceKind::FluxReference: text = "Flux Reference"; break;
        case SourceKind::Homing: text = "Homing"; break;
        case SourceKind::Jogging: text = "Jogging"; break;
        case SourceKind::MotionEngine: text = "Motion Engine"; break;
        case SourceKind::Network: text = "Network"; break;
        case SourceKind::PVT: text = "PVT"; break;
        default: text = "Unknown"; break;
    }
}

void feedbackDeviceName(const model::DriveModel& driveModel, const model::control::ControlSource& source, int slot,
                        std::string& text)
{
    const auto* feedback =
        dynamic_cast<const model::Device_Feedback*>(driveModel.GetDevice(slot, model::DriveModel::kDriveLevel));
    // A dynamic_cast gives null for a null pointer as well as for a device of another type, so
    // both cases end here.
    if (feedback == nullptr)
        return;
    switch (feedback->GetSubtype()) {
        case model::Device_Feedback::kIncremental:
            // The source supplies only the number here: 0 gives "Incremental Encoder 1". The type
            // comes from the device.
            text = "Incremental Encoder " + std::to_string(source.GetNumber() + 1);
            break;
        case model::Device_Feedback::kDigitalAbsolute:
            switch (feedback->GetInterfaceType()) {
                case model::FeedbackInterface::BissC: text = "BiSS Encoder"; break;
                case model::FeedbackInterface::EnDat22: text = "Endat 2.2 Encoder"; break;
                case model::FeedbackInterface::Tamagawa: text = "Tamagawa/Nikon"; break;
                case model::FeedbackInterface::SSI: text = "SSI"; break;
                default: text = "Unknown Absolute Digital Encoder"; break;
            }
            break;
        default: text = "Unknown feedback type: " + std::to_string(feedback->GetSubtype()); break;
    }
}

}  // namespace jov::setup::qor
