#pragma once

#include "config/units/UnitExpression.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace jov::motion::drive::config {

// The process-wide list of the physical quantities the program shows and of the units of each,
// with every unit's name (UTF-8) and expression. The application registers it once at start; the
// drive-model registry registers it again, which then does nothing. After registration it is only
// read, from any thread. Lookups report absence by null, -1, false or an empty name.
class UnitCatalogue {
public:
    // The catalogue, created empty on first use.
    static UnitCatalogue& Instance();
    // Fills the catalogue with the program's quantities and units unless that happened already.
    static void Register();
    // Deletes the catalogue with all its records; the next Instance creates an empty one.
    // Expressions handed out before become invalid; the predefined units stay.
    static void Unregister();

    UnitCatalogue(const UnitCatalogue&) = delete;
    UnitCatalogue& operator=(const UnitCatalogue&) = delete;

    // Renames an existing quantity, otherwise appends it with no units.
    void RegisterQuantity(std::int32_t quantityId, std::string name);
    // Makes the unit the base unit of its dimension (ids 0 to 10 only, each with a fixed
    // dimension). False when the dimension already has another base unit; registering the same
    // base unit again only renames it.
    bool RegisterBaseUnit(std::int32_t unitId, std::string name);
    // Registers a unit with a copy of its expression under a quantity (appended when missing).
    // A unit that exists already is only renamed: its expression and quantity stay.
    void RegisterUnit(std::int32_t unitId, const UnitExpression& expression, std::string name, std::int32_t quantityId);
    bool SetDefaultUnit(std::int32_t quantityId, std::int32_t unitId);

    bool QuantityHasUnit(std::int32_t quantityId, std::int32_t unitId) const;
    // Appends (without clearing the list) the expressions of the quantity's units, in the order
    // they were registered; nothing before Register or for an unknown quantity.
    void ListUnits(std::int32_t quantityId, std::vector<const UnitExpression*>& units) const;
    const UnitExpression* GetUnit(std::int32_t unitId) const;
    std::string GetUnitName(std::int32_t unitId) const;
    // The lowest unit id whose expression is identical to the given one; false and -1 when none.
    bool FindUnitId(const UnitExpression& expression, std::int32_t& unitId) const;
    const UnitExpression* GetDefaultUnit(std::int32_t quantityId) const;
    std::int32_t GetDefaultUnitId(std::int32_t quantityId) const;
    std::int32_t GetQuantityOfUnit(std::int32_t unitId) const;

private:
    struct QuantityRecord {
        std::int32_t id;
        std::string name;
        std::vector<std::int32_t> unitIds;
    };
    struct UnitRecord {
        std::string name;
        UnitExpression expression;
    };

    UnitCatalogue();
    void Fill();
    QuantityRecord* FindQuantity(std::int32_t quantityId);
    const QuantityRecord* FindQuantity(std::int32_t quantityId) const;

    static constexpr std::size_t kDimensionCount = 6;
    std::array<std::int32_t, kDimensionCount> baseUnits_;  // dimensions 1 to 6
    std::vector<QuantityRecord> quantities_;               // in registration order
    std::map<std::int32_t, UnitRecord> units_;
    std::map<std::int32_t, std::int32_t> unitQuantities_;
    std::vector<std::int32_t> defaultUnits_;  // indexed by quantity id, -1 for none
    bool registered_ = false;
};

// The unit that a stored or typed text names within a quantity, or -1. Surrounding white space is
// ignored; the comparison is exact and case-sensitive ("rpm", not "RPM").
std::int32_t UnitIdFromText(std::string_view text, std::int32_t quantityId);

}  // namespace jov::motion::drive::config
