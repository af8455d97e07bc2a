#pragma once

#include <thread>
#include <utility>

namespace jov::mfcext::mvc {

// A drive read still running on a thread of its own after its owner stopped polling. Whoever
// uses the drive next waits for it first, on whatever thread that work runs, so that the
// user-interface thread does not stand still for the rest of a read over a slow link. It is
// waited for at the latest when destroyed. Moved, never copied.
class PendingRead {
public:
    PendingRead() = default;
    explicit PendingRead(std::thread reader) : reader_(std::move(reader)) {}
    PendingRead(PendingRead&& other) noexcept = default;
    PendingRead& operator=(PendingRead&& other) noexcept
    {
        Wait();
        reader_ = std::move(other.reader_);
        return *this;
    }
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;
    ~PendingRead() { Wait(); }

    void Wait()
    {
        if (reader_.joinable())
            reader_.join();
    }

private:
    std::thread reader_;
};

}  // namespace jov::mfcext::mvc
