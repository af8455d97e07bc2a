#include "gui/connect/CScanForAmpDialog.h"

#include "channel/ICommInterface.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/PluginModule.h"
#include "gui/connect/SerialPorts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace jov::setup::qor {

namespace {

namespace fieldbus = jov::motion::fieldbus;
namespace comm = jov::motion::host::comm;

constexpr int kProgressEnd = 1000;

QLineEdit* MakeResult(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CScanForAmpDialog::CScanForAmpDialog(QWidget* parent, const std::string& deviceFolder, std::string pluginFolder)
    : QDialog(parent), pluginFolder_(std::move(pluginFolder)),
      warn_([this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); }),
      start_(new QPushButton(tr("Start Scan ..."), this)), apply_(new QPushButton(tr("Apply Settings"), this)),
      status_(MakeResult("scanStatus", this)), progress_(new QProgressBar(this)),
      addressText_(MakeResult("foundAddress", this)), portText_(MakeResult("foundPort", this)),
      baudText_(MakeResult("foundBaudRate", this)), first_(new QComboBox(this)), last_(new QComboBox(this))
{
    setWindowTitle(tr("Scan for drive..."));
    start_->setObjectName(QStringLiteral("startScan"));
    apply_->setObjectName(QStringLiteral("applySettings"));
    apply_->setEnabled(false);
    first_->setObjectName(QStringLiteral("rangeStart"));
    last_->setObjectName(QStringLiteral("rangeEnd"));
    progress_->setObjectName(QStringLiteral("scanProgress"));
    progress_->setRange(0, kProgressEnd);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_->setText(tr("Press start scan to begin."));
    status_->setMinimumWidth(320);

    for (const SerialPort& present : listSerialPorts(deviceFolder))
        addPort(QString::fromStdString(present.path));

    auto* range = new QGroupBox(tr("Scan Range"), this);
    auto* rangeForm = new QFormLayout(range);
    rangeForm->addRow(tr("Start"), first_);
    rangeForm->addRow(tr("End"), last_);

    auto* results = new QFormLayout;
    results->addRow(tr("Scan Status"), status_);
    results->addRow(QString(), progress_);
    results->addRow(tr("Drive Address"), addressText_);
    results->addRow(tr("COM Port"), portText_);
    results->addRow(tr("Baud Rate"), baudText_);

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addLayout(results);
    layout->addWidget(new QLabel(tr("Note: Baud rates above 115200 cannot be scanned."), this));
    layout->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, &CScanForAmpDialog::startScan);
    connect(apply_, &QPushButton::clicked, this, &CScanForAmpDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CScanForAmpDialog::reject);
}

CScanForAmpDialog::~CScanForAmpDialog()
{
    stopWorker();
}

void CScanForAmpDialog::addPort(const QString& path)
{
    if (path.isEmpty() || first_->findText(path) >= 0)
        return;
    first_->addItem(path);
    last_->addItem(path);
    // The range covers every port until the user narrows it.
    first_->setCurrentIndex(0);
    last_->setCurrentIndex(last_->count() - 1);
}

QStringList CScanForAmpDialog::portRange(const QStringList& ports, const QString& start, const QString& end)
{
    const qsizetype from = ports.indexOf(start);
    const qsizetype to = ports.indexOf(end);
    if (from < 0 || to < 0)
        return {};
    QStringList range;
    const qsizetype step = to >= from ? 1 : -1;
    for (qsizetype i = from;; i += step) {
        range << ports[i];
        if (i == to)
            break;
    }
    return range;
}

void CScanForAmpDialog::startScan()
{
    if (scanning())
        return;
    start_->setEnabled(false);
    apply_->setEnabled(false);
    if (first_->count() == 0) {
        warn_(tr("There are no communication ports to search."));
        start_->setEnabled(true);
        return;
    }
    stopWorker();  // a finished worker is joined before the next one starts
    QStringList ports;
    for (int i = 0; i < first_->count(); ++i)
        ports << first_->itemText(i);
    const QStringList range = portRange(ports, first_->currentText(), last_->currentText());
    addressText_->clear();
    portText_->clear();
    baudText_->clear();
    progress_->setValue(0);
    setStatus(range.isEmpty() ? QString() : tr("Searching for drive on %1.").arg(range.front()));
    cancel_ = false;
    finished_ = false;
    worker_ = std::thread([this, range] { scan(range); });
}

void CScanForAmpDialog::scan(QStringList ports)
{
    fieldbus::RS232Channel channel;
    fieldbus::ICommInterface* link = nullptr;
    comm::PluginModule module;
    bool answered = false;
    if (comm::LoadCommInterface(fieldbus::channel_type::RS232, link, module, pluginFolder_)) {
        const int attempts = kHighestAddress * static_cast<int>(ports.size()) * static_cast<int>(std::size(kBaudRates));
        int attempt = 0;
        for (int address = kHighestAddress; address >= 1 && !answered && !cancel_; --address) {
            link->SetNodeAddress(address);
            for (const QString& port : ports) {
                if (answered || cancel_)
                    break;
                calls_.Post([this, port] { setStatus(tr("Searching for drive on %1...").arg(port)); });
                channel.SetPortName(port.toStdString());
                for (const int baud : kBaudRates) {
                    if (cancel_)
                        break;
                    channel.SetBaudRate(baud);
                    answered = link->Open(&channel) == fieldbus::open_result::Opened;
                    link->CloseTransport();
                    const int position = ++attempt * kProgressEnd / attempts;
                    calls_.Post([this, position] { progress_->setValue(position); });
                    if (answered) {
                        calls_.Post([this, address, port, baud] { this->found(address, port, baud); });
                        break;
                    }
                }
            }
        }
        comm::ReleaseCommInterface(link, module);
    }
    if (!answered && !cancel_)
        calls_.Post([this] { notFound(); });
}

void CScanForAmpDialog::setStatus(const QString& text)
{
    status_->setText(text);
}

void CScanForAmpDialog::found(int address, const QString& port, int baud)
{
    finished_ = true;
    address_ = address;
    port_ = port;
    baud_ = baud;
    progress_->setValue(kProgressEnd);
    addressText_->setText(QString::number(address));
    portText_->setText(port);
    baudText_->setText(QString::number(baud));
    setStatus(tr("Found drive"));
    apply_->setEnabled(true);
    start_->setEnabled(true);
}

void CScanForAmpDialog::notFound()
{
    finished_ = true;
    setStatus(tr("No drive found."));
    start_->setEnabled(true);
    warn_(tr("No drive found.\nCheck LED for status."));
}

void CScanForAmpDialog::stopWorker()
{
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void CScanForAmpDialog::reject()
{
    stopWorker();
    QDialog::reject();
}

}  // namespace jov::setup::qor
