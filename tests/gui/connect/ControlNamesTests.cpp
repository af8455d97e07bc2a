/*
 * Checks the text that the naming functions write into a caller's string for control signals,
 * control sources and feedback devices. The two table tests build a value from a kind and a
 * number, call the function and compare the whole string. The other tests seed the string with
 * "previous", so a call that writes nothing can be told from one that writes an empty name.
 */
#include "gui/connect/ControlNames.h"

#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/digital/ControlSignal.h"

#include <gtest/gtest.h>

#include <string>

namespace jov::setup::qor {
namespace {

using jov::motion::drive::model::control::ControlSource;
using jov::motion::drive::model::digital::ControlSignal;

// One row: the two ControlSignal constructor arguments and the exact name expected. Numbers are
// zero-based while names count from one, so {6, 7} gives "Digital Input 8"; kind 2 counts in
// letters, so number 1 gives "Capture B".
struct SignalCase {
    int kind;
    int number;
    const char* text;
};

TEST(ControlNamesTest, SignalNamesCountFromOne)
{
    const SignalCase cases[] = {
        {0, 0, "Analog Input 1"},
        {1, 1, "Analog Output 2"},
        {2, 1, "Capture B"},
        {3, 0, "Commutation Sensor"},
        {5, 0, "Current Sense"},
        {6, 7, "Digital Input 8"},
        {7, 0, "Digital Output 1"},
        {8, 1, "Incremental Encoder 2"},
        {8, 2, "BiSS Encoder"},
        {9, 0, "Emulated Encoder"},
        {10, 0, "Motor Encoder Index"},
        {10, 1, "Aux Encoder Index"},
        {11, 0, "PWM 1"},
        {12, 0, "PWM and Direction 1"},
        {13, 1, "Step and Direction 2"},
        {14, 0, "Thermistor 1"},
    };
    for (const auto& c : cases) {
        // The old content must be replaced: an appended name would read "previousAnalog Input 1"
        // and fail.
        std::string text = "previous";
        controlSignalName(ControlSignal(c.kind, c.number), text);
        EXPECT_EQ(text, c.text) << "kind " << c.kind << " number " << c.number;
    }
}

TEST(ControlNamesTest, SignalKindsWithoutANameLeaveTheText)
{
    // 4 is a gap between named kinds; 15 and 99 lie above the highest named one, 14.
    for (int kind : {4, 15, 99}) {
        std::string text = "previous";
        controlSignalName(ControlSignal(kind, 0), text);
        EXPECT_EQ(text, "previous") << kind;
    }
}

// Source kinds are numbered apart from signal kinds: 2 is "Commutation Sensor" here but a capture
// in SignalCase.
struct SourceCase {
    int kind;
    int number;
    int slot;
    const char* text;
};

TEST(ControlNamesTest, SourceNamesDependOnTheSlot)
{
    // The slot changes the name for equal sources: {2, 0} is "Commutation Sensor" in slot 3 and
    // "Hall Velocity" in slot 4. Kinds 5 and 7 expect "1" although their numbers are 3 and 5. Kind
    // 16 expects "Unknown", whereas an unnamed signal kind leaves the text alone.
    const SourceCase cases[] = {
        {0, 0, 0, "No Command"},
        {0, 0, 3, "None"},
        {1, 1, 0, "Analog Input 2"},
        {2, 0, 3, "Commutation Sensor"},
        {2, 0, 4, "Hall Velocity"},
        {3, 0, 0, "Current Sense"},
        {4, 0, 3, "Incremental Encoder 1"},
        {4, 2, 3, "BiSS Encoder"},
        {5, 3, 0, "PWM and Direction 1"},
        {6, 2, 0, "Interface Input 3"},
        {7, 5, 0, "Step and Direction 1"},
        {8, 0, 0, "Phase Control"},
        {9, 0, 0, "Constant"},
        {10, 0, 0, "Flux Reference"},
        {11, 0, 0, "Homing"},
        {12, 0, 0, "Jogging"},
        {13, 0, 0, "Motion Engine"},
        {14, 0, 0, "Network"},
        {15, 0, 0, "PVT"},
        {16, 0, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        std::string text;
        controlSourceName(ControlSource(c.kind, c.number), c.slot, text);
        EXPECT_EQ(text, c.text) << "kind " << c.kind << " slot " << c.slot;
    }
}

TEST(ControlNamesTest, FeedbackNameNeedsAFeedbackDevice)
{
    // The model stays as default-constructed, with no feedback device set up by the test.
    jov::motion::drive::model::DriveModel model;
    std::string text = "previous";
    feedbackDeviceName(model, ControlSource(4, 0), 4, text);
    EXPECT_EQ(text, "previous");
}

}  // namespace
}  // namespace jov::setup::qor
