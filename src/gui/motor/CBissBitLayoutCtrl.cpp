/*
 * Draws an encoder's bit frame as a row of equal cells and the small squares of its legend.
 * SetLayout turns the device's resolutions and data widths into four counts, and paintEvent lays
 * those cells out from left to right. Both widgets paint through PaintCell, so a legend mark looks
 * like the cells it explains.
 */
#include "gui/motor/CBissBitLayoutCtrl.h"

#include "model/devices/FeedbackDevices.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace jov::setup::qor {

const QColor CBissBitLayoutCtrl::kUnusedColour = QColor(0xFF, 0xFF, 0xFF);
const QColor CBissBitLayoutCtrl::kMultiTurnColour = QColor(0x00, 0x80, 0x00);
const QColor CBissBitLayoutCtrl::kSingleTurnColour = QColor(0xFF, 0x00, 0x00);

namespace {

// Each cell is outlined with a black pen 2 wide, then filled.
void PaintCell(QPainter& painter, const QRect& cell, const QColor& colour)
{
    painter.setPen(QPen(Qt::black, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);
    // The fill comes after the outline and covers its inner part; in the other order the outline
    // would cut into the colour.
    painter.fillRect(cell, colour);
}

}  // namespace

CBissBitLayoutCtrl::CBissBitLayoutCtrl(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CBissBitLayoutCtrl::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, fontMetrics().height()};
}

void CBissBitLayoutCtrl::SetLayout(const motion::drive::model::Device_Feedback_DigitalAbsoluteEncoder& device)
{
    multiTurn_ = device.GetMultiTurnResolution();
    singleTurn_ = device.GetSingleTurnResolution();
    // With a data width of 16 and a resolution of 12, four unused cells lead the row.
    leadingUnused_ = std::max(0, device.GetMultiTurnDataWidth() - multiTurn_);
    trailingUnused_ = std::max(0, device.GetSingleTurnDataWidth() - singleTurn_);
    repaint();
}

void CBissBitLayoutCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, palette().color(QPalette::Button));
    const int total = leadingUnused_ + multiTurn_ + singleTurn_ + trailingUnused_;
    // Whole pixels only: 32 bits in 200 pixels give cells of 6, and the last 8 pixels keep the
    // background. More bits than pixels gives 0, and no cell is drawn.
    const int cellWidth = total > 0 ? area.width() / total : 0;
    if (cellWidth == 0)
        return;
    int x = area.left();
    for (const auto& [count, colour] :
         {std::pair{leadingUnused_, kUnusedColour}, std::pair{multiTurn_, kMultiTurnColour},
          std::pair{singleTurn_, kSingleTurnColour}, std::pair{trailingUnused_, kUnusedColour}}) {
        for (int bit = 0; bit < count; ++bit) {
            PaintCell(painter, QRect(x, area.top(), cellWidth, area.height()), colour);
            x += cellWidth;
        }
    }
}

BitLegendMark::BitLegendMark(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setFixedSize(sizeHint());
}

void BitLegendMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The margin of 2 leaves room for the outline, which reaches outside the cell.
    PaintCell(painter, QRect(2, 2, 7, 7), colour_);
}

}  // namespace jov::setup::qor
