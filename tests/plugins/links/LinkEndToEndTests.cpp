// A drive reached the way the program reaches it: the connector of link 0
// loads the plug-in of the link's channel type through the program's binding,
// opens it on a simulated drive served on a pseudo-terminal or on UDP, reads
// the drive's identity, and the link's request worker reads every object of
// the drive's dictionary and writes some of them back.

#include "plugins/links/PluginLinkResources.h"

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/DriveConnector.h"
#include "drivesim/RunningDrive.h"
#include "comm/SDORequest.h"
#include "linkbench/SampleDictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::host::comm {
namespace {

using fieldbus::SDORequest;
using linkbench::DictionaryEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDictionaryObjects = 300;

// Runs one request per entry through the link's worker, all queued at once,
// and waits for every one. Returns the requests in entry order.
std::vector<std::shared_ptr<SDORequest>> RunThroughWorker(fieldbus::RequestWorker& worker,
                                                          const std::vector<DictionaryEntry>& entries,
                                                          std::vector<Bytes>& data, bool isRead)
{
    std::vector<std::shared_ptr<SDORequest>> requests;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DictionaryEntry& entry = entries[i];
        auto request = std::make_shared<SDORequest>(
            0, 0, isRead, data[i].data(), fieldbus::SDOAddress{entry.address.index, entry.address.subIndex, entry.size});
        EXPECT_TRUE(worker.Enqueue(request));
        requests.push_back(std::move(request));
    }
    for (const auto& request : requests)
        request->Wait();
    return requests;
}

// Connects, reads the identity and every object, writes every third writable
// object back changed, and checks what the drive holds afterwards.
template <typename Drive>
void ConnectAndExchangeTheDictionary(Drive& drive, fieldbus::Channel& channel)
{
    const std::vector<DictionaryEntry> sample = linkbench::AddSampleDictionary(drive.store, kDictionaryObjects);
    const std::vector<DictionaryEntry> entries = linkbench::ListDictionary(drive.store);
    ASSERT_GT(entries.size(), sample.size()) << "the identity objects are read too";

    testing::VersionKeepingHost host;
    DriveConnector connector(host, 0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    ASSERT_TRUE(connector.PrepareLink({})) << host.link.loadError;
    EXPECT_EQ(host.link.module.GetPath(), host::comm::FindPluginPath(channel.GetType(), {}, host.link.loadError));
    ASSERT_TRUE(connector.Connect());
    EXPECT_TRUE(connector.IsConnected());
    ASSERT_TRUE(host.version.has_value());
    EXPECT_EQ(host.version->protocol.index, 42);
    EXPECT_EQ(host.version->protocol.name, "KALMIR 3.8.5");
    EXPECT_FALSE(host.version->bootLoaderMode);

    std::vector<Bytes> values;
    for (const DictionaryEntry& entry : entries)
        values.emplace_back(static_cast<std::size_t>(entry.size), 0);
    const auto reads = RunThroughWorker(*host.link.worker, entries, values, true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(reads[i]->status, fieldbus::status_class::Success) << drivesim::FormatAddress(entries[i].address);
        EXPECT_EQ(values[i], drive.store.Value(entries[i].address)) << drivesim::FormatAddress(entries[i].address);
    }

    std::vector<DictionaryEntry> changed;
    std::vector<Bytes> newValues;
    for (std::size_t i = 0; i < sample.size(); i += 3) {
        if (!sample[i].writable)
            continue;
        changed.push_back(sample[i]);
        Bytes value = drive.store.Value(sample[i].address);
        for (auto& byte : value)
            byte ^= 0x5A;
        newValues.push_back(std::move(value));
    }
    const std::vector<Bytes> expected = newValues;
    const auto writes = RunThroughWorker(*host.link.worker, changed, newValues, false);
    for (std::size_t i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(writes[i]->status, fieldbus::status_class::Success) << drivesim::FormatAddress(changed[i].address);
        EXPECT_EQ(drive.store.Value(changed[i].address), expected[i]) << drivesim::FormatAddress(changed[i].address);
    }

    EXPECT_TRUE(connector.Disconnect());
    EXPECT_FALSE(connector.IsConnected());
}

TEST(LinkEndToEndTest, ComPortOnAPseudoTerminal)
{
    drivesim::RunningPtyDrive drive(drivesim::DriveIdentity{}, 0);
    fieldbus::RS232Channel channel;
    channel.SetPortName(drive.server.DevicePath());
    channel.SetBaudRate(115200);
    ConnectAndExchangeTheDictionary(drive, channel);
}

TEST(LinkEndToEndTest, UdpOnTheLoopback)
{
    drivesim::RunningUdpDrive drive(drivesim::DriveIdentity{}, "127.0.0.1", 0);
    fieldbus::EthernetChannel channel;
    channel.SetAddress(0x7F000001);
    channel.SetPort(drive.server.Port());
    ConnectAndExchangeTheDictionary(drive, channel);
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
