#include "transfer/UnitCodes.h"

#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"

#include <array>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::transfer::units {

namespace {

namespace U = config::UnitIds;

// 0 marks a code without a unit.
constexpr std::array<std::int32_t, 9> kLinearDistance{0,       U::Metre, U::Centimetre, U::Millimetre, 0,
                                                      U::Foot, U::Inch,  U::Mil,        U::Count};
constexpr std::array<std::int32_t, 4> kRotaryDistance{0, U::Count, U::Revolution, U::Radian};
constexpr std::array<std::int32_t, 5> kTime{0, U::Minute, U::Second, 0, 0};
constexpr std::array<std::int32_t, 4> kTemperature{0, U::DegreeFahrenheit, U::DegreeCelsius, U::Kelvin};

template <std::size_t N>
const UnitExpression& FromTable(const std::array<std::int32_t, N>& table, int code, std::int32_t fallback)
{
    const bool listed = code >= 0 && static_cast<std::size_t>(code) < N && table[static_cast<std::size_t>(code)] != 0;
    return CatalogueUnit(listed ? table[static_cast<std::size_t>(code)] : fallback);
}

bool Is(const UnitExpression& unit, std::int32_t unitId)
{
    return unit == CatalogueUnit(unitId);
}

}  // namespace

const UnitExpression& CatalogueUnit(std::int32_t unitId)
{
    const UnitExpression* unit = config::UnitCatalogue::Instance().GetUnit(unitId);
    if (unit == nullptr)
        throw std::logic_error("unit catalogue lacks unit " + std::to_string(unitId));
    return *unit;
}

const UnitExpression& DistanceUnitOf(bool linear, int code)
{
    return linear ? FromTable(kLinearDistance, code, U::Metre) : FromTable(kRotaryDistance, code, U::Revolution);
}

const UnitExpression& TimeUnitOf(int code)
{
    return FromTable(kTime, code, U::Second);
}

const UnitExpression& TemperatureUnitOf(int code)
{
    return FromTable(kTemperature, code, U::DegreeCelsius);
}

std::uint16_t TemperatureCodeOf(const UnitExpression& unit)
{
    if (Is(unit, U::Kelvin))
        return 3;
    return Is(unit, U::DegreeFahrenheit) ? 1 : 2;
}

const UnitExpression& LoadUnitOf(bool linearMotor, int index, int type)
{
    if (linearMotor) {
        switch (index) {
            case 2: return CatalogueUnit(U::Pound);
            case 3: return CatalogueUnit(U::Ounce);
            default: return CatalogueUnit(U::Newton);
        }
    }
    switch (index) {
        case 2: return CatalogueUnit(type == 5 ? U::PoundFoot : type == 6 ? U::PoundInch : U::NewtonMetre);
        case 3: return CatalogueUnit(U::OunceInch);
        default: return CatalogueUnit(U::NewtonMetre);
    }
}

std::pair<std::uint16_t, std::uint16_t> LoadCodesOf(const UnitExpression& unit)
{
    if (Is(unit, U::PoundFoot) || Is(unit, U::Pound))
        return {2, 5};
    if (Is(unit, U::PoundInch))
        return {2, 6};
    if (Is(unit, U::OunceInch) || Is(unit, U::Ounce))
        return {3, 6};
    return {1, 1};
}

std::uint16_t FindPositionCode(bool linear, const UnitExpression& unit, const UnitExpression* denominator)
{
    const auto search = [&](const auto& table, std::uint16_t fallback) {
        for (std::size_t code = 0; code < table.size(); ++code) {
            if (table[code] == 0)
                continue;
            const UnitExpression& candidate = CatalogueUnit(table[code]);
            if ((denominator != nullptr ? candidate.Divide(*denominator) : candidate) == unit)
                return static_cast<std::uint16_t>(code);
        }
        return fallback;
    };
    return linear ? search(kLinearDistance, 1) : search(kRotaryDistance, 2);
}

std::pair<std::uint16_t, std::uint16_t> FindVelocityCodes(bool linear, const UnitExpression& unit)
{
    if (!linear && unit == CatalogueUnit(U::Revolution).Divide(CatalogueUnit(U::Minute)))
        return {2, 1};
    return {FindPositionCode(linear, unit, &CatalogueUnit(U::Second)), 2};
}

}  // namespace jov::motion::drive::transfer::units
