#pragma once

// The host resources of one drive over a catalogue drive of the simulator with a motor, in this
// process: as CatalogueTransferHost, but the drive moves on a clock the test advances, serves
// its acquisition module and legacy trace, and a front keeps the order of the drive's writes.

#include "comm/IRequesterResources.h"
#include "comm/ObjectRequester.h"
#include "comm/RequestWorker.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/version/ProtocolVersions.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "plugins/packet/SimulatedLink.h"
#include "transfer/CatalogueTransferHost.h"
#include "transfer/ITransferHost.h"
#include "transfer/MemoryStoredData.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <functional>
#include <utility>
#include <vector>
#include <string>

namespace jov::motion::drive::transfer::testing {

// In front of the drive: keeps the order of the writes the drive took, lets a test act while a
// write is on its way (after the drive took it, before the host hears so) and, while told to,
// puts another word count into the blocks the legacy trace's windows return, as a faulty drive
// might.
class DriveFront : public drivesim::ObjectStoreDecorator {
public:
    using ObjectStoreDecorator::ObjectStoreDecorator;

    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        const drivesim::StoreResult result = Next().Write(address, data);
        if (result.status == drivesim::StoreStatus::Done) {
            std::lock_guard lock(mutex_);
            writes_.push_back(address);
        }
        if (duringWrite)
            duringWrite(address);
        return result;
    }
    // Set and cleared while no request is on its way.
    std::function<void(drivesim::ObjectAddress)> duringWrite;
    std::vector<drivesim::ObjectAddress> TakeWrites()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(writes_, {});
    }

    drivesim::StoreResult Read(drivesim::ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        const drivesim::StoreResult result = Next().Read(address, value);
        if (const int forced = count.load(); address.index == 0x20B0 && value.size() >= 6 && forced >= 0) {
            value[4] = static_cast<std::uint8_t>(forced);
            value[5] = static_cast<std::uint8_t>(forced >> 8);
        }
        return result;
    }

    // The count to put in; -1: the drive's own.
    std::atomic<int> count{-1};

private:
    std::mutex mutex_;
    std::vector<drivesim::ObjectAddress> writes_;
};

class MovingTransferHost : public ITransferHost, public host::comm::IRequesterResources {
public:
    explicit MovingTransferHost(int protocolIndex)
        : drive(Settings(protocolIndex, motion), log), moving(drive, motion, clock, log), front(moving.Store()),
          simulated(front, log),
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
    ~MovingTransferHost() override { worker->Stop(); }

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
    ITransferStoredData* GetStoredData() override { return &stored; }

    MemoryStoredData stored;
    drivesim::SimulationSettings motion;
    drivesim::ManualClock clock;
    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive drive;
    drivesim::MovingDrive moving;
    DriveFront front;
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
    static drivesim::CatalogueDriveSettings Settings(int protocolIndex, const drivesim::SimulationSettings& motion)
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        drivesim::MovingDrive::Prepare(settings, motion);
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
