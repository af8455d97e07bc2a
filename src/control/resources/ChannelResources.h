#pragma once

#include "comm/IConnectorHost.h"
#include "comm/ISDOErrorPolicy.h"
#include "comm/ObjectRequester.h"
#include "comm/PluginModule.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace jov::motion::drive::config {
class CommandSet;
}

namespace jov::motion::fieldbus {
class Channel;
class CommLogger;
class ICommInterface;
class RequestWorker;
}  // namespace jov::motion::fieldbus

namespace jov::motion::host {

class HostResources;

namespace control {
class BridgeController;
class ModeController;
}  // namespace control

// One link of a drive: a channel description bound to an instance of the
// channel plug-in of its type, and the services that talk through it, each
// built on first use: the command set, the request worker (the link's
// thread), the writer, and the mode and bridge controllers.
//
// Every lazily built service is built under the link's mutex, so the first
// use may come from any thread. Open, Close and SetChannel replace the
// channel object and must not run while requests of the link are under way.
class ChannelResources : public comm::IConnectorLink {
public:
    ChannelResources(HostResources* owner, int linkIndex, std::unique_ptr<comm::ISDOErrorPolicy> errorPolicy);
    ~ChannelResources() override;

    ChannelResources(const ChannelResources&) = delete;
    ChannelResources& operator=(const ChannelResources&) = delete;

    HostResources* GetOwner() const { return owner_; }
    int GetLinkIndex() const { return linkIndex_; }

    void SetChannel(fieldbus::Channel* channel) override;
    fieldbus::Channel* GetChannelDescription() const { return channel_; }
    // The channel object, loading the plug-in of the description's type from
    // folder (empty: the usual places) when none is loaded; null without a
    // description or when the plug-in cannot be loaded (GetLoadError says why).
    fieldbus::ICommInterface* GetChannel(const std::string& folder = {});
    fieldbus::ICommInterface* GetChannelObject(const std::string& folder) override { return GetChannel(folder); }
    const std::string& GetLoadError() const { return loadError_; }

    bool IsOpen() override;
    // Loads a fresh channel object, opens it for the node and gives it the
    // link's communication log; true when this call opened it.
    bool Open(int node) override;
    // Ends every service of the link and releases its channel object.
    void Close();
    void StartRequestQueue() override { GetRequestQueue(); }

    void SetErrorPolicy(std::unique_ptr<comm::ISDOErrorPolicy> policy);
    std::unique_ptr<comm::ISDOErrorPolicy> ClonePolicy() const;

    // A request handle of this link with a clone of the link's policy.
    comm::ObjectRequester CreateRequester();
    comm::FilteredRequester& GetWriter();
    // The link's command set bound to the drive's current configuration, shared
    // with the requests bound to it; null while no configuration is installed.
    std::shared_ptr<drive::config::CommandSet> GetCommandSet();
    // The link's request worker, started on the channel object once that is open; null before.
    std::shared_ptr<fieldbus::RequestWorker> GetRequestQueue();
    control::ModeController& GetModeController();
    control::BridgeController& GetBridgeController();

    // The drive's access-control word (object 69, parameter 0) from the
    // cache; false when the link is not open or no configuration is installed.
    bool ReadModeFlags(std::uint16_t& word);

private:
    // Destroys the channel object with its log and frees its plug-in.
    void ReleaseInstance();
    void StopRequestQueue();

    HostResources* owner_;
    const int linkIndex_;
    // Guards the lazily built services and the policy.
    mutable std::recursive_mutex lock_;
    fieldbus::Channel* channel_ = nullptr;
    comm::PluginModule module_;
    fieldbus::ICommInterface* instance_ = nullptr;
    std::string loadError_;
    std::unique_ptr<fieldbus::CommLogger> logger_;
    std::shared_ptr<drive::config::CommandSet> commandSet_;
    std::shared_ptr<fieldbus::RequestWorker> requestQueue_;
    std::unique_ptr<comm::ISDOErrorPolicy> errorPolicy_;
    std::unique_ptr<comm::FilteredRequester> writer_;
    std::unique_ptr<control::BridgeController> bridge_;
    std::unique_ptr<control::ModeController> mode_;
};

}  // namespace jov::motion::host
