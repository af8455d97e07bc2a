#include "config/values/FixedPointFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace jov::motion::drive::config {
namespace {

// Drives are connected on several threads; each must get the one shared instance of a format.
TEST(FixedPointFormatThreads, ConcurrentGetsOfOneTripleShareOneInstance)
{
    constexpr int kThreads = 8;
    std::array<const FixedPointFormat*, kThreads> seen{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int fraction = 0; fraction < 40; ++fraction) {
                FixedPointFormat::Get(t % 2 == 0, 48, fraction);
            }
            seen[static_cast<std::size_t>(t)] = &FixedPointFormat::Get(true, 32, 23);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const FixedPointFormat* format : seen) {
        EXPECT_EQ(format, seen[0]);
    }
    EXPECT_EQ(seen[0]->GetResolution(), 1.0 / (1 << 23));
}

}  // namespace
}  // namespace jov::motion::drive::config
