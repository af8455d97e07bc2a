// The drive session's group-status table: which copies of the configuration become stale after
// an edit, current after a change, a synchronisation, a store and a save.

#include "app/session/DriveSession.h"

#include <gtest/gtest.h>

namespace jov::mfcext::mvc {
namespace {

// A session without a drive.
class OfflineSession : public DriveSession {
public:
    bool HasProjectGroups() const override { return true; }
    bool Disconnect() override { return true; }
    bool SavesCurrentVersion() const override { return true; }
    // With no controller there is nothing to transfer with, so the last test expects both the
    // upload and the download to return false.
    motion::host::DriveController* GetDriveController() override { return nullptr; }
    void ReleaseDriveController() override {}
};

// Walks the groups from 0 upwards, so the result is in ascending order and an expected list must
// be written that way too. Comparing whole lists also catches a group that went stale without
// being expected.
std::vector<int> StaleGroups(const DriveSession& session)
{
    std::vector<int> stale;
    for (int group = 0; group < DriveSession::kGroupCount; ++group) {
        if (!session.IsGroupCurrent(group))
            stale.push_back(group);
    }
    return stale;
}

TEST(DriveSessionTest, ANewSessionHasEveryGroupCurrentAndNoAccess)
{
    OfflineSession session;
    EXPECT_EQ(StaleGroups(session), std::vector<int>{});
    EXPECT_EQ(session.GetAccessMode(), DriveSession::kNoAccess);
    EXPECT_TRUE(session.InitPresence());
    // InitPresence makes groups 0 to 4 present without making them stale: presence and currency
    // are separate states.
    EXPECT_EQ(StaleGroups(session), std::vector<int>{});
    for (int group : {0, 1, 2, 3, 4})
        EXPECT_TRUE(session.IsGroupPresent(group)) << group;
    EXPECT_FALSE(session.IsGroupPresent(DriveSession::kDriveWorking));
}

// Each step of a session's life and the groups stale after it.
TEST(DriveSessionTest, GroupTable)
{
    // The steps are cumulative: each list is the state left by this step and all those before it,
    // so moving or inserting a step changes what later ones must expect.
    struct Step {
        const char* what;
        std::function<void(DriveSession&)> run;
        std::vector<int> stale;
    };
    // The edit on a connected drive shows the cycle: it stales {1, 2, 6, 8}, then the cache change
    // clears 2, the write to working memory clears 6, the store clears 8 and the save clears 1.
    const std::vector<Step> steps = {
        {"without a drive an edit leaves the drive's groups alone",
         [](DriveSession& s) { s.RefreshGroupState(DriveSession::kDriveParameters); },
         {1, 2}},
        {"the cache changed", [](DriveSession& s) { s.MarkGroupChanged(DriveSession::kParameterCache); }, {1}},
        {"connected and uploaded: the project file no longer matches",
         [](DriveSession& s) { s.MarkSynchronized(true); },
         {1}},
        {"an edit of drive parameters",
         [](DriveSession& s) { s.RefreshGroupState(DriveSession::kDriveParameters); },
         {1, 2, 6, 8}},
        {"applied into the cache",
         [](DriveSession& s) { s.MarkGroupChanged(DriveSession::kParameterCache); },
         {1, 6, 8}},
        {"sent to the drive's working memory",
         [](DriveSession& s) { s.MarkGroupChanged(DriveSession::kDriveWorking); },
         {1, 8}},
        {"stored", [](DriveSession& s) { s.MarkStored(); }, {1}},
        {"saved", [](DriveSession& s) { s.MarkProjectSaved(); }, {}},
        {"downloaded: still to be stored", [](DriveSession& s) { s.MarkSynchronized(false); }, {8}},
        {"a motor edit: the motor form's group is never present, so never stale",
         [](DriveSession& s) {
             // The download before this step left group 8 stale. Storing first empties the list,
             // so {1, 2} comes from the motor edit alone.
             s.MarkStored();
             s.RefreshGroupState(DriveSession::kMotorParameters);
         },
         {1, 2}},
        {"a data-block edit", [](DriveSession& s) { s.RefreshGroupState(DriveSession::kDataBlocks); }, {1, 2, 3}},
        {"the storage area written, its non-volatile copy now stale",
         [](DriveSession& s) { s.MarkGroupChanged(DriveSession::kStorageArea); },
         {1, 2, 10}},
        {"a motion-program edit and an unknown kind each stale the project file",
         [](DriveSession& s) {
             // Clears group 10, left by the step before. Group 2 stays stale from the earlier
             // edits, as nothing here marks the cache changed.
             s.MarkGroupChanged(DriveSession::kNonVolatileStorageArea);
             s.RefreshGroupState(DriveSession::kMotionPrograms);
             s.MarkGroupChanged(DriveSession::kMotionStorage);
             s.MarkGroupChanged(DriveSession::kNonVolatileMotionStorage);
             // Saving before the call with kind 7 means the 1 in the expected list comes from that
             // unknown kind and not from the motion-program edit.
             s.MarkProjectSaved();
             s.RefreshGroupState(7);
         },
         {1, 2}},
        {"the drive left", [](DriveSession& s) { s.ResetDriveState(); }, {1, 2}},
        {"after the drive left, an edit no longer stales the drive's groups",
         [](DriveSession& s) {
             // The cache change clears group 2 and the save clears 1, so the edit starts from an
             // empty list. It then gives {1, 2}, without the 6 and 8 that the same edit added
             // while connected.
             s.MarkGroupChanged(DriveSession::kParameterCache);
             s.MarkProjectSaved();
             s.RefreshGroupState(DriveSession::kDriveParameters);
         },
         {1, 2}},
    };
    OfflineSession session;
    session.InitPresence();
    for (const Step& step : steps) {
        step.run(session);
        // A mismatch does not end the loop, and the state carries over, so one wrong step can make
        // later ones fail too. Look at the first one reported.
        EXPECT_EQ(StaleGroups(session), step.stale) << step.what;
    }
    // A new session has no access and no step calls SetAccessMode, so the mode was raised by the
    // steps themselves.
    EXPECT_EQ(session.GetAccessMode(), DriveSession::kReadWrite);
}

TEST(DriveSessionTest, SetAccessModeOnASessionWithoutADriveKeepsTheStateAndWritesNothing)
{
    OfflineSession session;
    // The mode is accepted and kept even though there is no controller to pass it to.
    EXPECT_TRUE(session.SetAccessMode(DriveSession::kReadOnly));
    EXPECT_EQ(session.GetAccessMode(), DriveSession::kReadOnly);
    EXPECT_FALSE(session.IsDriveEditable());
    EXPECT_FALSE(session.UploadFromDrive());
    EXPECT_FALSE(session.DownloadToDrive());
}

}  // namespace
}  // namespace jov::mfcext::mvc
