#pragma once

#include "gui/scope/OfflineScopeRenderer.h"

#include <QColor>

#include <cstdint>
#include <vector>

namespace jov::setup::qor {
class ILegacyScopeHost;
}

namespace jov::setup::qor::LegacyScope {

// The colour of a classic plot channel: eight colours, then again from the first.
QColor ChannelColour(int index);

// A copy of the drive's trace taken when its data arrived: the mode, the signal numbers, and the
// samples with one value per signal for each sample time.
struct TraceCopy {
    std::int32_t mode = 0;
    std::vector<std::int32_t> signals;
    std::vector<double> samples;
};

// The plot's Y of a value of a signal: 2 (v + factor offset) / (factor number) by the signal's
// channel record; false for a signal the scope keeps no channel for.
bool PlotY(std::int32_t signalNumber, double value, double& y);
// The value PlotY put at that Y; 0 for a signal without a channel record.
double PlotValue(std::int32_t signalNumber, double y);
// The x of a plot in ms: a division is 10 of its units.
inline double PlotTimeMs(double x, double divisionMs)
{
    return x / 10.0 * divisionMs;
}

// What both classic renderers share: the view they draw for and whether the plot's channels are
// ready. All run on the user-interface thread.
class BaseLegacyScopeRenderer : public ImportScopeData::IOfflineScopeRenderer {
public:
    explicit BaseLegacyScopeRenderer(ILegacyScopeHost* view) : view_(view) {}
    bool isValid() const override { return channelsReady_; }
    // Clears the plot's points.
    void clear();

protected:
    ILegacyScopeHost* view_;
    bool channelsReady_ = false;
};

// Draws the drive's trace live each time its data arrive and hands every plotted value to the
// running capture. In Roll mode the points stay and x runs on from trace to trace; in the other
// modes each trace is drawn from x = 0 again.
class LegacyScopeRenderer : public BaseLegacyScopeRenderer {
public:
    explicit LegacyScopeRenderer(ILegacyScopeHost* view) : BaseLegacyScopeRenderer(view) { channelsReady_ = true; }
    void render(ImportScopeData::IDataFileReader::PagePtr /*page*/) override {}
    void setTimePerDivision(double /*ms*/) override {}
    std::int32_t playbackPeriod() const override { return 0; }
    // Null: the channels are not ready.
    void draw(const TraceCopy* trace);

private:
    double timeOffset_ = 0.0;
};

// Draws pages of a classic capture file, by record id along x.
class OfflineLegacyScopeRenderer : public BaseLegacyScopeRenderer {
public:
    OfflineLegacyScopeRenderer(ILegacyScopeHost* view, std::vector<ImportScopeData::SignalInfo> signals,
                               double timePerDivision, bool usesMillisecondTimes);
    ~OfflineLegacyScopeRenderer() override;
    void render(ImportScopeData::IDataFileReader::PagePtr page) override;
    void setTimePerDivision(double ms) override { timePerDivision_ = ms; }
    std::int32_t playbackPeriod() const override { return 600; }
    void draw(const ImportScopeData::IDataFileReader::Page& page);

private:
    std::vector<ImportScopeData::SignalInfo> signals_;
    bool usesMillisecondTimes_;
    double timePerDivision_;
};

}  // namespace jov::setup::qor::LegacyScope
