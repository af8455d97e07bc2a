#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QVBoxLayout;

namespace jov::setup::qor::drive {
class HostDriveSession;
}

namespace jov::setup::qor {

class CChannelPane;
class ChannelEditor;
class ChannelEditorSet;

// The modal dialog in which the user picks the interface, sets up its channel, chooses the access
// mode and connects the session's drive. With the drive already connected it opens as "Connection
// Settings": the interface and port are fixed; the access mode and what the pane still offers
// (the serial rate and drive address, kept for the next connect) may change.
class CConnectDialog : public QDialog {
    Q_OBJECT
public:
    CConnectDialog(drive::HostDriveSession& session, ChannelEditorSet& editors, QSettings& profile,
                   QWidget* parent = nullptr);
    ~CConnectDialog() override;

    // Where the channel plug-ins are loaded from; empty: beside the program. The editors probe
    // through the plug-ins of their own folder (ChannelEditorSet::setPluginFolder).
    void setPluginFolder(const std::string& folder) { pluginFolder_ = folder; }
    // Shows an error; a message box unless replaced.
    void setErrorSink(std::function<void(const QString&)> sink) { showError_ = std::move(sink); }

    CChannelPane* pane() const { return pane_.get(); }
    // The state of "Check for FW Update".
    bool checkForFirmwareUpdate() const;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    void interfaceChanged();
    // Tab follows the layout: the interface, the pane's fields, the access, the check box, the
    // buttons (the pane is made after the rest, and would come last).
    void orderTabs();
    void editorChanged();
    void probeResult(int result, const QString& text);
    // Connects through the session's link; false, with the reason shown, when it did not.
    bool connectDrive();
    void updateConnectButton();
    int selectedInterface() const;
    void saveConnectionProfile();
    bool applyAccessMode();

    drive::HostDriveSession& session_;
    ChannelEditorSet& editors_;
    QSettings& profile_;
    std::unique_ptr<CChannelPane> pane_;
    ChannelEditor* editor_ = nullptr;
    bool connected_ = false;
    // A pane reported a change while the drive was connected: OK applies the editor.
    bool changedWhileConnected_ = false;
    std::string pluginFolder_;
    std::function<void(const QString&)> showError_;

    QComboBox* interface_;
    QGroupBox* settings_;
    QVBoxLayout* paneArea_;
    QPlainTextEdit* report_;
    QComboBox* access_;
    QCheckBox* checkForUpdate_;
    QPushButton* connect_;
};

}  // namespace jov::setup::qor
