#pragma once

#include "control/commanders/DriveCommander.h"
#include "control/commanders/commutation/CommutationEngines.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace jov::motion::host::control {

// Puts the drive into its commutation supervisor, where the host, not the
// feedback, sets the motor's electrical angle and current, and takes it out
// again. The commutation forms and procedures hold the rotor at angles, sweep
// it through electrical turns and record a trace of the result. Which engine
// reaches the drive follows its protocol version.
//
// Safety: the bridge is enabled only once the supervisor runs, and every
// failure of Run after that leaves it disabled; Restore disables it even when
// the drive could not be read.
class CommutationCommander : public DriveCommander {
public:
    static constexpr double kDefaultTracePeriod = 1.0;
    static constexpr double kDefaultSweepPeriod = 15.0;
    // The configuration the commutation supervisor runs with.
    static constexpr ModeConfiguration kCommutationConfiguration{0, 1, 1, 0, 1};
    // The highest protocol-version index without the drive's commutation commander.
    static constexpr int kLastClassicProtocol = 5;
    // From here on the sensor's reading must be latched before it is read.
    static constexpr int kLastUnlatchedSensorProtocol = 8;
    // The top byte a commutation word takes while the host sets the angle.
    static constexpr std::uint32_t kHostAngleSource = 126;
    // Trace signals every commutation trace records; the second only when
    // the drive has the control signal of kind 3, number 0.
    static constexpr std::int32_t kAngleSignal = 42;
    static constexpr std::int32_t kSecondAngleSignal = 63;

    explicit CommutationCommander(DriveController* controller);
    ~CommutationCommander() override;

    bool Run();
    virtual bool Restore();
    // Release, then the drive's supervisor reads as commutation.
    bool IsCommutating();
    bool CanRun();

    virtual double GetSweepPeriod() const { return sweepPeriod_; }
    virtual double GetTracePeriod() const { return tracePeriod_; }
    virtual bool Energize(std::atomic<bool>* abort);
    virtual bool SetAngle(double degrees) { return engine_->SetAngle(degrees); }
    virtual bool SetCurrent(double amperes) { return engine_->SetCurrent(amperes); }
    virtual bool SweepAngleDown() { return engine_->SweepAngleDown(GetSweepPeriod()); }
    virtual bool SweepAngleUp() { return engine_->SweepAngleUp(GetSweepPeriod()); }
    virtual bool Halt() { return engine_->Halt(); }
    virtual void SetCommutationCurrent(double amperes);
    virtual bool Finish() { return engine_->Finish(); }

    bool StoreAngle(double degrees) { return engine_->StoreAngle(degrees); }
    // Turns the field to the angle and keeps it there: on a drive with its own commutation
    // commander the move starts from the angle the drive reports it commutates with.
    bool MoveToAngle(double degrees);
    bool ZeroCurrent() { return engine_->SetCurrent(0); }
    double GetCommutationCurrent() const { return currentLevel_; }
    bool ZeroAngle();
    bool ResetTrace();
    void CaptureTrace();
    // The sensor readings of the commutation feedback: parameter 8 (0.0 when
    // the read fails) and parameter 1, latched first on newer drives.
    double ReadSensorParameter8();
    bool ReadSensorParameter1(double& value);

    bool IsAdvanced() const { return advanced_; }
    bool IsStopped() const { return stop_.load(); }
    ICommEngine& GetEngine() { return *engine_; }
    const std::vector<std::int32_t>& GetTraceSignals() const { return traceSignals_; }

protected:
    virtual void AddTraceSignals();
    void AppendTraceSignal(std::int32_t signal) { traceSignals_.push_back(signal); }
    int GetProtocolIndex() const;
    bool StoreWaveform(bool writeEachParameter, bool wait);
    // The drive's supervisor number, or nothing when it cannot be read.
    std::optional<int> ReadSupervisor();

    std::atomic<bool> stop_{false};
    double sweepPeriod_ = kDefaultSweepPeriod;
    double tracePeriod_ = kDefaultTracePeriod;

private:
    bool AdjustCommutationWord(int feedbackObject);
    bool RestoreCommutationWord();
    // Undoes what a Run did before it failed: bridge off, the word and the
    // drive's supervisor back.
    void AbandonRun(bool supervisorSelected);
    bool HasSecondAngleSignal() const;
    // Reads one parameter of the commutation feedback's sensor state from the drive.
    template <typename T>
    bool ReadSensorState(int parameter, T& value);

    std::vector<std::int32_t> traceSignals_;
    std::shared_ptr<ICommEngine> engine_;
    double currentLevel_ = 0;
    // The whole commutation word Run replaced, and the object it belongs to.
    std::optional<std::uint32_t> savedCommutationWord_;
    int feedbackObject_ = 0;
    ModeConfiguration savedConfig_ = kUnreadConfiguration;
    int savedSupervisor_ = 0;
    bool advanced_ = false;
};

// Automatic commutation: a fast trace with the two extra angle signals.
class AutoCommCommander : public CommutationCommander {
public:
    static constexpr double kSweepSeconds = 3.6;
    static constexpr std::int32_t kStepperMotor = 4;
    // The feedback signals its analysis compares with the angle.
    static constexpr std::int32_t kFirstFeedbackSignal = 64;
    static constexpr std::int32_t kSecondFeedbackSignal = 65;

    using CommutationCommander::CommutationCommander;
    ~AutoCommCommander() override;

    bool Restore() override;
    double GetSweepPeriod() const override;
    double GetTracePeriod() const override { return 0.01; }

protected:
    void AddTraceSignals() override;
};

// The zero angle of an absolute encoder.
class AbsNTZCommander : public CommutationCommander {
public:
    using CommutationCommander::CommutationCommander;
    void SetCommutationCurrent(double amperes) override;
};

}  // namespace jov::motion::host::control
