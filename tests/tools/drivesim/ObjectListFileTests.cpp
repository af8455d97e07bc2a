/*
 * Feeds object lists to LoadObjectList from string streams and checks what reaches a
 * MemoryObjectStore. One test reads a well-formed list back through the store; the other puts a
 * single bad line between two good ones and compares the whole text of the exception.
 */
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/ObjectListFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace jov::motion::drivesim {
namespace {

using ::testing::ElementsAre;

TEST(ObjectListFileTest, LinesAddObjectsWithSizeAccessAndValue)
{
    std::istringstream list("# objects of a test drive\n"
                            "0x2100 1 4 rw 0a 0B  # a comment\n"
                            "\n"
                            "8448 0x02 2 ro\n"
                            "0x2101 0 1 wo ff\n");
    MemoryObjectStore store;
    LoadObjectList(list, "test.txt", store);
    // Two of the four bytes are given; the rest of the value is filled with zeros.
    EXPECT_THAT(store.Value({0x2100, 1}), ElementsAre(0x0A, 0x0B, 0, 0));
    // 8448 is 0x2100 in decimal, so this line adds a second sub-index to the index above it.
    EXPECT_EQ(store.Lookup({0x2100, 2}).info->access, ObjectAccess::ReadOnly);
    EXPECT_EQ(store.Lookup({0x2101, 0}).info->access, ObjectAccess::WriteOnly);
    EXPECT_EQ(store.Addresses().size(), 3u);
}

TEST(ObjectListFileTest, BadLineIsNamedWithItsNumberAndTheLinesBeforeItStay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0x2100 1 4", "test.txt:2: expected index, sub-index, size and access"},
        {"0x12345 1 4 rw", "test.txt:2: index '0x12345' is not a number from 0 to 0xffff"},
        {"0x2100 256 4 rw", "test.txt:2: sub-index '256' is not a number from 0 to 0xff"},
        {"0x2100 1 four rw", "test.txt:2: size 'four' is not a number"},
        {"0x2100 1 4 rx", "test.txt:2: access 'rx' is none of ro, wo and rw"},
        {"0x2100 1 1 rw 01 02", "test.txt:2: 2 value bytes for an object of 1"},
        {"0x2100 1 2 rw 1g", "test.txt:2: value byte '1g' is not a hexadecimal byte"},
        {"0x2100 1 40000 rw", "test.txt:2: object 0x2100/1: size 40000 is not between 0 and 32767"},
    };
    for (const auto& [line, message] : cases) {
        std::istringstream list(std::string("0x2000 0 2 rw\n") + line + "\n0x2001 0 2 rw\n");
        MemoryObjectStore store;
        try {
            LoadObjectList(list, "test.txt", store);
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
        // One object means that the line before the error was kept and the good line after it was
        // not loaded.
        EXPECT_EQ(store.Addresses().size(), 1u) << line;
    }
}

}  // namespace
}  // namespace jov::motion::drivesim
