#include "ConfigTestSupport.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/sam/SAMStructRegistry.h"
#include "config/sam/SAMVersion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;
using testing_support::Variants;

/// A structure with parameters and field editors of several versions and variants.
class MixedStruct : public SAMStruct {
public:
    explicit MixedStruct(int id = 7) : SAMStruct(id, {5, 43})
    {
        AddParameter<SAMParameter<unsigned short>>(3, VersionRange{0, 10});
        AddParameter<SAMParameter<unsigned short>>(1, VersionRange{10, 43});
        AddParameter<SAMParameter<unsigned short>>(2, VersionRange{0, 43}).AddTargetVariant(kTargetHardware, 1);
        AddParameter<SAMParameter<unsigned short>>(3, VersionRange{10, 43});
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(1, std::vector{0, 8}, VersionRange{10, 43});
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(3, std::vector{0, 4}, VersionRange{0, 43});
    }
};

TEST(SAMVersionTest, StructVersionKeepsWhatTheDriveSupports)
{
    const MixedStruct mixed;
    std::vector<int> ids{99};

    const StructVersion early(mixed, 6, Variants({{kTargetHardware, 0}}));
    early.ListParameterIds(ids);
    EXPECT_THAT(ids, ElementsAre(3));
    EXPECT_EQ(early.FindFieldEditor(1), nullptr);
    EXPECT_NE(early.FindFieldEditor(3), nullptr);

    const StructVersion late(mixed, 12, Variants({{kTargetHardware, 1}, {kTargetInterface, 2}}));
    late.ListParameterIds(ids);
    EXPECT_THAT(ids, ElementsAre(1, 2, 3));
    EXPECT_EQ(late.GetParameterCount(), 3u);
    EXPECT_EQ(late.FindParameter(3)->GetFrom(), 10);
    EXPECT_EQ(late.FindParameter(4), nullptr);
    EXPECT_EQ(late.FindFieldEditor(1)->GetParameterId(), 1);
    int variant = -1;
    EXPECT_TRUE(late.GetTargetVariant(kTargetInterface, variant));
    EXPECT_EQ(variant, 2);
    EXPECT_FALSE(late.GetTargetVariant(kTargetFeature, variant));

    // A structure the drive's version lacks keeps nothing, though its parameters would pass.
    const StructVersion before(mixed, 4, {});
    EXPECT_EQ(before.GetParameterCount(), 0u);
    EXPECT_EQ(before.FindFieldEditor(3), nullptr);
    EXPECT_EQ(&before.GetPrototype(), &mixed);
    EXPECT_EQ(before.GetVersionIndex(), 4);
}

TEST(SAMVersionTest, AnalogOutputStructureFromTheRegistryByVersion)
{
    SAMStructRegistry& registry = SAMStructRegistry::Instance();
    for (int versionIndex : {0, 1, 42}) {
        SAMVersion version(versionIndex, Variants({{kTargetRunMode, kRunModeApplication}}));
        EXPECT_TRUE(registry.BuildVersion(version));
        EXPECT_THAT(version.GetStructIds(), ElementsAre(1064));
        const StructVersion* analogOutput = version.GetStructVersion(1064);
        ASSERT_NE(analogOutput, nullptr);
        EXPECT_EQ(analogOutput->GetPrototype().GetStructId(), 1064);
        EXPECT_EQ(analogOutput->GetVersionIndex(), versionIndex);
        // Protocol index 0 predates the structure: its slot is filled, but empty.
        EXPECT_EQ(version.HasParameter(1064, 0), versionIndex >= 1);
        EXPECT_EQ(analogOutput->GetParameterCount(), versionIndex >= 1 ? 1u : 0u);
        EXPECT_FALSE(version.HasParameter(1064, 1));
    }
}

TEST(SAMVersionTest, LookupsOutsideTheRegisteredIds)
{
    SAMVersion version(20, {});
    SAMStructRegistry::Instance().BuildVersion(version);
    for (int id : {0, 1063, 1077, 1078, -1, 100000}) {
        EXPECT_EQ(version.GetStructVersion(id), nullptr) << id;
        EXPECT_FALSE(version.HasParameter(id, 0)) << id;
    }
    EXPECT_EQ(SAMStructRegistry::Instance().GetPrototype(1078), nullptr);
    EXPECT_EQ(SAMStructRegistry::Instance().GetPrototype(-1), nullptr);
}

TEST(SAMVersionTest, AddReplacesTheStructureOfAnId)
{
    const MixedStruct first;
    const MixedStruct second;
    const MixedStruct unslotted(1078);
    SAMVersion version(12, Variants({{kTargetHardware, 1}}));
    SAMStructRegistry::Instance().BuildVersion(version);

    EXPECT_TRUE(version.Add(std::make_unique<StructVersion>(first, 12, version.GetTargetVariants())));
    EXPECT_TRUE(version.Add(std::make_unique<StructVersion>(second, 12, version.GetTargetVariants())));
    EXPECT_THAT(version.GetStructIds(), ElementsAre(1064, 7));
    EXPECT_EQ(&version.GetStructVersion(7)->GetPrototype(), &second);
    EXPECT_TRUE(version.HasParameter(7, 2));

    SAMStructRegistry::Instance().BuildVersion(version);
    EXPECT_THAT(version.GetStructIds(), ElementsAre(7, 1064));

    EXPECT_FALSE(version.Add(std::make_unique<StructVersion>(unslotted, 12, version.GetTargetVariants())));
    EXPECT_FALSE(version.Add(nullptr));
    EXPECT_THAT(version.GetStructIds(), ElementsAre(7, 1064));
    int variant = -1;
    EXPECT_TRUE(version.GetTargetVariant(kTargetHardware, variant));
    EXPECT_EQ(variant, 1);
    EXPECT_EQ(version.GetVersionIndex(), 12);
}

TEST(SAMVersionTest, ReleasedRegistryIsBuiltAnewOnNextUse)
{
    const SAMStruct* before = SAMStructRegistry::Instance().GetPrototype(1064);
    ASSERT_NE(before, nullptr);
    SAMStructRegistry::Release();
    SAMStructRegistry::Release();  // twice is harmless
    SAMVersion version(3, {});
    EXPECT_TRUE(SAMStructRegistry::Instance().BuildVersion(version));
    EXPECT_TRUE(version.HasParameter(1064, 0));
}

}  // namespace
}  // namespace jov::motion::drive::config
