#pragma once

#include "framework/CallQueue.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace jov::setup::qor {

// Finds a drive on a serial line when its port, baud rate or drive address is not known: a worker
// tries every drive address from 63 down to 1, on every port of the chosen range, at five baud
// rates, and stops at the first combination at which a drive answers. "Apply Settings" accepts
// the dialog with the drive address, port and baud rate found.
//
// The worker never touches a widget: its progress and result reach the dialog through a call queue.
// Cancel stops it at its next attempt and waits for it.
class CScanForAmpDialog : public QDialog {
    Q_OBJECT
public:
    // The rates tried, fastest first; faster lines cannot be scanned.
    static constexpr int kBaudRates[] = {115200, 57600, 38400, 19200, 9600};
    static constexpr int kHighestAddress = 63;

    // The ports present under `deviceFolder`, and the channel plug-ins' folder (empty: beside the
    // program).
    explicit CScanForAmpDialog(QWidget* parent = nullptr, const std::string& deviceFolder = "/dev",
                               std::string pluginFolder = {});
    ~CScanForAmpDialog() override;

    // A port given by path (a pseudo-terminal, say) that the device folder does not list.
    void addPort(const QString& path);
    // Shows a warning; a message box unless replaced.
    void setWarningSink(std::function<void(const QString&)> sink) { warn_ = std::move(sink); }

    // The ports of the range from start to end, both included, in list order or backwards when the
    // end comes first; empty when either is not a listed port.
    static QStringList portRange(const QStringList& ports, const QString& start, const QString& end);

    // The result after "Apply Settings".
    int driveAddress() const { return address_; }
    QString port() const { return port_; }
    int baudRate() const { return baud_; }
    bool scanning() const { return worker_.joinable() && !finished_; }

public Q_SLOTS:
    void startScan();
    void reject() override;

private:
    // The worker's loop; its reports are queued to the dialog.
    void scan(QStringList ports);
    void stopWorker();
    void setStatus(const QString& text);
    void found(int address, const QString& port, int baud);
    void notFound();

    std::string pluginFolder_;
    std::function<void(const QString&)> warn_;
    // Declared before the worker, which is joined before it goes.
    jov::mfcext::mvc::CallQueue calls_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool finished_ = false;
    int address_ = 0;
    QString port_;
    int baud_ = 0;

    QPushButton* start_;
    QPushButton* apply_;
    QLineEdit* status_;
    QProgressBar* progress_;
    QLineEdit* addressText_;
    QLineEdit* portText_;
    QLineEdit* baudText_;
    QComboBox* first_;
    QComboBox* last_;
};

}  // namespace jov::setup::qor
