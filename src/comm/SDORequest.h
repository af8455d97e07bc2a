#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace jov::motion::fieldbus {

// The CANopen access of a request as the channel object is called with it:
// object index, the effective sub-index and the number of data bytes. A command
// set's selection converts into it once it has chosen the sub-index.
struct SDOAddress {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::int32_t size = 0;
};

// One queued object access, shared by the request handle that made it and the
// link's request worker that executes it. The worker writes status, then
// completes the request exactly once; waiters read status after Wait.
class SDORequest {
    // The bytes of a request that owns them; declared first, as data points into them.
    static constexpr std::size_t kInlineBytes = 64;
    std::array<std::uint8_t, kInlineBytes> inlineBytes_{};
    std::unique_ptr<std::uint8_t[]> heapBytes_;

public:
    SDORequest(std::int32_t objectId, std::int32_t parameterId, bool isRead, void* data, SDOAddress address = {})
        : objectId(objectId), parameterId(parameterId), isRead(isRead), address(address), data(data)
    {}

    // A request that owns the bytes it moves: data points at address.size bytes of its own, zeroed,
    // within the request itself unless they are many.
    struct OwnBytes {};
    SDORequest(std::int32_t objectId, std::int32_t parameterId, bool isRead, OwnBytes, SDOAddress address)
        : objectId(objectId), parameterId(parameterId), isRead(isRead), address(address), data(OwnStorage(address.size))
    {}

    SDORequest(const SDORequest&) = delete;
    SDORequest& operator=(const SDORequest&) = delete;

    bool IsDone() const { return done_.load(std::memory_order_acquire); }

    // Marks the request executed (or abandoned) and wakes every waiter.
    void Complete()
    {
        done_.store(true, std::memory_order_release);
        done_.notify_all();
    }

    // Stores the status class, then completes.
    void CompleteWith(std::int32_t result)
    {
        status = result;
        Complete();
    }

    // Returns at once for a request done already, as one a caller ran itself is.
    void Wait() const { done_.wait(false, std::memory_order_acquire); }

    // Configuration object and parameter of the access.
    const std::int32_t objectId;
    const std::int32_t parameterId;
    // True: read from the drive into data; false: write data to the drive.
    const bool isRead;
    const SDOAddress address;
    // Where read bytes go or written bytes come from (address.size bytes); not owned.
    void* const data;
    // Status class the channel object returned (channel/StatusClass.h); 0 until executed.
    std::int32_t status = 0;
    // Set before the request is queued, when it depends on what the link did
    // just before: asked on the worker's thread right before the request
    // would be sent. False leaves it unsent: it completes with skipped set
    // (and status LineFailure, as nothing went over the line).
    std::function<bool()> sendIf;
    bool skipped = false;
    // Set before the request is queued to make it a poll (RequestWorker::
    // EnqueuePoll): asked on the worker's thread after each successful run;
    // a time runs the request again then, and none completes it.
    std::function<std::optional<std::chrono::steady_clock::time_point>()> repeatAt;
    // Set before the request is queued for a read whose bytes belong in storage other threads
    // share (a drive's value cache): the reply goes into data, the request's own, and this copies
    // it on under that storage's lock. Called with the request on the thread that ran it, after
    // a successful read and before the request completes.
    using Delivery = std::function<void(const SDORequest&)>;
    Delivery deliver;

private:
    void* OwnStorage(std::int32_t size)
    {
        const auto bytes = static_cast<std::size_t>(std::max<std::int32_t>(size, 0));
        if (bytes <= kInlineBytes)
            return inlineBytes_.data();
        heapBytes_ = std::make_unique<std::uint8_t[]>(bytes);
        return heapBytes_.get();
    }

    // Its release and the waiters' acquire make status and the bytes read visible to them.
    std::atomic<bool> done_{false};
};

// The failed requests of one operation, in failure order.
using SDORequestList = std::list<std::shared_ptr<SDORequest>>;

}  // namespace jov::motion::fieldbus
