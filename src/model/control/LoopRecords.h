#pragma once

#include <array>
#include <cstdint>

namespace jov::motion::drive::model {

// The current-loop gains. Equality allows each value to differ by less than 1e-6.
struct CurrentLoop {
    static constexpr double kTolerance = 1e-6;

    double torqueProportionalGain = 0.0;
    double torqueIntegralGain = 0.0;
    double fluxProportionalGain = 0.0;
    double fluxIntegralGain = 0.0;
    double fifthValue = 0.0;  // field weakening speed on later drives

    bool operator==(const CurrentLoop& other) const;
};

// The power bridge status values.
struct PowerBridgeStatus {
    std::array<double, 5> values{};

    bool operator==(const PowerBridgeStatus& other) const = default;
};

// The current-loop status values. The fourteenth value (index 13) belongs to this copy only: it
// is neither copied nor compared.
class CurrentStatus {
public:
    static constexpr std::size_t kValueCount = 15;
    static constexpr std::size_t kLocalValue = 13;

    CurrentStatus() = default;
    CurrentStatus(const CurrentStatus& other);
    CurrentStatus& operator=(const CurrentStatus& other);
    bool operator==(const CurrentStatus& other) const;

    // Index 0-14; other indexes read 0.0 and change nothing.
    double GetValue(std::size_t index) const { return index < kValueCount ? values_[index] : 0.0; }
    void SetValue(std::size_t index, double value)
    {
        if (index < kValueCount) {
            values_[index] = value;
        }
    }

private:
    std::array<double, kValueCount> values_{};
};

// The position-loop or velocity-loop status values.
struct LoopStatus {
    std::array<double, 7> values{};

    bool operator==(const LoopStatus& other) const = default;
};
using PositionStatus = LoopStatus;
using VelocityStatus = LoopStatus;

// One set of velocity-loop and position-loop gains. Equality allows each gain a tolerance of the
// drive's resolution for it.
struct GainSet {
    static constexpr std::int32_t kNoConfiguration = -1;

    explicit GainSet(std::int32_t index) : setIndex(index) {}

    std::int32_t setIndex;
    std::int32_t velocityDirection = 1;
    std::int32_t positionFeedbackDirection = 1;
    double velocityGain1 = 0.0;
    double velocityGain2 = 0.0;
    double velocityGain3 = 0.0;
    double positionGain1 = 0.0;
    double positionGain2 = 0.0;
    double positionGain3 = 0.0;
    double positionVelocityFeedForward = 0.0;
    double velocityAccelerationFeedForward = 0.0;
    double positionAccelerationFeedForward = 0.0;
    // The command configuration (0 or 1) whose gain-set selector names this set; an index into
    // the model's own drive configuration, so that a copy never refers into its source.
    std::int32_t configurationInUse = kNoConfiguration;

    bool operator==(const GainSet& other) const;
};

// The velocity-loop settings.
struct VelocityLoop {
    double feedbackValue = 0.0;
    double feedbackFilter = 0.0;
    double integratorDecayRate = 0.0;
    double quickStopDeceleration = 0.0;
    std::uint8_t filterActive = 0;
    std::uint8_t decayRateRead = 0;
    std::uint8_t feedbackOption = 0;

    bool operator==(const VelocityLoop& other) const = default;
};

// The position-loop settings.
struct PositionLoop {
    double integratorDecayRate = 0.0;
    double quickStopDeceleration = 0.0;
    std::uint8_t decayRateRead = 0;

    bool operator==(const PositionLoop& other) const = default;
};

// The drive's start-up options.
struct StartupOptions {
    std::uint8_t sequenceField0Inverted = 0;
    std::int32_t sequenceField1 = 0;
    std::int32_t startupPhaseDetect = 0;
    std::uint8_t sequenceField3 = 0;
    std::uint8_t sequenceField4 = 0;
    std::uint8_t realtimeTrigger = 0;
    std::array<std::uint8_t, 6> crashStopDetection{};

    bool operator==(const StartupOptions& other) const = default;

    void ClearCrashStopDetection() { crashStopDetection.fill(0); }
};

}  // namespace jov::motion::drive::model
