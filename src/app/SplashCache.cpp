/*
 * Stores one splash picture as a binary stream and reads it back for a matching key. Writer and
 * reader depend on the same field order, the same leading magic number and the same QDataStream
 * version, so a change to one must be made in the other.
 */
#include "app/SplashCache.h"

#include <QDataStream>
#include <QIODevice>

namespace jov::setup::qor {

namespace {
constexpr quint32 kMagic = 0x51535031;  // "QSP1"
// Far above any splash picture (480 by 260 at a pixel ratio of up to 8).
constexpr qint32 kLargestSide = 8192;
}  // namespace

std::optional<SplashCacheEntry> ReadSplashCache(QIODevice& in, const QString& key)
{
    QDataStream stream(&in);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != kMagic) {
        return std::nullopt;
    }
    SplashCacheEntry entry;
    stream >> entry.key >> entry.width >> entry.height >> entry.format >> entry.bytesPerLine >> entry.bits;
    // The side and row limits are tested before the product, which keeps it far inside qint64. A
    // 480 by 260 picture with 1920 bytes per row must carry exactly 499200 bytes.
    const bool rows = entry.width > 0 && entry.width <= kLargestSide && entry.height > 0 &&
                      entry.height <= kLargestSide && entry.bytesPerLine >= entry.width &&
                      entry.bytesPerLine <= 16 * qint64(entry.width) &&
                      qint64(entry.bits.size()) == entry.bytesPerLine * entry.height;
    // Bytes left over after the last field also refuse the file.
    if (stream.status() != QDataStream::Ok || !in.atEnd() || entry.key != key || entry.format <= 0 || !rows) {
        return std::nullopt;
    }
    return entry;
}

bool WriteSplashCache(QIODevice& out, const SplashCacheEntry& entry)
{
    QDataStream stream(&out);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << kMagic << entry.key << entry.width << entry.height << entry.format << entry.bytesPerLine << entry.bits;
    return stream.status() == QDataStream::Ok;
}

}  // namespace jov::setup::qor
