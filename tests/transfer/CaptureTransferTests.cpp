#include "transfer/CatalogueTransferHost.h"
#include "config/cache/ObjectIds.h"
#include "transfer/ISignalUnits.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/digital/CaptureTransfer.h"
#include "transfer/status/SignalTable.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using status::SignalTable;
using testing::CatalogueTransferHost;

using config::kCaptureConfig;

class CaptureTransferTest : public ::testing::TestWithParam<int> {
protected:
    CaptureTransferTest()
    {
        auto& signals = Model(0).GetDigital().GetSignalSet();
        for (int n = 0; n < 3; ++n)
            signals.AddSignal(std::make_unique<model::digital::CaptureInput>(n));
        Model(1).GetDigital().GetSignalSet() = signals;
        for (int copy : {0, 1})
            Model(copy).GetControl().driveConfiguration.activateOption(1, 1);
        if (GetParam() <= 16) {
            EXPECT_TRUE(host.CreateRequester(drive)->TransferObject(kCaptureConfig, true, true));
        }
    }
    ~CaptureTransferTest() override { model::ReleaseAllDriveModels(); }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::Device_HighSpeedCapture* Unit(int copy, int n)
    {
        return dynamic_cast<model::Device_HighSpeedCapture*>(
            Model(copy).GetElectrical().GetDeviceSet().FindDeviceByType(n));
    }
    unsigned short Cached(int parameter)
    {
        unsigned short value = 0;
        EXPECT_TRUE(host.editor.getValue<unsigned short>(kCaptureConfig, parameter, value));
        return value;
    }

    CatalogueTransferHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5470);
    digital::CaptureTransfer transfer{drive, &host};
    const SignalTable table = SignalTable::ForProtocol(GetParam());
};

// Up to protocol-version index 16 a unit's four parameters are read and written; from 17 on the
// device is made but stays unfilled, and nothing is written.
TEST_P(CaptureTransferTest, UnitParametersFollowTheVersion)
{
    const bool configured = GetParam() <= 16;
    const int signal = 9;
    if (configured) {
        ASSERT_TRUE(host.editor.setValue<unsigned short>(kCaptureConfig, 4, 2));
        ASSERT_TRUE(host.editor.setValue<unsigned short>(kCaptureConfig, 5, 1));
        ASSERT_TRUE(host.editor.setValue<unsigned short>(
            kCaptureConfig, 6, static_cast<unsigned short>(table[signal][SignalTable::LowCode])));
    }
    transfer.FromCache(0);
    transfer.Sync();
    ASSERT_NE(Unit(0, 1), nullptr);
    EXPECT_EQ(Unit(0, 1)->GetEdgeConfiguration(), configured ? 2 : 0);
    EXPECT_EQ(Unit(0, 1)->GetTrigger(), configured ? 1 : 0);
    EXPECT_EQ(Unit(0, 1)->GetSource(), configured ? table.FindSignalId(table[signal][SignalTable::LowCode]) : -1);

    ASSERT_NE(Unit(1, 1), nullptr);
    Unit(1, 1)->SetEdgeConfiguration(3);
    Unit(1, 1)->SetSource(model::Device_HighSpeedCapture::kNoSource);
    host.logger.SetVerbose(true);
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(host.SentBlocks() != 0, configured);
    if (configured) {
        EXPECT_EQ(Cached(4), 3);
        // A unit without a signal names the table's first entry.
        EXPECT_EQ(Cached(6), table[0][SignalTable::LowCode]);
        EXPECT_EQ(Cached(7), table[0][SignalTable::HighCode]);
    }
}

// Units of a signal that show which signal converted the value.
class SignalNumberUnits : public ISignalUnits {
public:
    double ConvertToUserUnits(int signalId, double raw) override { return 0.5 * raw + 1000.0 * signalId; }
    double GetExtraFactor(int) override { return 1.0; }
};

// Exchange shows the value the drive captured last, raw and in the captured signal's units, and
// asks for the next one without waiting; a unit that captures no signal is left alone.
TEST_P(CaptureTransferTest, CapturedValueInSignalUnits)
{
    transfer.FromCache(0);
    transfer.Sync();
    ASSERT_NE(Unit(1, 1), nullptr);
    Unit(1, 1)->SetSource(9);
    ASSERT_TRUE(host.editor.setValue<int>(79, 1, -1234));
    ASSERT_TRUE(host.editor.setValue<int>(79, 0, 77));
    SignalNumberUnits units;
    transfer.SetSignalUnits(&units);
    EXPECT_TRUE(transfer.Exchange(false));
    EXPECT_EQ(Unit(1, 1)->GetCapturedValue(), -1234);
    EXPECT_DOUBLE_EQ(Unit(1, 1)->GetConvertedValue(), -617.0 + 9000.0);

    // Without the signals group the value shows as counted.
    transfer.SetSignalUnits(nullptr);
    ASSERT_TRUE(host.editor.setValue<int>(79, 1, 40));
    EXPECT_TRUE(transfer.Exchange(false));
    EXPECT_DOUBLE_EQ(Unit(1, 1)->GetConvertedValue(), 40.0);
}

INSTANTIATE_TEST_SUITE_P(Versions, CaptureTransferTest, ::testing::Values(16, 17));

// Drives that keep the capture configuration in object 78.
using CaptureConfigurationTest = CaptureTransferTest;

// A low code that no signal has selects the first entry.
TEST_P(CaptureConfigurationTest, UnknownCodeSelectsTheFirstEntry)
{
    std::span<std::uint16_t> words;
    ASSERT_TRUE(host.cache.locateValue(kCaptureConfig, 6, words));
    words[0] = 0x7FFF;
    transfer.FromCache(0);
    ASSERT_NE(Unit(0, 1), nullptr);
    EXPECT_EQ(Unit(0, 1)->GetSource(), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, CaptureConfigurationTest, ::testing::Values(1, 16));

}  // namespace
}  // namespace jov::motion::drive::transfer
