/*
 * Turns samples into points on the plot held by ScopePlotAccess: LegacyScopeRenderer draws live
 * traces, OfflineLegacyScopeRenderer the pages of a data file. Both scale values with PlotY and
 * space samples by StepOf; PlotValue reverses the scaling for the file's export. Each drawing pass
 * holds the access mutex and sits between beginUpdate and endUpdate, so it is drawn once.
 */
#include "gui/scope/LegacyScopeRenderers.h"

#include "gui/scope/ChannelsCsv.h"
#include "gui/scope/LegacyPlot.h"
#include "gui/scope/ScopePlotAccess.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/TraceLogger.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace jov::setup::qor::LegacyScope {

namespace {

constexpr std::int32_t kRoll = 3;

double StepOf(ILegacyScopeHost& view, double units)
{
    // A base below 1 counts as 1, which avoids a division by zero. 100 units over a base of 500
    // make a step of 0.2 in X.
    return units / std::max<std::int32_t>(view.locationBase(), 1);
}

}  // namespace

QColor ChannelColour(int index)
{
    static const QColor kColours[8] = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(255, 0, 0),
                                       QColor(0, 255, 0),     QColor(128, 0, 255), QColor(192, 192, 192),
                                       QColor(0, 0, 255),     QColor(255, 128, 0)};
    // The colours repeat from index 8 on. The remainder of a negative number is negative, hence
    // abs: -1 takes colour 1.
    return kColours[static_cast<std::size_t>(std::abs(index) % 8)];
}

bool PlotY(std::int32_t signalNumber, double value, double& y)
{
    if (!ScopeSettings::hasChannel(signalNumber))
        return false;
    const ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(signalNumber);
    const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
    // factor * number is the value of one division, which is 2 high in Y, and the offset counts in
    // units of factor. With factor 1, number 5 and offset 0, a value of 10 gives 2 * 10 / 5 = 4.
    // Without a channel record y stays untouched.
    y = 2.0 * (value + scale.factor * channel.offset) / (scale.factor * scale.number);
    return true;
}

double PlotValue(std::int32_t signalNumber, double y)
{
    if (!ScopeSettings::hasChannel(signalNumber))
        return 0.0;
    const ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(signalNumber);
    const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
    // PlotY solved for the value: with factor 1, number 5 and offset 0, y = 4 gives 4 * 5 / 2 =
    // 10. It uses the scale and offset at the time of the call, not those the point was drawn
    // with.
    return y * scale.factor * scale.number / 2.0 - scale.factor * channel.offset;
}

void BaseLegacyScopeRenderer::clear()
{
    if (LegacyPlot* plot = ScopePlotAccess::Instance().plot())
        plot->clearPlot();
}

void LegacyScopeRenderer::draw(const TraceCopy* trace)
{
    ScopePlotAccess& access = ScopePlotAccess::Instance();
    LegacyPlot* plot = access.plot();
    // A null trace only marks the channels as not ready; the points drawn stay.
    if (!trace) {
        channelsReady_ = false;
        return;
    }
    if (!view_ || !plot || trace->signals.empty())
        return;
    // The capture is ended and deleted under this lock: it is never fed after its deletion.
    std::lock_guard capture(view_->captureMutex());
    TraceLogger* logger = view_->captureLogger();
    const bool roll = trace->mode == kRoll;
    // Outside roll mode each trace replaces the one before, in the log as on the plot; in roll
    // mode both go on growing.
    if (logger && !roll)
        logger->restart();
    const double step = StepOf(*view_, 100.0);
    // Taken after the capture mutex; code that needs both must keep this order, or the two can
    // deadlock.
    std::lock_guard lock(access.mutex());
    plot->beginUpdate();
    const std::size_t m = trace->signals.size();
    // The samples are interleaved by signal: with m = 3, sample 2 of signal 1 is at 1 + 2 * 3 = 7.
    // An incomplete last set is dropped by the division.
    const std::size_t n = trace->samples.size() / m;
    for (std::size_t i = 0; i < m; ++i) {
        const int channel = static_cast<int>(i);
        if (channel >= plot->channelCount())
            break;
        if (!roll)
            plot->clearChannel(channel);
        const std::int32_t signal = trace->signals[i];
        // The value for 1.0 serves as the factor for the whole trace, so the conversion has to be
        // proportional, without an offset.
        const double factor = view_->signalValueForPlot(signal, 1.0);
        for (std::size_t j = 0; j < n; ++j) {
            const double value = factor * trace->samples[i + j * m];
            if (logger)
                logger->addSample(value, channel);
            double y = 0.0;
            if (PlotY(signal, value, y))
                plot->addChannelPoint(channel, static_cast<double>(j) * step + (roll ? timeOffset_ : 0.0), y);
        }
    }
    plot->endUpdate();
    // The next roll trace joins on where this one ended: 50 samples with a step of 0.2 move the
    // offset by 10.
    if (roll)
        timeOffset_ += static_cast<double>(n) * step;
}

OfflineLegacyScopeRenderer::OfflineLegacyScopeRenderer(ILegacyScopeHost* view,
                                                       std::vector<ImportScopeData::SignalInfo> signals,
                                                       double timePerDivision, bool usesMillisecondTimes)
    : BaseLegacyScopeRenderer(view), signals_(std::move(signals)), usesMillisecondTimes_(usesMillisecondTimes),
      timePerDivision_(timePerDivision)
{
    ScopePlotAccess& access = ScopePlotAccess::Instance();
    if (signals_.empty() || !access.plot())
        return;
    channelsReady_ = true;
    // The file's channels replace the live ones: page values go to channels 0, 1, ...
    access.removeAllChannels();
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        const int channel = access.addChannel();
        access.plot()->setChannelColour(channel, ChannelColour(channel));
        const std::int32_t id = signals_[i].id;
        // The id is captured by value, so this converter does not depend on the renderer's
        // lifetime.
        access.plot()->setChannelExport(
            channel, CsvHeader(QString::fromStdString(signals_[i].name), QString::fromStdString(signals_[i].unit)),
            [id](double y) { return PlotValue(id, y); });
    }
    // This one captures the renderer itself, so the destructor has to replace it before the object
    // goes.
    access.plot()->setExportTime([this](double x) { return PlotTimeMs(x, timePerDivision_); });
}

OfflineLegacyScopeRenderer::~OfflineLegacyScopeRenderer()
{
    // Back to the live time base, read afresh at each call.
    if (LegacyPlot* plot = ScopePlotAccess::Instance().plot())
        plot->setExportTime([](double x) { return PlotTimeMs(x, ScopeSettings::Instance().divisionMs()); });
    clear();
}

void OfflineLegacyScopeRenderer::render(ImportScopeData::IDataFileReader::PagePtr page)
{
    // A page replaces the one before; a null page leaves the plot empty.
    clear();
    if (page)
        draw(*page);
}

void OfflineLegacyScopeRenderer::draw(const ImportScopeData::IDataFileReader::Page& page)
{
    ScopePlotAccess& access = ScopePlotAccess::Instance();
    LegacyPlot* plot = access.plot();
    if (!view_ || !plot || page.empty() || signals_.empty())
        return;
    double perDivision = 10.0;
    std::int32_t firstId = 0;
    if (usesMillisecondTimes_ && page.size() > 1 && page[1].time != page[0].time) {
        firstId = page[0].recordId;
        // The spacing of the first two samples stands for the whole page, rounded to whole samples
        // per division: 10 / 0.3 = 33.3 gives 33. Without usable times it stays at 10, and the
        // record ids are not shifted to start at 0.
        perDivision = std::trunc(timePerDivision_ / (page[1].time - page[0].time) + 0.5);
    }
    // At least one sample per division, whatever the file's times.
    perDivision = std::max(perDivision, 1.0);
    // With 10 samples per division and a location base of 100 the step is 100 / 100 = 1, so ten
    // samples fill a division of 10 in X.
    const double step = StepOf(*view_, (100.0 / (perDivision * 10.0)) * 100.0);
    std::lock_guard lock(access.mutex());
    plot->beginUpdate();
    std::int32_t previous = 1;
    // The sum of the last ids of the parts before: ids 1, 2, 3, 1, 2 add 3 at the restart and,
    // with firstId 0, stand at 1 to 5 steps.
    std::int32_t offset = 0;
    for (const ImportScopeData::IDataFileReader::DataSample& sample : page) {
        // A sample whose value count does not match the signals ends the page; the points before
        // it stay, and endUpdate still runs.
        if (sample.values.size() != signals_.size())
            break;
        // The ids started again: this part of the page follows the one before.
        if (sample.recordId < previous)
            offset += previous;
        for (std::size_t j = 0; j < sample.values.size(); ++j) {
            const int channel = static_cast<int>(j);
            if (channel >= plot->channelCount())
                break;
            double y = 0.0;
            if (PlotY(signals_[j].id, sample.values[j], y))
                plot->addChannelPoint(channel, (sample.recordId - firstId + offset) * step, y);
            previous = sample.recordId;
        }
    }
    plot->endUpdate();
}

}  // namespace jov::setup::qor::LegacyScope
