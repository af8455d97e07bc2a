#pragma once

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

namespace jov::setup::qor {

// A round dial that shows, against the electrical angle, where each of the three Hall signals is
// high: dashed reference arcs (the pattern the configuration expects, given by the owner), solid
// live arcs grown from the samples while the commanded angle moves, and a needle at the latest
// angle. Angles are whole degrees clockwise from the top (0 at 12 o'clock, 90 at 3 o'clock).
//
// The manual commutation forms own one dial each and feed it on the user-interface thread.
class CPhaseHallsStateCtrl : public QWidget {
    Q_OBJECT
public:
    // (start, end), inclusive.
    using Band = std::pair<int, int>;
    // (start, sweep): clockwise from start for sweep degrees.
    using Arc = std::pair<int, int>;
    using Bands = std::vector<Band>;
    using Arcs = std::vector<Arc>;
    static constexpr int kSignals = 3;
    // Signal 1 red, 2 black, 3 blue.
    static constexpr std::array<QRgb, kSignals> kColours{0xFFFF0000u, 0xFF000000u, 0xFF0000FFu};
    // Tracker calls ignored after a jump of the angle.
    static constexpr int kSkipAfterJump = 10;

    explicit CPhaseHallsStateCtrl(QWidget* parent = nullptr);

    // Added to every reference start the setters receive.
    void SetAngleOffset(int degrees) { offset_ = degrees; }
    int AngleOffset() const { return offset_; }
    // The reference bands, kept for the owner and not drawn: each end is wrapped into 0..359, and a
    // band that ends before it starts becomes (0, end) followed by (start, 359).
    void SetHallBands(const std::array<Bands, kSignals>& bands, bool redraw);
    // The dashed reference arcs; starts are wrapped into 0..359.
    void SetHallArcs(const std::array<Arcs, kSignals>& arcs, bool redraw);
    // A sample: the angle in degrees and the level of each signal. Live arcs accumulate for the
    // life of the dial.
    void AddMeasurement(double angle, bool signal1, bool signal2, bool signal3);

    const Bands& HallBands(int signal) const { return bands_[static_cast<std::size_t>(signal)]; }
    const Arcs& HallArcs(int signal) const { return arcs_[static_cast<std::size_t>(signal)]; }
    const Arcs& LiveArcs(int signal) const { return live_[static_cast<std::size_t>(signal)]; }
    double NeedleAngle() const { return needle_; }
    // Points the needle at an angle read outside the samples (the rotor at rest), drawing nothing else.
    void SetNeedleAngle(double angle);
    bool HasSamples() const { return !firstSample_; }
    // The square the dial fills: as large as the shorter side, in the bottom-right corner.
    QRect DialRect() const;

    QSize sizeHint() const override { return {240, 240}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Track(Arcs& arcs, bool wasHigh, double angle);
    void Merge(Arcs& arcs, double angle);
    void UpdateGeometry();

    std::array<Bands, kSignals> bands_;
    std::array<Arcs, kSignals> arcs_;
    std::array<Arcs, kSignals> live_;
    std::array<bool, kSignals> previous_{};
    double needle_ = 0;
    double previousAngle_ = 0;
    bool firstSample_ = true;
    int skip_ = 0;
    int offset_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
    int radius_ = 0;
};

}  // namespace jov::setup::qor
