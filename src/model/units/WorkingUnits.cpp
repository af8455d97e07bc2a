#include "model/units/WorkingUnits.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"

#include <cmath>

namespace jov::motion::drive::model {
namespace {

using config::PredefinedUnits;
using config::Quantity;
using config::UnitCatalogue;
namespace UnitIds = config::UnitIds;
namespace QuantityIds = config::QuantityIds;

bool IsSet(int set)
{
    return set == WorkingUnits::kPositionSet || set == WorkingUnits::kVelocitySet;
}

std::size_t Index(int set)
{
    return static_cast<std::size_t>(set);
}

bool UsableAmount(double amount)
{
    return std::isfinite(amount) && amount != 0.0;
}

// The quantity of a set for an axis kind.
std::int32_t QuantityOfSet(int set, bool linear)
{
    if (set == WorkingUnits::kPositionSet) {
        return linear ? QuantityIds::Length : QuantityIds::Angle;
    }
    return linear ? QuantityIds::Velocity : QuantityIds::AngularVelocity;
}

// The default unit of that quantity ("m", "rad", "m/s", "rad/s").
const UnitExpression& DefaultUnitOf(int set, bool linear)
{
    if (set == WorkingUnits::kPositionSet) {
        return PredefinedUnits::Get(linear ? UnitIds::Metre : UnitIds::Radian);
    }
    return PredefinedUnits::Get(linear ? UnitIds::MetresPerSecond : UnitIds::RadiansPerSecond);
}

// The unit of the drive's own values of a set: counts or counts per second.
const UnitExpression& DriveUnitOf(int set)
{
    return PredefinedUnits::Get(set == WorkingUnits::kPositionSet ? UnitIds::Count : UnitIds::CountsPerSecond);
}

}  // namespace

WorkingUnits::WorkingUnits(std::uint32_t linear)
    : linear_(linear), displayUnit_{DefaultUnitOf(kPositionSet, linear != 0), DefaultUnitOf(kVelocitySet, linear != 0)}
{}

WorkingUnits::WorkingUnits(const WorkingUnits& other) : WorkingUnits(other.linear_)
{
    *this = other;
}

WorkingUnits& WorkingUnits::operator=(const WorkingUnits& other)
{
    if (this == &other) {
        return *this;
    }
    linear_ = other.linear_;
    userScaling_ = other.userScaling_;
    for (int set = 0; set < kSetCount; ++set) {
        const std::size_t i = Index(set);
        calibration_[i] = other.calibration_[i] ? other.calibration_[i]->Clone() : nullptr;
        userLabel_[i] = other.userLabel_[i];
        RebuildUnits(kDisplaySlot, set, &other.displayUnit_[i]);
        RebuildUnits(kConversionSlot, set, other.conversionUnit_[i] ? &*other.conversionUnit_[i] : nullptr);
        ratioConversionAmount_[i] = other.ratioConversionAmount_[i];
        ratioDisplayAmount_[i] = other.ratioDisplayAmount_[i];
        userRatioDisplayAmount_[i] = other.userRatioDisplayAmount_[i];
        userRatioUserAmount_[i] = other.userRatioUserAmount_[i];
    }
    return *this;
}

WorkingUnits::~WorkingUnits() = default;

bool WorkingUnits::operator==(const WorkingUnits& other) const
{
    for (std::size_t i = 0; i < kSetCount; ++i) {
        const auto* conversion = conversionUnit_[i] ? &*conversionUnit_[i] : nullptr;
        const auto* otherConversion = other.conversionUnit_[i] ? &*other.conversionUnit_[i] : nullptr;
        if (!electrical::SameCalibration(calibration_[i].get(), other.calibration_[i].get()) ||
            !electrical::SameUnit(&displayUnit_[i], &other.displayUnit_[i]) ||
            !electrical::SameUnit(conversion, otherConversion) ||
            ratioConversionAmount_[i] != other.ratioConversionAmount_[i] ||
            ratioDisplayAmount_[i] != other.ratioDisplayAmount_[i] ||
            userRatioDisplayAmount_[i] != other.userRatioDisplayAmount_[i] ||
            userRatioUserAmount_[i] != other.userRatioUserAmount_[i] || userLabel_[i] != other.userLabel_[i]) {
            return false;
        }
    }
    return linear_ == other.linear_ && userScaling_ == other.userScaling_;
}

WorkingUnits::SetKind WorkingUnits::KindOf(int set) const
{
    const electrical::Calibration* calibration = calibration_[Index(set)].get();
    if (calibration == nullptr) {
        return SetKind::Uncalibrated;
    }
    const UnitCatalogue& catalogue = UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    if (calibration->GetOutputUnit() != nullptr && catalogue.FindUnitId(*calibration->GetOutputUnit(), unitId)) {
        const std::int32_t quantity = catalogue.GetQuantityOfUnit(unitId);
        if (quantity == QuantityIds::Angle || quantity == QuantityIds::AngularVelocity) {
            return SetKind::Rotary;
        }
    }
    return SetKind::Linear;
}

double WorkingUnits::ToWorkingUnits(int set, double value) const
{
    if (!IsSet(set)) {
        return value;
    }
    const std::size_t i = Index(set);
    const SetKind kind = KindOf(set);
    double working = value;
    if (kind != SetKind::Uncalibrated && conversionUnit_[i]) {
        const UnitExpression& source = DefaultUnitOf(set, kind == SetKind::Linear);
        const electrical::Calibration& calibration = *calibration_[i];
        if (*conversionUnit_[i] == DriveUnitOf(set)) {
            const UnitExpression* output = calibration.GetOutputUnit();
            working = calibration.Apply(output ? ConvertUnits(value, source, *output) : value, true);
        } else {
            working = ConvertUnits(value, source, *conversionUnit_[i]);
        }
    }
    return working * ratioDisplayAmount_[i] / ratioConversionAmount_[i];
}

double WorkingUnits::FromWorkingUnits(int set, double value) const
{
    if (!IsSet(set)) {
        return value;
    }
    const std::size_t i = Index(set);
    const double amount = value * ratioConversionAmount_[i] / ratioDisplayAmount_[i];
    if (!conversionUnit_[i]) {
        return amount;
    }
    if (calibration_[i] && *conversionUnit_[i] == DriveUnitOf(set)) {
        const double result = calibration_[i]->Apply(amount, false);
        const UnitExpression* output = calibration_[i]->GetOutputUnit();
        return output ? output->ToBase(result) : result;
    }
    return conversionUnit_[i]->ToBase(amount);
}

bool WorkingUnits::UserRatioApplies(int set) const
{
    if (!IsSet(set)) {
        return false;
    }
    const std::size_t i = Index(set);
    return userScaling_ && !userLabel_[i].empty() && userRatioDisplayAmount_[i] != 0.0 &&
           userRatioUserAmount_[i] != 0.0;
}

double WorkingUnits::ToUserUnits(int set, double value) const
{
    const double working = ToWorkingUnits(set, value);
    if (!UserRatioApplies(set)) {
        return working;
    }
    return working * userRatioUserAmount_[Index(set)] / userRatioDisplayAmount_[Index(set)];
}

double WorkingUnits::FromUserUnits(int set, double value) const
{
    if (UserRatioApplies(set)) {
        value = value * userRatioDisplayAmount_[Index(set)] / userRatioUserAmount_[Index(set)];
    }
    return FromWorkingUnits(set, value);
}

bool WorkingUnits::SetUnitRatio(int set, double conversionAmount, double displayAmount)
{
    if (!IsSet(set) || !UsableAmount(conversionAmount) || !UsableAmount(displayAmount)) {
        return false;
    }
    ratioConversionAmount_[Index(set)] = conversionAmount;
    ratioDisplayAmount_[Index(set)] = displayAmount;
    return true;
}

void WorkingUnits::GetUnitRatio(int set, double& conversionAmount, double& displayAmount) const
{
    if (IsSet(set)) {
        conversionAmount = ratioConversionAmount_[Index(set)];
        displayAmount = ratioDisplayAmount_[Index(set)];
    }
}

bool WorkingUnits::SetUserRatio(int set, const std::string& label, double displayAmount, double userAmount)
{
    if (!IsSet(set)) {
        return false;
    }
    userLabel_[Index(set)] = label;
    if (!UsableAmount(displayAmount) || !UsableAmount(userAmount)) {
        return false;
    }
    userRatioDisplayAmount_[Index(set)] = displayAmount;
    userRatioUserAmount_[Index(set)] = userAmount;
    return true;
}

void WorkingUnits::GetUserRatio(int set, std::string& label, double& displayAmount, double& userAmount) const
{
    if (IsSet(set)) {
        label = userLabel_[Index(set)];
        displayAmount = userRatioDisplayAmount_[Index(set)];
        userAmount = userRatioUserAmount_[Index(set)];
    }
}

const UnitExpression* WorkingUnits::GetUnit(int slot, int set) const
{
    if (!IsSet(set)) {
        return nullptr;
    }
    if (slot == kDisplaySlot) {
        return &displayUnit_[Index(set)];
    }
    if (slot == kConversionSlot && conversionUnit_[Index(set)]) {
        return &*conversionUnit_[Index(set)];
    }
    return nullptr;
}

std::vector<const UnitExpression*> WorkingUnits::AllowedUnits(int slot, int set) const
{
    std::vector<const UnitExpression*> units;
    const SetKind kind = KindOf(set);
    const UnitExpression& driveUnit = DriveUnitOf(set);
    if (slot == kConversionSlot && kind == SetKind::Uncalibrated) {
        units.push_back(&driveUnit);
        return units;
    }
    const bool linearKind = slot == kDisplaySlot ? linear_ != 0 : kind == SetKind::Linear;
    UnitCatalogue::Instance().ListUnits(QuantityOfSet(set, linearKind), units);

    bool withDriveUnit = slot == kDisplaySlot && kind == SetKind::Uncalibrated;
    if (kind != SetKind::Uncalibrated) {
        const UnitExpression* input = calibration_[Index(set)]->GetInputUnit();
        const std::uint32_t kindFlag = kind == SetKind::Linear ? 1u : 0u;
        withDriveUnit = withDriveUnit || (input != nullptr && *input == driveUnit && linear_ == kindFlag);
    }
    if (withDriveUnit) {
        units.insert(units.begin(), &driveUnit);
    }
    return units;
}

void WorkingUnits::RebuildUnits(int slot, int set, const UnitExpression* candidate)
{
    if (!IsSet(set) || (slot != kDisplaySlot && slot != kConversionSlot)) {
        return;
    }
    const UnitExpression* chosen = nullptr;
    if (candidate != nullptr) {
        for (const UnitExpression* allowed : AllowedUnits(slot, set)) {
            if (*allowed == *candidate) {
                chosen = candidate;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        const bool linearKind = slot == kDisplaySlot ? linear_ != 0 : KindOf(set) != SetKind::Rotary;
        chosen = &DefaultUnitOf(set, linearKind);
    }
    // Copy before storing: the candidate may be this slot's own unit.
    UnitExpression unit = *chosen;
    if (slot == kDisplaySlot) {
        displayUnit_[Index(set)] = std::move(unit);
    } else {
        conversionUnit_[Index(set)] = std::move(unit);
    }
}

void WorkingUnits::ListUnits(int slot, int set, std::vector<const UnitExpression*>& units) const
{
    if (!IsSet(set) || (slot != kDisplaySlot && slot != kConversionSlot)) {
        return;
    }
    std::vector<const UnitExpression*> allowed = AllowedUnits(slot, set);
    const UnitExpression& driveUnit = DriveUnitOf(set);
    const bool driveFirst = !allowed.empty() && allowed.front() == &driveUnit;
    if (driveFirst) {
        units.insert(units.begin(), &driveUnit);
    }
    units.insert(units.end(), allowed.begin() + (driveFirst ? 1 : 0), allowed.end());
}

const electrical::Calibration* WorkingUnits::GetCalibration(int set) const
{
    return IsSet(set) ? calibration_[Index(set)].get() : nullptr;
}

void WorkingUnits::SetCalibration(int set, const electrical::Calibration* calibration)
{
    if (!IsSet(set)) {
        return;
    }
    calibration_[Index(set)] = calibration ? calibration->Clone() : nullptr;
    if (calibration != nullptr) {
        RebuildUnits(kConversionSlot, set, calibration_[Index(set)]->GetOutputUnit());
    }
}

std::string WorkingUnits::WriteUnitDescription(int set) const
{
    if (!IsSet(set)) {
        return {};
    }
    if (UserRatioApplies(set)) {
        return userLabel_[Index(set)];
    }
    const UnitCatalogue& catalogue = UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    return catalogue.FindUnitId(displayUnit_[Index(set)], unitId) ? catalogue.GetUnitName(unitId) : std::string();
}

// --- WorkingUnitsSelection ---

WorkingUnitsSelection::WorkingUnitsSelection() : temperatureUnit_(PredefinedUnits::Get(UnitIds::DegreeCelsius))
{}

WorkingUnitsSelection::WorkingUnitsSelection(const WorkingUnitsSelection& other)
    : torqueUnit_(other.torqueUnit_), temperatureUnit_(other.temperatureUnit_),
      workingUnits_(other.workingUnits_ ? std::make_unique<WorkingUnits>(*other.workingUnits_) : nullptr)
{}

WorkingUnitsSelection& WorkingUnitsSelection::operator=(const WorkingUnitsSelection& other)
{
    if (this == &other) {
        return *this;
    }
    torqueUnit_ = other.torqueUnit_;
    temperatureUnit_ = other.temperatureUnit_;
    if (!other.workingUnits_) {
        workingUnits_.reset();
    } else if (!workingUnits_) {
        workingUnits_ = std::make_unique<WorkingUnits>(*other.workingUnits_);
    } else {
        *workingUnits_ = *other.workingUnits_;
    }
    return *this;
}

WorkingUnitsSelection::~WorkingUnitsSelection() = default;

bool WorkingUnitsSelection::operator==(const WorkingUnitsSelection& other) const
{
    if (torqueUnit_ != other.torqueUnit_ || !(temperatureUnit_ == other.temperatureUnit_)) {
        return false;
    }
    if (!workingUnits_ || !other.workingUnits_) {
        return !workingUnits_ && !other.workingUnits_;
    }
    return *workingUnits_ == *other.workingUnits_;
}

WorkingUnits& WorkingUnitsSelection::CreateWorkingUnits(std::uint32_t linear)
{
    workingUnits_ = std::make_unique<WorkingUnits>(linear);
    return *workingUnits_;
}

void WorkingUnitsSelection::SetTorqueUnit(const UnitExpression* unit)
{
    torqueUnit_ = unit ? std::optional<UnitExpression>(*unit) : std::nullopt;
}

std::int32_t WorkingUnitsSelection::SetTemperatureUnit(const UnitExpression& unit)
{
    const UnitCatalogue& catalogue = UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    const std::int32_t quantity = catalogue.FindUnitId(unit, unitId) ? catalogue.GetQuantityOfUnit(unitId) : -1;
    if (quantity == QuantityIds::Temperature) {
        temperatureUnit_ = unit;
    }
    return quantity;
}

double WorkingUnitsSelection::TemperatureToUser(double celsius) const
{
    if (temperatureUnit_ == PredefinedUnits::Get(UnitIds::DegreeFahrenheit)) {
        return celsius * 1.8 + 32.0;
    }
    if (temperatureUnit_ == PredefinedUnits::Get(UnitIds::Kelvin)) {
        return celsius + 273.15;
    }
    return celsius;
}

double WorkingUnitsSelection::TemperatureFromUser(double value) const
{
    if (temperatureUnit_ == PredefinedUnits::Get(UnitIds::DegreeFahrenheit)) {
        return (value - 32.0) / 1.8;
    }
    if (temperatureUnit_ == PredefinedUnits::Get(UnitIds::Kelvin)) {
        return value - 273.15;
    }
    return value;
}

double WorkingUnitsSelection::TorqueFromUser(double value) const
{
    return torqueUnit_ ? torqueUnit_->ToBase(value) : value;
}

double WorkingUnitsSelection::TorqueToUser(double value) const
{
    if (!torqueUnit_) {
        return value;
    }
    const UnitCatalogue& catalogue = UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    const UnitExpression* base = catalogue.FindUnitId(*torqueUnit_, unitId)
                                     ? catalogue.GetDefaultUnit(catalogue.GetQuantityOfUnit(unitId))
                                     : nullptr;
    return base ? ConvertUnits(value, *base, *torqueUnit_) : torqueUnit_->FromBase(value);
}

}  // namespace jov::motion::drive::model
