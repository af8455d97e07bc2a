#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/ControlTransfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

// The first velocity gain of gain set 0: a signed 32-bit value with 16 fraction bits, kept in
// object 31 before protocol version 22 and in object 179 from then on.
class VelocityGainTransfer : public control::ControlTransfer {
public:
    VelocityGainTransfer(DriveController* drive, ITransferHost* host) : ControlTransfer(drive, 62, host) {}

    int ObjectId() const { return GetVersionIndex() < 22 ? 31 : 179; }
    int ParameterId() const { return GetVersionIndex() < 22 ? 2 : 0; }
    model::GainSet& Member(int copy) const { return GetModel(copy).GetControl().gainSet0; }

    bool ToCache(bool writeEachParameter, bool wait) override
    {
        RecordWriteFlags(writeEachParameter, wait);
        SelectModel(1);
        const bool ok =
            StoreIfChanged(Member(0), Member(1), &model::GainSet::velocityGain1, ObjectId(), ParameterId(), quantize);
        return ok && (writeEachParameter || TransferObject(ObjectId(), kDirectionWrite, wait));
    }
    bool FromCache(int model) override
    {
        SelectModel(model);
        Load<double>(Member(model), &model::GainSet::velocityGain1, ObjectId(), ParameterId());
        return Member(0).velocityGain1 != Member(1).velocityGain1;
    }
    bool Exchange(bool wait) override { return TransferObject(ObjectId(), kDirectionRead, wait); }
    void Sync() override { Member(1).velocityGain1 = Member(0).velocityGain1; }
    double GetScale(int, int) override { return scale; }

    // A value that feeds several parameters, written as the current ToCache asks.
    bool WriteShared(double value, bool writeEachParameter)
    {
        RecordWriteFlags(writeEachParameter, true);
        return WriteScaled(ObjectId(), ParameterId(), value);
    }

    double scale = 2.0;
    bool quantize = true;
};

class ControlTransferTest : public ::testing::TestWithParam<int> {
protected:
    ~ControlTransferTest() override { model::ReleaseAllDriveModels(); }

    double& Working() { return transfer.Member(1).velocityGain1; }
    double& Reference() { return transfer.Member(0).velocityGain1; }

    CatalogueTransferHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x4000);
    VelocityGainTransfer transfer{drive, &host};
};

// A changed value goes through the cache to the drive; reading the drive's object back into a
// cleared cache brings it again, and both copies hold what the cache can represent.
TEST_P(ControlTransferTest, StoredValueReachesTheDriveAndComesBack)
{
    ASSERT_TRUE(host.opened);
    ASSERT_TRUE(transfer.HasRequester());
    for (bool writeEachParameter : {true, false}) {
        Working() = writeEachParameter ? 123.456789 : 7.25;
        ASSERT_TRUE(transfer.ToCache(writeEachParameter, true));
        const double stored = std::round(Working() / 2.0 * 65536.0) / 65536.0 * 2.0;
        EXPECT_DOUBLE_EQ(Working(), stored);
        EXPECT_DOUBLE_EQ(Reference(), stored);

        ASSERT_TRUE(host.editor.setValue<double>(transfer.ObjectId(), transfer.ParameterId(), 0.0));
        ASSERT_TRUE(transfer.Exchange(true));
        Reference() = 0.0;
        transfer.FromCache(0);
        EXPECT_DOUBLE_EQ(Reference(), stored);
    }
    EXPECT_EQ(*host.failures, 0);
}

// Nothing is written or sent for an unchanged value, or to a disconnected drive.
TEST_P(ControlTransferTest, UnchangedValueOrDisconnectedDriveSendsNothing)
{
    ASSERT_TRUE(host.opened);
    const std::size_t before = host.SentBlocks();
    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(host.SentBlocks(), before);

    host.connected = false;
    Working() = 10.0;
    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(transfer.Exchange(true));
    EXPECT_EQ(host.SentBlocks(), before);
    EXPECT_DOUBLE_EQ(Reference(), 10.0);  // the cache took it all the same
}

// A value beyond the format's range is stored clamped, in the cache and in both copies.
TEST_P(ControlTransferTest, ValueBeyondTheFormatIsClamped)
{
    Working() = 1.0e6;
    EXPECT_TRUE(transfer.ToCache(false, true));
    const double largest = (2147483647.0 / 65536.0) * 2.0;
    EXPECT_DOUBLE_EQ(Reference(), largest);
    EXPECT_DOUBLE_EQ(Working(), largest);
}

// Limits in model terms follow the sign of the scale; an object the version lacks gives zeros.
TEST_P(ControlTransferTest, ScaledLimitsFollowTheScale)
{
    transfer.scale = -2.0;
    double step = 0, min = 0, max = 0;
    transfer.GetScaledLimits(transfer.ObjectId(), transfer.ParameterId(), step, min, max);
    EXPECT_DOUBLE_EQ(step, 2.0 / 65536.0);
    EXPECT_DOUBLE_EQ(min, -(2147483647.0 / 65536.0) * 2.0);
    EXPECT_DOUBLE_EQ(max, 65536.0);

    const int absent = transfer.ObjectId() == 31 ? 179 : 31;
    transfer.GetScaledLimits(absent, 0, step, min, max);
    EXPECT_EQ(step, 0.0);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 0.0);
    EXPECT_EQ(transfer.GetFormat(absent, 0), nullptr);
}

// The direct write leaves both copies alone and sends only when each parameter is to be sent.
TEST_P(ControlTransferTest, DirectWriteSendsWithoutTouchingTheCopies)
{
    ASSERT_TRUE(host.opened);
    const std::size_t before = host.SentBlocks();
    ASSERT_TRUE(transfer.WriteShared(10.0, false));
    EXPECT_EQ(host.SentBlocks(), before);
    double cached = 0.0;
    ASSERT_TRUE(host.editor.getValue<double>(transfer.ObjectId(), transfer.ParameterId(), cached));
    EXPECT_DOUBLE_EQ(cached, 5.0);

    ASSERT_TRUE(transfer.WriteShared(12.0, true));
    ASSERT_TRUE(host.editor.setValue<double>(transfer.ObjectId(), transfer.ParameterId(), 0.0));
    ASSERT_TRUE(transfer.Exchange(true));
    ASSERT_TRUE(host.editor.getValue<double>(transfer.ObjectId(), transfer.ParameterId(), cached));
    EXPECT_DOUBLE_EQ(cached, 6.0);
    EXPECT_EQ(Working(), 0.0);
    EXPECT_EQ(Reference(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, ControlTransferTest, ::testing::Values(16, 42));

}  // namespace
}  // namespace jov::motion::drive::transfer
