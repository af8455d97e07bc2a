// A drive reached the way the program reaches it: the connector of link 0
// loads the plug-in of the link's channel type through the program's binding,
// opens it on a simulated drive served on a pseudo-terminal or on UDP, reads
// the drive's identity, and the link's request worker reads every object of
// the drive's dictionary (the catalogue's, for the newest protocol version)
// and writes some of them back.

#include "plugins/links/PluginLinkResources.h"

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/DriveConnector.h"
#include "comm/SDORequest.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::host::comm {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using fieldbus::SDORequest;
using Bytes = std::vector<std::uint8_t>;

// The configuration objects whose writes store the configuration in the
// drive's non-volatile memory and bring it back.
constexpr int kConfigStoreObject = 14;
constexpr int kConfigRestoreObject = 15;

// One object of the dictionary and the bytes a request reads into or writes from.
struct Access {
    ObjectAddress address;
    Bytes data;
};

// Runs one request per access through the link's worker, all queued at once,
// and waits for every one. Returns the requests in access order.
std::vector<std::shared_ptr<SDORequest>> RunThroughWorker(fieldbus::RequestWorker& worker,
                                                          std::vector<Access>& accesses, bool isRead)
{
    std::vector<std::shared_ptr<SDORequest>> requests;
    for (Access& access : accesses) {
        auto request =
            std::make_shared<SDORequest>(0, 0, isRead, access.data.data(),
                                         fieldbus::SDOAddress{access.address.index, access.address.subIndex,
                                                              static_cast<std::int32_t>(access.data.size())});
        EXPECT_TRUE(worker.Enqueue(request));
        requests.push_back(std::move(request));
    }
    for (const auto& request : requests)
        request->Wait();
    return requests;
}

// Connects, reads the identity and every object of the dictionary, and
// writes some of them back.
template <typename Drive>
void ConnectAndExchangeTheDictionary(drivesim::CatalogueDrive& catalogue, Drive& drive, fieldbus::Channel& channel)
{
    testing::VersionKeepingHost host;
    DriveConnector connector(host, 0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    ASSERT_TRUE(connector.PrepareLink({})) << host.link.loadError;
    std::string notFound;
    EXPECT_EQ(host.link.module.GetPath(), FindPluginPath(channel.GetType(), {}, notFound));
    ASSERT_TRUE(connector.Connect());
    EXPECT_TRUE(connector.IsConnected());
    ASSERT_TRUE(host.version.has_value());
    EXPECT_EQ(host.version->protocol.index, 42);
    EXPECT_EQ(host.version->protocol.name, "KALMIR 3.8.5");
    EXPECT_FALSE(host.version->bootLoaderMode);

    std::vector<Access> reads;
    for (const auto& [address, entry] : catalogue.Dictionary().Layout().Entries()) {
        if (entry.Access() != ObjectAccess::WriteOnly)
            reads.push_back({address, Bytes(static_cast<std::size_t>(entry.size))});
    }
    ASSERT_GT(reads.size(), 1000u) << "the whole dictionary of the newest protocol version";
    const auto readRequests = RunThroughWorker(*host.link.worker, reads, true);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const std::string name = drivesim::FormatAddress(reads[i].address);
        EXPECT_EQ(readRequests[i]->status, fieldbus::status_class::Success) << name;
        Bytes held;
        ASSERT_EQ(catalogue.Store().Read(reads[i].address, held).status, drivesim::StoreStatus::Done) << name;
        EXPECT_EQ(reads[i].data, held) << name;
    }

    // Every fifth writable object back as it was read, where the drive takes
    // its value as it stands (a fresh drive's defaults need not all pass its
    // checks), and never the objects that store or restore the configuration.
    const auto& layout = catalogue.Dictionary().Layout();
    const std::optional<ObjectAddress> store = layout.AddressOfObject(kConfigStoreObject);
    const std::optional<ObjectAddress> restore = layout.AddressOfObject(kConfigRestoreObject);
    std::vector<Access> writes;
    for (std::size_t i = 0; i < reads.size(); i += 5) {
        const Access& read = reads[i];
        if (layout.Find(read.address)->Access() != ObjectAccess::ReadWrite || read.address == store ||
            read.address == restore)
            continue;
        if (catalogue.Dictionary().Write(read.address, read.data).status == drivesim::StoreStatus::Done)
            writes.push_back(read);
    }
    ASSERT_GT(writes.size(), 100u);
    const int appliedBefore = drive.drive.Server().Counters().writesApplied;
    const auto writeRequests = RunThroughWorker(*host.link.worker, writes, false);
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writeRequests[i]->status, fieldbus::status_class::Success)
            << drivesim::FormatAddress(writes[i].address);
    EXPECT_EQ(drive.drive.Server().Counters().writesApplied - appliedBefore, static_cast<int>(writes.size()));

    EXPECT_TRUE(connector.Disconnect());
    EXPECT_FALSE(connector.IsConnected());
}

TEST(LinkEndToEndTest, ComPortOnAPseudoTerminal)
{
    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive catalogue({}, log);
    drivesim::RunningPtyDrive drive(catalogue.Store(), 0);
    fieldbus::RS232Channel channel;
    channel.SetPortName(drive.server.DevicePath());
    channel.SetBaudRate(115200);
    ConnectAndExchangeTheDictionary(catalogue, drive, channel);
}

TEST(LinkEndToEndTest, UdpOnTheLoopback)
{
    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive catalogue({}, log);
    drivesim::RunningUdpDrive drive(catalogue.Store(), "127.0.0.1", 0);
    fieldbus::EthernetChannel channel;
    channel.SetAddress(0x7F000001);
    channel.SetPort(drive.server.Port());
    ConnectAndExchangeTheDictionary(catalogue, drive, channel);
}

TEST(LinkEndToEndTest, ChangingTheChannelTypeLoadsTheOtherPlugIn)
{
    drivesim::RunningUdpDrive drive(drivesim::DriveIdentity{}, "127.0.0.1", 0);
    testing::VersionKeepingHost host;
    DriveConnector connector(host, 0);
    fieldbus::RS232Channel serial;
    serial.SetPortName("/dev/qor-no-such-port");
    connector.SetChannel(&serial);
    connector.SetNodeAddress(1);
    EXPECT_FALSE(connector.Connect()) << "no such port";
    EXPECT_THAT(host.link.module.GetPath(), ::testing::EndsWith("jov.motion.fieldbus.ComLink.so"));

    fieldbus::EthernetChannel ethernet;
    ethernet.SetAddress(0x7F000001);
    ethernet.SetPort(drive.server.Port());
    connector.SetChannel(&ethernet);
    ASSERT_TRUE(connector.Connect());
    EXPECT_THAT(host.link.module.GetPath(), ::testing::EndsWith("jov.motion.fieldbus.UdpLink.so"));
    EXPECT_EQ(host.version->protocol.index, 42);
}

}  // namespace
}  // namespace jov::motion::host::comm
