#include "config/objects/TouchProbeObjects.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

int CountObjects(int protocolIndex, int firstId, int lastId)
{
    const testing_support::TestDrive drive(CataloguePrototypes(), protocolIndex, kApplication);
    int count = 0;
    for (const auto& object : drive.version.GetObjects()) {
        const int id = object->GetObject().GetObjectId();
        count += id >= firstId && id <= lastId;
    }
    return count;
}

TEST(TouchProbeObjects, FromProtocolIndex10)
{
    EXPECT_EQ(CountObjects(9, 156, 167), 0);
    EXPECT_EQ(CountObjects(10, 156, 167), 12);
    EXPECT_EQ(CountObjects(42, 156, 167), 12);
}

TEST(TouchProbeObjects, WindowsFromIndex17AndTheCurrentMonitorFrom2To4)
{
    EXPECT_EQ(CountObjects(16, 170, 174), 0);
    EXPECT_EQ(CountObjects(17, 170, 174), 5);
    for (int index = 0; index <= 42; ++index) {
        EXPECT_EQ(CountObjects(index, 184, 184), index >= 2 && index <= 4 ? 1 : 0) << index;
    }
}

TEST(TouchProbeObjects, OneParameterOfTheFamilysType)
{
    const state::TouchProb2NegEdgeValueState value(165);
    const state::TouchProb1PosEdgeTimeState time(157);
    const state::TouchProb1NegEdgeCounterState counter(161);
    EXPECT_TRUE(Accepts<std::int32_t>(value, 0, -5, 10));
    EXPECT_TRUE(Accepts<std::uint32_t>(time, 0, 5, 10));
    EXPECT_TRUE(Accepts<std::uint16_t>(counter, 0, 5, 10));
    EXPECT_EQ(value.GetIndex(), 0x60BD);
    EXPECT_EQ(time.GetIndex(), 0x60D1);
    EXPECT_EQ(counter.GetIndex(), 0x60D6);
    EXPECT_EQ(counter.GetAccess(), ObjectAccess::ReadOnly);
}

TEST(TouchProbeObjects, SameBaseDiffersInIdRangeIndexAndStoring)
{
    const config::CANZeroVelocityWindowConfig window(171, {17, 43});
    const config::CANZeroVelocityDelayConfig delay(172, {17, 43});
    EXPECT_TRUE(window.IsStored());
    EXPECT_FALSE(delay.IsStored());
    EXPECT_EQ(window.GetIndex(), 0x606F);
    EXPECT_EQ(delay.GetIndex(), 0x6070);
    EXPECT_EQ(OfferedParameterIds(window, 17), OfferedParameterIds(delay, 17));
    const config::CurrentMonitorState monitor(184, {2, 5});
    EXPECT_EQ(OfferedParameterIds(monitor, 4), (std::vector<int>{0}));
    EXPECT_TRUE(OfferedParameterIds(monitor, 5).empty());
    EXPECT_EQ(monitor.GetAccess(), ObjectAccess::ReadWrite);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
