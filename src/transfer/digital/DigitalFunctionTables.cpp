#include "transfer/digital/DigitalFunctionTables.h"

#include <array>

namespace jov::motion::drive::transfer::digital {

namespace {

constexpr int X = kNoMask;

constexpr std::array<EventMaskRow, 85> kEventRows{{
    {0, X, 15},   {1, X, 16},   {2, 1, 17},  {3, 2, 18},   {4, 3, 19},   {5, X, 20},   {6, X, 21},   {7, X, 22},
    {8, X, 23},   {9, X, 24},   {10, X, 25}, {11, X, 26},  {12, X, 89},  {13, 6, 27},  {14, X, 28},  {15, X, 29},
    {16, X, 33},  {17, X, 32},  {18, X, 34}, {19, X, 35},  {20, X, 36},  {21, X, 30},  {22, X, 39},  {23, X, 40},
    {24, X, 41},  {25, X, 42},  {26, X, 43}, {28, X, 44},  {30, X, 53},  {32, X, 46},  {33, X, 47},  {34, X, 48},
    {35, X, 49},  {36, X, 50},  {37, X, 51}, {38, X, 54},  {39, 10, 55}, {40, X, 79},  {41, X, 80},  {42, X, 82},
    {43, X, 83},  {44, X, 84},  {48, X, 8},  {49, X, 9},   {50, X, 10},  {51, X, 11},  {52, 4, 12},  {53, X, 13},
    {54, X, 14},  {55, X, 31},  {56, X, 37}, {57, X, 38},  {58, X, 52},  {59, X, 100}, {60, X, 88},  {61, 30, 103},
    {29, X, 86},  {64, X, 1},   {65, X, 2},  {66, X, 3},   {67, X, 4},   {68, X, 5},   {69, X, 6},   {70, X, 7},
    {80, X, 56},  {81, X, 57},  {82, X, 58}, {83, X, 59},  {84, X, 60},  {85, X, 61},  {86, X, 62},  {87, X, 45},
    {96, X, 98},  {29, X, 86},  {99, X, 99}, {112, X, 93}, {113, X, 90}, {114, X, 93}, {115, X, 96}, {116, X, 97},
    {117, X, 91}, {118, X, 94}, {119, X, X}, {47, X, 105}, {27, X, 104},
}};

// The table's rows without a mask are left out.
constexpr std::array<FunctionMaskRow, 25> kInputFunctionRows{{
    {0, 16},  {1, 15},  {3, 17},  {4, 8},   {5, 9},   {6, 33},  {7, 34},  {8, 31},  {9, 32},
    {10, 28}, {11, 22}, {12, 21}, {13, 29}, {14, 23}, {15, 24}, {16, 25}, {17, 26}, {18, 27},
    {19, 5},  {23, 14}, {24, 7},  {25, 11}, {26, 12}, {27, 13}, {28, 18},
}};

// Codes 2 to 17 are the sixteen virtual outputs.
constexpr std::array<FunctionMaskRow, 18> kOutputFunctionRows{{
    {0, 101},
    {1, 102},
    {2, 63},
    {3, 64},
    {4, 65},
    {5, 66},
    {6, 67},
    {7, 68},
    {8, 69},
    {9, 70},
    {10, 71},
    {11, 72},
    {12, 73},
    {13, 74},
    {14, 75},
    {15, 76},
    {16, 77},
    {17, 78},
}};

}  // namespace

std::span<const EventMaskRow> GetEventMaskRows()
{
    return kEventRows;
}

std::span<const FunctionMaskRow> GetInputFunctionRows()
{
    return kInputFunctionRows;
}

std::span<const FunctionMaskRow> GetOutputFunctionRows()
{
    return kOutputFunctionRows;
}

}  // namespace jov::motion::drive::transfer::digital
