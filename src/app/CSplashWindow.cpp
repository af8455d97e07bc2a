#include "app/CSplashWindow.h"

#include "app/AppIcons.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace jov::setup::qor {

namespace {
QPointer<CSplashWindow>& Slot()
{
    static QPointer<CSplashWindow> splash;
    return splash;
}
constexpr QSize kSize(480, 260);
}  // namespace

QPixmap CSplashWindow::Render(const QString& company, const QString& product, const QString& version, qreal ratio)
{
    QPixmap picture(kSize * ratio);
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, kSize.width(), kSize.height());
    gradient.setColorAt(0.0, QColor(0x1f, 0x5f, 0xa8));
    gradient.setColorAt(1.0, QColor(0x0e, 0x2c, 0x50));
    painter.fillRect(QRect(QPoint(0, 0), kSize), gradient);

    ProgramIcon().paint(&painter, QRect(32, 40, 96, 96));

    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(150, 44, 310, 56), Qt::AlignLeft | Qt::AlignVCenter, product + QStringLiteral("\u2122"));

    QFont line = painter.font();
    line.setPixelSize(16);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(QRect(150, 100, 310, 24), Qt::AlignLeft | Qt::AlignVCenter, company + QStringLiteral("\u00AE"));
    painter.drawText(QRect(150, 124, 310, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Servo drive set-up and commissioning"));

    painter.setPen(QColor(0xc8, 0xd8, 0xea));
    line.setPixelSize(13);
    painter.setFont(line);
    painter.drawText(QRect(32, 212, 416, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version %1").arg(version));
    painter.drawText(QRect(32, 212, 416, 24), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Starting\u2026"));
    return picture;
}

CSplashWindow::CSplashWindow(QWidget* parent, QPixmap picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint |
                          (parent == nullptr ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())),
      picture_(std::move(picture))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSize);
    const QRect area = parent != nullptr ? parent->geometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(QPoint(0, 0), kSize);
    move(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));
}

void CSplashWindow::ShowSplash(QWidget* parent, const QString& company, const QString& product, const QString& version)
{
    if (!Slot().isNull()) {
        return;
    }
    const qreal ratio = parent != nullptr ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    auto* splash = new CSplashWindow(parent, Render(company, product, version, ratio));
    Slot() = splash;
    splash->show();
    splash->repaint();
}

void CSplashWindow::HideSplash()
{
    if (!Slot().isNull()) {
        Slot()->close();
        Slot() = nullptr;
    }
}

CSplashWindow* CSplashWindow::Current()
{
    return Slot().data();
}

void CSplashWindow::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace jov::setup::qor
