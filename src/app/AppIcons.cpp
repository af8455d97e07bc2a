#include "app/AppIcons.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleOption>

#include <memory>
#include <utility>

static void InitQorResources()
{
    Q_INIT_RESOURCE(qor);
}

namespace jov::setup::qor {

namespace {

// The icon behind a deferred icon, made at its first use and shared by the copies Qt clones.
struct DeferredIconSource {
    std::function<QIcon()> make;
    QIcon icon;
    bool made = false;

    const QIcon& Icon()
    {
        if (!made) {
            made = true;
            icon = make();
            make = nullptr;
        }
        return icon;
    }
};

// Answers every question through the made icon. Sizes are asked at the device pixel ratio 1, as
// QIcon asks its engine, so that a high-resolution screen gets the same pixmaps as before.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<DeferredIconSource> source) : source_(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        source_->Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return source_->Icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap engines and the SVG engine both answer a pixmap request with a pixmap of
        // their actual size, and keep it for the paint that follows.
        const QPixmap drawn = pixmap(size, mode, state);
        return drawn.isNull() ? QSize() : drawn.size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return source_->Icon().availableSizes(mode, state);
    }
    QString iconName() override { return source_->Icon().name(); }
    // Widgets ask this as soon as they are given an icon; the icons deferred here (the bundled
    // files, the style's standard icons) are never null, so the answer waits for the icon only
    // once it is made.
    bool isNull() override { return source_->made && source_->icon.isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(source_); }

private:
    std::shared_ptr<DeferredIconSource> source_;
};

// A bundled SVG icon, drawn with the pixels Qt's SVG icon engine draws (the file rendered at the
// largest size of its shape that fits; the other modes made from that picture by the style, which a
// theme may change), but its file is parsed only when a size is first drawn, once for all the modes
// of that size: Qt's engine parses the file when it is given it, and again for every size and mode
// it draws. The pixmaps are kept in Qt's pixmap cache, as Qt's engine keeps its own, so that a new
// theme (which clears that cache) draws the disabled looks anew.
class BundledSvgIconEngine : public QIconEngine {
public:
    explicit BundledSvgIconEngine(QString file) : file_(std::move(file)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QString key =
            QStringLiteral("qor-svg-icon:%1:%2x%3:%4").arg(file_).arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn)) {
            return drawn;
        }
        if (mode == QIcon::Normal) {
            QImageReader reader(file_);
            QSize fitting = reader.size();
            if (fitting.isEmpty()) {
                return {};
            }
            fitting.scale(size, Qt::KeepAspectRatio);
            if (fitting.isEmpty()) {
                return {};
            }
            reader.setScaledSize(fitting);
            QImage image = reader.read();
            if (image.isNull()) {
                return {};
            }
            drawn = QPixmap::fromImage(std::move(image));
        } else {
            const QPixmap normal = pixmap(size, QIcon::Normal, state);
            if (normal.isNull()) {
                return {};
            }
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            QStyle* style = QApplication::style();
            drawn = style != nullptr ? style->generatedIconPixmap(mode, normal, &option) : QPixmap();
            if (drawn.isNull()) {
                drawn = normal;
            }
        }
        QPixmapCache::insert(key, drawn);
        return drawn;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device != nullptr ? device->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap drawn = pixmap(size, mode, state);
        return drawn.isNull() ? QSize() : drawn.size();
    }
    bool isNull() override { return !QFile::exists(file_); }
    QString key() const override { return QStringLiteral("BundledSvgIconEngine"); }
    QIconEngine* clone() const override { return new BundledSvgIconEngine(file_); }

private:
    QString file_;
};

// The style's own picture of a standard icon. The style looks in the desktop theme first
// whenever the application follows the desktop's settings; that is switched off for the one
// call (on this thread, nothing else runs meanwhile).
QIcon BuiltInStandardIcon(const QStyle& style, QStyle::StandardPixmap which)
{
    const bool desktopAware = QGuiApplication::desktopSettingsAware();
    QGuiApplication::setDesktopSettingsAware(false);
    QIcon icon = style.standardIcon(which);
    QGuiApplication::setDesktopSettingsAware(desktopAware);
    return icon;
}

// The icons handed out, one for each file and standard icon, so that all their users share one
// icon: its file is read once, and each size drawn once for all of them (a window's icon is
// drawn at four sizes for every window). The user interface's thread only. They go with the
// application, before the platform they were made on.
QHash<QString, QIcon>& ApplicationIcons()
{
    static QPointer<QCoreApplication> madeFor;
    static QHash<QString, QIcon> icons;
    if (madeFor.isNull() || madeFor.data() != QCoreApplication::instance()) {
        icons.clear();
        madeFor = QCoreApplication::instance();
        if (!madeFor.isNull()) {
            QObject::connect(madeFor.data(), &QObject::destroyed, [] { icons.clear(); });
        }
    }
    return icons;
}

// The shared icon of that key, made by `make` when first asked for.
QIcon SharedIcon(const QString& key, const std::function<QIcon()>& make)
{
    QHash<QString, QIcon>& icons = ApplicationIcons();
    auto found = icons.constFind(key);
    if (found == icons.constEnd()) {
        found = icons.insert(key, make());
    }
    return *found;
}

constexpr QLatin1String kStandardKey("standard:");

}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make)
{
    auto source = std::make_shared<DeferredIconSource>();
    source->make = std::move(make);
    return QIcon(new DeferredIconEngine(std::move(source)));
}

void InitAppResources()
{
    InitQorResources();
}

QIcon BundledIcon(const char* bundled)
{
    const QString file = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(bundled));
    return SharedIcon(file, [&file] { return QIcon(new BundledSvgIconEngine(file)); });
}

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    // A new style (a theme change) starts afresh.
    static QPointer<QStyle> madeBy;
    QHash<QString, QIcon>& icons = ApplicationIcons();
    QStyle* style = QApplication::style();
    if (madeBy.isNull() || madeBy.data() != style) {
        icons.removeIf([](QHash<QString, QIcon>::iterator entry) { return entry.key().startsWith(kStandardKey); });
        madeBy = style;
    }
    // Made by the style that was current when it was asked for, while that style lives.
    const QPointer<QStyle> maker = style;
    return SharedIcon(QString(kStandardKey) + QString::number(int(which)), [maker, which] {
        return DeferredIcon([maker, which] {
            QStyle* current = maker.isNull() ? QApplication::style() : maker.data();
            return current != nullptr ? BuiltInStandardIcon(*current, which) : QIcon();
        });
    });
}

void SetThemeIconWhenOpened(QMenu& menu, QAction& action, const char* themeName)
{
    const QString name = QLatin1String(themeName);
    QObject::connect(
        &menu, &QMenu::aboutToShow, &action, [&action, name] { action.setIcon(QIcon::fromTheme(name)); },
        Qt::SingleShotConnection);
}

QIcon ProgramIcon(const QString& brandingIconFile)
{
    if (!brandingIconFile.isEmpty() && QFileInfo::exists(brandingIconFile)) {
        const QIcon branded = SharedIcon(brandingIconFile, [&brandingIconFile] { return QIcon(brandingIconFile); });
        if (!branded.isNull()) {
            return branded;
        }
    }
    const QString bundled = QStringLiteral(":/icons/qor.svg");
    return SharedIcon(bundled, [&bundled] { return QIcon(new BundledSvgIconEngine(bundled)); });
}

}  // namespace jov::setup::qor
