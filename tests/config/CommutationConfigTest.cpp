/*
 * Checks the commutation configuration classes by passing raw 32-bit words and a feedback object
 * number through the factory, then comparing the class, fields and re-encoded word that come out.
 * The low three bits of a word choose the type and the object chooses the family: 124 and 125 are
 * incremental, 126 is serial. A word can end in a configuration, in null when no class fits, or in
 * std::invalid_argument, and the tests keep these outcomes apart. Expected words are written as
 * literals or shifted fields, so they pin the bit layout independently of the encoder.
 */
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "config/commutation/MotorFeedbackObjects.h"
#include "config/commutation/SerialCommutationConfigs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;

/// The text of the std::invalid_argument that decoding the word throws, or "" when it decodes.
std::string DecodeError(std::uint32_t raw, int feedbackObject)
{
    try {
        // The result is dropped because only the exception matters here. Other exception types are
        // not caught and fail the calling test.
        CreateCommutationConfig(raw, feedbackObject);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    // A null configuration also ends here, so an empty string means "not refused", not "a
    // configuration was made".
    return "";
}

TEST(CommutationConfigTest, BrushedWordsOfBothFamilies)
{
    // 1224 is 0x4C8: type 0 in bits 0 to 2, rotor code 1 in bits 3 to 5, both polarities set in
    // bits 6 and 7, and method 2 from bit 9 up (1024 >> 9).
    const auto incremental = CreateCommutationConfig(1224, 124);
    const auto* brushed = dynamic_cast<const BrushedIncCommutationConfig*>(incremental.get());
    ASSERT_NE(brushed, nullptr);
    EXPECT_EQ(brushed->GetType(), CommutationType::Brushed);
    EXPECT_EQ(brushed->GetFeedbackObject(), 124);
    EXPECT_EQ(brushed->GetPolarity1(), Polarity{1});
    EXPECT_EQ(brushed->GetPolarity2(), Polarity{1});
    EXPECT_TRUE(brushed->HasEncoder());
    EXPECT_FALSE(brushed->GetRotorOption());
    EXPECT_EQ(brushed->GetMethod(), BrushedCommutationMethod{2});
    EXPECT_EQ(brushed->Encode(), 1224u);

    // The serial brushed class always sets bit 3.
    const auto serial = CreateCommutationConfig(1216, 126);
    const auto* brushedSerial = dynamic_cast<const BrushedSerialCommutationConfig*>(serial.get());
    ASSERT_NE(brushedSerial, nullptr);
    EXPECT_EQ(brushedSerial->GetMethod(), BrushedCommutationMethod{2});
    // The input 1216 lacks bit 3, so Encode returns 1216 + 8. An accepted word therefore need not
    // come back unchanged.
    EXPECT_EQ(brushedSerial->Encode(), 1224u);
}

TEST(CommutationConfigTest, FamilyAndTypeChooseTheClass)
{
    struct Case {
        std::uint32_t raw;
        int feedbackObject;
        const std::type_info* expected;  // null: no configuration
    };
    // The first nine words are the class defaults, which survive decoding and encoding exactly.
    // The last three give null: type 1 has no serial class, and 127 and -1 belong to neither
    // family.
    const Case cases[] = {
        {0x8D0, 125, &typeid(BrushedIncCommutationConfig)},
        {0x7E0000D1, 124, &typeid(TrapIncCommutationConfig)},
        {0x7E0000DA, 124, &typeid(SineIncCommutationConfig)},
        {0xCB, 125, &typeid(InductionIncCommutationConfig)},
        {0xD4, 124, &typeid(StepperIncCommutationConfig)},
        {0x8C8, 126, &typeid(BrushedSerialCommutationConfig)},
        {0xC2, 126, &typeid(SineSerialCommutationConfig)},
        {0xC3, 126, &typeid(InductionSerialCommutationConfig)},
        {0xCC, 126, &typeid(StepperSerialCommutationConfig)},
        {0xC1, 126, nullptr},
        {0xC2, 127, nullptr},
        {0xC2, -1, nullptr},
    };
    for (const Case& c : cases) {
        const auto config = CreateCommutationConfig(c.raw, c.feedbackObject);
        if (c.expected == nullptr) {
            EXPECT_EQ(config, nullptr) << c.raw << " " << c.feedbackObject;
        } else {
            ASSERT_NE(config, nullptr) << c.raw << " " << c.feedbackObject;
            // Applied to a reference to a polymorphic base, typeid gives the dynamic type, so this
            // demands the exact class where a dynamic_cast would also accept a derived one.
            const CommutationConfigBase& made = *config;
            EXPECT_EQ(typeid(made), *c.expected);
            EXPECT_EQ(config->Encode(), c.raw);
            EXPECT_EQ(config->GetFeedbackObject(), c.feedbackObject);
        }
    }
}

TEST(CommutationConfigTest, RefusedWords)
{
    // Only the low three bits count for the type: 0xC7 & 7 is 7. Types 5 to 7 throw, unlike a
    // valid type without a class in the family, which gives null.
    EXPECT_EQ(DecodeError(0xC7, 124), "Invalid Enum Value - 7 - for CommutationType.");
    EXPECT_EQ(DecodeError(0xC5, 127), "Invalid Enum Value - 5 - for CommutationType.");  // before the family
    EXPECT_EQ(DecodeError(0xC6, 126), "Invalid Enum Value - 6 - for CommutationType.");
    // Rotor-feedback codes.
    EXPECT_EQ(DecodeError(2 | 4u << 3, 124), "Invalid Rotor Feedback Config - 4 - for Sinusoidal Type.");
    // Shifts bind tighter than |, so this word is 0 | 24: type 0 with rotor code 3 in bits 3 to 5.
    EXPECT_EQ(DecodeError(0 | 3u << 3, 124), "Invalid Rotor Feedback Config - 3 - for Brushed or Stepper Type.");
    EXPECT_EQ(DecodeError(4 | 7u << 3, 125), "Invalid Rotor Feedback Config - 7 - for Brushed or Stepper Type.");
    EXPECT_EQ(DecodeError(3 | 7u << 3, 125), "");  // induction takes every code
    // Loop config 5: the sinusoidal classes reserve bit 15, the stepper class checks the range.
    EXPECT_EQ(DecodeError(2 | 5u << 13, 124), "Invalid raw commutation config value: " + std::to_string(2 | 5u << 13));
    // 5u << 13 sets bits 13 and 15. The stepper class reads them together as the value 5, hence an
    // enum message instead of the raw-word message above.
    EXPECT_EQ(DecodeError(4 | 5u << 13, 124), "Invalid Enum Value - 5 - for CommutationLoopConfig.");
    // Other fields out of range.
    EXPECT_EQ(DecodeError(0 | 6u << 9, 124), "Invalid Enum Value - 6 - for BrushedCommutationMethod.");
    EXPECT_EQ(DecodeError(4 | 5u << 9, 126), "Invalid Enum Value - 5 - for StepperCommutationMethod.");
    EXPECT_EQ(DecodeError(2 | 3u << 16, 124), "Invalid Enum Value - 3 - for CommutationStartupMode.");
    EXPECT_EQ(DecodeError(2 | 5u << 18, 124), "Invalid Enum Value - 5 - for PhaseSyncConfig.");
    // Bit 12 is reserved in a trapezoidal word, and the message prints the whole word in decimal:
    // 4096 + 1.
    EXPECT_EQ(DecodeError(1 | 1u << 12, 124), "Invalid raw commutation config value: 4097");
}

TEST(CommutationConfigTest, BitThirtyOneIsAHallStateOnlyInTrapezoidalAndSinusoidalIncrementalWords)
{
    const std::pair<std::uint32_t, int> defaults[] = {{0x8D0, 124}, {0x7E0000D1, 124}, {0x7E0000DA, 125},
                                                      {0xCB, 124},  {0xD4, 124},       {0x8C8, 126},
                                                      {0xC2, 126},  {0xC3, 126},       {0xCC, 126}};
    for (const auto& [raw, object] : defaults) {
        // The two default words with a non-zero top byte carry a Hall mask there, 0x7E. Adding bit
        // 31 makes it 0xFE, which must round-trip. In the other words the bit is reserved, so 0xCB
        // becomes 2147483851 and is refused.
        const bool hallStates = raw >> 24 != 0;
        const std::uint32_t word = raw | 0x80000000u;
        if (hallStates) {
            EXPECT_EQ(CreateCommutationConfig(word, object)->Encode(), word);
        } else {
            EXPECT_EQ(DecodeError(word, object), "Invalid raw commutation config value: " + std::to_string(word))
                << raw;
        }
    }
}

TEST(CommutationConfigTest, EveryAcceptedWordRoundTrips)
{
    // A fixed seed gives the same words on every run, so a failure can be reproduced from the raw
    // value it prints.
    std::mt19937 random(20240607);
    int decoded = 0;
    for (int object : {124, 125, 126}) {
        // Joining three draws with & leaves each bit set with probability 1/8, about four bits per
        // word.
        for (int i = 0; i < 20000; ++i) {
            // Sparse words reach more classes than uniform ones, which nearly always hit a reserved bit.
            const std::uint32_t raw = random() & random() & random();
            std::unique_ptr<CommutationConfigBase> config;
            try {
                config = CreateCommutationConfig(raw, object);
            } catch (const std::invalid_argument&) {
                continue;
            }
            if (!config) {
                continue;
            }
            ++decoded;
            // The second decode starts from the encoded word, not from raw, because decoding may
            // normalise: 1216 encodes as 1224. What must hold is that a further round changes
            // nothing.
            const auto again = CreateCommutationConfig(config->Encode(), object);
            ASSERT_NE(again, nullptr) << raw;
            EXPECT_TRUE(again->Equals(*config)) << raw;
            EXPECT_EQ(again->Encode(), config->Encode()) << raw;
        }
    }
    // Refused and null words are skipped silently, so without this floor the test could pass
    // having compared nothing.
    EXPECT_GT(decoded, 1000);
}

TEST(CommutationConfigTest, DefaultsOfEveryClass)
{
    const std::pair<CommutationType, std::uint32_t> incremental[] = {{CommutationType::Brushed, 0x8D0},
                                                                     {CommutationType::Trapezoidal, 0x7E0000D1},
                                                                     {CommutationType::Sinusoidal, 0x7E0000DA},
                                                                     {CommutationType::Induction, 0xCB},
                                                                     {CommutationType::Stepper, 0xD4}};
    for (const auto& [type, word] : incremental) {
        for (int object : {124, 125}) {
            const auto config = CreateDefaultCommutationConfig(type, object);
            ASSERT_NE(config, nullptr);
            EXPECT_EQ(config->Encode(), word);
            // Building by default and decoding the default word are separate paths that must agree
            // on the whole state, not just on the encoded word.
            EXPECT_TRUE(config->Equals(*CreateCommutationConfig(word, object)));
        }
    }
    const std::pair<CommutationType, std::uint32_t> serial[] = {{CommutationType::Brushed, 0x8C8},
                                                                {CommutationType::Sinusoidal, 0xC2},
                                                                {CommutationType::Induction, 0xC3},
                                                                {CommutationType::Stepper, 0xCC}};
    for (const auto& [type, word] : serial) {
        const auto config = CreateDefaultCommutationConfig(type, 126);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->Encode(), word);
    }
    EXPECT_EQ(CreateDefaultCommutationConfig(CommutationType::Trapezoidal, 126), nullptr);
    EXPECT_EQ(CreateDefaultCommutationConfig(CommutationType::Sinusoidal, 127), nullptr);

    EXPECT_EQ(GetDefaultHallMask(0), 0xB7u);
    EXPECT_EQ(GetDefaultHallMask(1), 0x7Eu);
    // 0x7E has bits 1 to 6 set, leaving out states 0 and 7. Selectors other than 0 and 1 give an
    // empty mask instead of throwing.
    EXPECT_EQ(std::popcount(GetDefaultHallMask(1)), 6);
    EXPECT_EQ(GetDefaultHallMask(2), 0u);
    EXPECT_EQ(GetDefaultHallMask(-1), 0u);
}

TEST(CommutationConfigTest, EqualityNeedsTheSameClassAndObject)
{
    const SineIncCommutationConfig sine(124);
    const TrapIncCommutationConfig trap(124);
    // Both directions are checked because each call runs the comparison from a different class.
    EXPECT_FALSE(sine.Equals(trap));
    EXPECT_FALSE(trap.Equals(sine));
    EXPECT_TRUE(sine.Equals(SineIncCommutationConfig(124)));
    EXPECT_FALSE(InductionIncCommutationConfig(124).Equals(InductionIncCommutationConfig(125)));
    EXPECT_TRUE(InductionIncCommutationConfig(124).Equals(InductionIncCommutationConfig(124)));
    // Both objects are 124 here, so only the class can make the two differ.
    EXPECT_FALSE(InductionIncCommutationConfig(124).Equals(InductionSerialCommutationConfig(124)));

    SineIncCommutationConfig changed(124);
    changed.SetSourceSelect1(1);
    EXPECT_FALSE(changed.Equals(sine));
    // The select sits in bit 21, which is clear by default, so the word becomes 0x7E2000DA.
    EXPECT_EQ(changed.Encode(), sine.Encode() | 1u << 21);
}

TEST(CommutationConfigTest, BrushedSourceSelectsNeedAnEncoder)
{
    BrushedIncCommutationConfig brushed(124);
    // Clearing the encoder flag also forces both source selects to 1, the only value accepted
    // until the flag is set again.
    brushed.SetHasEncoder(false);
    EXPECT_EQ(brushed.GetSourceSelect1(), 1u);
    EXPECT_EQ(brushed.GetSourceSelect2(), 1u);
    try {
        brushed.SetSourceSelect2(0);
        // Reached only if the setter did not throw; FAIL then leaves the test at once.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "SourceSelect must be None if HasEncoder = false.");
    }
    EXPECT_EQ(brushed.GetSourceSelect2(), 1u);
    brushed.SetHasEncoder(true);
    brushed.SetSourceSelect1(0);
    EXPECT_EQ(brushed.GetSourceSelect1(), 0u);
}

TEST(CommutationConfigTest, FieldsOutOfRangeAreRefusedBeforeTheyReachTheWord)
{
    EXPECT_THROW(SineIncCommutationConfig(124, Polarity{2}, Polarity{1}, 0, true, true, PhaseSyncConfig{0}, 0x7E,
                                          CommutationLoopConfig{0}, CommutationStartupMode{0}, 0, 0),
                 std::invalid_argument);
    // 0x100 needs nine bits, but the Hall mask has only the top byte. Shifted by 24 it would drop
    // out of a 32-bit word and leave an empty mask.
    EXPECT_THROW(
        TrapIncCommutationConfig(124, Polarity{1}, Polarity{1}, 0, true, true, TrapCommutationMethod{0}, 0x100, 0, 0),
        std::invalid_argument);
    StepperSerialCommutationConfig stepper(126);
    EXPECT_THROW(stepper.SetLoopConfig(CommutationLoopConfig{5}), std::invalid_argument);
    EXPECT_THROW(stepper.SetSerialPolarity(Polarity{-1}), std::invalid_argument);
    SineIncCommutationConfig sine(124);
    // The field is one bit wide, so an unchecked 2 would spill from bit 21 into bit 22. Likewise 3
    // in bit 23 would reach the Hall mask.
    EXPECT_THROW(sine.SetSourceSelect2(2), std::invalid_argument);
    EXPECT_THROW(sine.SetBit23Flag(3), std::invalid_argument);
    // The refused setters must leave the default word untouched.
    EXPECT_EQ(sine.Encode(), 0x7E0000DAu);
    // A word of another type is refused by a class's own decoding constructor.
    EXPECT_THROW(BrushedIncCommutationConfig(0xC2, 124), std::invalid_argument);

    const StepperIncCommutationConfig assembled(125, Polarity{0}, Polarity{1}, 1, false, true, CommutationLoopConfig{4},
                                                StepperCommutationMethod{3}, StepperType{1});
    // The terms add up to 0x81868C. The first polarity is 0, so bit 6 stays clear, and 8u is rotor
    // code 1.
    EXPECT_EQ(assembled.Encode(), 4u | 1u << 7 | 1u << 23 | 8u | 4u << 13 | 3u << 9 | 1u << 16);
    EXPECT_TRUE(CreateCommutationConfig(assembled.Encode(), 125)->Equals(assembled));
}

TEST(CommutationConfigTest, MotorFeedbackObjects)
{
    // ElementsAre also checks the order, so 126 has to come first.
    EXPECT_THAT(GetMotorFeedbackObjectIds(), ElementsAre(126, 124, 125));
    EXPECT_EQ(GetMotorFeedbackObjectId(0, 1), 124);
    EXPECT_EQ(GetMotorFeedbackObjectId(1, 2), 125);
    EXPECT_EQ(GetMotorFeedbackObjectId(2, 1), 126);
    EXPECT_EQ(GetMotorFeedbackObjectId(5, 1), 126);
    // The second argument matters as well: 5 maps to 126 with 1 but to nothing with 2. The result
    // -1 is an object for which the factory returns null.
    EXPECT_EQ(GetMotorFeedbackObjectId(5, 2), -1);
    EXPECT_EQ(GetMotorFeedbackObjectId(6, 1), -1);
    EXPECT_EQ(GetMotorFeedbackObjectId(0, 0), -1);
}

}  // namespace
}  // namespace jov::motion::drive::config
