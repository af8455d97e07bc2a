#pragma once

#include "gui/charts/QCustomPlot.h"

#include <cstdint>

namespace jov::setup::qor {

class BaseQORChart;

// A line series bound to a drive signal or to a curve role of a chart (the signal id).
class SignalSeries : public QCPGraph {
    Q_OBJECT
public:
    SignalSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour);

    int getSignalId() const { return signalId_; }
    void setSignalId(int id) { signalId_ = id; }
    // Latches the first non-zero count as the base; the base less the count, modulo 2^32.
    std::int32_t offsetFromBaseCount(std::int32_t count);
    // Forgets the base: the next count latched is the new one (a roll window restarted).
    void resetBaseCount() { baseCount_ = 0; }

private:
    int signalId_;
    std::int32_t baseCount_ = 0;
};

// Measured points, drawn as markers only.
class DataPointsSeries : public SignalSeries {
    Q_OBJECT
public:
    DataPointsSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour, double markerSize);
};

// A series for long recordings. It is no SignalSeries: findSeries never takes it.
class SignalLongSeries : public QCPGraph {
    Q_OBJECT
public:
    SignalLongSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour);

    int getSignalId() const { return signalId_; }
    void setSignalId(int id) { signalId_ = id; }

private:
    int signalId_;
};

}  // namespace jov::setup::qor
