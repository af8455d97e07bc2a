#pragma once

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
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
    void TearDown() override { Slot().reset(); }

private:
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
