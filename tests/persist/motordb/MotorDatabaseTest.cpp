/*
 * Runs the process-wide MotorDatabase against real files: loading, appending defaults, saving,
 * importing, damaged or missing files, and removal. Each test works in a temporary folder of its
 * own, and TearDown releases the instance so that the next test starts without the lists and path
 * of the one before. Database produces small XML documents, File puts them on disk, and
 * DatabaseListing turns a list into lines that can be compared at once.
 */
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/MotorDbPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using jov::persist::motordb::MotorDatabase;
using namespace jov::persist::motordb::motordbio;
namespace fs = std::filesystem;

// The tests count on its content and order: Acme with M1 and Servo 200, then Linear Works with
// LX-1. Since Save writes to the path loaded last as the user's database, a test must change that
// path before it saves, or it would overwrite this shared file.
const fs::path kFixture = fs::path(QOR_MOTORDB_TEST_DATA) / "two-manufacturers.xml";

// A manufacturer without motors leaves no line here, so tests that depend on the number of
// manufacturers also check the list's size.
std::vector<std::string> DatabaseListing(const std::vector<MotorManufacturer>& list)
{
    std::vector<std::string> lines;
    for (const MotorManufacturer& manufacturer : list) {
        for (const MotorEntry& motor : manufacturer.motors) {
            lines.push_back(manufacturer.name + "/" + motor.name);
        }
    }
    return lines;
}

// Binary mode keeps the bytes as they are on disk, which the "file is unchanged" checks need. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content)
{
    // The temporary stream is closed at the end of this statement, so the content is complete
    // before a test loads the file.
    std::ofstream(path, std::ios::binary) << content;
}

// Names go into the attributes unescaped, so they must not hold characters such as & or a double
// quote.
std::string Database(const std::string& manufacturer, const std::vector<std::string>& motors)
{
    std::string xml = "<MotorDatabase format=\"1\"><Manufacturer name=\"" + manufacturer + "\">";
    for (const std::string& motor : motors) {
        xml += "<Motor name=\"" + motor + "\"><MotorType class=\"Stepper\"/></Motor>";
    }
    return xml + "</Manufacturer></MotorDatabase>";
}

class MotorDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the folders of different tests apart. Removing the folder first
        // clears what an interrupted run left behind, which would otherwise upset the count of
        // files in AFailedWriteKeepsThePreviousFile.
        folder_ = fs::temp_directory_path() /
                  ("qor-motordb-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        MotorDatabase::ReleaseInstance();
        fs::remove_all(folder_);
    }

    fs::path File(const std::string& name, const std::string& content) const
    {
        const fs::path path = folder_ / name;
        WriteFile(path, content);
        return path;
    }

    // GoogleTest constructs a new fixture object for each test, so this fetches the instance again
    // after the previous TearDown released it.
    MotorDatabase& db = MotorDatabase::Instance();
    fs::path folder_;
};

TEST_F(MotorDatabaseTest, LoadReplacesTheUserListAndAppendMergesIntoTheDefaultList)
{
    ASSERT_TRUE(db.Load(File("user.xml", Database("Acme", {"M1"})).string(), false));
    ASSERT_TRUE(db.Load(kFixture.string(), false));
    EXPECT_EQ(DatabaseListing(db.GetUserList()),
              (std::vector<std::string>{"Acme/M1", "Acme/Servo 200", "Linear Works/LX-1"}));
    EXPECT_EQ(db.GetPath(), kFixture.string());

    // These names match the user list except for case, yet they appear as written here: the
    // default list is merged with itself, not with the user list. Appending also leaves the path
    // on the user's database.
    const std::string defaults = File("default.xml", Database("ACME", {"m1", "New"})).string();
    ASSERT_TRUE(db.Load(defaults, true));
    ASSERT_TRUE(db.Load(defaults, true));  // a second load adds nothing
    EXPECT_EQ(DatabaseListing(db.GetDefaultList()), (std::vector<std::string>{"ACME/m1", "ACME/New"}));
    EXPECT_EQ(db.GetPath(), kFixture.string());
    EXPECT_EQ(db.GetUserList().size(), 2U);
}

TEST_F(MotorDatabaseTest, SaveAsChangesThePathThatSaveAndImportUse)
{
    ASSERT_TRUE(db.Load(kFixture.string(), false));
    const fs::path copy = folder_ / "nested" / "copy.xml";  // the folder is created
    ASSERT_TRUE(db.SaveAs(copy.string()));
    EXPECT_EQ(db.GetPath(), copy.string());

    MotorDatabase::RemoveMotor(db.GetUserList()[0], "M1");
    ASSERT_TRUE(db.Save());
    EXPECT_NE(ReadFile(kFixture).find("name=\"M1\""), std::string::npos);  // the file loaded first is untouched

    // "linear works" merges into Linear Works: LX-1 is already there and stays, LX-2 is added. No
    // Save follows, so the reopened database shows LX-2 only if it reached the file without one.
    ASSERT_TRUE(db.Import(File("more.xml", Database("linear works", {"LX-1", "LX-2"})).string()));
    MotorDatabase::ReleaseInstance();

    MotorDatabase& reopened = MotorDatabase::Instance();
    ASSERT_TRUE(reopened.Load(copy.string(), false));
    EXPECT_EQ(DatabaseListing(reopened.GetUserList()),
              (std::vector<std::string>{"Acme/Servo 200", "Linear Works/LX-1", "Linear Works/LX-2"}));
    // The imported LX-1 had a Stepper record and no feedback, so finding this encoder with its
    // values proves that the existing entry won and survived being written and read back.
    const auto* encoder = dynamic_cast<const EnDat2_2*>(reopened.GetUserList()[1].motors[0].feedbackType.get());
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->singleTurnDataWidth, 20);
    EXPECT_EQ(encoder->linearResolution, 0.5);
}

TEST_F(MotorDatabaseTest, ImportIsRefusedWithoutAnOpenDatabase)
{
    EXPECT_FALSE(db.Import(kFixture.string()));
    EXPECT_FALSE(db.GetLastError().empty());
    EXPECT_TRUE(db.GetUserList().empty());
    EXPECT_FALSE(db.Save());
}

TEST_F(MotorDatabaseTest, ADamagedFileIsRefusedAndNothingOfItIsMerged)
{
    const fs::path user = File("user.xml", Database("Acme", {"M1"}));
    ASSERT_TRUE(db.Load(user.string(), false));
    const std::string before = ReadFile(user);
    const fs::path damaged =
        File("damaged.xml", "<MotorDatabase format=\"1\">\n<Manufacturer name=\"Zeta\">\n<Motor name=\"Z1\">\n");

    EXPECT_FALSE(db.Import(damaged.string()));
    EXPECT_NE(db.GetLastError().find("is damaged at line 4"), std::string::npos) << db.GetLastError();
    EXPECT_FALSE(db.Load(damaged.string(), true));
    EXPECT_EQ(DatabaseListing(db.GetUserList()), (std::vector<std::string>{"Acme/M1"}));
    EXPECT_TRUE(db.GetDefaultList().empty());

    // Opened as the user's database it is that database, shown empty (not as the one before),
    // and no save overwrites it until a copy is kept.
    const std::string damagedBefore = ReadFile(damaged);
    EXPECT_FALSE(db.Load(damaged.string(), false));
    EXPECT_TRUE(db.IsDamaged());
    EXPECT_NE(db.GetDamage().find("is damaged at line 4"), std::string::npos) << db.GetDamage();
    EXPECT_TRUE(db.GetUserList().empty());
    EXPECT_EQ(db.GetPath(), damaged.string());
    EXPECT_FALSE(db.Save());
    // The file to import is intact; the import is refused because the open database is damaged.
    EXPECT_FALSE(db.Import(user.string()));
    EXPECT_EQ(ReadFile(damaged), damagedBefore);
    EXPECT_EQ(ReadFile(user), before);
    EXPECT_EQ(db.KeepDamagedCopy(), damaged.string() + ".bak");
    EXPECT_EQ(ReadFile(damaged.string() + ".bak"), damagedBefore);
    EXPECT_TRUE(db.Save());
}

TEST_F(MotorDatabaseTest, AMissingUserDatabaseStartsEmptyAndTheFirstSaveCreatesIt)
{
    ASSERT_TRUE(db.Load(kFixture.string(), false));
    const fs::path fresh = folder_ / "new" / "JovMotorDb.xml";
    // False here reports the missing file, but the database is still switched to the new path with
    // an empty list. The folder "new" does not exist either, so the first Save has to create it
    // too.
    EXPECT_FALSE(db.Load(fresh.string(), false));
    EXPECT_NE(db.GetLastError().find("does not exist"), std::string::npos);
    EXPECT_TRUE(db.GetUserList().empty());
    EXPECT_EQ(db.GetPath(), fresh.string());

    db.GetUserList().push_back({"Acme", {{"M1", std::make_shared<VoiceCoil>(), nullptr, nullptr}}});
    ASSERT_TRUE(db.Save());
    EXPECT_TRUE(fs::exists(fresh));
}

TEST_F(MotorDatabaseTest, AFailedWriteKeepsThePreviousFile)
{
    const fs::path user = File("user.xml", Database("Acme", {"M1"}));
    ASSERT_TRUE(db.Load(user.string(), false));
    const std::string before = ReadFile(user);
    db.GetUserList()[0].motors[0].name = "bell\a";  // a control character no XML file can hold
    EXPECT_FALSE(db.Save());
    EXPECT_NE(db.GetLastError().find("control character"), std::string::npos);
    EXPECT_EQ(ReadFile(user), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // no temporary left
}

// Removal differs from merging in this: ACME and m1 would match in a merge, but here they match
// nothing and the calls leave the list as it is.
TEST_F(MotorDatabaseTest, RemovalComparesNamesExactly)
{
    ASSERT_TRUE(db.Load(kFixture.string(), false));
    // A weak pointer, because a shared one would keep the record alive and hide whether the
    // removal released it.
    const std::weak_ptr<MotorType> record = db.GetUserList()[0].motors[0].motorType;

    db.RemoveManufacturer("ACME");
    MotorDatabase::RemoveMotor(db.GetUserList()[0], "m1");
    EXPECT_EQ(db.GetUserList().size(), 2U);
    EXPECT_EQ(db.GetUserList()[0].motors.size(), 2U);

    MotorDatabase::RemoveMotor(db.GetUserList()[0], "M1");
    EXPECT_TRUE(record.expired());  // the removed motor's records are released
    db.RemoveManufacturer("Acme");
    EXPECT_EQ(DatabaseListing(db.GetUserList()), (std::vector<std::string>{"Linear Works/LX-1"}));
}

TEST(MotorDbPaths, TheDatabasesHaveTheirFileNames)
{
    // Just the file name is compared; the folder is left open.
    EXPECT_EQ(fs::path(jov::persist::motordb::DefaultUserDatabasePath()).filename(), "JovMotorDb.xml");
    const fs::path shipped = jov::persist::motordb::DefaultDatabasePath();
    EXPECT_EQ(shipped.filename(), "JOVMotorDBDefault.xml");
    // The build puts the default database beside the programs, the tests among them.
    EXPECT_TRUE(fs::exists(shipped)) << shipped;
}

}  // namespace
