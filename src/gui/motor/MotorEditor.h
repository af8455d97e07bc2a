#pragma once

#include "framework/editors/TransferEditor.h"

#include <QString>

namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::model::electrical {
class Motor;
}

namespace jov::setup::qor {

// The motor types the motor form offers, with the motor settings each stands for.
struct MotorTypeRow {
    int value;
    const char* text;
    int modelType;  // the model's motor type
    int linear;     // motion kind: 0 rotary, 1 linear
    int dynamics;   // dynamics kind: 0 permanent magnet, 1 induction, 2 stepper
    int brushless;  // 0 brushed, 1 electronically commutated
};
inline constexpr int kMotorTypeCount = 6;
// The row of a value; null outside the table.
const MotorTypeRow* MotorTypeName(int value);
inline int MotorTypeCount()
{
    return kMotorTypeCount;
}
// The first row whose motion, dynamics and brushless flag are the motor's; kMotorTypeCount for none.
int MotorTypeIndexOf(const motion::drive::model::electrical::Motor& motor);
// 0 and 1 give 0, 2 and 3 give 2, 4 gives 4, any other value 5.
int ModelMotorTypeOf(int value);

// The data editor behind the motor form: motor type, manufacturer and model texts, and the
// feedback capability that serves the motor feedback (drive-level source 6). Choosing a type
// resets the motor to that type's defaults; the motor's own values are edited by the motor panes.
class MotorEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kMotorType = 0, kManufacturer = 1, kModel = 2, kCommutationFeedback = 3 };
    static constexpr int kMaxNameLength = 32;
    // From this protocol-version index the drive knows AC induction motors.
    static constexpr int kInductionVersion = 5;

    explicit MotorEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // Stores the motor, drive configuration and feedback groups, in that order; the first
    // failure ends it.
    bool apply() override;
    bool requiresParameter(int) override { return true; }
    bool getEnumParam(int id, int& value) override;
    bool getStringParam(int id, QString& text) override;
    bool isValid() override;
    void collectGroups(std::vector<int>& groups) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptStringParam(int id, const QString& text) override;
    void markSessionPending() override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return kNoClass; }
    void revertChanges() override;

    // False, with the message naming them, when maximum speed, continuous current (not for an
    // induction motor) or peak current is 0.
    bool CheckRequiredValues();
    bool IsLinear() const;
    int ProtocolIndex() const;

private:
    motion::drive::model::electrical::Motor* motor_ = nullptr;
    void ChooseMotorType(int value);
    // The drive's Halls become the commutation source of a new brushless motor.
    void UseHallsAsFactory(motion::drive::model::DriveModel& model);
    bool ChooseCommutationFeedback(int capabilityId);
};

}  // namespace jov::setup::qor
