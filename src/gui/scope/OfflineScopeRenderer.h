#pragma once

#include "gui/scope/DataFileReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace jov::setup::qor {
class IScopeRendererHost;
}

namespace jov::setup::qor::ImportScopeData {

// What the offline display pane needs of a renderer: draw a page of an imported file, take a time
// per division, and the period of the pane's fast forward.
class IOfflineScopeRenderer {
public:
    virtual ~IOfflineScopeRenderer() = default;
    // Takes the page and draws it.
    virtual void render(IDataFileReader::PagePtr page) = 0;
    virtual bool isValid() const = 0;
    virtual void setTimePerDivision(double ms) = 0;
    virtual std::int32_t playbackPeriod() const = 0;
};

// How a scope view makes the renderer of an imported file: its signals, the reader's time per
// division and whether its times are milliseconds of a slow trace.
using OfflineRendererFactory = std::function<std::unique_ptr<IOfflineScopeRenderer>(
    const std::vector<SignalInfo>& signals, double timePerDivision, bool usesMillisecondTimes)>;

}  // namespace jov::setup::qor::ImportScopeData

namespace jov::setup::qor::HiResScope {

// Draws pages of a high-resolution capture on the view's scope chart: one series per signal in the
// channel colours, a window of 24 divisions from the page's first sample (or the page's own span
// without a time per division). A process that already uses much memory draws every second
// sample. A signal the scope keeps no channel for is left out of the drawing.
class OfflineScopeRenderer : public ImportScopeData::IOfflineScopeRenderer {
public:
    // Above this resident size the renderer draws every second sample.
    static constexpr std::uint64_t kReducedBytes = 400'000'000;
    using MemoryProbe = std::function<std::uint64_t()>;

    OfflineScopeRenderer(IScopeRendererHost* host, std::vector<ImportScopeData::SignalInfo> signals,
                         double timePerDivision, const MemoryProbe& probe = {});

    void render(ImportScopeData::IDataFileReader::PagePtr page) override;
    bool isValid() const override { return valid_; }
    void setTimePerDivision(double ms) override { timePerDivision_ = ms; }
    std::int32_t playbackPeriod() const override { return 400; }
    bool reduced() const { return reduced_; }

private:
    IScopeRendererHost* host_;
    std::vector<ImportScopeData::SignalInfo> signals_;
    double timePerDivision_;
    bool valid_;
    bool reduced_ = false;
};

}  // namespace jov::setup::qor::HiResScope
