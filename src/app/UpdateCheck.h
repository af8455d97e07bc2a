#pragma once

#include "app/VersionFile.h"

#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace jov::setup::qor {

class UpdateFetch;

// The application update check: asks the update host over HTTPS (with the system's certificate
// checks) for the version file and tells whether it names a newer version than the program's.
// The request runs in the network layer's own thread (the network module, loaded with the first
// check); the answer arrives as `finished` on the user-interface thread. Anything that goes wrong
// (no host, no answer in time, another status, a damaged or missing file) answers "no update",
// with the reason in `failure`.
class CheckForQORUpdate : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kVersionFile = "JOV_QOR_Version.xml";
    static constexpr std::chrono::milliseconds kTimeout{10000};

    explicit CheckForQORUpdate(QString programVersion, QObject* parent = nullptr);
    ~CheckForQORUpdate() override;

    // Certificates trusted besides the system's (a test's own authority, PEM); checks stay on.
    void addTrustedAuthorities(const QByteArray& pem) { extraAuthorities_ += pem; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // Starts the check against https://<host>/software_check/; false (and nothing starts) when no
    // host is set, or when the network module cannot be loaded (the reason in `failure`).
    bool start(const QString& host);

    const VersionFileContent& latest() const { return content_; }
    const QString& failure() const { return failure_; }

Q_SIGNALS:
    void finished(bool newer);

private:
    void answered(int status, const QString& error, const QByteArray& body);

    QString programVersion_;
    std::unique_ptr<UpdateFetch> fetch_;
    QByteArray extraAuthorities_;
    std::chrono::milliseconds timeout_ = kTimeout;
    VersionFileContent content_;
    QString failure_;
};

// "A new version of QOR is now available": the latest version and, when known, its release date;
// "Do not show this message again" switches the check off.
class QORUpgradeMessageBox : public QDialog {
    Q_OBJECT
public:
    QORUpgradeMessageBox(const QString& product, const VersionFileContent& latest, QWidget* parent);
    // Whether the user chose not to be told again.
    bool doNotShowAgain() const { return doNotShowAgain_; }

private:
    bool doNotShowAgain_ = false;
};

}  // namespace jov::setup::qor
