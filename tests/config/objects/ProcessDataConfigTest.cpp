#include "config/objects/ProcessDataConfig.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

using protocol::ProcessDataConfig;
using testing_support::Interface;
using testing_support::TestDrive;

std::vector<int> Ids(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) {
        ids.push_back(id);
    }
    return ids;
}

TEST(ProcessDataConfig, TheWritableNativeObjectKeepsItsOwnCount)
{
    const ProcessDataConfig writable(1057, true, {0, 43});
    EXPECT_EQ(writable.GetAccess(), ObjectAccess::ReadWrite);
    EXPECT_EQ(OfferedParameterIds(writable, 42, Interface(0)), Ids(0, 9));
    EXPECT_EQ(writable.FirstExchangeParameter(true), 0);
    EXPECT_EQ(writable.FirstExchangeParameter(false), 1);
    EXPECT_TRUE(Accepts<std::uint16_t>(writable, 9, 8, 42, Interface(0)));
    EXPECT_FALSE(Accepts<std::uint16_t>(writable, 9, 9, 42, Interface(0)));

    const ProcessDataConfig other(1056, true, {0, 43});
    EXPECT_EQ(other.GetAccess(), ObjectAccess::ReadOnly);
    EXPECT_EQ(OfferedParameterIds(other, 42, Interface(0)), Ids(0, 8));
    EXPECT_EQ(other.FirstExchangeParameter(true), 0);
    EXPECT_EQ(other.FirstExchangeParameter(false), 0);

    for (const ConfigObject* object : std::initializer_list<const ConfigObject*>{&writable, &other}) {
        EXPECT_EQ(object->GetIndex(), 0x20EA);
        EXPECT_TRUE(object->IsStored());
        EXPECT_TRUE(object->HasVariableParameterSet());
        std::vector<int> leading{4, 5};
        object->GetLeadingParameters(leading);
        EXPECT_EQ(leading, std::vector<int>{0});
    }
}

TEST(ProcessDataConfig, EachInterfaceSeesOneFormOfAnObject)
{
    struct Case {
        int interfaceVariant;
        std::vector<int> parameters;  // of object 1000; empty when the drive has none
    };
    const Case cases[] = {{0, Ids(0, 8)}, {1, Ids(0, 16)}, {3, Ids(0, 16)}, {2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interfaceVariant);
        const TestDrive drive(CataloguePrototypes(), 42, Interface(c.interfaceVariant));
        int seen = 0;
        for (const auto& object : drive.version.GetObjects()) {
            if (object->GetObject().GetObjectId() != 1000) {
                continue;
            }
            ++seen;
            std::vector<int> ids;
            for (const ConfigParameter* parameter : object->GetParameters()) {
                ids.push_back(parameter->GetParameterId());
            }
            EXPECT_EQ(ids, c.parameters);
        }
        EXPECT_EQ(seen, c.parameters.empty() ? 0 : 1);
    }
}

TEST(ProcessDataConfig, EntriesUpToTheCountAreActive)
{
    TestDrive drive(CataloguePrototypes(), 42, Interface(1));
    ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(1000, 0, 3));
    const ConfigObject& object = drive.version.FindObjectVersion(1000)->GetObject();
    for (int id = 0; id <= 16; ++id) {
        EXPECT_EQ(object.IsParameterActive(id, drive.editor), id <= 3) << id;
    }
    std::vector<int> active;
    drive.version.FindObjectVersion(1000)->GetActiveParameters(active, drive.editor);
    EXPECT_EQ(active, Ids(0, 3));

    // A count the cache does not hold (no object 1001 on this interface): only the count itself.
    const ProcessDataConfig absent(1001, true, {0, 43});
    EXPECT_TRUE(absent.IsParameterActive(0, drive.editor));
    EXPECT_FALSE(absent.IsParameterActive(1, drive.editor));
}

TEST(ProcessDataObjectIds, NumberingAndRanges)
{
    using namespace protocol;
    EXPECT_EQ(ProcessDataObjectId(kReceiveDirection, 1), 1000);
    EXPECT_EQ(ProcessDataObjectId(kReceiveDirection, 32), 1031);
    EXPECT_EQ(ProcessDataObjectId(kTransmitDirection, 1), 1032);
    EXPECT_EQ(ProcessDataObjectId(kTransmitDirection, 32), 1063);
    for (int id : {999, 1064, -1000, 0}) {
        EXPECT_FALSE(IsProcessDataObjectId(id)) << id;
    }
    EXPECT_TRUE(IsProcessDataObjectId(1000));
    EXPECT_TRUE(IsProcessDataObjectId(1063));
    EXPECT_TRUE(IsReceiveProcessDataObjectId(1031));
    EXPECT_FALSE(IsReceiveProcessDataObjectId(1032));
    EXPECT_TRUE(IsTransmitProcessDataObjectId(1032));
    EXPECT_FALSE(IsTransmitProcessDataObjectId(1064));
    EXPECT_FALSE(IsTransmitProcessDataObjectId(-1));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
