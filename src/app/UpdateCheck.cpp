/*
 * Asks the update host for the version file, compares the version found there with the program's,
 * and provides the dialog that announces a newer one. A check runs from start through the fetch
 * object to answered, which stores the content or the failure text before it emits finished. The
 * fetch object comes from a library that is resolved once per process. When start returns false,
 * no request was made and finished is not emitted for that call.
 */
#include "app/UpdateCheck.h"

#include "app/UpdateFetch.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

// The network module beside the program, loaded once and kept: its code stays in use while any
// request it made lives. Null, with the reason, when it cannot be loaded.
CreateUpdateFetchFunction UpdateFetchFactory(QString& why)
{
    static QString failure;
    // The static initializer runs once, so a failed load is remembered too: later calls return
    // null with the same reason and do not try again.
    static const CreateUpdateFetchFunction create = [] {
        // Being static, the QLibrary object outlives the checkers, and the resolved function
        // pointer stays usable for later calls.
        static QLibrary module(
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kUpdateFetchModule)));
        const auto found = reinterpret_cast<CreateUpdateFetchFunction>(module.resolve(kCreateUpdateFetch));
        if (found == nullptr)
            failure = module.errorString();
        return found;
    }();
    why = failure;
    return create;
}

}  // namespace

CheckForQORUpdate::CheckForQORUpdate(QString programVersion, QObject* parent)
    : QObject(parent), programVersion_(std::move(programVersion))
{}

CheckForQORUpdate::~CheckForQORUpdate() = default;

bool CheckForQORUpdate::start(const QString& host)
{
    // Results of an earlier check are dropped first, so latest and failure speak of this check
    // alone.
    content_ = {};
    failure_.clear();
    // A blank host returns false with an empty failure text, which lets the caller tell "not
    // configured" from a real error.
    if (host.trimmed().isEmpty())
        return false;
    QUrl url(QStringLiteral("https://%1/software_check/%2").arg(host.trimmed(), QLatin1String(kVersionFile)));
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        failure_ = tr("The update host \"%1\" is no host name.").arg(host);
        return false;
    }
    // The fetch object is made on the first check that gets this far and reused by later ones.
    if (fetch_ == nullptr) {
        QString why;
        const CreateUpdateFetchFunction create = UpdateFetchFactory(why);
        if (create == nullptr) {
            failure_ = tr("The network module could not be loaded: %1").arg(why);
            return false;
        }
        fetch_.reset(create());
    }
    // The answer may arrive after this object is gone. The QPointer turns null then, and the
    // answer is dropped.
    fetch_->Get(url, extraAuthorities_, timeout_,
                [self = QPointer<CheckForQORUpdate>(this)](const UpdateFetch::Answer& answer) {
                    if (!self.isNull())
                        self->answered(answer.status, answer.error, answer.body);
                });
    return true;
}

void CheckForQORUpdate::answered(int status, const QString& error, const QByteArray& body)
{
    // A transfer error takes precedence over the status in the message, as the status may mean
    // nothing without a completed transfer.
    if (!error.isEmpty() || status != 200) {
        failure_ = !error.isEmpty() ? error : tr("The update host answered %1.").arg(status);
        Q_EMIT finished(false);
        return;
    }
    if (!ParseVersionFile(body, content_)) {
        failure_ = tr("The version file is damaged.");
        Q_EMIT finished(false);
        return;
    }
    // An equal or older version, or a file that names no version for this product, gives false
    // with an empty failure text. For program version 1.2024.2.1062, a file naming 1.2024.10.0
    // gives true.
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
    // The label is made even without a date, but hidden, so the layout leaves no gap for it.
    date->setVisible(!latest.releaseDate.isEmpty());
    auto* hint = new QLabel(tr("To turn it on later, use the Settings menu."), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // A button with ActionRole does not trigger the box's accepted signal, so it needs its own
    // connection to close the dialog.
    auto* never = buttons->addButton(tr("Do not show this message again"), QDialogButtonBox::ActionRole);
    never->setObjectName(QStringLiteral("doNotShowAgain"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(never, &QPushButton::clicked, this, [this] {
        // Set before accept, so the choice is in place for whoever handles the dialog's closing.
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
