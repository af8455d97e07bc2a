// The splash picture's cache file: any input is taken or refused, never a crash; a picture taken
// is written back and read again the same.
#include "app/SplashCache.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&file);
    in.open(QIODevice::ReadOnly);
    const QString key = QStringLiteral("Jovtek\nQOR\n1.2.0\n1");
    const auto entry = jov::setup::qor::ReadSplashCache(in, key);
    if (entry) {
        QByteArray written;
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        if (!jov::setup::qor::WriteSplashCache(out, *entry))
            __builtin_trap();
        out.close();
        out.open(QIODevice::ReadOnly);
        if (jov::setup::qor::ReadSplashCache(out, key) != entry)
            __builtin_trap();
    }
    return 0;
}
