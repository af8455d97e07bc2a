#pragma once

#include "channel/IProcessSource.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace jov::motion::drive::config {
template <typename T>
class FieldEditor_BitField;
}

namespace jov::motion::host::comm {

// One position-velocity-time point of a stream, copied in and out whole.
struct PvtPoint {
    double position = 0.0;
    // The CANopen stream always sends this one; SetPosition writes it.
    double position2 = 0.0;
    double velocity = 0.0;
    // Carried with the point, not sent.
    double extra = 0.0;
    // Duration of the point's segment in seconds.
    double time = 0.0;
    // Non-zero: the point is queued twice.
    std::uint8_t repeat = 0;
    std::int32_t id = 0;
};

// What the motion side (the PVT commander) sees of a point stream.
class IPointSource {
public:
    virtual ~IPointSource() = default;
    virtual void SetLookAhead(double seconds) = 0;
    virtual double GetLookAhead() = 0;
    virtual bool SetPosition(double position) = 0;
    virtual std::uint16_t GetQueuedCount() = 0;
    virtual bool NeedsPoints() = 0;
    virtual void AddPoint(const PvtPoint& point) = 0;
    virtual bool GetCurrentPoint(PvtPoint& point) = 0;
    virtual bool ContainsPoint(std::int32_t id) = 0;
    virtual void TrimToLookAhead() = 0;
    virtual bool TruncateAfter(std::int32_t id) = 0;
    virtual void GetLastQueuedPoint(PvtPoint& point) = 0;
    virtual void Clear() = 0;
    virtual void ResetCounter() {}
};

// Holds the points streamed to one drive and feeds them to the channel's
// cyclic exchange. Two lists: the queue (not yet sent) and the sent list
// (sent and, by the drive's last status, still in its point buffer). The
// drive reports its buffer level each cycle; points are sent while the
// level is low or the motion sent covers less than the look-ahead time.
//
// Threads: the exchange thread holds the mutex from BeginOutputs to
// EndOutputs, so HasOutput, FillOutput and OnCycleDone take no lock of
// their own; the motion side locks for each operation.
class PVTSpooler : public fieldbus::IProcessSource, public fieldbus::IProcessTracker, public IPointSource {
public:
    using StatusEditor = drive::config::FieldEditor_BitField<unsigned short>;

    // statusEditor decodes the drive's PVT status word (null: the status is
    // ignored); levelField and activeField are its field ids.
    PVTSpooler(int versionIndex, const StatusEditor* statusEditor, unsigned levelField, unsigned activeField);

    // IProcessSource
    bool ConsumeInputs(int kind, const std::uint8_t* data, int length, int* context) override;
    void BeginOutputs() override;
    bool HasOutput() override;
    void EndOutputs() override;
    bool IsActive() override { return active_; }
    double GetBufferedTime() override;
    bool IsProtocolBefore(int versionIndex) override { return versionIndex_ < versionIndex; }

    // IProcessTracker: the queue's front point went out.
    void OnCycleDone() override;

    // IPointSource
    void SetLookAhead(double seconds) override { lookAhead_ = seconds; }
    double GetLookAhead() override { return lookAhead_; }
    bool SetPosition(double position) override;
    std::uint16_t GetQueuedCount() override;
    bool NeedsPoints() override;
    void AddPoint(const PvtPoint& point) override;
    bool GetCurrentPoint(PvtPoint& point) override;
    bool ContainsPoint(std::int32_t id) override;
    void TrimToLookAhead() override;
    bool TruncateAfter(std::int32_t id) override;
    void GetLastQueuedPoint(PvtPoint& point) override;
    void Clear() override;

    // Forgets the points sent; the buffered time stays as it is.
    void ClearSent();

    std::uint16_t GetLevel() const { return level_; }
    std::uint8_t GetCounter() const { return counter_; }

protected:
    // The drive's buffer holds no more points than this below it.
    virtual std::uint16_t LevelLimit() const = 0;
    // The point the next block carries; null with an empty queue. Only
    // inside BeginOutputs/EndOutputs.
    const PvtPoint* FrontPoint() const { return queue_.empty() ? nullptr : &queue_.front(); }
    void SetCounter(std::uint8_t counter) { counter_ = counter; }

private:
    void TrimSent(std::uint16_t level);
    void ClearLocked();

    double lookAhead_ = 0.0;
    double bufferedTime_ = 0.0;
    const int versionIndex_;
    const StatusEditor* statusEditor_;
    const unsigned levelField_;
    const unsigned activeField_;

    std::mutex mutex_;
    std::optional<std::unique_lock<std::mutex>> outputLock_;
    std::deque<PvtPoint> queue_;
    std::deque<PvtPoint> sent_;
    PvtPoint lastSent_;
    PvtPoint current_;
    PvtPoint lastQueued_;

    // Written by the exchange thread as the drive reports, read and reset by the motion side.
    std::atomic<bool> active_ = false;
    std::atomic<std::uint16_t> level_ = 0;
    std::atomic<std::uint8_t> counter_ = 0;
};

// The spooler of a CAN link: 8-byte point blocks, the drive's buffer held
// below 15 points.
class CANOpenPVTSpooler : public PVTSpooler {
public:
    static constexpr int kPointKind = 24;
    static constexpr int kStatusKind = 0x200C;
    static constexpr int kPointBlockSize = 8;

    using PVTSpooler::PVTSpooler;

    int GetDataSize(int kind) override;
    // Bytes 0-2 position2, 3-5 velocity (low 24 bits each), 6 the time in
    // milliseconds, 7 the point counter.
    bool FillOutput(void* context, int kind, std::uint8_t* buffer, int capacity, int* written) override;

protected:
    std::uint16_t LevelLimit() const override { return 15; }
};

// The spooler of a drive addressed with the native command set: 16-byte
// point blocks before protocol index 22 (position, velocity, segment time in
// loop cycles, counter), 10-byte blocks from it (position, velocity, segment
// time in milliseconds, counter); the drive's buffer held below 16 points.
// Velocities go out in counts per loop cycle with 16 fraction bits.
class JOVPVTSpooler : public PVTSpooler {
public:
    static constexpr int kStatusKind = 12;
    static constexpr int kPointKind = 71;
    static constexpr int kPointBlockCapacity = 16;
    static constexpr int kShortBlockVersion = 22;
    static constexpr int kShortBlockSize = 10;
    // What a segment time the 10-byte block carries can be at most, seconds.
    static constexpr double kLongestShortSegment = 0.255;

    // rate: the drive's loop rate in Hz that velocities and old-style times
    // count in; selectSecond: the blocks carry position2 instead of position.
    JOVPVTSpooler(int versionIndex, const StatusEditor* statusEditor, unsigned levelField, unsigned activeField,
                  double rate, bool selectSecond);

    int GetDataSize(int kind) override;
    bool FillOutput(void* context, int kind, std::uint8_t* buffer, int capacity, int* written) override;
    void ResetCounter() override { SetCounter(0); }
    double GetRate() const { return rate_; }

protected:
    std::uint16_t LevelLimit() const override { return 16; }

private:
    double rate_;
    bool selectSecond_;
};

}  // namespace jov::motion::host::comm
