// A motion program stored in the simulated drive's motion-script area through the drive
// controller's exchange of storage area 2, then read back by a controller of its own.
#include "control/ControlTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "programs/ProgramPacker.h"

#include <gtest/gtest.h>

namespace jov::motion::host::control {
namespace {

using namespace jov::motion::drive::programs;
using testing::ConnectedController;
using testing::Line;
using testing::ServedDrive;

constexpr MotionScales kScales{0.001, 4000.0};

TEST(ProgramDriveTest, ProgramStoredOnTheDriveReadsBackEqual)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = 13;
    ServedDrive served(Line::Udp, settings);
    served.Catalogue().Dictionary().WithEditor([](drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint32_t>(35, 19, 4096);  // the motion-script area's size
    });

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
        ConnectedController connected(served.Channel());
        ASSERT_TRUE(connected.Connect());
        ASSERT_EQ(connected.controller.UploadAll(), 1);
        connected.controller.EnsureStoreExchanges();
        ASSERT_TRUE(connected.controller.GetStoreExchange(2)->Initialize());
        ASSERT_GT(connected.controller.GetStorageAreaSize(2), 0);
        ProgramPacker packer(connected.controller, written, texts, kScales, 1024);
        std::string error;
        ASSERT_TRUE(packer.PackAndStore(error)) << error;
        // The exchange keeps the host's copy of the area; this sends the changed blocks.
        ASSERT_TRUE(connected.controller.GetStoreExchange(2)->ExchangeModified());
    }

    ConnectedController again(served.Channel());
    ASSERT_TRUE(again.Connect());
    ASSERT_EQ(again.controller.UploadAll(), 1);
    again.controller.EnsureStoreExchanges();
    ASSERT_TRUE(again.controller.GetStoreExchange(2)->Initialize());
    MotionCache read;
    ProgramPacker reader(again.controller, read, texts, kScales, 1024);
    ASSERT_TRUE(reader.Unpack());
    ASSERT_EQ(read.GetStep(1, 0)->Items().size(), 2u);
    const auto* move = dynamic_cast<const MoveStep*>(read.GetStep(1, 0)->Items()[0].get());
    ASSERT_NE(move, nullptr);
    const auto* relative = dynamic_cast<const index::RelativeIndex*>(move->GetIndex());
    ASSERT_NE(relative, nullptr);
    EXPECT_DOUBLE_EQ(relative->Distance(), -3.5);
    EXPECT_NEAR(relative->Velocity(), 50.0, 1e-6);
    EXPECT_NEAR(relative->Acceleration(), 500.0, 1e-3);
    EXPECT_TRUE(read.GetStep(1, 0)->Items()[1]->Equals(*written.GetStep(1, 0)->Items()[1]));
    EXPECT_TRUE(read.GetStep(1, 1)->Items().at(0)->Equals(*written.GetStep(1, 1)->Items()[0]));
}

}  // namespace
}  // namespace jov::motion::host::control
