// A form's drive transactions without a form: the working copy applied to the cache and the
// simulated drive over UDP, failures that stop an apply or do not, and a discard.

#include "app/session/SessionTestSupport.h"

#include "app/session/FormTransaction.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/resources/DriveTransferHost.h"
#include "model/DriveModel.h"
#include "model/electrical/HardwareRecords.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <array>

namespace jov::setup::qor::drive {
namespace {

using mfcext::mvc::DriveSession;
using mfcext::mvc::FormTransaction;
using testing::RecordedEnvironment;
using testing::TemporaryFolder;
namespace host = motion::host;

// A version with the PWM configuration word: the servo-timing group writes its selection.
constexpr int kProtocolIndex = 42;
using motion::drive::transfer::kCurrentIndicationGroup;
using motion::drive::transfer::kServoTimingGroup;
constexpr int kTimingConfigObject = motion::drive::config::kServoTimingConfig;
// The drive has no switching frequency of this selection: the group's write refuses it.
constexpr std::uint16_t kNoSuchSelection = 7;

class FormTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        motion::drive::transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        session.InitPresence();
        std::string error;
        ASSERT_TRUE(session.ConnectDrive(served.Channel(), 1, error)) << error;
        ASSERT_TRUE(session.SetAccessMode(DriveSession::kReadWrite));
        ASSERT_TRUE(session.UploadFromDrive());
        ASSERT_TRUE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile));
    }
    void TearDown() override
    {
        motion::drive::transfer::TransferSet::Remove(session.GetDriveController());
        motion::drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    motion::drive::model::ServoTiming& Timing(int copy)
    {
        auto model = copy == 0 ? session.GetDriveModel0() : session.GetDriveModel1();
        return model->GetElectrical().GetServoTiming();
    }
    motion::drive::model::CurrentLimits& Limits(int copy)
    {
        auto model = copy == 0 ? session.GetDriveModel0() : session.GetDriveModel1();
        return model->GetStatus().currentIndication;
    }
    // What the drive holds of the group, read into the reference.
    void ReadFromDrive(int group)
    {
        ASSERT_TRUE(session.GetTransferSet()->ExchangeTransfer(group, true));
        session.GetTransferSet()->TransferFromCache(group, 0);
    }
    int DriveSelection()
    {
        unsigned int word = 0;
        served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned int>(kTimingConfigObject, 0, word);
        });
        return static_cast<int>(word & 0x1F);
    }

    host::DriveTransferHost transferHost;
    motion::drive::transfer::DriveTransferFactory transferFactory;
    TemporaryFolder folder{"qor-form-transaction"};
    RecordedEnvironment recorded{folder.Path()};
    motion::drivesim::CatalogueDriveSettings settings = [] {
        motion::drivesim::CatalogueDriveSettings drive;
        drive.protocolIndex = kProtocolIndex;
        return drive;
    }();
    host::testing::ServedDrive served{host::testing::Line::Udp, settings};
    HostDriveSession session{recorded.environment};
};

TEST_F(FormTransactionTest, ApplyWritesTheWorkingCopyToTheDriveAndMarksWhatChanged)
{
    ASSERT_TRUE(session.GetTransferSet()->GetTransfer(kServoTimingGroup));
    const int chosen = Timing(0).GetPwmSelection() == 2 ? 3 : 2;
    Timing(1).SetPwmConfig(static_cast<std::uint16_t>(chosen));

    const auto outcome = FormTransaction(session).Apply(FormTransaction::WriteGroup(kServoTimingGroup));

    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(DriveSelection(), chosen);
    EXPECT_EQ(Timing(0).GetPwmSelection(), chosen) << "the reference holds what the drive took";
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kParameterCache));
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kDriveWorking));
    EXPECT_FALSE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile)) << "applied, not stored";
}

// A refused write ends the apply when the form needs it for everything after it; otherwise the
// later steps run, the refused group is named and the changes are marked.
TEST_F(FormTransactionTest, ARefusedWriteStopsTheApplyOnlyWhereItIsRequired)
{
    ASSERT_TRUE(session.GetTransferSet()->GetTransfer(kServoTimingGroup));
    for (const bool required : {true, false}) {
        SCOPED_TRACE(required ? "required" : "not required");
        const int before = DriveSelection();
        Timing(1).SetPwmConfig(kNoSuchSelection);
        FormTransaction::Plan plan;
        plan.steps = {{FormTransaction::Step::Kind::Write, kServoTimingGroup, false, false, required},
                      {FormTransaction::Step::Kind::Reload, kServoTimingGroup}};

        const auto outcome = FormTransaction(session).Apply(plan);

        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_EQ(outcome.failed, std::vector<int>{kServoTimingGroup});
        EXPECT_TRUE(outcome.Failed(kServoTimingGroup));
        EXPECT_EQ(outcome.ran, !required);
        EXPECT_EQ(DriveSelection(), before) << "the drive keeps what it had";
        // The reload after the refusal puts the working copy back to the cache's.
        EXPECT_EQ(Timing(1).GetPwmSelection(), required ? kNoSuchSelection : Timing(0).GetPwmSelection());
        EXPECT_EQ(session.IsGroupCurrent(DriveSession::kDriveNonVolatile), required) << "marked only when run";
    }
}

// A form whose groups depend on one another: a group refused after another was written, and the
// written one is put back, in the cache and on the drive, while the working copy keeps the edits.
TEST_F(FormTransactionTest, AWriteBackPutsBackWhatAFailedApplyWroteBeforeTheRefusal)
{
    auto& transfers = *session.GetTransferSet();
    ASSERT_TRUE(transfers.GetTransfer(kServoTimingGroup));
    ASSERT_TRUE(transfers.GetTransfer(kCurrentIndicationGroup));
    const auto before = Limits(0);
    const double edited = before.peakHoldTime > 1.0 ? before.peakHoldTime / 2 : before.peakHoldTime + 0.25;
    Limits(1).peakHoldTime = edited;
    const int selection = DriveSelection();
    Timing(1).SetPwmConfig(kNoSuchSelection);

    FormTransaction::WriteBack writeBack(session);
    FormTransaction::Plan plan;
    plan.steps = {{FormTransaction::Step::Kind::Write, kCurrentIndicationGroup, false, true, true},
                  {FormTransaction::Step::Kind::Write, kServoTimingGroup, false, true, true}};
    const auto outcome = FormTransaction(session).Apply(plan);
    ASSERT_EQ(outcome.failed, std::vector<int>{kServoTimingGroup});
    ASSERT_NEAR(Limits(0).peakHoldTime, edited, 1e-6) << "the first group was written";

    EXPECT_TRUE(writeBack.Restore());
    EXPECT_EQ(Limits(0), before) << "the program's copy of the drive";
    EXPECT_NEAR(Limits(1).peakHoldTime, edited, 1e-6) << "the edit stays for another try";
    ReadFromDrive(kCurrentIndicationGroup);
    EXPECT_EQ(Limits(0), before) << "what the drive holds";
    EXPECT_EQ(DriveSelection(), selection);
    EXPECT_TRUE(session.IsConnected());
}

TEST_F(FormTransactionTest, DiscardPutsTheWorkingCopyBackToTheReference)
{
    ASSERT_TRUE(session.GetTransferSet()->GetTransfer(kServoTimingGroup));
    const std::uint16_t reference = Timing(0).GetPwmSelection();
    Timing(1).SetPwmConfig(reference == 4 ? 5 : 4);

    EXPECT_TRUE(FormTransaction(session).Discard(std::array{kServoTimingGroup}));

    EXPECT_EQ(Timing(1).GetPwmSelection(), reference);
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile)) << "a discard changes no group";
}

// A session without a drive's transfers: nothing runs and nothing is marked.
TEST(FormTransactionWithoutDrive, RunsNothing)
{
    struct NoTransfers : mfcext::mvc::ISessionGroups {
        motion::drive::transfer::TransferSet* GetTransferSet() override { return nullptr; }
        void MarkGroupChanged(int group) override { marked.push_back(group); }
        void RefreshGroupState(int kind) override { marked.push_back(-kind - 1); }
        std::vector<int> marked;
    } session;

    const auto outcome = FormTransaction(session).Apply(FormTransaction::WriteGroup(kServoTimingGroup));

    EXPECT_FALSE(outcome.ran);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_FALSE(FormTransaction(session).Discard(std::array{kServoTimingGroup}));
    EXPECT_TRUE(session.marked.empty());
}

}  // namespace
}  // namespace jov::setup::qor::drive
