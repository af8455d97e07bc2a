#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace qortest {

// The QApplication of a test executable (offscreen, as scripts/test sets it up): made on the main
// thread by the first test that needs widgets, destroyed after the last test. Tests without
// widgets never pay for it.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    static QApplication& Application()
    {
        if (!Slot()) {
            if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            static int argc = 1;
            static char name[] = "qor-tests";
            static char* argv[] = {name, nullptr};
            Slot() = std::make_unique<QApplication>(argc, argv);
            QApplication::setQuitOnLastWindowClosed(false);
        }
        return *Slot();
    }
    void TearDown() override
    {
        if (Slot()) {
            Slot().reset();
            AwaitPoolThreadsEnded();
        }
    }

private:
    // Ending the application ends Qt's global thread pool, on which Qt's painting scales and fills
    // large images: it deletes each pool thread's QThread as soon as its run has returned, while the
    // thread itself still has to end and let go of its own reference to its thread data. A process
    // that ends meanwhile can have LeakSanitizer report that thread data as leaked (152 bytes
    // allocated inside Qt Core, seen on loaded machines). Qt names those threads "Thread (pooled)":
    // the test process waits until they are gone.
    static void AwaitPoolThreadsEnded()
    {
        const QDeadlineTimer deadline(10000);
        while (PoolThreadRunning() && !deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    static bool PoolThreadRunning()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("Thread (pooled)")) {
                return true;
            }
        }
        return false;
    }
    static std::unique_ptr<QApplication>& Slot()
    {
        static std::unique_ptr<QApplication> application;
        return application;
    }
};

inline QApplication& EnsureApplication()
{
    return QtApplicationEnvironment::Application();
}

// Points the machine-wide and the user's settings, and the user's folders, at a fresh temporary
// folder for one test.
class SettingsSandbox {
public:
    SettingsSandbox()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            saved_.emplace_back(name, qgetenv(name));
        }
        qputenv("HOME", dir_.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("home/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("home/.config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("home/.cache")).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("system")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("user")));
    }
    ~SettingsSandbox()
    {
        for (const auto& [name, value] : saved_) {
            qputenv(name, value);
        }
    }
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;
    QString Path(const QString& name = QString()) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

}  // namespace qortest
