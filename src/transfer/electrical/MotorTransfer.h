#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <optional>
#include <string>

namespace jov::motion::drive::model::electrical {
class Motor;
class MotorInductionDynamics;
}  // namespace jov::motion::drive::model::electrical

namespace jov::motion::drive::transfer::electrical {

// The motor: its names, type and geometry, ratings, units and electrical model. Below protocol
// index 15 the drive keeps it in objects 30, 45, 29 and 36 (induction data in 131), up to 25 in
// the user storage record, from 26 in the shared record's motor block. Pole data, resistance,
// inductance and the commutation word sit in the motor-feedback object (124, 125 or 126) in every
// version. A store also sends the current-loop object, which depends on the motor.
class MotorTransfer : public ClassTransfer {
public:
    MotorTransfer(DriveController* drive, ITransferHost* host);

    // True when the motors of the two copies now differ.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    bool GetRange(int valueId, int parameter, double& step, double& min, double& max) override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    // The drive configuration says which encoder's object holds the motor's poles, resistance and
    // inductance: loaded first, so that the motor's first load reads the right one.
    std::span<const int> GetDependencies() const override { return kDependencies; }
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

    // The motor-feedback object of the selected copy: the object behind drive-level source 6,
    // 124 when that source has none; empty when the source names a feedback port the drive's
    // functionality record does not list.
    std::optional<int> MotorFeedbackObject() const;

private:
    static constexpr std::array<int, 1> kDependencies{kDriveConfigurationGroup};
    model::electrical::Motor& Motor(int copy) const;
    void Report(const std::string& text) const;

    bool LoadObjects(model::electrical::Motor& motor, int feedbackObject);
    bool LoadUserRecord(model::electrical::Motor& motor);
    bool LoadSharedRecord(model::electrical::Motor& motor);
    void LoadObjectDynamics(model::electrical::Motor& motor);
    // The induction object's rated line current and frequency, rated speed and no-load current:
    // at every version that has the object, whichever record holds the rest of the motor.
    void LoadInductionObject(model::electrical::MotorInductionDynamics& induction);
    bool LoadUserRecordDynamics(model::electrical::Motor& motor);
    bool LoadSharedRecordDynamics(model::electrical::Motor& motor);
    void LoadPoleData(model::electrical::Motor& motor, int feedbackObject);
    // Reads and decodes the commutation word; false (and reported) when it does not decode.
    bool ReadCommutationKind(int feedbackObject, int& kind);

    bool StoreObjects(const model::electrical::Motor& motor);
    bool StoreObjectDynamics(const model::electrical::Motor& motor);
    bool StoreInductionObjects(const model::electrical::MotorInductionDynamics& dynamics);
    bool StoreInductionObject(const model::electrical::MotorInductionDynamics& dynamics);
    bool StoreCommutationWord(int feedbackObject);
    bool StoreRatedCurrent(int feedbackObject);
    bool StorePoleData(const model::electrical::Motor& motor, int feedbackObject);
};

}  // namespace jov::motion::drive::transfer::electrical
