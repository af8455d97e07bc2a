/*
 * Runs drive discovery and the USB link against a simulated drive behind a fake USB layer. The
 * fixture fills the drive's object store and puts the fake into the plug-in's global settings,
 * from which both discovery and link get their backend. A typical test lists a drive in the fake,
 * lets discovery describe it on a channel, opens a link with that channel and then reads or writes
 * objects. The status returned is checked together with what the fake noted: ids asked for,
 * topology opened, transfers and whether a device is still open.
 */
#include "plugins/packet/SimulatedLink.h"
#include "plugins/usblink/FakeUsbBackend.h"

#include "channel/Channel_Serial_USB.h"
#include "channel/EthernetChannel.h"
#include "channel/PluginDebugLog.h"
#include "channel/StatusClass.h"
#include "drivesim/DriveIdentity.h"
#include "plugins/usblink/UsbLink.h"
#include "plugins/usblink/UsbLinkSettings.h"
#include "plugins/usblink/WINUSBDevices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace jov::motion::fieldbus::usblink {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using ::testing::ElementsAre;
using testing::FakeUsbBackend;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;
namespace sc = status_class;

constexpr ObjectAddress kValue{0x2100, 1};
constexpr ObjectAddress kBlock{0x2100, 2};

class UsbLinkTest : public ::testing::Test {
protected:
    UsbLinkTest()
    {
        drivesim::AddIdentityObjects(store_, {});
        store_.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        store_.Add(kBlock, 10, ObjectAccess::ReadOnly, {9, 9, 9});
        UseBackend(backend_);
    }
    // The settings are global and hold a shared pointer to the fake, which points at this
    // fixture's drive. Resetting them here, before the members are destroyed, keeps the next test
    // from reaching a drive that is gone.
    ~UsbLinkTest() override { SetUsbLinkSettings({}); }

    // Replaces the whole settings record, not only the backend: ids and margin come from the
    // argument, or fall back to their defaults when it is left out.
    static void UseBackend(const std::shared_ptr<FakeUsbBackend>& backend, UsbLinkSettings settings = {})
    {
        settings.backend = [backend] { return backend; };
        SetUsbLinkSettings(settings);
    }

    // A description of the first drive discovery finds.
    std::unique_ptr<Channel_Serial_USB> DiscoveredChannel()
    {
        std::list<DeviceUSB> devices;
        EXPECT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::Success);
        auto channel = std::make_unique<Channel_Serial_USB>();
        // front() on an empty list is undefined, so a test that listed no drive gets a channel
        // without a device instead.
        if (!devices.empty())
            channel->SetDevice(devices.front());
        return channel;
    }

    // The link comes back closed. Timings and node address are set before Open, because Open
    // already exchanges frames with the drive and fails if it does not answer.
    std::unique_ptr<UsbLink> MakeLink()
    {
        auto link = std::make_unique<UsbLink>();
        link->SetTimings(fieldbus::testing::FastTimings());
        link->SetNodeAddress(1);
        return link;
    }

    // The order matters: the drive refers to the store and the log, and the backend points at the
    // drive, so each is built after what it uses and destroyed before it.
    drivesim::MemoryObjectStore store_;
    drivesim::SimulatorLog log_;
    drivesim::SimulatedDrive drive_{store_, log_};
    std::shared_ptr<FakeUsbBackend> backend_ = std::make_shared<FakeUsbBackend>(&drive_);
};

TEST_F(UsbLinkTest, WithoutADriveDiscoveryFindsNoneAndNothingIsEnumerated)
{
    // Starts with two entries, to show that a discovery without a find empties the list instead of
    // leaving old entries in it.
    std::list<DeviceUSB> devices(2);
    EXPECT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::NotFound);
    EXPECT_EQ(static_cast<std::uint32_t>(discovery_status::NotFound), 0x80070490u);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(backend_->AskedIds(), std::make_pair(std::uint16_t{0x6A6F}, std::uint16_t{0x0051}));

    WINUSBDevices enumerator;
    Channel_Serial_USB* items[4] = {};
    EXPECT_EQ(enumerator.Enumerate(items, 4), 0);
    EXPECT_EQ(items[0], nullptr);

    // AccessDenied from the USB layer keeps a code of its own, while Other becomes the general
    // Failed. Enumerate returns only a count, so there the refused listing looks the same as no
    // drives: 0.
    backend_->listResult = usb_result::Other;
    EXPECT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::Failed);
    backend_->listResult = usb_result::AccessDenied;
    EXPECT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::AccessDenied);
    EXPECT_EQ(enumerator.Enumerate(items, 4), 0);
}

TEST_F(UsbLinkTest, DiscoveryNamesEachDriveByItsSerialNumberOrItsPort)
{
    // The middle drive has no serial number and must be named by its port.
    backend_->present = {{"1-4.2", "SN123"}, {"1-4.3", ""}, {"2-1", "SN9"}};
    std::list<DeviceUSB> devices;
    ASSERT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::Success);
    ASSERT_EQ(devices.size(), 3u);
    const DeviceUSB& first = devices.front();
    EXPECT_EQ(first.index, 1621651935);  // FNV-1a of "VID_6A6F&PID_0051\SN123" in UTF-16LE, 31 bits
    EXPECT_EQ(first.path, "usb:1-4.2");
    EXPECT_EQ(first.description, "");
    EXPECT_EQ(first.location, "1-4.2");
    EXPECT_EQ(std::next(devices.begin())->index, 215675823) << "no serial number: its port names it";
    EXPECT_EQ(DeviceIndex(""), 0x011C9DC5) << "the offset basis with bit 31 cleared";

    WINUSBDevices enumerator;
    // Two slots for three drives: the count has to stop at the size passed in.
    Channel_Serial_USB* items[2] = {};
    ASSERT_EQ(enumerator.Enumerate(items, 2), 2) << "no more than asked for";
    EXPECT_EQ(items[0]->GetDeviceId(), 1621651935);
    EXPECT_EQ(items[0]->GetType(), channel_type::USB);
    EXPECT_EQ(items[0]->GetBaudRate(), 230400);
    EXPECT_EQ(items[1]->GetDevicePath(), "usb:1-4.3");
    // The channels Enumerate fills in belong to the caller, who has to delete them.
    for (Channel_Serial_USB* item : items)
        delete item;
    EXPECT_EQ(enumerator.Enumerate(nullptr, 2), 0);

    UsbLinkSettings otherIds;
    otherIds.vendorId = 0x1234;
    otherIds.productId = 0xABCD;
    UseBackend(backend_, otherIds);
    // The list still holds the three drives of the first discovery, so the new index at its front
    // also shows that old entries are replaced. The ids are part of the hashed name: the same
    // serial number gives another index under other ids.
    ASSERT_EQ(WINUSBDevices::DiscoverWinUSBDevices(devices), discovery_status::Success);
    EXPECT_EQ(backend_->AskedIds(), std::make_pair(std::uint16_t{0x1234}, std::uint16_t{0xABCD}));
    EXPECT_EQ(devices.front().index, DeviceIndex("VID_1234&PID_ABCD\\SN123"));
}

TEST_F(UsbLinkTest, ReadsAndWritesTheDriveOverItsBulkPipes)
{
    backend_->present = {{"1-4.2", "SN123"}};
    const auto channel = DiscoveredChannel();
    auto link = MakeLink();
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    EXPECT_EQ(backend_->OpenedTopology(), "1-4.2");
    EXPECT_EQ(link->Configure(channel.get()), open_result::Opened);

    Bytes value(4);
    int received = 0;
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
    const Bytes written{4, 3, 2, 1};
    EXPECT_EQ(link->WriteObject(kValue.index, kValue.subIndex, written.data(), 4), sc::Success);
    EXPECT_EQ(store_.Value(kValue), written);

    // A 10-byte object comes in a 22-byte frame: 22 bytes at 460 kbit/s take
    // no whole millisecond, so the read may take the margin alone.
    Bytes block(10);
    EXPECT_EQ(link->ReadObject(kBlock.index, kBlock.subIndex, block.data(), 10, &received), sc::Success);
    const auto transfers = backend_->Transfers();
    ASSERT_GE(transfers.size(), 2u);
    const auto& read = transfers.back();
    EXPECT_EQ(read.endpoint, 0x81);
    // Even at ten bits a byte, 22 bytes are 220 bits, under half a millisecond at 460 bits per
    // millisecond. That rounds down to 0 and leaves the default margin of 2000 ms.
    EXPECT_EQ(read.timeoutMs, 2000u);
    // The fake answers a read shorter than the waiting reply with Overflow and drops the reply, so
    // too small a length would lose the frame.
    EXPECT_GE(read.length, 4108) << "the IN pipe is read with room for the largest frame";
    // Request out, then one read in: the reply was taken whole by a single transfer.
    EXPECT_EQ(transfers[transfers.size() - 2].endpoint, 0x02);

    link->Close();
    EXPECT_FALSE(link->IsOpen());
    // The fake counts a device as closed only when the device object is destroyed, so this shows
    // that Close lets go of it and does not merely mark the link closed.
    EXPECT_FALSE(backend_->IsDeviceOpen());
    // A closed link does not open itself again for a request; it reports the same code as a line
    // that fails.
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::LineFailure);
}

// Three records are applied one after the other, and only the first may leave a trace.
// PluginSettings is given no USB layer here, so a discovery still answered by the fake shows that
// the backend set by the fixture was kept.
TEST_F(UsbLinkTest, TheProgramsSettingsGiveTheIdsAndTheMarginAndKeepTheUsbLayer)
{
    PluginSettings settings;
    settings.usbVendorId = 0x1234;
    settings.usbProductId = 0xABCD;
    settings.usbTransferMarginMs = 300;
    ApplyPluginSettings(settings);
    // Values out of range, and fields beyond the record of an older program, are not taken.
    PluginSettings unusable;
    // 0 as a vendor id and -1 ms as a margin are refused, so 0x1234 and 300 from the first record
    // stay.
    unusable.usbVendorId = 0;
    unusable.usbTransferMarginMs = -1;
    ApplyPluginSettings(unusable);
    PluginSettings older;
    older.usbProductId = 0x0001;
    older.usbTransferMarginMs = 9;
    // The size says the record ends just before usbVendorId. The product id 1 and the margin 9 lie
    // behind that end and are ignored, although both would be in range.
    older.size = offsetof(PluginSettings, usbVendorId);
    ApplyPluginSettings(older);

    backend_->present = {{"1-4.2", "SN123"}};
    const auto channel = DiscoveredChannel();
    EXPECT_EQ(backend_->AskedIds(), std::make_pair(std::uint16_t{0x1234}, std::uint16_t{0xABCD}));
    auto link = MakeLink();
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    Bytes value(4);
    int received = 0;
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::Success);
    // A 4-byte object adds no whole millisecond, so the time-out is exactly the margin of the
    // first record.
    EXPECT_EQ(backend_->Transfers().back().timeoutMs, 300u);
}

TEST_F(UsbLinkTest, AReplyLongerThanAskedForHasTheWrongSize)
{
    backend_->present = {{"1-4.2", "SN123"}};
    const auto channel = DiscoveredChannel();
    auto link = MakeLink();
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    // Set only after Open, so that the frames exchanged while opening have their proper length.
    backend_->extraReplyBytes = 6;
    Bytes value(4, 0);
    int received = 0;
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::DataWrongSize);
    // The stored value is 1, 2, 3, 4, so zeros here show that nothing of the refused reply was
    // copied to the caller.
    EXPECT_THAT(value, ElementsAre(0, 0, 0, 0));
}

TEST_F(UsbLinkTest, AReplyLaterThanItsTimeOutIsPassedOverByTheNextRequest)
{
    UsbLinkSettings settings;
    // Shorter than the 250 ms delay below, so the first attempt must time out. The request goes
    // out at 0 ms and its reply is due at 250; the read gives up at 100, and the second attempt's
    // reply, due at once, is queued ahead of the first.
    settings.transferMargin = std::chrono::milliseconds(100);
    UseBackend(backend_, settings);
    backend_->present = {{"1-4.2", "SN123"}};
    const auto channel = DiscoveredChannel();
    auto link = MakeLink();
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);

    // Given up once, the read is sent again and answered at once; its first reply comes later.
    constexpr auto kLate = std::chrono::milliseconds(250);
    const auto delayedAt = std::chrono::steady_clock::now();
    store_.DelayNextRead(kValue, kLate);
    Bytes value(4);
    int received = 0;
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::Success);
    // The timed-out read left the late reply in the fake's queue, where it now waits for whoever
    // reads next.
    std::this_thread::sleep_until(delayedAt + kLate);

    // The late reply comes ahead of the next request's own: each request is sent once.
    const int before = drive_.Server().Counters().requests;
    const Bytes written{4, 3, 2, 1};
    EXPECT_EQ(link->WriteObject(kValue.index, kValue.subIndex, written.data(), 4), sc::Success);
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::Success);
    EXPECT_EQ(value, written);
    // One write and one read make 2. Had the link taken the late reply for a failed exchange and
    // sent a request again, the drive would have counted 3.
    EXPECT_EQ(drive_.Server().Counters().requests - before, 2);
    EXPECT_TRUE(link->IsOpen());
}

// Each case makes Open fail at a different step. Whatever had been opened by then must be released
// by Open itself, since the caller never calls Close after a failure.
TEST_F(UsbLinkTest, ADriveThatCannotBeOpenedIsReleasedAtOnce)
{
    backend_->present = {{"1-4.2", "SN123"}};
    struct Case {
        const char* what;
        std::function<void(FakeUsbBackend&)> arrange;
        bool selectDevice;
        int code;
    };
    const Case cases[] = {
        {"no device selected", [](FakeUsbBackend&) {}, false, open_result::WrongChannel},
        {"the device refuses to open", [](FakeUsbBackend& b) { b.openResult = usb_result::AccessDenied; }, true,
         open_result::WrongChannel},
        {"no bulk pipes",
         [](FakeUsbBackend& b) {
             // A single endpoint that is not a bulk pipe, so the device opens but offers nothing
             // to send or receive on.
             b.endpoints = {{0x83, false, 8}};
         },
         true, open_result::WrongChannel},
        {"the device does not answer", [](FakeUsbBackend& b) { b.unplugged = true; }, true, open_result::NotReached},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps one case's arrangement out of the next; the simulated
        // drive behind it is shared.
        auto backend = std::make_shared<FakeUsbBackend>(&drive_);
        backend->present = backend_->present;
        c.arrange(*backend);
        UseBackend(backend);
        auto channel = std::make_unique<Channel_Serial_USB>();
        // Described by hand instead of discovered; the port matches the listed topology, so the
        // open gets as far as the case allows.
        if (c.selectDevice)
            channel->SetDevice({1, "usb:1-4.2", "", "1-4.2"});
        auto link = MakeLink();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(link->Open(channel.get()), c.code) << c.what;
        ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(link->IsOpen()) << c.what;
        EXPECT_FALSE(backend->IsDeviceOpen()) << c.what;
    }
    // A channel of another kind is refused with the same code as a USB channel without a device.
    auto link = MakeLink();
    EthernetChannel ethernet;
    EXPECT_EQ(link->Open(&ethernet), open_result::WrongChannel);
}

TEST_F(UsbLinkTest, AnUnpluggedDriveFailsItsTransfersWithADiagnostic)
{
    backend_->present = {{"1-4.2", "SN123"}};
    const auto channel = DiscoveredChannel();
    auto link = MakeLink();
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    // Pulled after a good Open, so the failure meets a request on a link that counts as open.
    backend_->unplugged = true;
    Bytes value(4);
    int received = 0;
    // The diagnostic goes to the sink the program hands the plug-in, nothing to the standard streams.
    static std::string diagnostic;
    // The lambda below captures nothing and reaches the string only because it is static. A static
    // keeps its text when the test is repeated in one process, hence the clear.
    diagnostic.clear();
    SetPluginDebugSink([](const char* text, std::size_t length) { diagnostic.append(text, length); });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(link->ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received), sc::LineFailure);
    EXPECT_EQ(::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr(), "");
    // The sink is global too; taken away here, it cannot collect the diagnostics of later tests.
    SetPluginDebugSink(nullptr);
    // Sending the request is the first transfer to fail, so the text names writeBuffer. The 10
    // bytes are the length of the request frame, and 0 is what the fake gave back as transferred.
    EXPECT_THAT(diagnostic, HasSubstr("!!  UsbLink::writeBuffer, ::libusb_bulk_transfer, returned error #-4 "
                                      "(LIBUSB_ERROR_NO_DEVICE)\n!!  Expected: 10 bytes, Actual: 0 bytes\n\n"));
}

}  // namespace
}  // namespace jov::motion::fieldbus::usblink
