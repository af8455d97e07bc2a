#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

namespace kind = model::control::SourceKind;

class FeedbackObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TransferSet::SetEnvironment(&host, &factory);
        // The drive configuration is loaded first; the model is arranged after it.
        TransferSet::Get(drive)->EnsureTransfer(18);
    }
    void TearDown() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        model::ReleaseAllDriveModels();
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }

    testing::CatalogueTransferHost host{42};
    DriveTransferFactory factory;
    DriveController* drive = reinterpret_cast<DriveController*>(0x6600);
};

TEST_F(FeedbackObjectTest, NamesTheObjectThatScalesTheFeedback)
{
    auto& configuration = Model(1).GetControl().driveConfiguration;
    auto& functionality = Model(1).GetDigital().GetFunctionality();

    // Source 0 is always the second incremental object, whatever it holds.
    configuration.SetControlSource(0, {kind::AnalogInput, 0});
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 0), (FeedbackObjectRef{125, 1, 1}));

    // Not a feedback device: no object.
    configuration.SetControlSource(6, {kind::AnalogInput, 0});
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{193, 0, -1}));
    EXPECT_FALSE(ResolveFeedbackObject(drive, 1, 6).IsFeedback());

    // A serial encoder of instance 3 on port 0, known from the functionality record.
    configuration.SetControlSource(6, {kind::Encoder, 0});
    functionality.SetFeedbackDefaults(0, 2, 3);
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{126, 2, 4}));
    // A serial encoder of an interface the drive does not know names its object but no instance.
    functionality.SetFeedbackDefaults(0, 2, 7);
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{126, 2, -1}));

    functionality.SetFeedbackDefaults(0, 1, 0);
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{124, 1, 1}));
    configuration.SetControlSource(6, {kind::Encoder, 1});
    functionality.SetFeedbackDefaults(1, 2, 0);
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{125, 2, 1}));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
