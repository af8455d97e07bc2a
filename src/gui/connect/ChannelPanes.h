#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace jov::setup::qor {

class CScanForAmpDialog;
class ChannelEditor;

// The pane of the connect dialog that shows one channel editor's values. It tells the dialog of
// every change the user makes through `changed`.
class CChannelPane : public QWidget {
    Q_OBJECT
public:
    // While the drive is connected the channel cannot change: its controls are disabled.
    CChannelPane(ChannelEditor& editor, bool connected, QWidget* parent);

    ChannelEditor& editor() const { return editor_; }
    // Shows the editor's values.
    virtual void updateControls() = 0;
    // Whether the values can be connected with.
    virtual bool validate() { return true; }

Q_SIGNALS:
    void changed();

protected:
    // The "Restore Defaults" button, disabled while connected.
    QPushButton* addRestoreButton();

    ChannelEditor& editor_;
    bool connected_;
};

// RS-232 and RS-485: drive address, serial port and baud rate.
class ChannelPane_Serial : public CChannelPane {
    Q_OBJECT
public:
    ChannelPane_Serial(ChannelEditor& editor, bool connected, QWidget* parent);
    void updateControls() override;
    bool validate() override;
    // Runs the drive scan of "Auto Detect..." and returns its result (tests answer in place of
    // the user); a modal run unless replaced.
    void setScanRunner(std::function<int(CScanForAmpDialog&)> runner) { runScan_ = std::move(runner); }

private:
    void fillPorts();
    void addressEdited();
    void autoDetect();

    std::function<int(CScanForAmpDialog&)> runScan_;

    QLineEdit* address_;
    QComboBox* port_;
    QComboBox* baud_;
};

// Ethernet: the drive's IPv4 address.
class ChannelPane_Ethernet : public CChannelPane {
    Q_OBJECT
public:
    ChannelPane_Ethernet(ChannelEditor& editor, bool connected, QWidget* parent);
    void updateControls() override;
    bool validate() override;

private:
    void addressEdited();

    QLineEdit* address_;
};

}  // namespace jov::setup::qor
