/*
 * Draws two draggable vertical lines on a chart and a text box with the x positions, the
 * interpolated series values and their differences. The positions are kept in axis coordinates;
 * each change goes through update(), which moves the lines and fits the text. The plot's
 * beforeReplot signal calls the same update(), so new points show up without an explicit refresh.
 * The line and text items exist only while the cursors are shown, and update() relies on that. A
 * drag starts with a press near a line, suspends the plot's range drag and gives it back on
 * release.
 */
#include "gui/charts/ChartCursors.h"

#include "gui/charts/BaseQORChart.h"
#include "gui/charts/QCustomPlot.h"

#include <cmath>

namespace jov::setup::qor {

namespace {

// How near (pixels) to a cursor's line a press grabs it.
constexpr double kGrabDistance = 5.0;

const std::array<QColor, 2> kCursorColours{QColor(0x00, 0x60, 0xC0), QColor(0xC0, 0x60, 0x00)};

bool IsLog(const QCPAxis* axis)
{
    return axis->scaleType() == QCPAxis::stLogarithmic;
}

// The smallest the read-out is made to fit a narrow chart.
constexpr int kSmallestReadoutPoints = 6;

// Five significant digits: 1234.567 reads 1234.6, and 1234567 reads 1.2346e+06.
QString Number(double value)
{
    return QString::number(value, 'g', 5);
}

QString WithUnits(const QString& number, const QString& units)
{
    return units.isEmpty() ? number : number + QLatin1Char(' ') + units;
}

}  // namespace

ChartCursors::ChartCursors(BaseQORChart& chart) : QObject(&chart), chart_(chart)
{
    QCustomPlot* plot = chart_.plot();
    connect(plot, &QCustomPlot::mousePress, this, &ChartCursors::onPress);
    connect(plot, &QCustomPlot::mouseMove, this, &ChartCursors::onMove);
    // The handler calls update() and not refresh(): refresh() schedules a redraw, and each redraw
    // would then ask for the next.
    connect(plot, &QCustomPlot::mouseRelease, this, &ChartCursors::onRelease);
    // Points that come or go change the values at the cursors.
    connect(plot, &QCustomPlot::beforeReplot, this, [this] {
        if (shown_)
            update();
    });
}

ChartCursors::~ChartCursors() = default;

void ChartCursors::show(bool on)
{
    if (on == shown_)
        return;
    QCustomPlot* plot = chart_.plot();
    shown_ = on;
    if (on) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            auto* line = new QCPItemStraightLine(plot);
            line->setPen(QPen(kCursorColours[i], 1.2, Qt::DashLine));
            line->setSelectable(false);
            lines_[i] = line;
        }
        text_ = new QCPItemText(plot);
        text_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        text_->position->setType(QCPItemPosition::ptAxisRectRatio);
        text_->position->setCoords(0.01, 0.02);
        text_->setTextAlignment(Qt::AlignLeft);
        text_->setPadding(QMargins(4, 2, 4, 2));
        text_->setBrush(QBrush(QColor(255, 255, 255, 220)));
        text_->setPen(QPen(Qt::gray));
        text_->setSelectable(false);
        // Comes last, since place() ends in update(), which returns early unless shown_ is set and
        // which uses both lines and the text.
        place();
    } else {
        // The plot owns the items and removeItem deletes them, so the pointers are cleared at
        // once; readout() and readoutFont() test text_ for null.
        for (auto*& line : lines_) {
            plot->removeItem(line);
            line = nullptr;
        }
        plot->removeItem(text_);
        text_ = nullptr;
        dragged_ = -1;
    }
    chart_.setDirty();
}

// Puts the cursors at equal shares of the visible range, in decades on a logarithmic axis: 0 to 30
// gives 10 and 20, while 1 to 1000 on a logarithmic axis gives 10 and 100.
void ChartCursors::place()
{
    const QCPAxis* x = chart_.plot()->xAxis;
    const QCPRange range = x->range();
    for (int i = 0; i < 2; ++i) {
        const double share = (i + 1) / 3.0;
        positions_[static_cast<std::size_t>(i)] =
            IsLog(x) && range.lower > 0
                ? std::pow(10.0, std::log10(range.lower) + share * (std::log10(range.upper) - std::log10(range.lower)))
                : range.lower + share * range.size();
    }
    update();
}

void ChartCursors::setPosition(int cursor, double x)
{
    if (cursor < 0 || cursor > 1 || !std::isfinite(x))
        return;
    // A logarithmic axis has no place at or below 0.
    if (IsLog(chart_.plot()->xAxis) && x <= 0)
        return;
    positions_[static_cast<std::size_t>(cursor)] = x;
    if (shown_) {
        update();
        chart_.setDirty();
    }
}

// Looks up the neighbours of x in the sorted points and interpolates between them; nothing is
// extrapolated, so x before the first or after the last point gives false. Callers should use
// `value` only after true, since a non-finite result is also written to it.
bool ChartCursors::valueAt(int series, double x, double& value) const
{
    const QCPGraph* graph = chart_.seriesAt(series);
    if (graph == nullptr || graph->data()->isEmpty())
        return false;
    const auto& data = *graph->data();
    // The first point at or after x.
    auto after = data.findBegin(x, false);
    if (after == data.constEnd())
        return false;
    if (after->key == x) {
        value = after->value;
        return std::isfinite(value);
    }
    if (after == data.constBegin())
        return false;
    auto before = after - 1;
    // Between (10, 0) and (1000, 20), x = 100 gives 10 on a logarithmic axis, but about 1.8 on a
    // linear one. Keys at or below 0 have no logarithm, so they fall back to the linear form.
    const bool log = IsLog(chart_.plot()->xAxis) && before->key > 0 && after->key > 0 && x > 0;
    const double from = log ? std::log10(before->key) : before->key;
    const double to = log ? std::log10(after->key) : after->key;
    const double at = log ? std::log10(x) : x;
    // Two keys very close together can have the same rounded logarithm; this avoids a division by
    // zero.
    if (to == from)
        value = after->value;
    else
        value = before->value + (after->value - before->value) * (at - from) / (to - from);
    // A NaN neighbour, which QCustomPlot draws as a gap in the line, ends up here as "no value".
    return std::isfinite(value);
}

QString ChartCursors::readout() const
{
    return text_ != nullptr ? text_->text() : readout(false);
}

QString ChartCursors::readout(bool brief) const
{
    const QCustomPlot* plot = chart_.plot();
    const double x0 = positions_[0];
    const double x1 = positions_[1];
    QStringList lines;
    const auto x = [this](double value) { return WithUnits(Number(value), chart_.xUnits()); };
    const auto y = [this](double value) { return WithUnits(Number(value), chart_.yUnits()); };
    lines << (brief ? tr("C1: %1  C2: %2  \u0394: %3") : tr("Cursor 1: %1   Cursor 2: %2   Difference: %3"))
                 .arg(x(x0), x(x1), x(x1 - x0));
    // A row per series with a point at a cursor: its value at each and the difference.
    for (int i = 0; i < plot->graphCount(); ++i) {
        double value0 = 0;
        double value1 = 0;
        const bool has0 = valueAt(i, x0, value0);
        const bool has1 = valueAt(i, x1, value1);
        if (!has0 && !has1)
            continue;
        const QString none = QStringLiteral("-");
        // The arguments go in with one arg() call, so a series name that contains "%2" is not
        // itself filled in.
        lines << (brief ? QStringLiteral("%1: %2  %3  %4") : QStringLiteral("%1: %2   %3   %4"))
                     .arg(plot->graph(i)->name(), has0 ? y(value0) : none, has1 ? y(value1) : none,
                          has0 && has1 ? y(value1 - value0) : none);
    }
    return lines.join(QLatin1Char('\n'));
}

void ChartCursors::update()
{
    if (!shown_)
        return;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i]->point1->setCoords(positions_[i], 0);
        lines_[i]->point2->setCoords(positions_[i], 1);
    }
    fitReadout();
}

void ChartCursors::refresh()
{
    if (shown_) {
        update();
        chart_.setDirty();
    }
}

QFont ChartCursors::readoutFont() const
{
    return text_ != nullptr ? text_->font() : chart_.plot()->font();
}

// Starts from the plot's own font each time, so the text grows back when the chart widens. A font
// sized in pixels reports a point size of -1 and is never shrunk.
void ChartCursors::fitReadout()
{
    // The read-out stays inside the plot area, its padding included: where the whole words do not
    // fit, the brief ones are drawn, smaller where need be.
    const QMargins padding = text_->padding();
    const int room = chart_.plot()->axisRect()->width() - padding.left() - padding.right() - 4;
    QFont font = chart_.plot()->font();
    // Captures the font by reference, so the loop below measures with the size it has just set.
    const auto width = [&font](const QString& text) {
        return QFontMetrics(font).boundingRect(QRect(), Qt::AlignLeft, text).width();
    };
    QString text = readout(false);
    if (width(text) > room)
        text = readout(true);
    while (font.pointSize() > kSmallestReadoutPoints && width(text) > room)
        font.setPointSize(font.pointSize() - 1);
    text_->setFont(font);
    text_->setText(text);
}

int ChartCursors::cursorNear(double pixelX) const
{
    const QCPAxis* x = chart_.plot()->xAxis;
    int nearest = -1;
    double distance = kGrabDistance;
    for (int i = 0; i < 2; ++i) {
        const double d = std::abs(x->coordToPixel(positions_[static_cast<std::size_t>(i)]) - pixelX);
        // The "<=" lets cursor 1 win a tie: with lines at 100 and 104, a press at 102 grabs cursor
        // 1. Cursors lying on top of each other can thus be pulled apart.
        if (d <= distance) {
            distance = d;
            nearest = i;
        }
    }
    return nearest;
}

void ChartCursors::onPress(QMouseEvent* event)
{
    if (!shown_ || event->button() != Qt::LeftButton)
        return;
    dragged_ = cursorNear(event->position().x());
    if (dragged_ < 0)
        return;
    // The press moves the cursor: the view stays where it is.
    QCustomPlot* plot = chart_.plot();
    // Remembers the setting instead of assuming it, so a chart with range drag off still has it
    // off after the release.
    dragWasOn_ = plot->interactions().testFlag(QCP::iRangeDrag);
    plot->setInteraction(QCP::iRangeDrag, false);
}

void ChartCursors::onMove(QMouseEvent* event)
{
    if (dragged_ < 0)
        return;
    setPosition(dragged_, chart_.plot()->xAxis->pixelToCoord(event->position().x()));
}

void ChartCursors::onRelease(QMouseEvent* event)
{
    if (dragged_ < 0)
        return;
    // Takes the release point as the last position, before dragged_ is cleared and onMove() would
    // ignore it.
    onMove(event);
    dragged_ = -1;
    chart_.plot()->setInteraction(QCP::iRangeDrag, dragWasOn_);
}

}  // namespace jov::setup::qor
