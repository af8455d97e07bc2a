#pragma once

#include "channel/ICommInterface.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::fieldbus::testing {

using Bytes = std::vector<std::uint8_t>;

// An in-process drive for the request tests: a map of objects by (index,
// sub-index) with a status, a delay and queued answers per object, and a log
// of every object call. Objects can be gated, so that a call to them waits
// until the test opens the gate; that lets a test act while the worker is
// inside a channel call without relying on timing.
class FakeChannel : public ICommInterface {
public:
    using Key = std::pair<std::uint16_t, std::uint8_t>;

    struct Call {
        bool isRead;
        std::uint16_t index;
        std::uint8_t subIndex;
        // The bytes written, or those the read answered with.
        Bytes bytes;
        int status;
        // The thread that made the call.
        std::thread::id thread = std::this_thread::get_id();
    };

    // The value a read answers with and a successful write replaces.
    void SetObject(Key key, Bytes value);
    Bytes GetObject(Key key) const;
    // The status of every call to the object (0 unless set).
    void SetStatus(Key key, int status);
    // Statuses taken one per call before the object's own status applies.
    void QueueStatuses(Key key, std::deque<int> statuses);
    // Values reads take one per call before the object's own value applies.
    void QueueValues(Key key, std::deque<Bytes> values);
    void SetDelay(Key key, std::chrono::milliseconds delay);
    // Calls to a gated object wait until the gate opens.
    void Gate(Key key);
    void OpenGate(Key key);

    std::vector<Call> GetCalls() const;
    // Waits until at least count calls have started; false after the time limit.
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool WaitUntilGated(Key key, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    int ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received) override;
    int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) override;

    void SetLogger(ICommLogger*, bool) override {}
    ICommLogger* GetLogger() override { return nullptr; }
    void SetNodeAddress(int) override {}
    bool IsOpen() override { return true; }
    int Open(const Channel*) override { return 0; }
    int Configure(const Channel*) override { return 0; }
    bool CloseTransport() override { return true; }
    bool RequestState(int) override { return false; }
    bool ReservedQuery() override { return false; }
    bool SetProcessSource(IProcessSource*) override { return false; }
    void RemoveProcessSource() override {}
    bool SetProcessTracker(IProcessTracker*) override { return false; }
    bool StartProcessExchange() override { return false; }
    bool StopProcessExchange() override { return false; }
    bool ResumeProcessExchange() override { return false; }
    bool IsOperational() override { return false; }
    bool RequestOperation() override { return false; }
    bool SetReady() override { return false; }
    bool ReleaseOperation() override { return false; }
    bool Close() override { return true; }
    IRetrySequenceValidator* GetRetrySequenceValidator() override { return nullptr; }

private:
    struct Object {
        Bytes value;
        int status = 0;
        std::deque<int> statuses;
        std::deque<Bytes> values;
        std::chrono::milliseconds delay{0};
        bool gated = false;
        bool waiting = false;
    };

    // Logs the call, waits for its gate and delay; the status it answers with.
    int Enter(std::unique_lock<std::mutex>& guard, Object& object);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::map<Key, Object> objects_;
    std::vector<Call> calls_;
};

}  // namespace jov::motion::fieldbus::testing
