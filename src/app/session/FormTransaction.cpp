#include "app/session/FormTransaction.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ObjectVersion.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <utility>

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

namespace {

namespace transfer = motion::drive::transfer;

// A transfer of the set that reaches the drive's cache (and the drive, when one is connected);
// every transfer of a drive works on the same cache.
transfer::ClassTransfer* CacheTransfer(transfer::TransferSet& transfers)
{
    transfer::ClassTransfer* found = nullptr;
    for (int group = 0; group < transfer::kTransferCount; ++group) {
        if (!transfers.HasTransfer(group))
            continue;
        transfer::ClassTransfer* candidate = transfers.GetTransfer(group);
        if (candidate == nullptr || candidate->GetCacheEditor() == nullptr)
            continue;
        if (candidate->HasRequester())
            return candidate;
        if (found == nullptr)
            found = candidate;
    }
    return found;
}

}  // namespace

FormTransaction::WriteBack::WriteBack(ISessionGroups& session) : session_(session)
{
    transfer::TransferSet* transfers = session_.GetTransferSet();
    transfer::ClassTransfer* cacheTransfer = transfers != nullptr ? CacheTransfer(*transfers) : nullptr;
    if (cacheTransfer == nullptr)
        return;
    connected_ = cacheTransfer->IsDriveConnected();  // asks the cache itself: before the lock
    {
        auto& cache = cacheTransfer->GetCacheEditor()->GetValueCache();
        const auto lock = cache.LockWords();
        const auto words = cache.GetWords();
        words_.assign(words.begin(), words.end());
        taken_ = true;
    }
    if (connected_) {
        session_.AnswerRefusedWrites(true);
        answering_ = true;
        session_.TakeRefusedWrites();  // none of an earlier operation is this apply's
    }
}

FormTransaction::WriteBack::~WriteBack()
{
    if (answering_)
        session_.AnswerRefusedWrites(false);
}

bool FormTransaction::WriteBack::Restore()
{
    transfer::TransferSet* transfers = session_.GetTransferSet();
    transfer::ClassTransfer* cacheTransfer = transfers != nullptr ? CacheTransfer(*transfers) : nullptr;
    if (answering_) {
        for (std::string& refusal : session_.TakeRefusedWrites())
            refusals_.push_back(std::move(refusal));
    }
    if (!taken_ || cacheTransfer == nullptr)
        return true;
    // A drive lost meanwhile (the line failed) holds what it was sent: the program reads it
    // again on connecting, and the cache is left to that.
    if (connected_ && !cacheTransfer->IsDriveConnected())
        return false;
    namespace config = motion::drive::config;
    auto& cache = cacheTransfer->GetCacheEditor()->GetValueCache();
    if (static_cast<std::size_t>(cache.GetWordCount()) != words_.size())
        return false;  // another version was installed meanwhile: nothing here fits it
    // The old words of an object, and whether the cache holds them now.
    const auto oldWords = [&](std::span<const std::uint16_t> words) {
        const auto offset = static_cast<std::size_t>(words.data() - cache.GetWords().data());
        return std::span<const std::uint16_t>(words_).subspan(offset, words.size());
    };
    const auto holdsOld = [&](int objectId) {
        std::span<const std::uint16_t> words;
        const auto lock = cache.LockWords();
        if (!std::as_const(cache).locateObject(objectId, words))
            return true;
        const auto old = oldWords(words);
        return std::equal(words.begin(), words.end(), old.begin(), old.end());
    };
    std::vector<const config::ConfigObject*> changed;
    for (const auto& object : cache.GetConfigVersion().GetObjects()) {
        const config::ConfigObject& prototype = object->GetObject();
        if (prototype.IsStored() && prototype.GetAccess() != config::ObjectAccess::ReadOnly &&
            !holdsOld(prototype.GetObjectId()))
            changed.push_back(&prototype);
    }
    foundChanges_ = !changed.empty();
    bool restored = true;
    for (const config::ConfigObject* object : changed) {
        const int objectId = object->GetObjectId();
        // What the drive holds now: an object it refused, or one never sent, kept the old words.
        if (object->GetAccess() == config::ObjectAccess::ReadWrite &&
            cacheTransfer->TransferObject(objectId, transfer::kDirectionRead, true) && holdsOld(objectId))
            continue;
        {
            std::span<std::uint16_t> words;
            const auto lock = cache.LockWords();
            if (!cache.locateObject(objectId, words))
                continue;
            const auto old = oldWords(words);
            std::copy(old.begin(), old.end(), words.begin());
        }
        restored = cacheTransfer->TransferObject(objectId, transfer::kDirectionWrite, true) && restored;
    }
    for (int group = 0; group < transfer::kTransferCount; ++group) {
        if (transfers->HasTransfer(group))
            transfers->TransferFromCache(group, 0);
    }
    return restored;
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
