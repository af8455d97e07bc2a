/*
 * Tests the biquad filter object: its parameter layout on both sides of protocol index 10, the
 * limits of its coefficients, and the functions that write one stage and read all stages through a
 * cache editor. The drives for the write tests are filled with 0.25 first, so that a test can list
 * exactly which ids a write changed. Reading goes into a small stage list that takes the model's
 * place and shows which stages were filled.
 */
#include "config/objects/BiquadConfig.h"

#include "config/values/CachedParameter_FixedPoint.h"
#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"
#include "config/objects/ParameterForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace jov::motion::drive::config::test {
namespace {

using config::BiquadCoefficients;
using config::BiquadConfig;
using testing_support::TestDrive;

TEST(BiquadConfig, LayoutChangesAtIndex10)
{
    const BiquadConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 9), IdRange(0, 35));
    const auto at10 = OfferedParameterIds(object, 10);
    ASSERT_EQ(at10.size(), 48u);
    // Each stage listed gain, A1, A2, B0, B1, B2, as one group.
    EXPECT_EQ(std::vector<int>(at10.begin(), at10.begin() + 6), (std::vector<int>{36, 40, 41, 37, 38, 39}));
    EXPECT_EQ(std::vector<int>(at10.end() - 6, at10.end()), (std::vector<int>{78, 82, 83, 79, 80, 81}));
    // Stages count from 0 and their groups from 1, so id 83 in stage 7 has group 8; before index
    // 10 the coefficient checked has no group.
    EXPECT_EQ(FindParameter(object, 83, 10)->GetGroupKey(), 8);
    EXPECT_EQ(FindParameter(object, 35, 9)->GetGroupKey(), 0);
    // Offsets follow the listed order, not the ids: the gain takes words 0 and 1, A1 (40) starts
    // at 2, A2 at 4 and B0 (37) at 6.
    EXPECT_EQ(WordOffset(object, 40, 10), 2);
    EXPECT_EQ(WordOffset(object, 37, 10), 6);

    EXPECT_EQ(BiquadConfig::GetStageCount(9), 6);
    EXPECT_EQ(BiquadConfig::GetStageCount(10), 8);
    EXPECT_EQ(BiquadConfig::GetCoefficientRange(9).firstId, 0);
    EXPECT_EQ(BiquadConfig::GetCoefficientRange(10).firstId, 36);
    EXPECT_EQ(BiquadConfig::GetCoefficientRange(10).count, 6);
}

TEST(BiquadConfig, CoefficientChecks)
{
    const BiquadConfig object;
    // The smallest step of a value with 30 fractional bits; 1.0 - step and step - 2.0 are
    // therefore the last values inside limits that exclude 1 and -2.
    const double step = std::ldexp(1.0, -30);
    for (int version : {9, 10}) {
        const int first = BiquadConfig::GetCoefficientRange(version).firstId;
        SCOPED_TRACE(version);
        EXPECT_FALSE(Accepts(object, first + 5, 1.0, version));  // A2
        EXPECT_TRUE(Accepts(object, first + 5, 1.0 - step, version));
        EXPECT_FALSE(Accepts(object, first + 5, -1.0, version));
        EXPECT_TRUE(Accepts(object, first + 4, 1.5, version));    // A1
        // A signed 32-bit value with 30 fractional bits could hold -2.0, as raw -2^31, so it is
        // the range check that has to refuse it.
        EXPECT_FALSE(Accepts(object, first + 1, -2.0, version));  // B0
        EXPECT_TRUE(Accepts(object, first + 1, step - 2.0, version));
        EXPECT_FALSE(Accepts(object, first + 6 + 5, 1.0, version));  // A2 of the next stage
    }
    // 1.0 is the raw value 0x40000000, least significant word first.
    const auto* gain = dynamic_cast<const CachedParameter_FixedPoint<double>*>(FindParameter(object, 36, 10));
    ASSERT_NE(gain, nullptr);
    std::vector<std::uint16_t> words(2);
    ASSERT_TRUE(gain->storeValue(1.0, words));
    EXPECT_EQ(words, (std::vector<std::uint16_t>{0x0000, 0x4000}));
}

/// A drive with the catalogue's biquad object whose every coefficient holds 0.25.
struct BiquadDrive {
    explicit BiquadDrive(int version, const ConfigObject& object = Prototype(BiquadConfig::kObjectId))
        : version(version), drive({&object}, version, kApplication)
    {
        for (int id : OfferedParameterIds(object, version)) {
            EXPECT_TRUE(drive.editor.setValue(BiquadConfig::kObjectId, id, 0.25));
        }
    }

    /// The coefficients that no longer hold 0.25, by id.
    std::map<int, double> Changed() const
    {
        // The exact comparison works because 0.25 is stored without rounding. A coefficient
        // written as 0.25 would go unnoticed here, so neither kStage nor the default coefficients
        // contain that value.
        std::map<int, double> changed;
        for (int id : OfferedParameterIds(Prototype(BiquadConfig::kObjectId), version)) {
            double value = 0;
            EXPECT_TRUE(drive.editor.getValue(BiquadConfig::kObjectId, id, value));
            if (value != 0.25) {
                changed[id] = value;
            }
        }
        return changed;
    }

    int version;
    TestDrive drive;
};

// Six different values, each exact in binary, so two coefficients written to each other's ids
// would show.
constexpr BiquadCoefficients kStage{.gain = 0.5, .a1 = -0.5, .a2 = 0.125, .b0 = 1.5, .b1 = -1.0, .b2 = 0.75};

TEST(WriteBiquadStage, WritesTheStageIds)
{
    BiquadDrive before(9);
    // Stage 2 starts at id 0 + 6 * 2 = 12; at index 10, stage 7 starts at 36 + 6 * 7 = 78.
    ASSERT_TRUE(config::WriteBiquadStage(before.drive.editor, 9, 2, kStage));
    EXPECT_EQ(before.Changed(),
              (std::map<int, double>{{12, 0.5}, {13, 1.5}, {14, -1.0}, {15, 0.75}, {16, -0.5}, {17, 0.125}}));

    BiquadDrive after(10);
    ASSERT_TRUE(config::WriteBiquadStage(after.drive.editor, 10, 7, kStage));
    EXPECT_EQ(after.Changed(),
              (std::map<int, double>{{78, 0.5}, {79, 1.5}, {80, -1.0}, {81, 0.75}, {82, -0.5}, {83, 0.125}}));

    BiquadDrive passThrough(10);
    ASSERT_TRUE(config::WriteBiquadStage(passThrough.drive.editor, 10, 0, BiquadCoefficients{}));
    EXPECT_EQ(passThrough.Changed(),
              (std::map<int, double>{{36, 1.0}, {37, 1.0}, {38, 0.0}, {39, 0.0}, {40, 0.0}, {41, 0.0}}));
}

TEST(WriteBiquadStage, StageOutsideTheObjectChangesNothing)
{
    for (const auto& [version, stage] : std::vector<std::pair<int, int>>{{9, 6}, {10, 8}, {10, -1}, {9, -1}}) {
        BiquadDrive drive(version);
        // A copy is needed, because GetWords gives access to the cache's own words and the check
        // would otherwise compare the cache with itself.
        const std::vector<std::uint16_t> words(drive.drive.cache.GetWords().begin(),
                                               drive.drive.cache.GetWords().end());
        EXPECT_FALSE(config::WriteBiquadStage(drive.drive.editor, version, stage, kStage)) << version << " " << stage;
        EXPECT_TRUE(std::equal(words.begin(), words.end(), drive.drive.cache.GetWords().begin()));
    }
}

TEST(WriteBiquadStage, StopsAtTheFirstRefusedCoefficient)
{
    BiquadDrive drive(10);
    BiquadCoefficients unstable = kStage;
    unstable.a1 = 2.0;  // out of range; written after gain, B0, B1 and B2
    // Stage 1 covers ids 42 to 47. A1 is id 46, so the four values before it stay written and A2
    // (47) is not reached: a write that fails half way is not undone.
    EXPECT_FALSE(config::WriteBiquadStage(drive.drive.editor, 10, 1, unstable));
    EXPECT_EQ(drive.Changed(), (std::map<int, double>{{42, 0.5}, {43, 1.5}, {44, -1.0}, {45, 0.75}}));
}

/// A model's stage list: each stage's coefficients and filter type.
class StageList : public config::IBiquadStageList {
public:
    struct Stage {
        BiquadCoefficients coefficients;
        int type = 1;
    };

    explicit StageList(int count) : stages(static_cast<std::size_t>(count)) {}

    int GetStageCount() const override { return static_cast<int>(stages.size()); }
    int GetFilterType(int stage) const override { return stages.at(static_cast<std::size_t>(stage)).type; }
    // at() throws on a stage outside the list, so a reader that runs past the stage count fails
    // the test instead of touching other memory.
    void SetCoefficients(int stage, const BiquadCoefficients& coefficients) override
    {
        stages.at(static_cast<std::size_t>(stage)).coefficients = coefficients;
    }

    std::vector<Stage> stages;
};

TEST(ReadBiquadStages, ReadsEveryStageOfTheObject)
{
    for (int version : {9, 10}) {
        SCOPED_TRACE(version);
        BiquadDrive drive(version);
        for (int stage = 0; stage < BiquadConfig::GetStageCount(version); ++stage) {
            BiquadCoefficients coefficients = kStage;
            // Gains of 0, 0.125, 0.25 and so on, up to 0.875, tell the stages apart.
            coefficients.gain = 0.125 * stage;
            ASSERT_TRUE(config::WriteBiquadStage(drive.drive.editor, version, stage, coefficients));
        }
        StageList list(8);
        list.stages[3].type = 0;  // filters nothing: keeps what it holds
        ASSERT_TRUE(config::ReadBiquadStages(drive.drive.editor, version, list));
        for (int stage = 0; stage < 8; ++stage) {
            BiquadCoefficients expected = kStage;
            expected.gain = 0.125 * stage;
            // At index 9 the object has six stages, so stages 6 and 7 of the list keep their
            // defaults, and the read still succeeds.
            if (stage == 3 || stage >= BiquadConfig::GetStageCount(version)) {
                expected = BiquadCoefficients{};
            }
            EXPECT_EQ(list.stages[static_cast<std::size_t>(stage)].coefficients, expected) << stage;
        }
    }
}

/// The biquad object of index 10 without stage 2's A1 (id 52).
class BiquadWithoutOneCoefficient : public ConfigObject {
public:
    BiquadWithoutOneCoefficient() : ConfigObject({.objectId = BiquadConfig::kObjectId, .versions = {0, 43}})
    {
        for (int id = 36; id <= 83; ++id) {
            // 36 + 6 * 2 + 4 = 52: within a stage A1 follows the gain, B0, B1 and B2.
            if (id != 52) {
                Add<forms::FixedPoint>(id, {10, 43}, forms::Signed(32, 30));
            }
        }
    }
};

TEST(ReadBiquadStages, StopsAtAFailedRead)
{
    const BiquadWithoutOneCoefficient object;
    TestDrive drive({&object}, 10, kApplication);
    for (int id : OfferedParameterIds(object, 10)) {
        ASSERT_TRUE(drive.editor.setValue(BiquadConfig::kObjectId, id, 0.25));
    }
    StageList list(8);
    EXPECT_FALSE(config::ReadBiquadStages(drive.editor, 10, list));
    const BiquadCoefficients read{.gain = 0.25, .a1 = 0.25, .a2 = 0.25, .b0 = 0.25, .b1 = 0.25, .b2 = 0.25};
    EXPECT_EQ(list.stages[0].coefficients, read);
    EXPECT_EQ(list.stages[1].coefficients, read);
    // Stage 2 keeps all its defaults although five of its six coefficients are there to read: a
    // stage is set only once its reads have all succeeded.
    EXPECT_EQ(list.stages[2].coefficients, BiquadCoefficients{});
    EXPECT_EQ(list.stages[3].coefficients, BiquadCoefficients{});
}

}  // namespace
}  // namespace jov::motion::drive::config::test
