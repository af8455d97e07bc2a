#pragma once

#include "gui/driveconfig/units/DriveValueEditor.h"
#include "model/electrical/HardwareRecords.h"
#include "model/status/Events.h"
#include "model/status/PositionIndication.h"

#include <functional>
#include <vector>

namespace jov::setup::qor {

// A transfer editor of one parameter group: it makes sure of the group's transfer, applies the
// group from the working copy to the cache and the drive (each changed parameter), reloads it
// with the drive's live values, and puts the working copy back to the reference on revert.
class GroupEditor : public DriveValueEditor {
public:
    GroupEditor(mfcext::mvc::IFormSession& session, int group);

    bool initialize() override;
    bool apply() override { return ApplyGroup(group_, true); }
    bool updateValues() override;
    void revertChanges() override;
    int GetTransferIndex(int) override { return group_; }
    bool getLabel(int id, QString& text) override;

    int Group() const { return group_; }

protected:
    // Labels by parameter id (null for none).
    void SetLabels(std::vector<const char*> labels) { labels_ = std::move(labels); }
    // Refuses with "%1 must be %2 than %3." naming both parameters.
    bool RefuseOrder(int id, const char* relation, int other);

private:
    int group_;
    std::vector<const char*> labels_;
};

// The drive's velocity limits (group 53): 0 Motor Over Speed, 1 negative and 2 positive velocity
// limit, 3 zero velocity window, 4 at velocity window, 5 velocity following error, in the user's
// velocity unit. The directional limits never exceed the over speed: loading lowers them with a
// notice, and lowering the over speed lowers them with it.
class VelocityLimitsEditor : public GroupEditor {
public:
    enum Param : int { OverSpeed = 0, Negative = 1, Positive = 2, ZeroWindow = 3, AtWindow = 4, FollowingError = 5 };

    explicit VelocityLimitsEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool requiresParameter(int id) override { return id >= 0 && id <= 5; }
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    // A directional limit outside the drive's range is told the range Motor Over Speed leaves it.
    bool validateDoubleRange(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    bool cacheValues() override;
    bool discardChanges() override;
    // The largest over speed the drive takes, in the user's unit.
    double getOverSpeedLimit();
    // Whether the shown value of the parameter stays within the motor's maximum speed.
    bool isWithinMotorSpeed(int id, double shown);
    // The motor's maximum speed in the user's velocity unit; 0 when it cannot be told.
    double getMotorMaxSpeed();

private:
    motion::drive::model::VelocityLimits& Limits();
    double& Field(int id);
    // Magnitude of a directional limit (older drives keep the negative one negative).
    double Magnitude(int id);
    void SetMagnitude(int id, double magnitude);
    bool NegativeInverted() const { return version_ < 22; }
    void OverSpeedInfo(double& step, double& max);
    // The motor's maximum speed in drive velocity units of the feedback's counts; 0 unknown.
    double MotorMaxInDriveUnits();

    int version_;
    motion::drive::model::VelocityLimits snapshot_;
};

// The bus-voltage limits (group 56): 0 nominal bus voltage, 1 over-voltage, 2 under-voltage
// limit, in volts; valid only in the order under <= nominal <= over.
class VoltageLimitsEditor : public GroupEditor {
public:
    explicit VoltageLimitsEditor(mfcext::mvc::IFormSession& session);

    bool requiresParameter(int id) override { return id >= 0 && id <= 2; }
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    // Without the power board's voltage ratings the drive's voltages have no range: the refusal
    // says so.
    bool validateDoubleRange(int id, double value) override;
    bool isValid() override;
};

// The position limits and windows (group 35) in the user's position unit: 2 and 3 the measured,
// 7 and 8 the target limits (each maximum above its minimum), 4 in-home, 5 in-position, 6
// following-error window; 9 "Disable Position Limits" (0/1).
class PositionLimitsEditor : public GroupEditor {
public:
    explicit PositionLimitsEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool requiresParameter(int id) override { return id >= 2 && id <= 9; }
    bool getUnits(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    bool cacheValues() override;
    bool discardChanges() override;

private:
    motion::drive::model::PositionIndication& Limits();
    double* Field(int id);
    motion::drive::model::PositionIndication snapshot_;
};

// The drive's current limits (group 14): 0 the algorithm word, 1 peak current, 2 peak current
// time, 3 continuous current, 4 foldback time. Loading adjusts them to the motor's ratings; the
// continuous current never exceeds the peak current.
class CurrentLimitsEditor : public GroupEditor {
public:
    explicit CurrentLimitsEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool requiresParameter(int id) override { return id >= 0 && id <= 4; }
    bool getUnits(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    // The drive's range, its top lowered to the motor's rating that an entry is checked against
    // (peak current; continuous or, for an induction motor, rated line current).
    bool getParamRange(int id, double& min, double& max) override;
    // Refused while the phase detection runs (see SetPhaseDetectQuery).
    bool isValid() override;
    // How the editor learns that the session's phase detection runs.
    void SetPhaseDetectQuery(std::function<bool()> running) { phaseDetectRunning_ = std::move(running); }

private:
    motion::drive::model::CurrentLimits& Limits();
    double Resolution(int id);
    std::function<bool()> phaseDetectRunning_;
};

// The shunt regulator (groups 38 and 56): 0 turn-on voltage, 1 and 2 internal and external shunt
// in use, 3 to 5 the external shunt's power (W), resistance (Ohm) and inductance (µH shown, H
// stored), 6 and 7 the internal shunt's power and resistance, 8 any shunt in use.
class ShuntEditor : public GroupEditor {
public:
    explicit ShuntEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    // The voltage group is applied by its form.
    bool apply() override { return true; }
    bool requiresParameter(int id) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getIntParam(int id, int& value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptIntParam(int id, int value) override;
    bool acceptEnumParam(int id, int value) override;
    double toDisplayUnits(int id, double value) override { return id == 5 ? value * 1e6 : value; }
    double fromDisplayUnits(int id, double value) override { return id == 5 ? value / 1e6 : value; }
    bool validateIntRange(int id, int value) override;
    bool isValid() override;
    // The resistance the current check uses: the external one, or both in parallel.
    double EffectiveResistance();
};

// The quick-stop decelerations: 2 of the position modes (group 36), 3 of the velocity modes
// (group 54), in the user's acceleration unit.
class QuickStopEditor : public DriveValueEditor {
public:
    explicit QuickStopEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override;
    bool updateValues() override;
    void revertChanges() override;
    int GetTransferIndex(int id) override;
    bool requiresParameter(int id) override { return id == 2 || id == 3; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
};

}  // namespace jov::setup::qor
