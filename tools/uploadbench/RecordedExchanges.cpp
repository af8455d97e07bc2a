/*
 * Passes reads and writes on to the next store and, between Start and Stop, lists those that end
 * as Done, under one mutex.
 */
#include "uploadbench/RecordedExchanges.h"

namespace jov::motion::uploadbench {

using drivesim::ObjectAddress;
using drivesim::StoreResult;
using drivesim::StoreStatus;

void ExchangeRecorder::Start()
{
    std::lock_guard lock(lock_);
    exchanges_.clear();
    recording_ = true;
}

std::vector<Exchange> ExchangeRecorder::Stop()
{
    std::lock_guard lock(lock_);
    recording_ = false;
    // The move may leave the list in an unspecified state; the clear in Start makes it usable
    // again.
    return std::move(exchanges_);
}

StoreResult ExchangeRecorder::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // Runs before the lock is taken, so a slow read never holds up Start or Stop; recording_
    // counts as it stands once the read returns.
    const StoreResult result = Next().Read(address, value);
    std::lock_guard lock(lock_);
    // A read that is done fills in exactly the object's size, which the request named.
    if (recording_ && result.status == StoreStatus::Done)
        exchanges_.push_back({address, false, static_cast<int>(value.size()), {}});
    return result;
}

StoreResult ExchangeRecorder::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const StoreResult result = Next().Write(address, data);
    std::lock_guard lock(lock_);
    // The span only borrows the caller's bytes, so they are copied: a 4-byte write is kept as size
    // 4 plus those bytes.
    if (recording_ && result.status == StoreStatus::Done)
        exchanges_.push_back({address, true, static_cast<int>(data.size()), {data.begin(), data.end()}});
    return result;
}

}  // namespace jov::motion::uploadbench
