#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace jov::setup::qor {

// The splash picture kept between starts in the user's cache folder (a file of the program's own):
// the picture's pixels, row by row as the image holds them, and what it was drawn for (its key).
struct SplashCacheEntry {
    QString key;
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;  // the image's pixel format (QImage::Format)
    qint64 bytesPerLine = 0;
    QByteArray bits;

    friend bool operator==(const SplashCacheEntry&, const SplashCacheEntry&) = default;
};

// The picture the file holds for `key`: none when the file does not read whole, is none of
// these files, holds a picture drawn for another key, or its pixels do not fill its rows.
std::optional<SplashCacheEntry> ReadSplashCache(QIODevice& in, const QString& key);
// False when it could not be written whole.
bool WriteSplashCache(QIODevice& out, const SplashCacheEntry& entry);

}  // namespace jov::setup::qor
