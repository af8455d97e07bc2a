/*
 * Converts one table of texts twice, through a RecordKeyReader and through a Boost property tree,
 * and expects equal outcomes for int, unsigned short, float, double and bool. The texts go under
 * generated keys S.K0, S.K1 and so on into a map, which the flat reader searches through a
 * callback, and into the tree. Describe reduces each outcome to a string, so that values and
 * errors compare alike. The end covers a missing key and a reader made directly over the tree.
 */
#include "storage/RecordKeyReader.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

namespace jov::motion::host::FileTransfer {
namespace {

namespace pt = boost::property_tree;

// What a conversion gives: the value's text, or the error's type and message.
template <class T>
std::string Describe(const auto& convert)
{
    try {
        pt::ptree text;
        // put_value turns the result into text by the tree's own conversion, so both sides are
        // printed alike and a NaN, which never equals itself, can still be compared.
        text.put_value(convert());
        return "value " + text.data();
    } catch (const pt::ptree_error& error) {
        // The typeid of the reference names the type actually thrown, so a bad path and bad data
        // differ although both are caught here as ptree_error.
        return std::string(typeid(error).name()) + ": " + error.what();
    }
}

// Records read flat must read exactly as they did through the property tree: every text, the
// writer's and odd ones alike, converts to the same value or fails with the same error.
TEST(RecordKeyReader, ConvertsEveryTextAsThePropertyTreeDoes)
{
    // Some texts stand on both sides of a type's limit, such as 65535 and 65536 for a 16-bit
    // unsigned short. Others vary the signs, spaces, leading zeros and exponents.
    const std::vector<std::string> texts = {"0",
                                            "-0",
                                            "1",
                                            "-1",
                                            "007",
                                            "65535",
                                            "65536",
                                            "-65536",
                                            "2147483647",
                                            "2147483648",
                                            "-2147483649",
                                            "+5",
                                            " 5",
                                            "5 ",
                                            "1.5",
                                            "-1.5",
                                            ".5",
                                            "-.5",
                                            "1.",
                                            "1e5",
                                            "1E-3",
                                            "1e",
                                            "1e400",
                                            "-1e400",
                                            "1e-40",
                                            "1e-400",
                                            "4.9e-324",
                                            "inf",
                                            "-inf",
                                            "nan",
                                            "0x10",
                                            "true",
                                            "false",
                                            "True",
                                            "2",
                                            "01",
                                            "",
                                            "1,5",
                                            "abc",
                                            "0.1",
                                            "3.4028235e38",
                                            "3.5e38",
                                            "0.100000001490116119",
                                            "123456789012345678"};
    std::map<std::string, std::string> source;
    pt::ptree tree;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        source["S.K" + std::to_string(i)] = texts[i];
        tree.put("S.K" + std::to_string(i), texts[i]);
    }
    // The view returned points into the map's own string, so it stays valid while source is left
    // unchanged. The path is copied into a std::string because find on this map takes its key
    // type.
    const RecordKeyReader flat([&](std::string_view path) -> std::optional<std::string_view> {
        const auto found = source.find(std::string(path));
        return found == source.end() ? std::nullopt : std::optional<std::string_view>(found->second);
    });
    const auto compare = [&]<class T>(T fallback) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string path = "S.K" + std::to_string(i);
            EXPECT_EQ(Describe<T>([&] { return flat.Value<T>(path); }), Describe<T>([&] { return tree.get<T>(path); }))
                << typeid(T).name() << " \"" << texts[i] << '"';
            // A text that does not convert must give the fallback here rather than an error, as
            // the tree's get with a default does.
            EXPECT_EQ(Describe<T>([&] { return flat.ValueOr<T>(path, fallback); }),
                      Describe<T>([&] { return tree.get<T>(path, fallback); }))
                << typeid(T).name() << " \"" << texts[i] << '"';
        }
    };
    // No text in the table converts to -7, so a fallback returned in the wrong place shows up.
    compare(int{-7});
    compare(static_cast<unsigned short>(7));
    compare(float{-7});
    compare(double{-7});
    compare(true);

    // A missing key: the tree's error and text, the fallback for ValueOr.
    EXPECT_EQ(Describe<int>([&] { return flat.Value<int>("S.Missing"); }),
              Describe<int>([&] { return tree.get<int>("S.Missing"); }));
    EXPECT_EQ(flat.ValueOr<int>("S.Missing", 3), 3);
    EXPECT_EQ(flat.Text("S.K0"), "0");

    // Over a tree the paths are the tree's own, a level at each '.'.
    const RecordKeyReader fromTree = RecordKeyReader::From(tree);
    EXPECT_EQ(fromTree.Value<double>("S.K14"), 1.5);
    // K0 is a leaf holding "0", so a path that goes one level below it finds nothing.
    EXPECT_FALSE(fromTree.Find("S.K0.X"));
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
