#pragma once

#include "framework/editors/TransferEditor.h"

#include <memory>

namespace jov::motion::host::control {
class HomeCommander;
class MotionEngineCommander;
}  // namespace jov::motion::host::control
namespace jov::motion::drive::model {
class Device;
class DriveConfiguration;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The data editor of the motor form's "Commutation" box: whether the Hall sensor is the
// commutation source, the Hall spacing, trapezoidal or sinusoidal commutation and, for brushed
// motors, the phase pair the drive energises. It edits the working copy of the drive model.
class CommutationEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kHallSensor = 0, kHallMethod = 1, kSinusoidal = 2, kPhasePair = 4 };

    explicit CommutationEditor(mfcext::mvc::IFormSession& session);
    ~CommutationEditor() override;

    bool initialize() override;
    // Writes the motor, drive configuration, commutation, pole-phase source and start-up options
    // groups; every one is written even after a failure, so that the drive holds as much of the
    // change as it takes. True only when all five were taken.
    bool apply() override;
    bool discardChanges() override;
    bool isValid() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return kNoClass; }
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;

    bool IsBrushlessMotor() const;
    bool IsStepperMotor() const;
    // Drive-level source `slot` is the Hall sensor.
    bool IsCommutationSensorSource(int slot) const;
    // Puts the Hall alignment back to the spacing's defaults; false, changing nothing, without a
    // Hall commutation source and its sensor device.
    bool RestoreDefaults();
    // The Halls commutate the motor with a table of Hall angles and may be cleared: the drive
    // forgets the table once they are cleared and applied.
    bool ClearingForgetsHallTable();
    motion::host::control::HomeCommander& GetHomeCommander();
    motion::host::control::MotionEngineCommander& GetMotionEngineCommander();

private:
    bool AcceptHallSensor(int value);
    bool AcceptCommutationType(int value);
    // Gives a Hall sensor made afresh when the box was ticked again the spacing and table of the
    // one cleared; `before` is the sensor there was before the tick.
    void RestoreClearedSensor(const motion::drive::model::Device* before);

    motion::drive::model::DriveConfiguration* configuration_ = nullptr;
    std::unique_ptr<motion::host::control::MotionEngineCommander> engine_;
    std::unique_ptr<motion::host::control::HomeCommander> home_;
    // -1 until the Hall box is first read; that read aligns the commutation source with it.
    int sensorChoice_ = -1;
    // The Hall sensor as it was when the box was cleared: the drive forgets the Hall table once
    // the Halls are off, and ticking the box again brings back the spacing and table measured.
    std::unique_ptr<motion::drive::model::Device> clearedSensor_;
};

}  // namespace jov::setup::qor
