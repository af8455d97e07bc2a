#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::drive::transfer::status {

// The drive signals the trace can record, indexed by signal id: each row tells the drive's code
// of the signal (of its lower word, and of its upper word for 32-bit signals), whether it is
// signed, which group and configuration parameter scale it, how its current value is read from
// the cache and in which unit it is shown. Each drive works on its own copy, patched for the
// drive's protocol version.
class SignalTable {
public:
    static constexpr int kSignalCount = 164;
    // The upper-word codes that mean "one word only".
    static constexpr int kNoUpperWord = 79;
    static constexpr int kNoUpperWordAlt = 87;

    enum Column {
        LowCode = 0,
        HighCode = 1,
        Signed = 2,
        ScaleGroup = 3,    // transfer group that scales the signal; 64 = none
        FormatObject = 4,  // object whose parameter gives the raw format; 193 = none
        FormatParameter = 5,
        ValueType = 6,   // 1 double, 3 int32, 4 uint32, 5 int16, 6 uint16; 0 and 2 none
        UnitSource = 7,  // 8 / 9: the calibration unit of drive-level source 3 / 4
        UnitId = 8,      // unit catalogue id; -1 none
        ColumnCount = 9,
    };
    using Row = std::array<int, ColumnCount>;

    // The table as it stands for a drive of the protocol-version index.
    static SignalTable ForProtocol(int versionIndex);

    const Row& operator[](int signalId) const { return rows_.at(static_cast<std::size_t>(signalId)); }
    Row& operator[](int signalId) { return rows_.at(static_cast<std::size_t>(signalId)); }

    bool IsOneWord(int signalId) const;
    // The first signal whose lower-word code is code; 0 when none.
    int FindSignalId(int code) const;
    // Upper-word code × 65536 + lower-word code of the unpatched table.
    static std::uint32_t GetSignalSelector(int signalId);
    // The signal's own unit column (8 / 9: the unit of drive-level source 3 / 4), whatever unit a
    // loaded table put in its place; -1 outside the table.
    static int BaseUnitSource(int signalId);

private:
    std::array<Row, kSignalCount> rows_{};
};

}  // namespace jov::motion::drive::transfer::status
