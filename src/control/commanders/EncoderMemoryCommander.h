#pragma once

#include "control/commanders/DriveCommander.h"

#include <cstdint>
#include <string>

namespace jov::motion::host::control {

// Receives the texts of a running encoder-memory reset.
class IEncoderMemoryResetSubscriber {
public:
    virtual ~IEncoderMemoryResetSubscriber() = default;
    virtual void OnProgress(const std::string& text) = 0;
    virtual void OnError(const std::string& text) = 0;
    virtual void OnFinished() = 0;
};

// Resets the multi-turn memory of a serial absolute (EnDat 2.2) encoder by a
// fixed sequence of seven commands to the drive's encoder-memory object. The
// drive stops taking positions from the encoder for the reset and takes them
// again at the end; a sequence that fails part-way restarts them all the
// same, and the next run starts again from the first step.
class EncoderMemoryCommander : public DriveCommander {
public:
    static constexpr int kIdle = 7;
    static constexpr int kStepCount = 7;
    static constexpr int kRestartPositionTransfers = 6;
    static constexpr int kEncoderMemoryObject = 191;
    static constexpr int kEncoderStateObject = 138;
    static constexpr int kStatusWord3Parameter = 3;
    // The serial-encoder feedback this sequence is for.
    static constexpr int kEndatInstance = 3;
    static constexpr std::size_t kEventFeedbackSensorError = 54;

    // One step: the object it writes and the command value it writes.
    struct SequenceEntry {
        int object;
        int command;
        const char* name;
    };
    static const SequenceEntry& Step(int step);

    // What CheckReady answers.
    enum Readiness { kReady = 0, kBridgeEnabled = 1, kWrongFeedback = 2, kSensorError = 3 };

    using DriveCommander::DriveCommander;

    int CheckReady() const;
    // A step index other than idle: the sequence runs, or the last one
    // failed at that step.
    bool IsBusy() const { return step_ != kIdle; }
    int GetStep() const { return step_; }
    // Runs the seven steps for the memory location high * 256 + low.
    bool Run(std::uint8_t high, std::uint8_t low, IEncoderMemoryResetSubscriber* subscriber);

private:
    bool ExecuteStep(int step);
    bool ReadStatusWord3();
    bool WriteCommand(const SequenceEntry& entry, std::uint16_t location, std::uint16_t value);
    void Progress(const std::string& text, bool toDebugger);
    void Error(const std::string& text);

    int step_ = kIdle;
    std::uint16_t statusWord3_ = 0;
    std::uint16_t location_ = 0;
    IEncoderMemoryResetSubscriber* subscriber_ = nullptr;
};

}  // namespace jov::motion::host::control
