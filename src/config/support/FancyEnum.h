#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace JOV_SHARED::ENUM {

// A small enumeration whose raw values come from a drive or a file, held with its range so that a
// value outside the range is refused when it is set. Named wrappers (the C_ classes over the E_
// enumerations) derive from it and may print a text per value.
template <typename Enum, Enum Lowest, Enum Highest, typename Storage>
class FancyEnum {
    static_assert(std::is_enum_v<Enum>);
    static_assert(std::is_same_v<Storage, int> || std::is_same_v<Storage, unsigned char> ||
                  std::is_same_v<Storage, unsigned short> || std::is_same_v<Storage, unsigned int>);
    static_assert(std::in_range<Storage>(static_cast<std::underlying_type_t<Enum>>(Lowest)) &&
                      std::in_range<Storage>(static_cast<std::underlying_type_t<Enum>>(Highest)),
                  "the range must fit the storage type");

public:
    using EnumType = Enum;
    using StorageType = Storage;
    static constexpr Storage kLowest = static_cast<Storage>(Lowest);
    static constexpr Storage kHighest = static_cast<Storage>(Highest);
    static_assert(kLowest <= kHighest);

    FancyEnum() = default;
    // Unchecked: the value is the program's own constant, not something read from outside.
    explicit FancyEnum(Enum value) : value_(static_cast<Storage>(value)) {}
    FancyEnum(const FancyEnum&) = default;
    FancyEnum& operator=(const FancyEnum&) = default;
    virtual ~FancyEnum() = default;

    // Takes a raw value read from a drive or a file. The range is checked on the full value
    // before it is narrowed to the storage type, so 261 is refused by a byte-sized enumeration
    // rather than taken as 5. Throws std::invalid_argument and keeps the old value when the
    // value is out of range.
    void Set(std::int64_t raw)
    {
        if (!IsValid(raw)) {
            throw std::invalid_argument("Invalid Enumeration Value: " + std::to_string(raw));
        }
        value_ = static_cast<Storage>(raw);
    }
    void Set(Enum value) { Set(static_cast<std::int64_t>(value)); }

    Storage Get() const { return value_; }

    virtual bool IsValid(std::int64_t raw) const
    {
        return std::cmp_greater_equal(raw, kLowest) && std::cmp_less_equal(raw, kHighest);
    }

    virtual std::unique_ptr<FancyEnum> Clone() const { return std::make_unique<FancyEnum>(*this); }

    // These work on the values given, not on the stored one.
    virtual bool Greater(Storage a, Storage b) const { return a > b; }
    virtual bool Less(Storage a, Storage b) const { return a < b; }
    // One up, staying at the highest value (and never wrapping around the storage type).
    virtual Storage Next(Storage value) const { return value >= kHighest ? kHighest : static_cast<Storage>(value + 1); }
    // One down, staying at the lowest value.
    virtual Storage Prev(Storage value) const { return value <= kLowest ? kLowest : static_cast<Storage>(value - 1); }
    // Writes the value in decimal (also for byte-sized storage, which a stream would print as a character).
    virtual std::ostream& Print(std::ostream& stream, Storage value) const
    {
        return stream << static_cast<std::int64_t>(value);
    }

private:
    Storage value_ = kLowest;
};

}  // namespace JOV_SHARED::ENUM
