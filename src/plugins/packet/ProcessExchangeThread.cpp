#include "plugins/packet/ProcessExchangeThread.h"

#include "channel/ICommInterface.h"
#include "channel/IProcessSource.h"
#include "channel/StatusClass.h"
#include "plugins/packet/DriveObjects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace jov::motion::fieldbus {

namespace {

// Block kinds the source is asked about.
constexpr int kInputBlockKind = 12;
constexpr int kOutputBlockKind = 71;
constexpr int kOutputFillKind = 0;
// The drive's PVT state is one 16-bit word; an output block holds at most 16 bytes.
constexpr int kStateLength = 2;
constexpr int kOutputBlockCapacity = 16;
constexpr double kCycleMillisecondsPerBufferedSecond = 175.0;
// Longer than any sensible cycle; keeps the conversion below in range.
constexpr double kLongestCycleMilliseconds = 24.0 * 3600.0 * 1000.0;
// After a failed read the next one waits at least this long: a link that fails its reads at once
// (a drive that stopped answering) is not asked in a busy loop.
constexpr std::chrono::milliseconds kPauseAfterFailedRead{10};

}  // namespace

ProcessExchangeThread::ProcessExchangeThread(ICommInterface& owner) : owner_(owner)
{}

ProcessExchangeThread::~ProcessExchangeThread()
{
    Stop();
}

bool ProcessExchangeThread::SetSource(IProcessSource* source)
{
    std::lock_guard lock(controlLock_);
    if (thread_.joinable())
        return false;
    source_ = source;
    return true;
}

bool ProcessExchangeThread::ClearSource()
{
    return SetSource(nullptr);
}

bool ProcessExchangeThread::SetTracker(IProcessTracker* tracker)
{
    std::lock_guard lock(controlLock_);
    if (thread_.joinable())
        return false;
    tracker_ = tracker;
    return true;
}

bool ProcessExchangeThread::HasSourceAndTracker()
{
    std::lock_guard lock(controlLock_);
    return source_ != nullptr && tracker_ != nullptr;
}

bool ProcessExchangeThread::Start()
{
    std::lock_guard lock(controlLock_);
    if (source_ == nullptr || tracker_ == nullptr)
        return false;
    if (!thread_.joinable()) {
        {
            std::lock_guard stopLock(stopLock_);
            stopRequested_ = false;
        }
        thread_ = std::thread(&ProcessExchangeThread::Run, this);
    }
    return true;
}

void ProcessExchangeThread::Stop()
{
    std::lock_guard lock(controlLock_);
    if (!thread_.joinable())
        return;
    {
        std::lock_guard stopLock(stopLock_);
        stopRequested_ = true;
    }
    stopSignal_.notify_all();
    thread_.join();
}

std::chrono::milliseconds ProcessExchangeThread::CyclePeriod(double bufferedTime)
{
    const double milliseconds = kCycleMillisecondsPerBufferedSecond * bufferedTime;
    if (!(milliseconds > 0.0))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(
        static_cast<std::int64_t>(std::trunc(std::min(milliseconds, kLongestCycleMilliseconds))));
}

bool ProcessExchangeThread::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(stopLock_);
    return stopSignal_.wait_until(lock, deadline, [this] { return stopRequested_; });
}

void ProcessExchangeThread::Run()
{
    namespace objects = drive_objects;
    IProcessSource& source = *source_;
    IProcessTracker& tracker = *tracker_;

    // The blocks are at least as large as what is read or written into them,
    // whatever sizes the source names.
    std::vector<std::uint8_t> input(
        static_cast<std::size_t>(std::max(source.GetDataSize(kInputBlockKind), kStateLength)), 0);
    std::vector<std::uint8_t> output(static_cast<std::size_t>(std::max(source.GetDataSize(kOutputBlockKind), 0)), 0);
    const int outputCapacity = std::min(kOutputBlockCapacity, static_cast<int>(output.size()));

    running_ = true;
    auto deadline = std::chrono::steady_clock::now();
    for (bool stop = WaitUntil(deadline); !stop; stop = WaitUntil(deadline)) {
        const bool olderDrive = source.IsProtocolBefore(objects::kPvtProtocolSplit);
        int received = 0;
        const int readClass = olderDrive
                                  ? owner_.ReadObject(objects::kPvtQuickState, 1, input.data(), kStateLength, &received)
                                  : owner_.ReadObject(objects::kPvtState, 4, input.data(), kStateLength, &received);
        if (readClass == status_class::Success) {
            int context = 0;
            source.ConsumeInputs(kInputBlockKind, input.data(), kStateLength, &context);
            source.BeginOutputs();
            while (source.HasOutput()) {
                int written = 0;
                if (!source.FillOutput(&context, kOutputFillKind, output.data(), outputCapacity, &written))
                    break;
                // A source that claims more than it was given room for is not believed.
                if (written < 0 || written > outputCapacity)
                    break;
                const int writeClass = olderDrive ? owner_.WriteObject(objects::kPvtBlock, 1, output.data(), written)
                                                  : owner_.WriteObject(objects::kPvtCommand, 2, output.data(), written);
                if (writeClass != status_class::Success)
                    break;
                tracker.OnCycleDone();
            }
            source.EndOutputs();
        }
        deadline += CyclePeriod(source.GetBufferedTime());
        if (readClass != status_class::Success)
            deadline = std::max(deadline, std::chrono::steady_clock::now() + kPauseAfterFailedRead);
    }
    running_ = false;
}

}  // namespace jov::motion::fieldbus
