/*
 * Copies and compares power-board records and guards the fields that depend on each other or have
 * a lower bound. The copy constructor runs through the assignment operator, so both share one
 * hand-written field list. The shunt type decides which of the two shunt records exist, and the
 * default PWM period carries its frequency along. The two time setters and AddSegment report by
 * their return value whether they stored anything.
 */
#include "model/electrical/PowerBoard.h"

#include <cmath>

namespace jov::motion::drive::model::electrical {

PowerBoard::~PowerBoard() = default;

// A new field must be added to this list by hand. If it is left out, copies silently keep the
// target's old value, or the default when copy-constructed.
PowerBoard& PowerBoard::operator=(const PowerBoard& other)
{
    if (this == &other) {
        return *this;
    }
    buildDate = other.buildDate;
    buildTime = other.buildTime;
    boardName = other.boardName;
    serialNumber = other.serialNumber;
    version = other.version;
    currentSenseMode = other.currentSenseMode;
    currentSenseOptionA = other.currentSenseOptionA;
    currentSenseOptionB = other.currentSenseOptionB;
    loadFilterEfficiency = other.loadFilterEfficiency;
    rmsCutoffFrequency = other.rmsCutoffFrequency;
    dcCutoffFrequency = other.dcCutoffFrequency;
    hardwareOverVoltage = other.hardwareOverVoltage;
    hardwareUnderVoltage = other.hardwareUnderVoltage;
    perUnitVoltage = other.perUnitVoltage;
    ratedBusVoltage = other.ratedBusVoltage;
    ratedPeakCurrent = other.ratedPeakCurrent;
    ratedContinuousCurrent = other.ratedContinuousCurrent;
    overCurrentLevel = other.overCurrentLevel;
    maxMeasurableCurrent = other.maxMeasurableCurrent;
    continuousShuntCurrent = other.continuousShuntCurrent;
    maxPwmPeriod = other.maxPwmPeriod;
    minPwmPeriod = other.minPwmPeriod;
    nominalPwmPeriod = other.nominalPwmPeriod;
    maxShuntPwmPeriod = other.maxShuntPwmPeriod;
    driveDisableTemperature = other.driveDisableTemperature;
    driveEnableTemperature = other.driveEnableTemperature;
    ratedTemperature = other.ratedTemperature;
    thermalTimeConstant = other.thermalTimeConstant;
    maxShuntFrequency = other.maxShuntFrequency;
    currentSlewRate = other.currentSlewRate;
    // Replaces the whole map; segments that only the target had are gone afterwards.
    segments_ = other.segments_;
    defaultPwmFrequency_ = other.defaultPwmFrequency_;
    peakHoldTime_ = other.peakHoldTime_;
    foldbackTime_ = other.foldbackTime_;
    defaultPwmPeriod_ = other.defaultPwmPeriod_;
    shuntType_ = other.shuntType_;
    // The shunts are held by value, so the copy gets its own records, and an empty one on the
    // other side empties this one. Copying them together with shuntType_ keeps type and records
    // matched.
    internalShunt_ = other.internalShunt_;
    externalShunt_ = other.externalShunt_;
    return *this;
}

bool PowerBoard::operator==(const PowerBoard& other) const
{
    // All comparisons are exact, doubles included. A NaN in any compared field makes a board
    // unequal even to itself.
    return buildDate == other.buildDate && buildTime == other.buildTime && boardName == other.boardName &&
           serialNumber == other.serialNumber && version == other.version &&
           defaultPwmFrequency_ == other.defaultPwmFrequency_ && rmsCutoffFrequency == other.rmsCutoffFrequency &&
           dcCutoffFrequency == other.dcCutoffFrequency && hardwareOverVoltage == other.hardwareOverVoltage &&
           hardwareUnderVoltage == other.hardwareUnderVoltage && perUnitVoltage == other.perUnitVoltage &&
           ratedBusVoltage == other.ratedBusVoltage && ratedPeakCurrent == other.ratedPeakCurrent &&
           ratedContinuousCurrent == other.ratedContinuousCurrent && overCurrentLevel == other.overCurrentLevel &&
           maxMeasurableCurrent == other.maxMeasurableCurrent && shuntType_ == other.shuntType_ &&
           continuousShuntCurrent == other.continuousShuntCurrent && currentSenseOptionA == other.currentSenseOptionA &&
           currentSenseOptionB == other.currentSenseOptionB && loadFilterEfficiency == other.loadFilterEfficiency &&
           peakHoldTime_ == other.peakHoldTime_ && foldbackTime_ == other.foldbackTime_ &&
           maxPwmPeriod == other.maxPwmPeriod && minPwmPeriod == other.minPwmPeriod &&
           nominalPwmPeriod == other.nominalPwmPeriod && defaultPwmPeriod_ == other.defaultPwmPeriod_ &&
           maxShuntPwmPeriod == other.maxShuntPwmPeriod && driveDisableTemperature == other.driveDisableTemperature &&
           driveEnableTemperature == other.driveEnableTemperature && ratedTemperature == other.ratedTemperature &&
           thermalTimeConstant == other.thermalTimeConstant && maxShuntFrequency == other.maxShuntFrequency &&
           currentSlewRate == other.currentSlewRate && internalShunt_ == other.internalShunt_ &&
           externalShunt_ == other.externalShunt_;
}

bool PowerBoard::SetPeakHoldTime(double seconds)
{
    // The negated comparison also turns away NaN, for which every ordering test is false. The
    // floor itself is refused although it is the initial value: 65.0 returns false, 65.5 is
    // stored. On refusal the earlier time stays.
    if (!(seconds > kTimeFloor) || !std::isfinite(seconds)) {
        return false;
    }
    peakHoldTime_ = seconds;
    return true;
}

bool PowerBoard::SetFoldbackTime(double seconds)
{
    // Same rule as for the peak hold time; the two times are not checked against each other.
    if (!(seconds > kTimeFloor) || !std::isfinite(seconds)) {
        return false;
    }
    foldbackTime_ = seconds;
    return true;
}

void PowerBoard::SetDefaultPwmPeriod(double seconds)
{
    defaultPwmPeriod_ = seconds;
    // 5e-05 s gives 20000 Hz. SetDefaultPwmFrequency does not update the period in return, so when
    // both are called, the later call decides the frequency.
    defaultPwmFrequency_ = 1.0 / seconds;
}

bool PowerBoard::AddSegment(std::int32_t number, double pwmPeriod, double ratingA, double ratingB)
{
    // emplace never overwrites: adding number 1 a second time returns false and keeps the first
    // ratings.
    return segments_.emplace(number, CurrentRatingSegment{pwmPeriod, ratingA, ratingB}).second;
}

void PowerBoard::SetShuntType(std::int32_t type)
{
    shuntType_ = type;
    // A type outside 0 to 3 is stored too, but matches neither test and so removes both records,
    // like None.
    const bool internal = type == ShuntType::Internal || type == ShuntType::Both;
    const bool external = type == ShuntType::External || type == ShuntType::Both;
    // Going from Both to Internal keeps the internal values and destroys the external record, so a
    // pointer taken earlier from GetExternalShunt no longer points to a live record. Going back to
    // Both creates a zeroed external record.
    if (!internal) {
        internalShunt_.reset();
    } else if (!internalShunt_) {
        internalShunt_.emplace();
    }
    if (!external) {
        externalShunt_.reset();
    } else if (!externalShunt_) {
        externalShunt_.emplace();
    }
}

}  // namespace jov::motion::drive::model::electrical
