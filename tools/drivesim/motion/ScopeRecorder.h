#pragma once

#include "drivesim/motion/ScopeSignals.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace jov::motion::drivesim {

// The drive's acquisition module: it samples up to 16 signals every n-th
// cycle into two buffers of one 4444-byte block each and tells a host, which
// reads full buffers block by block, what it is doing.
//
// Operational modes: 1 auto capture (a triggered capture, or an untriggered
// one when no trigger comes within a buffer's time), 2 immediate capture
// (buffers filled one after the other from the start, without a trigger),
// 3 normal trigger (every buffer waits for its own trigger), 4 single trigger
// (one trigger, then buffers one after the other). A trigger position puts
// that fraction of a triggered buffer before the trigger. When a buffer fills
// and the other is still full, auto and normal captures wait for the host;
// immediate and single captures stop (idle): data would be lost.
class ScopeRecorder {
public:
    static constexpr std::size_t kSignalCount = 16;
    static constexpr int kBlockSize = 4444;
    static constexpr int kRecordsStart = 44;
    static constexpr int kRecordHeaderBytes = 12;

    enum class RuntimeMode : std::uint8_t { NotRunning, Idle, Armed, WaitingForTrigger, Capturing, PostCapture };
    enum class BufferStatus : std::uint8_t { Free, BeingFilled, Full, TransferringOut };

    struct Trigger {
        std::uint8_t type = 0;
        std::uint8_t signal = 0;
        std::int64_t threshold = 0;
    };

    explicit ScopeRecorder(const ScopeSignals& signals);

    // The configuration as the host writes it; false for a value the drive
    // does not take (an unknown signal, a trigger type it has not, an
    // operational mode or decimation out of range). Writing the operational
    // mode starts a capture (or, with 0, stops it).
    bool SetTraceTable(const std::array<std::uint8_t, kSignalCount>& ids);
    bool SetMode(std::uint8_t operationalMode, std::uint8_t decimation);
    bool SetEventTrigger(std::uint16_t word);
    bool SetTrigger(int number, const Trigger& trigger);

    const std::array<std::uint8_t, kSignalCount>& TraceTable() const { return traceIds_; }
    std::uint8_t OperationalMode() const { return mode_; }
    std::uint8_t Decimation() const { return decimation_; }
    std::uint16_t EventTrigger() const { return eventTrigger_; }
    const Trigger& GetTrigger(int number) const { return triggers_[number == 0 ? 0 : 1]; }

    // Run-time mode in byte 0, buffer 1 status in the low and buffer 2 status
    // in the high four bits of byte 1.
    std::uint16_t StatusWord() const;
    RuntimeMode Runtime() const { return runtime_; }
    bool IsSampling() const { return runtime_ >= RuntimeMode::Armed && runtime_ <= RuntimeMode::PostCapture; }
    // Whether the recorded signals or a trigger in use take a status word.
    bool UsesStatusWords() const;

    // One drive cycle.
    void Cycle(const DriveSignals& signals);

    // The oldest full buffer as a block (command word left 0), which frees it;
    // none when no buffer is full.
    std::optional<std::vector<std::uint8_t>> TakeFullBuffer();

    // Samples a buffer holds for the present signal table.
    int RecordsPerBuffer() const;

private:
    struct Buffer {
        BufferStatus status = BufferStatus::Free;
        std::vector<std::vector<std::uint8_t>> records;
        std::uint16_t frame = 0;
    };

    std::vector<std::uint8_t> Record(const DriveSignals& signals);
    bool Triggered(const DriveSignals& signals);
    bool Fires(int number, const DriveSignals& signals);
    void Start();
    void Arm();
    // The next free buffer starts filling; false when there is none.
    bool BeginBuffer();
    void Store(std::vector<std::uint8_t> record);

    const ScopeSignals& signals_;
    std::array<std::uint8_t, kSignalCount> traceIds_{};
    std::uint8_t mode_ = 0;
    std::uint8_t decimation_ = 0;
    std::uint16_t eventTrigger_ = 0;
    std::array<Trigger, 2> triggers_{};

    RuntimeMode runtime_ = RuntimeMode::NotRunning;
    std::array<Buffer, 2> buffers_;
    int filling_ = -1;
    std::deque<int> fullOrder_;
    std::uint16_t nextFrame_ = 0;
    std::int64_t cycle_ = 0;
    std::uint32_t recordNumber_ = 0;
    std::deque<std::vector<std::uint8_t>> preTrigger_;
    int armedSamples_ = 0;
    std::array<std::optional<std::int64_t>, 2> lastTriggerValue_{};
};

}  // namespace jov::motion::drivesim
