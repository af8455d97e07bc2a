#pragma once

#include <QByteArray>
#include <QString>

namespace jov::setup::qor {

// Compares two dotted version texts number by number ("1.2024.10.0" is newer than
// "1.2024.2.0"); a missing part counts as 0 and a part that is no number as -1. Negative when
// `a` is older, 0 when equal, positive when newer.
int CompareVersions(const QString& a, const QString& b);

// What the version file names: the latest version and its release date. Empty latest version: the
// file names another product or no version.
struct VersionFileContent {
    QString latestVersion;
    QString releaseDate;
};
// Reads "JOV_QOR_Version.xml"; false when it is no XML document with an element.
bool ParseVersionFile(const QByteArray& xml, VersionFileContent& content);

}  // namespace jov::setup::qor
