// The USB plug-in as the program ships it, over a USB layer of the test's choosing: each "USB
// drive" it lists passes the frames of its bulk pipes to a simulated drive served on UDP (the
// drive packet protocol frames a request the same on both lines). The test names the drives
// through TestUsbPlugin_SetDrives, with the library loaded, before the program looks.

#include "channel/PluginExports.h"
#include "plugins/usblink/IUsbBackend.h"
#include "plugins/usblink/UsbLinkSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace usblink = jov::motion::fieldbus::usblink;

extern "C" {
// The UDP ports of the simulated drives that stand in for USB drives; none: no drive is attached.
QOR_PLUGIN_EXPORT void TestUsbPlugin_SetDrives(const int* udpPorts, int count);
}

namespace {

class UdpRelayDevice : public usblink::IUsbDevice {
public:
    explicit UdpRelayDevice(int port) : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in drive{};
        drive.sin_family = AF_INET;
        drive.sin_port = htons(static_cast<std::uint16_t>(port));
        drive.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr*>(&drive), sizeof drive) == 0;
    }
    ~UdpRelayDevice() override
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    UdpRelayDevice(const UdpRelayDevice&) = delete;
    UdpRelayDevice& operator=(const UdpRelayDevice&) = delete;

    bool Connected() const { return connected_; }

    std::vector<usblink::UsbEndpoint> Endpoints() override { return {{0x81, true, 512}, {0x02, true, 512}}; }

    int BulkTransfer(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred,
                     unsigned timeoutMs) override
    {
        *transferred = 0;
        if ((endpoint & 0x80) == 0) {
            if (::send(socket_, data, static_cast<std::size_t>(length), 0) != length)
                return usblink::usb_result::IoError;
            *transferred = length;
            return usblink::usb_result::Success;
        }
        pollfd ready{socket_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(timeoutMs));
        if (polled == 0)
            return usblink::usb_result::Timeout;
        if (polled < 0)
            return usblink::usb_result::IoError;
        const ssize_t received = ::recv(socket_, data, static_cast<std::size_t>(length), MSG_TRUNC);
        if (received < 0)
            return usblink::usb_result::IoError;
        if (received > length)
            return usblink::usb_result::Overflow;
        *transferred = static_cast<int>(received);
        return usblink::usb_result::Success;
    }

private:
    int socket_;
    bool connected_ = false;
};

class UdpRelayBackend : public usblink::IUsbBackend {
public:
    explicit UdpRelayBackend(std::vector<int> ports) : ports_(std::move(ports)) {}

    int ListDevices(std::uint16_t, std::uint16_t, std::vector<usblink::UsbDeviceRecord>& devices) override
    {
        devices.clear();
        for (std::size_t i = 0; i < ports_.size(); ++i)
            devices.push_back({Topology(i), "SIM" + std::to_string(ports_[i])});
        return usblink::usb_result::Success;
    }

    std::unique_ptr<usblink::IUsbDevice> Open(std::uint16_t, std::uint16_t, const std::string& topology,
                                              int& result) override
    {
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            if (Topology(i) != topology)
                continue;
            auto device = std::make_unique<UdpRelayDevice>(ports_[i]);
            result = device->Connected() ? usblink::usb_result::Success : usblink::usb_result::IoError;
            return device->Connected() ? std::move(device) : nullptr;
        }
        result = usblink::usb_result::NoDevice;
        return nullptr;
    }

private:
    static std::string Topology(std::size_t position) { return "9-" + std::to_string(position + 1); }

    std::vector<int> ports_;
};

}  // namespace

extern "C" void TestUsbPlugin_SetDrives(const int* udpPorts, int count)
{
    auto backend = std::make_shared<UdpRelayBackend>(std::vector<int>(udpPorts, udpPorts + count));
    usblink::UsbLinkSettings settings = usblink::CurrentUsbLinkSettings();
    settings.backend = [backend] { return backend; };
    usblink::SetUsbLinkSettings(settings);
}
