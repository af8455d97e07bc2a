#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::config {
class UnitExpression;
}
namespace jov::motion::drive::model::electrical {
class Motor;
class MotorMagnetDynamics;
}  // namespace jov::motion::drive::model::electrical

namespace jov::setup::qor {

// The data editor of the permanent-magnet motor pane (brushed, voice-coil, brushless, linear
// brushless and stepper motors): currents, maximum speed, pole count or pole pitch, resistance,
// inductance, Ke, Kt and maximum temperature, each converted between what the pane shows and what
// the motor model keeps. The unit choices are enumerated parameters with the id of their value.
class MotorPMEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kPeakCurrent = 0,
        kContinuousCurrent = 1,
        kMaxSpeed = 2,
        kPoles = 3,  // pole count of a rotary motor, pole pitch of a linear one
        kResistance = 4,
        kInductance = 5,
        kKe = 6,
        kKt = 7,
        kMaxTemperature = 8,
    };
    // Pole pitch of a linear motor, in millimetres per electrical cycle, strictly between these.
    static constexpr double kMinPolePitch = 0.33;
    static constexpr double kMaxPolePitch = 1000.0;

    explicit MotorPMEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Stores the motor group and, for a linear motor, the feedback group (its pole pitch lives
    // in the feedback objects); a failure of the first skips the second.
    bool apply() override;
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    // The step in which the drive keeps the value, in the units shown; 0 for a value it keeps as
    // it is given.
    double ShownStep(int id);
    bool getEnumParam(int id, int& value) override;
    bool isValid() override;
    void collectGroups(std::vector<int>&) override {}
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    void markSessionPending() override {}
    bool getEnumEntries(int id, EnumEntries& entries) override;
    int GetTransferIndex(int) override;
    // Poles, resistance and inductance are ranged by the motor-feedback object.
    int GetParamClassId(int id) override;
    int GetParamObjectId(int id) override;
    int GetParamFieldId(int id) override;
    void revertChanges() override;

    // Base units (N-m/A or N/A) per shown Kt unit.
    double GetKtUnitFactor() const;
    // The permanent-magnet defaults a new motor type starts with.
    void SetDefaults();

private:
    motion::drive::model::electrical::MotorMagnetDynamics* Magnet() const;
    bool Linear() const;
    // The motor feedback's object when it is a feedback-port device.
    int FeedbackObject() const;

    motion::drive::model::electrical::Motor* motor_ = nullptr;
    int ktLinearUnit_ = 0;
    int ktRotaryUnit_ = 0;
};

// A linear motor's pole pitch in the unit of its position unit (mm or inch per electrical cycle).
double ShownPolePitch(const motion::drive::model::electrical::Motor& motor);
// Stores a pole pitch given in that unit as cycles per millimetre; refused, with the editor's
// message, outside 0.33 to 1000 mm.
bool StorePolePitch(motion::drive::model::electrical::Motor& motor, double value, mfcext::mvc::JOVDataEditor& editor);
// Stores an even pole count as pole pairs; an odd one is refused with the editor's message.
bool StoreEvenPoleCount(motion::drive::model::electrical::Motor& motor, double value,
                        mfcext::mvc::JOVDataEditor& editor);
// A value a motor cannot run with at 0 or below (its maximum speed, its torque constant) is
// refused with the editor's message "<label> must be greater than 0.".
bool CheckAboveZero(double value, const char* label, mfcext::mvc::JOVDataEditor& editor);

// The speed units of a rotary or linear motor, as the motor panes list them, and the catalogue
// unit of an entry.
int SpeedUnitCount(bool linear);
const char* SpeedUnitText(bool linear, int entry);
bool SpeedUnitOf(bool linear, int entry, motion::drive::config::UnitExpression& unit);
// The entry of the motor's speed unit; -1 when none matches.
int SpeedUnitEntry(const motion::drive::model::electrical::Motor& motor);

}  // namespace jov::setup::qor
