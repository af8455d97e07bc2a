#include "comm/FakeChannel.h"

#include "channel/StatusClass.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace jov::motion::fieldbus::testing {

void FakeChannel::SetObject(Key key, Bytes value)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].value = std::move(value);
}

Bytes FakeChannel::GetObject(Key key) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = objects_.find(key);
    return found == objects_.end() ? Bytes{} : found->second.value;
}

void FakeChannel::SetStatus(Key key, int status)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].status = status;
}

void FakeChannel::QueueStatuses(Key key, std::deque<int> statuses)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].statuses = std::move(statuses);
}

void FakeChannel::QueueValues(Key key, std::deque<Bytes> values)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].values = std::move(values);
}

void FakeChannel::SetDelay(Key key, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].delay = delay;
}

void FakeChannel::Gate(Key key)
{
    std::lock_guard<std::mutex> guard(lock_);
    objects_[key].gated = true;
}

void FakeChannel::OpenGate(Key key)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        objects_[key].gated = false;
    }
    changed_.notify_all();
}

std::vector<FakeChannel::Call> FakeChannel::GetCalls() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

bool FakeChannel::WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return calls_.size() >= count; });
}

bool FakeChannel::WaitUntilGated(Key key, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, limit, [&] {
        const auto found = objects_.find(key);
        return found != objects_.end() && found->second.waiting;
    });
}

int FakeChannel::Enter(std::unique_lock<std::mutex>& guard, Object& object)
{
    object.waiting = object.gated;
    changed_.notify_all();
    changed_.wait(guard, [&] { return !object.gated; });
    object.waiting = false;
    if (object.delay.count() > 0) {
        const std::chrono::milliseconds delay = object.delay;
        guard.unlock();
        std::this_thread::sleep_for(delay);
        guard.lock();
    }
    if (object.statuses.empty())
        return object.status;
    const int status = object.statuses.front();
    object.statuses.pop_front();
    return status;
}

int FakeChannel::ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received)
{
    std::unique_lock<std::mutex> guard(lock_);
    Object& object = objects_[{index, subIndex}];
    const std::size_t call = calls_.size();
    calls_.push_back({true, index, subIndex, {}, 0});
    const int status = Enter(guard, object);
    calls_[call].status = status;
    if (status != status_class::Success)
        return status;
    Bytes value = object.value;
    if (!object.values.empty()) {
        value = std::move(object.values.front());
        object.values.pop_front();
    }
    const std::size_t count = std::min(value.size(), static_cast<std::size_t>(std::max(length, 0)));
    if (count > 0)
        std::memcpy(buffer, value.data(), count);
    calls_[call].bytes.assign(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(count));
    *received = static_cast<int>(count);
    return status;
}

int FakeChannel::WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    std::unique_lock<std::mutex> guard(lock_);
    Object& object = objects_[{index, subIndex}];
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t call = calls_.size();
    calls_.push_back({false, index, subIndex, Bytes(bytes, bytes + std::max(length, 0)), 0});
    const int status = Enter(guard, object);
    calls_[call].status = status;
    if (status == status_class::Success)
        object.value = calls_[call].bytes;
    return status;
}

}  // namespace jov::motion::fieldbus::testing
