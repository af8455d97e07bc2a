#include "config/units/UnitCatalogue.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/SignalSet.h"
#include "model/electrical/Electrical.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace jov::motion::drive::model {
namespace {

using electrical::MotorDynamics;
namespace MotorType = electrical::MotorType;

TEST(ElectricalPartTest, DefaultsAndLoopRates)
{
    const Electrical part;
    EXPECT_EQ(part.GetCommutation(), nullptr);
    for (int list = 0; list < DeviceSet::kListCount; ++list) {
        EXPECT_TRUE(part.GetDeviceSet().GetList(list).empty());
    }
    EXPECT_EQ(part.GetMotor().GetMotorType(), MotorType::Brushless);
    EXPECT_EQ(part.GetMotor().GetDynamics().GetKind(), MotorDynamics::kMagnet);
    EXPECT_EQ(part.GetMotor().poles, 2.0);
    EXPECT_EQ(part.GetServoTiming().GetCurrentLoopRate(), 20000.0);
    EXPECT_EQ(part.GetServoTiming().GetVelocityLoopRate(), 10000.0);
    EXPECT_EQ(part.GetServoTiming().GetPositionLoopRate(), 10000.0);

    ServoTiming timing;
    timing.SetServoPeriod(3e-05);
    EXPECT_EQ(timing.GetCurrentLoopRate(), 33333.0);
    EXPECT_EQ(timing.GetVelocityLoopRate(), 16666.0);
}

TEST(ElectricalPartTest, ServoTimingTolerance)
{
    struct Case {
        double difference;
        bool equal;
    };
    for (const Case& c : {Case{2e-9, false}, Case{-2e-9, false}, Case{5e-10, true}}) {
        ServoTiming a;
        ServoTiming b;
        b.SetServoPeriod(a.GetServoPeriod() + c.difference);
        EXPECT_EQ(a == b, c.equal) << c.difference;
    }
    ServoTiming a;
    ServoTiming b;
    b.SetPwmConfig(3);  // the frequency selection is not compared
    EXPECT_TRUE(a == b);
}

TEST(ElectricalPartTest, MotorTypeSwitchesDynamics)
{
    electrical::Motor motor;
    const MotorDynamics* magnet = &motor.GetDynamics();
    motor.SetMotorType(MotorType::Brushless);
    EXPECT_EQ(&motor.GetDynamics(), magnet);  // the same kind: the same object

    motor.SetMotorType(MotorType::Stepper);
    EXPECT_EQ(motor.GetDynamics().GetKind(), MotorDynamics::kStepper);
    EXPECT_EQ(motor.poles, 50.0);
    motor.SetMotorType(MotorType::ACInduction);
    EXPECT_EQ(motor.GetDynamics().GetKind(), MotorDynamics::kInduction);
    EXPECT_EQ(motor.poles, 50.0);
    motor.SetMotorType(MotorType::Brushless);
    EXPECT_EQ(motor.GetDynamics().GetKind(), MotorDynamics::kMagnet);
    EXPECT_EQ(motor.poles, 2.0);

    try {
        motor.SetMotorType(MotorType::LinearBrushless);
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Unknown motor type: 3");
    }
    EXPECT_EQ(motor.GetMotorType(), MotorType::Brushless);  // a refused type changes nothing
}

TEST(ElectricalPartTest, MotorCopyAndEquality)
{
    electrical::Motor source;
    source.SetMotorType(MotorType::ACInduction);
    source.manufacturer = "Acme";
    static_cast<electrical::MotorInductionDynamics&>(source.GetDynamics()).power = 1500.0;

    electrical::Motor copy;
    EXPECT_FALSE(copy == source);
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_TRUE(copy.GetDynamics().EqualsDynamics(source.GetDynamics()));
    EXPECT_EQ(copy.GetDynamics().motor, &copy);  // never a reference to the source motor

    copy.GetDynamics().electricalValue1 += 0.0005;  // within 0.001
    EXPECT_TRUE(copy == source);
    static_cast<electrical::MotorInductionDynamics&>(copy.GetDynamics()).power = 1501.0;
    EXPECT_TRUE(copy == source);  // derived fields are the dynamics' own comparison
    EXPECT_FALSE(copy.GetDynamics().EqualsDynamics(source.GetDynamics()));
}

TEST(ElectricalPartTest, PowerBoardRules)
{
    electrical::PowerBoard board;
    EXPECT_FALSE(board.SetPeakHoldTime(65.0));
    EXPECT_TRUE(board.SetPeakHoldTime(65.5));
    EXPECT_EQ(board.GetPeakHoldTime(), 65.5);
    EXPECT_FALSE(board.SetFoldbackTime(std::numeric_limits<double>::infinity()));

    EXPECT_TRUE(board.AddSegment(2, 5e-5, 1.0, 2.0));
    EXPECT_FALSE(board.AddSegment(2, 1e-4, 3.0, 4.0));
    EXPECT_EQ(board.GetSegments().at(2).ratingA, 1.0);

    board.SetDefaultPwmPeriod(5e-5);
    EXPECT_DOUBLE_EQ(board.GetDefaultPwmFrequency(), 20000.0);

    board.SetShuntType(electrical::ShuntType::Internal);
    board.GetInternalShunt()->resistance = 10.0;
    board.SetShuntType(electrical::ShuntType::Both);
    EXPECT_EQ(board.GetInternalShunt()->resistance, 10.0);
    ASSERT_NE(board.GetExternalShunt(), nullptr);
    EXPECT_EQ(board.GetExternalShunt()->resistance, 0.0);
    board.SetShuntType(electrical::ShuntType::None);
    EXPECT_EQ(board.GetInternalShunt(), nullptr);
    EXPECT_EQ(board.GetExternalShunt(), nullptr);

    electrical::PowerBoard a;
    electrical::PowerBoard b;
    EXPECT_TRUE(a == b);
    b.SetShuntType(electrical::ShuntType::External);
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_TRUE(a == b);
    a.currentSenseMode = 1;  // not compared
    EXPECT_TRUE(a == b);
}

TEST(ElectricalPartTest, FeedbackDeviceReplacesItsEncoderSource)
{
    config::UnitCatalogue::Register();
    SignalSet signals;
    signals.AddSignal(std::make_unique<digital::EncoderInput>(0));
    signals.AddSignal(std::make_unique<digital::EncoderInput>(1));

    Electrical part;
    DeviceSet& devices = part.GetDeviceSet();
    devices.AddDevice(CreateDevice(DeviceType::EncoderGeneric, 0, 0, &signals, nullptr), DeviceSet::kConfiguration0);
    devices.AddDevice(CreateDevice(DeviceType::EncoderGeneric, 0, 1, &signals, nullptr), DeviceSet::kConfiguration0);

    const auto feedback = CreateDevice(DeviceType::Feedback, Device_Feedback::kIncremental, 1, &signals, nullptr);
    part.SetFeedbackDevice(*feedback);
    ASSERT_EQ(devices.GetList(DeviceSet::kConfiguration0).size(), 1u);
    EXPECT_EQ(devices.GetList(DeviceSet::kConfiguration0).front()->GetPrimarySignal()->GetNumber(), 0);
    ASSERT_EQ(devices.GetList(DeviceSet::kDriveLevel).size(), 1u);
    EXPECT_NE(devices.GetList(DeviceSet::kDriveLevel).front().get(), feedback.get());
}

TEST(ElectricalPartTest, AssignCopiesCommutationButEqualityIgnoresIt)
{
    Electrical source;
    const auto trapezoidal = electrical::CreateCommutation(electrical::CommutationType::Trapezoidal);
    source.SetCommutation(trapezoidal.get());
    source.GetServoTiming().SetServoPeriod(1e-4);

    Electrical copy;
    copy.Assign(source);
    ASSERT_NE(copy.GetCommutation(), nullptr);
    EXPECT_NE(copy.GetCommutation(), source.GetCommutation());
    EXPECT_EQ(copy.GetCommutation()->GetType(), electrical::CommutationType::Trapezoidal);
    EXPECT_TRUE(copy.Equals(source));
    copy.SetCommutation(nullptr);
    EXPECT_TRUE(copy.Equals(source));
}

}  // namespace
}  // namespace jov::motion::drive::model
