/*
 * Checks the signal catalogue in both directions: ids become signal objects, names and scope
 * numbers, and names become ids again. A default SignalScaling is enough, because the made signals
 * are judged by class, id, name and a raw value of 0. The exception's code keeps two kinds of
 * refusal apart: 1 for an id that is refused as not supported, 2 for an id without a name or a raw
 * value out of range. Id 0 is neither and gives a null signal. The tests share no state, so their
 * order does not matter.
 */
#include "daq/DaqTestSupport.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/ManufacturedSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "daq/signals/WrapperSignals.h"

#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

namespace jov::motion::host::DataAcquisition {
namespace {

using testing::Thrown;

TEST(SignalCatalogue, IdsGiveTheirClassAndName)
{
    const SignalScaling scaling;
    struct Case {
        int id;
        // The exact class expected; it is held by reference because a type_info cannot be copied.
        const std::type_info& type;
        // An empty text is an expectation too: the signal is made, but has no name.
        const char* name;
    };
    const Case cases[] = {
        {2, typeid(CountsSignal), "Cumulative Commutation Position"},
        {198, typeid(CountsSignal), "Serial Encoder Motor Position"},
        {5, typeid(UnitlessSignalUInt16), "Hall State"},
        {196, typeid(UnitlessSignalUInt16), ""},
        {200, typeid(UnitlessSignalUInt16), ""},
        {8, typeid(DegreesSignal), "Stator Angle"},
        {11, typeid(CommutationFrequencySignal), "Rotor Frequency"},
        {202, typeid(CurrentSignal16S14), ""},
        {19, typeid(CurrentSignal32S30), "Phase D Current"},
        {164, typeid(VoltsPercentOfBusSignal), "Chirp Generator Output"},
        {121, typeid(CurrentSignal32S16), "Flux Current Error"},
        {52, typeid(VelocitySignal), "Velocity Error"},
        {53, typeid(PositionSignal), "Position Loop Input"},
        {76, typeid(CommandSourceSignal), "Command Input 4"},
        {72, typeid(BiQuadSignal), ""},
        {78, typeid(UnitlessSignalInt16), "Active Gear Denominator"},
        {96, typeid(AnalogInputSignal16S14), "Analog Input 4 (16 bit)"},
        {97, typeid(AnalogInputSignal32S30), "Analog Input 4"},
        {163, typeid(UnitlessSignalInt32), "Debug Int32 8"},
        {101, typeid(UnitlessSignal32S16), "Counter Command Active Gain"},
        {104, typeid(VoltsSignal), "Bus Voltage"},
        {122, typeid(UnitlessSignalUInt32), "PLS Input Source"},
        {165, typeid(FrequencySignal), "Chirp Generator Active Frequency"},
        {199, typeid(CurrentMonitorSignal), "Actual Motor Current"},
        {1057, typeid(OutputPowerSignal), "Output Power"},
        {1058, typeid(OutputVoltageSignal), "Output Voltage"},
        {1030, typeid(DigitalIOSignal), "Digital Input 6"},
        {1056, typeid(DigitalIOSignal), "Digital Output 16"},
        {1061, typeid(DriveFaultSignal), "Short Circuit"},
        {1081, typeid(SysFaultProtectionSignal), "Active Motion Interrupted"},
        {1106, typeid(SysStatusSignal), "High Current Indicator"},
        {1109, typeid(AlgoStatusSignal), "Negative Stop Status"},
        {1115, typeid(PVTStatusSignal), "PVT Buffer Seq. Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SignalPtr signal = CreateSignal(c.id, scaling);
        ASSERT_NE(signal, nullptr);
        // Through this reference typeid sees the object's own class, so a signal made as a base or
        // sibling class fails the next check.
        const auto& made = *signal;
        EXPECT_EQ(typeid(made), c.type);
        EXPECT_EQ(signal->GetId(), c.id);
        EXPECT_EQ(signal->GetName(), c.name);
        EXPECT_EQ(signal->GetRaw(), 0);
    }
    // Id 0 means no signal at all, which is a null result and not an exception, even when a raw
    // value of 5 comes with it.
    EXPECT_EQ(CreateSignal(0, scaling), nullptr);
    EXPECT_EQ(CreateSelectedSignal(0, 5, scaling), nullptr);
}

TEST(SignalCatalogue, UnsupportedIdsAreRefusedByName)
{
    const SignalScaling scaling;
    DataAcquisitionException failure = Thrown([&] { CreateSignal(79, scaling); });
    EXPECT_EQ(failure.code, 1);
    EXPECT_STREQ(failure.what(), "Signal: Analog Motor Temperature is not supported.");
    // Id 170 has no name to put into the message, which leaves two spaces in a row.
    failure = Thrown([&] { CreateSignal(170, scaling); });
    EXPECT_EQ(failure.code, 1);
    EXPECT_STREQ(failure.what(), "Signal:  is not supported.");
    // 1024 lies just below Digital Input 1 and 1119 just above Wait for Zero Speed, so both edges
    // of the status ids are tried.
    for (const int id : {1119, 1024}) {
        failure = Thrown([&] { CreateSignal(id, scaling); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_EQ(failure.what(), "Could not find Signal name for Signal Id: " + std::to_string(id) + ".");
    }
    // A raw value out of the signal's range makes no signal.
    failure = Thrown([&] { CreateSelectedSignal(9, -1, scaling); });
    EXPECT_EQ(failure.code, 2);

    EXPECT_FALSE(IsSupportedSignal(0, false));
    EXPECT_FALSE(IsSupportedSignal(128, false));
    EXPECT_TRUE(IsSupportedSignal(132, false));
    // Being supported here does not mean that a signal can be made: CreateSignal refuses 170
    // above.
    EXPECT_TRUE(IsSupportedSignal(170, false));
    EXPECT_TRUE(IsSupportedSignal(1057, false));
    // The second argument narrows the answer: with it set, the output power and voltage drop out
    // while digital input 3 (1027) stays.
    EXPECT_FALSE(IsSupportedSignal(1057, true));
    EXPECT_FALSE(IsSupportedSignal(1058, true));
    EXPECT_TRUE(IsSupportedSignal(1027, true));
}

TEST(SignalCatalogue, NamesAndIds)
{
    EXPECT_EQ(GetSignalName(1040), "Digital Input 16");
    EXPECT_EQ(GetSignalName(1041), "Digital Output 1");
    EXPECT_EQ(GetSignalName(1118), "Wait for Zero Speed");
    EXPECT_EQ(GetSignalName(119), "Flx Current Demand");
    // CreateSignal makes a nameless signal for 196, but asking for the name alone throws.
    EXPECT_EQ(Thrown([] { GetSignalName(196); }).code, 2);

    EXPECT_EQ(GetSignalIdByName("Analog Input 2"), 91);
    EXPECT_EQ(GetSignalIdByName("Output Power"), 1057);
    // The trailing number is added to a base, 1024 for inputs and 1040 for outputs: input 3 gives
    // 1027, output 16 gives 1056 and input 20 gives 1044.
    EXPECT_EQ(GetSignalIdByName("Digital Input 3"), 1027);
    EXPECT_EQ(GetSignalIdByName("Digital Output 16"), 1056);
    EXPECT_EQ(GetSignalIdByName("Digital Input 20"), 1044);
    // 0 is the answer for an unknown name; a leading space is enough to miss, while "Input"
    // without a number gives the bare base.
    EXPECT_EQ(GetSignalIdByName("Something 3"), 0);
    EXPECT_EQ(GetSignalIdByName(" Input"), 0);
    EXPECT_EQ(GetSignalIdByName("Input"), 1024);

    std::ostringstream text;
    C_HiResSignals(E_HiResSignals{58}).Print(text, 58);
    EXPECT_EQ(text.str(), "Position Measured");
}

TEST(SignalCatalogue, ClassicScopeNumbers)
{
    EXPECT_EQ(ToHiResSignalId(30), 38);
    EXPECT_EQ(ToHiResSignalId(12), 3);
    // A classic number without a counterpart becomes 0.
    EXPECT_EQ(ToHiResSignalId(4), 0);
    EXPECT_EQ(ToHiResSignalId(163), 155);
    EXPECT_EQ(ToHiResSignalId(1100), 1100);
    EXPECT_EQ(ToClassicSignalNumber(58), 9);
    EXPECT_EQ(ToClassicSignalNumber(0), 3);
    EXPECT_EQ(ToClassicSignalNumber(127), 130);
    // In this direction the fallback is 164, and the status ids pass through unchanged up to and
    // including 1119.
    EXPECT_EQ(ToClassicSignalNumber(57), 164);
    EXPECT_EQ(ToClassicSignalNumber(1119), 1119);
    EXPECT_EQ(ToClassicSignalNumber(1120), 164);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
