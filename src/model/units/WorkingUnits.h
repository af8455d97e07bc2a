#pragma once

#include "config/units/UnitExpression.h"
#include "model/electrical/Calibration.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jov::motion::drive::model {

using config::UnitExpression;

// The user's units for positions (set 0) and velocities (set 1) of one axis, and the conversions
// between them and the drive's values.
//
// A drive value is in base units (radian or metre based) when the set has a calibration from
// counts to a physical unit, else in counts ("ct", "ct/s"). Each set converts into its conversion
// unit (slot 1), then applies the unit ratio (`ratioConversionAmount` conversion units equal
// `ratioDisplayAmount` display units) and, with user scaling on and a user label, the user ratio
// (`userRatioDisplayAmount` display units equal `userRatioUserAmount` user units). The display
// unit (slot 0) names the result.
//
// A set is rotary when its calibration's output unit is an angle or angular velocity, linear with
// any other calibration, and uncalibrated without one. Unit lists and names come from the unit
// catalogue, which must be registered (the drive-model registry registers it).
//
// Not synchronised: callers on several threads serialise their calls.
class WorkingUnits {
public:
    static constexpr int kPositionSet = 0;
    static constexpr int kVelocitySet = 1;
    static constexpr int kSetCount = 2;
    static constexpr int kDisplaySlot = 0;
    static constexpr int kConversionSlot = 1;

    // 0 rotary axis, 1 linear axis. Display units start at the axis kind's default ("rad" and
    // "rad/s", or "m" and "m/s"); conversion units start empty and are chosen with RebuildUnits.
    explicit WorkingUnits(std::uint32_t linear);
    WorkingUnits(const WorkingUnits& other);
    // Copies the calibrations, labels and amounts and selects the other's units through
    // RebuildUnits, so that a missing conversion unit becomes the default unit here.
    WorkingUnits& operator=(const WorkingUnits& other);
    ~WorkingUnits();
    bool operator==(const WorkingUnits& other) const;

    std::uint32_t GetLinear() const { return linear_; }

    // A drive value to the user's unit, with the user ratio where it applies.
    double ToUserUnits(int set, double value) const;
    // A user value back to the drive value.
    double FromUserUnits(int set, double value) const;
    // The same two conversions without the user ratio.
    double ToWorkingUnits(int set, double value) const;
    double FromWorkingUnits(int set, double value) const;

    void SetUserScalingOn(bool on) { userScaling_ = on; }
    bool GetUserScalingOn() const { return userScaling_; }

    // Stores the unit ratio only when both amounts are finite and non-zero; returns whether it
    // did.
    bool SetUnitRatio(int set, double conversionAmount, double displayAmount);
    void GetUnitRatio(int set, double& conversionAmount, double& displayAmount) const;
    // Always stores the label; stores the amounts only when both are finite and non-zero.
    // Returns whether the amounts were stored.
    bool SetUserRatio(int set, const std::string& label, double displayAmount, double userAmount);
    void GetUserRatio(int set, std::string& label, double& displayAmount, double& userAmount) const;
    // The user ratio is applied: user scaling on, a label, and both amounts non-zero.
    bool UserRatioApplies(int set) const;

    // The display unit (slot 0) or the conversion unit (slot 1); null when none is selected.
    const UnitExpression* GetUnit(int slot, int set) const;
    // Selects the unit of a slot: the candidate when the slot allows it (see ListUnits), else the
    // default unit of the set's quantity (slot 0: for the axis kind; slot 1: for the set's kind,
    // an uncalibrated set counting as linear).
    void RebuildUnits(int slot, int set, const UnitExpression* candidate);
    // Appends the units the slot allows in the catalogue's order; the drive unit, where allowed,
    // goes to the front of the list. The pointers live as long as the unit catalogue.
    void ListUnits(int slot, int set, std::vector<const UnitExpression*>& units) const;

    const electrical::Calibration* GetCalibration(int set) const;
    // Replaces the set's calibration by a clone of the given one (null removes it) and then
    // selects the calibration's output unit as the conversion unit where allowed.
    void SetCalibration(int set, const electrical::Calibration* calibration);

    // The user label when the user ratio applies, else the catalogue name of the display unit
    // (empty when the catalogue does not know it).
    std::string WriteUnitDescription(int set) const;

private:
    enum class SetKind { Uncalibrated, Rotary, Linear };

    SetKind KindOf(int set) const;
    // The units RebuildUnits accepts for the slot, in list order.
    std::vector<const UnitExpression*> AllowedUnits(int slot, int set) const;

    std::uint32_t linear_;
    std::array<std::unique_ptr<electrical::Calibration>, kSetCount> calibration_;
    std::array<UnitExpression, kSetCount> displayUnit_;
    std::array<std::optional<UnitExpression>, kSetCount> conversionUnit_;
    std::array<double, kSetCount> ratioConversionAmount_{1.0, 1.0};
    std::array<double, kSetCount> ratioDisplayAmount_{1.0, 1.0};
    bool userScaling_ = false;
    std::array<double, kSetCount> userRatioDisplayAmount_{1.0, 1.0};
    std::array<double, kSetCount> userRatioUserAmount_{1.0, 1.0};
    std::array<std::string, kSetCount> userLabel_;
};

// The drive's working units together with its torque (or force) unit and temperature unit.
// The units are held as copies; equality asks for equal units.
class WorkingUnitsSelection {
public:
    WorkingUnitsSelection();
    WorkingUnitsSelection(const WorkingUnitsSelection& other);
    WorkingUnitsSelection& operator=(const WorkingUnitsSelection& other);
    ~WorkingUnitsSelection();
    bool operator==(const WorkingUnitsSelection& other) const;

    // Replaces the working units by new ones for the axis kind (0 rotary, 1 linear).
    WorkingUnits& CreateWorkingUnits(std::uint32_t linear);
    // Null until CreateWorkingUnits.
    WorkingUnits* GetWorkingUnits() { return workingUnits_.get(); }
    const WorkingUnits* GetWorkingUnits() const { return workingUnits_.get(); }

    // Null when no torque unit is chosen.
    const UnitExpression* GetTorqueUnit() const { return torqueUnit_ ? &*torqueUnit_ : nullptr; }
    // Stores the unit as it is (null clears it).
    void SetTorqueUnit(const UnitExpression* unit);
    const UnitExpression& GetTemperatureUnit() const { return temperatureUnit_; }
    // Stores the unit only when it is a temperature unit; returns the unit's quantity id (-1 when
    // the catalogue does not know the unit).
    std::int32_t SetTemperatureUnit(const UnitExpression& unit);

    // Degrees Celsius to the temperature unit and back ("°F" and "K"; any other unit unchanged).
    double TemperatureToUser(double celsius) const;
    double TemperatureFromUser(double value) const;
    // A torque in the torque unit to base units and back; unchanged without a torque unit.
    double TorqueFromUser(double value) const;
    double TorqueToUser(double value) const;

private:
    std::optional<UnitExpression> torqueUnit_;
    UnitExpression temperatureUnit_;
    std::unique_ptr<WorkingUnits> workingUnits_;
};

}  // namespace jov::motion::drive::model
