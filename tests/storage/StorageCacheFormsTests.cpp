/*
 * Moves the user, private and shared records through the cached parameters of a test drive and
 * back. The number given to TestDrive decides which records exist: at 20 the user record but
 * neither of the others, at 26 the shared and private records but not the user one. Getters and
 * setters return false where the record has no place, and the stored source entries follow the
 * same split.
 */
#include "storage/StorageCacheForms.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::FileTransfer {
namespace {

using drive::config::test::CataloguePrototypes;
using drive::config::testing_support::TestDrive;

TEST(StorageCacheForms, RecordsTravelThroughTheirImages)
{
    TestDrive older(CataloguePrototypes(), 20);
    QORDataStorage_User_DataStruct user;
    SetText32(user.MotorModel, "BLM-40");
    ASSERT_TRUE(SetUserStorage(older.editor, user));
    QORDataStorage_User_DataStruct readUser;
    // A different name beforehand shows that the read replaced the record.
    SetText32(readUser.MotorModel, "other");
    ASSERT_TRUE(GetUserStorage(older.editor, readUser));
    EXPECT_EQ(readUser, user);
    QORPrivateStorage_DataStruct privateData;
    EXPECT_FALSE(GetPrivateStorage(older.editor, privateData));

    TestDrive newer(CataloguePrototypes(), 26);
    QORSharedStorage_DataStruct shared;
    shared.FirmwareName.SetUtf8("fw 3.2");
    ASSERT_TRUE(SetSharedStorage(newer.editor, shared));
    QORSharedStorage_DataStruct readShared;
    ASSERT_TRUE(GetSharedStorage(newer.editor, readShared));
    EXPECT_EQ(readShared, shared);
    EXPECT_FALSE(GetUserStorage(newer.editor, readUser));

    // A shared image with an invalid block value is no record.
    SharedStorageImage bad = ToImage(shared);
    // Byte 278 is the low byte of the motor type, for which 9 is not a valid value. The image is
    // set through the editor directly, so the bad value reaches the cache and only the reading can
    // refuse it.
    bad.bytes[278] = 9;
    ASSERT_TRUE(newer.editor.setValue(kFileTransferStructsObjectId, kSharedStorageParameter, bad));
    EXPECT_FALSE(GetSharedStorage(newer.editor, readShared));
    // An edit needs a valid record to start from, so this fails although the lambda returns true.
    EXPECT_FALSE(ModifySharedStorage(newer.editor, [](QORSharedStorage_DataStruct&) { return true; }));
}

// A record the cache cannot take (here one the drive's version has no place for) is reported with
// its own text form, not an empty value.
TEST(StorageCacheForms, ARecordTheCacheCannotTakeIsReportedWithItsText)
{
    drive::config::testing_support::RecordingReporter reporter;
    TestDrive older(CataloguePrototypes(), 20, {}, &reporter);
    QORSharedStorage_DataStruct shared;
    shared.FirmwareName.SetUtf8("fw 3.2");
    EXPECT_FALSE(SetSharedStorage(older.editor, shared));
    ASSERT_EQ(reporter.reports.size(), 1u);
    const std::string& text = reporter.reports.front().text;
    EXPECT_EQ(text.rfind("Failed set of param ( 147,2 ) with value ", 0), 0u) << text;
    EXPECT_NE(text.find("fw 3.2"), std::string::npos) << text;
}

TEST(StorageCacheForms, ModifyWritesOnlyWhatTheEditorAccepts)
{
    TestDrive drive(CataloguePrototypes(), 26);
    EXPECT_TRUE(ModifySharedStorage(
        drive.editor, [](QORSharedStorage_DataStruct& data) { return data.DriveName.SetUtf8("Lift axis"); }));
    // The lambda changes a copy. Because it returns false nothing is written, and the first name
    // is still there below.
    EXPECT_FALSE(ModifySharedStorage(drive.editor, [](QORSharedStorage_DataStruct& data) {
        data.DriveName.SetUtf8("abandoned");
        return false;
    }));
    QORSharedStorage_DataStruct shared;
    ASSERT_TRUE(GetSharedStorage(drive.editor, shared));
    EXPECT_EQ(shared.DriveName.GetText(), "Lift axis");
    EXPECT_FALSE(ModifyUserStorage(drive.editor, [](QORDataStorage_User_DataStruct&) { return true; }));
}

TEST(StorageCacheForms, StoredSourceEntriesLiveInTheRecordOfTheProtocolVersion)
{
    for (int index : {20, 26}) {
        TestDrive drive(CataloguePrototypes(), index);
        // The flag picks one of two entries. This one is written under false, so the entry under
        // true must keep its default.
        ASSERT_TRUE(SetStoredSourceEntry(drive.editor, false, {7, 0.25}, index)) << index;
        StoredSourceEntry entry;
        ASSERT_TRUE(GetStoredSourceEntry(drive.editor, false, entry, index));
        EXPECT_EQ(entry, (StoredSourceEntry{7, 0.25}));
        ASSERT_TRUE(GetStoredSourceEntry(drive.editor, true, entry, index));
        EXPECT_EQ(entry, StoredSourceEntry{});
        // Clearing leaves a readable entry with default values, not a missing one.
        ASSERT_TRUE(ClearStoredSourceEntry(drive.editor, false, index));
        ASSERT_TRUE(GetStoredSourceEntry(drive.editor, false, entry, index));
        EXPECT_EQ(entry, StoredSourceEntry{});
    }
    TestDrive drive(CataloguePrototypes(), 26);
    ASSERT_TRUE(SetStoredSourceEntry(drive.editor, true, {2, 1.5}, 26));
    QORPrivateStorage_DataStruct data;
    ASSERT_TRUE(GetPrivateStorage(drive.editor, data));
    // The flag true stands for the two AI_Feedback_Position fields of the record.
    EXPECT_EQ(data.AI_Feedback_Position_DeviceSubType, 2);
    EXPECT_EQ(data.AI_Feedback_Position_Resolution, 1.5);
    // Preset so that the failed read can be seen to reset the entry to its default.
    StoredSourceEntry entry{9, 9.0};
    EXPECT_FALSE(GetStoredSourceEntry(drive.editor, true, entry, 20));  // no user record at 26
    EXPECT_EQ(entry, StoredSourceEntry{});
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
