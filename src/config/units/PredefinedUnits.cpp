#include "config/units/PredefinedUnits.h"

#include "config/units/UnitIds.h"

#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::config {
namespace {

constexpr double kSlugInKilograms = 14.593902937;
constexpr double kInchInMetres = 0.0254;

std::map<std::int32_t, UnitExpression> BuildUnits()
{
    namespace U = UnitIds;
    namespace D = Dimensions;
    std::map<std::int32_t, UnitExpression> units;
    const auto own = [&units](std::int32_t id, std::int32_t dimension, double scale) {
        units.emplace(id, UnitExpression::FromBaseUnit(dimension, id, scale));
    };
    // Derived units keep the base units of their parts; each formula is evaluated left to right.
    const auto unit = [&units](std::int32_t id) -> const UnitExpression& { return units.at(id); };
    const auto derive = [&units](std::int32_t id, UnitExpression expression) {
        units.emplace(id, std::move(expression));
    };

    // Base units of the catalogue: each is scale 1.0 in its own dimension.
    own(U::Radian, D::Angle, 1.0);
    own(U::Metre, D::Length, 1.0);
    own(U::Second, D::Time, 1.0);
    own(U::Ampere, D::Current, 1.0);
    own(U::Kilogram, D::Mass, 1.0);
    own(U::DegreeCelsius, D::Temperature, 1.0);

    own(U::Slug, D::Mass, kSlugInKilograms);
    own(U::Kelvin, D::Temperature, 1.0);
    own(U::DegreeFahrenheit, D::Temperature, 5.0 / 9.0);
    own(U::Ratio, D::Kind, 1.0);
    own(U::Count, D::Kind, 1.0);
    own(U::Revolution, D::Angle, 2.0 * std::numbers::pi);
    own(U::Millimetre, D::Length, 0.001);
    own(U::Centimetre, D::Length, 0.01);
    own(U::Mil, D::Length, 2.54e-05);
    own(U::Inch, D::Length, kInchInMetres);
    own(U::Foot, D::Length, kInchInMetres * 12);
    own(U::Minute, D::Time, 60.0);
    own(U::OunceMass, D::Mass, kSlugInKilograms * 0.0625);
    own(U::Millisecond, D::Time, 0.001);
    own(U::Value, D::Kind, 1.0);

    const UnitExpression& second = unit(U::Second);
    derive(U::Newton, unit(U::Kilogram).Multiply(unit(U::Metre)).Divide(second).Divide(second));
    derive(U::Pound, unit(U::Slug).Multiply(unit(U::Foot)).Divide(second).Divide(second));
    derive(U::Ounce, unit(U::OunceMass).Multiply(unit(U::Foot)).Divide(second).Divide(second));
    derive(U::Volt, unit(U::Newton).Multiply(unit(U::Metre)).Divide(unit(U::Ampere).Multiply(second)));
    derive(U::Ohm, unit(U::Volt).Divide(unit(U::Ampere)));

    derive(U::NewtonMetre, unit(U::Newton).Multiply(unit(U::Metre)));
    derive(U::PoundFoot, unit(U::Pound).Multiply(unit(U::Foot)));
    derive(U::PoundInch, unit(U::Pound).Multiply(unit(U::Inch)));
    derive(U::OunceInch, unit(U::Ounce).Multiply(unit(U::Inch)));

    const auto perSecond = [&](std::int32_t id, std::int32_t numerator) { derive(id, unit(numerator).Divide(second)); };
    perSecond(U::CountsPerSecond, U::Count);
    perSecond(U::CountsPerSecondSquared, U::CountsPerSecond);
    perSecond(U::RadiansPerSecond, U::Radian);
    perSecond(U::RevolutionsPerSecond, U::Revolution);
    derive(U::RevolutionsPerMinute, unit(U::Revolution).Divide(unit(U::Minute)));
    perSecond(U::RadiansPerSecondSquared, U::RadiansPerSecond);
    perSecond(U::RevolutionsPerSecondSquared, U::RevolutionsPerSecond);
    perSecond(U::RevolutionsPerMinutePerSecond, U::RevolutionsPerMinute);

    perSecond(U::MetresPerSecond, U::Metre);
    perSecond(U::CentimetresPerSecond, U::Centimetre);
    perSecond(U::MillimetresPerSecond, U::Millimetre);
    perSecond(U::MilsPerSecond, U::Mil);
    perSecond(U::InchesPerSecond, U::Inch);
    perSecond(U::FeetPerSecond, U::Foot);
    perSecond(U::MetresPerSecondSquared, U::MetresPerSecond);
    perSecond(U::CentimetresPerSecondSquared, U::CentimetresPerSecond);
    perSecond(U::MillimetresPerSecondSquared, U::MillimetresPerSecond);
    perSecond(U::MilsPerSecondSquared, U::MilsPerSecond);
    perSecond(U::InchesPerSecondSquared, U::InchesPerSecond);
    perSecond(U::FeetPerSecondSquared, U::FeetPerSecond);
    return units;
}

}  // namespace

const UnitExpression& PredefinedUnits::Get(std::int32_t unitId)
{
    // Built on first use (thread-safe), so no other static's initialisation order matters.
    static const std::map<std::int32_t, UnitExpression> units = BuildUnits();
    const auto found = units.find(unitId);
    if (found == units.end()) {
        throw std::out_of_range("No predefined unit with id " + std::to_string(unitId));
    }
    return found->second;
}

}  // namespace jov::motion::drive::config
