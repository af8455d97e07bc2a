#include "model/digital/Registers.h"
#include "model/status/PositionIndication.h"
#include "model/status/ScopeSignalTable.h"
#include "model/status/TemperatureSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace jov::motion::drive::model {
namespace {

TEST(StatusRecordsTest, PositionIndicationComparesEveryField)
{
    PositionIndication a;
    PositionIndication b;
    EXPECT_EQ(a, b);
    b.upperTargetPositionLimit = 1.0;
    EXPECT_NE(a, b);
    a = b;
    EXPECT_EQ(a, b);
    a.homePosition = std::numeric_limits<double>::quiet_NaN();
    b.homePosition = a.homePosition;
    EXPECT_NE(a, b);  // a NaN never equals
}

TEST(StatusRecordsTest, ScopeSignalTableCopiesWithoutUseCounts)
{
    ScopeSignalTable source;
    ASSERT_EQ(source.Size(), 164u);
    EXPECT_EQ(source[163].GetSignalNumber(), 163);
    source[5].SetValue(2.5);
    source[5].SetAvailable(1);
    source[5].ChangeUseCount(true);

    ScopeSignalTable destination;
    destination[7].ChangeUseCount(true);
    destination[7].ChangeUseCount(true);
    destination = source;
    EXPECT_EQ(destination[5].GetValue(), 2.5);
    EXPECT_EQ(destination[5].GetUseCount(), 0);
    EXPECT_EQ(destination[7].GetUseCount(), 2);
    EXPECT_TRUE(destination == source);

    destination[5].SetSizeCode(1);
    EXPECT_FALSE(destination == source);
}

TEST(StatusRecordsTest, UseCountNeverDropsBelowZero)
{
    SignalsSettings entry(3);
    EXPECT_EQ(entry.ChangeUseCount(false), 0);
    EXPECT_FALSE(entry.IsInUse());
    EXPECT_EQ(entry.ChangeUseCount(true), 1);
    EXPECT_TRUE(entry.IsInUse());
    EXPECT_EQ(entry.ChangeUseCount(false), 0);
}

TEST(StatusRecordsTest, TemperatureSettingsDefaultsAndHysteresisTolerance)
{
    const TemperatureSettings fresh;
    EXPECT_EQ(fresh.GetDisableLevel(), 100.0);
    EXPECT_EQ(fresh.GetThermistorDisableResistance(), 5000);
    EXPECT_EQ(fresh.GetHysteresis(), 0.1);
    EXPECT_EQ(fresh.GetTimeConstant(), 0.1);
    EXPECT_EQ(fresh.GetRegulatorEnableLevel(), 60.0);

    struct Case {
        double a;
        double b;
        bool equal;
    };
    for (const Case& c : {Case{0.1, 0.1005, true}, Case{0.1, 0.2, false}, Case{0.2, 0.1, false},
                          Case{0.1, std::numeric_limits<double>::quiet_NaN(), false}}) {
        TemperatureSettings a;
        TemperatureSettings b;
        a.SetHysteresis(c.a);
        b.SetHysteresis(c.b);
        EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
    }

    TemperatureSettings other;
    other.SetTimeConstant(0.1000001);
    EXPECT_FALSE(other == fresh);
}

TEST(StatusRecordsTest, RegistersHoldFourCommandedInputs)
{
    digital::Registers registers;
    EXPECT_EQ(registers.GetCount(), 4);
    registers.SetCommandedInput(3, 1.5);
    registers.SetCommandedInput(4, 9.0);  // no fifth register
    EXPECT_EQ(registers.GetCommandedInput(3), 1.5);
    EXPECT_EQ(registers.GetCommandedInput(4), 0.0);
    digital::Registers copy = registers;
    EXPECT_EQ(copy, registers);
    copy.SetCommandedInput(0, 0.25);
    EXPECT_NE(copy, registers);
}

}  // namespace
}  // namespace jov::motion::drive::model
