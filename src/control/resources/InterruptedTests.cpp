/*
 * Keeps, for the whole process, the callbacks that end interrupted tests, filed under a text that
 * identifies the drive and not the link object. Keep stores one, EndFor takes out and runs those
 * of the drive a link now reaches, and IsKeptFor only looks. The mutex guards the list alone and
 * is free while the drive is read or a callback runs.
 */
#include "control/resources/InterruptedTests.h"

#include "channel/Channel.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectIds.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"

#include <mutex>

namespace jov::motion::host::interrupted_tests {

namespace {

struct KeptEnd {
    std::string drive;
    std::string what;
    TestEnd end;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::vector<KeptEnd>& Kept()
{
    static std::vector<KeptEnd> kept;
    return kept;
}

// The control board's identification text (its serial number among it).
constexpr int kIdentificationParameter = 15;

// The board's identification as the cache holds it; when `ask`, read from the drive first. Empty
// where the drive has none.
std::string IdentificationOf(ChannelResources& link, bool ask)
{
    HostResources* owner = link.GetOwner();
    drive::config::CacheEditor* cache = owner != nullptr ? owner->GetCacheEditor() : nullptr;
    const drive::config::ConfigVersion* version = owner != nullptr ? owner->GetConfigVersion() : nullptr;
    if (cache == nullptr || version == nullptr ||
        !version->FindParameter(drive::config::kControlBoardConfig, kIdentificationParameter))
        return {};
    // A failed read gives an empty text instead of the cached one, so an end kept with a board
    // identification is not matched to a drive that did not confirm it.
    if (ask && !link.CreateRequester().TransferParameter(drive::config::kControlBoardConfig, kIdentificationParameter,
                                                         true, true))
        return {};
    std::string text;
    cache->getValue<std::string>(drive::config::kControlBoardConfig, kIdentificationParameter, text);
    return text;
}

// The drive a link talks to: its channel, node and board; empty for a link without a channel.
// `ask` reads the board's identification from the drive (a drive that stopped answering is known
// by what was read of it before).
std::string DriveOf(ChannelResources& link, bool ask)
{
    const fieldbus::Channel* channel = link.GetChannelDescription();
    if (channel == nullptr)
        return {};
    std::string address;
    channel->GetAddressText(address);
    if (const auto* ethernet = dynamic_cast<const fieldbus::EthernetChannel*>(channel))
        address += ":" + std::to_string(ethernet->GetPort());
    int node = 0;
    if (const HostResources* owner = link.GetOwner(); owner != nullptr && owner->GetController() != nullptr)
        if (const drive::IDriveConnector* connector = owner->GetController()->GetConnector(link.GetLinkIndex()))
            node = connector->GetNodeAddress();
    // Type 2, address text A, port 700, node 1 and board text B give "2|A:700|1|B". The node is 0
    // when there is no connector.
    return std::to_string(channel->GetType()) + "|" + address + "|" + std::to_string(node) + "|" +
           IdentificationOf(link, ask);
}

}  // namespace

void Keep(ChannelResources& link, std::string what, TestEnd end)
{
    std::string drive = DriveOf(link, false);
    // An end with no drive to file it under, or with nothing to call, is dropped silently.
    if (drive.empty() || end == nullptr)
        return;
    const std::lock_guard guard(Lock());
    Kept().push_back({std::move(drive), std::move(what), std::move(end)});
}

std::vector<Outcome> EndFor(ChannelResources& link)
{
    {
        // Leaves before DriveOf, so that no read goes to the drive when nothing is kept at all.
        const std::lock_guard guard(Lock());
        if (Kept().empty())
            return {};
    }
    const std::string drive = DriveOf(link, true);
    std::vector<KeptEnd> due;
    {
        const std::lock_guard guard(Lock());
        auto& kept = Kept();
        for (auto it = kept.begin(); it != kept.end();) {
            if (!drive.empty() && it->drive == drive) {
                // Taken off the list before it runs, so each end is tried once and a failed one is
                // not kept for another try. A callback may itself call Keep, as the lock is free
                // by then.
                due.push_back(std::move(*it));
                it = kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<Outcome> outcomes;
    for (auto& end : due) {
        Outcome outcome{end.what, {}};
        try {
            end.end(link);
        } catch (const std::exception& failure) {
            outcome.failure = failure.what();
            // An empty failure text stands for success, so an exception without a message needs
            // words of its own.
            if (outcome.failure.empty())
                outcome.failure = "the drive refused it";
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

bool IsKeptFor(ChannelResources& link)
{
    // Goes by the cached identification and asks the drive nothing. A link without a channel gives
    // an empty text, which matches no entry because Keep stores none under it.
    const std::string drive = DriveOf(link, false);
    const std::lock_guard guard(Lock());
    for (const auto& end : Kept())
        if (end.drive == drive)
            return true;
    return false;
}

}  // namespace jov::motion::host::interrupted_tests
