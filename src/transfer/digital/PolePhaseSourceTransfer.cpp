#include "transfer/digital/PolePhaseSourceTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/FeedbackObject.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace jov::motion::drive::transfer::digital {

namespace {

namespace me = model::electrical;

constexpr int kCommutationSource = 6;
constexpr int kVelocitySource = 4;
constexpr int kCommutationWord = 0;
constexpr int kHallAngles = 9;
constexpr int kHallStates = 8;
constexpr double kDegreesPerRadian = 57.29577951308232;
// The Hall sensors serve the velocity feedback (slot 4) or the commutation (slot 7).
constexpr int kVelocitySlot = 4;
constexpr int kCommutationSlot = 7;
constexpr std::uint32_t kHallVelocity = 1;

bool IsHallSlot(int slot)
{
    return slot == kVelocitySlot || slot == kCommutationSlot;
}

// The Hall data lives in an incremental encoder's object.
bool IsUsable(const FeedbackObjectRef& feedback)
{
    return feedback.IsFeedback() && feedback.deviceType == model::Device_Feedback::kIncremental &&
           (feedback.objectId == kIncrementalFeedbackObject1 || feedback.objectId == kIncrementalFeedbackObject2);
}

std::int32_t CommutationTypeOf(const model::DriveModel& model)
{
    const me::Commutation* commutation = model.GetElectrical().GetCommutation();
    return commutation != nullptr ? commutation->GetType() : -1;
}

}  // namespace

PolePhaseSourceTransfer::PolePhaseSourceTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kPolePhaseSourceGroup, host)
{}

double PolePhaseSourceTransfer::GetScale(int objectId, int parameter)
{
    const config::FixedPointFormat* format = ClassTransfer::GetFormat(objectId, parameter);
    return format != nullptr ? 360.0 / (format->GetMaximum() + 1.0) : 1.0;
}

bool PolePhaseSourceTransfer::NextSource(SourceCursor& source)
{
    const SourceCursor halls{
        model::control::SourceKind::CommutationSensor,
        GetSelectedModel().GetControl().driveConfiguration.GetControlSource(kCommutationSource).GetNumber()};
    if (source == halls)
        return false;
    source = halls;
    return true;
}

void PolePhaseSourceTransfer::Report(const std::string& text, const char* what)
{
    ReportCaught("PolePhaseSourceTransfer", text, what);
}

bool PolePhaseSourceTransfer::LoadHallData(model::Device_Simple_CommutationSensor& sensor, int objectId)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return false;
    const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
    if (config == nullptr)
        return false;
    std::uint32_t mask = 0;
    bool hasMask = false;
    if (config->GetType() == config::CommutationType::Sinusoidal) {
        const auto* sine = dynamic_cast<const config::SineIncCommutationConfig*>(config.get());
        if (sine == nullptr)
            return false;
        mask = sine->GetHallStateMask();
        hasMask = true;
    } else if (config->GetType() == config::CommutationType::Trapezoidal) {
        const auto* trap = dynamic_cast<const config::TrapIncCommutationConfig*>(config.get());
        if (trap == nullptr)
            return false;
        mask = trap->GetHallStateMask();
        hasMask = true;
    }
    if (hasMask) {
        sensor.SetHallMask(static_cast<std::uint8_t>(mask));
        sensor.DecodeHallCode(static_cast<std::uint8_t>(mask));
    }
    const double scale = GetScale(objectId, kHallAngles);
    for (int state = 0; state < kHallStates; ++state) {
        unsigned short raw = 0;
        if (editor->getValue<unsigned short>(objectId, kHallAngles, raw, state))
            sensor.SetHallAngle(state, raw * std::numbers::pi / 180.0 * scale);
    }
    // The angles decide which Hall sequence the sensors follow (and so its mask).
    sensor.DetectHallSequence();
    return true;
}

std::unique_ptr<model::Device> PolePhaseSourceTransfer::LoadSourceDevice(const SourceCursor& source, int slot, int)
{
    if (!IsHallSlot(slot))
        return nullptr;
    model::DriveModel& selected = GetSelectedModel();
    std::unique_ptr<model::Device> made =
        model::CreateDevice(model::DeviceType::CommutationSensor, 0, source.GetNumber(),
                            &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    auto& sensor = static_cast<model::Device_Simple_CommutationSensor&>(*made);
    const model::control::ControlSource& velocity =
        selected.GetControl().driveConfiguration.GetControlSource(kVelocitySource);
    if (velocity.GetKind() == model::control::SourceKind::CommutationSensor &&
        (velocity.GetNumber() == 0 || velocity.GetNumber() == 1))
        sensor.AssignSignal(model::digital::SignalKind::CommutationTiming, 0, true);
    const me::Motor& motor = selected.GetElectrical().GetMotor();
    sensor.SetSpeedUnit(motor.speedUnit);
    sensor.SetPoles(motor.poles);

    const FeedbackObjectRef feedback = ResolveFeedbackObject(GetDrive(), GetSelectedModelIndex(), kCommutationSource);
    if (!IsUsable(feedback))
        return made;
    if (GetCacheEditor() == nullptr)
        return nullptr;
    try {
        return LoadHallData(sensor, feedback.objectId) ? std::move(made) : nullptr;
    } catch (const std::invalid_argument& error) {
        Report("Caught invalid argument loading device: ", error.what());
    }
    return nullptr;
}

bool PolePhaseSourceTransfer::WriteAngle(int objectId, int state, double degrees)
{
    const double counts = std::floor(degrees / GetScale(objectId, kHallAngles) + 0.5);
    if (!std::isfinite(counts))
        return false;
    // A full turn is 2^16 counts: an angle wraps onto its equivalent within the turn.
    const auto raw = static_cast<unsigned short>(static_cast<long long>(std::fmod(counts, 65536.0)) & 0xFFFF);
    return GetCacheEditor()->setValue<unsigned short>(objectId, kHallAngles, raw, state);
}

bool PolePhaseSourceTransfer::StoreHallData(const model::Device_Simple_CommutationSensor& sensor, int objectId,
                                            bool velocityFeedback)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return false;
    const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
    if (config == nullptr)
        return false;
    if (CommutationTypeOf(GetModel(1)) == me::CommutationType::Trapezoidal) {
        auto* trap = dynamic_cast<config::TrapIncCommutationConfig*>(config.get());
        if (trap == nullptr)
            return false;
        trap->SetHallStateMask(sensor.GetHallMask());
    } else if (config->GetType() != config::CommutationType::Sinusoidal &&
               config->GetType() != config::CommutationType::Trapezoidal) {
        // An induction, brushed or stepper word has no Hall fields: only the angles are kept.
    } else {
        auto* sine = dynamic_cast<config::SineIncCommutationConfig*>(config.get());
        if (sine == nullptr)
            return false;
        // The first source select makes the Halls the velocity loop's feedback: set only when they
        // are, otherwise left as the drive configuration wrote it (an encoder's velocity must not
        // turn into the Halls' because their angles were stored).
        if (velocityFeedback)
            sine->SetSourceSelect1(kHallVelocity);
        sine->SetHallStateMask(sensor.GetHallMask());
    }
    if (!editor->setValue<unsigned int>(objectId, kCommutationWord, config->Encode()))
        return false;
    bool ok = true;
    for (int state = 0; state < kHallStates; ++state)
        ok = WriteAngle(objectId, state, sensor.GetHallAngle(state) * kDegreesPerRadian) && ok;
    return ok;
}

bool PolePhaseSourceTransfer::StoreSourceDevice(model::Device& device, int slot, const SourceCursor&, int)
{
    const auto* sensor = dynamic_cast<const model::Device_Simple_CommutationSensor*>(&device);
    if (sensor == nullptr)
        return true;
    if (!IsHallSlot(slot))
        return false;
    const FeedbackObjectRef feedback = ResolveFeedbackObject(GetDrive(), 1, kCommutationSource);
    if (!IsUsable(feedback))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    try {
        const model::control::ControlSource velocity =
            GetModel(1).GetControl().driveConfiguration.GetControlSource(kVelocitySource);
        const bool velocityFeedback =
            slot == kVelocitySlot || velocity.GetKind() == model::control::SourceKind::CommutationSensor;
        return StoreHallData(*sensor, feedback.objectId, velocityFeedback);
    } catch (const std::invalid_argument& error) {
        Report("Caught invalid argument storing device: ", error.what());
    } catch (const std::out_of_range& error) {
        Report("Caught out of range storing device: ", error.what());
    }
    return false;
}

bool PolePhaseSourceTransfer::ClearHallData(int objectId)
{
    config::CacheEditor* editor = GetCacheEditor();
    const std::int32_t type = CommutationTypeOf(GetModel(1));
    if (type == me::CommutationType::Trapezoidal)
        return false;
    if (type == me::CommutationType::IncrementalSinusoidal) {
        unsigned int word = 0;
        if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
            return false;
        const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
        auto* sine = dynamic_cast<config::SineIncCommutationConfig*>(config.get());
        if (sine == nullptr)
            return false;
        sine->SetSourceSelect1(0);
        sine->SetHallStateMask(0);
        if (!editor->setValue<unsigned int>(objectId, kCommutationWord, sine->Encode()))
            return false;
    }
    bool ok = true;
    for (int state = 0; state < kHallStates; ++state)
        ok = editor->setValue<unsigned short>(objectId, kHallAngles, 0, state) && ok;
    return ok;
}

bool PolePhaseSourceTransfer::ClearSourceDevice(const SourceCursor&, int)
{
    const FeedbackObjectRef feedback = ResolveFeedbackObject(GetDrive(), 1, kCommutationSource);
    if (feedback.instance != 1)
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    try {
        return ClearHallData(feedback.objectId);
    } catch (const std::invalid_argument& error) {
        Report("Caught invalid argument clearing settings: ", error.what());
    }
    return false;
}

bool PolePhaseSourceTransfer::WriteSources(bool wait)
{
    const bool first = TransferObject(kIncrementalFeedbackObject1, kDirectionWrite, wait);
    const bool second = TransferObject(kIncrementalFeedbackObject2, kDirectionWrite, wait);
    return first && second;
}

}  // namespace jov::motion::drive::transfer::digital
