#include "control/resources/InterruptedTests.h"

#include "channel/Channel.h"
#include "comm/IDriveConnector.h"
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

// The drive a link talks to; empty for a link without a channel.
std::string DriveOf(const ChannelResources& link)
{
    const fieldbus::Channel* channel = link.GetChannelDescription();
    if (channel == nullptr)
        return {};
    std::string address;
    channel->GetAddressText(address);
    int node = 0;
    if (const HostResources* owner = link.GetOwner(); owner != nullptr && owner->GetController() != nullptr)
        if (const drive::IDriveConnector* connector = owner->GetController()->GetConnector(link.GetLinkIndex()))
            node = connector->GetNodeAddress();
    return std::to_string(channel->GetType()) + "|" + address + "|" + std::to_string(node);
}

}  // namespace

void Keep(ChannelResources& link, std::string what, TestEnd end)
{
    std::string drive = DriveOf(link);
    if (drive.empty() || end == nullptr)
        return;
    const std::lock_guard guard(Lock());
    Kept().push_back({std::move(drive), std::move(what), std::move(end)});
}

std::vector<Outcome> EndFor(ChannelResources& link)
{
    const std::string drive = DriveOf(link);
    std::vector<KeptEnd> due;
    {
        const std::lock_guard guard(Lock());
        auto& kept = Kept();
        for (auto it = kept.begin(); it != kept.end();) {
            if (!drive.empty() && it->drive == drive) {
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
            if (outcome.failure.empty())
                outcome.failure = "the drive refused it";
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

bool IsKeptFor(ChannelResources& link)
{
    const std::string drive = DriveOf(link);
    const std::lock_guard guard(Lock());
    for (const auto& end : Kept())
        if (end.drive == drive)
            return true;
    return false;
}

}  // namespace jov::motion::host::interrupted_tests
