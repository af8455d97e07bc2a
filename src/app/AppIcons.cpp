#include "app/AppIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

static void InitQorResources()
{
    Q_INIT_RESOURCE(qor);
}

namespace jov::setup::qor {

void InitAppResources()
{
    InitQorResources();
}

QIcon ThemedIcon(const char* themeName, const char* bundled)
{
    const QIcon fallback(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(bundled)));
    if (themeName == nullptr || *themeName == '\0') {
        return fallback;
    }
    return QIcon::fromTheme(QLatin1String(themeName), fallback);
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
        found = made.insert(int(which), style->standardIcon(which));
    }
    return *found;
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
