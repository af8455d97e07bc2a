#pragma once

#include <cstdint>
#include <mutex>

namespace jov::setup::qor {

class LegacyPlot;
class TraceLogger;

// What the classic scope's renderers need of the classic scope view.
class ILegacyScopeHost {
public:
    virtual ~ILegacyScopeHost() = default;
    virtual LegacyPlot* legacyPlot() = 0;
    // The drive's samples per 100 plot units (at least 1).
    virtual std::int32_t locationBase() const = 0;
    // A raw trace value of a signal as the plot shows it (display units).
    virtual double signalValueForPlot(std::int32_t signalNumber, double value) = 0;
    // The running capture's logger, used only while captureMutex is held; null when none runs.
    virtual std::mutex& captureMutex() = 0;
    virtual TraceLogger* captureLogger() = 0;
};

// The one access point of the classic scope's plot: the view registers itself while it lives and
// the renderers reach the plot through it. Its mutex serialises a channel rebuild with a drawing
// (renderers hold it from the start to the end of a batch). Without a registered view every
// operation does nothing and hands out nothing.
class ScopePlotAccess {
public:
    static ScopePlotAccess& Instance();

    void setView(ILegacyScopeHost* view);
    // Forgets the view when it is the registered one (a view that goes).
    void clearView(ILegacyScopeHost* view);
    ILegacyScopeHost* view() const { return view_; }
    LegacyPlot* plot() const;
    std::mutex& mutex() { return mutex_; }

    // Under the mutex. -1 without a plot.
    int addChannel();
    void removeAllChannels();

private:
    ScopePlotAccess() = default;

    std::mutex mutex_;
    ILegacyScopeHost* view_ = nullptr;
};

}  // namespace jov::setup::qor
