#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace jov::motion::drive::model {
namespace {

namespace SignalKind = digital::SignalKind;
using control::ControlSource;
namespace SourceKind = control::SourceKind;

class DriveModelTest : public testing::Test {
protected:
    void SetUp() override { config::UnitCatalogue::Register(); }
    void TearDown() override
    {
        ReleaseDriveModels(&driveA_);
        ReleaseDriveModels(&driveB_);
    }

    // A reference model as the transfers leave it: signals, devices, settings in every part.
    static void Fill(DriveModel& model)
    {
        SignalSet& signals = model.GetDigital().GetSignalSet();
        signals.SetSignalCount(SignalSet::AnalogInputs, 2);
        signals.SetSignalCount(SignalSet::DigitalInputs, 4);
        signals.AddSignal(std::make_unique<digital::EncoderInput>(0));
        signals.AddSignal(std::make_unique<digital::CommutationInput>(0));
        model.GetDigital().GetFunctionality().SetFirmwareVersion("FW 3.8.5.2");

        DeviceSet& devices = model.GetElectrical().GetDeviceSet();
        devices.AddDevice(CreateDevice(DeviceType::AnalogSensor, 0, 1, &signals, nullptr), 0);
        devices.AddDevice(CreateDevice(DeviceType::Feedback, 1, 0, &signals, nullptr), DeviceSet::kDriveLevel);
        devices.AddDevice(CreateDevice(DeviceType::CommutationSensor, 0, 0, &signals, nullptr), DeviceSet::kDriveLevel);
        const auto commutation = electrical::CreateCommutation(electrical::CommutationType::IncrementalSinusoidal);
        model.GetElectrical().SetCommutation(commutation.get());
        model.GetElectrical().GetMotor().SetMotorType(electrical::MotorType::Stepper);

        model.GetControl().driveConfiguration.GetConfiguration(0).SetMode(OperatingMode::PositionOverVelocity);
        model.GetControl().driveConfiguration.GetConfiguration(0).SetLimiterType(LimiterType::SCurve);
        model.GetControl().gainSet0.positionGain1 = 12.0;
        model.GetMotion().homing.SetMethod(17);
        model.GetProtocol().network.SetType(NetworkType::CANOpen);
        model.GetProtocol().processData.SetNetworkType(NetworkType::CANOpen);
        model.GetProtocol().processData.GetPdo(1, 2)->GetMappedObjects().push_back(0x6064);
        model.GetStatus().signalTable[12].SetSizeCode(2);
        model.GetStatus().trace.AddSignal(model.GetStatus().signalTable[12]);
        const auto square = status::CreateWaveform(status::Waveform::kSquare);
        model.GetStatus().SetWaveform(square.get());
        model.GetApplication().userParameters.driveName = "Axis 1";
        model.GetApplication().workingUnits.CreateWorkingUnits(0).RebuildUnits(1, 0, nullptr);
        model.GetApplication().workingUnits.GetWorkingUnits()->RebuildUnits(1, 1, nullptr);
    }

    int driveA_ = 0;
    int driveB_ = 0;
};

TEST_F(DriveModelTest, RegistryHandsOutOneModelPerSlot)
{
    const std::shared_ptr<DriveModel> reference = GetDriveModel(&driveA_, kReferenceModel);
    EXPECT_EQ(GetDriveModel(&driveA_, kReferenceModel), reference);
    const std::shared_ptr<DriveModel> working = GetDriveModel(&driveA_, kWorkingModel);
    EXPECT_NE(working, reference);
    const std::shared_ptr<DriveModel> other = GetDriveModel(&driveB_, kReferenceModel);
    EXPECT_THROW(GetDriveModel(&driveA_, 2), std::invalid_argument);

    reference->GetApplication().userParameters.driveName = "changed";
    ReleaseDriveModels(&driveA_);
    EXPECT_EQ(GetDriveModel(&driveB_, kReferenceModel), other);
    const std::shared_ptr<DriveModel> fresh = GetDriveModel(&driveA_, kReferenceModel);
    EXPECT_NE(fresh, reference);
    EXPECT_EQ(fresh->GetApplication().userParameters.driveName, "");
    EXPECT_EQ(reference->GetApplication().userParameters.driveName, "changed");  // still valid for its holder
}

TEST_F(DriveModelTest, CopyingWorkingOverReferenceAndBackIsExact)
{
    const std::shared_ptr<DriveModel> reference = GetDriveModel(&driveA_, kReferenceModel);
    const std::shared_ptr<DriveModel> working = GetDriveModel(&driveA_, kWorkingModel);
    Fill(*reference);
    EXPECT_FALSE(*working == *reference);

    *working = *reference;
    EXPECT_TRUE(*working == *reference);
    // The working copy's signals are the reference copy's own objects.
    EXPECT_EQ(working->GetDigital().GetSignalSet().FindSignal(SignalKind::EncoderInput, 0),
              reference->GetDigital().GetSignalSet().FindSignal(SignalKind::EncoderInput, 0));
    EXPECT_NE(working->GetElectrical().GetDeviceSet().GetList(2).front().get(),
              reference->GetElectrical().GetDeviceSet().GetList(2).front().get());

    working->GetControl().gainSet0.positionGain1 = 13.0;
    working->GetStatus().SetWaveform(nullptr);
    EXPECT_FALSE(*working == *reference);
    *reference = *working;
    EXPECT_TRUE(*reference == *working);
    EXPECT_EQ(reference->GetStatus().GetWaveform(), nullptr);

    // A standalone backup restores the working copy exactly.
    DriveModel backup;
    backup = *working;
    working->GetMotion().homing.SetMethod(35);
    *working = backup;
    EXPECT_TRUE(*working == backup);

    // Releasing the drive leaves a holder of one copy with valid devices and signals.
    ReleaseDriveModels(&driveA_);
    const std::shared_ptr<DriveModel> survivor = working;
    EXPECT_EQ(survivor->GetElectrical().GetDeviceSet().GetList(2).front()->GetPrimarySignal()->GetKind(),
              SignalKind::EncoderInput);
}

TEST_F(DriveModelTest, SourceLookups)
{
    DriveModel model;
    Fill(model);
    DriveConfiguration& configuration = model.GetControl().driveConfiguration;
    configuration.GetConfiguration(0).SetSource(0, {SourceKind::AnalogInput, 1});
    Device* sensor = model.GetDevice(0, 0);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetType(), DeviceType::AnalogSensor);
    EXPECT_EQ(model.GetSourceScale(0, 0), 1.0);  // no calibration
    EXPECT_EQ(model.GetSourceKind(0), control::SourceQuantityCode::Position);
    EXPECT_THROW(model.GetSourceKind(2), std::runtime_error);

    // Position feedback through an interface input gets the model's own calibration A, once.
    configuration.SetControlSource(3, {SourceKind::InterfaceInput, 0});
    electrical::Calibration_Linear* calibration = model.GetFeedbackCalibration(0);
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(model.GetFeedbackCalibration(0), calibration);
    configuration.GetConfiguration(1).SetMode(OperatingMode::Velocity);
    configuration.SetControlSource(4, {SourceKind::InterfaceInput, 0});
    EXPECT_NE(model.GetFeedbackCalibration(1), calibration);

    DriveModel copy;
    copy = model;
    EXPECT_NE(copy.GetFeedbackCalibration(0), calibration);  // not copied

    // Velocity feedback through encoder 0 uses the encoder's velocity sensor.
    configuration.SetControlSource(4, {SourceKind::Encoder, 0});
    auto& encoder = static_cast<Device_Feedback&>(*model.GetDevice(4, DriveModel::kDriveLevel));
    encoder.SetUnitId(config::UnitIds::Revolution);
    encoder.SetResolution(1000.0);
    EXPECT_EQ(model.GetFeedbackCalibration(1), encoder.GetSensor(1)->GetCalibration());
    EXPECT_NEAR(model.GetSourceScale(4, DriveModel::kDriveLevel), 2.0 * 3.141592653589793 / 4000.0, 1e-15);
}

TEST_F(DriveModelTest, SignalOperations)
{
    DriveModel model;
    Fill(model);
    std::vector<const digital::ControlSignal*> conflicts;
    EXPECT_FALSE(model.IsSignalFree(SignalKind::DigitalInput, 9, conflicts));
    EXPECT_TRUE(model.IsSignalFree(SignalKind::DigitalInput, 1, conflicts));
    EXPECT_FALSE(model.IsSignalFree(SignalKind::AnalogInput, 1, conflicts));
    ASSERT_EQ(conflicts.size(), 1u);

    auto input = CreateDevice(DeviceType::DigitalInput, 0, 1, nullptr, nullptr);
    model.AttachSignal(*input, SignalKind::DigitalInput, 1, true);
    EXPECT_NE(input->FindCandidate(SignalKind::DigitalInput, 1), nullptr);
    auto generator = CreateDevice(DeviceType::AnalogGenerator, 0, 0, nullptr, nullptr);
    model.AttachSignal(*generator, SignalKind::AnalogInput, 1, false);
    EXPECT_TRUE(model.HasSignalConflict(*generator));

    Device_AnalogFeedback& tach = CreateAnalogFeedbackDevice(model, AnalogFeedbackType::Tachometer, 0, nullptr);
    EXPECT_EQ(FindDeviceEntry(model, AnalogFeedbackType::Tachometer, 0), &tach);
    RemoveAnalogFeedbackDevice(model, &tach);
    EXPECT_EQ(FindDeviceEntry(model, AnalogFeedbackType::Tachometer, 0), nullptr);
}

}  // namespace
}  // namespace jov::motion::drive::model
