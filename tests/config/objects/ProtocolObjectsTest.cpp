#include "config/objects/ProtocolObjects.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::Interface;
using testing_support::TestDrive;

TEST(CANOpenConfig, LayoutFollowsVersionAndInterface)
{
    struct Case {
        int interfaceVariant;
        int protocolIndex;
        std::vector<int> ids;  // empty: the drive does not have the object
    };
    const Case cases[] = {
        {0, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0, 9, {8, 9, 10, 11, 12}},
        {0, 42, {8, 9, 10, 11, 12}},
        {3, 8, {0, 5, 6, 7}},
        {3, 9, {}},
        {1, 8, {0, 5, 6, 7}},
        {2, 9, {}},
        {2, 10, {13, 14, 15}},
    };
    const protocol::CANOpenConfig object;
    for (const Case& c : cases) {
        EXPECT_EQ(OfferedParameterIds(object, c.protocolIndex, Interface(c.interfaceVariant)), c.ids)
            << "interface " << c.interfaceVariant << " at index " << c.protocolIndex;
    }
    // The serial settings travel as one sub-index.
    TestDrive drive(CataloguePrototypes(), 10, Interface(2));
    const ObjectVersion* version = drive.version.FindObjectVersion(71);
    ASSERT_NE(version, nullptr);
    int first = -1;
    int last = -1;
    ASSERT_TRUE(version->GetParameterGroup(13, first));
    ASSERT_TRUE(version->GetParameterGroup(15, last));
    EXPECT_EQ(first, last);
}

TEST(CANOpenConfig, OptionBitsOfTheProtocolWord)
{
    TestDrive drive(CataloguePrototypes(), 9, Interface(0));
    ASSERT_TRUE(drive.editor.setField<unsigned short>(71, 12, 1, 1));
    std::uint16_t word = 0;
    ASSERT_TRUE(drive.editor.getValue(71, 12, word));
    EXPECT_EQ(word, 0x0002);
    EXPECT_FALSE(drive.editor.setField<unsigned short>(71, 12, 2, 1));
    // The old layout's word 5 does not exist from index 9 on.
    EXPECT_FALSE(drive.editor.setField<unsigned short>(71, 5, 0, 1));
}

TEST(COBIDConfig, IdentifierRangeIgnoresTheFlagBits)
{
    const protocol::COBIDConfig object;
    EXPECT_EQ(object.GetIndex(), kSpecialCanOpenIndex);
    for (int id : {0, 4, 20, 27, 32, 34, 36, 52, 57}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Accepts<std::uint32_t>(object, id, 0x80000181u, 5, Interface(0)));
        EXPECT_TRUE(Accepts<std::uint32_t>(object, id, 0x4000057Fu, 5, Interface(0)));
        EXPECT_FALSE(Accepts<std::uint32_t>(object, id, 0x180u, 5, Interface(0)));
        EXPECT_FALSE(Accepts<std::uint32_t>(object, id, 0x580u, 5, Interface(0)));
        EXPECT_FALSE(Accepts<std::uint32_t>(object, id, 0x20000181u, 5, Interface(0)));  // bit 29 belongs to the id
    }
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 64, 0xFFFF, 5, Interface(0)));  // transmission types: no check
    EXPECT_EQ(OfferedParameterIds(object, 5, Interface(0)).size(), 46u);
    EXPECT_TRUE(OfferedParameterIds(object, 5, Interface(1)).empty());
}

TEST(CANOpenControl, ControlWordFieldsThroughTheCache)
{
    TestDrive drive(CataloguePrototypes(), 10, Interface(0));
    struct Write {
        std::uint16_t before;
        unsigned field;
        unsigned short value;
        std::uint16_t after;
    };
    const Write writes[] = {{0x006F, 8, 1, 0x001F}, {0x0070, 10, 2, 0x0260}, {0x0010, 9, 3, 0x0070}};
    for (const Write& w : writes) {
        ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(76, 0, w.before));
        ASSERT_TRUE(drive.editor.setField<unsigned short>(76, 0, w.field, w.value)) << w.field;
        std::uint16_t word = 0;
        ASSERT_TRUE(drive.editor.getValue(76, 0, word));
        EXPECT_EQ(word, w.after) << w.field;
    }
    ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(76, 0, 0x0210));
    EXPECT_FALSE(drive.editor.setField<unsigned short>(76, 0, 0, 16));
    unsigned short field = 0;
    ASSERT_TRUE(drive.editor.getField<unsigned short>(76, 0, 10, field));
    EXPECT_EQ(field, 3);
    ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(76, 0, 0x0800));
    ASSERT_TRUE(drive.editor.getField<unsigned short>(76, 0, 6, field));
    EXPECT_EQ(field, 1);
}

TEST(CANOpenControl, ControlAndStatusWordsPerInterface)
{
    const protocol::CANOpenControl control;
    const protocol::CANOpenStatus status;
    EXPECT_EQ(OfferedParameterIds(control, 5, Interface(0)), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(OfferedParameterIds(control, 5, Interface(3)), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(OfferedParameterIds(control, 5, Interface(2)).empty());
    EXPECT_EQ(OfferedParameterIds(status, 5, Interface(0)), (std::vector<int>{0, 1}));
    EXPECT_EQ(OfferedParameterIds(status, 5, Interface(1)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(status.GetAccess(), ObjectAccess::ReadOnly);
    EXPECT_EQ(control.GetIndex(), kNoCanOpenIndex);
}

TEST(PrimaryChannelConfig, AddressAndBitRate)
{
    const protocol::PrimaryChannelConfig object;
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 1, 63, 0, Interface(0)));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 1, 62, 0, Interface(0)));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 0, 127, 0, Interface(0)));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 0, 128, 0, Interface(0)));
    EXPECT_EQ(OfferedParameterIds(object, 7, Interface(0)), (std::vector<int>{0, 1}));
    EXPECT_TRUE(OfferedParameterIds(object, 8, Interface(0)).empty());
    EXPECT_EQ(OfferedParameterIds(object, 8, Interface(3)), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(OfferedParameterIds(object, 8, Interface(1)).empty());
}

TEST(ProtocolObjects, HeartbeatObjectsReplaceTheOldLayoutFromIndex9)
{
    const protocol::GuardTimeConfig guard;
    const protocol::LifetimeFactorConfig lifetime;
    const protocol::CyclicPeriodConfig cyclic;
    for (const ConfigObject* object : std::initializer_list<const ConfigObject*>{&guard, &lifetime, &cyclic}) {
        EXPECT_FALSE(object->isSupported(8, Interface(0))) << object->GetObjectId();
        EXPECT_TRUE(object->isSupported(9, Interface(0))) << object->GetObjectId();
        EXPECT_FALSE(object->isSupported(9, Interface(3))) << object->GetObjectId();
    }
    EXPECT_TRUE(Accepts<std::int16_t>(cyclic, 1, -6, 9, Interface(0)));
    const protocol::CANTimeStampState stamp;
    EXPECT_TRUE(Accepts<std::uint32_t>(stamp, 0, 86400, 9, Interface(0)));
    EXPECT_FALSE(Accepts<std::uint32_t>(stamp, 0, 86401, 9, Interface(0)));
    EXPECT_TRUE(Accepts<std::uint16_t>(stamp, 2, 2, 9, Interface(0)));
    EXPECT_FALSE(Accepts<std::uint16_t>(stamp, 2, 3, 9, Interface(0)));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
