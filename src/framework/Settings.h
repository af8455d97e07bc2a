#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace jov::mfcext::mvc {

// The two settings stores of the program, INI files (/etc/xdg and ~/.config, ".conf") named after the company and the product:
// the machine-wide one (system scope, read-only for the program) and the user's profile.
inline std::unique_ptr<QSettings> MachineSettings(const QString& company, const QString& product)
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, company, product);
}

inline std::unique_ptr<QSettings> UserProfile(const QString& company, const QString& product)
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, company, product);
}

// Writes the settings out now; true when that succeeded.
inline bool Flush(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace jov::mfcext::mvc
