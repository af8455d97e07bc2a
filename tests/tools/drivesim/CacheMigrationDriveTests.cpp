/*
 * Checks that a configuration cache migrated between protocol versions holds values that a
 * simulated drive of the target version accepts. The oldest drive's words are copied into a host
 * cache, migrated, and written object by object to a fresh drive of the target version. Refusals
 * count only if that drive would accept its own starting value at the same address. Host and drive
 * must be built with the same version index and variants, because the words are copied and read by
 * cache offset.
 */
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/cache/ValueCache.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/migration/CacheMigration.h"
#include "config/objects/migration/ICacheMigrator.h"
#include "config/version/ProtocolVersions.h"
#include "config/version/TargetVariant.h"
#include "drivesim/CatalogueDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drivesim {
namespace {

namespace cfg = drive::config;

// Used for the host caches and the simulated drives alike, so that both sides describe the same
// target.
const cfg::TargetVariantList kDriveVariants{{cfg::kTargetRunMode, cfg::kRunModeApplication}, {cfg::kTargetHardware, 0}};

/// The host's cache of a drive: a configuration version like the simulated drive's, its value cache
/// and editor.
struct HostCache {
    explicit HostCache(int index)
        : version(nullptr, cfg::VersionDescriptor{}, Protocol(index), kDriveVariants, 0,
                  cfg::ConfigObjectCatalogue::Get().GetPrototypes()),
          cache(version), editor(version, cache, nullptr)
    {}

    // Static because it runs while the first member is being initialised, before the object is
    // complete.
    static cfg::ProtocolVersionDescriptor Protocol(int index)
    {
        cfg::ProtocolVersionDescriptor protocol;
        protocol.index = index;
        protocol.name = std::string(cfg::GetProtocolVersionName(index));
        return protocol;
    }

    // The order of these members matters: they are initialised as declared, the cache from the
    // version and the editor from both.
    cfg::ConfigVersion version;
    cfg::ValueCache cache;
    cfg::CacheEditor editor;
};

void Migrate(HostCache& from, HostCache& to)
{
    cfg::MigrateCache(from.version, from.cache, from.editor, to.version, to.cache, to.editor);
}

/// Writes every stored, writable object of the cache to the drive as a host's download does, and
/// names those the drive refuses.
std::vector<std::string> Download(const HostCache& host, CatalogueDictionary& drive)
{
    // A refusal is noted and the loop goes on, so the result names every refused object and not
    // just the first.
    std::vector<std::string> refused;
    const auto words = host.cache.GetWords();
    for (const auto& [address, entry] : drive.Layout().Entries()) {
        if (!entry.write || entry.Access() == ObjectAccess::ReadOnly) {
            continue;
        }
        // The host version may not know the object, or may know it but not store it; neither is
        // downloaded.
        const cfg::ObjectVersion* object = host.version.FindObjectVersion(entry.write->objectId);
        if (object == nullptr || !object->GetObject().IsStored()) {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < entry.size; ++i) {
            // Each cache word holds two bytes, low byte first. A 4-byte object at offset 10 takes
            // words 10 and 11, and 0x1234 in word 10 gives 0x34, 0x12. An object of one byte uses
            // the low half only.
            const std::uint16_t word = words[entry.write->cacheOffset + i / 2];
            bytes.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? word : word >> 8));
        }
        if (drive.Write(address, bytes).status != StoreStatus::Done) {
            refused.push_back(FormatAddress(address) + " (object " + std::to_string(entry.write->objectId) + ")");
        }
    }
    return refused;
}

/// What the drive refuses of a migrated cache beyond what it refuses of its own values (a drive
/// starts from a fresh cache, some of whose zeros its checks refuse too).
std::string RefusedBeyondItsOwn(const HostCache& migrated, int index)
{
    // The baseline: a drive is offered its own initial words, and what it refuses of them is not
    // blamed on the migration.
    CatalogueDictionary ownDrive(index, kDriveVariants);
    HostCache own(index);
    const std::vector<std::uint16_t> image = ownDrive.Words();
    std::copy(image.begin(), image.end(), own.cache.GetWords().begin());
    const std::vector<std::string> baseline = Download(own, ownDrive);

    // A second, untouched drive, so that the values written for the baseline cannot influence
    // these checks.
    CatalogueDictionary drive(index, kDriveVariants);
    std::string refused;
    for (const std::string& name : Download(migrated, drive)) {
        // Compares by address and object number, not by value. With a baseline of A and refusals A
        // and B, the result is "B "; an empty string means nothing new was refused.
        if (std::find(baseline.begin(), baseline.end(), name) == baseline.end()) {
            refused += name + " ";
        }
    }
    return refused;
}

TEST(CacheMigrationDriveTest, TheOldestDrivesCacheReachesEveryVersionAndItsDriveTakesIt)
{
    constexpr int kOldest = cfg::kFirstProtocolVersion;
    CatalogueDictionary oldestDrive(kOldest, kDriveVariants);
    HostCache oldest(kOldest);
    // Fatal, because the copy below does not check bounds and relies on equal sizes.
    ASSERT_EQ(oldest.cache.GetWordCount(), oldestDrive.WordCount());
    const std::vector<std::uint16_t> image = oldestDrive.Words();
    std::copy(image.begin(), image.end(), oldest.cache.GetWords().begin());

    for (int index = kOldest + 1; index <= cfg::kLastProtocolVersion; ++index) {
        // Versions with no migrator from the oldest one are passed over.
        if (cfg::CreateCacheMigrator(index, kOldest) == nullptr) {
            continue;
        }
        HostCache migrated(index);
        Migrate(oldest, migrated);
        EXPECT_EQ(RefusedBeyondItsOwn(migrated, index), "") << cfg::GetProtocolVersionName(index);
    }

    // The way back starts from values that were themselves migrated, so they pass through both
    // directions. The check is whether the oldest drive accepts them, not whether they equal the
    // original words.
    HostCache newest(cfg::kLastProtocolVersion);
    Migrate(oldest, newest);
    HostCache back(kOldest);
    Migrate(newest, back);
    EXPECT_EQ(RefusedBeyondItsOwn(back, kOldest), "");
}

}  // namespace
}  // namespace jov::motion::drivesim
