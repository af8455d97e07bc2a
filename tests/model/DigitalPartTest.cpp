#include "model/digital/Digital.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace jov::motion::drive::model {
namespace {

TEST(DigitalPartTest, FirmwareVersionParsing)
{
    struct Case {
        const char* text;
        std::array<std::int32_t, 4> expected;
    };
    const Case cases[] = {
        {"KALMIR 3.8.5.2", {3, 8, 5, 2}}, {"Firmware 2.1.3", {2, 1, 0, 0}}, {"3.8.5.2", {0, 0, 0, 0}},  // no space
        {"Build 42", {0, 0, 0, 0}},       {"A B -1.x.7.9z", {-1, 0, 7, 9}},
    };
    for (const Case& c : cases) {
        Functionality functionality;
        functionality.SetFirmwareVersion(c.text);
        EXPECT_EQ(functionality.GetVersionNumbers(), c.expected) << c.text;
    }
}

TEST(DigitalPartTest, CompareVersion)
{
    struct Case {
        const char* firmware;
        int expected;
    };
    for (const Case& c : {Case{"FW 3.8.5.2", 0}, Case{"FW 3.8.6.0", 1}, Case{"FW 3.7.9.9", -1}}) {
        Functionality functionality;
        functionality.SetFirmwareVersion(c.firmware);
        EXPECT_EQ(functionality.CompareVersion(3, 8, 5, 2), c.expected) << c.firmware;
    }
}

TEST(DigitalPartTest, FeaturesAndFeedbackDefaults)
{
    Functionality functionality;
    for (int bit = 0; bit < 32; ++bit) {
        EXPECT_FALSE(functionality.IsDisabled(bit));
    }
    functionality.Disable(Feature::MotionEngine);
    EXPECT_TRUE(functionality.IsDisabled(Feature::MotionEngine));

    functionality.SetFeedbackDefaults(2, 2, 1);
    EXPECT_EQ(functionality.GetFeedbackSubtype(2), 2);
    EXPECT_EQ(functionality.GetFeedbackInterface(2), 1);
    try {
        functionality.GetFeedbackSubtype(3);
        ADD_FAILURE();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
    EXPECT_THROW(functionality.SetFeedbackDefaults(-1, 1, 1), std::out_of_range);
}

TEST(DigitalPartTest, CopyReparsesAndSkipsTheExtraTexts)
{
    Functionality source;
    source.SetFirmwareVersion("FW 1.2.3.4");
    source.firmwareName = "axis";
    source.thirdFirmwareText = "third";
    Functionality copy;
    copy = source;
    EXPECT_EQ(copy.GetVersionNumbers(), (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(copy.thirdFirmwareText, "");
    EXPECT_TRUE(copy == source);
    copy.fourthFirmwareText = "fourth";
    EXPECT_TRUE(copy == source);
    copy.markerWord = 4;
    EXPECT_FALSE(copy == source);

    Digital reference;
    reference.GetSignalSet().SetSignalCount(SignalSet::DigitalInputs, 2);
    reference.GetLimitSwitches().SetEnabled(3);
    reference.GetFunctionality() = source;
    Digital working;
    working = reference;
    EXPECT_TRUE(working == reference);
    working.GetRegisters().SetCommandedInput(1, 2.0);
    EXPECT_FALSE(working == reference);
}

}  // namespace
}  // namespace jov::motion::drive::model
