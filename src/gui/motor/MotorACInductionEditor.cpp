#include "gui/motor/MotorACInductionEditor.h"
#include "gui/motor/SteppedValues.h"

#include "config/units/UnitIds.h"
#include "framework/IFormSession.h"
#include "gui/motor/MotorFields.h"
#include "gui/motor/MotorPMEditor.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/UnitCodes.h"

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace units = transfer::units;
namespace U = motion::drive::config::UnitIds;
using mfcext::mvc::TransferEditor;
using motion::drive::config::UnitExpression;

const double kSqrt2 = std::sqrt(2.0);
constexpr int kInductionObject = 131;
constexpr int kNone = TransferEditor::kNoObject;
constexpr int kNoClass = TransferEditor::kNoClass;
constexpr int kNoFlags = TransferEditor::kNoFlags;

// Ranges: class 1070/1071 rows through the motor transfer's value ranges, object 131 rows through
// the induction object's limits.
constexpr TransferEditor::ParamRow kInductionRows[] = {
    {kNoClass, kInductionObject, 1, kNoFlags},  // no-load current
    {kNoClass, kInductionObject, 0, kNoFlags},  // rated current
    {1070, kNone, 5, kNoFlags},                 // peak current
    {1070, kNone, 7, kNoFlags},                 // maximum speed
    {kNoClass, kInductionObject, 3, kNoFlags},  // rated speed
    {kNoClass, kNone, 2, kNoFlags},             // poles: the motor-feedback object
    {kNoClass, kInductionObject, 2, kNoFlags},  // base frequency
    {1071, kNone, 2, kNoFlags},                 // rated voltage
    {1070, kNone, 9, kNoFlags},                 // maximum temperature
    {1071, kNone, 0, kNoFlags},                 // power
    {kNoClass, kNone, 0xFFFF, kNoFlags},
    {kNoClass, kNone, 0xFFFF, kNoFlags},
    {kNoClass, kNone, 0xFFFF, kNoFlags},
    {kNoClass, kNone, 0xFFFF, kNoFlags},
    {kNoClass, kNone, 0xFFFF, kNoFlags},
    {kNoClass, kNone, 3, kNoFlags},  // stator resistance: the motor-feedback object
    {kNoClass, kNone, 4, kNoFlags},  // stator inductance: the motor-feedback object
    {1071, kNone, 3, kNoFlags},      // power factor
    {1071, kNone, 4, kNoFlags},      // efficiency
};

const std::array<const char*, MotorACInductionEditor::kParamCount> kInductionLabels{"No Load Current",
                                                                                    "Rated Current",
                                                                                    "Peak Current",
                                                                                    "Max Speed",
                                                                                    "Rated Speed",
                                                                                    "Motor Poles",
                                                                                    "Base Frequency",
                                                                                    "Rated Voltage",
                                                                                    "Max Temperature",
                                                                                    "Motor Power",
                                                                                    "Speed Type",
                                                                                    "Rated Speed Type",
                                                                                    "Motor Pole Pitch Type",
                                                                                    "Motor Temperature Type",
                                                                                    "Motor Power Type",
                                                                                    "Stator Resistance",
                                                                                    "Inductance",
                                                                                    "Power Factor",
                                                                                    "Efficiency"};

// The drive keeps a rotary motor's rated speed in revolutions a minute (its range is the base
// frequency's synchronous speed), whatever unit the maximum speed is given in.
constexpr const char* kRatedSpeedUnitText = "rpm";

bool UsesFeedbackObject(int id)
{
    return id == MotorACInductionEditor::kPoles || id == MotorACInductionEditor::kStatorResistance ||
           id == MotorACInductionEditor::kStatorInductance;
}

}  // namespace

MotorACInductionEditor::MotorACInductionEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    SetParamTable(kInductionRows, static_cast<int>(std::size(kInductionRows)));
}

int MotorACInductionEditor::GetTransferIndex(int)
{
    return transfer::kMotorGroup;
}

bool MotorACInductionEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(transfer::kMotorGroup);
    motor_ = &GetModel1()->GetElectrical().GetMotor();
    return true;
}

void MotorACInductionEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kMotorGroup);
}

electrical::MotorInductionDynamics* MotorACInductionEditor::Induction() const
{
    return motor_ != nullptr ? dynamic_cast<electrical::MotorInductionDynamics*>(&motor_->GetDynamics()) : nullptr;
}

bool MotorACInductionEditor::Linear() const
{
    return motor_ != nullptr && motorfields::IsLinear(*motor_);
}

int MotorACInductionEditor::GetParamObjectId(int id)
{
    if (UsesFeedbackObject(id)) {
        const int object = transfer::MotorDataObject(GetDriveController(), 1);
        return object == transfer::kNoFeedbackObject ? kNoObject : object;
    }
    return TransferEditor::GetParamObjectId(id);
}

double MotorACInductionEditor::ShownStep(int id)
{
    if (id != kStatorResistance && id != kStatorInductance)
        return 0.0;
    const int object = GetParamObjectId(id);
    if (object == kNoObject)
        return 0.0;
    return KeptStep(GetTransferSet(), GetTransferIndex(id), object, GetParamFieldId(id));
}

bool MotorACInductionEditor::getLabel(int id, QString& text)
{
    if (id < 0 || id >= kParamCount)
        return false;
    text = QString::fromLatin1(kInductionLabels[static_cast<std::size_t>(id)]);
    return true;
}

bool MotorACInductionEditor::getUnits(int id, QString& text)
{
    switch (id) {
        case kNoLoadCurrent:
        case kRatedCurrent: text = QStringLiteral("Arms"); return true;
        case kPeakCurrent: text = QStringLiteral("Adc"); return true;
        case kRatedSpeed:
            if (Linear())
                return false;
            text = QString::fromLatin1(kRatedSpeedUnitText);
            return true;
        case kBaseFrequency: text = QStringLiteral("Hz"); return true;
        case kRatedVoltage: text = QStringLiteral("Vrms"); return true;
        case kStatorResistance: text = QStringLiteral("Ohm"); return true;
        case kStatorInductance: text = QStringLiteral("mH"); return true;
        case kEfficiency: text = QStringLiteral("%"); return true;
        default: return false;
    }
}

bool MotorACInductionEditor::getDoubleParam(int id, double& value)
{
    auto* induction = Induction();
    if (induction == nullptr)
        return false;
    const double pairs = motorfields::PolePairs(*motor_);
    switch (id) {
        case kNoLoadCurrent: value = motorfields::NoLoadCurrent(*induction) / kSqrt2; return true;
        case kRatedCurrent: value = motorfields::RatedCurrent(*induction) / kSqrt2; return true;
        case kPeakCurrent: value = motor_->peakCurrent; return true;
        case kMaxSpeed: value = motor_->maxSpeed; return true;
        case kRatedSpeed: value = motorfields::RatedElectricalSpeed(*induction) / pairs; return true;
        case kPoles: value = Linear() ? ShownPolePitch(*motor_) : std::max(2.0, 2.0 * pairs); return true;
        case kBaseFrequency: value = motorfields::BaseFrequency(*induction); return true;
        case kRatedVoltage: value = motorfields::RatedVoltage(*induction); return true;
        case kMaxTemperature: value = motorfields::MaxTemperature(*motor_); return true;
        case kPower: value = induction->power; return true;
        case kStatorResistance: value = motorfields::Resistance(*induction); return true;
        case kStatorInductance: value = motorfields::Inductance(*induction) * 1000.0; return true;
        case kPowerFactor: value = motorfields::PowerFactor(*induction); return true;
        case kEfficiency: value = motorfields::Efficiency(*induction) * 100.0; return true;
        default: return false;
    }
}

bool MotorACInductionEditor::acceptDoubleParam(int id, double value)
{
    if (id < 0 || id >= kParamCount || (id >= kSpeedUnit && id <= kPowerUnit))
        return false;
    if (!validateDoubleRange(id, value)) {
        // The rated speed's range comes from the base frequency and the poles: the balloon says so.
        if (id == kRatedSpeed) {
            QString range;
            takeMessage(range);
            setMessage(RatedSpeedRule() + QLatin1Char('\n') + range);
        }
        return false;
    }
    if (id == kMaxSpeed && !CheckAboveZero(value, kInductionLabels[kMaxSpeed], *this))
        return false;
    auto* induction = Induction();
    if (induction == nullptr)
        return false;
    switch (id) {
        case kNoLoadCurrent: motorfields::NoLoadCurrent(*induction) = value * kSqrt2; return true;
        case kRatedCurrent: motorfields::RatedCurrent(*induction) = value * kSqrt2; return true;
        case kPeakCurrent:
            if (motorfields::RatedCurrent(*induction) > value)
                motorfields::RatedCurrent(*induction) = value;
            motor_->peakCurrent = value;
            return true;
        case kMaxSpeed: motor_->maxSpeed = value; return true;
        case kRatedSpeed:
            motorfields::RatedElectricalSpeed(*induction) = value * motorfields::PolePairs(*motor_);
            return true;
        case kPoles:
            // A linear motor's pitch is stored the way it is read back.
            return Linear() ? StorePolePitch(*motor_, value, *this) : StoreEvenPoleCount(*motor_, value, *this);
        case kBaseFrequency: motorfields::BaseFrequency(*induction) = value; return true;
        case kRatedVoltage: motorfields::RatedVoltage(*induction) = value; return true;
        case kMaxTemperature: motorfields::MaxTemperature(*motor_) = value; return true;
        case kPower: induction->power = value; return true;
        case kStatorResistance: motorfields::Resistance(*induction) = value; return true;
        case kStatorInductance: motorfields::Inductance(*induction) = value / 1000.0; return true;
        case kPowerFactor: motorfields::PowerFactor(*induction) = value; return true;
        case kEfficiency: motorfields::Efficiency(*induction) = value / 100.0; return true;
        default: return false;
    }
}

bool MotorACInductionEditor::getEnumEntries(int id, EnumEntries& entries)
{
    const bool linear = Linear();
    switch (id) {
        case kRatedSpeedUnit:
            if (!linear) {
                entries.push_back({0, QString::fromLatin1(kRatedSpeedUnitText)});
                return true;
            }
            [[fallthrough]];
        case kSpeedUnit:
            for (int i = 0; i < SpeedUnitCount(linear); ++i)
                entries.push_back({i, QString::fromLatin1(SpeedUnitText(linear, i))});
            return true;
        case kPolePitchUnit:
            entries.push_back({0, QStringLiteral("in/e.c")});
            entries.push_back({1, QStringLiteral("mm/e.c")});
            return true;
        case kTemperatureUnit:
            entries.push_back({0, QStringLiteral("\u00b0C")});
            entries.push_back({1, QStringLiteral("\u00b0F")});
            return true;
        case kPowerUnit:
            entries.push_back({0, QStringLiteral("hp")});
            entries.push_back({1, QStringLiteral("W")});
            return true;
        default: return false;
    }
}

bool MotorACInductionEditor::getEnumParam(int id, int& value)
{
    if (motor_ == nullptr)
        return false;
    switch (id) {
        case kRatedSpeedUnit:
            if (!Linear()) {
                value = 0;
                return true;
            }
            [[fallthrough]];
        case kSpeedUnit: {
            const int entry = SpeedUnitEntry(*motor_);
            if (entry < 0)
                return false;
            value = entry;
            return true;
        }
        case kPolePitchUnit: value = motorfields::PositionUnit(*motor_) == U::Inch ? 0 : 1; return true;
        case kTemperatureUnit: {
            const UnitExpression* unit = motorfields::TemperatureUnit(*motor_);
            value = unit != nullptr && *unit == units::CatalogueUnit(U::DegreeCelsius) ? 0 : 1;
            return true;
        }
        case kPowerUnit: {
            auto* induction = Induction();
            value = induction != nullptr && induction->powerUnit == "hp" ? 0 : 1;
            return true;
        }
        default: return false;
    }
}

bool MotorACInductionEditor::acceptEnumParam(int id, int value)
{
    if (motor_ == nullptr)
        return false;
    switch (id) {
        case kRatedSpeedUnit:
            if (!Linear())
                return value == 0;
            [[fallthrough]];
        case kSpeedUnit: {
            UnitExpression unit;
            if (!SpeedUnitOf(Linear(), value, unit))
                return false;
            motorfields::SetSpeedUnit(*motor_, unit);
            return true;
        }
        case kPolePitchUnit: motorfields::PositionUnit(*motor_) = value == 0 ? U::Inch : U::Millimetre; return true;
        case kTemperatureUnit:
            motorfields::SetTemperatureUnit(*motor_,
                                            units::CatalogueUnit(value == 0 ? U::DegreeCelsius : U::DegreeFahrenheit));
            return true;
        case kPowerUnit:
            if (auto* induction = Induction())
                induction->powerUnit = value == 0 ? "hp" : "W";
            return true;
        default: return false;
    }
}

bool MotorACInductionEditor::isValid()
{
    double ratedSpeed = 0.0;
    if (getDoubleParam(kRatedSpeed, ratedSpeed) && !validateDoubleRange(kRatedSpeed, ratedSpeed)) {
        // The range says what the rule gives: the base frequency's synchronous speed is the most.
        QString range;
        takeMessage(range);
        setMessage(QStringLiteral("Could not save due to inconsistencies between the following parameters: rated "
                                  "speed, base frequency, and motor poles.\n%1\n%2")
                       .arg(RatedSpeedRule(), range));
        return false;
    }
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kMotorGroup);
}

QString MotorACInductionEditor::RatedSpeedRule()
{
    double frequency = 0.0;
    double poles = 0.0;
    getDoubleParam(kBaseFrequency, frequency);
    getDoubleParam(kPoles, poles);
    return QStringLiteral("The rated speed may not exceed the synchronous speed, base frequency \u00d7 120 / motor "
                          "poles (%1 Hz, %2 poles).")
        .arg(QString::number(frequency), QString::number(poles));
}

void MotorACInductionEditor::ResetInductionData()
{
    auto* induction = Induction();
    if (induction == nullptr)
        return;
    motorfields::RatedVoltage(*induction) = 0.0;
    motorfields::BaseFrequency(*induction) = 0.0;
    induction->power = 0.0;
    motorfields::Resistance(*induction) = 0.0;
    motorfields::Inductance(*induction) = 0.0;
    motorfields::PowerFactor(*induction) = 0.0;
    motorfields::Efficiency(*induction) = 0.0;
    motorfields::RatedCurrent(*induction) = 0.0;
    motorfields::RatedElectricalSpeed(*induction) = 0.0;
    motorfields::MaxTemperature(*motor_) = 0.0;
}

}  // namespace jov::setup::qor
