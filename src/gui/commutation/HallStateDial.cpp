#include "gui/commutation/HallStateDial.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <numbers>

namespace jov::setup::qor {

namespace {

int Wrap360(int degrees)
{
    if (degrees < 0)
        return degrees + 360;
    if (degrees >= 360)
        return degrees - 360;
    return degrees;
}

int Truncated(double value)
{
    return static_cast<int>(std::trunc(value));
}

double RoundedHalfUp(double value)
{
    return std::floor(value + 0.5);
}

int EndOf(const CPhaseHallsStateCtrl::Arc& arc)
{
    return (arc.first + arc.second) % 360;
}

// The arc i contains the angle, or ends within 80 degrees after it across the top. `across` is
// how far the start must lie from the angle to count as across the top.
bool Holds(const CPhaseHallsStateCtrl::Arc& arc, double angle, double across)
{
    const int whole = Truncated(angle);
    if (arc.first <= whole && whole <= arc.first + arc.second)
        return true;
    const int end = EndOf(arc);
    return std::abs(angle - arc.first) > across && whole <= end && end - angle <= 80;
}

// The drawing angle (counter-clockwise from 3 o'clock, radians) of a dial angle.
double Phi(double degrees)
{
    return std::fmod(450.0 - degrees, 360.0) * std::numbers::pi / 180.0;
}

}  // namespace

CPhaseHallsStateCtrl::CPhaseHallsStateCtrl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateGeometry();
}

QRect CPhaseHallsStateCtrl::DialRect() const
{
    const int side = std::min(width(), height());
    return {width() - side, height() - side, side, side};
}

void CPhaseHallsStateCtrl::UpdateGeometry()
{
    const QRect square = DialRect();
    const int side = square.width();
    centreX_ = width() - side / 2;
    centreY_ = height() - side / 2;
    radius_ = side / 2;
    // Only the circle is the dial's: clicks and paint outside it belong to what lies below.
    if (side > 0)
        setMask(QRegion(square, QRegion::Ellipse));
}

void CPhaseHallsStateCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateGeometry();
}

void CPhaseHallsStateCtrl::SetHallBands(const std::array<Bands, kSignals>& bands, bool redraw)
{
    for (std::size_t signal = 0; signal < bands.size(); ++signal) {
        Bands& stored = bands_[signal];
        stored.clear();
        for (const auto& [first, last] : bands[signal]) {
            const int start = Wrap360(first + offset_);
            const int end = Wrap360(last + offset_);
            if (end < start) {
                stored.emplace_back(0, end);
                stored.emplace_back(start, 359);
            } else {
                stored.emplace_back(start, end);
            }
        }
    }
    if (redraw)
        update();
}

void CPhaseHallsStateCtrl::SetHallArcs(const std::array<Arcs, kSignals>& arcs, bool redraw)
{
    for (std::size_t signal = 0; signal < arcs.size(); ++signal) {
        Arcs& stored = arcs_[signal];
        stored.clear();
        for (const auto& [start, sweep] : arcs[signal])
            stored.emplace_back(Wrap360(start + offset_), sweep);
    }
    if (redraw)
        update();
}

void CPhaseHallsStateCtrl::AddMeasurement(double angle, bool signal1, bool signal2, bool signal3)
{
    const std::array<bool, kSignals> states{signal1, signal2, signal3};
    for (std::size_t signal = 0; signal < states.size(); ++signal) {
        if (states[signal])
            Track(live_[signal], previous_[signal], angle);
    }
    previous_ = states;
    previousAngle_ = angle;
    needle_ = angle;
    firstSample_ = false;
    update();
}

void CPhaseHallsStateCtrl::SetNeedleAngle(double angle)
{
    needle_ = angle;
    update();
}

void CPhaseHallsStateCtrl::Track(Arcs& arcs, bool wasHigh, double c)
{
    if (skip_ > 0) {
        --skip_;
        return;
    }
    if (firstSample_ || arcs.empty()) {
        arcs.emplace_back(Truncated(c), 0);
        return;
    }
    if (!wasHigh) {
        // Rising edge: inside an arc already drawn (or just before its end across the top) that arc
        // goes on; otherwise a new one starts.
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            if (Holds(arcs[i], c, 180)) {
                std::swap(arcs[i], arcs.back());
                return;
            }
        }
        arcs.emplace_back(Truncated(c), 0);
        return;
    }
    const double d = previousAngle_;
    const double delta = c - d;
    if (delta == 0)
        return;
    // Merge may drop an arc: the current arc is taken after it.
    const double rc = RoundedHalfUp(c);
    if (std::abs(delta) > 120) {
        if (delta < 0 && d > 320 && c < 40) {
            // Forwards across the top.
            Merge(arcs, c);
            int& w1 = arcs.back().second;
            const int e = EndOf(arcs.back());
            if (e > c && e - c > 120)
                w1 = Truncated(rc + (360 - e) + w1);
            else if (c > e)
                w1 = Truncated(rc - e + w1);
        } else if (delta > 0 && c > 320 && d < 40) {
            // Backwards across the top.
            Merge(arcs, c);
            auto& [s1, w1] = arcs.back();
            if (s1 > c && s1 - c <= 80) {
                w1 = Truncated(s1 - rc + w1);
                s1 = static_cast<int>(rc);
            } else if (c > s1 && c - s1 > 180) {
                w1 = Truncated(s1 + 360 - rc + w1);
                s1 = static_cast<int>(rc);
            }
        } else {
            skip_ = kSkipAfterJump;
        }
        return;
    }
    Merge(arcs, c);
    auto& [s1, w1] = arcs.back();
    const int e = EndOf(arcs.back());
    if (d >= c) {
        if (e > c && s1 > c && s1 - c <= 80) {
            w1 = Truncated(s1 - rc + w1);
            s1 = static_cast<int>(rc);
        } else if (c > e && c - e > 180) {
            if (c > s1 && c - s1 > 180) {
                w1 = Truncated(360 - rc + e);
                s1 = static_cast<int>(rc);
            } else if (s1 > c && s1 - c <= 80) {
                w1 = Truncated(w1 + (s1 - c));
                s1 = static_cast<int>(rc);
            }
        }
    } else if (c > s1 || (s1 > c && s1 - c > 180)) {
        if (c > e && c - e <= 80)
            w1 = Truncated(rc - e + w1);
        else if (e > c && e - c > 180)
            w1 = Truncated(rc + (360 - e) + w1);
    }
}

void CPhaseHallsStateCtrl::Merge(Arcs& arcs, double x)
{
    if (arcs.size() < 2)
        return;
    for (std::size_t i = 0; i + 1 < arcs.size(); ++i) {
        if (!Holds(arcs[i], x, 185))
            continue;
        const auto [si, wi] = arcs[i];
        auto& [s, w] = arcs.back();
        const int D = EndOf(arcs[i]);
        const int E = EndOf(arcs.back());
        if (D < E && E - D > 185) {
            w = w + D - E + 360;
        } else if (D < E) {
            const int t = s - si;
            w = w + t + (std::abs(t) > 185 ? 360 : 0);
            s = si;
        } else if (D > E && D - E > 185) {
            s = si;
            w = E + 360 + wi - D;
        } else if (D > E) {
            w = w + D - E;
        }
        arcs.erase(arcs.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void CPhaseHallsStateCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int r = radius_;
    const int cx = centreX_;
    const int cy = centreY_;

    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    for (int angle = 0; angle < 360; angle += 30) {
        // Centred just inside the rim, so that no label leaves the round window.
        const double phi = Phi(angle);
        const QString text = QString::number(angle);
        const int textWidth = metrics.horizontalAdvance(text);
        const int textHeight = metrics.height();
        const double labelRadius = r - 14;
        const QPoint at(cx + static_cast<int>(std::lround(std::cos(phi) * labelRadius)),
                        cy - static_cast<int>(std::lround(std::sin(phi) * labelRadius)));
        painter.drawText(QRect(at.x() - textWidth / 2, at.y() - textHeight / 2, textWidth, textHeight), Qt::AlignCenter,
                         text);
    }

    const auto drawArcs = [&](const std::array<Arcs, kSignals>& lists, int firstInset, Qt::PenStyle style) {
        for (std::size_t signal = 0; signal < lists.size(); ++signal) {
            const int arcRadius = r - firstInset - 14 * static_cast<int>(signal);
            if (arcRadius <= 0)
                continue;
            QPen pen(QColor::fromRgba(kColours[signal]), 5, style, Qt::FlatCap);
            painter.setPen(pen);
            const QRect square(cx - arcRadius, cy - arcRadius, 2 * arcRadius, 2 * arcRadius);
            for (const auto& [start, sweep] : lists[signal]) {
                // Qt counts counter-clockwise from 3 o'clock in sixteenths of a degree.
                painter.drawArc(square, (90 - start) * 16, -sweep * 16);
            }
        }
    };
    drawArcs(arcs_, 24, Qt::DashLine);

    const double phi = Phi(needle_);
    const QPointF tip(cx + std::cos(phi) * (r - 5), cy - std::sin(phi) * (r - 5));
    const QPointF across(std::lround(4 * std::sin(phi)), std::lround(4 * std::cos(phi)));
    QPainterPath needle;
    needle.moveTo(tip);
    needle.lineTo(cx + across.x(), cy + across.y());
    needle.lineTo(cx - across.x(), cy - across.y());
    needle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.fillPath(needle, Qt::black);

    if (!firstSample_)
        drawArcs(live_, 31, Qt::SolidLine);
}

}  // namespace jov::setup::qor
