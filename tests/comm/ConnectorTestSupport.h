#pragma once

// A drive connector's link and host resources as doubles: the link's channel
// object is a packet interface on a simulated drive in this process, and the
// host keeps what the connector hands it.

#include "comm/IConnectorHost.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/SimulatedDrive.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host::comm::testing {

// A link whose channel object is a packet interface on a simulated drive in this process.
class InProcessLink : public IConnectorLink {
public:
    explicit InProcessLink(drivesim::SimulatedDrive& drive)
    {
        auto inProcess = std::make_unique<drivesim::InProcessTransport>(drive);
        transport = inProcess.get();
        object = std::make_unique<fieldbus::JOVPacketInterface_Serial>(std::move(inProcess));
    }

    fieldbus::ICommInterface* GetChannelObject(const std::string& folder) override
    {
        foldersAsked.push_back(folder);
        return loadable ? object.get() : nullptr;
    }
    void SetChannel(fieldbus::Channel* channel) override { description = channel; }
    void StartRequestQueue() override { ++queueStarts; }
    bool Open(int node) override
    {
        reopenedFor = node;
        return true;
    }
    bool IsOpen() override { return object->IsOpen(); }

    bool loadable = true;
    drivesim::InProcessTransport* transport = nullptr;
    std::unique_ptr<fieldbus::JOVPacketInterface_Serial> object;
    std::vector<std::string> foldersAsked;
    fieldbus::Channel* description = nullptr;
    int queueStarts = 0;
    int reopenedFor = -1;
};

// The drive's host resources as far as the connector calls them.
class RecordingHost : public IConnectorHost {
public:
    static drive::config::TargetVariant HardwareMarker() { return {1, 7}; }

    explicit RecordingHost(IConnectorLink& link) : link_(link) {}

    IConnectorLink* GetLink(int linkIndex) override { return linkIndex == 0 ? &link_ : nullptr; }
    void AddTargetVariants(std::uint16_t hardwareType, std::uint32_t hardwareValue, int protocolIndex,
                           drive::config::TargetVariantList& variants) override
    {
        hardware = {hardwareType, hardwareValue, protocolIndex};
        variants.push_back(HardwareMarker());
    }
    void SetDriveVersion(const DriveVersionRecord& version) override
    {
        if (refusal)
            refusal();
        versions.push_back(version);
    }

    struct Hardware {
        std::uint16_t type = 0;
        std::uint32_t value = 0;
        int protocolIndex = -2;
    };
    Hardware hardware;
    std::vector<DriveVersionRecord> versions;
    std::function<void()> refusal;

private:
    IConnectorLink& link_;
};

}  // namespace jov::motion::host::comm::testing
