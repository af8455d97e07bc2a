/*
 * Translates between the drive's working model and a CommutationSettings record, in both
 * directions. BuildSettings makes sure the groups it draws on are loaded, then reads polarity,
 * counts and angles according to the kind of feedback in the commutation slot.
 * ApplySettingsToModel writes a record into the model alone, and ApplySettings surrounds it with
 * the transfers that store the result in the drive. The model keeps angles in radians and the
 * record in degrees, so angles are converted on each crossing. Failures are reported as
 * AutoCommException.
 */
#include "procedures/commutation/DriveCommutationSettings.h"

#include "comm/AutoCommException.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/control/ControlSource.h"
#include "model/control/DriveLevelSources.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "model/status/Events.h"
#include "procedures/commutation/CommutationGroups.h"
#include "procedures/commutation/FeedbackAnalyzers.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>
#include <sstream>

namespace jov::motion::host::AutoComm {

namespace {

namespace model = drive::model;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;

// 180/pi and pi/180: a model angle of 1.5708 radians becomes 90 degrees in the record, and goes
// back the same way.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Drive-level source slots: the commutation feedback and the Hall sensor.
constexpr int kFeedbackSlot = 6;
constexpr int kHallSlot = 7;
// Channels of the incremental commutation that can carry registration angles, one angle for each
// of the edges 0 and 1.
constexpr int kHallChannel = 1;
constexpr int kIndexChannel = 2;

// A loop that runs on the commutation feedback counts it as the commutation polarity says: with
// the polarity inverted a positive current turns the motor against the count, and a loop still
// counting it standard would push the motor away from its every command.
void FollowCommutationPolarity(model::DriveModel& driveModel, bool standard)
{
    const model::DriveConfiguration& configuration = driveModel.GetControl().driveConfiguration;
    const ControlSource& feedback = configuration.GetControlSource(kFeedbackSlot);
    // With any other kind of source the direction words of both gain sets stay as they are.
    if (feedback.GetKind() != SourceKind::Encoder)
        return;
    const std::int32_t direction = standard ? 1 : 0;
    model::Control& control = driveModel.GetControl();
    // Velocity and position are compared separately: if only the velocity loop shares the
    // commutation feedback, velocityDirection follows the polarity and positionFeedbackDirection
    // is left alone, in both gain sets.
    for (model::GainSet* gains : {&control.gainSet0, &control.gainSet1}) {
        if (configuration.GetControlSource(model::kVelocityFeedbackSource) == feedback)
            gains->velocityDirection = direction;
        if (configuration.GetControlSource(model::kPositionFeedbackSource) == feedback)
            gains->positionFeedbackDirection = direction;
    }
}

}  // namespace

// Never returns null: a missing drive, controller or model throws code 2, so callers dereference
// the result without a test. The shared pointer keeps the model alive for as long as the caller
// holds it.
std::shared_ptr<model::DriveModel> WorkingModelOf(HostResources* drive)
{
    if (drive == nullptr || drive->GetController() == nullptr)
        throw AutoCommException("The drive cannot be nullptr.", 2);
    std::shared_ptr<model::DriveModel> found = model::GetDriveModel(drive->GetController(), model::kWorkingModel);
    if (found == nullptr)
        throw AutoCommException("The drive has no model.", 2);
    return found;
}

// Null when the slot holds no device or one that is not a feedback device, so callers must test
// the result. The model is taken as const, yet the device returned can be changed, and
// ApplySettingsToModel writes through it.
model::Device_Feedback* CommutationFeedbackOf(const model::DriveModel& model)
{
    return dynamic_cast<model::Device_Feedback*>(model.GetDevice(kFeedbackSlot, model::DriveModel::kDriveLevel));
}

// Can be true only for a digital absolute encoder, when its phase detection action has no active
// delay. Other feedback, or none, gives false, so the readiness check does not stop those drives.
bool PhaseDetectionDisabled(const model::DriveModel& model)
{
    constexpr std::size_t kPhaseDetectionAction = 11;
    const model::Device_Feedback* feedback = CommutationFeedbackOf(model);
    return feedback != nullptr && feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute &&
           !model.GetStatus().eventActions.GetActions()[kPhaseDetectionAction].GetDelayActive();
}

// Fills the record in stages and returns once the feedback has nothing more to give. No feedback
// leaves just the motor data, a digital absolute encoder adds its offset and counts, and only an
// incremental one goes on to registration and Hall angles. Fields that are not reached keep their
// defaults, such as hallsPresent false.
CommutationSettings BuildSettings(const model::DriveModel& driveModel)
{
    CommutationSettings settings;
    model::Device_Feedback* feedback = CommutationFeedbackOf(driveModel);
    const model::electrical::Motor& motor = driveModel.GetElectrical().GetMotor();
    settings.commutationCurrent = driveModel.GetStatus().currentIndication.continuousLimit;
    settings.linearMotor = motor.linear == 1;
    // Makes evaluate() keep the fraction of the pole pair ratio for a linear motor; for a rotary
    // one it is rounded to a whole number.
    settings.counts.fractional = settings.linearMotor;
    settings.polePairs = {motor.poles, 0};
    // The motor model knows no subtype 14; such a motor is never linear here.
    settings.linearMotorSubtype14 = false;
    if (feedback == nullptr)
        return settings;
    settings.directionFlag1 = feedback->GetCommutationPolarity() == 1;
    settings.directionFlag2 = feedback->GetFeedbackPolarity() == 1;

    if (feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute) {
        auto* absolute = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback);
        // The subtype is a stored value and the class is the real type of the object, so both are
        // tested before the pointer is used.
        if (absolute == nullptr)
            throw AutoCommException("Provided device is abs digital, but cast returned nullptr.", 2);
        settings.absoluteEncoder = true;
        // The drive keeps the absolute encoder's offset in its motor-frame commutation.
        if (const auto* frame = dynamic_cast<const model::electrical::AbsoluteMotorFrameCommutation*>(
                driveModel.GetElectrical().GetCommutation()))
            settings.absoluteOffset = {frame->GetOffset() * kDegreesPerRadian, 0};
        const double perRevolution = absolute->GetCountsPerUnit();
        settings.counts.numeratorMean = perRevolution;
        // With 65536 counts and 4 pole pairs a cycle is 16384 counts. With no pole pairs it is set
        // to 0, for which evaluate() returns 0 instead of dividing.
        settings.counts.denominatorMean = motor.poles != 0 ? perRevolution / motor.poles : 0;
        return settings;
    }
    if (feedback->GetSubtype() != model::Device_Feedback::kIncremental)
        return settings;

    auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(feedback);
    const auto* commutation =
        dynamic_cast<const model::electrical::IncrementalCommutation*>(driveModel.GetElectrical().GetCommutation());
    if (encoder == nullptr || commutation == nullptr)
        throw AutoCommException("Provided device is inc enc, but cast returned nullptr.", 2);
    // Trapezoidal commutation skips the encoder's counts and registration; if a Hall sensor is
    // found, the end of the function supplies its counts instead.
    if (commutation->GetType() != model::electrical::CommutationType::Trapezoidal) {
        settings.encoderCommutation = true;
        settings.indexInUse = encoder->UsesIndex();
        // A resolution of 2048 gives 8192 counts, which ApplySettingsToModel turns back into 2048
        // with its factor of 0.25. At 4 pole pairs the cycle is then 2048 counts.
        const double perRevolution = encoder->GetResolution() * 4;
        settings.counts.numeratorMean = perRevolution;
        settings.counts.denominatorMean = motor.poles != 0 ? perRevolution / motor.poles : 0;
        if (settings.indexInUse) {
            for (int edge = 0; edge < 2; ++edge)
                settings.indexRegistrationAngles[edge] = {
                    commutation->GetChannel(kIndexChannel)->GetAngle(edge) * kDegreesPerRadian, 0};
        }
        const auto* sinusoidal = dynamic_cast<const model::electrical::IncrementalSinusoidalCommutation*>(commutation);
        settings.registrationInUse = sinusoidal != nullptr && sinusoidal->GetRegistrationState() != 0;
    }

    // Starts null, so that if the lookup finds no device the cast below gives null as well and the
    // record says there are no Halls.
    model::Device* device = nullptr;
    model::electrical::GetCommutationSource(driveModel, device);
    const auto* sensor = dynamic_cast<const model::Device_Simple_CommutationSensor*>(device);
    if (sensor == nullptr) {
        settings.hallsPresent = false;
        return settings;
    }
    settings.hallsPresent = true;
    for (int edge = 0; edge < 2; ++edge)
        settings.hallRegistrationAngles[edge] = {
            commutation->GetChannel(kHallChannel)->GetAngle(edge) * kDegreesPerRadian, 0};
    settings.hallMethod1 = sensor->GetMethod() == model::electrical::PolePhaseCommutation::kHalls120;
    settings.hallAngles.clear();
    const int method1States[] = {1, 2, 3, 4, 5, 6};
    const int otherStates[] = {0, 1, 2, 3, 6, 7};
    // Both arrays must have the same length: the conditional then yields an array the loop can
    // walk, whereas arrays of different lengths would decay to pointers and not compile.
    for (const int state : settings.hallMethod1 ? method1States : otherStates)
        settings.hallAngles[state] = {sensor->GetHallAngle(state) * kDegreesPerRadian, 0};
    std::ostringstream discarded;
    try {
        settings.hallAlignment = DetermineHallOrder(settings.hallAngles, settings.hallMethod1, discarded);
    } catch (const AutoCommException&) {
        // Angles the order cannot be read from: the alignment stays unknown.
        settings.hallAlignment = {};
    }
    if (!settings.encoderCommutation) {
        // Hall sensors alone: six steps an electrical cycle.
        settings.counts.denominatorMean = 6;
        // With 4 pole pairs this is 24 steps a revolution over 6 a cycle, so evaluate() gives 4
        // again.
        settings.counts.numeratorMean = motor.poles * 6;
        settings.registrationInUse = false;
    }
    return settings;
}

CommutationSettings BuildSettings(HostResources* drive)
{
    // Comes first because it throws on a null drive or controller, which the next line
    // dereferences. Without a transfer set the record is built from what the model already holds.
    std::shared_ptr<model::DriveModel> working = WorkingModelOf(drive);
    if (drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(drive->GetController())) {
        for (const int group : {groups::kWaveform, groups::kFeedback, groups::kCommutation, groups::kDriveConfiguration,
                                groups::kMotor, groups::kCurrentIndication, groups::kCurrentLoop,
                                groups::kPolePhaseSource, groups::kPositionLoop, groups::kVelocityLoop})
            transfers->EnsureTransfer(group);
    }
    return BuildSettings(*working);
}

// Changes the model only; storing it in the drive is left to ApplySettings. The parts are written
// one after another, so an exception part way leaves the earlier changes in the model.
void ApplySettingsToModel(model::DriveModel& driveModel, const CommutationSettings& s)
{
    namespace electrical = model::electrical;
    model::Device_Feedback* feedback = CommutationFeedbackOf(driveModel);
    if (feedback == nullptr)
        throw AutoCommException("pFdbk is nullptr.", 2);
    model::Electrical& part = driveModel.GetElectrical();
    part.GetMotor().poles = s.polePairs.value;
    feedback->SetFeedbackPolarity(s.directionFlag2 ? 1 : 0);
    feedback->SetCommutationPolarity(s.directionFlag1 ? 1 : 0);
    FollowCommutationPolarity(driveModel, s.directionFlag1);

    if (!s.absoluteEncoder) {
        if (s.encoderCommutation && !s.keepEncoderCommutation)
            electrical::ApplyCommutationType(driveModel, electrical::CommutationType::Trapezoidal);
        feedback->SetResolution(s.counts.numeratorMean * 0.25);
        feedback->DeleteSensors();
    }
    if (s.encoderCommutation && feedback->GetSubtype() == model::Device_Feedback::kIncremental) {
        auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(feedback);
        if (encoder == nullptr)
            throw AutoCommException("Invalid configuration. Device is encoder, but cast to encoder failed.", 2);
        auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(part.GetCommutation());
        if (sinusoidal == nullptr) {
            const std::unique_ptr<electrical::Commutation> created =
                electrical::CreateCommutation(electrical::CommutationType::IncrementalSinusoidal);
            // The pointer is fetched again from the electrical part because created is destroyed
            // at the end of this block and must not be used afterwards.
            part.SetCommutation(created.get());
            sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(part.GetCommutation());
            if (sinusoidal == nullptr)
                throw AutoCommException("Failed to create incremental sinusoidal commutation.", 2);
        }
        encoder->SetResolution(s.counts.numeratorMean * 0.25);
        encoder->DeleteSensors();
        // Registration is also switched off when it is asked for but there is neither an index nor
        // a Hall sensor to take an angle from.
        if (!s.registrationInUse || (!s.indexInUse && !s.hallsPresent)) {
            sinusoidal->SetOptionWord(0);
            sinusoidal->SetRegistrationState(0);
            sinusoidal->SetRegistrationMethod(1);
            sinusoidal->SetRegistrationActive(false);
            sinusoidal->SetHallRegistration(false);
            sinusoidal->SetOptionByte(false);
        } else {
            encoder->SetUseIndex(s.indexInUse ? 1 : 0);
            // The index takes precedence when both are there. It gives channel 2, option word 2
            // and the option byte set; Halls alone give channel 1, option word 1 and the option
            // byte clear.
            const int channel = s.indexInUse ? kIndexChannel : kHallChannel;
            const MeasuredValue* angles = s.indexInUse ? s.indexRegistrationAngles : s.hallRegistrationAngles;
            // Only the chosen channel is enabled here. Whether the Hall channel stays enabled is
            // settled further down, by whether the record has Halls.
            sinusoidal->GetChannel(channel)->SetEnabled(true);
            for (int edge = 0; edge < 2; ++edge)
                sinusoidal->GetChannel(channel)->SetAngle(edge, angles[edge].value * kRadiansPerDegree);
            sinusoidal->SetOptionWord(s.indexInUse ? 2 : 1);
            sinusoidal->SetRegistrationState(1);
            sinusoidal->SetRegistrationMethod(1);
            sinusoidal->SetRegistrationFlag(true);
            sinusoidal->SetOptionByte(s.indexInUse);
        }
    }

    // The Hall sensor as commutation source: input 0 when the feedback is encoder 0.
    model::DriveConfiguration& configuration = driveModel.GetControl().driveConfiguration;
    ControlSource hallSource = ControlSource::NoSource();
    if (s.hallsPresent) {
        const ControlSource& feedbackSource = configuration.GetControlSource(kFeedbackSlot);
        // An incremental feedback on encoder 0 gives sensor input 0; one on encoder 1, or a
        // digital absolute feedback, gives input 1.
        const bool encoderZero = feedbackSource.GetKind() == SourceKind::Encoder && feedbackSource.GetNumber() == 0 &&
                                 feedback->GetSubtype() == model::Device_Feedback::kIncremental;
        hallSource = ControlSource(SourceKind::CommutationSensor, encoderZero ? 0 : 1);
    }
    // Stored without Halls too, so that NoSource replaces a Hall source the model held before.
    configuration.SetControlSource(kHallSlot, hallSource);

    if (s.hallsPresent) {
        // A function rather than a single lookup, because the device set is searched again after
        // the signals have been synchronized.
        auto sensorOf = [&] {
            return dynamic_cast<model::Device_Simple_CommutationSensor*>(
                part.GetDeviceSet().GetDevice(hallSource, model::DeviceSet::kDriveLevel));
        };
        model::Device_Simple_CommutationSensor* sensor = sensorOf();
        // The device set may have no sensor for the new source yet. The signals are then
        // synchronized with the slot already assigned, and the sensor is looked up a second time.
        // Startup phase detection is cleared on this path only; a sensor found at once leaves it
        // alone.
        if (sensor == nullptr) {
            configuration.SetControlSource(kHallSlot, hallSource);
            electrical::SyncCommutationSignals(driveModel);
            driveModel.GetControl().startupOptions.startupPhaseDetect = 0;
            sensor = sensorOf();
            if (sensor == nullptr)
                throw AutoCommException("Failed to assign Hall Sensors as commutation source.", 2);
        }
        // Other kinds of commutation give null here and are passed over, since the channel belongs
        // to the incremental ones.
        if (auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(part.GetCommutation()))
            incremental->GetChannel(kHallChannel)->SetEnabled(true);
        sensor->SetMethod(s.hallMethod1 ? electrical::PolePhaseCommutation::kHalls120
                                        : electrical::PolePhaseCommutation::kHalls60);
        // The states the method never reads are cleared (an initializer list chosen by a
        // conditional would not outlive the loop's range).
        const std::array<int, 2> invalidStates = s.hallMethod1 ? std::array<int, 2>{0, 7} : std::array<int, 2>{4, 3};
        for (const int invalid : invalidStates)
            sensor->SetHallAngle(invalid, 0);
        for (const auto& [state, angle] : s.hallAngles)
            sensor->SetHallAngle(state, angle.value * kRadiansPerDegree);
    } else if (s.encoderCommutation) {
        // For incremental feedback the block above has already put a sinusoidal commutation in
        // place. The throw therefore meets a record that asks for encoder commutation on another
        // kind of feedback.
        auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(part.GetCommutation());
        if (sinusoidal == nullptr)
            throw AutoCommException(
                "An Incremental Encoder with no hall sensors must be incremental sinusoidal commutation.", 3);
        sinusoidal->GetChannel(kHallChannel)->SetEnabled(false);
        // Replaces the method 1 set above, which stays in force only when there are Halls.
        sinusoidal->SetRegistrationMethod(2);
    }

    if (s.absoluteEncoder && feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute) {
        auto* absolute = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback);
        if (absolute == nullptr)
            throw AutoCommException("pDigAbs is nullptr.", 2);
        // Written without the factor of 0.25, because BuildSettings reads this encoder's counts
        // without multiplying by 4.
        absolute->SetCountsPerUnit(s.counts.numeratorMean);
        absolute->DeleteSensors();
        auto* frame = dynamic_cast<electrical::AbsoluteMotorFrameCommutation*>(part.GetCommutation());
        if (frame == nullptr)
            throw AutoCommException("pAbsComm is nullptr.", 2);
        frame->SetOffset(s.absoluteOffset.value * kRadiansPerDegree);
    }
}

// Works in a fixed order: load the gain sets, change the model, then write the groups. It returns
// true or throws, never false. Without a transfer set the model is still changed before code 5 is
// thrown.
bool ApplySettings(HostResources* drive, const CommutationSettings& settings)
{
    std::shared_ptr<model::DriveModel> working = WorkingModelOf(drive);
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(drive->GetController());
    // The gain sets as the drive holds them, so that their direction words are written when the
    // polarity changes them and only then.
    for (const int group : {groups::kGainSet0, groups::kGainSet1}) {
        // Has to run before the model is changed, or loading the working copy would overwrite the
        // new direction words. A set that already has a transfer is skipped, which keeps the gains
        // now in the working model.
        if (transfers != nullptr && !transfers->HasTransfer(group)) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, model::kReferenceModel);
            transfers->TransferFromCache(group, model::kWorkingModel);
        }
    }
    ApplySettingsToModel(*working, settings);
    // Starts false without a transfer set, so the call ends in the exception below. Once a write
    // is refused it stays false, yet the remaining groups are still written.
    bool stored = transfers != nullptr;
    for (const int group : {groups::kMotor, groups::kFeedback, groups::kDriveConfiguration, groups::kPolePhaseSource,
                            groups::kCurrentLoop, groups::kPositionLoop, groups::kVelocityLoop,
                            groups::kPolePhaseSource, groups::kCommutation}) {
        if (transfers != nullptr) {
            transfers->EnsureTransfer(group);
            // Waits for the drive: a write still queued when the session goes would be lost, and
            // a refused one must be told.
            stored = transfers->TransferToCache(group, false, true) && stored;
        }
    }
    // Parameter by parameter: the direction words the polarity changed, not the gains tuned
    // in the same sets.
    for (const int group : {groups::kGainSet0, groups::kGainSet1})
        stored = transfers != nullptr && transfers->TransferToCache(group, true, true) && stored;
    // Reached after all groups have been tried, so the drive may by then hold part of the new
    // configuration.
    if (!stored)
        throw AutoCommException("Failed to write new drive configuration.", 5);
    return true;
}

}  // namespace jov::motion::host::AutoComm
