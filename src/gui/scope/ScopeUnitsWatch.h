#pragma once

#include "framework/CallQueue.h"
#include "transfer/ITransferSubscriber.h"

#include <array>
#include <atomic>
#include <functional>

namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor {

// Tells a scope when the drive model takes in units, motor or feedback data, what its signals are
// scaled and named by: the call runs once for the groups of one change, later, on the thread
// that made the watch (after the signal catalogue has taken the change in).
class ScopeUnitsWatch : public motion::drive::transfer::ITransferSubscriber {
public:
    static const std::array<int, 3> kGroups;

    ScopeUnitsWatch(motion::drive::transfer::TransferSet& transfers, std::function<void()> changed);
    ~ScopeUnitsWatch() override;
    ScopeUnitsWatch(const ScopeUnitsWatch&) = delete;
    ScopeUnitsWatch& operator=(const ScopeUnitsWatch&) = delete;

    bool OnTransferChanged(int /*groupId*/) override { return true; }
    bool OnTransferredToCache(int groupId) override { return Changed(groupId); }
    bool OnTransferredFromCache(int groupId) override { return Changed(groupId); }

private:
    bool Changed(int groupId);

    std::function<void()> changed_;
    std::atomic<bool> pending_{false};
    mfcext::mvc::CallQueue calls_;
};

}  // namespace jov::setup::qor
