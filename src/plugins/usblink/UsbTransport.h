#pragma once

#include "plugins/packet/IPacketTransport.h"
#include "plugins/usblink/IUsbBackend.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace jov::motion::fieldbus::usblink {

// The drive packet protocol's transport over a USB drive's bulk pipes: a
// frame goes out on the OUT pipe, the reply comes in on the IN pipe. Each
// transfer may take 2 s (the settings' margin) plus the time its bytes need at
// 460 kbit/s. A reply longer than asked for reports its full length; only
// what was asked for is copied.
class UsbTransport : public IPacketTransport {
public:
    UsbTransport();
    ~UsbTransport() override;

    const Channel* CastChannel(const Channel* channel) override;
    // Opens the device the description has selected: 0, or 3 when it cannot be opened.
    int Bind(const Channel* channel) override;
    int Configure(const Channel* channel) override;
    bool InitTransport(const Channel* channel) override;
    bool IsOpen() override;
    bool SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs) override;
    bool WriteBuffer(const std::uint8_t* frame, int length) override;
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override;
    void PurgeTransport() override;
    // A bulk read ends with the short packet that ends the drive's frame: each
    // read takes one whole reply, so a late one is passed over by reading the next.
    bool DeliversWholeFrames() const override { return true; }
    bool CloseTransport() override;

private:
    unsigned TransferTimeoutMs(int bytes) const;

    std::shared_ptr<IUsbBackend> backend_;
    std::unique_ptr<IUsbDevice> device_;
    std::uint8_t inPipe_ = 0;
    std::uint8_t outPipe_ = 0;
    std::atomic<bool> open_{false};
    std::chrono::milliseconds margin_{0};
    // Holds the largest frame and more, in whole packets, so that a reply of
    // any length the drive may send fits in one read.
    std::vector<std::uint8_t> staging_;
};

// Writes a failed transfer to the diagnostic output: the context, the USB
// layer's code and name, and the bytes expected and moved.
void ReportUsbFailure(const char* context, int code, int expected, int actual);

}  // namespace jov::motion::fieldbus::usblink
