#include "config/units/UnitCatalogue.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"
#include "model/digital/SignalSet.h"
#include "transfer/control/DriveSourceCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace jov::motion::drive::transfer::control {
namespace {

namespace kind = model::control::SourceKind;
using model::control::ControlSource;

struct SourceCodesTest : ::testing::Test {
    model::DriveModel model;
    DriveSourceCodes codes{model, nullptr};

    ControlSource Decode(int code, ControlSource source = {}, int hallNumber = 3)
    {
        codes.SourceFromCode(code, source, hallNumber);
        return source;
    }
};

// Every code that names one source decodes to it and encodes back to the same code.
TEST_F(SourceCodesTest, CodesRoundTrip)
{
    struct Case {
        int code;
        ControlSource source;
        int slot;
    };
    const Case cases[] = {
        {0, {kind::None, 0}, 3},
        {5, {kind::Encoder, 1}, 4},
        {9, {kind::Encoder, 1}, 6},
        {14, {kind::Encoder, 1}, 3},
        {14, {kind::Encoder, 1}, 0},
        {18, {kind::StepAndDirection, 0}, 0},
        {19, {kind::PVT, 0}, 0},
        {20, {kind::AnalogInput, 0}, 0},
        {23, {kind::AnalogInput, 3}, 0},
        {24, {kind::InterfaceInput, 0}, 0},
        {27, {kind::InterfaceInput, 3}, 0},
        {28, {kind::Network, 0}, 0},
        {16, {kind::PWMAndDirection, 0}, 0},
        {17, {kind::PWMAndDirection, 0}, 0},
    };
    for (const Case& c : cases) {
        const ControlSource decoded = Decode(c.code);
        EXPECT_EQ(decoded, c.source) << "code " << c.code;
        EXPECT_EQ(codes.CodeFromSource(decoded, c.slot), c.code) << "code " << c.code << " slot " << c.slot;
    }
}

// Several codes name one source: they decode alike and encode to the slot's own code.
TEST_F(SourceCodesTest, AliasesAndSideEffects)
{
    EXPECT_EQ(Decode(12), (ControlSource{kind::AnalogInput, 0}));
    EXPECT_EQ(Decode(13), (ControlSource{kind::AnalogInput, 0}));
    EXPECT_EQ(Decode(29, {}, 1), (ControlSource{kind::CommutationSensor, 1}));
    EXPECT_EQ(codes.CodeFromSource({kind::CommutationSensor, 0}, 4), 4);
    EXPECT_EQ(codes.CodeFromSource({kind::CommutationSensor, 1}, 4), 5);

    // Code 16 keeps the number it finds; 16 and 17 switch option 6.
    EXPECT_EQ(Decode(16, {kind::AnalogInput, 2}), (ControlSource{kind::PWMAndDirection, 2}));
    EXPECT_FALSE(model.GetControl().driveConfiguration.IsOptionActive(6));
    Decode(17);
    EXPECT_TRUE(model.GetControl().driveConfiguration.IsOptionActive(6));

    // Incremental and serial encoders are recorded on their port.
    Decode(9);
    EXPECT_EQ(model.GetDigital().GetFunctionality().GetFeedbackSubtype(1), 1);
    Decode(32);
    EXPECT_EQ(model.GetDigital().GetFunctionality().GetFeedbackSubtype(0), 2);

    // A code without meaning here is kept as it stands and gives itself back; a source without
    // code gives 255.
    EXPECT_EQ(Decode(99, {kind::StepAndDirection, 0}), (ControlSource{kind::UnknownCode, 99}));
    EXPECT_EQ(codes.CodeFromSource({kind::UnknownCode, 99}, 4), 99);
    EXPECT_EQ(codes.CodeFromSource({kind::CurrentSense, 0}, 0), DriveSourceCodes::kNoCode);
    EXPECT_EQ(codes.CodeFromSource({kind::Homing, 0}, 0), DriveSourceCodes::kNoCode);
    // The encoder on port 0 is coded by the device serving the slot; without one there is no code.
    EXPECT_EQ(codes.CodeFromSource({kind::Encoder, 0}, 3), 0);
    EXPECT_EQ(codes.CodeFromSource({kind::Encoder, 1}, 7), 0);
}

// The encoder on port 0 is coded by the kind of device serving the slot at drive level (an
// incremental one here).
TEST_F(SourceCodesTest, EncoderOnPortZeroIsCodedByItsDevice)
{
    config::UnitCatalogue::Register();
    model::SignalSet& signals = model.GetDigital().GetSignalSet();
    signals.AddSignal(std::make_unique<model::digital::EncoderInput>(0));
    auto& configuration = model.GetControl().driveConfiguration;
    const ControlSource encoder{kind::Encoder, 0};
    for (int slot : {3, 4, 6})
        configuration.SetControlSource(slot, encoder);
    model::DeviceSet& devices = model.GetElectrical().GetDeviceSet();

    devices.AddDevice(
        model::CreateDevice(model::DeviceType::Feedback, model::Device_Feedback::kIncremental, 0, &signals, nullptr),
        model::DeviceSet::kDriveLevel);
    const std::array<int, 3> slots{3, 4, 6};
    const std::array<int, 3> incremental{7, 4, 8};
    for (std::size_t n = 0; n < slots.size(); ++n)
        EXPECT_EQ(codes.CodeFromSource(encoder, slots[n]), incremental[n]);
    EXPECT_EQ(codes.CodeFromSource(encoder, 0), 0);
    // Decoding gives the encoder of port 0 back, whatever the code.
    for (int code : {7, 4, 8, 31, 33, 32})
        EXPECT_EQ(Decode(code), encoder) << code;
    config::UnitCatalogue::Unregister();
}

}  // namespace
}  // namespace jov::motion::drive::transfer::control
