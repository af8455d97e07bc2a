// The drive's motion-program source and its registry on the simulated drive: the programs read
// from its motion-script area, stored there and read again.
#include "MotionDriveFixture.h"

namespace jov::setup::qor::guitest {
namespace {

using motion::drive::programs::MakeSequenceItem;
using motion::drive::programs::MotionCache;
using motion::drive::programs::MotionSequence;
using qor::drive::MotionProgramSource;

class RecordingMoveListener : public indexing::IMoveSubscriber {
public:
    void OnMoveChanged(indexing::MoveSource* source, indexing::Move* move) override { heard.push_back({source, move}); }
    std::vector<std::pair<indexing::MoveSource*, indexing::Move*>> heard;
};

class MotionProgramSourceTest : public MotionDriveFixture {
protected:
    void SetUp() override
    {
        MotionDriveFixture::SetUp();
        qor::drive::DestroyMotionProgramSourceRegistry();  // each test makes its own
    }
    // Step 2 of the sequence program with `count` items.
    void FillStep(unsigned count)
    {
        auto& items = MotionCache::ForDrive(Drive()).GetStep(1, 2)->Items();
        while (items.size() < count)
            items.push_back(MakeSequenceItem(7, 0, 0));
    }
};

TEST_F(MotionProgramSourceTest, OneSourcePerDriveWhileTheRegistryExists)
{
    EXPECT_EQ(qor::drive::GetMotionProgramSource(Drive()), nullptr);  // no registry yet
    qor::drive::CreateMotionProgramSourceRegistry();
    qor::drive::CreateMotionProgramSourceRegistry();  // a second time: nothing
    RecordingMoveListener listener;
    indexing::AddMoveListener(&listener);
    MotionProgramSource* source = qor::drive::GetMotionProgramSource(Drive());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(qor::drive::GetMotionProgramSource(Drive()), source);
    // Reading the programs told the listeners once, with no move.
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].first, source);
    EXPECT_EQ(listener.heard[0].second, nullptr);
    EXPECT_EQ(qor::drive::GetMotionProgramSource(nullptr), nullptr);

    qor::drive::ReleaseMotionProgramSource(Drive());
    MotionProgramSource* again = qor::drive::GetMotionProgramSource(Drive());
    ASSERT_NE(again, nullptr);
    qor::drive::DestroyMotionProgramSourceRegistry();
    EXPECT_EQ(qor::drive::GetMotionProgramSource(Drive()), nullptr);
    indexing::RemoveMoveListener(&listener);
}

TEST_F(MotionProgramSourceTest, ReadingAgainKeepsABreakpointOnTheItemNowAtItsPlace)
{
    qor::drive::CreateMotionProgramSourceRegistry();
    MotionProgramSource* source = qor::drive::GetMotionProgramSource(Drive());
    ASSERT_NE(source, nullptr);
    MotionCache& cache = MotionCache::ForDrive(Drive());
    FillStep(5);
    std::string error;
    ASSERT_TRUE(source->Store(error)) << error;

    MotionSequence* program = cache.GetSequence(1);
    ASSERT_TRUE(program->SetBreakpoint(2, cache.GetStep(1, 2)->Items()[4].get(), 1));
    int owner = 0;
    source->SetOwner(&owner);
    ASSERT_TRUE(source->Reload());
    EXPECT_EQ(source->GetOwner(), nullptr);
    program = cache.GetSequence(1);
    int step = -1;
    motion::drive::programs::Step* item = nullptr;
    ASSERT_TRUE(program->GetBreakpoint(0, step, item));
    EXPECT_EQ(step, 2);
    EXPECT_EQ(item, cache.GetStep(1, 2)->Items()[4].get());  // the item read again
    EXPECT_FALSE(program->GetBreakpoint(1, step, item));

    // The drive holds 3 items in that step; a breakpoint on a 5th item the host added goes.
    cache.GetStep(1, 2)->Items().resize(3);
    ASSERT_TRUE(source->Store(error)) << error;
    FillStep(5);
    ASSERT_TRUE(program->SetBreakpoint(2, cache.GetStep(1, 2)->Items()[4].get(), 1));
    ASSERT_TRUE(source->Reload());
    program = cache.GetSequence(1);
    EXPECT_EQ(cache.GetStep(1, 2)->Items().size(), 3u);
    EXPECT_FALSE(program->GetBreakpoint(0, step, item));
    EXPECT_FALSE(program->GetBreakpoint(1, step, item));
}

}  // namespace
}  // namespace jov::setup::qor::guitest
