#include "config/units/UnitCatalogue.h"

#include "config/units/PredefinedUnits.h"
#include "config/support/StringHelpers.h"
#include "config/units/UnitIds.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace jov::motion::drive::config {
namespace {

namespace U = UnitIds;
namespace Q = QuantityIds;

struct UnitSetup {
    std::int32_t id;
    const char* name;  // UTF-8
    bool isBaseUnit;   // registered as its dimension's base unit
};

struct QuantitySetup {
    std::int32_t id;
    const char* name;
    std::int32_t defaultUnit;
    std::vector<UnitSetup> units;  // in the order the quantity lists them
};

// The quantities in registration order, which is also the order in which the units of each
// quantity are listed to the user.
const std::vector<QuantitySetup>& Quantities()
{
    static const std::vector<QuantitySetup> quantities = {
        {Q::Scalar, "Scalar", U::Value, {{U::Value, "value", false}}},
        {Q::Ratio, "Ratio", U::Ratio, {{U::Ratio, "ratio", false}}},
        {Q::Count, "Count", U::Count, {{U::Count, "ct", false}}},
        {Q::Angle, "Angle", U::Radian, {{U::Radian, "rad", true}, {U::Revolution, "rev", false}}},
        {Q::Length,
         "Length",
         U::Metre,
         {{U::Metre, "m", true},
          {U::Centimetre, "cm", false},
          {U::Millimetre, "mm", false},
          {U::Mil, "mil", false},
          {U::Inch, "in", false},
          {U::Foot, "ft", false}}},
        {Q::Time,
         "Time",
         U::Second,
         {{U::Second, "s", true}, {U::Minute, "min", false}, {U::Millisecond, "ms", false}}},
        {Q::Mass,
         "Mass",
         U::Kilogram,
         {{U::Kilogram, "kg", true}, {U::Slug, "slug", false}, {U::OunceMass, "oz mass", false}}},
        {Q::Force,
         "Force",
         U::Newton,
         {{U::Newton, "Newton", false}, {U::Pound, "lb", false}, {U::Ounce, "oz", false}}},
        {Q::Torque,
         "Torque",
         U::NewtonMetre,
         {{U::NewtonMetre, "N-m", false},
          {U::PoundFoot, "lb-ft", false},
          {U::PoundInch, "lb-in", false},
          {U::OunceInch, "oz-in", false}}},
        {Q::Current, "Current", U::Ampere, {{U::Ampere, "A", true}}},
        {Q::ElectricalPotential, "Electrical Potential", U::Volt, {{U::Volt, "V", false}}},
        {Q::Resistance, "Resistance", U::Ohm, {{U::Ohm, "Ohm", false}}},
        {Q::Temperature,
         "Temperature",
         U::DegreeCelsius,
         {{U::DegreeCelsius,
           "\xC2\xB0"
           "C",
           true},
          {U::DegreeFahrenheit,
           "\xC2\xB0"
           "F",
           false},
          {U::Kelvin, "K", false}}},
        {Q::Rate, "Rate", U::CountsPerSecond, {{U::CountsPerSecond, "ct/s", false}}},
        {Q::CountAcceleration, "d2Ct/dT2", U::CountsPerSecondSquared, {{U::CountsPerSecondSquared, "ct/s/s", false}}},
        {Q::AngularVelocity,
         "Angular Velocity",
         U::RadiansPerSecond,
         {{U::RadiansPerSecond, "rad/s", false},
          {U::RevolutionsPerSecond, "rps", false},
          {U::RevolutionsPerMinute, "rpm", false}}},
        {Q::AngularAcceleration,
         "Angular Acceleration",
         U::RadiansPerSecondSquared,
         {{U::RadiansPerSecondSquared, "rad/s/s", false},
          {U::RevolutionsPerSecondSquared, "rps/s", false},
          {U::RevolutionsPerMinutePerSecond, "rpm/s", false}}},
        {Q::Velocity,
         "Velocity",
         U::MetresPerSecond,
         {{U::MillimetresPerSecond, "mm/s", false},
          {U::CentimetresPerSecond, "cm/s", false},
          {U::MetresPerSecond, "m/s", false},
          {U::MilsPerSecond, "mil/s", false},
          {U::InchesPerSecond, "in/s", false},
          {U::FeetPerSecond, "ft/s", false}}},
        {Q::Acceleration,
         "Acceleration",
         U::MetresPerSecondSquared,
         {{U::MillimetresPerSecondSquared, "mm/s/s", false},
          {U::CentimetresPerSecondSquared, "cm/s/s", false},
          {U::MetresPerSecondSquared, "m/s/s", false},
          {U::MilsPerSecondSquared, "mil/s/s", false},
          {U::InchesPerSecondSquared, "in/s/s", false},
          {U::FeetPerSecondSquared, "ft/s/s", false}}},
    };
    return quantities;
}

struct UnitAlias {
    std::string_view text;
    std::int32_t unitId;
};

struct QuantityAliases {
    std::int32_t quantityId;
    std::vector<UnitAlias> aliases;  // tried in this order
};

// Texts that stored settings and user entries use for units. Every alias names a registered unit,
// so a found id always converts.
const std::vector<QuantityAliases>& UnitAliases()
{
    static const std::vector<QuantityAliases> aliases = {
        {Q::Angle, {{"rad", U::Radian}, {"rev", U::Revolution}}},
        {Q::Length,
         {{"mm", U::Millimetre},
          {"cm", U::Centimetre},
          {"m", U::Metre},
          {"mil", U::Mil},
          {"in", U::Inch},
          {"inch", U::Inch},
          {"inches", U::Inch},
          {"ft", U::Foot}}},
        {Q::Time,
         {{"s", U::Second}, {"sec", U::Second}, {"min", U::Minute}, {"ms", U::Millisecond}, {"msec", U::Millisecond}}},
        {Q::Count, {{"ct", U::Count}}},
        {Q::Rate, {{"ct/s", U::CountsPerSecond}}},
        {Q::AngularVelocity,
         {{"rad/s", U::RadiansPerSecond},
          {"rev/s", U::RevolutionsPerSecond},
          {"rps", U::RevolutionsPerSecond},
          {"rpm", U::RevolutionsPerMinute}}},
        {Q::Torque,
         {{"N-m", U::NewtonMetre}, {"lb-ft", U::PoundFoot}, {"lb-in", U::PoundInch}, {"oz-in", U::OunceInch}}},
        {Q::Velocity,
         {{"mm/s", U::MillimetresPerSecond},
          {"cm/s", U::CentimetresPerSecond},
          {"m/s", U::MetresPerSecond},
          {"in/s", U::InchesPerSecond},
          {"inch/s", U::InchesPerSecond},
          {"ft/s", U::FeetPerSecond}}},
        {Q::Force, {{"N", U::Newton}, {"lb", U::Pound}, {"oz", U::Ounce}}},
    };
    return aliases;
}

// The dimension of each unit id that may be a base unit (0 to 10).
constexpr std::array<std::int32_t, 11> kBaseUnitDimensions = {
    Dimensions::Angle,       Dimensions::Angle,       Dimensions::Length,      Dimensions::Length,
    Dimensions::Time,        Dimensions::Current,     Dimensions::Mass,        Dimensions::Mass,
    Dimensions::Temperature, Dimensions::Temperature, Dimensions::Temperature,
};

constexpr std::size_t kMinimumDefaultTableSize = 6;

struct CatalogueSlot {
    std::mutex mutex;  // creation, registration and deletion only; lookups take no lock
    std::unique_ptr<UnitCatalogue> catalogue;
};

CatalogueSlot& Slot()
{
    static CatalogueSlot slot;
    return slot;
}

}  // namespace

UnitCatalogue::UnitCatalogue()
{
    baseUnits_.fill(-1);
}

UnitCatalogue& UnitCatalogue::Instance()
{
    CatalogueSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.catalogue) {
        slot.catalogue.reset(new UnitCatalogue());
    }
    return *slot.catalogue;
}

void UnitCatalogue::Register()
{
    CatalogueSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.catalogue) {
        slot.catalogue.reset(new UnitCatalogue());
    }
    if (!slot.catalogue->registered_) {
        slot.catalogue->Fill();
        slot.catalogue->registered_ = true;
    }
}

void UnitCatalogue::Unregister()
{
    CatalogueSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.catalogue.reset();
}

void UnitCatalogue::Fill()
{
    for (const QuantitySetup& quantity : Quantities()) {
        RegisterQuantity(quantity.id, quantity.name);
        for (const UnitSetup& unit : quantity.units) {
            if (unit.isBaseUnit) {
                RegisterBaseUnit(unit.id, unit.name);
            } else {
                RegisterUnit(unit.id, PredefinedUnits::Get(unit.id), unit.name, quantity.id);
            }
        }
        SetDefaultUnit(quantity.id, quantity.defaultUnit);
    }
}

UnitCatalogue::QuantityRecord* UnitCatalogue::FindQuantity(std::int32_t quantityId)
{
    const auto found = std::find_if(quantities_.begin(), quantities_.end(),
                                    [quantityId](const QuantityRecord& q) { return q.id == quantityId; });
    return found == quantities_.end() ? nullptr : &*found;
}

const UnitCatalogue::QuantityRecord* UnitCatalogue::FindQuantity(std::int32_t quantityId) const
{
    return const_cast<UnitCatalogue*>(this)->FindQuantity(quantityId);
}

void UnitCatalogue::RegisterQuantity(std::int32_t quantityId, std::string name)
{
    if (QuantityRecord* quantity = FindQuantity(quantityId)) {
        quantity->name = std::move(name);
    } else {
        quantities_.push_back(QuantityRecord{quantityId, std::move(name), {}});
    }
}

bool UnitCatalogue::RegisterBaseUnit(std::int32_t unitId, std::string name)
{
    if (unitId < 0 || static_cast<std::size_t>(unitId) >= kBaseUnitDimensions.size()) {
        return false;
    }
    const std::int32_t dimension = kBaseUnitDimensions[static_cast<std::size_t>(unitId)];
    std::int32_t& baseUnit = baseUnits_[static_cast<std::size_t>(dimension - 1)];
    if (baseUnit == -1) {
        baseUnit = unitId;
        // A base unit is listed under the quantity that shares its dimension's number.
        RegisterUnit(unitId, UnitExpression::FromBaseUnit(dimension, unitId), std::move(name), dimension);
        return true;
    }
    if (baseUnit == unitId) {
        units_.at(unitId).name = std::move(name);
        return true;
    }
    return false;
}

void UnitCatalogue::RegisterUnit(std::int32_t unitId, const UnitExpression& expression, std::string name,
                                 std::int32_t quantityId)
{
    if (const auto existing = units_.find(unitId); existing != units_.end()) {
        existing->second.name = std::move(name);
        return;
    }
    units_.emplace(unitId, UnitRecord{std::move(name), expression});
    QuantityRecord* quantity = FindQuantity(quantityId);
    if (!quantity) {
        quantity = &quantities_.emplace_back(QuantityRecord{quantityId, {}, {}});
    }
    quantity->unitIds.push_back(unitId);
    unitQuantities_[unitId] = quantityId;
}

bool UnitCatalogue::SetDefaultUnit(std::int32_t quantityId, std::int32_t unitId)
{
    if (quantityId < 0 || !QuantityHasUnit(quantityId, unitId)) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(quantityId);
    if (defaultUnits_.size() < std::max(index + 1, kMinimumDefaultTableSize)) {
        defaultUnits_.resize(std::max(index + 1, kMinimumDefaultTableSize), -1);
    }
    defaultUnits_[index] = unitId;
    return true;
}

bool UnitCatalogue::QuantityHasUnit(std::int32_t quantityId, std::int32_t unitId) const
{
    const QuantityRecord* quantity = FindQuantity(quantityId);
    return quantity && units_.contains(unitId) &&
           std::find(quantity->unitIds.begin(), quantity->unitIds.end(), unitId) != quantity->unitIds.end();
}

void UnitCatalogue::ListUnits(std::int32_t quantityId, std::vector<const UnitExpression*>& units) const
{
    const QuantityRecord* quantity = FindQuantity(quantityId);
    if (!registered_ || !quantity) {
        return;
    }
    for (const std::int32_t unitId : quantity->unitIds) {
        units.push_back(&units_.at(unitId).expression);
    }
}

const UnitExpression* UnitCatalogue::GetUnit(std::int32_t unitId) const
{
    const auto found = units_.find(unitId);
    return found == units_.end() ? nullptr : &found->second.expression;
}

std::string UnitCatalogue::GetUnitName(std::int32_t unitId) const
{
    const auto found = units_.find(unitId);
    return found == units_.end() ? std::string() : found->second.name;
}

bool UnitCatalogue::FindUnitId(const UnitExpression& expression, std::int32_t& unitId) const
{
    for (const auto& [id, unit] : units_) {
        if (unit.expression == expression) {
            unitId = id;
            return true;
        }
    }
    unitId = -1;
    return false;
}

const UnitExpression* UnitCatalogue::GetDefaultUnit(std::int32_t quantityId) const
{
    const std::int32_t unitId = GetDefaultUnitId(quantityId);
    return unitId == -1 ? nullptr : GetUnit(unitId);
}

std::int32_t UnitCatalogue::GetDefaultUnitId(std::int32_t quantityId) const
{
    if (quantityId < 0 || static_cast<std::size_t>(quantityId) >= defaultUnits_.size()) {
        return -1;
    }
    return defaultUnits_[static_cast<std::size_t>(quantityId)];
}

std::int32_t UnitCatalogue::GetQuantityOfUnit(std::int32_t unitId) const
{
    const auto found = unitQuantities_.find(unitId);
    return found == unitQuantities_.end() ? -1 : found->second;
}

std::int32_t UnitIdFromText(std::string_view text, std::int32_t quantityId)
{
    const auto& lists = UnitAliases();
    const auto list = std::find_if(lists.begin(), lists.end(),
                                   [quantityId](const QuantityAliases& q) { return q.quantityId == quantityId; });
    if (list == lists.end()) {
        return -1;
    }
    std::string trimmed(text);
    TrimLeadingWhitespace(trimmed);
    TrimTrailingWhitespace(trimmed);
    for (const UnitAlias& alias : list->aliases) {
        if (alias.text == trimmed) {
            return alias.unitId;
        }
    }
    return -1;
}

}  // namespace jov::motion::drive::config
