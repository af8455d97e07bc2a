/*
 * Tests the migration of a drive's value cache from one protocol version to another, up and down,
 * over single steps and long chains. A test builds two drives, puts values into the source,
 * migrates, and reads the target, where values the migration does not write stay as they were.
 * Filled caches are also sent through each adjacent pair and back, with the values expected to
 * change listed as object/parameter. Other tests trace single conversions with small numbers, and
 * the last group follows motor data and names between data objects and the byte layouts of the
 * storage records.
 */
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/cache/ValueCache.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/StorageRecordImage.h"
#include "config/objects/migration/CacheMigration.h"
#include "config/objects/migration/ICacheMigrator.h"
#include "config/objects/migration/StorageRecordFields.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace jov::motion::drive::config {
namespace {

namespace record = migration::record;

constexpr int kGeneralHardware = 0;
constexpr int kCustomerHardware = 1;
constexpr int kRedundantCurrentSensing = 0;

const TargetVariantList kGeneralDrive{{kTargetRunMode, kRunModeApplication}, {kTargetHardware, kGeneralHardware}};
const TargetVariantList kCustomerDrive{{kTargetRunMode, kRunModeApplication},
                                       {kTargetHardware, kCustomerHardware},
                                       {kTargetFeature, kRedundantCurrentSensing}};

ProtocolVersionDescriptor Protocol(int index)
{
    ProtocolVersionDescriptor protocol;
    protocol.index = index;
    protocol.name = std::string(GetProtocolVersionName(index));
    return protocol;
}

/// A drive's configuration version of one protocol version with its value cache (all words 0)
/// and cache editor, built from the catalogue.
struct Drive {
    explicit Drive(int index, const TargetVariantList& variants = kGeneralDrive)
        : version(nullptr, VersionDescriptor{}, Protocol(index), variants, 0,
                  ConfigObjectCatalogue::Get().GetPrototypes()),
          cache(version), editor(version, cache, nullptr)
    {}

    template <class T>
    T Get(int objectId, int parameterId) const
    {
        T value{};
        EXPECT_TRUE(editor.getValue<T>(objectId, parameterId, value)) << objectId << "/" << parameterId;
        return value;
    }

    // T follows from the argument where none is given: 1.5 sets a double, 120.0f a float and 42 an
    // int, so narrower types have to be named, as in Set<unsigned short>. A refused value ends
    // only this function, because ASSERT returns from the function it stands in; the calling test
    // goes on.
    template <class T>
    void Set(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(editor.setValue<T>(objectId, parameterId, value)) << objectId << "/" << parameterId;
    }

    /// Every word of the cache set to a pattern that differs from word to word and from 0.
    void Fill(unsigned seed)
    {
        // The same seed gives the same words on each run, so a failed round trip can be repeated.
        // The arithmetic is unsigned and may wrap around.
        unsigned state = seed * 2654435761u + 1;
        for (std::uint16_t& word : cache.GetWords()) {
            state = state * 1103515245u + 12345u;
            word = static_cast<std::uint16_t>(state >> 16);
        }
    }

    // The order of these three matters: members are built in the order of their declaration, the
    // cache is built from the version, and the editor from both.
    ConfigVersion version;
    ValueCache cache;
    CacheEditor editor;
};

// Source first, then target, each with its version, cache and editor. CreateCacheMigrator takes
// its two indexes the other way round, target first.
void Migrate(Drive& from, Drive& to)
{
    MigrateCache(from.version, from.cache, from.editor, to.version, to.cache, to.editor);
}

/// The indexes a cache can be migrated between, oldest first: every index with a step, and the
/// first generation's "KALMIR" below them.
std::vector<int> ChainIndexes()
{
    std::vector<int> indexes{kFirstProtocolVersion};
    for (int index = kFirstProtocolVersion; index <= kLastProtocolVersion; ++index) {
        // Asking for an index with itself shows whether that index has a step, because the larger
        // of the two indexes decides. The first version has none and is therefore put in
        // beforehand. Indexes without a step are left out, so 5 is followed by 10.
        if (CreateCacheMigrator(index, index) != nullptr) {
            indexes.push_back(index);
        }
    }
    return indexes;
}

/// The stored parameters both versions hold under the same ids with the same size, whose values
/// differ between the two caches of the first version.
std::vector<std::string> ChangedCommonValues(const Drive& before, const Drive& after, const Drive& other)
{
    // before and after have to be of the same version, since one set of ids is looked up in both
    // caches; other is the version passed on the way. Raw words are compared, so a value that was
    // rounded on the way shows too.
    std::vector<std::string> changed;
    for (const auto& object : before.version.GetObjects()) {
        const int objectId = object->GetObject().GetObjectId();
        const ObjectVersion* otherObject = other.version.FindObjectVersion(objectId);
        if (!object->GetObject().IsStored() || object->GetObject().HasVariableParameterSet() ||
            otherObject == nullptr) {
            continue;
        }
        for (const ConfigParameter* parameter : object->GetParameters()) {
            const int parameterId = parameter->GetParameterId();
            // A parameter that the version in between lacks, or holds in another size, may lose
            // its value on the way, so it is not compared.
            if (otherObject->FindParameter(parameterId) == nullptr ||
                otherObject->GetParameterWordCount(parameterId) != object->GetParameterWordCount(parameterId)) {
                continue;
            }
            std::span<const std::uint16_t> was;
            std::span<const std::uint16_t> is;
            if (before.cache.locateValue(objectId, parameterId, was) &&
                after.cache.locateValue(objectId, parameterId, is) &&
                !std::equal(was.begin(), was.end(), is.begin(), is.end())) {
                changed.push_back(std::to_string(objectId) + "/" + std::to_string(parameterId));
            }
        }
    }
    return changed;
}

std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        // Each entry ends with a space, the last one too, which is why the expected lists end with
        // one.
        text += item + " ";
    }
    return text;
}

/// What a round trip between two adjacent versions rewrites on purpose: defaults the newer version
/// needs, filters reset to pass-through, a retired bit cleared, and the bus voltage that passes
/// through the current loop's per-unit form, which holds fewer bits than the record's double.
std::string ExpectedRewrites(int older, int newer)
{
    // The ids stand in the order in which the version lists its parameters, 0, 4, 5, 1, 2, 3, 6,
    // because the changes are collected in that order.
    const std::string filter181 = "181/0 181/4 181/5 181/1 181/2 181/3 181/6 ";
    const std::string filter188 = "188/0 188/4 188/5 188/1 188/2 188/3 188/6 ";
    if (newer <= 4) {
        // The early steps write the encoder defaults 124/16 and 125/16. The pair 1 and 2 still
        // expects an empty list, as only parameters that both versions hold in the same size are
        // compared.
        return older >= 2 ? "124/16 125/16 " : "";
    }
    switch (newer) {
        case 5: return older == 4 ? filter181 : "";
        case 17: return "147/0 ";
        case 29: return filter188;
        case 33: return "126/0 ";
        default: return "";
    }
}

TEST(CacheMigrationTest, FilledCachesOfAdjacentVersionsRoundTripUpAndDown)
{
    const std::vector<int> indexes = ChainIndexes();
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i) {
        const int older = indexes[i];
        const int newer = indexes[i + 1];
        for (const TargetVariantList* variants : {&kGeneralDrive, &kCustomerDrive}) {
            // Up and back down.
            Drive original(older, *variants);
            original.Fill(static_cast<unsigned>(older));
            Drive up(newer, *variants);
            Migrate(original, up);
            Drive back(older, *variants);
            Migrate(up, back);
            const std::string rewritten = ExpectedRewrites(older, newer);
            const std::string customerOnly = variants == &kCustomerDrive ? rewritten : "";
            // The filter rewrites are expected for the customer drive only, the others for both
            // drives. From 4 to 5 the general drive expects an empty list and the customer drive
            // the seven entries of object 181; from 16 to 17 both expect 147/0.
            const std::string expected =
                rewritten.starts_with("181") || rewritten.starts_with("188") ? customerOnly : rewritten;
            EXPECT_EQ(Join(ChangedCommonValues(original, back, up)), expected)
                << older << " -> " << newer << " -> " << older;

            // Down and back up.
            Drive newest(newer, *variants);
            newest.Fill(static_cast<unsigned>(newer));
            Drive down(older, *variants);
            Migrate(newest, down);
            Drive again(newer, *variants);
            Migrate(down, again);
            EXPECT_EQ(Join(ChangedCommonValues(newest, again, down)), expected)
                << newer << " -> " << older << " -> " << newer;
        }
    }
}

TEST(CacheMigratorFactoryTest, AnIndexWithoutAStepHasNoMigratorWhateverTheOtherIndex)
{
    // Only the larger index counts, in both directions: 10 and 6 have a migrator because 10 has a
    // step, even though 6 has none, while 5 and 9 have no migrator because 9 lacks a step.
    const std::set<int> withoutStep{-1, 0, 1, 6, 7, 8, 9, 14, 25, 43};
    for (int larger = -1; larger <= 43; ++larger) {
        for (int smaller = -1; smaller <= larger; ++smaller) {
            const bool expected = !withoutStep.contains(larger);
            EXPECT_EQ(CreateCacheMigrator(larger, smaller) != nullptr, expected) << larger << " <- " << smaller;
            EXPECT_EQ(CreateCacheMigrator(smaller, larger) != nullptr, expected) << smaller << " <- " << larger;
        }
    }
    const auto migrator = CreateCacheMigrator(16, 42);
    ASSERT_NE(migrator, nullptr);
    EXPECT_EQ(migrator->GetTargetIndex(), 16);
    EXPECT_EQ(migrator->GetSourceIndex(), 42);
}

TEST(CacheMigrationTest, APairWithoutMigratorFailsWithBothNamesAndLeavesNothingBehind)
{
    // 25 to 25 shows that even a copy between equal versions needs a step for that index; the
    // other two pairs lack one at their larger index. The message names the source before the
    // target.
    for (const auto& [from, to] : {std::pair{25, 25}, std::pair{5, 9}, std::pair{10, 25}}) {
        Drive oldDrive(from);
        Drive newDrive(to);
        try {
            Migrate(oldDrive, newDrive);
            ADD_FAILURE() << from << " -> " << to << " migrated";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "No Cache Migrator implementation found for " +
                                                     std::string(GetProtocolVersionName(from)) + " -> " +
                                                     std::string(GetProtocolVersionName(to)) + " migration");
        }
    }
}

TEST(CacheMigrationTest, EqualVersionsCopyEveryStoredValueAndConvertNothing)
{
    Drive oldDrive(42);
    oldDrive.Fill(1);
    Drive newDrive(42);
    Migrate(oldDrive, newDrive);
    for (const auto& object : newDrive.version.GetObjects()) {
        std::span<const std::uint16_t> before;
        std::span<const std::uint16_t> after;
        const int id = object->GetObject().GetObjectId();
        ASSERT_TRUE(std::as_const(oldDrive.cache).locateObject(id, before));
        ASSERT_TRUE(std::as_const(newDrive.cache).locateObject(id, after));
        if (object->GetObject().IsStored() && !object->GetObject().HasVariableParameterSet()) {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << "object " << id;
        } else if (!object->GetObject().IsStored()) {
            // The source was filled, so zeros in the target show that an object that is not stored
            // was left out of the copy. Stored objects with a variable parameter set are checked
            // neither way.
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](std::uint16_t w) { return w == 0; }))
                << "object " << id;
        }
    }
}

void ExpectPassThrough(const Drive& drive, int objectId)
{
    // Ids 0, 1 and 6 hold 1 and ids 2 to 5 hold 0. A new cache is all zeros, so the ones show that
    // the defaults were really written.
    const double expected[] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    for (int parameterId = 0; parameterId < 7; ++parameterId) {
        EXPECT_DOUBLE_EQ(drive.Get<double>(objectId, parameterId), expected[parameterId])
            << objectId << "/" << parameterId;
    }
}

TEST(CacheMigrationStepsTest, FirstGenerationSeedsFiltersAndEncodersAndMovesTheInductionParameters)
{
    Drive first(1, kCustomerDrive);
    Drive second(2, kCustomerDrive);
    Migrate(first, second);
    ExpectPassThrough(second, 181);
    EXPECT_NEAR(second.Get<double>(124, 16), 0.1, 1e-4);
    EXPECT_NEAR(second.Get<double>(125, 16), 0.1, 1e-4);

    // From 0.6 on the filter defaults are behind; only the encoder values are written.
    Drive sixth(3, kCustomerDrive);
    sixth.Set(181, 0, 0.5);
    Drive seventh(4, kCustomerDrive);
    Migrate(sixth, seventh);
    // 0.5 survives, whereas seeding the filter again would have put 1.0 here.
    EXPECT_DOUBLE_EQ(seventh.Get<double>(181, 0), 0.5);
    EXPECT_NEAR(seventh.Get<double>(124, 16), 0.1, 1e-4);

    // 0.7 keeps the induction-motor values in the current loop, 1.0 in an object of their own.
    seventh.Set(3, 12, 1.5);
    seventh.Set(3, 13, 0.75);
    seventh.Set<short>(3, 14, -60);
    seventh.Set<unsigned short>(3, 15, 1750);
    seventh.Set<unsigned short>(3, 16, 3000);
    Drive tenth(5, kCustomerDrive);
    Migrate(seventh, tenth);
    EXPECT_DOUBLE_EQ(tenth.Get<double>(131, 0), 1.5);
    EXPECT_DOUBLE_EQ(tenth.Get<double>(131, 1), 0.75);
    EXPECT_EQ(tenth.Get<short>(131, 2), -60);
    EXPECT_EQ(tenth.Get<unsigned short>(131, 3), 1750);
    EXPECT_EQ(tenth.Get<unsigned short>(131, 4), 3000);

    // This 0.5 is not carried down: the step back to index 4 sets the filter to pass-through as
    // well, so the check at the end finds 1.0 in 181/0.
    tenth.Set(181, 0, 0.5);
    Drive back(4, kCustomerDrive);
    Migrate(tenth, back);
    EXPECT_DOUBLE_EQ(back.Get<double>(3, 12), 1.5);
    EXPECT_EQ(back.Get<short>(3, 14), -60);
    EXPECT_EQ(back.Get<unsigned short>(3, 16), 3000);
    ExpectPassThrough(back, 181);
}

TEST(CacheMigrationStepsTest, FromSixthGenerationOnlyTheNewerFilterDefaultsApply)
{
    Drive sixth(3);
    Drive second(15);
    Migrate(sixth, second);
    // The defaults of object 176 come with the step to index 12, as the second pair below shows; a
    // migration from 3 to 15 passes through it.
    ExpectPassThrough(second, 176);
    EXPECT_DOUBLE_EQ(second.Get<double>(131, 0), 0.0);  // moved only from 0.7

    Drive older(11);
    Drive newer(12);
    Migrate(older, newer);
    ExpectPassThrough(newer, 176);
}

/// A user storage record whose nominal bus voltage is that many volts.
data::UserStorageRecordImage RecordWithBusVoltage(double volts)
{
    data::UserStorageRecordImage record;
    record::SetDouble(record, 240, volts);
    return record;
}

TEST(CacheMigrationStepsTest, CurrentLimitsAndCanWindowsMoveIntoTheirObjectsAt202)
{
    struct Case {
        unsigned short servoPeriod;
        double atSpeed;
        unsigned short expectedWindow;
    };
    // The window is the at-speed value times the servo rate: 0.5 * 8000 Hz = 4000 for a period of
    // 62500, and 0.5 * 10000 Hz = 5000 for a period of 0, which counts as 10 kHz. 10.0 * 8000 =
    // 80000 does not fit an unsigned short and is held at 65535.
    for (const Case& c : {Case{62500, 0.5, 4000}, Case{0, 0.5, 5000}, Case{62500, 10.0, 65535}}) {
        Drive older(16);
        older.Set(3, 4, 1.5);
        older.Set<unsigned short>(3, 5, 7);
        older.Set<unsigned short>(53, 15, 25);
        older.Set(51, 2, c.atSpeed);
        older.Set<unsigned short>(25, 55, 480);
        older.Set(147, 0, RecordWithBusVoltage(48.0));
        older.Set<unsigned short>(139, 1, c.servoPeriod);  // the raw copy carries it into the target
        Drive newer(17);
        Migrate(older, newer);
        EXPECT_EQ(newer.Get<unsigned short>(170, 0), c.expectedWindow) << c.servoPeriod << " " << c.atSpeed;
        EXPECT_DOUBLE_EQ(newer.Get<double>(11, 1), 1.5);
        EXPECT_EQ(newer.Get<unsigned short>(11, 3), 7);
        EXPECT_EQ(newer.Get<unsigned short>(11, 6), 25);
        EXPECT_EQ(newer.Get<unsigned short>(174, 0), 25);
        // 48.0 V from the record, divided by the 480 tenths of a volt in 25/55, gives 1.0. The way
        // down multiplies again and puts 48.0 back into the record.
        EXPECT_DOUBLE_EQ(newer.Get<double>(3, 0), 1.0);

        Drive back(16);
        Migrate(newer, back);
        EXPECT_DOUBLE_EQ(back.Get<double>(3, 4), 1.5);
        EXPECT_EQ(back.Get<unsigned short>(53, 15), 25);
        EXPECT_DOUBLE_EQ(record::GetDouble(back.Get<data::UserStorageRecordImage>(147, 0), 240), 48.0);
    }
}

TEST(CacheMigrationStepsTest, HomeOffsetMovesIntoItsOwnObjectAt205)
{
    Drive older(19);
    older.Set(60, 1, -123456);
    Drive newer(20);
    Migrate(older, newer);
    EXPECT_EQ(newer.Get<int>(175, 0), -123456);
    // A new value before the way back: finding 42 in 60/1 shows that the step down reads 175/0 and
    // does not bring back the older -123456.
    newer.Set(175, 0, 42);
    Drive back(19);
    Migrate(newer, back);
    EXPECT_EQ(back.Get<int>(60, 1), 42);
}

TEST(CacheMigrationStepsTest, SecondGenerationLoopsAt210)
{
    Drive older(21);
    older.Set<unsigned short>(139, 1, 62500);  // R = 8000 Hz
    older.Set(51, 5, -2.0);
    older.Set(51, 0, 30000.0);  // 240,000,000: within the limit at 8 kHz
    older.Set(3, 0, 1.0);
    // The newer version keeps the second gain as a quotient: 31/2 = 0.5 and 31/3 = 0.125 become
    // 179/0 = 0.5 and 179/1 = 0.125 / 0.5 = 0.25. For 3/2 = 0.25 over 3/1 = 0 there is no
    // quotient, so 178/2 stays 0.
    older.Set(3, 1, 0.0);
    older.Set(3, 2, 0.25);
    older.Set(31, 2, 0.5);
    older.Set(31, 3, 0.125);
    Drive newer(22);
    Migrate(older, newer);
    // 180/6 is twice R: 16000 at 8 kHz and 20000 at 10 kHz. 180/3 is the limit from 51/0 times R,
    // 30000 * 8000 = 240,000,000.
    EXPECT_EQ(newer.Get<unsigned>(180, 6), 16000u);
    EXPECT_EQ(newer.Get<unsigned>(180, 3), 240000000u);
    EXPECT_DOUBLE_EQ(newer.Get<double>(178, 0), 1.0);
    EXPECT_DOUBLE_EQ(newer.Get<double>(178, 2), 0.0);  // no cutoff from a gain of 0
    EXPECT_DOUBLE_EQ(newer.Get<double>(179, 0), 0.5);
    EXPECT_DOUBLE_EQ(newer.Get<double>(179, 1), 0.25);
    EXPECT_EQ(newer.Get<unsigned>(177, 1), 8000000u);

    // At 10 kHz the same over-speed limit lies above what the drive takes: it is not written.
    older.Set<unsigned short>(139, 1, 0);
    Drive refused(22);
    Migrate(older, refused);
    // 30000 * 10000 = 300,000,000 is too much. The target is a fresh drive, so 0 means that
    // nothing was written, and 180/6 shows that the rest of the step still ran.
    EXPECT_EQ(refused.Get<unsigned>(180, 3), 0u);
    EXPECT_EQ(refused.Get<unsigned>(180, 6), 20000u);

    // Down: the current loop's second gain pair exists from 2.0.3 on.
    newer.Set(178, 1, 0.5);
    newer.Set(178, 2, 0.5);
    for (const auto& [index, secondPair] : {std::pair{17, false}, std::pair{18, true}}) {
        Drive down(index);
        down.Set(3, 8, 3.0);
        Migrate(newer, down);
        EXPECT_DOUBLE_EQ(down.Get<double>(3, 1), 0.5);
        // The quotient is multiplied out again, so 3/2 is 0.5 * 0.5 = 0.25.
        EXPECT_DOUBLE_EQ(down.Get<double>(3, 2), 0.25);
        // At index 17 the value 3.0 set beforehand stays, as there is no second pair to fill;
        // index 18 gets the gain 0.5 here as well as in 3/1.
        EXPECT_DOUBLE_EQ(down.Get<double>(3, 8), secondPair ? 0.5 : 3.0) << index;
        EXPECT_DOUBLE_EQ(down.Get<double>(51, 5), -2.0);
    }
}

TEST(CacheMigrationStepsTest, BusVoltageGoesDownIntoTheRecordOrTheSetupData)
{
    Drive newer(22);
    newer.Set(178, 0, 1.0);
    newer.Set<unsigned short>(25, 55, 480);
    // 12.0 differs on purpose from the 1.0 * 48.0 V held in the per-unit form: reading 48.0 below
    // shows that the converted voltage replaces what the record brought along.
    newer.Set(147, 0, RecordWithBusVoltage(12.0));
    Drive withRecord(15);
    Migrate(newer, withRecord);
    EXPECT_DOUBLE_EQ(record::GetDouble(withRecord.Get<data::UserStorageRecordImage>(147, 0), 240), 48.0);
    Drive withSetupData(13);
    Migrate(newer, withSetupData);
    EXPECT_FLOAT_EQ(withSetupData.Get<float>(36, 0), 48.0f);
}

TEST(CacheMigrationStepsTest, ThermalRegulatorUnderVoltageAndHomingAt300)
{
    struct Case {
        double underVoltage;
        double expected;
    };
    // 0.1 lies below the least value the newer version is given and is raised to 0.126953125,
    // which is 65/512; 0.2 lies above it and passes unchanged.
    for (const Case& c : {Case{0.1, 0.126953125}, Case{0.2, 0.2}}) {
        Drive older(22);
        older.Set(26, 1, c.underVoltage);
        older.Set<unsigned short>(47, 3, 24);
        older.Set(27, 0, 90.0);
        older.Set(27, 1, 81.0);
        Drive newer(23);
        Migrate(older, newer);
        EXPECT_NEAR(newer.Get<double>(26, 1), c.expected, 1e-4);
        EXPECT_NEAR(newer.Get<double>(185, 6), 0.1, 1e-4);
        EXPECT_NEAR(newer.Get<double>(185, 4), 90.0, 1e-4);
        // 185/5 ends up 0.1 below the maximum in 185/4, here 90.0 - 0.1; the 81.0 from 27/1 does
        // not arrive here.
        EXPECT_NEAR(newer.Get<double>(185, 5), 89.9, 1e-4);
    }

    Drive newer(23);
    newer.Set<unsigned short>(63, 2, 254);
    Drive older(22);
    Migrate(newer, older);
    EXPECT_EQ(older.Get<unsigned short>(63, 2), 35);
}

TEST(CacheMigrationStepsTest, MaximumMotorTemperatureFromBeforeTheRecordsIsTheMotors)
{
    Drive older(13);
    // In a version from before the records the temperature is kept in 45/74. It arrives as the
    // maximum in 185/4, with 185/5 again 0.1 below it.
    older.Set(45, 74, 120.0f);
    Drive newer(23);
    Migrate(older, newer);
    EXPECT_NEAR(newer.Get<double>(185, 4), 120.0, 1e-4);
    EXPECT_NEAR(newer.Get<double>(185, 5), 119.9, 1e-4);
}

TEST(CacheMigrationStepsTest, PositionLoopGainsRoundTripThroughTheSecondGenerationForm)
{
    Drive older(23);
    older.Set(1, 0, 0.25);
    // The gains are powers of two, so the scaling loses nothing and the same values come back:
    // 2^-28 becomes 2^-3 and 0.5 becomes 2^-5, while the first gain stays 0.25.
    older.Set(1, 1, std::ldexp(1.0, -28));
    older.Set(1, 2, 0.5);
    Drive newer(24);
    Migrate(older, newer);
    EXPECT_DOUBLE_EQ(newer.Get<double>(187, 0), 0.25);
    EXPECT_DOUBLE_EQ(newer.Get<double>(187, 1), 0.125);
    EXPECT_DOUBLE_EQ(newer.Get<double>(187, 2), 0.03125);
    Drive back(23);
    Migrate(newer, back);
    EXPECT_DOUBLE_EQ(back.Get<double>(1, 0), 0.25);
    EXPECT_DOUBLE_EQ(back.Get<double>(1, 1), std::ldexp(1.0, -28));
    EXPECT_DOUBLE_EQ(back.Get<double>(1, 2), 0.5);
}

TEST(CacheMigrationStepsTest, LaterStepsSeedLimitsFiltersAndClearTheRetiredCommutationBit)
{
    Drive before330(27, kCustomerDrive);
    Drive at330(28, kCustomerDrive);
    Migrate(before330, at330);
    EXPECT_DOUBLE_EQ(at330.Get<double>(11, 9), 1.0);
    EXPECT_DOUBLE_EQ(at330.Get<double>(11, 11), 0.0);

    Drive at340(29, kCustomerDrive);
    Migrate(at330, at340);
    ExpectPassThrough(at340, 188);

    // 0x0105 loses bit 8 and keeps its low bits; 0x0005, where that bit is already clear, stays as
    // it is.
    for (const auto& [word, expected] : {std::pair{0x0105u, 0x0005u}, std::pair{0x0005u, 0x0005u}}) {
        Drive older(32);
        older.Set(126, 0, word);
        Drive newer(33);
        Migrate(older, newer);
        EXPECT_EQ(newer.Get<unsigned>(126, 0), expected);
    }
}

TEST(CacheMigrationStepsTest, TheOldestCacheReachesTheNewestVersionAndComesBack)
{
    Drive oldest(1);
    Drive newest(42);
    Migrate(oldest, newest);
    ExpectPassThrough(newest, 176);
    EXPECT_DOUBLE_EQ(newest.Get<double>(126, 15), 1.0);
    EXPECT_EQ(newest.Get<unsigned short>(177, 0), 1000);
    Drive back(1);
    // No value is read afterwards: the way back passes if the whole chain runs without throwing.
    Migrate(newest, back);
}

/// A 1.1.8 cache with a described motor.
struct MotorDrive : Drive {
    // The pole count decides the kind of motor: 1 makes it linear, 8 rotary. Texts need
    // Set<std::string>, as a literal would otherwise be deduced as a char pointer.
    MotorDrive(float poles, const std::string& polePitchUnit) : Drive(13)
    {
        Set<std::string>(30, 0, "Acme");
        Set<std::string>(30, 1, "LM-200");
        Set(30, 2, 12.5f);
        Set<std::string>(30, 15, "V/rad/sec");
        Set(30, 3, 0.75f);
        Set<std::string>(45, 0, "oz-in/A");
        Set(30, 7, 9.0f);
        Set(30, 10, 3.0f);
        Set(30, 12, poles);
        Set<unsigned short>(30, 16, 400);
        Set<short>(30, 26, 48);
        Set<std::string>(45, 1, polePitchUnit);
        Set(45, 74, 110.0f);
        // With 0 here the motor type comes from the mode in the next value and gets code 5 in the
        // user record; a later test sets 7 instead and gets code 4.
        Set<unsigned short>(45, 4, 0);
        Set<unsigned>(124, 0, 0x13);  // mode 3 in the low bits
        Set<unsigned short>(29, 35, 0x0202);
        Set(36, 1, 32.0f);
        Set(36, 0, 320.0f);
        Set<std::string>(37, 0, "Axis X");
        Set(29, 24, 2.5);
    }
};

TEST(CacheMigrationRecordTest, MotorDataGoesIntoTheUserRecordAndComesBack)
{
    // The record keeps whether the motor is linear (field 170) but not the pole count, so 8 poles
    // come back as 2. With 8 poles even the unit "whatever" gets code 2, and it returns as
    // "e.c./rev".
    for (const auto& [poles, unit, unitCode, expectedPoles] :
         {std::tuple{1.0f, "mm/e.c.", 0, 1.0f}, std::tuple{8.0f, "whatever", 2, 2.0f}}) {
        MotorDrive older(poles, unit);
        Drive newer(15);
        Migrate(older, newer);
        const auto record = newer.Get<data::UserStorageRecordImage>(147, 0);
        EXPECT_EQ(record::GetText(record, 0), "Acme");
        EXPECT_DOUBLE_EQ(record::GetDouble(record, 64), 12.5);
        EXPECT_EQ(record::GetU16(record, 72), 1);
        EXPECT_EQ(record::GetU16(record, 88), 1);
        EXPECT_EQ(record::GetU16(record, 168), unitCode);
        EXPECT_EQ(record::GetU16(record, 170), poles == 1.0f ? 1 : 0);
        EXPECT_EQ(record::GetU16(record, 200), 5);
        EXPECT_DOUBLE_EQ(record::GetDouble(record, 240), 320.0);
        EXPECT_EQ(record::GetText(record, 260), "Axis X");
        EXPECT_DOUBLE_EQ(record::GetDouble(record, 328), 2.5);
        EXPECT_EQ(newer.Get<int>(149, 2), 4537);

        Drive back(13);
        Migrate(newer, back);
        EXPECT_EQ(back.Get<std::string>(30, 1), "LM-200");
        EXPECT_FLOAT_EQ(back.Get<float>(30, 2), 12.5f);
        EXPECT_EQ(back.Get<std::string>(30, 15), "V/rad/sec");
        EXPECT_EQ(back.Get<std::string>(45, 0), "oz-in/A");
        EXPECT_FLOAT_EQ(back.Get<float>(30, 12), expectedPoles);
        EXPECT_EQ(back.Get<std::string>(45, 1), poles == 1.0f ? "mm/e.c." : "e.c./rev");
        EXPECT_EQ(back.Get<unsigned short>(30, 16), 400);
        EXPECT_EQ(back.Get<short>(30, 26), 48);
        EXPECT_FLOAT_EQ(back.Get<float>(45, 74), 110.0f);
        EXPECT_EQ(back.Get<unsigned short>(45, 4), 5);
        EXPECT_FLOAT_EQ(back.Get<float>(36, 0), 320.0f);
        EXPECT_EQ(back.Get<std::string>(37, 0), "Axis X");
        EXPECT_DOUBLE_EQ(back.Get<double>(29, 24), 2.5);
    }
}

TEST(CacheMigrationRecordTest, UnknownOrEmptyUnitTextsLeaveTheirFieldsAndStopNothing)
{
    MotorDrive older(1.0f, "");
    older.Set<std::string>(30, 15, "v/krpm");  // letter case differs
    Drive newer(15);
    // Nonzero codes are put into the target beforehand. In a cache of zeros, a field that was left
    // alone could not be told from one set to code 0, which field 168 uses for "mm/e.c.".
    auto before = newer.Get<data::UserStorageRecordImage>(147, 0);
    record::SetU16(before, 72, 3);
    record::SetU16(before, 168, 1);
    newer.Set(147, 0, before);
    Migrate(older, newer);
    const auto record = newer.Get<data::UserStorageRecordImage>(147, 0);
    EXPECT_EQ(record::GetU16(record, 72), 3);
    EXPECT_EQ(record::GetU16(record, 168), 1);
    EXPECT_EQ(record::GetU16(record, 88), 1);
    EXPECT_EQ(record::GetText(record, 260), "Axis X");
}

TEST(CacheMigrationRecordTest, MotorDataGoesIntoTheSharedAndPrivateRecordsFrom320)
{
    for (const auto& [poles, speedUnit, speedPrefix, polePitchUnit] :
         {std::tuple{1.0f, 22, -2, 57}, std::tuple{8.0f, 31, 0, 59}}) {
        MotorDrive older(poles, "mm/e.c.");
        Drive newer(26);
        Migrate(older, newer);
        const auto shared = newer.Get<data::SharedStorageRecordImage>(147, 2);
        // Type 5 (mode 3), the linear motor's code apart from the rotary one's: the code is all
        // the shared record tells a linear motor by.
        EXPECT_EQ(record::GetU16(shared, 278), poles == 1.0f ? 5 : 1);
        // The unit code is in the second byte and the prefix in the first. The prefix is signed
        // but the array's bytes are not: -2 is stored as 254, so it has to be cast before it is
        // compared.
        EXPECT_EQ(shared.bytes[296 + 1], speedUnit);
        EXPECT_EQ(static_cast<std::int8_t>(shared.bytes[296]), speedPrefix);
        EXPECT_EQ(shared.bytes[320 + 1], 47);
        EXPECT_EQ(shared.bytes[328 + 1], 51);
        EXPECT_EQ(shared.bytes[336 + 1], polePitchUnit);
        EXPECT_FLOAT_EQ(record::GetFloat(shared, 304 + 4), 110.0f);
        const auto privateRecord = newer.Get<data::PrivateStorageRecordImage>(147, 1);
        EXPECT_DOUBLE_EQ(record::GetDouble(privateRecord, 16), 2.5);
    }

    MotorDrive seventh(8.0f, "e.c./rev");
    // With 7 in 45/4 the shared record gets type 3, where the rotary motor above got 1, and the
    // user record gets 4. The two records number the types differently, so a code cannot be copied
    // from one to the other.
    seventh.Set<unsigned short>(45, 4, 7);
    Drive newer(26);
    Migrate(seventh, newer);
    EXPECT_EQ(record::GetU16(newer.Get<data::SharedStorageRecordImage>(147, 2), 278), 3);
    Drive userRecord(15);
    Migrate(seventh, userRecord);
    EXPECT_EQ(record::GetU16(userRecord.Get<data::UserStorageRecordImage>(147, 0), 200), 4);
}

TEST(CacheMigrationRecordTest, TheUserRecordSplitsIntoThePrivateAndSharedRecordsAndJoinsAgain)
{
    data::UserStorageRecordImage user;
    for (std::size_t offset = 440; offset <= 2656; ++offset) {
        user.bytes[offset] = static_cast<std::uint8_t>(offset * 7);
    }
    // The eight fields from byte 440 on are set again, to 0, 1, 2, 3, 0, 1, 2, 3, because the byte
    // pattern would not give them codes of known kinds.
    for (std::size_t i = 0; i < 8; ++i) {
        record::SetU16(user, 440 + 2 * i, static_cast<std::uint16_t>(i % 4));  // the four filter kinds
    }
    for (std::size_t offset = 248; offset < 260; ++offset) {
        user.bytes[offset] = static_cast<std::uint8_t>(offset);
    }
    for (std::size_t offset = 328; offset < 440; ++offset) {
        user.bytes[offset] = static_cast<std::uint8_t>(offset * 3);
    }
    record::SetU16(user, 170, 1);  // linear
    record::SetU16(user, 200, 2);
    // 9.0, 2.5 and 110.0 are exact in a float as well as in a double, so they come back unchanged
    // even from a record that keeps a value as a float.
    record::SetDouble(user, 104, 9.0);
    record::SetDouble(user, 112, 2.5);
    record::SetU16(user, 120, 0x0203);
    record::SetDouble(user, 128, 110.0);
    record::SetU16(user, 136, 2);
    record::SetU16(user, 72, 2);
    record::SetU16(user, 168, 1);

    Drive older(24);
    older.Set(147, 0, user);
    Drive newer(26);
    Migrate(older, newer);
    const auto shared = newer.Get<data::SharedStorageRecordImage>(147, 2);
    EXPECT_EQ(record::GetU16(shared, 278), 4);
    EXPECT_EQ(shared.bytes[296 + 1], 22);
    EXPECT_EQ(static_cast<std::int8_t>(shared.bytes[296]), -3);
    EXPECT_EQ(shared.bytes[320 + 1], 48);
    // Codes are translated, not copied: the pole pitch unit 1 of the user record becomes 58 here,
    // between 57 for code 0 and 59 for code 2.
    EXPECT_EQ(shared.bytes[336 + 1], 58);
    EXPECT_EQ(record::GetU16(newer.Get<data::PrivateStorageRecordImage>(147, 1), 128 + 24), 2);

    Drive back(24);
    Migrate(newer, back);
    const auto joined = back.Get<data::UserStorageRecordImage>(147, 0);
    // The ranges exclude their end. Bytes 254, 255 and 2636 to 2639 are not compared, and 2656 is
    // the last byte filled above.
    for (const auto& [first, end] :
         {std::pair{248, 254}, std::pair{256, 260}, std::pair{328, 2636}, std::pair{2640, 2657}}) {
        for (int offset = first; offset < end; ++offset) {
            EXPECT_EQ(joined.bytes[offset], user.bytes[offset]) << "offset " << offset;
        }
    }
    for (const int offset : {170, 200, 120, 136, 72, 168}) {
        EXPECT_EQ(record::GetU16(joined, offset), record::GetU16(user, offset)) << "offset " << offset;
    }
    for (const int offset : {104, 112, 128}) {
        EXPECT_DOUBLE_EQ(record::GetDouble(joined, offset), record::GetDouble(user, offset)) << "offset " << offset;
    }
}

TEST(CacheMigrationRecordTest, ASourceWithoutUserRecordLeavesTheTargetRecords)
{
    // From 1.1.8 the motor data goes into the records directly; the split from 3.1.0 finds no user
    // record in the source and must not undo that.
    MotorDrive older(8.0f, "e.c./rev");
    Drive newer(26);
    Migrate(older, newer);
    // 47 is the code for "oz-in/A". A user record with 0 in field 88 gives 48, as in the test
    // above, so an empty record written over this one would show.
    EXPECT_EQ(newer.Get<data::SharedStorageRecordImage>(147, 2).bytes[320 + 1], 47);
}

// 3.2.0 and later keep the motor in the private and shared records, 1.1.8 and older in data
// objects: a migration straight down across both changes (a project of a newer drive opened for an
// older one) keeps what the older version can hold, for every pair of versions with a step.
TEST(CacheMigrationRecordTest, StraightDownFromTheSplitRecordsToTheDataObjectsKeepsTheMotor)
{
    for (const float poles : {1.0f, 8.0f}) {
        for (const int newer : ChainIndexes()) {
            if (newer < 26)
                continue;
            // The old motor is first brought up to each version with split records and then taken
            // straight down, so that a single migration crosses both changes of storage.
            MotorDrive original(poles, poles == 1.0f ? "mm/e.c." : "e.c./rev");
            Drive split(newer);
            Migrate(original, split);
            for (const int older : ChainIndexes()) {
                if (older > 13)
                    continue;
                Drive back(older);
                if (back.version.FindObjectVersion(30) == nullptr || back.version.FindObjectVersion(45) == nullptr)
                    continue;  // no motor data objects to keep it in
                SCOPED_TRACE(std::to_string(newer) + " down to " + std::to_string(older) + ", poles " +
                             std::to_string(poles));
                Migrate(split, back);
                EXPECT_EQ(back.Get<std::string>(30, 0), "Acme");
                EXPECT_EQ(back.Get<std::string>(30, 1), "LM-200");
                EXPECT_FLOAT_EQ(back.Get<float>(30, 2), 12.5f);
                EXPECT_FLOAT_EQ(back.Get<float>(30, 3), 0.75f);
                EXPECT_EQ(back.Get<std::string>(30, 15), "V/rad/sec");
                EXPECT_EQ(back.Get<std::string>(45, 0), "oz-in/A");
                EXPECT_FLOAT_EQ(back.Get<float>(30, 7), 9.0f);
                EXPECT_FLOAT_EQ(back.Get<float>(30, 10), 3.0f);
                EXPECT_FLOAT_EQ(back.Get<float>(30, 12), poles == 1.0f ? 1.0f : 2.0f);
                EXPECT_EQ(back.Get<std::string>(45, 1), poles == 1.0f ? "mm/e.c." : "e.c./rev");
                EXPECT_EQ(back.Get<unsigned short>(30, 16), 400);
                EXPECT_EQ(back.Get<short>(30, 26), 48);
                EXPECT_FLOAT_EQ(back.Get<float>(45, 74), 110.0f);
                EXPECT_EQ(back.Get<unsigned short>(45, 4), 5);
                EXPECT_EQ(back.Get<std::string>(37, 0), "Axis X");
                EXPECT_DOUBLE_EQ(back.Get<double>(29, 24), 2.5);
            }
        }
    }
}

TEST(CacheMigrationRecordTest, NamesGoIntoTheSharedTextBlocksAndComeBack)
{
    MotorDrive older(8.0f, "e.c./rev");
    older.Set<unsigned short>(45, 13, 1);
    older.Set<std::string>(36, 25, "Encoders Inc");
    Drive newer(26);
    Migrate(older, newer);
    const auto shared = newer.Get<data::SharedStorageRecordImage>(147, 2);
    EXPECT_EQ(record::GetBlockText(shared, 0), "Axis X");
    EXPECT_EQ(record::GetBlockText(shared, 136), "Acme");
    EXPECT_EQ(record::GetBlockText(shared, 204), "LM-200");
    EXPECT_EQ(record::GetBlockText(shared, 360), "Encoders Inc");
    EXPECT_EQ(record::GetU16(shared, 136 + 4), 5);  // the text's bytes with their terminating zero

    Drive back(24);
    Migrate(newer, back);
    const auto user = back.Get<data::UserStorageRecordImage>(147, 0);
    EXPECT_EQ(record::GetText(user, 260), "Axis X");
    EXPECT_EQ(record::GetText(user, 0), "Acme");
    EXPECT_EQ(record::GetText(user, 32), "LM-200");
}

TEST(CacheMigrationRecordTest, UserRecordNamesAndSharedTextBlocksConvertBothWays)
{
    data::UserStorageRecordImage user;
    record::SetText(user, 260, "Axis X");
    record::SetText(user, 292, "FW 3.1");
    // 31 characters and a terminating zero fill the 32 bytes between the fields at 0 and 32.
    record::SetText(user, 0, std::string(31, 'm'));
    record::SetText(user, 32, "Mot\xe9ur");  // not UTF-8: the block keeps its text
    Drive older(24);
    older.Set(147, 0, user);
    Drive newer(26);
    auto seeded = newer.Get<data::SharedStorageRecordImage>(147, 2);
    ASSERT_TRUE(record::SetBlockText(seeded, 204, "Kept"));
    ASSERT_TRUE(record::SetBlockText(seeded, 428, "Old encoder"));
    // 62 characters are refused: with their terminating zero they need 63 bytes, and the byte
    // count at offset 4 ends at 6, which makes 69, more than the 68 bytes between two blocks.
    ASSERT_FALSE(record::SetBlockText(seeded, 496, std::string(62, 'x')));
    newer.Set(147, 2, seeded);
    Migrate(older, newer);
    auto shared = newer.Get<data::SharedStorageRecordImage>(147, 2);
    EXPECT_EQ(record::GetBlockText(shared, 0), "Axis X");
    EXPECT_EQ(record::GetBlockText(shared, 68), "FW 3.1");
    EXPECT_EQ(record::GetBlockText(shared, 136), std::string(31, 'm'));
    EXPECT_EQ(record::GetBlockText(shared, 204), "Kept");
    // The user record set up here brings no text for these four blocks, and they are emptied, "Old
    // encoder" included. "Kept" stays, because its field did hold a text, one that could not be
    // converted.
    for (const std::size_t block : {360, 428, 496, 564}) {
        EXPECT_EQ(record::GetBlockText(shared, block), "") << "block " << block;
        EXPECT_EQ(record::GetU16(shared, block + 4), 0) << "block " << block;
    }

    // Down, a name keeps its 7-bit characters and at most 31 of them.
    ASSERT_TRUE(record::SetBlockText(shared, 204, "Mot\xc3\xb6r"));
    ASSERT_TRUE(record::SetBlockText(shared, 68, std::string(40, 'f')));
    newer.Set(147, 2, shared);
    Drive back(24);
    Migrate(newer, back);
    const auto joined = back.Get<data::UserStorageRecordImage>(147, 0);
    EXPECT_EQ(record::GetText(joined, 260), "Axis X");
    EXPECT_EQ(record::GetText(joined, 292), std::string(31, 'f'));
    EXPECT_EQ(record::GetText(joined, 0), std::string(31, 'm'));
    EXPECT_EQ(record::GetText(joined, 32), "Motr");
}

}  // namespace
}  // namespace jov::motion::drive::config
