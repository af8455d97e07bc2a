/*
 * Finds the program's data folder, lists the serial ports and writes drive traces as text. The
 * folder name is state shared by the whole process: the setter changes it, and each later path
 * request builds and creates the folder from the name set at that moment, so the name has to be
 * set before the first path is asked for. The port list comes from a scan of /dev whose sorted
 * result goes through the overload that probes given paths.
 */
#include "app/ShellServices.h"

#include <QCollator>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace jov::setup::qor {

namespace {

// The string is built on the first call, so the default name is ready for any caller. Setter and
// getter share it without a lock.
QString& FolderName()
{
    static QString name = QStringLiteral("JOV");
    return name;
}

}  // namespace

void SetLocalAppDataFolderName(const QString& name)
{
    FolderName() = name;
}

QString LocalAppDataFolderName()
{
    return FolderName();
}

bool GetLocalAppDataPath(QString& path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return false;
    }
    const QString folder = data + QLatin1Char('/') + FolderName() + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        return false;
    }
    path = folder;
    return true;
}

void EnumerateComPorts(const QStringList& candidates, QStringList& ports)
{
    for (const QString& candidate : candidates) {
        const QByteArray device = QFile::encodeName(candidate);
        // O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the port
        // from becoming the program's controlling terminal.
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            // Give the driver a moment before the next port is opened.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ports.append(candidate);
        } else if (errno == EBUSY || errno == EACCES || errno == EPERM) {
            // These errors mean the device node is there. Other errors, such as ENOENT, drop the
            // candidate silently.
            ports.append(candidate);
        }
    }
}

void EnumerateComPorts(QStringList& ports)
{
    const QDir dev(QStringLiteral("/dev"));
    // Device nodes are not regular files, so QDir::System is needed to have them listed.
    QStringList names = dev.entryList({QStringLiteral("ttyS*"), QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                      QDir::System | QDir::Files);
    QCollator collator;
    // Numeric mode compares digit runs as numbers, so ttyS2 comes before ttyS10.
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
    QStringList candidates;
    for (const QString& name : names) {
        candidates.append(dev.filePath(name));
    }
    EnumerateComPorts(candidates, ports);
}

bool WriteTraceDataFile(const QString& path, const TraceData& trace)
{
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::out | std::ios::trunc);
    if (!out) {
        return false;
    }
    const std::size_t n = trace.signalNames.size();
    out << "Number of Channels: " << n << "\n";
    for (std::size_t i = 0; i < n; ++i) {
        out << "Signal Item " << i + 1 << ": " << trace.signalNames[i] << "\n";
    }
    out << "\n";
    // Counts single values, not samples: 2 signals with 3 samples give 6.
    out << "Number of datapoints: " << trace.values.size();
    for (std::size_t i = 0; i < trace.values.size(); ++i) {
        // The break comes before each sample, so the first one also ends the count line. Testing n
        // first avoids a division by zero when there are no signals.
        if (n != 0 && i % n == 0) {
            out << "\n";
        }
        out << trace.values[i] << " ";
    }
    out.close();
    return true;
}

}  // namespace jov::setup::qor
