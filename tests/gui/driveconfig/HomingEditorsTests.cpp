// The homing, hard-stop and following editors on the simulated drive over UDP: the homing
// method derived from its options, the index option a drive cannot home to, and what each
// editor writes into the drive, read back by a fresh session.

#include "DriveConfigTestSupport.h"

#include "app/session/FormTransaction.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/DeviceSet.h"
#include "model/control/ControlSource.h"
#include "transfer/TransferGroups.h"

#include "WaitUntil.h"

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using model::control::ControlSource;
using testing::MessageOf;
using testing::NoticeOf;
using HE = HomingEditor;

// The editors are used without widgets here, straight on the session. Homing takes one of the two
// model copies, so a test can compare what an edit did to the working copy with what stayed in the
// reference.
class HomingEditors : public testing::ServedFormSession {
protected:
    model::Homing& Homing(model::DriveModel& copy) { return copy.GetMotion().homing; }
    // The drive's position loop on encoder 1, so that homing to the index is possible with a
    // brushed commutation.
    void PositionLoopOnEncoder()
    {
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        Working().GetControl().driveConfiguration.SetControlSource(3, ControlSource(4, 0));
    }
    int Method(HomingEditor& editor)
    {
        int method = -1;
        EXPECT_TRUE(editor.getIntParam(HE::Method, method));
        return method;
    }
};

TEST_F(HomingEditors, TheOptionsGiveTheMethodOfTheTable)
{
    HomingEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    struct Case {
        int index, edge, limit, direction, hardStop;
        int method;
    };
    // The first two rows differ in the index alone and give 4 and 20, so leaving the index out
    // adds 16 here. A combination outside the table gives 253.
    const Case cases[] = {
        {1, 1, 0, 1, 0, 4},    // index, rising edge, positive
        {0, 1, 0, 1, 0, 20},   // the same without the index
        {0, 1, 0, 1, 1, 253},  // and a hard stop: no such method
        {0, 0, 1, 2, 0, 18},   // positive limit switch, negative direction
        {0, 0, 0, 2, 1, 254},  // hard stop in the negative direction
        {0, 0, 0, 0, 0, 35},   // the current position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Each case sets all five options, so nothing of the case before it remains. On the way
        // the options can form a combination without a method, and each single setting still has
        // to be accepted.
        for (const auto& [id, value] :
             {std::pair{HE::Index, c.index}, std::pair{HE::HomeEdge, c.edge}, std::pair{HE::LimitSwitch, c.limit},
              std::pair{HE::Direction, c.direction}, std::pair{HE::HardStop, c.hardStop}})
            ASSERT_TRUE(editor.setEnumParam(id, value)) << MessageOf(editor);
        EXPECT_EQ(Method(editor), c.method);
        // The setters take options that fit no method; the mismatch shows in isValid instead.
        EXPECT_EQ(editor.isValid(), c.method != 253);
    }
    EXPECT_FALSE(editor.setEnumParam(HE::Direction, 3));
    EXPECT_EQ(MessageOf(editor), "Direction must be between 0 and 2.");
}

TEST_F(HomingEditors, OnlyTheWorkingCopyIsEdited)
{
    Transfers().EnsureTransfer(groups::kHomingGroup);
    // A copy, not a reference, made after the group is ensured: a load after this point could
    // change the reference model and spoil the comparison.
    const model::Homing before = Homing(Reference());
    HomingEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(HE::LimitSwitch, 1));
    ASSERT_TRUE(editor.setEnumParam(HE::Direction, 2));
    EXPECT_EQ(Homing(Working()).GetMethod(), 18);
    EXPECT_TRUE(Homing(Reference()) == before);
    EXPECT_EQ(Homing(Reference()).GetMethod(), before.GetMethod());
}

TEST_F(HomingEditors, AStoredIndexOptionTheFeedbackCannotHomeToIsCleared)
{
    Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
    Working().GetControl().driveConfiguration.SetControlSource(3, ControlSource(1, 0));
    Homing(Working()).SetMethod(4);
    HomingEditor editor(*formSession);
    // Method 4 homes to the index, but the position loop is not on the encoder source that
    // PositionLoopOnEncoder sets. Initialising the editor drops the index, which turns 4 into 20,
    // and counts that as an edit.
    ASSERT_TRUE(editor.initialize());
    EXPECT_EQ(NoticeOf(editor), "Home to Index disabled.");
    EXPECT_FALSE(editor.requiresParameter(HE::Index));
    EXPECT_EQ(Homing(Working()).GetIndexPulse(), 0);
    EXPECT_EQ(Method(editor), 20) << "the method without the index";
    EXPECT_TRUE(editor.isModified());
}

TEST_F(HomingEditors, HomingWrittenIsReadBackFromTheDrive)
{
    HomingEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(HE::LimitSwitch, 1));
    ASSERT_TRUE(editor.setEnumParam(HE::Direction, 2));
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(editor.getParamRange(HE::FastVelocity, low, high));
    // Picks a speed within the range whatever the drive's limits are: a minimum of 0 gives 100, a
    // minimum of 2 gives 200, and a maximum of 50 cuts either to 50.
    const double fast = std::min(high, std::max(low, 1.0) * 100.0);
    ASSERT_TRUE(editor.setDoubleParam(HE::FastVelocity, fast)) << MessageOf(editor);
    ASSERT_TRUE(editor.setDoubleParam(HE::HomePosition, 250.0)) << MessageOf(editor);
    // The editor may round a value on its way into the model, so the values it reports are
    // compared later, not the ones passed in.
    const double shownFast = testing::DoubleOf(editor, HE::FastVelocity);
    const double shownPosition = testing::DoubleOf(editor, HE::HomePosition);
    ASSERT_TRUE(editor.apply());

    DrainWrites();
    FreshSession fresh(*this);
    fresh.session.GetTransferSet()->EnsureTransfer(groups::kHomingGroup);
    HomingEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    EXPECT_EQ(Method(readBack), 18);
    // The tolerance grows with the speed: 1000 may differ by 0.001. The position below has a fixed
    // one.
    EXPECT_NEAR(testing::DoubleOf(readBack, HE::FastVelocity), shownFast, std::abs(shownFast) * 1e-6);
    EXPECT_NEAR(testing::DoubleOf(readBack, HE::HomePosition), shownPosition, 1e-6);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(HomingEditors, TheHomePositionRangeComesFromTheHomeOffsetObject)
{
    HomingEditor editor(*formSession);
    EXPECT_EQ(editor.GetParamClassId(HE::HomePosition), 175);
    EXPECT_EQ(editor.GetParamClassId(HE::FastVelocity), 63);
}

class OlderHomingDrive : public HomingEditors {
protected:
    void SetUp() override
    {
        // The protocol index decides which object gives the range, so it is changed in the
        // settings before the base class sets the drive up.
        settings.protocolIndex = 19;
        HomingEditors::SetUp();
    }
};

TEST_F(OlderHomingDrive, TheHomePositionRangeComesFromThePositionLimits)
{
    HomingEditor editor(*formSession);
    // The same parameter has class 175 on the newer drive of the test above.
    EXPECT_EQ(editor.GetParamClassId(HE::HomePosition), 60);
    EXPECT_EQ(editor.GetParamFieldId(HE::HomePosition), 1);
}

TEST_F(HomingEditors, HardStopCriteriaAndBackoffAreWrittenTogether)
{
    HomeHardStopEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    EXPECT_FALSE(editor.setIntParam(HomeHardStopEditor::kFirstCriterion, 2)) << "a criterion is 0 or 1";
    EXPECT_FALSE(editor.setIntParam(1, 1)) << "the start-up byte is not edited";
    // The criteria are numbered from 2: id 2 is the first entry and id 5 the fourth, which gives
    // the 1, 0, 0, 1, 0, 0 read back below.
    for (int id : {2, 5})
        ASSERT_TRUE(editor.setIntParam(id, 1));
    ASSERT_TRUE(editor.setDoubleParam(HomeHardStopEditor::kBackoff, 3.0)) << MessageOf(editor);
    const double backoff = testing::DoubleOf(editor, HomeHardStopEditor::kBackoff);
    ASSERT_TRUE(editor.apply());
    EXPECT_TRUE(BoxTexts().empty());

    DrainWrites();
    FreshSession fresh(*this);
    HomeHardStopEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    std::vector<int> criteria;
    for (int id = HomeHardStopEditor::kFirstCriterion; id < HomeHardStopEditor::kFirstCriterion + 6; ++id) {
        int value = -1;
        ASSERT_TRUE(readBack.getIntParam(id, value));
        criteria.push_back(value);
    }
    EXPECT_EQ(criteria, (std::vector<int>{1, 0, 0, 1, 0, 0}));
    EXPECT_NEAR(testing::DoubleOf(readBack, HomeHardStopEditor::kBackoff), backoff, std::abs(backoff) * 1e-6);
}

TEST_F(HomingEditors, FollowingWithoutAGearingHasNoCounts)
{
    Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
    auto& command = Working().GetControl().driveConfiguration.GetConfiguration(1);
    command.SetGearing(nullptr);
    FollowingEditor editor(*formSession);
    // Configuration 1 is the one command refers to, so the editor works on the gearing just
    // removed.
    editor.SelectConfiguration(1);
    int counts = -1;
    // Without a gearing the read fails and also sets the value to 0, so the -1 does not survive.
    // The counts can be read once initialize has put a gearing of one to one in place.
    EXPECT_FALSE(editor.getIntParam(FollowingEditor::InputCounts, counts));
    EXPECT_EQ(counts, 0);
    EXPECT_FALSE(editor.setIntParam(FollowingEditor::OutputCounts, 5));

    ASSERT_TRUE(editor.initialize());
    ASSERT_NE(command.GetGearing(), nullptr) << "one to one counts";
    for (int id : {FollowingEditor::InputCounts, FollowingEditor::OutputCounts}) {
        ASSERT_TRUE(editor.getIntParam(id, counts));
        EXPECT_EQ(counts, 1);
    }
    QString units;
    ASSERT_TRUE(editor.getUnits(FollowingEditor::OutputCounts, units));
    EXPECT_EQ(units.toStdString(), "cts");
    EXPECT_FALSE(editor.setIntParam(FollowingEditor::InputCounts, 0)) << "at least one input count";
    EXPECT_FALSE(MessageOf(editor).empty());
}

TEST_F(HomingEditors, FollowingCountsReachTheDriveReduced)
{
    Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
    // Encoder 2 as the command source, as the encoder-following pane sets it and the command
    // source form writes it.
    auto& command = Working().GetControl().driveConfiguration.GetConfiguration(0);
    command.SetFeatureBit(1, true);
    // The second number counts from 0, so 1 is encoder 2.
    command.SetSource(0, ControlSource(4, 1));
    Working().GetElectrical().GetDeviceSet().AddDevice(
        model::CreateDevice(11, 1, 1, &Working().GetDigital().GetSignalSet(), nullptr), 0);
    // The command source goes to the drive here, ahead of the counts and in a transaction of its
    // own, so the editor's apply below adds the gearing to a configuration already written.
    ASSERT_TRUE(mfcext::mvc::FormTransaction(*formSession)
                    .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup))
                    .Succeeded());
    FollowingEditor editor(*formSession);
    editor.SelectConfiguration(0);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setIntParam(FollowingEditor::InputCounts, 4000)) << MessageOf(editor);
    // The counts are reduced by their greatest common divisor on the way to the drive: 4000 and
    // 3000 share 1000, which leaves 4 to 3.
    ASSERT_TRUE(editor.setIntParam(FollowingEditor::OutputCounts, 3000)) << MessageOf(editor);
    ASSERT_TRUE(editor.apply());

    // The group's objects go to the drive without waiting for its answer.
    EXPECT_TRUE(qortest::WaitUntil([this] { return testing::DriveFollowingCounts(*served, 0) == std::pair(4, 3); }))
        << testing::DriveFollowingCounts(*served, 0).first << ":" << testing::DriveFollowingCounts(*served, 0).second;
}

}  // namespace
}  // namespace jov::setup::qor
