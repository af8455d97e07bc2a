// The update check's network request, in a module of its own so that the program loads Qt Network
// (and the Kerberos and proxy libraries it brings) only when it checks for updates.
#include "app/UpdateFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

using jov::setup::qor::UpdateFetch;

class NetworkUpdateFetch final : public UpdateFetch {
public:
    void Get(const QUrl& url, const QByteArray& extraAuthorities, std::chrono::milliseconds timeout,
             std::function<void(const Answer&)> done) override
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(static_cast<int>(timeout.count()));
        if (!extraAuthorities.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(QSslCertificate::fromData(extraAuthorities));
            request.setSslConfiguration(tls);
        }
        QNetworkReply* reply = network_.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            reply->deleteLater();
            Answer answer;
            if (reply->error() != QNetworkReply::NoError) {
                answer.error = reply->errorString();
            }
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.body = reply->readAll();
            done(answer);
        });
    }

private:
    QNetworkAccessManager network_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) UpdateFetch* qor_create_update_fetch()
{
    return new NetworkUpdateFetch;
}
