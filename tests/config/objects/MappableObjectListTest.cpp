#include "config/objects/MappableObjectList.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/MappingRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace jov::motion::drive::config::protocol {
namespace {

using testing_support::TestDrive;
using testing_support::Variants;

/// A drive's configuration version alone: the lookups need only its protocol version and target
/// variants.
struct Drive {
    explicit Drive(int protocolIndex, int interfaceVariant = 0)
        : drive({}, protocolIndex,
                Variants({{kTargetRunMode, kRunModeApplication}, {kTargetInterface, interfaceVariant}}))
    {}
    operator const ConfigVersion&() const { return drive.version; }

    TestDrive drive;
};

const MappableObjectList& List()
{
    return MappableObjectList::Instance();
}

TEST(MappingRecords, IdsAreUniqueAndPlaceholdersEmpty)
{
    std::set<int> ids;
    for (const MappingRecord& record : GetMappingRecords()) {
        EXPECT_TRUE(ids.insert(record.id).second) << record.id;
        const bool placeholder = record.id == 0 || (record.id >= 101 && record.id <= 108);
        EXPECT_EQ(record.bitLength == 0, placeholder) << record.id;
        if (placeholder) {
            EXPECT_EQ(record.nativeObjectId, kNoNativeObject);
            EXPECT_EQ(record.categoryMask, 28);
            EXPECT_TRUE(record.dataType.empty());
        }
    }
    EXPECT_EQ(ids.size(), 108u);
    EXPECT_EQ(ids.count(26), 0u);
}

TEST(MappableObjectList, InstanceIsBuiltOnceInRecordOrder)
{
    EXPECT_EQ(&MappableObjectList::Instance(), &MappableObjectList::Instance());
    const auto& entries = List().GetEntries();
    ASSERT_EQ(entries.size(), 108u);
    EXPECT_EQ(entries[57]->GetId(), 58);
    EXPECT_EQ(entries[95]->GetId(), 101);
    EXPECT_EQ(entries[103]->GetId(), 96);
}

TEST(MappableObjectList, AddressesOfAnEntry)
{
    const Drive drive(42);
    std::uint32_t value = 0;
    ASSERT_TRUE(List().GetMappingEntry(2, drive, value));  // the controlword
    EXPECT_EQ(value, 0x60400010u);
    ASSERT_TRUE(List().GetIndexAndSubIndex(2, drive, value));
    EXPECT_EQ(value, 0x604000u);

    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t bits = 0;
    ASSERT_TRUE(List().GetEntry(31, drive, index, subIndex, bits));
    EXPECT_EQ(index, 0x2011);
    EXPECT_EQ(subIndex, 5);
    EXPECT_EQ(bits, 32);
    std::string type;
    ASSERT_TRUE(List().GetDataTypeName(12, drive, type));
    EXPECT_EQ(type, "DT60c1");

    // No id 26: every lookup fails and leaves its outputs alone.
    value = 7;
    type = "kept";
    EXPECT_FALSE(List().GetMappingEntry(26, drive, value));
    EXPECT_FALSE(List().GetDataTypeName(26, drive, type));
    EXPECT_FALSE(List().GetEntry(26, drive, index, subIndex, bits));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(type, "kept");
    EXPECT_EQ(index, 0x2011);
    EXPECT_EQ(List().Find(26, drive), nullptr);
}

TEST(MappableObjectList, FindsIdsByAddressIgnoringTheBitLength)
{
    const Drive drive(42);
    EXPECT_EQ(List().FindByMappingEntry(drive, 0x60410010), 56);
    EXPECT_EQ(List().FindByMappingEntry(drive, 0x60410020), 56);
    EXPECT_EQ(List().FindByIndexAndSubIndex(drive, 0x604100), 56);
    EXPECT_EQ(List().FindByIndexAndSubIndex(drive, 0x203C09), 6);
    EXPECT_EQ(List().FindByMappingEntry(drive, 0x12340010), 0);
    EXPECT_EQ(List().FindByIndexAndSubIndex(drive, 0x604109), 0);
    // The capture values left the drive with protocol index 20.
    EXPECT_EQ(List().FindByMappingEntry(Drive(19), 0x20190120), 38);
    EXPECT_EQ(List().FindByMappingEntry(Drive(20), 0x20190120), 0);
}

TEST(MappableObjectList, EntriesOfTheirOwnVersionsAndInterfaces)
{
    struct Case {
        int id;
        int protocolIndex;
        int interfaceVariant;
        bool found;
    };
    const Case cases[] = {
        {38, 0, 0, true},  {38, 19, 0, true}, {38, 20, 0, false},                    // capture values
        {63, 7, 0, false}, {63, 8, 0, true},                                         // BiSS-C position
        {2, 5, 0, true},   {2, 5, 1, true},   {2, 5, 3, true},    {2, 5, 2, false},  // controlword
        {6, 5, 0, true},   {6, 5, 1, false},  // profiler targets: interface 0 only
        {56, 5, 2, true},                     // no interface rule
    };
    for (const Case& c : cases) {
        EXPECT_EQ(List().Find(c.id, Drive(c.protocolIndex, c.interfaceVariant)) != nullptr, c.found)
            << "id " << c.id << " at index " << c.protocolIndex << ", interface " << c.interfaceVariant;
    }
    // A drive that names no interface has none of the entries with interface rules.
    const TestDrive noInterface({}, 5, Variants({{kTargetRunMode, kRunModeApplication}}));
    EXPECT_EQ(List().Find(2, noInterface.version), nullptr);
    EXPECT_NE(List().Find(56, noInterface.version), nullptr);
}

TEST(MappableObjectList, NativeIdsComeFromTheRecordOfThatId)
{
    const Drive drive(42);
    int object = -1;
    int parameter = -1;
    ASSERT_TRUE(List().GetNativeIds(58, drive, object, parameter));  // record at position 57
    EXPECT_EQ(object, 59);
    EXPECT_EQ(parameter, 0);
    ASSERT_TRUE(List().GetNativeIds(96, drive, object, parameter));  // record at position 103
    EXPECT_EQ(object, 189);
    EXPECT_EQ(parameter, 0);
    ASSERT_TRUE(List().GetNativeIds(9, drive, object, parameter));
    EXPECT_EQ(object, kNoNativeObject);
    // Id 96 starts at protocol index 3.
    object = parameter = -1;
    EXPECT_FALSE(List().GetNativeIds(96, Drive(2), object, parameter));
    EXPECT_EQ(object, -1);
    EXPECT_EQ(parameter, -1);
}

TEST(MappableObjectList, ReceiveListFollowsTheDrivesVersion)
{
    const std::vector<int> always{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    auto with = [&always](std::initializer_list<int> more) {
        std::vector<int> ids = always;
        ids.insert(ids.end(), more);
        return ids;
    };
    struct Case {
        int protocolIndex;
        std::vector<int> ids;
    };
    const Case cases[] = {{1, always}, {2, with({92, 93, 94})}, {4, with({92, 93, 94})}, {5, always},
                          {9, always}, {10, with({86})},        {42, with({86})}};
    std::vector<int> ids{99};
    for (const Case& c : cases) {
        List().ListByCategory(kReceiveMappable, Drive(c.protocolIndex), ids);
        EXPECT_EQ(ids, c.ids) << "index " << c.protocolIndex;
    }
    // Bits beyond the mask's 16 list nothing.
    List().ListByCategory(16, Drive(42), ids);
    EXPECT_TRUE(ids.empty());
    List().ListByCategory(-1, Drive(42), ids);
    EXPECT_TRUE(ids.empty());
}

TEST(MappableObjectList, TriggerListsHoldTheirObjects)
{
    std::vector<int> bitChange;
    std::vector<int> valueChange;
    std::vector<int> valueReached;
    const Drive drive(42);
    List().ListByCategory(kBitChangeTrigger, drive, bitChange);
    List().ListByCategory(kValueChangeTrigger, drive, valueChange);
    List().ListByCategory(kValueReachedTrigger, drive, valueReached);
    EXPECT_EQ(valueChange, valueReached);
    // The placeholders are on every trigger list; "no object" comes first.
    ASSERT_FALSE(bitChange.empty());
    EXPECT_EQ(bitChange.front(), 0);
    EXPECT_EQ(valueChange.front(), 0);
    EXPECT_EQ(std::count(bitChange.begin(), bitChange.end(), 45), 1);      // PVT status
    EXPECT_EQ(std::count(valueChange.begin(), valueChange.end(), 58), 1);  // actual position
    EXPECT_EQ(std::count(valueChange.begin(), valueChange.end(), 45), 0);
}

TEST(MappableObjectList, UserEntriesTakeAnAddress)
{
    MappableObjectList list;  // of its own: user entries stay set for the whole process
    const Drive drive(42);
    ASSERT_TRUE(list.SetUserEntry(101, 0x2050, 1, 32));
    std::uint32_t value = 0;
    ASSERT_TRUE(list.GetMappingEntry(101, drive, value));
    EXPECT_EQ(value, 0x20500120u);
    EXPECT_EQ(list.FindByMappingEntry(drive, 0x20500110), 101);

    // Only ids 101 to 108 are user-definable.
    EXPECT_FALSE(list.SetUserEntry(100, 0x2050, 2, 16));
    EXPECT_FALSE(list.SetUserEntry(109, 0x2050, 2, 16));
    EXPECT_FALSE(list.SetUserEntry(0, 0x2050, 2, 16));
    ASSERT_TRUE(list.GetMappingEntry(100, drive, value));
    EXPECT_EQ(value, 0x20B30510u);
    // The process-wide list is another one.
    ASSERT_TRUE(List().GetMappingEntry(101, drive, value));
    EXPECT_EQ(value, 0u);
}

}  // namespace
}  // namespace jov::motion::drive::config::protocol
