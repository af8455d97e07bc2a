/*
 * Sends floats, doubles, ints, a 16-bit value and booleans through a RecordKeyWriter and a
 * property tree under the same keys and expects equal texts. The writer's output is caught by a
 * callback as a list of path and text pairs. A second writer then writes into a tree directly.
 */
#include "storage/RecordKeyWriter.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace jov::motion::host::FileTransfer {
namespace {

namespace pt = boost::property_tree;

// Records written straight into a project must read as the property tree wrote them before: the
// texts of every value type are the tree's own.
TEST(RecordKeyWriter, WritesEveryValueAsThePropertyTreeDoes)
{
    pt::ptree expected;
    std::vector<std::pair<std::string, std::string>> written;
    // The views are copied into strings because the list outlives the call.
    RecordKeyWriter keys([&](std::string_view path, std::string_view text) {
        written.emplace_back(std::string(path), std::string(text));
    });
    int next = 0;
    const auto both = [&](auto value) {
        const std::string path = "S.K" + std::to_string(next++);
        expected.put(path, value);
        keys.Value(path, value);
    };
    for (const float value : {0.0F, -0.0F, 1.0F, 0.1F, -2.5e-7F, 123456789.0F, 3.4e38F, 1.17549435e-38F,
                              std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()}) {
        both(value);
    }
    for (const double value : {0.0, 0.1, -1.0 / 3.0, 1e300, -4.9e-324, 12345678901234567.0, 100.0}) {
        both(value);
    }
    // The last value is the lowest int, written as a subtraction because 2147483648 alone does not
    // fit an int.
    for (const int value : {0, -1, 255, -2147483647 - 1}) {
        both(value);
    }
    both(std::uint16_t{65535});
    both(true);
    both(false);
    keys.Text("S.Text", "as it is: 1,5");
    expected.put("S.Text", "as it is: 1,5");

    // The tree keeps one child per key while the list grows with each callback, so equal sizes
    // show that no key was written twice or left out.
    ASSERT_EQ(written.size(), expected.get_child("S").size());
    for (const auto& [path, text] : written) {
        EXPECT_EQ(text, expected.get<std::string>(path)) << path;
    }

    // Into a tree: a level at each '.'.
    pt::ptree tree;
    RecordKeyWriter into = RecordKeyWriter::Into(tree);
    into.Value("A.B", 0.5F);
    EXPECT_EQ(tree.get<std::string>("A.B"), "0.5");
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
