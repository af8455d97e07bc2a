// The parameter-group transfers of a drive connected through its controller: the controller's
// transfer host gives them the drive's cache, link and storage, and what they store reaches the
// simulated drive.

#include "control/ControlTestSupport.h"

#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "control/resources/DriveTransferHost.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/status/ScopeTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::host {
namespace {

using drive::transfer::StoredBlocks;
using drive::transfer::TransferSet;
using testing::ConnectedController;
using testing::Line;
using testing::ServedDrive;

// The configuration object whose parameter 3 the first test reads back from the simulated drive.
constexpr int kControlObject = 47;

// A group that keeps one text in a record of the drive's storage area.
class TextKeepingTransfer : public drive::transfer::ClassTransfer {
public:
    TextKeepingTransfer(DriveController* drive, drive::transfer::ITransferHost* host) : ClassTransfer(drive, 57, host)
    {}
    bool ToCache(bool, bool) override { return true; }
    bool FromCache(int) override { return false; }
    bool Exchange(bool) override { return true; }
    void Sync() override {}
    // Hands over the whole text as one block of its bytes. An empty text still gives one block, of
    // length zero, so it differs from handing over no block at all.
    void CollectStoredData(int, int, int, StoredBlocks& blocks) override
    {
        blocks.emplace_back(text.begin(), text.end());
    }
    // Reads back what CollectStoredData wrote: the first block becomes the text and further blocks
    // are ignored. An empty list clears the text.
    void ApplyStoredData(int, int, int, StoredBlocks& blocks) override
    {
        text = blocks.empty() ? "" : std::string(blocks.front().begin(), blocks.front().end());
    }
    // Leaves a marker instead of an empty text, so a test can tell that no record was found from a
    // record that was found empty.
    void NoStoredData(int, int) override { text = "none"; }

    std::string text;
};

class DriveTransferHostTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(connected.Connect());
        ASSERT_EQ(connected.controller.UploadAll(), 1);
        // The set is given plain pointers to the fixture's own members, so TearDown has to take
        // them back before those members end.
        TransferSet::SetEnvironment(&host, &factory);
    }
    // Runs while the controller, host and factory still exist. The transfers go first, then the
    // environment they were made with, then the storage areas and models kept outside the fixture,
    // so nothing carries over into the next test.
    void TearDown() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }
    static drivesim::CatalogueDriveSettings Settings()
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = 42;
        return settings;
    }

    // The order of these members matters: the controller is connected to a channel that the served
    // drive owns, so the drive is built first and destroyed last.
    ServedDrive served{Line::Udp, Settings()};
    ConnectedController connected{served.Channel()};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
};

TEST_F(DriveTransferHostTest, AStoredDriveConfigurationReachesTheDrive)
{
    DriveController* drive = &connected.controller;
    ASSERT_NE(TransferSet::Get(drive)->GetTransfer(drive::transfer::kDriveConfigurationGroup), nullptr);
    // A reference into the drive's model, so the change below is made on the model itself and not
    // yet in the cache or on the drive.
    auto& working = drive::model::GetDriveModel(drive, 1)->GetControl().driveConfiguration;
    working.SetControlSource(2, {drive::model::control::SourceKind::AnalogInput, 1});

    EXPECT_TRUE(TransferSet::Get(drive)->TransferToCache(drive::transfer::kDriveConfigurationGroup, false, true));
    // Starts at a value other than the expected 21, so a read that leaves it alone cannot pass.
    std::uint16_t onDrive = 0;
    // Looks in the simulated drive's own dictionary rather than the controller's cache, which
    // shows that the value crossed the link. The test makes no separate download, so the transfer
    // above must have sent it.
    EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor([&](drive::config::CacheEditor& editor) {
        return editor.getValue<std::uint16_t>(kControlObject, 3, onDrive);
    }));
    EXPECT_EQ(onDrive, 21);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(DriveTransferHostTest, AGroupRecordKeptInTheStorageAreaComesBackFromTheDrive)
{
    DriveController* drive = &connected.controller;
    TextKeepingTransfer keeper{drive, &host};
    // Nothing has been saved for this group yet, so the load ends in NoStoredData.
    keeper.LoadStoredData(1, 0);
    EXPECT_EQ(keeper.text, "none");
    keeper.text = "kept on the drive";
    keeper.SaveStoredData(1, 0, 2);
    ASSERT_TRUE(jov::persist::storagearea::StorageAreaRegistry::GetReader(drive).Write());

    // Drops what the registry holds for this drive, so the load below cannot be answered from the
    // reader that did the writing.
    jov::persist::storagearea::StorageAreaRegistry::Remove(drive);
    // A second object whose text starts empty: the expected text can reach it only through
    // LoadStoredData, not from the keeper.
    TextKeepingTransfer reader{drive, &host};
    reader.LoadStoredData(1, 0);
    EXPECT_EQ(reader.text, "kept on the drive");
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(DriveTransferHostTest, TheControllersScopeTransferReadsTheDrivesTraceStatus)
{
    const auto scope = connected.controller.CreateScopeTransfer();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->ReadStatus());
    EXPECT_TRUE(scope->WriteSetup());
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

// A reconnection installs another configuration while the drive's transfers are still those made
// on the one before (a firmware download restarts the drive into another protocol version, and the
// status bar's read of the events may be running meanwhile): a transfer goes on working on the
// configuration it was made on until the drive's transfers are made anew.
TEST(DriveTransferLifetimeTest, ATransferKeepsTheConfigurationItWasMadeOnWhenAnotherIsInstalled)
{
    // This controller is never connected; the test installs the versions by hand.
    DriveController controller;
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    TransferSet::SetEnvironment(&host, &factory);
    // Builds what a drive would report about itself. The name is looked up from the index so that
    // the two agree, and only the protocol differs between the two calls.
    const auto version = [](int protocolIndex) {
        DriveVersionInfo info;
        info.bootloader.index = 5;
        info.protocol.index = protocolIndex;
        info.protocol.name = std::string(drive::config::GetProtocolVersionName(protocolIndex));
        info.targetVariants = {{drive::config::kTargetInterface, 2},
                               {drive::config::kTargetRunMode, drive::config::kRunModeApplication}};
        return info;
    };
    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(version(41)));
    // A borrowed pointer, taken while version 41 is installed. It is used only until the set is
    // removed below.
    drive::transfer::ClassTransfer* events = TransferSet::Get(&controller)->GetTransfer(drive::transfer::kEventsGroup);
    ASSERT_NE(events, nullptr);

    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(version(42)));

    ASSERT_NE(events->GetConfigVersion(), nullptr);
    // Still 41 although 42 is installed by now: the transfer did not follow the controller to the
    // new configuration.
    EXPECT_EQ(events->GetConfigVersion()->GetProtocolIndex(), 41);
    // The exchange has to succeed on the older configuration too, not merely leave it readable.
    EXPECT_TRUE(TransferSet::Get(&controller)->ExchangeTransfer(drive::transfer::kEventsGroup, true));
    EXPECT_EQ(controller.GetHostResources().GetProtocolIndex(), 42);
    // Transfers made afresh work on the configuration installed now.
    TransferSet::Remove(&controller);
    EXPECT_EQ(TransferSet::Get(&controller)
                  ->GetTransfer(drive::transfer::kEventsGroup)
                  ->GetConfigVersion()
                  ->GetProtocolIndex(),
              42);
    // There is no fixture here to clean up, so the test removes the transfers and the environment
    // itself while the local host and factory still exist.
    TransferSet::Remove(&controller);
    TransferSet::SetEnvironment(nullptr, nullptr);
    drive::model::ReleaseAllDriveModels();
}

}  // namespace
}  // namespace jov::motion::host
