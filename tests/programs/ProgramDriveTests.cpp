// A motion program stored in the simulated drive's motion-script area through the drive
// controller's exchange of storage area 2, then read back by a controller of its own.
#include "control/ControlTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/resources/DriveTransferHost.h"
#include "control/storage/ProgramDrives.h"
#include "model/DriveModelRegistry.h"
#include "programs/ProgramPacker.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

namespace jov::motion::host::control {
namespace {

using namespace jov::motion::drive::programs;
using testing::ConnectedController;
using testing::Line;
using testing::ServedDrive;

// Writer and reader use the same scales, so the values read back are in the units they were
// written in.
constexpr MotionScales kScales{0.001, 4000.0};

TEST(ProgramDriveTest, ProgramStoredOnTheDriveReadsBackEqual)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = 13;
    ServedDrive served(Line::Udp, settings);
    // The size has to be in the drive's dictionary before a controller uploads it, because the
    // packer later asks the controller how large area 2 is.
    served.Catalogue().Dictionary().WithEditor([](drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint32_t>(35, 19, 4096);  // the motion-script area's size
    });

    // Declared outside the blocks below, since the program read back is compared with it at the
    // end.
    MotionCache written;
    {
        auto index = std::make_unique<index::RelativeIndex>(0);
        index->SetDistance(-3.5);
        index->SetVelocity(50.0);
        index->SetAcceleration(500.0);
        index->SetDeceleration(250.0);
        auto move = std::make_unique<MoveStep>();
        move->AdoptIndex(std::move(index));
        written.GetStep(1, 0)->Append(std::move(move));
        auto wait = std::make_unique<action::WaitTime>();
        wait->SetTime(1.25);
        written.GetStep(1, 0)->Append(std::make_unique<ActionStep>(std::move(wait)));
        written.GetStep(1, 1)->Append(MakeSequenceItem(7, 0, 0));
    }
    jov::persist::storagearea::RecordStore texts;
    {
        // The first controller lives in this block only. Its copy of the area is gone before the
        // second one connects, so what is read later must have come from the drive.
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(connected.Connect());
        ASSERT_EQ(connected.controller.UploadAll(), 1);
        // The exchanges have to exist before one can be fetched, and the one for area 2 is
        // initialised before the packer uses the area.
        connected.controller.EnsureStoreExchanges();
        ASSERT_TRUE(connected.controller.GetStoreExchange(2)->Initialize());
        ASSERT_GT(connected.controller.GetStorageAreaSize(2), 0);
        ProgramPacker packer(connected.controller, written, texts, kScales, 1024);
        std::string error;
        ASSERT_TRUE(packer.PackAndStore(error)) << error;
        // The exchange keeps the host's copy of the area; this sends the changed blocks.
        ASSERT_TRUE(connected.controller.GetStoreExchange(2)->ExchangeModified());
    }

    // A new connection to the same simulated drive goes through the same steps: connect, upload,
    // create the exchanges, initialise area 2, and only then unpack.
    ConnectedController again(served.Channel());
    ASSERT_TRUE(again.Connect());
    ASSERT_EQ(again.controller.UploadAll(), 1);
    again.controller.EnsureStoreExchanges();
    ASSERT_TRUE(again.controller.GetStoreExchange(2)->Initialize());
    MotionCache read;
    ProgramPacker reader(again.controller, read, texts, kScales, 1024);
    ASSERT_TRUE(reader.Unpack());
    // GetStep creates a missing step, so this count is what catches a program that did not arrive.
    // It also guards the indexing below.
    ASSERT_EQ(read.GetStep(1, 0)->Items().size(), 2u);
    const auto* move = dynamic_cast<const MoveStep*>(read.GetStep(1, 0)->Items()[0].get());
    ASSERT_NE(move, nullptr);
    const auto* relative = dynamic_cast<const index::RelativeIndex*>(move->GetIndex());
    ASSERT_NE(relative, nullptr);
    // The negative distance shows that the sign survives the trip. Velocity and acceleration are
    // compared with a tolerance, the distance as a double.
    EXPECT_DOUBLE_EQ(relative->Distance(), -3.5);
    EXPECT_NEAR(relative->Velocity(), 50.0, 1e-6);
    EXPECT_NEAR(relative->Acceleration(), 500.0, 1e-3);
    EXPECT_TRUE(read.GetStep(1, 0)->Items()[1]->Equals(*written.GetStep(1, 0)->Items()[1]));
    // The checked access throws if the step came back empty, which fails the test instead of
    // reading past the end.
    EXPECT_TRUE(read.GetStep(1, 1)->Items().at(0)->Equals(*written.GetStep(1, 1)->Items()[0]));
}

// The packers of the drives, made through the registry: each takes its sizes from the drive model
// and keeps its texts in the drive's storage area 0, which goes to the drive when the drive
// stores its configuration.
class PackerRegistryTest : public ::testing::Test {
protected:
    // Both the size given to the simulated drive and the length of the buffers compared in the
    // last test.
    static constexpr std::uint32_t kScriptArea = 4096;

    PackerRegistryTest()
    {
        // The environment is static and keeps pointers to two members of this fixture. They are
        // already constructed when this body runs, and the destructor takes the pointers back.
        drive::transfer::TransferSet::SetEnvironment(&host, &factory);
        served.Catalogue().Dictionary().WithEditor(
            [](drive::config::CacheEditor& editor) { return editor.setValue<std::uint32_t>(35, 19, kScriptArea); });
    }
    // These registries are static and would carry their entries into the next test. Packers go
    // before the caches they read. The body runs before the members are destroyed, so the
    // environment lets go of the host and factory while they still exist.
    ~PackerRegistryTest() override
    {
        ProgramPacker::ReleaseAll();
        MotionCache::ReleaseAll();
        drive::transfer::TransferSet::Remove(nullptr);
        drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }
    // Static, because it is called while the first member is being initialised and must not depend
    // on the rest of the fixture.
    static drivesim::CatalogueDriveSettings Settings()
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = 42;
        return settings;
    }

    ServedDrive served{Line::Udp, Settings()};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    // Handed to the packer registry by pointer, so it has to outlive the packers; the destructor
    // releases those before this member goes.
    ProgramDrives drives;
};

TEST_F(PackerRegistryTest, AProgramAndItsTextsReachTheDriveWithTheStoredConfiguration)
{
    // Held by pointer so that the test can end the first connection before it opens the second.
    auto first = std::make_unique<ConnectedController>(served.Channel());
    ASSERT_TRUE(first->Connect());
    ASSERT_EQ(first->controller.UploadAll(), 1);
    EXPECT_EQ(ProgramPacker::ForDrive(&first->controller), nullptr);  // no registry yet
    ProgramPacker::CreateRegistry(&drives);

    ProgramPacker* packer = ProgramPacker::ForDrive(&first->controller);
    ASSERT_NE(packer, nullptr);
    // Asking again returns the same packer: there is one for each drive, not one for each call.
    EXPECT_EQ(ProgramPacker::ForDrive(&first->controller), packer);
    EXPECT_EQ(packer->ScriptAreaSize(), kScriptArea);
    EXPECT_EQ(packer->PageSize(), ProgramPacker::kDefaultPageSize);  // the drive does not tell its own

    // The program must go into the cache registered for this controller, since that is the one its
    // packer reads.
    MotionCache& cache = MotionCache::ForDrive(&first->controller);
    cache.GetStep(1, 2)->SetComment("fill the hopper");
    auto wait = std::make_unique<action::WaitTime>();
    wait->SetTime(0.5);
    cache.GetStep(1, 2)->Append(std::make_unique<ActionStep>(std::move(wait)));
    std::string error;
    ASSERT_TRUE(packer->PackAndStore(error)) << error;
    // Packing alone is not enough here: storing the configuration is what carries the program and
    // its texts to the drive.
    ASSERT_TRUE(first->controller.StoreConfiguration())
        << ::testing::PrintToString(first->reporter.Reports()) << ::testing::PrintToString(first->Failures());
    EXPECT_EQ(first->Failures(), std::vector<std::string>{});
    // The registries find their entries by the controller's address, so the entries are released
    // before the controller is destroyed. One left behind would point at a dead object.
    ProgramPacker::ReleaseDrive(&first->controller);
    MotionCache::ReleaseDrive(&first->controller);
    jov::persist::storagearea::StorageAreaRegistry::Remove(&first->controller);
    first.reset();

    ConnectedController second(served.Channel());
    ASSERT_TRUE(second.Connect());
    ASSERT_EQ(second.controller.UploadAll(), 1);
    // The packer registry made above is still in place, so the second controller gets a packer and
    // a cache of its own, filled from the drive.
    ASSERT_TRUE(ProgramPacker::Reload(&second.controller));
    const SequenceStep* step = MotionCache::ForDrive(&second.controller).GetStep(1, 2);
    // GetStep would hand out a new, empty step if nothing had been read, so the item count comes
    // first.
    ASSERT_EQ(step->Items().size(), 1u);
    // The comment is kept in area 0 and not in the program area, so finding it shows that the
    // texts made the trip as well.
    EXPECT_EQ(step->Comment(), "fill the hopper");
    const auto* read = dynamic_cast<const ActionStep*>(step->Items()[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_NE(dynamic_cast<const action::WaitTime*>(read->GetAction()), nullptr);
}

TEST_F(PackerRegistryTest, AProgramThatDoesNotFitIsRefusedWithTheDriveUnchanged)
{
    ConnectedController connected(served.Channel());
    ASSERT_TRUE(connected.Connect());
    ASSERT_EQ(connected.controller.UploadAll(), 1);
    ProgramPacker::CreateRegistry(&drives);
    ProgramPacker* packer = ProgramPacker::ForDrive(&connected.controller);
    ASSERT_NE(packer, nullptr);
    // A snapshot of the whole area, taken before packing, for the comparison at the end.
    std::vector<std::uint8_t> before(kScriptArea);
    ASSERT_TRUE(connected.controller.ReadStorageArea(2, before.data(), before.size()));

    MotionCache& cache = MotionCache::ForDrive(&connected.controller);
    // 16 steps of 12 moves are 192 records; at 16 words each that makes 3072 words, or 6144 bytes,
    // against an area of 4096.
    for (unsigned s = 0; s < MotionSequence::kStepsPerSequence; ++s)
        for (int n = 0; n < 12; ++n) {  // 16 x 12 index records of 16 words: more than the area holds
            auto move = std::make_unique<MoveStep>();
            move->AdoptIndex(std::make_unique<index::RelativeIndex>(0));
            cache.GetStep(1, s)->Append(std::move(move));
        }
    std::string error;
    // The refusal has to come with a message and before a single byte of the area changes, which
    // the second read of the area confirms.
    EXPECT_FALSE(packer->PackAndStore(error));
    EXPECT_FALSE(error.empty());
    std::vector<std::uint8_t> after(kScriptArea);
    ASSERT_TRUE(connected.controller.ReadStorageArea(2, after.data(), after.size()));
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace jov::motion::host::control
