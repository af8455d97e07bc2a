#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model::electrical {
class Motor;
class MotorInductionDynamics;
}  // namespace jov::motion::drive::model::electrical

namespace jov::setup::qor {

// The data editor of the AC induction motor pane: name-plate data (currents, speeds, poles, base
// frequency, voltage, temperature, power) and the equivalent circuit (stator resistance and
// inductance, power factor, efficiency). Currents are shown as RMS values and kept as peak
// amplitudes. The motor form's own editor stores the motor group; this one only edits the model.
class MotorACInductionEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kNoLoadCurrent = 0,
        kRatedCurrent = 1,
        kPeakCurrent = 2,
        kMaxSpeed = 3,
        kRatedSpeed = 4,
        kPoles = 5,
        kBaseFrequency = 6,
        kRatedVoltage = 7,
        kMaxTemperature = 8,
        kPower = 9,
        kSpeedUnit = 10,
        kRatedSpeedUnit = 11,
        kPolePitchUnit = 12,
        kTemperatureUnit = 13,
        kPowerUnit = 14,
        kStatorResistance = 15,
        kStatorInductance = 16,
        kPowerFactor = 17,
        kEfficiency = 18,
        kParamCount = 19,
    };

    explicit MotorACInductionEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override { return true; }
    bool getLabel(int id, QString& text) override;
    // The fixed units of the values (range messages quote them).
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    // The step in which the drive keeps the value, in the units shown; 0 for a value it keeps as
    // it is given.
    double ShownStep(int id);
    bool getEnumParam(int id, int& value) override;
    // The rated speed is checked again: base frequency or poles may have moved its range.
    bool isValid() override;
    void collectGroups(std::vector<int>&) override {}
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    void markSessionPending() override {}
    bool getEnumEntries(int id, EnumEntries& entries) override;
    int GetTransferIndex(int) override;
    // Poles and the stator values are ranged by the motor-feedback object.
    int GetParamObjectId(int id) override;
    void revertChanges() override;

    // Clears the name-plate and circuit data a new motor type must be given.
    void ResetInductionData();

private:
    motion::drive::model::electrical::MotorInductionDynamics* Induction() const;
    bool Linear() const;
    // What bounds the rated speed, with the base frequency and the poles of the moment.
    QString RatedSpeedRule();

    motion::drive::model::electrical::Motor* motor_ = nullptr;
};

}  // namespace jov::setup::qor
