// The registry of host resources, installing drive versions and the links'
// lazily built services, without a drive.

#include "control/ControlTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/CurrentParametersConfig.h"
#include "config/objects/IBiquadStageList.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/controller/DriveLookups.h"

#include <gmock/gmock.h>
#include "config/version/ProtocolVersions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <thread>

namespace jov::motion::host {
namespace {

namespace cfg = drive::config;
using ::testing::HasSubstr;

// Builds the version info a connected or stored drive would give, with no connection needed. Only
// the two indices and the protocol name vary between tests. The names matter as well as the
// indices, because the refusal messages checked below quote them: "boot" for the bootloader, and
// the default name for the protocol unless a test passes its own.
DriveVersionInfo Version(int bootloaderIndex, int protocolIndex, std::string name = "KALMIR 1.1.8")
{
    DriveVersionInfo info;
    info.bootloader.index = bootloaderIndex;
    info.bootloader.name = "boot";
    info.protocol.index = protocolIndex;
    info.protocol.name = std::move(name);
    info.targetVariants = {{cfg::kTargetInterface, 2}, {cfg::kTargetRunMode, cfg::kRunModeApplication}};
    return info;
}

TEST(HostResourcesTest, RegistryFindsTheResourcesOfALivingControllerOnly)
{
    // The controller's storage outlives it, so its address can be asked for once it is gone.
    alignas(DriveController) std::byte storage[sizeof(DriveController)];
    // Placement new separates the object's lifetime from its memory. With an ordinary local or
    // heap object, the address could belong to something else by the time the registry is asked
    // for it again.
    DriveController* const gone = new (storage) DriveController;
    {
        DriveController& controller = *gone;
        EXPECT_EQ(HostResources::Find(&controller), &controller.GetHostResources());
        // No version has been installed on this controller, so it has no links: the lookup gives
        // null and the selection gives kNoLink instead of throwing.
        EXPECT_EQ(controller.GetHostResources().GetLink(2), nullptr);
        EXPECT_EQ(controller.GetHostResources().SelectLink(0), HostResources::kNoLink);
        EXPECT_EQ(controller.GetActiveConnector(0), nullptr);
        // The destructor has to be called by hand, since nothing else ends an object made by
        // placement new. The checks above are EXPECTs, which do not leave the test, so this line
        // is reached even when one of them fails.
        controller.~DriveController();
    }
    // From here on the pointer is only a key to look up. The object is gone and must not be
    // reached through it.
    EXPECT_EQ(HostResources::Find(gone), nullptr);
    try {
        // The controller's destruction has already taken its entry out of the registry, so a
        // further release finds nothing and throws. ADD_FAILURE runs only if it does not.
        HostResources::Release(gone);
        ADD_FAILURE() << "released twice";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Releasing HostResources object failed. Error: Object not found.");
    }
}

TEST(HostResourcesTest, InstallsSupportedVersionsOnly)
{
    DriveController controller;
    HostResources& resources = controller.GetHostResources();
    struct Case {
        int bootloader;
        int protocol;
        const char* refusal;
    };
    // The rows sit on the edges of the accepted ranges: protocols 1 and 42 pass while 0 and 43 do
    // not, and bootloader 5 passes while 6 does not. The last row pairs bootloader 6 with protocol
    // 13, which is accepted elsewhere, so the refusal can only come from the bootloader.
    const Case cases[] = {
        {-1, 1, nullptr},
        {5, 42, nullptr},
        {-1, 0, "Drive Version is not supported: KALMIR 1.1.8"},
        {-1, 43, "Drive Version is not supported: KALMIR 1.1.8"},
        {6, 13, "Bootloader Version is not supported: boot"},
    };
    for (const Case& c : cases) {
        // Each row needs a controller without a version. On a shared one, the second accepted row
        // would be a change of version, which goes through migration instead of a first
        // installation.
        DriveController fresh;
        if (c.refusal == nullptr) {
            EXPECT_TRUE(fresh.GetHostResources().SetDriveVersion(Version(c.bootloader, c.protocol)));
            EXPECT_EQ(fresh.GetHostResources().GetProtocolIndex(), c.protocol);
            EXPECT_NE(fresh.GetHostResources().GetSAMVersion(), nullptr);
            continue;
        }
        try {
            fresh.GetHostResources().SetDriveVersion(Version(c.bootloader, c.protocol));
            ADD_FAILURE() << c.refusal;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.refusal);
        }
        // A refusal must leave nothing half installed: the version is still null after the throw.
        EXPECT_EQ(fresh.GetHostResources().GetConfigVersion(), nullptr);
    }
    EXPECT_EQ(resources.GetCacheEditor(), nullptr);
}

TEST(HostResourcesTest, ReinstallingKeepsADrivesVersionAndMigratesAProjectsOnly)
{
    DriveController controller;
    HostResources& resources = controller.GetHostResources();
    ASSERT_TRUE(resources.SetDriveVersion(Version(0, 13)));
    const cfg::ConfigVersion* installed = resources.GetConfigVersion();
    ASSERT_TRUE(resources.GetCacheEditor()->setValue<std::int16_t>(94, 1, 5));

    DriveVersionInfo reordered = Version(0, 13);
    // Only the order of the variants differs from the installed version, so the unchanged pointer
    // below shows that order does not count when the two are compared.
    std::swap(reordered.targetVariants[0], reordered.targetVariants[1]);
    EXPECT_TRUE(resources.SetDriveVersion(reordered));
    EXPECT_EQ(resources.GetConfigVersion(), installed) << "the same drive again: nothing changes";

    DriveController project;
    HostResources& fromProject = project.GetHostResources();
    // Bootloader index -1 stands for a project here, and index 0 for a drive. The protocol stays
    // at 13, so the rebuild below is caused by the bootloader index alone.
    ASSERT_TRUE(fromProject.SetDriveVersion(Version(-1, 13)));
    ASSERT_TRUE(fromProject.GetCacheEditor()->setValue<std::int16_t>(94, 1, 5));
    // Kept for its address only. The next installation replaces the object, so the pointer must
    // not be followed afterwards.
    const cfg::ConfigVersion* projectVersion = fromProject.GetConfigVersion();
    EXPECT_TRUE(fromProject.SetDriveVersion(Version(0, 13)));
    EXPECT_NE(fromProject.GetConfigVersion(), projectVersion) << "a project's version is rebuilt";
    std::int16_t kept = 0;
    EXPECT_TRUE(fromProject.GetCacheEditor()->getValue<std::int16_t>(94, 1, kept));
    EXPECT_EQ(kept, 5) << "the stored values are carried over";

    // Another protocol version: the cache is migrated between the two.
    ASSERT_TRUE(fromProject.SetDriveVersion(Version(-1, 12, "KALMIR 1.1.7")));
    EXPECT_EQ(fromProject.GetConfigVersion()->GetProtocolIndex(), 12);
    // Reset so that the 5 read before the migration cannot satisfy the check after it.
    kept = 0;
    EXPECT_TRUE(fromProject.GetCacheEditor()->getValue<std::int16_t>(94, 1, kept));
    EXPECT_EQ(kept, 5) << "the stored values are migrated";

    // A pair of versions no migration covers leaves the installed version in force.
    DriveController older;
    HostResources& olderResources = older.GetHostResources();
    // Even neighbouring protocols need a migrator of their own: 12 and 13 have one in the
    // direction used above, while 6 to 7 has none and throws.
    ASSERT_TRUE(olderResources.SetDriveVersion(Version(-1, 6, std::string(cfg::GetProtocolVersionName(6)))));
    const cfg::ConfigVersion* before = olderResources.GetConfigVersion();
    try {
        olderResources.SetDriveVersion(Version(-1, 7, std::string(cfg::GetProtocolVersionName(7))));
        ADD_FAILURE() << "migrated without a migrator";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("No Cache Migrator implementation found for"));
    }
    EXPECT_EQ(olderResources.GetConfigVersion(), before) << "the installed version stays";
}

TEST(HostResourcesTest, HardwareWordsAddTheirTargetVariants)
{
    struct Case {
        std::uint16_t hardwareVersion;
        std::uint32_t options;
        int protocolIndex;
        cfg::TargetVariantList expected;
    };
    // The second variant, {3, 0}, depends on both the hardware word and the protocol. Hardware
    // 0x0080 has it at protocol 3 but not at 2, and hardware 0x0040 has it at 29 but not at 28.
    // Each pair of rows holds the two sides of one threshold.
    const Case cases[] = {
        {0x0080, 1, 3, {{1, 1}, {3, 0}}},
        {0x0080, 1, 2, {{1, 1}}},
        {0x0040, 1, 28, {{1, 0}}},
        {0x0040, 1, 29, {{1, 0}, {3, 0}}},
    };
    DriveController controller;
    for (const Case& c : cases) {
        // The call adds to the list it is given, so each row starts with an empty one.
        cfg::TargetVariantList variants;
        controller.GetHostResources().AddTargetVariants(c.hardwareVersion, c.options, c.protocolIndex, variants);
        EXPECT_EQ(variants, c.expected) << c.hardwareVersion << " " << c.protocolIndex;
    }
}

TEST(HostResourcesTest, LinkServicesAreBuiltOnceWhicheverThreadAsksFirst)
{
    DriveController controller;
    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(Version(0, 13)));
    // The vectors get their full size before any thread starts. Each thread then writes only its
    // own element and nothing reallocates, so the results need no lock.
    std::vector<ChannelResources*> links(8);
    std::vector<comm::FilteredRequester*> writers(8);
    std::vector<cfg::CommandSet*> commandSets(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < links.size(); ++i) {
        // The index is captured by value, because the loop changes its own copy while the threads
        // run.
        threads.emplace_back([&, i] {
            links[i] = controller.GetHostResources().GetLink(1);
            writers[i] = &links[i]->GetWriter();
            commandSets[i] = links[i]->GetCommandSet().get();
        });
    }
    // All threads are joined before the results are compared, which makes their writes visible to
    // this thread.
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 1; i < links.size(); ++i) {
        EXPECT_EQ(links[i], links[0]);
        EXPECT_EQ(writers[i], writers[0]);
        EXPECT_EQ(commandSets[i], commandSets[0]);
    }
    // Without this check, eight null command sets would pass as equal.
    EXPECT_NE(commandSets[0], nullptr);
}

TEST(StorageTransferTest, AreasWithoutADrive)
{
    DriveController controller;
    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(Version(0, 13)));
    std::uint8_t bytes[56] = {};
    EXPECT_EQ(controller.GetStorageAreaSize(1), 56);
    EXPECT_EQ(controller.GetStorageAreaSize(3), 0);
    EXPECT_FALSE(controller.ReadStorageArea(1, bytes, sizeof bytes));
    EXPECT_FALSE(controller.WriteStorageArea(1, bytes, sizeof bytes)) << "not connected";

    // Area 0 of this version is the user area, 64-byte blocks of object 103.
    controller.EnsureStoreExchanges();
    ASSERT_EQ(controller.GetStoreExchange(0)->GetKind(), comm::BlockStoreExchange::kUserArea);
    // This value gives area 0 its size, and it is set before Initialize lays out the blocks. 1000
    // bytes in blocks of 64 make 15 full blocks (960 bytes) and a sixteenth of which only 40 bytes
    // belong to the area.
    ASSERT_TRUE(controller.GetHostResources().GetCacheEditor()->setValue<std::uint32_t>(35, 18, 1000));
    EXPECT_EQ(controller.GetStorageAreaSize(0), 1000);
    comm::BlockStoreExchange& area = *controller.GetStoreExchange(0);
    ASSERT_TRUE(area.Initialize());
    EXPECT_EQ(area.GetStore()->BlockCount(), 16u);
    EXPECT_EQ(area.GetStore()->BlockSize(), 64u);

    // Offline, an unknown block reads as zeros and is known afterwards.
    std::uint8_t read[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Bytes 70 to 79 lie wholly in block 1, which covers 64 to 127, so block 1 becomes known and
    // block 2 does not. The buffer starts as ones to show that the zeros were really written.
    EXPECT_TRUE(area.Read(70, sizeof read, read));
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 10), std::vector<std::uint8_t>(10, 0));
    EXPECT_TRUE(area.GetStore()->IsKnown(1));
    EXPECT_FALSE(area.GetStore()->IsKnown(2));

    // The first four bytes of the area hold the data length, low byte first, and the length does
    // not count those four bytes themselves.
    const std::uint8_t length[4] = {12, 0, 0, 0};
    EXPECT_TRUE(controller.WriteStorageArea(0, length, sizeof length));
    EXPECT_EQ(controller.GetStorageAreaDataSize(0), 12);
    const std::uint8_t tooLong[4] = {0xFD, 0x03, 0, 0};  // 1021 > 1000 - 4
    // The write itself succeeds, since it stays inside the area. The length is judged only when it
    // is asked for, and one that cannot fit counts as no data.
    EXPECT_TRUE(controller.WriteStorageArea(0, tooLong, sizeof tooLong));
    EXPECT_EQ(controller.GetStorageAreaDataSize(0), 0);
    std::uint8_t beyond[16] = {};
    // 990 + 16 = 1006 passes the area's 1000 bytes but not the 1024 that its 16 blocks span, so
    // the limit must come from the size and not from the block count.
    EXPECT_FALSE(area.Read(990, sizeof beyond, beyond)) << "beyond the area, though within its last block";
}

TEST(StorageTransferTest, NewerDrivesKeepArea0InTheirStorageRecord)
{
    DriveController controller;
    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(Version(0, 17, "KALMIR 2.0.2")));
    controller.EnsureStoreExchanges();
    comm::BlockStoreExchange& area = *controller.GetStoreExchange(0);
    ASSERT_EQ(area.GetKind(), comm::BlockStoreExchange::kFileTransferArea);
    EXPECT_EQ(controller.GetStorageAreaSize(0), 2048);
    const std::uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t read[16] = {};
    // 2040 + 16 = 2056, eight bytes past the end. The whole request is refused, not cut down to
    // the part that fits.
    EXPECT_FALSE(area.Read(2040, 16, read));
    EXPECT_FALSE(area.Write(2040, 16, bytes)) << "refused, not reported as written";
    EXPECT_TRUE(area.Write(100, 16, bytes));
    EXPECT_TRUE(area.Read(100, 16, read));
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 16), std::vector<std::uint8_t>(bytes, bytes + 16));
    // Writing and reading back worked on the host's own copy. Only Sync needs the drive, so it is
    // the call that fails here.
    EXPECT_FALSE(area.Sync()) << "no drive";
}

// Stages of filter type 1, whose coefficients are kept.
class StageList : public cfg::config::IBiquadStageList {
public:
    int GetStageCount() const override { return 2; }
    int GetFilterType(int) const override { return 1; }
    void SetCoefficients(int stage, const cfg::config::BiquadCoefficients& coefficients) override
    {
        // The stage indexes the array unchecked, so it must be 0 or 1, in step with GetStageCount.
        stages[static_cast<std::size_t>(stage)] = coefficients;
    }
    std::array<cfg::config::BiquadCoefficients, 2> stages{};
};

TEST(DriveLookupsTest, AnswerForTheDrivesInstalledConfiguration)
{
    DriveController controller;
    StageList list;
    EXPECT_EQ(GetCurrentParametersOf(controller), nullptr) << "no configuration yet";
    EXPECT_FALSE(ReadBiquadStages(controller, list));

    ASSERT_TRUE(controller.GetHostResources().SetDriveVersion(Version(0, 42, "KALMIR 3.8.5")));
    EXPECT_EQ(GetCurrentParametersOf(controller),
              cfg::config::GetCurrentParametersOf(*controller.GetHostResources().GetConfigVersion()));
    cfg::config::BiquadCoefficients stage;
    stage.gain = 0.5;
    stage.b1 = 0.25;
    // Stage 1 is written and not stage 0, so a lookup that ignored the stage number would show up
    // in the comparison below. 0.5 and 0.25 are exact in binary floating point, which lets the
    // coefficients be compared for equality.
    ASSERT_TRUE(WriteBiquadStage(controller, 1, stage));
    ASSERT_TRUE(ReadBiquadStages(controller, list));
    EXPECT_EQ(list.stages[1], stage);
}

}  // namespace
}  // namespace jov::motion::host
