#include "app/UpdateCheck.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSslConfiguration>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <algorithm>

namespace jov::setup::qor {

namespace {

QString WithoutWhiteSpace(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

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
    content = {};
    QXmlStreamReader reader(xml);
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
            if (root && depth == 2 && reader.name() == QLatin1String("SoftwareName"))
                inProduct = true;
            else if (inProduct && depth == 3)
                inSoftware = reader.name().toString();
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 3)
                inSoftware.clear();
            if (depth == 2)
                inProduct = false;
            --depth;
        } else if (token == QXmlStreamReader::Characters && inProduct) {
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
    if (root && WithoutWhiteSpace(product) == QLatin1String("QOR")) {
        content.latestVersion = WithoutWhiteSpace(found.latestVersion);
        content.releaseDate = WithoutWhiteSpace(found.releaseDate);
    }
    return true;
}

CheckForQORUpdate::CheckForQORUpdate(QString programVersion, QObject* parent)
    : QObject(parent), programVersion_(std::move(programVersion)), network_(new QNetworkAccessManager(this))
{}

CheckForQORUpdate::~CheckForQORUpdate() = default;

bool CheckForQORUpdate::start(const QString& host)
{
    content_ = {};
    failure_.clear();
    if (host.trimmed().isEmpty())
        return false;
    QUrl url(QStringLiteral("https://%1/software_check/%2").arg(host.trimmed(), QLatin1String(kVersionFile)));
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        failure_ = tr("The update host \"%1\" is no host name.").arg(host);
        return false;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    if (!extraAuthorities_.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities_);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { answered(reply); });
    return true;
}

void CheckForQORUpdate::answered(QNetworkReply* reply)
{
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        failure_ = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                            : tr("The update host answered %1.").arg(status);
        Q_EMIT finished(false);
        return;
    }
    if (!ParseVersionFile(reply->readAll(), content_)) {
        failure_ = tr("The version file is damaged.");
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(!content_.latestVersion.isEmpty() && CompareVersions(content_.latestVersion, programVersion_) > 0);
}

QORUpgradeMessageBox::QORUpgradeMessageBox(const QString& product, const VersionFileContent& latest, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(product);
    setObjectName(QStringLiteral("upgradeMessageBox"));
    auto* headline = new QLabel(tr("A new version of %1 is now available on JOV website.").arg(product), this);
    headline->setAlignment(Qt::AlignCenter);
    QFont bold = headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    headline->setFont(bold);
    auto* version = new QLabel(tr("New %1 Version: %2").arg(product, latest.latestVersion), this);
    version->setObjectName(QStringLiteral("latestVersion"));
    auto* date = new QLabel(tr("New %1 Build Date: %2").arg(product, latest.releaseDate), this);
    date->setObjectName(QStringLiteral("releaseDate"));
    date->setVisible(!latest.releaseDate.isEmpty());
    auto* hint = new QLabel(tr("To turn it on later, use the Settings menu."), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* never = buttons->addButton(tr("Do not show this message again"), QDialogButtonBox::ActionRole);
    never->setObjectName(QStringLiteral("doNotShowAgain"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(never, &QPushButton::clicked, this, [this] {
        doNotShowAgain_ = true;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headline);
    layout->addWidget(version);
    layout->addWidget(date);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

}  // namespace jov::setup::qor
