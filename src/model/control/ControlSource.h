#pragma once

#include <cstdint>

namespace jov::motion::drive::model::control {

// The kinds of source that feed an input of the drive's loops.
namespace SourceKind {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t AnalogInput = 1;
inline constexpr std::int32_t CommutationSensor = 2;
inline constexpr std::int32_t CurrentSense = 3;
inline constexpr std::int32_t Encoder = 4;
inline constexpr std::int32_t PWMAndDirection = 5;
inline constexpr std::int32_t InterfaceInput = 6;
inline constexpr std::int32_t StepAndDirection = 7;
inline constexpr std::int32_t PhaseControl = 8;
inline constexpr std::int32_t Constant = 9;
inline constexpr std::int32_t FluxReference = 10;
inline constexpr std::int32_t Homing = 11;
inline constexpr std::int32_t Jogging = 12;
inline constexpr std::int32_t MotionEngine = 13;
inline constexpr std::int32_t Network = 14;
inline constexpr std::int32_t PVT = 15;
// A code of the drive's that names no source known here: the number is the code, written back as
// it stands.
inline constexpr std::int32_t UnknownCode = 16;
}  // namespace SourceKind

// A (kind, number) pair naming a physical or logical input of the drive: analog input 1,
// encoder 0, ... Two sources are equal when kind and number are.
class ControlSource {
public:
    ControlSource() = default;
    ControlSource(std::int32_t kind, std::int32_t number) : kind_(kind), number_(number) {}
    ControlSource(const ControlSource&) = default;
    ControlSource& operator=(const ControlSource&) = default;
    virtual ~ControlSource() = default;

    bool operator==(const ControlSource& other) const { return kind_ == other.kind_ && number_ == other.number_; }

    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetNumber() const { return number_; }
    void SetKind(std::int32_t kind) { kind_ = kind; }
    void SetNumber(std::int32_t number) { number_ = number; }

    static ControlSource NoSource() { return {SourceKind::None, 0}; }
    static ControlSource CurrentSenseSource() { return {SourceKind::CurrentSense, 0}; }

private:
    std::int32_t kind_ = SourceKind::None;
    std::int32_t number_ = 0;
};

// The quantity a source slot carries.
namespace SourceQuantityCode {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Current = 1;
inline constexpr std::int32_t Position = 2;
inline constexpr std::int32_t DriveSlot2 = 3;  // the quantity of drive-level slot 2 only
inline constexpr std::int32_t Velocity = 4;
}  // namespace SourceQuantityCode

// The source slot a quantity belongs to, and the quantity code of that slot.
struct SourceQuantity {
    std::int32_t slot = 0;
    std::int32_t quantity = SourceQuantityCode::None;

    bool operator==(const SourceQuantity& other) const = default;
};

}  // namespace jov::motion::drive::model::control
