/*
 * Checks the hand-over of one request's result between threads: three waiters block in Wait while
 * a fourth thread stores a status and calls Complete, and each waiter must then read that status.
 */
#include "comm/SDORequest.h"

#include <gtest/gtest.h>

#include <thread>

namespace jov::motion::fieldbus {
namespace {

// The status written before Complete is what every waiter reads after Wait.
TEST(SDORequestTest, WaitersSeeTheStatusOfTheCompletion)
{
    auto request = std::make_shared<SDORequest>(31, 4, true, nullptr);
    EXPECT_FALSE(request->IsDone());
    std::vector<std::thread> waiters;
    std::vector<std::int32_t> seen(3, -1);
    // Each waiter writes its own element of seen, and the vector keeps its size, so no lock is
    // needed.
    for (std::size_t i = 0; i < seen.size(); ++i)
        waiters.emplace_back([&, i] {
            request->Wait();
            seen[i] = request->status;
        });
    std::thread worker([request] {
        request->status = 13;
        request->Complete();
    });
    worker.join();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(seen, std::vector<std::int32_t>(3, 13));
}

}  // namespace
}  // namespace jov::motion::fieldbus
