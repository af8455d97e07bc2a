#pragma once

#include <QString>

namespace jov::mfcext::mvc {

// The folders the program offers for projects and backups. An administrator may set them in the
// machine-wide settings, in the group named by the program's version key ("CommonPath", else
// "PublicPath"; "LastProjectPath"; "BackupProjectDirectory"); otherwise they lie under the
// user's documents folder. The program never writes the machine-wide settings: the folder of the
// project a user saved or opened last is kept as "LastProjectPath" in the same group of the user's
// own settings, and read before the machine-wide one. Nothing is created here.
struct AppFolders {
    QString common;
    QString project;
    QString backup;

    // Reads the group `versionKey` of the company's and product's settings (the user's last
    // project folder, then the machine-wide values); the default common folder is `defaultCommon`.
    static AppFolders Prepare(const QString& company, const QString& product, const QString& versionKey,
                              const QString& defaultCommon);
    // The user's documents folder followed by the product name.
    static QString DefaultCommonFolder(const QString& product);
};

// The settings group of a program version: the version without its build number, and without a
// trailing minor part that reads 0 ("1.2024.2.1062" gives "1.2024.2", "2.5.0.17" gives "2.5").
QString VersionKey(const QString& version);

}  // namespace jov::mfcext::mvc
