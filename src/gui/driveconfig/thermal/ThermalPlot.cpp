/*
 * Draws motor current against temperature as one curve for rising and one for falling temperature,
 * and lets the user drag the three temperatures that shape them. Draw stores the temperatures,
 * fits the x axis around them, then rebuilds the points and the labels, so hit tests and hover
 * tips work on what was drawn last. Mouse events on the plot widget pass through the event filter,
 * which turns a pixel into a temperature, picks a marker and hands each move to DragMarker. That
 * method clamps the value against the bounds set by the owner, redraws and then signals the new
 * value.
 */
#include "gui/driveconfig/thermal/ThermalPlot.h"

#include "gui/charts/QCustomPlot.h"

#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

// On the y axis scale, so the labels sit at the height of 11 % current.
constexpr double kLabelHeight = 11.0;
constexpr double kUnchanged = 0.01;
// The re-enable temperature stays a tenth below the cutoff (the drive's hysteresis of at least 0.1).
constexpr double kReEnableRatio = 0.9;
// Smallest distance in display units between Tl and Tc, kept from both sides: it caps a dragged Tl
// and is the floor for a dragged Tc.
constexpr double kLimitingGap = 0.1;
const QColor kIncreasingColour(Qt::red);
const QColor kDecreasingColour(0x46, 0x82, 0xB4);
const QColor kMarkerFill(0x87, 0xCE, 0xFA);
// Series keys: the chart shows no drive signal.
constexpr int kIncreasingSeries = 1;
constexpr int kDecreasingSeries = 2;

}  // namespace

ThermalPlot::ThermalPlot(QWidget* parent) : BaseQORChart(parent)
{
    // Mouse events reach the plot widget rather than this one, so dragging depends on this filter.
    plot()->installEventFilter(this);
}

void ThermalPlot::setupChart()
{
    // Draw calls this each time; a title that already exists marks the chart as built and prevents
    // second series and a second line.
    if (title_ != nullptr)
        return;
    initChart();
    QCustomPlot* chart = plot();
    // The new row pushes the existing content down and leaves cell (0, 0) free for the title.
    chart->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(chart, tr("Thermal Regulation"),
                                QFont(font().family(), font().pointSize() + 1, QFont::Bold));
    chart->plotLayout()->addElement(0, 0, title_);
    chart->setBackground(QColor(0xF5, 0xF5, 0xF5));
    chart->yAxis->setLabel(tr("% Current Output"));
    chart->xAxis->setLabel(tr("Temperature"));
    chart->xAxis->grid()->setVisible(false);
    chart->yAxis->grid()->setVisible(false);
    // A little room beyond 0 and 100 keeps the flat parts of the curves off the frame.
    setFixedRange(chart->yAxis, -1.0, 104.0);
    increasing_ = addSignalSeries(tr("Temperature Increasing"), kIncreasingSeries, kIncreasingColour);
    decreasing_ = addSignalSeries(tr("Temperature Decreasing"), kDecreasingSeries, kDecreasingColour);
    limitLine_ = new QCPItemLine(chart);
    limitLine_->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
}

void ThermalPlot::Draw(double limiting, double cutoff, double reEnable, bool skipWhenUnchanged)
{
    setupChart();
    // Without drawn_, a first call with values near zero would match the initial members and leave
    // the chart empty.
    if (skipWhenUnchanged && drawn_ && std::fabs(limiting - limiting_) < kUnchanged &&
        std::fabs(cutoff - cutoff_) < kUnchanged && std::fabs(reEnable - reEnable_) < kUnchanged)
        return;
    limiting_ = limiting;
    cutoff_ = cutoff;
    reEnable_ = reEnable;
    drawn_ = true;
    const double lowest = std::min(limiting, reEnable);
    // Tl 100, Tr 90 and Tc 120 give a lowest of 90, so the axis runs from 90 - 20 = 70 to 120 + 50
    // / 10 = 125. From 200 up the left margin is a tenth of the lowest value, and the axis never
    // starts below zero.
    const double minimum = std::max(0.0, lowest - (lowest < 200.0 ? 20.0 : lowest / 10.0));
    const double maximum = cutoff + (cutoff - minimum) / 10.0;
    setFixedRange(plot()->xAxis, minimum, maximum);
    // The share of the current at a temperature between Tl and Tc.
    const double span = cutoff - limiting;
    // With Tl 100 and Tc 120, a Tr of 105 gives 100 - 100 * 5 / 20 = 75 %. A Tr below Tl gives
    // more than 100, which is cut to 100 where the point is added. Equal Tl and Tc would divide by
    // zero and take 100 instead.
    const double share = span != 0.0 ? 100.0 - 100.0 * (reEnable - limiting) / span : 100.0;
    clearAllSeries();
    addPoint(increasing_, cutoff, 0.0);
    addPoint(increasing_, limiting, 100.0);
    addPoint(increasing_, minimum, 100.0);
    addPoint(decreasing_, reEnable, std::min(share, 100.0));
    addPoint(decreasing_, reEnable, 0.0);
    addPoint(decreasing_, cutoff, 0.0);
    limitLine_->start->setCoords(limiting, 0.0);
    limitLine_->end->setCoords(limiting, 100.0);
    // Must follow setFixedRange, because AddLabel aligns each label by the current axis range.
    DrawLabels();
    setDirty();
}

void ThermalPlot::AddLabel(const QString& text, double x, const QString& tipTitle, const QString& tip)
{
    auto* item = new QCPItemText(plot());
    item->setText(text);
    item->position->setCoords(x, kLabelHeight);
    // A label at an end of the temperature axis stands inside the chart, beside its marker.
    const QCPRange range = plot()->xAxis->range();
    constexpr double kEndShare = 0.05;
    // On an axis from 0 to 33 the end zone is 1.65 wide, so a label at 1 starts at its marker
    // instead of being centred on it and cut off at the edge.
    if (x - range.lower < range.size() * kEndShare)
        item->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    else if (range.upper - x < range.size() * kEndShare)
        item->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setColor(kDecreasingColour);
    QColor fill = kMarkerFill;
    fill.setAlphaF(0.4);
    item->setBrush(QBrush(fill));
    item->setPadding(QMargins(3, 1, 3, 1));
    labelItems_.push_back(item);
    labels_.push_back({text, x, tipTitle, tip});
}

void ThermalPlot::DrawLabels()
{
    // removeItem deletes the item, so the stored pointers are dropped right after the loop.
    for (QCPItemText* item : labelItems_)
        plot()->removeItem(item);
    labelItems_.clear();
    labels_.clear();
    // Markers that would overlap share one label.
    if (std::fabs(limiting_ - reEnable_) > 0.9) {
        AddLabel(QStringLiteral("Tl"), limiting_, tr("T Limit"),
                 tr("Temperature at which current to the motor start to be limited"));
        AddLabel(QStringLiteral("Tr"), reEnable_, tr("T Re-enable"),
                 tr("Temperature at which current to the motor will be re-enabled"));
    } else {
        // The names follow the temperatures from left to right: Tl 100 and Tr 99.5 give "Tr Tl",
        // placed at 99.5.
        AddLabel(limiting_ > reEnable_ ? QStringLiteral("Tr Tl") : QStringLiteral("Tl Tr"),
                 std::min(limiting_, reEnable_), tr("Temp Limits"),
                 tr("Tr-Temperature at which current to the motor start to be re-enabled\nTl-Temperature at which "
                    "current to the motor start to be limited"));
    }
    AddLabel(QStringLiteral("Tc"), cutoff_, tr("T Cutoff"),
             tr("The cut off temperature at which current to the motor is zero,"));
}

// Widens with the shown range so that a marker stays easy to hit: an axis from 70 to 125 gives
// 0.2, one from 0 to 660 gives 2.5, and the cases between give 1.
double ThermalPlot::Tolerance() const
{
    const QCPRange range = plot()->xAxis->range();
    const double span = range.upper - range.lower;
    if (span < 100.0 && range.upper < 300.0)
        return 0.2;
    if (span >= 500.0 && range.upper >= 500.0)
        return 2.5;
    return 1.0;
}

ThermalPlot::Marker ThermalPlot::MarkerAt(double temperature) const
{
    const double tolerance = Tolerance();
    // The order decides between overlapping markers: Tl wins over Tr, and Tr over Tc.
    if (std::fabs(temperature - limiting_) <= tolerance)
        return Limiting;
    if (std::fabs(temperature - reEnable_) <= tolerance)
        return ReEnable;
    if (std::fabs(temperature - cutoff_) <= tolerance)
        return Cutoff;
    return None;
}

bool ThermalPlot::DragMarker(Marker marker, double temperature)
{
    // Taken before Draw changes the axis range, so one move is judged by one tolerance.
    const double tolerance = Tolerance();
    if (marker == None)
        return false;
    // The board's limits: the drawn curve must lie within them before a marker moves.
    double boardLimit = 0.0;
    bool checked = bounds_.boardLimits;
    switch (marker) {
        case Limiting: boardLimit = bounds_.boardStartLimiting; break;
        case ReEnable: boardLimit = bounds_.boardReEnable; break;
        default:
            boardLimit = bounds_.boardCutoff;
            // A positive board cutoff caps Tc even while boardLimits is off; zero means no cap.
            checked = boardLimit > 0.0;
            break;
    }
    if (checked && bounds_.boardLimits) {
        // Tests the drawn values, not the requested one. For Tc with a board cutoff of 100, a Tr
        // of 91 lies above 90 and refuses the drag before anything moves.
        const bool exceeded =
            (marker == Limiting && limiting_ >= boardLimit) || (marker == ReEnable && reEnable_ >= boardLimit) ||
            (marker == Cutoff && (reEnable_ > kReEnableRatio * boardLimit || boardLimit <= limiting_ + kUnchanged));
        if (exceeded) {
            Q_EMIT boardLimitsExceeded();
            return false;
        }
    }
    if (checked && temperature > boardLimit + tolerance)
        temperature = boardLimit;

    bool goesOn = true;
    switch (marker) {
        case Limiting: {
            // Measured from the cutoff in bounds_, which Draw does not update; the owner has to
            // renew it through SetBounds.
            const double highest = bounds_.active - kLimitingGap;
            if (temperature > highest) {
                temperature = highest;
                goesOn = false;
            }
            Draw(temperature, cutoff_, reEnable_);
            break;
        }
        case ReEnable: {
            const double highest = kReEnableRatio * bounds_.active;
            if (temperature > highest) {
                // A slight overshoot is clamped but keeps the drag alive. With a cutoff of 120 and
                // a tolerance of 0.2 the top is 108: 108.1 becomes 108 and goes on, 109 becomes
                // 108 and ends the drag.
                goesOn = temperature <= highest + tolerance;
                temperature = highest;
            }
            temperature = std::max(temperature, 0.0);
            Draw(limiting_, cutoff_, temperature);
            break;
        }
        default: {
            // Tc must stay above Tl and high enough that Tr is at most nine tenths of it: Tl 95
            // and a held Tr of 90 give max(95.1, 100) = 100.
            const double lowest = std::max(limiting_ + kLimitingGap, bounds_.inactive / kReEnableRatio);
            if (temperature < lowest) {
                goesOn = temperature >= lowest - tolerance;
                temperature = lowest;
            }
            Draw(limiting_, temperature, reEnable_);
            break;
        }
    }
    // Sent after Draw, so a slot that draws the same values again with skipWhenUnchanged returns
    // early.
    Q_EMIT markerMoved(marker, temperature);
    return goesOn;
}

bool ThermalPlot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != plot())
        return BaseQORChart::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const double x = plot()->xAxis->pixelToCoord(mouse->position().x());
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton || !drawn_)
            return false;
        dragged_ = MarkerAt(x);
        if (dragged_ == None)
            return false;
        // A marker moves, not the view.
        plot()->setCursor(Qt::PointingHandCursor);
        // Consuming the press keeps the plot from starting its own range drag.
        return true;
    }
    if (dragged_ == None) {
        // Over a marker its label tells what the marker means.
        if (type == QEvent::MouseMove) {
            const double tolerance = Tolerance();
            for (const Label& label : labels_)
                if (std::fabs(x - label.x) <= tolerance) {
                    QToolTip::showText(mouse->globalPosition().toPoint(),
                                       QStringLiteral("<b>%1</b><br>%2")
                                           .arg(label.tipTitle.toHtmlEscaped(), label.tip.toHtmlEscaped()),
                                       plot());
                    break;
                }
        }
        return false;
    }
    const bool goesOn = DragMarker(dragged_, x);
    // The release applies its own position first, then ends the drag. After a drag ended by a
    // clamp, later moves count as hovering until the next press.
    if (!goesOn || type == QEvent::MouseButtonRelease) {
        dragged_ = None;
        plot()->unsetCursor();
    }
    return true;
}

}  // namespace jov::setup::qor
