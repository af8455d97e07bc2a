#pragma once

#include <QWidget>

namespace jov::motion::drive::model {
class Device_Feedback_DigitalAbsoluteEncoder;
}

namespace jov::setup::qor {

// The bit frame of a serial encoder as a row of cells, one per bit: unused multi-turn bits
// (white), multi-turn bits (green), single-turn bits (red), unused single-turn bits (white).
class CBissBitLayoutCtrl : public QWidget {
    Q_OBJECT
public:
    static const QColor kUnusedColour;
    static const QColor kMultiTurnColour;
    static const QColor kSingleTurnColour;

    explicit CBissBitLayoutCtrl(QWidget* parent = nullptr);

    // Takes the four counts from the device (a data width below its resolution leaves no unused
    // cells) and paints again.
    void SetLayout(const motion::drive::model::Device_Feedback_DigitalAbsoluteEncoder& device);
    int LeadingUnusedBits() const { return leadingUnused_; }
    int MultiTurnBits() const { return multiTurn_; }
    int SingleTurnBits() const { return singleTurn_; }
    int TrailingUnusedBits() const { return trailingUnused_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int leadingUnused_ = 0;
    int multiTurn_ = 0;
    int singleTurn_ = 0;
    int trailingUnused_ = 0;
};

// A small square of a colour before a legend text, as the bit layout paints its cells.
class BitLegendMark : public QWidget {
    Q_OBJECT
public:
    BitLegendMark(const QColor& colour, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {11, 11}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

}  // namespace jov::setup::qor
