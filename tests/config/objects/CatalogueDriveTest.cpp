// The catalogue's prototypes as a connected drive uses them: through its configuration version,
// value cache and cache editor.

#include "config/ConfigTestSupport.h"
#include "config/version/ProtocolVersions.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "config/objects/ObjectTestSupport.h"
#include "config/objects/ParameterForms.h"
#include "config/objects/StorageRecordImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::RecordingReporter;
using testing_support::TestDrive;
using testing_support::Variants;

struct CatalogueDrive {
    CatalogueDrive(int protocolIndex, int runMode = kRunModeApplication)
        : drive(CataloguePrototypes(), protocolIndex, Variants({{kTargetRunMode, runMode}}), &reporter)
    {}

    RecordingReporter reporter;
    TestDrive drive;
};

TEST(CatalogueDrive, ObjectsComeInCatalogueOrder)
{
    const auto catalogue = CataloguePrototypes();
    for (int index : {1, 9, 10, 17, 42}) {
        const CatalogueDrive drive(index);
        const auto& objects = drive.drive.version.GetObjects();
        ASSERT_FALSE(objects.empty());
        auto next = catalogue.begin();
        for (const auto& object : objects) {
            next = std::find(next, catalogue.end(), &object->GetObject());
            ASSERT_NE(next, catalogue.end()) << "object " << object->GetObject().GetObjectId() << " out of order";
            ++next;
        }
    }
}

TEST(CatalogueDrive, FieldEditorOfAMissingParameterFailsWithAReport)
{
    // The active-mode control word is parameter 0 up to protocol index 16; from 17 on the editor
    // still names it.
    CatalogueDrive before(16);
    EXPECT_TRUE(before.drive.editor.setField<unsigned short>(111, 0, 3, 2));
    unsigned short value = 0;
    EXPECT_TRUE(before.drive.editor.getField<unsigned short>(111, 0, 3, value));
    EXPECT_EQ(value, 2);

    CatalogueDrive after(17);
    EXPECT_FALSE(after.drive.editor.getField<unsigned short>(111, 0, 3, value));
    ASSERT_FALSE(after.reporter.reports.empty());
    EXPECT_EQ(after.reporter.reports.back().text, "Failed access of field ( 111,0,3 )");

    // The byte editor on the 64-bit firmware word never reaches a 16-bit word.
    CatalogueDrive firmware(42);
    EXPECT_FALSE(firmware.drive.editor.getField<unsigned short>(135, 9, 0, value));
    EXPECT_TRUE(firmware.drive.editor.getField<unsigned short>(135, 11, 1, value));
}

TEST(CatalogueDrive, UserRecordRoundTrip)
{
    CatalogueDrive drive(20);
    data::UserStorageRecordImage written;
    for (std::size_t i = 0; i < written.bytes.size(); ++i) {
        written.bytes[i] = static_cast<std::uint8_t>(255 - i % 251);
    }
    ASSERT_TRUE(drive.drive.editor.setValue(147, 0, written));
    data::UserStorageRecordImage read;
    ASSERT_TRUE(drive.drive.editor.getValue(147, 0, read));
    EXPECT_EQ(read, written);
    // The private record does not exist before protocol index 26.
    data::PrivateStorageRecordImage privateRecord;
    EXPECT_FALSE(drive.drive.editor.getValue(147, 1, privateRecord));
}

TEST(CatalogueDrive, WaveformFormatChosenAtRunTime)
{
    // Formats are replaced on the shared prototypes, so this test works on prototypes of its own.
    const auto prototypes = ConfigObjectCatalogue::BuildPrototypes();
    std::vector<const ConfigObject*> catalogue;
    for (const auto& prototype : prototypes) {
        catalogue.push_back(prototype.get());
    }
    TestDrive drive(catalogue, 9, Variants({{kTargetRunMode, kRunModeApplication}}));
    EXPECT_FALSE(drive.editor.setValue(46, 10, 40000.0));  // beyond signed 16.16
    ASSERT_TRUE(drive.editor.SetDynamicFormat(46, 10, forms::Signed(32, 8)));
    EXPECT_TRUE(drive.editor.setValue(46, 10, 40000.5));
    double value = 0;
    ASSERT_TRUE(drive.editor.getValue(46, 10, value));
    EXPECT_EQ(value, 40000.5);
    EXPECT_FALSE(drive.editor.SetDynamicFormat(46, 9, forms::Signed(32, 8)));
}

// Objects of which a drive has one form or the other, never both: the velocity loop and limits,
// the temperature and the thermal regulator, the two feedback-sensor states.
constexpr std::pair<int, int> kExclusiveForms[] = {{31, 179}, {51, 180}, {27, 185}, {8, 129}};

// Every protocol version with every set of target variants that changes what a drive gets; one
// test per communication interface, so that the runner spreads them over its workers.
class CatalogueDriveOfEachInterface : public testing::TestWithParam<int> {};

TEST_P(CatalogueDriveOfEachInterface, EveryVersionAndVariantSetBuilds)
{
    const int interfaceVariant = GetParam();
    for (int index = kFirstProtocolVersion; index <= kLastProtocolVersion; ++index) {
        for (int runMode : {kRunModeApplication, kRunModeBootloader}) {
            for (int hardware : {0, 1}) {
                for (bool feature : {false, true}) {
                    std::vector<std::pair<int, int>> pairs{
                        {kTargetInterface, interfaceVariant}, {kTargetRunMode, runMode}, {kTargetHardware, hardware}};
                    if (feature) {
                        pairs.emplace_back(kTargetFeature, 0);
                    }
                    SCOPED_TRACE(testing::Message() << "protocol index " << index << ", run mode " << runMode
                                                    << ", hardware " << hardware << ", feature " << feature);
                    std::optional<TestDrive> drive;
                    ASSERT_NO_THROW(drive.emplace(CataloguePrototypes(), index, Variants(pairs)));
                    const auto& objects = drive->version.GetObjects();
                    ASSERT_FALSE(objects.empty());

                    std::set<int> ids;
                    for (const auto& object : objects) {
                        const int id = object->GetObject().GetObjectId();
                        EXPECT_TRUE(ids.insert(id).second) << "object " << id << " twice";
                        EXPECT_FALSE(object->GetParameters().empty()) << "object " << id;
                        int words = 0;
                        for (const ConfigParameter* parameter : object->GetParameters()) {
                            words += object->GetParameterWordCount(parameter->GetParameterId());
                        }
                        EXPECT_EQ(words, object->GetWordCount()) << "object " << id;
                    }
                    for (const auto& [first, second] : kExclusiveForms) {
                        EXPECT_FALSE(ids.count(first) != 0 && ids.count(second) != 0) << first << " and " << second;
                    }
                    EXPECT_EQ(ids.count(33) != 0, runMode == kRunModeBootloader);  // the firmware state
                    EXPECT_EQ(ids.count(189) != 0, feature && index >= 3 && runMode == kRunModeApplication);
                    EXPECT_EQ(ids.count(1000) != 0, interfaceVariant != 2 && runMode == kRunModeApplication);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, CatalogueDriveOfEachInterface, testing::Range(0, 4));

}  // namespace
}  // namespace jov::motion::drive::config::test
