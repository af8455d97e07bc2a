#include "config/objects/MappingRecord.h"

#include <array>

namespace jov::motion::drive::config::protocol {

namespace {

// Constant-initialised, so it exists before any code runs and needs no initialisation order.
// Columns: id, category mask, index, sub-index, bits, native object, native parameter, data type,
// versions [from, to).
// clang-format off
constexpr std::array<MappingRecord, 108> kMappingRecords{{
    // No object.
    {  0, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    // Commands and targets a receive PDO may carry; id 1 and the controlword travel both ways.
    {  1, 27, 0x2001,  3, 16,  19,  1, "UINT",  0, 43},
    {  2,  3, 0x6040,  0, 16,  76,  0, "UINT",  0, 43},
    {  3,  1, 0x6060,  0, 16,  76,  1, "UINT",  0, 43},
    {  4,  1, 0x6071,  0, 16,   2,  0, "INT",  0, 43},
    {  5,  1, 0x607A,  0, 32,  59,  1, "DINT",  0, 43},
    {  6,  1, 0x203C,  9, 32,  55,  8, "DINT",  0, 43},
    {  7,  1, 0x203C, 10, 32,  55,  9, "DINT",  0, 43},
    {  8,  1, 0x203C, 11, 32,  55, 10, "DINT",  0, 43},
    {  9,  1, 0x60B1,  0, 32, 193,  0, "DINT",  0, 43},
    { 10,  1, 0x60B2,  0, 16, 193,  0, "INT",  0, 43},
    { 11,  1, 0x60FF,  0, 32,  50,  2, "DINT",  0, 43},
    // The interpolation data record: on no list.
    { 12,  0, 0x60C1,  1, 32, 193,  0, "DT60c1",  0, 43},
    // Status words and their history.
    { 13,  6, 0x2002,  1, 16,  13,  0, "UINT",  0, 43},
    { 14,  6, 0x2002,  2, 16,  13,  1, "UINT",  0, 43},
    { 15,  6, 0x2002,  3, 16,  13,  2, "UINT",  0, 43},
    { 16,  6, 0x2002,  4, 16,  13,  3, "UINT",  0, 43},
    { 17,  6, 0x2002,  5, 16,  13,  4, "UINT",  0, 43},
    { 18,  6, 0x2002,  6, 16,  13,  5, "UINT",  0, 43},
    { 19,  6, 0x2002,  7, 16,  13,  6, "UINT",  0, 43},
    { 20,  6, 0x2003,  1, 16,  39,  0, "UINT",  0, 43},
    { 21,  6, 0x2003,  2, 16,  39,  1, "UINT",  0, 43},
    { 22,  6, 0x2003,  3, 16,  39,  2, "UINT",  0, 43},
    { 23,  6, 0x2003,  4, 16,  39,  3, "UINT",  0, 43},
    { 24,  6, 0x2003,  5, 16,  39,  4, "UINT",  0, 43},
    { 25,  6, 0x2003,  6, 16,  39,  5, "UINT",  0, 43},
    // Actual values of the loops, inputs, outputs and states.
    { 27,  2, 0x2010,  2, 16,   2,  1, "UINT",  0, 43},
    { 28,  2, 0x2010, 18, 32,   2, 17, "UDINT",  0, 43},
    { 29,  2, 0x2010, 19, 32,   2, 18, "UDINT",  0, 43},
    { 30,  2, 0x2011,  2, 32,  50,  0, "DINT",  0, 43},
    { 31, 26, 0x2011,  5, 32,  50,  4, "DINT",  0, 43},
    { 32,  2, 0x2011,  6, 32,  50,  5, "DINT",  0, 43},
    { 33,  2, 0x2011,  7, 32,  50,  6, "DINT",  0, 43},
    { 34,  2, 0x2012,  1, 32,  59,  0, "DINT",  0, 43},
    { 35,  2, 0x2012,  3, 32,  59,  2, "DINT",  0, 43},
    { 36,  2, 0x2012,  5, 32,  59,  4, "DINT",  0, 43},
    { 37,  2, 0x2012,  6, 32,  59,  5, "DINT",  0, 43},
    // Capture values (up to index 19).
    { 38, 26, 0x2019,  1, 32,  79,  0, "UDINT",  0, 20},
    { 39, 26, 0x2019,  2, 32,  79,  1, "UDINT",  0, 20},
    { 40, 26, 0x2019,  3, 32,  79,  2, "UDINT",  0, 20},
    // Analog input values (up to index 9).
    { 41, 26, 0x201A,  1, 16,  12,  2, "UINT",  0, 10},
    { 42, 26, 0x201A,  2, 16,  12,  6, "UINT",  0, 10},
    { 43, 26, 0x201A,  3, 16,  12, 10, "UINT",  0, 10},
    { 44, 26, 0x201A,  4, 16,  12, 14, "UINT",  0, 10},
    { 45,  4, 0x201D,  1, 16,  67,  0, "UINT",  0, 43},
    { 46,  2, 0x201E,  1, 32,  98,  0, "UDINT",  0, 43},
    { 47, 26, 0x2021,  1, 32,  38,  0, "UDINT",  0, 43},
    { 48, 26, 0x2021,  2, 16,  38,  1, "UINT",  0, 43},
    { 49,  2, 0x2022,  1, 16, 123,  0, "UINT",  0, 2},
    { 50,  2, 0x2022,  2, 16, 123,  1, "UINT",  0, 2},
    { 51,  2, 0x2022,  3, 16, 123,  2, "UINT",  0, 2},
    { 52,  2, 0x2022,  4, 16, 123,  3, "UINT",  0, 2},
    { 53,  6, 0x2023,  1, 16,  22,  0, "UINT",  0, 43},
    { 54, 26, 0x2025,  1, 16,   5,  1, "UINT",  0, 43},
    { 55, 26, 0x2025,  2, 16,   5,  2, "UINT",  0, 43},
    { 56,  6, 0x6041,  0, 16, 192,  0, "UINT",  0, 43},
    { 57,  6, 0x6061,  0, 16, 192,  1, "UINT",  0, 43},
    { 58, 26, 0x6064,  0, 32,  59,  0, "DINT",  0, 43},
    { 59,  2, 0x606B,  0, 32,  50,  3, "DINT",  0, 43},
    { 60, 26, 0x606C,  0, 32,  50,  0, "DINT",  0, 43},
    { 61, 26, 0x6077,  0, 16,   2,  2, "INT",  0, 43},
    { 62, 26, 0x60F4,  0, 32,  59,  3, "DINT",  0, 43},
    // Encoder feedback positions (from index 8).
    { 63,  2, 0x2075,  1, 32, 138,  0, "UDINT",  8, 43},
    { 64,  2, 0x2071,  1, 32, 136,  0, "UDINT",  8, 43},
    { 65,  2, 0x2073,  1, 32, 137,  0, "UDINT",  8, 43},
    // Analog input words (from index 10).
    { 66,  2, 0x201A,  2, 16,  12,  1, "UINT", 10, 43},
    { 67,  2, 0x201A,  6, 16,  12,  5, "UINT", 10, 43},
    { 68,  2, 0x201A, 10, 16,  12,  9, "UINT", 10, 43},
    { 69,  2, 0x201A, 14, 16,  12, 13, "UINT", 10, 43},
    { 70, 26, 0x201A,  3, 16,  12,  2, "UINT", 10, 43},
    { 71, 26, 0x201A,  7, 16,  12,  6, "UINT", 10, 43},
    { 72, 26, 0x201A, 11, 16,  12, 10, "UINT", 10, 43},
    { 73, 26, 0x201A, 15, 16,  12, 14, "UINT", 10, 43},
    // Touch-probe results (from index 10).
    { 74,  2, 0x60BA,  0, 32, 156,  0, "DINT", 10, 43},
    { 75,  2, 0x60BB,  0, 32, 159,  0, "DINT", 10, 43},
    { 76,  2, 0x60BC,  0, 32, 162,  0, "DINT", 10, 43},
    { 77,  2, 0x60BD,  0, 32, 165,  0, "DINT", 10, 43},
    { 78,  2, 0x60D1,  0, 32, 157,  0, "UDINT", 10, 43},
    { 79,  2, 0x60D2,  0, 32, 160,  0, "UDINT", 10, 43},
    { 80,  2, 0x60D3,  0, 32, 163,  0, "UDINT", 10, 43},
    { 81,  2, 0x60D4,  0, 32, 166,  0, "UDINT", 10, 43},
    { 82,  2, 0x60D5,  0, 16, 158,  0, "UINT", 10, 43},
    { 83,  2, 0x60D6,  0, 16, 161,  0, "UINT", 10, 43},
    { 84,  2, 0x60D7,  0, 16, 164,  0, "UINT", 10, 43},
    { 85,  2, 0x60D8,  0, 16, 167,  0, "UINT", 10, 43},
    // CANopen digital inputs and outputs (from index 10).
    { 86,  1, 0x60FD,  0, 32, 169,  0, "UDINT", 10, 43},
    { 87,  2, 0x60FE,  0, 32, 168,  0, "UDINT", 10, 43},
    // Converter readings (from index 2).
    { 88,  2, 0x2022,  1, 16, 123,  4, "UINT",  2, 43},
    { 89,  2, 0x2022,  2, 16, 123,  5, "UINT",  2, 43},
    { 90,  2, 0x2022,  3, 16, 123,  6, "UINT",  2, 43},
    { 91,  2, 0x2022,  4, 16, 123,  7, "UINT",  2, 43},
    // Active Iq targets and the current monitor (indexes 2 to 4).
    { 92,  1, 0x20C2,  1, 16, 182,  0, "INT",  2, 5},
    { 93,  1, 0x20C2,  2, 16, 182,  1, "INT",  2, 5},
    { 94,  1, 0x20C2,  3, 16, 182,  2, "INT",  2, 5},
    { 95,  2, 0x6078,  0, 16, 184,  0, "INT",  2, 5},
    // User-definable entries: index, sub-index and bit length are set at run time.
    {101, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {102, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {103, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {104, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {105, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {106, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {107, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    {108, 28, 0x0000,  0,  0, 193,  0, "",  0, 43},
    // Redundant current values (optional feature, from index 3).
    { 96,  2, 0x20B3,  1, 16, 189,  0, "UINT",  3, 43},
    { 97,  2, 0x20B3,  2, 16, 189,  1, "UINT",  3, 43},
    { 98,  2, 0x20B3,  3, 16, 189,  2, "UINT",  3, 43},
    { 99,  2, 0x20B3,  4, 16, 189,  3, "UINT",  3, 43},
    {100,  2, 0x20B3,  5, 16, 189,  4, "INT",  3, 43},
}};
// clang-format on

}  // namespace

std::span<const MappingRecord> GetMappingRecords() noexcept
{
    return kMappingRecords;
}

}  // namespace jov::motion::drive::config::protocol
