#pragma once

#include "gui/charts/BaseQORChart.h"

#include <QString>

#include <vector>

class QCPItemLine;
class QCPItemText;
class QCPTextElement;

namespace jov::setup::qor {

// The current-versus-temperature curve of the drive's thermal regulation: full current up to the
// start-limiting temperature Tl, falling to none at the cutoff Tc, and, on the way down, none
// until the re-enable temperature Tr. Its three markers can be dragged; a dragged marker is kept
// within what the regulation allows and told through markerMoved. Every temperature is in the
// user's display unit.
class ThermalPlot : public BaseQORChart {
    Q_OBJECT
public:
    enum Marker : int { None = 0, Limiting = 1, ReEnable = 2, Cutoff = 3 };

    // What a drag must respect (display units): the cutoff and re-enable temperatures the form
    // holds, and, where the board's own limits apply, those limits.
    struct Bounds {
        double active = 0.0;
        double inactive = 0.0;
        bool boardLimits = false;  // the board's limits bound every marker
        double boardStartLimiting = 0.0;
        double boardReEnable = 0.0;
        double boardCutoff = 0.0;
    };

    // One marker label as drawn.
    struct Label {
        QString text;
        double x = 0.0;
        QString tipTitle;
        QString tip;
    };

    explicit ThermalPlot(QWidget* parent = nullptr);

    // Title, axes and the two series; once.
    void setupChart();
    // Draws the curve; with `skipWhenUnchanged`, nothing happens while all three are within 0.01
    // of what is drawn.
    void Draw(double limiting, double cutoff, double reEnable, bool skipWhenUnchanged = false);
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }

    // The marker within the hit tolerance of a temperature; None for none.
    Marker MarkerAt(double temperature) const;
    // Moves a marker to the temperature as a drag does; false when the drag ends there (the value
    // was clamped, or the board's limits refuse it).
    bool DragMarker(Marker marker, double temperature);
    // The hit tolerance for the shown temperature range.
    double Tolerance() const;

    double limiting() const { return limiting_; }
    double cutoff() const { return cutoff_; }
    double reEnable() const { return reEnable_; }
    const std::vector<Label>& labels() const { return labels_; }

Q_SIGNALS:
    void markerMoved(int marker, double temperature);
    // The drawn limits exceed the board's: the form offers to take the board's limits.
    void boardLimitsExceeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawLabels();
    void AddLabel(const QString& text, double x, const QString& tipTitle, const QString& tip);

    Bounds bounds_;
    double limiting_ = 0.0;
    double cutoff_ = 0.0;
    double reEnable_ = 0.0;
    bool drawn_ = false;
    int increasing_ = -1;
    int decreasing_ = -1;
    QCPTextElement* title_ = nullptr;
    QCPItemLine* limitLine_ = nullptr;
    std::vector<QCPItemText*> labelItems_;
    std::vector<Label> labels_;
    Marker dragged_ = None;
};

}  // namespace jov::setup::qor
