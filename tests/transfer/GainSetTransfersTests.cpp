#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/GainSetTransfers.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

// Where gain set 1 lives at a protocol version: velocity values 1, 2, 3 and acceleration
// feed-forward, the object of the velocity flag, and the position object.
struct Placement {
    int version;
    int velocityObject;
    int v1, v2, v3, vaff;
    int flagObject;
    int positionObject;
};
constexpr Placement kPlacements[]{
    {21, 31, 7, 8, 9, 10, 31, 1}, {23, 179, 5, 6, 7, 9, 180, 1}, {24, 179, 5, 6, 8, 9, 180, 187}};

class GainSetTransfersTest : public ::testing::TestWithParam<Placement> {
protected:
    ~GainSetTransfersTest() override { model::ReleaseAllDriveModels(); }

    void SetUp() override
    {
        ASSERT_TRUE(host.opened);
        // 20 A peak and loop rates of 2000 Hz, in both copies.
        for (int copy : {0, 1}) {
            Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
            Model(copy).GetElectrical().GetServoTiming().SetServoPeriod(2.5e-4);
        }
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::GainSet& Set(int copy) { return Model(copy).GetControl().gainSet1; }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    double Scale(int objectId, int parameter)
    {
        transfer.SelectModel(0);
        return transfer.GetScale(objectId, parameter);
    }

    const Placement& p = GetParam();
    CatalogueTransferHost host{GetParam().version};
    DriveController* drive = reinterpret_cast<DriveController*>(0x6400);
    control::GainSet1Transfer transfer{drive, &host};
};

// The drive's gain set 1, read from the objects and parameters of its version, arrives in copy 0
// in model units.
TEST_P(GainSetTransfersTest, LoadsGainSetOneWhereTheVersionKeepsIt)
{
    SetOnDrive<double>(p.velocityObject, p.v1, 0.5);
    SetOnDrive<double>(p.velocityObject, p.v2, 0.25);
    SetOnDrive<double>(p.velocityObject, p.v3, 3.0);
    SetOnDrive<double>(p.velocityObject, p.vaff, 2.0);
    SetOnDrive<unsigned short>(p.flagObject, 0, 0x2);
    SetOnDrive<double>(p.positionObject, 7, 0.125);
    SetOnDrive<double>(p.positionObject, 11, 0.0625);
    SetOnDrive<unsigned short>(p.positionObject, 5, 0x1);
    Set(0).velocityDirection = 0;
    Set(0).positionFeedbackDirection = 1;

    ASSERT_TRUE(transfer.Exchange(true));
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_DOUBLE_EQ(Set(0).velocityGain1, 0.5 * Scale(p.velocityObject, p.v1));
    EXPECT_DOUBLE_EQ(Set(0).velocityGain2, 0.25 * Scale(p.velocityObject, p.v2));
    EXPECT_DOUBLE_EQ(Set(0).velocityGain3, 3.0 * Scale(p.velocityObject, p.v3));
    EXPECT_DOUBLE_EQ(Set(0).velocityAccelerationFeedForward, 2.0 * Scale(p.velocityObject, p.vaff));
    EXPECT_EQ(Set(0).velocityDirection, 1);
    EXPECT_DOUBLE_EQ(Set(0).positionGain1, 0.125 * Scale(p.positionObject, 7));
    EXPECT_DOUBLE_EQ(Set(0).positionAccelerationFeedForward, 0.0625 * Scale(p.positionObject, 11));
    EXPECT_EQ(Set(0).positionFeedbackDirection, 0);
    EXPECT_NE(Set(0).velocityGain1, 0.0);
    EXPECT_EQ(Set(1).velocityGain1, 0.0);

    transfer.Sync();
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(*host.failures, 0);
}

// With each parameter sent at once, the changed values and flags reach the drive's parameters of
// its version and copy 0 takes the working set.
TEST_P(GainSetTransfersTest, StoresEachChangedValueToTheDrive)
{
    transfer.FromCache(0);
    transfer.Sync();
    Set(1).velocityGain3 = 1.5 * Scale(p.velocityObject, p.v3);
    Set(1).positionGain2 = 0.000244140625 * Scale(p.positionObject, 8);
    Set(1).velocityDirection = 0;

    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(p.velocityObject, p.v3), 1.5);
    EXPECT_DOUBLE_EQ(OnDrive<double>(p.positionObject, 8), 0.000244140625);
    EXPECT_EQ(OnDrive<unsigned short>(p.flagObject, 0) & 0x2, 0);
    EXPECT_TRUE(Set(0) == Set(1));
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(*host.failures, 0);
}

// Without each parameter, the set's three objects go as a whole (the limits object below version
// 22 too, though it holds no gain) and the changed flag is sent at once before them.
TEST_P(GainSetTransfersTest, StoresWholeObjectsWithoutEachParameter)
{
    // A value of the limits object that only the host's cache holds shows whether it was sent.
    const int limitsObject = p.version < 22 ? 51 : 180;
    const int marker = p.version < 22 ? 0 : 2;
    SetOnDrive<unsigned short>(p.positionObject, 5, 0x2);
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    ASSERT_EQ(Set(1).positionFeedbackDirection, 1);
    ASSERT_TRUE(host.editor.setValue<double>(limitsObject, marker, 0.75));
    Set(1).velocityGain1 = 0.25 * Scale(p.velocityObject, p.v1);
    Set(1).positionFeedbackDirection = 0;

    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(p.velocityObject, p.v1), 0.25);
    EXPECT_DOUBLE_EQ(OnDrive<double>(limitsObject, marker), 0.75);
    EXPECT_EQ(OnDrive<unsigned short>(p.positionObject, 5) & 0x2, 0);
    EXPECT_DOUBLE_EQ(Set(0).velocityGain1, Set(1).velocityGain1);
    EXPECT_EQ(Set(0).positionFeedbackDirection, 0);
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(*host.failures, 0);
}

// A set that does not read whole leaves copy 0 as it was: here the position object of version 23
// is missing from the cache the transfer reads (that of version 24), the velocity part is there.
TEST(GainSetPartialLoadTest, FailedPositionReadKeepsTheSet)
{
    CatalogueTransferHost host{23};
    CatalogueTransferHost newer{24};
    auto* drive = reinterpret_cast<DriveController*>(0x6410);
    control::GainSet0Transfer transfer{drive, &host};
    transfer.SetCacheEditor(&newer.editor);
    ASSERT_TRUE(newer.editor.setValue<double>(179, 0, 0.5));
    model::GainSet& set = model::GetDriveModel(drive, 0)->GetControl().gainSet0;
    set.velocityGain1 = 7.0;
    transfer.FromCache(0);
    EXPECT_EQ(set.velocityGain1, 7.0);
    // With the whole set readable the same value arrives.
    transfer.SetCacheEditor(&host.editor);
    ASSERT_TRUE(host.editor.setValue<double>(179, 0, 0.5));
    transfer.FromCache(0);
    EXPECT_NE(set.velocityGain1, 7.0);
    model::ReleaseAllDriveModels();
}

INSTANTIATE_TEST_SUITE_P(Versions, GainSetTransfersTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return "Version" + std::to_string(info.param.version); });

}  // namespace
}  // namespace jov::motion::drive::transfer
