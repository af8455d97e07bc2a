/*
 * Converts a permanent-magnet motor's ratings between the drive model and what a pane shows, and
 * stores them in the drive. Once initialize has fetched the motor, reads and edits go straight to
 * the model through motor_, and apply sends the motor group, plus the feedback group for a linear
 * motor. A value and its unit choice share one id: the double methods handle the number, the enum
 * methods the unit. The selected Kt unit is held as a table index set by the enum methods, so
 * getEnumParam has to run for Kt before a Kt value is converted.
 */
#include "gui/motor/MotorPMEditor.h"

#include "app/session/FormTransaction.h"
#include "config/units/UnitIds.h"
#include "framework/IFormSession.h"
#include "gui/motor/MotorFields.h"
#include "gui/motor/SteppedValues.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/UnitCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <sstream>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;
namespace transfer = motion::drive::transfer;
namespace units = transfer::units;
namespace U = motion::drive::config::UnitIds;
using mfcext::mvc::TransferEditor;
using motion::drive::config::UnitExpression;

using motorfields::kMillimetresPerInch;
// The pane shows millihenries and the model keeps henries: 2.5 typed is stored as 0.0025 and
// divided by this factor again when read.
constexpr double kHenriesPerMillihenry = 0.001;

// Value ids the motor transfer ranges (class ids of its GetRange): 1070 motor, 1072 constants.
constexpr TransferEditor::ParamRow kPMRows[] = {
    {1070, TransferEditor::kNoObject, 5, TransferEditor::kNoFlags},
    {1070, TransferEditor::kNoObject, 6, TransferEditor::kNoFlags},
    {1070, TransferEditor::kNoObject, 7, TransferEditor::kNoFlags},
    {TransferEditor::kNoClass, TransferEditor::kNoObject, 2, TransferEditor::kNoFlags},
    {TransferEditor::kNoClass, TransferEditor::kNoObject, 3, TransferEditor::kNoFlags},
    {TransferEditor::kNoClass, TransferEditor::kNoObject, 4, TransferEditor::kNoFlags},
    {1072, TransferEditor::kNoObject, 0, TransferEditor::kNoFlags},
    {1072, TransferEditor::kNoObject, 2, TransferEditor::kNoFlags},
    {1070, TransferEditor::kNoObject, 9, TransferEditor::kNoFlags},
};

// Indexed by Param id, so the order has to follow the enum and the last label has to be that of
// kMaxTemperature (8).
const std::array<const char*, 9> kPMLabels{"Peak Current",    "Continuous Current", "Max Speed",
                                           "Number of poles", "Motor Resistance",   "Motor Inductance",
                                           "Motor Ke",        "Motor Kt",           "Max Temp"};

// A speed unit as a distance unit and a time unit; SpeedUnitOf divides the first by the second, so
// rpm is a revolution over a minute.
struct SpeedUnitRow {
    const char* text;
    std::int32_t distance;
    std::int32_t time;
};
// The position of a row is the entry number in the unit list, so reordering rows changes what a
// selected index means: 2 is rpm here but ft/s in the linear table.
constexpr std::array<SpeedUnitRow, 4> kRotarySpeedUnits{{{"cnt/s", U::Count, U::Second},
                                                         {"rad/s", U::Radian, U::Second},
                                                         {"rpm", U::Revolution, U::Minute},
                                                         {"rps", U::Revolution, U::Second}}};
constexpr std::array<SpeedUnitRow, 6> kLinearSpeedUnits{{{"cm/s", U::Centimetre, U::Second},
                                                         {"cnt/s", U::Count, U::Second},
                                                         {"ft/s", U::Foot, U::Second},
                                                         {"in/s", U::Inch, U::Second},
                                                         {"m/s", U::Metre, U::Second},
                                                         {"mm/s", U::Millimetre, U::Second}}};

// The model stores these texts as backEmfUnit and they are matched exactly, so a changed spelling
// would make units already stored fall back to the default in getEnumParam.
const std::array<const char*, 2> kRotaryKeUnits{"V/Krpm", "V/rad/sec"};
const std::array<const char*, 2> kLinearKeUnits{"V/in/s", "V/m/s"};
// One Kt unit: the text is what the model stores as torqueUnit, while force and length yield the
// factor to base units.
struct KtUnitRow {
    const char* text;
    std::int32_t force;   // force, or the force of a torque
    std::int32_t length;  // length of a torque; 0 for a force
};
constexpr std::array<KtUnitRow, 4> kRotaryKtUnits{{{"N-m/A", U::Newton, U::Metre},
                                                   {"lb-in/A", U::Pound, U::Inch},
                                                   {"oz-in/A", U::Ounce, U::Inch},
                                                   {"lb-ft/A", U::Pound, U::Foot}}};
constexpr std::array<KtUnitRow, 3> kLinearKtUnits{
    {{"N/A", U::Newton, 0}, {"Lb/A", U::Pound, 0}, {"Oz/A", U::Ounce, 0}}};
// Entry 0 has to stay Celsius and entry 1 Fahrenheit, because getEnumParam and acceptEnumParam use
// these numbers without looking at the table.
const std::array<const char*, 2> kTemperatureUnits{"\u00b0C", "\u00b0F"};

// Compares whole texts, case included, and gives the first match; -1 leaves the choice of a
// default to the caller.
template <class Table>
int FindText(const Table& table, const std::string& text)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (text == table[i])
            return static_cast<int>(i);
    }
    return -1;
}

// Numbers the entries by table position and appends them to what the list already holds. The texts
// are read as UTF-8 because the degree sign of the temperature units lies outside ASCII.
template <class Table>
void AddEntries(const Table& table, mfcext::mvc::JOVDataEditor::EnumEntries& entries)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        entries.push_back({static_cast<int>(i), QString::fromUtf8(table[i])});
}

}  // namespace

int SpeedUnitCount(bool linear)
{
    return static_cast<int>(linear ? kLinearSpeedUnits.size() : kRotarySpeedUnits.size());
}

const char* SpeedUnitText(bool linear, int entry)
{
    // Tested before the cast to size_t, which would turn a negative entry into a huge index.
    if (entry < 0 || entry >= SpeedUnitCount(linear))
        return nullptr;
    return linear ? kLinearSpeedUnits[static_cast<std::size_t>(entry)].text
                  : kRotarySpeedUnits[static_cast<std::size_t>(entry)].text;
}

// Leaves unit untouched when the entry is out of range. SpeedUnitEntry also relies on the false
// result to find the end of the table.
bool SpeedUnitOf(bool linear, int entry, UnitExpression& unit)
{
    if (entry < 0 || entry >= SpeedUnitCount(linear))
        return false;
    const SpeedUnitRow& row = linear ? kLinearSpeedUnits[static_cast<std::size_t>(entry)]
                                     : kRotarySpeedUnits[static_cast<std::size_t>(entry)];
    unit = units::CatalogueUnit(row.distance).Divide(units::CatalogueUnit(row.time));
    return true;
}

// Rebuilds each unit of the table for the motor's own type and compares it with the one in the
// model. A motor without a speed unit gives -1, and so does a unit from the other table, such as
// m/s on a rotary motor.
int SpeedUnitEntry(const electrical::Motor& motor)
{
    const UnitExpression* present = motorfields::SpeedUnit(motor);
    if (present == nullptr)
        return -1;
    const bool linear = motorfields::IsLinear(motor);
    UnitExpression unit;
    // The loop has no bound of its own: it ends when SpeedUnitOf refuses the first index past the
    // table, 4 for a rotary motor and 6 for a linear one.
    for (int i = 0; SpeedUnitOf(linear, i, unit); ++i) {
        if (unit == *present)
            return i;
    }
    return -1;
}

MotorPMEditor::MotorPMEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    // The row count is taken from the table itself, so a row can be added without a second number
    // to maintain.
    SetParamTable(kPMRows, static_cast<int>(std::size(kPMRows)));
}

// For a linear motor the pole-pairs field holds electrical cycles per millimetre, so its
// reciprocal is the pitch: 0.03125 gives 32 mm. With inches as the position unit the millimetres
// are converted, so a pitch of 25.4 mm shows as 1.
double ShownPolePitch(const electrical::Motor& motor)
{
    const double pitch = 1.0 / motorfields::PolePairs(motor);
    return motorfields::PositionUnit(motor) == U::Inch ? pitch / kMillimetresPerInch : pitch;
}

// The inverse of ShownPolePitch. The value is brought to millimetres first, so the limits hold in
// either unit: 1 in becomes 25.4 mm and passes, while 0.01 in becomes 0.254 mm and is refused with
// the motor unchanged.
bool StorePolePitch(electrical::Motor& motor, double value, mfcext::mvc::JOVDataEditor& editor)
{
    const double pitch = motorfields::PositionUnit(motor) == U::Inch ? value * kMillimetresPerInch : value;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too. The limits themselves do not pass, and the lower one keeps the reciprocal below finite.
    if (!(pitch > MotorPMEditor::kMinPolePitch && pitch < MotorPMEditor::kMaxPolePitch)) {
        std::ostringstream text;
        text << "Motor PolePitch must be greater than " << MotorPMEditor::kMinPolePitch << " mm/EC and smaller than "
             << MotorPMEditor::kMaxPolePitch;
        editor.setMessage(QString::fromStdString(text.str()));
        return false;
    }
    motorfields::PolePairs(motor) = 1.0 / pitch;
    return true;
}

// The model keeps pole pairs: 8 poles are stored as 4, while 5 leaves a remainder of 1 and is
// refused with the stored count unchanged.
bool StoreEvenPoleCount(electrical::Motor& motor, double value, mfcext::mvc::JOVDataEditor& editor)
{
    // The tolerance absorbs rounding just above an even number: 4.000001 passes, 4.1 does not.
    if (std::fabs(std::fmod(value, 2.0)) > 1e-5) {
        editor.setMessage(QStringLiteral("Motor Poles must be an even number."));
        return false;
    }
    motorfields::PolePairs(motor) = value * 0.5;
    return true;
}

// A NaN is refused as well, since it does not compare greater than zero.
bool CheckAboveZero(double value, const char* label, mfcext::mvc::JOVDataEditor& editor)
{
    if (value > 0.0)
        return true;
    editor.setMessage(QStringLiteral("%1 must be greater than 0.").arg(QLatin1String(label)));
    return false;
}

// The id is ignored because the parameters of this editor share one transfer group.
int MotorPMEditor::GetTransferIndex(int)
{
    return transfer::kMotorGroup;
}

// Has to succeed before the parameter methods can work, since they return early while motor_ is
// null. It is run again when the motor in the model changes, because motor_ points into the model
// and is set nowhere else.
bool MotorPMEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    // The motor group's store writes the commutation word of the commutation the model holds.
    GetTransferSet()->EnsureTransfer(transfer::kCommutationGroup);
    GetTransferSet()->EnsureTransfer(transfer::kMotorGroup);
    motor_ = &GetModel1()->GetElectrical().GetMotor();
    return true;
}

// Null when there is no motor or when its dynamics are of another type, so callers test the
// result. The cast is repeated on each call rather than cached, and thus follows the dynamics the
// motor holds at that moment.
electrical::MotorMagnetDynamics* MotorPMEditor::Magnet() const
{
    return motor_ != nullptr ? dynamic_cast<electrical::MotorMagnetDynamics*>(&motor_->GetDynamics()) : nullptr;
}

// Without a motor the answer is rotary, so labels and unit tables are the rotary ones until
// initialize has run.
bool MotorPMEditor::Linear() const
{
    return motor_ != nullptr && motorfields::IsLinear(*motor_);
}

int MotorPMEditor::FeedbackObject() const
{
    return transfer::MotorDataObject(GetDriveController(), 1);
}

// Three overrides work as a set for poles, resistance and inductance: no class here, the feedback
// object in GetParamObjectId and the field in GetParamFieldId. A parameter that joins or leaves
// the set has to change in all three.
int MotorPMEditor::GetParamClassId(int id)
{
    if (id == kPoles || id == kResistance || id == kInductance)
        return kNoClass;
    return TransferEditor::GetParamClassId(id);
}

// The object depends on the feedback of the motor, so it is looked up per call instead of being
// held in the fixed table. The transfer layer's "none" value is translated to kNoObject, which is
// what ShownStep tests for.
int MotorPMEditor::GetParamObjectId(int id)
{
    if (id == kPoles || id == kResistance || id == kInductance) {
        const int object = FeedbackObject();
        return object == transfer::kNoFeedbackObject ? kNoObject : object;
    }
    return TransferEditor::GetParamObjectId(id);
}

int MotorPMEditor::GetParamFieldId(int id)
{
    switch (id) {
        case kPoles: return 2;
        case kResistance: return 3;
        case kInductance: return 4;
        default: return TransferEditor::GetParamFieldId(id);
    }
}

// Edits are already in the model when this runs, so it copies no values and just runs one
// transaction over the groups. Without a session or a motor it returns false before anything is
// sent.
bool MotorPMEditor::apply()
{
    mfcext::mvc::IFormSession* session = GetSession();
    if (session == nullptr || motor_ == nullptr)
        return false;
    const bool linear = Linear();
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.steps.push_back({Step::Kind::Write, transfer::kMotorGroup, false, false, true});
    if (linear)
        plan.steps.push_back({Step::Kind::Write, transfer::kFeedbackGroup, false, false, true});
    // Both lists are emptied so that the plan carries nothing beyond the write steps added above.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const auto outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    // A transaction that did not run at all is reported like a failed motor group, even though no
    // single group is marked as failed.
    if (outcome.Failed(transfer::kMotorGroup) || !outcome.ran) {
        setMessage(QStringLiteral("Failed to store Motor properties."));
        return false;
    }
    // Reached when the motor group was stored, so this message tells the user that the feedback
    // part is what failed.
    if (outcome.Failed(transfer::kFeedbackGroup)) {
        setMessage(QStringLiteral("Failed to store linear Motor."));
        return false;
    }
    return true;
}

void MotorPMEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kMotorGroup);
}

bool MotorPMEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kMotorGroup);
}

bool MotorPMEditor::getLabel(int id, QString& text)
{
    if (id < 0 || id > kMaxTemperature)
        return false;
    // One id serves two quantities, so its label follows the motor type; the table's own text is
    // the rotary one.
    text = id == kPoles && Linear() ? QStringLiteral("Pole Pitch")
                                    : QString::fromLatin1(kPMLabels[static_cast<std::size_t>(id)]);
    return true;
}

// Multiplying a shown Kt by this factor gives the stored value, dividing does the reverse. The
// index comes from the enum methods and starts at 0, which is N-m/A or N/A; an index outside the
// table gives 0.
double MotorPMEditor::GetKtUnitFactor() const
{
    const bool linear = Linear();
    const int index = linear ? ktLinearUnit_ : ktRotaryUnit_;
    if (index < 0 || index >= static_cast<int>(linear ? kLinearKtUnits.size() : kRotaryKtUnits.size()))
        return 0.0;
    const KtUnitRow& row =
        linear ? kLinearKtUnits[static_cast<std::size_t>(index)] : kRotaryKtUnits[static_cast<std::size_t>(index)];
    UnitExpression unit = units::CatalogueUnit(row.force);
    // A length of 0 marks a plain force. For lb-in/A the pound is multiplied by the inch, about
    // 4.448 N times 0.0254 m, so the factor is about 0.113.
    if (row.length != 0)
        unit = unit.Multiply(units::CatalogueUnit(row.length));
    return unit.ToBase(1.0);
}

// Writes into the model directly, past the range checks of acceptDoubleParam. The Kt default is
// therefore 2.0 in base units, whatever unit is selected. Without magnet data the temperature is
// the one value set.
void MotorPMEditor::SetDefaults()
{
    if (motor_ == nullptr)
        return;
    motorfields::MaxTemperature(*motor_) = 100.0;
    if (auto* magnet = Magnet()) {
        motorfields::Resistance(*magnet) = 1.0;
        motorfields::Inductance(*magnet) = 1.0;
        magnet->backEmfConstant = 40.0;
        magnet->torqueConstant = 2.0;
    }
}

// For resistance, inductance, Ke and Kt the result is true even without magnet data, and value
// then keeps what the caller put in it, so callers should initialise it. An unknown id sets 0 and
// returns false.
bool MotorPMEditor::getDoubleParam(int id, double& value)
{
    if (motor_ == nullptr)
        return false;
    auto* magnet = Magnet();
    switch (id) {
        case kPeakCurrent: value = motor_->peakCurrent; return true;
        case kContinuousCurrent: value = motor_->continuousCurrent; return true;
        case kMaxSpeed: value = motor_->maxSpeed; return true;
        case kMaxTemperature: value = motorfields::MaxTemperature(*motor_); return true;
        case kPoles:
            // A rotary motor shows at least 2 poles: 4 stored pairs give 8, while 0 pairs show as
            // 2 instead of 0.
            value = Linear() ? ShownPolePitch(*motor_) : std::max(2.0, 2.0 * motorfields::PolePairs(*motor_));
            return true;
        case kResistance:
            if (magnet != nullptr)
                value = motorfields::Resistance(*magnet);
            return true;
        case kInductance:
            if (magnet != nullptr)
                value = motorfields::Inductance(*magnet) / kHenriesPerMillihenry;
            return true;
        case kKe:
            if (magnet != nullptr)
                value = magnet->backEmfConstant;
            return true;
        case kKt:
            // The division undoes the unit factor: a stored 0.113 N-m/A shows as about 1 when
            // lb-in/A is selected.
            if (magnet != nullptr)
                value = magnet->torqueConstant / GetKtUnitFactor();
            return true;
        default: value = 0.0; return false;
    }
}

// Just resistance and inductance are looked up, through the feedback object that GetParamObjectId
// finds; a motor without such an object gives 0, as do the other parameters.
double MotorPMEditor::ShownStep(int id)
{
    if (id != kResistance && id != kInductance)
        return 0.0;
    const int object = GetParamObjectId(id);
    if (object == kNoObject)
        return 0.0;
    return KeptStep(GetTransferSet(), GetTransferIndex(id), object, GetParamFieldId(id));
}

// Takes the value in the unit shown and tests it in order: known id, transfer range, then above
// zero for speed and Kt. The model is written after these pass; poles and pole pitch have a
// further check in their store functions.
bool MotorPMEditor::acceptDoubleParam(int id, double value)
{
    if (motor_ == nullptr || id < 0 || id > kMaxTemperature)
        return false;
    if (!validateDoubleRange(id, value))
        return false;
    if ((id == kMaxSpeed || id == kKt) && !CheckAboveZero(value, kPMLabels[static_cast<std::size_t>(id)], *this))
        return false;
    auto* magnet = Magnet();
    switch (id) {
        case kPeakCurrent:
            // A peak below the continuous current pulls the latter down with it: with 5 A
            // continuous, a new peak of 3 A makes both 3 A. The pane has to show both fields again
            // afterwards.
            if (motor_->continuousCurrent > value)
                motor_->continuousCurrent = value;
            motor_->peakCurrent = value;
            return true;
        case kContinuousCurrent: motor_->continuousCurrent = value; return true;
        case kMaxSpeed: motor_->maxSpeed = value; return true;
        case kMaxTemperature: motorfields::MaxTemperature(*motor_) = value; return true;
        case kPoles: {
            if (!Linear())
                return StoreEvenPoleCount(*motor_, value, *this);
            return StorePolePitch(*motor_, value, *this);
        }
        case kResistance:
            if (magnet != nullptr)
                motorfields::Resistance(*magnet) = value;
            return true;
        case kInductance:
            if (magnet != nullptr)
                motorfields::Inductance(*magnet) = value * kHenriesPerMillihenry;
            return true;
        case kKe:
            if (magnet != nullptr)
                magnet->backEmfConstant = value;
            return true;
        case kKt:
            if (magnet != nullptr)
                magnet->torqueConstant = GetKtUnitFactor() * value;
            return true;
        default: return false;
    }
}

// The lists depend on the motor type, so they have to be filled again when the motor turns linear
// or rotary. For rotary poles the list stays empty although the result is true, and the pane
// disables a list without entries.
bool MotorPMEditor::getEnumEntries(int id, EnumEntries& entries)
{
    const bool linear = Linear();
    switch (id) {
        case kMaxSpeed:
            for (int i = 0; i < SpeedUnitCount(linear); ++i)
                entries.push_back({i, QString::fromLatin1(SpeedUnitText(linear, i))});
            return true;
        case kPoles:
            if (linear) {
                entries.push_back({0, QStringLiteral("in/e.c")});
                entries.push_back({1, QStringLiteral("mm/e.c")});
            }
            return true;
        case kKe: linear ? AddEntries(kLinearKeUnits, entries) : AddEntries(kRotaryKeUnits, entries); return true;
        case kKt:
            for (std::size_t i = 0; i < (linear ? kLinearKtUnits.size() : kRotaryKtUnits.size()); ++i)
                entries.push_back({static_cast<int>(i),
                                   QString::fromLatin1(linear ? kLinearKtUnits[i].text : kRotaryKtUnits[i].text)});
            return true;
        case kMaxTemperature: AddEntries(kTemperatureUnits, entries); return true;
        default: return false;
    }
}

// More than a read for Ke and Kt: a unit text not in the table is replaced in the model by a
// default, and for Kt the entry found is recorded as the index that GetKtUnitFactor uses.
bool MotorPMEditor::getEnumParam(int id, int& value)
{
    if (motor_ == nullptr)
        return false;
    const bool linear = Linear();
    switch (id) {
        case kMaxSpeed: {
            const int entry = SpeedUnitEntry(*motor_);
            if (entry < 0)
                return false;
            value = entry;
            return true;
        }
        case kPoles: value = motorfields::PositionUnit(*motor_) == U::Inch ? 0 : 1; return true;
        case kKe: {
            auto* magnet = Magnet();
            if (magnet == nullptr)
                return false;
            const int found =
                linear ? FindText(kLinearKeUnits, magnet->backEmfUnit) : FindText(kRotaryKeUnits, magnet->backEmfUnit);
            // The default differs by type: V/m/s, entry 1, for a linear motor and V/Krpm, entry 0,
            // for a rotary one. The model text is set to match, so list and model agree.
            value = found >= 0 ? found : (linear ? 1 : 0);
            if (found < 0)
                magnet->backEmfUnit = linear ? kLinearKeUnits[1] : kRotaryKeUnits[0];
            return true;
        }
        case kKt: {
            auto* magnet = Magnet();
            if (magnet == nullptr)
                return false;
            int found = -1;
            // The two arrays differ in length and so in type; wrapping them in spans gives the
            // conditional a single type.
            const auto& table =
                linear ? std::span<const KtUnitRow>(kLinearKtUnits) : std::span<const KtUnitRow>(kRotaryKtUnits);
            for (std::size_t i = 0; i < table.size(); ++i) {
                if (magnet->torqueUnit == table[i].text)
                    found = static_cast<int>(i);
            }
            if (found < 0) {
                found = 0;
                magnet->torqueUnit = table[0].text;
            }
            (linear ? ktLinearUnit_ : ktRotaryUnit_) = found;
            value = found;
            return true;
        }
        case kMaxTemperature: {
            const UnitExpression* unit = motorfields::TemperatureUnit(*motor_);
            // Anything but degrees Celsius selects entry 1, a missing unit included.
            value = unit != nullptr && *unit == units::CatalogueUnit(U::DegreeCelsius) ? 0 : 1;
            return true;
        }
        default: return false;
    }
}

// Takes the entry numbers that getEnumEntries hands out. For Ke and Kt a motor without magnet data
// ignores the choice and still returns true.
bool MotorPMEditor::acceptEnumParam(int id, int value)
{
    if (motor_ == nullptr)
        return false;
    const bool linear = Linear();
    switch (id) {
        case kMaxSpeed: {
            UnitExpression unit;
            if (!SpeedUnitOf(linear, value, unit))
                return false;
            motorfields::SetSpeedUnit(*motor_, unit);
            return true;
        }
        // Just the position unit changes; the stored cycles per millimetre stay. The same pitch
        // then reads as another number, 25.4 in mm and 1 in inches, so the pane shows the field
        // again.
        case kPoles: motorfields::PositionUnit(*motor_) = value == 0 ? U::Inch : U::Millimetre; return true;
        case kKe:
            if (auto* magnet = Magnet()) {
                if (value < 0 || value > 1)
                    return false;
                // The Ke number itself is not converted: 40 V/Krpm becomes 40 V/rad/sec.
                magnet->backEmfUnit = linear ? kLinearKeUnits[static_cast<std::size_t>(value)]
                                             : kRotaryKeUnits[static_cast<std::size_t>(value)];
            }
            return true;
        case kKt:
            if (auto* magnet = Magnet()) {
                const std::size_t count = linear ? kLinearKtUnits.size() : kRotaryKtUnits.size();
                if (value < 0 || static_cast<std::size_t>(value) >= count)
                    return false;
                // The shown number stays; Kt is kept in base units.
                double shown = 0.0;
                // The order matters: the shown number is read with the old factor, then the index
                // changes, then the number is stored with the new one. Going from N/A to Lb/A, a
                // shown 2 stays 2 while the stored constant rises from 2 to about 8.9 N/A.
                // Switching the index first would convert with the new factor both ways and change
                // the shown number instead.
                getDoubleParam(kKt, shown);
                (linear ? ktLinearUnit_ : ktRotaryUnit_) = value;
                magnet->torqueUnit = linear ? kLinearKtUnits[static_cast<std::size_t>(value)].text
                                            : kRotaryKtUnits[static_cast<std::size_t>(value)].text;
                acceptDoubleParam(kKt, shown);
            }
            return true;
        case kMaxTemperature:
            motorfields::SetTemperatureUnit(*motor_,
                                            units::CatalogueUnit(value == 0 ? U::DegreeCelsius : U::DegreeFahrenheit));
            return true;
        default: return false;
    }
}

}  // namespace jov::setup::qor
