#pragma once

#include "model/status/ScopeSignalTable.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::motion::drive::model::status {

// One signal of a recording: its number in the scope signal table and its width, the number of
// channel slots it takes (the entry's size code when it was added).
struct TracedSignal {
    std::int32_t number = 0;
    std::uint32_t width = 0;

    bool operator==(const TracedSignal& other) const = default;
};

// The settings of one recording of the drive's signal recorder and the samples recorded.
//
// Signals are held by their number, not by a pointer into a model's signal table, so a trace
// copied into the other model copy never points into its source. Samples are interleaved: for
// each sample time one value per signal, in the order of the signal list; they arrive in blocks
// from the acquisition thread while the user-interface thread and the analyses read copies. Every
// sample operation holds the trace's own recursive mutex.
//
// The settings have a mutex of their own: every change, copy and comparison holds it, so that one
// thread (the user interface, or the procedure owning the drive) may change them while another
// (the scope acquisition) compares or copies them. The getters take no lock: they are for the
// thread that changes the settings, and another thread reads them through a copy.
class Trace {
public:
    // Acquisition modes.
    static constexpr std::int32_t kNormal = 0;
    static constexpr std::int32_t kSingle = 1;
    static constexpr std::int32_t kAuto = 2;
    static constexpr std::int32_t kRoll = 3;  // samplePeriod is the time between samples
    static constexpr std::int32_t kUntriggered = 4;
    static constexpr std::int32_t kNoMode = 5;
    // Trigger edges.
    static constexpr std::int32_t kEdgeUp = 0;
    static constexpr std::int32_t kEdgeDown = 1;
    static constexpr std::int32_t kNoEdge = 2;
    static constexpr std::int32_t kNoTriggerSignal = -1;

    Trace() = default;
    // Settings and signals; the samples stay with their trace.
    Trace(const Trace& other);
    Trace& operator=(const Trace& other);
    virtual ~Trace();
    bool operator==(const Trace& other) const;

    // Stores a copy of `count` values as a new block (fixedSampleCount values when fixed sampling
    // is on); a count of 0 stores nothing.
    virtual void AppendSamples(const double* values, std::uint32_t count);
    void ClearSamples();
    std::uint32_t GetCollectedSampleCount() const;
    // Every collected value, blocks in order.
    std::vector<double> CopySamples() const;
    // The values of samples first to first + count - 1 (all signals of each sample); false when
    // the range reaches beyond the samples collected or holds no value.
    bool CopySampleRange(std::uint32_t first, std::uint32_t count, std::vector<double>& values) const;

    // False when the signal is traced already or its width does not fit the free channel slots.
    bool AddSignal(const SignalsSettings& entry);
    void RemoveSignal(std::int32_t number);
    void ClearSignals();
    bool HasSignal(std::int32_t number) const;
    const std::vector<TracedSignal>& GetSignals() const { return signals_; }
    std::uint32_t GetTotalSignalWidth() const;

    // The drive records every divider + 1 ticks of the sample clock.
    std::int32_t GetSampleDivider() const;
    // Samples per signal.
    std::int32_t GetSampleCount() const;
    std::int32_t GetTotalSamples() const;
    std::int32_t GetTriggerSamples() const;
    std::int64_t GetDelayTicks() const;

    std::int32_t GetMode() const { return mode_; }
    void SetTriggerMode(std::int32_t mode);
    double GetSamplePeriod() const { return samplePeriod_; }
    // A negative or non-finite period changes nothing and gives false. With fixed sampling on,
    // fits count and divider to the period.
    bool SetSamplePeriod(double seconds);
    bool SetModeAndPeriod(std::int32_t mode, double seconds);

    std::uint32_t GetSampleClock() const { return sampleClock_; }
    std::uint32_t GetCapacity() const { return capacity_; }
    void SetCapacity(std::uint32_t samples);
    std::uint32_t GetChannelSlots() const { return channelSlots_; }
    std::int32_t GetTriggerPosition() const { return triggerPosition_; }
    void SetTriggerPosition(std::int32_t samples);
    // The number of the trigger signal, kNoTriggerSignal for none.
    std::int32_t GetTriggerSignal() const { return triggerSignal_; }
    void SetTriggerSignal(const SignalsSettings* entry);
    double GetDelayTime() const { return delayTime_; }
    double GetTriggerLevel() const { return triggerLevel_; }
    void SetTriggerLevel(double level);
    std::int32_t GetTriggerEdge() const { return triggerEdge_; }
    void SetTriggerEdge(std::int32_t edge);
    double GetAuxValue() const { return auxValue_; }
    bool GetFixedSampling() const { return fixedSampling_; }
    // With fixed sampling the count and divider are fitted once, when the period is set, so that
    // count × (divider + 1) ticks come as close to the period as the buffer allows.
    void SetFixedSampling(bool on);
    std::int32_t GetFixedSampleCount() const { return fixedSampleCount_; }
    std::int32_t GetFixedDivider() const { return fixedDivider_; }

private:
    // Samples per channel slot.
    std::uint32_t SlotCapacity() const;
    // Sample-clock ticks in the sample period, rounded.
    std::uint32_t PeriodTicks() const;
    void FitFixedSampling(double seconds);
    // SetSamplePeriod with the settings' lock held.
    bool SetSamplePeriodLocked(double seconds);

    std::uint32_t sampleClock_ = 20000;
    std::uint32_t capacity_ = 0;
    std::uint32_t channelSlots_ = 8;
    std::int32_t triggerPosition_ = 0;
    std::int32_t mode_ = kNoMode;
    double samplePeriod_ = 0.0;
    std::int32_t triggerSignal_ = kNoTriggerSignal;
    double delayTime_ = 0.0;
    double triggerLevel_ = 0.0;
    std::int32_t triggerEdge_ = kNoEdge;
    double auxValue_ = 0.0;
    bool fixedSampling_ = false;
    std::int32_t fixedSampleCount_ = 0;
    std::int32_t fixedDivider_ = 0;
    std::vector<TracedSignal> signals_;

    mutable std::mutex settingsMutex_;
    mutable std::recursive_mutex samplesMutex_;
    std::vector<std::vector<double>> sampleBlocks_;
};

}  // namespace jov::motion::drive::model::status
