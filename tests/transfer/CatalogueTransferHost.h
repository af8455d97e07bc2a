#pragma once

// The host resources of one drive, as the drive-control layer provides them, over a catalogue
// drive of the simulator in this process: the host's own configuration version, value cache and
// cache editor for the drive's protocol version, and a link whose request worker runs on a packet
// interface to the drive.

#include "comm/IRequesterResources.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/version/ProtocolVersions.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/SimulatedLink.h"
#include "transfer/ITransferHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drive::transfer::testing {

// Keeps each report as "source: text".
class RecordingReporter : public IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int) override
    {
        reports.push_back(source + ": " + text);
    }
    std::vector<std::string> reports;
};

// A key that names a drive in the model registry; no controller is behind it.
inline DriveController* DriveKey(std::uintptr_t n)
{
    return reinterpret_cast<DriveController*>(n);
}

// Counts the failed requests it is handed; its clones count into the same place.
class CountingPolicy : public host::comm::ISDOErrorPolicy {
public:
    explicit CountingPolicy(std::shared_ptr<int> failures) : failures_(std::move(failures)) {}
    std::unique_ptr<ISDOErrorPolicy> Clone() const override { return std::make_unique<CountingPolicy>(failures_); }
    void HandleError(const fieldbus::SDORequestList& failed) override { *failures_ += static_cast<int>(failed.size()); }
    void Ignore(std::int32_t) override {}
    void ClearIgnored() override {}

private:
    std::shared_ptr<int> failures_;
};

class CatalogueTransferHost : public ITransferHost, public host::comm::IRequesterResources {
public:
    // The interface id picks the drive's interface variant (0 serial, 2 CAN, 3 to 6 Ethernet).
    explicit CatalogueTransferHost(int protocolIndex, std::uint16_t interfaceId = 0)
        : drive(Settings(protocolIndex, interfaceId), log), simulated(drive.Store(), log),
          version(nullptr, {}, Protocol(protocolIndex), drive.Dictionary().Version().GetTargetVariants(), 0,
                  config::ConfigObjectCatalogue::Get().GetPrototypes()),
          cache(version), editor(version, cache, nullptr), commandSet(&version)
    {
        link = std::make_unique<fieldbus::JOVPacketInterface_Serial>(
            std::make_unique<drivesim::InProcessTransport>(simulated));
        link->SetTimings(fieldbus::testing::FastTimings());
        link->SetLogger(&logger, true);
        link->SetNodeAddress(1);
        opened = link->Open(&channel) == 0;
        worker = std::make_shared<fieldbus::RequestWorker>(link.get());
        worker->Start();
    }
    ~CatalogueTransferHost() override { worker->Stop(); }

    config::CacheEditor* GetCacheEditor(DriveController*) override { return &editor; }
    std::unique_ptr<host::comm::ObjectRequester> CreateRequester(DriveController* key) override
    {
        return std::make_unique<host::comm::ObjectRequester>(this, key, 0, std::make_unique<CountingPolicy>(failures));
    }
    bool IsConnected(DriveController*) override { return connected; }

    LinkBindings BindLink(DriveController*, int linkIndex) override
    {
        if (linkIndex != 0)
            return {};
        return {&commandSet, &cache, &version, worker, {}};
    }
    bool ReadStorageRecords(DriveController*, int) override { return false; }
    bool WriteStorageRecords(DriveController*) override { return false; }

    // Blocks the link has sent so far.
    std::size_t SentBlocks()
    {
        std::size_t sent = 0;
        for (const auto& block : logger.Blocks())
            sent += block.sent ? 1 : 0;
        return sent;
    }

    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive drive;
    drivesim::SimulatedDrive simulated;
    config::ConfigVersion version;
    config::ValueCache cache;
    config::CacheEditor editor;
    config::JOVKalmirCommandSet commandSet;
    fieldbus::testing::RecordingLogger logger;
    fieldbus::EthernetChannel channel;
    std::unique_ptr<fieldbus::JOVPacketInterface_Serial> link;
    std::shared_ptr<fieldbus::RequestWorker> worker;
    std::shared_ptr<int> failures = std::make_shared<int>(0);
    bool opened = false;
    bool connected = true;

private:
    static drivesim::CatalogueDriveSettings Settings(int protocolIndex, std::uint16_t interfaceId)
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        settings.identity.interfaceId = interfaceId;
        return settings;
    }
    static config::ProtocolVersionDescriptor Protocol(int protocolIndex)
    {
        config::ProtocolVersionDescriptor protocol;
        protocol.index = protocolIndex;
        protocol.name = std::string(config::GetProtocolVersionName(protocolIndex));
        return protocol;
    }
};

}  // namespace jov::motion::drive::transfer::testing
