/*
 * Checks a trie that completes prefixes regardless of case. A completion repeats the prefix as
 * typed and continues in upper case, so "sER" gives "sERVO".
 */
#include "persist/motordb/SearchTrie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using jov::persist::motordb::SearchTrie;

// Sorts a copy, so the tests with several completions do not depend on the order in which the trie
// returns them.
std::vector<std::string> Sorted(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end());
    return words;
}

TEST(SearchTrie, CompletesAPrefixKeepingItAsTyped)
{
    SearchTrie trie;
    trie.AddWord("Servo");
    EXPECT_TRUE(trie.HasPrefix("sER"));
    EXPECT_EQ(trie.FindCompletions("sER"), std::vector<std::string>{"sERVO"});
    EXPECT_TRUE(trie.HasPrefix("servo"));
    EXPECT_EQ(trie.FindCompletions("servo"), std::vector<std::string>{"servo"});

    EXPECT_FALSE(trie.HasPrefix("sx"));
    EXPECT_TRUE(trie.FindCompletions("sx").empty());
    EXPECT_FALSE(trie.HasPrefix("servos"));
}

TEST(SearchTrie, ListsEveryWordThatContinuesAPrefix)
{
    SearchTrie trie;
    // AB and ab are one word, so five additions give four completions. AB is listed although ABC
    // continues it.
    for (const char* word : {"AB", "abc", "Acme Motors", "B-12", "ab"}) {
        trie.AddWord(word);
    }
    EXPECT_TRUE(trie.HasPrefix(""));
    EXPECT_EQ(Sorted(trie.FindCompletions("")), (std::vector<std::string>{"AB", "ABC", "ACME MOTORS", "B-12"}));
    EXPECT_EQ(Sorted(trie.FindCompletions("a")), (std::vector<std::string>{"aB", "aBC", "aCME MOTORS"}));
    EXPECT_EQ(trie.FindCompletions("b-1"), std::vector<std::string>{"b-12"});
}

TEST(SearchTrie, AWordHoldingTheEndMarkIsFoundOnlyUpToIt)
{
    // The $ within the word acts as its end: completions stop before it, while HasPrefix still
    // follows the characters behind it.
    SearchTrie trie;
    trie.AddWord("A$B");
    EXPECT_EQ(trie.FindCompletions(""), std::vector<std::string>{"A"});
    EXPECT_EQ(trie.FindCompletions("a$"), std::vector<std::string>{"a"});
    EXPECT_TRUE(trie.HasPrefix("a$b"));
}

TEST(SearchTrie, VeryLongWordsNeedNoDeepRecursion)
{
    SearchTrie trie;
    // Long enough that a recursion with one call per character could exhaust the stack.
    const std::string word(50000, 'x');
    trie.AddWord(word);
    const auto completions = trie.FindCompletions("x");
    ASSERT_EQ(completions.size(), 1U);
    EXPECT_EQ(completions[0], "x" + std::string(word.size() - 1, 'X'));
}

}  // namespace
