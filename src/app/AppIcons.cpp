#include "app/AppIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPointer>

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
    return DeferredIcon([file] { return QIcon(file); });
}

QIcon StandardIcon(QStyle::StandardPixmap which)
{
    // The user interface's thread only. A new style (a theme change) starts afresh, and the icons
    // go with the application, before the platform they were made on.
    static QPointer<QStyle> madeBy;
    static QPointer<QCoreApplication> madeFor;
    static QHash<int, QIcon> made;
    if (madeFor.isNull() || madeFor.data() != QCoreApplication::instance()) {
        madeFor = QCoreApplication::instance();
        QObject::connect(madeFor.data(), &QObject::destroyed, [] { made.clear(); });
    }
    QStyle* style = QApplication::style();
    if (madeBy.isNull() || madeBy.data() != style) {
        made.clear();
        madeBy = style;
    }
    auto found = made.constFind(int(which));
    if (found == made.constEnd()) {
        // Made by the style that was current when it was asked for, while that style lives.
        const QPointer<QStyle> maker = style;
        found = made.insert(int(which), DeferredIcon([maker, which] {
                                QStyle* current = maker.isNull() ? QApplication::style() : maker.data();
                                return current != nullptr ? BuiltInStandardIcon(*current, which) : QIcon();
                            }));
    }
    return *found;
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
        QIcon branded(brandingIconFile);
        if (!branded.isNull()) {
            return branded;
        }
    }
    return QIcon(QStringLiteral(":/icons/qor.svg"));
}

}  // namespace jov::setup::qor
