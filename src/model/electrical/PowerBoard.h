#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace jov::motion::drive::model::electrical {

// A shunt resistor of the power board.
struct Shunt {
    double power = 0.0;
    double secondValue = 0.0;  // carried and compared; no transfer loads it
    double resistance = 0.0;
    double inductance = 0.0;

    bool operator==(const Shunt& other) const = default;
};

// One current-rating segment: the ratings at a PWM period.
struct CurrentRatingSegment {
    double pwmPeriod = 0.0;
    double ratingA = 0.0;
    double ratingB = 0.0;
};

// Shunt types.
namespace ShuntType {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t Internal = 1;
inline constexpr std::int32_t External = 2;
inline constexpr std::int32_t Both = 3;
}  // namespace ShuntType

// The drive's power board: identification, ratings, protection levels, PWM periods, thermal
// limits and shunts.
class PowerBoard {
public:
    static constexpr double kTimeFloor = 65.0;

    PowerBoard() = default;
    PowerBoard(const PowerBoard& other) { *this = other; }
    PowerBoard& operator=(const PowerBoard& other);
    virtual ~PowerBoard();
    // All but the segment map and the current-sense mode.
    bool operator==(const PowerBoard& other) const;

    // Stored only when a finite number above 65.0; returns whether it was.
    bool SetPeakHoldTime(double seconds);
    double GetPeakHoldTime() const { return peakHoldTime_; }
    bool SetFoldbackTime(double seconds);
    double GetFoldbackTime() const { return foldbackTime_; }
    // Also sets the default PWM frequency to its reciprocal.
    void SetDefaultPwmPeriod(double seconds);
    double GetDefaultPwmPeriod() const { return defaultPwmPeriod_; }
    double GetDefaultPwmFrequency() const { return defaultPwmFrequency_; }
    // Older drives report the frequency itself.
    void SetDefaultPwmFrequency(double hertz) { defaultPwmFrequency_ = hertz; }
    double GetMaxPwmFrequency() const { return 1.0 / minPwmPeriod; }
    double GetMinPwmFrequency() const { return 1.0 / maxPwmPeriod; }
    double GetNominalPwmFrequency() const { return 1.0 / nominalPwmPeriod; }
    double GetMaxShuntPwmFrequency() const { return 1.0 / maxShuntPwmPeriod; }

    // Inserts the segment unless the number has one already; returns whether it did.
    bool AddSegment(std::int32_t number, double pwmPeriod, double ratingA, double ratingB);
    const std::map<std::int32_t, CurrentRatingSegment>& GetSegments() const { return segments_; }

    // Stores the type and creates (zeroed) or deletes the shunt records to match it; existing
    // records keep their values.
    void SetShuntType(std::int32_t type);
    std::int32_t GetShuntType() const { return shuntType_; }
    Shunt* GetInternalShunt() { return internalShunt_ ? &*internalShunt_ : nullptr; }
    const Shunt* GetInternalShunt() const { return internalShunt_ ? &*internalShunt_ : nullptr; }
    Shunt* GetExternalShunt() { return externalShunt_ ? &*externalShunt_ : nullptr; }
    const Shunt* GetExternalShunt() const { return externalShunt_ ? &*externalShunt_ : nullptr; }

    std::string buildDate;
    std::string buildTime;
    std::string boardName;
    std::string serialNumber;
    std::string version;
    std::int32_t currentSenseMode = 0;
    bool currentSenseOptionA = false;
    bool currentSenseOptionB = false;
    double loadFilterEfficiency = 0.0;
    double rmsCutoffFrequency = 0.0;
    double dcCutoffFrequency = 0.0;
    double hardwareOverVoltage = 0.0;
    double hardwareUnderVoltage = 0.0;
    double perUnitVoltage = 0.0;
    double ratedBusVoltage = 0.0;
    double ratedPeakCurrent = 0.0;
    double ratedContinuousCurrent = 0.0;
    double overCurrentLevel = 0.0;
    double maxMeasurableCurrent = 0.0;
    double continuousShuntCurrent = 0.0;
    double maxPwmPeriod = 0.0;
    double minPwmPeriod = 0.0;
    double nominalPwmPeriod = 0.0;
    double maxShuntPwmPeriod = 0.0;
    double driveDisableTemperature = 0.0;
    double driveEnableTemperature = 0.0;
    double ratedTemperature = 0.0;
    double thermalTimeConstant = 0.0;
    // The highest shunt switching frequency; no transfer loads it yet.
    double maxShuntFrequency = 0.0;
    std::uint32_t currentSlewRate = 0;

private:
    std::map<std::int32_t, CurrentRatingSegment> segments_;
    double defaultPwmFrequency_ = 0.0;
    double peakHoldTime_ = kTimeFloor;
    double foldbackTime_ = kTimeFloor;
    double defaultPwmPeriod_ = 0.0;
    std::int32_t shuntType_ = ShuntType::None;
    std::optional<Shunt> internalShunt_;
    std::optional<Shunt> externalShunt_;
};

}  // namespace jov::motion::drive::model::electrical
