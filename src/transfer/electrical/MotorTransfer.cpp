/*
 * Loads a motor from the cached drive objects into one of two model copies and stores copy 1 back,
 * then sends the changed objects. The protocol index picks the main store: plain objects first,
 * the user storage record from kFirstUserRecordVersion, the shared record from
 * kFirstVer2ProtocolIndex. The commutation word, rotary pole pairs, resistance and inductance sit
 * in a feedback object at each index, so FromCache and ToCache both resolve that object before
 * they use it. Exchange brings objects from the drive into the cache and FromCache decodes them.
 * ToCache compares the copies, writes copy 1 to the cache, reloads copy 0 from it and sends the
 * rest.
 */
#include "transfer/electrical/MotorTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigVersion.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "config/commutation/SerialCommutationConfigs.h"
#include "config/support/StringHelpers.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "storage/StorageCacheForms.h"
#include "transfer/UnitCodes.h"
#include "transfer/StorageRecordVersions.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace jov::motion::drive::transfer::electrical {

namespace {

namespace storage = host::FileTransfer;
namespace U = config::UnitIds;
using config::UnitExpression;
using model::electrical::MotorDynamics;
using model::electrical::MotorInductionDynamics;
using model::electrical::MotorMagnetDynamics;
namespace MotorType = model::electrical::MotorType;

// From this protocol index on kCurrentLoopConfig2 is read and sent in place of kCurrentLoopConfig:
// index 21 still uses the first, index 22 the second.
constexpr int kFirstSecondCurrentLoopVersion = 22;
// Below this index an induction motor is loaded and stored without object 131, so its rated
// currents, line frequency and no-load speed are not taken from the cache.
constexpr int kFirstInductionObjectVersion = 5;

// Objects of the motor below protocol index 15.
using jov::motion::drive::config::kMotor2Data;
using jov::motion::drive::config::kMotorData;
using jov::motion::drive::config::kSetupData;
using jov::motion::drive::config::kUserUnitsData;
// Parameters used here: 0 rated line current, 1 no-load current, 2 line frequency, 3 no-load
// speed, 4 field-weakening speed. The two currents are held as shares of the power board's rated
// peak current (see GetScale).
constexpr int kInductionObject = 131;
using jov::motion::drive::config::kCurrentLoopConfig;
using jov::motion::drive::config::kCurrentLoopConfig2;

// The motor-feedback objects and their parameters.
constexpr int kIncrementalObject0 = 124;
constexpr int kIncrementalObject1 = 125;
constexpr int kSerialObject = 126;
constexpr int kMotorCommutationWord = 0;
constexpr int kPolePairs = 2;
constexpr int kResistance = 3;
constexpr int kInductance = 4;
// Of the parameters used here, the rated current is the one whose index depends on the object: 16
// in objects 124 and 125, 15 in object 126.
constexpr int kIncrementalRatedCurrent = 16;
constexpr int kSerialRatedCurrent = 15;
// A motor feedback source of another kind than this is given object 124 without a look at its
// device.
constexpr int kEncoderSourceKind = 4;
constexpr int kMotorFeedbackSource = 6;
constexpr int kSerialEncoderType = 2;

// Texts and codes of the unit names the motor keeps.
const std::array<std::string, 4> kBackEmfUnitNames{"V/Krpm", "V/rad/sec", "V/m/s", "V/in/s"};
// The position in each of these tables is the code the records hold, so entries must keep their
// order. "lb-ft/A" is code 2 in the user record and unit type 50 + 2 = 52 in the shared record.
const std::array<std::string, 7> kTorqueUnitNames{"N-m/A", "oz-in/A", "lb-ft/A", "lb-in/A", "Lb/A", "N/A", "Oz/A"};
// The plain motor object uses these codes too: parameter 24 holds 0 for "W" and 1 for "hp".
const std::array<std::string, 2> kPowerUnitNames{"W", "hp"};
// The shared record codes them from these unit types on.
constexpr int kFirstBackEmfUnitType = 46;
// The seven torque units take types 50 to 56 and the pole pitch types start at 57, so the torque
// table cannot grow at its end without running into them.
constexpr int kFirstTorqueUnitType = 50;
constexpr int kWattUnitType = 44;
constexpr int kHorsepowerUnitType = 45;

// Finds the stored code by an exact, case-sensitive match. A name outside the table gives no code,
// which the callers turn into a failed store.
template <std::size_t N>
std::optional<std::uint16_t> CodeOf(const std::array<std::string, N>& names, const std::string& name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name)
            return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

// A code the table does not have: empty, never an exception out of the transfer.
template <std::size_t N>
std::optional<std::string> NameOf(const std::array<std::string, N>& names, int code)
{
    // Negative codes do occur: the shared record's loader subtracts the first unit type, so a type
    // of 44 against a first type of 46 arrives here as -2.
    if (code < 0 || static_cast<std::size_t>(code) >= N)
        return std::nullopt;
    return names[static_cast<std::size_t>(code)];
}

// The induction model's values by their meaning.
double& PowerFactor(MotorInductionDynamics& d)
{
    return d.value1;
}
double& Efficiency(MotorInductionDynamics& d)
{
    return d.value2;
}
double& RatedVoltage(MotorInductionDynamics& d)
{
    return d.value4;
}
double& RatedLineCurrent(MotorInductionDynamics& d)
{
    return d.ratedLineCurrent;
}
double& RatedNoLoadSpeed(MotorInductionDynamics& d)
{
    return d.ratedNoLoadSpeed;
}
double& NoLoadCurrent(MotorInductionDynamics& d)
{
    return d.noLoadCurrent;
}
// The const overloads must name the same fields as the ones above: the store functions see the
// dynamics as const and read through these what the load functions wrote through the others.
double PowerFactor(const MotorInductionDynamics& d)
{
    return d.value1;
}
double Efficiency(const MotorInductionDynamics& d)
{
    return d.value2;
}
double RatedVoltage(const MotorInductionDynamics& d)
{
    return d.value4;
}
double RatedLineCurrent(const MotorInductionDynamics& d)
{
    return d.ratedLineCurrent;
}
double RatedNoLoadSpeed(const MotorInductionDynamics& d)
{
    return d.ratedNoLoadSpeed;
}
double NoLoadCurrent(const MotorInductionDynamics& d)
{
    return d.noLoadCurrent;
}

// A type the model does not know fails the load; the motor keeps its type.
bool SetKnownMotorType(model::electrical::Motor& motor, std::int32_t type)
{
    try {
        motor.SetMotorType(type);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The code packs two bytes: the distance code in the high one and the time code in the low one.
// 0x0302 is distance 3 over time 2, and the distance code is looked up by geometry, so the caller
// must know whether the motor is linear.
UnitExpression VelocityUnitOf(bool linear, std::uint16_t code)
{
    return units::DistanceUnitOf(linear, code >> 8).Divide(units::TimeUnitOf(code & 0xFF));
}

// The reverse of VelocityUnitOf. A null unit falls back to distance 1 (linear) or 2 (rotary) over
// time 2, which packs to 0x0102 or 0x0202.
std::uint16_t VelocityCodeOf(bool linear, const UnitExpression* unit)
{
    const auto [distance, time] =
        unit != nullptr ? units::FindVelocityCodes(linear, *unit)
                        : std::pair<std::uint16_t, std::uint16_t>{static_cast<std::uint16_t>(linear ? 1 : 2), 2};
    return static_cast<std::uint16_t>((distance << 8) | time);
}

// A null unit counts as Celsius, so the store functions write 0 for a motor whose temperature unit
// was not set.
bool IsFahrenheit(const UnitExpression* unit)
{
    return unit != nullptr && *unit == units::CatalogueUnit(U::DegreeFahrenheit);
}

// The motor type a decoded commutation word gives.
std::int32_t TypeOfCommutationKind(config::CommutationType kind, bool linear)
{
    switch (kind) {
        // Geometry matters for the brushed kind alone: a linear brushed motor becomes a voice
        // coil.
        case config::CommutationType::Brushed: return linear ? MotorType::VoiceCoil : MotorType::Brushed;
        // Both kinds give one motor type, so the motor type by itself does not tell which of them
        // the drive's word holds.
        case config::CommutationType::Trapezoidal:
        case config::CommutationType::Sinusoidal: return MotorType::Brushless;
        case config::CommutationType::Induction: return MotorType::ACInduction;
        case config::CommutationType::Stepper: return MotorType::Stepper;
        default: return MotorType::Brushed;
    }
}

// The shared record's motor types: type and geometry (linear or rotary).
struct StoredMotorType {
    std::int32_t type;
    // 1 for linear and 0 for rotary, the values motor.linear uses.
    std::int32_t linear;
};
// The index is the record's motor type code, rotary motors in 0 to 3 and linear ones in 4 to 7.
// StoredMotorTypeOf holds the reverse mapping by hand, so both must change together.
constexpr std::array<StoredMotorType, 8> kStoredMotorTypes{{{MotorType::Brushless, 0},
                                                            {MotorType::ACInduction, 0},
                                                            {MotorType::Brushed, 0},
                                                            {MotorType::Stepper, 0},
                                                            {MotorType::Brushless, 1},
                                                            {MotorType::ACInduction, 1},
                                                            {MotorType::Brushed, 1},
                                                            {MotorType::Stepper, 1}}};

// A voice coil and a linear brushed motor share code 6, which loads as Brushed with linear set to
// 1. A type without a code gives none, and EditSharedRecord then leaves the record's code as it
// is.
std::optional<std::uint16_t> StoredMotorTypeOf(std::int32_t type, bool linear)
{
    switch (type) {
        case MotorType::Brushed: return linear ? 6 : 2;
        case MotorType::VoiceCoil: return 6;
        case MotorType::Brushless: return linear ? 4 : 0;
        case MotorType::Stepper: return linear ? 7 : 3;
        case MotorType::ACInduction: return linear ? 5 : 1;
        default: return std::nullopt;
    }
}

// Unit types and prefixes of the shared record's values.
constexpr std::uint8_t kAmpereUnitType = 11;
constexpr std::uint8_t kMetresPerSecondType = 22;
constexpr std::uint8_t kInchesPerSecondType = 25;
constexpr std::uint8_t kFeetPerSecondType = 28;
constexpr std::uint8_t kRevolutionsPerSecondType = 31;
constexpr std::uint8_t kRevolutionsPerMinuteType = 32;
constexpr std::uint8_t kRadiansPerSecondType = 34;
constexpr std::uint8_t kCountsPerSecondType = 40;
// Written for Fahrenheit, with 0 for Celsius. The loader takes a non-zero type as Fahrenheit.
constexpr std::uint8_t kFahrenheitUnitType = 2;
constexpr std::uint8_t kVoltUnitType = 8;
constexpr std::uint8_t kMillimetrePitchType = 57;
constexpr std::uint8_t kInchPitchType = 58;
constexpr std::uint8_t kRotaryPitchType = 59;
// Prefixes are powers of ten applied to the unit: type 22 with prefix -3 stands for millimetres
// per second, with -2 for centimetres per second.
constexpr std::int8_t kMilli = -3;
constexpr std::int8_t kCenti = -2;

// Turns the record's unit type and prefix into a velocity unit, the counterpart of
// SetStoredVelocity. Unknown types do not fail the load: they read as metres per second on a
// linear motor and revolutions per minute on a rotary one.
UnitExpression StoredVelocityUnit(bool linear, const storage::StoredUnitValue& value)
{
    const auto per = [](std::int32_t distance, std::int32_t time) {
        return units::CatalogueUnit(distance).Divide(units::CatalogueUnit(time));
    };
    if (linear) {
        switch (value.GetUnitType()) {
            case kMetresPerSecondType:
                // Metres are the one distance told apart by prefix. A prefix other than these two
                // reads as plain metres per second.
                if (value.GetPrefix() == kMilli)
                    return per(U::Millimetre, U::Second);
                if (value.GetPrefix() == kCenti)
                    return per(U::Centimetre, U::Second);
                return per(U::Metre, U::Second);
            case kInchesPerSecondType: return per(U::Inch, U::Second);
            case kFeetPerSecondType: return per(U::Foot, U::Second);
            case kCountsPerSecondType: return per(U::Count, U::Second);
            default: return per(U::Metre, U::Second);
        }
    }
    switch (value.GetUnitType()) {
        case kRevolutionsPerSecondType: return per(U::Revolution, U::Second);
        case kRadiansPerSecondType: return per(U::Radian, U::Second);
        case kCountsPerSecondType: return per(U::Count, U::Second);
        // Type 32, revolutions per minute, has no case of its own and arrives here together with
        // the unknown types.
        default: return per(U::Revolution, U::Minute);
    }
}

// False for a velocity unit the record has no type for.
bool SetStoredVelocity(bool linear, const UnitExpression* unit, double speed, storage::StoredUnitValue& value)
{
    std::int8_t prefix = 0;
    std::uint8_t type = 0;
    // Revolutions per minute has its own type and has to be recognised first, because the switch
    // below works from the distance code alone and cannot see the minute.
    const bool rpm = !linear && unit != nullptr &&
                     *unit == units::CatalogueUnit(U::Revolution).Divide(units::CatalogueUnit(U::Minute));
    if (rpm) {
        type = kRevolutionsPerMinuteType;
    } else {
        // The shift drops the time byte. A null unit takes VelocityCodeOf's defaults, distance 1
        // or 2, and so ends as type 22 (metres per second) or type 31 (revolutions per second).
        const std::uint16_t code = VelocityCodeOf(linear, unit) >> 8;
        // Linear and rotary distance codes overlap, so rotary ones are moved up by 100 to share
        // one switch: code 2 is centimetres when linear and becomes 102, revolutions, when rotary.
        switch (linear ? code : code + 100) {
            case 1: type = kMetresPerSecondType; break;
            case 2:
                prefix = kCenti;
                type = kMetresPerSecondType;
                break;
            case 3:
                prefix = kMilli;
                type = kMetresPerSecondType;
                break;
            case 5: type = kFeetPerSecondType; break;
            case 6: type = kInchesPerSecondType; break;
            case 8: type = kCountsPerSecondType; break;
            case 101: type = kCountsPerSecondType; break;
            case 102: type = kRevolutionsPerSecondType; break;
            case 103: type = kRadiansPerSecondType; break;
            // Distance codes without a type, such as linear 4 or 7, leave the caller's value
            // untouched and make EditSharedRecord fail.
            default: return false;
        }
    }
    value = storage::StoredUnitValue(prefix, type, static_cast<float>(speed));
    return true;
}

}  // namespace

MotorTransfer::MotorTransfer(DriveController* drive, ITransferHost* host) : ClassTransfer(drive, kMotorGroup, host)
{}

// Hands out a reference into the model, so changes take effect at once. ToCache treats copy 1 as
// the motor to store and copy 0 as the picture of what the cache holds.
model::electrical::Motor& MotorTransfer::Motor(int copy) const
{
    return GetModel(copy).GetElectrical().GetMotor();
}

void MotorTransfer::Report(const std::string& text) const
{
    // Without a cache editor or a reporter the text is dropped, so a failure path can report
    // without checking for either first.
    if (GetCacheEditor() != nullptr && GetCacheEditor()->GetReporter() != nullptr)
        GetCacheEditor()->GetReporter()->Report("MotorTransfer", text, IDriveReporter::kTrace);
}

// Chooses the object that holds the motor's commutation word and pole data. A source that is not
// an encoder gives 124, an encoder with a non-zero number gives 125, and encoder number 0 gives
// 126 if its subtype is serial, else 124. There is no result when the subtype lookup is out of
// range, and both FromCache and ToCache then fail.
std::optional<int> MotorTransfer::MotorFeedbackObject() const
{
    // The motor feedback is the drive configuration's: loaded first, so that a motor group loaded
    // before it (the event list's, a gain set's) does not read the pole pairs of another object.
    if (TransferSet* transfers = TransferSet::Find(GetDrive()))
        transfers->EnsureTransfer(kDriveConfigurationGroup);
    // Works on the selected model, so callers must call SelectModel first; otherwise the feedback
    // source of the other copy decides.
    const model::DriveModel& model = GetSelectedModel();
    const auto& source = model.GetControl().driveConfiguration.GetControlSource(kMotorFeedbackSource);
    if (source.GetKind() != kEncoderSourceKind)
        return kIncrementalObject0;
    if (source.GetNumber() != 0)
        return kIncrementalObject1;
    int deviceType = 0;
    const model::Device* device = model.GetDevice(kMotorFeedbackSource, model::DriveModel::kDriveLevel);
    // A feedback device in the model has priority. The cast of a null or other device gives null,
    // and then the subtype comes from the drive's functionality data for that encoder number.
    if (const auto* feedback = dynamic_cast<const model::Device_Feedback*>(device))
        deviceType = feedback->GetSubtype();
    else {
        try {
            deviceType = model.GetDigital().GetFunctionality().GetFeedbackSubtype(source.GetNumber());
        } catch (const std::out_of_range&) {
            return std::nullopt;
        }
    }
    return deviceType == kSerialEncoderType ? kSerialObject : kIncrementalObject0;
}

double MotorTransfer::GetScale(int objectId, int parameter)
{
    // The induction object holds its two currents as shares of the power board's rated peak
    // current, taken from copy 0. With a rated peak of 20 A, a stored 0.25 loads as 5 A, and
    // storing divides by the same 20.
    if (objectId == kInductionObject && (parameter == 0 || parameter == 1))
        return GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
    // Other parameters are kept in the model's unit, so multiplying or dividing by the scale
    // leaves them unchanged.
    return 1.0;
}

double MotorTransfer::GetScale2(int objectId, int parameter)
{
    return GetScale(objectId, parameter);
}

// ---- loading ----

bool MotorTransfer::ReadCommutationKind(int feedbackObject, int& kind)
{
    // Decodes the word together with the number of the object it came from. A word that cannot be
    // read or decoded gives false and leaves kind as it was; the decoder's exception is reported
    // and goes no further.
    unsigned int word = 0;
    if (!GetCacheEditor()->getValue<unsigned int>(feedbackObject, kMotorCommutationWord, word))
        return false;
    try {
        kind = static_cast<int>(config::CreateCommutationConfig(word, feedbackObject)->GetType());
        return true;
    } catch (const std::invalid_argument& failure) {
        const std::string what = failure.what();
        Report("Failed to load commutation config: " + (what.empty() ? std::string("Unknown exception") : what));
        return false;
    }
}

bool MotorTransfer::LoadObjects(model::electrical::Motor& motor, int feedbackObject)
{
    config::CacheEditor& editor = *GetCacheEditor();
    unsigned short commutationType = 0;
    const bool typeRead = editor.getValue<unsigned short>(kMotor2Data, 4, commutationType);
    float poles = 0.0F;
    // StoreObjects writes 1.0 for a linear motor and 2.0 for a rotary one; a value other than 1
    // reads as rotary. This must come before the type is chosen, since TypeOfCommutationKind and
    // the unit lookups below depend on the geometry.
    if (editor.getValue<float>(kMotorData, 12, poles))
        motor.linear = poles == 1.0F ? 1 : 0;

    std::int32_t type = 0;
    // A type that was read and is not 0 decides. Otherwise the type is derived from the
    // commutation word in the feedback object, and a word that cannot be decoded fails the load.
    if (typeRead && commutationType != 0) {
        // Stored type 7 is mapped to the model's stepper type; other values are passed on as model
        // types and checked by SetKnownMotorType.
        type = commutationType == 7 ? MotorType::Stepper : commutationType;
    } else {
        int kind = 0;
        if (!ReadCommutationKind(feedbackObject, kind))
            return false;
        type = TypeOfCommutationKind(static_cast<config::CommutationType>(kind), motor.linear == 1);
    }
    if (!SetKnownMotorType(motor, type))
        return false;
    // From here on a parameter that cannot be read keeps the motor's present value and does not
    // fail the load.
    editor.getValue<std::string>(kMotorData, 0, motor.manufacturer);
    editor.getValue<std::string>(kMotorData, 1, motor.model);
    if (motor.linear == 1) {
        std::string pitchUnit;
        std::int32_t unitId = U::Millimetre;
        // The text has the form StoreObjects writes, such as "inch/e.c.". The part before the
        // slash, "inch", is looked up among the length units; a text without a slash is taken
        // whole, and an unknown one leaves millimetres.
        if (editor.getValue<std::string>(kMotor2Data, 1, pitchUnit)) {
            std::string length = pitchUnit.substr(0, pitchUnit.find('/'));
            config::ToLowerInPlace(length);
            const std::int32_t found = config::UnitIdFromText(length, config::QuantityIds::Length);
            if (found >= 0)
                unitId = found;
        }
        motor.speedUnit = unitId;
    } else {
        motor.speedUnit = U::Revolution;
    }
    float value = 0.0F;
    if (editor.getValue<float>(kMotorData, 7, value))
        motor.peakCurrent = value;
    if (editor.getValue<float>(kMotorData, 10, value))
        motor.continuousCurrent = value;
    if (editor.getValue<float>(kMotorData, 8, value))
        motor.maxSpeed = value;
    unsigned short code = 0;
    if (editor.getValue<unsigned short>(kUserUnitsData, 35, code)) {
        // The packed code can be decoded only with the geometry read above, because the same
        // distance code means different units on linear and rotary motors.
        const UnitExpression velocity = VelocityUnitOf(motor.linear == 1, code);
        motor.SetConstantUnit1(&velocity);
    }
    if (editor.getValue<float>(kMotor2Data, 74, value))
        motor.fourthValue = value;
    if (editor.getValue<unsigned short>(kUserUnitsData, 34, code))
        motor.SetConstantUnit2(&units::CatalogueUnit(code == 1 ? U::DegreeFahrenheit : U::DegreeCelsius));
    return true;
}

bool MotorTransfer::LoadUserRecord(model::electrical::Motor& motor)
{
    storage::QORDataStorage_User_DataStruct record;
    if (!storage::GetUserStorage(*GetCacheEditor(), record))
        return false;
    // Checked before the fields below are copied, so a record with an unknown type does not leave
    // a half-filled motor.
    if (!SetKnownMotorType(motor, record.MotorDisplayedCommutationType))
        return false;
    motor.linear = record.MotorGeometry;
    motor.manufacturer = storage::GetText32(record.MotorManufacturer);
    motor.model = storage::GetText32(record.MotorModel);
    motor.continuousCurrent = record.MotorContinuousCurrent;
    motor.peakCurrent = record.MotorPeakCurrent;
    motor.maxSpeed = record.MotorMaxSpeed;
    // Uses the same packed code as parameter 35 of the user units object, distance in the high
    // byte and time in the low one.
    const UnitExpression velocity = VelocityUnitOf(motor.linear == 1, record.MotorMaxSpeedUnits);
    motor.SetConstantUnit1(&velocity);
    motor.fourthValue = record.MaxMotorTemp;
    motor.SetConstantUnit2(
        &units::CatalogueUnit(record.MaxMotorTempUnits == 1 ? U::DegreeFahrenheit : U::DegreeCelsius));
    if (motor.linear == 1) {
        // The model keeps the reciprocal of the pitch: 32 mm becomes 0.03125. A pitch of zero or
        // less gives 1.0 and so avoids the division. FromCache later calls LoadPoleData, which
        // replaces this value when the set-up object can be read.
        motor.poles = record.MotorPolePitch > 0.0 ? 1.0 / record.MotorPolePitch : 1.0;
        motor.speedUnit = record.MotorPolePitchUnits == 1 ? U::Inch : U::Millimetre;
    } else {
        // The record's pitch is not used for a rotary motor: LoadPoleData takes the pole pairs
        // from the feedback object.
        motor.speedUnit = U::Revolution;
    }
    return true;
}

bool MotorTransfer::LoadSharedRecord(model::electrical::Motor& motor)
{
    storage::QORSharedStorage_DataStruct record;
    if (!storage::GetSharedStorage(*GetCacheEditor(), record))
        return false;
    const storage::SerializableBlock_Motor& block = record.Motor;
    // A code beyond the table leaves type and geometry as they are and the load goes on, unlike
    // the user record, where an unknown type fails it.
    if (block.MotorType < kStoredMotorTypes.size()) {
        const StoredMotorType stored = kStoredMotorTypes[block.MotorType];
        motor.SetMotorType(stored.type);
        motor.linear = stored.linear;
    }
    motor.manufacturer = record.MotorManufacturer.GetText();
    motor.model = record.MotorModel.GetText();
    motor.continuousCurrent = block.MotorContinuousCurrent.GetValue();
    motor.peakCurrent = block.MotorPeakCurrent.GetValue();
    motor.maxSpeed = block.MotorMaxSpeed.GetValue();
    // Depends on the geometry set from the table above, since the unknown unit types fall back
    // differently for linear and rotary motors.
    const UnitExpression velocity = StoredVelocityUnit(motor.linear == 1, block.MotorMaxSpeed);
    motor.SetConstantUnit1(&velocity);
    motor.fourthValue = block.MotorMaxTemp.GetValue();
    motor.SetConstantUnit2(
        &units::CatalogueUnit(block.MotorMaxTemp.GetUnitType() != 0 ? U::DegreeFahrenheit : U::DegreeCelsius));
    if (motor.linear == 1) {
        const double pitch = block.MotorPolePitch.GetValue();
        // Same reciprocal and same fallback as in LoadUserRecord, and likewise replaced by
        // LoadPoleData when the set-up object can be read.
        motor.poles = pitch > 0.0 ? 1.0 / pitch : 1.0;
        // Inch is the one pitch type tested for; other types on a linear motor read as
        // millimetres.
        motor.speedUnit = block.MotorPolePitch.GetUnitType() == kInchPitchType ? U::Inch : U::Millimetre;
    } else {
        motor.speedUnit = U::Revolution;
    }
    return true;
}

void MotorTransfer::LoadObjectDynamics(model::electrical::Motor& motor)
{
    config::CacheEditor& editor = *GetCacheEditor();
    float value = 0.0F;
    // The class of the dynamics decides which parameters are read: constants with their units for
    // a magnet motor, ratings for an induction motor. Dynamics of neither class are left as they
    // are.
    if (auto* magnet = dynamic_cast<MotorMagnetDynamics*>(&motor.GetDynamics())) {
        if (editor.getValue<float>(kMotorData, 2, value))
            magnet->backEmfConstant = value;
        // The plain objects hold the constants' units as text, so no code table is involved and
        // the text is taken over unchecked. The records hold codes instead.
        editor.getValue<std::string>(kMotorData, 15, magnet->backEmfUnit);
        if (editor.getValue<float>(kMotorData, 3, value))
            magnet->torqueConstant = value;
        editor.getValue<std::string>(kMotor2Data, 0, magnet->torqueUnit);
        return;
    }
    auto* induction = dynamic_cast<MotorInductionDynamics*>(&motor.GetDynamics());
    if (induction == nullptr)
        return;
    unsigned short power = 0;
    if (editor.getValue<unsigned short>(kMotorData, 16, power))
        induction->power = power;
    short code = 0;
    // An unknown power unit code becomes "W" here and the load goes on; in the user record such a
    // code fails the load.
    if (editor.getValue<short>(kMotorData, 24, code))
        induction->powerUnit = NameOf(kPowerUnitNames, code).value_or("W");
    // The voltage is held as a scaled 16-bit integer. StoreInductionObjects divides by the same
    // ratio, so the two must stay in step.
    if (editor.getValue<short>(kMotorData, 26, code))
        RatedVoltage(*induction) = code * GetScaleRatio(kMotorData, 26);
    if (editor.getValue<float>(kMotorData, 21, value))
        PowerFactor(*induction) = value;
    if (editor.getValue<float>(kMotorData, 22, value))
        Efficiency(*induction) = value * GetScaleRatio(kMotorData, 22);
}

void MotorTransfer::LoadInductionObject(MotorInductionDynamics& induction)
{
    // Fills the ratings that the storage records lack. Each parameter stands alone: one that
    // cannot be read leaves its field as it was.
    config::CacheEditor& editor = *GetCacheEditor();
    short frequency = 0;
    if (editor.getValue<short>(kInductionObject, 2, frequency))
        induction.ratedLineFrequency = frequency;
    double current = 0.0;
    if (editor.getValue<double>(kInductionObject, 0, current))
        RatedLineCurrent(induction) = current * GetScale(kInductionObject, 0);
    unsigned short speed = 0;
    if (editor.getValue<unsigned short>(kInductionObject, 3, speed))
        RatedNoLoadSpeed(induction) = speed;
    if (editor.getValue<double>(kInductionObject, 1, current))
        NoLoadCurrent(induction) = current * GetScale(kInductionObject, 1);
}

bool MotorTransfer::LoadUserRecordDynamics(model::electrical::Motor& motor)
{
    storage::QORDataStorage_User_DataStruct record;
    if (!storage::GetUserStorage(*GetCacheEditor(), record))
        return false;
    if (auto* magnet = dynamic_cast<MotorMagnetDynamics*>(&motor.GetDynamics())) {
        const auto backEmf = NameOf(kBackEmfUnitNames, record.MotorKeUnits);
        const auto torque = NameOf(kTorqueUnitNames, record.MotorKtUnits);
        // Both unit codes are checked before a field is written, so an unknown code leaves
        // constants and units unchanged and in agreement with each other.
        if (!backEmf || !torque)
            return false;
        magnet->backEmfConstant = record.MotorKe;
        magnet->torqueConstant = record.MotorKt;
        magnet->backEmfUnit = *backEmf;
        magnet->torqueUnit = *torque;
        return true;
    }
    auto* induction = dynamic_cast<MotorInductionDynamics*>(&motor.GetDynamics());
    const auto power = NameOf(kPowerUnitNames, record.MotorPowerUnits);
    // Tested before the first write for the same reason; a null pointer means dynamics of neither
    // class, which the record cannot fill.
    if (induction == nullptr || !power)
        return false;
    induction->power = record.MotorPowerRating;
    PowerFactor(*induction) = record.MotorPowerFactor;
    Efficiency(*induction) = record.MotorEfficiency;
    RatedVoltage(*induction) = record.MotorRatedVoltage;
    induction->powerUnit = *power;
    return true;
}

bool MotorTransfer::LoadSharedRecordDynamics(model::electrical::Motor& motor)
{
    storage::QORSharedStorage_DataStruct record;
    if (!storage::GetSharedStorage(*GetCacheEditor(), record))
        return false;
    const storage::SerializableBlock_Motor& block = record.Motor;
    if (auto* magnet = dynamic_cast<MotorMagnetDynamics*>(&motor.GetDynamics())) {
        // The shared record has no separate unit code: it is the distance from the first type.
        // Type 48 gives 48 - 46 = 2, "V/m/s", while a type below 46 gives a negative code that
        // NameOf rejects.
        const auto backEmf = NameOf(kBackEmfUnitNames, block.MotorKe.GetUnitType() - kFirstBackEmfUnitType);
        const auto torque = NameOf(kTorqueUnitNames, block.MotorKt.GetUnitType() - kFirstTorqueUnitType);
        if (!backEmf || !torque)
            return false;
        magnet->backEmfConstant = block.MotorKe.GetValue();
        magnet->torqueConstant = block.MotorKt.GetValue();
        magnet->backEmfUnit = *backEmf;
        magnet->torqueUnit = *torque;
        return true;
    }
    auto* induction = dynamic_cast<MotorInductionDynamics*>(&motor.GetDynamics());
    if (induction == nullptr)
        return false;
    induction->power = block.MotorPowerRating.GetValue();
    // A type other than watts reads as horsepower, so the power unit cannot fail the load here.
    induction->powerUnit = block.MotorPowerRating.GetUnitType() == kWattUnitType ? "W" : "hp";
    PowerFactor(*induction) = block.MotorPowerFactor;
    Efficiency(*induction) = block.MotorEfficiency;
    RatedVoltage(*induction) = block.MotorRatedVoltage.GetValue();
    return true;
}

void MotorTransfer::LoadPoleData(model::electrical::Motor& motor, int feedbackObject)
{
    config::CacheEditor& editor = *GetCacheEditor();
    // motor.poles has two meanings: the reciprocal of the pole pitch on a linear motor, the number
    // of pole pairs on a rotary one. Code that uses it must look at the geometry first.
    if (motor.linear == 1) {
        float pitch = 0.0F;
        // The set-up object holds the pitch itself, so a pitch of 32 gives 0.03125. A stored 0 is
        // treated as 1 to avoid dividing by zero.
        if (editor.getValue<float>(kSetupData, 1, pitch))
            motor.poles = GetScale(kSetupData, 1) * (1.0 / (pitch == 0.0F ? 1.0 : pitch));
    } else {
        double pairs = 0.0;
        if (editor.getValue<double>(feedbackObject, kPolePairs, pairs))
            motor.poles = GetScale(feedbackObject, kPolePairs) * pairs;
    }
    float resistance = 0.0F;
    float inductance = 0.0F;
    // The two values are taken together: if either cannot be read, both fields keep what they had.
    if (editor.getValue<float>(feedbackObject, kResistance, resistance) &&
        editor.getValue<float>(feedbackObject, kInductance, inductance)) {
        motor.GetDynamics().electricalValue1 = resistance;
        motor.GetDynamics().electricalValue2 = inductance;
    }
}

// Fills one model copy from the cache. The result is true only if all needed parts were loaded and
// the two copies then differ, so false can mean a failure as well as two equal motors.
bool MotorTransfer::FromCache(int model)
{
    const int version = GetVersionIndex();
    if (GetConfigVersion() == nullptr || version < 0)
        return false;
    // Must come before MotorFeedbackObject, which reads the feedback source of the selected model.
    SelectModel(model);
    model::electrical::Motor& motor = Motor(model);
    const std::optional<int> resolved = MotorFeedbackObject();
    if (!resolved)
        return false;
    const int feedbackObject = *resolved;
    if (version < kFirstUserRecordVersion) {
        if (!LoadObjects(motor, feedbackObject))
            return false;
    } else if (version < storage::kFirstVer2ProtocolIndex) {
        if (!LoadUserRecord(motor))
            return false;
    } else if (!LoadSharedRecord(motor)) {
        return false;
    }
    // Derived from the type, so it has to follow the load step above that sets it.
    motor.commutated = motor.GetMotorType() != MotorType::Brushed && motor.GetMotorType() != MotorType::VoiceCoil;
    if (version < kFirstUserRecordVersion)
        LoadObjectDynamics(motor);
    // The records from index 15 on hold no rated currents, frequency or speed: the induction
    // object keeps them at every version.
    if (auto* induction = dynamic_cast<MotorInductionDynamics*>(&motor.GetDynamics());
        induction != nullptr && version >= kFirstInductionObjectVersion)
        LoadInductionObject(*induction);
    // Runs after the records are read, so a linear motor's pitch from the set-up object wins over
    // the one in the record.
    LoadPoleData(motor, feedbackObject);
    // The kind itself is not used here. The call makes the load fail when the feedback object's
    // commutation word cannot be read or decoded, also at those indexes where the type came from a
    // record.
    int kind = 0;
    if (!ReadCommutationKind(feedbackObject, kind))
        return false;
    // The record fills power, power factor, efficiency and voltage, while LoadInductionObject
    // filled currents, frequency and speed, so neither step overwrites the other.
    if (version >= kFirstUserRecordVersion && version < storage::kFirstVer2ProtocolIndex &&
        !LoadUserRecordDynamics(motor))
        return false;
    if (version >= storage::kFirstVer2ProtocolIndex && !LoadSharedRecordDynamics(motor))
        return false;
    return !(Motor(0) == Motor(1)) || !Motor(0).GetDynamics().EqualsDynamics(Motor(1).GetDynamics());
}

// ---- storing ----

bool MotorTransfer::StoreObjects(const model::electrical::Motor& motor)
{
    // In the lines below the write stands before "&& ok", so each one is tried even after an
    // earlier one failed, and a single failure still makes the result false.
    config::CacheEditor& editor = *GetCacheEditor();
    const bool linear = motor.linear == 1;
    const bool inch = linear && motor.speedUnit == U::Inch;
    bool ok = editor.setValue<unsigned short>(kMotor2Data, 4, static_cast<unsigned short>(motor.GetMotorType()));
    ok = editor.setValue<std::string>(kMotorData, 0, config::WideToAsciiStdString(motor.manufacturer)) && ok;
    ok = editor.setValue<std::string>(kMotorData, 1, config::WideToAsciiStdString(motor.model)) && ok;
    ok = editor.setValue<float>(kMotorData, 7, static_cast<float>(motor.peakCurrent)) && ok;
    ok = editor.setValue<float>(kMotorData, 10, static_cast<float>(motor.continuousCurrent)) && ok;
    ok = editor.setValue<float>(kMotorData, 8, static_cast<float>(motor.maxSpeed)) && ok;
    ok = editor.setValue<float>(kMotor2Data, 74, static_cast<float>(motor.fourthValue)) && ok;
    // LoadObjects reads the length unit back from the text before the slash, so that part must
    // stay a unit name the length lookup knows.
    ok = editor.setValue<std::string>(kMotor2Data, 1, inch ? "inch/e.c." : linear ? "mm/e.c." : "e.c./rev") && ok;
    // This code has to agree with the text written above: 6 goes with inch, 3 with mm and 9 with a
    // rotary motor.
    ok = editor.setValue<unsigned short>(kUserUnitsData, 36, inch ? 6 : linear ? 3 : 9) && ok;
    ok = editor.setValue<float>(kMotorData, 12, linear ? 1.0F : 2.0F) && ok;
    // Stores the pitch as the reciprocal of motor.poles, 0.03125 becoming 32. A rotary motor
    // leaves the parameter alone, as StorePoleData puts its pole pairs into the feedback object.
    if (linear)
        ok = editor.setValue<float>(kSetupData, 1, static_cast<float>(1.0 / motor.poles)) && ok;
    ok = editor.setValue<unsigned short>(kUserUnitsData, 35, VelocityCodeOf(linear, motor.GetConstantUnit1())) && ok;
    ok = editor.setValue<unsigned short>(kUserUnitsData, 34, IsFahrenheit(motor.GetConstantUnit2()) ? 1 : 0) && ok;
    return ok;
}

bool MotorTransfer::StoreInductionObjects(const MotorInductionDynamics& dynamics)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const auto powerUnit = CodeOf(kPowerUnitNames, dynamics.powerUnit);
    // Adding 0.5 before the cast rounds to the nearest whole number: a power of 745.7 is stored as
    // 746.
    bool ok = editor.setValue<unsigned short>(kMotorData, 16, static_cast<unsigned short>(dynamics.power + 0.5));
    // A power unit without a code is a failed write, not an exception.
    ok = powerUnit.has_value() && editor.setValue<short>(kMotorData, 24, static_cast<short>(*powerUnit)) && ok;
    ok = editor.setValue<short>(kMotorData, 26,
                                static_cast<short>(RatedVoltage(dynamics) / GetScaleRatio(kMotorData, 26) + 0.5)) &&
         ok;
    ok = editor.setValue<float>(kMotorData, 21, static_cast<float>(PowerFactor(dynamics))) && ok;
    ok = editor.setValue<float>(kMotorData, 22,
                                static_cast<float>(Efficiency(dynamics) / GetScaleRatio(kMotorData, 22))) &&
         ok;
    // Below index 5 object 131 is skipped, which counts as success. From 5 on it is written even
    // if a value above failed, because ok is tested last.
    return (GetVersionIndex() < kFirstInductionObjectVersion || StoreInductionObject(dynamics)) && ok;
}

namespace {

// A value of a 16-bit parameter, rounded; none when it does not fit (it would wrap around).
template <class Word>
std::optional<Word> Rounded16(double value)
{
    // Halves round up: 59.5 becomes 60 and -2.5 becomes -2.
    const double rounded = std::floor(value + 0.5);
    // The test for a finite value also catches NaN, which would pass both comparisons. As an
    // example of the range, 40000 fits an unsigned short but not a short, and 70000 fits neither.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<Word>::min() ||
        rounded > std::numeric_limits<Word>::max())
        return std::nullopt;
    return static_cast<Word>(rounded);
}

}  // namespace

bool MotorTransfer::StoreInductionObject(const MotorInductionDynamics& dynamics)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const auto frequency = Rounded16<short>(dynamics.ratedLineFrequency / GetScale(kInductionObject, 2));
    // has_value() stands first so that an empty result is never dereferenced; the parameter then
    // keeps its cached value and the store reports failure.
    bool ok = frequency.has_value() && editor.setValue<short>(kInductionObject, 2, *frequency);
    // Goes from amperes to the share of the rated peak current: 5 A with a rated peak of 20 A is
    // stored as 0.25.
    ok = editor.setValue<double>(kInductionObject, 0, RatedLineCurrent(dynamics) / GetScale(kInductionObject, 0)) && ok;
    // The field-weakening speed may not exceed the no-load speed.
    double& fieldWeakening = GetModel(0).GetControl().currentLoop.fifthValue;
    // The variable is a reference into copy 0, so the correction changes the model as well as the
    // cache. With a no-load speed of 1500, a field-weakening speed of 1800 is set to 0.9 * 1500 =
    // 1350, while 1500 itself is left alone.
    if (fieldWeakening > RatedNoLoadSpeed(dynamics)) {
        fieldWeakening = 0.9 * RatedNoLoadSpeed(dynamics);
        ok = editor.setValue<unsigned short>(
                 kInductionObject, 4,
                 static_cast<unsigned short>(fieldWeakening / GetScale(kInductionObject, 4) + 0.5)) &&
             ok;
    }
    const auto speed = Rounded16<unsigned short>(RatedNoLoadSpeed(dynamics) / GetScale(kInductionObject, 3));
    ok = speed.has_value() && editor.setValue<unsigned short>(kInductionObject, 3, *speed) && ok;
    ok = editor.setValue<double>(kInductionObject, 1, NoLoadCurrent(dynamics) / GetScale(kInductionObject, 1)) && ok;
    return ok;
}

bool MotorTransfer::StoreObjectDynamics(const model::electrical::Motor& motor)
{
    config::CacheEditor& editor = *GetCacheEditor();
    // The units go out as text without a check against the tables, in contrast to the records,
    // where a unit without a code fails the store.
    if (const auto* magnet = dynamic_cast<const MotorMagnetDynamics*>(&motor.GetDynamics())) {
        bool ok = editor.setValue<float>(kMotorData, 2, static_cast<float>(magnet->backEmfConstant));
        ok = editor.setValue<std::string>(kMotorData, 15, magnet->backEmfUnit) && ok;
        ok = editor.setValue<float>(kMotorData, 3, static_cast<float>(magnet->torqueConstant)) && ok;
        return editor.setValue<std::string>(kMotor2Data, 0, magnet->torqueUnit) && ok;
    }
    if (const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics()))
        return StoreInductionObjects(*induction);
    // Dynamics of neither class have no parameters in these objects, so there is nothing to write
    // and nothing has failed.
    return true;
}

bool MotorTransfer::StoreCommutationWord(int feedbackObject)
{
    const model::electrical::Commutation* commutation = GetModel(1).GetElectrical().GetCommutation();
    unsigned int word = 0;
    // A motor without a commutation yet (no motor feedback chosen) leaves the drive's word as it
    // is: the rest of the motor data is still written.
    if (commutation == nullptr)
        return true;
    // The present word is the starting point: if its kind still fits, the settings not changed
    // below are carried over from it.
    if (!GetCacheEditor()->getValue<unsigned int>(feedbackObject, kMotorCommutationWord, word))
        return false;
    try {
        std::unique_ptr<config::CommutationConfigBase> configuration =
            config::CreateCommutationConfig(word, feedbackObject);
        const std::int32_t type = commutation->GetType();
        config::CommutationType kind = config::CommutationType::Stepper;
        // Maps the model's commutation type to the kind of word: up to 1 brushed, 2 trapezoidal
        // or, in the serial object, sinusoidal, 3 and 4 induction, 5 and 6 sinusoidal. Other types
        // keep the stepper kind set as the initial value.
        if (type <= 1)
            kind = config::CommutationType::Brushed;
        else if (type == 2)
            kind = feedbackObject == kSerialObject ? config::CommutationType::Sinusoidal
                                                   : config::CommutationType::Trapezoidal;
        else if (type == 3 || type == 4)
            kind = config::CommutationType::Induction;
        else if (type == 5 || type == 6)
            kind = config::CommutationType::Sinusoidal;
        // The drive's word is kept where it already is of the new kind.
        if (configuration->GetType() != kind)
            configuration = config::CreateDefaultCommutationConfig(kind, feedbackObject);
        // There may be no default for this kind in this object; the word in the cache then stays
        // as it was.
        if (configuration == nullptr)
            return false;

        // The four blocks from here on are separate tests, not one chain: a commutation that
        // matches more than one class gets the settings of each. A setting is skipped without
        // failure when the chosen configuration has no place for it.
        if (const auto* brushed = dynamic_cast<const model::electrical::BrushedCommutation*>(commutation)) {
            const config::BrushedCommutationMethod method{brushed->GetBrushedMethod()};
            if (auto* serial = dynamic_cast<config::BrushedSerialCommutationConfig*>(configuration.get()))
                serial->SetMethod(method);
            else if (auto* incremental = dynamic_cast<config::BrushedIncCommutationConfig*>(configuration.get()))
                incremental->SetMethod(method);
        }
        if (const auto* internal = dynamic_cast<const model::electrical::InternalCommutation*>(commutation)) {
            // Sinusoidal and stepper configurations both have a loop setting, each in an
            // incremental and a serial class, hence the four casts.
            const config::CommutationLoopConfig loop{internal->GetLoopConfig()};
            if (auto* c = dynamic_cast<config::SineIncCommutationConfig*>(configuration.get()))
                c->SetLoopConfig(loop);
            else if (auto* c = dynamic_cast<config::SineSerialCommutationConfig*>(configuration.get()))
                c->SetLoopConfig(loop);
            else if (auto* c = dynamic_cast<config::StepperIncCommutationConfig*>(configuration.get()))
                c->SetLoopConfig(loop);
            else if (auto* c = dynamic_cast<config::StepperSerialCommutationConfig*>(configuration.get()))
                c->SetLoopConfig(loop);
        }
        if (const auto* sine = dynamic_cast<const model::electrical::SinusoidalCommutation*>(commutation)) {
            const config::CommutationStartupMode startup{sine->GetStartupMode()};
            if (auto* c = dynamic_cast<config::SineIncCommutationConfig*>(configuration.get()))
                c->SetStartupMode(startup);
            else if (auto* c = dynamic_cast<config::SineSerialCommutationConfig*>(configuration.get()))
                c->SetStartupMode(startup);
        }
        if (const auto* sine = dynamic_cast<const model::electrical::IncrementalSinusoidalCommutation*>(commutation)) {
            // Of the configurations handled here, the incremental sinusoidal one alone takes the
            // phase synchronisation, so there is no serial branch.
            if (auto* c = dynamic_cast<config::SineIncCommutationConfig*>(configuration.get()))
                c->SetPhaseSync(config::PhaseSyncConfig{sine->GetRegistrationState()});
        }
        // Changes only the cache. The word reaches the drive when StorePoleData sends the whole
        // feedback object.
        return GetCacheEditor()->setValue<unsigned int>(feedbackObject, kMotorCommutationWord, configuration->Encode());
    } catch (const std::invalid_argument& failure) {
        const std::string what = failure.what();
        Report("Failed to store commutation config: " + (what.empty() ? std::string("Unknown exception") : what));
        return false;
    }
}

bool MotorTransfer::StoreRatedCurrent(int feedbackObject)
{
    // The serial object holds this value under another index than the two incremental ones.
    const int parameter = feedbackObject == kSerialObject ? kSerialRatedCurrent : kIncrementalRatedCurrent;
    const config::ConfigVersion* version = GetConfigVersion();
    const config::ObjectVersion* object = version->FindObjectVersion(feedbackObject);
    if (object == nullptr || object->FindParameter(parameter) == nullptr)
        return true;  // this version has no rated current in the object
    // A fixed 1.0 is written whatever the motor's currents are, and then this one parameter is
    // sent by itself.
    if (!GetCacheEditor()->setValue<double>(feedbackObject, parameter, 1.0))
        return false;
    return TransferParameter(feedbackObject, parameter, kDirectionWrite, WaitForDrive());
}

bool MotorTransfer::StorePoleData(const model::electrical::Motor& motor, int feedbackObject)
{
    config::CacheEditor& editor = *GetCacheEditor();
    // A linear motor gets a fixed 1.0 pole pair here; its real value is stored as a pitch in the
    // set-up object or the record.
    bool ok = editor.setValue<double>(feedbackObject, kPolePairs, motor.linear == 1 ? 1.0 : motor.poles);
    ok =
        editor.setValue<float>(feedbackObject, kResistance, static_cast<float>(motor.GetDynamics().electricalValue1)) &&
        ok;
    ok =
        editor.setValue<float>(feedbackObject, kInductance, static_cast<float>(motor.GetDynamics().electricalValue2)) &&
        ok;
    // Sends the whole object, so whatever belongs in it must be in the cache by now. It is sent
    // even if one of the writes above failed, and the failure still shows in the result.
    return TransferObject(feedbackObject, kDirectionWrite, WaitForDrive()) && ok;
}

namespace {

// Fills the user record from the motor, as the edit step that ToCache passes to ModifyUserStorage.
// It returns false for a text that SetText32 refuses, a unit without a code, or dynamics of
// neither class.
bool EditUserRecord(const model::electrical::Motor& motor, storage::QORDataStorage_User_DataStruct& record)
{
    const bool linear = motor.linear == 1;
    record.MotorDisplayedCommutationType = static_cast<std::uint16_t>(motor.GetMotorType());
    if (!storage::SetText32(record.MotorManufacturer, config::WideToAsciiStdString(motor.manufacturer)) ||
        !storage::SetText32(record.MotorModel, config::WideToAsciiStdString(motor.model)))
        return false;
    record.MotorContinuousCurrent = motor.continuousCurrent;
    record.MotorPeakCurrent = motor.peakCurrent;
    record.MotorMaxSpeed = motor.maxSpeed;
    record.MaxMotorTemp = motor.fourthValue;
    record.MotorMaxSpeedUnits = VelocityCodeOf(linear, motor.GetConstantUnit1());
    record.MaxMotorTempUnits = IsFahrenheit(motor.GetConstantUnit2()) ? 1 : 0;
    // The pitch is written for a linear motor alone. A rotary motor is marked by pitch unit 2 and
    // leaves the old pitch in the record, which LoadUserRecord does not read for it.
    if (linear) {
        record.MotorPolePitch = 1.0 / motor.poles;
        record.MotorPolePitchUnits = motor.speedUnit == U::Inch ? 1 : 0;
    } else {
        record.MotorPolePitchUnits = 2;
    }
    record.MotorGeometry = static_cast<std::uint16_t>(motor.linear);
    if (const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics())) {
        const auto powerUnit = CodeOf(kPowerUnitNames, induction->powerUnit);
        if (!powerUnit)
            return false;
        record.MotorPowerRating = induction->power;
        record.MotorPowerFactor = PowerFactor(*induction);
        record.MotorEfficiency = Efficiency(*induction);
        record.MotorRatedVoltage = RatedVoltage(*induction);
        record.MotorPowerUnits = *powerUnit;
        return true;
    }
    const auto* magnet = dynamic_cast<const MotorMagnetDynamics*>(&motor.GetDynamics());
    if (magnet == nullptr)
        return false;
    // Both codes are looked up before constants or units are set, so a constant is not stored
    // beside a unit that belongs to another value.
    const auto backEmf = CodeOf(kBackEmfUnitNames, magnet->backEmfUnit);
    const auto torque = CodeOf(kTorqueUnitNames, magnet->torqueUnit);
    if (!backEmf || !torque)
        return false;
    record.MotorKe = magnet->backEmfConstant;
    record.MotorKt = magnet->torqueConstant;
    record.MotorKeUnits = *backEmf;
    record.MotorKtUnits = *torque;
    return true;
}

bool EditSharedRecord(const model::electrical::Motor& motor, storage::QORSharedStorage_DataStruct& record)
{
    const bool linear = motor.linear == 1;
    storage::SerializableBlock_Motor& block = record.Motor;
    // A type without a code keeps the one in the record; the edit goes on and does not fail.
    if (const auto type = StoredMotorTypeOf(motor.GetMotorType(), linear))
        block.MotorType = *type;
    // The names go in as they are, through SetUtf8, without the conversion to ASCII that the
    // objects and the user record need.
    if (!record.MotorManufacturer.SetUtf8(motor.manufacturer) || !record.MotorModel.SetUtf8(motor.model))
        return false;
    // The braces hold prefix, unit type and value, in that order, here and in the values below.
    block.MotorContinuousCurrent = {0, kAmpereUnitType, static_cast<float>(motor.continuousCurrent)};
    block.MotorPeakCurrent = {0, kAmpereUnitType, static_cast<float>(motor.peakCurrent)};
    // A speed unit the record has no type for fails the whole edit.
    if (!SetStoredVelocity(linear, motor.GetConstantUnit1(), motor.maxSpeed, block.MotorMaxSpeed))
        return false;
    block.MotorMaxTemp = {0,
                          static_cast<std::uint8_t>(IsFahrenheit(motor.GetConstantUnit2()) ? kFahrenheitUnitType : 0),
                          static_cast<float>(motor.fourthValue)};
    // The field means different things by geometry: the pitch, 1 / poles, for a linear motor, and
    // the pole pairs themselves, under type 59, for a rotary one. LoadSharedRecord reads it back
    // for linear motors only.
    if (linear)
        block.MotorPolePitch = {0, motor.speedUnit == U::Inch ? kInchPitchType : kMillimetrePitchType,
                                static_cast<float>(1.0 / motor.poles)};
    else
        block.MotorPolePitch = {0, kRotaryPitchType, static_cast<float>(motor.poles)};
    if (const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics())) {
        const auto powerUnit = CodeOf(kPowerUnitNames, induction->powerUnit);
        if (!powerUnit)
            return false;
        block.MotorPowerRating = {0, static_cast<std::uint8_t>(*powerUnit == 0 ? kWattUnitType : kHorsepowerUnitType),
                                  static_cast<float>(induction->power)};
        block.MotorPowerFactor = static_cast<float>(PowerFactor(*induction));
        block.MotorEfficiency = static_cast<float>(Efficiency(*induction));
        block.MotorRatedVoltage = {0, kVoltUnitType, static_cast<float>(RatedVoltage(*induction))};
        return true;
    }
    const auto* magnet = dynamic_cast<const MotorMagnetDynamics*>(&motor.GetDynamics());
    if (magnet == nullptr)
        return false;
    const auto backEmf = CodeOf(kBackEmfUnitNames, magnet->backEmfUnit);
    const auto torque = CodeOf(kTorqueUnitNames, magnet->torqueUnit);
    if (!backEmf || !torque)
        return false;
    // The unit type is the first type plus the table position: "V/m/s" is 46 + 2 = 48.
    // LoadSharedRecordDynamics subtracts the same constant.
    block.MotorKe = {0, static_cast<std::uint8_t>(kFirstBackEmfUnitType + *backEmf),
                     static_cast<float>(magnet->backEmfConstant)};
    block.MotorKt = {0, static_cast<std::uint8_t>(kFirstTorqueUnitType + *torque),
                     static_cast<float>(magnet->torqueConstant)};
    return true;
}

}  // namespace

bool MotorTransfer::ToCache(bool writeEachParameter, bool wait)
{
    // Done ahead of everything else because StoreRatedCurrent and StorePoleData have no wait
    // argument and ask WaitForDrive() instead.
    RecordWriteFlags(writeEachParameter, wait);
    const model::electrical::Commutation* commutation0 = GetModel(0).GetElectrical().GetCommutation();
    const model::electrical::Commutation* commutation1 = GetModel(1).GetElectrical().GetCommutation();
    // Equal means both are missing or both are there and match. It is compared besides the motor
    // so that a change of commutation alone still leads to a store.
    const bool sameCommutation =
        (commutation0 == nullptr && commutation1 == nullptr) ||
        (commutation0 != nullptr && commutation1 != nullptr && commutation1->Equals(*commutation0));
    // With nothing changed neither the cache nor the drive is touched, and this counts as success.
    if (Motor(0) == Motor(1) && Motor(1).GetDynamics().EqualsDynamics(Motor(0).GetDynamics()) && sameCommutation)
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    // MotorFeedbackObject must see the feedback source that belongs to the motor being stored,
    // which is copy 1.
    SelectModel(1);
    const model::electrical::Motor& motor = Motor(1);
    const int version = GetVersionIndex();
    const std::optional<int> resolved = MotorFeedbackObject();
    if (!resolved)
        return false;
    const int feedbackObject = *resolved;
    bool ok = true;
    if (version < kFirstUserRecordVersion) {
        // A failure here is kept in ok and the store goes on, while a failed record edit below
        // returns at once, before anything has been sent.
        ok = StoreObjects(motor);
    } else if (version < storage::kFirstVer2ProtocolIndex) {
        if (!storage::ModifyUserStorage(*editor, [&](auto& record) { return EditUserRecord(motor, record); }))
            return false;
    } else if (!storage::ModifySharedStorage(*editor, [&](auto& record) { return EditSharedRecord(motor, record); })) {
        return false;
    }
    // The commutation word has to be in the cache before StorePoleData, whose transfer sends the
    // whole feedback object, the word included.
    ok = StoreCommutationWord(feedbackObject) && ok;
    ok = StoreRatedCurrent(feedbackObject) && ok;
    ok = StorePoleData(motor, feedbackObject) && ok;
    if (version < kFirstUserRecordVersion) {
        ok = StoreObjectDynamics(motor) && ok;
    } else if (const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics())) {
        // Without them the object would be sent with whatever the cache held before.
        ok = StoreInductionObject(*induction) && ok;
    }

    // Brings copy 0 up to what the cache now holds, so that the next ToCache has the stored state
    // to compare with. The result is ignored because false may just mean that both copies are now
    // equal. Copy 0 stays selected afterwards, but motor still refers to copy 1.
    FromCache(0);
    bool sent = TransferObject(version < kFirstSecondCurrentLoopVersion ? kCurrentLoopConfig : kCurrentLoopConfig2,
                               kDirectionWrite, wait);
    if (version < kFirstUserRecordVersion) {
        // The four objects were filled in the cache by the store steps above; the transfer stands
        // before "&& sent", so one failure does not keep the others from being sent.
        for (int object : {kMotorData, kMotor2Data, kSetupData, kUserUnitsData})
            sent = TransferObject(object, kDirectionWrite, wait) && sent;
    } else {
        // Writing the storage object sends every record, whichever parameter is named.
        sent = TransferParameter(storage::kFileTransferStructsObjectId, storage::kUserStorageParameter, kDirectionWrite,
                                 wait) &&
               sent;
    }
    // The object is sent for an induction motor alone, and only after the store steps above have
    // put its ratings into the cache.
    if (dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics()) != nullptr &&
        version >= kFirstInductionObjectVersion)
        sent = TransferObject(kInductionObject, kDirectionWrite, wait) && sent;
    // Cache writes and final transfers are tracked apart, so a failed write does not stop the
    // sending but still makes the result false.
    return ok && sent;
}

bool MotorTransfer::Exchange(bool wait)
{
    const int version = GetVersionIndex();
    bool ok = true;
    // Reads the three feedback objects regardless of the one in use, since that choice is made
    // later, in MotorFeedbackObject, from the drive configuration.
    for (int object : {kSerialObject, kIncrementalObject0, kIncrementalObject1})
        ok = TransferObject(object, kDirectionRead, wait) && ok;
    ok = TransferObject(version < kFirstSecondCurrentLoopVersion ? kCurrentLoopConfig : kCurrentLoopConfig2,
                        kDirectionRead, wait) &&
         ok;
    ok = TransferObject(kInductionObject, kDirectionRead, wait) && ok;
    // Below this index the motor is not kept in the storage records, so the storage object is not
    // requested.
    if (version >= kFirstUserRecordVersion)
        ok = TransferObject(storage::kFileTransferStructsObjectId, kDirectionRead, wait) && ok;
    return ok;
}

void MotorTransfer::Sync()
{
    // Drops what was set in copy 1 in favour of copy 0. The commutation is not part of this
    // assignment; ToCache compares it separately.
    Motor(1) = Motor(0);
}

bool MotorTransfer::GetRange(int valueId, int parameter, double& step, double& min, double& max)
{
    const model::electrical::Motor& motor = Motor(1);
    const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics());
    // Sets the bounds only; step keeps the caller's value unless a case changes it.
    const auto range = [&](double low, double high) {
        min = low;
        max = high;
    };
    // Joins both numbers into one key: value 1070 with parameter 6 is 107006. This stays unique as
    // long as parameters are below 100.
    switch (valueId * 100 + parameter) {
        case 107005: range(0.0, 99999.0); break;
        // The upper bound follows the peak current now set in copy 1, so it moves when that
        // current is edited.
        case 107006: range(0.0, motor.peakCurrent); break;
        case 107007:
            step = 0.0;
            // For an induction motor the lower bound is the no-load speed divided by the pole
            // pairs: 1500 with 2 pairs gives 750. Other motors start at 0.
            range(induction != nullptr ? RatedNoLoadSpeed(*induction) / motor.poles : 0.0, 1e10);
            break;
        case 107009: range(0.0, 9999.0); break;
        case 107100: range(0.0, 65535.0); break;
        case 107102: range(0.0, 99999.0); break;
        case 107103: range(0.0, 1.0); break;
        case 107104: range(0.0, 100.0); break;
        case 107200:
        case 107202: range(0.0, 99999.0); break;
        // An unknown key leaves step, min and max as the caller passed them, and the method still
        // returns true.
        default: break;
    }
    return true;
}

void MotorTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    const model::electrical::Motor& motor = Motor(1);
    const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&motor.GetDynamics());
    switch (objectId) {
        case kIncrementalObject0:
        case kIncrementalObject1:
        case kSerialObject:
            step = 0.0;
            if (parameter == kPolePairs) {
                // The limits follow the two meanings of poles: a reciprocal pitch on a linear
                // motor, which may be very small, and a count on a rotary one.
                min = motor.linear == 1 ? 1e-06 : 2.0;
                max = motor.linear == 1 ? 100000.0 : 128.0;
            } else if (parameter == kResistance) {
                // The drive keeps the resistance in steps of 1/4096 Ohm.
                step = 1.0 / 4096;
                // The bounds are about one step above zero and one step below 8 Ohm.
                min = 0.00024414;
                max = 7.9997;
            } else if (parameter == kInductance) {
                // The objects keep the inductance in henries on a fixed millihenry scale, in
                // steps of 1/16384 H.
                step = 1.0 / 16384 / 0.001;
                // Dividing by 0.001 turns henries into millihenries, which gives about 0.061 mH as
                // the lower bound and 1999.93 mH as the upper one.
                min = 6.1035e-05 / 0.001;
                max = 1.99993 / 0.001;
            }
            return;
        case kCurrentLoopConfig: ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max); return;
        case kInductionObject: {
            // The general limits come first and stay in force for parameters that have no case
            // below.
            ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
            // Without induction dynamics there is nothing to derive the limits from. Parameter 3
            // goes on because its case handles a null pointer itself.
            if (induction == nullptr && parameter != 3)
                return;
            switch (parameter) {
                case 0:
                    // The rated and no-load currents bound each other: this minimum comes from the
                    // no-load current and the maximum of parameter 1 from the rated one. Dividing
                    // by the square root of 2 turns a peak value into an effective one, so 5 A
                    // gives about 3.54 A.
                    min = NoLoadCurrent(*induction) / std::sqrt(2.0);
                    max = motor.peakCurrent;
                    break;
                case 1:
                    min = 0.0;
                    max = RatedLineCurrent(*induction) / std::sqrt(2.0);
                    break;
                case 2:
                    // Revolutions per minute over 60 gives the lowest frequency that can reach the
                    // speed with one pole pair: 1800 needs 30 Hz.
                    min = RatedNoLoadSpeed(*induction) / 60.0;
                    // The largest value of a signed 16-bit parameter, which is also where
                    // StoreInductionObject refuses a frequency.
                    max = 32767.0;
                    break;
                case 3:
                    step = 1.0;
                    min = 0.0;
                    if (induction != nullptr) {
                        min = 1.0 / motor.poles;
                        // The synchronous speed in revolutions per minute: 60 Hz with 2 pole pairs
                        // gives 60 * 60 / 2 = 1800.
                        max = induction->ratedLineFrequency * 60.0 / motor.poles;
                    } else {
                        // For a motor without induction dynamics minimum and maximum are both 0,
                        // so the range holds no speed but 0.
                        max = 0.0;
                    }
                    break;
                default: break;
            }
            return;
        }
        // Other objects get a step of 0 and keep the caller's bounds.
        default: step = 0.0; return;
    }
}

}  // namespace jov::motion::drive::transfer::electrical
