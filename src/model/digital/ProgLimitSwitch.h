#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::drive::model {

// One pulse generator of the programmable limit switch: it drives a digital output while the
// switch's signal lies between its edges ("Position" width) or for a time after an edge ("Time").
class PulseGenerator {
public:
    static constexpr std::int32_t kBidirectional = 0;
    static constexpr std::int32_t kForward = 1;
    static constexpr std::int32_t kReverse = 2;
    static constexpr std::int32_t kPositionWidth = 0;
    static constexpr std::int32_t kTimeWidth = 1;

    bool operator==(const PulseGenerator& other) const = default;

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    std::int32_t GetLevel() const { return level_; }
    void SetLevel(std::int32_t level) { level_ = level; }
    std::int32_t GetDirection() const { return direction_; }
    void SetDirection(std::int32_t direction) { direction_ = direction; }
    std::int32_t GetWidthKind() const { return widthKind_; }
    void SetWidthKind(std::int32_t kind) { widthKind_ = kind; }
    double GetLowerPosition() const { return lowerEdge_; }
    void SetLowerPosition(double edge) { lowerEdge_ = edge; }
    double GetUpperPosition() const { return upperEdge_; }
    void SetUpperPosition(double edge) { upperEdge_ = edge; }
    double GetPulseWidth() const { return pulseWidth_; }
    void SetPulseWidth(double seconds) { pulseWidth_ = seconds; }
    bool GetConfigFlag2() const { return infiniteRepeats_; }
    void SetConfigFlag2(bool infinite) { infiniteRepeats_ = infinite; }
    std::uint16_t GetConfigField6() const { return repeatCount_; }
    void SetConfigField6(std::uint16_t repeats) { repeatCount_ = repeats; }
    double GetRepeatDelta() const { return repeatDelta_; }
    void SetRepeatDelta(double delta) { repeatDelta_ = delta; }

    // A time pulse in one direction uses a single edge (forward: the lower, reverse: the upper).
    bool IsSingleEdgeTimePulse() const { return widthKind_ == kTimeWidth && direction_ != kBidirectional; }

private:
    bool enabled_ = false;
    std::int32_t level_ = 0;
    std::int32_t direction_ = kBidirectional;
    std::int32_t widthKind_ = kPositionWidth;
    double lowerEdge_ = 1.0;
    double upperEdge_ = 1.2;
    double pulseWidth_ = 0.0001;
    bool infiniteRepeats_ = false;
    std::uint16_t repeatCount_ = 0;
    double repeatDelta_ = 1.4;
};

// The drive's programmable limit switch: the signal it watches (0 none), the rollover setting
// and two pulse generators ("PLS 1" and "PLS 2").
class ProgLimitSwitch {
public:
    static constexpr std::size_t kGeneratorCount = 2;

    bool operator==(const ProgLimitSwitch& other) const = default;

    // Index 0 or 1; another index throws std::out_of_range.
    PulseGenerator& GetPulseGenerator(std::size_t index) { return generators_.at(index); }
    const PulseGenerator& GetPulseGenerator(std::size_t index) const { return generators_.at(index); }

    std::int32_t GetEnabled() const { return source_; }
    void SetEnabled(std::int32_t source) { source_ = source; }
    // 0: rollover mode is on.
    std::uint32_t GetConfigField2() const { return rolloverDisabled_; }
    void SetConfigField2(std::uint32_t disabled) { rolloverDisabled_ = disabled; }
    double GetRolloverPositionCount() const { return rolloverDistance_; }
    void SetRolloverPositionCount(double distance) { rolloverDistance_ = distance; }

private:
    // Declared first so that equality compares the generators before the switch's own fields.
    std::array<PulseGenerator, kGeneratorCount> generators_;
    std::int32_t source_ = 0;
    std::uint32_t rolloverDisabled_ = 0;
    double rolloverDistance_ = 3.1;
};

}  // namespace jov::motion::drive::model
