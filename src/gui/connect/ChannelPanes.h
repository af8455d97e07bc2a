#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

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
    // Whether the values can be connected with; when not, `reason` names the field and what is
    // wrong with it.
    virtual bool validate(QString& reason)
    {
        reason.clear();
        return true;
    }
    // Where a connect with the values goes, as the user names it ("drive address 5 on /dev/ttyS0
    // at 115200 baud", "192.168.1.10").
    virtual QString target() const { return {}; }

    // What a probe reported.
    enum ProbeResult : int { NoReport = 0, ReportLines = 1, ProbeFailed = 2 };
    // Binds the editor to the session's drive and lists what is present; tells the dialog what
    // the probe reported through `probed` and returns the same result.
    virtual int probeChannel();
    // The USB pane probes again and again while the dialog is open: a connect stops it, a
    // failed one resumes it.
    virtual void stopRefresh() {}
    virtual void resumeRefresh() {}

Q_SIGNALS:
    void changed();
    // A probe's result and its report lines (or the reason it failed).
    void probed(int result, const QString& text);
    // A value the editor refused, and why.
    void refused(const QString& text);

protected:
    // The "Restore Defaults" button, disabled while connected.
    QPushButton* addRestoreButton();

    ChannelEditor& editor_;
    bool connected_;
};

// RS-232 and RS-485: drive address, serial port and baud rate. The port is chosen among those
// present or typed as a path (a pseudo-terminal, say); "Refresh" lists the ports present again.
class ChannelPane_Serial : public CChannelPane {
    Q_OBJECT
public:
    ChannelPane_Serial(ChannelEditor& editor, bool connected, QWidget* parent);
    void updateControls() override;
    bool validate(QString& reason) override;
    QString target() const override;
    // Runs the drive scan of "Auto Detect..." and returns its result (tests answer in place of
    // the user); a modal run unless replaced.
    void setScanRunner(std::function<int(CScanForAmpDialog&)> runner) { runScan_ = std::move(runner); }

protected:
    // Return in the port box takes the typed path and goes no further: it does not connect.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPorts();
    void showPort();
    void addressEdited();
    // Takes the port path typed into the port box; a path that is no port present is refused,
    // and told of through `refused` when `report` is set.
    bool portTyped(bool report);
    void refreshPorts();
    void autoDetect();

    std::function<int(CScanForAmpDialog&)> runScan_;
    // The typed path refused last: leaving the box with it says so only once.
    QString refusedPath_;

    QLineEdit* address_;
    QComboBox* port_;
    QPushButton* refresh_;
    QComboBox* baud_;
};

// USB: the drive's device, chosen among those that answer. The devices are probed again every
// 3 s, so that a drive plugged in while the dialog is open is offered (the first one selected),
// and one unplugged is no longer.
class ChannelPane_Serial_USB : public CChannelPane {
    Q_OBJECT
public:
    static constexpr int kProbeTimerId = 336;
    static constexpr int kProbePeriodMs = 3000;

    ChannelPane_Serial_USB(ChannelEditor& editor, bool connected, QWidget* parent);
    ~ChannelPane_Serial_USB() override;

    void updateControls() override;
    // True when a device is listed.
    bool validate(QString& reason) override;
    QString target() const override;
    int probeChannel() override;
    void stopRefresh() override;
    void resumeRefresh() override;
    bool refreshing() const;

private:
    void fillDevices();
    void deviceChosen();
    void probeTick();

    QComboBox* device_;
    QTimer* timer_;
    // A tick that comes while a probe still runs (a message box of the dialog runs its own event
    // loop) is skipped.
    bool probing_ = false;
    int lastCount_ = 0;
};

// Ethernet: the drive's IPv4 address.
class ChannelPane_Ethernet : public CChannelPane {
    Q_OBJECT
public:
    ChannelPane_Ethernet(ChannelEditor& editor, bool connected, QWidget* parent);
    void updateControls() override;
    bool validate(QString& reason) override;
    QString target() const override;

private:
    void addressEdited();

    QLineEdit* address_;
};

}  // namespace jov::setup::qor
