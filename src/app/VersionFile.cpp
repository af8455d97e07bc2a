/*
 * Reads the latest version and release date out of the version XML and orders dotted version
 * texts. The parser walks the document token by token, collects text by element depth into local
 * variables, and hands it over once the whole document has proved well formed and the product name
 * matches. The comparison does not depend on the parser and takes any two texts.
 */
#include "app/VersionFile.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace jov::setup::qor {

namespace {

QString WithoutWhiteSpace(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Because a missing part is 0 and an unreadable one -1, "1.2" equals "1.2.0", while "1.2.x" is
// older than both. An empty text splits into one empty part and so ranks below "0".
int VersionPart(const QStringList& parts, qsizetype index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const int value = parts[index].toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

}  // namespace

int CompareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int l = VersionPart(left, i);
        const int r = VersionPart(right, i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool ParseVersionFile(const QByteArray& xml, VersionFileContent& content)
{
    // Cleared first, so each failing return leaves the content empty.
    content = {};
    QXmlStreamReader reader(xml);
    // This consumes the root's start tag, which is why the depth count below begins at 1.
    if (!reader.readNextStartElement())
        return false;
    const bool root = reader.name() == QLatin1String("JOV_QOR_Version");
    VersionFileContent found;
    QString product;
    // Root, then SoftwareName with its own text and the two values under it.
    int depth = 1;
    QString inSoftware;  // the child element of SoftwareName being read
    bool inProduct = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // SoftwareName counts directly under the expected root alone; its children are then at
            // depth 3.
            if (root && depth == 2 && reader.name() == QLatin1String("SoftwareName"))
                inProduct = true;
            else if (inProduct && depth == 3)
                inSoftware = reader.name().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth is still that of the closing element here, so the decrement has to come
            // after both tests.
            if (depth == 3)
                inSoftware.clear();
            if (depth == 2)
                inProduct = false;
            --depth;
        } else if (token == QXmlStreamReader::Characters && inProduct) {
            // Text may arrive in several pieces, so it is appended. At this depth it also includes
            // the line breaks and indentation around the child elements, which are stripped before
            // the product name is compared.
            if (depth == 2)
                product += reader.text();
            else if (inSoftware == QLatin1String("latest_version"))
                found.latestVersion += reader.text();
            else if (inSoftware == QLatin1String("release_date"))
                found.releaseDate += reader.text();
        }
    }
    if (reader.hasError())
        return false;
    // A well-formed file for another product still returns true, with empty content.
    if (root && WithoutWhiteSpace(product) == QLatin1String("QOR")) {
        content.latestVersion = WithoutWhiteSpace(found.latestVersion);
        content.releaseDate = WithoutWhiteSpace(found.releaseDate);
    }
    return true;
}

}  // namespace jov::setup::qor
