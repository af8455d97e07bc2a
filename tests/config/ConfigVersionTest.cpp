#include "ConfigTestSupport.h"

#include "config/values/CachedParameter_Native.h"
#include "config/values/CachedParameter_Text.h"
#include "config/fields/FieldEditor_BitMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;
using namespace testing_support;

using U16 = CachedParameter_Native<std::uint16_t>;
using U32 = CachedParameter_Native<std::uint32_t>;

// Ids 0 to 6 with group keys 0, 1, 1, 0, 2, 2, 2 and word counts 1, 2, 2, 1, 1, 1, 1.
class LayoutExample : public ConfigObject {
public:
    LayoutExample() : ConfigObject({.objectId = 7, .versions = {0, 43}, .canOpenIndex = 0x2007, .stored = true})
    {
        Add<U16>(0, {0, 43});
        Add<U32>(1, {0, 43}, 1);
        Add<U32>(2, {0, 43}, 1);
        Add<U16>(3, {0, 43});
        AddEach<U16>(4, 6, {0, 43}, 2);
    }
};

// Declared out of id order, with a parameter that only later versions have.
class Reordered : public ConfigObject {
public:
    Reordered() : ConfigObject({.objectId = 8, .versions = {0, 43}})
    {
        Add<U16>(9, {0, 43});
        Add<U16>(21, {10, 43});
        Add<U16>(11, {0, 43});
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(21, std::vector{0, 8});
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(11, std::vector{0, 4}, VersionRange{20, 43});
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(11, std::vector{0, 8});
    }
};

class Wordless : public ConfigObject {
public:
    Wordless() : ConfigObject({.objectId = 9, .versions = {0, 43}}) { Add<CachedParameter_Text>(0, {0, 43}, 0); }
};

// Two prototypes of one object id for different communication interfaces.
class ProcessDataLike : public ConfigObject {
public:
    explicit ProcessDataLike(bool firstInterface) : ConfigObject({.objectId = 1000, .versions = {0, 43}})
    {
        AddEach<U16>(0, firstInterface ? 1 : 3, {0, 43});
        const auto rules = firstInterface ? std::vector{0} : std::vector{1, 3};
        for (const int variant : rules) {
            AddTargetVariant(kTargetInterface, variant);
            AddTargetVariantToEachParameter(kTargetInterface, variant);
        }
    }
};

// Exists in boot-loader mode too, with only its identification parameters.
class FirmwareLike : public ConfigObject {
public:
    FirmwareLike() : ConfigObject({.objectId = 44, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
    {
        AddTargetVariant(kTargetRunMode, kAnyVariant);
        AddEach<U16>(0, 3, {0, 43});
        AddParameterTargetVariant({0, 2}, kTargetRunMode, kAnyVariant);
    }
};

class BootloaderOnly : public ConfigObject {
public:
    BootloaderOnly() : ConfigObject({.objectId = 16, .access = ObjectAccess::WriteOnly, .versions = {0, 43}})
    {
        AddTargetVariant(kTargetRunMode, kRunModeBootloader);
        Add<U16>(0, {0, 43}).AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    }
};

// An entry count in parameter 0 decides how many entries follow.
class MappingLike : public ConfigObject {
public:
    MappingLike() : ConfigObject({.objectId = 1040, .versions = {0, 43}, .stored = true})
    {
        AddEach<U16>(0, 8, {0, 43});
    }
    bool HasVariableParameterSet() const override { return true; }
    void GetLeadingParameters(std::vector<int>& ids) const override { ids = {0, 99}; }
    bool IsParameterActive(int parameterId, const CacheEditor& editor) const override
    {
        unsigned short count = 0;
        return parameterId == 0 || (editor.getValue(GetObjectId(), 0, count) && parameterId <= count);
    }
};

class ConfigVersionTest : public testing::Test {
protected:
    LayoutExample layout;
    Reordered reordered;
    Wordless wordless;
    ProcessDataLike firstInterface{true};
    ProcessDataLike otherInterfaces{false};
    FirmwareLike firmware;
    BootloaderOnly bootloaderOnly;
    MappingLike mapping;

    std::vector<const ConfigObject*> Catalogue() const
    {
        return {&layout,          &reordered, &wordless,       &firstInterface,
                &otherInterfaces, &firmware,  &bootloaderOnly, &mapping};
    }
    std::vector<int> Ids(const ConfigVersion& version) const
    {
        std::vector<int> ids;
        for (const auto& object : version.GetObjects()) {
            ids.push_back(object->GetObject().GetObjectId());
        }
        return ids;
    }
};

TEST_F(ConfigVersionTest, LayoutExampleGroupsAndOffsets)
{
    const TestDrive drive(Catalogue(), 16);
    const ObjectVersion* object = drive.version.FindObjectVersion(7);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetWordCount(), 9);
    const int expectedGroups[] = {0, 1, 1, 2, 3, 3, 3};
    const int expectedOffsets[] = {0, 1, 3, 5, 6, 7, 8};
    for (int id = 0; id <= 6; ++id) {
        int group = -2;
        int offset = -2;
        ASSERT_TRUE(object->GetParameterGroup(id, group));
        ASSERT_TRUE(object->GetParameterOffset(id, offset));
        EXPECT_EQ(group, expectedGroups[id]) << id;
        EXPECT_EQ(offset, expectedOffsets[id]) << id;
    }
    const int expectedFirst[] = {0, 1, 3, 4, -1, -1, -1};
    for (int g = 0; g < 7; ++g) {
        int first = -2;
        ASSERT_TRUE(object->GetGroupFirstParameter(g, first));
        EXPECT_EQ(first, expectedFirst[g]) << g;
    }
    int first = 0;
    EXPECT_FALSE(object->GetGroupFirstParameter(7, first));
    EXPECT_FALSE(object->GetGroupFirstParameter(-1, first));

    ParameterSlot slot;
    ASSERT_TRUE(object->FindGroupAtOffset(5, slot));
    EXPECT_EQ(slot.parameterId, 3);
    EXPECT_EQ(slot.group, 2);
    EXPECT_EQ(slot.index, 3);
    EXPECT_FALSE(object->FindGroupAtOffset(3, slot));   // inside group 1, not its start
    EXPECT_FALSE(object->FindGroupAtOffset(-1, slot));  // the unused entries are no groups
    EXPECT_EQ(object->GetGroupWordCount(*object->FindParameter(5)), 3);
    EXPECT_EQ(object->GetGroupWordCount(*object->FindParameter(3)), 1);
}

TEST_F(ConfigVersionTest, LocateValueAndGroupWords)
{
    TestDrive drive(Catalogue(), 16);
    std::span<std::uint16_t> words;
    ASSERT_TRUE(drive.cache.locateValue(7, 4, words));
    EXPECT_EQ(words.size(), 1u);
    std::span<std::uint16_t> group;
    ASSERT_TRUE(drive.cache.locateValueDynamic(7, 4, group));
    EXPECT_EQ(group.size(), 3u);
    EXPECT_EQ(group.data(), words.data());
    ASSERT_TRUE(drive.cache.locateValueDynamic(7, 3, group));
    EXPECT_EQ(group.size(), 1u);
    // From the group's last member the group would reach past the object: refused.
    EXPECT_FALSE(drive.cache.locateValueDynamic(7, 6, group));
    EXPECT_FALSE(drive.cache.locateValue(7, 42, words));
    EXPECT_FALSE(drive.cache.locateValue(77, 0, words));
}

TEST_F(ConfigVersionTest, CacheHoldsObjectsBackToBackInCatalogueOrder)
{
    TestDrive drive(Catalogue(), 16, Variants({{0, 0}, {2, 1}}));
    EXPECT_THAT(Ids(drive.version), ElementsAre(7, 8, 9, 1000, 44, 1040));
    std::span<std::uint16_t> layoutWords;
    std::span<std::uint16_t> reorderedWords;
    ASSERT_TRUE(drive.cache.locateObject(7, layoutWords));
    ASSERT_TRUE(drive.cache.locateObject(8, reorderedWords));
    EXPECT_EQ(layoutWords.data(), drive.cache.GetWords().data());
    EXPECT_EQ(reorderedWords.data(), layoutWords.data() + 9);
    EXPECT_EQ(drive.cache.GetWordCount(), 9 + 3 + 0 + 2 + 4 + 9);
    for (std::uint16_t word : drive.cache.GetWords()) {
        EXPECT_EQ(word, 0);
    }
    std::span<std::uint16_t> none;
    EXPECT_FALSE(drive.cache.locateObject(9, none));  // in the version, without words
    EXPECT_TRUE(none.empty());
    EXPECT_NE(drive.version.FindObjectVersion(9), nullptr);
}

TEST_F(ConfigVersionTest, OneObjectIdPerInterfaceVariant)
{
    const TestDrive third(Catalogue(), 16, Variants({{0, 3}}));
    const ObjectVersion* object = third.version.FindObjectVersion(1000);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(&object->GetObject(), &otherInterfaces);
    EXPECT_EQ(object->GetParameters().size(), 4u);
    const TestDrive zeroth(Catalogue(), 16, Variants({{0, 0}}));
    EXPECT_EQ(&zeroth.version.FindObjectVersion(1000)->GetObject(), &firstInterface);
    const TestDrive second(Catalogue(), 16, Variants({{0, 2}}));
    EXPECT_EQ(second.version.FindObjectVersion(1000), nullptr);
}

TEST_F(ConfigVersionTest, LayoutFollowsDeclarationOrderAndTheVersion)
{
    const TestDrive old(Catalogue(), 5);
    const ObjectVersion* before = old.version.FindObjectVersion(8);
    int offset = -1;
    ASSERT_TRUE(before->GetParameterOffset(11, offset));
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(before->FindParameter(21), nullptr);
    EXPECT_EQ(before->FindParameter(22), nullptr);  // above the largest id
    EXPECT_EQ(before->FindParameter(-1), nullptr);

    const TestDrive newer(Catalogue(), 25);
    const ObjectVersion* after = newer.version.FindObjectVersion(8);
    ASSERT_TRUE(after->GetParameterOffset(21, offset));
    EXPECT_EQ(offset, 1);
    ASSERT_TRUE(after->GetParameterOffset(11, offset));
    EXPECT_EQ(offset, 2);

    // The first supported editor of a parameter wins; a version without the parameter keeps its editor.
    const auto* narrow = dynamic_cast<const FieldEditor_BitMap<unsigned short>*>(after->FindFieldEditor(11));
    ASSERT_NE(narrow, nullptr);
    unsigned short field = 0;
    ASSERT_TRUE(narrow->GetField(1, 0x00F0, field));
    EXPECT_EQ(field, 0xF);
    ASSERT_NE(before->FindFieldEditor(11), nullptr);
    ASSERT_TRUE(dynamic_cast<const FieldEditor_BitMap<unsigned short>*>(before->FindFieldEditor(11))
                    ->GetField(1, 0x00F0, field));
    EXPECT_EQ(field, 0);
    EXPECT_NE(before->FindFieldEditor(21), nullptr);
    EXPECT_EQ(before->FindFieldEditor(9), nullptr);
}

TEST_F(ConfigVersionTest, BootloaderModeOffersOnlyWhatAsksForIt)
{
    const TestDrive bootloader(Catalogue(), 1, Variants({{0, 2}, {2, 0}}));
    EXPECT_TRUE(bootloader.version.IsBootloaderMode());
    EXPECT_THAT(Ids(bootloader.version), ElementsAre(44, 16));
    const ObjectVersion* firmwareVersion = bootloader.version.FindObjectVersion(44);
    EXPECT_EQ(firmwareVersion->GetParameters().size(), 2u);
    EXPECT_TRUE(bootloader.version.FindParameter(44, 2));
    EXPECT_FALSE(bootloader.version.FindParameter(44, 1));

    const TestDrive running(Catalogue(), 1, Variants({{0, 2}, {2, 1}}));
    EXPECT_FALSE(running.version.IsBootloaderMode());
    EXPECT_EQ(running.version.FindObjectVersion(16), nullptr);
    EXPECT_EQ(running.version.FindObjectVersion(44)->GetParameters().size(), 4u);
}

TEST_F(ConfigVersionTest, ActiveParametersFollowTheEntryCount)
{
    TestDrive drive(Catalogue(), 16);
    const ObjectVersion* object = drive.version.FindObjectVersion(1040);
    std::vector<int> ids{42};
    object->GetLeadingParameters(ids);
    EXPECT_THAT(ids, ElementsAre(0));  // 99 is not a parameter here
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(1040, 0, 3));
    object->GetActiveParameters(ids, drive.editor);
    EXPECT_THAT(ids, ElementsAre(0, 1, 2, 3));

    drive.version.FindObjectVersion(7)->GetLeadingParameters(ids);
    EXPECT_TRUE(ids.empty());
    drive.version.FindObjectVersion(8)->GetActiveParameters(ids, drive.editor);
    EXPECT_THAT(ids, ElementsAre(9, 21, 11));
}

TEST_F(ConfigVersionTest, TargetVariantsAndCapabilities)
{
    const TestDrive drive(Catalogue(), 16, Variants({{2, 1}, {0, 3}, {0, 1}}), nullptr, nullptr,
                          1 | (std::uint64_t{2} << 10));
    int variant = -1;
    ASSERT_TRUE(drive.version.GetInterfaceVariant(variant));
    EXPECT_EQ(variant, 3);
    EXPECT_FALSE(drive.version.GetTargetVariant(kTargetHardware, variant));
    EXPECT_TRUE(drive.version.GetCapabilityFlag());
    EXPECT_EQ(drive.version.GetPrimaryCapability(), 2);
    EXPECT_EQ(drive.version.GetDeviceCount(kDeviceEnDat22), 2);
    ASSERT_EQ(drive.version.GetFeedbackDevices().size(), 1u);
    const CapabilityDescriptor* endat = drive.version.GetFeedbackDevices().front();
    EXPECT_EQ(drive.version.FindCapability(endat->GetId()), endat);
    EXPECT_EQ(drive.version.GetAllDevices().size(), 3u);
    EXPECT_EQ(drive.version.GetDevicesWithoutHallsAndAnalogInput().size(), 2u);
    EXPECT_FALSE(TestDrive(Catalogue(), 16).version.GetInterfaceVariant(variant));
}

TEST(CatalogueDeclaration, OneIdInTwoVersionRangesIsOneParameterAtATime)
{
    class Changing : public ConfigObject {
    public:
        Changing() : ConfigObject({.objectId = 25, .versions = {0, 43}})
        {
            Add<CachedParameter_Native<std::uint16_t>>(2, {0, 7});
            Add<CachedParameter_Native<std::uint32_t>>(2, {7, 43});
            Add<CachedParameter_Native<std::uint16_t>>(3, {0, 43});
        }
    };
    const Changing object;
    const TestDrive before({&object}, 6);
    const TestDrive after({&object}, 7);
    EXPECT_EQ(before.version.FindObjectVersion(25)->GetWordCount(), 2);
    EXPECT_EQ(after.version.FindObjectVersion(25)->GetWordCount(), 3);
    EXPECT_EQ(after.version.FindObjectVersion(25)->FindParameter(2)->GetWordCount(), 2);
    std::uint32_t wide = 0;
    EXPECT_TRUE(after.editor.getValue(25, 2, wide));
    EXPECT_FALSE(before.editor.getValue(25, 2, wide));
}

TEST(CatalogueDeclaration, EachParameterOwnsItsOwnValidator)
{
    class Declared : public ConfigObject {
    public:
        Declared() : ConfigObject({.objectId = 3})
        {
            AddEach<CachedParameter_Native<short>>(0, 2, {0, 43}, 0, MakeNumericRange<short>(-10, 10));
        }
    };
    const Declared object;
    std::vector<const ParamValidator<short>*> validators;
    for (const auto& parameter : object.GetParameters()) {
        validators.push_back(dynamic_cast<const CachedParameter_Native<short>&>(*parameter).GetValidator());
        ASSERT_NE(validators.back(), nullptr);
        EXPECT_TRUE(validators.back()->IsValid(-10));
        EXPECT_FALSE(validators.back()->IsValid(11));
    }
    EXPECT_NE(validators[0], validators[1]);
    EXPECT_NE(validators[1], validators[2]);
}

}  // namespace
}  // namespace jov::motion::drive::config
