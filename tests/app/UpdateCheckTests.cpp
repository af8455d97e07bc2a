// The application update check: version comparison, the version file, and the check itself
// against a local HTTPS server whose certificate comes from the test's own authority.

#include "app/UpdateCheck.h"
#include "framework/QtTestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace jov::setup::qor {
namespace {

// The last case of the server test offers 1.2024.10.0 against this: a text comparison would put
// "10" before "2" and miss the update.
constexpr const char* kProgramVersion = "1.2024.2.1062";

// A file that does not open is recorded as a failure and yields empty bytes; ASSERT_TRUE cannot be
// used here because the function returns a value.
QByteArray ReadTlsFile(const char* name)
{
    QFile file(QStringLiteral(QOR_TEST_TLS_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The product name is loose text right after its opening tag, so tests can swap ">QOR" for another
// name without touching the root tag, where QOR follows an underscore.
QByteArray VersionFile(const char* version, const char* date = "2025-01-31")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<JOV_QOR_Version>\n  <SoftwareName>QOR\n    <latest_version>") +
           version + "</latest_version>\n    <release_date>" + date +
           "</release_date>\n  </SoftwareName>\n</JOV_QOR_Version>\n";
}

TEST(UpdateCheckTest, VersionsCompareNumberByNumber)
{
    // A missing part counts as 0, so 1.2024.2 equals 1.2024.2.0, while a part that is no number
    // makes the version older than one with 0 there.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.2024.10.0", "1.2024.2.0", 1}, {"1.2024.2.1062", "1.2024.2.1062", 0}, {"1.2024.2.999", "1.2024.2.1062", -1},
        {"2", "1.9999.9.9", 1},           {"1.2024.2", "1.2024.2.0", 0},         {"1.x.3", "1.0.3", -1},
    };
    for (const auto& c : cases) {
        const int result = CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Reduces the result to -1, 0 or 1, so the size of the number returned does not matter: 5
        // gives 1 - 0 = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateCheckTest, TheVersionFileNamesTheLatestVersionOfThisProductOnly)
{
    VersionFileContent content;
    // The blanks around the version are dropped, but its text is otherwise kept, leading zeros
    // included.
    ASSERT_TRUE(ParseVersionFile(VersionFile(" 1.2024.3.0001 "), content));
    EXPECT_EQ(content.latestVersion, QStringLiteral("1.2024.3.0001"));
    EXPECT_EQ(content.releaseDate, QStringLiteral("2025-01-31"));

    // The product's name with blanks between its letters is still this product.
    ASSERT_TRUE(ParseVersionFile(VersionFile("1.2024.3.0").replace(">QOR", "> Q O R "), content));
    EXPECT_EQ(content.latestVersion, QStringLiteral("1.2024.3.0"));

    // Another product's file is still well formed, so parsing succeeds. The content object holds
    // 1.2024.3.0 from the parse before, so this also shows that the old version is cleared.
    ASSERT_TRUE(ParseVersionFile(VersionFile("9.0.0.0").replace(">QOR", ">Other"), content));
    EXPECT_TRUE(content.latestVersion.isEmpty());

    EXPECT_FALSE(ParseVersionFile("<JOV_QOR_Version><SoftwareName>QOR", content));
    EXPECT_FALSE(ParseVersionFile("", content));
    EXPECT_FALSE(ParseVersionFile("not xml at all", content));
}

// Serves paths over HTTPS with the test authority's server certificate; an unknown path answers 404.
class TestHttpsServer {
public:
    TestHttpsServer()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(ReadTlsFile("server.pem")));
        tls.setPrivateKey(QSslKey(ReadTlsFile("server.key"), QSsl::Rsa));
        // This concerns certificates of clients, which the server does not ask for; the client's
        // own check of the server certificate is unaffected.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(tls);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time. The cast below holds because QSslServer queues QSslSocket objects.
            while (QTcpSocket* next = server.nextPendingConnection()) {
                auto* socket = static_cast<QSslSocket*>(next);
                QObject::connect(socket, &QSslSocket::readyRead, [this, socket] { Answer(*socket); });
            }
        });
        // No port is given, so the system picks a free one, which Host() reads back.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    }
    QString Host() const { return QStringLiteral("localhost:%1").arg(server.serverPort()); }

    // Keyed by request path with its leading slash and looked up at each request, so a test can
    // change it while the server runs.
    std::map<QByteArray, QByteArray> files;

private:
    void Answer(QSslSocket& socket)
    {
        received_ += socket.readAll();
        // A request may arrive in pieces; nothing is answered until the blank line that ends its
        // header is there.
        if (!received_.contains("\r\n\r\n"))
            return;
        // "GET /a HTTP/1.1" split at blanks has the path at index 1; a request without one gives
        // an empty path and so a 404.
        const QByteArray path = received_.split(' ').value(1);
        received_.clear();
        const auto file = files.find(path);
        const QByteArray body = file != files.end() ? file->second : QByteArray("not here");
        socket.write((file != files.end() ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                     QByteArray("Content-Type: text/xml\r\nConnection: close\r\nContent-Length: ") +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the body still goes out whole.
        socket.disconnectFromHost();
    }

    QSslServer server;
    // One buffer serves all connections, so requests must come one after another, as the checks
    // here make them.
    QByteArray received_;
};

class UpdateCheckServerTest : public ::testing::Test {
protected:
    // Runs one check; whether it found a newer version.
    bool Check(CheckForQORUpdate& check, const QString& host)
    {
        // The spy is connected before the start so that it misses no signal. Waiting runs the
        // event loop, in which the server answers too, as both live in this thread.
        QSignalSpy done(&check, &CheckForQORUpdate::finished);
        EXPECT_TRUE(check.start(host));
        EXPECT_TRUE(done.wait(30000));
        // After a timeout the spy is empty and front() would be invalid, so that is tested first.
        return !done.isEmpty() && done.front().front().toBool();
    }

    // Declared ahead of the server because members are built in order and the sockets need the
    // application object.
    QApplication& app = qortest::EnsureApplication();
    TestHttpsServer server;
    const QByteArray path = "/software_check/JOV_QOR_Version.xml";
};

TEST_F(UpdateCheckServerTest, ANewerVersionIsFoundAndEverythingElseAnswersNoUpdate)
{
    const QByteArray authority = ReadTlsFile("ca.pem");
    // An authority file that does not read would otherwise show up only as a failed connection in
    // the cases below.
    ASSERT_EQ(QSslCertificate::fromData(authority).size(), 1);
    const struct {
        const char* name;
        // Without a value the path is not served and the server answers 404, unlike the damaged
        // file, which arrives with 200.
        std::optional<QByteArray> file;
        bool newer;
    } cases[] = {
        {"newer", VersionFile("1.2024.10.0"), true},
        {"same", VersionFile(kProgramVersion), false},
        {"older", VersionFile("1.2023.12.5000"), false},
        {"damaged", QByteArray("<JOV_QOR_Version><SoftwareName>QOR<latest_"), false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        server.files.clear();
        if (c.file)
            server.files[path] = *c.file;
        CheckForQORUpdate check{QString::fromLatin1(kProgramVersion)};
        check.addTrustedAuthorities(authority);
        EXPECT_EQ(Check(check, server.Host()), c.newer) << c.name << ": " << check.failure().toStdString();
        // "No update" has two meanings: same and older are proper answers and leave no failure
        // text, while damaged and missing must give one. The names are wrapped in std::string
        // because comparing plain pointers would not compare the text.
        EXPECT_EQ(check.failure().isEmpty(), c.newer || std::string(c.name) == "same" || std::string(c.name) == "older")
            << c.name;
        if (c.newer) {
            EXPECT_EQ(check.latest().latestVersion, QStringLiteral("1.2024.10.0"));
            EXPECT_EQ(check.latest().releaseDate, QStringLiteral("2025-01-31"));
        }
    }
}

TEST_F(UpdateCheckServerTest, AnUntrustedCertificateOrNoServerAnswersNoUpdate)
{
    // The version offered is far newer, so a result of false can only come from the refused
    // connection.
    server.files[path] = VersionFile("9.0.0.0");
    // The server's authority is not trusted: the certificate check refuses the answer.
    CheckForQORUpdate untrusting{QString::fromLatin1(kProgramVersion)};
    EXPECT_FALSE(Check(untrusting, server.Host()));
    EXPECT_FALSE(untrusting.failure().isEmpty());

    // Nobody listens on the port any more.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read before closing, since a closed server reports port 0.
    const QString host = QStringLiteral("localhost:%1").arg(closed.serverPort());
    closed.close();
    CheckForQORUpdate nobody{QString::fromLatin1(kProgramVersion)};
    // The authority is trusted here, which leaves the missing listener as the reason for the
    // failure.
    nobody.addTrustedAuthorities(ReadTlsFile("ca.pem"));
    EXPECT_FALSE(Check(nobody, host));
    EXPECT_FALSE(nobody.failure().isEmpty());

    // No host set: nothing is asked.
    CheckForQORUpdate none{QString::fromLatin1(kProgramVersion)};
    // Calls start directly because Check expects it to succeed and would then wait for a signal.
    EXPECT_FALSE(none.start(QString()));
}

}  // namespace
}  // namespace jov::setup::qor
