#include "cfgdump/ConfigDump.h"
#include "config/objects/ConfigObjectCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace jov::motion::drive::config::dump {
namespace {

const std::filesystem::path kGoldenFolder = QOR_CFGDUMP_GOLDEN_DIR;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every golden dump in the folder is compared with the dump of the drive its name describes. A
// difference means the catalogue changed a drive's objects or layout: if the change is meant,
// rewrite the goldens with `build/test/bin/cfgdump --regenerate tests/config/objects/golden` and
// review the diff before committing it.
TEST(ConfigDumpGolden, MatchesEveryGoldenDump)
{
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenFolder)) {
        DriveVersion drive;
        if (!ParseGoldenFileName(entry.path().filename().string(), drive)) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ostringstream dump;
        WriteConfigDump(dump, drive, ConfigObjectCatalogue::Get().GetPrototypes());
        EXPECT_EQ(dump.str(), ReadFile(entry.path()));
        ++compared;
    }
    EXPECT_GE(compared, 1) << "no golden dumps in " << kGoldenFolder;
}

TEST(ConfigDumpGolden, FileNamesDescribeTheDrive)
{
    const DriveVersion drive{42, {{kTargetRunMode, kRunModeApplication}, {kTargetInterface, 3}}};
    EXPECT_EQ(GoldenFileName(drive), "protocol42_2.1_0.3.dump");
    DriveVersion parsed;
    ASSERT_TRUE(ParseGoldenFileName("protocol42_2.1_0.3.dump", parsed));
    EXPECT_EQ(parsed.protocolIndex, 42);
    EXPECT_EQ(parsed.variants, drive.variants);
    ASSERT_TRUE(ParseGoldenFileName("protocol7.dump", parsed));
    EXPECT_EQ(parsed.protocolIndex, 7);
    EXPECT_TRUE(parsed.variants.empty());
    for (const char* name :
         {"protocol42_2.dump", "protocol_2.1.dump", "protocol42_2.1.txt", "README.md", "protocol42_2.1_.dump"}) {
        EXPECT_FALSE(ParseGoldenFileName(name, parsed)) << name;
    }
}

}  // namespace
}  // namespace jov::motion::drive::config::dump
