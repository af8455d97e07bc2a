#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/DeviceFactory.h"
#include "model/digital/ControlSignal.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/AuxiliaryGearing.h"
#include "transfer/digital/FollowingSourceTransfer.h"
#include "transfer/digital/HostControllerTransfer.h"
#include "transfer/digital/StepAndDirSourceTransfer.h"
#include "model/devices/FeedbackDevices.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;
using testing::CatalogueTransferHost;

constexpr int kAux = 61;
constexpr int kCounter = 130;

TEST(AuxiliaryGearingTest, ReducesByCommonPrimes)
{
    struct Case {
        double input, output, reducedInput, reducedOutput;
    };
    for (const Case& c : {Case{4000, 1000, 4, 1}, Case{3999.6, 1000.4, 4, 1}, Case{1000, -250, 4, -1},
                          Case{257 * 2, 257 * 3, 514, 771}, Case{0, 500, 0, 500}, Case{360, 84, 30, 7}}) {
        auto gearing = digital::MakeCountGearing(c.input, c.output);
        digital::ReduceGearing(*gearing);
        EXPECT_EQ(gearing->GetNumerator(), c.reducedInput) << c.input << ":" << c.output;
        EXPECT_EQ(gearing->GetDenominator(), c.reducedOutput) << c.input << ":" << c.output;
    }
}

class GearingTransferTest : public ::testing::Test {
protected:
    GearingTransferTest()
    {
        auto& signals = Model(0).GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<model::digital::EncoderInput>(1));
        Model(1).GetDigital().GetSignalSet() = signals;
        Upload();
    }
    ~GearingTransferTest() override
    {
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    void Upload()
    {
        for (int objectId : {kAux, kCounter})
            ASSERT_TRUE(host.CreateRequester(drive)->TransferObject(objectId, true, true)) << objectId;
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::CommandConfiguration& Command(int copy, int c)
    {
        return Model(copy).GetControl().driveConfiguration.GetConfiguration(c);
    }
    // Configuration c of the working copy follows `source` in `slot` with the gearing.
    void Follow(int c, int slot, ControlSource source, double input, double output)
    {
        Command(1, c).SetSource(slot, source);
        Command(1, c).SetFeatureBit(1, true);
        const auto gearing = digital::MakeCountGearing(input, output);
        Command(1, c).SetGearing(gearing.get());
        if (source.GetKind() == SourceKind::Encoder) {
            auto& signals = Model(1).GetDigital().GetSignalSet();
            Model(1).GetElectrical().GetDeviceSet().AddDevice(
                model::CreateDevice(model::DeviceType::EncoderGeneric, 0, 1, &signals, nullptr), c);
        }
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }

    CatalogueTransferHost host{42};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5440);
};

// A following gearing of 4000:1000 goes to the drive as 4:1, in both copies, and switches the
// drive's command input to the auxiliary encoder.
TEST_F(GearingTransferTest, FollowingGearingIsReducedBeforeItIsWritten)
{
    SetOnDrive<unsigned short>(kCounter, 0, 1);
    digital::FollowingSourceTransfer transfer{drive, &host};
    Follow(0, 0, {SourceKind::Encoder, 1}, 4000, 1000);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kAux, 0), 4);
    EXPECT_EQ(OnDrive<short>(kAux, 1), 1);
    EXPECT_EQ(OnDrive<unsigned short>(kCounter, 0) & 0xF, 0);
    for (int copy : {0, 1}) {
        ASSERT_NE(Command(copy, 0).GetGearing(), nullptr);
        EXPECT_EQ(Command(copy, 0).GetGearing()->GetNumerator(), 4);
        EXPECT_EQ(Command(copy, 0).GetGearing()->GetDenominator(), 1);
    }
}

// The auxiliary encoder in another slot than the command: no following in that configuration.
TEST_F(GearingTransferTest, AuxiliaryEncoderOutsideTheCommandResetsThePair)
{
    SetOnDrive<unsigned short>(kAux, 2, 9);
    SetOnDrive<short>(kAux, 3, 5);
    Upload();
    digital::FollowingSourceTransfer transfer{drive, &host};
    Follow(1, 3, {SourceKind::Encoder, 1}, 9, 5);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kAux, 2), 1);
    EXPECT_EQ(OnDrive<short>(kAux, 3), 0);
}

// Loading: the counts become the configuration's gearing, and the command source its device.
TEST_F(GearingTransferTest, FollowingGearingLoads)
{
    SetOnDrive<unsigned short>(kAux, 2, 7);
    SetOnDrive<short>(kAux, 3, -3);
    Upload();
    Command(0, 1).SetSource(0, {SourceKind::Encoder, 1});
    digital::FollowingSourceTransfer transfer{drive, &host};
    transfer.FromCache(0);
    ASSERT_NE(Command(0, 1).GetGearing(), nullptr);
    EXPECT_EQ(Command(0, 1).GetGearing()->GetNumerator(), 7);
    EXPECT_EQ(Command(0, 1).GetGearing()->GetDenominator(), -3);
    EXPECT_NE(Model(0).GetElectrical().GetDeviceSet().GetDevice({SourceKind::Encoder, 1}, 1), nullptr);
    EXPECT_TRUE(transfer.Exchange(true));
}

// A host controller's gearing is reduced and written parameter by parameter; it reads nothing.
TEST_F(GearingTransferTest, HostControllerGearing)
{
    digital::HostControllerTransfer transfer{drive, &host};
    Follow(0, 0, {SourceKind::Network, 0}, 4000, 1000);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(kAux, 0), 4);
    EXPECT_EQ(OnDrive<short>(kAux, 1), 1);
    EXPECT_EQ(Command(0, 0).GetGearing()->GetNumerator(), 4);

    // Counts beyond the signed 16-bit output are held at its end, in both copies.
    Follow(0, 0, {SourceKind::Network, 0}, 1, 40000);
    EXPECT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(OnDrive<short>(kAux, 1), 32767);
    EXPECT_EQ(Command(0, 0).GetGearing()->GetDenominator(), 32767);
    EXPECT_EQ(Command(1, 0).GetGearing()->GetDenominator(), 32767);

    Command(0, 0).SetFeatureBit(1, true);
    SetOnDrive<unsigned short>(kAux, 0, 5);
    Upload();
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(Command(0, 0).GetGearing()->GetNumerator(), 5);
    const std::size_t before = host.SentBlocks();
    host.logger.SetVerbose(true);
    EXPECT_FALSE(transfer.Exchange(true));
    EXPECT_EQ(host.SentBlocks(), before);
}

// Step and direction: one output count per input step, the whole ratio in the gain of the
// velocity triple, in radians per count per 100 microseconds of a 1000-line quadrature encoder;
// the drive's command input switches to the counter module.
TEST_F(GearingTransferTest, StepAndDirectionMovesTheRatioIntoTheGain)
{
    auto& signals = Model(0).GetDigital().GetSignalSet();
    signals.AddSignal(std::make_unique<model::digital::EncoderInput>(0));
    signals.AddSignal(std::make_unique<model::digital::StepAndDirInput>());
    Model(1).GetDigital().GetSignalSet() = signals;
    auto encoder = model::CreateDevice(model::DeviceType::Feedback, 1, 0, &signals, nullptr);
    static_cast<model::Device_Feedback&>(*encoder).SetResolution(1000.0);
    Model(0).GetElectrical().GetDeviceSet().AddDevice(std::move(encoder), model::DriveModel::kDriveLevel);
    Model(0).GetControl().driveConfiguration.SetControlSource(4, {SourceKind::Encoder, 0});
    for (int copy : {0, 1}) {
        Command(copy, 0).SetMode(model::OperatingMode::Velocity);
        Command(copy, 0).SetSource(0, {SourceKind::StepAndDirection, 0});
    }
    Model(1).GetElectrical().GetDeviceSet().AddDevice(
        model::CreateDevice(model::DeviceType::StepAndDirection, 0, 0, &Model(1).GetDigital().GetSignalSet(), nullptr),
        0);
    const auto gearing = digital::MakeCountGearing(5.0, 2.0);
    Command(1, 0).SetGearing(gearing.get());

    digital::StepAndDirSourceTransfer transfer{drive, &host};
    EXPECT_DOUBLE_EQ(transfer.ModeScale(model::OperatingMode::Velocity), 2.0 * std::numbers::pi / 4000.0 / 1e-4);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kCounter, 7), 5);
    EXPECT_EQ(OnDrive<short>(kCounter, 8), 1);
    const double gain = 2.0 * (4000.0 / (2.0 * std::numbers::pi)) * 0.0001;
    EXPECT_NEAR(OnDrive<double>(kCounter, 9), gain, 1.0 / 65536.0);
    EXPECT_EQ(OnDrive<unsigned short>(kCounter, 0) & 0xF, 1);
    ASSERT_NE(Command(0, 0).GetGearing(), nullptr);
    EXPECT_EQ(Command(0, 0).GetGearing()->GetNumerator(), 5.0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
