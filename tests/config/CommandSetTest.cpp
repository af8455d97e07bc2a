#include "ConfigTestSupport.h"

#include "config/commands/CANOpenCommandSet.h"
#include "config/values/CachedParameter_Native.h"
#include "config/commands/JOVKalmirCommandSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace jov::motion::drive::config {

// Readable failures for selects.
void PrintTo(const CommandSet::Select& s, std::ostream* os)
{
    *os << "{index 0x" << std::hex << s.index << std::dec << ", sub " << s.subIndex << ", offset " << s.wordOffset
        << (s.bySubIndex ? ", by sub" : ", by offset") << ", size " << s.size << "}";
}
bool operator==(const CommandSet::Select& a, const CommandSet::Select& b)
{
    return a.index == b.index && a.subIndex == b.subIndex && a.wordOffset == b.wordOffset &&
           a.bySubIndex == b.bySubIndex && a.size == b.size;
}

namespace {

using namespace testing_support;
using Select = CommandSet::Select;

struct Param {
    int id;
    int words;  ///< 1 or 2
    int groupKey = 0;
};

/// An object of any id and index with 16- and 32-bit parameters.
class FakeObject : public ConfigObject {
public:
    FakeObject(int id, int index, std::initializer_list<Param> params, ObjectAccess access = ObjectAccess::ReadWrite)
        : ConfigObject({.objectId = id, .access = access, .versions = {0, 43}, .canOpenIndex = index})
    {
        for (const Param& p : params) {
            if (p.words == 1) {
                Add<CachedParameter_Native<std::uint16_t>>(p.id, {0, 43}, p.groupKey);
            } else {
                Add<CachedParameter_Native<std::uint32_t>>(p.id, {0, 43}, p.groupKey);
            }
        }
    }
};

/// A process-data mapping object: the entry count in parameter 0, then 32-bit entries; only the
/// entries up to the count are exchanged.
class FakeMapping : public ConfigObject {
public:
    FakeMapping(int id, int entries, ObjectAccess access = ObjectAccess::ReadWrite, bool writesFromFirstEntry = false)
        : ConfigObject({.objectId = id, .access = access, .versions = {0, 43}, .canOpenIndex = 0x20EA}),
          writesFromFirstEntry_(writesFromFirstEntry)
    {
        Add<CachedParameter_Native<std::uint16_t>>(0, {0, 43});
        AddEach<CachedParameter_Native<std::uint32_t>>(1, entries, {0, 43});
    }
    bool HasVariableParameterSet() const override { return true; }
    int FirstExchangeParameter(bool read) const override { return !read && writesFromFirstEntry_ ? 1 : 0; }
    bool IsParameterActive(int parameterId, const CacheEditor& editor) const override
    {
        std::uint16_t count = 0;
        return parameterId == 0 || (editor.getValue(GetObjectId(), 0, count) && parameterId <= count);
    }

private:
    bool writesFromFirstEntry_;
};

/// Objects of both command sets' rules: a block object, the prefix object, grouped parameters,
/// standard indexes, objects without an index, a shared index, and the communication objects.
struct Objects {
    FakeObject prefix{4, 0x20B0, {{0, 1}, {1, 2}, {2, 1}}};
    FakeObject withoutIndex{16, kNoCanOpenIndex, {{0, 1}}};
    FakeObject grouped{22, 0x2023, {{0, 1}, {1, 2, 1}, {2, 2, 1}, {3, 1}}};
    FakeObject sharedIndexLow{28, 0x2003, {{0, 1}, {1, 1}}};
    FakeObject block{30, 0x20E3, {{0, 1}, {1, 2}, {2, 1}}};
    FakeObject sharedIndexHigh{39, 0x2003, {{0, 2}}};
    FakeObject specialWithoutRule{64, kSpecialCanOpenIndex, {{0, 1}}};
    FakeObject primaryChannel{70, 0x2006, {{0, 1}, {1, 1}, {2, 2}, {3, 2}}};
    FakeObject canOpenSettings{71, 0x20E6, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {6, 1}, {7, 1}, {12, 1}}};
    FakeObject timers{72, 0x20E8, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}};
    FakeObject cobIds{73, kSpecialCanOpenIndex, {{0, 2}, {1, 2}, {5, 2}, {64, 1}, {65, 1}, {66, 1}}};
    FakeObject control{76, kNoCanOpenIndex, {{0, 1}, {1, 1}, {2, 2}, {3, 1}}};
    FakeObject lifetimeFactor{141, 0x100D, {{0, 1}}};
    FakeObject guardTime{142, 0x100C, {{0, 1}}};
    FakeObject cyclicPeriod{143, 0x60C2, {{0, 1}, {1, 1}}};
    FakeObject status{192, kNoCanOpenIndex, {{0, 1}, {1, 1}, {2, 2}}};
    FakeMapping receive{1000, 8};
    FakeMapping receive5{1005, 8};
    FakeMapping receive26{1026, 8, ObjectAccess::ReadOnly};
    FakeMapping transmit{1032, 8};
    FakeMapping transmitNative{1057, 9, ObjectAccess::ReadWrite, true};

    std::vector<const ConfigObject*> All() const
    {
        return {&prefix,
                &withoutIndex,
                &grouped,
                &sharedIndexLow,
                &block,
                &sharedIndexHigh,
                &specialWithoutRule,
                &primaryChannel,
                &canOpenSettings,
                &timers,
                &cobIds,
                &control,
                &lifetimeFactor,
                &guardTime,
                &cyclicPeriod,
                &status,
                &receive,
                &receive5,
                &receive26,
                &transmit,
                &transmitNative};
    }
};

/// A drive of one interface variant with both command sets bound to it.
class CommandSetTest : public testing::Test {
protected:
    Objects objects;
    std::unique_ptr<TestDrive> drive;
    std::unique_ptr<JOVKalmirCommandSet> kalmir;
    std::unique_ptr<CANOpenCommandSet> canOpen;

    void SetUp() override { Connect(0); }

    void Connect(std::optional<int> interfaceVariant)
    {
        TargetVariantList variants;
        if (interfaceVariant) {
            variants = Variants({{kTargetInterface, *interfaceVariant}});
        }
        drive = std::make_unique<TestDrive>(objects.All(), 20, variants);
        for (int id : {1000, 1005, 1026, 1032, 1057}) {
            EXPECT_TRUE(drive->editor.setValue<std::uint16_t>(id, 0, 8));
        }
        kalmir = std::make_unique<JOVKalmirCommandSet>(&drive->version);
        kalmir->SetCacheEditor(&drive->editor);
        canOpen = std::make_unique<CANOpenCommandSet>(&drive->version);
        canOpen->SetCacheEditor(&drive->editor);
    }

    std::vector<const CommandSet*> BothSets() const { return {kalmir.get(), canOpen.get()}; }

    static std::optional<Select> ParameterSelect(const CommandSet& set, int objectId, int parameterId)
    {
        Select select;
        if (!set.GetParameterSelect(objectId, parameterId, select)) {
            return std::nullopt;
        }
        return select;
    }
    static std::optional<std::vector<Select>> ObjectSelects(const CommandSet& set, int objectId, bool read = true)
    {
        CommandSet::SelectList list{std::make_shared<Select>(1, 1, 1, true, 1)};  // emptied first
        const bool ok = set.GetObjectSelects(objectId, read, list);
        std::vector<Select> selects;
        for (const auto& s : list) {
            selects.push_back(*s);
        }
        if (!ok) {
            EXPECT_TRUE(selects.empty());
            return std::nullopt;
        }
        return selects;
    }
    struct Named {
        int objectId;
        int parameterId;
        friend bool operator==(const Named&, const Named&) = default;
        friend void PrintTo(const Named& n, std::ostream* os)
        {
            *os << "(" << n.objectId << ", " << n.parameterId << ")";
        }
    };
    static std::optional<Named> SelectParameter(const CommandSet& set, const Select& select, int objectId)
    {
        int parameterId = -99;
        if (!set.GetSelectParameter(std::make_shared<Select>(select), objectId, parameterId)) {
            return std::nullopt;
        }
        return Named{objectId, parameterId};
    }
};

TEST_F(CommandSetTest, FreshSelectAndEquality)
{
    const Select fresh;
    EXPECT_EQ(fresh, Select(0, 0, 0, false, 0));
    const Select a(0x2023, 2, 1, true, 8);
    EXPECT_TRUE(a.Equals(Select(0x2023, 2, 7, true, 8)));   // same sub-index
    EXPECT_TRUE(a.Equals(Select(0x2023, 5, 1, true, 8)));   // same word offset
    EXPECT_FALSE(a.Equals(Select(0x2023, 5, 7, true, 8)));  // neither
    EXPECT_FALSE(a.Equals(Select(0x2023, 2, 1, true, 4)));
    EXPECT_FALSE(a.Equals(Select(0x2023, 2, 1, false, 8)));
    EXPECT_FALSE(a.Equals(Select(0x2024, 2, 1, true, 8)));
    EXPECT_EQ(kalmir->GetKind(), 1);
    EXPECT_EQ(canOpen->GetKind(), 2);
}

TEST_F(CommandSetTest, GroupedParametersShareOneSelectInBothSets)
{
    // Parameters 1 and 2 share group key 1: one sub-index for both, carrying both.
    EXPECT_EQ(ParameterSelect(*kalmir, 22, 0), Select(0x2023, 1, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*kalmir, 22, 1), Select(0x2023, 2, 1, true, 8));
    EXPECT_EQ(ParameterSelect(*kalmir, 22, 2), Select(0x2023, 2, 3, true, 8));
    EXPECT_EQ(ParameterSelect(*kalmir, 22, 3), Select(0x2023, 3, 5, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 22, 2), Select(0x2023, 2, 0, true, 8));
    EXPECT_EQ(ParameterSelect(*kalmir, 22, 9), std::nullopt);

    const std::vector<Select> expected{{0x2023, 1, 0, true, 2}, {0x2023, 2, 1, true, 8}, {0x2023, 3, 5, true, 2}};
    EXPECT_EQ(ObjectSelects(*kalmir, 22), expected);
    EXPECT_EQ(ObjectSelects(*canOpen, 22)->size(), 3u);

    // The group's select names its first parameter.
    EXPECT_EQ(SelectParameter(*kalmir, expected[1], 22), (Named{22, 1}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2023, 2, 0, true, 8), 5), (Named{22, 1}));
    // A sub-index past the groups but below the parameter count names no parameter (-1).
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x2023, 4, 0, true, 2), 22), (Named{22, -1}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x2023, 5, 0, true, 2), 22), std::nullopt);
}

TEST_F(CommandSetTest, BlockObjectsTravelWholeAtSubIndexOne)
{
    for (const CommandSet* set : BothSets()) {
        const Select whole(0x20E3, 1, 0, true, 8);
        EXPECT_EQ(ObjectSelects(*set, 30), std::vector<Select>{whole});
        EXPECT_EQ(ObjectSelects(*set, 30, false), std::vector<Select>{whole});
        EXPECT_EQ(ParameterSelect(*set, 30, 2), whole);
        EXPECT_EQ(SelectParameter(*set, whole, 30), (Named{30, 0}));
    }
}

TEST_F(CommandSetTest, PrefixObjectCarriesItsWordsThroughTheParameter)
{
    // Parameter 2 starts at word 3: the select carries words 0 to 3.
    EXPECT_EQ(ParameterSelect(*kalmir, 4, 2), Select(0x20B0, 3, 0, true, 8));
    EXPECT_EQ(ParameterSelect(*kalmir, 4, 0), Select(0x20B0, 1, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 4, 2), Select(0x20B0, 3, 0, true, 8));
    EXPECT_EQ(ObjectSelects(*kalmir, 4), std::nullopt);
    EXPECT_EQ(ObjectSelects(*canOpen, 4), std::nullopt);
}

TEST_F(CommandSetTest, StandardIndexesAddressTheirFirstEntryAtSubIndexZero)
{
    EXPECT_EQ(ParameterSelect(*kalmir, 142, 0), Select(0x100C, 0, 0, true, 2));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x100C, 0, 0, true, 2), 142), (Named{142, 0}));
    // An index outside the standard list keeps group + 1.
    EXPECT_EQ(ParameterSelect(*kalmir, 143, 1), Select(0x60C2, 2, 1, true, 2));

    // CANopen addresses the same entries; its one-byte entries carry one byte.
    EXPECT_EQ(ParameterSelect(*canOpen, 142, 0), Select(0x100C, 0, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 141, 0), Select(0x100D, 0, 0, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 143, 1), Select(0x60C2, 2, 0, true, 1));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x100C, 0, 0, true, 2), 0), (Named{142, 0}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x60C2, 2, 0, true, 1), 0), (Named{143, 1}));
}

TEST_F(CommandSetTest, ObjectsWithoutAnAccessAreRefused)
{
    for (const CommandSet* set : BothSets()) {
        for (int id : {16, 64, 5, 194, 999, 1064, 193, -1}) {
            EXPECT_EQ(ParameterSelect(*set, id, 0), std::nullopt) << id;
            EXPECT_EQ(ObjectSelects(*set, id), std::nullopt) << id;
        }
    }
}

TEST_F(CommandSetTest, WithoutAConfigurationVersionNothingIsAddressed)
{
    JOVKalmirCommandSet unbound(nullptr);
    CANOpenCommandSet unboundCanOpen(nullptr);
    EXPECT_EQ(ParameterSelect(unbound, 22, 0), std::nullopt);
    EXPECT_EQ(ObjectSelects(unboundCanOpen, 22), std::nullopt);
    EXPECT_EQ(SelectParameter(unboundCanOpen, Select(0x2023, 1, 0, true, 2), 22), std::nullopt);
    // Rebinding picks up the drive's configuration.
    unbound.SetConfigVersion(&drive->version);
    EXPECT_EQ(ParameterSelect(unbound, 22, 0), Select(0x2023, 1, 0, true, 2));
}

TEST_F(CommandSetTest, MappingObjectsNeedTheCacheEditorForTheirListing)
{
    JOVKalmirCommandSet set(&drive->version);
    CANOpenCommandSet canOpenSet(&drive->version);
    EXPECT_EQ(ObjectSelects(canOpenSet, 1005), std::nullopt);
    EXPECT_TRUE(ObjectSelects(set, 22).has_value());  // fixed parameter sets need no editor
    canOpenSet.SetCacheEditor(&drive->editor);
    EXPECT_EQ(ObjectSelects(canOpenSet, 1005)->size(), 8u);
}

TEST_F(CommandSetTest, NativeCobIdRuleOnInterfaceVariantZero)
{
    // Parameters below 64 at their own index; the transmission types behind object 1057's words.
    EXPECT_EQ(ParameterSelect(*kalmir, 73, 5), Select(0x20E9, 3, 4, true, 4));
    const int mappingWords = 1 + 2 * 9;
    EXPECT_EQ(ParameterSelect(*kalmir, 73, 64), Select(0x20EA, 10, mappingWords, true, 2));
    EXPECT_EQ(ParameterSelect(*kalmir, 73, 66), Select(0x20EA, 12, mappingWords + 2, true, 2));

    EXPECT_EQ(ObjectSelects(*kalmir, 73)->size(), 6u);
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20E9, 3, 4, true, 4), 0), (Named{73, 5}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20EA, 12, mappingWords + 2, true, 2), 0), (Named{73, 66}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20EA, 2, 3, true, 4), 0), (Named{1057, 2}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20EA, 2, 2, true, 4), 0), std::nullopt);  // mid-parameter

    Connect(3);
    EXPECT_EQ(ParameterSelect(*kalmir, 73, 5), std::nullopt);
    EXPECT_EQ(ObjectSelects(*kalmir, 73), std::nullopt);
    Connect(std::nullopt);
    EXPECT_EQ(ParameterSelect(*kalmir, 73, 5), std::nullopt);
}

TEST_F(CommandSetTest, NativeProcessDataRuleByInterfaceVariant)
{
    // Variant 0: every mapping object numbers from its own start.
    EXPECT_EQ(ParameterSelect(*kalmir, 1032, 0), Select(0x20EA, 0, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*kalmir, 1005, 3), Select(0x20EA, 3, 5, true, 4));
    EXPECT_EQ(ParameterSelect(*kalmir, 1026, 1), std::nullopt);  // read-only

    // Variant 3: sub-indexes from 1, and 1032 follows 1000's nine parameters and 17 words.
    Connect(3);
    EXPECT_EQ(ParameterSelect(*kalmir, 1000, 0), Select(0x20EA, 1, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*kalmir, 1032, 0), Select(0x20EA, 10, 17, true, 2));
    EXPECT_EQ(ParameterSelect(*kalmir, 1032, 2), Select(0x20EA, 12, 20, true, 4));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20EA, 12, 20, true, 4), 0), (Named{1032, 2}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20EA, 2, 1, true, 4), 0), (Named{1000, 1}));
    EXPECT_EQ(SelectParameter(*kalmir, Select(0x20E9, 2, 1, true, 4), 0), std::nullopt);

    // The listing runs from the first exchanged parameter through parameter 16.
    const auto selects = ObjectSelects(*kalmir, 1032);
    ASSERT_TRUE(selects.has_value());
    ASSERT_EQ(selects->size(), 9u);
    EXPECT_EQ(selects->front(), Select(0x20EA, 10, 17, true, 2));
}

TEST_F(CommandSetTest, NativeProcessDataListingOfTheWrittenNativeTransmitMapping)
{
    // Object 1057 is written from its first entry on, read from its count on.
    EXPECT_EQ(ObjectSelects(*kalmir, 1057, true)->size(), 10u);
    const auto written = ObjectSelects(*kalmir, 1057, false);
    ASSERT_EQ(written->size(), 9u);
    EXPECT_EQ(written->front(), Select(0x20EA, 1, 1, true, 4));
}

TEST_F(CommandSetTest, CANopenProcessDataAtTheMappingIndexes)
{
    EXPECT_EQ(ParameterSelect(*canOpen, 1005, 0), Select(0x1605, 0, 0, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 1005, 3), Select(0x1605, 3, 0, true, 4));
    EXPECT_EQ(ParameterSelect(*canOpen, 1026, 1), Select(0x1620, 1, 0, true, 4));
    EXPECT_EQ(ParameterSelect(*canOpen, 1032, 2), Select(0x1A00, 2, 0, true, 4));
    EXPECT_EQ(CANOpenCommandSet::GetMappingIndex(1027), 0x1621);
    EXPECT_EQ(CANOpenCommandSet::GetMappingIndex(1063), 0x1A1F);
    EXPECT_EQ(CANOpenCommandSet::GetMappingIndex(1064), -1);

    EXPECT_EQ(SelectParameter(*canOpen, Select(0x1620, 4, 0, true, 4), 0), (Named{1026, 4}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x1605, 3, 0, true, 4), 0), (Named{1005, 3}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x1A1F, 1, 0, true, 4), 0), (Named{1063, 1}));
    // Indexes no mapping object uses name none.
    for (int unused : {0x161A, 0x1622, 0x1A20}) {
        EXPECT_EQ(SelectParameter(*canOpen, Select(unused, 1, 0, true, 4), 0), std::nullopt) << unused;
    }

    // The listing holds the mapped entries, never the count.
    ASSERT_TRUE(drive->editor.setValue<std::uint16_t>(1005, 0, 2));
    const std::vector<Select> twoEntries{{0x1605, 1, 0, true, 4}, {0x1605, 2, 0, true, 4}};
    EXPECT_EQ(ObjectSelects(*canOpen, 1005), twoEntries);
    // A read-only mapping can be read, not written.
    EXPECT_EQ(ObjectSelects(*canOpen, 1026, true)->size(), 8u);
    EXPECT_EQ(ObjectSelects(*canOpen, 1026, false), std::nullopt);
    ASSERT_TRUE(drive->editor.setValue<std::uint16_t>(1005, 0, 0));
    EXPECT_EQ(ObjectSelects(*canOpen, 1005), std::nullopt);
}

TEST_F(CommandSetTest, CANopenCompositeEntriesOfTheCommunicationObjects)
{
    // PDO communication parameters: COB-IDs and one-byte transmission types.
    EXPECT_EQ(ParameterSelect(*canOpen, 73, 1), Select(0x1401, 1, 2, true, 4));
    EXPECT_EQ(ParameterSelect(*canOpen, 73, 65), Select(0x1401, 2, 7, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 73, 5), std::nullopt);  // no entry
    EXPECT_EQ(ObjectSelects(*canOpen, 73)->size(), 5u);
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x1401, 2, 7, true, 1), 0), (Named{73, 65}));

    EXPECT_EQ(ParameterSelect(*canOpen, 71, 2), Select(0x100C, 0, 2, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 71, 3), Select(0x100D, 0, 3, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 71, 7), Select(0x60C2, 2, 5, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 71, 12), Select(0x20E6, 6, 6, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 76, 0), Select(0x6040, 0, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 76, 1), Select(0x6060, 0, 1, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 76, 3), Select(0x60C4, 6, 4, true, 1));
    EXPECT_EQ(ParameterSelect(*canOpen, 192, 2), Select(0x6077, 0, 2, true, 4));
    EXPECT_EQ(ObjectSelects(*canOpen, 192)->size(), 3u);
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x6041, 0, 0, true, 2), 0), (Named{192, 0}));

    // The timers' third parameter is at 0x2123.
    EXPECT_EQ(ParameterSelect(*canOpen, 72, 2), Select(0x2123, 0, 4, true, 4));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2123, 0, 4, true, 4), 0), (Named{72, 2}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2120, 0, 0, true, 4), 0), (Named{72, 0}));

    // The entry of an object the drive lacks does not resolve.
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2130, 0, 0, true, 4), 0), std::nullopt);
}

TEST_F(CommandSetTest, CANopenOptionsOfTheSerialInterface)
{
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x20E6, 2, 0, true, 2), 0), (Named{71, 1}));
    Connect(3);
    EXPECT_EQ(ParameterSelect(*canOpen, 71, 12), Select(0x20E6, 2, 6, true, 2));
    // The table's (71, 1) comes first while the drive has it.
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x20E6, 2, 0, true, 2), 0), (Named{71, 1}));
}

TEST_F(CommandSetTest, CANopenPrimaryChannelByInterfaceVariant)
{
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 0), Select(0x100B, 0, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 1), Select(0x2100, 0, 1, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 2), Select(0x2006, 1, 2, true, 4));
    EXPECT_EQ(ObjectSelects(*canOpen, 70)->size(), 4u);
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2100, 0, 1, true, 2), 0), (Named{70, 1}));

    Connect(3);
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 1), Select(0x2006, 2, 0, true, 2));
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 3), Select(0x2006, 4, 0, true, 4));
    EXPECT_EQ(ObjectSelects(*canOpen, 70)->size(), 4u);

    for (int variant : {1, 2}) {
        Connect(variant);
        EXPECT_EQ(ParameterSelect(*canOpen, 70, 1), std::nullopt);
        EXPECT_EQ(ObjectSelects(*canOpen, 70), std::nullopt);
    }
    Connect(std::nullopt);
    EXPECT_EQ(ParameterSelect(*canOpen, 70, 1), std::nullopt);
}

TEST_F(CommandSetTest, CANopenReverseLookupByIndex)
{
    // Two objects at one index: the caller's object stays when it is one of them.
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2003, 2, 0, true, 2), 28), (Named{28, 1}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2003, 1, 0, true, 4), 39), (Named{39, 0}));
    EXPECT_EQ(SelectParameter(*canOpen, Select(0x2003, 1, 0, true, 4), 22), (Named{39, 0}));
    // Sub-index 0 of an ordinary index is no group.
    int objectId = 22;
    int parameterId = 5;
    EXPECT_FALSE(canOpen->GetSelectParameter(std::make_shared<Select>(0x2023, 0, 0, true, 2), objectId, parameterId));
    EXPECT_EQ(objectId, 193);
    // An index no object has.
    objectId = 22;
    EXPECT_FALSE(canOpen->GetSelectParameter(std::make_shared<Select>(0x2555, 1, 0, true, 2), objectId, parameterId));
    EXPECT_EQ(objectId, 193);
}

}  // namespace
}  // namespace jov::motion::drive::config
