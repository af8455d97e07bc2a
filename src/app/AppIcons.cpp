#include "app/AppIcons.h"

#include <QFileInfo>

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
