#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/devices/AnalogFeedbackDevices.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/DeviceSet.h"
#include "model/devices/SimpleDevices.h"
#include "model/digital/SignalSet.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {
namespace {

using digital::ControlSignal;
namespace SignalKind = digital::SignalKind;
namespace QuantityIds = config::QuantityIds;

// A board with two analog inputs, four digital inputs, two digital outputs, two encoder inputs,
// the current sense, a PWM and a PWM-and-direction input and the thermistor.
class DevicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        config::UnitCatalogue::Register();
        signals_.SetSignalCount(SignalSet::AnalogInputs, 2);
        signals_.SetSignalCount(SignalSet::DigitalInputs, 4);
        signals_.SetSignalCount(SignalSet::DigitalOutputs, 2);
        signals_.AddSignal(std::make_unique<digital::EncoderInput>(0));
        signals_.AddSignal(std::make_unique<digital::EncoderInput>(1));
        signals_.AddSignal(std::make_unique<digital::CurrentSense>());
        signals_.AddSignal(std::make_unique<digital::PWMInput>());
        auto pwmDir = std::make_unique<digital::PWMDirInput>();
        pwmDir->SetElement(0, 0x1, 0, 0, 0, 0);
        pwmDir->SetElement(1, 0x2, 0, 0, 0, 0);
        signals_.AddSignal(std::move(pwmDir));
        signals_.AddSignal(std::make_unique<digital::ThermistorInput>());
    }

    std::unique_ptr<Device> Create(std::int32_t type, std::int32_t number, std::int32_t subtype = 0)
    {
        return CreateDevice(type, subtype, number, &signals_, nullptr);
    }

    SignalSet signals_;
};

TEST_F(DevicesTest, UnknownTypesAreRefused)
{
    for (const std::int32_t type : {0, 7, 10, 18}) {
        try {
            CreateDevice(type, 0, 0, &signals_, nullptr);
            ADD_FAILURE() << type;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create Device instance for unknown type: " + std::to_string(type));
        }
    }
    try {
        CreateDevice(DeviceType::AnalogFeedback, 104, 0, &signals_, nullptr);
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Cannot create Analog Feedback Device instance for unknown type: 104");
    }
    EXPECT_THROW(CreateDevice(DeviceType::Feedback, 3, 0, &signals_, nullptr), std::runtime_error);
}

TEST_F(DevicesTest, FactoryBindsSignals)
{
    const auto input = Create(DeviceType::DigitalInput, 2);
    EXPECT_EQ(input->GetPrimarySignal(), nullptr);
    ASSERT_EQ(input->GetCandidateSignals().size(), 1u);
    EXPECT_EQ(input->GetKeySignal(), signals_.FindSignal(SignalKind::DigitalInput, 2));

    const auto pwm = Create(DeviceType::PWMSensor, 5);
    EXPECT_EQ(pwm->GetPrimarySignal(), signals_.FindSignal(SignalKind::PWMInput, 0));
    EXPECT_EQ(pwm->FindCandidate(SignalKind::PWMDirInput, 0), signals_.FindSignal(SignalKind::PWMDirInput, 0));

    const auto unbound = Create(DeviceType::AnalogSensor, 9);  // no analog input 9
    EXPECT_EQ(unbound->GetKeySignal(), nullptr);
    const auto loose = CreateDevice(DeviceType::CurrentSensor, 0, 0, nullptr, nullptr);
    EXPECT_EQ(loose->GetKeySignal(), nullptr);

    const auto generic = Create(DeviceType::EncoderGeneric, 1);
    EXPECT_EQ(generic->GetType(), DeviceType::Generic);
    EXPECT_EQ(generic->GetPrimarySignal()->GetKind(), SignalKind::EncoderInput);
}

TEST_F(DevicesTest, AssignSignalMarksCandidatesOnly)
{
    auto input = Create(DeviceType::DigitalInput, 1);
    input->AssignSignal(SignalKind::DigitalInput, 3, true);  // not a candidate
    EXPECT_TRUE(input->GetUsedSignals().empty());
    input->AssignSignal(SignalKind::DigitalInput, 1, true);
    input->AssignSignal(SignalKind::DigitalInput, 1, true);
    EXPECT_EQ(input->GetUsedSignals().size(), 1u);
    input->AssignSignal(SignalKind::DigitalInput, 1, false);
    EXPECT_FALSE(input->IsCandidateUsed(SignalKind::DigitalInput, 1));
}

TEST_F(DevicesTest, DigitalInputIsUsedWhileItHasAFunction)
{
    auto device = Create(DeviceType::DigitalInput, 2);
    auto& input = static_cast<Device_PDIO&>(*device);
    input.GetFunctions(1).push_back(7);
    input.RefreshSignals();
    EXPECT_TRUE(input.IsCandidateUsed(SignalKind::DigitalInput, 2));
    input.GetFunctions(1).clear();
    input.RefreshSignals();
    EXPECT_FALSE(input.IsCandidateUsed(SignalKind::DigitalInput, 2));

    // A used input conflicts with another function on the same pin.
    input.GetFunctions(0).push_back(1);
    const ControlSignal& pin = *signals_.FindSignal(SignalKind::DigitalInput, 2);
    EXPECT_EQ(input.FindConflictingSignal(pin), &pin);
    EXPECT_EQ(input.FindConflictingSignal(*signals_.FindSignal(SignalKind::DigitalInput, 1)), nullptr);
}

TEST_F(DevicesTest, AssignChecksTheClass)
{
    Device_Thermistor thermistor;
    Device_Simple_PWMSensor pwm;
    try {
        pwm.Assign(&thermistor);
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Casted pointer is nullptr.");
    }
    EXPECT_THROW(pwm.Assign(nullptr), std::invalid_argument);
    EXPECT_FALSE(pwm.Equals(&thermistor));
    EXPECT_FALSE(pwm.Equals(nullptr));

    Device_Thermistor copy;
    thermistor.SetSensorType(0);
    copy.Assign(&thermistor);
    EXPECT_TRUE(copy.Equals(&thermistor));
}

TEST_F(DevicesTest, CloneOfSimpleDeviceTakesTheClassRawUnit)
{
    auto sensor = Create(DeviceType::CurrentSensor, 0);
    auto& current = static_cast<Device_Simple_CurrentSensor&>(*sensor);
    current.SetRawUnit(QuantityIds::Rate);
    const auto clone = current.Clone();
    EXPECT_EQ(clone->GetSensor(0)->GetRawUnitId(), QuantityIds::Count);
    EXPECT_FALSE(clone->Equals(&current));
    EXPECT_EQ(clone->GetPrimarySignal(), current.GetPrimarySignal());
}

TEST_F(DevicesTest, CommutationSensorHallDefaults)
{
    Device_Simple_CommutationSensor halls;
    EXPECT_EQ(halls.GetHallMask(), 126);
    EXPECT_DOUBLE_EQ(halls.GetHallAngle(2), 300.0 * std::numbers::pi / 180.0);
    const auto* calibration = dynamic_cast<const electrical::Calibration_Linear*>(halls.GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_DOUBLE_EQ(calibration->GetGain(), 1.0 / 12.0);
    halls.SetValue(12.0);
    EXPECT_DOUBLE_EQ(halls.GetScaledValue(), 1.0 * 2.0 * std::numbers::pi);  // 1 rev/s, in rad/s

    halls.SetPoles(4.0);
    EXPECT_DOUBLE_EQ(static_cast<const electrical::Calibration_Linear*>(halls.GetCalibration())->GetGain(), 1.0 / 24.0);
    halls.SetSpeedUnit(-1);
    EXPECT_EQ(halls.GetCalibration(), nullptr);

    Device_Simple_CommutationSensor a;
    Device_Simple_CommutationSensor b;
    b.SetHallAngle(1, a.GetHallAngle(1) + 1e-12);
    EXPECT_TRUE(a.Equals(&b));
    b.SetHallAngle(1, a.GetHallAngle(1) + 1e-3);
    EXPECT_FALSE(a.Equals(&b));
    const auto copy = b.Clone();
    EXPECT_TRUE(copy->Equals(&b));
}

TEST_F(DevicesTest, AnalogOutputCalibrationFollowsItsSource)
{
    Device_Simple_AnalogOutput output;
    output.SetCalibration({12, QuantityIds::AngularVelocity});
    ASSERT_NE(output.GetCalibration(), nullptr);
    EXPECT_EQ(output.GetUnitId(), QuantityIds::AngularVelocity);
    output.SetCalibration({13, -1});
    EXPECT_EQ(output.GetCalibration(), nullptr);
    EXPECT_EQ(output.GetUnitId(), -1);
    EXPECT_EQ(output.GetSource()->signalNumber, 13);
}

TEST_F(DevicesTest, PotentiometerCalibration)
{
    Device_AnalogFeedback_Pot_Rot pot;
    pot.SetCalibration(2.0, 0.5, 0.1, 4);
    EXPECT_EQ(pot.GetSensorCalibration(0)->GetGain(), 2.0);
    EXPECT_EQ(pot.GetSensorCalibration(0)->GetOffset(), 0.5);
    EXPECT_EQ(pot.GetSensorCalibration(0)->GetDeadband(), 0.1);
    EXPECT_EQ(pot.GetSensorCalibration(1)->GetGain(), 0.5);
    EXPECT_EQ(pot.GetSensorCalibration(2)->GetGain(), 0.5);
    EXPECT_EQ(pot.GetSensorCalibration(2)->GetOffset(), 0.0);

    pot.SetCalibration(3.0, 0.0, 0.0, 0);  // no divisor: sensors 1 and 2 keep their gains
    EXPECT_EQ(pot.GetSensorCalibration(0)->GetGain(), 3.0);
    EXPECT_EQ(pot.GetSensorCalibration(1)->GetGain(), 0.5);

    try {
        pot.GetSensorUnit(3);
        ADD_FAILURE();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
    Device_AnalogFeedback_Tach tach(10, 255);
    EXPECT_EQ(tach.GetSensor(5), nullptr);
    EXPECT_EQ(tach.GetSensorCount(), 2);
}

class DeviceSetTest : public DevicesTest {};

TEST_F(DeviceSetTest, AddingReplacesTheDeviceOfTheSameSignal)
{
    DeviceSet set;
    set.AddDevice(Create(DeviceType::AnalogSensor, 0), DeviceSet::kDriveLevel);
    Device* generator = set.AddDevice(Create(DeviceType::AnalogGenerator, 0), DeviceSet::kDriveLevel);
    set.AddDevice(Create(DeviceType::AnalogSensor, 1), DeviceSet::kDriveLevel);
    ASSERT_EQ(set.GetList(DeviceSet::kDriveLevel).size(), 2u);
    EXPECT_EQ(set.FindDeviceBySignal(signals_.FindSignal(SignalKind::AnalogInput, 0), DeviceSet::kDriveLevel),
              generator);
    EXPECT_EQ(set.FindDevice(DeviceType::AnalogSensor, 0, 1, DeviceSet::kDriveLevel)->GetType(),
              DeviceType::AnalogSensor);

    // Unbound devices are appended beside each other.
    set.AddDevice(CreateDevice(DeviceType::Generic, 0, 0, nullptr, nullptr), DeviceSet::kDriveLevel);
    set.AddDevice(CreateDevice(DeviceType::Generic, 0, 0, nullptr, nullptr), DeviceSet::kDriveLevel);
    EXPECT_EQ(set.GetList(DeviceSet::kDriveLevel).size(), 4u);

    set.RemoveDevice(signals_.FindSignal(SignalKind::AnalogInput, 0), DeviceSet::kDriveLevel);
    EXPECT_EQ(set.GetList(DeviceSet::kDriveLevel).size(), 3u);
    std::unique_ptr<Device> taken = set.TakeDevice(set.GetList(DeviceSet::kDriveLevel).front().get(), 2);
    EXPECT_NE(taken, nullptr);
    EXPECT_THROW(set.GetList(3), std::out_of_range);
}

TEST_F(DeviceSetTest, GetDeviceServesSources)
{
    DeviceSet set;
    set.AddDevice(Create(DeviceType::DigitalInput, 0), 0);
    set.AddDevice(Create(DeviceType::Thermistor, 0), 0);
    auto pwm = CreateDevice(DeviceType::PWMSensor, 0, 0, nullptr, nullptr);
    pwm->AddCandidateSignal(signals_.FindSharedSignal(SignalKind::PWMDirInput, 0));
    Device* pwmDevice = set.AddDevice(std::move(pwm), 0);
    Device* encoder = set.AddDevice(Create(DeviceType::EncoderGeneric, 1), 0);

    EXPECT_EQ(set.GetDevice({control::SourceKind::PWMAndDirection, 0}, 0), pwmDevice);
    EXPECT_EQ(set.GetDevice({control::SourceKind::Encoder, 1}, 0), encoder);
    EXPECT_EQ(set.GetDevice({control::SourceKind::Encoder, 0}, 0), nullptr);
    EXPECT_EQ(set.GetDevice({control::SourceKind::InterfaceInput, 0}, 0), nullptr);
    EXPECT_EQ(set.GetDevice({control::SourceKind::AnalogInput, 0}, 0), nullptr);  // sensorless devices never

    Device* thermistor = set.AddDevice(Create(DeviceType::Thermistor, 0), DeviceSet::kDriveLevel);
    EXPECT_EQ(set.FindDeviceByType(7), thermistor);
    EXPECT_EQ(set.FindDeviceByType(5), nullptr);

    set.RemoveDevicesForSource({control::SourceKind::Encoder, 1});
    EXPECT_EQ(set.GetDevice({control::SourceKind::Encoder, 1}, 0), nullptr);
}

TEST_F(DeviceSetTest, GetOrReplaceKeepsAnEqualKindOfDevice)
{
    DeviceSet set;
    Device* first = set.GetOrReplaceDevice(0, 1, control::SourceKind::AnalogInput,
                                           [&] { return Create(DeviceType::AnalogSensor, 1); });
    Device* again = set.GetOrReplaceDevice(0, 1, control::SourceKind::AnalogInput,
                                           [&] { return Create(DeviceType::AnalogSensor, 1); });
    EXPECT_EQ(first, again);
    Device* other = set.GetOrReplaceDevice(0, 1, control::SourceKind::AnalogInput,
                                           [&] { return Create(DeviceType::AnalogGenerator, 1); });
    EXPECT_NE(other, first);
    EXPECT_EQ(set.GetList(0).size(), 1u);
}

TEST_F(DeviceSetTest, CopyMakesTheSetsEqual)
{
    DeviceSet source;
    source.AddDevice(Create(DeviceType::AnalogSensor, 0), 0);
    source.AddDevice(Create(DeviceType::DigitalOutput, 1), 2);
    source.AddDevice(Create(DeviceType::Feedback, 0, 1), 2);

    DeviceSet copy;
    copy.AddDevice(Create(DeviceType::AnalogGenerator, 0), 0);  // another kind on the same input
    copy.AddDevice(Create(DeviceType::AnalogSensor, 1), 0);     // not in the source
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.GetList(2).front().get(), source.GetList(2).front().get());
    EXPECT_EQ(copy.GetList(0).size(), 1u);

    static_cast<Device_PDIO&>(*copy.GetList(2).front()).SetActiveLevel(0);
    EXPECT_FALSE(copy == source);

    // Devices without a key signal are carried over once, however often the set is copied.
    source.AddDevice(CreateDevice(DeviceType::Generic, 0, 0, nullptr, nullptr), 1);
    copy = source;
    copy = source;
    EXPECT_EQ(copy.GetList(1).size(), 1u);
    EXPECT_TRUE(copy == source);

    copy = DeviceSet();
    EXPECT_TRUE(copy.GetList(0).empty());
    EXPECT_TRUE(copy.GetList(1).empty());
    EXPECT_TRUE(copy.GetList(2).empty());
}

TEST_F(DeviceSetTest, ConflictsAcrossLists)
{
    DeviceSet set;
    auto input = Create(DeviceType::DigitalInput, 0);
    static_cast<Device_PDIO&>(*input).GetFunctions(0).push_back(3);
    set.AddDevice(std::move(input), 0);
    auto pwm = Create(DeviceType::PWMSensor, 0);
    pwm->AssignSignal(SignalKind::PWMDirInput, 0, true);
    const Device* pwmDevice = set.AddDevice(std::move(pwm), 2);

    std::vector<const ControlSignal*> conflicts;
    const ControlSignal& pin0 = *signals_.FindSignal(SignalKind::DigitalInput, 0);
    EXPECT_FALSE(set.CollectConflicts(nullptr, pin0, conflicts));
    ASSERT_EQ(conflicts.size(), 2u);  // the input itself and the PWM-and-direction input on its pin
    conflicts.clear();
    EXPECT_FALSE(set.CollectConflicts(pwmDevice, pin0, conflicts));
    EXPECT_EQ(conflicts.size(), 1u);
    conflicts.clear();
    EXPECT_TRUE(set.CollectConflicts(nullptr, *signals_.FindSignal(SignalKind::DigitalInput, 3), conflicts));
}

}  // namespace
}  // namespace jov::motion::drive::model
