#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::drive::model::electrical {

// The hall data of a commutation sensor: how the hall states map to electrical angles. The method
// says how the halls are spaced (0: 60 electrical degrees apart, 1: 120 degrees apart, 2: custom),
// the sequence (0-5) the phase order they follow; the valid-state mask marks the hall states that
// hold an angle. Angles are in radians.
class PolePhaseCommutation {
public:
    static constexpr std::int32_t kHalls60 = 0;
    static constexpr std::int32_t kHalls120 = 1;
    static constexpr std::int32_t kCustom = 2;
    static constexpr std::uint8_t kHalls120Mask = 0x7E;
    static constexpr std::int32_t kStateCount = 8;
    static constexpr std::int32_t kSequenceCount = 6;

    virtual ~PolePhaseCommutation();

    std::int32_t GetMethod() const { return method_; }
    // A new method resets the mask and the angles to the method's table row.
    void SetMethod(std::int32_t method);
    std::uint8_t GetHallMask() const { return mask_; }
    // A different mask clears all eight angles.
    void SetHallMask(std::uint8_t mask);
    std::int32_t GetSequence() const { return sequence_; }
    // A new sequence takes its table angles (and, with the 60-degree method, its mask), without
    // offset; out-of-range sequences are ignored.
    void SetSequence(std::int32_t sequence);
    // Stored for a state of the mask, or any state with the custom method; otherwise ignored.
    void SetHallAngle(std::int32_t state, double radians);
    // 0.0 for a state outside 0-7.
    double GetHallAngle(std::int32_t state) const;
    // 0x7E selects the 120-degree method; a mask of the 60-degree table that method and the first
    // sequence with that mask; any other code the custom method. The angles stay.
    void DecodeHallCode(std::uint8_t code);
    // The table angles of the method and sequence plus the offset, wrapped into 0-360 degrees, for
    // the states of the mask (every state with the custom method).
    void ComputeHallAngles(double offsetDegrees);
    // Finds the sequence (and its mask) whose table the stored angles follow within less than 60
    // degrees of offset; sequence 0 when none does.
    void DetectHallSequence();
    // The whole-degree offset of the stored angles from the table; true when every masked state
    // agrees with it. False, and the offset untouched, with the custom method.
    bool GetCommutationAngle(std::int32_t& offsetDegrees) const;

    double GetPoles() const { return poles_; }
    void SetPoles(double poles);
    std::int32_t GetSpeedUnit() const { return speedUnit_; }
    void SetSpeedUnit(std::int32_t unitId);

    // The table angle in degrees of a state for a method and sequence.
    static double TableAngle(std::int32_t method, std::int32_t sequence, std::int32_t state);
    // The mask of a sequence of the 60-degree method.
    static std::uint8_t Halls60Mask(std::int32_t sequence);

protected:
    PolePhaseCommutation() = default;
    PolePhaseCommutation(const PolePhaseCommutation&) = default;
    PolePhaseCommutation& operator=(const PolePhaseCommutation&) = default;

    // Called after the speed unit or the poles changed.
    virtual void OnSpeedSettingsChanged() {}
    void ResetHallAngles();
    // Sets the fields without side effects (construction and copies).
    void SetSequenceValue(std::int32_t sequence) { sequence_ = sequence; }
    void SetMethodValue(std::int32_t method) { method_ = method; }
    void SetMaskValue(std::uint8_t mask) { mask_ = mask; }
    void SetPolesValue(double poles) { poles_ = poles; }
    void SetSpeedUnitValue(std::int32_t unit) { speedUnit_ = unit; }
    const std::array<double, kStateCount>& GetAngles() const { return angles_; }
    void SetAngles(const std::array<double, kStateCount>& angles) { angles_ = angles; }

private:
    bool InMask(std::uint8_t mask, std::int32_t state) const;
    std::int32_t EstimateOffset(std::int32_t sequence, std::uint8_t mask) const;
    bool CheckOffset(std::int32_t offset, std::int32_t sequence, std::uint8_t mask) const;

    std::int32_t speedUnit_ = 13;  // rev
    double poles_ = 2.0;
    std::int32_t method_ = kHalls120;
    std::uint8_t mask_ = kHalls120Mask;
    std::int32_t sequence_ = 0;
    std::array<double, kStateCount> angles_{};
};

}  // namespace jov::motion::drive::model::electrical
