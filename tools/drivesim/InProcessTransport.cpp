#include "drivesim/InProcessTransport.h"

#include "drivesim/SimulatedDrive.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace jov::motion::drivesim {

InProcessTransport::InProcessTransport(SimulatedDrive& drive) : drive_(drive)
{}

const fieldbus::Channel* InProcessTransport::CastChannel(const fieldbus::Channel* channel)
{
    return channel;
}

int InProcessTransport::Bind(const fieldbus::Channel*)
{
    const int code = bindResult_.load();
    if (code == 0) {
        bound_ = true;
        ++bindCount_;
    }
    return code;
}

int InProcessTransport::Configure(const fieldbus::Channel*)
{
    return configureResult_.load();
}

bool InProcessTransport::InitTransport(const fieldbus::Channel*)
{
    open_ = bound_.load() && initResult_.load();
    return open_.load();
}

bool InProcessTransport::IsOpen()
{
    return open_.load();
}

bool InProcessTransport::SetTimeouts(bool setRead, int readMs, bool, int)
{
    std::lock_guard lock(lock_);
    if (setRead)
        readTimeout_ = std::chrono::milliseconds(readMs);
    return true;
}

bool InProcessTransport::WriteBuffer(const std::uint8_t* frame, int length)
{
    if (!open_.load() || sendFails_.load() || length <= 0)
        return false;
    std::optional<ServerReply> reply = drive_.Receive(std::vector<std::uint8_t>(frame, frame + length));
    if (reply) {
        std::lock_guard lock(lock_);
        inFlight_.push_back({std::move(reply->frame), Clock::now() + reply->delay});
    }
    return true;
}

bool InProcessTransport::ReadBuffer(std::uint8_t* buffer, int capacity, int* received)
{
    *received = 0;
    std::unique_lock lock(lock_);
    const auto deadline = Clock::now() + readTimeout_;
    const auto first = std::min_element(inFlight_.begin(), inFlight_.end(),
                                        [](const InFlight& a, const InFlight& b) { return a.arrives < b.arrives; });
    if (first == inFlight_.end() || first->arrives > deadline) {
        lock.unlock();
        std::this_thread::sleep_until(deadline);
        return false;
    }
    InFlight reply = std::move(*first);
    inFlight_.erase(first);
    lock.unlock();
    std::this_thread::sleep_until(reply.arrives);
    const int length = static_cast<int>(reply.frame.size());
    std::memcpy(buffer, reply.frame.data(), static_cast<std::size_t>(std::min(length, capacity)));
    // Like a datagram socket asked for its full length: a longer reply shows as such.
    *received = length;
    return true;
}

void InProcessTransport::PurgeTransport()
{
    std::lock_guard lock(lock_);
    const auto now = Clock::now();
    const auto arrived = std::remove_if(inFlight_.begin(), inFlight_.end(),
                                        [now](const InFlight& reply) { return reply.arrives <= now; });
    purgedFrames_ += static_cast<int>(inFlight_.end() - arrived);
    inFlight_.erase(arrived, inFlight_.end());
}

bool InProcessTransport::CloseTransport()
{
    open_ = false;
    const bool wasBound = bound_.exchange(false);
    std::lock_guard lock(lock_);
    inFlight_.clear();
    return wasBound;
}

}  // namespace jov::motion::drivesim
