// A drive connected end to end through the drive controller: the connector
// of link 0 loads the plug-in of the link's channel type, the controller
// uploads the drive's whole configuration into the cache, downloads changed
// values, stores them in the drive's non-volatile memory, and a drive
// restarted from that memory gives every value back. Over UDP and over a
// pseudo-terminal, on a clean line and on one that loses or damages frames.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"

#include <gtest/gtest.h>

namespace jov::motion::host {
namespace {

using testing::ConnectedController;
using testing::kNativeProtocolIndex;
using testing::Line;
using testing::ServedDrive;
using testing::TemporaryFile;
namespace cfg = drive::config;

// Beside the native version, the newest, whose drive-storage records travel as files through the
// file-transfer object.
constexpr int kNewestProtocolIndex = 42;

// The drive-storage records (user, private and shared), which travel as files.
using jov::motion::drive::config::kFileTransferStructs;

// The stored objects' words of the controller's cache, by object.
std::map<int, std::vector<std::uint16_t>> StoredConfiguration(DriveController& controller)
{
    HostResources& resources = controller.GetHostResources();
    std::map<int, std::vector<std::uint16_t>> words;
    for (const auto& object : resources.GetConfigVersion()->GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        std::span<const std::uint16_t> span;
        const int id = object->GetObject().GetObjectId();
        if (std::as_const(*resources.GetValueCache()).locateObject(id, span))
            words[id] = {span.begin(), span.end()};
    }
    return words;
}

// The same words as the drive holds them.
std::map<int, std::vector<std::uint16_t>> DriveConfiguration(drivesim::CatalogueDictionary& dictionary,
                                                             const std::map<int, std::vector<std::uint16_t>>& like)
{
    const std::vector<std::uint16_t> all = dictionary.Words();
    std::map<int, std::vector<std::uint16_t>> words;
    for (const auto& [id, unused] : like) {
        if (const auto range = dictionary.ObjectWords(id))
            words[id] = {all.begin() + range->offset, all.begin() + range->offset + range->count};
    }
    return words;
}

// Repeats an operation that fails on a bad line; every failure must have
// been reported (through the link's policy, the reporter or an exception).
// False when it never succeeds.
template <class Operation>
bool WithRetries(ConnectedController& connected, Operation&& operation, const char* what)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::size_t reportedBefore = connected.Failures().size() + connected.reporter.Reports().size();
        try {
            if (operation())
                return true;
        } catch (const std::runtime_error&) {
            continue;
        }
        EXPECT_GT(connected.Failures().size() + connected.reporter.Reports().size(), reportedBefore)
            << what << " failed without a report";
    }
    return false;
}

// Values every drive of the version takes, changed from what a fresh drive holds.
void ChangeValues(cfg::CacheEditor& editor)
{
    if (editor.GetConfigVersion().FindParameter(37, 0)) {
        EXPECT_TRUE(editor.setValue<std::string>(37, 0, "end to end"));  // UserData: drive name
        EXPECT_TRUE(editor.setValue<float>(30, 12, 8.0f));               // MotorData: pole count
    }
    EXPECT_TRUE(editor.setValue<std::int16_t>(94, 1, 3));   // GearRatioControl: output count
    EXPECT_TRUE(editor.setValue<std::uint16_t>(94, 0, 7));  // GearRatioControl: input count
}

void ConnectDownloadStoreRestartAndCompare(Line line, double faultFraction, double droppedShare = 0.5,
                                           int protocolIndex = kNativeProtocolIndex)
{
    TemporaryFile memory("qor-control-nvm");
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.memory.file = memory.Path();
    // Longer than the host's wait for an acknowledgement, as a drive's store takes.
    settings.memory.storeTime = std::chrono::milliseconds(400);
    ServedDrive served(line, settings);
    drivesim::FaultSettings faults;
    faults.dropFraction = faultFraction * droppedShare;
    faults.garbleFraction = faultFraction * (1 - droppedShare);
    faults.seed = 34;
    served.Drive().Faults().SetSettings(faults);

    std::map<int, std::vector<std::uint16_t>> downloaded;
    {
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(WithRetries(
            connected, [&] { return connected.Connect(); }, "connect"));
        DriveController& controller = connected.controller;
        ASSERT_TRUE(controller.IsConnected());
        ASSERT_EQ(controller.GetHostResources().GetProtocolIndex(), protocolIndex);

        ASSERT_TRUE(WithRetries(
            connected, [&] { return controller.UploadAll() == 1; }, "upload"));
        ChangeValues(*controller.GetHostResources().GetCacheEditor());
        ASSERT_TRUE(WithRetries(
            connected, [&] { return controller.Restore(false) == 1; }, "download"));
        downloaded = StoredConfiguration(controller);
        // The drive keeps its storage records as files, not in its dictionary.
        std::map<int, std::vector<std::uint16_t>> inDictionary = downloaded;
        inDictionary.erase(kFileTransferStructs);
        EXPECT_EQ(DriveConfiguration(served.Catalogue().Dictionary(), inDictionary), inDictionary);
        ASSERT_TRUE(WithRetries(
            connected, [&] { return controller.StoreConfiguration(); }, "store"));
        if (faultFraction == 0) {
            EXPECT_EQ(served.Drive().Server().Counters().writesRepeated, 0) << "every write was sent once";
            EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
            // A drive leaves its factory with sound storage records: an upload warns of nothing.
            EXPECT_EQ(connected.reporter.Reports(), std::vector<std::string>{});
        }
    }

    served.Restart();
    served.Drive().Faults().SetSettings(faults);
    ConnectedController again(served.Channel());
    ASSERT_TRUE(WithRetries(
        again, [&] { return again.Connect(); }, "connect"));
    ASSERT_TRUE(WithRetries(
        again, [&] { return again.controller.UploadAll() == 1; }, "upload"));
    EXPECT_EQ(StoredConfiguration(again.controller), downloaded);
    if (protocolIndex == kNativeProtocolIndex) {
        std::string name;
        EXPECT_TRUE(again.controller.GetHostResources().GetCacheEditor()->getValue<std::string>(37, 0, name));
        EXPECT_EQ(name, "end to end");
    }
}

TEST(DriveEndToEndTest, OverUdp)
{
    ConnectDownloadStoreRestartAndCompare(Line::Udp, 0.0);
}

TEST(DriveEndToEndTest, OverAPseudoTerminal)
{
    ConnectDownloadStoreRestartAndCompare(Line::PseudoTerminal, 0.0);
}

TEST(DriveEndToEndTest, ANewestDriveWithItsStorageRecordsOverUdp)
{
    ConnectDownloadStoreRestartAndCompare(Line::Udp, 0.0, 0.5, kNewestProtocolIndex);
}

TEST(DriveEndToEndTest, OverUdpLosingAndDamagingFrames)
{
    ConnectDownloadStoreRestartAndCompare(Line::Udp, 0.05);
}

// On the serial line every lost frame costs the host a reply time-out, so
// most of the faults there are damaged frames.
TEST(DriveEndToEndTest, OverAPseudoTerminalLosingAndDamagingFrames)
{
    ConnectDownloadStoreRestartAndCompare(Line::PseudoTerminal, 0.05, 0.1);
}

}  // namespace
}  // namespace jov::motion::host

namespace jov::motion::host {
namespace {

// A value the drive refuses (a homing method it does not have), put into the
// cache behind the editor's back as a damaged project could.
void PutRefusedHomingMethod(HostResources& resources)
{
    std::span<std::uint16_t> words;
    ASSERT_TRUE(resources.GetValueCache()->locateValue(63, 2, words));
    words[0] = 0;
}

TEST(DriveEndToEndTest, DownloadEndsAtARefusedObjectUnlessToldToGoOn)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = kNativeProtocolIndex;
    ServedDrive served(Line::Udp, settings);
    ConnectedController connected(served.Channel());
    ASSERT_TRUE(connected.Connect());
    DriveController& controller = connected.controller;
    ASSERT_EQ(controller.UploadAll(), 1);
    PutRefusedHomingMethod(controller.GetHostResources());
    ASSERT_TRUE(controller.GetHostResources().GetCacheEditor()->setValue<std::int16_t>(94, 1, 9));

    EXPECT_EQ(controller.Restore(false), 0);
    EXPECT_FALSE(connected.Failures().empty()) << "the refusal is reported";
    std::int16_t output = 0;
    served.Catalogue().Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::int16_t>(94, 1, output); });
    EXPECT_NE(output, 9) << "objects after the refused one were not written";

    const std::size_t reported = connected.Failures().size();
    EXPECT_EQ(controller.Restore(true), 1);
    EXPECT_EQ(connected.Failures().size(), reported) << "tolerated refusals are not reported";
    served.Catalogue().Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::int16_t>(94, 1, output); });
    EXPECT_EQ(output, 9);
}

}  // namespace
}  // namespace jov::motion::host

#include "control/storage/TransferStoredData.h"

namespace jov::motion::host {
namespace {

// A record that a group keeps in storage area 0 (a motor's name, the user's units) goes to the
// drive with Store where the drive has the area; a drive of an older protocol version, which has
// none, stores its configuration all the same.
TEST(DriveEndToEndTest, StoreWritesTheStorageRecordsOfEveryProtocolVersion)
{
    for (const int protocolIndex : {kNativeProtocolIndex, 16, kNewestProtocolIndex}) {
        SCOPED_TRACE(protocolIndex);
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        ServedDrive served(Line::Udp, settings);
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(connected.Connect());
        DriveController& controller = connected.controller;
        ASSERT_EQ(controller.UploadAll(), 1);
        TransferStoredData stored;
        drive::transfer::ITransferStoredData::Key key{7, 1, 0};
        drive::transfer::StoredBlocks found;
        stored.Find(&controller, key, found);
        stored.Replace(&controller, key, drive::transfer::StoredBlocks{{1, 2, 3, 4}});
        EXPECT_TRUE(controller.StoreConfiguration()) << ::testing::PrintToString(connected.reporter.Reports());
    }
}

}  // namespace
}  // namespace jov::motion::host
