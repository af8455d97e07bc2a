#pragma once

#include "channel/DeviceUSB.h"
#include "framework/editors/JOVDataEditor.h"
#include "gui/connect/SerialPorts.h"

#include <QSettings>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::fieldbus {
class Channel;
class Channel_Serial_USB;
class SerialChannel;
class EthernetChannel;
}  // namespace jov::motion::fieldbus
namespace jov::motion::drive {
class IDriveConnector;
}
namespace jov::motion::host {
class DriveController;
}

namespace jov::setup::qor {

// The data editor behind a channel pane of the connect dialog: it edits the channel description
// of one kind of connection, lists the ports present, and keeps the last used settings in the
// user profile (section "Connect To Drive"). Parameter ids: 0 the node address, 1 the baud rate,
// 2 the port or address.
class ChannelEditor : public jov::mfcext::mvc::JOVDataEditor {
public:
    static constexpr const char* kProfileSection = "Connect To Drive";
    // "Interface" when absent: matches no editor, so each starts from its defaults.
    static constexpr int kNoInterface = 7;

    explicit ChannelEditor(QSettings& profile) : profile_(profile) {}

    jov::mfcext::mvc::IFormSession* GetSession() override { return session_; }
    void setSession(jov::mfcext::mvc::IFormSession* session) { session_ = session; }
    // The drive controller whose link the editor probes and connects through, for a session that
    // reaches no form yet (the connect dialog's); the session's controller takes its place when set.
    void setDriveController(jov::motion::host::DriveController* controller) { controller_ = controller; }
    // Where the channel plug-ins are loaded from; empty: beside the program.
    void setPluginFolder(const std::string& folder) { pluginFolder_ = folder; }
    // The stored settings when the stored interface is this editor's; else the defaults, over
    // which the editor's own saved settings go when it has some.
    bool initialize() override;
    void collectGroups(std::vector<int>& groups) override;
    void markSessionPending() override;

    // Lists the ports or devices present; returns how many.
    virtual int enumerateChannels() = 0;
    virtual void setChannel(jov::motion::fieldbus::Channel* channel) { channel_ = channel; }
    jov::motion::fieldbus::Channel* channel() const { return channel_; }
    virtual int getChannelCount() { return 1; }
    // Takes the editor's settings from the user profile.
    virtual bool loadSettings() = 0;
    // The user profile holds settings this editor saved.
    virtual bool hasSavedSettings() const = 0;

    // Binds the editor to the connector of the session's drive, then lists what is present.
    void attachConnector();
    jov::motion::drive::IDriveConnector* connector() const { return connector_; }
    void setConnector(jov::motion::drive::IDriveConnector* connector) { connector_ = connector; }
    bool connectedAtProbe() const { return connectedAtProbe_; }
    bool hasMessages() const { return !messages_.empty(); }
    std::string getMessages() const { return messages_; }

protected:
    QVariant readProfile(const char* key, const QVariant& absent) const;
    void writeProfile(const char* key, const QVariant& value);
    jov::motion::host::DriveController* driveController() const;

    QSettings& profile_;
    jov::mfcext::mvc::IFormSession* session_ = nullptr;
    jov::motion::host::DriveController* controller_ = nullptr;
    std::string pluginFolder_;
    jov::motion::fieldbus::Channel* channel_ = nullptr;
    jov::motion::drive::IDriveConnector* connector_ = nullptr;
    bool connectedAtProbe_ = false;
    std::string messages_;
};

// One rate of the serial baud-rate table.
struct BaudRate {
    int rate;
    const char* text;
};
inline constexpr std::array<BaudRate, 12> kBaudRates{{{9600, "9600"},
                                                      {19200, "19200"},
                                                      {38400, "38400"},
                                                      {57600, "57600"},
                                                      {115200, "115200"},
                                                      {230400, "230400"},
                                                      {460800, "460800"},
                                                      {921600, "921600"},
                                                      {1000000, "1000000"},
                                                      {1250000, "1250000"},
                                                      {1470000, "1470000"},
                                                      {1923000, "1923000"}}};

// A serial line: drive address, baud rate and port. The ports are those this machine has; a
// pseudo-terminal or another port given by path joins the list when it is present.
class ChannelEditor_Serial : public ChannelEditor {
public:
    static constexpr int kDefaultBaudIndex = 4;  // 115200
    static constexpr int kDefaultAddress = 63;
    // The addresses a drive answers at on a serial line.
    static constexpr int kFirstAddress = 1;
    static constexpr int kLastAddress = 63;

    ChannelEditor_Serial(QSettings& profile, std::string deviceFolder);

    bool requiresParameter(int id) override { return id == 1 || id == 2; }
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    // 1: the baud rate; 2: the position of the channel's port among the listed ports.
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    // 2: the port's path.
    bool getStringParam(int id, QString& text) override;
    bool acceptStringParam(int id, const QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool discardChanges() override;
    bool apply() override;

    int enumerateChannels() override;
    // Lists the ports present again (one plugged in since); returns how many.
    int refreshPorts();
    int getChannelCount() override { return static_cast<int>(ports_.size()); }
    bool loadSettings() override;
    bool hasSavedSettings() const override;
    const std::vector<SerialPort>& ports() const { return ports_; }
    const std::string& deviceFolder() const { return deviceFolder_; }

    // The first port present, else the first UART's usual path.
    std::string getDefaultPort() const;
    int getDefaultBaudIndex() const { return kDefaultBaudIndex; }
    int getDefaultAddress() const { return kDefaultAddress; }

protected:
    // How many entries of the baud-rate table the line offers.
    virtual int baudRateCount() const = 0;

private:
    jov::motion::fieldbus::SerialChannel* serial() const;
    // The port's position in the list; -1 when it is not listed.
    int findPort(const std::string& path) const;
    // Lists a port given by path when it is present; false otherwise.
    bool addPort(const std::string& path);
    // The baud-rate table's entry with that text among the rates the line offers, else the default.
    int baudRateOf(const QString& text) const;

    std::string deviceFolder_;
    std::vector<SerialPort> ports_;
    bool enumerated_ = false;
    int driveAddress_ = kDefaultAddress;
};

// RS-232 offers 9600 to 115200 bit/s.
class ChannelEditor_Serial_RS_232 : public ChannelEditor_Serial {
public:
    using ChannelEditor_Serial::ChannelEditor_Serial;

protected:
    int baudRateCount() const override { return kDefaultBaudIndex + 1; }
};

// RS-485 offers all twelve rates, up to 1923000 bit/s.
class ChannelEditor_Serial_RS_485 : public ChannelEditor_Serial {
public:
    using ChannelEditor_Serial::ChannelEditor_Serial;

protected:
    int baudRateCount() const override { return static_cast<int>(kBaudRates.size()); }
};

// A drive on USB: the device (id 2, an enumeration whose values are the device indexes). The
// devices are those the USB plug-in finds on this machine that answer as a drive; each is listed
// with the identification text the drive gives (or "#" and its index).
class ChannelEditor_USB : public ChannelEditor {
public:
    // At most this many devices are asked for.
    static constexpr int kMaxDevices = 10;

    explicit ChannelEditor_USB(QSettings& profile);
    ~ChannelEditor_USB() override;

    bool requiresParameter(int) override { return true; }
    bool getIntParam(int id, int& value) override;
    bool getEnumParam(int id, int& value) override;
    // 2: the listed device with that index becomes the channel's; false when none has it.
    bool acceptEnumParam(int id, int value) override;
    // 2: one entry per listed device; the one the profile remembers is marked selected.
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool discardChanges() override;
    bool apply() override;

    void setChannel(jov::motion::fieldbus::Channel* channel) override;
    // Lists the devices that answer as a drive; std::runtime_error when the USB plug-in cannot
    // be loaded. While the drive is connected the list is its device alone and nothing is opened.
    int enumerateChannels() override;
    int getChannelCount() override { return static_cast<int>(devices_.size()); }
    bool loadSettings() override;
    bool hasSavedSettings() const override;

    const std::vector<jov::motion::fieldbus::DeviceUSB>& devices() const { return devices_; }
    // The listed device with that index; null when none has it.
    const jov::motion::fieldbus::DeviceUSB* findDevice(int index) const;

private:
    // Connects to one enumerated device: a drive that answers is listed under its identification,
    // one that does not is left out with a report line.
    void identify(jov::motion::fieldbus::Channel_Serial_USB& device);
    void selectFirstDevice();

    jov::motion::fieldbus::Channel_Serial_USB* usbChannel_ = nullptr;
    std::vector<jov::motion::fieldbus::DeviceUSB> devices_;
    QString rememberedDevice_;
};

// The device text of the USB drive last connected to, for the program's status and backup names.
QString CurrentUsbDeviceText();
void SetCurrentUsbDeviceText(const QString& text);

// A drive on Ethernet: its IPv4 address (id 2, first octet in the most significant byte).
class ChannelEditor_Ethernet : public ChannelEditor {
public:
    using ChannelEditor::ChannelEditor;

    bool requiresParameter(int id) override { return id == 2; }
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool discardChanges() override;
    bool apply() override;

    int enumerateChannels() override { return 1; }
    // False, changing nothing, when no address is stored.
    bool loadSettings() override;
    bool hasSavedSettings() const override;

private:
    jov::motion::fieldbus::EthernetChannel* ethernet() const;
};

}  // namespace jov::setup::qor
