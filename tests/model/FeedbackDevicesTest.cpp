#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/SignalSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace jov::motion::drive::model {
namespace {

namespace UnitIds = config::UnitIds;
using electrical::Calibration_Linear;

config::ProtocolVersionDescriptor ProtocolVersion(int index, int major = 2)
{
    config::ProtocolVersionDescriptor version;
    version.index = index;
    version.major = major;
    return version;
}

// Rotary, ST res 17, MT res 12, ST dw 17, MT dw 12, 131072 counts per revolution.
void MakeValid(Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    encoder.SetSingleTurnResolution(17);
    encoder.SetMultiTurnResolution(12);
    encoder.SetSingleTurnDataWidth(17);
    encoder.SetMultiTurnDataWidth(12);
    encoder.SetCountsPerUnit(131072);
}

class FeedbackDevicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        config::UnitCatalogue::Register();
        signals_.AddSignal(std::make_unique<digital::EncoderInput>(0));
        signals_.AddSignal(std::make_unique<digital::IndexInput>(0));
    }

    SignalSet signals_;
};

TEST_F(FeedbackDevicesTest, EncoderSensorsFromUnitAndResolution)
{
    auto device = CreateDevice(DeviceType::Feedback, Device_Feedback::kIncremental, 0, &signals_, nullptr);
    auto& encoder = dynamic_cast<Device_Feedback_Encoder&>(*device);
    EXPECT_EQ(encoder.GetSensor(0), nullptr);  // no unit yet

    encoder.SetUnitId(UnitIds::Revolution);
    encoder.SetResolution(1000.0);
    const auto* position = dynamic_cast<const Calibration_Linear*>(encoder.GetSensor(0)->GetCalibration());
    const auto* velocity = dynamic_cast<const Calibration_Linear*>(encoder.GetSensor(1)->GetCalibration());
    ASSERT_NE(position, nullptr);
    ASSERT_NE(velocity, nullptr);
    EXPECT_DOUBLE_EQ(position->GetGain(), 1.0 / 4000.0);
    EXPECT_DOUBLE_EQ(velocity->GetGain(), 1.0 / 4000.0);
    EXPECT_EQ(encoder.GetSensor(1)->GetUnitId(), config::QuantityIds::AngularVelocity);
    EXPECT_EQ(encoder.GetSensor(2), nullptr);

    encoder.SetResolution(500.0);  // the sensors keep their gain until they are rebuilt
    EXPECT_DOUBLE_EQ(static_cast<const Calibration_Linear*>(encoder.GetSensor(0)->GetCalibration())->GetGain(),
                     1.0 / 4000.0);
    encoder.DeleteSensors();
    EXPECT_DOUBLE_EQ(static_cast<const Calibration_Linear*>(encoder.GetSensor(0)->GetCalibration())->GetGain(),
                     1.0 / 2000.0);

    encoder.SetResolution(0.0);  // no counts: a zero gain, never an infinite one
    encoder.DeleteSensors();
    EXPECT_EQ(static_cast<const Calibration_Linear*>(encoder.GetSensor(0)->GetCalibration())->GetGain(), 0.0);
}

TEST_F(FeedbackDevicesTest, EncoderIndexAndCopies)
{
    signals_.SetSignalCount(SignalSet::DigitalInputs, 0);
    auto device = CreateDevice(DeviceType::Feedback, Device_Feedback::kIncremental, 0, &signals_, nullptr);
    auto& encoder = dynamic_cast<Device_Feedback_Encoder&>(*device);
    encoder.AddCandidateSignal(signals_.FindSharedSignal(digital::SignalKind::IndexInput, 0));
    encoder.SetUseIndex(1);
    encoder.RefreshSignals();
    EXPECT_TRUE(encoder.IsCandidateUsed(digital::SignalKind::IndexInput, 0));

    encoder.SetModel("XR-4000");
    const auto copy = encoder.Clone();
    EXPECT_EQ(static_cast<const Device_Feedback&>(*copy).GetModel(), "");
    EXPECT_TRUE(copy->Equals(&encoder));  // the model name is not compared
}

TEST_F(FeedbackDevicesTest, AbsoluteEncoderValidation)
{
    const MotorGeometry rotary{0, 4.0};
    struct Case {
        const char* what;
        void (*change)(Device_Feedback_DigitalAbsoluteEncoder&);
        int protocolIndex;
        std::string message;
    };
    const Case cases[] = {
        {"valid", [](Device_Feedback_DigitalAbsoluteEncoder&) {}, 10, ""},
        {"multi-turn width below resolution", [](auto& e) { e.SetMultiTurnDataWidth(11); }, 10,
         "Multi Turn Data Width cannot be less than Multi Turn Resolution of 12."},
        {"total resolution", [](auto& e) { e.SetMultiTurnResolution(15); }, 10,
         "Total Resolution cannot be less than 0 or greater than 31\n"},
        {"reserved bits", [](auto& e) { e.SetSingleTurnReservedBits(8); }, 10,
         "Single Turn Reserved Bits cannot be less than 0 or greater than 7\n"},
        {"counts per revolution not a number",
         [](auto& e) { e.SetResolution(std::numeric_limits<double>::quiet_NaN()); }, 10,
         "Counts Per Revolution cannot be less than 0 or greater than 2.14748e+09\n"},
        {"data width limit from index 20",
         [](auto& e) {
             e.SetSingleTurnDataWidth(40);
             e.SetSingleTurnReservedBits(3);
         },
         20, "Total Data Width cannot exceed 54"},
        {"data width limit before index 20",
         [](auto& e) {
             e.SetSingleTurnDataWidth(40);
             e.SetSingleTurnReservedBits(3);
         },
         19, ""},
        {"counts per cycle beyond the single-turn width", [](auto& e) { e.SetCountsPerUnit(4.0 * 131073.0 * 4); }, 10,
         "Counts per electrical cycle exceeds Single Turn Data Width."},
        {"negative counts", [](auto& e) { e.SetCountsPerUnit(-4.0); }, 10,
         "Counts per electrical cycle cannot be greater than 2147483647 or less than 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device_Feedback_DigitalAbsoluteEncoder_Biss encoder(ProtocolVersion(c.protocolIndex));
        MakeValid(encoder);
        c.change(encoder);
        std::string message = "untouched";
        EXPECT_EQ(encoder.Validate(rotary, message), c.message.empty());
        EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message);
    }

    Device_Feedback_DigitalAbsoluteEncoder_Tamagawa tamagawa(10);
    MakeValid(tamagawa);
    tamagawa.SetSingleTurnDataWidth(25);
    std::string message;
    EXPECT_FALSE(tamagawa.Validate(rotary, message));
    EXPECT_EQ(message, "Single Turn Data Width cannot be bigger than  24.");

    Device_Feedback_DigitalAbsoluteEncoder_SSI linear(ProtocolVersion(10));
    linear.SetSingleTurnResolution(10);
    linear.SetSingleTurnDataWidth(8);
    linear.SetCountsPerUnit(100);
    EXPECT_FALSE(linear.Validate({1, 2.0}, message));
    EXPECT_EQ(message, " Data Width cannot be less than Resolution of 10.");
}

TEST_F(FeedbackDevicesTest, UpdateResolutionAndNormalize)
{
    Device_Feedback_DigitalAbsoluteEncoder_Endat22 rotary(10);
    rotary.SetSingleTurnDataWidth(23);
    rotary.SetSingleTurnResolution(17);
    rotary.UpdateResolution({0, 2.0});
    EXPECT_EQ(rotary.GetResolution(), 1048576.0);
    EXPECT_EQ(rotary.GetCountsPerUnit(), 131072.0);

    Device_Feedback_DigitalAbsoluteEncoder_Endat22 invalid(10);
    invalid.SetSingleTurnResolution(18);
    invalid.SetSingleTurnDataWidth(17);
    invalid.SetResolution(5.0);
    invalid.UpdateResolution({0, 2.0});
    EXPECT_EQ(invalid.GetResolution(), 5.0);

    // 2^22 counts per pole pair are beyond 2^20: two bits move to the single-turn width.
    Device_Feedback_DigitalAbsoluteEncoder_Endat22 linear(10);
    linear.SetSingleTurnDataWidth(20);
    linear.SetSingleTurnResolution(20);
    linear.SetMultiTurnDataWidth(10);
    linear.SetMultiTurnResolution(4);
    linear.SetCountsPerUnit(std::ldexp(1.0, 23));
    linear.UpdateResolution({1, 2.0});
    EXPECT_EQ(linear.GetSingleTurnDataWidth(), 22);
    EXPECT_EQ(linear.GetMultiTurnDataWidth(), 8);
    EXPECT_EQ(linear.GetSingleTurnResolution(), 16);
    EXPECT_EQ(linear.GetMultiTurnResolution(), 8);
    EXPECT_EQ(linear.GetResolution(), std::ldexp(1.0, 21));

    Device_Feedback_DigitalAbsoluteEncoder_Endat22 normal(10);
    normal.SetSingleTurnDataWidth(18);
    normal.SetMultiTurnDataWidth(6);
    normal.SetSingleTurnResolution(18);
    normal.SetMultiTurnResolution(6);
    normal.NormalizeLinear({1, 2.0});
    EXPECT_EQ(normal.GetSingleTurnDataWidth(), 20);
    EXPECT_EQ(normal.GetMultiTurnDataWidth(), 4);
    EXPECT_EQ(normal.GetMultiTurnResolution(), 4);
    EXPECT_EQ(normal.GetSingleTurnResolution(), 20);
}

TEST_F(FeedbackDevicesTest, FactoriesAndAssignment)
{
    EXPECT_EQ(Device_Feedback_DigitalAbsoluteEncoder_Biss(ProtocolVersion(19, 2)).GetMaxPreTrigger(), 100);
    EXPECT_EQ(Device_Feedback_DigitalAbsoluteEncoder_Biss(ProtocolVersion(17, 2)).GetMaxPreTrigger(), 15);
    EXPECT_EQ(Device_Feedback_DigitalAbsoluteEncoder_Biss(ProtocolVersion(30, 3)).GetMaxPreTrigger(), 150);

    try {
        CreateDigitalAbsoluteEncoder(5, ProtocolVersion(10));
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Cannot create Digital Absolute Encoder instance for unknown interface type: 5");
    }
    try {
        CreateFeedbackDevice(0, 0, ProtocolVersion(10));
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Cannot create Feedback Device instance for unknown type: 0");
    }

    const auto biss =
        CreateFeedbackDevice(Device_Feedback::kDigitalAbsolute, FeedbackInterface::BissC, ProtocolVersion(10));
    auto ssi = CreateFeedbackDevice(Device_Feedback::kDigitalAbsolute, FeedbackInterface::SSI, ProtocolVersion(10));
    try {
        ssi->Assign(biss.get());
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Casted pointer is nullptr.");
    }

    Device_Feedback_DigitalAbsoluteEncoder_Biss source(ProtocolVersion(25));
    MakeValid(source);
    source.SetPreTrigger(9);
    Device_Feedback_DigitalAbsoluteEncoder_Biss target(ProtocolVersion(10));
    target.Assign(&source);
    EXPECT_TRUE(target.Equals(&source));
    EXPECT_EQ(target.GetProtocolIndex(), 25);
}

}  // namespace
}  // namespace jov::motion::drive::model
