#pragma once

#include <cstdint>

namespace jov::motion::drive::transfer::SelectorCode {

// The parameter argument with which source transfers and their editors name a value: an 18-bit
// code, lowest bits first: item (4 bits), channel (4), mode (4), unit (2), index (4).
// Pack does not mask its arguments: a value wider than its field spills into the next one.
constexpr std::uint32_t Pack(std::uint32_t index, std::uint32_t item, std::uint32_t channel, std::uint32_t mode,
                             std::uint32_t unit)
{
    return (index << 14) | (unit << 12) | (mode << 8) | (channel << 4) | item;
}

constexpr std::uint32_t Item(std::uint32_t code)
{
    return code & 0xFu;
}
constexpr std::uint32_t Channel(std::uint32_t code)
{
    return (code >> 4) & 0xFu;
}
constexpr std::uint32_t Mode(std::uint32_t code)
{
    return (code >> 8) & 0xFu;
}
constexpr std::uint32_t Unit(std::uint32_t code)
{
    return (code >> 12) & 0x3u;
}
constexpr std::uint32_t Index(std::uint32_t code)
{
    return (code >> 14) & 0xFu;
}

constexpr void Unpack(std::uint32_t code, std::uint32_t& index, std::uint32_t& item, std::uint32_t& channel,
                      std::uint32_t& mode, std::uint32_t& unit)
{
    index = Index(code);
    item = Item(code);
    channel = Channel(code);
    mode = Mode(code);
    unit = Unit(code);
}

}  // namespace jov::motion::drive::transfer::SelectorCode
