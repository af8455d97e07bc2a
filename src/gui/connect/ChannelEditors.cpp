#include "gui/connect/ChannelEditors.h"

#include "config/cache/ObjectIds.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/EthernetChannel.h"
#include "channel/IEnumerateDevices.h"
#include "channel/SerialChannel.h"
#include "comm/ChannelPlugin.h"
#include "comm/IDriveConnector.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace jov::setup::qor {

namespace fieldbus = jov::motion::fieldbus;

namespace {
constexpr int kNodeAddress = 63;   // the address of a single drive on USB and Ethernet
constexpr int kLinkConnector = 1;  // the link that serial, USB and Ethernet channels use
constexpr const char* kBusySuffix = " (busy)";
// The drive's identification text: ControlBoardConfig, parameter 15.
using jov::motion::drive::config::kControlBoardConfig;
constexpr int kIdentificationParameter = 15;

QString& currentUsbDeviceText()
{
    static QString text;
    return text;
}
}  // namespace

QString CurrentUsbDeviceText()
{
    return currentUsbDeviceText();
}

void SetCurrentUsbDeviceText(const QString& text)
{
    currentUsbDeviceText() = text;
}

// ----- ChannelEditor

bool ChannelEditor::initialize()
{
    const int stored = readProfile("Interface", kNoInterface).toInt();
    if (channel_ != nullptr && stored == channel_->GetType()) {
        loadSettings();
        return true;
    }
    // Another interface was used last: this one still shows what it was last connected with, so
    // that switching back never offers a default address that may reach another drive.
    discardChanges();
    if (hasSavedSettings())
        loadSettings();
    return true;
}

void ChannelEditor::collectGroups(std::vector<int>& groups)
{
    groups.push_back(2);
    groups.push_back(6);
}

void ChannelEditor::markSessionPending()
{
    if (session_ != nullptr)
        session_->RefreshGroupState(0);
}

motion::host::DriveController* ChannelEditor::driveController() const
{
    return session_ != nullptr ? session_->GetDriveController() : controller_;
}

void ChannelEditor::attachConnector()
{
    auto* controller = driveController();
    if (controller == nullptr) {
        connector_ = nullptr;
        connectedAtProbe_ = false;
    } else {
        connector_ = controller->GetConnector(kLinkConnector);
        if (connector_ != nullptr) {
            connectedAtProbe_ = connector_->IsConnected();
            // A connected link keeps its channel: another description would close it.
            if (!connectedAtProbe_)
                connector_->SetChannel(channel_);
        }
    }
    enumerateChannels();
}

QVariant ChannelEditor::readProfile(const char* key, const QVariant& absent) const
{
    return profile_.value(QStringLiteral("%1/%2").arg(QLatin1String(kProfileSection), QLatin1String(key)), absent);
}

void ChannelEditor::writeProfile(const char* key, const QVariant& value)
{
    profile_.setValue(QStringLiteral("%1/%2").arg(QLatin1String(kProfileSection), QLatin1String(key)), value);
}

// ----- ChannelEditor_Serial

ChannelEditor_Serial::ChannelEditor_Serial(QSettings& profile, std::string deviceFolder)
    : ChannelEditor(profile), deviceFolder_(std::move(deviceFolder))
{}

fieldbus::SerialChannel* ChannelEditor_Serial::serial() const
{
    return dynamic_cast<fieldbus::SerialChannel*>(channel_);
}

bool ChannelEditor_Serial::getIntParam(int id, int& value)
{
    if (id != 0)
        return JOVDataEditor::getIntParam(id, value);
    value = driveAddress_;
    return true;
}

bool ChannelEditor_Serial::acceptIntParam(int id, int value)
{
    if (id != 0)
        return JOVDataEditor::acceptIntParam(id, value);
    if (value < kFirstAddress || value > kLastAddress) {
        setMessage(QStringLiteral("Drive Address: %1 is not a drive address; a drive answers at %2 to %3.")
                       .arg(value)
                       .arg(kFirstAddress)
                       .arg(kLastAddress));
        return false;
    }
    driveAddress_ = value;
    return true;
}

bool ChannelEditor_Serial::getEnumParam(int id, int& value)
{
    auto* line = serial();
    if (line == nullptr || (id != 1 && id != 2))
        return JOVDataEditor::getEnumParam(id, value);
    if (id == 1) {
        value = line->GetBaudRate();
        return true;
    }
    const int position = findPort(line->GetPortName());
    if (position < 0)
        return false;
    value = position;
    return true;
}

bool ChannelEditor_Serial::acceptEnumParam(int id, int value)
{
    auto* line = serial();
    if (line == nullptr || (id != 1 && id != 2))
        return JOVDataEditor::acceptEnumParam(id, value);
    if (id == 1) {
        line->SetBaudRate(value);
        return true;
    }
    if (value < 0 || value >= static_cast<int>(ports_.size()))
        return false;
    line->SetPortName(ports_[static_cast<std::size_t>(value)].path);
    return true;
}

bool ChannelEditor_Serial::getStringParam(int id, QString& text)
{
    auto* line = serial();
    if (line == nullptr || id != 2)
        return JOVDataEditor::getStringParam(id, text);
    text = QString::fromStdString(line->GetPortName());
    return true;
}

bool ChannelEditor_Serial::acceptStringParam(int id, const QString& text)
{
    auto* line = serial();
    if (line == nullptr || id != 2)
        return JOVDataEditor::acceptStringParam(id, text);
    const std::string path = text.trimmed().toStdString();
    if (findPort(path) < 0 && !addPort(path)) {
        setMessage(QStringLiteral("The serial port %1 is not present.").arg(text.trimmed()));
        return false;
    }
    line->SetPortName(path);
    return true;
}

bool ChannelEditor_Serial::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == 1) {
        for (int i = 0; i < baudRateCount(); ++i)
            entries.push_back({kBaudRates[static_cast<std::size_t>(i)].rate,
                               QString::fromLatin1(kBaudRates[static_cast<std::size_t>(i)].text), false});
        return true;
    }
    if (id == 2) {
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            QString text = QString::fromStdString(ports_[i].path);
            if (ports_[i].busy)
                text += QLatin1String(kBusySuffix);
            entries.push_back({static_cast<int>(i), text, false});
        }
        return true;
    }
    return JOVDataEditor::getEnumEntries(id, entries);
}

bool ChannelEditor_Serial::hasSavedSettings() const
{
    return !readProfile("Serial Port", QString()).toString().isEmpty();
}

int ChannelEditor_Serial::refreshPorts()
{
    const std::string current = serial() != nullptr ? serial()->GetPortName() : std::string();
    ports_ = listSerialPorts(deviceFolder_);
    enumerated_ = true;
    // A port given by path stays listed while it is present; one that went gives way to the first.
    if (!current.empty() && findPort(current) < 0 && !addPort(current) && serial() != nullptr && !ports_.empty())
        serial()->SetPortName(ports_.front().path);
    return getChannelCount();
}

int ChannelEditor_Serial::enumerateChannels()
{
    // The ports are listed once per editor; ports given by path join the list later.
    if (enumerated_)
        return getChannelCount();
    enumerated_ = true;
    ports_ = listSerialPorts(deviceFolder_);
    if (!ports_.empty() && serial() != nullptr)
        serial()->SetPortName(ports_.front().path);
    return getChannelCount();
}

int ChannelEditor_Serial::findPort(const std::string& path) const
{
    for (std::size_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].path == path)
            return static_cast<int>(i);
    return -1;
}

bool ChannelEditor_Serial::addPort(const std::string& path)
{
    SerialPort port{path, false};
    if (path.empty() || !probeSerialPort(path, port.busy))
        return false;
    ports_.push_back(port);
    return true;
}

std::string ChannelEditor_Serial::getDefaultPort() const
{
    return ports_.empty() ? std::string("/dev/ttyS0") : ports_.front().path;
}

int ChannelEditor_Serial::baudRateOf(const QString& text) const
{
    for (int i = 0; i < baudRateCount(); ++i)
        if (text == QLatin1String(kBaudRates[static_cast<std::size_t>(i)].text))
            return kBaudRates[static_cast<std::size_t>(i)].rate;
    return kBaudRates[kDefaultBaudIndex].rate;
}

bool ChannelEditor_Serial::loadSettings()
{
    auto* line = serial();
    if (line == nullptr)
        return false;
    // A stored port that is gone (an adapter unplugged) gives way to the first present one.
    const std::string stored = readProfile("Serial Port", QString()).toString().toStdString();
    if (findPort(stored) >= 0 || addPort(stored))
        line->SetPortName(stored);
    else if (!ports_.empty())
        line->SetPortName(ports_.front().path);
    line->SetBaudRate(
        baudRateOf(readProfile("Baud Rate", QLatin1String(kBaudRates[kDefaultBaudIndex].text)).toString()));
    driveAddress_ = readProfile("Drive Address", 0).toInt();
    return true;
}

bool ChannelEditor_Serial::discardChanges()
{
    JOVDataEditor::discardChanges();
    if (auto* line = serial()) {
        line->SetPortName(getDefaultPort());
        line->SetBaudRate(kBaudRates[static_cast<std::size_t>(getDefaultBaudIndex())].rate);
    }
    driveAddress_ = getDefaultAddress();
    return true;
}

bool ChannelEditor_Serial::apply()
{
    auto* line = serial();
    if (line == nullptr)
        return false;
    writeProfile("Serial Port", QString::fromStdString(line->GetPortName()));
    for (const auto& entry : kBaudRates)
        if (entry.rate == line->GetBaudRate())
            writeProfile("Baud Rate", QLatin1String(entry.text));
    writeProfile("Drive Address", driveAddress_);
    return true;
}

// ----- ChannelEditor_USB

ChannelEditor_USB::ChannelEditor_USB(QSettings& profile) : ChannelEditor(profile)
{}

ChannelEditor_USB::~ChannelEditor_USB() = default;

void ChannelEditor_USB::setChannel(fieldbus::Channel* channel)
{
    ChannelEditor::setChannel(channel);
    usbChannel_ = dynamic_cast<fieldbus::Channel_Serial_USB*>(channel);
}

bool ChannelEditor_USB::getIntParam(int id, int& value)
{
    if (id != 0)
        return JOVDataEditor::getIntParam(id, value);
    value = kNodeAddress;
    return true;
}

bool ChannelEditor_USB::getEnumParam(int id, int& value)
{
    if (id != 2 || usbChannel_ == nullptr)
        return JOVDataEditor::getEnumParam(id, value);
    value = usbChannel_->GetDeviceId();
    return true;
}

bool ChannelEditor_USB::acceptEnumParam(int id, int value)
{
    if (id != 2 || usbChannel_ == nullptr)
        return JOVDataEditor::acceptEnumParam(id, value);
    const fieldbus::DeviceUSB* device = findDevice(value);
    if (device == nullptr)
        return false;
    usbChannel_->SetDevice(*device);
    return true;
}

bool ChannelEditor_USB::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != 2)
        return JOVDataEditor::getEnumEntries(id, entries);
    entries.clear();
    for (const fieldbus::DeviceUSB& device : devices_) {
        // Device texts are the drive's bytes, kept in the profile one character per byte.
        const QString text =
            QString::fromLatin1(device.description.data(), static_cast<qsizetype>(device.description.size()));
        entries.push_back({device.index, text, text == rememberedDevice_});
    }
    return true;
}

const fieldbus::DeviceUSB* ChannelEditor_USB::findDevice(int index) const
{
    for (const fieldbus::DeviceUSB& device : devices_)
        if (device.index == index)
            return &device;
    return nullptr;
}

int ChannelEditor_USB::enumerateChannels()
{
    devices_.clear();
    // Every probe reports afresh: a report left from an earlier one would keep Connect disabled.
    messages_.clear();
    // A connected drive is not disturbed: its device is the list.
    if (connector_ != nullptr && connector_->IsConnected()) {
        if (usbChannel_ != nullptr)
            devices_.push_back({usbChannel_->GetDeviceId(), usbChannel_->GetDevicePath(), usbChannel_->GetDeviceText(),
                                usbChannel_->GetDeviceLocation()});
        return getChannelCount();
    }

    motion::host::comm::PluginModule module;
    fieldbus::IEnumerateDevices* enumerator = nullptr;
    if (const int failure =
            motion::host::comm::LoadDeviceEnumerator(fieldbus::channel_type::USB, enumerator, module, pluginFolder_);
        failure != 0)
        throw std::runtime_error(std::string(std::strerror(failure)) + ": " + module.GetError());
    if (enumerator == nullptr)
        return 0;

    std::vector<std::unique_ptr<fieldbus::Channel_Serial_USB>> found;
    {
        fieldbus::Channel_Serial_USB* items[kMaxDevices] = {};
        const int count = enumerator->Enumerate(items, kMaxDevices);
        for (int i = 0; i < count && i < kMaxDevices; ++i)
            found.emplace_back(items[i]);
    }
    motion::host::comm::ReleaseDeviceEnumerator(enumerator, module);

    if (connector_ != nullptr) {
        for (const auto& device : found)
            identify(*device);
        // The channel of the dialog's choice goes back to the link.
        connector_->SetChannel(channel_);
    }
    return getChannelCount();
}

void ChannelEditor_USB::identify(fieldbus::Channel_Serial_USB& device)
{
    const std::string label =
        device.GetDeviceText().empty() ? std::to_string(device.GetDeviceId()) : device.GetDeviceText();
    const std::string invalid = "Drive #" + label + " is invalid.\n";
    try {
        connector_->SetChannel(&device);
        // The channel object comes from the editor's plug-in folder before anything else loads one.
        if (connector_->PrepareLink(pluginFolder_) && connector_->SetNodeAddress(kNodeAddress) &&
            connector_->Connect()) {
            motion::host::DriveController* controller = driveController();
            motion::host::HostResources* resources = controller != nullptr ? &controller->GetHostResources() : nullptr;
            motion::host::ChannelResources* link =
                resources != nullptr ? resources->GetLink(resources->SelectLink(kLinkConnector)) : nullptr;
            motion::drive::config::CacheEditor* cache = resources != nullptr ? resources->GetCacheEditor() : nullptr;
            if (link == nullptr || cache == nullptr) {
                messages_ += "Device may be in a bad state. Try to recycle.\n";
            } else {
                std::string text;
                motion::host::comm::ObjectRequester requester = link->CreateRequester();
                if (requester.TransferParameter(kControlBoardConfig, kIdentificationParameter, true, true) &&
                    cache->getValue<std::string>(kControlBoardConfig, kIdentificationParameter, text)) {
                    if (text.empty())
                        text = "#" + std::to_string(device.GetDeviceId());
                    device.SetDescription(text);
                    devices_.push_back({device.GetDeviceId(), device.GetDevicePath(), device.GetDeviceText(),
                                        device.GetDeviceLocation()});
                } else {
                    messages_ += invalid;
                }
            }
        }
    } catch (const std::exception& failure) {
        const std::string reason = failure.what();
        messages_ += invalid + "Error: " + (reason.empty() ? std::string("Unknown exception") : reason) + ".\n";
    }
    connector_->Disconnect();
    connector_->SetChannel(nullptr);
}

void ChannelEditor_USB::selectFirstDevice()
{
    if (usbChannel_ != nullptr)
        usbChannel_->SetDevice(devices_.empty() ? fieldbus::DeviceUSB{} : devices_.front());
}

bool ChannelEditor_USB::loadSettings()
{
    rememberedDevice_ = readProfile("USB Device", QString()).toString();
    if (usbChannel_ == nullptr)
        return true;
    if (!rememberedDevice_.isEmpty()) {
        const std::string remembered = rememberedDevice_.toLatin1().toStdString();
        for (const fieldbus::DeviceUSB& device : devices_) {
            if (device.description == remembered && device.index != -1) {
                usbChannel_->SetDevice(device);
                return true;
            }
        }
    }
    selectFirstDevice();
    return true;
}

bool ChannelEditor_USB::hasSavedSettings() const
{
    return !readProfile("USB Device", QString()).toString().isEmpty();
}

bool ChannelEditor_USB::discardChanges()
{
    JOVDataEditor::discardChanges();
    selectFirstDevice();
    return true;
}

bool ChannelEditor_USB::apply()
{
    if (usbChannel_ == nullptr)
        return false;
    const std::string text = usbChannel_->GetDeviceText();
    if (text.empty())
        return true;
    for (const fieldbus::DeviceUSB& device : devices_) {
        if (device.description == text) {
            rememberedDevice_ = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
            writeProfile("USB Device", rememberedDevice_);
            break;
        }
    }
    return true;
}

// ----- ChannelEditor_Ethernet

fieldbus::EthernetChannel* ChannelEditor_Ethernet::ethernet() const
{
    return dynamic_cast<fieldbus::EthernetChannel*>(channel_);
}

bool ChannelEditor_Ethernet::getIntParam(int id, int& value)
{
    if (id == 0) {
        value = kNodeAddress;
        return true;
    }
    if (id == 2 && ethernet() != nullptr) {
        value = static_cast<std::int32_t>(ethernet()->GetAddress());
        return true;
    }
    return JOVDataEditor::getIntParam(id, value);
}

bool ChannelEditor_Ethernet::acceptIntParam(int id, int value)
{
    if (id != 2 || ethernet() == nullptr)
        return JOVDataEditor::acceptIntParam(id, value);
    ethernet()->SetAddress(static_cast<std::uint32_t>(value));
    return true;
}

bool ChannelEditor_Ethernet::loadSettings()
{
    const int stored = readProfile("Network", -1).toInt();
    if (stored == -1 || ethernet() == nullptr)
        return false;
    ethernet()->SetAddress(static_cast<std::uint32_t>(stored));
    return true;
}

bool ChannelEditor_Ethernet::hasSavedSettings() const
{
    return readProfile("Network", -1).toInt() != -1;
}

bool ChannelEditor_Ethernet::discardChanges()
{
    JOVDataEditor::discardChanges();
    if (ethernet() != nullptr)
        ethernet()->SetAddress(fieldbus::EthernetChannel::kDefaultAddress);
    return true;
}

bool ChannelEditor_Ethernet::apply()
{
    if (ethernet() == nullptr)
        return false;
    if (connectedAtProbe_) {
        jov::mfcext::mvc::MarkEditorGroupsChanged(*this);
        if (connector_ != nullptr)
            connector_->SetNodeAddress(kNodeAddress);
    }
    writeProfile("Network", static_cast<std::int32_t>(ethernet()->GetAddress()));
    return true;
}

}  // namespace jov::setup::qor
