/*
 * Carries packet frames over a drive's two bulk pipes. Opening takes a snapshot of the settings,
 * opens the device named by the channel's path and picks one IN and one OUT endpoint; only then
 * are the members set. Writes go straight from the caller's frame, while reads and purges pass
 * through the staging buffer, so they must not overlap. Each transfer's time-out follows from its
 * length and the margin taken at opening.
 */
#include "plugins/usblink/UsbTransport.h"

#include "channel/Channel_Serial_USB.h"
#include "channel/PluginDebugLog.h"
#include "channel/StatusClass.h"
#include "plugins/packet/PacketFrame.h"
#include "plugins/usblink/UsbLinkSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace jov::motion::fieldbus::usblink {

namespace {

// Transfer time-outs count 8 bits a byte at 460 kbit/s.
constexpr long long kBitsPerByteTimesMs = 8000;
constexpr long long kLineBitRate = 460000;
// Whole packets of the largest high-speed bulk size, one frame and more.
constexpr int kPacketSize = 512;
// Rounds up to whole packets, strictly above the frame limit: a limit of 1000 would give 1024, one
// of 1024 would give 1536. A bulk read that is not a multiple of the packet size can end in an
// overflow error.
constexpr int kStagingSize = (packet_frame::kMaxFrameLength / kPacketSize + 1) * kPacketSize;
// A purge drains what came late, reading until the pipe stays quiet this long.
constexpr unsigned kPurgeWaitMs = 1;
// Bounds the purge, so a device that keeps sending cannot hold the caller.
constexpr int kPurgeReadsAtMost = 8;

constexpr bool IsIn(std::uint8_t endpoint)
{
    return (endpoint & 0x80) != 0;
}

}  // namespace

void ReportUsbFailure(const char* context, int code, int expected, int actual)
{
    const std::string text = std::string("\n!!  ") + context + ", returned error #" + std::to_string(code) + " (" +
                             usb_result::Name(code) + ")\n!!  Expected: " + std::to_string(expected) +
                             " bytes, Actual: " + std::to_string(actual) + " bytes\n\n";
    PluginDebugLog(text);
}

UsbTransport::UsbTransport() : staging_(static_cast<std::size_t>(kStagingSize))
{}

UsbTransport::~UsbTransport()
{
    CloseTransport();
}

const Channel* UsbTransport::CastChannel(const Channel* channel)
{
    if (channel == nullptr || channel->GetType() != channel_type::USB)
        return nullptr;
    // The type code and the real class must both fit. InitTransport relies on this check for its
    // static_cast.
    return dynamic_cast<const Channel_Serial_USB*>(channel);
}

int UsbTransport::Bind(const Channel* channel)
{
    // The device is opened already at binding, and whatever made that fail is reported as
    // WrongChannel.
    return InitTransport(channel) ? open_result::Opened : open_result::WrongChannel;
}

int UsbTransport::Configure(const Channel*)
{
    return open_result::Opened;
}

bool UsbTransport::InitTransport(const Channel* channel)
{
    // With a device open the channel is not looked at; moving to another one needs CloseTransport
    // first.
    if (device_)
        return true;
    const auto* usb = static_cast<const Channel_Serial_USB*>(CastChannel(channel));
    if (usb == nullptr)
        return false;
    // The path names the device by its bus and ports; nothing the drive reports goes into it.
    const std::string& path = usb->GetDevicePath();
    constexpr std::string_view kPathPrefix = "usb:";
    // Something must follow the prefix: "usb:1-2.3" opens topology "1-2.3", while "usb:" alone is
    // refused.
    if (path.size() <= kPathPrefix.size() || path.compare(0, kPathPrefix.size(), kPathPrefix) != 0)
        return false;

    const UsbLinkSettings settings = CurrentUsbLinkSettings();
    std::shared_ptr<IUsbBackend> backend = MakeUsbBackend(settings);
    int result = usb_result::Success;
    // Kept in a local until the pipes are known; an early return destroys it, which releases the
    // interface and closes the device.
    std::unique_ptr<IUsbDevice> device =
        backend->Open(settings.vendorId, settings.productId, path.substr(kPathPrefix.size()), result);
    if (!device)
        return false;
    std::uint8_t in = 0;
    std::uint8_t out = 0;
    for (const UsbEndpoint& endpoint : device->Endpoints()) {
        if (!endpoint.bulk)
            continue;
        // The first bulk endpoint of each direction wins. 0 can stand for "not found" because
        // endpoint 0 is the control endpoint.
        if (IsIn(endpoint.address) && in == 0)
            in = endpoint.address;
        else if (!IsIn(endpoint.address) && out == 0)
            out = endpoint.address;
    }
    // A device without both pipes is released at once: it is no drive.
    if (in == 0 || out == 0)
        return false;
    backend_ = std::move(backend);
    device_ = std::move(device);
    inPipe_ = in;
    outPipe_ = out;
    margin_ = settings.transferMargin;
    open_ = true;
    return true;
}

bool UsbTransport::IsOpen()
{
    return open_.load();
}

bool UsbTransport::SetTimeouts(bool, int, bool, int)
{
    // Every transfer sets its own time-out from its length.
    return true;
}

unsigned UsbTransport::TransferTimeoutMs(int bytes) const
{
    // With the default margin, 115 bytes give 115 * 8000 / 460000 = 2 ms plus 2000, so 2002 ms.
    // The division truncates: below 58 bytes the margin is the whole time-out.
    return static_cast<unsigned>(static_cast<long long>(bytes) * kBitsPerByteTimesMs / kLineBitRate + margin_.count());
}

bool UsbTransport::WriteBuffer(const std::uint8_t* frame, int length)
{
    if (!device_ || length <= 0)
        return false;
    // The USB layer's interface takes a mutable buffer; an OUT transfer only reads it.
    int written = 0;
    const int result =
        device_->BulkTransfer(outPipe_, const_cast<std::uint8_t*>(frame), length, &written, TransferTimeoutMs(length));
    // A partial write is a failure even when the code says success, since the drive would have
    // only part of the frame.
    if (result != usb_result::Success || written != length) {
        ReportUsbFailure("UsbLink::writeBuffer, ::libusb_bulk_transfer", result, length, written);
        return false;
    }
    return true;
}

bool UsbTransport::ReadBuffer(std::uint8_t* buffer, int capacity, int* received)
{
    *received = 0;
    if (!device_ || capacity <= 0)
        return false;
    int transferred = 0;
    // Asks for the whole staging buffer rather than capacity, so a reply longer than expected
    // still fits; the time-out is based on the expected length.
    const int result = device_->BulkTransfer(inPipe_, staging_.data(), static_cast<int>(staging_.size()), &transferred,
                                             TransferTimeoutMs(capacity));
    if (result != usb_result::Success) {
        ReportUsbFailure("UsbLink::readBuffer, ::libusb_bulk_transfer", result, capacity, transferred);
        return false;
    }
    transferred = std::clamp(transferred, 0, static_cast<int>(staging_.size()));
    *received = transferred;
    // Copies no more than the caller's buffer holds, yet received keeps the full count: 14 bytes
    // for a capacity of 10 copies 10 and reports 14.
    std::memcpy(buffer, staging_.data(), static_cast<std::size_t>(std::min(transferred, capacity)));
    return true;
}

void UsbTransport::PurgeTransport()
{
    if (!device_)
        return;
    for (int read = 0; read < kPurgeReadsAtMost; ++read) {
        int transferred = 0;
        // A time-out is the usual end, meaning the pipe is quiet; other errors and empty transfers
        // end the purge as well, without a report.
        if (device_->BulkTransfer(inPipe_, staging_.data(), static_cast<int>(staging_.size()), &transferred,
                                  kPurgeWaitMs) != usb_result::Success ||
            transferred == 0)
            return;
    }
}

bool UsbTransport::CloseTransport()
{
    open_ = false;
    // The device goes before the backend it was opened through. Closing again is harmless, and the
    // destructor relies on that.
    device_.reset();
    backend_.reset();
    return true;
}

}  // namespace jov::motion::fieldbus::usblink
