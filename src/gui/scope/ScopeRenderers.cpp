/*
 * Turns batches of collected records into points on the scope chart. Single and auto place a point
 * by its record's time in milliseconds, while roll counts rows, multiplies by the sample period
 * and continues from where the last batch ended. Values pass through ChartY, which scales them by
 * the channel records in ScopeSettings. Drawing happens under the chart's data lock, and a record
 * that does not fit the selected signals, or an exception, abandons the batch. Roll also carries
 * its window, thinning level and last memory reading from one batch to the next, and reset starts
 * the window again at 0.
 */
#include "gui/scope/ScopeRenderers.h"

#include "config/support/DebugLog.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/trigger/SignalHandle.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

constexpr std::int32_t kUnknownScopeId = 164;
// Below this many points in the window the roll display draws every point.
constexpr double kLowVolumePoints = 9500.0;

// Level 5 drops one row in this many: one in n for n signals, one in two for a single signal.
std::uint64_t DropCycle(std::size_t signals)
{
    // The floor of two keeps a single signal from losing every row, since row % 1 is 0 for any
    // row.
    return std::max<std::uint64_t>(signals, 2);
}

constexpr double kRollDivisions = 24.0;
constexpr double kRowsInWindow = 10000.0;

// The number of ids is also the number of values a record must hold; a record with more or fewer
// stops the render.
std::vector<std::int32_t> CollectedIds(daq::IDataAcquisition& engine)
{
    std::vector<std::int32_t> ids;
    for (const daq::SignalPtr& signal : engine.GetSelectedSignals())
        ids.push_back(signal->GetId());
    return ids;
}

// Why a render stops: the whole batch is left, without a refresh.
struct RenderStopped {};

// Adds the values of one record at x; a value without a series ends the record.
void AddRecord(ScopeChart& chart, const daq::DataRecord& record, std::size_t collected, double x)
{
    // A record of another size was taken with a different selection, so its values cannot be
    // matched to the present series.
    if (record.signals.size() != collected)
        throw RenderStopped{};
    for (const daq::SignalPtr& value : record.signals) {
        if (daq::ToClassicSignalNumber(value->GetId()) == kUnknownScopeId)
            throw RenderStopped{};
        int index = -1;
        // The values already added for this record stay in their series, and the caller goes on
        // with the next record.
        if (!chart.findSeries(value->GetId(), index))
            return;
        chart.addPoint(index, x, ChartY(value->GetId(), value->GetValue()));
    }
}

// Names a level for the debug log only; anything but 5, 9 and 10 reads as "0".
const char* LevelName(int level)
{
    switch (level) {
        case 5: return "HIGH_VOL_NUM_CHANNELS1";
        case 9: return "HIGH_VOL_NUM_CHANNELS2";
        case 10: return "HIGH_VOL_NUM_CHANNELS3";
        default: return "0";
    }
}

}  // namespace

double ChartY(std::int32_t engineSignalId, double value)
{
    // Throws for a signal without a channel record, and scaleRow throws for a step outside the
    // table; the renderers catch both and give up the batch.
    const ScopeSettings::ChannelRecord& channel =
        ScopeSettings::Instance().channelRecord(daq::ToClassicSignalNumber(engineSignalId));
    const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
    // With factor 0.001, number 500 and offset 100, a value of 0.25 becomes 2 * (0.25 + 0.1) / 0.5
    // = 1.4. The offset counts in units of the factor, not in divisions.
    return 2.0 * (value + scale.factor * channel.offset) / (scale.factor * scale.number);
}

double ChannelValue(std::int32_t engineSignalId, double chartY)
{
    const ScopeSettings::ChannelRecord& channel =
        ScopeSettings::Instance().channelRecord(daq::ToClassicSignalNumber(engineSignalId));
    const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
    // Inverse of ChartY, so the two formulas must change together: 1.4 with factor 0.001, number
    // 500 and offset 100 gives 0.35 - 0.1 = 0.25.
    return chartY * scale.factor * scale.number / 2.0 - scale.factor * channel.offset;
}

std::optional<std::uint64_t> ResidentMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            try {
                // Six characters are the length of "VmRSS:". stoull skips the blanks that follow
                // and stops before the unit, so "200000 kB" gives 204800000 bytes.
                return static_cast<std::uint64_t>(std::stoull(line.substr(6))) * 1024u;  // kB
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    // Reached when the file cannot be opened or has no such line, as on a system without /proc.
    return std::nullopt;
}

// --- Single

void SingleModeScopeRenderer::render(const ScopeBatch& batch)
{
    ScopeChart* chart = host_.scopeChart();
    daq::IDataAcquisition* engine = host_.engine();
    // Once a capture is drawn, further batches are ignored until reset puts drawn_ back to 0.
    if (drawn_ == 1 || !chart || !engine)
        return;
    // The later files of the capture go on from the first one's end.
    const auto first = std::find_if(batch.begin(), batch.end(), [](const daq::DataFilePtr& block) {
        return block && block->RecordsBegin() != block->RecordsEnd() && block->RecordsBegin()->time == 0.0;
    });
    if (first == batch.end())
        return;
    const daq::IDataFile& block = **first;
    std::uint32_t start = 0;
    double lastX = 0.0;
    const double division = ScopeSettings::Instance().divisionMs();
    try {
        std::lock_guard lock(chart->dataLock());
        const std::size_t collected = CollectedIds(*engine).size();
        const double t0 = block.RecordsBegin()->time * 1000.0;
        const double tN = (block.RecordsEnd() - 1)->time * 1000.0;
        // Below 1 ms the truncated division would be 0 and the remainder a division by zero, so
        // the window then starts at 0.
        if (division >= 1.0) {
            const auto span = static_cast<std::uint32_t>(std::trunc(tN - t0));
            // Half of what the capture exceeds whole divisions by goes in front of it. A span of
            // 105 ms at 10 ms per division leaves 5, halved to 2. The unsigned start wraps below
            // zero, and the cast to int32_t further down turns it back into -2.
            start -= (span % static_cast<std::uint32_t>(std::trunc(division))) >> 1;
        }
        for (auto record = block.RecordsBegin(); record != block.RecordsEnd(); ++record) {
            lastX = record->time * 1000.0;
            AddRecord(*chart, *record, collected, lastX);
        }
    } catch (const RenderStopped&) {
        // RenderStopped does not derive from std::exception, so it needs a handler of its own.
        return;
    } catch (const std::exception&) {
        return;
    }
    // Counted only after the whole block went in, so a stopped drawing leaves the renderer open
    // for a later batch.
    ++drawn_;
    const double signedStart = static_cast<double>(static_cast<std::int32_t>(start));
    auto centre = static_cast<std::int64_t>(std::trunc((std::abs(signedStart) + lastX) * 0.5 + 0.5));
    // Moves the centre down to a whole division: with a start of -2 and a last x of 105 it is
    // first 54, then 50 at 10 ms per division.
    if (division >= 1.0)
        centre -= centre % static_cast<std::int64_t>(std::trunc(division));
    chart->setTimeAxis(signedStart, lastX, division, static_cast<int>(centre));
    // The data lock ended with the try block, so the redraw runs without it.
    host_.refreshDisplay();
}

void SingleModeScopeRenderer::reset()
{
    host_.clearTraces(false);
    drawn_ = 0;
}

// --- Normal and auto

double AutoModeScopeRenderer::centreWindow(double a, double b, double division, std::size_t signals, double& shift)
{
    shift = 0.0;
    const double middle = (a + b) * 0.5;
    if (division >= 1.0 && signals == 2) {
        // Rounds the sum of both ends to divisions and halves it, which gives the division near
        // the middle. For 0 to 58 ms at 10 ms, 6.3 becomes 6, then 3, so the centre is 30; the
        // middle is 29 and shift is 1.
        const auto k = static_cast<std::int64_t>(std::trunc((a + b) / division + 0.5)) >> 1;
        const double centre = std::trunc(static_cast<double>(k) * division);
        shift = centre - middle;
        return centre;
    }
    // In the other cases the centre is the middle rounded to a whole millisecond and shift stays
    // 0.
    return std::trunc(middle + 0.5);
}

void AutoModeScopeRenderer::render(const ScopeBatch& batch)
{
    ScopeChart* chart = host_.scopeChart();
    daq::IDataAcquisition* engine = host_.engine();
    if (batch.empty() || !chart || !engine)
        return;
    // Only the first block of the batch is drawn; later ones are passed over.
    const daq::IDataFile& block = *batch.front();
    if (block.RecordsBegin() == block.RecordsEnd())
        return;
    try {
        std::lock_guard lock(chart->dataLock());
        const std::vector<std::int32_t> ids = CollectedIds(*engine);
        const double t0 = block.RecordsBegin()->time * 1000.0;
        // Normal mode draws a capture only from its trigger on.
        if (mode_ == 2 && block.RecordsBegin()->time != 0.0)
            return;
        // The returns above come before this loop, so a block turned down there leaves the
        // previous capture on the chart.
        for (std::int32_t id : ids) {
            int index = -1;
            SignalSeries* series = chart->findSeries(id, index);
            if (!series)
                break;
            series->setVisible(true);
            series->data()->clear();
        }
        const double tN = (block.RecordsEnd() - 1)->time * 1000.0;
        const double division = ScopeSettings::Instance().divisionMs();
        const double centre = centreWindow(t0, tN, division, ids.size(), shift_);
        chart->setTimeAxis(t0, tN, division, static_cast<int>(centre));
        const double offset = t0 + shift_;
        for (auto record = block.RecordsBegin(); record != block.RecordsEnd(); ++record)
            AddRecord(*chart, *record, ids.size(), record->time * 1000.0 + offset);
    } catch (const RenderStopped&) {
        return;
    } catch (const std::exception&) {
        return;
    }
    host_.refreshDisplay();
}

void AutoModeScopeRenderer::reset()
{
    daq::IDataAcquisition* engine = host_.engine();
    // Auto mode keeps its last trace through a reset while signals are selected; normal mode
    // clears it in any case.
    if (mode_ == 2 || (engine && engine->GetSelectedSignals().empty()))
        host_.clearTraces(false);
}

// --- Roll

RollModeScopeRenderer::RollModeScopeRenderer(IScopeRendererHost& host, MemoryProbe probe)
    : host_(host), probe_(std::move(probe))
{
    // Uses the host at once, so its engine() and scopeChart() must already be callable when the
    // renderer is constructed.
    restartWindow();
}

// Defined here because the header only declares SignalHandle, and unique_ptr needs the complete
// type to delete it.
RollModeScopeRenderer::~RollModeScopeRenderer() = default;

// More signals or a longer division put more points in view and so lead to a higher level. Four
// signals at 0.5 s per division give 5, at 1 s they give 9, and nine signals give 10 at any
// division.
ThinningLevel RollModeScopeRenderer::chooseLevel(double secondsPerDivision, std::size_t signals, bool lowVolume)
{
    ThinningLevel chosen;
    if (lowVolume)
        chosen.level = 0;
    else if (signals <= 4)
        chosen.level = secondsPerDivision < 1.0 ? 5 : 9;
    else if (signals <= 6)
        chosen.level = secondsPerDivision < 1.0 ? 9 : 10;
    else if (signals <= 8)
        chosen.level = secondsPerDivision < 0.5 ? 9 : 10;
    else
        chosen.level = 10;
    // Spreads about 10000 points over the 24 divisions and all signals. Ten signals at 2 s per
    // division have 48000 ms for 1000 rows each, so a row is kept every 48 ms.
    if (chosen.level == 10 && signals > 0)
        chosen.rowStep = secondsPerDivision * 1000.0 * kRollDivisions / (kRowsInWindow / static_cast<double>(signals));
    return chosen;
}

void RollModeScopeRenderer::setLevel(const ThinningLevel& chosen)
{
    level_ = chosen.level;
    rowStep_ = chosen.rowStep;
}

void RollModeScopeRenderer::restartWindow()
{
    // render compares these stored values with the current settings to notice a change, so they
    // are taken anew at each restart.
    division_ = ScopeSettings::Instance().divisionMs();
    rateFactor_ = ScopeSettings::Instance().rateFactor();
    // Without an engine the handles stay as they were, and render compares only those that exist.
    if (daq::IDataAcquisition* engine = host_.engine()) {
        trigger1_ = std::make_unique<daq::SignalHandle>(engine->GetTrigger1());
        trigger2_ = std::make_unique<daq::SignalHandle>(engine->GetTrigger2());
    }
    ScopeChart* chart = host_.scopeChart();
    if (!chart)
        return;
    const double width = kRollDivisions * division_;
    chart->setTimeAxis(0.0, width, division_, static_cast<int>(std::trunc(width * 0.5 + 0.5)));
    for (int i = 0; i < chart->seriesCount(); ++i)
        if (auto* series = qobject_cast<SignalSeries*>(chart->seriesAt(i)))
            series->resetBaseCount();
}

void RollModeScopeRenderer::reset()
{
    // Takes no lock itself; render and scroll call it with the chart's data lock already held. The
    // thinning level is left alone, so a level raised for memory outlasts the restart.
    timeOffset_ = 0.0;
    host_.clearTraces(false);
    restartWindow();
    lastKept_ = 0.0;
}

// Whole rows, the same for every signal: an export of the drawing has one row per time, every
// signal in it.
bool RollModeScopeRenderer::dropRow(int level, std::size_t n, std::uint64_t row)
{
    // With four signals rows 0, 4 and 8 go and the three rows between them stay. pointsToRemove
    // relies on the same share.
    if (level == 5)
        return row % DropCycle(n) == 0;
    if (level == 9)
        return row % 2 == 1;
    return false;
}

bool RollModeScopeRenderer::keepRow(double t)
{
    // A lastKept_ of 0 lets the next row through whatever its time. With a step of 48, a row kept
    // at 10 ms is followed by the first one at 58 ms or later.
    if (lastKept_ == 0.0 || t - lastKept_ >= rowStep_) {
        ++rowsKept_;
        lastKept_ = t;
        return true;
    }
    return false;
}

std::uint32_t RollModeScopeRenderer::pointsToRemove(std::uint32_t k)
{
    switch (level_) {
        case 5: {
            const double cycle = static_cast<double>(DropCycle(signals_));
            // Of k samples this many were drawn at level 5: for 1000 samples and four signals,
            // 1000 / 4 * 3 = 750.
            return static_cast<std::uint32_t>(std::trunc(k / cycle * (cycle - 1) + 0.5));
        }
        case 9: return static_cast<std::uint32_t>(std::trunc(k * 0.5 + 0.5));
        case 10: {
            const std::uint32_t kept = rowsKept_;
            // Reading the count also empties it, so a second call returns only rows kept since the
            // first.
            rowsKept_ = 0;
            return kept;
        }
        default: return 0;
    }
}

bool RollModeScopeRenderer::memoryPressure()
{
    // The first call reads, then the eleventh and so on, which keeps the probe's file access rare.
    // The calls between report no pressure, even when the last reading was high.
    const bool reading = calls_++ % 10 == 0;
    if (!reading)
        return false;
    // A missing probe or a failed reading leaves the older value in memory_, and that value
    // decides.
    if (const std::optional<std::uint64_t> used = probe_ ? probe_() : std::nullopt)
        memory_ = *used;
    return memory_ > kActBytes;
}

bool RollModeScopeRenderer::readjustHighVolLevel()
{
    using motion::drive::config::debugLog;
    bool raised = true;
    switch (level_) {
        case 0:
            // Climbs as far as the reading asks in one go: from level 0, 700 MB leads to 9 and 1.1
            // GB to 10, anything up to 600 MB to 5.
            level_ = memory_ > kStep2Bytes ? 10 : memory_ > kStep1Bytes ? 9 : 5;
            debugLog(std::string("Increase High Vol Data Level to ") + LevelName(level_) + ":\n");
            break;
        case 5:
            // From level 5 the lower step is enough for the top level, so 700 MB gives 10 here,
            // not 9.
            level_ = memory_ > kStep1Bytes ? 10 : 9;
            debugLog(std::string("Increase High Vol Data Level to ") + LevelName(level_) + ":\n");
            break;
        case 9:
            level_ = 10;
            debugLog("Increase High Vol Data Level to HIGH_VOL_NUM_CHANNELS3:\n");
            break;
        default:
            level_ = 10;
            debugLog("readjustHighVolLevel() Highest level HIGH_VOL_NUM_CHANNELS3.\n");
            // No level is left to raise, so further high readings are counted instead, and render
            // gives up a batch once three have gathered.
            if (memory_ > kStep1Bytes)
                ++skip_;
            // Tells scroll to move the window on as usual instead of restarting it.
            raised = false;
            break;
    }
    debugLog("readjustHighVolLevel()  Memory in use = " + std::to_string(memory_) + ".\n");
    if (raised && level_ == 10) {
        const ScopeSettings& settings = ScopeSettings::Instance();
        rowStep_ = chooseLevel(settings.timeDivision.count * settings.timeDivision.unit, signals_, false).rowStep;
    }
    return raised;
}

bool RollModeScopeRenderer::throttleRefresh(std::int64_t points)
{
    // A running countdown is not set again. It makes render redraw on every second batch up to
    // 19999 points in view and on every third from 20000 on.
    if (points > kLowVolumePoints && countdown_ < 0)
        countdown_ = points < 20000 ? 1 : 2;
    return !lowVolume_;
}

bool RollModeScopeRenderer::scroll(std::uint32_t samples, std::uint64_t rows, std::uint64_t samplesSoFar)
{
    ScopeChart& chart = *host_.scopeChart();
    const double width = chart.timeRangeWidth();
    // memoryPressure has to come first, since it refreshes the memory_ that readjustHighVolLevel
    // and the test below read. A raised level clears the traces, because points drawn at the old
    // density would not match the new one.
    if (memoryPressure() && readjustHighVolLevel()) {
        reset();
        return true;
    }
    // Shows the full window before its oldest points go. render still holds the data lock during
    // this redraw.
    if (level_ != 10 && memory_ < kStep1Bytes && width / rateFactor_ < 10000.0)
        host_.refreshDisplay();
    for (std::int32_t id : CollectedIds(*host_.engine())) {
        int index = -1;
        SignalSeries* series = chart.findSeries(id, index);
        if (!series)
            break;
        const auto count = static_cast<std::uint32_t>(series->dataCount());
        std::uint32_t remove = 0;
        if (lowVolume_)
            remove = std::min(count, samples);
        else
            remove = std::min(count, pointsToRemove(samples) - static_cast<std::uint32_t>(series->offsetFromBaseCount(
                                                                   static_cast<std::int32_t>(count))));
        if (remove > 0) {
            const double first = series->data()->at(static_cast<int>(remove) - 1)->key;
            // removeBefore keeps a point that lies exactly on the given key, so the key is moved
            // to the next double to take the last unwanted point along.
            series->data()->removeBefore(std::nextafter(first, first + 1.0));
        }
    }
    const QCPRange range = chart.plot()->xAxis->range();
    const double step = samples * rateFactor_;
    double lower = range.lower + step;
    double upper = range.upper + step;
    // Only lower then moves by the full step, so the window gets narrower. The test on
    // samplesSoFar keeps the ratio from dividing by zero.
    if (std::trunc(width / rateFactor_ * static_cast<double>(signals_)) >= 12000 && samplesSoFar > 0 &&
        static_cast<double>(rows) / static_cast<double>(samplesSoFar) > 0.5 && level_ == 5)
        upper -= static_cast<double>(rows) * rateFactor_;
    chart.setTimeAxis(lower, upper, division_, static_cast<int>(std::trunc((upper + lower) * 0.5 + 0.5)));
    return false;
}

void RollModeScopeRenderer::render(const ScopeBatch& batch)
{
    ScopeChart* chart = host_.scopeChart();
    daq::IDataAcquisition* engine = host_.engine();
    if (!chart || !engine)
        return;
    // Three high readings at the top level cost one whole batch, after which the count starts
    // again.
    if (skip_ >= 3) {
        skip_ = 0;
        return;
    }
    rowsKept_ = 0;
    std::size_t points = 0;
    try {
        std::unique_lock lock(chart->dataLock());
        const std::vector<std::int32_t> ids = CollectedIds(*engine);
        const std::size_t previous = signals_;
        signals_ = ids.size();
        const double division = ScopeSettings::Instance().divisionMs();
        const double rate = ScopeSettings::Instance().rateFactor();
        bool restarted = false;
        if (division != division_ || rate != rateFactor_) {
            reset();
            restarted = true;
        } else if ((trigger1_ && !(*trigger1_ == engine->GetTrigger1())) ||
                   (trigger2_ && !(*trigger2_ == engine->GetTrigger2()))) {
            // A changed trigger restarts the window just as a changed division or rate does.
            reset();
            restarted = true;
        }
        // Comes after the possible reset, which renews both the axis and rateFactor_. A width of
        // 240 ms at 0.05 ms per sample is 4800 points a signal: one signal is low volume, two with
        // 9600 are not.
        lowVolume_ = chart->timeRangeWidth() / rateFactor_ * static_cast<double>(signals_) < kLowVolumePoints;
        if (signals_ != previous || restarted) {
            const ScopeSettings& settings = ScopeSettings::Instance();
            // The level is chosen only on such a change, so one raised for memory stays until the
            // signals, division, rate or triggers change.
            setLevel(chooseLevel(settings.timeDivision.count * settings.timeDivision.unit, signals_, lowVolume_));
        }
        std::uint64_t row = 0;
        std::uint64_t samples = 0;
        for (const daq::DataFilePtr& block : batch) {
            // Added before the block is drawn, so the total handed to scroll includes the current
            // block.
            samples += static_cast<std::uint64_t>(block->GetRecordCount());
            for (auto record = block->RecordsBegin(); record != block->RecordsEnd(); ++record) {
                if (level_ == 10 && !keepRow(record->time * 1000.0))
                    continue;
                if (record->signals.size() != signals_)
                    throw RenderStopped{};
                for (std::size_t j = 0; j < record->signals.size(); ++j) {
                    if (!lowVolume_ && level_ < 10 && dropRow(level_, signals_, row))
                        continue;
                    const daq::ISignal& value = *record->signals[j];
                    if (daq::ToClassicSignalNumber(value.GetId()) == kUnknownScopeId)
                        throw RenderStopped{};
                    int index = -1;
                    if (!chart->findSeries(value.GetId(), index))
                        break;
                    const double y = ChartY(value.GetId(), value.GetValue());
                    const double x = static_cast<double>(row) * rateFactor_ + timeOffset_;
                    if (x > chart->plot()->xAxis->range().upper &&
                        scroll(static_cast<std::uint32_t>(block->GetRecordCount()), row, samples)) {
                        // scroll has cleared the traces and set timeOffset_ to 0, so the row count
                        // must start again too; the point at hand is left out.
                        row = 0;
                        continue;
                    }
                    chart->addPoint(index, x, y);
                    ++points;
                }
                // Rows thinned by dropRow are counted as well, so the points after them keep their
                // place in time.
                ++row;
            }
        }
        // row runs on through all blocks of the batch, so the offset moves once, at the end, by
        // the samples of them all.
        timeOffset_ += static_cast<double>(samples) * rateFactor_;
    } catch (const RenderStopped&) {
        return;
    } catch (const std::exception&) {
        return;
    }
    const auto inView =
        static_cast<std::int64_t>(std::trunc(static_cast<double>(signals_) * chart->timeRangeWidth() / rateFactor_));
    if (!throttleRefresh(inView)) {
        host_.refreshDisplay();
    } else if (countdown_ > 0) {
        // A batch passed over here has its points in the series already; they appear with the next
        // redraw.
        --countdown_;
    } else {
        countdown_ = -1;
        host_.refreshDisplay();
    }
}

}  // namespace jov::setup::qor
