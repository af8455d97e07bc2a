/*
 * Checks that a schema version is kept as two decimal texts in a record of a property tree and
 * reads back as the same pair of numbers. Writing takes a dotted path and leaves the record's
 * other values alone. Reading reports an absent key as ptree_bad_path and an unusable text as
 * ptree_bad_data.
 */
#include "comm/SchemaVersion.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

namespace jov::motion::persist {
namespace {

using boost::property_tree::ptree;

TEST(SchemaVersionTest, RoundTripUnderANestedPath)
{
    ptree tree;
    tree.put("A.B.PosScaling", "2.5");
    WriteSchemaVersion(tree, "A.B", {3, 1});
    const ptree& record = tree.get_child("A").get_child("B");
    EXPECT_EQ(record.get<std::string>("SCHEMA_MAJOR"), "3");
    EXPECT_EQ(record.get<std::string>("SCHEMA_MINOR"), "1");
    EXPECT_EQ(record.get<std::string>("PosScaling"), "2.5");
    EXPECT_EQ(ReadSchemaVersion(tree, "A.B"), (SchemaVersion{3, 1}));

    // Writing again replaces the values in place.
    WriteSchemaVersion(tree, "A.B", {65535, 0});
    EXPECT_EQ(ReadSchemaVersion(tree, "A.B"), (SchemaVersion{65535, 0}));
    // PosScaling plus the two version keys: the second write must not add children with the same
    // names.
    EXPECT_EQ(tree.get_child("A.B").size(), 3u);
}

TEST(SchemaVersionTest, MissingKeysRaiseTheBadPathError)
{
    ptree tree;
    EXPECT_THROW(ReadSchemaVersion(tree, "Record"), boost::property_tree::ptree_bad_path);
    // With the major number present, the absent minor number must still fail the read.
    tree.put("Record.SCHEMA_MAJOR", "2");
    EXPECT_THROW(ReadSchemaVersion(tree, "Record"), boost::property_tree::ptree_bad_path);
}

TEST(SchemaVersionTest, TextsThatAreNoVersionNumberRaiseTheBadDataError)
{
    // 65536 is one past the largest accepted number, 65535.
    for (const char* text : {"70000", "65536", "-1", "", "abc", "3x", "+3", "1.5"}) {
        ptree tree;
        tree.put("R.SCHEMA_MAJOR", text);
        tree.put("R.SCHEMA_MINOR", "0");
        EXPECT_THROW(ReadSchemaVersion(tree, "R"), boost::property_tree::ptree_bad_data) << '"' << text << '"';
    }
    ptree tree;
    // White space around the digits is accepted, and leading zeros stay decimal: 0012 is 12, not
    // octal 10.
    tree.put("R.SCHEMA_MAJOR", " 7\n");
    tree.put("R.SCHEMA_MINOR", "0012");
    EXPECT_EQ(ReadSchemaVersion(tree, "R"), (SchemaVersion{7, 12}));
}

}  // namespace
}  // namespace jov::motion::persist
