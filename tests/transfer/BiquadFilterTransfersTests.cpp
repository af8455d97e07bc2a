#include "transfer/StorageRecordHost.h"

#include "config/objects/BiquadConfig.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageCacheForms.h"
#include "transfer/control/BiquadFilterTransfers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using config::config::BiquadCoefficients;
using config::config::BiquadConfig;
using model::BiquadStage;
using testing::StorageRecordHost;
namespace storage = host::FileTransfer;

constexpr BiquadCoefficients kLowPass{0.5, -0.25, 0.125, 0.75, 0.5, -0.0625};
constexpr BiquadCoefficients kNotch{0.25, 0.5, -0.5, 1.0, -1.5, 0.25};

class BiquadTransferTest : public ::testing::TestWithParam<int> {
protected:
    ~BiquadTransferTest() override { model::ReleaseAllDriveModels(); }

    model::Control& Control(int copy) { return model::GetDriveModel(drive, copy)->GetControl(); }
    std::vector<BiquadStage>& Stages(int copy) { return Control(copy).biquadFilters.GetStages(); }
    double OnDrive(int objectId, int parameterId)
    {
        double value = 0.0;
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<double>(objectId, parameterId, value); }));
        return value;
    }
    // Puts other values into the cache so that a load shows what came from the drive.
    void ScrambleCache(int objectId, int first, int count)
    {
        for (int p = first; p < first + count; ++p)
            host.editor.setValue<double>(objectId, p, 0.0);
    }

    StorageRecordHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5400);
};

using BiquadFilterTransferTest = BiquadTransferTest;

// The coefficients of every stage the version has, and the designs where the version keeps them,
// go to the drive and come back; the private record codes the types in its own order.
TEST_P(BiquadFilterTransferTest, StagesRoundTripThroughTheDrive)
{
    ASSERT_TRUE(host.opened);
    const int version = GetParam();
    control::BiquadFilterTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    const int stageCount = BiquadConfig::GetStageCount(version);
    const int last = stageCount - 1;
    Stages(1)[0].SetCoefficients(kLowPass);
    Stages(1)[0].SetDesign(0.5, 250.0, 1);
    Stages(1)[static_cast<std::size_t>(last)].SetCoefficients(kNotch);
    Stages(1)[static_cast<std::size_t>(last)].SetDesign(2.0, 60.0, 2);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);

    const auto range = BiquadConfig::GetCoefficientRange(version);
    EXPECT_EQ(range.firstId, version < 10 ? 0 : 36);
    EXPECT_DOUBLE_EQ(OnDrive(93, range.IdOf(0, 0)), 0.5);    // gain
    EXPECT_DOUBLE_EQ(OnDrive(93, range.IdOf(0, 4)), -0.25);  // A1
    EXPECT_DOUBLE_EQ(OnDrive(93, range.IdOf(last, 5)), -0.5);
    if (version >= 26) {
        storage::QORPrivateStorage_DataStruct record;
        ASSERT_TRUE(storage::GetPrivateStorage(host.editor, record));
        EXPECT_EQ(record.BiquadFilters[0].FilterType, 2);  // low-pass
        EXPECT_EQ(record.BiquadFilters[7].FilterType, 3);  // notch
        EXPECT_EQ(record.BiquadFilters[3].FilterType, 0);
    } else if (version >= 16) {
        storage::QORDataStorage_User_DataStruct record;
        ASSERT_TRUE(storage::GetUserStorage(host.editor, record));
        EXPECT_EQ(record.GetBiquadFilter(0).type, 1);
        EXPECT_DOUBLE_EQ(record.GetBiquadFilter(0).frequency, 250.0);
    }
    EXPECT_EQ(host.recordWrites, version >= 16 ? 1 : 0);

    ScrambleCache(93, range.firstId, 6 * stageCount);
    ASSERT_TRUE(transfer.Exchange(true));
    ASSERT_TRUE(transfer.FromCache(0));
    const BiquadStage& first = Stages(0)[0];
    EXPECT_TRUE(first.GetCoefficients() == kLowPass);
    EXPECT_TRUE(Stages(0)[static_cast<std::size_t>(last)].GetCoefficients() == kNotch);
    if (version >= 16) {
        EXPECT_TRUE(Control(0).biquadFilters.Equals(Control(1).biquadFilters));
    } else {
        // Older drives keep no design: every stage loads as a custom filter at 1 Hz.
        EXPECT_EQ(first.GetType(), 3u);
        EXPECT_DOUBLE_EQ(first.GetFrequency(), 1.0);
        EXPECT_DOUBLE_EQ(first.GetQ(), 0.707);
    }
}

// A stage without a design keeps its coefficients; a private-record code outside the table leaves
// the stage's design as it was.
class PrivateRecordBiquadTest : public BiquadTransferTest {};

TEST_P(PrivateRecordBiquadTest, UndesignedStagesAndUnknownCodesKeepTheirValues)
{
    control::BiquadFilterTransfer transfer{drive, &host};
    ASSERT_TRUE(storage::ModifyPrivateStorage(host.editor, [](storage::QORPrivateStorage_DataStruct& record) {
        record.BiquadFilters[1] = {0, 10.0, 1.0};  // none: the stage is not designed
        record.BiquadFilters[2] = {7, 20.0, 2.0};  // no such code
        record.BiquadFilters[3] = {1, 30.0, 3.0};  // custom
        return true;
    }));
    const auto range = BiquadConfig::GetCoefficientRange(GetParam());
    for (int stage : {1, 2, 3})
        ASSERT_TRUE(host.editor.setValue<double>(93, range.IdOf(stage, 0), 0.5));
    Stages(0)[1].SetCoefficients(kNotch);
    Stages(0)[1].SetDesign(0.9, 99.0, 0);
    Stages(0)[2].SetCoefficients(kNotch);
    Stages(0)[2].SetDesign(0.9, 99.0, 0);

    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_TRUE(Stages(0)[1].GetCoefficients() == kNotch);
    EXPECT_DOUBLE_EQ(Stages(0)[2].GetFrequency(), 99.0);
    EXPECT_TRUE(Stages(0)[2].GetCoefficients() == kNotch);
    EXPECT_EQ(Stages(0)[3].GetType(), 3u);
    EXPECT_DOUBLE_EQ(Stages(0)[3].GetFrequency(), 30.0);
    EXPECT_DOUBLE_EQ(Stages(0)[3].GetCoefficients().gain, 0.5);
}

// A2 stays strictly inside (-1, 1) by half a step; the other coefficients start half a step above -2.
TEST_P(BiquadFilterTransferTest, CoefficientLimits)
{
    control::BiquadFilterTransfer transfer{drive, &host};
    const auto range = BiquadConfig::GetCoefficientRange(GetParam());
    double step = 0.0;
    double min = 0.0;
    double max = 0.0;
    transfer.GetScaledLimits(93, range.IdOf(1, 5), step, min, max);
    ASSERT_DOUBLE_EQ(step, std::ldexp(1.0, -30));
    EXPECT_DOUBLE_EQ(max, 1.0 - step / 2.0);
    EXPECT_DOUBLE_EQ(min, -max);
    transfer.GetScaledLimits(93, range.IdOf(1, 1), step, min, max);
    EXPECT_DOUBLE_EQ(min, step / 2.0 - 2.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, BiquadFilterTransferTest, ::testing::Values(9, 13, 20, 26));
// Only the private record codes the types in an order of its own.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, PrivateRecordBiquadTest, ::testing::Values(26, 30));

using CurrentBiquadFilterTransferTest = BiquadTransferTest;

// The current-monitor stage and its design, and the redundant stage where the drive has one.
TEST_P(CurrentBiquadFilterTransferTest, StagesRoundTripThroughTheDrive)
{
    ASSERT_TRUE(host.opened);
    const int version = GetParam();
    control::CurrentBiquadFilterTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    const int monitorObject = host.version.FindObjectVersion(176) != nullptr ? 176 : 181;
    const bool redundant = host.version.FindObjectVersion(190) != nullptr || host.version.FindObjectVersion(188);
    Control(1).currentStage1.SetCoefficients(kLowPass);
    Control(1).currentStage1.SetDesign(0.5, 800.0, 1);
    Control(1).currentStage2.SetCoefficients(kNotch);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);
    EXPECT_DOUBLE_EQ(OnDrive(monitorObject, 0), 0.5);
    EXPECT_DOUBLE_EQ(OnDrive(monitorObject, 6), 1.0);
    EXPECT_TRUE(Control(0).currentStage1 == Control(1).currentStage1);
    if (version >= 26) {
        storage::QORPrivateStorage_DataStruct record;
        ASSERT_TRUE(storage::GetPrivateStorage(host.editor, record));
        EXPECT_EQ(record.CurrentFeedbackFilter.FilterType, 2);
        EXPECT_DOUBLE_EQ(record.CurrentFeedbackFilter.FilterFreq, 800.0);
    }

    ScrambleCache(monitorObject, 0, 6);
    Control(0).currentStage1 = BiquadStage{};
    transfer.FromCache(0);
    EXPECT_TRUE(Control(0).currentStage1.GetCoefficients() == kLowPass);
    if (version >= 16) {
        EXPECT_TRUE(Control(0).currentStage1 == Control(1).currentStage1);
    }
    EXPECT_EQ(Control(0).currentStage2.GetCoefficients() == kNotch, redundant);
}

// A change of the redundant stage alone still writes the stored design.
class StoredDesignCurrentBiquadTest : public BiquadTransferTest {};

TEST_P(StoredDesignCurrentBiquadTest, RedundantChangeRewritesTheRecords)
{
    control::CurrentBiquadFilterTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    Control(1).currentStage2.SetCoefficients(kNotch);
    transfer.ToCache(false, true);
    EXPECT_EQ(host.recordWrites, 1);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, CurrentBiquadFilterTransferTest, ::testing::Values(13, 20, 26, 30));
// From index 16 the current-monitor design is stored.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, StoredDesignCurrentBiquadTest, ::testing::Values(20, 26, 30));

}  // namespace
}  // namespace jov::motion::drive::transfer
