#pragma once

#include "gui/driveconfig/units/DriveValueEditor.h"

#include <array>

namespace jov::motion::drive::model {
class Device_Thermistor;
class TemperatureSettings;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The motor's over-temperature levels and the drive's thermal regulation (group 48): 0 the active
// (cutoff) and 1 the inactive (re-enable) temperature, 2 and 3 their maxima (read only), 4 the
// temperature at which the current starts to be limited, 5 the regulation option, 6 the thermal
// time constant (s). Older drives (protocol index 22 and below) know only 0 and 1. Temperatures
// are in the user's temperature unit; the editor's messages give degrees Celsius, as the drive
// documents its limits.
class TemperatureLimitsEditor : public DriveValueEditor {
public:
    enum Param : int {
        Active = 0,
        Inactive = 1,
        MaxFault = 2,
        MaxReset = 3,
        StartLimit = 4,
        Option = 5,
        TimeConstant = 6
    };
    enum RegulationOption : int { NoRegulation = 0, External = 1, Board = 2, LesserOfBoth = 3, Both = 4 };
    static constexpr int kFirstRegulatorVersion = 23;

    TemperatureLimitsEditor(mfcext::mvc::IFormSession& session, int versionIndex);

    bool initialize() override;
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool validateDoubleRange(int id, double value) override;

    // Options 1 and 4 regulate on an external temperature input.
    virtual bool usesExternalRegulation() const;
    // Whether a value keeps the order the board's limits set (only the lesser-of-both option has
    // one): false asks the form to highlight the field.
    bool isOrderValid(int id);
    int RegulationOptionValue() const { return option_; }
    int VersionIndex() const { return version_; }
    // The power board reports a cutoff of its own (drives before the regulator bound the user's by
    // the motor's maximum instead): without one there is no board maximum to show.
    bool HasBoardLimits() const;
    // The board's limits in the user's unit.
    double BoardCutoff() const;
    double BoardReEnable() const;
    double BoardStartLimiting() const;

private:
    void RewriteMap();
    motion::drive::model::TemperatureSettings* Settings() const;
    double ToCelsius(double display) const;
    double FromCelsius(double celsius) const;
    bool HasMap(int id) const { return rows_[static_cast<std::size_t>(id)].classId != kNoClass; }

    int version_;
    int option_ = External;
    std::array<ParamRow, 7> rows_{};
};

// The motor's thermistor or thermal switch (groups 49 and 48): 0 the sensor type (2 none, 1 switch,
// 0 thermistor), 1 and 2 the resistances at which the event action becomes active and inactive,
// 3 the switch state that is active (1 closed, 0 open), 4 the offset resistance.
class ThermistorEditor : public DriveValueEditor {
public:
    enum Param : int { SensorType = 0, ActiveLevel = 1, InactiveLevel = 2, ActiveWhen = 3, Offset = 4 };
    enum Sensor : int { Thermistor = 0, Switch = 1, NoSensor = 2 };

    ThermistorEditor(mfcext::mvc::IFormSession& session, int versionIndex);

    bool initialize() override;
    // Groups 18, 49 and 48 in turn, each only after the one before was stored.
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntParam(int id) override;

private:
    motion::drive::model::Device_Thermistor* Device(bool create) const;
    int Sensor() const;

    int version_;
};

}  // namespace jov::setup::qor
