#pragma once

#include <type_traits>

namespace jov::motion::drive::config {

/// A run of `count` bits from bit `first` on.
struct BitSpan {
    int first;
    int count;
};

/// The `count` bits of `word` from bit `first` on, as a number.
template <class T>
constexpr unsigned ExtractBits(T word, int first, int count) noexcept
{
    static_assert(std::is_unsigned_v<T>);
    const unsigned long long mask = (1ull << count) - 1;
    return static_cast<unsigned>((static_cast<unsigned long long>(word) >> first) & mask);
}

/// `word` with the `count` bits from bit `first` on replaced by `value`, cut to their width.
template <class T>
constexpr T InsertBits(T word, int first, int count, unsigned value) noexcept
{
    static_assert(std::is_unsigned_v<T>);
    const unsigned long long mask = ((1ull << count) - 1) << first;
    const unsigned long long bits = (static_cast<unsigned long long>(value) << first) & mask;
    return static_cast<T>((static_cast<unsigned long long>(word) & ~mask) | bits);
}

}  // namespace jov::motion::drive::config
