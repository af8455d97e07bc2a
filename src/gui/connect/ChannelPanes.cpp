/*
 * Shows the connection settings of a ChannelEditor as form controls for a serial line, a USB drive
 * or an Ethernet address, and writes the user's edits back to it. The editor holds the settings:
 * updateControls() copies them into the widgets, the slots push edits the other way and then emit
 * changed(), and target() reads the editor or the box to describe the connection. Probing goes
 * through attachConnector() and is reported by probed(); the USB pane repeats it on a timer until
 * a probe fails. validate() decides whether the shown values can be used, and in the serial pane
 * it also stores text that was typed but not yet taken.
 */
#include "gui/connect/ChannelPanes.h"

#include "gui/connect/CScanForAmpDialog.h"
#include "gui/connect/ChannelEditors.h"
#include "framework/Ipv4Address.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace jov::setup::qor {

using Entries = jov::mfcext::mvc::JOVDataEditor::EnumEntries;

namespace ipv4 = jov::mfcext::mvc::ipv4;

// The pane keeps a reference to the editor, so the editor must outlive it. The connected flag is
// fixed here; a pane does not follow a later connect or disconnect.
CChannelPane::CChannelPane(ChannelEditor& editor, bool connected, QWidget* parent)
    : QWidget(parent), editor_(editor), connected_(connected)
{}

// Attaches the editor to the drive's connector and turns the outcome into a result code and a
// text. A std::exception ends here as ProbeFailed with its message, so a timer or dialog can call
// this without its own handler. probed() is emitted on a quiet probe too, with NoReport and an
// empty text.
int CChannelPane::probeChannel()
{
    int result = NoReport;
    QString text;
    try {
        editor_.attachConnector();
        if (editor_.hasMessages()) {
            result = ReportLines;
            text = QString::fromStdString(editor_.getMessages());
        }
    } catch (const std::exception& failure) {
        result = ProbeFailed;
        text = QString::fromStdString(failure.what());
    }
    Q_EMIT probed(result, text);
    return result;
}

// Creates the button as a child of the pane, but the caller must place it in a layout. While
// connected it is hidden as well as disabled.
QPushButton* CChannelPane::addRestoreButton()
{
    auto* button = new QPushButton(tr("&Restore Defaults"), this);
    button->setObjectName(QStringLiteral("restoreDefaults"));
    button->setEnabled(!connected_);
    button->setVisible(!connected_);
    // updateControls() runs at click time, when the pane is fully built, so the derived pane's
    // version refreshes the widgets. It has to follow discardChanges(), or the boxes would keep
    // showing the dropped values.
    connect(button, &QPushButton::clicked, this, [this] {
        editor_.discardChanges();
        updateControls();
        Q_EMIT changed();
    });
    return button;
}

// ----- ChannelPane_Serial

ChannelPane_Serial::ChannelPane_Serial(ChannelEditor& editor, bool connected, QWidget* parent)
    : CChannelPane(editor, connected, parent), address_(new QLineEdit(this)), port_(new QComboBox(this)),
      refresh_(new QPushButton(tr("Re&fresh"), this)), baud_(new QComboBox(this))
{
    address_->setObjectName(QStringLiteral("driveAddress"));
    address_->setValidator(
        new QIntValidator(ChannelEditor_Serial::kFirstAddress, ChannelEditor_Serial::kLastAddress, address_));
    port_->setObjectName(QStringLiteral("serialPort"));
    // Any terminal may be typed by its path; typed text never becomes an item by itself.
    port_->setEditable(true);
    port_->setInsertPolicy(QComboBox::NoInsert);
    // A path is taken as typed: completing it to a longer listed name would pick another port.
    port_->setCompleter(nullptr);
    port_->setMinimumContentsLength(16);
    port_->lineEdit()->setPlaceholderText(tr("/dev/ttyUSB0"));
    port_->setToolTip(tr("A serial port of this machine, or the path of any other terminal"));
    refresh_->setObjectName(QStringLiteral("refreshPorts"));
    refresh_->setToolTip(tr("List the serial ports present now"));
    baud_->setObjectName(QStringLiteral("baudRate"));
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_, 1);
    portRow->addWidget(refresh_);
    auto* form = new QFormLayout(this);
    form->addRow(tr("Drive A&ddress:"), address_);
    auto* portLabel = new QLabel(tr("Serial &Port:"), this);
    portLabel->setBuddy(port_);
    form->addRow(portLabel, portRow);
    form->addRow(tr("&Baud Rate:"), baud_);
    auto* detect = new QPushButton(tr("Auto D&etect..."), this);
    detect->setObjectName(QStringLiteral("autoDetect"));
    detect->setEnabled(!connected);
    detect->setVisible(!connected);
    connect(detect, &QPushButton::clicked, this, &ChannelPane_Serial::autoDetect);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(detect);
    buttons->addWidget(addRestoreButton());
    buttons->addStretch();
    form->addRow(QString(), buttons);
    // A connected line keeps its port; the rate and address are kept for the next connect.
    port_->setEnabled(!connected);
    refresh_->setEnabled(!connected);

    // The rates are filled in once, here, while the ports are filled again by updateControls().
    // The item data carries the editor's value, which findData() later uses to select the rate.
    Entries rates;
    editor_.getEnumEntries(1, rates);
    for (const auto& rate : rates)
        baud_->addItem(rate.text, rate.value);

    // activated fires only for a choice made by the user, not for setCurrentIndex(), so
    // updateControls() can set the boxes without writing back to the editor or emitting changed().
    connect(baud_, &QComboBox::activated, this, [this] {
        if (editor_.setEnumParam(1, baud_->currentData().toInt()))
            Q_EMIT changed();
    });
    connect(port_, &QComboBox::activated, this, [this] {
        if (editor_.setEnumParam(2, port_->currentData().toInt()))
            Q_EMIT changed();
    });
    // Return in the box, or leaving it, takes a typed path.
    port_->lineEdit()->installEventFilter(this);
    connect(port_->lineEdit(), &QLineEdit::editingFinished, this, [this] { portTyped(true); });
    connect(refresh_, &QPushButton::clicked, this, &ChannelPane_Serial::refreshPorts);
    connect(address_, &QLineEdit::editingFinished, this, &ChannelPane_Serial::addressEdited);
    updateControls();
}

// Rebuilds the list from the editor. Clearing also wipes typed text, and the first item added to
// an empty box may become current by itself, so callers follow this with showPort() to restore the
// real selection.
void ChannelPane_Serial::fillPorts()
{
    port_->clear();
    Entries ports;
    editor_.getEnumEntries(2, ports);
    for (const auto& port : ports)
        port_->addItem(port.text, port.value);
}

// Selects the item whose data matches the editor's port value. With no such port the index becomes
// -1, which leaves the box empty rather than showing a port that is not in use.
void ChannelPane_Serial::showPort()
{
    int value = 0;
    port_->setCurrentIndex(editor_.getEnumParam(2, value) ? port_->findData(value) : -1);
}

void ChannelPane_Serial::updateControls()
{
    // The ports must be listed before showPort() below, which searches the items for the editor's
    // value.
    fillPorts();
    int value = 0;
    address_->setText(editor_.getIntParam(0, value) ? QString::number(value) : QString());
    showPort();
    if (editor_.getEnumParam(1, value))
        baud_->setCurrentIndex(baud_->findData(value));
}

// Settles the text in the port box: a listed name selects that port, an empty box goes back to the
// editor's port, and other text is offered to the editor as a path. Returns false when no port
// results. With report false a refusal emits no signal, which lets validate() put the message in
// its own reason.
bool ChannelPane_Serial::portTyped(bool report)
{
    const QString typed = port_->currentText().trimmed();
    // Typing does not move the current index, so the text is compared too. With /dev/ttyUSB0
    // selected and /dev/ttyUSB1 typed, the index still points at the first one.
    if (port_->currentIndex() >= 0 && typed == port_->itemText(port_->currentIndex()))
        return true;  // a listed port, chosen or shown
    const int listed = port_->findText(typed);
    if (listed >= 0) {
        port_->setCurrentIndex(listed);
        if (editor_.setEnumParam(2, port_->itemData(listed).toInt()))
            Q_EMIT changed();
        return true;
    }
    if (typed.isEmpty()) {
        showPort();
        return port_->currentIndex() >= 0;
    }
    if (!editor_.setStringParam(2, typed)) {
        // The refused path stays in the box to be corrected; nothing connects with it.
        QString message;
        editor_.takeMessage(message);
        // The same refused path is reported once: Return followed by leaving the box gives one
        // signal, not two. The path is stored before the signal goes out, so a handler that takes
        // the focus does not set off a second report. With report false the exchange is skipped,
        // and a later reported attempt still speaks.
        if (report && typed != std::exchange(refusedPath_, typed))
            Q_EMIT refused(message);
        return false;
    }
    refusedPath_.clear();
    // Accepting a path can add a port to the editor's list, so the items are rebuilt before the
    // port is selected.
    fillPorts();
    showPort();
    Q_EMIT changed();
    return true;
}

// Handles Return and Enter in the port box itself. Returning true consumes the key, so it neither
// reaches the line edit nor goes on to press the dialog's default button.
bool ChannelPane_Serial::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == port_->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            refusedPath_.clear();  // asked again: answered again
            portTyped(true);
            return true;
        }
    }
    return CChannelPane::eventFilter(watched, event);
}

// Asks the editor to list the ports again, then rebuilds the box. refreshPorts() belongs to the
// serial editor only, hence the cast; with another editor nothing happens.
void ChannelPane_Serial::refreshPorts()
{
    auto* serial = dynamic_cast<ChannelEditor_Serial*>(&editor_);
    if (serial == nullptr)
        return;
    serial->refreshPorts();
    fillPorts();
    showPort();
    Q_EMIT changed();
}

void ChannelPane_Serial::addressEdited()
{
    // 0 lies outside the valid range 1 to 63, so when the editor gives no address any valid number
    // counts as a change.
    int before = 0;
    editor_.getIntParam(0, before);
    bool ok = false;
    const int address = address_->text().toInt(&ok);
    if (ok && address != before && editor_.setIntParam(0, address))
        Q_EMIT changed();
    int now = 0;
    // The box is rewritten from the editor, so a number the editor did not take is replaced by the
    // one in force.
    address_->setText(editor_.getIntParam(0, now) ? QString::number(now) : QString());
}

// Runs the scan dialog and, if it is accepted, copies the address, port and rate it found into the
// editor. Cancelling leaves the settings as they were.
void ChannelPane_Serial::autoDetect()
{
    auto* serial = dynamic_cast<ChannelEditor_Serial*>(&editor_);
    CScanForAmpDialog scan(this, serial != nullptr ? serial->deviceFolder() : std::string("/dev"));
    // A port given by path is scanned too.
    QString current;
    if (editor_.getStringParam(2, current))
        scan.addPort(current);
    // runScan_, when set, runs in place of the modal exec() and must return a dialog result code.
    if ((runScan_ ? runScan_(scan) : scan.exec()) != QDialog::Accepted)
        return;
    editor_.setIntParam(0, scan.driveAddress());
    editor_.setStringParam(2, scan.port());
    Entries rates;
    editor_.getEnumEntries(1, rates);
    // The found rate is matched by its text against the rates this line offers. One that is not
    // offered, such as 921600 on RS-232, which ends at 115200, leaves the current rate unchanged.
    for (const auto& rate : rates) {
        if (rate.text == QString::number(scan.baudRate()))
            editor_.setEnumParam(1, rate.value);
    }
    updateControls();
    Q_EMIT changed();
}

// Checks the address first, then the port, and gives the first problem as the reason. It is not a
// pure check: it stores pending text in the editor and may emit changed(), so that target() and
// the connect use what the boxes show.
bool ChannelPane_Serial::validate(QString& reason)
{
    reason.clear();
    // An address typed but not yet taken (its box may hold a number the box itself cannot take
    // yet, "99") is judged as it stands: the address used is the one the box shows.
    bool number = false;
    const QString typed = address_->text().trimmed();
    const int address = typed.toInt(&number);
    if (!number || address < ChannelEditor_Serial::kFirstAddress || address > ChannelEditor_Serial::kLastAddress) {
        reason = typed.isEmpty() ? tr("Drive Address: enter the drive's address, %1 to %2.")
                                       .arg(ChannelEditor_Serial::kFirstAddress)
                                       .arg(ChannelEditor_Serial::kLastAddress)
                                 : tr("Drive Address: %1 is not a drive address; a drive answers at %2 to %3.")
                                       .arg(typed)
                                       .arg(ChannelEditor_Serial::kFirstAddress)
                                       .arg(ChannelEditor_Serial::kLastAddress);
        return false;
    }
    // The range has been checked by now. The explicit call is needed because the line edit does
    // not signal editingFinished while its validator finds the text incomplete.
    addressEdited();
    // A path typed but not yet taken (Connect pressed straight after typing) is taken first.
    if (!portTyped(false)) {
        QString message;
        editor_.takeMessage(message);
        reason = tr("Serial Port: %1")
                     .arg(message.isEmpty()
                              ? tr("%1 is not a serial port of this machine.").arg(port_->currentText().trimmed())
                              : message);
        return false;
    }
    if (port_->count() == 0 || port_->currentIndex() < 0) {
        reason = tr("Serial Port: no serial port is chosen.");
        return false;
    }
    return true;
}

// Reads the editor, not the boxes, so pending text appears only after validate() has taken it. An
// example is "drive address 63 on /dev/ttyUSB0 at 115200 baud".
QString ChannelPane_Serial::target() const
{
    int address = 0;
    QString port;
    int baud = 0;
    editor_.getIntParam(0, address);
    editor_.getStringParam(2, port);
    editor_.getEnumParam(1, baud);
    return tr("drive address %1 on %2 at %3 baud").arg(address).arg(port).arg(baud);
}

// ----- ChannelPane_Serial_USB

ChannelPane_Serial_USB::ChannelPane_Serial_USB(ChannelEditor& editor, bool connected, QWidget* parent)
    : CChannelPane(editor, connected, parent), device_(new QComboBox(this)), timer_(new QTimer(this))
{
    device_->setObjectName(QStringLiteral("usbDevice"));
    device_->setPlaceholderText(tr("No USB drive found"));
    device_->setMinimumContentsLength(24);
    device_->setEnabled(!connected);
    auto* form = new QFormLayout(this);
    form->addRow(tr("USB &Device:"), device_);
    form->addRow(QString(), addRestoreButton());
    connect(device_, &QComboBox::activated, this, &ChannelPane_Serial_USB::deviceChosen);

    timer_->setObjectName(QStringLiteral("usbProbeTimer"));
    timer_->setProperty("timerId", kProbeTimerId);
    timer_->setInterval(kProbePeriodMs);
    connect(timer_, &QTimer::timeout, this, &ChannelPane_Serial_USB::probeTick);
    updateControls();
    // The timer starts with the pane, but the first probe comes one period later, once the event
    // loop runs; construction itself opens no device.
    resumeRefresh();
}

ChannelPane_Serial_USB::~ChannelPane_Serial_USB() = default;

void ChannelPane_Serial_USB::fillDevices()
{
    device_->clear();
    Entries devices;
    editor_.getEnumEntries(2, devices);
    for (const auto& device : devices)
        device_->addItem(device.text, device.value);
}

// When the editor has no device, or one that is not listed, the index is -1 and the box shows its
// placeholder.
void ChannelPane_Serial_USB::updateControls()
{
    fillDevices();
    int index = -1;
    device_->setCurrentIndex(editor_.getEnumParam(2, index) ? device_->findData(index) : -1);
}

void ChannelPane_Serial_USB::deviceChosen()
{
    if (device_->currentIndex() >= 0 && editor_.setEnumParam(2, device_->currentData().toInt()))
        Q_EMIT changed();
}

// Extends the base probe by bringing the box in line with the devices found. The list is rebuilt
// only when their number differs from the last probe, so an open or changed selection is not
// disturbed on each tick. After a rebuild the first device is selected.
int ChannelPane_Serial_USB::probeChannel()
{
    const int result = CChannelPane::probeChannel();
    const int count = editor_.getChannelCount();
    if (count == lastCount_)
        return result;
    fillDevices();
    // The counts differ here, so this is true only on a step from or to zero: 0 to 1 emits
    // changed(), 1 to 2 does not. It must be worked out before lastCount_ is overwritten.
    const bool appearedOrVanished = lastCount_ == 0 || count == 0;
    lastCount_ = count;
    if (device_->count() > 0) {
        device_->setCurrentIndex(0);
        editor_.setEnumParam(2, device_->currentData().toInt());
    }
    updateControls();
    if (appearedOrVanished)
        Q_EMIT changed();
    return result;
}

void ChannelPane_Serial_USB::probeTick()
{
    // A slot on probed() may run its own event loop, for instance in a message box, and the timer
    // keeps firing there. The flag drops those ticks so that probes do not nest.
    if (probing_)
        return;
    probing_ = true;
    // A failed probe ends the polling, so the same failure is not reported again each period.
    // resumeRefresh() starts it again.
    if (probeChannel() == ProbeFailed)
        stopRefresh();
    probing_ = false;
}

void ChannelPane_Serial_USB::stopRefresh()
{
    timer_->stop();
}

void ChannelPane_Serial_USB::resumeRefresh()
{
    // Starting an active timer would restart its interval and put off the pending probe.
    if (!timer_->isActive())
        timer_->start();
}

bool ChannelPane_Serial_USB::refreshing() const
{
    return timer_->isActive();
}

bool ChannelPane_Serial_USB::validate(QString& reason)
{
    reason = device_->count() > 0 ? QString() : tr("USB Device: no USB drive is found.");
    return reason.isEmpty();
}

QString ChannelPane_Serial_USB::target() const
{
    return device_->currentText();
}

// ----- ChannelPane_Ethernet

ChannelPane_Ethernet::ChannelPane_Ethernet(ChannelEditor& editor, bool connected, QWidget* parent)
    : CChannelPane(editor, connected, parent), address_(new QLineEdit(this))
{
    address_->setObjectName(QStringLiteral("ipAddress"));
    address_->setEnabled(!connected);
    auto* form = new QFormLayout(this);
    form->addRow(tr("I&p Address:"), address_);
    form->addRow(QString(), addRestoreButton());
    connect(address_, &QLineEdit::editingFinished, this, &ChannelPane_Ethernet::addressEdited);
    updateControls();
}

void ChannelPane_Ethernet::updateControls()
{
    int address = 0;
    if (editor_.getIntParam(2, address))
        address_->setText(ipv4::Format(static_cast<std::uint32_t>(address)));
}

// Stores the address once the text parses as IPv4. Other text stays in the box for correction
// while the editor keeps its previous address.
void ChannelPane_Ethernet::addressEdited()
{
    const std::optional<std::uint32_t> typed = ipv4::Parse(address_->text());
    if (!typed)
        return;  // validate() keeps the dialog from connecting with it
    int before = 0;
    editor_.getIntParam(2, before);
    const auto address = static_cast<int>(*typed);
    if (address != before && editor_.setIntParam(2, address))
        Q_EMIT changed();
}

// Judges only the text in the box and stores nothing; addressEdited() does that when editing
// finishes.
bool ChannelPane_Ethernet::validate(QString& reason)
{
    reason = ipv4::Parse(address_->text()).has_value()
                 ? QString()
                 : tr("Ip Address: \"%1\" is not an IPv4 address (four numbers 0 to 255, as 192.168.1.10).")
                       .arg(address_->text().trimmed());
    return reason.isEmpty();
}

// Formats the address held by the editor, and returns an empty string when it has none.
QString ChannelPane_Ethernet::target() const
{
    int address = 0;
    return editor_.getIntParam(2, address) ? ipv4::Format(static_cast<std::uint32_t>(address)) : QString();
}

}  // namespace jov::setup::qor
