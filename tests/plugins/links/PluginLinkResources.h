#pragma once

// The link and host resources of a drive as the drive control layer keeps
// them, reduced to what a drive connector calls: the plug-in of the link's
// channel type is loaded through the program's binding, and a request worker
// runs on the channel object.

#include "channel/Channel.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/IConnectorHost.h"
#include "comm/PluginModule.h"
#include "comm/RequestWorker.h"

#include <memory>
#include <optional>

namespace jov::motion::host::comm::testing {

class PluginLinkResources : public IConnectorLink {
public:
    ~PluginLinkResources() override { Unbind(); }

    fieldbus::ICommInterface* GetChannelObject(const std::string& folder) override
    {
        if (object == nullptr && channel != nullptr && !LoadCommInterface(channel->GetType(), object, module, folder))
            loadError = module.GetError();
        return object;
    }
    void SetChannel(fieldbus::Channel* newChannel) override
    {
        if (channel != nullptr && (newChannel == nullptr || newChannel->GetType() != channel->GetType()))
            Unbind();
        channel = newChannel;
    }
    void StartRequestQueue() override
    {
        if (worker == nullptr && object != nullptr) {
            worker = std::make_unique<fieldbus::RequestWorker>(object);
            worker->Start();
        }
    }
    bool Open(int node) override
    {
        if (GetChannelObject({}) == nullptr)
            return false;
        object->SetNodeAddress(node);
        return object->Open(channel) == fieldbus::open_result::Opened;
    }
    bool IsOpen() override { return object != nullptr && object->IsOpen(); }

    void Unbind()
    {
        if (worker != nullptr)
            worker->Stop();
        worker.reset();
        ReleaseCommInterface(object, module);
    }

    fieldbus::Channel* channel = nullptr;
    PluginModule module;
    fieldbus::ICommInterface* object = nullptr;
    std::unique_ptr<fieldbus::RequestWorker> worker;
    std::string loadError;
};

// A drive's host resources with link 0: keeps the version the connector hands over.
class VersionKeepingHost : public IConnectorHost {
public:
    IConnectorLink* GetLink(int linkIndex) override { return linkIndex == 0 ? &link : nullptr; }
    void AddTargetVariants(std::uint16_t, std::uint32_t, int, drive::config::TargetVariantList&) override {}
    void SetDriveVersion(const DriveVersionRecord& record) override { version = record; }

    PluginLinkResources link;
    std::optional<DriveVersionRecord> version;
};

}  // namespace jov::motion::host::comm::testing
