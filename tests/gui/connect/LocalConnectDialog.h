#pragma once

#include "app/CQORApp.h"
#include "app/session/DriveSession.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/ProgramConnect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace jov::setup::qor::testing {

// The program's connect dialog, answered as an engineer fills it in for a simulated drive on this
// computer: Ethernet to 127.0.0.1 on the drive's port, with the access given; the firmware check
// as given, or as the dialog offers it. Its profile and channel files are kept in `folder`.
inline void InstallLocalConnectDialog(CQORApp& app, const std::string& folder, std::uint16_t port,
                                      int access = mfcext::mvc::DriveSession::kReadWrite,
                                      std::optional<bool> checkFirmware = std::nullopt)
{
    ConnectDialogSetup setup;
    setup.profile = std::make_unique<QSettings>(QString::fromStdString(folder + "/profile.conf"), QSettings::IniFormat);
    setup.editors = std::make_unique<ChannelEditorSet>(*setup.profile, folder);
    setup.editors->ethernetChannel.SetPort(port);
    setup.run = [access, checkFirmware](CConnectDialog& dialog) {
        auto* interface = dialog.findChild<QComboBox*>(QStringLiteral("interface"));
        interface->setCurrentIndex(interface->findText(QStringLiteral("Ethernet")));
        auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("ipAddress"));
        address->setText(QStringLiteral("127.0.0.1"));
        Q_EMIT address->editingFinished();
        dialog.findChild<QComboBox*>(QStringLiteral("accessControl"))->setCurrentIndex(access);
        if (checkFirmware.has_value())
            dialog.findChild<QCheckBox*>(QStringLiteral("checkForUpdate"))->setChecked(*checkFirmware);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("connect")), Qt::LeftButton);
        return dialog.result();
    };
    InstallConnectDialog(app, std::move(setup));
}

}  // namespace jov::setup::qor::testing
