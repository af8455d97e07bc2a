/*
 * Checks that the simulated drive's object dictionary agrees with what a host of the same protocol
 * version expects. The broad test builds a CatalogueDictionary and a HostView from the same
 * protocol index and target variants, then compares them access by access: address, size, access
 * right and position of the data. It can tell positions apart because the dictionary is first
 * filled with words that hold their own index. The other tests build dictionaries of their own and
 * look at layout conflicts, an address shared by two objects, refusals and value checks.
 * WithEditor is their way past the address layer, straight to a parameter by object and parameter
 * number.
 */
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/version/ProtocolVersions.h"
#include "config/cache/ValueCache.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>

namespace jov::motion::drivesim {
namespace {

namespace cfg = drive::config;
using ::testing::IsEmpty;
using Select = cfg::CommandSet::Select;
using Bytes = std::vector<std::uint8_t>;

// The first number of a pair is the target and the second its variant, so {{0, 2}, {2, 1}} gives
// target 0 variant 2, then target 2 variant 1. The order is kept, and a test below relies on it.
cfg::TargetVariantList Variants(std::initializer_list<std::pair<int, int>> pairs)
{
    cfg::TargetVariantList variants;
    for (const auto& [target, variant] : pairs)
        variants.emplace_back(target, variant);
    return variants;
}

// Two enumerations share the name ObjectAccess: the catalogue's, under cfg, and the simulator's,
// which the unqualified name means here. The tests need the catalogue's value in the simulator's
// terms to compare it with a lookup.
ObjectAccess AccessOf(const cfg::ConfigObject& object)
{
    switch (object.GetAccess()) {
        case cfg::ObjectAccess::ReadOnly: return ObjectAccess::ReadOnly;
        case cfg::ObjectAccess::WriteOnly: return ObjectAccess::WriteOnly;
        // ReadWrite leaves the switch for the final return, so the function has a result on each
        // path.
        case cfg::ObjectAccess::ReadWrite: break;
    }
    return ObjectAccess::ReadWrite;
}

struct DriveCase {
    int protocolIndex;
    // Must not be empty and must end with the run mode pair, because the test reads the run mode
    // from the back of the list.
    cfg::TargetVariantList variants;

    // GoogleTest finds this friend by argument-dependent lookup and uses it to show the parameter
    // of a failing case, such as "protocol 1 (0,2) (2,1)".
    friend void PrintTo(const DriveCase& c, std::ostream* os)
    {
        *os << "protocol " << c.protocolIndex;
        for (const cfg::TargetVariant& pair : c.variants)
            *os << " (" << pair.target << "," << pair.variant << ")";
    }
};

// What a host of the same version makes of the drive: its own configuration
// version, value cache and command set.
struct HostView {
    HostView(int protocolIndex, cfg::TargetVariantList variants)
        : version(nullptr, {}, Protocol(protocolIndex), std::move(variants), 0,
                  cfg::ConfigObjectCatalogue::Get().GetPrototypes()),
          cache(version), editor(version, cache, nullptr), set(&version)
    {
        // The editor has to be attached before the set is asked for selects, since the listings of
        // mapping objects depend on the entries written through it just below.
        set.SetCacheEditor(&editor);
        // A few entries of every mapping object, so that their listings hold something.
        for (const auto& object : version.GetObjects()) {
            if (object->GetObject().HasVariableParameterSet())
                editor.setValue<std::uint16_t>(object->GetObject().GetObjectId(), 0, 3);
        }
    }

    // Only the index is filled in; the other fields keep their defaults. A function is needed
    // because the descriptor is built inside the constructor's initialiser list.
    static cfg::ProtocolVersionDescriptor Protocol(int index)
    {
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = index;
        return protocol;
    }

    // Where the words of the select's data begin in the cache.
    std::size_t FirstWord(int objectId, const Select& select) const
    {
        // The command set may name another object as the owner of the data, so the lookup goes on
        // with the owner it hands back, not with the object asked about. For the prefix object the
        // start of the whole owner is located, otherwise that of the single parameter.
        int owner = objectId;
        int parameterId = -1;
        std::span<const std::uint16_t> first;
        const bool found =
            set.GetSelectParameter(std::make_shared<Select>(select), owner, parameterId) &&
            (objectId == cfg::command_set_rules::kPrefixObjectId ? cache.locateObject(owner, first)
                                                                 : cache.locateValue(owner, parameterId, first));
        // An ASSERT macro returns without a value and so cannot be used here. The failure is
        // recorded and 0 returned, which keeps the unset span out of the subtraction.
        EXPECT_TRUE(found);
        return found ? static_cast<std::size_t>(first.data() - cache.GetWords().data()) : 0;
    }

    // Members are initialised in the order they are declared: the cache is built from the version,
    // the editor from both, and the set takes the version's address. Keep this order.
    cfg::ConfigVersion version;
    cfg::ValueCache cache;
    cfg::CacheEditor editor;
    cfg::JOVKalmirCommandSet set;
};

class EverySelectOfADrive : public ::testing::TestWithParam<DriveCase> {};

// The host's command set, asked about every object and parameter of the
// version, gets only accesses the drive serves with the size and access the
// host expects, and each carries the words the host places it at.
TEST_P(EverySelectOfADrive, ResolvesWithTheHostsSizeAndWords)
{
    CatalogueDictionary dictionary(GetParam().protocolIndex, GetParam().variants);
    EXPECT_THAT(dictionary.Layout().Conflicts(), IsEmpty());
    const HostView host(GetParam().protocolIndex, GetParam().variants);
    // The pattern is sized by the dictionary but indexed by positions from the host's cache, so
    // the test cannot go on if the two counts differ.
    ASSERT_EQ(host.cache.GetWordCount(), dictionary.WordCount());
    // Every word holds its own position, so a read shows where it came from.
    std::vector<std::uint16_t> pattern(static_cast<std::size_t>(dictionary.WordCount()));
    // Positions are distinct as long as there are no more than 65536 words; beyond that the 16-bit
    // counter starts again at 0.
    std::iota(pattern.begin(), pattern.end(), std::uint16_t{0});
    dictionary.SetWords(pattern);

    int checked = 0;
    // A failed ASSERT inside this lambda leaves only the lambda, so the remaining accesses are
    // still checked. The trace names the access concerned.
    const auto check = [&](int objectId, const Select& select) {
        SCOPED_TRACE(::testing::Message() << "object " << objectId << ", access (0x" << std::hex << select.index
                                          << std::dec << ", " << select.subIndex << ", " << select.size << ")");
        ++checked;
        const ObjectAddress address{static_cast<std::uint16_t>(select.index),
                                    static_cast<std::uint8_t>(select.subIndex)};
        const ObjectLookup lookup = dictionary.Lookup(address);
        EXPECT_TRUE(lookup.indexKnown);
        ASSERT_TRUE(lookup.info.has_value());
        EXPECT_EQ(lookup.info->size, select.size);
        // The drive allows what the object allows (an address that two objects
        // share, one read and one written, allows both).
        const ObjectAccess access = AccessOf(host.version.FindObjectVersion(objectId)->GetObject());
        // A read-only object therefore passes with ReadOnly or ReadWrite at its address, but not
        // with WriteOnly.
        if (access != ObjectAccess::ReadWrite)
            EXPECT_TRUE(lookup.info->access == access || lookup.info->access == ObjectAccess::ReadWrite);
        else
            EXPECT_EQ(lookup.info->access, ObjectAccess::ReadWrite);
        Bytes value;
        // A write-only object has nothing to read back. Where its address is shared, a read would
        // return the other object's words and the position would not match.
        if (access == ObjectAccess::WriteOnly)
            return;
        ASSERT_EQ(dictionary.Read(address, value).status, StoreStatus::Done);
        ASSERT_EQ(static_cast<int>(value.size()), select.size);
        // Values travel low byte first: word 300 arrives as 0x2C, 0x01 and is put together as 300
        // again. Only the first word is compared; the size was checked above.
        EXPECT_EQ(value[0] | value[1] << 8, pattern[host.FirstWord(objectId, select)]);
    };
    for (const auto& object : host.version.GetObjects()) {
        const int objectId = object->GetObject().GetObjectId();
        for (const cfg::ConfigParameter* parameter : object->GetParameters()) {
            // A false result means that the host has no access of its own for this parameter, so
            // there is nothing to compare.
            Select select;
            if (host.set.GetParameterSelect(objectId, parameter->GetParameterId(), select))
                check(objectId, select);
        }
        // The reading and the writing list are fetched separately, so an address found in both is
        // checked and counted twice.
        for (const bool read : {true, false}) {
            cfg::CommandSet::SelectList selects;
            host.set.GetObjectSelects(objectId, read, selects);
            for (const auto& select : selects)
                check(objectId, *select);
        }
    }
    // Guards against a test that passes because the loops found next to nothing. A boot loader has
    // far fewer objects, hence the lower bound.
    EXPECT_GT(checked, GetParam().variants.back().variant == cfg::kRunModeBootloader ? 10 : 1000);
}

INSTANTIATE_TEST_SUITE_P(
    CatalogueDictionary, EverySelectOfADrive,
    ::testing::Values(DriveCase{1, Variants({{0, 2}, {2, 1}})}, DriveCase{5, Variants({{0, 0}, {2, 1}})},
                      DriveCase{16, Variants({{0, 3}, {2, 1}})}, DriveCase{22, Variants({{0, 1}, {1, 1}, {2, 1}})},
                      DriveCase{42, Variants({{0, 0}, {2, 1}})}, DriveCase{42, Variants({{0, 2}, {2, 1}})},
                      DriveCase{42, Variants({{0, 3}, {1, 1}, {2, 1}})}, DriveCase{1, Variants({{0, 2}, {2, 0}})},
                      DriveCase{16, Variants({{0, 2}, {2, 0}})}, DriveCase{42, Variants({{0, 2}, {2, 0}})}));

// No two accesses of any drive the catalogue describes meet at one address
// with different words: every protocol version, with each layout of the
// communication objects (interface 2 has none of them) and in boot-loader
// mode, where a drive reports interface 2.
TEST(CatalogueDictionary, EveryProtocolVersionAndInterfaceLaysOutWithoutConflicts)
{
    const std::pair<int, int> drives[] = {{0, cfg::kRunModeApplication},
                                          {1, cfg::kRunModeApplication},
                                          {3, cfg::kRunModeApplication},
                                          {2, cfg::kRunModeBootloader}};
    for (int index = cfg::kFirstProtocolVersion; index <= cfg::kLastProtocolVersion; ++index) {
        // The range has gaps. Index 14, for one, names no version, and the constructor throws for
        // it.
        if (cfg::GetProtocolVersionName(index).empty())
            continue;
        for (const auto& [interface, runMode] : drives) {
            const CatalogueDictionary dictionary(index, Variants({{0, interface}, {2, runMode}}));
            EXPECT_THAT(dictionary.Layout().Conflicts(), IsEmpty())
                << "protocol " << index << ", interface " << interface << ", run mode " << runMode;
        }
    }
}

// The status history is read and the status control written at one index.
TEST(CatalogueDictionary, SharedAddressIsReadFromOneObjectAndWrittenToTheOther)
{
    CatalogueDictionary dictionary(42, Variants({{0, 2}, {2, 1}}));
    constexpr ObjectAddress kSecond{0x2003, 2};
    ASSERT_EQ(dictionary.Lookup(kSecond).info->access, ObjectAccess::ReadWrite);
    // The object that is read gets its value through the editor, because a write to the address
    // would reach the other object.
    dictionary.WithEditor([](cfg::CacheEditor& editor) { EXPECT_TRUE(editor.setValue<std::uint16_t>(39, 1, 0x1234)); });
    // The bytes stand for 0x4321, chosen to differ from 0x1234 so that the read below shows which
    // object answered.
    EXPECT_EQ(dictionary.Write(kSecond, Bytes{0x21, 0x43}).status, StoreStatus::Done);
    Bytes value;
    ASSERT_EQ(dictionary.Read(kSecond, value).status, StoreStatus::Done);
    EXPECT_EQ(value, (Bytes{0x34, 0x12}));
    dictionary.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t written = 0;
        EXPECT_TRUE(editor.getValue(28, 1, written));
        EXPECT_EQ(written, 0x4321);
    });
}

TEST(CatalogueDictionary, RefusesWhatTheDriveDoesNotHaveOrAllow)
{
    CatalogueDictionary dictionary(42, Variants({{0, 2}, {2, 1}}));
    EXPECT_THROW(CatalogueDictionary(14, {}), std::invalid_argument);
    // SetWords takes a complete image only; three words do not match this dictionary's count.
    EXPECT_THROW(dictionary.SetWords(std::vector<std::uint16_t>(3)), std::invalid_argument);

    constexpr ObjectAddress kFirmwareText{0x2090, 2};
    constexpr ObjectAddress kConfigStore{0x200A, 1};
    Bytes value;
    // An unknown index and an unknown sub-index of a known index are told apart, since they are
    // refused with different codes.
    const ObjectLookup unknownIndex = dictionary.Lookup({0x3FFF, 0});
    EXPECT_FALSE(unknownIndex.indexKnown);
    const ObjectLookup unknownSubIndex = dictionary.Lookup({0x2090, 200});
    EXPECT_TRUE(unknownSubIndex.indexKnown);
    EXPECT_FALSE(unknownSubIndex.info.has_value());
    EXPECT_EQ(dictionary.Read({0x3FFF, 0}, value).status, StoreStatus::UnknownIndex);
    EXPECT_EQ(dictionary.Write({0x2090, 200}, Bytes(2)).status, StoreStatus::UnknownSubIndex);
    // The data has the entry's full size, so that the access right is the reason for the refusal.
    EXPECT_EQ(dictionary.Write(kFirmwareText, Bytes(32)).status, StoreStatus::NotWritable);
    EXPECT_EQ(dictionary.Read(kConfigStore, value).status, StoreStatus::NotReadable);
    EXPECT_EQ(dictionary.Write(kConfigStore, Bytes(4)).status, StoreStatus::WrongSize);
    // Two bytes are the right size, and the dictionary by itself takes the value 1. The complete
    // drive refuses the same bytes, as they name no storage area.
    EXPECT_EQ(dictionary.Write(kConfigStore, Bytes{1, 0}).status, StoreStatus::Done);
}

// Each written parameter passes its own check, or the access changes nothing.
TEST(CatalogueDictionary, WritesPassTheParametersChecks)
{
    CatalogueDictionary dictionary(42, Variants({{0, 2}, {2, 1}}));
    // Addresses are asked of the host's command set over the dictionary's own version, which must
    // outlive the set.
    cfg::JOVKalmirCommandSet set(&dictionary.Version());
    const auto addressOf = [&](int objectId, int parameterId) {
        Select select;
        EXPECT_TRUE(set.GetParameterSelect(objectId, parameterId, select));
        return ObjectAddress{static_cast<std::uint16_t>(select.index), static_cast<std::uint8_t>(select.subIndex)};
    };
    // The profiler's jerk smoothing takes 0 to 15.
    const ObjectAddress smoothing = addressOf(55, 14);
    EXPECT_EQ(dictionary.Write(smoothing, Bytes{15, 0}).status, StoreStatus::Done);
    const StoreResult tooLarge = dictionary.Write(smoothing, Bytes{16, 0});
    EXPECT_EQ(tooLarge.status, StoreStatus::Refused);
    EXPECT_EQ(tooLarge.applicationError, application_error::ParameterOutOfRange);

    // The control configuration travels whole; its source selectors take listed values only.
    const ObjectAddress control = addressOf(47, 3);
    Bytes whole;
    // The write has to carry the whole entry, so the test starts from the current contents and
    // changes a single selector.
    ASSERT_EQ(dictionary.Read(control, whole).status, StoreStatus::Done);
    const auto sourceAt = [&] {
        int offset = 0;
        EXPECT_TRUE(dictionary.Version().FindObjectVersion(47)->GetParameterOffset(3, offset));
        // The offset counts words, so it is doubled to index bytes: word 4 starts at byte 8, which
        // is the low byte of the selector.
        return static_cast<std::size_t>(2 * offset);
    }();
    whole[sourceAt] = 19;
    const StoreResult unlisted = dictionary.Write(control, whole);
    EXPECT_EQ(unlisted.status, StoreStatus::Refused);
    EXPECT_EQ(unlisted.applicationError, application_error::InvalidParameter);
    // The same image with only this byte changed is accepted, so the selector alone caused the
    // refusal.
    whole[sourceAt] = 18;
    EXPECT_EQ(dictionary.Write(control, whole).status, StoreStatus::Done);

    dictionary.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t value = 0;
        EXPECT_TRUE(editor.getValue(55, 14, value));
        EXPECT_EQ(value, 15) << "the refused write left the value";
        EXPECT_TRUE(editor.getValue(47, 3, value));
        EXPECT_EQ(value, 18);
    });
}

}  // namespace
}  // namespace jov::motion::drivesim
