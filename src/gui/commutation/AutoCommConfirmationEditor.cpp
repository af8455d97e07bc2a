/*
 * Shows and changes the commutation settings held in the working model, and writes them to the
 * drive with the measured result. initialize loads the groups first; the getters then read the
 * model from GetModel1, and the accept methods, the setters and ApplyHallResult change it. apply
 * turns the stored edge counts into angles, writes the groups in one transaction and, for a
 * digital absolute encoder, clears the feedback sensor event afterwards. The event queries judge
 * the copy RefreshEvents last took, so a refresh has to come before them. The three commanders are
 * made on first use and kept.
 */
#include "gui/commutation/AutoCommConfirmationEditor.h"

#include "app/session/FormTransaction.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "framework/IFormSession.h"
#include "gui/commutation/AutoCommConfirmation.h"
#include "gui/commutation/FormGroups.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/devices/DeviceSet.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>
#include <numbers>
#include <thread>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = model::electrical;
namespace transfer = motion::drive::transfer;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;
using Editor = AutoCommutationConfirmationEditor;

// Positions in the drive's event list. AppliedEvent looks them up in the applied copy, and
// ClearFeedbackSensorError uses the last one to reach the same entry in the working model.
constexpr std::size_t kPhaseDetectDoneEvent = 15;
constexpr std::size_t kQuickStopEvent = 38;
constexpr std::size_t kPhaseDetectFaultEvent = 53;
constexpr std::size_t kFeedbackSensorEvent = 54;
// The motor's speed unit that makes a linear encoder's resolution read per inch; with another
// value it reads per millimetre.
constexpr int kInchUnit = 17;
constexpr auto kBeforeSensorCheck = std::chrono::milliseconds(1000);
constexpr auto kBeforeClearing = std::chrono::milliseconds(500);

// The first number of an entry is the value that goes to the feedback device as its commutation
// polarity, so it must agree with getStringParam, which shows 0 as Inverted and the rest as
// Standard.
const std::array<mfcext::mvc::JOVDataEditor::EnumEntry, 2> kInvertedFirstPolarities{
    {{0, QStringLiteral("Inverted"), false}, {1, QStringLiteral("Standard"), false}}};
// The numbers are the Hall sensor's method as SetHallMethod stores it: 0 for 60, 1 for 120, and 2
// for an order that is neither.
const std::array<mfcext::mvc::JOVDataEditor::EnumEntry, 3> kHallAngles{
    {{0, QStringLiteral("60"), false}, {1, QStringLiteral("120"), false}, {2, QStringLiteral("Other"), false}}};

}  // namespace

Editor::AutoCommutationConfirmationEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

Editor::~AutoCommutationConfirmationEditor() = default;

// Needs a transfer set and a working model, and gives false before loading when either is absent.
// The groups cover what the getters read and what apply writes, the events and both gain sets
// included.
bool Editor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    LoadMissingGroups(*GetSession(),
                      {transfer::kWaveformGroup, transfer::kFeedbackGroup, transfer::kCommutationGroup,
                       transfer::kMotorGroup, transfer::kCurrentIndicationGroup, transfer::kCurrentLoopGroup,
                       transfer::kPolePhaseSourceGroup, transfer::kPositionLoopGroup, transfer::kVelocityLoopGroup,
                       transfer::kDriveConfigurationGroup, transfer::kEventsGroup, transfer::kEventActionsGroup,
                       transfer::kGainSet0Group, transfer::kGainSet1Group});
    return true;
}

// Gives a pointer into the working model, not a copy, so a change made through it is a change to
// the model. It is null without a model, without a device in the motor feedback slot, or when the
// device there is not a feedback device; callers have to test it.
model::Device_Feedback* Editor::GetFeedbackDevice() const
{
    model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr ? dynamic_cast<model::Device_Feedback*>(
                                    working->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                              : nullptr;
}

model::Device_Simple_CommutationSensor* Editor::GetHallSensor() const
{
    model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    if (working == nullptr)
        return nullptr;
    model::Device* device = nullptr;
    // Called for the device it fills in; the source it returns is not needed here. A sensor can
    // therefore be found while the commutation slot is set to another source, which is what
    // HallSourceSelected tells apart.
    electrical::GetCommutationSource(*working, device);
    return dynamic_cast<model::Device_Simple_CommutationSensor*>(device);
}

electrical::Commutation* Editor::GetCommutation() const
{
    model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr ? working->GetElectrical().GetCommutation() : nullptr;
}

bool Editor::IsLinear() const
{
    const model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr && working->GetElectrical().GetMotor().linear != 0;
}

bool Editor::IsStepper() const
{
    const model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr && working->GetElectrical().GetMotor().GetMotorType() == electrical::MotorType::Stepper;
}

bool Editor::IsBrushlessOrStepper() const
{
    const model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    if (working == nullptr)
        return false;
    const auto& motor = working->GetElectrical().GetMotor();
    const std::int32_t kind = motor.GetDynamics().GetKind();
    // The flag, the dynamics kind and the motor type all have to agree: a magnet motor marked as
    // commutated is still turned down when its type is brushed or voice coil.
    return motor.commutated == 1 &&
           (kind == electrical::MotorDynamics::kMagnet || kind == electrical::MotorDynamics::kStepper) &&
           motor.GetMotorType() != electrical::MotorType::Brushed &&
           motor.GetMotorType() != electrical::MotorType::VoiceCoil;
}

bool Editor::IsDigitalAbsolute() const
{
    const model::Device_Feedback* feedback = GetFeedbackDevice();
    return feedback != nullptr && feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute;
}

bool Editor::IsIncrementalEncoder() const
{
    const model::Device_Feedback* feedback = GetFeedbackDevice();
    return feedback != nullptr && feedback->GetSubtype() == model::Device_Feedback::kIncremental;
}

// Hands on the motor's poles field as it stands, without halving it. Without a model the answer is
// 0, so a caller that divides by it has to check first.
double Editor::PolePairs() const
{
    const model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr ? working->GetElectrical().GetMotor().poles : 0;
}

// Compares the kind of the source chosen for a slot of the drive configuration. It says what the
// slot is set to, not whether a matching device exists, and is false without a model.
bool Editor::IsSourceOfKind(int slot, int kind) const
{
    const model::DriveModel* working = const_cast<Editor*>(this)->GetModel1();
    return working != nullptr && working->GetControl().driveConfiguration.GetControlSource(slot).GetKind() == kind;
}

bool Editor::HallSourceSelected() const
{
    return IsSourceOfKind(kCommutationSlot, SourceKind::CommutationSensor);
}

// The automatic resolution is the one value tied to a transfer group here; the other ids answer
// that they have none.
int Editor::GetTransferIndex(int id)
{
    return id == kAutoResolution ? transfer::kFeedbackGroup : transfer::kNoTransfer;
}

bool Editor::getIntParam(int id, int& value)
{
    // May be null. The cases below answer 0 for a missing device and still return true, so the
    // form shows an empty state instead of an error; false is left for an unknown id or a device
    // whose class does not fit its subtype.
    const model::Device_Feedback* feedback = GetFeedbackDevice();
    switch (id) {
        case kMotorEncoder:
        case kAutoMotorEncoder:
        case kReacquire: value = IsSourceOfKind(kMotorFeedbackSlot, SourceKind::Encoder) ? 1 : 0; return true;
        case kIndex:
        case kAutoIndex: {
            value = feedback != nullptr && feedback->UsesIndex() ? 1 : 0;
            const electrical::Commutation* commutation = GetCommutation();
            // The automatic choice asks for more than the encoder using its index: there must also
            // be a commutation whose type is not 0.
            if (id == kAutoIndex && (commutation == nullptr || commutation->GetType() == 0))
                value = 0;
            return true;
        }
        case kResolution:
        case kAutoResolution: {
            value = 0;
            if (feedback == nullptr)
                return true;
            if (feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute) {
                const auto* absolute = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback);
                if (absolute == nullptr)
                    return false;
                // A linear absolute encoder is shown at a quarter of its stored resolution, and
                // acceptIntParam multiplies by four on the way back: 20000 stored reads as 5000,
                // and 5000 entered stores 20000. Changing one side alone would alter the value on
                // each round trip. A rotary one is shown in single-turn bits.
                value =
                    IsLinear() ? static_cast<int>(absolute->GetResolution() / 4) : absolute->GetSingleTurnResolution();
                return true;
            }
            value = static_cast<int>(feedback->GetResolution());
            return true;
        }
        // Stricter than the automatic value below: the sensor must exist, the slot must be set to
        // it and the motor must not be a stepper.
        case kHalls: value = GetHallSensor() != nullptr && HallSourceSelected() && !IsStepper() ? 1 : 0; return true;
        case kAutoHalls: {
            model::DriveModel* working = GetModel1();
            model::Device* device = nullptr;
            // Compares the source now in the commutation slot with the one
            // SetCommutationSensorSource would put there, so the two have to keep using the same
            // lookup.
            value = working != nullptr && working->GetControl().driveConfiguration.GetControlSource(kCommutationSlot) ==
                                              electrical::GetCommutationSource(*working, device)
                        ? 1
                        : 0;
            return true;
        }
        default: return false;
    }
}

bool Editor::acceptIntParam(int id, int value)
{
    model::Device_Feedback* feedback = GetFeedbackDevice();
    if (id == kAutoIndex) {
        SetEncoderIndexUse(value >= 1);
        // Other kinds of commutation have no registration to adjust, so for them just the
        // encoder's use of the index changes.
        if (auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(GetCommutation())) {
            // With the index the option byte is set; with Halls alone it is cleared, and both keep
            // registration method 1 with its flag on. With neither the method becomes 2, which
            // RegistrationChoice reports as 0, and the flag and option byte stay as they were.
            if (value == 1) {
                sinusoidal->SetOptionByte(true);
                sinusoidal->SetRegistrationMethod(1);
                sinusoidal->SetRegistrationFlag(true);
            } else if (HallSourceSelected()) {
                sinusoidal->SetRegistrationMethod(1);
                sinusoidal->SetRegistrationFlag(true);
                sinusoidal->SetOptionByte(false);
            } else {
                sinusoidal->SetRegistrationMethod(2);
            }
        }
        return true;
    }
    if (id != kAutoResolution)
        return false;
    if (feedback == nullptr)
        return true;
    // The range, 1 to 1e9, is checked before the device is touched, so a refused value leaves the
    // old resolution and its sensors in place.
    if (!checkRangeDouble(id, value, 1, 1e9, 0))
        return false;
    if (feedback->GetSubtype() == model::Device_Feedback::kDigitalAbsolute) {
        auto* absolute = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback);
        if (absolute == nullptr)
            return false;
        if (IsLinear())
            absolute->SetResolution(4.0 * value);
        else
            absolute->SetSingleTurnResolution(value);
    } else {
        feedback->SetResolution(value);
    }
    // Reached after the new resolution has been stored, for absolute and other encoders alike;
    // each refusal above returns before it.
    feedback->DeleteSensors();
    return true;
}

bool Editor::getStringParam(int id, QString& text)
{
    const model::Device_Feedback* feedback = GetFeedbackDevice();
    switch (id) {
        case kResolutionUnits: {
            if (feedback == nullptr)
                return false;
            const int type = feedback->GetSubtype();
            if (IsLinear()) {
                // The model is not tested here because IsLinear answers true just when there is
                // one.
                const bool inch = GetModel1()->GetElectrical().GetMotor().speedUnit == kInchUnit;
                text = type == model::Device_Feedback::kIncremental ? (inch ? "lines/in" : "lines/mm")
                                                                    : (inch ? "counts/in" : "counts/mm");
            } else {
                text = type == model::Device_Feedback::kIncremental       ? "lines/rev"
                       : type == model::Device_Feedback::kDigitalAbsolute ? "bits/rev"
                                                                          : "counts/rev";
            }
            return true;
        }
        case kPolarityText:
            text = feedback == nullptr                       ? QStringLiteral("N/A")
                   : feedback->GetCommutationPolarity() == 0 ? QStringLiteral("Inverted")
                                                             : QStringLiteral("Standard");
            return true;
        case kHallAngleText: {
            const model::Device_Simple_CommutationSensor* halls = GetHallSensor();
            text = halls == nullptr          ? QString()
                   : halls->GetMethod() == 0 ? QStringLiteral("60")
                   : halls->GetMethod() == 1 ? QStringLiteral("120")
                                             : QStringLiteral("Other");
            return true;
        }
        case kTypeText: {
            const electrical::Commutation* commutation = GetCommutation();
            // -1 stands for no commutation at all and ends up as None, together with any type that
            // is neither trapezoidal nor sinusoidal.
            const int type = commutation != nullptr ? commutation->GetType() : -1;
            text = type == electrical::CommutationType::Trapezoidal ? QStringLiteral("Trapezoidal")
                   : type == electrical::CommutationType::IncrementalSinusoidal ||
                           type == electrical::CommutationType::AbsoluteSinusoidal
                       ? QStringLiteral("Sinusoidal")
                       : QStringLiteral("None");
            return true;
        }
        case kSyncText: {
            // The synchronisation in use, as Advanced Commutation shows it: none while it is
            // switched off, whichever source it would take (an encoder's index does not switch it
            // on), else the source it takes.
            const auto* sinusoidal =
                dynamic_cast<const electrical::IncrementalSinusoidalCommutation*>(GetCommutation());
            if (sinusoidal == nullptr || sinusoidal->GetRegistrationMethod() != 1 ||
                !sinusoidal->GetRegistrationActive()) {
                text = QStringLiteral("None");
                return true;
            }
            text = sinusoidal->GetIndexUsed() ? QStringLiteral("Index") : QStringLiteral("Halls");
            return true;
        }
        default: return false;
    }
}

// Folds the registration settings into the numbers of the kSync list: flag and index give 3, the
// flag alone gives 1, the index alone gives 2, and neither gives 0. A method other than 1 counts
// as none whatever the flags say, and a stepper with the flag alone also gives 0.
int Editor::RegistrationChoice() const
{
    const auto* sinusoidal = dynamic_cast<const electrical::IncrementalSinusoidalCommutation*>(GetCommutation());
    if (sinusoidal == nullptr || sinusoidal->GetRegistrationMethod() != 1)
        return 0;
    const bool flag = sinusoidal->GetRegistrationFlag();
    const bool option = sinusoidal->GetIndexUsed();
    if (flag && option)
        return 3;
    if (flag)
        return IsStepper() ? 0 : 1;
    return option ? 2 : 0;
}

bool Editor::getEnumParam(int id, int& value)
{
    switch (id) {
        case kPolarity: {
            const model::Device_Feedback* feedback = GetFeedbackDevice();
            // Without a feedback device the list stands on 1, Standard, whereas the text form of
            // the same setting reads N/A.
            value = feedback != nullptr ? feedback->GetCommutationPolarity() : 1;
            return true;
        }
        case kHallAngle: {
            const model::Device_Simple_CommutationSensor* halls = GetHallSensor();
            // -1 matches no entry of the Hall angle list. A stepper gets it even when a Hall
            // sensor is present, in line with kHalls, which is 0 for steppers.
            value = halls != nullptr && !IsStepper() ? halls->GetMethod() : -1;
            return true;
        }
        case kType: {
            const electrical::Commutation* commutation = GetCommutation();
            const int type = commutation != nullptr ? commutation->GetType() : -1;
            // Both sinusoidal types share entry 1, since the form does not tell them apart;
            // acceptEnumParam picks between them again from the encoder. -1 means that neither
            // entry applies.
            value = type == electrical::CommutationType::Trapezoidal ? 0
                    : type == electrical::CommutationType::IncrementalSinusoidal ||
                            type == electrical::CommutationType::AbsoluteSinusoidal
                        ? 1
                        : -1;
            return true;
        }
        case kSync: value = RegistrationChoice(); return true;
        default: return false;
    }
}

bool Editor::acceptEnumParam(int id, int value)
{
    switch (id) {
        case kPolarity: SetCommutationPolarity(value); return true;
        case kHallAngle: SetHallMethod(value); return true;
        case kType: {
            // Read before the type is changed. Entry 1 becomes absolute sinusoidal on a digital
            // absolute encoder and incremental sinusoidal on another device; entry 0 is
            // trapezoidal either way.
            const bool absolute = IsDigitalAbsolute();
            ApplyCommutationType(value == 0 ? electrical::CommutationType::Trapezoidal
                                 : absolute ? electrical::CommutationType::AbsoluteSinusoidal
                                            : electrical::CommutationType::IncrementalSinusoidal);
            // Runs after the type has been applied, so that the encoder's settings meet the new
            // commutation and not the former one.
            electrical::ApplyEncoderToCommutation(*GetModel1());
            return true;
        }
        case kSync: {
            auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(GetCommutation());
            // A value outside 0 to 3, or a commutation that is not incremental sinusoidal, is
            // accepted without changing anything, so the form reports no error for it.
            if (sinusoidal == nullptr || value < 0 || value > 3)
                return true;
            sinusoidal->SetRegistrationState(value == 0 ? 0 : 1);
            sinusoidal->SetRegistrationMethod(1);
            if (value == 0)
                sinusoidal->UpdateRegistrationFlag(false);
            // Choice 1 turns Hall registration on and clears the option byte, 2 does the opposite,
            // and 3 turns both on. For 0 both are off and the registration state is 0.
            sinusoidal->SetHallRegistration(value == 1 || value == 3);
            sinusoidal->SetOptionByte(value >= 2);
            return true;
        }
        default: return false;
    }
}

// Builds a list from the sources selected at this moment, so it has to be asked for again after a
// source or the index use changes. The list is emptied first, which leaves it empty for an unknown
// id; the commutation types can also come out empty when neither Halls nor an encoder is selected.
bool Editor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    switch (id) {
        case kPolarity: entries.assign(kInvertedFirstPolarities.begin(), kInvertedFirstPolarities.end()); return true;
        case kHallAngle: entries.assign(kHallAngles.begin(), kHallAngles.end()); return true;
        case kType:
            if (HallSourceSelected())
                entries.push_back({0, QStringLiteral("Trapezoidal"), false});
            if (IsSourceOfKind(kMotorFeedbackSlot, SourceKind::Encoder))
                entries.push_back({1, QStringLiteral("Sinusoidal"), false});
            return true;
        case kSync: {
            entries.push_back({0, QStringLiteral("None"), false});
            const electrical::Commutation* commutation = GetCommutation();
            if (commutation != nullptr &&
                commutation->GetType() == electrical::CommutationType::IncrementalSinusoidal &&
                IsSourceOfKind(kMotorFeedbackSlot, SourceKind::Encoder)) {
                // Halls need their source in the commutation slot, and Index needs an encoder that
                // uses its index. Index carries the number 3, the value RegistrationChoice gives
                // for flag and index together.
                if (HallSourceSelected())
                    entries.push_back({1, QStringLiteral("Halls"), false});
                const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(GetFeedbackDevice());
                if (encoder != nullptr && encoder->UsesIndex())
                    entries.push_back({3, QStringLiteral("Index"), false});
            }
            return true;
        }
        default: return false;
    }
}

void Editor::SetCommutationSensorSource(bool on)
{
    model::DriveModel* working = GetModel1();
    if (working == nullptr)
        return;
    model::Device* device = nullptr;
    // Off stores the empty source instead of removing the sensor, so the Hall sensor's method,
    // mask and angles remain in the model.
    working->GetControl().driveConfiguration.SetControlSource(
        kCommutationSlot, on ? electrical::GetCommutationSource(*working, device) : ControlSource::NoSource());
}

void Editor::SetEncoderIndexUse(bool use)
{
    // The use of an index belongs to encoders; with another feedback device, or none, the call
    // changes nothing.
    if (auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(GetFeedbackDevice()))
        encoder->SetUseIndex(use ? 1 : 0);
}

void Editor::SetCommutationPolarity(int polarity)
{
    if (model::Device_Feedback* feedback = GetFeedbackDevice())
        feedback->SetCommutationPolarity(polarity);
}

void Editor::SetHallMethod(int method)
{
    model::DriveModel* working = GetModel1();
    if (working == nullptr)
        return;
    model::Device_Simple_CommutationSensor* halls = GetHallSensor();
    if (halls == nullptr) {
        // A Hall sensor is created when the model has none, so that the method has a place to go.
        // The device set takes over ownership, and the pointer kept here is borrowed from it.
        halls = static_cast<model::Device_Simple_CommutationSensor*>(working->GetElectrical().GetDeviceSet().AddDevice(
            std::make_unique<model::Device_Simple_CommutationSensor>(), model::DeviceSet::kDriveLevel));
    }
    halls->SetMethod(method);
}

void Editor::ApplyCommutationType(int type)
{
    if (model::DriveModel* working = GetModel1())
        electrical::ApplyCommutationType(*working, type);
}

// Puts a Hall run's result into the working model: mask and centres into the sensor, turning
// directions into both gain sets. The drive gets the directions later, when apply writes those
// sets.
void Editor::ApplyHallResult(bool reversed, bool positive, int hallMask, const std::array<double, 8>& degrees)
{
    if (model::Device_Simple_CommutationSensor* halls = GetHallSensor()) {
        halls->SetHallMask(static_cast<std::uint8_t>(hallMask));
        // The centres arrive in degrees and are stored in radians, so 90 becomes about 1.571. All
        // eight states are written, those not seen in the run included.
        for (int state = 0; state < 8; ++state)
            halls->SetHallAngle(state, degrees[static_cast<std::size_t>(state)] * std::numbers::pi / 180);
    }
    model::DriveModel* working = GetModel1();
    if (working != nullptr) {
        // The loops that run on the encoder count the way it does.
        auto& control = working->GetControl();
        const std::int32_t direction = positive ? 1 : 0;
        // Slot 3 decides the position loop. When it does not run on the encoder, its direction is
        // left as it was.
        if (IsSourceOfKind(3, SourceKind::Encoder)) {
            control.gainSet0.positionFeedbackDirection = direction;
            control.gainSet1.positionFeedbackDirection = direction;
        }
        // A velocity loop on the encoder follows the encoder's direction. On another source it
        // follows the motor instead: 0 when the run was reversed, 1 when not.
        const std::int32_t velocity = IsSourceOfKind(4, SourceKind::Encoder) ? direction : (reversed ? 0 : 1);
        control.gainSet0.velocityDirection = velocity;
        control.gainSet1.velocityDirection = velocity;
    }
    // The commander works through the drive controller, so without one the model is still updated
    // and this step is left out.
    if (GetDriveController() != nullptr)
        GetAutoCommCommander().Restore();
}

// Reads the events from the drive, takes them into the applied copy and then syncs the working
// model. The last two steps run even when the exchange failed; the returned value tells whether it
// succeeded.
bool Editor::RefreshEvents()
{
    transfer::TransferSet* transfers = GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(transfer::kEventsGroup);
    const bool read = transfers->ExchangeTransfer(transfer::kEventsGroup, true);
    transfers->TransferFromCache(transfer::kEventsGroup, 0);
    transfers->SyncTransfer(transfer::kEventsGroup);
    return read;
}

// Returns a copy of one entry from the applied events, not from the working model and without
// asking the drive. Nothing comes back without an applied model or a transfer set, and the queries
// below then answer false.
std::optional<model::EventEntry> Editor::AppliedEvent(std::size_t event) const
{
    auto* self = const_cast<Editor*>(this);
    transfer::TransferSet* transfers = self->GetTransferSet();
    if (self->GetModel0() == nullptr || transfers == nullptr)
        return std::nullopt;
    return transfers->CopyEvents(0).At(event);
}

bool Editor::IsFeedbackSensorError() const
{
    const std::optional<model::EventEntry> event = AppliedEvent(kFeedbackSensorEvent);
    if (!event)
        return false;
    const model::EventEntry& entry = *event;
    // An event that has passed but is still in the history counts too, which is why clearing has
    // to reset both flags.
    return entry.active || entry.inHistory;
}

bool Editor::IsQuickStopActive() const
{
    const std::optional<model::EventEntry> event = AppliedEvent(kQuickStopEvent);
    // The history does not matter here: a quick stop that has ended no longer counts.
    return event && event->active;
}

bool Editor::IsPhaseDetectDone() const
{
    const std::optional<model::EventEntry> event = AppliedEvent(kPhaseDetectDoneEvent);
    if (!event)
        return false;
    const model::EventEntry& entry = *event;
    // Phase detection is done once its event has come and gone. While the event is still active
    // the answer is false, even if the history already holds it.
    return !entry.active && entry.inHistory;
}

bool Editor::IsPhaseDetectFault() const
{
    const std::optional<model::EventEntry> event = AppliedEvent(kPhaseDetectFaultEvent);
    if (!event)
        return false;
    const model::EventEntry& entry = *event;
    return entry.active || entry.inHistory;
}

// Clears the event and reads it back until it stays away. The check comes before each attempt, so
// with no error it returns true without waiting, and after the last permitted attempt the event is
// judged once more before giving up.
bool Editor::ClearFeedbackSensorError()
{
    RefreshEvents();
    for (int attempt = 0; IsFeedbackSensorError(); ++attempt) {
        if (attempt == kClearingAttempts)
            return false;
        // A pause function, when one is set, takes the place of the sleep. Without it the calling
        // thread is blocked for the whole wait.
        if (pause_)
            pause_(kBeforeClearing);
        else
            std::this_thread::sleep_for(kBeforeClearing);
        {
            // The events are taken into the model on the motion pages' workers as well.
            const std::unique_lock<std::recursive_mutex> lock = GetTransferSet()->Lock();
            model::EventEntry& entry = GetModel1()->GetStatus().events.At(kFeedbackSensorEvent);
            entry.active = false;
            entry.inHistory = false;
            // A failed write ends the attempts at once. The lock is released at the closing brace,
            // before the events are read again.
            if (!GetTransferSet()->TransferToCache(transfer::kEventsGroup, false, true))
                return false;
        }
        RefreshEvents();
    }
    return true;
}

// Blocks its caller during the transfers and, for a digital absolute encoder, for at least the
// wait before the sensor check. False can mean that the writes failed, or that they succeeded and
// the sensor event would not clear.
bool Editor::apply()
{
    if (GetSession() == nullptr || GetModel1() == nullptr)
        return false;
    model::Device_Feedback* feedback = GetFeedbackDevice();
    const bool absolute = IsDigitalAbsolute();
    electrical::Commutation* commutation = GetCommutation();
    // IsDigitalAbsolute is true just when a feedback device exists, so the pointer needs no test
    // of its own here. The offset is kept in degrees and handed over in radians.
    if (absolute) {
        feedback->SetCommutationPolarity(ntzWiringPolarity_);
        if (auto* frame = dynamic_cast<electrical::AbsoluteMotorFrameCommutation*>(commutation))
            frame->SetOffset(ntzOffset_ * std::numbers::pi / 180);
    }
    if (auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(commutation)) {
        // Edges are stored as encoder counts and turned into radians at this point, so
        // countsPerRevolution_ must be set before apply; at 0 each edge in use would become angle
        // 0.
        const auto angle = [this](double count) {
            return confirmation::CountsToCommutationAngle(count, countsPerRevolution_);
        };
        if (electrical::CommutationChannel* index = incremental->GetChannel(2)) {
            const bool used = feedback != nullptr && feedback->UsesIndex();
            index->SetEnabled(used);
            // -1 marks an edge that is not in use. It cannot be taken for a measurement, because a
            // converted angle lies between 0 and one full turn.
            index->SetAngle(0, used ? angle(indexEdges_[0]) : -1.0);
            index->SetAngle(1, used ? angle(indexEdges_[1]) : -1.0);
        }
        if (electrical::CommutationChannel* halls = incremental->GetChannel(1)) {
            // The Hall channel follows the commutation slot, not the presence of a sensor: its
            // edges are written as -1 while another source is selected.
            const bool used = HallSourceSelected();
            halls->SetEnabled(used);
            halls->SetAngle(0, used ? angle(hallEdges_[0]) : -1.0);
            halls->SetAngle(1, used ? angle(hallEdges_[1]) : -1.0);
        }
    }
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    for (const int group : {transfer::kMotorGroup, transfer::kFeedbackGroup, transfer::kDriveConfigurationGroup,
                            transfer::kPositionLoopGroup, transfer::kVelocityLoopGroup, transfer::kPolePhaseSourceGroup,
                            transfer::kCommutationGroup})
        plan.steps.push_back({Step::Kind::Write, group, false, false, false});
    // The loops' feedback directions the result set: without them a motor found to turn against
    // its encoder runs away from every velocity command. Parameter by parameter, so that only
    // what changed goes, not the gains tuned in the same sets.
    for (const int group : {transfer::kGainSet0Group, transfer::kGainSet1Group})
        plan.steps.push_back({Step::Kind::Write, group, true, false, false});
    // Drops whatever a new plan holds in these two lists, so that the nine steps listed above
    // describe what is to be written.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    // On failure the values set above stay in the working model; this method does not take them
    // back, and the sensor check is skipped.
    if (!mfcext::mvc::FormTransaction(*GetSession()).Apply(plan).Succeeded())
        return false;
    if (!absolute)
        return true;
    if (pause_)
        pause_(kBeforeSensorCheck);
    else
        std::this_thread::sleep_for(kBeforeSensorCheck);
    // The outcome of the clearing becomes the outcome of apply, so a sensor event that persists is
    // reported like a failed write.
    return ClearFeedbackSensorError();
}

// Syncs the feedback, commutation and pole phase source groups one by one, with no write requested
// here. It gives false just when there is no transfer set.
bool Editor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    for (const int group : {transfer::kFeedbackGroup, transfer::kCommutationGroup, transfer::kPolePhaseSourceGroup})
        GetTransferSet()->SyncTransfer(group);
    return true;
}

motion::host::control::AutoCommCommander& Editor::GetAutoCommCommander()
{
    // Made at the first call with the drive controller of that moment and reused from then on, so
    // a controller that changes later does not reach it. ApplyHallResult checks for a controller
    // before it asks.
    if (autoComm_ == nullptr)
        autoComm_ = std::make_unique<motion::host::control::AutoCommCommander>(GetDriveController());
    return *autoComm_;
}

motion::host::control::MotionEngineCommander& Editor::GetMotionEngineCommander()
{
    // Follows the same pattern: later calls return the same commander, and the reference stays
    // good as long as the editor keeps it.
    if (motionEngine_ == nullptr)
        motionEngine_ = std::make_unique<motion::host::control::MotionEngineCommander>(GetDriveController());
    return *motionEngine_;
}

motion::host::control::PhaseDetectCommander& Editor::GetPhaseDetectCommander()
{
    // Creation waits until phase detection is asked for, so an editor that never uses it makes no
    // such commander.
    if (phaseDetect_ == nullptr)
        phaseDetect_ = std::make_unique<motion::host::control::PhaseDetectCommander>(GetDriveController());
    return *phaseDetect_;
}

}  // namespace jov::setup::qor
