#include "config/objects/MappableObjectList.h"

#include "config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace jov::motion::drive::config::protocol {
namespace {

// A transfer may set a user-definable entry while another thread maps objects: the reader must
// see one whole address or the other, never the index of one and the bit length of the other.
TEST(MappableObjectListThreads, ReadersSeeWholeUserEntries)
{
    MappableObjectList list;
    const testing_support::TestDrive drive({}, 42, testing_support::Variants({{kTargetInterface, 0}}));
    ASSERT_TRUE(list.SetUserEntry(104, 0x2050, 1, 32));

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            list.SetUserEntry(104, i % 2 == 0 ? 0x6077 : 0x2050, i % 2 == 0 ? 0 : 1, i % 2 == 0 ? 16 : 32);
        }
        done = true;
    });
    int torn = 0;
    int reads = 0;
    while (!done || reads < 100) {
        std::uint32_t value = 0;
        ASSERT_TRUE(list.GetMappingEntry(104, drive.version, value));
        torn += value != 0x20500120u && value != 0x60770010u;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace jov::motion::drive::config::protocol
