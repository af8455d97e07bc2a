#pragma once

#include "control/commanders/DriveCommander.h"
#include "model/motion/Motion.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace jov::motion::drive::programs {
class MotionCache;
class ProgramPacker;
class Step;
namespace index {
class Index;
}
}  // namespace jov::motion::drive::programs

namespace jov::motion::host::control {

// Runs the drive's motion engine in its supervisor: loads, runs and steps
// the stored sequences through the engine's command channel, sets its
// breakpoints and executes single moves written to the immediate-move area.
// Callers poll the engine's program state (refreshed by Release).
class MotionEngineCommander : public DriveCommander {
public:
    // Command codes of the engine's command channel.
    enum Command : std::uint16_t {
        kRun = 1,
        kAbort = 2,
        kAbortWithoutRecovery = 3,
        kExecuteImmediate = 4,
        kGroup = 5,
        kLoad = 6,
        kStep = 7,
        kSetBreakpoint = 8,
        kArmBreakpoint = 9,
    };
    // Program states the engine reports.
    static constexpr std::int32_t kStateDisabled = 0;
    static constexpr std::int32_t kStateReady = 1;
    static constexpr std::int32_t kStateExecuting = 2;
    static constexpr std::int32_t kStateLoading = 3;
    static constexpr std::int32_t kStateBadProgram = 4;
    // Status events of the engine, by number.
    static constexpr std::size_t kEventExecuting = 12;
    static constexpr std::size_t kEventEngineError = 60;
    // How long LoadSequence waits for the drive to finish loading. A drive
    // that stays in the loading state is given up on, not waited for forever.
    static constexpr unsigned kLoadPollMilliseconds = 100;
    static constexpr unsigned kLoadTimeoutMilliseconds = 30000;

    explicit MotionEngineCommander(DriveController* controller);

    // The packer of the drive's motion program and its cache: what the
    // immediate moves and the breakpoints are packed with. Without them
    // those operations answer false and send nothing.
    void SetProgram(drive::programs::ProgramPacker* packer, drive::programs::MotionCache* cache);

    // Writes the command and its argument to the engine's command channel.
    bool SendCommand(std::uint16_t code, std::uint16_t argument);
    bool Abort() { return SendCommand(kAbort, 0); }
    // Aborts the engine, the way the drive's configuration of the engine
    // error event asks for.
    bool StopSequence();
    // The abort StopSequence sends, from the working model: on the model's thread, for a worker
    // that sends it with SendCommand.
    std::uint16_t AbortCode() const;
    // Executes the record in the immediate-move area and reads the state back.
    bool ExecuteImmediate();
    // What the engine was last started on by this commander from the immediate-move area: the
    // drive numbers that record 0 whatever it was copied from, so that its program word reads as
    // index 0 of the table. None once a stored program (an index of the table, a sequence) was run.
    enum class StoredItem { None, Home, Move };
    StoredItem LastStoredItemRun() const { return storedRun_.load(); }
    // The engine's state as the model last took it from the drive: the transfer set's published
    // copy, since a poll's worker asks while the user-interface thread takes the drive's answer
    // into the model (and the other way round).
    drive::model::SequenceStatus GetMotionEngineState() const;

    bool IsRunning() const;
    bool CanEnable() const;
    bool Enable(bool on);
    // The drive has the signals and the licence a motion engine needs, as the working model's
    // digital part tells. Off the model's thread: as TakeModel last copied it, false before.
    bool CanRun() const;
    // The base's copy, and what CanRun evaluates of the digital model (with the groups it needs,
    // made on first use).
    void TakeModel() const override;
    bool IsExecutionLatched() const;

    bool LoadSequence(unsigned n);
    bool ConfigureBreakpoints(unsigned n);
    bool RunSequence(unsigned n, std::uint16_t argument);
    bool RunIndexTable(std::uint16_t argument) { return RunSequence(0, argument); }
    bool RunProgram(std::uint16_t argument) { return RunSequence(1, argument); }
    bool Continue() { return Resume(kRun); }
    bool Step() { return Resume(kStep); }
    bool StartSingleStep(std::uint16_t argument);
    bool StepFrom(std::uint16_t argument);
    bool UpdateBreakpoints();

    // Writes a homing or index item into the immediate-move area.
    bool DownloadImmediate(const drive::programs::Step& item);
    // Writes a copy of the index, as a move step, into the immediate-move area.
    bool DownloadIndex(const drive::programs::index::Index& index);

protected:
    // Refreshes the engine state (transfer group 28).
    void OnRelease() override;

private:
    bool Resume(std::uint16_t code);
    bool ReadEngineState();

    drive::programs::ProgramPacker* packer_ = nullptr;
    drive::programs::MotionCache* cache_ = nullptr;
    mutable std::mutex runCopyLock_;
    mutable bool mayRun_ = false;  // under runCopyLock_
    // Written by the workers that start the engine, read by the status bar.
    std::atomic<StoredItem> storedWritten_{StoredItem::None};
    std::atomic<StoredItem> storedRun_{StoredItem::None};
};

}  // namespace jov::motion::host::control
