/*
 * Checks the services that the gain-set transfers share: where each gain lives at a protocol
 * version, the scale between stored and model values, limits, flags, storing and copying. A probe
 * class exposes the base's services and stores a single gain, so they can be tested without a
 * complete gain-set transfer. Scales are computed from the ratings, loop rates and operating mode
 * of the model copy chosen by SelectModel, so a test selects a copy before asking for one. Start
 * builds the host first, then one probe for each of the two gain sets, and fills the ratings in
 * both copies.
 */
#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/GainSetTransfer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using control::GainSetLayout;
using testing::CatalogueTransferHost;

// The base's services made reachable; the set's own load and store belong to the gain-set classes.
class GainSetProbe : public control::GainSetTransfer {
public:
    using GainSetTransfer::GainSetTransfer;

    // Only selects the copy and loads nothing; false reports that no value changed.
    bool FromCache(int model) override
    {
        SelectModel(model);
        return false;
    }
    // Stores one gain, which is enough to exercise StoreGain. The flags are recorded first because
    // StoreGain takes none itself, and copy 1 is selected because the working copy holds the
    // edits.
    bool ToCache(bool writeEachParameter, bool wait) override
    {
        RecordWriteFlags(writeEachParameter, wait);
        SelectModel(1);
        return StoreGain(&model::GainSet::velocityGain1, Layout().velocityObject, Layout().velocityGain1);
    }
    using GainSetTransfer::GetGainSetModel0;
    using GainSetTransfer::GetGainSetModel1;
    using GainSetTransfer::ReadFlag;
    using GainSetTransfer::ReadScaled;
    using GainSetTransfer::WriteFlag;
};

// Gain set 1: velocity values move to object 179 at version 22, the third one a place further at
// 24, when the position part moves to object 187.
TEST(GainSetLayoutTest, ParametersFollowTheVersion)
{
    // One row for each arrangement: versions 21, 23 and 24 lie on either side of the changes at 22
    // and 24.
    struct Case {
        int version;
        int velocityObject, flagObject, limitsObject, positionObject;
        int v1, v2, v3, vaff;
    };
    // From 23 to 24 the third velocity gain moves from parameter 7 to 8, while the feed-forward
    // stays at 9.
    for (const Case& c : {Case{21, 31, 31, 51, 1, 7, 8, 9, 10}, Case{23, 179, 180, 180, 1, 5, 6, 7, 9},
                          Case{24, 179, 180, 180, 187, 5, 6, 8, 9}}) {
        SCOPED_TRACE(c.version);
        const GainSetLayout layout = GainSetLayout::For(c.version, 1);
        EXPECT_EQ(layout.velocityObject, c.velocityObject);
        EXPECT_EQ(layout.velocityFlagObject, c.flagObject);
        EXPECT_EQ(layout.limitsObject, c.limitsObject);
        EXPECT_EQ(layout.positionObject, c.positionObject);
        EXPECT_EQ(layout.velocityGain1, c.v1);
        EXPECT_EQ(layout.velocityGain2, c.v2);
        EXPECT_EQ(layout.velocityGain3, c.v3);
        EXPECT_EQ(layout.velocityAccelerationFeedForward, c.vaff);
        // These places are the same at each of the three versions, including the position
        // parameters, which keep their numbers when their object changes from 1 to 187.
        EXPECT_EQ(layout.velocityFlagParameter, 0);
        EXPECT_EQ(layout.positionGain1, 7);
        EXPECT_EQ(layout.positionAccelerationFeedForward, 11);
        EXPECT_EQ(layout.positionFlagParameter, 5);
        // The flag field is the index of the gain set, since both sets share one flag word.
        EXPECT_EQ(layout.flagField, 1u);
    }
    // Set 0 has its own parameters within the same objects: its first velocity gain is parameter 2
    // of object 31, where set 1 has 7.
    const GainSetLayout first = GainSetLayout::For(21, 0);
    EXPECT_EQ(first.velocityGain1, 2);
    EXPECT_EQ(first.positionVelocityFeedForward, 3);
    EXPECT_EQ(first.flagField, 0u);
}

class GainSetTransferTest : public ::testing::Test {
protected:
    // The registry is shared by the tests, so ratings and gains must not stay behind for the next
    // one.
    ~GainSetTransferTest() override { model::ReleaseAllDriveModels(); }

    // A test can call this again for another version. It must release the models beforehand and
    // not afterwards, because the ratings set here are stored in them.
    void Start(int protocolIndex)
    {
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
        set0 = std::make_unique<GainSetProbe>(drive, 0, host.get());
        set1 = std::make_unique<GainSetProbe>(drive, 1, host.get());
        // 20 A peak, both loop rates 2000 Hz, in both copies.
        for (int copy : {0, 1}) {
            Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
            // The period of 0.25 ms corresponds to 4000 Hz, and both loops run at half of that.
            Model(copy).GetElectrical().GetServoTiming().SetServoPeriod(2.5e-4);
        }
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // Returns one command configuration of the copy. Its mode and its selected gain set decide the
    // loop mode of a set.
    model::CommandConfiguration& Command(int copy, int configuration)
    {
        return Model(copy).GetControl().driveConfiguration.GetConfiguration(configuration);
    }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6300);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<GainSetProbe> set0;
    std::unique_ptr<GainSetProbe> set1;
};

TEST_F(GainSetTransferTest, GroupAndDependencies)
{
    Start(42);
    EXPECT_EQ(set0->GetGroupId(), 62);
    EXPECT_EQ(set1->GetGroupId(), 63);
    // Compared as a list, so the order 30 before 18 is checked too.
    EXPECT_EQ(std::vector<int>(set1->GetDependencies().begin(), set1->GetDependencies().end()),
              (std::vector<int>{30, 18}));
}

// The scales in model units: I = 20 A, Fv = Fp = 2000 Hz, no feedback ratio.
TEST_F(GainSetTransferTest, ScalesFollowRatingsRatesAndMode)
{
    Start(42);
    const double I = 20.0;
    const double F = 2000.0;
    const double twoPi = 6.283185307179586;
    // Scales come from the selected copy, so this has to precede the first GetScale.
    set0->SelectModel(0);
    // 4000000 is F squared, so the scale is 20 / 4000000 = 0.000005.
    EXPECT_DOUBLE_EQ(set0->GetScale(1, 4), I / 4000000.0);
    struct Case {
        int objectId, parameter;
        double scale;
    };
    // With these ratings I / F is 0.01, I / (F * F) is 0.000005 and F / twoPi is about 318.3.
    // Parameters with scale 1.0 are the same in the model and on the drive.
    for (const Case& c : {Case{31, 2, I / F}, Case{31, 8, I}, Case{31, 10, I / (F * F)}, Case{31, 6, 1.0},
                          Case{31, 1, 1.0}, Case{179, 0, I / F}, Case{179, 8, F / twoPi}, Case{179, 7, I / (F * F)},
                          Case{1, 0, F}, Case{1, 8, F * F}, Case{1, 10, 1.0}, Case{1, 5, 1.0}, Case{1, 6, 1.0},
                          Case{187, 1, F / twoPi}, Case{187, 10, 1.0}, Case{187, 11, I / (F * F)}, Case{51, 0, 1.0}}) {
        EXPECT_DOUBLE_EQ(set0->GetScale(c.objectId, c.parameter), c.scale) << c.objectId << "/" << c.parameter;
    }

    // Configuration 1 runs position over current on gain set 1, configuration 0 velocity on set 0:
    // gain set 1's position scales follow mode 3, gain set 0's do not.
    for (int copy : {0, 1}) {
        // Configuration 0 is left on its default gain set, so each set is used by one
        // configuration and has a mode of its own.
        Command(copy, 0).SetMode(model::OperatingMode::Velocity);
        Command(copy, 1).SetMode(model::OperatingMode::PositionOverCurrent);
        Command(copy, 1).SetGainSetSelect(1);
    }
    set1->SelectModel(0);
    EXPECT_EQ(set1->GetLoopMode(), model::OperatingMode::PositionOverCurrent);
    EXPECT_EQ(set0->GetLoopMode(), model::OperatingMode::Velocity);
    for (const Case& c :
         {Case{1, 7, I}, Case{1, 8, F * I}, Case{1, 9, I / F}, Case{1, 10, 1.0}, Case{187, 7, I}, Case{187, 10, 1.0}}) {
        EXPECT_DOUBLE_EQ(set1->GetScale(c.objectId, c.parameter), c.scale) << c.objectId << "/" << c.parameter;
    }
    // Asked again after the modes were set, to show that set 1's mode does not leak into set 0.
    EXPECT_DOUBLE_EQ(set0->GetScale(1, 0), F);
}

// A gain's limits never go below zero; a parameter the drive's version lacks has none.
TEST_F(GainSetTransferTest, GainLimitsStartAtZero)
{
    Start(42);
    set0->SelectModel(1);
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    set0->GetScaledLimits(179, 0, step, min, max);
    EXPECT_EQ(min, 0.0);
    // The stored value moves in steps of 1/65536, and the scale of 0.01 turns that into about
    // 0.00000015 in model units.
    EXPECT_DOUBLE_EQ(step, 20.0 / 2000.0 / 65536.0);
    EXPECT_GT(max, 0.0);
    // This parameter is not a gain, so its lower limit is not raised to zero.
    set0->GetScaledLimits(187, 6, step, min, max);
    EXPECT_LT(min, 0.0);
    // Version 42 keeps the position values in object 187. The variables still hold the limits from
    // the call above, so the zeros show that all three are overwritten.
    set0->GetScaledLimits(1, 0, step, min, max);
    EXPECT_EQ(step, 0.0);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 0.0);
}

// Exchange reads the set's three objects of the drive's version into the cache.
TEST_F(GainSetTransferTest, ExchangeReadsTheObjectsOfTheVersion)
{
    struct Case {
        int version;
        int velocityObject, velocityParameter, positionObject;
    };
    for (const Case& c : {Case{21, 31, 7, 1}, Case{23, 179, 5, 1}, Case{24, 179, 5, 187}}) {
        SCOPED_TRACE(c.version);
        // Must come before Start, which writes the ratings into the new models. Releasing
        // afterwards would discard them.
        model::ReleaseAllDriveModels();
        Start(c.version);
        // 1.5 and 0.25 are exact in binary, so the comparisons below need no allowance for
        // rounding.
        SetOnDrive<double>(c.velocityObject, c.velocityParameter, 1.5);
        SetOnDrive<double>(c.positionObject, 7, 0.25);
        ASSERT_TRUE(set1->Exchange(true));
        double velocity = 0.0;
        double position = 0.0;
        // ReadScaled and GetScale must use the same copy's ratings for the products to agree. At
        // version 23 or 24 the velocity value is 1.5 * 0.01 = 0.015.
        set1->SelectModel(0);
        ASSERT_TRUE(set1->ReadScaled(c.velocityObject, c.velocityParameter, velocity));
        ASSERT_TRUE(set1->ReadScaled(c.positionObject, 7, position));
        EXPECT_DOUBLE_EQ(velocity, 1.5 * set1->GetScale(c.velocityObject, c.velocityParameter));
        EXPECT_DOUBLE_EQ(position, 0.25 * set1->GetScale(c.positionObject, 7));
        EXPECT_EQ(*host->failures, 0);
    }
}

// A direction flag is bit field `set` of its parameter and reaches the drive at once; while the
// drive is not connected only the cache changes.
TEST_F(GainSetTransferTest, FlagsAreWrittenThroughAtOnce)
{
    Start(24);
    // Only bit 0 is set, so field 0 reads 1 and field 1 reads 0 from the same word.
    SetOnDrive<unsigned short>(187, 5, 0x1);
    ASSERT_TRUE(set1->Exchange(true));
    int flag = -1;
    ASSERT_TRUE(set1->ReadFlag(187, 5, 0, flag));
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(set1->ReadFlag(187, 5, 1, flag));
    EXPECT_EQ(flag, 0);

    // Field 1 is bit 1, so the word becomes 0x2.
    EXPECT_TRUE(set1->WriteFlag(180, 0, 1, 1));
    EXPECT_EQ(OnDrive<unsigned short>(180, 0), 0x2);
    // The value 7 is stored as 0: bit 0 is cleared and no other bit of the word is set.
    EXPECT_TRUE(set1->WriteFlag(187, 5, 0, 7));
    EXPECT_EQ(OnDrive<unsigned short>(187, 5), 0x0);

    host->connected = false;
    const std::size_t sent = host->SentBlocks();
    // Still reports success while disconnected. The unchanged block count shows that nothing was
    // sent, and the read below finds the flag in the cache.
    EXPECT_TRUE(set1->WriteFlag(187, 5, 1, 1));
    EXPECT_EQ(host->SentBlocks(), sent);
    ASSERT_TRUE(set1->ReadFlag(187, 5, 1, flag));
    EXPECT_EQ(flag, 1);
}

// A gain is stored divided by its scale and quantised; with no rating loaded (scale 0) nothing is
// written, rather than the format's extreme.
TEST_F(GainSetTransferTest, GainStoreNeedsAUsableScale)
{
    Start(42);
    set0->GetGainSetModel1().velocityGain1 = 0.5;
    EXPECT_TRUE(set0->ToCache(true, true));
    const double scale = 20.0 / 2000.0;
    // 0.5 / 0.01 is 50 on the drive. The allowance is one step of the stored format.
    EXPECT_NEAR(OnDrive<double>(179, 0), 0.5 / scale, 1.0 / 65536.0);
    // After a store copy 0 holds the stored gain too, so the same allowance applies, scaled to
    // model units.
    EXPECT_NEAR(set0->GetGainSetModel0().velocityGain1, 0.5, scale / 65536.0);

    // Cleared in both copies, so the scale is 0 whichever copy it is taken from.
    for (int copy : {0, 1})
        Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 0.0;
    set0->GetGainSetModel1().velocityGain1 = 0.75;
    const std::size_t sent = host->SentBlocks();
    EXPECT_FALSE(set0->ToCache(true, true));
    EXPECT_EQ(host->SentBlocks(), sent);
    // The drive still holds 50 from the first store, not a value derived from 0.75.
    EXPECT_NEAR(OnDrive<double>(179, 0), 0.5 / scale, 1.0 / 65536.0);
}

// The display value is the working copy's value of this set that the parameter holds.
TEST_F(GainSetTransferTest, DisplayValueOfTheSetsOwnParameters)
{
    Start(24);
    set1->GetGainSetModel1().velocityGain3 = 0.125;
    set1->GetGainSetModel1().positionGain1 = 3.0;
    // At version 24 these are the places of set 1's third velocity gain and first position gain,
    // matching the two values just set.
    EXPECT_NEAR(set1->GetDisplayValue(179, 8, 1.0), 0.125, 1e-6);
    EXPECT_NEAR(set1->GetDisplayValue(187, 7, 1.0), 3.0, 1e-6);
    // Parameter 3 is not one of set 1's values and parameter 5 holds flags, so both give 0.
    EXPECT_EQ(set1->GetDisplayValue(179, 3, 1.0), 0.0);
    EXPECT_EQ(set1->GetDisplayValue(187, 5, 1.0), 0.0);
    // The test never selects a copy itself, yet the working copy is the selected one afterwards.
    EXPECT_EQ(set1->GetSelectedModelIndex(), 1);
}

// Sync discards the working copy's edits of the set.
TEST_F(GainSetTransferTest, SyncCopiesTheRecord)
{
    Start(42);
    // Copy 0 gets the values that must win; the 9.0 put into copy 1 below must be replaced by 4.0.
    set1->GetGainSetModel0().positionGain2 = 4.0;
    set1->GetGainSetModel0().velocityDirection = 0;
    set1->GetGainSetModel1().positionGain2 = 9.0;
    set1->Sync();
    EXPECT_TRUE(set1->GetGainSetModel1() == set1->GetGainSetModel0());
    // Set 1's transfer must leave the other gain set of the working copy alone.
    EXPECT_EQ(Model(1).GetControl().gainSet0.positionGain2, 0.0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
