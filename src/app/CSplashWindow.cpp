/*
 * Shows a frameless start-up window painted from a ready-made pixmap. ShowSplash asks Picture for
 * that pixmap; Picture tries the cache file first and otherwise calls Render and writes the result
 * back. Slot holds the live window for ShowSplash, HideSplash and Current, and turns null by
 * itself if the window is destroyed along with its parent. Layout is in logical pixels; the device
 * pixel ratio affects only how many real pixels the pixmap stores.
 */
#include "app/CSplashWindow.h"

#include "app/AppIcons.h"
#include "app/SplashCache.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

#include <cstring>

namespace jov::setup::qor {

namespace {
QPointer<CSplashWindow>& Slot()
{
    static QPointer<CSplashWindow> splash;
    return splash;
}
constexpr QSize kSize(480, 260);

// The splash picture of the last start, kept in the user's cache folder: drawing its text is most
// of what the splash costs (its three fonts are each matched, loaded and shaped), which a later
// start of the same version on a screen of the same pixel ratio skips. A picture drawn for other
// text, another pixel ratio, another default font or another Qt, or a file that does not read
// whole, is drawn anew and replaces it.
QString CacheFile()
{
    // An empty name means no cache: ReadCached then misses and WriteCached does nothing.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/splash.cache");
}

QString CacheKey(const QString& company, const QString& product, const QString& version, qreal ratio)
{
    // Seventeen significant digits tell any two different doubles apart, so close pixel ratios do
    // not share a key.
    return QStringList{company,
                       product,
                       version,
                       QString::number(ratio, 'g', 17),
                       QGuiApplication::font().toString(),
                       QString::fromLatin1(qVersion())}
        .join(u'\n');
}

QImage ReadCached(const QString& file, const QString& key, const QSize& pixels)
{
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const std::optional<SplashCacheEntry> entry = ReadSplashCache(in, key);
    if (!entry || QSize(entry->width, entry->height) != pixels || entry->format >= QImage::NImageFormats) {
        return {};
    }
    QImage image(entry->width, entry->height, QImage::Format(entry->format));
    // The copy below writes as many bytes as the file supplied, so the new image must have exactly
    // that size and row length. A 480 x 260 image at 32 bits per pixel has 1920 bytes per row and
    // 499200 in all.
    if (image.isNull() || image.bytesPerLine() != entry->bytesPerLine || entry->bits.size() != image.sizeInBytes()) {
        return {};
    }
    std::memcpy(image.bits(), entry->bits.constData(), size_t(entry->bits.size()));
    return image;
}

// Best effort: a cache that cannot be written only means the next start draws the picture again.
void WriteCached(const QString& file, const QString& key, const QImage& image)
{
    if (file.isEmpty() || image.isNull() || !QDir().mkpath(QFileInfo(file).absolutePath())) {
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier cache as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return;
    }
    // fromRawData does not copy the pixels: the image must stay alive and unchanged until
    // WriteSplashCache returns.
    const SplashCacheEntry entry{
        key,
        image.width(),
        image.height(),
        qint32(image.format()),
        qint64(image.bytesPerLine()),
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()))};
    if (WriteSplashCache(out, entry)) {
        out.commit();
    }
}
}  // namespace

QPixmap CSplashWindow::Picture(const QString& company, const QString& product, const QString& version, qreal ratio)
{
    const QString file = CacheFile();
    const QString key = CacheKey(company, product, version, ratio);
    // Render rounds the scaled size the same way, so a stored picture matches: ratio 1.5 gives 720
    // x 390 pixels in both.
    QImage cached = ReadCached(file, key, (QSizeF(kSize) * ratio).toSize());
    if (!cached.isNull()) {
        QPixmap picture = QPixmap::fromImage(std::move(cached));
        // The image rebuilt from raw bytes carries no ratio; without this a 720-pixel picture
        // would be drawn 720 units wide instead of 480.
        picture.setDevicePixelRatio(ratio);
        return picture;
    }
    QPixmap picture = Render(company, product, version, ratio);
    WriteCached(file, key, picture.toImage());
    return picture;
}

QPixmap CSplashWindow::Render(const QString& company, const QString& product, const QString& version, qreal ratio)
{
    QPixmap picture(kSize * ratio);
    // Set before the painter starts, so the coordinates below stay within the 480 x 260 logical
    // area at any ratio.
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
    // The centre minus half the size gives the top-left corner: in a 1920 x 1040 area at the
    // origin, 959,519 becomes 719,389.
    move(area.center() - QPoint(kSize.width() / 2, kSize.height() / 2));
}

void CSplashWindow::ShowSplash(QWidget* parent, const QString& company, const QString& product, const QString& version)
{
    if (!Slot().isNull()) {
        return;
    }
    const qreal ratio = parent != nullptr ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    auto* splash = new CSplashWindow(parent, Picture(company, product, version, ratio));
    Slot() = splash;
    splash->show();
    // Paints at once instead of waiting for the event loop, which may not run while the caller is
    // still starting up.
    splash->repaint();
}

void CSplashWindow::HideSplash()
{
    if (!Slot().isNull()) {
        Slot()->close();
        // Closing a delete-on-close window only schedules its deletion, so the slot is cleared by
        // hand; otherwise a ShowSplash straight afterwards would still find the old window and
        // return.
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
