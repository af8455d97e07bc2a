/*
 * Folds a burst of cache transfers in three groups into one queued callback, using an atomic flag
 * that stays set while a call waits.
 */
#include "gui/scope/ScopeUnitsWatch.h"

#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <algorithm>

namespace jov::setup::qor {

const std::array<int, 3> ScopeUnitsWatch::kGroups{motion::drive::transfer::kWorkingUnitsGroup,
                                                  motion::drive::transfer::kMotorGroup,
                                                  motion::drive::transfer::kFeedbackGroup};

ScopeUnitsWatch::ScopeUnitsWatch(motion::drive::transfer::TransferSet& transfers, std::function<void()> changed)
    : changed_(std::move(changed))
{
    transfers.Subscribe(this, kGroups);
}

ScopeUnitsWatch::~ScopeUnitsWatch()
{
    motion::drive::transfer::TransferSet::UnsubscribeEverywhere(this);
}

bool ScopeUnitsWatch::Changed(int groupId)
{
    // exchange returns the old flag, so a change that finds a call waiting posts none.
    if (std::find(kGroups.begin(), kGroups.end(), groupId) == kGroups.end() || pending_.exchange(true))
        return true;
    calls_.Post([this] {
        // Cleared before the callback, so a change during it queues another.
        pending_ = false;
        changed_();
    });
    return true;
}

}  // namespace jov::setup::qor
