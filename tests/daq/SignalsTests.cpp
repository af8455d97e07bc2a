/*
 * Checks how signals convert between sample bytes, raw integers and values in user units, and what
 * they do with values they cannot hold. A signal takes its scales from a SignalScaling when it is
 * created; a sample or a value then sets its raw number, and the value, bytes and unit texts are
 * read back from it. A table drives the plain conversions, and the later tests cover refusals,
 * unit prefixes, copies and equality. The last two cover signals whose name, unit or conversion
 * depends on settings in the scaling. Each test builds its own signals, so nothing carries over
 * between them.
 */
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "daq/signals/Signals.h"
#include "daq/signals/WrapperSignals.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace jov::motion::host::DataAcquisition {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a signal must make of one sample and of one value it is given.
struct Conversion {
    int id;
    // Least significant byte first: 10 27 00 00 is 0x2710, or 10000. Its length is also the sample
    // size the signal must report.
    Bytes sample;
    // 64 bits wide because four FF bytes mean -1 for a signed class and 4294967295 for an unsigned
    // one, and both must fit.
    std::int64_t raw;
    // The raw number times the step of its class: 8192 in 16S14 is 8192 / 16384, half of full
    // scale, which is 31.5 V of a 63 V bus.
    double value;
    // Some of these lie between two steps on purpose, so that rounding shows.
    double setValue;
    // Rounded to the nearest step, with halves going away from zero: 12.6 counts give 13 and -3.5
    // give -4. -0.5 A of 50 A in 16.16 is -655.36 and gives -655.
    std::int64_t setRaw;
    // The 16.16 classes are symmetric: their limit is 2147483647 / 65536 on either side, so the
    // lowest 32-bit number is left out. The 16S14 and 32S30 classes end at full scale, although
    // their bits could hold more.
    double min;
    // In user units, like the minimum. For degrees it is 65535 / 65536 of a turn, or 359.9945...,
    // so 360 itself is outside.
    double max;
    // Compared with its case: plain counts are "cts", while "Cts" is the default name of the
    // user's position unit.
    const char* abbreviation;
    const char* unitName;
};

// Default scaling: 50 A, bus 63 V, analog inputs 10 V, 10 kHz velocity loop, output 24 V.
const Conversion kConversions[] = {
    // counts: 4 bytes signed
    {1, {0xFF, 0xFF, 0xFF, 0xFF}, -1, -1.0, 12.6, 13, -2147483648.0, 2147483647.0, "cts", "Counts"},
    // position in user units (1 count a unit)
    {58, {0x10, 0x27, 0x00, 0x00}, 10000, 10000.0, -3.5, -4, -2147483648.0, 2147483647.0, "Cts", "Cts"},
    // velocity: 16.16 counts per loop cycle
    {50,
     {0x00, 0x00, 0x01, 0x00},
     65536,
     10000.0,
     -5000.0,
     -32768,
     -32767.99998474121 * 10000,
     32767.99998474121 * 10000,
     "CtsPerSec",
     "CtsPerSec"},
    // degrees: 16-bit fraction of a turn
    {9, {0x00, 0x80}, 32768, 180.0, 90.0, 16384, 0.0, 359.9945068359375, "Deg", "Degrees"},
    // commutation frequency in sixtieths
    {10, {0xFF, 0xFF}, 65535, 1092.25, 1.0, 60, 0.0, 1092.25, "E.C./s", "Electrical Cycles / Second"},
    // frequency in tenths, 2 bytes signed
    {165, {0xF6, 0xFF}, -10, -1.0, 2.34, 23, -3276.8, 3276.7, "Hz", "Hertz"},
    // bus voltage: 16S14 of 63 V
    {104, {0x00, 0x20}, 8192, 31.5, -63.0, -16384, -63.0, 63.0, "V", "Volts"},
    // output voltage: 16S14 of 24 V
    {40, {0x00, 0xE0}, -8192, -12.0, 6.0, 4096, -24.0, 24.0, "V", "Volts"},
    // currents: 16S14, 32S30 and 16.16 of 50 A
    {38, {0x00, 0x40}, 16384, 50.0, 25.0, 8192, -50.0, 50.0, "A", "Amps"},
    {13, {0x00, 0x00, 0x00, 0xE0}, -536870912, -25.0, 12.5, 268435456, -50.0, 50.0, "A", "Amps"},
    {36,
     {0x00, 0x80, 0x01, 0x00},
     98304,
     75.0,
     -0.5,
     -655,
     -32767.99998474121 * 50,
     32767.99998474121 * 50,
     "A",
     "Amps"},
    // current monitor: thousandths of 50 A
    {199, {0xE8, 0x03}, 1000, 50.0, -2.5, -50, -50.0, 50.0, "A", "Amps"},
    // analog inputs: 16S14 and 32S30 of 10 V
    {87, {0x00, 0xC0}, -16384, -10.0, 5.0, 8192, -10.0, 10.0, "V", "Volts"},
    {88, {0x00, 0x00, 0x00, 0x20}, 536870912, 5.0, -10.0, -1073741824, -10.0, 10.0, "V", "Volts"},
    // unitless
    {5, {0xFF, 0xFF}, 65535, 65535.0, 3.0, 3, 0.0, 65535.0, "", ""},
    {140, {0xFF, 0xFF}, -1, -1.0, -32768.0, -32768, -32768.0, 32767.0, "", ""},
    {148, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295, 4294967295.0, 7.0, 7, 0.0, 4294967295.0, "", ""},
    {156, {0xFE, 0xFF, 0xFF, 0xFF}, -2, -2.0, 9.0, 9, -2147483648.0, 2147483647.0, "", ""},
    {101, {0x00, 0x80, 0xFF, 0xFF}, -32768, -0.5, 1.25, 81920, -32767.99998474121, 32767.99998474121, "", ""},
};

TEST(Signals, ConvertSamplesAndValuesByClass)
{
    const SignalScaling scaling;
    for (const Conversion& c : kConversions) {
        SCOPED_TRACE(c.id);
        // Only a pointer is passed, without a length, so each row must supply as many bytes as the
        // class of its id reads.
        SignalPtr signal = CreateSignalFromData(c.id, c.sample.data(), scaling);
        // Ends the whole test and not just this row, since the checks below would dereference a
        // null pointer.
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->GetSampleSize(), static_cast<int>(c.sample.size()));
        EXPECT_EQ(signal->GetRaw(), c.raw);
        // Near and not equal, because the value went through floating-point scaling.
        EXPECT_NEAR(signal->GetValue(), c.value, 1e-9);
        // Encoding must restore the very bytes that were decoded; this has to be checked before
        // SetValue replaces them.
        EXPECT_EQ(signal->GetRawBytes(), c.sample);
        EXPECT_DOUBLE_EQ(signal->GetMin(), c.min);
        EXPECT_DOUBLE_EQ(signal->GetMax(), c.max);
        EXPECT_EQ(signal->GetUnitAbbreviation(), c.abbreviation);
        EXPECT_EQ(signal->GetUnitName(), c.unitName);
        // SetValue returns the raw number it stored, and GetRaw must then report the same one.
        EXPECT_EQ(signal->SetValue(c.setValue), c.setRaw);
        EXPECT_EQ(signal->GetRaw(), c.setRaw);
        // A raw value goes in through the physical conversion and comes back unchanged.
        signal->SetRawValue(c.raw);
        EXPECT_EQ(signal->GetRaw(), c.raw);
    }
}

TEST(Signals, ValuesOutOfRangeAreRefusedAndChangeNothing)
{
    const SignalScaling scaling;
    SignalPtr degrees = CreateSignal(9, scaling);
    // A known value to start from, so that the refusals below can be shown to leave it alone: 90 /
    // 360 of 65536 is 16384.
    degrees->SetValue(90.0);
    try {
        degrees->SetValue(360.0);
        // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 2);
        // The limit 359.9945... appears here with six significant digits, hence 359.995.
        EXPECT_STREQ(failure.what(), "360 is out of range. Value must be between 0 and 359.995");
    }
    EXPECT_EQ(degrees->GetRaw(), 16384);
    EXPECT_THROW(degrees->SetRawValue(-1), DataAcquisitionException);

    // The drive's fraction of a turn is what the encoder reports.
    const auto& turns = dynamic_cast<const DegreesSignal&>(*degrees);
    try {
        // Called directly, the conversion throws std::out_of_range and speaks in turns, not
        // degrees: -1 / 360 is -0.002778.
        turns.PhysicalToRaw(-1.0);
        FAIL();
    } catch (const std::out_of_range& failure) {
        EXPECT_STREQ(failure.what(), "-0.002778 is less than min value of 0.000000");
    }
    try {
        // 400 / 360 is 1.111111 turns, and the largest fraction is 65535 / 65536, or 0.999985.
        turns.PhysicalToRaw(400.0);
        FAIL();
    } catch (const std::out_of_range& failure) {
        EXPECT_STREQ(failure.what(), "1.111111 is greater than max value of 0.999985");
    }

    SignalPtr commutation = CreateSignal(10, scaling);
    // 1092.25 times 60 is exactly 65535, the top of the 16-bit sample; 1092.3 would need 65538.
    EXPECT_EQ(commutation->SetValue(1092.25), 65535);
    EXPECT_THROW(commutation->SetValue(1092.3), DataAcquisitionException);

    // A frequency is held as the 2-byte sample can hold it.
    SignalPtr frequency = CreateSignal(165, scaling);
    // In tenths of a hertz this would be 50000, above the signed 16-bit limit of 32767.
    EXPECT_THROW(frequency->SetValue(5000.0), DataAcquisitionException);
    EXPECT_EQ(frequency->SetValue(-100.0), -1000);
}

// The range is the smaller of the current full scale and what 16 bits can reach. With default
// scaling a step is 0.05 A and full scale, 50 A, is the limit; with the small gain here the sample
// is.
TEST(Signals, TheCurrentMonitorHoldsWhatItsSampleHolds)
{
    SignalScaling scaling;
    scaling.currentMonitorGain = 0.01;  // a step of 0.5 mA: 16 bits reach 16.38 A
    SignalPtr monitor = CreateSignal(199, scaling);
    // 32767 steps of 0.0005 A.
    EXPECT_NEAR(monitor->GetMax(), 16.3835, 1e-9);
    EXPECT_THROW(monitor->SetValue(20.0), DataAcquisitionException);
    EXPECT_EQ(monitor->SetValue(-16.3835), -32767);
}

TEST(Signals, PrefixScalesValuesRangesAndUnitTexts)
{
    SignalScaling scaling;
    SignalPtr current = CreateSignal(13, scaling);  // 32S30 of 50 A
    current->SetValue(1.5);
    // Changes how the value is read and written, while the stored raw number stays.
    current->SetUnitPrefix(E_UnitPrefix::Milli);
    // One step of 32S30 at 50 A is about 0.00005 mA, so the rounding of 1.5 A stays well within
    // this tolerance.
    EXPECT_NEAR(current->GetValue(), 1500.0, 1e-4);
    EXPECT_EQ(current->GetUnitAbbreviation(), "mA");
    EXPECT_EQ(current->GetUnitName(), "milliAmps");
    EXPECT_DOUBLE_EQ(current->GetMax(), 50000.0);
    EXPECT_EQ(current->SetValue(750.0), 16106127);  // 0.75 A: 0.015 of full scale
    // A raw value is taken as it is, whatever the prefix.
    current->SetRawValue(536870912);
    EXPECT_EQ(current->GetRaw(), 536870912);
    // Half of 2 to the power of 30 is half of full scale: 25 A, read as 25000 mA.
    EXPECT_NEAR(current->GetValue(), 25000.0, 1e-9);

    scaling.positionUnitName = "mm";
    scaling.positionCountsPerUnit = 1000.0;
    SignalPtr position = CreateSignal(58, scaling);
    position->SetUnitPrefix(E_UnitPrefix::Kilo);
    EXPECT_EQ(position->GetUnitAbbreviation(), "kmm");
    EXPECT_EQ(position->GetUnitName(), "kilomm");
    // 0.002 kmm is 2 mm, and at 1000 counts per mm that makes 2000.
    EXPECT_EQ(position->SetValue(0.002), 2000);  // 2 mm
}

TEST(Signals, PrintCloneAndEquality)
{
    SignalScaling scaling;
    SignalPtr counts = CreateSignal(1, scaling);
    counts->SetValue(10);
    std::ostringstream text;
    counts->Print(text);
    EXPECT_EQ(text.str(), "{Signal: Electrical Cycle Position, UserValue: 10, Units: cts}");

    SignalPtr copy = counts->Clone();
    EXPECT_TRUE(copy->IsEqual(*counts));
    copy->SetValue(11);
    EXPECT_FALSE(copy->IsEqual(*counts));
    // The same value again, so that the prefix set next is the only difference left.
    copy->SetValue(10);
    copy->SetUnitPrefix(E_UnitPrefix::Kilo);
    EXPECT_FALSE(copy->IsEqual(*counts));

    // Scaled classes compare their scales too.
    SignalPtr current = CreateSignal(38, scaling);
    scaling.currentFullScale = 20.0;
    EXPECT_FALSE(CreateSignal(38, scaling)->IsEqual(*current));
    scaling.currentFullScale = 50.0005;
    // Scales are compared with a tolerance, so a difference of 0.0005 A in full scale still counts
    // as equal.
    EXPECT_TRUE(CreateSignal(38, scaling)->IsEqual(*current));
    scaling.velocityLoopRate = 8000.0;
    EXPECT_FALSE(CreateSignal(50, scaling)->IsEqual(*CreateSignal(50, SignalScaling{})));
    // Even with equal scaling, signals with different ids are not equal.
    EXPECT_FALSE(CreateSignal(38, SignalScaling{})->IsEqual(*CreateSignal(39, SignalScaling{})));
}

TEST(Signals, CommandSourceTakesItsKindFromTheLoopMode)
{
    SignalScaling scaling;
    // In this mode the command is a velocity, so sample size, unit and conversion are those of a
    // velocity signal, while the name stays the command source's own.
    scaling.loopMode = 1;
    SignalPtr source = CreateSignal(60, scaling);
    EXPECT_EQ(source->GetSampleSize(), 4);
    EXPECT_EQ(source->GetName(), "Command Profiler Input");
    EXPECT_EQ(source->GetUnitAbbreviation(), "CtsPerSec");
    const Bytes sample{0x00, 0x00, 0x01, 0x00};
    source->DecodeRaw(sample.data());
    EXPECT_NEAR(source->GetValue(), 10000.0, 1e-9);
    EXPECT_EQ(source->GetRawBytes(), sample);

    SignalPtr copy = source->Clone();
    EXPECT_TRUE(copy->IsEqual(*source));
    copy->SetValue(5000.0);
    EXPECT_FALSE(copy->IsEqual(*source));
    EXPECT_NEAR(source->GetValue(), 10000.0, 1e-9);  // the copy has an inner signal of its own

    // A loop mode the drive does not name gives a signal that holds only 0.
    scaling.loopMode = 7;
    // Creation succeeds even so; the limit shows only when a value other than 0 is set.
    SignalPtr unknown = CreateSignal(60, scaling);
    EXPECT_EQ(unknown->GetValue(), 0.0);
    EXPECT_EQ(unknown->SetValue(0.0), 0);
    EXPECT_THROW(unknown->SetValue(1.0), DataAcquisitionException);
}

TEST(Signals, BiquadStagesAreNamedByWhatTheyFilter)
{
    SignalScaling scaling;
    // One kind for each stage, in order, so entry 0 belongs to id 65. 0 and 9 name no input and
    // leave the name and unit empty.
    scaling.biquadInputKinds = {1, 2, 3, 4, 5, 6, 0, 9};
    const char* names[] = {"Velocity Feedback Pre-Filtered Reference",
                           "Position Feedback Pre-Filtered Reference",
                           "Command Source Pre-Filtered Reference",
                           "Current Input Pre-Filtered Reference",
                           "Velocity Input Pre-Filtered Reference",
                           "Position Input Pre-Filtered Reference",
                           "",
                           ""};
    const char* units[] = {"CtsPerSec", "Cts", "A", "A", "CtsPerSec", "Cts", "", ""};
    for (int stage = 0; stage < 8; ++stage) {
        SignalPtr biquad = CreateSignal(65 + stage, scaling);
        EXPECT_EQ(biquad->GetName(), names[stage]);
        EXPECT_EQ(biquad->GetUnitAbbreviation(), units[stage]);
        // The sample is 4 bytes whatever the stage filters, even when its kind is unknown.
        EXPECT_EQ(biquad->GetSampleSize(), 4);
    }
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
