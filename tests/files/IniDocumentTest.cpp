#include "files/IniDocument.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using jov::motion::persist::IniDocument;
using jov::motion::persist::IniReadError;

// "section/key=value" for every key, in document order.
std::vector<std::string> Listing(const IniDocument& document)
{
    std::vector<std::string> keys;
    document.ForEachSection([&](std::string_view section) {
        document.ForEachKey(section, [&](std::string_view key, std::string_view value) {
            keys.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(value));
        });
    });
    return keys;
}

// Project files were read and written with Boost's INI parser; the flat reader keeps its rules,
// including its errors, so that every file reads as it did.
TEST(IniDocumentTest, ReadsAndRefusesAsTheProjectFilesWereAlwaysRead)
{
    const struct {
        std::string text;
        std::vector<std::string> keys;
        unsigned long errorLine;
        std::string error;
    } cases[] = {
        {"[A]\r\nk = v \r\n; note\r\n# note\r\n\r\n[ B ]trailing\r\nx=1=2\r\n", {"A/k=v", "B/x=1=2"}, 0, ""},
        {"top=1\n[A]\nk=\n", {"A/k="}, 0, ""},
        {"[Empty]\n[A]\nk=1\n[Last]\n", {"A/k=1"}, 0, ""},
        {"[A]\nk=1\n[Empty]\n[Empty]\nj=2", {"A/k=1", "Empty/j=2"}, 0, ""},
        {"[A]\nk=1\nk=2\n", {}, 3, "duplicate key name"},
        {"[A]\nk=1\n\n[A]\n", {}, 4, "duplicate section name"},
        {"A=1\n[A]\nk=1\n", {}, 2, "duplicate section name"},
        {"[A\nk=1\n", {}, 1, "unmatched '['"},
        {"[A]\njunk\n", {}, 2, "'=' character not found in line"},
        {"[A]\n =1\n", {}, 2, "key expected"},
        {std::string("[A]\nk=a\0b\n", 10), {std::string("A/k=a\0b", 7)}, 0, ""},
        {"  [A]  \r\n\t k x = v w \t\r\n  ; c\r\n \t\r\ny=  \r\nz\t=\t=\r\n", {"A/k x=v w", "A/y=", "A/z=="}, 0, ""},
        {"[A]\n\t  junk \r\n", {}, 2, "'=' character not found in line"},
    };
    for (const auto& c : cases) {
        IniDocument document;
        IniReadError error;
        const bool read = document.Read(c.text, error);
        EXPECT_EQ(read, c.error.empty()) << c.text;
        EXPECT_EQ(Listing(document), c.keys) << c.text;
        if (!read) {
            EXPECT_EQ(error.line, c.errorLine) << c.text;
            EXPECT_EQ(error.message, c.error) << c.text;
            EXPECT_TRUE(document.Empty());
        }
        // The reader it replaces agrees.
        boost::property_tree::ptree tree;
        std::istringstream stream(c.text);
        if (c.error.empty()) {
            EXPECT_NO_THROW(boost::property_tree::read_ini(stream, tree)) << c.text;
        } else {
            EXPECT_THROW(boost::property_tree::read_ini(stream, tree), boost::property_tree::ini_parser_error);
        }
    }
}

TEST(IniDocumentTest, PutReplacesInPlaceAndWritesWhatTheTreeWriterWrote)
{
    IniDocument document;
    IniReadError error;
    ASSERT_TRUE(document.Read("top=t\n[A]\na=1\nb=2\n[B]\nc=3\n", error));
    document.Put("A", "a", "one");  // in place
    document.Put("A", "z", "26");   // appended to its section
    document.Put("C", "d", "4");    // a new section at the end
    document.Remove("A", "b");
    document.Remove("B", "c");  // a section left without keys is not written
    document.RemoveSection("Missing");
    EXPECT_EQ(document.Find("A", "a"), "one");
    EXPECT_EQ(document.Find("A", "b"), std::nullopt);
    EXPECT_EQ(document.Find("Missing", "a"), std::nullopt);

    std::string text;
    document.Write(text, "\r\n");
    EXPECT_EQ(text, "top=t\r\n[A]\r\na=one\r\nz=26\r\n[C]\r\nd=4\r\n");
    // Byte for byte what the tree writer wrote for the same keys (with its line feeds made
    // carriage return and line feed, as a save does).
    boost::property_tree::ptree tree;
    std::istringstream written(text);
    boost::property_tree::read_ini(written, tree);
    std::ostringstream rewritten;
    boost::property_tree::write_ini(rewritten, tree);
    std::string expected;
    for (const char c : rewritten.str()) {
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(text, expected);

    // Many keys: the table grows and every key stays found.
    for (int i = 0; i < 5000; ++i) {
        document.Put("Many", "key" + std::to_string(i), std::to_string(i));
    }
    for (int i = 0; i < 5000; i += 499) {
        EXPECT_EQ(document.Find("Many", "key" + std::to_string(i)), std::to_string(i));
    }
    document.Clear();
    EXPECT_TRUE(document.Empty());
    EXPECT_EQ(document.Find("A", "a"), std::nullopt);
}

TEST(IniDocumentTest, TakeReadsAndRemovesAndSectionsFoundOnceTakeKeysLikeNamedOnes)
{
    IniDocument document;
    IniReadError error;
    ASSERT_TRUE(document.Read("[A]\na=1\nb=\n", error));
    const std::size_t a = document.FindSection("A");
    EXPECT_EQ(document.Take(a, "a"), "1");
    EXPECT_EQ(document.Take(a, "a"), std::nullopt);
    EXPECT_EQ(document.Take(IniDocument::kNoSection, "b"), std::nullopt);
    {
        // Taken out of the order they were written in, keys are still found as themselves.
        IniDocument shuffled;
        ASSERT_TRUE(shuffled.Read("[A]\na=1\nb=2\nc=3\n[B]\na=4\n", error));
        const std::size_t first = shuffled.FindSection("A");
        const std::size_t second = shuffled.FindSection("B");
        EXPECT_EQ(shuffled.Take(first, "c"), "3");
        EXPECT_EQ(shuffled.Take(first, "a"), "1");
        EXPECT_EQ(shuffled.Take(second, "a"), "4");
        EXPECT_EQ(shuffled.Take(first, "b"), "2");
        EXPECT_EQ(shuffled.Take(second, "a"), std::nullopt);
    }

    EXPECT_EQ(document.FindOrAddSection("A"), a);
    const std::size_t added = document.FindOrAddSection("New");
    document.FindOrAddSection("Unused");  // no key is put in it: not written
    document.Put(added, "k", "v");
    document.Put(added, "k", "w");
    // Keys of every length the table's hash reads differently, each found as itself.
    std::string key;
    for (int length = 1; length <= 20; ++length) {
        key += static_cast<char>('a' + length % 26);
        document.Put(added, key, std::to_string(length));
    }
    key.clear();
    for (int length = 1; length <= 20; ++length) {
        key += static_cast<char>('a' + length % 26);
        EXPECT_EQ(document.Find(added, key), std::to_string(length)) << key;
    }
    EXPECT_EQ(document.Find("New", "k"), "w");
    std::string text;
    document.Write(text, "\n");
    EXPECT_TRUE(text.starts_with("[A]\nb=\n[New]\nk=w\nb=1\n")) << text;
    EXPECT_EQ(text.find("Unused"), std::string::npos);
}

}  // namespace
