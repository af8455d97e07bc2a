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

// User units of one axis for four quantities: 0 distance, 1 velocity, 2 acceleration, 3 torque
// (force on a linear axis). Each has an optional calibration, the user's unit (none: values pass
// unchanged) and a user ratio. A quantity without a calibration of its own uses the one of the
// quantity it is a time derivative of (acceleration: velocity, then distance), with the
// calibration's units divided by the second once per derivative.
class AxisUnits {
public:
    static constexpr int kDistance = 0;
    static constexpr int kVelocity = 1;
    static constexpr int kAcceleration = 2;
    static constexpr int kTorque = 3;
    static constexpr int kQuantityCount = 4;

    // 1 linear axis, any other value rotary.
    explicit AxisUnits(std::int32_t linear);
    AxisUnits(const AxisUnits& other);
    AxisUnits& operator=(const AxisUnits& other);
    ~AxisUnits();
    bool operator==(const AxisUnits& other) const;

    // A value in the base unit of the quantity ("m", "m/s", "m/s/s", "Newton", or "rad", "rad/s",
    // "rad/s/s", "N-m") to the user's unit and ratio, and back.
    double ToUserUnits(int index, double value) const;
    double FromUserUnits(int index, double value) const;

    std::int32_t GetLinear() const { return linear_; }
    const UnitExpression* GetUnit(int index) const;
    void SetUnit(int index, const UnitExpression& unit);
    const electrical::Calibration* GetCalibration(int index) const;
    void SetCalibration(int index, const electrical::Calibration* calibration);
    void SetUserRatio(int index, const std::string& label, double displayAmount, double userAmount);
    void GetUserRatio(int index, std::string& label, double& displayAmount, double& userAmount) const;
    void SetUserScalingOn(bool on) { userScaling_ = on; }
    bool GetUserScalingOn() const { return userScaling_; }
    // Appends the calibration's output-side unit for the quantity (when there is one), then every
    // catalogue unit of the quantity for the axis kind.
    void ListUnits(int index, std::vector<const UnitExpression*>& units) const;

private:
    struct DerivedUnits {
        bool built = false;
        std::optional<UnitExpression> input;
        std::optional<UnitExpression> output;
    };

    // The calibration that serves the quantity, and how many time derivatives lie between.
    const electrical::Calibration* CalibrationFor(int index, int& derivatives) const;
    const DerivedUnits& DerivedFor(int index) const;
    bool UserRatioApplies(int index) const;
    // The calibration is to be applied: its derived input unit is the user's unit.
    bool ThroughCalibration(int index) const;

    std::int32_t linear_;
    std::array<std::unique_ptr<electrical::Calibration>, kQuantityCount> calibration_;
    mutable std::array<DerivedUnits, kQuantityCount> derivedUnits_;
    bool userScaling_ = false;
    std::array<std::optional<UnitExpression>, kQuantityCount> unit_;
    std::array<double, kQuantityCount> userRatioDisplayAmount_{};
    std::array<double, kQuantityCount> userRatioUserAmount_{};
    std::array<std::string, kQuantityCount> userLabel_;
};

}  // namespace jov::motion::drive::model
