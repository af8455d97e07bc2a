#include "control/resources/ChannelResources.h"

#include "config/cache/ObjectIds.h"
#include "channel/Channel.h"
#include "channel/ChannelFactory.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/CommLogger.h"
#include "comm/DefaultErrorPolicy.h"
#include "comm/RequestWorker.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/CANOpenCommandSet.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/HostResources.h"

namespace jov::motion::host {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kAccessControl;
// Drives from this protocol index on report the details of line errors.
constexpr int kLastIndexWithoutErrorDetail = 5;
constexpr const char* kCommLogFile = "CommLog.txt";

}  // namespace

ChannelResources::ChannelResources(HostResources* owner, int linkIndex,
                                   std::unique_ptr<comm::ISDOErrorPolicy> errorPolicy)
    : owner_(owner), linkIndex_(linkIndex),
      errorPolicy_(errorPolicy != nullptr ? std::move(errorPolicy) : std::make_unique<comm::DefaultErrorPolicy>())
{}

ChannelResources::~ChannelResources()
{
    Close();
}

void ChannelResources::SetChannel(fieldbus::Channel* channel)
{
    std::lock_guard lock(lock_);
    if (channel == nullptr || (channel_ != nullptr && channel->GetType() != channel_->GetType())) {
        StopRequestQueue();
        ReleaseInstance();
        commandSet_.reset();
    }
    channel_ = channel;
}

fieldbus::ICommInterface* ChannelResources::GetChannel(const std::string& folder)
{
    std::lock_guard lock(lock_);
    if (instance_ == nullptr && channel_ != nullptr) {
        if (comm::LoadCommInterface(channel_->GetType(), instance_, module_, folder))
            loadError_.clear();
        else
            loadError_ = module_.GetError();
    }
    return instance_;
}

bool ChannelResources::IsOpen()
{
    std::lock_guard lock(lock_);
    return instance_ != nullptr && instance_->IsOpen();
}

bool ChannelResources::Open(int node)
{
    std::lock_guard lock(lock_);
    ReleaseInstance();
    if (GetChannel() == nullptr)
        return false;
    bool opened = false;
    if (!instance_->IsOpen()) {
        instance_->SetNodeAddress(node);
        opened = instance_->Open(channel_) == fieldbus::open_result::Opened;
    }
    if (owner_ != nullptr) {
        auto logger = std::make_unique<fieldbus::CommLogger>();
        if (logger->Open(kCommLogFile)) {
            logger_ = std::move(logger);
            instance_->SetLogger(logger_.get(), owner_->GetProtocolIndex() > kLastIndexWithoutErrorDetail);
        }
    }
    if (requestQueue_ == nullptr)
        GetRequestQueue();
    else
        requestQueue_->SetChannel(instance_);
    return opened;
}

void ChannelResources::Close()
{
    std::lock_guard lock(lock_);
    mode_.reset();
    bridge_.reset();
    writer_.reset();
    commandSet_.reset();
    StopRequestQueue();
    ReleaseInstance();
}

void ChannelResources::ReleaseInstance()
{
    // The worker must not reach a channel object that is being destroyed.
    if (requestQueue_ != nullptr)
        requestQueue_->SetChannel(nullptr);
    if (instance_ != nullptr && instance_->GetLogger() != nullptr)
        instance_->SetLogger(nullptr, false);
    logger_.reset();
    comm::ReleaseCommInterface(instance_, module_);
}

void ChannelResources::StopRequestQueue()
{
    writer_.reset();
    if (requestQueue_ != nullptr)
        requestQueue_->Stop();
    requestQueue_.reset();
}

void ChannelResources::SetErrorPolicy(std::unique_ptr<comm::ISDOErrorPolicy> policy)
{
    std::lock_guard lock(lock_);
    if (policy != nullptr)
        errorPolicy_ = std::move(policy);
}

std::unique_ptr<comm::ISDOErrorPolicy> ChannelResources::ClonePolicy() const
{
    std::lock_guard lock(lock_);
    return errorPolicy_->Clone();
}

comm::ObjectRequester ChannelResources::CreateRequester()
{
    std::lock_guard lock(lock_);
    return comm::ObjectRequester(&HostResources::Requesters(), owner_ != nullptr ? owner_->GetController() : nullptr,
                                 linkIndex_, errorPolicy_->Clone());
}

comm::FilteredRequester& ChannelResources::GetWriter()
{
    std::lock_guard lock(lock_);
    if (writer_ == nullptr)
        writer_ = std::make_unique<comm::FilteredRequester>(CreateRequester());
    return *writer_;
}

std::shared_ptr<cfg::CommandSet> ChannelResources::GetCommandSet()
{
    std::lock_guard lock(lock_);
    const std::shared_ptr<cfg::CacheEditor> editor = owner_ != nullptr ? owner_->ShareCacheEditor() : nullptr;
    if (editor == nullptr)
        return nullptr;
    const cfg::ConfigVersion* version = &editor->GetConfigVersion();
    // Other threads use the command set while this runs: one bound to another configuration is
    // replaced, never changed under them.
    if (commandSet_ == nullptr || commandSet_->GetConfigVersion() != version ||
        commandSet_->GetCacheEditor() != editor.get()) {
        if (channel_ != nullptr && fieldbus::UsesCANopenCommands(channel_))
            commandSet_ = std::make_shared<cfg::CANOpenCommandSet>(version);
        else
            commandSet_ = std::make_shared<cfg::JOVKalmirCommandSet>(version);
        commandSet_->SetCacheEditor(editor.get());
    }
    return commandSet_;
}

std::shared_ptr<fieldbus::RequestWorker> ChannelResources::GetRequestQueue()
{
    std::lock_guard lock(lock_);
    if (requestQueue_ == nullptr && instance_ != nullptr && instance_->IsOpen()) {
        auto worker = std::make_shared<fieldbus::RequestWorker>(instance_);
        worker->Start();
        requestQueue_ = std::move(worker);
    }
    return requestQueue_;
}

control::ModeController& ChannelResources::GetModeController()
{
    {
        std::lock_guard lock(lock_);
        if (mode_ != nullptr)
            return *mode_;
    }
    DriveController* drive = owner_ != nullptr ? owner_->GetController() : nullptr;
    std::unique_ptr<control::ModeController> made;
    if (channel_ != nullptr && fieldbus::UsesCANopenCommands(channel_))
        made = std::make_unique<control::CANOpenModeController>(drive, linkIndex_);
    else
        made = std::make_unique<control::JOVModeController>(drive, linkIndex_);
    std::lock_guard lock(lock_);
    if (mode_ == nullptr)
        mode_ = std::move(made);
    return *mode_;
}

control::BridgeController& ChannelResources::GetBridgeController()
{
    {
        std::lock_guard lock(lock_);
        if (bridge_ != nullptr)
            return *bridge_;
    }
    // Built without the lock: the bridge reads its state through a link,
    // perhaps this one.
    DriveController* drive = owner_ != nullptr ? owner_->GetController() : nullptr;
    std::unique_ptr<control::BridgeController> made;
    if (channel_ != nullptr && fieldbus::UsesCANopenCommands(channel_))
        made = std::make_unique<control::CANOpenBridgeController>(drive);
    else
        made = std::make_unique<control::JOVBridgeController>(drive);
    std::lock_guard lock(lock_);
    if (bridge_ == nullptr)
        bridge_ = std::move(made);
    return *bridge_;
}

bool ChannelResources::ReadModeFlags(std::uint16_t& word)
{
    if (!IsOpen() || owner_ == nullptr || owner_->GetCacheEditor() == nullptr ||
        !owner_->GetConfigVersion()->FindParameter(kAccessControl, 0))
        return false;
    return owner_->GetCacheEditor()->getValue<std::uint16_t>(kAccessControl, 0, word);
}

}  // namespace jov::motion::host
