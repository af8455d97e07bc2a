#pragma once

#include "model/control/CommandLimiter.h"
#include "model/control/ControlSource.h"
#include "model/electrical/Calibration.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace jov::motion::drive::model {

// Operating modes of a command configuration.
namespace OperatingMode {
inline constexpr std::int32_t Current = 1;
inline constexpr std::int32_t Velocity = 2;
inline constexpr std::int32_t PositionOverCurrent = 3;
inline constexpr std::int32_t PositionOverVelocity = 4;
}  // namespace OperatingMode

// Limiter types of a command configuration.
namespace LimiterType {
inline constexpr std::int32_t None = 1;
inline constexpr std::int32_t RateLimit = 2;  // current (mode 1) or velocity (mode 2) rate limits
inline constexpr std::int32_t SCurve = 4;     // position modes only
inline constexpr std::int32_t JerkLimitedVelocity = 5;
}  // namespace LimiterType

// One of the drive's two command configurations (eConfig 0 or 1): the operating mode, the
// command limiter that mode allows, the sources of the loops' inputs (slot 0 is the command), the
// gain set, the gearing ratio for following and where the biquad stages sit.
class CommandConfiguration {
public:
    static constexpr int kSourceCount = 12;
    static constexpr int kFilterStageCount = 8;
    static constexpr std::int32_t kCurrentLoopLocation = 8;

    explicit CommandConfiguration(std::int32_t configIndex);
    CommandConfiguration(const CommandConfiguration&) = delete;
    // Copies the settings without the side effects of SetMode and SetFeatureBit; the limiter and
    // the profiler become equal to the other's. The current-loop stage locations and the quantities
    // of slots 8-11 stay.
    CommandConfiguration& operator=(const CommandConfiguration& other);
    ~CommandConfiguration();
    // Sources, stage locations, index, mode, gain set, limiter type, feature mask, gearing,
    // limiter and profiler.
    bool operator==(const CommandConfiguration& other) const;

    std::int32_t GetConfigIndex() const { return configIndex_; }
    std::int32_t GetMode() const { return mode_; }
    bool IsVelocityMode() const;
    bool IsPositionMode() const;
    // A new mode sets the command quantity of slot 0, resets the command source to none and the
    // limiter type to 1; the current mode changes nothing.
    void SetMode(std::int32_t mode);

    std::int32_t GetLimiterType() const { return limiterType_; }
    // Creates the limiter the type calls for in the current mode; a type the mode does not allow
    // falls back to 1. Type 5 replaces the velocity profiler. The current type changes nothing.
    void SetLimiterType(std::int32_t type);
    const control::CommandLimiter* GetLimiter() const { return limiter_.get(); }
    control::CommandLimiter* GetLimiter() { return limiter_.get(); }
    // The velocity profiler, created with its defaults on first use.
    control::JerkLimitVelProfiler& GetJerkProfiler();
    const control::JerkLimitVelProfiler* FindJerkProfiler() const { return profiler_.get(); }

    std::int32_t GetGainSetSelect() const { return gainSetSelect_; }
    void SetGainSetSelect(std::int32_t gainSet) { gainSetSelect_ = gainSet; }

    // Slot 0-11; another slot throws std::out_of_range.
    const control::ControlSource& GetSource(int slot) const;
    void SetSource(int slot, const control::ControlSource& source);
    bool SourceEquals(int slot, const control::ControlSource& source) const;
    // Null for the slots without a quantity (and outside 0-11).
    const control::SourceQuantity* GetSourceQuantity(int slot) const;

    std::uint16_t GetFeatureMask() const { return featureMask_; }
    // Bit 0-15; other bits answer false and change nothing.
    bool HasFeatureBit(int bit) const;
    // Clearing bit 1 (following) also removes the gearing.
    void SetFeatureBit(int bit, bool on);
    const electrical::Calibration_Gearing* GetGearing() const { return gearing_.get(); }
    // Replaces the gearing by a copy of the given one; null removes it.
    void SetGearing(const electrical::Calibration_Gearing* gearing);

    // Stage 0-7 of the control part's biquad filters; 0 when the stage is not used.
    std::int32_t GetFilterLocation(int stage) const;
    void SetFilterLocation(int stage, std::int32_t location);
    void ClearFilterLocations();
    // Current-loop stage 1 or 2.
    std::int32_t GetCurrentFilterLocation(int stage) const;
    void SetCurrentFilterLocation(int stage, std::int32_t location);

private:
    // The limiter of another configuration's kind (null for none).
    static std::unique_ptr<control::CommandLimiter> CreateLimiterOfKind(std::int32_t kind);

    std::int32_t configIndex_;
    std::int32_t mode_ = OperatingMode::Current;
    std::int32_t gainSetSelect_ = 0;
    std::int32_t limiterType_ = LimiterType::None;
    std::uint16_t featureMask_ = 0;
    std::unique_ptr<electrical::Calibration_Gearing> gearing_;
    std::unique_ptr<control::CommandLimiter> limiter_;
    std::array<control::ControlSource, kSourceCount> sources_;
    std::array<std::optional<control::SourceQuantity>, kSourceCount> quantities_;
    std::array<std::int32_t, kFilterStageCount> filterLocations_{};
    std::array<std::int32_t, 2> currentFilterLocations_{kCurrentLoopLocation, kCurrentLoopLocation};
    std::unique_ptr<control::JerkLimitVelProfiler> profiler_;
};

}  // namespace jov::motion::drive::model
