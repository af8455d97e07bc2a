#include "config/objects/CurrentParametersConfig.h"

#include "config/ConfigTestSupport.h"
#include "config/cache/ObjectVersion.h"
#include "config/objects/ObjectTestSupport.h"
#include "config/objects/ParameterForms.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace jov::motion::drive::config::test {
namespace {

using config::BiquadCoefficients;
using config::CurrentParametersConfig;
using testing_support::TestDrive;
using testing_support::Variants;

TargetVariantList Drive(int hardware, bool redundantCurrent)
{
    TargetVariantList variants = Variants({{kTargetRunMode, kRunModeApplication}, {kTargetHardware, hardware}});
    if (redundantCurrent) {
        variants.emplace_back(kTargetFeature, 0);
    }
    return variants;
}

std::optional<int> ObjectIdOf(const CurrentParametersConfig* object)
{
    return object != nullptr ? std::optional<int>(object->GetObjectId()) : std::nullopt;
}

TEST(CurrentParametersConfig, LookupsTryTheGeneralObjectFirst)
{
    struct Case {
        int version;
        int hardware;
        bool redundantCurrent;
        std::optional<int> current;
        std::optional<int> redundant;
    };
    const Case cases[] = {
        {5, 1, false, 181, std::nullopt},  // 176 exists only from index 12 and for hardware kind 0
        {5, 0, false, std::nullopt, std::nullopt},
        {12, 0, false, 176, std::nullopt},
        {1, 1, true, std::nullopt, std::nullopt},
        {30, 0, true, 176, 190},
        {20, 1, true, 181, 188},
        {20, 0, true, 176, std::nullopt},
        {30, 0, false, 176, std::nullopt},
        {30, 1, false, 181, std::nullopt},
    };
    const auto catalogue = CataloguePrototypes();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.version << ", hardware " << c.hardware << ", redundant "
                                        << c.redundantCurrent);
        const TestDrive drive(catalogue, c.version, Drive(c.hardware, c.redundantCurrent));
        EXPECT_EQ(ObjectIdOf(config::GetCurrentParametersOf(drive.version)), c.current);
        EXPECT_EQ(ObjectIdOf(config::GetRedundantCurrentParametersOf(drive.version)), c.redundant);
    }
}

TEST(CurrentParametersConfig, SevenParametersAsOneGroupExceptObject181)
{
    for (int objectId : {176, 181, 188, 190}) {
        SCOPED_TRACE(objectId);
        const ConfigObject& object = Prototype(objectId);
        std::vector<int> ids;
        for (const auto& parameter : object.GetParameters()) {
            ids.push_back(parameter->GetParameterId());
            EXPECT_EQ(parameter->GetGroupKey(), objectId == 181 ? 0 : 1);
            EXPECT_EQ(parameter->GetFrom(), object.GetFrom());
            EXPECT_EQ(parameter->GetRules(), object.GetRules());
        }
        EXPECT_EQ(ids, (std::vector<int>{0, 4, 5, 1, 2, 3, 6}));
        EXPECT_TRUE(object.IsStored());
    }
    EXPECT_EQ(Prototype(190).GetRules(), Variants({{kTargetFeature, 0}, {kTargetHardware, 0}}));
    EXPECT_EQ(Prototype(188).GetIndex(), 0x20B2);
    EXPECT_EQ(Prototype(181).GetIndex(), 0x2030);
    EXPECT_EQ(Prototype(176).GetIndex(), 0x2110);
    const TargetVariantList general = Drive(0, false);
    EXPECT_FALSE(Accepts(Prototype(176), 5, 1.0, 12, general));  // A2
    EXPECT_TRUE(Accepts(Prototype(176), 5, 0.5, 12, general));
    EXPECT_TRUE(Accepts(Prototype(176), 4, 1.5, 12, general));   // A1
    EXPECT_TRUE(Accepts(Prototype(176), 6, -1.5, 12, general));  // no check
}

/// A drive whose current-parameters object holds 0.25 in every parameter.
struct CurrentDrive {
    CurrentDrive(int version, int hardware, bool redundantCurrent = false)
        : drive(CataloguePrototypes(), version, Drive(hardware, redundantCurrent))
    {}

    void Fill(int objectId)
    {
        for (int id = 0; id <= 6; ++id) {
            EXPECT_TRUE(drive.editor.setValue(objectId, id, 0.25));
        }
    }

    std::map<int, double> Values(int objectId) const
    {
        std::map<int, double> values;
        for (int id = 0; id <= 6; ++id) {
            EXPECT_TRUE(drive.editor.getValue(objectId, id, values[id]));
        }
        return values;
    }

    TestDrive drive;
};

TEST(WriteFilterStage, WritesTheStageAndMarksIt)
{
    CurrentDrive current(12, 0);
    current.Fill(176);
    ASSERT_TRUE(config::WriteFilterStage(dynamic_cast<const CurrentParametersConfig&>(Prototype(176)),
                                         current.drive.editor, BiquadCoefficients{}));
    EXPECT_EQ(current.Values(176),
              (std::map<int, double>{{0, 1.0}, {1, 1.0}, {2, 0.0}, {3, 0.0}, {4, 0.0}, {5, 0.0}, {6, 1.0}}));

    const BiquadCoefficients stage{.gain = 0.5, .a1 = -0.5, .a2 = 0.125, .b0 = 1.5, .b1 = -1.0, .b2 = 0.75};
    ASSERT_TRUE(config::WriteCurrentFilterStage(current.drive.editor, stage));
    BiquadCoefficients read;
    ASSERT_TRUE(config::ReadCurrentFilterStage(current.drive.editor, read));
    EXPECT_EQ(read, stage);
    // This drive has no redundant current sensing.
    EXPECT_FALSE(config::WriteRedundantCurrentFilterStage(current.drive.editor, stage));
    EXPECT_FALSE(config::ReadRedundantCurrentFilterStage(current.drive.editor, read));
}

TEST(WriteFilterStage, StopsAtTheFirstRefusedValue)
{
    CurrentDrive drive(20, 1, true);
    drive.Fill(188);
    BiquadCoefficients unstable{.gain = 0.5, .a1 = -0.5, .a2 = 1.0, .b0 = 1.5, .b1 = -1.0, .b2 = 0.75};  // A2 of 1.0
    EXPECT_FALSE(config::WriteRedundantCurrentFilterStage(drive.drive.editor, unstable));
    EXPECT_EQ(drive.Values(188),
              (std::map<int, double>{{0, 0.5}, {1, 0.25}, {2, 0.25}, {3, 0.25}, {4, -0.5}, {5, 0.25}, {6, 0.25}}));
}

TEST(FilterStage, RefusedForAnObjectTheDriveLacks)
{
    CurrentDrive drive(5, 1);
    const auto& general = dynamic_cast<const CurrentParametersConfig&>(Prototype(176));
    BiquadCoefficients stage;
    EXPECT_FALSE(config::WriteFilterStage(general, drive.drive.editor, stage));
    EXPECT_FALSE(config::ReadFilterStage(general, drive.drive.editor, stage));
    EXPECT_TRUE(config::ReadCurrentFilterStage(drive.drive.editor, stage));  // object 181
}

/// Object 181 without its A2 (parameter 5).
class CurrentParametersWithoutA2 : public ConfigObject {
public:
    CurrentParametersWithoutA2() : ConfigObject({.objectId = 181, .versions = {2, 43}})
    {
        for (int id : {0, 4, 1, 2, 3, 6}) {
            Add<forms::FixedPoint>(id, {2, 43}, forms::Signed(32, 30));
        }
    }
};

TEST(ReadFilterStage, KeepsWhatWasReadBeforeAFailure)
{
    const CurrentParametersWithoutA2 object;
    TestDrive drive({&object}, 5, Drive(1, false));
    for (int id : {0, 4, 1, 2, 3, 6}) {
        ASSERT_TRUE(drive.editor.setValue(181, id, 0.25));
    }
    BiquadCoefficients stage{.gain = 0.5, .a1 = 0.5, .a2 = 0.5, .b0 = 0.5, .b1 = 0.5, .b2 = 0.5};
    EXPECT_FALSE(
        config::ReadFilterStage(dynamic_cast<const CurrentParametersConfig&>(Prototype(181)), drive.editor, stage));
    EXPECT_EQ(stage, (BiquadCoefficients{.gain = 0.25, .a1 = 0.25, .a2 = 0.5, .b0 = 0.5, .b1 = 0.5, .b2 = 0.5}));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
