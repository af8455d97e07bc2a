#include "config/fields/ControlWordEditor.h"
#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/fields/ModeWordEditors.h"
#include "config/fields/PowerUpRTTEditor.h"
#include "config/fields/ServoTimingPWMEditor.h"

#include <gtest/gtest.h>

#include <optional>

namespace jov::motion::drive::config {
namespace {

/// The field's value, or nothing when the editor refuses it.
template <class T>
std::optional<unsigned short> Read(const FieldEditor_BitField<T>& editor, unsigned field, T word)
{
    unsigned short value = 0xBEEF;
    if (!editor.GetField(field, word, value)) {
        return std::nullopt;
    }
    return value;
}

/// The word after the set, or nothing when the editor refuses it (the word must then be unchanged).
template <class T>
std::optional<T> Write(const FieldEditor_BitField<T>& editor, unsigned field, T word, unsigned short value)
{
    const T before = word;
    if (!editor.SetField(field, word, value)) {
        EXPECT_EQ(word, before) << "a refused set changed the word";
        return std::nullopt;
    }
    return word;
}

TEST(FieldEditorBitMap, FieldsRunFromOneStartToTheNext)
{
    const FieldEditor_BitMap<unsigned short> bytes(3, {0, 8});
    EXPECT_TRUE(bytes.EditsParameter(3));
    EXPECT_FALSE(bytes.EditsParameter(4));
    EXPECT_EQ(Read(bytes, 0, std::uint16_t{0x12AB}), 0xAB);
    EXPECT_EQ(Read(bytes, 1, std::uint16_t{0x12AB}), 0x12);
    EXPECT_EQ(Read(bytes, 2, std::uint16_t{0x12AB}), std::nullopt);
    EXPECT_EQ(Write(bytes, 1, std::uint16_t{0x12AB}, 0x1FF), 0xFFAB);  // cut to the field's width

    const FieldEditor_BitMap<unsigned short> whole(0, {0});
    EXPECT_EQ(Read(whole, 0, std::uint16_t{0xFEDC}), 0xFEDC);

    const FieldEditor_BitMap<unsigned short> five(0, {0, 1, 2, 5, 10});
    EXPECT_EQ(Read(five, 2, std::uint16_t{0b0000'0000'0001'1100}), 7);
    EXPECT_EQ(Read(five, 3, std::uint16_t{0x03E0}), 0x1F);
    EXPECT_EQ(Read(five, 4, std::uint16_t{0xFC00}), 0x3F);
    EXPECT_EQ(Write(five, 3, std::uint16_t{0xFFFF}, 0), 0xFC1F);
}

TEST(FieldEditorBitMap, MalformedStartTableRefusesInsteadOfShiftingWildly)
{
    const FieldEditor_BitMap<unsigned short> descending(0, {8, 4});
    EXPECT_EQ(Read(descending, 0, std::uint16_t{0xFFFF}), std::nullopt);
    EXPECT_EQ(Write(descending, 0, std::uint16_t{0}, 1), std::nullopt);
    const FieldEditor_BitMap<unsigned short> pastTheWord(0, {0, 20});
    EXPECT_EQ(Read(pastTheWord, 1, std::uint16_t{0xFFFF}), std::nullopt);
}

TEST(FieldEditorControlVector, OnlyMaskedBitsAndOnlyZeroOrOne)
{
    const FieldEditor_ControlVector<unsigned short> two(0, 0x0003);
    EXPECT_EQ(Read(two, 2, std::uint16_t{0xFFFF}), std::nullopt);
    EXPECT_EQ(Write(two, 2, std::uint16_t{0}, 1), std::nullopt);
    EXPECT_EQ(Write(two, 1, std::uint16_t{0}, 2), std::nullopt);
    EXPECT_EQ(Write(two, 0, std::uint16_t{0x0003}, 0), 0x0002);
    EXPECT_EQ(Read(two, 1, std::uint16_t{0x0002}), 1);

    const FieldEditor_ControlVector<unsigned int> wide(0, 0xF8003FFFu);
    EXPECT_EQ(Read(wide, 31, 0x80000000u), 1);
    EXPECT_EQ(Read(wide, 14, 0xFFFFFFFFu), std::nullopt);
    EXPECT_EQ(Read(wide, 32, 0xFFFFFFFFu), std::nullopt);
    EXPECT_EQ(Write(wide, 27, 0u, 1), 0x08000000u);

    const FieldEditor_BitArray<unsigned short> array(0, 0xFFFF);
    EXPECT_EQ(Read(array, 15, std::uint16_t{0x8000}), 1);
    EXPECT_EQ(Read(array, 16, std::uint16_t{0xFFFF}), std::nullopt);
}

TEST(ActiveModeStateEditors, ReadOnlyModeWordAndBankSelectors)
{
    const ActiveModeStateModeEditor mode(0);
    const std::uint16_t word = 0x6000 | (6 << 8) | (0xA << 4) | (5 << 1) | 1;  // n = 6, so n - 1 = 0b101
    EXPECT_EQ(Read(mode, 0, word), 1);
    EXPECT_EQ(Read(mode, 1, word), 5);
    EXPECT_EQ(Read(mode, 2, word), 0xA);
    EXPECT_EQ(Read(mode, 3, word), 6);
    EXPECT_EQ(Read(mode, 4, word), 1);
    EXPECT_EQ(Read(mode, 5, word), 0);
    EXPECT_EQ(Read(mode, 6, word), 1);
    EXPECT_EQ(Read(mode, 7, word), 3);
    EXPECT_EQ(Read(mode, 8, word), std::nullopt);
    unsigned short value = 9;
    EXPECT_FALSE(mode.GetField(4, std::uint16_t{0x0000}, value));  // no bank: fails, writing 0
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Write(mode, 0, word, 0), std::nullopt);

    const ActiveModeStateBankActivation banks(3);
    EXPECT_EQ(Read(banks, 0, std::uint16_t{0x0006}), 1);
    EXPECT_EQ(Read(banks, 1, std::uint16_t{0x0006}), 0);
    EXPECT_EQ(Read(banks, 2, std::uint16_t{0x0006}), std::nullopt);  // neither bit of the pair
    EXPECT_EQ(Read(banks, 0, std::uint16_t{0x0003}), std::nullopt);  // both bits of the pair
    EXPECT_EQ(Read(banks, 3, std::uint16_t{0x0015}), std::nullopt);
    EXPECT_EQ(Write(banks, 0, std::uint16_t{0x0001}, 1), std::nullopt);
}

TEST(ControlObjectModeEditor, BankSelectorsRecomputeTheBankNumber)
{
    const ControlObjectModeEditor mode(1);
    EXPECT_EQ(Read(mode, 3, std::uint16_t{0x0300}), 0);
    EXPECT_EQ(Read(mode, 4, std::uint16_t{0x0300}), 1);
    EXPECT_EQ(Write(mode, 3, std::uint16_t{0x0300}, 1), 0x0400);
    EXPECT_EQ(Read(mode, 3, std::uint16_t{0x0000}), std::nullopt);
    EXPECT_EQ(Write(mode, 3, std::uint16_t{0x0000}, 1), 0x0000);  // n stays 0
    EXPECT_EQ(Write(mode, 3, std::uint16_t{0x0000}, 0), 0x1F00);  // n becomes 31
    EXPECT_EQ(Write(mode, 5, std::uint16_t{0x0100}, 1), 0x0500);
    EXPECT_EQ(Write(mode, 5, std::uint16_t{0x0100}, 2), std::nullopt);
}

TEST(ControlObjectModeEditor, ModeNumbersAcceptOnlyTheirValues)
{
    const ControlObjectModeEditor mode(2);
    EXPECT_EQ(Write(mode, 0, std::uint16_t{0}, 4), 0x0008);
    EXPECT_EQ(Write(mode, 0, std::uint16_t{0}, 0), std::nullopt);
    EXPECT_EQ(Write(mode, 0, std::uint16_t{0}, 5), std::nullopt);
    EXPECT_EQ(Write(mode, 1, std::uint16_t{0}, 6), 0x0060);
    EXPECT_EQ(Write(mode, 1, std::uint16_t{0}, 7), std::nullopt);
    EXPECT_EQ(Write(mode, 2, std::uint16_t{0}, 8), 0x0800);
    EXPECT_EQ(Write(mode, 2, std::uint16_t{0}, 9), std::nullopt);
    EXPECT_EQ(Write(mode, 8, std::uint16_t{0}, 1), 0x8000);
    EXPECT_EQ(Read(mode, 7, std::uint16_t{0x4000}), 1);
    EXPECT_EQ(Read(mode, 9, std::uint16_t{0}), std::nullopt);
}

TEST(ActiveModeControlModeEditor, SelectorsReadMaskedBitsAndSetOnlyChecks)
{
    const ActiveModeControlModeEditor mode(0);
    const std::uint16_t n8 = 8 << 8;  // n - 1 = 0b111
    EXPECT_EQ(Read(mode, 4, n8), 1);
    EXPECT_EQ(Read(mode, 5, n8), 2);
    EXPECT_EQ(Read(mode, 6, n8), 4);
    EXPECT_EQ(Write(mode, 5, n8, 0), n8);
    EXPECT_EQ(Write(mode, 5, n8, 2), std::nullopt);
    EXPECT_EQ(Write(mode, 4, std::uint16_t{0}, 1), std::nullopt);
    EXPECT_EQ(Write(mode, 3, std::uint16_t{0}, 0), 0);
    EXPECT_EQ(Write(mode, 3, std::uint16_t{0}, 9), std::nullopt);
    EXPECT_EQ(Write(mode, 2, std::uint16_t{0}, 5), 0x0050);
    EXPECT_EQ(Write(mode, 7, std::uint16_t{0}, 3), 0x6000);
}

TEST(ControlWordEditor, FieldsOfTheControlWord)
{
    const ControlWordEditor control(0);
    EXPECT_EQ(Write(control, 8, std::uint16_t{0x0060}, 1), 0x0010);
    EXPECT_EQ(Write(control, 9, std::uint16_t{0x0010}, 3), 0x0070);
    EXPECT_EQ(Write(control, 10, std::uint16_t{0x0060}, 2), 0x0260);
    EXPECT_EQ(Read(control, 10, std::uint16_t{0x0210}), 3);
    EXPECT_EQ(Write(control, 0, std::uint16_t{0xFFF0}, 15), 0xFFFF);
    EXPECT_EQ(Write(control, 0, std::uint16_t{0}, 16), std::nullopt);
    EXPECT_EQ(Write(control, 6, std::uint16_t{0}, 1), 0x0800);
    EXPECT_EQ(Read(control, 3, std::uint16_t{0x0800}), 1);
    EXPECT_EQ(Read(control, 7, std::uint16_t{0x8000}), 1);
    EXPECT_EQ(Write(control, 1, std::uint16_t{0}, 2), std::nullopt);
    EXPECT_EQ(Read(control, 11, std::uint16_t{0}), std::nullopt);
}

TEST(PowerUpAndServoTimingEditors, FieldsAndRefusals)
{
    const PowerUpRTTEditor rtt(2);
    EXPECT_EQ(Write(rtt, 0, std::uint16_t{0xFFFE}, 1), 0xFFFF);
    EXPECT_EQ(Write(rtt, 0, std::uint16_t{0}, 2), std::nullopt);
    EXPECT_EQ(Write(rtt, 1, std::uint16_t{0x1234}, 1), 0x1234);
    EXPECT_EQ(Read(rtt, 1, std::uint16_t{0x1234}), 0xBEEF);  // succeeds without a value
    EXPECT_EQ(Read(rtt, 2, std::uint16_t{0}), std::nullopt);

    const ServoTimingPWMEditor pwm(0);
    EXPECT_EQ(Write(pwm, 0, 0u, 6), std::nullopt);
    EXPECT_EQ(Write(pwm, 0, 0u, 5), 5u);
    EXPECT_EQ(Write(pwm, 1, 0u, 9), 1u << 5);
    EXPECT_EQ(Write(pwm, 9, 0u, 0xF), 0xF0000000u);
    EXPECT_EQ(Read(pwm, 8, 0x0A000000u), 0xA);
    EXPECT_EQ(Read(pwm, 7, 0xFFFFFFFFu), std::nullopt);
    EXPECT_EQ(Write(pwm, 7, 0u, 1), std::nullopt);
    EXPECT_EQ(Read(pwm, 10, 0u), std::nullopt);
}

}  // namespace
}  // namespace jov::motion::drive::config
