#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/status/Waveform.h"
#include "transfer/status/WaveformTransfer.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::drive::transfer::status {
namespace {

using model::status::Waveform;
using testing::CatalogueTransferHost;

class WaveformTransferTest : public ::testing::Test {
protected:
    ~WaveformTransferTest() override { model::ReleaseAllDriveModels(); }

    void Start(int protocolIndex)
    {
        model::ReleaseAllDriveModels();
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
        transfer = std::make_unique<WaveformTransfer>(drive, host.get());
        for (int copy : {0, 1})
            Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // A wave of the type and target in the working copy.
    Waveform& Edit(int type, int target)
    {
        const auto wave = model::status::CreateWaveform(type);
        wave->SetTarget(target);
        Model(1).GetStatus().SetWaveform(wave.get());
        return *Model(1).GetStatus().GetWaveform();
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x5184);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<WaveformTransfer> transfer;
};

// The velocity-loop rate is 10 kHz (servo period 50 us): a sine of 0.01 s has a shape scale of
// 0.01 x 10000 x 32.
TEST_F(WaveformTransferTest, ShapeScaleOfASineBelowIndex9)
{
    ASSERT_NO_FATAL_FAILURE(Start(8));
    Waveform& sine = Edit(Waveform::kSine, Waveform::kCurrent);
    sine.SetPeriod(0.01);
    transfer->SelectModel(1);
    EXPECT_DOUBLE_EQ(transfer->GetScale(46, 5), 3200.0);

    // A square wave has no shape values: both are written as 0.
    Waveform& square = Edit(Waveform::kSquare, Waveform::kCurrent);
    square.SetShapeParameter1(5.0);
    ASSERT_TRUE(host->editor.setValue<double>(46, 5, 0.5));
    ASSERT_TRUE(transfer->ToCache(false, true));
    double shape = 1.0;
    ASSERT_TRUE(host->editor.getValue<double>(46, 5, shape));
    EXPECT_DOUBLE_EQ(shape, 0.0);
    ASSERT_TRUE(host->editor.getValue<double>(46, 6, shape));
    EXPECT_DOUBLE_EQ(shape, 0.0);
    EXPECT_EQ(*host->failures, 0);
}

// From index 9 the amplitude is a whole number of raw units, rounded half away from zero.
TEST_F(WaveformTransferTest, AmplitudeRoundsHalfAwayFromZero)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    for (double rawAmplitude : {2.5, -2.5}) {
        Waveform& wave = Edit(Waveform::kSine, Waveform::kVelocity);
        transfer->SelectModel(1);
        wave.SetAmplitude(rawAmplitude * transfer->GetScale(46, 9));
        ASSERT_TRUE(transfer->ToCache(false, true));
        int amplitude = 0;
        ASSERT_TRUE(host->editor.getValue<int>(46, 9, amplitude));
        EXPECT_EQ(amplitude, rawAmplitude > 0 ? 3 : -3);
    }
    // Loading copy 0 from the cache makes a wave of the cached type.
    ASSERT_TRUE(transfer->FromCache(0));
    ASSERT_NE(Model(0).GetStatus().GetWaveform(), nullptr);
    EXPECT_EQ(Model(0).GetStatus().GetWaveform()->GetType(), Waveform::kSine);
    EXPECT_EQ(*host->failures, 0);
}

// Removing the wave switches the generator off and the copies agree, even when the drive does
// not answer.
TEST_F(WaveformTransferTest, RemovedWaveSwitchesTheGeneratorOff)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    Edit(Waveform::kSquare, Waveform::kCurrent);
    ASSERT_TRUE(transfer->ToCache(false, true));
    ASSERT_NE(Model(0).GetStatus().GetWaveform(), nullptr);

    host->worker->Stop();
    Model(1).GetStatus().SetWaveform(nullptr);
    EXPECT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(Model(0).GetStatus().GetWaveform(), nullptr);
    unsigned short type = 1;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(46, 7, type));
    EXPECT_EQ(type, 0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer::status
