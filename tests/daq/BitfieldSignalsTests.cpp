/*
 * Checks signals that are computed from drive words instead of being read directly: single bits,
 * triggers on one or several bits, and output power and voltage. A bit signal maps its id to a
 * word and a position, and builds an eight-byte trigger threshold from level, mask and option.
 * Derived signals look up their inputs in a record of sampled signals and throw when an input is
 * missing. The tests work on fixed numbers, without a drive.
 */
#include "daq/DataAcquisitionException.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/ManufacturedSignals.h"
#include "daq/signals/SignalFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace jov::motion::host::DataAcquisition {
namespace {

using Threshold = std::array<std::uint8_t, 8>;

TEST(BitfieldSignals, BitsAreCutOutOfTheirWord)
{
    // Id 1027 sits at position 2 of word 81, so 0x0004 reads as 1, while 0x0003 further down sets
    // just positions 0 and 1 and reads as 0.
    auto input = CreateBitfieldSignalFromWord(81, 1027, 0x0004);
    ASSERT_NE(input, nullptr);
    EXPECT_NE(dynamic_cast<DigitalIOSignal*>(input.get()), nullptr);
    EXPECT_EQ(input->GetName(), "Digital Input 3");
    EXPECT_EQ(input->GetValue(), 1.0);
    EXPECT_EQ(input->GetRaw(), 1);
    EXPECT_EQ(input->GetFirmwareId(), 81);
    EXPECT_EQ(input->GetRequiredIds(), std::vector<std::int32_t>{81});
    EXPECT_EQ(CreateBitfieldSignalFromWord(81, 1027, 0x0003)->GetValue(), 0.0);

    // The status words' irregular positions.
    EXPECT_EQ(CreateBitfieldSignalFromWord(193, 1091, 0x2000)->GetValue(), 1.0);
    // 0xDFFF sets every bit except 13, so a 0 here shows that neighbouring bits do not leak into
    // 1091.
    EXPECT_EQ(CreateBitfieldSignalFromWord(193, 1091, 0xDFFF)->GetValue(), 0.0);
    EXPECT_EQ(CreateBitfieldSignalFromWord(195, 1106, 0x8000)->GetValue(), 1.0);
    EXPECT_EQ(CreateBitfieldSignalFromWord(193, 1082, 0x0002)->GetValue(), 1.0);
    // A bit asked for from a word it does not belong to gives a null pointer, not an exception, so
    // callers must check the result.
    EXPECT_EQ(CreateBitfieldSignalFromWord(194, 1091, 0xFFFF), nullptr);
    EXPECT_EQ(CreateBitfieldSignalFromWord(83, 1027, 0xFFFF), nullptr);

    // The -5 is a marker: the word id is written when the signal is a bit, and left untouched when
    // the position comes back as -1.
    std::int32_t word = -5;
    EXPECT_EQ(GetBitPosition(1101, word), 11);
    EXPECT_EQ(word, 194);
    word = -5;
    EXPECT_EQ(GetBitPosition(1057, word), -1);
    EXPECT_EQ(word, -5);
    EXPECT_EQ(GetWordIdForBit(1112), 200);
    EXPECT_EQ(GetWordIdForBit(1119), 1120);
    EXPECT_TRUE(IsBitOfWord(196, 1108));
    EXPECT_FALSE(IsBitOfWord(196, 1110));
    EXPECT_TRUE(IsBitfieldSignal(1119));
    EXPECT_FALSE(IsBitfieldSignal(1057));
    EXPECT_FALSE(IsBitfieldSignal(1120));
}

TEST(BitfieldSignals, TriggerBytesCarryValueMaskAndOption)
{
    auto bit = CreateBitfieldSignal(1028);  // digital input 4: position 3
    // The bit number counts from 1 and the position from 0, so number 4 gives the mask 1 << 3 =
    // 0x0008.
    ASSERT_EQ(bit->GetBitNumber(), 4);
    EXPECT_EQ(bit->GetTriggerThreshold(), 0);
    bit->SetValue(1.0);
    // Low byte first: bytes 0-1 hold the level, bytes 2-3 the mask, byte 4 the option. Level 1
    // puts the mask itself in the level field; level 0 clears that field and keeps the mask.
    EXPECT_EQ(bit->GetTriggerBytes(), (Threshold{0x08, 0x00, 0x08, 0x00, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(bit->GetTriggerThreshold(), 0x0000'0200'0008'0008);
    EXPECT_EQ(bit->GetRaw(), 0);  // the raw value is not the level
    bit->SetTriggerOption(3);
    // A value this close to 0 is taken as 0, but 0.5 is neither level and throws, leaving the
    // option set before it in place.
    bit->SetValue(0.0004);
    EXPECT_EQ(bit->GetTriggerBytes(), (Threshold{0x00, 0x00, 0x08, 0x00, 0x03, 0x02, 0x00, 0x00}));
    EXPECT_THROW(bit->SetValue(0.5), std::out_of_range);
    EXPECT_EQ(bit->GetTriggerBytes()[4], 3);
    // Just the option byte changes: 3 becomes 9 while the level, mask and byte 5 stay as they
    // were.
    EXPECT_EQ(WithTriggerOption(bit->GetTriggerThreshold(), 9), 0x0000'0209'0008'0000);

    // A threshold read back from the drive is kept as its bytes.
    bit->SetRawValue(0x0000'0200'0008'0008);
    EXPECT_EQ(bit->GetTriggerThreshold(), 0x0000'0200'0008'0008);
    auto copy = bit->Clone();
    EXPECT_TRUE(copy->IsEqual(*bit));
    EXPECT_EQ(copy->GetTriggerThreshold(), bit->GetTriggerThreshold());
    std::ostringstream text;
    bit->Print(text);
    // The printed user value is 0 even though the threshold just restored carries the level bit.
    EXPECT_EQ(text.str(), "{Signal: 1028, UserValue: 0, FirmwareSignal: 81}");
}

TEST(BitfieldSignals, SnapToBit)
{
    struct Case {
        double in;
        double out;
        bool changed;
    };
    // Unlike SetValue, snapping accepts any of these numbers: 0.2 goes to 0, while 0.6, 7.0 and
    // even -3.0 go to 1. The return value tells whether the number had to be altered.
    for (const Case& c : {Case{0.6, 1.0, true}, Case{-3.0, 1.0, true}, Case{1.0, 1.0, false}, Case{0.2, 0.0, true},
                          Case{0.0, 0.0, false}, Case{7.0, 1.0, true}}) {
        double value = c.in;
        EXPECT_EQ(SnapToBit(value), c.changed) << c.in;
        EXPECT_EQ(value, c.out) << c.in;
    }
}

TEST(BitfieldSignals, AnAggregateTriggerWatchesSeveralBits)
{
    // The two bits sit at positions 2 and 0 of word 194, giving the mask 0x0004 | 0x0001 = 0x0005.
    // The order in which ids are passed does not matter: the comparison ignores it and the printed
    // list is ascending.
    auto aggregate = CreateAggregateTrigger({1095, 1093});
    EXPECT_EQ(aggregate->GetId(), 1119);
    EXPECT_EQ(aggregate->GetMask(), 0x0005);
    EXPECT_EQ(aggregate->GetFirmwareId(), 194);
    EXPECT_EQ(aggregate->GetName(), "Zero Velocity");
    aggregate->SetValue(1.0);
    EXPECT_EQ(aggregate->GetTriggerBytes(), (Threshold{0x05, 0x00, 0x05, 0x00, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_TRUE(aggregate->HasSameInputs({1093, 1095}));
    EXPECT_FALSE(aggregate->HasSameInputs({1093}));
    std::ostringstream text;
    aggregate->Print(text);
    EXPECT_EQ(text.str(), "Selected Software Signals: {{Signal: 1093}{Signal: 1095}, Firmware Signal: 194}");
    auto copy = aggregate->Clone();
    EXPECT_TRUE(copy->IsEqual(*aggregate));
    EXPECT_EQ(copy->GetTriggerThreshold(), aggregate->GetTriggerThreshold());

    // 1057 is not a bit of a word, so the trigger is created with firmware id 0; an empty list is
    // refused outright.
    EXPECT_EQ(CreateAggregateTrigger({1057})->GetFirmwareId(), 0);
    EXPECT_THROW(CreateAggregateTrigger({}), std::invalid_argument);
}

TEST(ManufacturedSignals, OutputPowerAndVoltageFromARecord)
{
    SignalScaling scaling;  // output voltage full scale 24 V
    SignalPtr current = CreateSelectedSignal(38, 0, scaling);
    current->SetValue(2.0);
    SignalPtr output = CreateSignal(40, scaling);
    output->SetValue(12.0);
    SignalPtr bus = CreateSignal(104, scaling);
    bus->SetValue(48.0);
    // The record holds plain pointers, so the three signals must outlive it, and a later SetValue
    // on one of them is seen by the next derivation.
    const std::vector<const ISignal*> record{output.get(), bus.get(), current.get()};

    SignalPtr power = DeriveSignal(1057, record, scaling);
    // The output reading is a share of the 24 V full scale and is applied to the bus: 12 / 24 * 48
    // = 24 V, and 24 V * 2 A = 48 W.
    EXPECT_NEAR(power->GetValue(), 48.0, 0.05);  // within the samples' grid
    EXPECT_FALSE(power->IsFirmwareSignal());
    EXPECT_EQ(power->GetRequiredIds(), (std::vector<std::int32_t>{40, 104, 38}));
    EXPECT_DOUBLE_EQ(power->GetMax(), 24.0 * 63.0 * 50.0);
    EXPECT_DOUBLE_EQ(power->GetMin(), -24.0 * 63.0 * 50.0);
    power->SetUnitPrefix(E_UnitPrefix::Kilo);
    // The prefix rescales the value, 48 W to 0.048 kW, so the tolerance shrinks by the same factor
    // of 1000.
    EXPECT_NEAR(power->GetValue(), 0.048, 5e-5);
    try {
        power->GetFirmwareId();
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 102);
        EXPECT_STREQ(failure.what(), "Signal: Output Power is not a firmware signal.");
    }

    SignalPtr voltage = DeriveSignal(1058, record, scaling);
    EXPECT_NEAR(voltage->GetValue(), 24.0, 0.05);
    EXPECT_EQ(voltage->GetUnitAbbreviation(), "V");
    EXPECT_TRUE(voltage->IsInRange(-100.0));

    try {
        // The bus voltage (104) is left out, and a partial record must throw rather than yield a
        // power.
        DeriveSignal(1057, {output.get(), current.get()}, scaling);
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "OutputPowerSignal cannot be calculated. Missing data.");
    }
    // A reading of -1 is a reading like any other.
    current->SetValue(-1.0);
    // A negative current gives negative power, 24 V * -1 A = -24 W, so -1 cannot serve as a "no
    // data" marker.
    EXPECT_NEAR(DeriveSignal(1057, record, scaling)->GetValue(), -24.0, 0.05);
}

TEST(ManufacturedSignals, DeriveFindsDriveSignalsAndBits)
{
    const SignalScaling scaling;
    SignalPtr position = CreateSignal(58, scaling);
    position->SetValue(1234);
    SignalPtr inputs = CreateSignal(81, scaling);
    inputs->SetValue(0x0004);
    const std::vector<const ISignal*> record{inputs.get(), position.get()};

    SignalPtr derived = DeriveSignal(58, record, scaling);
    // A signal present in the record comes back as an equal but separate object, so the caller's
    // result does not alias the record's entry.
    EXPECT_NE(derived.get(), position.get());
    EXPECT_TRUE(derived->IsEqual(*position));
    // Bits are cut from the recorded word 81: 0x0004 has position 2 set for 1027 and position 1
    // clear for 1026.
    EXPECT_EQ(DeriveSignal(1027, record, scaling)->GetValue(), 1.0);
    EXPECT_EQ(DeriveSignal(1026, record, scaling)->GetValue(), 0.0);
    try {
        // 59 is neither in the record nor derivable from what is there, so the call throws instead
        // of returning null.
        DeriveSignal(59, record, scaling);
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "Signal: Position Error not supported yet.");
    }
    EXPECT_THROW(DeriveSignal(1041, record, scaling), DataAcquisitionException);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
