#include "config/commands/CANOpenCommandSet.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/objects/ConfigObjectCatalogue.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::TestDrive;
using testing_support::Variants;
using Select = CommandSet::Select;

std::vector<const ConfigObject*> Catalogue()
{
    const auto prototypes = ConfigObjectCatalogue::Get().GetPrototypes();
    return {prototypes.begin(), prototypes.end()};
}

/// A drive built from the whole catalogue, with both command sets bound to it.
struct CommandSetDrive {
    CommandSetDrive(int versionIndex, TargetVariantList variants)
        : drive(Catalogue(), versionIndex, std::move(variants)), kalmir(&drive.version), canOpen(&drive.version)
    {
        kalmir.SetCacheEditor(&drive.editor);
        canOpen.SetCacheEditor(&drive.editor);
        // Map a few entries of every mapping object, so that their listings hold something.
        for (const auto& object : drive.version.GetObjects()) {
            if (object->GetObject().HasVariableParameterSet()) {
                drive.editor.setValue<std::uint16_t>(object->GetObject().GetObjectId(), 0, 3);
            }
        }
    }
    TestDrive drive;
    JOVKalmirCommandSet kalmir;
    CANOpenCommandSet canOpen;
};

std::string Describe(const Select& s)
{
    std::ostringstream os;
    os << "(0x" << std::hex << s.index << std::dec << ", " << s.subIndex << ", offset " << s.wordOffset << ", size "
       << s.size << ")";
    return os.str();
}

struct DriveCase {
    int versionIndex;
    std::vector<std::pair<int, int>> variants;

    friend void PrintTo(const DriveCase& c, std::ostream* os)
    {
        *os << "protocol " << c.versionIndex;
        for (const auto& [target, variant] : c.variants) {
            *os << " (" << target << "," << variant << ")";
        }
    }
};

class EveryObjectOfADrive : public testing::TestWithParam<DriveCase> {};

// Every access either set lists for an object names a parameter of that object whose own access
// is the same, so what a transfer reads lands where the next write takes it from; and no access
// carries index 0.
TEST_P(EveryObjectOfADrive, ListedAccessesMapBackToTheirParameters)
{
    CommandSetDrive d(GetParam().versionIndex, Variants(GetParam().variants));
    int listed = 0;
    for (const CommandSet* set :
         {static_cast<const CommandSet*>(&d.kalmir), static_cast<const CommandSet*>(&d.canOpen)}) {
        for (const auto& object : d.drive.version.GetObjects()) {
            const int objectId = object->GetObject().GetObjectId();
            for (bool read : {true, false}) {
                CommandSet::SelectList selects;
                if (!set->GetObjectSelects(objectId, read, selects)) {
                    EXPECT_TRUE(selects.empty());
                    continue;
                }
                for (const auto& select : selects) {
                    SCOPED_TRACE(testing::Message()
                                 << "kind " << set->GetKind() << ", object " << objectId << ", " << Describe(*select));
                    ++listed;
                    EXPECT_GT(select->index, 0);
                    EXPECT_GT(select->size, 0);
                    EXPECT_TRUE(select->bySubIndex);
                    int backObject = objectId;
                    int backParameter = -5;
                    ASSERT_TRUE(set->GetSelectParameter(select, backObject, backParameter));
                    EXPECT_EQ(backObject, objectId);
                    Select again;
                    ASSERT_TRUE(set->GetParameterSelect(backObject, backParameter, again)) << backParameter;
                    EXPECT_EQ(again.index, select->index);
                    EXPECT_EQ(again.subIndex, select->subIndex);
                    EXPECT_EQ(again.wordOffset, select->wordOffset);
                    EXPECT_EQ(again.size, select->size);
                }
            }
        }
    }
    EXPECT_GT(listed, 50);
}

// A group travels once: no two accesses an object lists carry the same words (by the set's own
// rule), and the access of every parameter of an object of fixed parameters is among them.
TEST_P(EveryObjectOfADrive, ListsTheAccessOfEachGroupOnce)
{
    CommandSetDrive d(GetParam().versionIndex, Variants(GetParam().variants));
    const auto carrySame = [](const CommandSet& set, const Select& a, const Select& b) {
        return set.GetKind() == CommandSet::kKalmirKind ? a.Equals(b) : a.index == b.index && a.subIndex == b.subIndex;
    };
    for (const CommandSet* set :
         {static_cast<const CommandSet*>(&d.kalmir), static_cast<const CommandSet*>(&d.canOpen)}) {
        for (const auto& object : d.drive.version.GetObjects()) {
            const int objectId = object->GetObject().GetObjectId();
            CommandSet::SelectList selects;
            if (!set->GetObjectSelects(objectId, true, selects)) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "kind " << set->GetKind() << ", object " << objectId);
            for (std::size_t i = 0; i < selects.size(); ++i) {
                for (std::size_t j = i + 1; j < selects.size(); ++j) {
                    EXPECT_FALSE(carrySame(*set, *selects[i], *selects[j]))
                        << Describe(*selects[i]) << " and " << Describe(*selects[j]);
                }
            }
            if (object->GetObject().HasVariableParameterSet()) {
                continue;
            }
            for (const ConfigParameter* parameter : object->GetParameters()) {
                Select own;
                if (!set->GetParameterSelect(objectId, parameter->GetParameterId(), own)) {
                    continue;
                }
                const auto listed = std::count_if(selects.begin(), selects.end(),
                                                  [&](const auto& select) { return carrySame(*set, *select, own); });
                EXPECT_EQ(listed, 1) << "parameter " << parameter->GetParameterId() << " " << Describe(own);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CommandSetCatalogue, EveryObjectOfADrive,
                         testing::Values(DriveCase{8, {{0, 0}, {2, 1}}}, DriveCase{8, {{0, 3}, {2, 1}}},
                                         DriveCase{9, {{0, 0}, {2, 1}}}, DriveCase{10, {{0, 2}, {2, 1}}},
                                         DriveCase{22, {{0, 1}, {1, 1}, {2, 1}}},
                                         DriveCase{42, {{0, 0}, {1, 0}, {2, 1}, {3, 0}}},
                                         DriveCase{42, {{0, 3}, {1, 1}, {2, 1}}}, DriveCase{42, {{2, 0}}}));

TEST(CommandSetCatalogue, ExamplesOnADriveOfTheNativeInterface)
{
    CommandSetDrive d(42, Variants({{0, 0}, {2, 1}}));
    // The control-board configuration, a block object, travels whole in both sets.
    const ObjectVersion* board = d.drive.version.FindObjectVersion(35);
    ASSERT_NE(board, nullptr);
    for (const CommandSet* set :
         {static_cast<const CommandSet*>(&d.kalmir), static_cast<const CommandSet*>(&d.canOpen)}) {
        Select select;
        ASSERT_TRUE(set->GetParameterSelect(35, board->GetParameters().back()->GetParameterId(), select));
        EXPECT_EQ(Describe(select), Describe(Select(0x208C, 1, 0, true, 2 * board->GetWordCount())));
        CommandSet::SelectList selects;
        EXPECT_FALSE(set->GetObjectSelects(4, true, selects));  // the scope trace
    }
    // Guard time and life-time factor: standard entries at sub-index 0; the factor is one byte on CANopen.
    Select select;
    ASSERT_TRUE(d.kalmir.GetParameterSelect(142, 0, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x100C, 0, 0, true, 2)));
    ASSERT_TRUE(d.canOpen.GetParameterSelect(141, 0, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x100D, 0, 0, true, 1)));
    // The CANopen settings' option bits and a PDO's transmission type.
    ASSERT_TRUE(d.canOpen.GetParameterSelect(71, 12, select));
    EXPECT_EQ(select.index, 0x20E6);
    EXPECT_EQ(select.subIndex, 6);
    ASSERT_TRUE(d.canOpen.GetParameterSelect(73, 65, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x1401, 2, select.wordOffset, true, 1)));
    // Status control and status history share an index: the caller's object stays.
    int objectId = 39;
    int parameterId = -1;
    EXPECT_TRUE(d.canOpen.GetSelectParameter(std::make_shared<Select>(0x2003, 1, 0, true, 2), objectId, parameterId));
    EXPECT_EQ(objectId, 39);
    objectId = 28;
    EXPECT_TRUE(d.canOpen.GetSelectParameter(std::make_shared<Select>(0x2003, 1, 0, true, 2), objectId, parameterId));
    EXPECT_EQ(objectId, 28);
    // Process data: a receive mapping object's entries at its mapping index.
    ASSERT_TRUE(d.canOpen.GetParameterSelect(1004, 0, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x1604, 0, 0, true, 1)));
    ASSERT_TRUE(d.canOpen.GetParameterSelect(1026, 2, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x1620, 2, 0, true, 4)));
    // Read-only mappings are read, never written.
    CommandSet::SelectList selects;
    EXPECT_TRUE(d.canOpen.GetObjectSelects(1026, true, selects));
    EXPECT_EQ(selects.size(), 3u);
    EXPECT_FALSE(d.canOpen.GetObjectSelects(1026, false, selects));
    // The native transmission types behind the writable transmit mapping.
    const int mappingWords = d.drive.version.FindObjectVersion(1057)->GetWordCount();
    ASSERT_TRUE(d.kalmir.GetParameterSelect(73, 64, select));
    EXPECT_EQ(Describe(select), Describe(Select(0x20EA, 10, mappingWords, true, 2)));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
