/*
 * Stands in for the USB layer, so that link code runs against a simulated drive inside the test
 * process. Open looks the asked topology up in the configured list and hands out a device that
 * refers back to this backend, so the backend must outlive it. A write on an OUT pipe lets the
 * drive work at once and queues its reply with a due time; a read on an IN pipe takes the front of
 * that queue. Queue, transfer notes and open count belong to the backend, so they outlast a closed
 * device.
 */
#pragma once

#include "drivesim/SimulatedDrive.h"
#include "plugins/usblink/IUsbBackend.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace jov::motion::fieldbus::usblink::testing {

// A USB layer with drives of the test's choosing. A drive opened through it
// passes each frame sent on its OUT pipe to a simulated drive and hands the
// reply back on its IN pipe once the drive's delay for it has passed (replies
// in the order they are due; a reply not due within a read's time-out times
// the read out). Every transfer is noted with its time-out.
class FakeUsbBackend : public IUsbBackend {
public:
    struct Transfer {
        std::uint8_t endpoint;
        int length;
        unsigned timeoutMs;
    };

    explicit FakeUsbBackend(drivesim::SimulatedDrive* drive = nullptr) : drive_(drive) {}

    // The list is filled in even when listResult is an error; the test sets the two independently.
    int ListDevices(std::uint16_t vendorId, std::uint16_t productId, std::vector<UsbDeviceRecord>& devices) override
    {
        std::lock_guard lock(lock_);
        askedIds_ = {vendorId, productId};
        devices = present;
        return listResult;
    }

    std::unique_ptr<IUsbDevice> Open(std::uint16_t, std::uint16_t, const std::string& topology, int& result) override;

    std::vector<Transfer> Transfers()
    {
        std::lock_guard lock(lock_);
        return transfers_;
    }
    std::pair<std::uint16_t, std::uint16_t> AskedIds()
    {
        std::lock_guard lock(lock_);
        return askedIds_;
    }
    // The count rises in Open and falls in the device's destructor, so this stays true until the
    // last device handed out is destroyed.
    bool IsDeviceOpen()
    {
        std::lock_guard lock(lock_);
        return openDevices_ > 0;
    }
    std::string OpenedTopology()
    {
        std::lock_guard lock(lock_);
        return openedTopology_;
    }

    // What the test sets before the plug-in looks.
    std::vector<UsbDeviceRecord> present;
    int listResult = usb_result::Success;
    int openResult = usb_result::Success;
    // Bit 7 of an endpoint address gives the direction: 0x81 is read from, 0x02 is written to.
    std::vector<UsbEndpoint> endpoints{{0x81, true, 512}, {0x02, true, 512}};
    // Bytes the drive sends behind each reply, as a faulty device would.
    int extraReplyBytes = 0;
    // The device is gone: every transfer fails.
    bool unplugged = false;

private:
    class Device;

    drivesim::SimulatedDrive* drive_;
    std::mutex lock_;
    std::vector<Transfer> transfers_;
    struct Reply {
        std::vector<std::uint8_t> frame;
        std::chrono::steady_clock::time_point due;
    };
    // Sorted by due time, earliest first; BulkTransfer relies on this when it looks at the front
    // alone.
    std::deque<Reply> replies_;
    std::pair<std::uint16_t, std::uint16_t> askedIds_{};
    int openDevices_ = 0;
    std::string openedTopology_;
};

class FakeUsbBackend::Device : public IUsbDevice {
public:
    explicit Device(FakeUsbBackend& backend) : backend_(backend) {}
    ~Device() override
    {
        std::lock_guard lock(backend_.lock_);
        --backend_.openDevices_;
    }

    std::vector<UsbEndpoint> Endpoints() override { return backend_.endpoints; }

    int BulkTransfer(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred,
                     unsigned timeoutMs) override
    {
        *transferred = 0;
        std::unique_lock lock(backend_.lock_);
        // Noted before the unplugged check, so failed transfers show up in Transfers() too.
        backend_.transfers_.push_back({endpoint, length, timeoutMs});
        if (backend_.unplugged)
            return usb_result::NoDevice;
        if ((endpoint & 0x80) == 0) {
            std::vector<std::uint8_t> request(data, data + length);
            // The drive works without the lock held; the reply's place in the queue is looked up
            // only after locking again.
            lock.unlock();
            auto reply = backend_.drive_ != nullptr ? backend_.drive_->Receive(std::move(request)) : std::nullopt;
            lock.lock();
            if (reply) {
                reply->frame.resize(reply->frame.size() + static_cast<std::size_t>(backend_.extraReplyBytes), 0xEE);
                const auto due = std::chrono::steady_clock::now() + reply->delay;
                // Goes in front of the first reply due strictly later, so replies due at the same
                // moment keep their order. With one waiting for 250 ms, a reply due at 100 ms is
                // read first.
                const auto later = std::find_if(backend_.replies_.begin(), backend_.replies_.end(),
                                                [&](const Reply& queued) { return queued.due > due; });
                backend_.replies_.insert(later, Reply{std::move(reply->frame), due});
            }
            *transferred = length;
            return usb_result::Success;
        }
        // An empty queue times out at once instead of waiting for timeoutMs.
        if (backend_.replies_.empty())
            return usb_result::Timeout;
        const auto timeout = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The front is the earliest, so if it is too late all are. It stays queued, and a later
        // read will get it.
        if (backend_.replies_.front().due > timeout) {
            lock.unlock();
            std::this_thread::sleep_until(timeout);
            return usb_result::Timeout;
        }
        const std::vector<std::uint8_t> reply = std::move(backend_.replies_.front().frame);
        const auto due = backend_.replies_.front().due;
        backend_.replies_.pop_front();
        lock.unlock();
        std::this_thread::sleep_until(due);
        // The reply is already off the queue, so an overflow loses it; data is untouched and
        // transferred stays 0.
        if (static_cast<int>(reply.size()) > length)
            return usb_result::Overflow;
        std::copy(reply.begin(), reply.end(), data);
        *transferred = static_cast<int>(reply.size());
        return usb_result::Success;
    }

private:
    FakeUsbBackend& backend_;
};

inline std::unique_ptr<IUsbDevice> FakeUsbBackend::Open(std::uint16_t, std::uint16_t, const std::string& topology,
                                                        int& result)
{
    std::lock_guard lock(lock_);
    result = openResult;
    const bool known = std::any_of(present.begin(), present.end(),
                                   [&](const UsbDeviceRecord& record) { return record.topology == topology; });
    // An error set in openResult wins over an unknown topology, which gives NoDevice only where
    // the open would have succeeded.
    if (!known && result == usb_result::Success)
        result = usb_result::NoDevice;
    if (result != usb_result::Success)
        return nullptr;
    ++openDevices_;
    openedTopology_ = topology;
    return std::make_unique<Device>(*this);
}

}  // namespace jov::motion::fieldbus::usblink::testing
