#pragma once

#include "config/units/UnitExpression.h"
#include "model/electrical/Calibration.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace jov::motion::drive::model::electrical {

// One measured channel of a device: the last raw reading in its raw unit, the engineering unit
// and an optional calibration from raw to engineering values. Units are named by quantity id
// (config/UnitIds.h); the sensor keeps a copy of each quantity's default unit from the unit
// catalogue, none when the catalogue does not know the id (or is not registered).
//
// Copies take the ids, the units and a clone of the calibration, but not the readings.
class Sensor {
public:
    Sensor() = default;
    Sensor(const Sensor& other);
    Sensor& operator=(const Sensor& other);
    virtual ~Sensor();

    // Same ids, calibrations and units; the readings are not compared.
    bool operator==(const Sensor& other) const;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    double GetSecondaryValue() const { return secondaryValue_; }
    void SetSecondaryValue(double value) { secondaryValue_ = value; }

    std::int32_t GetRawUnitId() const { return rawUnitId_; }
    void SetRawUnit(std::int32_t quantityId);
    std::int32_t GetUnitId() const { return unitId_; }
    void SetUnit(std::int32_t quantityId);
    // The default units of the two quantities; null when the quantity has none.
    const UnitExpression* GetRawUnitExpression() const { return rawUnit_ ? &*rawUnit_ : nullptr; }
    const UnitExpression* GetUnitExpression() const { return unit_ ? &*unit_ : nullptr; }

    const Calibration* GetCalibration() const { return calibration_.get(); }
    Calibration* GetCalibration() { return calibration_.get(); }
    // Replaces the calibration; null removes it.
    void SetCalibration(std::unique_ptr<Calibration> calibration);

    // The raw reading as an engineering value: the reading in base units through the
    // calibration, taken in the calibration's output unit. A conversion between units of
    // different dimensions gives 0; a missing unit passes the number through unchanged.
    // Without a calibration: the raw reading.
    double GetScaledValue() const;
    // Stores the raw reading that corresponds to an engineering value (the calibration inverted).
    void SetScaledValue(double scaled);

private:
    double secondaryValue_ = 0.0;
    double value_ = 0.0;
    std::int32_t rawUnitId_ = -1;
    std::int32_t unitId_ = -1;
    std::unique_ptr<Calibration> calibration_;
    // Copies, so that a sensor never points into a catalogue that is unregistered before it goes.
    std::optional<UnitExpression> rawUnit_;
    std::optional<UnitExpression> unit_;
};

}  // namespace jov::motion::drive::model::electrical
