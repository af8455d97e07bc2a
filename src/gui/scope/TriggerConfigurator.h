#pragma once

#include <cstdint>
#include <set>

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
class SignalHandle;
}  // namespace jov::motion::host::DataAcquisition

namespace jov::setup::qor {

// Turns the scope settings' trigger choices (source, level, slope, qualifier, bits of an aggregate)
// into the acquisition engine's two trigger configurations. Trigger n is 0 for trigger 1 and 1 for
// trigger 2. It keeps the two levels last accepted; the sources live in the scope settings.
class TriggerConfigurator {
public:
    // Trigger types the scope writes.
    static constexpr std::uint8_t kRising = 1;
    static constexpr std::uint8_t kFalling = 3;
    // Trigger 2 qualifies trigger 1 (the two are combined with AND): two edges on two signals
    // hardly ever fall on one sample, so trigger 2 asks that its signal be at or above (Up) or at
    // or below (Down) its level when trigger 1's edge comes.
    static constexpr std::uint8_t kAtOrAbove = 6;
    static constexpr std::uint8_t kAtOrBelow = 8;
    static constexpr std::uint8_t kDataMatchAll = 18;

    explicit TriggerConfigurator(motion::host::DataAcquisition::IDataAcquisition* engine) : engine_(engine) {}

    // The level of the engine's trigger signal; throws DataAcquisitionException
    // "Trigger Signal is not assigned." (code 2) when the trigger has none.
    double GetLevel(int n);
    // A level the signal refuses is passed on as its exception, the previous level kept.
    bool SetLevel(int n, double level);
    bool SetSlope(int n, std::int32_t slope);
    bool SetQualifier(int n, std::int32_t kind);
    // Sends the stored source of trigger n with its level, slope or qualifier; false when the
    // engine cannot trigger on the source.
    bool SetSource(int n);
    // Makes trigger n an aggregate over the bits; false for an empty set or the same aggregate.
    bool SetAggregateSource(int n, const std::set<std::int32_t>& bits);
    bool IsSameAggregate(int n, const std::set<std::int32_t>& bits) const;
    // Writes the configuration, switching the combination on as a trigger is set.
    void ApplyTriggerConfig(int n, const motion::host::DataAcquisition::SignalHandle& config);
    // The trigger type written for a level source of trigger n with the slope (0 Up, 1 Down).
    static std::uint8_t LevelTriggerType(int n, std::int32_t slope);

    double level(int n) const { return n == 0 ? level1_ : level2_; }

private:
    double& levelRef(int n) { return n == 0 ? level1_ : level2_; }
    void WriteConfig(int n, const motion::host::DataAcquisition::SignalHandle& config);

    double level1_ = 0.0;
    double level2_ = 0.0;
    motion::host::DataAcquisition::IDataAcquisition* engine_;
};

}  // namespace jov::setup::qor
