/*
 * Stores words in a tree with one node per character and answers prefix questions by walking down
 * from the root. Characters are upper-cased both when a node is added and when it is looked up, so
 * the two sides meet on the same keys. An extra end mark after each word tells a complete word
 * from the mere beginning of a longer one.
 */
#include "persist/motordb/SearchTrie.h"

#include "persist/motordb/AsciiCase.h"

namespace jov::persist::motordb {

namespace {

constexpr char kEndOfWord = '$';
// Never compared with input, since lookups begin at the root's children. It has to differ from the
// end mark so that the empty prefix goes on to list the stored words.
constexpr char kRootKey = ' ';

}  // namespace

SearchTrie::Node::Node(char key) : key_(key)
{
    children_.max_load_factor(1.0F);
}

SearchTrie::Node* SearchTrie::Node::AddChild(char c)
{
    const char key = UpperAscii(c);
    if (children_.count(key) != 0) {
        return nullptr;
    }
    // The trie takes ownership right away (AddWord); the map only refers.
    Node* child = new Node(key);
    children_.emplace(key, child);
    return child;
}

SearchTrie::Node* SearchTrie::Node::GetChild(char c) const
{
    const auto found = children_.find(UpperAscii(c));
    return found == children_.end() ? nullptr : found->second;
}

SearchTrie::SearchTrie()
{
    nodes_.push_back(std::make_unique<Node>(kRootKey));
    root_ = nodes_.back().get();
}

SearchTrie::~SearchTrie() = default;

void SearchTrie::AddWord(const std::string& word)
{
    const std::string marked = word + kEndOfWord;
    Node* node = root_;
    for (const char c : marked) {
        // Null means the character is there already, so shared beginnings are reused: after "AB",
        // adding "AC" creates just the C and its end mark.
        if (Node* created = node->AddChild(c)) {
            nodes_.emplace_back(created);
        }
        node = node->GetChild(c);
    }
}

const SearchTrie::Node* SearchTrie::Find(const std::string& text) const
{
    const Node* node = root_;
    for (const char c : text) {
        node = node->GetChild(c);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node;
}

bool SearchTrie::HasPrefix(const std::string& prefix) const
{
    return Find(prefix) != nullptr;
}

std::vector<std::string> SearchTrie::FindCompletions(const std::string& prefix) const
{
    std::vector<std::string> completions;
    const Node* start = Find(prefix);
    if (start == nullptr) {
        return completions;
    }
    if (start->GetKey() == kEndOfWord) {
        completions.push_back(prefix.substr(0, prefix.size() - 1));
        return completions;
    }
    // Depth first with an explicit stack and one text that grows and shrinks along the path, so
    // that a word of any length costs neither call depth nor copies of its text per node.
    using ChildIterator = std::unordered_map<char, Node*>::const_iterator;
    struct Frame {
        ChildIterator next;
        ChildIterator end;
    };
    std::string text = prefix;
    std::vector<Frame> path{{start->GetChildren().begin(), start->GetChildren().end()}};
    while (!path.empty()) {
        Frame& frame = path.back();
        // A finished node takes its character off the text again. The starting node added none, so
        // the given prefix stays whole.
        if (frame.next == frame.end) {
            path.pop_back();
            if (!path.empty()) {
                text.pop_back();
            }
            continue;
        }
        // The iterator must advance before the push below, which may reallocate `path` and leave
        // `frame` dangling.
        const Node* child = (frame.next++)->second;
        if (child->GetKey() == kEndOfWord) {
            completions.push_back(text);
            continue;
        }
        text.push_back(child->GetKey());
        path.push_back({child->GetChildren().begin(), child->GetChildren().end()});
    }
    return completions;
}

}  // namespace jov::persist::motordb
