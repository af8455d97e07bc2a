#include "model/DriveModelRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace jov::motion::drive::model {
namespace {

// Worker threads and the user-interface thread look models up and release drives at once.
TEST(DriveModelRegistryThreadTest, LookupsAndReleasesFromSeveralThreads)
{
    std::array<int, 4> drives{};
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<DriveModel>> first(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            first[static_cast<std::size_t>(t)] = GetDriveModel(&drives[0], kWorkingModel);
            for (int round = 0; round < kRounds; ++round) {
                const void* drive = &drives[1 + static_cast<std::size_t>((t + round) % 3)];
                std::shared_ptr<DriveModel> model = GetDriveModel(drive, round % 2);
                EXPECT_TRUE(model->GetApplication().userParameters.driveName.empty());
                if (round % 7 == t) {
                    ReleaseDriveModels(drive);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& model : first) {
        EXPECT_EQ(model, first.front());  // drive 0 was never released: one model for all
    }
    EXPECT_EQ(GetDriveModel(&drives[0], kWorkingModel), first.front());
    for (const int& drive : drives) {
        ReleaseDriveModels(&drive);
    }
}

}  // namespace
}  // namespace jov::motion::drive::model
