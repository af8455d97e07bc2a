#include "transfer/CatalogueTransferHost.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "config/units/UnitIds.h"
#include "model/DriveModelRegistry.h"
#include "model/digital/ControlSignal.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/electrical/PowerBoardTransfer.h"

#include <gtest/gtest.h>

#include <string>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;
namespace md = model::digital;

using config::kControlBoardConfig;
using jov::motion::drive::config::kSignalConfig;

// A catalogue drive whose board and functionality table the test fills, read into the cache
// through the transfer as the connection would.
class BoardFixture : public ::testing::TestWithParam<int> {
protected:
    ~BoardFixture() override { model::ReleaseAllDriveModels(); }

    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.setValue<T>(objectId, parameterId, value);
        })) << objectId
            << "/" << parameterId;
    }
    // A group of the grouped functionality table: supported, consumed inputs and outputs.
    void SetGroup(int first, unsigned short inputs, unsigned short outputs = 0)
    {
        SetOnDrive<unsigned short>(kSignalConfig, first, 1);
        SetOnDrive<unsigned short>(kSignalConfig, first + 1, inputs);
        SetOnDrive<unsigned short>(kSignalConfig, first + 2, outputs);
    }
    void ReadFromDrive(ClassTransfer& transfer)
    {
        ASSERT_TRUE(host.opened);
        ASSERT_TRUE(transfer.Exchange(true));
        ASSERT_TRUE(transfer.TransferObject(kSignalConfig, kDirectionRead, true));
        EXPECT_EQ(*host.failures, 0);
    }

    CatalogueTransferHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5000);
};

class ControlBoardTransferTest : public BoardFixture {
protected:
    model::SignalSet& Signals(int copy) { return model::GetDriveModel(drive, copy)->GetDigital().GetSignalSet(); }
    const md::DigitalSignal* Digital(int kind, int number = 0)
    {
        return dynamic_cast<const md::DigitalSignal*>(Signals(0).FindSignal(kind, number));
    }

    digital::ControlBoardTransfer transfer{drive, &host};
};

// Identity texts, hardware identifiers, counts (0xFFFF as none), storage sizes and the signals
// the functionality table offers; the working copy differs until synchronised.
TEST_P(ControlBoardTransferTest, BuildsTheSignalSetFromTheBoard)
{
    SetOnDrive<unsigned short>(kControlBoardConfig, 0, 0x0141);
    SetOnDrive<std::string>(kControlBoardConfig, 1, "Board A");
    SetOnDrive<unsigned short>(kControlBoardConfig, 8, 0xFFFF);
    SetOnDrive<unsigned short>(kControlBoardConfig, 6, 4);
    SetOnDrive<unsigned int>(kControlBoardConfig, 19, 0xFFFFFFFFu);
    SetOnDrive<unsigned int>(kControlBoardConfig, 18, 1024);
    SetGroup(117, 0);    // capture unit
    SetGroup(120, 0x1);  // capture 1 on input 0
    SetGroup(129, 0x2);  // PWM input on input 1
    SetGroup(132, 0x4);  // its direction on input 2
    ReadFromDrive(transfer);

    EXPECT_TRUE(transfer.FromCache(0));
    const model::SignalSet& set = Signals(0);
    EXPECT_EQ(set.GetControlBoardHardwareId(), "5.1");
    EXPECT_EQ(set.GetBoardName(), "Board A");
    EXPECT_EQ(set.GetSignalCount(model::SignalSet::AnalogInputs), 0);
    EXPECT_EQ(set.GetSignalCount(model::SignalSet::DigitalInputs), 4);
    EXPECT_NE(set.FindSignal(md::SignalKind::DigitalInput, 3), nullptr);
    EXPECT_EQ(set.FindSignal(md::SignalKind::AnalogInput, 0), nullptr);
    EXPECT_EQ(set.GetStorageAreaSize(model::SignalSet::MotionEngineScripts), 0);
    EXPECT_EQ(set.GetStorageAreaSize(model::SignalSet::Files), 1024);

    const md::DigitalSignal* encoder = Digital(md::SignalKind::EncoderInput, 1);
    ASSERT_NE(encoder, nullptr);
    ASSERT_TRUE(encoder->IsElementUsed(0));
    EXPECT_EQ(encoder->GetElement(0).resourceConsumed, 255u);
    ASSERT_NE(Digital(md::SignalKind::CaptureInput, 0), nullptr);
    EXPECT_EQ(Digital(md::SignalKind::CaptureInput, 0)->GetElement(1).inputsConsumed, 0x1u);
    EXPECT_EQ(Digital(md::SignalKind::CaptureInput, 1), nullptr);  // its group is not supported
    EXPECT_NE(Digital(md::SignalKind::PWMInput), nullptr);
    ASSERT_NE(Digital(md::SignalKind::PWMDirInput), nullptr);
    EXPECT_EQ(Digital(md::SignalKind::PWMDirInput)->GetInputMask(), 0x6u);
    EXPECT_NE(set.FindSignal(md::SignalKind::StepAndDirInput, 0), nullptr);
    EXPECT_NE(set.FindSignal(md::SignalKind::CurrentSense, 0), nullptr);

    EXPECT_FALSE(Signals(0) == Signals(1));
    transfer.Sync();
    EXPECT_TRUE(Signals(0) == Signals(1));
}

// The current sensor of the drive level turns current-sense counts into amperes at the rated peak
// current; Sync gives the working copy copy 0's sensor when it has none or another.
TEST_P(ControlBoardTransferTest, AddsTheCurrentSensor)
{
    ReadFromDrive(transfer);
    model::GetDriveModel(drive, 0)->GetElectrical().GetPowerBoard().ratedPeakCurrent = 12.5;
    transfer.FromCache(0);
    const auto sensorOf = [&](int copy) {
        return model::GetDriveModel(drive, copy)
            ->GetElectrical()
            .GetDeviceSet()
            .GetDevice(model::control::ControlSource::CurrentSenseSource(), model::DeviceSet::kDriveLevel);
    };
    model::Device* device = sensorOf(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetType(), model::DeviceType::CurrentSensor);
    ASSERT_NE(device->GetPrimarySignal(), nullptr);
    EXPECT_EQ(device->GetPrimarySignal()->GetKind(), md::SignalKind::CurrentSense);
    model::electrical::Sensor* sensor = device->GetSensor(0);
    EXPECT_EQ(sensor->GetRawUnitId(), config::QuantityIds::Rate);
    EXPECT_EQ(sensor->GetUnitId(), config::QuantityIds::Current);
    const auto* calibration = dynamic_cast<const model::electrical::Calibration_Linear*>(sensor->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_DOUBLE_EQ(calibration->Apply(2.0, false), 25.0);
    EXPECT_EQ(model::GetDriveModel(drive, 0)->GetElectrical().GetDeviceSet().GetList(2).size(), 1u);

    EXPECT_EQ(sensorOf(1), nullptr);
    transfer.Sync();
    ASSERT_NE(sensorOf(1), nullptr);
    EXPECT_TRUE(sensorOf(1)->Equals(device));

    // A reload keeps one sensor, with the new rating; Sync follows it.
    model::GetDriveModel(drive, 0)->GetElectrical().GetPowerBoard().ratedPeakCurrent = 30.0;
    transfer.FromCache(0);
    EXPECT_EQ(model::GetDriveModel(drive, 0)->GetElectrical().GetDeviceSet().GetList(2).size(), 1u);
    transfer.Sync();
    const auto* followed =
        dynamic_cast<const model::electrical::Calibration_Linear*>(sensorOf(1)->GetSensor(0)->GetCalibration());
    ASSERT_NE(followed, nullptr);
    EXPECT_DOUBLE_EQ(followed->GetGain(), 30.0);
}

// The direction input needs exactly two inputs between its slots; without it the PWM input stays.
// Captures need the capture unit, whatever their own groups say.
TEST_P(ControlBoardTransferTest, DropsSignalsTheTableDoesNotFullyOffer)
{
    SetGroup(120, 0x1);
    struct Case {
        unsigned short pwmInputs, directionInputs;
    };
    for (const Case& c : {Case{0x2, 0x2}, Case{0x2, 0xC}}) {
        SetGroup(129, c.pwmInputs);
        SetGroup(132, c.directionInputs);
        auto* other = reinterpret_cast<DriveController*>(0x5000 + 0x10 * c.directionInputs);
        digital::ControlBoardTransfer fresh{other, &host};
        ReadFromDrive(fresh);
        fresh.FromCache(0);
        const model::SignalSet& set = model::GetDriveModel(other, 0)->GetDigital().GetSignalSet();
        const auto find = [&](int kind, int number = 0) { return set.FindSignal(kind, number); };
        EXPECT_NE(find(md::SignalKind::PWMInput), nullptr) << c.directionInputs;
        EXPECT_EQ(find(md::SignalKind::PWMDirInput), nullptr) << c.directionInputs;
        EXPECT_EQ(find(md::SignalKind::CaptureInput, 0), nullptr);
    }
}

// Read-only: a store is refused and leaves the cache as it was.
TEST_P(ControlBoardTransferTest, StoreIsRefused)
{
    std::string before;
    ASSERT_TRUE(host.editor.getValue<std::string>(kControlBoardConfig, 1, before));
    Signals(1).SetBoardName("edited");
    EXPECT_FALSE(transfer.ToCache(true, true));
    std::string after;
    ASSERT_TRUE(host.editor.getValue<std::string>(kControlBoardConfig, 1, after));
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, ControlBoardTransferTest, ::testing::Values(6, 42));

class FirmwareTransferTest : public BoardFixture {
protected:
    model::Functionality& Record(int copy)
    {
        return model::GetDriveModel(drive, copy)->GetDigital().GetFunctionality();
    }

    digital::ControlBoardFirmwareTransfer transfer{drive, &host};
};

// Texts come from the object of the version; the interface number is a 16-bit parameter before
// version 6 and the upper half of a 32-bit one from then on. Features follow the supported-
// algorithm word (velocity and position loops offered here).
TEST_P(FirmwareTransferTest, ReadsFirmwareTextsAndMissingFeatures)
{
    const bool oldObject = GetParam() < 6;
    EXPECT_EQ(transfer.FirmwareObject(), oldObject ? 44 : 135);
    if (oldObject) {
        SetOnDrive<unsigned short>(44, 9, 7);
    } else {
        SetOnDrive<unsigned int>(135, 8, 0x00070003u);
    }
    SetOnDrive<std::string>(transfer.FirmwareObject(), 1, "BL 1.2");
    SetOnDrive<unsigned int>(kSignalConfig, 192, 0x0000000Au);  // bits 1 and 3
    ReadFromDrive(transfer);

    EXPECT_TRUE(transfer.FromCache(0));
    const model::Functionality& record = Record(0);
    EXPECT_EQ(record.bootLoaderVersion, "BL 1.2");
    EXPECT_EQ(record.firmwareValue, 7);
    EXPECT_EQ(record.markerWord, 4);
    std::string firmwareText;
    ASSERT_TRUE(host.editor.getValue<std::string>(transfer.FirmwareObject(), 0, firmwareText));
    EXPECT_EQ(record.GetFirmwareVersion(), firmwareText);

    EXPECT_EQ(record.GetDisabledMask(), 0x3FFCu);
    transfer.Sync();
    EXPECT_TRUE(Record(0) == Record(1));
    EXPECT_FALSE(transfer.ToCache(false, true));
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, FirmwareTransferTest, ::testing::Values(5, 6, 42));

// The program's factory makes the board transfers and, through the set, what they depend on.
TEST(DriveTransferFactoryTest, TransferSetMakesTheBoardTransfers)
{
    CatalogueTransferHost host{42};
    const DriveTransferFactory factory;
    TransferSet::SetEnvironment(&host, &factory);
    auto* drive = reinterpret_cast<DriveController*>(0x5100);
    TransferSet* set = TransferSet::Get(drive);
    EXPECT_NE(dynamic_cast<digital::ControlBoardTransfer*>(set->GetTransfer(11)), nullptr);
    EXPECT_TRUE(set->HasTransfer(12));
    EXPECT_NE(dynamic_cast<electrical::PowerBoardTransfer*>(set->GetTransfer(38)), nullptr);
    EXPECT_EQ(set->GetTransfer(19), nullptr);  // no group has id 19
    TransferSet::Remove(nullptr);
    TransferSet::SetEnvironment(nullptr, nullptr);
    model::ReleaseAllDriveModels();
}

}  // namespace
}  // namespace jov::motion::drive::transfer
