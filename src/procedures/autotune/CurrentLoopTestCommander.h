#pragma once

#include "comm/ObjectRequester.h"
#include "control/resources/SupervisorState.h"

#include <array>
#include <cstdint>

namespace jov::motion::host {
class ChannelResources;
}
namespace jov::motion::host::Messages {
class IMessage;
}

namespace jov::motion::host::AutoTune {

// Puts a drive into its open-loop test mode and runs its current-loop test
// generator (0x20C1). Initialize saves the current-loop gains and the
// operating mode, opens the current loop (gains 0) and enables the bridge;
// RestoreInitialState brings all of it back. Every refusal and failure is an
// AutoTuneException (2 limits, 3 state, 5 drive exchange).
//
// Initialize either completes or leaves the drive as it found it (bridge off,
// mode and gains restored), and RestoreInitialState disables the bridge and
// restores mode and gains even when stopping the test fails: a test never
// leaves the drive with its current loop open. When the drive stopped
// answering, the restore is kept for the next connection to the drive
// (interrupted_tests), which ends the test there before anything else.
class CurrentLoopTestCommander {
public:
    static constexpr std::int32_t kOpenLoopTestMode = 5;
    static constexpr std::int32_t kNoMode = supervisor::kNone;

    virtual ~CurrentLoopTestCommander();
    CurrentLoopTestCommander(const CurrentLoopTestCommander&) = delete;
    CurrentLoopTestCommander& operator=(const CurrentLoopTestCommander&) = delete;

    virtual void Initialize();
    virtual void Configure();
    virtual void ReadConfiguration();
    void RestoreInitialState();

    void SetFrequencies(double start, double end);
    // Volts and milliseconds.
    void SetOffsetConfig(double offset, double offsetBias, std::int64_t transitionTime);
    void Start(bool flag);
    void Stop();

    bool IsInitialized() const { return initialised_; }
    bool IsRunning() const { return running_; }
    std::int32_t GetTestType() const { return testType_; }
    double GetOffset() const { return offset_; }
    double GetOffsetBias() const { return offsetBias_; }
    std::int64_t GetTransitionTime() const { return transitionTime_; }
    double GetStartFrequency() const { return startFrequency_; }
    double GetEndFrequency() const { return endFrequency_; }
    // The gains of types 0, 1 and 2 read by Initialize.
    const std::array<double, 4>& GetSavedGains() const { return savedGains_; }
    std::int32_t GetSavedMode() const { return savedMode_; }

protected:
    CurrentLoopTestCommander(double busVoltage, std::int32_t testType, ChannelResources* link);

    // Runs one exchange; a failure (or a message that refuses its values) is
    // an AutoTuneException with the text and code 5.
    void Exchange(Messages::IMessage& message, const char* failureText);
    void WriteSavedGains();
    // Writes the test's kind (a chirp, or a sine of one frequency) with its repeat count, then its
    // start delay and its length (ms).
    void WriteTestTiming(bool chirp, std::uint16_t repeatCount, std::int64_t startDelay, std::int64_t testLength);
    // Takes over a test another commander started on the drive and could not end: RestoreInitialState
    // then ends it.
    void Resume(const std::array<double, 4>& gains, const ModeConfiguration& config, std::int32_t mode);

    double busVoltage_;
    std::int32_t testType_;

private:
    void EnterOpenLoopTestMode();
    void RestoreMode();
    // Undoes what a failed Initialize did; failures are swallowed, the first one is what the caller hears.
    void RollBack(bool gainsRead, bool modeRead) noexcept;
    // After a restore that failed because the link lost the drive: keeps the restore for the next
    // connection to it (once).
    void KeepEndForReconnect();

    double offset_ = 0;
    double offsetBias_ = 0;
    std::int64_t transitionTime_ = 0;
    double startFrequency_ = 1.0;
    double endFrequency_ = 1.0;
    comm::ObjectRequester requester_;
    ChannelResources* link_;
    bool startFlag_ = false;
    ModeConfiguration savedConfig_{2, 5, 1, 0, 4};
    std::int32_t savedMode_ = 0;
    bool initialised_ = false;
    bool running_ = false;
    bool endKept_ = false;
    std::array<double, 4> savedGains_{};
};

// A sine of one frequency.
class ConstFreqCurrentLoopTestCommander : public CurrentLoopTestCommander {
public:
    ConstFreqCurrentLoopTestCommander(double busVoltage, ChannelResources* link);
    void Configure() override;
};

// A chirp from the start to the end frequency, repeated, after a start delay.
class ChirpCurrentLoopTestCommander : public CurrentLoopTestCommander {
public:
    ChirpCurrentLoopTestCommander(double busVoltage, ChannelResources* link);
    void Configure() override;
    void ReadConfiguration() override;

    void SetRepeatCount(std::uint16_t count);
    void SetStartDelay(std::int64_t milliseconds);
    void SetTestLength(std::int64_t milliseconds);
    std::uint16_t GetRepeatCount() const { return repeatCount_; }
    std::int64_t GetStartDelay() const { return startDelay_; }
    std::int64_t GetTestLength() const { return testLength_; }

private:
    std::uint16_t repeatCount_ = 0;
    std::int64_t startDelay_ = 0;
    std::int64_t testLength_ = 0;
};

// The closed-loop test: the drive's waveform generator drives the current
// loop with the drive's own gains, in the open-loop test mode.
class ClosedLoopCurrentLoopTestCommander : public CurrentLoopTestCommander {
public:
    ClosedLoopCurrentLoopTestCommander(double fullScaleCurrent, double busVoltage, ChannelResources* link);
    void Initialize() override;
    void Configure() override;

    std::int32_t waveformShape = 1;
    double frequency = 0;  // Hz
    double amplitude = 0;  // A
    double offset = 0;     // A

private:
    double fullScaleCurrent_;
};

}  // namespace jov::motion::host::AutoTune
