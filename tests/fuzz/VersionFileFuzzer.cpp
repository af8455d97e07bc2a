// The update check's version file and the versions it names: any input gives an answer and never
// a crash.
#include "app/VersionFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    jov::setup::qor::VersionFileContent content;
    if (jov::setup::qor::ParseVersionFile(file, content))
        jov::setup::qor::CompareVersions(content.latestVersion, QStringLiteral("1.2024.2.1062"));
    jov::setup::qor::CompareVersions(QString::fromUtf8(file), QStringLiteral("1.2024.2.1062"));
    return 0;
}
