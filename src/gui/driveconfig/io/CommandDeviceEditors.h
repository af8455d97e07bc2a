#pragma once

#include "gui/driveconfig/units/DriveValueEditor.h"

#include <cstdint>

namespace jov::motion::drive::model {
class CommandConfiguration;
class Device;
class Device_Simple_PWMSensor;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// What the two command-input editors share: the command configuration they edit (0 or 1) and
// the units of its command source's quantity (position, velocity, else current).
class CommandDeviceEditor : public DriveValueEditor {
public:
    void SelectConfiguration(int index) { configuration_ = index; }
    int Configuration() const { return configuration_; }

protected:
    using DriveValueEditor::DriveValueEditor;
    motion::drive::model::CommandConfiguration* Config() const;
    // The quantity code of the configuration's command source.
    std::int32_t SourceQuantity() const;
    // The user's unit of the quantity: position or velocity label, else "A".
    QString QuantityUnits() const;
    double QuantityToUser(double value) const;
    double QuantityFromUser(double value) const;
    bool ApplyWorkingGroup(int group);

private:
    int configuration_ = 0;
};

// The PWM-and-direction command input of a configuration: 0 offset (%, stored as a fraction),
// 1 scale, 2 input type (1 PWM and direction, 0 single-input PWM), 3 and 4 the PWM and direction
// inversions, 5 measured value (%) and 6 commanded value, both read only and live.
class PWMDeviceEditor : public CommandDeviceEditor {
public:
    enum Param : int {
        Offset = 0,
        Scale = 1,
        InputType = 2,
        InvertPwm = 3,
        InvertDirection = 4,
        Measured = 5,
        Commanded = 6
    };
    explicit PWMDeviceEditor(mfcext::mvc::IFormSession& session) : CommandDeviceEditor(session) {}

    // Makes sure the configuration has a PWM device with a linear calibration (made once).
    bool initialize() override;
    bool apply() override;
    bool updateValues() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    int GetParamClassId(int id) override;
    int GetParamFieldId(int id) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    bool isValid() override;

    motion::drive::model::Device_Simple_PWMSensor* Device() const;
};

// The step-and-direction command input of a configuration: its gearing, 0 input steps ("counts",
// whole) and 1 the amount they command.
class StepAndDirDeviceEditor : public CommandDeviceEditor {
public:
    explicit StepAndDirDeviceEditor(mfcext::mvc::IFormSession& session) : CommandDeviceEditor(session) {}

    // Makes sure the configuration has a gearing (1:1 when made).
    bool initialize() override;
    bool apply() override;
    bool updateValues() override;
    void revertChanges() override;
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return 61; }
    int GetParamFieldId(int id) override;
    bool requiresParameter(int id) override { return id == 0 || id == 1; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override { return id == 1 ? QuantityToUser(value) : value; }
    double fromDisplayUnits(int id, double value) override { return id == 1 ? QuantityFromUser(value) : value; }
    bool validateIntRange(int id, int value) override { return validateDoubleRange(id, value); }
    bool isValid() override;
};

}  // namespace jov::setup::qor
