#include "config/objects/InputStateObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::drive::config::test {
namespace {

std::vector<int> Ids(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> ids;
    for (const auto& [first, last] : runs) {
        for (int id = first; id <= last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

TEST(InputStateObjects, FeedbackSensorChangesFormAtIndex1)
{
    const state::FeedbackSensorState first;
    const state::CommutationState commutation;
    const state::CommutationFdbkSensorState second;
    EXPECT_TRUE(first.isSupported(0, kApplication));
    EXPECT_TRUE(commutation.isSupported(0, kApplication));
    EXPECT_FALSE(second.isSupported(0, kApplication));
    EXPECT_FALSE(first.isSupported(1, kApplication));
    EXPECT_FALSE(commutation.isSupported(1, kApplication));
    EXPECT_TRUE(second.isSupported(1, kApplication));
    EXPECT_EQ(first.GetIndex(), second.GetIndex());
}

// What a drive is offered of an object, and how many words that takes, at protocol indexes where
// the object's layout changes.
TEST(InputStateObjects, LayoutsAcrossVersions)
{
    struct Case {
        std::shared_ptr<ConfigObject> object;
        int protocolIndex;
        std::vector<int> ids;
        int words;
    };
    const auto analogInput = std::make_shared<state::AnalogInputState>();
    const auto currentLoop = std::make_shared<state::CurrentLoopState>();
    const auto biquad = std::make_shared<state::BiquadState>();
    const auto adc = std::make_shared<state::ADCState>();
    const auto digitalInput = std::make_shared<state::DigitalInputState>();
    const auto digitalOutput = std::make_shared<state::DigitalOutputState>();
    const auto analogOutput = std::make_shared<state::AnalogOutputState>();
    const Case cases[] = {
        {analogInput, 9, {2, 6, 10, 14}, 4},
        {analogInput, 10, Ids({{0, 15}}), 20},
        {currentLoop, 7, Ids({{0, 18}}), 25},
        {currentLoop, 8, Ids({{19, 44}}), 35},
        {biquad, 9, Ids({{0, 6}}), 14},
        {biquad, 10, Ids({{0, 7}}), 16},
        {adc, 1, Ids({{0, 3}}), 4},
        {adc, 2, Ids({{4, 7}}), 4},
        {digitalInput, 21, {0}, 1},
        {digitalInput, 22, Ids({{0, 5}}), 6},
        {digitalOutput, 0, {}, 0},
        {digitalOutput, 21, {0}, 1},
        {digitalOutput, 22, {}, 0},
        {analogOutput, 19, {1, 2}, 2},
        {analogOutput, 20, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "object " << c.object->GetObjectId() << " at index " << c.protocolIndex);
        EXPECT_EQ(OfferedParameterIds(*c.object, c.protocolIndex), c.ids);
        if (!c.ids.empty()) {
            EXPECT_EQ(WordCount(*c.object, c.protocolIndex), c.words);
        }
    }
}

TEST(InputStateObjects, AnalogInputValueKeepsItsPlaceInEachInput)
{
    const state::AnalogInputState object;
    EXPECT_EQ(WordOffset(object, 6, 9), 1);
    EXPECT_EQ(WordOffset(object, 6, 10), 7);  // input 1 starts after input 0's five words
    EXPECT_TRUE(Accepts(object, 2, -2.0));
    EXPECT_FALSE(Accepts(object, 2, 2.0));  // beyond signed 2.14
}

TEST(InputStateObjects, OnlyTheCurrentLoopStateIsStored)
{
    const std::unique_ptr<ConfigObject> objects[] = {
        std::make_unique<state::ADCState>(),          std::make_unique<state::PositionLoopState>(),
        std::make_unique<state::MotionEngineState>(), std::make_unique<state::CommutationFdbkSensorState>(),
        std::make_unique<state::CurrentLoopState>(),
    };
    for (const auto& object : objects) {
        EXPECT_EQ(object->IsStored(), object->GetObjectId() == 2) << object->GetObjectId();
        EXPECT_EQ(object->GetAccess(), ObjectAccess::ReadOnly);
    }
}

}  // namespace
}  // namespace jov::motion::drive::config::test
