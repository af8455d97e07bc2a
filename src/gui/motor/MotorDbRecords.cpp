/*
 * Converts between the session's drive model and motor database records, in both directions.
 * Saving reads the motor from GetDriveModel1, finds or adds its entry in the user list by
 * manufacturer and model name, fills the entry's motor, feedback and halls parts, and then writes
 * the database. Taking a motor over compares the record's feedback kind with the encoder in
 * GetDriveModel0, but writes the values into GetDriveModel1, the motor before the feedback. The
 * two directions mirror each other, so a change of scale or sign in a Fill function needs its
 * inverse in the matching Apply function. UnstorableValue and RefusedValue are not called by
 * SaveCurrentMotor or Apply: a caller that wants their refusal must ask first.
 */
#include "gui/motor/MotorDbRecords.h"

#include "config/capability/CapabilityDescriptor.h"
#include "config/units/UnitIds.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/motor/EncoderEditors.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorFields.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/PolePhaseCommutation.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "persist/motordb/ManufacturerMerge.h"
#include "persist/motordb/MotorDatabase.h"
#include "transfer/UnitCodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

namespace jov::setup::qor {

namespace {

namespace db = persist::motordb::motordbio;
namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
namespace U = motion::drive::config::UnitIds;
using model::control::ControlSource;
using motion::drive::transfer::units::CatalogueUnit;

// The model holds the induction motor's no-load and rated currents at root two times the record's
// value: 10 in a record is about 14.14 in the model.
const double kRootTwo = std::sqrt(2.0);
// Index offsets are degrees in a record and radians in the model.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr int kPolePhaseKind = model::control::SourceKind::CommutationSensor;

// Null when the slot holds no device or one that is not a feedback device, so callers test the
// result.
model::Device_Feedback* MotorFeedback(model::DriveModel& drive)
{
    return dynamic_cast<model::Device_Feedback*>(drive.GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
}

// The record feedback kind a drive's motor feedback device needs; -1 for a device no record kind
// serves.
int RecordKindOf(const model::Device_Feedback* device)
{
    if (device == nullptr)
        return -1;
    // An incremental encoder is told by its subtype alone; only a digital absolute one is told
    // apart further by its interface.
    if (device->GetSubtype() == model::Device_Feedback::kIncremental)
        return db::FeedbackType::kIncrementalEncoder;
    if (device->GetSubtype() != model::Device_Feedback::kDigitalAbsolute)
        return -1;
    switch (device->GetInterfaceType()) {
        case model::FeedbackInterface::BissC: return db::FeedbackType::kBiSS_C;
        case model::FeedbackInterface::EnDat22: return db::FeedbackType::kEnDat2_2;
        case model::FeedbackInterface::Tamagawa: return db::FeedbackType::kTamagawa;
        default: return -1;
    }
}

// Gives null for -1, so an entry built for an unserved device has no feedback record; FillFeedback
// then skips it and IsCompatible refuses it.
std::shared_ptr<db::FeedbackType> NewFeedbackRecord(int kind)
{
    switch (kind) {
        case db::FeedbackType::kIncrementalEncoder: return std::make_shared<db::IncrementalEncoder>();
        case db::FeedbackType::kBiSS_C: return std::make_shared<db::BiSS_C>();
        case db::FeedbackType::kEnDat2_2: return std::make_shared<db::EnDat2_2>();
        case db::FeedbackType::kTamagawa: return std::make_shared<db::Tamagawa>();
        default: return nullptr;
    }
}

// The record of class T in the entry, replacing a record of another class.
template <class T>
T& RecordOfClass(db::MotorEntry& entry)
{
    // A record already of class T is kept, so fields the caller does not set survive a second
    // save. A record of another class is dropped with its values and a fresh one takes its place.
    if (dynamic_cast<T*>(entry.motorType.get()) == nullptr)
        entry.motorType = std::make_shared<T>();
    return static_cast<T&>(*entry.motorType);
}

// Works for any record class with these field names. A Stepper record keeps its current in
// runCurrent, so FillMotorType fills that one by itself.
template <class Record>
void FillMagnetValues(Record& record, const electrical::Motor& motor, electrical::MotorMagnetDynamics& magnet)
{
    record.continuousCurrent = motor.continuousCurrent;
    // Records hold a thousandth of the model's inductance unit: 0.005 in the model is stored as 5,
    // and ApplyMagnetValues divides by 1000 again.
    record.inductance = motorfields::Inductance(magnet) / 0.001;
    record.resistance = motorfields::Resistance(magnet);
    record.ke = magnet.backEmfConstant;
    record.kt = magnet.torqueConstant;
    // The constants are copied unconverted, so each must travel together with its unit; a constant
    // without its unit would be read in the wrong one.
    record.keUnits = magnet.backEmfUnit;
    record.ktUnits = magnet.torqueUnit;
}

// Does nothing unless the motor has magnet dynamics, so the motor type must be set before the
// call. The continuous current is left to the caller, because the record classes name it
// differently.
template <class Record>
void ApplyMagnetValues(const Record& record, electrical::Motor& motor)
{
    if (auto* magnet = dynamic_cast<electrical::MotorMagnetDynamics*>(&motor.GetDynamics())) {
        magnet->backEmfConstant = record.ke;
        magnet->backEmfUnit = record.keUnits;
        magnet->torqueConstant = record.kt;
        magnet->torqueUnit = record.ktUnits;
        motorfields::Resistance(*magnet) = record.resistance;
        motorfields::Inductance(*magnet) = record.inductance / 1000.0;
    }
}

// The `reserved` test is made at run time, so every Record class must have the reserved-bit
// fields, even the one passed with false.
template <class Record>
void FillBits(Record& record, const model::Device_Feedback_DigitalAbsoluteEncoder& device, bool reserved)
{
    record.singleTurnDataWidth = device.GetSingleTurnDataWidth();
    record.multiTurnDataWidth = device.GetMultiTurnDataWidth();
    record.singleTurnResolution = device.GetSingleTurnResolution();
    record.multiTurnResolution = device.GetMultiTurnResolution();
    if (reserved) {
        record.singleTurnReservedBits = device.GetSingleTurnReservedBits();
        record.multiTurnReservedBits = device.GetMultiTurnReservedBits();
    }
}

// Counterpart of FillBits, to be called with the same `reserved` value for a given record class:
// bits that were not stored must not be written to the device as if they had been.
template <class Record>
void ApplyBits(const Record& record, model::Device_Feedback_DigitalAbsoluteEncoder& device, bool reserved)
{
    device.SetSingleTurnDataWidth(record.singleTurnDataWidth);
    device.SetMultiTurnDataWidth(record.multiTurnDataWidth);
    device.SetSingleTurnResolution(record.singleTurnResolution);
    device.SetMultiTurnResolution(record.multiTurnResolution);
    if (reserved) {
        device.SetSingleTurnReservedBits(record.singleTurnReservedBits);
        device.SetMultiTurnReservedBits(record.multiTurnReservedBits);
    }
}

}  // namespace

// --- saving

bool CurrentMotorExporter::SaveCurrentMotor(const std::string& path)
{
    // SaveAs writes the database held in memory, so the motor has to be in the user list first.
    // The result speaks for the file only: when writing fails, nothing here takes the motor out of
    // the list again.
    StoreCurrentMotor();
    return persist::motordb::MotorDatabase::Instance().SaveAs(path);
}

// Returns the text to show the user, or an empty string when the motor can be stored.
std::string CurrentMotorExporter::UnstorableValue()
{
    // The database finds a motor by its manufacturer and model: without both it would be a blank
    // entry in Select Motor.
    const electrical::Motor& motor = session_.GetDriveModel1()->GetElectrical().GetMotor();
    // An empty text counts as blank too, since all_of is true for an empty range. The characters
    // are taken as unsigned because isspace is undefined for negative values, which letters beyond
    // ASCII can give.
    const auto blank = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    };
    // When both names are blank, the message names the manufacturer only.
    if (blank(motor.manufacturer) || blank(motor.model))
        return "The motor has no " + std::string(blank(motor.manufacturer) ? "manufacturer" : "model") +
               " name, by which the motor database finds it.\nThe motor was not saved: give it a manufacturer and "
               "a model name first.";
    // Only an incremental encoder stores its resolution as whole lines, so other devices and an
    // empty slot pass.
    const model::Device_Feedback* device = MotorFeedback(*session_.GetDriveModel1());
    if (device == nullptr || device->GetSubtype() != model::Device_Feedback::kIncremental)
        return {};
    // The model counts in lines, four counts each: 4096 counts are 1024 lines and pass, while 4098
    // counts are 1024.5 lines and are refused.
    const double lines = device->GetResolution();
    if (lines == std::round(lines))
        return {};
    std::ostringstream text;
    text << "The encoder resolution of " << lines * 4.0 << " counts (" << lines
         << " lines) is not a whole number of lines, and the motor database keeps whole lines.\n"
            "The motor was not saved: set the encoder resolution in lines first.";
    return text.str();
}

// Matches names as StoreCurrentMotor does, without regard to case. While manufacturer names are
// unique in the list, true means that saving would refill an existing entry instead of adding one.
bool CurrentMotorExporter::IsInUserList() const
{
    const electrical::Motor& motor = session_.GetDriveModel1()->GetElectrical().GetMotor();
    const auto& users = persist::motordb::MotorDatabase::Instance().GetUserList();
    return std::any_of(users.begin(), users.end(), [&](const db::MotorManufacturer& manufacturer) {
        return persist::motordb::NamesEqualNoCase(manufacturer.name, motor.manufacturer) &&
               std::any_of(manufacturer.motors.begin(), manufacturer.motors.end(), [&](const db::MotorEntry& entry) {
                   return persist::motordb::NamesEqualNoCase(entry.name, motor.model);
               });
    });
}

// Changes only the list in memory. A missing manufacturer is added together with its first motor;
// a known one keeps the spelling it has in the list.
void CurrentMotorExporter::StoreCurrentMotor()
{
    const electrical::Motor& motor = session_.GetDriveModel1()->GetElectrical().GetMotor();
    auto& users = persist::motordb::MotorDatabase::Instance().GetUserList();
    const auto manufacturer = std::find_if(users.begin(), users.end(), [&](const db::MotorManufacturer& m) {
        return persist::motordb::NamesEqualNoCase(m.name, motor.manufacturer);
    });
    if (manufacturer == users.end()) {
        users.push_back({motor.manufacturer, {BuildRecord()}});
        return;
    }
    auto entry = std::find_if(manufacturer->motors.begin(), manufacturer->motors.end(), [&](const db::MotorEntry& e) {
        return persist::motordb::NamesEqualNoCase(e.name, motor.model);
    });
    // An existing motor is refilled in place and keeps its name as the list spells it, since
    // FillRecord does not write the name. Adding without this search would leave two motors that
    // the lookup cannot tell apart.
    if (entry != manufacturer->motors.end())
        FillRecord(*entry);
    else
        manufacturer->motors.push_back(BuildRecord());
}

// Creates the sub-records before FillRecord runs, because FillFeedback and FillHalls return at
// once when theirs is null.
db::MotorEntry CurrentMotorExporter::BuildRecord()
{
    model::DriveModel& drive = *session_.GetDriveModel1();
    const electrical::Motor& motor = drive.GetElectrical().GetMotor();
    db::MotorEntry entry;
    entry.name = motor.model;
    const model::Device_Feedback* device = MotorFeedback(drive);
    entry.feedbackType = NewFeedbackRecord(RecordKindOf(device));
    // Only entries with an incremental encoder get halls settings. The phase angle of 1 remains
    // when FillHalls finds no pole-phase device to read the method from.
    if (entry.feedbackType != nullptr && entry.feedbackType->kind == db::FeedbackType::kIncrementalEncoder) {
        entry.halls = std::make_shared<db::HallsSettings>();
        entry.halls->phaseAngle = 1;
    }
    // A first choice of class, which FillMotorType checks again by its own conditions and replaces
    // where they differ, as for a stepper. It matters for a linear motor without magnet dynamics:
    // no branch there matches, so the VoiceCoil record made here stays and gets the common fields.
    const bool magnet = motor.GetDynamics().GetKind() == electrical::MotorDynamics::kMagnet;
    if (motor.commutated == 1 && magnet)
        entry.motorType = std::make_shared<db::PermanentMagnetBrushless>();
    else if (motorfields::IsLinear(motor))
        entry.motorType = std::make_shared<db::VoiceCoil>();
    else if (motor.commutated == 1)
        entry.motorType = std::make_shared<db::ACInduction>();
    else
        entry.motorType = std::make_shared<db::PermanentMagnetBrush>();
    FillRecord(entry);
    return entry;
}

// Serves new and existing entries alike: fields that the three steps do not reach keep their
// values.
void CurrentMotorExporter::FillRecord(db::MotorEntry& entry)
{
    FillMotorType(entry);
    FillFeedback(entry);
    FillHalls(entry);
}

// The order of the branches decides the class. The commutated magnet motor is taken first, rotary
// or linear; the ACInduction branch takes every rotary motor the earlier ones left; the last
// branch takes linear magnet motors that are not commutated.
void CurrentMotorExporter::FillMotorType(db::MotorEntry& entry)
{
    model::DriveModel& drive = *session_.GetDriveModel1();
    electrical::Motor& motor = drive.GetElectrical().GetMotor();
    const double pairs = motorfields::PolePairs(motor);
    const bool linear = motorfields::IsLinear(motor);
    auto* magnet = dynamic_cast<electrical::MotorMagnetDynamics*>(&motor.GetDynamics());
    if (motor.commutated == 1 && magnet != nullptr && magnet->GetKind() == electrical::MotorDynamics::kMagnet) {
        auto& record = RecordOfClass<db::PermanentMagnetBrushless>(entry);
        record.rotary = linear ? 0 : 1;
        // For a linear motor the model's pole pairs are the reciprocal of the pitch, so 0.03125
        // gives a pole pitch of 32. For a rotary one, 4 pairs give 8 poles.
        if (linear)
            record.polePitch = static_cast<std::int32_t>(1.0 / pairs);
        else
            record.poles = static_cast<std::int32_t>(2.0 * pairs);
        FillMagnetValues(record, motor, *magnet);
    } else if (!linear && motor.commutated == 0 && magnet != nullptr) {
        FillMagnetValues(RecordOfClass<db::PermanentMagnetBrush>(entry), motor, *magnet);
    } else if (!linear && motor.GetMotorType() == electrical::MotorType::Stepper && magnet != nullptr) {
        auto& record = RecordOfClass<db::Stepper>(entry);
        // At least one pole pair is stored: a model with 0 pairs gives 2 poles.
        record.poles = static_cast<std::int32_t>(std::max(2.0 * pairs, 2.0));
        record.runCurrent = motor.continuousCurrent;
        record.inductance = motorfields::Inductance(*magnet) / 0.001;
        record.resistance = motorfields::Resistance(*magnet);
        record.ke = magnet->backEmfConstant;
        record.kt = magnet->torqueConstant;
        record.keUnits = magnet->backEmfUnit;
        record.ktUnits = magnet->torqueUnit;
    } else if (!linear) {
        auto& record = RecordOfClass<db::ACInduction>(entry);
        // With dynamics of another kind only the pole count is filled, and the remaining induction
        // fields stay as they were.
        if (auto* induction = dynamic_cast<electrical::MotorInductionDynamics*>(&motor.GetDynamics())) {
            record.noLoadCurrent = motorfields::NoLoadCurrent(*induction) / kRootTwo;
            record.ratedCurrent = motorfields::RatedCurrent(*induction) / kRootTwo;
            record.baseFrequency = motorfields::BaseFrequency(*induction);
            record.power = induction->power;
            // The model keeps the rated speed times the pole pairs, as the induction pane edits it.
            record.ratedSpeed = motorfields::RatedElectricalSpeed(*induction) / pairs;
            record.ratedVoltage = motorfields::RatedVoltage(*induction);
            record.powerFactor = motorfields::PowerFactor(*induction);
            // The model holds a fraction and the record a percentage: 0.85 is stored as 85.
            record.efficiency = motorfields::Efficiency(*induction) * 100.0;
            record.statorInductance = motorfields::Inductance(*induction) * 1000.0;
            record.statorResistance = motorfields::Resistance(*induction);
        }
        record.poles = static_cast<std::int32_t>(std::max(2.0 * pairs, 2.0));
    } else if (motor.commutated != 1 && magnet != nullptr) {
        FillMagnetValues(RecordOfClass<db::VoiceCoil>(entry), motor, *magnet);
    }
    // Still null when no branch matched and the entry came without a motor record.
    if (entry.motorType == nullptr)
        return;
    db::MotorType& record = *entry.motorType;
    // The record states the absence of a brake, so the model's flag is turned round: a set flag is
    // stored as 0.
    record.noBrake = drive.GetStatus().eventActions.GetSwitchFlag() ? 0 : 1;
    record.brakeApplyDelay = drive.GetControl().brakeControl.applyDelay;
    record.brakeReleaseDelay = drive.GetControl().brakeControl.releaseDelay;
    record.maxSpeed = motor.maxSpeed;
    record.maxTemperature = motorfields::MaxTemperature(motor);
    const auto* temperature = motorfields::TemperatureUnit(motor);
    // Any unit other than Celsius, and a missing one too, is stored as "F". The temperature itself
    // is not converted.
    record.temperatureUnit = temperature != nullptr && *temperature == CatalogueUnit(U::DegreeCelsius) ? "C" : "F";
    record.peakCurrent = motor.peakCurrent;
}

void CurrentMotorExporter::FillFeedback(db::MotorEntry& entry)
{
    model::DriveModel& drive = *session_.GetDriveModel1();
    const model::Device_Feedback* device = MotorFeedback(drive);
    if (device == nullptr || entry.feedbackType == nullptr)
        return;
    // Polarity 1 means not inverted, the convention ApplyFeedback reads back. This is set before
    // the class of the record is looked at, so it applies to every feedback record.
    entry.feedbackType->inverted = device->GetFeedbackPolarity() == 1 ? 0 : 1;
    const bool linear = motorfields::IsLinear(drive.GetElectrical().GetMotor());
    if (auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(device)) {
        auto* record = dynamic_cast<db::IncrementalEncoder*>(entry.feedbackType.get());
        if (record == nullptr)
            return;
        // Halls count as present when the commutation slot is driven by a pole-phase source,
        // whatever the halls settings of the entry say.
        record->hasHalls =
            drive.GetControl().driveConfiguration.GetControlSource(kCommutationSlot).GetKind() == kPolePhaseKind;
        record->hasIndex = encoder->GetUseIndex();
        const auto* commutation =
            dynamic_cast<const electrical::IncrementalCommutation*>(drive.GetElectrical().GetCommutation());
        // Angle 1 of channel 2 is the index offset itself; ApplyFeedback sets angle 0 from it, so
        // only this one needs storing. Without incremental commutation the offset is 0.
        record->indexOffset =
            commutation != nullptr ? commutation->GetChannel(2)->GetAngle(1) * kDegreesPerRadian : 0.0;
        // Whole lines only (UnstorableValue); rounded so that a line count a division left a hair
        // below the whole number is not cut to the one below.
        record->resolution = static_cast<std::int32_t>(std::lround(device->GetResolution()));
        return;
    }
    const auto* absolute = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(device);
    if (absolute == nullptr)
        return;
    switch (device->GetInterfaceType()) {
        case model::FeedbackInterface::BissC:
            // The clamp keeps the shift inside a signed 32-bit value: a width of 12 gives 4096
            // turns, 0 gives 1, and anything above 30 gives the turns for 30.
            if (auto* record = dynamic_cast<db::BiSS_C*>(entry.feedbackType.get())) {
                // Every multi-turn bit doubles the turns the encoder counts.
                record->turns = std::int32_t{1} << std::clamp(absolute->GetMultiTurnDataWidth(), 0, 30);
                // The linear resolution is written for linear motors only; with a rotary motor the
                // record keeps the value it had.
                if (linear)
                    record->linearResolution = static_cast<std::int32_t>(device->GetResolution());
                FillBits(*record, *absolute, true);
                // The total adds the resolutions, not the data widths: 12 multi-turn and 20
                // single-turn bits give 32.
                record->totalBits = absolute->GetMultiTurnResolution() + absolute->GetSingleTurnResolution();
            }
            break;
        case model::FeedbackInterface::EnDat22:
            if (auto* record = dynamic_cast<db::EnDat2_2*>(entry.feedbackType.get())) {
                if (linear)
                    record->linearResolution = device->GetResolution();
                FillBits(*record, *absolute, true);
            }
            break;
        case model::FeedbackInterface::Tamagawa:
            if (auto* record = dynamic_cast<db::Tamagawa*>(entry.feedbackType.get())) {
                if (linear)
                    record->linearResolution = device->GetResolution();
                // Reserved bits are neither stored nor taken over for Tamagawa; ApplyFeedback
                // passes false as well.
                FillBits(*record, *absolute, false);
            }
            break;
        default: break;
    }
}

void CurrentMotorExporter::FillHalls(db::MotorEntry& entry)
{
    // An entry without halls settings is not given any here; BuildRecord alone creates them.
    if (entry.halls == nullptr)
        return;
    model::DriveModel& drive = *session_.GetDriveModel1();
    const electrical::Motor& motor = drive.GetElectrical().GetMotor();
    const model::Device_Feedback* device = MotorFeedback(drive);
    const bool magnet = dynamic_cast<const electrical::MotorMagnetDynamics*>(&motor.GetDynamics()) != nullptr;
    if (motor.commutated == 1 && magnet && device != nullptr &&
        device->GetSubtype() == model::Device_Feedback::kIncremental) {
        const auto& devices = drive.GetElectrical().GetDeviceSet();
        // The pole-phase device may sit at index 0 or 1, so the second is tried when the first is
        // empty.
        model::Device* halls = devices.GetDevice(ControlSource(kPolePhaseKind, 0), model::DriveModel::kDriveLevel);
        if (halls == nullptr)
            halls = devices.GetDevice(ControlSource(kPolePhaseKind, 1), model::DriveModel::kDriveLevel);
        const auto* phase = dynamic_cast<const electrical::PolePhaseCommutation*>(halls);
        // Without a pole-phase device the settings stay as they were, unlike the reset at the end
        // of the method.
        if (phase == nullptr)
            return;
        entry.halls->phaseAngle = phase->GetMethod();
        // The stored offset is overwritten only when the method is not the custom one and the
        // device can give an angle; otherwise the entry keeps its earlier offset.
        std::int32_t angle = 0;
        if (phase->GetMethod() != electrical::PolePhaseCommutation::kCustom && phase->GetCommutationAngle(angle))
            entry.halls->offset = angle;
        return;
    }
    // Reached when the motor is not a commutated magnet motor or its encoder is not incremental,
    // for example a brush motor. Hall settings have no use there, so they are removed from the
    // entry.
    entry.halls.reset();
}

// --- taking a motor over

bool MotorRecordApplier::IsCompatible(const db::MotorEntry& entry) const
{
    // The encoder in GetDriveModel0 decides, not the one in the working copy, which may hold
    // another class. A drive whose device has no record kind gives -1 and accepts no record at
    // all.
    const int expected = RecordKindOf(MotorFeedback(*session_.GetDriveModel0()));
    return expected >= 0 && entry.feedbackType != nullptr && entry.feedbackType->kind == expected;
}

// Returns the editor's message when the record's line count is not accepted, and an empty string
// otherwise. An incompatible record gives an empty string as well, since Apply refuses it by
// itself.
QString MotorRecordApplier::RefusedValue(const db::MotorEntry& entry)
{
    const auto* incremental = dynamic_cast<const db::IncrementalEncoder*>(entry.feedbackType.get());
    if (incremental == nullptr || !IsCompatible(entry))
        return {};
    EncoderEditor editor(session_, kMotorFeedbackSlot);
    if (!editor.initialize())
        return {};
    QString message;
    // The message is fetched only after a failed check, so the result stays empty for an accepted
    // value.
    if (!editor.CheckLines(incremental->resolution))
        editor.takeMessage(message);
    return message;
}

bool MotorRecordApplier::Apply(const std::string& manufacturer, const db::MotorEntry& entry)
{
    session_.GetDriveModel1()->GetElectrical().GetMotor().manufacturer = manufacturer;
    if (!IsCompatible(entry))
        return false;
    // The motor goes first because ApplyFeedback reads the linear flag and the position unit that
    // ApplyMotor sets. In the reverse order the encoder would be set up for the previous motor's
    // kind of motion.
    ApplyMotor(entry);
    ApplyFeedback(entry);
    return true;
}

void MotorRecordApplier::ApplyMotor(const db::MotorEntry& entry)
{
    if (entry.motorType == nullptr)
        return;
    model::DriveModel& drive = *session_.GetDriveModel1();
    electrical::Motor& motor = drive.GetElectrical().GetMotor();
    const db::MotorType& record = *entry.motorType;
    // The part common to all records treats the motor as brushless and commutated; the branches
    // below change the type or the commutated flag where their record class differs. A new record
    // class without a branch would therefore end up as a brushless motor.
    motor.SetMotorType(electrical::MotorType::Brushless);
    motor.linear = record.rotary == 0 ? 1 : 0;
    // One flag sets both the switch and its actions, so the two stay in step.
    const bool brake = record.noBrake == 0;
    drive.GetStatus().eventActions.SetSwitchFlag(brake);
    drive.GetStatus().eventActions.ResetActions(brake);
    drive.GetControl().brakeControl.SetApplyDelay(record.brakeApplyDelay);
    drive.GetControl().brakeControl.SetReleaseDelay(record.brakeReleaseDelay);
    motor.peakCurrent = record.peakCurrent;
    motorfields::MaxTemperature(motor) = record.maxTemperature;
    motorfields::SetTemperatureUnit(
        motor, CatalogueUnit(record.temperatureUnit == "C" ? U::DegreeCelsius : U::DegreeFahrenheit));
    motor.maxSpeed = record.maxSpeed;
    motor.commutated = 1;
    motor.model = entry.name;
    // Must follow the assignment of motor.linear above, or the unit would be chosen for the
    // previous motor.
    const bool linear = motorfields::IsLinear(motor);
    motorfields::PositionUnit(motor) = linear ? U::Millimetre : U::Revolution;

    if (const auto* induction = dynamic_cast<const db::ACInduction*>(&record)) {
        // The static_cast below relies on this call having given the motor induction dynamics.
        motor.SetMotorType(electrical::MotorType::ACInduction);
        auto& dynamics = static_cast<electrical::MotorInductionDynamics&>(motor.GetDynamics());
        motorfields::NoLoadCurrent(dynamics) = induction->noLoadCurrent * kRootTwo;
        motorfields::BaseFrequency(dynamics) = induction->baseFrequency;
        motorfields::RatedCurrent(dynamics) = induction->ratedCurrent * kRootTwo;
        dynamics.power = induction->power;
        // An odd pole count cannot be split into pairs, so the model keeps the pairs it has; 4
        // poles give 2 pairs.
        if (induction->poles % 2 == 0)
            motorfields::PolePairs(motor) = induction->poles / 2;
        // Uses the pole pairs settled just above, so it has to come after them: a rated speed of
        // 1750 with 2 pairs becomes 3500.
        motorfields::RatedElectricalSpeed(dynamics) = induction->ratedSpeed * motorfields::PolePairs(motor);
        motorfields::RatedVoltage(dynamics) = induction->ratedVoltage;
        motorfields::PowerFactor(dynamics) = induction->powerFactor;
        motorfields::Efficiency(dynamics) = induction->efficiency / 100.0;
        motorfields::Resistance(dynamics) = induction->statorResistance;
        motorfields::Inductance(dynamics) = induction->statorInductance / 1000.0;
    } else if (const auto* brushless = dynamic_cast<const db::PermanentMagnetBrushless*>(&record)) {
        // The floor of 2 prevents a division by zero and keeps at least one pole pair on a rotary
        // motor. A pitch of 32 gives 0.03125, 8 poles give 4 pairs, and 0 poles give 1 pair.
        motorfields::PolePairs(motor) =
            linear ? 1.0 / std::max(2, brushless->polePitch) : std::max(2, brushless->poles) / 2.0;
        motor.continuousCurrent = brushless->continuousCurrent;
        ApplyMagnetValues(*brushless, motor);
    } else if (const auto* brush = dynamic_cast<const db::PermanentMagnetBrush*>(&record)) {
        motor.SetMotorType(electrical::MotorType::Brushed);
        motor.continuousCurrent = brush->continuousCurrent;
        motor.commutated = 0;
        ApplyMagnetValues(*brush, motor);
    } else if (const auto* coil = dynamic_cast<const db::VoiceCoil*>(&record)) {
        // A voice coil keeps the brushless motor type set above and differs only in not being
        // commutated.
        motor.commutated = 0;
        ApplyMagnetValues(*coil, motor);
        motor.continuousCurrent = coil->continuousCurrent;
    } else if (const auto* stepper = dynamic_cast<const db::Stepper*>(&record)) {
        motor.SetMotorType(electrical::MotorType::Stepper);
        motorfields::PolePairs(motor) = std::max(2, stepper->poles) / 2.0;
        motor.continuousCurrent = stepper->runCurrent;
        ApplyMagnetValues(*stepper, motor);
    }
}

void MotorRecordApplier::ApplyFeedback(const db::MotorEntry& entry)
{
    // The encoder settings go into the working copy like the rest of the motor, so that Apply
    // stores them and discarding drops them.
    model::DriveModel& drive = *session_.GetDriveModel1();
    model::Device_Feedback* device = MotorFeedback(drive);
    if (entry.feedbackType == nullptr)
        return;
    // The working copy may hold another class of encoder than the drive (the form's feedback
    // choice changed and not applied): the drive's own encoder, of the record's class, is put in
    // its place first, so that the record's bit counts are taken rather than dropped.
    if (RecordKindOf(device) != entry.feedbackType->kind && UseDriveEncoder())
        device = MotorFeedback(drive);
    // After a successful UseDriveEncoder the pointer has been fetched again, since the slot may
    // then hold a different object. After a failed one the old device is used, and it takes bit
    // counts only if it is a digital absolute encoder.
    if (device == nullptr)
        return;
    const electrical::Motor& motor = drive.GetElectrical().GetMotor();
    // The device's unit has to follow the motor's position unit when a rotary motor replaces a
    // linear one or the reverse. Its sensors are deleted here only if the unit really changes.
    if (device->GetUnitId() != motorfields::PositionUnit(motor)) {
        device->SetUnitId(motorfields::PositionUnit(motor));
        device->DeleteSensors();
    }
    const db::FeedbackType& record = *entry.feedbackType;
    const bool linear = motorfields::IsLinear(motor);
    if (const auto* incremental = dynamic_cast<const db::IncrementalEncoder*>(&record)) {
        // The halls pointer may be null even when the record claims halls; ApplyHalls then treats
        // the motor as having none.
        ApplyHalls(incremental->hasHalls != 0, entry.halls.get());
        device->SetResolution(incremental->resolution);
        device->DeleteSensors();
        if (auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(device))
            encoder->SetUseIndex(incremental->hasIndex);
        if (auto* commutation =
                dynamic_cast<electrical::IncrementalCommutation*>(drive.GetElectrical().GetCommutation())) {
            electrical::CommutationChannel* index = commutation->GetChannel(2);
            index->SetEnabled(incremental->hasIndex != 0);
            const double offset = incremental->indexOffset / kDegreesPerRadian;
            // Angle 0 lies one radian before angle 1. An offset of 90 degrees is about 1.571,
            // giving angles of 0.571 and 1.571; an offset of 0 sets both to 0 instead of starting
            // at -1.
            index->SetAngle(0, incremental->indexOffset == 0.0 ? 0.0 : offset - 1.0);
            index->SetAngle(1, incremental->indexOffset == 0.0 ? 0.0 : offset);
        }
    } else if (auto* absolute = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(device)) {
        if (const auto* biss = dynamic_cast<const db::BiSS_C*>(&record)) {
            if (linear)
                absolute->SetResolution(biss->linearResolution);
            ApplyBits(*biss, *absolute, true);
        } else if (const auto* endat = dynamic_cast<const db::EnDat2_2*>(&record)) {
            if (linear)
                absolute->SetResolution(endat->linearResolution);
            ApplyBits(*endat, *absolute, true);
        } else if (const auto* tamagawa = dynamic_cast<const db::Tamagawa*>(&record)) {
            if (linear)
                absolute->SetResolution(tamagawa->linearResolution);
            ApplyBits(*tamagawa, *absolute, false);
        }
        // Only a linear motor had its resolution set directly above, so only then are the sensors
        // deleted.
        if (linear)
            absolute->DeleteSensors();
    }
    // Stands outside the branches because every feedback record carries the flag; it reverses the
    // mapping in FillFeedback.
    device->SetFeedbackPolarity(record.inverted == 0 ? 1 : 0);
}

// Selects the drive's own encoder in the working copy. False means the choice could not be made,
// and the caller goes on with the device already there.
bool MotorRecordApplier::UseDriveEncoder()
{
    auto* resources = motion::host::HostResources::Find(session_.GetDriveController());
    // Host resources and their configuration version may each be absent; the capability is then
    // null and nothing is changed.
    const auto* capability =
        resources != nullptr && resources->GetConfigVersion() != nullptr
            ? CapabilityForSlot(*resources->GetConfigVersion(), *session_.GetDriveModel0(), kMotorFeedbackSlot)
            : nullptr;
    if (capability == nullptr)
        return false;
    // Chosen as the form's feedback list chooses it.
    MotorEditor editor(session_);
    // The editor must be initialized before a parameter is set, which the short-circuit
    // guarantees.
    return editor.initialize() && editor.setEnumParam(MotorEditor::kCommutationFeedback, capability->GetId());
}

// Channel 1 of the commutation stands for the halls, as channel 2 does for the index. Without
// incremental commutation there is nothing to set.
void MotorRecordApplier::ApplyHalls(bool hasHalls, const db::HallsSettings* halls)
{
    model::DriveModel& drive = *session_.GetDriveModel1();
    auto* commutation = dynamic_cast<electrical::IncrementalCommutation*>(drive.GetElectrical().GetCommutation());
    if (commutation == nullptr)
        return;
    auto& configuration = drive.GetControl().driveConfiguration;
    if (hasHalls && halls != nullptr) {
        commutation->GetChannel(1)->SetEnabled(true);
        model::Device* device = nullptr;
        // The call also hands back the device through its second argument. The source is put into
        // the commutation slot only once that device proves to be a pole-phase one, so the slot is
        // not switched to a source whose method and angles cannot be set here.
        const ControlSource source = electrical::GetCommutationSource(drive, device);
        auto* phase = dynamic_cast<electrical::PolePhaseCommutation*>(device);
        if (phase == nullptr)
            return;
        configuration.SetControlSource(kCommutationSlot, source);
        // Methods 0 and 1 are taken as they are and any other number becomes 2, so a stray value
        // such as 5 in a record does not reach the device.
        phase->SetMethod(halls->phaseAngle == 0 || halls->phaseAngle == 1 ? halls->phaseAngle : 2);
        phase->ComputeHallAngles(halls->offset);
    } else {
        commutation->GetChannel(1)->SetEnabled(false);
        // FillFeedback tells halls by this slot's source, so it is cleared together with the
        // channel; a source left from the previous motor would be saved as halls this one does not
        // have.
        configuration.SetControlSource(kCommutationSlot, ControlSource::NoSource());
    }
}

}  // namespace jov::setup::qor
