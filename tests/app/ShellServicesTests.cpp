/*
 * Runs three shell helpers against the real file system and a real terminal device. The folder
 * test and the trace test build a settings sandbox before anything else, and the port test brings
 * its own device. Each test then calls a helper and compares what it returns or leaves behind.
 */
#include "app/ShellServices.h"
#include "framework/QtTestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

using namespace jov::setup::qor;

TEST(ShellServices, LocalAppDataFolderIsMadeOnceAndFoundAgain)
{
    qortest::SettingsSandbox sandbox;
    SetLocalAppDataFolderName(QStringLiteral("ACM"));
    QString path = QStringLiteral("unchanged");
    ASSERT_TRUE(GetLocalAppDataPath(path));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/ACM/")));
    EXPECT_TRUE(QFileInfo(path).isDir());
    QString again;
    EXPECT_TRUE(GetLocalAppDataPath(again));
    EXPECT_EQ(again, path);
    // The name is set through a free function, not through the sandbox object, so it is left as
    // JOV for tests that run later in the same process.
    SetLocalAppDataFolderName(QStringLiteral("JOV"));
}

TEST(ShellServices, PortsThatExistAreListedAndTheListIsOnlyAppended)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // A pseudo terminal gives a device path that exists without any hardware; both ends stay open
    // until the listing is done.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    QStringList ports{QStringLiteral("kept")};
    EnumerateComPorts({QString::fromLocal8Bit(name), QStringLiteral("/dev/no-such-port")}, ports);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("kept"), QString::fromLocal8Bit(name)}));
    EnumerateComPorts({}, ports);
    EXPECT_EQ(ports.size(), 2);
    ::close(slave);
    ::close(master);
}

TEST(ShellServices, TraceFileHoldsOneSampleALine)
{
    qortest::SettingsSandbox sandbox;
    const QString path = sandbox.Path(QStringLiteral("trace.txt"));
    TraceData trace;
    trace.signalNames = {"Current", "Velocity"};
    // Six values over two signals make three lines, and 0.1234567 comes out with six significant
    // digits as 0.123457.
    trace.values = {1, 2, 3.5, 4, 5, 0.1234567};
    ASSERT_TRUE(WriteTraceDataFile(path, trace));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Number of Channels: 2\nSignal Item 1: Current\nSignal Item 2: Velocity\n\n"
                                         "Number of datapoints: 6\n1 2 \n3.5 4 \n5 0.123457 "));
    EXPECT_FALSE(WriteTraceDataFile(sandbox.Path(QStringLiteral("missing/folder/trace.txt")), trace));
}

}  // namespace
