/*
 * Runs DriveConnector against a drive simulated in this process and checks the version record it
 * hands to its host. A test fills the rig's store with the objects a kind of drive would answer
 * and then calls Connect, which opens the link, reads the identity and passes it on.
 * RecordingStore notes the objects asked for, so tests can also tell which ones were left alone.
 * The remaining tests cover links that fail or are absent, the choice of CANopen by channel type,
 * and the parsing of version texts.
 */
#include "channel/CANChannel.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/EtherCATChannel.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/DriveConnector.h"
#include "drivesim/DriveIdentity.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

namespace jov::motion::host::comm {
namespace {

using drive::config::TargetVariant;
using drivesim::DriveIdentity;
using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using ::testing::Contains;
using testing::InProcessLink;
using ::testing::Not;
using testing::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// The drive's dictionary, noting every object a host asked for.
class RecordingStore : public drivesim::IObjectStore {
public:
    drivesim::ObjectLookup Lookup(ObjectAddress address) const override
    {
        // Lookup is const in the interface but has to add to the list, which is why the list and
        // its lock are mutable. The lock also keeps WasAsked and AskedCount consistent with a
        // lookup made from another thread.
        std::lock_guard lock(lock_);
        asked_.push_back(address);
        return objects.Lookup(address);
    }
    drivesim::StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        // Reads and writes are passed on without being noted; an object counts as asked for once
        // it is looked up, even if the store does not have it.
        return objects.Read(address, value);
    }
    drivesim::StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        return objects.Write(address, data);
    }

    bool WasAsked(ObjectAddress address) const
    {
        std::lock_guard lock(lock_);
        return std::find(asked_.begin(), asked_.end(), address) != asked_.end();
    }
    // Repeated lookups of one object count again, so an unchanged count means that nothing at all
    // was asked in between.
    std::size_t AskedCount() const
    {
        std::lock_guard lock(lock_);
        return asked_.size();
    }

    // Public so that tests can add objects directly. That bypasses the lock, so the tests here
    // fill it before they connect.
    drivesim::MemoryObjectStore objects;

private:
    mutable std::mutex lock_;
    mutable std::vector<ObjectAddress> asked_;
};

// Little-endian bytes of a value, padded with zeros to the given size. Bytes from the ninth on are
// set without a shift, because shifting a 64-bit value by 64 or more is undefined. Word(0x0308, 2)
// gives 08 03, and Word(0x42, 390) gives 42 followed by 389 zeros.
Bytes Word(std::uint64_t value, int size)
{
    Bytes bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
    return bytes;
}

// Pads the text with zeros to a fixed field; a text longer than the field is cut and then has no
// closing zero.
Bytes Text(const std::string& text, int size = 32)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(static_cast<std::size_t>(size), 0);
    return bytes;
}

// A connector of link 0 of a drive simulated in this process.
struct ConnectorRig {
    ConnectorRig()
    {
        // The members are complete before this body runs. SetChannel and SetNodeAddress already
        // reach the link through the host, so both must exist by now.
        channel.SetAddress(0x7F000001);
        connector.SetChannel(&channel);
        connector.SetNodeAddress(3);
    }

    // The object every drive answers when its link opens.
    void AddProbeObject() { store.objects.Add({0x2081, 0}, 2, ObjectAccess::ReadOnly, {2, 0}); }
    void Add(ObjectAddress address, Bytes value)
    {
        // The size is taken before the move: in a single call the argument order is not fixed, and
        // the vector could already be empty when asked for its size.
        const int size = static_cast<int>(value.size());
        store.objects.Add(address, size, ObjectAccess::ReadOnly, std::move(value));
    }
    // Needs a successful Connect first: the expectation does not stop the function when it fails,
    // and back() requires at least one record. It also checks that the host was told exactly once.
    const DriveVersionRecord& Version()
    {
        EXPECT_EQ(host.versions.size(), 1u);
        return host.versions.back();
    }

    // The order of these members matters. Each is built from ones above it (the drive from store
    // and log, the link from the drive, the host from the link, the connector from the host), and
    // they are destroyed in reverse, so the connector goes before what it refers to.
    RecordingStore store;
    drivesim::SimulatorLog log;
    drivesim::SimulatedDrive drive{store, log};
    InProcessLink link{drive};
    RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    DriveConnector connector{host, 0};
};

TEST(DriveConnectorTest, ReadsTheIdentityOfADriveRunningItsApplication)
{
    ConnectorRig rig;
    DriveIdentity identity;
    // The text a host reads is the boot loader's (the application's comes first).
    identity.bootLoaderText = "KALMIR 3.8.5";
    // Wider than 32 bits on purpose, so that a capability word cut to its lower half would be
    // noticed.
    identity.capabilities = 0x123456789ull;
    identity.hardwareType = (2 << 6) | 3;
    identity.hardwareValue = 0x01020304;
    drivesim::AddIdentityObjects(rig.store.objects, identity);

    ASSERT_TRUE(rig.connector.Connect());
    EXPECT_TRUE(rig.connector.IsConnected());
    const DriveVersionRecord& version = rig.Version();
    EXPECT_EQ(version.operationMode, 4) << "the main firmware";
    EXPECT_FALSE(version.bootLoaderMode);
    // The major number is in the high byte and the minor in the low one: 3.8 is 0x0308.
    EXPECT_EQ(version.commandSetId, 0x0308);
    EXPECT_EQ(version.versionText, "KALMIR 3.8.5");
    EXPECT_EQ(version.commandSet.index, -1) << "3.8 names no boot-loader command set";
    EXPECT_EQ(version.commandSet.name, "KALMIR 3.8.5");
    EXPECT_EQ(version.protocol.index, 42);
    EXPECT_EQ(version.protocol.name, "KALMIR 3.8.5");
    EXPECT_EQ(version.capabilities, 0x123456789ull);
    EXPECT_EQ(version.hardwareType, (2 << 6) | 3);
    EXPECT_EQ(version.hardwareValue, 0x01020304u);
    EXPECT_THAT(version.variants, Contains(TargetVariant(0, 2))) << "interface 0";
    EXPECT_THAT(version.variants, Contains(TargetVariant(2, 1))) << "application run mode";
    EXPECT_THAT(version.variants, Contains(RecordingHost::HardwareMarker()));
    // The host is given the same hardware values as the record, plus the protocol index found from
    // the interface, and its own variant ends up in the list next to the connector's.
    EXPECT_EQ(rig.host.hardware.type, (2 << 6) | 3);
    EXPECT_EQ(rig.host.hardware.value, 0x01020304u);
    EXPECT_EQ(rig.host.hardware.protocolIndex, 42);
    EXPECT_FALSE(rig.store.WasAsked({0x2088, 1})) << "the mode control object answered";

    // Connecting an open link only applies the description again.
    const std::size_t asked = rig.store.AskedCount();
    EXPECT_TRUE(rig.connector.Connect());
    EXPECT_EQ(rig.store.AskedCount(), asked);
    EXPECT_EQ(rig.host.versions.size(), 1u);
    // The second Connect did reach the channel object: when configuring is made to fail, Connect
    // on the link opened before returns false.
    rig.link.transport->SetConfigureResult(fieldbus::open_result::ConfigureFailed);
    EXPECT_FALSE(rig.connector.Connect());

    EXPECT_TRUE(rig.connector.Disconnect());
    EXPECT_FALSE(rig.connector.IsConnected());
    // Disconnecting a link that is already closed counts as success.
    EXPECT_TRUE(rig.connector.Disconnect());
}

TEST(DriveConnectorTest, ReadsTheCommandSetOfADriveInItsBootLoader)
{
    ConnectorRig rig;
    DriveIdentity identity;
    identity.bootLoader = true;
    // The command set comes as a number here, 0x0201 for 2.1, and is one the program knows, so it
    // gets an index; the application in the test above got -1.
    identity.bootLoaderCommandSet = 0x0201;
    identity.bootLoaderText = "BOOT 2.1.0";
    drivesim::AddIdentityObjects(rig.store.objects, identity);

    ASSERT_TRUE(rig.connector.Connect());
    const DriveVersionRecord& version = rig.Version();
    EXPECT_EQ(version.operationMode, 1);
    EXPECT_TRUE(version.bootLoaderMode);
    EXPECT_EQ(version.commandSetId, 0x0201);
    EXPECT_EQ(version.commandSet.index, 4);
    EXPECT_EQ(version.commandSet.name, "BOOT 2.1.0");
    EXPECT_EQ(version.protocol.index, 1) << "a boot loader speaks the first generation";
    // Second number 0 marks the boot loader, where a running application has 1.
    EXPECT_THAT(version.variants, Contains(TargetVariant(2, 0)));
    // Capabilities and hardware type stay at zero because they are not read in this mode.
    EXPECT_EQ(version.capabilities, 0u);
    EXPECT_EQ(version.hardwareType, 0);
    EXPECT_FALSE(rig.store.WasAsked({0x208C, 1})) << "a boot loader has no hardware information to give";
}

TEST(DriveConnectorTest, OlderDrivesAreReadInTheirOwnObjects)
{
    struct Case {
        const char* what;
        std::uint16_t featureLevel;
        std::uint64_t capabilities;
    };
    for (const Case& c : {Case{"full feature level", 7, 1081}, Case{"basic feature level", 3, 185}}) {
        // A fresh rig for each case, since Version expects exactly one record.
        ConnectorRig rig;
        // Object 0x2081 is left out of the store. The connector still asks for its sub-index 1,
        // gets nothing and falls back to 0x2088, whose value 3 becomes the operation mode.
        rig.Add({0x2088, 0}, Word(3, 2));
        rig.Add({0x2088, 1}, Word(3, 2));
        rig.Add({0x208D, 2}, Text("FW 2.0.3"));
        rig.Add({0x208D, 8}, Word(0x0200, 2));
        rig.Add({0x208D, 10}, Word(16, 2));
        // The feature level alone differs between the two cases, so the differing capabilities
        // must be derived from it: level 7 gives 1081 and level 3 gives 185.
        rig.Add({0x208D, 11}, Word(c.featureLevel, 2));
        // The hardware information is a 390-byte object here; the type is read from its start, and
        // the rest is zero.
        rig.Add({0x208C, 1}, Word(0x42, 390));

        ASSERT_TRUE(rig.connector.Connect()) << c.what;
        const DriveVersionRecord& version = rig.Version();
        EXPECT_TRUE(rig.store.WasAsked({0x2081, 1})) << c.what;
        EXPECT_EQ(version.operationMode, 3);
        EXPECT_EQ(version.commandSetId, 0x0200);
        EXPECT_EQ(version.commandSet.index, 3) << "2.0 is a command set this program knows";
        EXPECT_EQ(version.protocol.index, 15);
        EXPECT_EQ(version.capabilities, c.capabilities) << c.what;
        EXPECT_THAT(version.variants, Contains(TargetVariant(0, 1))) << "interface 16";
        EXPECT_EQ(version.hardwareType, 0x42);
    }
}

// Connect throws when the link has opened but the identity cannot be read, whereas a link that
// does not open makes it return false. In both situations the link must end up closed.
TEST(DriveConnectorTest, AnIdentityThatCannotBeReadFailsAndClosesTheLink)
{
    using Arrange = std::function<void(ConnectorRig&)>;
    struct Case {
        const char* what;
        Arrange arrange;
        std::string error;
    };
    const auto application = [](const std::string& text, std::uint16_t interfaceId) {
        // Text and interface are captured by value, because the returned function runs in the loop
        // below, long after the arguments of this call are gone.
        return [text, interfaceId](ConnectorRig& t) {
            DriveIdentity identity;
            identity.bootLoaderText = text;
            identity.interfaceId = interfaceId;
            drivesim::AddIdentityObjects(t.store.objects, identity);
        };
    };
    const Case cases[] = {
        {"no mode object", [](ConnectorRig& t) { t.AddProbeObject(); }, "SDO_COMMAND_ERROR"},
        {"a boot loader without its records",
         [](ConnectorRig& t) {
             t.AddProbeObject();
             // Mode value 1 leads to the boot loader's records and value 2, used in the cases
             // below, to the application's. With neither set of records present, the error shows
             // which path was taken.
             t.Add({0x2081, 1}, Word(1, 6));
         },
         "Cannot get Bootloader Version from drive"},
        {"an application without firmware configuration",
         [](ConnectorRig& t) {
             t.AddProbeObject();
             t.Add({0x2081, 1}, Word(2, 6));
             t.Add({0x2090, 2}, Text("KALMIR 3.8.5"));
         },
         "Cannot get FirmwareConfig from drive"},
        {"no hardware information",
         [](ConnectorRig& t) {
             // The application case above with its firmware configuration added (0x2090,
             // sub-indexes 7, 9 and 10). Reading therefore gets past that step and stops at the
             // hardware information, which is still left out.
             t.AddProbeObject();
             t.Add({0x2081, 1}, Word(2, 6));
             t.Add({0x2090, 2}, Text("KALMIR 3.8.5"));
             t.Add({0x2090, 7}, Word(0x03080500, 4));
             t.Add({0x2090, 9}, Word(0, 4));
             t.Add({0x2090, 10}, Word(0, 8));
         },
         "Cannot get Hardware Info from drive"},
        {"an interface this program does not know", application("KALMIR 3.8.5", 9), "Interface unknown: 9"},
        {"a version text with no number", application("KALMIR x.8.5", 0), "invalid stoi argument"},
        {"a version the host refuses",
         [](ConnectorRig& t) {
             // The identity is complete here, so the host's refusal is the only thing that can
             // stop the connection. The host calls it before storing the record, which keeps its
             // list empty.
             drivesim::AddIdentityObjects(t.store.objects, {});
             t.host.refusal = [] { throw std::runtime_error("Drive Version is not supported: test"); };
         },
         "Drive Version is not supported: test"},
    };
    for (const Case& c : cases) {
        ConnectorRig rig;
        c.arrange(rig);
        try {
            rig.connector.Connect();
            ADD_FAILURE() << c.what << ": connected";
        } catch (const std::exception& failure) {
            EXPECT_EQ(failure.what(), c.error) << c.what;
        }
        // After the exception the link must be closed and the transport unbound, so a caller that
        // catches it has nothing to undo. No partial record may have reached the host.
        EXPECT_FALSE(rig.connector.IsConnected()) << c.what;
        EXPECT_FALSE(rig.link.transport->IsBound()) << c.what;
        EXPECT_TRUE(rig.host.versions.empty()) << c.what;
    }
}

TEST(DriveConnectorTest, ALinkThatDoesNotOpenReadsNothing)
{
    ConnectorRig rig;
    drivesim::AddIdentityObjects(rig.store.objects, {});
    rig.link.transport->SetBindResult(fieldbus::open_result::NotReached);
    EXPECT_FALSE(rig.connector.Connect());
    EXPECT_EQ(rig.store.AskedCount(), 0u);
    // The transport works again, so the next failure can only come from node address 0.
    rig.link.transport->SetBindResult(fieldbus::open_result::Opened);

    rig.connector.SetNodeAddress(0);
    EXPECT_FALSE(rig.connector.Connect()) << "no node address";
    EXPECT_FALSE(rig.link.transport->IsBound());
    rig.connector.SetNodeAddress(3);
    // The failed attempts leave nothing behind that would hinder a later one on the same
    // connector.
    EXPECT_TRUE(rig.connector.Connect());
}

TEST(DriveConnectorTest, TheLinkResourcesDoTheBindingWork)
{
    ConnectorRig rig;
    EXPECT_EQ(rig.connector.GetNodeAddress(), 3);
    EXPECT_EQ(rig.connector.GetChannel(), &rig.channel);
    // SetChannel in the rig has already passed the description on to the link; the connector keeps
    // the pointer as well.
    EXPECT_EQ(rig.link.description, &rig.channel);

    EXPECT_TRUE(rig.connector.PrepareLink("/opt/plugins"));
    EXPECT_EQ(rig.link.foldersAsked.back(), "/opt/plugins");
    EXPECT_EQ(rig.link.queueStarts, 1);
    // Reopen hands the stored node address to the link's Open, which is how 3 gets there.
    EXPECT_TRUE(rig.connector.Reopen());
    EXPECT_EQ(rig.link.reopenedFor, 3);

    // The link now returns no channel object. PrepareLink fails before it starts the request
    // queue, so the count stays at 1.
    rig.link.loadable = false;
    EXPECT_FALSE(rig.connector.PrepareLink({}));
    EXPECT_EQ(rig.link.queueStarts, 1);
    // The result says whether the address could be applied to a channel object; the address is
    // kept either way, as the next line shows.
    EXPECT_FALSE(rig.connector.SetNodeAddress(4));
    EXPECT_EQ(rig.connector.GetNodeAddress(), 4);
    EXPECT_FALSE(rig.connector.Connect());

    // The host has link 0 only, so this connector gets a null link. Its operations report failure
    // instead of using the pointer, except Disconnect, which has nothing to close and succeeds.
    DriveConnector noLink(rig.host, 2);
    EXPECT_FALSE(noLink.SetNodeAddress(1));
    EXPECT_FALSE(noLink.PrepareLink({}));
    EXPECT_FALSE(noLink.Connect());
    EXPECT_FALSE(noLink.IsConnected());
    EXPECT_TRUE(noLink.Disconnect());
    EXPECT_FALSE(noLink.Reopen());
}

TEST(DriveConnectorChannelTest, UsesCANopenOnCanAndEtherCATLinks)
{
    fieldbus::RS232Channel serial;
    fieldbus::Channel_Serial_USB usb;
    fieldbus::CANChannel can;
    fieldbus::EtherCATChannel ethercat;
    // The answer depends on the channel alone, so a host without links is enough.
    struct NoLinks : IConnectorHost {
        IConnectorLink* GetLink(int) override { return nullptr; }
        void AddTargetVariants(std::uint16_t, std::uint32_t, int, drive::config::TargetVariantList&) override {}
        void SetDriveVersion(const DriveVersionRecord&) override {}
    } host;
    DriveConnector connector(host, 1);
    // There are three results, not two: 2 while no channel is set, 0 for the serial and USB
    // channels, and 1 for CAN and EtherCAT. Treating the result as a bool would take "no channel"
    // for yes.
    EXPECT_EQ(connector.UsesCANopen(), 2);
    const std::pair<fieldbus::Channel*, int> cases[] = {{&serial, 0}, {&usb, 0}, {&can, 1}, {&ethercat, 1}};
    for (const auto& [channel, expected] : cases) {
        connector.SetChannel(channel);
        EXPECT_EQ(connector.UsesCANopen(), expected) << channel->GetType();
    }
}

// The number is major * 256 + minor, read from behind the first space, and both parts need a dot
// behind them. "DRIVE 12.34.0 beta" gives 0x0C22, while "KALMIR 3.8" gives 0 because the second
// dot is absent. The minor is added without being limited to a byte, so 80000000 spills into the
// major and the sum is cut to 16 bits: 80000768 becomes 0xB700.
TEST(ParseVersionTextTest, MajorAndMinorBehindTheFirstSpace)
{
    const std::pair<std::string, std::uint16_t> cases[] = {
        {"KALMIR 3.8.5", 0x0308},
        {"DRIVE 12.34.0 beta", 0x0C22},
        {"NOSPACE3.8.5", 0},
        {"KALMIR 3.8", 0},
        {"KALMIR 3", 0},
        {std::string("KALMIR 2.1.0") + '\0' + " 9.9.", 0x0201},
        {"KALMIR 3.80000000.", static_cast<std::uint16_t>(0x0300 + 80000000)},
        // Only the first 32 bytes count.
        {"A                               1.2.", 0},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(ParseVersionText(text), id) << text;

    // A text with the right dots but no digits raises an exception, unlike a text with the wrong
    // shape, which gives 0. The exact message is checked because the C++ standard leaves the
    // wording of std::stoi failures to the library.
    try {
        ParseVersionText("KALMIR x.8.5");
        ADD_FAILURE() << "no number";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "invalid stoi argument");
    }
    try {
        // 99999999999 does not fit a 32-bit int, so it is reported as out of range and not
        // wrapped, unlike the large minor above, which still fits.
        ParseVersionText("KALMIR 99999999999.8.");
        ADD_FAILURE() << "too large";
    } catch (const std::out_of_range& failure) {
        EXPECT_STREQ(failure.what(), "stoi argument out of range");
    }
}

}  // namespace
}  // namespace jov::motion::host::comm
