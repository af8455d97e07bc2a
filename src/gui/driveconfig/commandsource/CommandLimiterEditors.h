#pragma once

#include "gui/driveconfig/io/CommandDeviceEditors.h"

#include <memory>

namespace jov::motion::drive::model::control {
class JerkLimitVelProfiler;
}

namespace jov::setup::qor {

class LinLogScale;

// The command limiter of one command configuration (group 9), or its jerk-limited velocity
// profile (group 61): the four editors share the loading, the apply and the value scale of the
// jerk trackbar. Reals 0 to 3 are the limits in display units, 4 the jerk setting (an integer).
class CommandLimiterEditor : public CommandDeviceEditor {
public:
    enum Param : int { Limit0 = 0, Limit1 = 1, Limit2 = 2, Limit3 = 3, Jerk = 4, CalculatedJerk = 5 };

    ~CommandLimiterEditor() override;

    // Makes sure of the editor's group and the working units and reads the group into the
    // working copy.
    bool initialize() override;
    bool apply() override { return ApplyGroup(group_, true); }
    bool discardChanges() override;
    void revertChanges() override;
    int GetTransferIndex(int) override { return group_; }
    bool requiresParameter(int id) override { return id >= Limit0 && id <= CalculatedJerk; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    // A drive whose board gives no scale for the limits has no range: nothing is taken.
    bool validateDoubleRange(int id, double value) override;
    // Every real limit is above zero (and, where there is one, the jerk setting too).
    bool isValid() override;

    int Group() const { return group_; }
    // The value at a position of the jerk trackbar; 0 without a scale.
    virtual double scaleValue(int position) const;
    const LinLogScale* Scale() const { return scale_.get(); }

protected:
    struct Row {
        const char* label;
        const char* units;  // null: the user's velocity unit, "" the user's acceleration unit
    };
    CommandLimiterEditor(mfcext::mvc::IFormSession& session, int configuration, int group, int limits,
                         std::vector<Row> rows, std::unique_ptr<LinLogScale> scale);

    // Whether the limiter record the editor edits exists.
    virtual bool HasRecord() const;
    // The real limit in model units, for the validity check.
    virtual double ModelLimit(int id) const = 0;
    // The table row of a parameter by configuration (class 55 or 177, field).
    void SetRows(const std::vector<mfcext::mvc::TransferEditor::ParamRow>& rows);
    QString VelocityUnits() const { return velocityUnits_; }
    QString AccelerationUnits() const { return accelerationUnits_; }
    int Limits() const { return limits_; }
    // "Allowed range is not defined for parameter ..." with the parameter's label.
    bool RefuseUndefinedRange(int id);
    // Display conversion shared by the S-curve and the jerk-limited profile: user position per
    // squared user time unit.
    double PositionAccelerationToDisplay(double value);
    double PositionAccelerationFromDisplay(double value);

private:
    int group_;
    int limits_;
    std::vector<Row> labels_;
    std::vector<mfcext::mvc::TransferEditor::ParamRow> table_;
    std::unique_ptr<LinLogScale> scale_;
    QString velocityUnits_;
    QString accelerationUnits_;
};

// The slope limits of a current command (mode 1, linear ramp): 0 and 1 in A/s.
class CurrentFDRLEditor : public CommandLimiterEditor {
public:
    CurrentFDRLEditor(mfcext::mvc::IFormSession& session, int configuration);
    bool acceptDoubleParam(int id, double value) override;

protected:
    bool HasRecord() const override;
    double ModelLimit(int id) const override;
};

// The acceleration and deceleration limits of a velocity command in each direction (mode 2,
// linear ramp): 0 and 1 positive, 2 and 3 negative velocity.
class VelocityFDRLEditor : public CommandLimiterEditor {
public:
    VelocityFDRLEditor(mfcext::mvc::IFormSession& session, int configuration);
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

protected:
    bool HasRecord() const override;
    double ModelLimit(int id) const override;
};

// The S-curve of a position command: 0 velocity, 1 acceleration, 2 deceleration, 4 the jerk
// smoothing index (0 to 15, 0 meaning none, which the drive refuses).
class PositionSCLEditor : public CommandLimiterEditor {
public:
    PositionSCLEditor(mfcext::mvc::IFormSession& session, int configuration);
    bool acceptDoubleParam(int id, double value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool isValid() override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

protected:
    bool HasRecord() const override;
    double ModelLimit(int id) const override;
};

// The jerk-limited velocity profile of a velocity command: 0 velocity, 1 acceleration, 2
// deceleration, 4 the jerk time (ms, from the trackbar's position), 5 the jerk that results.
class JerkLimitedVelocityEditor : public CommandLimiterEditor {
public:
    JerkLimitedVelocityEditor(mfcext::mvc::IFormSession& session, int configuration);
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool isValid() override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    // 4 × velocity / (jerk time / 60)²; 0 without a profile or a jerk time.
    double CalculatedJerk();
    // The jerk's unit for a velocity unit: "rps/s^2" for rps (and rpm), "cts/s^3" for counts,
    // else "rad/s^3".
    static QString JerkUnits(const QString& velocityUnits);

protected:
    bool HasRecord() const override;
    double ModelLimit(int id) const override;

private:
    motion::drive::model::control::JerkLimitVelProfiler* Profiler() const;
    // The drive's range of a limit in model units; refuses with the range in display units.
    bool CheckProfileRange(int id, double value);
};

}  // namespace jov::setup::qor
