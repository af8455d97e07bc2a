#include "gui/connect/CConnectDialog.h"

#include "app/session/HostDriveSession.h"
#include "channel/Channel.h"
#include "channel/Channel_Serial_USB.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/ChannelResources.h"
#include "control/controller/DriveController.h"
#include "framework/BackgroundWork.h"
#include "gui/connect/ChannelEditorSet.h"
#include "gui/connect/ChannelPanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace jov::setup::qor {

namespace channel_type = jov::motion::fieldbus::channel_type;
using mfcext::mvc::DriveSession;

namespace {
constexpr int kDefaultInterface = channel_type::USB;
constexpr int kSessionLink = 1;
// The drive's mode (ModeControl) and its over-voltage limit (VoltageProtectionConfig).
constexpr int kModeControlObject = 32;
constexpr int kVoltageProtectionObject = 26;
// Modes up to this one take no test write.
constexpr std::uint16_t kLastBasicMode = 3;
// The access the user last connected with, offered again to the next new session.
const QString kAccessKey = QStringLiteral("Connect To Drive/Access Control");
}  // namespace

CConnectDialog::CConnectDialog(drive::HostDriveSession& session, ChannelEditorSet& editors, QSettings& profile,
                               QWidget* parent)
    : QDialog(parent), session_(session), editors_(editors), profile_(profile),
      showError_([this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); }),
      interface_(new QComboBox(this)), settings_(new QGroupBox(tr("Settings"), this)),
      paneArea_(new QVBoxLayout(settings_)), report_(new QPlainTextEdit(this)), access_(new QComboBox(this)),
      checkForUpdate_(new QCheckBox(tr("Check for FW &Update"), this)), connect_(new QPushButton(tr("&Connect"), this))
{
    interface_->setObjectName(QStringLiteral("interface"));
    access_->setObjectName(QStringLiteral("accessControl"));
    report_->setObjectName(QStringLiteral("report"));
    checkForUpdate_->setObjectName(QStringLiteral("checkForUpdate"));
    connect_->setObjectName(QStringLiteral("connect"));
    connect_->setDefault(true);
    report_->setReadOnly(true);
    report_->hide();

    // Listed in the order of their texts.
    interface_->addItem(QStringLiteral("Ethernet"), channel_type::Ethernet);
    interface_->addItem(QStringLiteral("RS232"), channel_type::RS232);
    interface_->addItem(QStringLiteral("RS485"), channel_type::RS485);
    interface_->addItem(QStringLiteral("USB"), channel_type::USB);
    access_->addItems({tr("Read/Write"), tr("Read-Only"), tr("Restricted R/W")});

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(connect_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConnectDialog::reject);

    auto* top = new QFormLayout;
    top->addRow(tr("&Interface: "), interface_);
    auto* bottom = new QFormLayout;
    bottom->addRow(tr("&Access Control:"), access_);
    bottom->addRow(QString(), checkForUpdate_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(settings_);
    layout->addWidget(report_);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    // The dialog fits the page of the interface shown, and the report when there is one.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connected_ = session_.IsConnected();
    const int stored = profile_.value(QStringLiteral("Connect To Drive/Interface"), kDefaultInterface).toInt();
    interface_->setCurrentIndex(interface_->findData(stored));  // none when the stored one is not listed
    connect(interface_, &QComboBox::currentIndexChanged, this, &CConnectDialog::interfaceChanged);
    interfaceChanged();

    if (connected_) {
        interface_->setEnabled(false);
        connect_->setText(tr("&OK"));
        setWindowTitle(tr("Connection Settings"));
    } else {
        setWindowTitle(tr("Connect To Drive"));
    }
    checkForUpdate_->setChecked(profile_.value(QStringLiteral("Settings/CheckForFWUpdate"), 1).toInt() != 0);
    // A session that never chose an access mode (every new one) offers the access the user last
    // connected with, read-only the first time.
    const auto listed = [](int access) {
        return access >= DriveSession::kReadWrite && access <= DriveSession::kRestrictedReadWrite;
    };
    const int access = session_.GetAccessMode();
    const int last = profile_.value(kAccessKey, static_cast<int>(DriveSession::kReadOnly)).toInt();
    access_->setCurrentIndex(listed(access) ? access : listed(last) ? last : static_cast<int>(DriveSession::kReadOnly));
}

CConnectDialog::~CConnectDialog() = default;

bool CConnectDialog::checkForFirmwareUpdate() const
{
    return checkForUpdate_->isChecked();
}

int CConnectDialog::selectedInterface() const
{
    return interface_->currentIndex() < 0 ? ChannelEditor::kNoInterface : interface_->currentData().toInt();
}

void CConnectDialog::interfaceChanged()
{
    const int type = selectedInterface();
    if (pane_ != nullptr && editor_ != nullptr && editor_->channel() != nullptr &&
        editor_->channel()->GetType() == type)
        return;  // the same interface again: the pane keeps its values
    pane_.reset();
    editor_ = editors_.editorFor(type);
    report_->clear();
    report_->hide();
    if (editor_ == nullptr) {
        updateConnectButton();
        return;
    }
    editor_->setSession(nullptr);
    editor_->setDriveController(session_.GetDriveController());
    if (type == channel_type::Ethernet)
        pane_ = std::make_unique<ChannelPane_Ethernet>(*editor_, connected_, settings_);
    else if (type == channel_type::USB)
        pane_ = std::make_unique<ChannelPane_Serial_USB>(*editor_, connected_, settings_);
    else
        pane_ = std::make_unique<ChannelPane_Serial>(*editor_, connected_, settings_);
    // Read-only or restricted access to a connected drive leaves nothing to edit.
    if (connected_ && session_.GetAccessMode() != DriveSession::kReadWrite)
        pane_->setEnabled(false);
    paneArea_->addWidget(pane_.get());
    connect(pane_.get(), &CChannelPane::changed, this, &CConnectDialog::editorChanged);
    // Pane and dialog share the user-interface thread: the report arrives as a direct call.
    connect(pane_.get(), &CChannelPane::probed, this, &CConnectDialog::probeResult);
    connect(pane_.get(), &CChannelPane::refused, this, [this](const QString& text) {
        if (!text.isEmpty())
            showError_(text);
    });
    pane_->probeChannel();
    editor_->initialize();
    pane_->updateControls();
    orderTabs();
    updateConnectButton();
}

void CConnectDialog::orderTabs()
{
    QList<QWidget*> chain{interface_};
    if (pane_ != nullptr) {
        for (QWidget* field : pane_->findChildren<QWidget*>()) {
            // A combo box's own line edit goes with the combo box.
            const bool inChained = std::any_of(
                chain.begin(), chain.end(), [field](const QWidget* chained) { return chained->isAncestorOf(field); });
            if ((field->focusPolicy() & Qt::TabFocus) && !inChained && field->window() == window())
                chain << field;
        }
    }
    chain << access_ << checkForUpdate_ << connect_;
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("cancel")))
        chain << cancel;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void CConnectDialog::probeResult(int result, const QString& text)
{
    if (result != CChannelPane::NoReport && !text.isEmpty()) {
        report_->setPlainText(text);
        report_->show();
    } else {
        report_->clear();
        report_->hide();
    }
    updateConnectButton();
}

void CConnectDialog::editorChanged()
{
    if (connected_)
        changedWhileConnected_ = true;
    updateConnectButton();
}

void CConnectDialog::updateConnectButton()
{
    // Nothing to connect with before an interface with a port or device is chosen, nor while the
    // probe reports trouble.
    connect_->setEnabled(connected_ || (editor_ != nullptr && editor_->getChannelCount() > 0 && report_->isHidden()));
}

void CConnectDialog::reject()
{
    if (pane_ != nullptr)
        pane_->stopRefresh();
    // The pane edits the connected link's channel description directly: a cancelled change goes
    // back to the stored settings, so that a reconnect does not pick it up.
    if (changedWhileConnected_ && editor_ != nullptr)
        editor_->initialize();
    QDialog::reject();
}

void CConnectDialog::accept()
{
    if (pane_ != nullptr)
        pane_->stopRefresh();
    profile_.setValue(QStringLiteral("Settings/CheckForFWUpdate"), checkForUpdate_->isChecked() ? 1 : 0);
    if (connected_) {
        if (changedWhileConnected_ && editor_ != nullptr && !editor_->apply()) {
            QString message;
            editor_->takeMessage(message);
            showError_(message);
            return;
        }
        changedWhileConnected_ = false;
        if (access_->currentIndex() == session_.GetAccessMode() || applyAccessMode()) {
            profile_.setValue(kAccessKey, session_.GetAccessMode());
            QDialog::accept();
        }
        return;
    }
    if (editor_ == nullptr || pane_ == nullptr || editor_->channel() == nullptr)
        return;
    if (connectDrive()) {
        editor_->setConnector(session_.GetDriveController()->GetConnector(kSessionLink));
        saveConnectionProfile();
        if (applyAccessMode()) {
            profile_.setValue(kAccessKey, session_.GetAccessMode());
            QDialog::accept();
        }
        return;
    }
    pane_->resumeRefresh();
}

bool CConnectDialog::connectDrive()
{
    if (QString reason; !pane_->validate(reason)) {
        showError_(reason.isEmpty() ? tr("Please correct the connection parameters.")
                                    : tr("Please correct the connection parameters.\n\n%1").arg(reason));
        return false;
    }
    if (auto* usb = dynamic_cast<ChannelEditor_USB*>(editor_)) {
        // The device chosen must still be one of those listed.
        int index = -1;
        const motion::fieldbus::DeviceUSB* device = usb->getEnumParam(2, index) ? usb->findDevice(index) : nullptr;
        auto* channel = dynamic_cast<motion::fieldbus::Channel_Serial_USB*>(editor_->channel());
        if (device == nullptr || channel == nullptr) {
            showError_(tr("No device found to connect."));
            return false;
        }
        channel->SetDevice(*device);
    }
    int node = 0;
    editor_->getIntParam(0, node);
    std::string error;
    // Opening the link reads the drive's identity, which takes a while on a serial line: the dialog
    // keeps painting meanwhile and takes no input.
    motion::fieldbus::Channel& channel = *editor_->channel();
    const bool connected = mfcext::mvc::BackgroundWork::Run(
        this, [&] { return session_.ConnectDrive(channel, node, error, pluginFolder_); });
    if (!connected) {
        const QString target = pane_->target();
        const QString where = target.isEmpty() ? QString() : tr(" at %1").arg(target);
        showError_(error.empty()
                       ? tr("Could not connect to drive%1: no drive answered.").arg(where)
                       : tr("Cannot connect to drive%1.\n\nError: %2.").arg(where, QString::fromStdString(error)));
    }
    return connected;
}

void CConnectDialog::saveConnectionProfile()
{
    profile_.setValue(QStringLiteral("Connect To Drive/Interface"), selectedInterface());
    editor_->apply();
    if (selectedInterface() == channel_type::USB)
        SetCurrentUsbDeviceText(profile_.value(QStringLiteral("Connect To Drive/USB Device")).toString());
}

bool CConnectDialog::applyAccessMode()
{
    const int previous = session_.GetAccessMode();
    const int access = access_->currentIndex();
    if (!session_.SetAccessMode(access)) {
        // Another program holds the drive read/write: Read-Only is what is left.
        if (!session_.AccessRefusal().empty()) {
            showError_(QString::fromStdString(session_.AccessRefusal()));
            access_->setCurrentIndex(DriveSession::kReadOnly);
        }
        return false;
    }
    // Read/write access to a drive past its basic modes is proven by writing back one harmless
    // value: the over-voltage limit, read from the drive first and written only when that read
    // succeeded. The cache keeps the value it had.
    motion::drive::config::CacheEditor* editor = session_.GetCacheEditor();
    motion::host::ChannelResources* link = session_.GetLink(kSessionLink);
    // The mode is a 16-bit word.
    std::uint16_t mode = 0;
    if (editor == nullptr || link == nullptr || access != DriveSession::kReadWrite ||
        !editor->getValue<std::uint16_t>(kModeControlObject, 0, mode) || mode <= kLastBasicMode)
        return true;
    double kept = 0;
    const bool cached = editor->getValue<double>(kVoltageProtectionObject, 0, kept);
    motion::host::comm::ObjectRequester requester = link->CreateRequester();
    const bool written = requester.TransferParameter(kVoltageProtectionObject, 0, true, true) &&
                         requester.TransferParameter(kVoltageProtectionObject, 0, false, true);
    if (cached)
        editor->setValue<double>(kVoltageProtectionObject, 0, kept);
    if (written)
        return true;
    session_.SetAccessMode(previous);
    showError_(tr("Failed test write to the drive."));
    access_->setCurrentIndex(DriveSession::kReadOnly);
    return false;
}

}  // namespace jov::setup::qor
