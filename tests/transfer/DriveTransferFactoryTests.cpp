#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModelRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

// The program's factory makes the feedback, commutation and digital groups; the set creates each
// with its dependencies, loads it from the catalogue drive's cache and syncs it.
TEST(DriveTransferFactoryTest, SetCreatesTheFeedbackAndDigitalGroups)
{
    testing::CatalogueTransferHost host{42};
    const DriveTransferFactory factory;
    TransferSet::SetEnvironment(&host, &factory);
    DriveController* drive = reinterpret_cast<DriveController*>(0x5480);
    TransferSet* set = TransferSet::Get(drive);
    for (int group : {8, 10, 23, 24, 26, 32, 34, 41, 44, 47}) {
        ClassTransfer* transfer = set->GetTransfer(group);
        ASSERT_NE(transfer, nullptr) << group;
        EXPECT_EQ(transfer->GetGroupId(), group);
    }
    EXPECT_TRUE(set->HasTransfer(11));  // a dependency
    TransferSet::Remove(drive);
    TransferSet::SetEnvironment(nullptr, nullptr);
    model::ReleaseAllDriveModels();
}

}  // namespace
}  // namespace jov::motion::drive::transfer
