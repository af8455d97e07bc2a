/*
 * Checks how an incremental encoder's resolution, index use and commutation polarity travel
 * between the commutation object in the cache and the feedback device in the model. The fixture
 * first gives both model copies an encoder on source 3 and fills the cache from the simulated
 * drive. Tests then plant raw counts, load copy 0 with FromCache, level copy 1 with Sync, edit
 * copy 1 and store it with ToCache. The conversion also depends on the motor and the commutation
 * in the model, so these must be set before the load or store that uses them.
 */
#include "transfer/CatalogueTransferHost.h"

#include "config/cache/ObjectIds.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/FeedbackTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

namespace me = model::electrical;
namespace SourceKind = model::control::SourceKind;
using testing::CatalogueTransferHost;

using config::kIncrEncoderMotorFdbkConfig1;

// The members are built before the constructor body runs, and the host is declared ahead of the
// transfer because the transfer is given its address.
class FeedbackTransferTest : public ::testing::Test {
protected:
    FeedbackTransferTest()
    {
        auto& signals = Model(0).GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<model::digital::EncoderInput>(0));
        // Assigning the whole set gives the working copy the same encoder input as copy 0.
        Model(1).GetDigital().GetSignalSet() = signals;
        // Source 3 is the one that Encoder() looks up, so both copies must name the encoder on
        // port 0 there before a feedback device can be found.
        for (int copy : {0, 1})
            Model(copy).GetControl().driveConfiguration.SetControlSource(3, {SourceKind::Encoder, 0});
        // Brings the feedback objects from the simulated drive into the host's cache, which the
        // transfer reads.
        for (int objectId : {124, 125, 126})
            EXPECT_TRUE(host.CreateRequester(drive)->TransferObject(objectId, true, true));
        // Parameter 0 packs several settings into one word. A default trapezoidal word gives the
        // load and the later bit edits a valid start.
        config::TrapIncCommutationConfig word(kIncrEncoderMotorFdbkConfig1);
        EXPECT_TRUE(host.editor.setValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word.Encode()));
    }
    // The body runs before the members are destroyed, so the models are released while the host
    // and transfer still exist.
    ~FeedbackTransferTest() override
    {
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // Gives null when source 3 has no device or one of another type, hence the null checks in the
    // tests.
    model::Device_Feedback_Encoder* Encoder(int copy)
    {
        return dynamic_cast<model::Device_Feedback_Encoder*>(Model(copy).GetDevice(3, model::DriveModel::kDriveLevel));
    }
    // Raw words, as an upload brings them: 0 is below the parameter's range.
    void SetCounts(unsigned int counts)
    {
        std::span<std::uint16_t> words;
        // Writes through the located words instead of setValue, so the range does not apply. The
        // low word comes first: 8000 is 0x1F40 in words[0] and 0 in words[1].
        ASSERT_TRUE(host.cache.locateValue(kIncrEncoderMotorFdbkConfig1, 1, words));
        ASSERT_EQ(words.size(), 2u);
        words[0] = static_cast<std::uint16_t>(counts & 0xFFFF);
        words[1] = static_cast<std::uint16_t>(counts >> 16);
    }
    unsigned int Counts()
    {
        unsigned int counts = 0;
        EXPECT_TRUE(host.editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 1, counts));
        return counts;
    }

    CatalogueTransferHost host{42};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5460);
    electrical::FeedbackTransfer transfer{drive, &host};
};

// Commutation counts are quadrature edges: 8000 counts are a resolution of 2000 lines, stored as
// 8000 again; on a linear motor they are per electrical cycle; no counts is one line.
TEST_F(FeedbackTransferTest, CommutationCountsScaleTheResolution)
{
    struct Case {
        unsigned int counts;
        std::int32_t linear;
        double cycles;
        double resolution;
    };
    // Rotary: 8000 / 4 = 2000, and the 2.0 cycles play no part. Linear: 1000 counts per cycle
    // times 0.5 cycles, divided by 4, is 125. Zero counts would give a resolution of 0, so 1 is
    // used.
    for (const Case& c : {Case{8000, 0, 2.0, 2000.0}, Case{1000, 1, 0.5, 125.0}, Case{0, 0, 2.0, 1.0}}) {
        SCOPED_TRACE(c.counts);
        for (int copy : {0, 1}) {
            Model(copy).GetElectrical().GetMotor().linear = c.linear;
            Model(copy).GetElectrical().GetMotor().poles = c.cycles;
        }
        SetCounts(c.counts);
        transfer.FromCache(0);
        ASSERT_NE(Encoder(0), nullptr);
        EXPECT_DOUBLE_EQ(Encoder(0)->GetResolution(), c.resolution);
    }
}

TEST_F(FeedbackTransferTest, ResolutionGoesBackAsCounts)
{
    SetCounts(8000);
    transfer.FromCache(0);
    transfer.Sync();
    ASSERT_NE(Encoder(1), nullptr);
    // The store needs a commutation in the working copy; trapezoidal matches the word that the
    // fixture encoded.
    auto commutation = me::CreateCommutation(me::CommutationType::Trapezoidal);
    Model(1).GetElectrical().SetCommutation(commutation.get());

    // 2500 lines of four edges each must come back as 10000 counts.
    Encoder(1)->SetResolution(2500.0);
    Encoder(1)->SetUseIndex(1);
    Encoder(1)->SetCommutationPolarity(0);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(Counts(), 10000u);
    unsigned int word = 0;
    ASSERT_TRUE(host.editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 0, word));
    // Polarity is bit 6 of the word, and polarity 0 leaves it clear.
    EXPECT_EQ(word & (1u << 6), 0u);  // commutation polarity
    unsigned int onDrive = 0;
    // Counts() looked at the host's cache; this looks at the drive, to show that the store also
    // sent the object.
    ASSERT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
        return editor.getValue<unsigned int>(kIncrEncoderMotorFdbkConfig1, 1, onDrive);
    }));
    EXPECT_EQ(onDrive, 10000u);

    // Reloading copy 0 from the stored words closes the round trip: each of the three edits must
    // survive encoding and decoding.
    transfer.FromCache(0);
    ASSERT_NE(Encoder(0), nullptr);
    EXPECT_DOUBLE_EQ(Encoder(0)->GetResolution(), 2500.0);
    EXPECT_EQ(Encoder(0)->GetUseIndex(), 1);
    EXPECT_EQ(Encoder(0)->GetCommutationPolarity(), 0);
}

// Without a commutation in the working copy the store fails.
TEST_F(FeedbackTransferTest, StoreNeedsACommutation)
{
    SetCounts(4000);
    transfer.FromCache(0);
    transfer.Sync();
    // The changed resolution gives the store something to write, so the false result comes from
    // the missing commutation and not from a lack of changes.
    Encoder(1)->SetResolution(300.0);
    EXPECT_FALSE(transfer.ToCache(false, true));
}

TEST_F(FeedbackTransferTest, Limits)
{
    double step = 0.0, min = 0.0, max = 0.0;
    transfer.GetScaledLimits(kIncrEncoderMotorFdbkConfig1, 1, step, min, max);
    EXPECT_EQ(min, 1.0);
    // The upper limit is 2^28 counts. The lower limit of 1 is why SetCounts has to bypass the
    // range to plant a 0.
    EXPECT_EQ(max, 268435456.0);
    transfer.GetScaledLimits(126, 5, step, min, max);
    // One full turn in radians, 2 * pi.
    EXPECT_DOUBLE_EQ(max, 6.283185307179586);
    // Started outside the expected range, so that 31 can only come from the call.
    short lo = -1, hi = -1;
    EXPECT_TRUE(transfer.GetIntRange(1077, 1, lo, hi));
    EXPECT_EQ(hi, 31);
    EXPECT_TRUE(transfer.Exchange(true));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
