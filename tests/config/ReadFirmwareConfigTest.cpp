#include "ConfigTestSupport.h"

#include "config/values/CachedParameter_Native.h"
#include "config/values/CachedParameter_Text.h"
#include "config/cache/IDriveConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;
using namespace testing_support;

// The firmware configuration of protocol indexes 0 to 5 (object 44) and of 6 on (object 135), as
// far as reading the communication type needs them; both exist in boot-loader mode with their
// identification parameters only.
class OldFirmwareConfig : public ConfigObject {
public:
    OldFirmwareConfig() : ConfigObject({.objectId = 44, .access = ObjectAccess::ReadOnly, .versions = {0, 6}})
    {
        AddTargetVariant(kTargetRunMode, kAnyVariant);
        AddEach<CachedParameter_Text>(0, 2, {0, 43}, 16);
        AddEach<CachedParameter_Native<std::uint16_t>>(3, 9, {0, 43});
        AddParameterTargetVariant({0, 1, 3, 4, 5, 6}, kTargetRunMode, kAnyVariant);
    }
};

class NewFirmwareConfig : public ConfigObject {
public:
    NewFirmwareConfig() : ConfigObject({.objectId = 135, .access = ObjectAccess::ReadOnly, .versions = {6, 43}})
    {
        AddTargetVariant(kTargetRunMode, kAnyVariant);
        AddEach<CachedParameter_Text>(0, 3, {6, 43}, 16);
        AddEach<CachedParameter_Native<std::uint16_t>>(4, 5, {6, 43});
        AddEach<CachedParameter_Native<std::uint32_t>>(6, 8, {6, 43});
        AddParameterTargetVariant({0, 1, 4, 5}, kTargetRunMode, kAnyVariant);
    }
};

/// A connected drive whose firmware answers with fixed values.
class FakeDrive : public IDriveConnection {
public:
    static constexpr int kVersionText = 1;

    bool connected = true;
    int failingParameter = -1;
    std::map<std::pair<int, int>, unsigned int> words;
    std::map<std::pair<int, int>, std::string> texts;
    std::vector<std::pair<int, int>> reads;

    bool IsConnected() const override { return connected; }

    bool ReadParameter(CacheEditor& target, int objectId, int parameterId) override
    {
        reads.emplace_back(objectId, parameterId);
        if (parameterId == failingParameter) {
            return false;
        }
        const auto key = std::pair(objectId, parameterId);
        if (parameterId == kVersionText) {
            return target.setValue(objectId, parameterId, texts[key]);
        }
        const unsigned int value = words[key];
        return objectId == 135 ? target.setValue(objectId, parameterId, value)
                               : target.setValue(objectId, parameterId, static_cast<std::uint16_t>(value));
    }
};

class ReadFirmwareConfigTest : public testing::Test {
protected:
    OldFirmwareConfig oldConfig;
    NewFirmwareConfig newConfig;
    FakeDrive fake;
    RecordingReporter reporter;

    std::vector<const ConfigObject*> Catalogue() const { return {&oldConfig, &newConfig}; }

    void ExpectFailure(TestDrive& drive, const char* text)
    {
        try {
            drive.version.ReadFirmwareConfig(drive.editor);
            ADD_FAILURE() << "expected std::runtime_error " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
};

TEST_F(ReadFirmwareConfigTest, NewerDrivesSplitTheCommunicationTypeWord)
{
    fake.words[{135, 8}] = 0x00030002;
    fake.texts[{135, 1}] = "boot 1.2";
    TestDrive drive(Catalogue(), 16, Variants({{2, 1}}), &reporter, &fake);
    EXPECT_EQ(drive.version.GetCommunicationType(), 255);
    EXPECT_EQ(drive.version.GetCommunicationSubtype(), 255);
    drive.version.ReadFirmwareConfig(drive.editor);
    EXPECT_THAT(fake.reads, ElementsAre(std::pair(135, 8), std::pair(135, 1)));
    EXPECT_EQ(drive.version.GetCommunicationType(), 3);
    EXPECT_EQ(drive.version.GetCommunicationSubtype(), 2);
    std::string text;
    ASSERT_TRUE(drive.editor.getValue(135, 1, text));
    EXPECT_EQ(text, "boot 1.2");
}

TEST_F(ReadFirmwareConfigTest, OlderDrivesTakeOnlyKnownInterfaceCodes)
{
    fake.words[{44, 9}] = 4;
    TestDrive drive(Catalogue(), 5, {}, &reporter, &fake);
    drive.version.ReadFirmwareConfig(drive.editor);
    EXPECT_THAT(fake.reads, ElementsAre(std::pair(44, 9), std::pair(44, 1)));
    EXPECT_EQ(drive.version.GetCommunicationType(), 4);
    EXPECT_EQ(drive.version.GetCommunicationSubtype(), 0);

    fake.words[{44, 9}] = 9;
    TestDrive unknownCode(Catalogue(), 5, {}, &reporter, &fake);
    unknownCode.version.ReadFirmwareConfig(unknownCode.editor);
    EXPECT_EQ(unknownCode.version.GetCommunicationType(), 255);
    EXPECT_EQ(unknownCode.version.GetCommunicationSubtype(), 0);
}

TEST_F(ReadFirmwareConfigTest, WithoutAConnectionTheCacheAlone)
{
    fake.connected = false;
    TestDrive drive(Catalogue(), 16, {}, &reporter, &fake);
    ASSERT_TRUE(drive.editor.setValue<std::uint32_t>(135, 8, 0x00060001));
    drive.version.ReadFirmwareConfig(drive.editor);
    EXPECT_TRUE(fake.reads.empty());
    EXPECT_EQ(drive.version.GetCommunicationType(), 6);
    EXPECT_EQ(drive.version.GetCommunicationSubtype(), 1);

    TestDrive project(Catalogue(), 5);
    project.version.ReadFirmwareConfig(project.editor);
    EXPECT_EQ(project.version.GetCommunicationType(), 0);
}

TEST_F(ReadFirmwareConfigTest, FailedDriveReadsThrow)
{
    fake.failingParameter = 1;
    TestDrive drive(Catalogue(), 16, {}, &reporter, &fake);
    ExpectFailure(drive, "0x2090 failed");
    TestDrive old(Catalogue(), 3, {}, &reporter, &fake);
    ExpectFailure(old, "0x208D failed");
}

TEST_F(ReadFirmwareConfigTest, MissingCacheParameterThrows)
{
    TestDrive withoutObjects({}, 16, {}, &reporter);
    ExpectFailure(withoutObjects, "Cannot read FirmwareConfig2090::PID_CommunicationTypeID from cache");
    TestDrive oldWithoutObjects({}, 2, {}, &reporter);
    ExpectFailure(oldWithoutObjects, "Cannot read FirmwareConfig208D::PID_CommIfc from cache");
    EXPECT_THAT(reporter.reports.size(), 2u);
}

TEST_F(ReadFirmwareConfigTest, BootloaderModeReadsOnlyWhatItsVersionHas)
{
    fake.texts[{44, 1}] = "loader";
    TestDrive drive(Catalogue(), 1, Variants({{0, 2}, {2, 0}}), &reporter, &fake);
    ASSERT_NO_THROW(drive.version.ReadFirmwareConfig(drive.editor));
    EXPECT_THAT(fake.reads, ElementsAre(std::pair(44, 1)));
    EXPECT_EQ(drive.version.GetCommunicationType(), 255);
    EXPECT_EQ(drive.version.GetCommunicationSubtype(), 255);
    std::string text;
    ASSERT_TRUE(drive.editor.getValue(44, 1, text));
    EXPECT_EQ(text, "loader");

    // A newer boot-loader drive reads its identification the same way.
    TestDrive newer(Catalogue(), 16, Variants({{2, 0}}), &reporter, &fake);
    ASSERT_NO_THROW(newer.version.ReadFirmwareConfig(newer.editor));
    EXPECT_EQ(fake.reads.back(), std::pair(135, 1));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(ReadFirmwareConfigTest, TheEditorMustBelongToTheVersion)
{
    TestDrive a(Catalogue(), 16);
    TestDrive b(Catalogue(), 16);
    EXPECT_THROW(a.version.ReadFirmwareConfig(b.editor), std::invalid_argument);
}

}  // namespace
}  // namespace jov::motion::drive::config
