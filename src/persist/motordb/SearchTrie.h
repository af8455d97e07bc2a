#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace jov::persist::motordb {

/// Type-ahead completion for the motor database forms: the manufacturer and motor names go in,
/// and a completing combo box asks whether its text is a known prefix and for the words that
/// continue it. Matching ignores the case of ASCII letters; the stored words are upper case.
class SearchTrie {
public:
    SearchTrie();
    ~SearchTrie();
    SearchTrie(const SearchTrie&) = delete;
    SearchTrie& operator=(const SearchTrie&) = delete;

    void AddWord(const std::string& word);
    /// Whether some stored word starts with `prefix`; the empty prefix always exists.
    bool HasPrefix(const std::string& prefix) const;
    /// Every stored word that continues `prefix`: the prefix exactly as given followed by the rest
    /// of the word as stored (upper case). Not sorted; empty for an unknown prefix.
    std::vector<std::string> FindCompletions(const std::string& prefix) const;

    /// One character of a word; a child keyed "$" marks the end of a word.
    class Node {
    public:
        explicit Node(char key);

        char GetKey() const noexcept { return key_; }
        /// The new child for `c` (upper-cased), or null when there is one already.
        Node* AddChild(char c);
        /// The child for `c` (upper-cased), or null.
        Node* GetChild(char c) const;
        const std::unordered_map<char, Node*>& GetChildren() const noexcept { return children_; }

    private:
        char key_;
        std::unordered_map<char, Node*> children_;  ///< not owned: the trie owns every node
    };

private:
    const Node* Find(const std::string& text) const;

    /// Every node, so that destruction needs no recursion however long a word is.
    std::vector<std::unique_ptr<Node>> nodes_;
    Node* root_;
};

}  // namespace jov::persist::motordb
