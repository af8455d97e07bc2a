#pragma once

#include "daq/data/IDataFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
class SignalHandle;
}  // namespace jov::motion::host::DataAcquisition

namespace jov::setup::qor {

class ScopeChart;

// What a renderer needs of the view that owns it.
class IScopeRendererHost {
public:
    virtual ~IScopeRendererHost() = default;
    virtual ScopeChart* scopeChart() = 0;
    virtual motion::host::DataAcquisition::IDataAcquisition* engine() = 0;
    // Writes the measurement controls and redraws the chart.
    virtual void refreshDisplay() = 0;
    virtual void clearTraces(bool redraw) = 0;
};

using ScopeBatch = std::vector<motion::host::DataAcquisition::DataFilePtr>;

// Draws collected blocks on the scope chart, one renderer per operational mode of the engine. All
// run on the user-interface thread and hold the chart's data lock while they change the series.
class IScopeRenderer {
public:
    virtual ~IScopeRenderer() = default;
    virtual void render(const ScopeBatch& batch) = 0;
    // The engine's capture mode it serves: 1 single, 2 normal, 3 auto, 4 roll.
    virtual std::int32_t mode() const = 0;
    virtual void reset() = 0;
};

// The Y of a value on the chart's ten divisions: 2 (v + factor offset) / (factor number) by the
// signal's channel record; throws std::out_of_range for a signal without one.
double ChartY(std::int32_t engineSignalId, double value);
// The value that ChartY put at that Y, in the signal's own units.
double ChannelValue(std::int32_t engineSignalId, double chartY);

// Mode 1: one capture, nothing more until reset. The drive fills its first buffer around the
// trigger, the horizontal location's share of it before the trigger, as every buffer of Normal
// mode; the buffer after it only continues the recording. The first buffer alone is the capture
// the time base and the location set up: drawn over the whole window, its trigger stands where
// the location puts it.
class SingleModeScopeRenderer : public IScopeRenderer {
public:
    explicit SingleModeScopeRenderer(IScopeRendererHost& host) : host_(host) {}
    // Draws the capture's first buffer (the file whose time starts at 0) when the batch holds it.
    void render(const ScopeBatch& batch) override;
    std::int32_t mode() const override { return 1; }
    void reset() override;
    unsigned drawnCount() const { return drawn_; }

private:
    IScopeRendererHost& host_;
    unsigned drawn_ = 0;
};

// Modes 2 and 3: every capture replaces the one before.
class AutoModeScopeRenderer : public IScopeRenderer {
public:
    AutoModeScopeRenderer(IScopeRendererHost& host, std::int32_t mode) : host_(host), mode_(mode) {}
    void render(const ScopeBatch& batch) override;
    std::int32_t mode() const override { return mode_; }
    void reset() override;

    // The centre of the window [a, b]: with two signals on a whole division, the division nearest
    // the middle, the window then shifted by `shift` to put the capture there.
    static double centreWindow(double a, double b, double division, std::size_t signals, double& shift);

private:
    IScopeRendererHost& host_;
    std::int32_t mode_;
    double shift_ = 0.0;
};

// How much the roll display thins its points: 0 none, 5 one value in n, 9 one in two, 10 one row
// per row step.
struct ThinningLevel {
    int level = 0;
    double rowStep = 0.0;  // ms, at level 10
};

// The memory the process uses, in bytes; empty when it cannot be read.
using MemoryProbe = std::function<std::optional<std::uint64_t>()>;
// The resident size from /proc/self/status (VmRSS).
std::optional<std::uint64_t> ResidentMemory();

// Mode 4: a window of 24 divisions that scrolls with the data, thinned when many points are in view
// and more when the process's memory grows.
class RollModeScopeRenderer : public IScopeRenderer {
public:
    // Resident sizes at which the thinning rises: from kActBytes on it is checked, kStep1Bytes and
    // kStep2Bytes choose the level. A Qt process of this program rests at 100 to 200 MB resident,
    // so the steps sit well above that.
    static constexpr std::uint64_t kActBytes = 400'000'000;
    static constexpr std::uint64_t kStep1Bytes = 600'000'000;
    static constexpr std::uint64_t kStep2Bytes = 1'000'000'000;

    RollModeScopeRenderer(IScopeRendererHost& host, MemoryProbe probe = ResidentMemory);
    ~RollModeScopeRenderer() override;
    void render(const ScopeBatch& batch) override;
    std::int32_t mode() const override { return 4; }
    void reset() override;

    static ThinningLevel chooseLevel(double secondsPerDivision, std::size_t signals, bool lowVolume);
    int level() const { return level_; }
    double rowStep() const { return rowStep_; }
    bool lowVolume() const { return lowVolume_; }
    unsigned skipCount() const { return skip_; }
    // Whether row `row` is thinned out at a level with n signals: at level 5 one row in n (in two
    // with one signal), at level 9 every second row.
    static bool dropRow(int level, std::size_t n, std::uint64_t row);
    // The memory reading of every tenth call is above kActBytes.
    bool memoryPressure();
    bool readjustHighVolLevel();

private:
    void restartWindow();
    bool keepRow(double t);
    std::uint32_t pointsToRemove(std::uint32_t k);
    bool throttleRefresh(std::int64_t points);
    void setLevel(const ThinningLevel& chosen);
    // Scrolls the window for a block of `samples`; true when the window restarted instead.
    bool scroll(std::uint32_t samples, std::uint64_t rows, std::uint64_t samplesSoFar);

    IScopeRendererHost& host_;
    MemoryProbe probe_;
    bool lowVolume_ = true;
    int countdown_ = -1;
    double timeOffset_ = 0.0;
    std::size_t signals_ = 0;
    int level_ = 0;
    double rowStep_ = 0.0;
    std::uint32_t rowsKept_ = 0;
    double lastKept_ = 0.0;
    double division_ = 0.0;
    double rateFactor_ = 0.0;
    std::unique_ptr<motion::host::DataAcquisition::SignalHandle> trigger1_;
    std::unique_ptr<motion::host::DataAcquisition::SignalHandle> trigger2_;
    std::uint64_t memory_ = 0;
    unsigned skip_ = 0;
    std::uint64_t calls_ = 0;
};

}  // namespace jov::setup::qor
