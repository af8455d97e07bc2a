#include "framework/AppFolders.h"

#include "framework/Settings.h"

#include <QStandardPaths>

namespace jov::mfcext::mvc {

namespace {

QString WithoutTrailingSlash(QString path)
{
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) {
        path.chop(1);
    }
    return path;
}

}  // namespace

QString VersionKey(const QString& version)
{
    QString key = version;
    int dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return key;
    }
    key.truncate(dot);
    dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        const int last = key.mid(dot + 1).toInt(&ok);
        if (ok && last == 0) {
            key.truncate(dot);
        }
    }
    return key;
}

QString AppFolders::DefaultCommonFolder(const QString& product)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    return documents + QLatin1Char('/') + product;
}

AppFolders AppFolders::Prepare(const QString& company, const QString& product, const QString& versionKey,
                               const QString& defaultCommon)
{
    AppFolders folders;
    auto machine = MachineSettings(company, product);
    machine->beginGroup(versionKey);
    const auto text = [&](const char* key) {
        return WithoutTrailingSlash(machine->value(QLatin1String(key)).toString().left(260));
    };
    folders.common = text("CommonPath");
    if (!machine->contains(QStringLiteral("CommonPath"))) {
        folders.common = text("PublicPath");
    }
    if (folders.common.isEmpty()) {
        folders.common = defaultCommon;
    }
    // The folder a user last worked in is the user's own; the machine-wide one is where every
    // user starts.
    auto profile = UserProfile(company, product);
    profile->setFallbacksEnabled(false);
    folders.project =
        WithoutTrailingSlash(profile->value(versionKey + QStringLiteral("/LastProjectPath")).toString().left(260));
    if (folders.project.isEmpty()) {
        folders.project = text("LastProjectPath");
    }
    if (folders.project.isEmpty()) {
        folders.project = folders.common + QStringLiteral("/My Projects");
    }
    folders.backup = text("BackupProjectDirectory");
    if (folders.backup.isEmpty()) {
        folders.backup = folders.common + QStringLiteral("/My Backup");
    }
    machine->endGroup();
    return folders;
}

}  // namespace jov::mfcext::mvc
