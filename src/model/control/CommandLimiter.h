#pragma once

#include <cstdint>

namespace jov::motion::drive::model::control {

// Shapes a command configuration's command (drive object 55, "Command Profiler Section"). The
// configuration owns at most one, of the class its limiter type and mode call for, and copies and
// compares it through Assign and Equals: between two kinds Assign changes nothing.
class CommandLimiter {
public:
    // The kinds of limiter.
    static constexpr std::int32_t kCurrentFD = 0;
    static constexpr std::int32_t kVelocityFD = 1;
    static constexpr std::int32_t kPositionSC = 2;

    virtual ~CommandLimiter();
    // The base compares the kinds only.
    virtual bool Equals(const CommandLimiter& other) const { return kind_ == other.kind_; }
    // The base copies nothing.
    virtual void Assign(const CommandLimiter& other);

    std::int32_t GetKind() const { return kind_; }

protected:
    explicit CommandLimiter(std::int32_t kind) : kind_(kind) {}
    CommandLimiter(const CommandLimiter&) = default;
    CommandLimiter& operator=(const CommandLimiter&) = default;

private:
    std::int32_t kind_;
};

// Rate limits of a current command (mode 1, limiter type 2).
class CurrentFDLimiter : public CommandLimiter {
public:
    CurrentFDLimiter() : CommandLimiter(kCurrentFD) {}
    bool Equals(const CommandLimiter& other) const override;
    void Assign(const CommandLimiter& other) override;

    double GetPositiveTargetPositiveChange() const { return positiveTargetPositiveChange_; }
    void SetPositiveTargetPositiveChange(double limit) { positiveTargetPositiveChange_ = limit; }
    double GetPositiveTargetNegativeChange() const { return positiveTargetNegativeChange_; }
    void SetPositiveTargetNegativeChange(double limit) { positiveTargetNegativeChange_ = limit; }

private:
    double positiveTargetPositiveChange_ = 0.0;
    double positiveTargetNegativeChange_ = 0.0;
};

// Rate limits of a velocity command (mode 2, limiter type 2), for each sign of target and change.
class VelocityFDLimiter : public CommandLimiter {
public:
    VelocityFDLimiter() : CommandLimiter(kVelocityFD) {}
    bool Equals(const CommandLimiter& other) const override;
    void Assign(const CommandLimiter& other) override;

    double GetPositiveTargetPositiveChange() const { return positiveTargetPositiveChange_; }
    void SetPositiveTargetPositiveChange(double limit) { positiveTargetPositiveChange_ = limit; }
    double GetPositiveTargetNegativeChange() const { return positiveTargetNegativeChange_; }
    void SetPositiveTargetNegativeChange(double limit) { positiveTargetNegativeChange_ = limit; }
    double GetNegativeTargetPositiveChange() const { return negativeTargetPositiveChange_; }
    void SetNegativeTargetPositiveChange(double limit) { negativeTargetPositiveChange_ = limit; }
    double GetNegativeTargetNegativeChange() const { return negativeTargetNegativeChange_; }
    void SetNegativeTargetNegativeChange(double limit) { negativeTargetNegativeChange_ = limit; }

private:
    double positiveTargetPositiveChange_ = 0.0;
    double positiveTargetNegativeChange_ = 0.0;
    double negativeTargetPositiveChange_ = 0.0;
    double negativeTargetNegativeChange_ = 0.0;
};

// S-curve limits of a position command (modes 3 and 4, limiter type 4).
class PositionSCLimiter : public CommandLimiter {
public:
    PositionSCLimiter() : CommandLimiter(kPositionSC) {}
    bool Equals(const CommandLimiter& other) const override;
    void Assign(const CommandLimiter& other) override;

    double GetMaxVelocity() const { return maxVelocity_; }
    void SetMaxVelocity(double value) { maxVelocity_ = value; }
    double GetMaxAcceleration() const { return maxAcceleration_; }
    void SetMaxAcceleration(double value) { maxAcceleration_ = value; }
    double GetMaxDeceleration() const { return maxDeceleration_; }
    void SetMaxDeceleration(double value) { maxDeceleration_ = value; }
    std::int32_t GetJerkSmoothing() const { return jerkSmoothing_; }
    void SetJerkSmoothing(std::int32_t value) { jerkSmoothing_ = value; }

private:
    double maxVelocity_ = 0.0;
    double maxAcceleration_ = 0.0;
    double maxDeceleration_ = 0.0;
    std::int32_t jerkSmoothing_ = 0;
};

// The jerk-limited velocity profiler of a command configuration (drive object 177, "Jerk
// Limited Velocity Profiler Section"). Equality allows the doubles to differ by up to 1e-6, the
// resolution at which the drive stores them.
class JerkLimitVelProfiler {
public:
    static constexpr double kTolerance = 1e-6;

    JerkLimitVelProfiler() = default;
    JerkLimitVelProfiler(const JerkLimitVelProfiler&) = default;
    JerkLimitVelProfiler& operator=(const JerkLimitVelProfiler&) = default;
    virtual ~JerkLimitVelProfiler();

    virtual bool Equals(const JerkLimitVelProfiler& other) const;
    virtual void Assign(const JerkLimitVelProfiler& other);

    std::uint16_t GetJerkTime() const { return jerkTime_; }
    void SetJerkTime(std::uint16_t time) { jerkTime_ = time; }
    double GetMaxPositiveAccel() const { return maxPositiveAccel_; }
    void SetMaxPositiveAccel(double value) { maxPositiveAccel_ = value; }
    double GetMaxNegativeAccel() const { return maxNegativeAccel_; }
    void SetMaxNegativeAccel(double value) { maxNegativeAccel_ = value; }
    double GetMaxVelocity() const { return maxVelocity_; }
    void SetMaxVelocity(double value) { maxVelocity_ = value; }

private:
    std::uint16_t jerkTime_ = 0;
    double maxPositiveAccel_ = 1.0;
    double maxNegativeAccel_ = 1.0;
    double maxVelocity_ = 0.0;
};

}  // namespace jov::motion::drive::model::control
