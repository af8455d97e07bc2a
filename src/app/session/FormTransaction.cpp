#include "app/session/FormTransaction.h"

#include "transfer/TransferSet.h"

#include <algorithm>

namespace jov::mfcext::mvc {

bool FormTransaction::Outcome::Failed(int group) const
{
    return std::find(failed.begin(), failed.end(), group) != failed.end();
}

FormTransaction::Plan FormTransaction::WriteGroup(int group, bool eachParameter, bool wait)
{
    Plan plan;
    plan.steps.push_back({Step::Kind::Write, group, eachParameter, wait, true});
    return plan;
}

FormTransaction::Outcome FormTransaction::Apply(const Plan& plan)
{
    Outcome outcome;
    motion::drive::transfer::TransferSet* transfers = session_.GetTransferSet();
    if (transfers == nullptr)
        return outcome;
    for (const Step& step : plan.steps) {
        bool done = true;
        if (step.kind == Step::Kind::Write) {
            done = transfers->TransferToCache(step.group, step.eachParameter, step.wait);
        } else {
            // Whether the reload found a difference does not matter: both copies now hold the cache's.
            transfers->TransferFromCache(step.group, 0);
            transfers->SyncTransfer(step.group);
        }
        if (done)
            continue;
        outcome.failed.push_back(step.group);
        if (step.required)
            return outcome;
    }
    outcome.ran = true;
    for (int kind : plan.editKinds)
        session_.RefreshGroupState(kind);
    for (int group : plan.changedGroups)
        session_.MarkGroupChanged(group);
    return outcome;
}

bool FormTransaction::Discard(std::span<const int> groups)
{
    motion::drive::transfer::TransferSet* transfers = session_.GetTransferSet();
    if (transfers == nullptr)
        return false;
    for (int group : groups)
        transfers->SyncTransfer(group);
    return true;
}

}  // namespace jov::mfcext::mvc
